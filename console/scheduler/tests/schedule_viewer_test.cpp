// The schedule viewer on the manual clock: days and entries copied and pasted between weekdays
// with copies of their play lists, deletes that free exactly the deleted entries' lists, and the
// refusals that leave the week and the play lists as they were.
#include "console/scheduler/tests/scheduler_fixture.h"

namespace {

using namespace schedtest;

constexpr int kMonday = 1, kTuesday = 2;
using V = CManagerForScheduler;

class Viewer : public SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    std::string language = "[ENG]\n";
    for (int n : {7, 9, 21, 73, 85, 113, 114, 145, 151}) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    WriteIni("Sch_mp3_Cfg",
             "[1]\nCount=3\n0=C:\\music\\a.mp3\n1=C:\\music\\b.mp3\n2=D:\\c.mp3\n[2]\nCount=1\n0=x.mp3\n"
             "[3]\nCount=0\n0=stale.mp3\n5=stale5.mp3\n[4]\nCount=1\n0=t.mp3\n");
  }

  // The viewer opened with the editor's List button, driven by `steps`, then closed.
  void RunViewer(const std::function<void(V&)>& steps) {
    operate_ = [&](const kui::ModalInfo& info) {
      auto* v = dynamic_cast<V*>(info.dialog);
      if (!v) return;
      steps(*v);
      Press(*v, V::kClose);
    };
    ClickButton(CScheduler_Setup_Wnd::kList);
    operate_ = nullptr;
  }
  void Press(V& v, int index) {
    clock_.Advance(1000);
    ui_->Click(v.GetSafeHwnd(), v.m_rcButton[index].CenterPoint());
    ui_->Pump();
  }
  void ShowTab(V& v, int day) {
    clock_.Advance(1000);
    ui_->Click(v.GetSafeHwnd(), v.m_rcDay[day].CenterPoint());
    ui_->Pump();
  }
  void Select(V& v, int row) { v.m_pList->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
  // The save the viewer asked for, written, and the viewer's watch of it ended.
  void Settle() {
    ui_->Pump();
    ASSERT_TRUE(ktest::PumpUntil([] { return !IsSaveWorkerRunning(); }, 10000));
    ui_->Advance(400);
    ui_->Pump();
  }
  static std::vector<CString> Names(V& v) {
    std::vector<CString> names;
    for (int r = 0; r < v.m_pList->GetItemCount(); ++r) names.push_back(v.m_pList->GetItemText(r, 1));
    return names;
  }
  // Weekday d of the week read back from the day files.
  std::vector<std::pair<CString, int>> SavedDay(int d) {
    kprofile::FlushCache();
    g_SystemConfig.LoadScheduler();
    auto week = std::make_unique<_week_schedule>();
    g_SystemConfig.GetWeekSchedule(*week);
    std::vector<std::pair<CString, int>> out;
    for (int i = 0; i < week->nListNum[d]; ++i) out.emplace_back(week->List[i][d].szName, week->List[i][d].nListIndex);
    return out;
  }
  CString List(int n, const wchar_t* key) {
    CString section;
    section.Format(L"%d", n);
    return Ini("Sch_mp3_Cfg", section, key);
  }
  bool Shown(const CString& text) {
    for (const CString& t : Boxes())
      if (t == text) return true;
    return false;
  }
  void MondayAndTuesday() {
    Entry(kMonday, 0, L"M1", 8, 0, 0, 8, 30, 0, SCHEDULE_TYPE_PC, {0}, 1);
    Entry(kMonday, 1, L"M2", 9, 0, 0, 9, 10, 0, SCHEDULE_TYPE_TTS, {1});
    Entry(kMonday, 2, L"M3", 10, 0, 0, 10, 5, 0, SCHEDULE_TYPE_TIMER, {2}, 2);
    Entry(kTuesday, 0, L"T1", 8, 20, 0, 8, 40, 0, SCHEDULE_TYPE_TTS, {0});
    Entry(kTuesday, 1, L"T2", 10, 0, 0, 10, 2, 0, SCHEDULE_TYPE_PC, {0}, 4);
  }
};

TEST_F(Viewer, PastedEntriesGetTheirOwnCopyOfTheirPlayListAndADeleteFreesOnlyTheDeletedEntrysList) {
  MondayAndTuesday();
  // An older week in which two entries name one list.
  Entry(0, 0, L"Shared", 7, 0, 0, 7, 5, 0, SCHEDULE_TYPE_PC, {0}, 4);
  Install();
  Open();
  RunViewer([&](V& v) {
    EXPECT_EQ(v.m_nDay, 0);  // opens on Sunday
    ShowTab(v, kMonday);
    EXPECT_EQ(Names(v), (std::vector<CString>{L"M1", L"M2", L"M3"}));
    EXPECT_EQ(v.m_pList->GetItemText(0, 5), L", b.mp3, c.mp3");
    Press(v, V::kCopyDay);
    ShowTab(v, kTuesday);
    Press(v, V::kPaste);
    Settle();
    // M1 starts before T1 and is taken; M3 starts inside T2 and is named as a duplicate.
    EXPECT_EQ(Names(v), (std::vector<CString>{L"M1", L"T1", L"M2", L"T2"}));
    EXPECT_TRUE(Shown(L" \"M3 \" \r\nDuplicate value(s) exist."));
    // The pasted PC entry plays list 3, the first free one, written whole over its old keys.
    EXPECT_EQ(v.m_DayList[kTuesday][0].nListIndex, 3);
    EXPECT_EQ(v.m_DayList[kTuesday][2].nListIndex, 0);
    EXPECT_EQ(List(3, L"Count"), L"3");
    EXPECT_EQ(List(3, L"2"), L"D:\\c.mp3");
    EXPECT_EQ(List(3, L"5"), L"<none>");

    // The pasted entry copied, then deleted: its list is freed, Monday's stays.
    Select(v, 0);
    Press(v, V::kCopyRows);
    Press(v, V::kDeleteRows);
    Settle();
    EXPECT_EQ(Names(v), (std::vector<CString>{L"T1", L"M2", L"T2"}));
    EXPECT_EQ(v.m_pList->GetItemText(0, 0), L"1");
    EXPECT_EQ(List(3, L"Count"), L"0");
    EXPECT_EQ(List(1, L"Count"), L"3");
    EXPECT_EQ(List(4, L"Count"), L"1");
    // T2 deleted: its list stays, since Sunday's entry still plays it.
    Select(v, 2);
    Press(v, V::kDeleteRows);
    Settle();
    EXPECT_EQ(Names(v), (std::vector<CString>{L"T1", L"M2"}));
    EXPECT_EQ(List(4, L"Count"), L"1");
    // The copy still carries the files it had: pasted into Wednesday it gets them again.
    ShowTab(v, kWednesday);
    Press(v, V::kPaste);
    Settle();
    EXPECT_EQ(Names(v), (std::vector<CString>{L"M1"}));
    EXPECT_EQ(v.m_DayList[kWednesday][0].nListIndex, 3);
    EXPECT_EQ(List(3, L"Count"), L"3");
    EXPECT_EQ(List(3, L"0"), L"C:\\music\\a.mp3");
  });
  // The screen shows the viewer's week, and the files hold it.
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0, 1), L"M1");
  EXPECT_EQ(screen_->m_nSelected, -1);
  EXPECT_EQ(screen_->m_Week.nListNum[kTuesday], 2);
  FinishSave();
  EXPECT_EQ(SavedDay(kTuesday), (std::vector<std::pair<CString, int>>{{L"T1", 0}, {L"M2", 0}}));
  EXPECT_EQ(SavedDay(kWednesday), (std::vector<std::pair<CString, int>>{{L"M1", 3}}));
  EXPECT_EQ(SavedDay(kMonday).size(), 3u);
}

// Each refusal leaves the viewer's week, the screen's week and the play lists as they were.
TEST_F(Viewer, RefusalsChangeNeitherTheWeekNorThePlayLists) {
  MondayAndTuesday();
  for (int i = 0; i < 79; ++i) Entry(kWednesday, i, L"W", 0, i / 60, i % 60, 0, i / 60, i % 60, SCHEDULE_TYPE_TTS);
  Install();
  Open();
  struct Case {
    const char* what;
    std::function<void(V&)> arrange;
    int action;
    std::vector<CString> boxes;
  };
  const std::vector<Case> cases = {
      {"during a broadcast", [](V&) { g_GrolbalControl.m_bScheduleOnAir = 1; }, V::kDeleteWeek,
       {L"Please stop the broadcast."}},
      {"a timer event, found before the lists are emptied",
       [](V&) { g_SystemConfig.m_OutputChannels[3].bKind[4] = 1; }, V::kDeleteDay, {L"T151", L"T9"}},
      {"the delete not confirmed", [this](V&) { answer_ = IDCANCEL; }, V::kDeleteRows, {L"T151"}},
      {"into the day copied whole", [this](V& v) { Press(v, V::kCopyDay); }, V::kPaste, {L"T145", L"T113\nT114"}},
      {"beyond 80 entries",
       [this](V& v) {
         Select(v, 0);
         Select(v, 1);
         Press(v, V::kCopyRows);
         ShowTab(v, kWednesday);
       },
       V::kPaste, {L"T145", L"T73"}},
  };
  RunViewer([&](V& v) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ShowTab(v, kMonday);
      Select(v, 0);
      c.arrange(v);
      Boxes();
      Press(v, c.action);
      Settle();
      EXPECT_EQ(Boxes(), c.boxes);
      EXPECT_EQ(v.m_DayList[kMonday].GetSize(), 3);
      EXPECT_EQ(v.m_DayList[kWednesday].GetSize(), 79);
      EXPECT_EQ(List(1, L"Count"), L"3");
      EXPECT_EQ(List(2, L"Count"), L"1");
      g_GrolbalControl.m_bScheduleOnAir = 0;
      g_SystemConfig.m_OutputChannels[3].bKind[4] = 0;
      answer_ = IDOK;
    }
    // Button 8 does nothing, not even its pressed look.
    clock_.Advance(1000);
    ui_->Press(ui_->ToScreen(v.GetSafeHwnd(), v.m_rcButton[V::kNoFunction].CenterPoint()));
    EXPECT_EQ(v.m_nPressed, -1);
    ui_->Release(ui_->ToScreen(v.GetSafeHwnd(), v.m_rcButton[V::kNoFunction].CenterPoint()));
  });
  EXPECT_EQ(screen_->m_Week.nListNum[kMonday], 3);
  EXPECT_FALSE(IsSaveWorkerRunning());
}

TEST_F(Viewer, DeletingTheWeekFreesEveryListAndAPasteWithoutAFreeNumberLeavesTheFileEntryOut) {
  MondayAndTuesday();
  Install();
  std::string full;
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) full += "[" + std::to_string(n) + "]\nCount=1\n0=f" + std::to_string(n) + ".mp3\n";
  WriteIni("Sch_mp3_Cfg", full);
  Open();
  RunViewer([&](V& v) {
    ShowTab(v, kMonday);
    Press(v, V::kCopyDay);
    ShowTab(v, kTuesday);
    Press(v, V::kDeleteDay);
    Settle();
    // Tuesday's own list 4 is freed with its entries.
    EXPECT_EQ(List(4, L"Count"), L"0");
    Press(v, V::kPaste);
    Settle();
    // List 4 was free again: M1 takes it; M3 finds none left and is not pasted at all.
    EXPECT_EQ(Names(v), (std::vector<CString>{L"M1", L"M2"}));
    EXPECT_TRUE(Shown(L"nNewMp3List(2) : -1 "));
    EXPECT_EQ(v.m_DayList[kTuesday][0].nListIndex, 4);
    EXPECT_EQ(List(4, L"0"), L"f1.mp3");  // Monday's list 1 as it was when the day was copied

    Press(v, V::kDeleteWeek);
    Settle();
    EXPECT_EQ(v.m_pList->GetItemCount(), 0);
    for (int n : {1, 2, 4, 599}) EXPECT_EQ(List(n, L"Count"), L"0") << n;
    EXPECT_EQ(List(1, L"0"), L"<none>");
  });
  FinishSave();
  for (int d = 0; d < WEEK_DAYS; ++d) EXPECT_TRUE(SavedDay(d).empty()) << d;
}

}  // namespace
