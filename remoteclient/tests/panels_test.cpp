// The preset, source and system panels of the operation screen, and what a guest may do there.
#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

constexpr BYTE kPresetRun = 0x52, kSourceSelect = 0x74, kEtcKey = 0x73;
const Bytes kMicrophoneStart = {0x90, 0, 0, 0, 0, 0, 0, 2, 2, 0x31, 0, 0, 0};
const Bytes kMicrophoneStop = {0x90, 0, 0, 0, 0, 0, 0, 2, 2, 0x32, 0, 0, 0};

Bytes SourceSelect(BYTE counter, WORD bits) {
  return Request(kSourceSelect, counter, {static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits)}, 2);
}
Bytes EtcKey(BYTE counter, BYTE key) { return Request(kEtcKey, counter, {key, 0, 0, 0, 0, 0, 0, 0}, 1); }

class Panels : public OperationScreen {
 protected:
  CManager_Preset_Wnd& presets() { return screen_->m_wndPreset; }
  // REMOTE_PRESET_STATE as the receive thread sends it.
  void PresetState(bool on, int preset) { Console(ConsoleFrame(0x45, {0, 1, static_cast<BYTE>(on), static_cast<BYTE>(preset)})); }
  void DoubleClickPreset(int cell) {
    const CRect& r = CManager_Preset_Wnd::kCellRect[cell];
    ui_->DoubleClick(presets().m_hWnd, CPoint(r.left + 10, r.top + 10));
    ui_->Pump();
  }
  COLORREF PresetLook(int cell) {
    const CRect& r = CManager_Preset_Wnd::kCellRect[cell];
    return Pixel(presets(), r.left + 2, r.top + 2);
  }
  void ClickPower() { Click(etc(), CPoint(20, 60)); }
  void ClickMic() { Click(etc(), CPoint(230, 70)); }
  // A preset of the download: its name, sources, zones and output states.
  static void Preset(int p, const wchar_t* name, WORD sources, std::initializer_list<int> zones, int output, WORD state) {
    _client_preset& preset = g_SystemConfig.m_Presets[p];
    std::copy(name, name + std::wcslen(name), preset.m_szName);
    preset.m_wSources = sources;
    for (int z : zones) preset.m_bZone[z] = 1;
    preset.m_wOutputState[output] = state;
  }
};

TEST_F(Panels, TheMarkedPresetFollowsTheConsoleAndRunsAgainOnADoubleClick) {
  Mirror(4);
  Preset(7, L"Morning", 0x0001, {0, 2}, 0, 0x0001);
  Open();
  PresetState(true, 7);
  EXPECT_EQ(presets().m_nCurrent, 7);
  // Shown on the grid and the source panel; page 0 marks no cell.
  const CSystemConfig& sc = g_SystemConfig;
  EXPECT_EQ(screen_->m_wSelSources, 0x0001);
  EXPECT_EQ(sources().m_bSel[0], 1);
  EXPECT_EQ(WORD{sc.m_Zones[0].m_wSources}, 0x0001);
  EXPECT_EQ(sc.m_Zones[0].m_bSelected, 1);
  EXPECT_EQ(sc.m_Zones[1].m_bSelected, 0);
  EXPECT_EQ(Lamp(0), LampColour(10));
  for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(PresetLook(cell), kPresetUp) << cell;
  Click(presets(), CPoint(300, 20));  // page 1
  EXPECT_EQ(PresetLook(1), kPresetMarked);
  // A single click selects nothing; a double click on any cell runs the marked preset.
  Click(presets(), CPoint(30, 50));
  EXPECT_TRUE(server_.Silent(50));
  DoubleClickPreset(4);
  EXPECT_EQ(server_.Next(), Request(kPresetRun, 0, {7}, 1));
  // While an event holds an output, nothing runs.
  g_SystemConfig.m_Outputs[1].m_wState = 0x0400;
  DoubleClickPreset(0);
  EXPECT_TRUE(server_.Silent(50));
  g_SystemConfig.m_Outputs[1].m_wState = 0;
  // The console's release: no mark, the zones released, and a double click does nothing.
  PresetState(false, 255);
  EXPECT_EQ(presets().m_nCurrent, -1);
  EXPECT_EQ(WORD{sc.m_Zones[0].m_wSources}, 0);
  DoubleClickPreset(0);
  EXPECT_TRUE(server_.Silent(50));
}

TEST_F(Panels, APresetShownWithoutTheLinkChangesOnlyTheSourceChoice) {
  Mirror(4);
  Preset(2, L"Evening", 0x0006, {0, 1}, 0, 0x0006);
  Open();
  g_SystemControl.m_nLinkLamp = 0;
  PresetState(true, 2);
  EXPECT_EQ(sources().m_bSel[1] + sources().m_bSel[2], 2);
  EXPECT_EQ(screen_->m_wSelSources, 0);
  EXPECT_EQ(WORD{g_SystemConfig.m_Zones[0].m_wSources}, 0);
  EXPECT_EQ(g_SystemConfig.m_Outputs[0].m_wState, 0);
  EXPECT_EQ(screen_->m_wndEvent.m_nState[0], 0);
  // A preset number the console never marks shows nothing.
  g_SystemControl.m_nLinkLamp = 1;
  PresetState(true, 12);
  EXPECT_EQ(WORD{g_SystemConfig.m_Zones[0].m_wSources}, 0);
}

TEST_F(Panels, SourcesAreChosenOneOrSeveralAndSentAsTheyAreChosen) {
  g_SystemConfig.m_nSourceMacro[1] = 0x0006;
  Mirror(4);
  Open();
  ClickSource(2);
  EXPECT_EQ(server_.Next(), SourceSelect(0, 0x0004));
  ClickSource(2);  // a plain click on the marked source keeps it and says so again
  EXPECT_EQ(server_.Next(), SourceSelect(1, 0x0004));
  EXPECT_EQ(screen_->m_wSelSources, 0x0004);
  // With Ctrl: up to four, the fifth refused with its text.
  g_SystemConfig.m_bCtrlKey = 1;
  for (int s : {0, 1, 3}) ClickSource(s);
  EXPECT_EQ(screen_->m_wSelSources, 0x000F);
  while (!server_.Silent(30)) {
  }
  ClickSource(4);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Too many sources."});
  EXPECT_EQ(screen_->m_wSelSources, 0x000F);
  EXPECT_EQ(g_SystemConfig.m_bCtrlKey, 0);
  EXPECT_EQ(server_.Next(), SourceSelect(5, 0x000F));
  // The console's source bits mark sources but leave what ON plays.
  sources().ShowConsoleSources(0x0021);
  EXPECT_EQ(sources().m_bSel[0], 1);
  EXPECT_EQ(sources().m_bSel[5], 1);
  EXPECT_EQ(sources().m_bSel[1], 0);
  EXPECT_EQ(screen_->m_wSelSources, 0x000F);
  // Macro keys: a key with sources is chosen without a request; one without shows its text.
  Click(sources(), CPoint(35, 80));
  EXPECT_EQ(sources().m_nMode, 1);
  Click(sources(), CPoint(300, 60));
  EXPECT_EQ(sources().m_nMacroSel, 1);
  EXPECT_EQ(screen_->m_wSelSources, 0x0006);
  Click(sources(), CPoint(150, 60));
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"No sources on this key."});
  EXPECT_EQ(screen_->m_wSelSources, 0x0006);
  EXPECT_TRUE(server_.Silent(50));
  // On the Brak page Ctrl allows two.
  Click(sources(), CPoint(35, 80));
  ClickTab(3);
  ClickSource(1);
  g_SystemConfig.m_bCtrlKey = 1;
  ClickSource(2);
  ClickSource(3);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Too many sources."});
  EXPECT_EQ(screen_->m_wSelSources, 0x0006);
}

TEST_F(Panels, AUserOfRoleTwoMayChooseOnlyItsOwnSource) {
  g_SystemConfig.m_nUserSource = 3;
  Mirror(4, 2, 2);
  Open();
  ClickSource(1);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Not your source."});
  EXPECT_TRUE(server_.Silent(50));
  ClickSource(3);
  EXPECT_EQ(server_.Next(), SourceSelect(0, 0x0008));
  // Of the console's source bits it sees only its own source.
  sources().ShowConsoleSources(0x0009);
  EXPECT_EQ(sources().m_bSel[3], 1);
  EXPECT_EQ(sources().m_bSel[0], 0);
  sources().ShowConsoleSources(0x0001);
  EXPECT_EQ(sources().m_bSel[3], 0);
}

// The console's lock: every panel's click shows the lock message, read with 50 characters.
TEST_F(Panels, EveryPanelShowsTheLockMessageCutAsTheDialogReadsIt) {
  const std::wstring longText(80, L'L');
  ktest::WriteFile(dir_ / "Language.ini", ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[ENG]\r\n31=" +
                                                         std::string(80, 'L') + "\r\n"));
  kprofile::FlushCache();
  Mirror(2);
  Open();
  g_SystemControl.m_bSystemLock = 1;
  const CRect& preset = CManager_Preset_Wnd::kCellRect[0];
  struct Case {
    const char* panel;
    CWnd* wnd;
    CPoint at;
  } cases[] = {{"zone grid", &grid(), CPoint(156 + 45, 43 + 20)},
               {"sources", &sources(), CPoint(140, 60)},
               {"presets", &presets(), CPoint(preset.left + 10, preset.top + 10)},
               {"system panel", &etc(), CPoint(20, 60)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Click(*c.wnd, c.at);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{longText.substr(0, 49)});
  }
  EXPECT_TRUE(server_.Silent(50));
  g_SystemControl.m_bSystemLock = 0;
}

TEST_F(Panels, ThePowerSwitchSendsThePowerKey) {
  Mirror(2);
  Open();
  ClickPower();
  EXPECT_EQ(server_.Next(), EtcKey(0, 1));
  EXPECT_EQ(Pixel(etc(), 20, 60), RGB(100, 0, 50));
  ClickPower();
  EXPECT_EQ(server_.Next(), EtcKey(1, 0));
  EXPECT_EQ(Pixel(etc(), 20, 60), RGB(0, 0, 50));
  // The console's power state; a PD alert holds the button.
  screen_->SendMessage(WM_CLIENT_POWER_STATE, 1, 0);
  EXPECT_EQ(etc().m_bPower, 1);
  screen_->SendMessage(WM_CLIENT_PD_ALERT, 1, 0);
  ui_->Pump();
  EXPECT_EQ(Pixel(etc(), 20, 60), RGB(200, 0, 50));
  ClickPower();
  EXPECT_TRUE(server_.Silent(50));
  // A locked console answers every click with its text.
  screen_->SendMessage(WM_CLIENT_PD_ALERT, 0, 0);
  g_SystemControl.m_bSystemLock = 1;
  ClickPower();
  ClickMic();
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"The console is locked.", L"The console is locked."}));
  EXPECT_TRUE(server_.Silent(50));
}

TEST_F(Panels, TheMicrophoneStreamsThroughTheClientsAudioServerAndMarksThePcSource) {
  Mirror(2);
  Open();
  ClickMic();
  EXPECT_EQ(server_.Next(), kMicrophoneStart);
  EXPECT_EQ(etc().m_bMic, 1);
  EXPECT_EQ(g_SystemConfig.m_nPCSourceIndex, 4);
  // One second later the switch is drawn and the PC source chosen.
  EXPECT_EQ(sources().m_bSel[4], 0);
  ui_->Advance(1000);
  EXPECT_EQ(sources().m_bSel[4], 1);
  EXPECT_EQ(screen_->m_wSelSources, 0x0010);
  EXPECT_EQ(Pixel(etc(), 200, 50), RGB(0, 100, 50));
  ClickMic();
  EXPECT_EQ(server_.Next(), kMicrophoneStop);
  ui_->Advance(1000);
  EXPECT_EQ(sources().m_bSel[4], 0);
  EXPECT_EQ(Pixel(etc(), 200, 50), RGB(0, 0, 50));
  // The audio server refused the audio link meanwhile: the switch goes off with its message,
  // and no stop is sent.
  ClickMic();
  EXPECT_EQ(server_.Next(), kMicrophoneStart);
  g_SystemControl.m_bAudioLinkOK = 0;
  ui_->Advance(1000);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"The audio link was refused.\nThe microphone is off."});
  EXPECT_EQ(etc().m_bMic, 0);
  EXPECT_EQ(g_SystemControl.m_bAudioLinkOK, 1);
  EXPECT_TRUE(server_.Silent(50));
}

// This PC's audio server refuses the microphone's start for want of audio (status class 10, code
// 1): the switch goes off at once and the PC source is not marked; the operator is told once a
// run. Its refusal of a stop changes nothing.
TEST_F(Panels, TheMicrophoneGoesOffWhenTheAudioServerIsNotReadyAndTheOperatorIsToldOnce) {
  Mirror(2);
  Open();
  const Bytes notReady = {0x36, 0, 0, 0, 0, 0, 0, 3, 10, 1, 0};
  auto refused = [&] {
    net_.ParseStatusFrame(notReady.data(), static_cast<int>(notReady.size()));
    ui_->Pump();
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickMic();
    ASSERT_EQ(server_.Next(), kMicrophoneStart);
    refused();
    EXPECT_EQ(etc().m_bMic, 0);
    EXPECT_EQ(Pixel(etc(), 200, 50), RGB(0, 0, 50));
    EXPECT_EQ(Messages(), round == 0 ? std::vector<std::wstring>{L"Audio not ready.\nNo microphone."}
                                     : std::vector<std::wstring>{});
    ui_->Advance(1000);
    EXPECT_EQ(sources().m_bSel[4], 0);
    EXPECT_EQ(Pixel(etc(), 200, 50), RGB(0, 0, 50));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(server_.Silent(50));
  }
  // A stop refused: the switch stays as it is, nothing is shown.
  refused();
  EXPECT_EQ(etc().m_bMic, 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Panels, TheMicrophoneGoesOffWhenThePcSourcePlaysNowhere) {
  Mirror(2);
  Open();
  ClickMic();
  ui_->Advance(1000);
  ASSERT_EQ(server_.Next(), kMicrophoneStart);
  // Playing on output 0: the console's zone states keep it on.
  g_SystemConfig.m_Outputs[0].m_wState = 0x0010;
  Console(ZoneStateFrame({{0x200, 0x200, 0x10}}));
  ASSERT_TRUE(ThreadRedraws(1));
  ui_->Advance(50);
  EXPECT_EQ(etc().m_bMic, 1);
  EXPECT_TRUE(server_.Silent(50));
  // Stopped there: the next redraw switches the microphone off and stops its streaming.
  g_SystemConfig.m_Outputs[0].m_wState = 0;
  Console(ZoneStateFrame({{0x200, 0, 0}}));
  ASSERT_TRUE(ThreadRedraws(2));
  ui_->Advance(50);
  EXPECT_EQ(etc().m_bMic, 0);
  EXPECT_EQ(server_.Next(), kMicrophoneStop);
  ui_->Advance(1000);
  EXPECT_EQ(sources().m_bSel[4], 0);
}

TEST_F(Panels, AGuestLooksChoosesSourcesAndRunsPresetsButSwitchesNothing) {
  Mirror(2, 2, ROLE_GUEST);
  Preset(0, L"Morning", 0x0001, {0}, 0, 0x0001);
  Open();
  ClickCell(0);
  Click(grid(), CPoint(700, 27));
  ClickOn();
  ClickPower();
  ClickMic();
  EXPECT_TRUE(server_.Silent(50));
  EXPECT_EQ(g_SystemConfig.m_Zones[0].m_bSelected, 0);
  EXPECT_EQ(etc().m_bPower, 0);
  EXPECT_EQ(etc().m_bMic, 0);
  EXPECT_TRUE(Messages().empty());
  ClickSource(1);
  EXPECT_EQ(server_.Next(), SourceSelect(0, 0x0002));
  PresetState(true, 0);
  DoubleClickPreset(0);
  EXPECT_EQ(server_.Next(), Request(kPresetRun, 1, {0}, 1));
}

TEST_F(Panels, UnitLampsFollowTheMonitorsReportsAndTheEventLampsTheOutputs) {
  Mirror(2);
  g_SystemConfig.m_nSCCount = 2;
  Open();
  // A kind without units keeps its lamp and its value when a popup reports no fault.
  g_SystemControl.m_nUnitAlert[0] = 1;
  etc().SendMessage(WM_CLIENT_MON_PD_STATE, 0, 0);
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[0], 1);
  etc().SendMessage(WM_CLIENT_MON_SC_STATE, 1, 0);
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[2], 1);
  etc().SendMessage(WM_CLIENT_MON_SC_STATE, 0, 0);
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[2], 0);
  screen_->SendMessage(WM_CLIENT_UNIT_ALERT, 3, 1);
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[3], 1);
  // The grid's emergency zone lights the emergency lamp.
  g_SystemConfig.m_Zones[1].m_bState[0] = 1;
  ClickCell(1);
  EXPECT_EQ(etc().m_bEM, 1);
  // The output states: the first event kind names the lamp; none set keeps it.
  CSystemConfig& sc = g_SystemConfig;
  screen_->SetLamp(1, 10);
  std::fill(std::begin(sc.m_Outputs[0].m_bEvent), std::end(sc.m_Outputs[0].m_bEvent), 0);
  sc.m_Outputs[0].m_bEvent[4] = sc.m_Outputs[0].m_bEvent[9] = 1;
  std::fill(std::begin(sc.m_Outputs[1].m_bEvent), std::end(sc.m_Outputs[1].m_bEvent), 0);
  for (int o = 0; o < 8; ++o) screen_->RefreshOutputLamp(o);
  EXPECT_EQ(Lamp(0), LampColour(5));
  EXPECT_EQ(Lamp(1), LampColour(10));
}

}  // namespace
