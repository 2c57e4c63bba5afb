// The named schedule sets on the manual clock: a set added, saved, listed, loaded, renamed and
// deleted; names that would lead out of the sets' folder refused; a load that finds a file
// missing changes nothing, and one whose copy fails reloads the week from the files.
#include "console/scheduler/tests/scheduler_fixture.h"

namespace {

using namespace schedtest;
namespace fs = std::filesystem;
using D = CDlgSch_Save_Load;

const wchar_t* const kNotPlain = L"A set name may not use these:\n\\ / : * ? \" < > |  ..  or a dot first";

class Sets : public SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    std::string language = "[ENG]\n";
    for (int n = 147; n <= 164; ++n) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    for (int n : {7, 9, 21, 85, 145, 170}) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
  }
  void TearDown() override {
    g_GrolbalControl.m_bScheduleOnAir = 0;
    SchedulerTest::TearDown();
  }

  // The sets dialog opened with the day list's button and driven by `steps`, which ends it (or
  // leaves it to the close button). Its result.
  void RunSets(const std::function<void(D&)>& steps) {
    operate_ = [&](const kui::ModalInfo& info) {
      auto* d = dynamic_cast<D*>(info.dialog);
      if (!d) return;
      steps(*d);
      if (::IsWindow(d->m_hWnd) && ::IsWindowEnabled(d->GetDlgItem(IDCANCEL)->GetSafeHwnd()) && !ended_) Button(*d, IDCANCEL);
    };
    ended_ = false;
    const CPoint at = List().m_rcSets.CenterPoint();
    ui_->Click(List().GetSafeHwnd(), at);
    ui_->Pump();
    operate_ = nullptr;
  }
  void Button(D& d, UINT id) {
    if (id == D::kSaveId || id == D::kLoadId || id == IDCANCEL) ended_ = true;
    ui_->Click(d.GetDlgItem(id)->GetSafeHwnd());
    ui_->Pump();
  }
  void Pick(D& d, int row) {
    CRect r;
    d.m_List.GetItemRect(row, &r, LVIR_BOUNDS);
    ui_->Click(d.m_List.GetSafeHwnd(), r.CenterPoint());
    ui_->Pump();
  }
  static std::vector<CString> SetRows(D& d) {
    std::vector<CString> rows;
    for (int r = 0; r < d.m_List.GetItemCount(); ++r) rows.push_back(d.m_List.GetItemText(r, 0));
    return rows;
  }
  fs::path SaveDir() { return dir_.path() / "INI" / "SAVE"; }
  fs::path Live(const wchar_t* file) { return dir_.path() / "INI" / kbase::WideToUtf8(file); }
  std::vector<std::string> LiveFiles() {
    std::vector<std::string> out;
    for (const wchar_t* f : kScheduleSetFiles) out.push_back(ktest::ReadFile(Live(f)));
    return out;
  }
  std::vector<std::string> SetFiles(const std::string& set) {
    std::vector<std::string> out;
    for (const wchar_t* f : kScheduleSetFiles) out.push_back(ktest::ReadFile(SaveDir() / set / kbase::WideToUtf8(f)));
    return out;
  }
  // A week of one Wednesday entry written to the live files and loaded, as at start-up.
  void Week(const wchar_t* name, const std::string& playList) {
    week_ = std::make_unique<_week_schedule>();
    Entry(kWednesday, 0, name, 8, 0, 0, 8, 30, 0, SCHEDULE_TYPE_PC, {0}, 1);
    WriteIni("Sch_mp3_Cfg", "[1]\nCount=1\n0=" + playList + "\n");
    Install();
  }
  bool ended_ = false;
};

TEST_F(Sets, ASetIsSavedListedLoadedRenamedAndDeleted) {
  Week(L"Before", "C:\\before.mp3");
  Open();
  const std::vector<std::string> before = LiveFiles();
  // Saturday was never written: the saved week is written out for the set.
  fs::remove(Live(L"Scheduler_SAT.QXF"));

  // Added under the typed name without its blanks, then filled from the live files.
  CString date;
  RunSets([&](D& d) {
    EXPECT_TRUE(SetRows(d).empty());  // INI\SAVE made on the way
    TypeInto(&d.m_Name, L"Week A");
    Button(d, D::kAddId);
    ASSERT_EQ(SetRows(d), (std::vector<CString>{L"WeekA"}));
    date = d.m_List.GetItemText(0, 1);
    Pick(d, 0);
    Button(d, D::kSaveId);
  });
  EXPECT_EQ(date, L"2026-06-03  09:00:00");
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"[ WeekA ]\nT159", L"Reservation Name"}));
  EXPECT_EQ(SetFiles("WeekA"), before);

  // The live week changes; the set's folder gains files that are not part of a set.
  Week(L"After", "C:\\after.mp3");
  screen_->SendMessage(WM_SCHEDULER_RELOAD);
  ASSERT_EQ(Row(0, 1), L"After");
  Editor().m_bPause = 1;  // the editor's switch as the operator left it
  ktest::WriteFile(SaveDir() / "WeekA" / "Device_Cfg.QXF", std::string("not a schedule file"));
  ktest::WriteFile(SaveDir() / "WeekA" / "notes.txt", std::string("x"));
  RunSets([&](D& d) {
    ASSERT_EQ(SetRows(d), (std::vector<CString>{L"WeekA"}));
    Pick(d, 0);
    Button(d, D::kLoadId);
  });
  // The nine files are back, nothing else came along, and the screen shows the loaded week.
  EXPECT_EQ(LiveFiles(), before);
  EXPECT_FALSE(fs::exists(Live(L"Device_Cfg.QXF")));
  EXPECT_FALSE(fs::exists(Live(L"notes.txt")));
  std::vector<CString> boxes = Boxes();
  // The question, the outcome, the dialog itself, and (it ended with OK) the check of the
  // loaded week's sources.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], L"T162\nof [ WeekA ]?");
  EXPECT_EQ(boxes[1], L"[ WeekA ]\nT164");
  EXPECT_NE(boxes[3].Find(L"Wednesday 1"), -1);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0, 1), L"Before");
  EXPECT_EQ(Row(0, 5), L"");
  EXPECT_STREQ(screen_->m_Week.List[0][kWednesday].szName, L"Before");
  // The editor's switches follow the loaded files, so that the next save keeps them.
  EXPECT_EQ(Editor().m_bPause, 0);

  // Renamed (its date kept), then deleted: a link inside the set goes, its target stays.
  fs::create_directories(dir_.path() / "outside");
  ktest::WriteFile(dir_.path() / "outside" / "keep.txt", std::string("keep"));
  RunSets([&](D& d) {
    Button(d, D::kDeleteId);  // nothing chosen: the English notice of its own, not the viewer's question
    Pick(d, 0);
    const CString listed = d.m_List.GetItemText(0, 1);
    TypeInto(&d.m_Name, L"Week B");
    Button(d, D::kModifyId);
    ASSERT_EQ(SetRows(d), (std::vector<CString>{L"WeekB"}));
    EXPECT_EQ(d.m_List.GetItemText(0, 1), listed);
    EXPECT_TRUE(fs::is_directory(SaveDir() / "WeekB"));
    EXPECT_FALSE(fs::exists(SaveDir() / "WeekA"));
    fs::create_directory_symlink(dir_.path() / "outside", SaveDir() / "WeekB" / "link");
    Pick(d, 0);
    Button(d, D::kDeleteId);
    EXPECT_TRUE(SetRows(d).empty());
  });
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T170", L"T152", L"Reservation Name"}));
  EXPECT_FALSE(fs::exists(SaveDir() / "WeekB"));
  EXPECT_EQ(ktest::ReadFile(dir_.path() / "outside" / "keep.txt"), "keep");
}

// A name becomes a folder name: only plain names are taken, and only plain folders are listed.
TEST_F(Sets, NamesThatWouldLeaveTheSetsFolderAreRefused) {
  Week(L"W", "a.mp3");
  Open();
  fs::create_directories(SaveDir() / "Kept");
  fs::create_directories(SaveDir() / "..\\..");             // made outside the dialog
  fs::create_directories(dir_.path() / "elsewhere");
  fs::create_directory_symlink(dir_.path() / "elsewhere", SaveDir() / "Linked");
  struct Case {
    const wchar_t* typed;
    CString shown;
  };
  const Case cases[] = {
      {L"../evil", kNotPlain},   {L"..\\evil", kNotPlain}, {L"a/b", kNotPlain},
      {L"C:\\evil", kNotPlain},  {L"..", kNotPlain},       {L".hidden", kNotPlain},
      {L"a..b", kNotPlain},      {L"x|y", kNotPlain},      {L"tab\tname", kNotPlain},
      {L"1234567890123456", L"T149\nT150"},
  };
  RunSets([&](D& d) {
    EXPECT_EQ(SetRows(d), (std::vector<CString>{L"Kept"}));
    Boxes();
    for (const Case& c : cases) {
      SCOPED_TRACE(kbase::WideToUtf8(c.typed));
      d.m_Name.SetWindowText(c.typed);
      Button(d, D::kAddId);
      EXPECT_EQ(Boxes(), (std::vector<CString>{c.shown}));
      CString left;
      d.m_Name.GetWindowText(left);
      EXPECT_EQ(left, L"");
    }
    // Fifteen characters are taken; a rename is held to the same rules.
    TypeInto(&d.m_Name, L"123456789012345");
    Button(d, D::kAddId);
    EXPECT_EQ(SetRows(d).size(), 2u);
    for (const Case& c : {cases[0], cases[9]}) {
      Pick(d, 0);
      TypeInto(&d.m_Name, c.typed);
      Button(d, D::kModifyId);
      EXPECT_EQ(Boxes(), (std::vector<CString>{c.shown}));
    }
  });
  std::vector<std::string> sets;
  for (const auto& e : fs::directory_iterator(SaveDir())) sets.push_back(e.path().filename().string());
  std::sort(sets.begin(), sets.end());
  EXPECT_EQ(sets, (std::vector<std::string>{"..\\..", "123456789012345", "Kept", "Linked"}));
  EXPECT_FALSE(fs::exists(dir_.path() / "INI" / "evil"));
  EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "elsewhere"));
}

TEST_F(Sets, ALoadThatFindsAFileMissingChangesNothingAndOneThatFailsReadsTheWeekAgain) {
  Week(L"Live", "C:\\live.mp3");
  Open();
  const std::vector<std::string> live = LiveFiles();
  fs::create_directories(SaveDir() / "Partial");
  fs::create_directories(SaveDir() / "Full");
  for (const wchar_t* f : kScheduleSetFiles) {
    ktest::WriteFile(SaveDir() / "Full" / kbase::WideToUtf8(f), ktest::Utf16Le("[X]\r\nY=1\r\n"));
    if (std::wstring(f) != L"Sch_mp3_Cfg.QXF") ktest::WriteFile(SaveDir() / "Partial" / kbase::WideToUtf8(f), std::string("p"));
  }
  auto pick = [this](D& d, const CString& name) {
    for (int r = 0; r < d.m_List.GetItemCount(); ++r)
      if (d.m_List.GetItemText(r, 0) == name) Pick(d, r);
  };
  RunSets([&](D& d) {
    pick(d, L"Partial");
    Boxes();
    Button(d, D::kLoadId);
    ended_ = false;
    EXPECT_EQ(Boxes(), (std::vector<CString>{L"T162\nof [ Partial ]?", L"T163\n[ Sch_mp3_Cfg.QXF ]"}));
    EXPECT_EQ(LiveFiles(), live);
    // A set whose folder went meanwhile cannot be filled.
    TypeInto(&d.m_Name, L"Gone");
    Button(d, D::kAddId);
    fs::remove(SaveDir() / "Gone");
    pick(d, L"Gone");
    Button(d, D::kSaveId);
    ended_ = false;
    EXPECT_EQ(Boxes(), (std::vector<CString>{L"[ Gone ]\nT159", L"T160"}));
  });

  // The live folder takes no file: the copy fails, the operator is told, and the screen's
  // unsaved edit gives way to the week on disk.
  _scheduler_list2 edit{};
  std::wcscpy(edit.szName, L"Unsaved");
  edit.byStartHour = edit.byEndHour = 6;
  edit.byType = SCHEDULE_TYPE_TTS;
  List().AddEntry(edit);
  ASSERT_EQ(Rows(), 2);
  LockedFolder locked(dir_.path() / "INI");
  if (!locked.ok()) GTEST_SKIP() << "the folder cannot be kept from taking files here";
  RunSets([&](D& d) {
    pick(d, L"Full");
    Boxes();
    Button(d, D::kLoadId);
  });
  std::vector<CString> boxes = Boxes();
  // The question, the outcome, the dialog, the check of the sources.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], L"T162\nof [ Full ]?");
  EXPECT_NE(boxes[3].Find(L"Wednesday 1"), -1);
  EXPECT_EQ(boxes[1], L"[ Full ] could not be loaded completely.\nThe schedule was read again from the files.");
  EXPECT_EQ(LiveFiles(), live);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0, 1), L"Live");
}

TEST_F(Sets, DuringABroadcastTheListStaysEmptyAndNoSetIsLoaded) {
  Week(L"W", "a.mp3");
  Open();
  g_GrolbalControl.m_bScheduleOnAir = 1;
  RunSets([&](D& d) {
    EXPECT_TRUE(SetRows(d).empty());
    TypeInto(&d.m_Name, L"New");
    Button(d, D::kAddId);
    EXPECT_EQ(SetRows(d), (std::vector<CString>{L"New"}));
  });
  const std::vector<CString> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], L"Schedule loading is not available during schedule broadcast. Wait until the broadcast is finished.");
  EXPECT_TRUE(fs::is_directory(SaveDir() / "New"));
}

}  // namespace
