// The schedule editor's add, modify and delete buttons on the manual clock: every refusal with
// its message and nothing changed, the entries stored with their play lists in Sch_mp3_Cfg and
// saved with their weekday, and the end time computed from the measured play list.
#include "console/config/SharedFunctions.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/tests/entries_fixture.h"

namespace {

using namespace schedtest;
using Setup = CScheduler_Setup_Wnd;

const CString kPdOnTime = L"The interval between schedules must be longer than PD ON TIME.";
const CString kNoFreeList = L"No play list number is free: all of 1 to 599 are in use.";

class Entries : public EntriesTest {
 protected:
  // Wednesday: A 09:30:05-10:00:00 playing list 1, B 12:00:00-12:30:00 as TTS; a CD player and
  // a tuner in use.
  void SetUp() override {
    EntriesTest::SetUp();
    Entry(kWednesday, 0, L"A", 9, 30, 5, 10, 0, 0, SCHEDULE_TYPE_PC, {0}, 1);
    Entry(kWednesday, 1, L"B", 12, 0, 0, 12, 30, 0, SCHEDULE_TYPE_TTS, {1});
    Source(1, L"CD1", 0, 1);
    Source(2, L"Radio", 4, 1);
    g_SystemConfig.m_nCdpTrackCount[0] = 12;
    Install();
    Open();
    Boxes();
  }
  // The Trell kind and the CD player's third track chosen through the picker.
  void ChooseCdTrack() {
    ClickKind(Setup::kKindTrell);
    picker_ = [this](CTrellForScheduler& dlg, HWND h) {
      ui_->Click(h, dlg.m_rcCell[2].CenterPoint());
      ui_->Click(h, CPoint(80, 340));  // OK
    };
    ClickButton(Setup::kFindFile);
    Boxes();
  }
  std::vector<CString> DayNames() {
    std::vector<CString> names;
    for (int r = 0; r < Rows(); ++r) names.push_back(Row(r, 1));
    return names;
  }
  std::string PlayLists() { return FileBytes(L"Sch_mp3_Cfg"); }
  HWND Focused() { return ::GetFocus(); }

  // The form's times and the one box the button shows for them.
  struct TimeCase {
    const char* what;
    int sh, sm, ss, eh, em, es;
    CString box;
  };
  void ExpectRefusals(int button, std::initializer_list<TimeCase> cases) {
    for (const TimeCase& c : cases) {
      SCOPED_TRACE(c.what);
      Times(c.sh, c.sm, c.ss, c.eh, c.em, c.es);
      ClickButton(button);
      EXPECT_EQ(Boxes(), (std::vector<CString>{c.box}));
    }
  }
  // A text typed into a time field beyond its list: the box, and the field has the focus.
  struct TypedCase {
    CComboBox* field;
    const wchar_t* text;
    CString box;
  };
  void ExpectRefusals(int button, std::initializer_list<TypedCase> cases) {
    for (const TypedCase& t : cases) {
      SCOPED_TRACE(kbase::WideToUtf8(t.box.GetString()));
      CString before;
      t.field->GetWindowText(before);
      t.field->SetWindowText(t.text);
      ClickButton(button);
      EXPECT_EQ(Boxes(), (std::vector<CString>{t.box}));
      EXPECT_TRUE(Focused() == t.field->GetSafeHwnd() || ::IsChild(t.field->GetSafeHwnd(), Focused()));
      t.field->SetWindowText(before);
    }
  }
};

TEST_F(Entries, AddRefusesEachRuleInItsOrderAndChangesNothing) {
  Name(L"New");
  ClickZoneRow(2);
  // No source yet.
  Times(9, 0, 0, 9, 20, 0);
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T72"}));
  EXPECT_EQ(Focused(), Editor().m_pSourceEdit->GetSafeHwnd());
  ChooseCdTrack();
  ASSERT_EQ(SourceText(), L"CD1:Track 3");

  const std::string lists = PlayLists(), day = DayFile(kWednesday);
  ExpectRefusals(Setup::kAdd, {
      {"start equals end", 10, 0, 0, 10, 0, 0, L"T74"},
      {"start hour above end hour", 11, 0, 0, 10, 59, 59, L"T75"},
      {"ends past midnight", 23, 0, 0, 1, 0, 0, L"T75"},
      {"same hour and second, minute back", 11, 30, 20, 11, 20, 20, L"T77"},
      {"start later than end", 11, 30, 20, 11, 20, 10, L"T79"},
      {"same start as B, before any overlap", 12, 0, 0, 12, 40, 0, L"T78"},
      {"same end as B", 11, 0, 0, 12, 30, 0, L"T79"},
      {"starts inside A, ends after it", 9, 40, 0, 10, 20, 0, L"T142"},
      {"holds A", 9, 0, 0, 10, 30, 0, L"T142"},
      {"lies inside A", 9, 40, 0, 9, 50, 0, kPdOnTime},
      {"ends 5 s before A", 9, 0, 0, 9, 30, 0, kPdOnTime},
      {"starts 9 s after A", 10, 0, 9, 10, 20, 0, kPdOnTime},
      {"ends 9 s before B", 11, 0, 0, 11, 59, 51, kPdOnTime},
  });
  // Typed end values beyond the lists are refused as a modify refuses them.
  Times(9, 0, 0, 9, 20, 0);
  ExpectRefusals(Setup::kAdd, {TypedCase{&Editor().m_EndHour, L"24", L"T66"},
                               TypedCase{&Editor().m_EndMinute, L"60", L"T67"},
                               TypedCase{&Editor().m_EndSecond, L"99", L"T68"}});
  // No zone; no name; a timer event on an output.
  ClickZoneRow(2);
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T81"}));
  ClickZoneRow(2);
  Name(L"");
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T71"}));
  EXPECT_EQ(Focused(), Editor().m_pNameEdit->GetSafeHwnd());
  Name(L"New");
  g_SystemConfig.m_OutputChannels[2].bKind[4] = 1;
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T9"}));
  g_SystemConfig.m_OutputChannels[2].bKind[4] = 0;

  EXPECT_EQ(DayNames(), (std::vector<CString>{L"A", L"B"}));
  EXPECT_EQ(PlayLists(), lists);
  EXPECT_EQ(DayFile(kWednesday), day);
  EXPECT_TRUE(Logged().empty());

  // Exactly PD On Time before A is enough for an add; the entry is stored and its day saved.
  Times(9, 0, 0, 9, 29, 55);
  Press(Setup::kAdd);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(DayNames(), (std::vector<CString>{L"New", L"A", L"B"}));
  EXPECT_EQ(screen_->m_nSelected, -1);
  EXPECT_EQ(Row(0, 5), L"CD1:Track 3");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Name"), L"New");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Type"), L"2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Track"), L"3");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"List_Index"), L"0");
  EXPECT_EQ(PlayLists(), lists);
  EXPECT_EQ(Logged(), (std::vector<CString>{L"MODIFY day:3  Name:New Type:Trell  Source : CD1:Track 3",
                                            L"ADD day:3  Name :New", L"ADD Start Time:09:00:00 End Time:09:29:55",
                                            L"Success save Scheduler Information!!"}));
}

// A name typed past the entry's 31 characters stops in the box, so what it shows is stored.
TEST_F(Entries, AddRefusesAFullDayAndTakesNoWeekdayAndTheNameStopsAtItsLength) {
  ChooseCdTrack();
  ClickGroupRow(1);  // Back: Lobby and Yard
  ClickZoneRow(0);
  Name(L"");
  ui_->Click(Editor().m_pNameEdit->GetSafeHwnd());
  ui_->Type(L"A name of forty characters, cut to 31!!");
  CString shown;
  Editor().m_pNameEdit->GetWindowText(shown);
  EXPECT_EQ(shown, L"A name of forty characters, cut");
  Times(14, 0, 0, 14, 10, 0);
  const int today = screen_->m_nDay;
  screen_->m_nDay = -1;
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T70"}));
  screen_->m_nDay = today;

  Press(Setup::kAdd);
  EXPECT_EQ(Row(2, 1), L"A name of forty characters, cut");
  EXPECT_STREQ(screen_->m_Week.List[2][kWednesday].szName, L"A name of forty characters, cut");
  EXPECT_EQ(screen_->m_Week.List[2][kWednesday].byStartHour, 14);  // the field after the name is whole
  // The group is stored with its flag, the zone ticked beside it on its own.
  const _scheduler_list2& added = screen_->m_Week.List[2][kWednesday];
  EXPECT_EQ(std::vector<int>(added.bGroup, added.bGroup + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(std::vector<int>(added.bZone, added.bZone + 3), (std::vector<int>{1, 0, 0}));

  // 80 entries fill a day.
  for (int i = 3; i < MAX_SCHEDULE_ENTRY; ++i) {
    _scheduler_list2 e = screen_->m_Week.List[2][kWednesday];
    e.byStartHour = e.byEndHour = static_cast<BYTE>(16 + (i - 3) / 20);
    e.byStartMin = e.byEndMin = static_cast<BYTE>((i - 3) % 20);
    e.byEndSec = 1;
    List().AddEntry(e);
  }
  ASSERT_EQ(Rows(), MAX_SCHEDULE_ENTRY);
  Times(15, 0, 0, 15, 10, 0);
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T73"}));
  EXPECT_EQ(Rows(), MAX_SCHEDULE_ENTRY);
}

TEST_F(Entries, ModifyRefusesEachRuleAgainstEveryOtherEntryButNeverItself) {
  ClickButton(Setup::kModify);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T61"}));
  // C after B: a modify of B meets A before it and C after it.
  _scheduler_list2 c = screen_->m_Week.List[1][kWednesday];
  std::wcscpy(c.szName, L"C");
  c.byStartHour = 15, c.byEndHour = 15, c.byEndMin = 30;
  List().AddEntry(c);
  ClickRow(1);
  ASSERT_EQ(screen_->m_nSelected, 1);

  ExpectRefusals(Setup::kModify, {
      {"start equals end", 13, 0, 0, 13, 0, 0, L"T74"},
      {"same start as A", 9, 30, 5, 9, 40, 0, L"T78"},
      {"same end as A", 9, 0, 0, 10, 0, 0, L"T69"},
      {"same end as C, the last entry", 14, 0, 0, 15, 30, 0, L"T69"},
      {"A's end and start around it field by field", 9, 0, 0, 9, 40, 10, L"T80"},
      {"exactly PD On Time after A", 10, 0, 10, 10, 20, 0, kPdOnTime},
      {"exactly PD On Time before C", 14, 0, 0, 14, 59, 50, kPdOnTime},
      {"start later than end", 13, 0, 0, 12, 50, 0, L"The end time is earlier than the start time."},
  });
  Times(13, 0, 0, 13, 10, 0);
  ExpectRefusals(Setup::kModify, {TypedCase{&Editor().m_StartHour, L"24", L"T63"},
                                  TypedCase{&Editor().m_StartMinute, L"60", L"T64"},
                                  TypedCase{&Editor().m_StartSecond, L"61", L"T65"},
                                  TypedCase{&Editor().m_EndHour, L"24", L"T66"},
                                  TypedCase{&Editor().m_EndMinute, L"75", L"T67"},
                                  TypedCase{&Editor().m_EndSecond, L"-1", L"T68"}});
  EXPECT_EQ(DayNames(), (std::vector<CString>{L"A", L"B", L"C"}));
  EXPECT_EQ(screen_->m_nSelected, 1);
  EXPECT_TRUE(Logged().empty());

  // Its own times never refuse it; more than PD On Time from its neighbours is taken.
  Times(12, 0, 0, 12, 30, 0);
  Name(L"B2");
  Press(Setup::kModify);
  EXPECT_TRUE(Boxes().empty());
  ClickRow(1);
  Times(10, 0, 11, 14, 59, 49);
  Press(Setup::kModify);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(DayNames(), (std::vector<CString>{L"A", L"B2", L"C"}));
  EXPECT_EQ(Row(1, 2), L"10:00:11");
  EXPECT_EQ(Row(1, 3), L"14:59:49");
  EXPECT_EQ(screen_->m_nSelected, -1);
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"Start_Time"), L"10:00:11");
  const std::vector<CString> logged = Logged();
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged.end()[-2], L"MODIFY start Time:10:00:11  end Time:14:59:49");
}

TEST_F(Entries, DeleteRefusesWithoutARowOrADayAndFreesTheEntrysPlayList) {
  struct Case {
    const char* what;
    int selected, day;
    CString box;
  };
  for (const Case& c : {Case{"no row", -1, kWednesday, L"T82"}, Case{"no weekday", 0, -1, L"T83"},
                        Case{"an empty day", 0, 4, L"T84"}}) {
    SCOPED_TRACE(c.what);
    screen_->m_nSelected = c.selected;
    screen_->m_nDay = c.day;
    screen_->m_nSelectedDay = c.day;  // as if the row had been chosen on that day
    ClickButton(Setup::kDelete);
    EXPECT_EQ(Boxes(), (std::vector<CString>{c.box}));
  }
  screen_->m_nDay = kWednesday;
  ClickRow(0);
  g_SystemConfig.m_OutputChannels[0].bKind[4] = 1;
  ClickButton(Setup::kDelete);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T9"}));
  g_SystemConfig.m_OutputChannels[0].bKind[4] = 0;
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"1", L"Count"), L"3");

  // No question: the entry goes, its list is free with its paths left, the day is saved.
  Press(Setup::kDelete);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(DayNames(), (std::vector<CString>{L"B"}));
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"1", L"Count"), L"0");
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"1", L"2"), L"/media/usb/c.mp3");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED", L"List_num"), L"1");
  EXPECT_EQ(Logged(), (std::vector<CString>{L"DELETE [Wed] [Name:A] [Type:PC] [09:30:05 - 10:00:00]",
                                            L"Success save Scheduler Information!!"}));
  EXPECT_EQ(screen_->m_nSelected, -1);
}

// The source text of a play list of several files: a first name of up to 13 characters whole,
// a longer one cut to 12 and "..".
TEST(PlayListText, FollowsTheFirstFileNameWithTheNumberOfTheOthers) {
  struct Case {
    BOOL english;
    const wchar_t* first;
    int files;
    const wchar_t* text;
  };
  for (const Case& c : {Case{1, L"thirteen char", 4, L"thirteen char other 3"},
                        Case{1, L"twenty-two characters!", 4, L"twenty-two c.. other 3"},
                        Case{0, L"twenty-two characters!", 2, L"twenty-two c.. \uC678 1\uACE1"}}) {
    g_GrolbalControl.m_bEnglish = c.english;
    EXPECT_EQ(PlayListSuffix(c.files, c.first), c.text) << kbase::WideToUtf8(c.first);
  }
  g_GrolbalControl.m_bEnglish = 1;
}

// The PC pool's files of 61 s and 30 s; lists 1 and 3 in use, number 2 free with old keys.
class PlayLists : public EntriesTest {
 protected:
  void SetUp() override {
    EntriesTest::SetUp();
    WriteIni("Sch_mp3_Cfg", "[1]\nCount=1\n0=C:\\a.mp3\n[2]\nCount=0\n0=C:\\old.mp3\n5=C:\\older.mp3\n[3]\nCount=1\n0=C:\\b.mp3\n");
    Entry(kWednesday, 0, L"One", 7, 0, 0, 7, 10, 0, SCHEDULE_TYPE_PC, {0}, 1);
    Entry(2, 0, L"Three", 7, 0, 0, 7, 10, 0, SCHEDULE_TYPE_PC, {0}, 3);
    first_ = AudioFile("Scheduler Source", "first song.wav", 61000);
    second_ = AudioFile("Scheduler Source", "second.wav", 30000);
    g_SystemConfig.m_PCSchedulerList.Add(first_);
    g_SystemConfig.m_PCSchedulerList.Add(second_);
    Install();
    Open();
    Boxes();
  }
  // The PC kind, both pool files ticked, the second first, and confirmed: the play list's order
  // is not the pool's.
  void ChooseBothFiles() {
    ClickKind(Setup::kKindPC);
    files_ = [this](CDlgSourceListBase& dlg, HWND h) {
      FileRow(h, dlg, 1);
      FileRow(h, dlg, 0);
      Confirm(h, dlg);
    };
    ClickButton(Setup::kFindFile);
    files_ = nullptr;
  }
  _mp3_list first_{}, second_{};
};

TEST_F(PlayLists, APcEntryGetsTheFirstFreeListKeepsItAcrossAModifyAndFreesItWhenDeleted) {
  PickStart(Editor().m_StartHour, 8);
  ChooseBothFiles();
  EXPECT_EQ(Boxes(), (std::vector<CString>{L""}));  // the file dialog
  EXPECT_EQ(SourceText(), L"second.wav other 1");
  EXPECT_EQ(EndTime(), L"08:01:32");  // 61 + 30 + one second between them
  Name(L"Songs");
  ClickZoneRow(1);
  Press(Setup::kAdd);
  ASSERT_TRUE(Boxes().empty());
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(1, 5), L"second.wav, first song.wav");
  EXPECT_EQ(ReadPlayListFiles(2), (std::vector<CString>{second_.szText, first_.szText}));
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"2", L"5"), L"<none>");  // the old keys went first
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"List_Index"), L"2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"FILE"), L"second.wav");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"Track"), L"2");

  // Loaded again, the entry's files are not in the form's own list: a modify keeps them.
  ClickRow(1);
  EXPECT_EQ(SourceText(), L"second.wav other 1");
  Name(L"Songs 2");
  Press(Setup::kModify);
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(ReadPlayListFiles(2), (std::vector<CString>{second_.szText, first_.szText}));
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"Name"), L"Songs 2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"List_Index"), L"2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"FILE"), L"second.wav");

  // A copy added from the loaded entry gets a list of its own with the same files.
  ClickRow(1);
  Times(9, 0, 0, 9, 5, 0);
  Press(Setup::kAdd);
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 2", L"List_Index"), L"4");
  EXPECT_EQ(ReadPlayListFiles(4), (std::vector<CString>{second_.szText, first_.szText}));

  // Changed to a Trell entry, its list is freed; deleted, the other one is.
  Source(1, L"CD1", 1, 1);
  g_SystemConfig.m_nCdpTrackCount[0] = 5;
  ClickRow(2);
  ClickKind(Setup::kKindTrell);
  Boxes();
  picker_ = [this](CTrellForScheduler&, HWND h) { ui_->Click(h, CPoint(80, 340)); };
  ClickButton(Setup::kFindFile);
  Boxes();
  Press(Setup::kModify);
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 2", L"List_Index"), L"0");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 2", L"Type"), L"3");
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"4", L"Count"), L"0");
  ClickRow(1);
  Press(Setup::kDelete);
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"2", L"Count"), L"0");
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"2", L"1"), CString(first_.szText));
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"1", L"Count"), L"1");
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"3", L"Count"), L"1");
}

TEST_F(PlayLists, NoFreeNumberRefusesTheAddAndAListNamedByAnotherEntryIsNeitherRewrittenNorFreed) {
  std::string full;
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) full += "[" + std::to_string(n) + "]\nCount=1\n0=C:\\x.mp3\n";
  WriteIni("Sch_mp3_Cfg", full);
  PickStart(Editor().m_StartHour, 8);
  ChooseBothFiles();
  Boxes();
  Name(L"Songs");
  ClickZoneRow(1);
  const std::string before = FileBytes(L"Sch_mp3_Cfg");
  ClickButton(Setup::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<CString>{kNoFreeList}));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(FileBytes(L"Sch_mp3_Cfg"), before);

  // Tuesday's entry names list 1 as Wednesday's does (a week from an older installation).
  WriteIni("Sch_mp3_Cfg", "[1]\nCount=1\n0=C:\\a.mp3\n[3]\nCount=1\n0=C:\\b.mp3\n");
  screen_->m_Week.List[0][2].nListIndex = 1;
  ClickRow(0);
  ChooseBothFiles();
  Boxes();
  Press(Setup::kModify);
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"List_Index"), L"2");
  EXPECT_EQ(ReadPlayListFiles(1), (std::vector<CString>{L"C:\\a.mp3"}));
  EXPECT_EQ(ReadPlayListFiles(2), (std::vector<CString>{second_.szText, first_.szText}));
  // Freeing: Tuesday's entry now names 2 as well; deleting Wednesday's leaves it in use.
  screen_->m_Week.List[0][2].nListIndex = 2;
  ClickRow(0);
  Press(Setup::kDelete);
  EXPECT_EQ(Ini("Sch_mp3_Cfg", L"2", L"Count"), L"2");
}

TEST_F(PlayLists, TheEndTimeFollowsTheMeasuredFilesAndTheStartLists) {
  // Timer files: milliseconds summed, rounded up by the rest above 600 or not.
  struct Case {
    const char* name;
    int ms;
    const wchar_t* end;
  };
  const Case cases[] = {{"a.wav", 61500, L"10:01:02"}, {"b.wav", 61700, L"10:01:03"}, {"c.wav", 61000, L"10:01:01"}};
  for (const Case& c : cases) g_SystemConfig.m_Mp3SourceList.Add(AudioFile("MP3 Source", c.name, c.ms));
  ClickKind(Setup::kKindTimer);
  PickStart(Editor().m_StartHour, 10);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(cases[k].name);
    files_ = [&](CDlgSourceListBase& dlg, HWND h) {
      for (_mp3_list& item : g_SystemConfig.m_Mp3SourceList) item.byMark = 0;
      FileRow(h, dlg, k);
      Confirm(h, dlg);
    };
    ClickButton(Setup::kFindFile);
    EXPECT_EQ(EndTime(), cases[k].end);
    EXPECT_EQ(SourceText(), CString(envtest::W(cases[k].name)));
    EXPECT_EQ(Editor().m_nType, SCHEDULE_TYPE_TIMER);
  }
  // A new start minute: the end follows with the same play time.
  PickStart(Editor().m_StartMinute, 30);
  EXPECT_EQ(EndTime(), L"10:31:01");
  // A file that cannot be measured is reported before the dialog opens; the dialog still opens.
  _mp3_list gone{};
  std::wcscpy(gone.szText, L"C:\\gone.wav");
  g_SystemConfig.m_Mp3SourceList.Add(gone);
  Boxes();
  files_ = [&](CDlgSourceListBase& dlg, HWND h) { ui_->Click(h, dlg.m_pBtnClose->m_rcButton.CenterPoint()); };
  ClickButton(Setup::kFindFile);
  CString unmeasured;
  GetScheduleMessage(184, unmeasured, TRUE);
  EXPECT_EQ(Boxes(), (std::vector<CString>{unmeasured, L""}));
  EXPECT_EQ(EndTime(), L"10:31:01");  // cancelled: nothing changes
  g_SystemConfig.m_Mp3SourceList.RemoveAt(3);

  // PC files: their stored lengths and a second between two; none past 23:59:59.
  ChooseBothFiles();
  EXPECT_EQ(EndTime(), L"10:31:32");
  PickStart(Editor().m_StartHour, 23);
  PickStart(Editor().m_StartMinute, 59);
  EXPECT_EQ(EndTime(), L"23:59:59");
  // A TTS entry's end is its start.
  Editor().m_nType = SCHEDULE_TYPE_TTS;
  PickStart(Editor().m_StartHour, 6);
  EXPECT_EQ(EndTime(), L"06:59:00");
  // The kind clicked while an entry is selected: the end computed for the files of its list.
  WriteIni("Sch_mp3_Cfg", "[1]\nCount=1\n0=" + kbase::WideToUtf8(first_.szText) + "\n");
  ClickRow(0);
  ClickKind(Setup::kKindPC);
  EXPECT_EQ(EndTime(), L"07:01:01");
}

}  // namespace
