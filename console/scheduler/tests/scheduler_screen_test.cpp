// The scheduler screen on the manual clock: an entry loaded, edited and saved; the week saved on
// its own thread while the schedule reads it; refused and failed saves; the holidays; the day
// list's order and the next-schedule banner; the editor's switches and stop button.
#include <atomic>
#include <thread>

#include "console/scheduler/tests/scheduler_fixture.h"

namespace {

using namespace schedtest;

const CString kSaved = L"Success save Scheduler Information!!";
const CString kFailed = L"Failed save Scheduler Information!!";

int CountLogged(const std::vector<CString>& logged, const CString& text) {
  return static_cast<int>(std::count(logged.begin(), logged.end(), text));
}

class Screen : public SchedulerTest {};

TEST_F(Screen, AnEntryIsLoadedEditedSortedAndTheWeekSavedToTheDayFiles) {
  Entry(kWednesday, 0, L"Morning", 8, 0, 0, 8, 30, 0, SCHEDULE_TYPE_PC, {0}, 1);
  Entry(kWednesday, 1, L"Noon", 12, 0, 0, 12, 10, 0, SCHEDULE_TYPE_TTS).bGroup[0] = 1;
  Entry(1, 0, L"Monday", 7, 0, 0, 7, 5, 0, SCHEDULE_TYPE_CD, {2});
  Install();
  Open();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0, 5), L", b.mp3, c.mp3");  // FILE is empty here; the further files follow
  EXPECT_EQ(Row(1, 4), L"TTS");
  EXPECT_EQ(Row(1, 6), L"12");
  EXPECT_EQ(Row(1, 7), L" Front");

  // A click on the row loads the entry, its group's zones and their outputs into the form.
  ClickRow(1);
  CScheduler_Setup_Wnd& form = Editor();
  EXPECT_EQ(screen_->m_nSelected, 1);
  CString name;
  form.m_pNameEdit->GetWindowText(name);
  EXPECT_EQ(name, L"Noon");
  EXPECT_EQ(form.m_StartHour.GetCurSel(), 12);
  EXPECT_EQ(form.m_EndMinute.GetCurSel(), 10);
  EXPECT_EQ(form.m_nType, SCHEDULE_TYPE_TTS);
  EXPECT_EQ(std::vector<int>(form.m_ZoneSel, form.m_ZoneSel + 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(std::vector<int>(form.m_OutputSel, form.m_OutputSel + 3), (std::vector<int>{1, 1, 0}));

  // Yard ticked, Hall unticked: the group Front loses its tick, Lobby stays.
  ClickZoneRow(2);
  ClickZoneRow(0);
  EXPECT_EQ(std::vector<int>(form.m_ZoneSel, form.m_ZoneSel + 3), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(form.m_GroupSel[0], 0);
  EXPECT_EQ(form.m_Entry.bGroup[0], 0);
  EXPECT_EQ(std::vector<int>(form.m_OutputSel, form.m_OutputSel + 2), (std::vector<int>{0, 1}));
  // A typed start hour and minute; the end lists follow the start lists.
  form.m_StartHour.SetWindowText(L"");
  ui_->Click(form.m_StartHour.GetSafeHwnd(), CPoint(5, 5));
  ui_->Type(L"7");
  form.m_StartMinute.SetWindowText(L"");
  ui_->Click(form.m_StartMinute.GetSafeHwnd(), CPoint(5, 5));
  ui_->Type(L"4a5");
  EXPECT_EQ(form.m_StartHour.GetCurSel(), 7);
  EXPECT_EQ(form.m_EndHour.GetCurSel(), 7);
  EXPECT_EQ(form.m_StartMinute.GetCurSel(), 45);
  EXPECT_EQ(form.m_EndMinute.GetCurSel(), 45);
  form.m_pNameEdit->SetWindowText(L"");
  ui_->Click(form.m_pNameEdit->GetSafeHwnd());
  ui_->Type(L"Early");

  // The change goes through the day list as the modify button hands it over.
  _scheduler_list2 changed = form.m_Entry;
  form.GetFormTimes(changed);
  form.m_pNameEdit->GetWindowText(name);
  std::wcsncpy(changed.szName, name.GetString(), 31);
  List().ModifyEntry(screen_->m_nSelected, changed);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0, 1), L"Early");
  EXPECT_EQ(Row(0, 2), L"07:45:00");
  EXPECT_EQ(Row(1, 0), L"2");
  EXPECT_STREQ(screen_->m_Week.List[0][kWednesday].szName, L"Early");
  // Nothing reaches the model before the save.
  auto model = std::make_unique<_week_schedule>();
  g_SystemConfig.GetWeekSchedule(*model);
  EXPECT_STREQ(model->List[0][kWednesday].szName, L"Morning");

  ClickButton(CScheduler_Setup_Wnd::kSave);
  FinishSave();
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T85"}));
  EXPECT_EQ(CountLogged(Logged(), kSaved), 1);
  EXPECT_EQ(Sent(), (std::vector<int>{0x71}));
  EXPECT_EQ(g_GrolbalControl.m_bSendTable[9], 1);
  EXPECT_EQ(Ini("Scheduler_WED", L"WED", L"List_num"), L"2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Name"), L"Early");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Start_Time"), L"07:45:00");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"End_Time"), L"07:45:00");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Type"), L"99");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Zone_cnt"), L"2");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Group_cnt"), L"0");
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 1", L"Name"), L"Morning");
  EXPECT_EQ(Ini("Scheduler_MON", L"MON 0", L"Name"), L"Monday");
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Enable"), L"1");
  // The zone bitmap reads back as the zones chosen.
  g_SystemConfig.LoadScheduler();
  g_SystemConfig.GetWeekSchedule(*model);
  EXPECT_EQ(std::vector<int>(model->List[0][kWednesday].bZone, model->List[0][kWednesday].bZone + 3),
            (std::vector<int>{0, 1, 1}));
}

// The schedule's reader takes the week under the model's lock, as the weekly scheduler thread
// does: every read must be one whole week, the old or the new.
TEST_F(Screen, TheWeekIsSavedOnItsThreadWhileTheScheduleReadsItAndASecondSaveWaitsForTheFirst) {
  for (int d = 0; d < WEEK_DAYS; ++d)
    for (int i = 0; i < 3; ++i) Entry(d, i, L"old", 10 + i, 0, 0, 10 + i, 30, 0);
  Install();
  Open();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    for (int i = 0; i < 4; ++i) {
      _scheduler_list2& e = screen_->m_Week.List[i][d];
      e = week_->List[0][d];
      std::wcscpy(e.szName, L"new");
      e.byStartHour = static_cast<BYTE>(14 + i);
    }
    screen_->m_Week.nListNum[d] = 4;
  }

  std::atomic<bool> stop{false}, mixed{false}, sawNew{false};
  std::thread reader([&] {
    while (!stop) {
      // Each day is whole: its count and all its entries old, or all new (a day save gives the
      // model its own day before the whole week follows).
      CSingleLock lock(&g_SystemConfig.m_csWeekSchedule, TRUE);
      for (int d = 0; d < WEEK_DAYS; ++d) {
        const CString first = g_SystemConfig.m_WeekSchedule[0][d].szName;
        const int count = first == L"new" ? 4 : 3;
        if (g_SystemConfig.m_nListNum[d] != count) mixed = true;
        for (int i = 0; i < count; ++i)
          if (first != g_SystemConfig.m_WeekSchedule[i][d].szName) mixed = true;
      }
      if (CString(g_SystemConfig.m_WeekSchedule[0][0].szName) == L"new") sawNew = true;
    }
  });
  const std::string tuesday = DayFile(2);
  // Two requests in a row, as the viewer posts them: Wednesday's file, then the whole week.
  screen_->PostMessage(WM_SCHEDULER_SAVE, 0, kWednesday);
  screen_->PostMessage(WM_SCHEDULER_SAVE, 0, CSchedulerWnd::kWholeWeek);
  ui_->Pump();
  FinishSave();
  // The model takes the week once it is written: the reader meets it then.
  EXPECT_TRUE(ktest::PumpUntil([&] { return sawNew.load(); }, 5000));
  stop = true;
  reader.join();

  EXPECT_FALSE(mixed);
  EXPECT_TRUE(sawNew);
  DWORD code = 99;
  ASSERT_TRUE(g_hSaveThread);
  EXPECT_TRUE(::GetExitCodeThread(g_hSaveThread, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(CountLogged(Logged(), kSaved), 2);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T85"}));
  EXPECT_NE(DayFile(2), tuesday);
  for (const char* day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) {
    SCOPED_TRACE(day);
    const std::string file = std::string("Scheduler_") + day;
    EXPECT_EQ(Ini(file, envtest::W(day), L"List_num"), L"4");
    EXPECT_EQ(Ini(file, envtest::W(std::string(day) + " 3"), L"Name"), L"new");
  }
}

TEST_F(Screen, ARefusedOrFailedSaveLeavesTheFilesAndADaySaveWritesOnlyItsDay) {
  Entry(kWednesday, 0, L"old", 8, 0, 0, 8, 30, 0);
  Entry(1, 0, L"old", 9, 0, 0, 9, 30, 0);
  Install();
  Open();
  auto files = [&] {
    std::vector<std::string> bytes = {FileBytes(L"Scheduler_Cfg")};
    for (int d = 0; d < WEEK_DAYS; ++d) bytes.push_back(DayFile(d));
    return bytes;
  };
  auto modelName = [](int d) {
    auto week = std::make_unique<_week_schedule>();
    g_SystemConfig.GetWeekSchedule(*week);
    return CString(week->List[0][d].szName);
  };
  const std::vector<std::string> before = files();
  std::wcscpy(screen_->m_Week.List[0][kWednesday].szName, L"new");
  std::wcscpy(screen_->m_Week.List[0][1].szName, L"new");
  Editor().m_bEnable = 0;

  // A timer event on an output refuses with text 9: no file, no switch, no model change.
  g_SystemConfig.m_OutputChannels[5].bKind[4] = 1;
  screen_->SendMessage(WM_SCHEDULER_SAVE, 0, CSchedulerWnd::kWholeWeek);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T9"}));
  EXPECT_EQ(files(), before);
  EXPECT_EQ(modelName(kWednesday), L"old");
  EXPECT_EQ(g_SystemConfig.m_bScheduleEnable, 1);
  // The holiday button is refused the same way: the dialog never opens.
  bool opened = false;
  operate_ = [&](const kui::ModalInfo&) { opened = true; };
  ClickButton(CScheduler_Setup_Wnd::kHolidays);
  EXPECT_FALSE(opened);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T9"}));
  g_SystemConfig.m_OutputChannels[5].bKind[4] = 0;

  // A folder that takes no file: the operator is told, the files stay whole, the edits stay.
  {
    LockedFolder locked(dir_.path() / "INI");
    if (locked.ok()) {
      screen_->SendMessage(WM_SCHEDULER_SAVE, 0, CSchedulerWnd::kWholeWeek);
      FinishSave();
      const std::vector<CString> boxes = Boxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].Find(L"could not be saved"), -1);
      EXPECT_EQ(CountLogged(Logged(), kFailed), 1);
      EXPECT_EQ(CountLogged(Logged(), kSaved), 0);
      EXPECT_STREQ(screen_->m_Week.List[0][kWednesday].szName, L"new");
    }
  }
  kprofile::FlushCache();
  EXPECT_EQ(files(), before);

  // Wednesday's file cannot be replaced (a folder stands at its path): the operator is told, the
  // files written before it get their old bytes back, the model keeps the old week and the
  // controller is asked for nothing.
  Editor().m_bEnable = 1;
  {
    ktest::FolderInPlace blocked(dir_.path() / "INI" / "Scheduler_WED.QXF");
    Sent();
    screen_->SendMessage(WM_SCHEDULER_SAVE, 0, CSchedulerWnd::kWholeWeek);
    FinishSave();
    const std::vector<CString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find(L"could not be saved"), -1);
    EXPECT_TRUE(WasLogged(kFailed));
    EXPECT_EQ(modelName(kWednesday), L"old");
    EXPECT_EQ(modelName(1), L"old");
    EXPECT_TRUE(Sent().empty());
  }
  kprofile::FlushCache();
  EXPECT_EQ(files(), before);
  Editor().m_bEnable = 0;

  // A day save writes Wednesday's file and the switches; the model takes that day alone (the
  // other days' edits are not written yet).
  screen_->SendMessage(WM_SCHEDULER_SAVE, 0, kWednesday);
  FinishSave();
  EXPECT_TRUE(Boxes().empty());
  const std::vector<std::string> after = files();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    SCOPED_TRACE(d);
    if (d == kWednesday) EXPECT_NE(after[1 + d], before[1 + d]);
    else EXPECT_EQ(after[1 + d], before[1 + d]);
  }
  EXPECT_EQ(Ini("Scheduler_WED", L"WED 0", L"Name"), L"new");
  EXPECT_EQ(Ini("Scheduler_MON", L"MON 0", L"Name"), L"old");
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Enable"), L"0");
  EXPECT_EQ(modelName(kWednesday), L"new");
  EXPECT_EQ(modelName(1), L"old");
  EXPECT_EQ(g_SystemConfig.m_bScheduleEnable, 0);
}

// A play list whose "Count" is damaged shows the files its section holds, at once.
TEST_F(Screen, ADamagedPlayListCountShowsTheFilesTheListHolds) {
  Entry(kWednesday, 0, L"A", 8, 0, 0, 8, 30, 0, SCHEDULE_TYPE_PC, {0}, 1);
  Install();
  WriteIni("Sch_mp3_Cfg", "[1]\nCount=50000000\n0=C:\\a.mp3\n1=C:\\b.mp3\n");
  Open();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0, 5), L", b.mp3");
}

TEST_F(Screen, HolidaysTakeOnlyWholeNewDatesUpToThirtyAndAreSavedAsTheyChange) {
  Install();
  Open();
  std::vector<CString> rows;
  operate_ = [&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CDlg_Holiday*>(info.dialog);
    auto add = [&](int month, int day) {
      dlg->m_cbMonth.SetCurSel(month - 1);
      dlg->m_cbDay.SetCurSel(day - 1);
      ui_->Click(info.hwnd, dlg->m_rcAdd.CenterPoint());
    };
    // The fields show a date from the start.
    CString month, day;
    dlg->m_cbMonth.GetWindowText(month);
    dlg->m_cbDay.GetWindowText(day);
    EXPECT_EQ(month, L"1");
    EXPECT_EQ(day, L"1");
    dlg->m_cbMonth.SetCurSel(-1);
    dlg->m_cbDay.SetCurSel(-1);
    ui_->Click(info.hwnd, dlg->m_rcAdd.CenterPoint());  // nothing chosen
    dlg->m_cbMonth.SetCurSel(11);
    ui_->Click(info.hwnd, dlg->m_rcAdd.CenterPoint());  // no day
    add(12, 25);
    add(12, 25);  // twice
    add(2, 31);   // no such day
    add(2, 29);
    add(4, 31);
    for (int d = 1; d <= 29; ++d) add(1, d);  // the 30th is the last taken
    for (int i = 0; i < dlg->m_pList->GetItemCount(); ++i) rows.push_back(dlg->m_pList->GetItemText(i, 0));
    // The first row selected and deleted.
    CRect r;
    dlg->m_pList->GetItemRect(0, &r, LVIR_BOUNDS);
    ui_->Click(dlg->m_pList->GetSafeHwnd(), r.CenterPoint());
    ui_->Click(info.hwnd, dlg->m_rcDelete.CenterPoint());
    EXPECT_FALSE(g_SystemConfig.IsHoliday(12, 25));
    ui_->Click(info.hwnd, dlg->m_rcClose.CenterPoint());
  };
  ClickButton(CScheduler_Setup_Wnd::kHolidays);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], L"   12 - 25");
  EXPECT_EQ(rows[1], L"   2 - 29");
  EXPECT_EQ(rows[29], L"   1 - 28");
  // The refusals in order, then the dialog itself (recorded when it closed), then text 21.
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"Choose a month and a day first.", L"Choose a month and a day first.",
                                           L"This date is a holiday already.", L"This month has no such day.",
                                           L"This month has no such day.", L"T7", L"", L"T21"}));
  EXPECT_TRUE(g_SystemConfig.IsHoliday(2, 29));
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"Cnt"), L"29");
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"1"), L"0229");
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"29"), L"0128");
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Enable"), L"1");  // the rest of the file stays
}

// A holiday reaches the model only once Scheduler_Cfg holds it: an add or delete that cannot be
// written leaves the file, the model and the dialog as they were and says so; a close without a
// change written says nothing.
TEST_F(Screen, HolidaysReachTheModelOnlyOnceWrittenAndAnUnchangedCloseSaysNothing) {
  Install();
  Open();
  const auto pick = [&](CDlg_Holiday* dlg, HWND hwnd, int month, int day) {
    dlg->m_cbMonth.SetCurSel(month - 1);
    dlg->m_cbDay.SetCurSel(day - 1);
    ui_->Click(hwnd, dlg->m_rcAdd.CenterPoint());
  };
  const auto deleteFirst = [&](CDlg_Holiday* dlg, HWND hwnd) {
    CRect r;
    dlg->m_pList->GetItemRect(0, &r, LVIR_BOUNDS);
    ui_->Click(dlg->m_pList->GetSafeHwnd(), r.CenterPoint());
    ui_->Click(hwnd, dlg->m_rcDelete.CenterPoint());
  };
  // Opened and closed without a change: nothing but the dialog itself.
  operate_ = [&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CDlg_Holiday*>(info.dialog);
    ui_->Click(info.hwnd, dlg->m_rcClose.CenterPoint());
  };
  ClickButton(CScheduler_Setup_Wnd::kHolidays);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L""}));

  // Scheduler_Cfg cannot be replaced (a folder stands at its path): the add is refused.
  int rows = -1;
  {
    ktest::FolderInPlace blocked(dir_.path() / "INI" / "Scheduler_Cfg.QXF");
    operate_ = [&](const kui::ModalInfo& info) {
      auto* dlg = dynamic_cast<CDlg_Holiday*>(info.dialog);
      pick(dlg, info.hwnd, 5, 5);
      rows = dlg->m_pList->GetItemCount();
      ui_->Click(info.hwnd, dlg->m_rcClose.CenterPoint());
    };
    ClickButton(CScheduler_Setup_Wnd::kHolidays);
    EXPECT_EQ(Boxes(), (std::vector<CString>{L"T192", L""}));
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(g_SystemConfig.IsHoliday(5, 5));
  }
  kprofile::FlushCache();
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"Cnt"), L"0");

  // Written: the model has it, and the close confirms.
  operate_ = [&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CDlg_Holiday*>(info.dialog);
    pick(dlg, info.hwnd, 5, 5);
    EXPECT_TRUE(g_SystemConfig.IsHoliday(5, 5));
    ui_->Click(info.hwnd, dlg->m_rcClose.CenterPoint());
  };
  ClickButton(CScheduler_Setup_Wnd::kHolidays);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"", L"T21"}));
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"1"), L"0505");

  // A delete that cannot be written keeps the holiday in the file, the model and the list.
  {
    ktest::FolderInPlace blocked(dir_.path() / "INI" / "Scheduler_Cfg.QXF");
    operate_ = [&](const kui::ModalInfo& info) {
      auto* dlg = dynamic_cast<CDlg_Holiday*>(info.dialog);
      deleteFirst(dlg, info.hwnd);
      rows = dlg->m_pList->GetItemCount();
      ui_->Click(info.hwnd, dlg->m_rcClose.CenterPoint());
    };
    ClickButton(CScheduler_Setup_Wnd::kHolidays);
    EXPECT_EQ(Boxes(), (std::vector<CString>{L"T192", L""}));
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(g_SystemConfig.IsHoliday(5, 5));
  }
  kprofile::FlushCache();
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Holiday", L"Cnt"), L"1");
}

TEST_F(Screen, TheDayListKeepsTimeOrderAndTheBannerNamesTheNextEntryUntilItStarts) {
  Entry(kWednesday, 0, L"A", 8, 0, 0, 9, 0, 0);
  Entry(kWednesday, 1, L"B", 12, 0, 0, 12, 30, 0, SCHEDULE_TYPE_TTS);
  Install();
  Open();
  _scheduler_list2 e{};
  std::wcscpy(e.szName, L"C");
  e.byStartHour = 12, e.byEndHour = 12, e.byEndMin = 10, e.byType = SCHEDULE_TYPE_CD;
  List().AddEntry(e);
  std::wcscpy(e.szName, L"D");
  e.byStartHour = 6, e.byEndHour = 6;
  List().AddEntry(e);
  std::vector<CString> names, numbers;
  for (int r = 0; r < Rows(); ++r) {
    names.push_back(Row(r, 1));
    numbers.push_back(Row(r, 0));
  }
  EXPECT_EQ(names, (std::vector<CString>{L"D", L"A", L"C", L"B"}));
  EXPECT_EQ(numbers, (std::vector<CString>{L"1", L"2", L"3", L"4"}));
  EXPECT_EQ(screen_->m_Week.nListNum[kWednesday], 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CString(screen_->m_Week.List[i][kWednesday].szName), names[i]);

  struct Case {
    int h, m, s;
    const wchar_t* text;
  };
  for (const Case& c : {Case{9, 0, 0, L"Next Schedule: [Start Time] 12:00:00 [End Time] 12:10:00  [Type] Trell"},
                        Case{12, 0, 0, L"Next Schedule: [Start Time] 12:00:00 [End Time] 12:10:00  [Type] Trell"},
                        Case{12, 0, 1, L"Next Schedule: None."}, Case{5, 0, 0, L"Next Schedule: [Start Time] 06:00:00 "
                                                                                  L"[End Time] 06:10:00  [Type] Trell"}}) {
    SetTime(c.h, c.m, c.s);
    EXPECT_EQ(List().NextScheduleText(), c.text) << c.h << ":" << c.m << ":" << c.s;
  }
  // A deleted entry leaves the banner at once, before any save.
  SetTime(11, 0, 0);
  List().DeleteEntry(2);
  EXPECT_EQ(List().NextScheduleText(), L"Next Schedule: [Start Time] 12:00:00 [End Time] 12:30:00  [Type] TTS");

  // Thursday's tab: its empty day on release, no row selected and the form emptied; a click off
  // the rows clears the selection too.
  ClickRow(0);
  EXPECT_EQ(screen_->m_nSelected, 0);
  const CRect tab = List().m_rcDay[4];
  ui_->Click(List().GetSafeHwnd(), tab.CenterPoint());
  EXPECT_EQ(screen_->m_nDay, 4);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(screen_->m_nSelected, -1);
  CString name;
  Editor().m_pNameEdit->GetWindowText(name);
  EXPECT_TRUE(name.IsEmpty());
  ClickRow(0);
  ui_->Click(List().m_pList->GetSafeHwnd(), CPoint(400, 200));
  ui_->Pump();
  EXPECT_EQ(screen_->m_nSelected, -1);
}

// A row chosen on one weekday is no choice on another: after the tab switch Delete and Modify
// ask for a row and leave the new day's entry of that number, its play list and its file alone.
TEST_F(Screen, AfterAWeekdaySwitchDeleteAndModifyTouchNoEntryOfTheNewDay) {
  Entry(kWednesday, 0, L"Wed", 8, 0, 0, 8, 30, 0, SCHEDULE_TYPE_TTS);
  Entry(1, 0, L"Mon", 9, 0, 0, 9, 30, 0, SCHEDULE_TYPE_PC, {0}, 1);
  Install();
  Open();
  const std::string monday = DayFile(1);
  const std::string lists = FileBytes(L"Sch_mp3_Cfg");
  ClickRow(0);
  ui_->Click(List().GetSafeHwnd(), List().m_rcDay[1].CenterPoint());
  ui_->Pump();
  ASSERT_EQ(Rows(), 1);
  Boxes();
  ClickButton(CScheduler_Setup_Wnd::kDelete);
  ClickButton(CScheduler_Setup_Wnd::kModify);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T82", L"T61"}));
  ASSERT_EQ(screen_->m_Week.nListNum[1], 1);
  EXPECT_STREQ(screen_->m_Week.List[0][1].szName, L"Mon");
  EXPECT_EQ(screen_->m_Week.List[0][1].nListIndex, 1);
  EXPECT_FALSE(IsSaveWorkerRunning());
  EXPECT_EQ(DayFile(1), monday);
  EXPECT_EQ(FileBytes(L"Sch_mp3_Cfg"), lists);
  // The day's own row, chosen there, is deleted.
  ClickRow(0);
  ClickButton(CScheduler_Setup_Wnd::kDelete);
  FinishSave();
  EXPECT_EQ(screen_->m_Week.nListNum[1], 0);
}

TEST_F(Screen, StartTimeFieldsKeepDigitsAndTheirNoticeGoesOnlyToAnOwner) {
  Install();
  Open();
  CSSCombo& minute = Editor().m_StartMinute;
  struct Case {
    const wchar_t* typed;
    int selected;
  };
  for (const Case& c : {Case{L"x", 0}, Case{L"3b", 3}, Case{L"75", 59}, Case{L"", 0}}) {
    minute.SetWindowText(L"9");
    minute.SetEditSel(0, -1);
    ui_->Click(minute.GetSafeHwnd(), CPoint(5, 5));
    minute.SetEditSel(0, -1);
    if (*c.typed) ui_->Type(c.typed);
    else ui_->Key(VK_BACK);
    EXPECT_EQ(minute.GetCurSel(), c.selected) << CString(c.typed).GetString();
    EXPECT_EQ(Editor().m_EndMinute.GetCurSel(), c.selected);
    CString text;
    minute.GetWindowText(text);
    for (int i = 0; i < text.GetLength(); ++i) EXPECT_TRUE(text[i] >= L'0' && text[i] <= L'9');
  }
  minute.m_hOwner = nullptr;
  Editor().m_EndMinute.SetCurSel(1);
  ui_->Type(L"5");
  EXPECT_EQ(Editor().m_EndMinute.GetCurSel(), 1);
}

// The main view paints the whole screen, the editor's area included, whenever it is repainted;
// the editor's own drawing (outputs, group and zone rows, kind and on/off marks) must come back
// over it after every popup: the first notice (shown from the editor's first paint) and a time
// drop-down that closes.
class CPaintingView : public CWnd {
 public:
  static constexpr COLORREF kFill = RGB(1, 2, 3);

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, kFill);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintingView, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(Screen, TheEditorsDrawingComesBackAfterTheFirstNoticeAndAfterATimeDropDownCloses) {
  Install();
  CPaintingView view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 768), &host_, 0));
  AfxSetMainWnd(&host_);  // the notice's owner, disabled while it is up
  Open(&view);
  auto drawn = [&](const char* when) {
    ui_->Pump();
    auto surface = kui::GetWindowSurface(host_.m_hWnd);
    CScheduler_Setup_Wnd& e = Editor();
    const CRect parts[] = {e.m_rcOutput[0], e.m_rcOutput[7], e.m_rcGroup[0], e.m_rcZone[10], e.m_rcKind[0],
                           e.m_rcEnableOn};
    for (const CRect& r : parts) {
      const CPoint at = ktest::UiDriver::ToScreen(e.GetSafeHwnd(), r.CenterPoint());
      EXPECT_NE(surface->GetColor(at.x, at.y), CPaintingView::kFill) << when << " at " << at.x << "," << at.y;
    }
  };
  drawn("after the first notice");
  CSSCombo& hour = Editor().m_StartHour;
  CRect field;
  hour.GetClientRect(&field);
  ui_->Click(hour.GetSafeHwnd(), CPoint(field.right - 4, field.CenterPoint().y));
  ui_->Pump();
  ASSERT_TRUE(hour.GetDroppedState());
  ui_->Key(VK_DOWN);
  ui_->Key(VK_RETURN);
  ASSERT_FALSE(hour.GetDroppedState());
  drawn("after the drop-down closed");
  screen_.reset();
  AfxSetMainWnd(nullptr);
}

// Sixteen zones: the zone list shows eleven rows and a bar; its arrow and the wheel over the list
// turn to the second page, where zones 12 to 16 can be chosen.
TEST_F(Screen, TheZoneListScrollsByItsBarAndByTheWheel) {
  auto& sc = g_SystemConfig;
  sc.m_nZoneCount = 16;
  for (int z = 3; z < 16; ++z) {
    CString name;
    name.Format(L"Zone %d", z + 1);
    std::wcsncpy(sc.m_Zones[z].szName, name.GetString(), 31);
    sc.m_Zones[z].nOut = 2;
  }
  Install();
  Open();
  CImgScrollBar& bar = Editor().m_ZoneBar;
  ASSERT_TRUE(::IsWindow(bar.m_hWnd));
  ASSERT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(bar.m_nMax, 1);
  // The down arrow: rows 12..16.
  CRect r;
  bar.GetClientRect(&r);
  clock_.Advance(1000);
  ui_->Click(bar.m_hWnd, CPoint(r.CenterPoint().x, r.bottom - 5));
  ui_->Pump();
  EXPECT_EQ(Editor().m_nZonePage, 1);
  ClickZoneRow(4);
  EXPECT_EQ(Editor().m_ZoneSel[15], 1);
  // The wheel over the list, up and down again.
  const CPoint overList = ktest::UiDriver::ToScreen(Editor().GetSafeHwnd(), CPoint(700, 100));
  ui_->Wheel(overList, 120);
  ui_->Pump();
  EXPECT_EQ(Editor().m_nZonePage, 0);
  ui_->Wheel(overList, -120);
  ui_->Pump();
  EXPECT_EQ(Editor().m_nZonePage, 1);
  // Over the bar itself too.
  ui_->Wheel(ktest::UiDriver::CenterOf(bar.m_hWnd), 120);
  ui_->Pump();
  EXPECT_EQ(Editor().m_nZonePage, 0);
  EXPECT_EQ(bar.m_nPos, 0);
}

// A window standing for the operation screen's group panel: the schedule messages it gets.
class CGroupPanel : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_SCHEDULE_IDLE || msg == WM_SCHEDULE_SOURCE || msg == WM_SCHEDULE_SOURCE_RELEASE) got.push_back({msg, w, l});
    return CWnd::WindowProc(msg, w, l);
  }
};

TEST_F(Screen, PauseAsksFirstAndTheStopButtonEndsTheRunningEntryAsItsEndWould) {
  Install();
  Open();
  // Pause: Cancel changes nothing; OK pauses the model and the file at once.
  answer_ = IDCANCEL;
  ClickButton(CScheduler_Setup_Wnd::kPause);
  EXPECT_EQ(Editor().m_bPause, 0);
  EXPECT_EQ(g_SystemConfig.m_bSchedulePause, 0);
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Pause"), L"0");
  answer_ = IDOK;
  ClickButton(CScheduler_Setup_Wnd::kPause);
  EXPECT_EQ(Editor().m_bPause, 1);
  EXPECT_EQ(g_SystemConfig.m_bSchedulePause, 1);
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Pause"), L"1");
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T145", L"T145"}));
  // A pause that cannot be written (a folder stands at the file's path) is no pause: the button,
  // the model and the file stay, the operator is told.
  {
    ktest::FolderInPlace blocked(dir_.path() / "INI" / "Scheduler_Cfg.QXF");
    ClickButton(CScheduler_Setup_Wnd::kPause);
    EXPECT_EQ(Editor().m_bPause, 1);
    EXPECT_EQ(g_SystemConfig.m_bSchedulePause, 1);
    const std::vector<CString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].Find(L"could not be saved"), -1);
    EXPECT_TRUE(WasLogged(kFailed));
  }
  kprofile::FlushCache();
  EXPECT_EQ(Ini("Scheduler_Cfg", L"Schedule", L"Pause"), L"1");

  CGroupPanel panel;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, L"group", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  net_->m_hWndGroup = panel.m_hWnd;
  struct Case {
    int week, entry;
    LPARAM day;
  };
  for (const Case& c : {Case{kWednesday, 2, (kWednesday + 1) << 8}, Case{-1, -1, 0}}) {
    panel.got.clear();
    g_SystemConfig.m_nWeek = c.week;
    g_SystemConfig.m_nListInWeek = c.entry;
    g_GrolbalControl.m_bScheduleOnAir = 1;
    ClickButton(CScheduler_Setup_Wnd::kStop);
    ui_->Pump();
    using Got = CGroupPanel::Got;
    EXPECT_EQ(panel.got, (std::vector<Got>{{WM_SCHEDULE_IDLE, static_cast<WPARAM>(c.week), c.entry},
                                           {WM_SCHEDULE_SOURCE, static_cast<WPARAM>(c.entry), c.day},
                                           {WM_SCHEDULE_SOURCE_RELEASE, static_cast<WPARAM>(c.entry), c.day}}));
    EXPECT_EQ(g_GrolbalControl.m_bScheduleOnAir, 0);
    EXPECT_EQ(g_SystemConfig.m_nWeek, -1);
    EXPECT_EQ(g_SystemConfig.m_nListInWeek, -1);
  }
  net_->m_hWndGroup = nullptr;
  panel.DestroyWindow();
}

}  // namespace

// A zone or group name wider than its row ends in "..." inside the row: the row's edges look as
// those of a row with a short name.
TEST_F(Screen, ALongNameIsCutInsideItsRow) {
  Install();
  std::wcsncpy(g_SystemConfig.m_Zones[0].szName, L"\uC0AC\uBB34 Office 2F-A", 31);
  std::wcsncpy(g_SystemConfig.m_Zones[1].szName, L"WC", 31);
  Open();
  ASSERT_GE(g_SystemConfig.m_nZoneCount, 2);
  Editor().Invalidate();
  ui_->Pump();
  auto surface = kui::GetWindowSurface(host_.m_hWnd);
  auto at = [&](int row, int dx, int dy) {
    const CRect& r = Editor().m_rcZone[row];
    const CPoint p = ktest::UiDriver::ToScreen(Editor().GetSafeHwnd(), CPoint(dx < 0 ? r.right + dx : r.left + dx, r.top + dy));
    return surface->GetColor(p.x, p.y);
  };
  const int height = Editor().m_rcZone[0].Height();
  for (int dy = 1; dy < height - 1; ++dy)
    for (int dx : {1, 2, -2, -3}) EXPECT_EQ(at(0, dx, dy), at(1, dx, dy)) << dx << "," << dy;
}
