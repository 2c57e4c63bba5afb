// The emergency router and its sensor setup dialog on the manual clock: steps edited through the
// dialog (time order, refusals, pages, groups and zones, Cancel), the records marked for the
// download, the save (busy refusal, Scenario_Cfg written anew in one piece, a failed write keeping
// the old scenarios, the table flags and key requests, the wait for the controller confirmed or
// not), the bypass ended whatever ends its box, and the emergency states the link reports.
#include <algorithm>
#include <functional>

#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/settings/DlgEMSensorSetup.h"
#include "console/settings/EMRouterWnd.h"
#include "console/settings/tests/editors_fixture.h"
#include "console/shell/Dlg_Download.h"
#include "console/shell/Message_Dlg.h"

namespace settest {
namespace {

constexpr int kKeyRequest = 0x71, kScenarioKeyRequest = 0x76, kEmRouterAll = 0x2F;
const CString kNotUpdated = L"The scenarios are saved,\nbut the controller was not updated.";

class EmRouter : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    auto& sc = g_SystemConfig;
    sc.m_bLumoUsed[0] = 1;
    sc.m_bLumoUsed[2] = 1;
    for (auto& record : sc.m_ScenarioTable) record = _scenario_info{};
    for (int a = 0; a < MAX_SCENARIO; ++a) swprintf(sc.m_ScenarioTable[a].szName, 32, L"Sensor %d", a + 1);
    AddStep(sc.m_ScenarioTable[0], 0, 1, {0});
    sc.m_bScenarioUse = 1;
    sc.m_bScenarioBypass = 0;
    for (auto& key : net_->m_wScenarioKey) key = 0xFFFF;
    for (auto& mark : net_->m_bScenarioChanged) mark = 0;
  }
  void TearDown() override {
    ui_->OnModal(nullptr);
    if (screen_ && screen_->GetSafeHwnd()) screen_->DestroyWindow();
    screen_.reset();
    g_SystemConfig.m_bLumoUsed[0] = g_SystemConfig.m_bLumoUsed[2] = 0;
    EditorsTest::TearDown();
  }
  static void AddStep(_scenario_info& record, int seconds, int track, std::initializer_list<int> zones) {
    _scenario_step& step = record.Steps[record.byStepCnt++];
    step.wDuration = static_cast<WORD>(seconds);
    step.byTrack = static_cast<BYTE>(track);
    for (int z : zones) step.bZone[z] = 1;
  }

  CEMRouterWnd& Open() {
    screen_ = std::make_unique<CEMRouterWnd>();
    EXPECT_TRUE(screen_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 87, 1280, 768), &host_, CEMRouterWnd::kControlId));
    screen_->m_pNetwork = net_.get();
    screen_->CreateControls();
    screen_->m_bDraw = 1;
    screen_->ShowWindow(SW_SHOW);
    ui_->Pump();
    return *screen_;
  }
  void ClickArea(int a) { Click(*screen_, 150 + 67 * (a % 16), 100 + 52 * (a / 16)); }
  void ClickButton(int index) {
    static constexpr int kX[] = {600, 1100, 140};  // bypass, save, extraordinary
    Click(*screen_, kX[index], 630);
  }

  // Runs `drive` on the sensor setup dialog when it opens; other boxes get their default answer.
  void OnSetup(std::function<void(CDlgEMSensorSetup&)> drive) {
    ui_->OnModal([this, drive](const kui::ModalInfo& info) {
      auto* dlg = dynamic_cast<CDlgEMSensorSetup*>(info.dialog);
      if (!dlg) return static_cast<int>(IDOK);
      ++setups_;
      drive(*dlg);
      return ktest::UiDriver::kLetRun;
    });
  }
  // On the dialog (its client coordinates).
  void At(CDlgEMSensorSetup& d, int x, int y) { ui_->Click(d.GetSafeHwnd(), CPoint(x, y)); }
  void Add(CDlgEMSensorSetup& d) { At(d, 640, 60); }
  void Delete(CDlgEMSensorSetup& d) { At(d, 730, 60); }
  void Modify(CDlgEMSensorSetup& d) { At(d, 820, 60); }
  void Ok(CDlgEMSensorSetup& d) { At(d, 450, 415); }
  void Cancel(CDlgEMSensorSetup& d) { At(d, 820, 405); }
  void Step(CDlgEMSensorSetup& d, int row) { At(d, 100, 75 + 27 * row); }
  void GroupRow(CDlgEMSensorSetup& d, int k) { At(d, 650, 215 + 20 * k); }
  void ZoneRow(CDlgEMSensorSetup& d, int k) { At(d, 780, 215 + 20 * k); }
  static void Fields(CDlgEMSensorSetup& d, int minutes, int seconds, int track) {
    d.m_cbFirstTime.SetCurSel(minutes);
    d.m_cbSecondTime.SetCurSel(seconds);
    d.m_cbTrack.SetCurSel(track - 1);
  }
  static std::vector<int> Times(const _scenario_info& r) {
    std::vector<int> out;
    for (int k = 0; k < r.byStepCnt; ++k) out.push_back(r.Steps[k].wDuration);
    return out;
  }
  // The command bytes of the queued frames.
  std::vector<int> Commands() {
    std::vector<int> out;
    for (const Bytes& f : Frames()) out.push_back(f[0]);
    return out;
  }
  // A dialog run on its own with a copy of the record.
  int RunDialog(_scenario_info& record, std::function<void(CDlgEMSensorSetup&)> drive) {
    CDlgEMSensorSetup dlg;
    dlg.m_Scenario = record;
    dlg.m_bDraw = 1;
    OnSetup(drive);
    const int answer = static_cast<int>(dlg.DoModal());
    if (answer == IDOK) record = dlg.m_Scenario;
    return answer;
  }

  // The message boxes shown (the sensor setup dialog, which shows no text, left out).
  std::vector<CString> Boxes() {
    std::vector<CString> out;
    for (const CString& text : EditorsTest::Boxes())
      if (!text.IsEmpty()) out.push_back(text);
    return out;
  }

  std::unique_ptr<CEMRouterWnd> screen_;
  int setups_ = 0;
};

TEST_F(EmRouter, StepsEditedInTheDialogAreSavedAnewAndDownloadedUntilTheControllerConfirms) {
  WriteIni("Scenario_Cfg", "[SCENARIO]\nNumber=16\nUse=1\n[SCEN 0 STEP 7]\nDuration=9\n[Old]\nKey=1\n");
  CEMRouterWnd& screen = Open();
  EXPECT_EQ(g_SystemConfig.m_nScenarioNumber, 32) << "16 areas for each of the two units in use";
  EXPECT_EQ(screen.m_Scenarios[0].bUse, 1);
  EXPECT_EQ(screen.m_Scenarios[16].bUse, 0);

  OnSetup([&](CDlgEMSensorSetup& d) {
    EXPECT_EQ(d.m_nArea, 1);
    GroupRow(d, 1);  // the yard: zone 2
    EXPECT_EQ(std::count(std::begin(d.m_bZone), std::end(d.m_bZone), 1), 1);
    Fields(d, 0, 30, 5);
    Add(d);
    Step(d, 0);  // the first step's zones and fields come back
    EXPECT_EQ(d.m_bZone[0], 1);
    EXPECT_EQ(d.m_bZone[2], 0);
    EXPECT_EQ(d.m_cbTrack.GetCurSel(), 0);
    ZoneRow(d, 1);  // zone 1 added by hand
    Modify(d);
    Ok(d);
  });
  ClickArea(0);
  EXPECT_EQ(setups_, 1);
  const _scenario_info& record = screen.m_Scenarios[0];
  ASSERT_EQ(record.byStepCnt, 2);
  EXPECT_EQ(Times(record), (std::vector<int>{0, 30}));
  EXPECT_EQ(record.Steps[0].bZone[1], 1);
  EXPECT_EQ(record.Steps[1].byTrack, 5);
  EXPECT_EQ(net_->m_bScenarioChanged[0], 1);
  EXPECT_EQ(g_SystemConfig.m_ScenarioTable[0].byStepCnt, 1) << "the model waits for the save";

  net_->m_bScenarioChanged[0] = 0;  // a download under way took the mark, with the old record
  ClickButton(CEMRouterWnd::kSave);
  EXPECT_EQ(net_->m_bScenarioChanged[0], 1) << "the save marks what it changed";
  EXPECT_EQ(net_->m_bScenarioChanged[1], 0);
  EXPECT_EQ(Commands(), (std::vector<int>{kKeyRequest, kScenarioKeyRequest}));
  EXPECT_EQ(Flags(), (std::vector<int>{9, 11}));
  ASSERT_NE(screen.m_pDownloadDlg, nullptr);
  EXPECT_TRUE(screen.m_pDownloadDlg->IsWindowVisible());
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCENARIO", L"Number"), L"32");
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCENARIO 0", L"Step"), L"2");
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCEN 0 STEP 0", L"ZONE"), L"0,1");
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCEN 0 STEP 1", L"Duration"), L"30");
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCEN 0 STEP 1", L"Track"), L"5");
  EXPECT_EQ(Ini("Scenario_Cfg", L"SCEN 0 STEP 7", L"Duration"), L"<none>") << "written anew, nothing old stays";
  EXPECT_EQ(Ini("Scenario_Cfg", L"Old", L"Key"), L"<none>");
  EXPECT_EQ(g_SystemConfig.m_ScenarioTable[0].byStepCnt, 2);

  ui_->Advance(5000);
  EXPECT_TRUE(Boxes().empty()) << "still waiting for the controller";
  g_GrolbalControl.m_bScenarioSendDone = 1;
  ui_->Advance(1000);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T24"});
  EXPECT_TRUE(WasLogged(L"EM Router Information saved success!!"));
  EXPECT_EQ(screen.m_pDownloadDlg, nullptr);
  ui_->Advance(3000);
  EXPECT_TRUE(Boxes().empty()) << "the wait ended once";
}

TEST_F(EmRouter, ADownloadNotConfirmedTellsTheOperatorTheControllerWasNotUpdated) {
  struct Case {
    int linkLamp;
    int ticksToEnd;
    std::vector<int> sent;
    const wchar_t* log;
  };
  const Case cases[] = {
      {1, 31, {kKeyRequest, kScenarioKeyRequest}, L"EM Router Information saved, controller download not confirmed!!"},
      {0, 11, {}, L"EM Router Information saved, controller not reached (link down)!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkLamp);
    g_GrolbalControl.m_nLinkLampState = c.linkLamp;
    g_GrolbalControl.m_bScenarioSendDone = 0;
    CEMRouterWnd& screen = Open();
    ClickButton(CEMRouterWnd::kSave);
    EXPECT_EQ(Commands(), c.sent);
    EXPECT_EQ(Ini("Scenario_Cfg", L"SCENARIO 0", L"Step"), L"1") << "the file is written either way";
    ui_->Advance(1000 * (c.ticksToEnd - 1));
    EXPECT_TRUE(Boxes().empty());
    ui_->Advance(1000);
    EXPECT_EQ(Boxes(), std::vector<CString>{kNotUpdated});
    EXPECT_TRUE(WasLogged(c.log));
    EXPECT_FALSE(WasLogged(L"EM Router Information saved success!!"));
    EXPECT_EQ(screen.m_pDownloadDlg, nullptr);
    screen.DestroyWindow();
  }
}

TEST_F(EmRouter, ASaveStopsAtABusyChannelOrAFileThatCannotBeWrittenAndKeepsTheOldScenarios) {
  WriteIni("Scenario_Cfg", "[SCENARIO 0]\nName=Gate\nStep=1\n");
  const std::string before = FileBytes("Scenario_Cfg");
  CEMRouterWnd& screen = Open();
  screen.m_Scenarios[0].byStepCnt = 0;

  g_SystemConfig.m_OutputChannels[2].wState = 0x0001;
  ClickButton(CEMRouterWnd::kSave);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"3T8\nT9"});
  g_SystemConfig.m_OutputChannels[2].wState = 0;

  g_INIManager.SetFilePath(kScenarioCfg, IniPath(L"Missing\\Scenario_Cfg"));
  ClickButton(CEMRouterWnd::kSave);
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(L"could not be written"), -1) << boxes[0].GetString();
  EXPECT_TRUE(WasLogged(L"Scenario_Cfg save failed!"));

  EXPECT_EQ(FileBytes("Scenario_Cfg"), before);
  EXPECT_EQ(g_SystemConfig.m_ScenarioTable[0].byStepCnt, 1) << "the model keeps the scenarios of the file";
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Flags().empty());
  EXPECT_EQ(screen.m_pDownloadDlg, nullptr);
  ui_->Advance(40000);
  EXPECT_TRUE(Boxes().empty()) << "no wait was started";
}

TEST_F(EmRouter, BypassLastsWhileItsBoxIsOpenAndEndsWhateverEndsTheBox) {
  const Bytes on(20, 0x00), off(20, 0xFF);
  auto payloads = [&] {
    std::vector<Bytes> out;
    for (const Bytes& f : Frames())
      if (f[0] == kEmRouterAll) out.emplace_back(f.begin() + 2, f.begin() + 22);
    return out;
  };
  CEMRouterWnd& screen = Open();
  std::vector<Bytes> whileOpen;
  ui_->OnModal([&](const kui::ModalInfo&) {
    whileOpen = payloads();
    return static_cast<int>(IDOK);
  });
  ClickButton(CEMRouterWnd::kBypass);
  EXPECT_EQ(whileOpen, std::vector<Bytes>{on});
  EXPECT_EQ(payloads(), std::vector<Bytes>{off});
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T22\nT23"});
  EXPECT_TRUE(WasLogged(L"EM Router bypass on"));
  EXPECT_TRUE(WasLogged(L"EM Router bypass off"));

  // The screen's end while the box is open: the box ends and the bypass with it.
  ui_->OnModal([&](const kui::ModalInfo&) {
    whileOpen = payloads();
    screen.DestroyWindow();
    return ktest::UiDriver::kLetRun;
  });
  ClickButton(CEMRouterWnd::kBypass);
  EXPECT_EQ(whileOpen, std::vector<Bytes>{on});
  EXPECT_EQ(payloads(), std::vector<Bytes>{off});
  EXPECT_FALSE(screen.m_bBypassOn);
  ui_->OnModal(nullptr);
  Boxes();

  // Without the router in use the bypass is refused and nothing is sent.
  CEMRouterWnd& again = Open();
  Click(again, 980, 635);  // the use switch
  EXPECT_EQ(again.m_bScenarioUse, 0);
  ClickButton(CEMRouterWnd::kBypass);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T143"});
  EXPECT_TRUE(payloads().empty());
  EXPECT_EQ(g_SystemConfig.m_bScenarioUse, 1) << "the switch reaches the model only by a save";
}

TEST_F(EmRouter, CancelKeepsTheRecordAndAnUnchangedRecordIsMarkedFromTheControllersKeysAlone) {
  CEMRouterWnd& screen = Open();
  const _scenario_info before = screen.m_Scenarios[32];
  OnSetup([&](CDlgEMSensorSetup& d) {
    EXPECT_EQ(d.m_nArea, 33);
    ZoneRow(d, 0);
    Add(d);
    Cancel(d);
  });
  ClickArea(32);
  EXPECT_EQ(setups_, 1);
  EXPECT_EQ(screen.m_Scenarios[32].byStepCnt, before.byStepCnt);
  EXPECT_EQ(net_->m_bScenarioChanged[32], 0);

  // Confirmed unchanged: marked while the controller holds no key, cleared once it holds one.
  OnSetup([&](CDlgEMSensorSetup& d) { Ok(d); });
  ClickArea(32);
  EXPECT_EQ(net_->m_bScenarioChanged[32], 1);
  net_->m_wScenarioKey[64] = 0x1234;
  ClickArea(32);
  EXPECT_EQ(net_->m_bScenarioChanged[32], 0);

  // An area of a unit not in use opens nothing; the extraordinary button opens record 160.
  ClickArea(20);
  EXPECT_EQ(setups_, 3);
  OnSetup([&](CDlgEMSensorSetup& d) {
    EXPECT_EQ(d.m_nArea, 161);
    Ok(d);
  });
  ClickButton(CEMRouterWnd::kExtra);
  EXPECT_EQ(setups_, 4);
  EXPECT_EQ(net_->m_bScenarioChanged[160], 1);
}

TEST_F(EmRouter, TheControllersEmergencyStatesReachTheirAreasAndTheLumoUnitsReloadTheTable) {
  CEMRouterWnd& screen = Open();
  _lumo_input rec{2, 0x0005};
  screen.SendMessage(WM_NET_EM_ZONE_STATE, 1, reinterpret_cast<LPARAM>(&rec));
  std::vector<int> on;
  for (int a = 0; a < CEMRouterWnd::kAreas; ++a)
    if (screen.m_bEmState[a]) on.push_back(a);
  EXPECT_EQ(on, (std::vector<int>{32, 34}));
  rec = {2, 0x0001};
  screen.SendMessage(WM_NET_EM_ZONE_STATE, 0, reinterpret_cast<LPARAM>(&rec));
  EXPECT_EQ(screen.m_bEmState[32], 0);
  EXPECT_EQ(screen.m_bEmState[34], 1);
  rec = {10, 0xFFFF};
  screen.SendMessage(WM_NET_EM_ZONE_STATE, 1, reinterpret_cast<LPARAM>(&rec));
  EXPECT_EQ(std::count(std::begin(screen.m_bEmState), std::end(screen.m_bEmState), 1), 1);

  screen.m_Scenarios[0].byStepCnt = 0;  // an unsaved edit
  g_SystemConfig.m_bLumoUsed[2] = 0;
  g_SystemConfig.m_bLumoUsed[5] = 1;
  screen.SendMessage(WM_LUMO_UNITS_CHANGED, 0, 0);
  EXPECT_EQ(screen.m_Scenarios[0].byStepCnt, 1);
  EXPECT_EQ(screen.m_Scenarios[32].bUse, 0);
  EXPECT_EQ(screen.m_Scenarios[80].bUse, 1);
  EXPECT_EQ(g_SystemConfig.m_ScenarioTable[80].bUse, 1);
  EXPECT_EQ(screen.m_nScenarioCount, 32);
  g_SystemConfig.m_bLumoUsed[5] = 0;
}

// A group whose zones are all beyond the zones in use (the outputs shrank) gives a step no zone:
// the step is refused, never saved without an audible zone.
TEST_F(EmRouter, AGroupOfZonesNoLongerInUseGivesTheStepNoZone) {
  _scenario_info record{};
  g_SystemConfig.m_Groups[2].bUse = 1;
  g_SystemConfig.m_Groups[2].arZones.Add(5);
  g_SystemConfig.m_Groups[2].arZones.Add(7);
  EXPECT_EQ(RunDialog(record,
                      [&](CDlgEMSensorSetup& d) {
                        GroupRow(d, 2);
                        EXPECT_EQ(std::count(std::begin(d.m_bZone), std::end(d.m_bZone), 1), 0);
                        Add(d);
                        Ok(d);
                      }),
            IDOK);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T13"});
  EXPECT_EQ(record.byStepCnt, 0);
}

// A step's zones wider than their column end in "..." inside it, read from their start, instead
// of being centred and cut at both ends: the column's last pixels carry the dots alone, low on
// the line, and look as on an empty row above them.
TEST_F(EmRouter, AStepsZonesWiderThanTheirColumnEndInDots) {
  auto& sc = g_SystemConfig;
  const int zonesBefore = sc.m_nZoneCount;
  const auto namesBefore = std::vector<_zone_info>(sc.m_Zones, sc.m_Zones + 20);
  sc.m_nZoneCount = 20;
  _scenario_info record{};
  _scenario_step& step = record.Steps[record.byStepCnt++];
  step.byTrack = 1;
  for (int z = 0; z < 20; ++z) {
    swprintf(sc.m_Zones[z].szName, 32, L"WWWW %d", z + 1);
    step.bZone[z] = 1;
  }
  RunDialog(record, [&](CDlgEMSensorSetup& d) {
    ::UpdateWindow(d.GetSafeHwnd());
    auto surface = kui::GetWindowSurface(d.GetSafeHwnd());
    ASSERT_TRUE(surface);
    const CRect full = d.m_rcStep[0], empty = d.m_rcStep[3];
    int differ = 0;
    for (int y = 0; y < full.Height() / 2; ++y)
      for (int x = 536 - 8; x < 536; ++x)
        differ += surface->GetColor(full.left + x, full.top + y) != surface->GetColor(empty.left + x, empty.top + y);
    EXPECT_EQ(differ, 0);
    // The zones are there, from the column's left.
    int ink = 0;
    for (int y = 0; y < full.Height(); ++y)
      for (int x = 200; x < 230; ++x)
        ink += surface->GetColor(full.left + x, full.top + y) != surface->GetColor(empty.left + x, empty.top + y);
    EXPECT_GT(ink, 10);
    Cancel(d);
  });
  sc.m_nZoneCount = zonesBefore;
  std::copy(namesBefore.begin(), namesBefore.end(), sc.m_Zones);
}

TEST_F(EmRouter, TheDialogRefusesStepsItCannotTakeAndKeepsTimeOrder) {
  _scenario_info record{};
  g_SystemConfig.m_Groups[3].bUse = 0;
  g_SystemConfig.m_Groups[3].arZones.Add(1);
  EXPECT_EQ(RunDialog(record,
                      [&](CDlgEMSensorSetup& d) {
                        Add(d);  // no zones
                        GroupRow(d, 3);  // a group not in use picks nothing
                        ZoneRow(d, 5);   // beyond the three zones
                        Add(d);
                        ZoneRow(d, 0);
                        Fields(d, 0, 0, 1);
                        Add(d);
                        Add(d);  // a second step at 00:00
                        Fields(d, 1, 0, 2);
                        Add(d);
                        Fields(d, 0, 10, 3);
                        Add(d);
                        Fields(d, 1, 0, 4);
                        Add(d);  // same time as an earlier step: after it
                        ui_->Key(VK_ESCAPE);  // does not close
                        Ok(d);
                      }),
            IDOK);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T13", L"T13", L"T14"}));
  EXPECT_EQ(Times(record), (std::vector<int>{0, 10, 60, 60}));
  EXPECT_EQ(record.Steps[2].byTrack, 2);
  EXPECT_EQ(record.Steps[3].byTrack, 4);

  // Full at 32 steps; deleting the only step of the third page shows the second again.
  for (int k = record.byStepCnt; k < MAX_SCENARIO_STEP; ++k) AddStep(record, 100 + k, 1, {0});
  EXPECT_EQ(RunDialog(record,
                      [&](CDlgEMSensorSetup& d) {
                        ZoneRow(d, 0);
                        Add(d);
                        d.SendMessage(WM_IMGSCROLL_POS, 2, CDlgEMSensorSetup::kStepBarId);
                        Delete(d);  // nothing selected: nothing happens
                        Step(d, 7);  // step 32
                        Delete(d);
                        EXPECT_EQ(d.m_nStepPage, 2) << "31 steps: not a multiple of 12";
                        EXPECT_EQ(d.m_nSelectedStep, -1);
                        Ok(d);
                      }),
            IDOK);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T7"});
  EXPECT_EQ(record.byStepCnt, 31);

  record.byStepCnt = 25;
  RunDialog(record, [&](CDlgEMSensorSetup& d) {
    d.SendMessage(WM_IMGSCROLL_POS, 2, CDlgEMSensorSetup::kStepBarId);
    Step(d, 0);  // step 25, alone on the third page
    Delete(d);
    EXPECT_EQ(d.m_nStepPage, 1);
    EXPECT_EQ(d.m_StepBar.m_nPos, 1);
    Cancel(d);
  });
  EXPECT_EQ(record.byStepCnt, 25) << "Cancel keeps the record";
}

}  // namespace
}  // namespace settest
