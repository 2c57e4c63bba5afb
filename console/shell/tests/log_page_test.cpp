// The log viewer page: the day box filled by the reader thread (colours, a chosen day, a day
// without a file, a reading stopped by another choice or by the page's end), live entries sent by
// other threads and the new-day notice, retention deleting only old operation logs (by the set
// value, on the 5-minute timer, manual clock), the retention save and the bold days.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/shell/Environmont_loging_Wnd.h"
#include "console/shell/tests/environment_fixture.h"

namespace envtest {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Keeps a file from being deleted while the object lives: its folder made read-only, or, for a
// user whom that does not stop (root), the file marked immutable. ok() is false where neither
// is possible.
class Undeletable {
 public:
  // Deleting a file needs write permission on its folder, not on the file. Read and execute stay,
  // so the folder can still be listed and the file found. Root passes such permissions, hence the
  // other way for it.
  explicit Undeletable(const std::filesystem::path& file) : file_(file) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(file.parent_path(),
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      folder_ = true;
      ok_ = true;
      return;
    }
    ok_ = SetImmutable(true);
  }
  // Undoes whichever way was used, so that the file can be deleted again. The folder case is asked
  // first, because ok_ is true there as well.
  ~Undeletable() {
    if (folder_) std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all);
    else if (ok_) SetImmutable(false);
  }
  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) { return ktest::SetImmutable(file_, on); }
  std::filesystem::path file_;
  bool folder_ = false;
  bool ok_ = false;
};

class LogPage : public EnvTest {
 protected:
  void Create() {
    ASSERT_TRUE(page_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(190, 0, 1280, 981), &host_,
                             CEnvironmont_loging_Wnd::kControlId));
    page_.Init();
  }
  void Open() {
    Create();
    page_.m_bPageVisible = 1;
    page_.ShowControls(TRUE);
    WaitReader();
  }
  // Runs the messages the reader sends until it is done (real time, bounded).
  void WaitReader() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      ui_->Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (page_.IsReading() && std::chrono::steady_clock::now() < end);
    // Takes messages that were still queued when the reader ended.
    ui_->Pump();
    ASSERT_FALSE(page_.IsReading());
  }
  // An entry takes two lines in the file, the header and then the message. An empty list gives an
  // empty file, enough where just the name matters.
  void WriteLog(const std::string& name, const Entries& entries) {
    std::string text;
    for (const auto& [header, message] : entries) text += header + "\r\n" + message + "\r\n";
    ktest::WriteFile(dir_ / "Log" / name, text);
  }
  static Entries Many(int n, const std::string& tag) {
    Entries e;
    for (int i = 0; i < n; ++i) e.push_back({"[ 08:00:00 ]  System : ", tag + std::to_string(i)});
    return e;
  }
  static CString Text(CRichEditCtrl* box) {
    CString text;
    box->GetWindowText(text);
    return text;
  }
  static COLORREF ColourAt(CRichEditCtrl* box, long position) {
    // The colour is read through the selection, so each call moves the selection of the box to
    // that character.
    box->SetSel(position, position + 1);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    box->GetSelectionCharFormat(cf);
    return cf.crTextColor;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / "Log" / name); }

  CEnvironmont_loging_Wnd page_;
};

TEST_F(LogPage, DayBoxShowsTodaysLogInItsColours) {
  WriteLog("VemoM_20240331.log", {{"[ 09:00:00 ]  System : ", "Start"},
                                  {"[ 09:30:00 ] ----------------------", "---------- end"}});
  WriteLog("VemoM_20240330.log", {{"[ 22:00:00 ]  Network : ", "Link up"}});
  Open();
  const CString today = L"[ 09:00:00 ]  System : Start\r\n[ 09:30:00 ] -------------------------------- end\r\n";
  EXPECT_EQ(Text(page_.m_pDayView), today);
  EXPECT_EQ(ColourAt(page_.m_pDayView, 2), RGB(50, 50, 50));
  // The header "[ 09:00:00 ]  System : " is 23 characters long, so position 24 is the second
  // letter of "Start".
  EXPECT_EQ(ColourAt(page_.m_pDayView, 24), RGB(250, 0, 0)) << "the message";
  EXPECT_EQ(ColourAt(page_.m_pDayView, 70), RGB(50, 50, 50)) << "a separator's message";

  // The previous day, chosen with the calendar's keys; then a day without a file.
  page_.m_Calendar.SetFocus();
  // Left moves the calendar from 31 to 30 March, and the second press to 29 March, which has no
  // file: the box must then be emptied, not keep the day before.
  ui_->Key(VK_LEFT);
  WaitReader();
  EXPECT_EQ(page_.m_strShownDate, L"20240330");
  EXPECT_EQ(Text(page_.m_pDayView), L"[ 22:00:00 ]  Network : Link up\r\n");
  ui_->Key(VK_LEFT);
  WaitReader();
  EXPECT_EQ(Text(page_.m_pDayView), L"");
}

TEST_F(LogPage, AnotherDayStopsTheRunningReading) {
  WriteLog("VemoM_20240331.log", Many(3000, "today "));
  WriteLog("VemoM_20240330.log", {{"[ 22:00:00 ]  Network : ", "Link up"}});
  Create();
  page_.ShowControls(TRUE);
  ASSERT_TRUE(page_.IsReading()) << "nothing pumped yet: the reader waits on its first entry";
  page_.m_Calendar.SetFocus();
  // The key is handled on the very thread the reader is waiting for. Stopping the reader therefore
  // has to release it from that wait, or both would stand still.
  ui_->Key(VK_LEFT);
  WaitReader();
  EXPECT_EQ(Text(page_.m_pDayView), L"[ 22:00:00 ]  Network : Link up\r\n") << "nothing of the other day";
}

TEST_F(LogPage, DestroyingThePageEndsItsReader) {
  WriteLog("VemoM_20240331.log", Many(3000, "today "));
  Create();
  ASSERT_TRUE(page_.IsReading());
  // The reader is still waiting on its first entry here. The window must end it without any
  // pumping in between, and the later Pump shows that leftover messages do no harm.
  page_.DestroyWindow();
  EXPECT_FALSE(page_.IsReading());
  ui_->Pump();
}

TEST_F(LogPage, LiveBoxShowsEntriesOfOtherThreadsAndEmptiesAtANewDay) {
  Open();
  std::thread writer([] {
    g_EventLog.LogEvent(L" Network : ", L"link %d up", 1);
    g_EventLog.LogEvent(L"----------------------", L"%s", L"-------------------------");
    g_EventLog.LogEvent(L" Chime : ", L"played");
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the text of the last entry. The writer is joined after the loop, so this thread goes
  // on handling messages while the other one logs.
  while (Text(page_.m_pLiveView).Find(L"played") < 0 && std::chrono::steady_clock::now() < end) {
    ui_->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  EXPECT_EQ(Text(page_.m_pLiveView),
            L"[ 10:00:00 ]  Network : link 1 up\r\n[ 10:00:00 ] ----------------------"
            L"-------------------------\r\n[ 10:00:00 ]  Chime : played\r\n");
  EXPECT_EQ(ColourAt(page_.m_pLiveView, 30), RGB(250, 0, 0));

  // The first entry with the new date clears the box before it is shown, so the three entries of
  // 31 March are gone and this one stands alone.
  clock_.SetLocalTime(Day(2024, 4, 1, 0));
  g_EventLog.LogEvent(L" System : ", L"new day");
  ui_->Pump();
  EXPECT_EQ(Text(page_.m_pLiveView), L"[ 00:00:00 ]  System : new day\r\n");
}

TEST_F(LogPage, LiveBoxShowsEveryEntryThoughTheLogKeepsOnlyTheLatest) {
  // The log is global, so the destructor puts the limit back for the tests that follow, however
  // this one ends.
  struct KeepFew {
    KeepFew() { g_EventLog.m_nKeptEntries = 8; }
    ~KeepFew() { g_EventLog.m_nKeptEntries = CEventLog::kKeptEntries; }
  } keepFew;
  Open();
  const auto pumpUntil = [this](const wchar_t* text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Text(page_.m_pLiveView).Find(text) < 0 && std::chrono::steady_clock::now() < end) {
      ui_->Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  // Entries of another thread, taken over as they come.
  std::thread writer([] {
    // Twenty entries against a memory of eight: some may be dropped before the page gets to them,
    // and it must still show each.
    for (int i = 0; i < 20; ++i) g_EventLog.LogEvent(L" System : ", L"event %d", i);
  });
  pumpUntil(L"event 19");
  writer.join();
  // Entries written while the page hears nothing: most leave the log's memory unseen.
  HWND viewer;
  {
    // The handle is changed under the log's lock because logging threads use it too. With no
    // viewer set, the next twenty entries reach the page by no message.
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    viewer = g_EventLog.m_hWndViewer;
    g_EventLog.m_hWndViewer = nullptr;
  }
  for (int i = 20; i < 40; ++i) g_EventLog.LogEvent(L" System : ", L"event %d", i);
  {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    g_EventLog.m_hWndViewer = viewer;
  }
  // This entry wakes the page again. Of the 21 entries from 20 to 40 at most eight are still in
  // memory, so at least 13 have to be read back from the file.
  g_EventLog.LogEvent(L" System : ", L"event %d", 40);
  ui_->Pump();

  CString expected;
  // All 41 entries are expected once and in order, so neither a gap nor an overlap between memory
  // and file would pass.
  for (int i = 0; i <= 40; ++i) expected += W("[ 10:00:00 ]  System : event " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Text(page_.m_pLiveView), expected);
  EXPECT_LE(g_EventLog.m_arEventHeader.GetSize(), 8);
  EXPECT_EQ(ColourAt(page_.m_pLiveView, 24), RGB(250, 0, 0)) << "a message read back from the file";
}

TEST_F(LogPage, RetentionDeletesOnlyOperationLogsBeforeTheCutOff) {
  Open();
  // The value is the retention choice. Counted back from 31 March 2024, the dates fit 90, 180, 270
  // and 365 days for choices 1 to 4, and a log exactly that old is kept: 90 days back is 1
  // January, which stays, while 31 December goes. Choice 0 deletes nothing. A name must match in
  // full, in either case, with eight digits for the date.
  struct Case {
    int value;
    std::string name;
    bool deleted;
  };
  // Today is 31 March 2024.
  const Case cases[] = {
      {1, "VemoM_20231231.log", true},   {1, "VemoM_20240101.log", false}, {1, "vemom_20230101.LOG", true},
      {1, "debug_20230101.log", false},  {1, "VemoM_2019.log", false},     {1, "VemoM_2019x101.log", false},
      {1, "notes.txt", false},           {1, "VemoM_20230101.log.bak", false},
      {2, "VemoM_20231002.log", true},   {2, "VemoM_20231003.log", false},
      {3, "VemoM_20230704.log", true},   {3, "VemoM_20230705.log", false},
      {4, "VemoM_20230331.log", true},   {4, "VemoM_20230401.log", false},
      {0, "VemoM_19990101.log", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ktest::WriteFile(dir_ / "Log" / c.name, "x");
    page_.m_nDeleteTime = c.value;
    page_.DeleteOldLogs();
    EXPECT_EQ(Exists(c.name), !c.deleted);
    // Each name occurs once in the table and stands in brackets in the line, so the entry of one
    // case cannot answer for another.
    EXPECT_EQ(WasLogged(W("Delete File [" + c.name + "] by auto delete function..")), c.deleted);
  }
  // A folder named like an old log stays, and no line claims it was deleted.
  std::filesystem::create_directories(dir_ / "Log" / "VemoM_20200101.log");
  // The longest period is used, and 2020 lies well before its cut-off, so the folder is not spared
  // because of its date.
  page_.m_nDeleteTime = 4;
  page_.DeleteOldLogs();
  EXPECT_TRUE(Exists("VemoM_20200101.log"));
  EXPECT_FALSE(WasLogged(L"Delete File [VemoM_20200101.log] by auto delete function.."));
}

TEST_F(LogPage, ARetentionDeletionThatFailsIsLoggedWithItsReason) {
  Open();
  WriteLog("VemoM_20231201.log", {});
  const int debugMark = g_EventLog.m_arDebugText.GetSize();
  {
    // Lives just for this block; once it closes, the file can be deleted again for the second run.
    Undeletable stuck(dir_ / "Log" / "VemoM_20231201.log");
    if (!stuck.ok()) GTEST_SKIP() << "no way to keep a file from being deleted here";
    page_.m_nDeleteTime = 1;
    page_.DeleteOldLogs();
    EXPECT_TRUE(Exists("VemoM_20231201.log"));
  }
  // The operation log carries the deletion line although the file is still there; the failure
  // itself goes to the debug log.
  EXPECT_TRUE(WasLogged(L"Delete File [VemoM_20231201.log] by auto delete function.."));
  std::vector<CString> debug;
  for (int i = debugMark; i < g_EventLog.m_arDebugText.GetSize(); ++i) debug.push_back(g_EventLog.m_arDebugText[i]);
  ASSERT_EQ(debug.size(), 1u);
  const CString prefix = L"Delete File [VemoM_20231201.log] failed: ";
  // Only the start is compared, because the reason differs with the way the file was held: a
  // read-only folder and an immutable file give different system errors.
  EXPECT_EQ(debug[0].Left(prefix.GetLength()), prefix);
  EXPECT_GT(debug[0].GetLength(), prefix.GetLength()) << "the system's reason follows";

  // The next run deletes it, with the one line of a deletion.
  page_.DeleteOldLogs();
  // The choice is still 1 from the block above, so the same file qualifies again. A deletion that
  // succeeds adds nothing to the debug log, whose count stays at the one failure.
  EXPECT_FALSE(Exists("VemoM_20231201.log"));
  EXPECT_EQ(g_EventLog.m_arDebugText.GetSize(), debugMark + 1);
}

TEST_F(LogPage, RetentionRunsAtSetUpAndOnTheTimerOfTheChoice) {
  // Written before the page is opened, since the page takes its choice from the file during
  // set-up.
  WriteIni("System_Cfg", "[ETC]\nLog delete time=1\n");
  WriteLog("VemoM_20231201.log", {});
  Open();
  EXPECT_FALSE(Exists("VemoM_20231201.log")) << "a run at set-up";

  Click(page_, 710, 426);  // choice 0: no deletion, the timer stops
  EXPECT_EQ(page_.m_nDeleteTime, 0);
  WriteLog("VemoM_20231202.log", {});
  // Ten minutes, two full periods, so a timer that was still running would have deleted the file.
  ui_->Advance(600000);
  EXPECT_TRUE(Exists("VemoM_20231202.log"));

  // Moves the click away from the old rhythm. A timer running on from set-up would next fire at
  // 900000 ms, 200000 ms after this click, and the check at 299999 ms would catch it.
  ui_->Advance(100000);
  Click(page_, 778, 426);  // choice 1: the 5-minute period starts at the click
  ui_->Advance(299999);
  // The click alone deletes nothing; the first run comes when the period of 300000 ms is complete.
  EXPECT_TRUE(Exists("VemoM_20231202.log"));
  ui_->Advance(1);
  EXPECT_FALSE(Exists("VemoM_20231202.log"));
}

TEST_F(LogPage, SaveWritesOnlyItsOwnKey) {
  WriteIni("System_Cfg", "[ETC]\nName=Hall\nLAST PD=1\nPC_Path=C:\\x\nLog delete time=0\n");
  Open();
  EXPECT_FALSE(page_.IsModified());
  Click(page_, 930, 426);  // choice 3
  EXPECT_TRUE(page_.IsModified());
  // IsModified depends on this setting as well as on the choice, so it is switched back on before
  // the save.
  g_SystemConfig.m_bMessageSet = 0;
  EXPECT_FALSE(page_.IsModified()) << "without the save question nothing counts as changed";
  g_SystemConfig.m_bMessageSet = 1;

  Click(page_, 990, 470);  // save
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T39"});
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"Log delete time"), L"3");
  // The other keys of the section must come through unchanged, as a page that wrote the whole
  // section back could overwrite values it does not own.
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"Name"), L"Hall");
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"LAST PD"), L"1");
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"PC_Path"), L"C:\\x");
  EXPECT_FALSE(page_.IsModified());
}

TEST_F(LogPage, BoldDaysAreEachMonthsOwnLogDays) {
  for (const char* name : {"VemoM_20240305.log", "VemoM_20240229.log", "VemoM_20240410.log", "debug_20240307.log",
                           "x_202403_12.txt"})
    ktest::WriteFile(dir_ / "Log" / name, "");
  Open();
  // Filled with a value that is none of the expected results, so a month the page left untouched
  // would show.
  MONTHDAYSTATE states[3] = {99, 99, 99};
  NMDAYSTATE request;
  request.nmhdr.hwndFrom = page_.m_Calendar.GetSafeHwnd();
  request.nmhdr.idFrom = CEnvironmont_loging_Wnd::kCalendarId;
  request.nmhdr.code = MCN_GETDAYSTATE;
  // Asks for three months from 1 February, as the calendar control does when it needs to know
  // which days to draw bold.
  request.stStart = Day(2024, 2, 1, 0);
  request.cDayState = 3;
  request.prgDayState = states;
  page_.SendMessage(WM_NOTIFY, CEnvironmont_loging_Wnd::kCalendarId, reinterpret_cast<LPARAM>(&request));
  // Day n is bit n - 1. Comparing the whole value also shows that the debug log of 7 March and the
  // text file set no bit of their own.
  EXPECT_EQ(states[0], 1u << 28);  // 29 February
  EXPECT_EQ(states[1], 1u << 4);   // 5 March
  EXPECT_EQ(states[2], 1u << 9);   // 10 April
}

}  // namespace
}  // namespace envtest
