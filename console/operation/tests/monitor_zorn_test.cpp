// The unit monitors and the system panel against the controller simulator, through the link's
// threads and its device monitor, on the real clock: a PD unit switched off from its dialog (the
// write on the line, the unit's register in the simulator, the dialog following the unit's
// next status), an SC line fault lighting the SC lamp and a silent SC unit's return logged, and
// a fire input lighting its output's event lamp and switching the system power on, and the PD
// units following the system power when PD monitoring comes into use.
#include "console/config/EventLog.h"
#include "console/monitor/Dlg_Mon_PDPB.h"
#include "console/monitor/Dlg_Mon_SC.h"
#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;

constexpr COLORREF kPdPower[3] = {RGB(50, 50, 50), RGB(200, 200, 0), RGB(0, 220, 0)};

class MonitorZorn : public ZornOperationTest {
 protected:
  void SetUp() override {
    ZornOperationTest::SetUp();
    auto& sc = g_SystemConfig;
    const int counts[4] = {2, 0, 1, 0};
    for (int k = 0; k < 4; ++k) {
      sc.m_Monitoring.bUse[k] = counts[k] > 0;
      sc.m_Monitoring.nCount[k] = counts[k];
    }
    sc.m_Monitoring.nSCChannel[0] = 24;
    sc.m_bScenarioUse = 0;
    for (auto& unit : sc.m_FireInputs)
      for (_fire_input& in : unit) in = _fire_input{};
    sc.m_FireInputs[2][0].bZone[0] = 1;  // type 0: a fire sensor
    Zone(0, 2, 0, 1, 0);
    sc.m_OutputChannels[1].bInUse = 1;
    auto& gc = g_GrolbalControl;
    for (auto& p : gc.m_nPDPower) p = -1;
    gc.m_nLastPD = 0;
    gc.m_bPDPowerSwitching = 0;
    gc.m_bPDPowerPending = gc.m_bPDPowerRepeat = 0;
    CImgContainer& skin = g_ImgContainer;
    for (int i = 0; i < 3; ++i) pictures_->Set(skin.m_Bmp_Monitor_btn_pd_power[i], 59, 25, kPdPower[i]);
    LampPictures();
    Screen();
    net_.m_hWndManager = screen_->m_hWnd;
  }
  void TearDown() override {
    g_GrolbalControl.m_bUnitPolling = 0;
    g_SystemConfig.m_OutputChannels[1].wState = 0;
    ZornOperationTest::TearDown();
  }

  CManager_ETC_Wnd& Etc() { return screen_->m_wndEtc; }
  CDlg_Mon_PD& Pd() { return static_cast<CDlg_Mon_PD&>(*Etc().MonitorDialog(0)); }
  CDlg_Mon_SC& Sc() { return static_cast<CDlg_Mon_SC&>(*Etc().MonitorDialog(2)); }
  COLORREF FramePixel(int x, int y) {
    kui::PumpUntilIdle();
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(x, y);
  }
  // The writes to the power register 0x41D of PD unit 1 that the controller took, by their data
  // byte: '[' 00, address, unit, function, sequence, length, address, register, check, data.
  std::vector<int> PdUnit1PowerWrites() {
    std::vector<int> out;
    for (const Bytes& d : OnLine(0x90))
      if (d.size() > 15 && d[0] == '[' && d[2] == 0x02 && d[3] == 0x02 && d[4] == 1 && d[5] == 0 && d[6] == 0x80 &&
          d[12] == 0x1D && d[13] == 0x04)
        out.push_back(d[15]);
    return out;
  }
  // How many operation log entries carry the text.
  static int Logged(const wchar_t* text) {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    int n = 0;
    for (int i = 0; i < g_EventLog.m_arEventText.GetSize(); ++i)
      if (g_EventLog.m_arEventText[i].Find(text) != -1) ++n;
    return n;
  }
};

TEST_F(MonitorZorn, UnitsAreSwitchedAndWatchedAndAFireSwitchesThePowerOn) {
  ASSERT_NO_FATAL_FAILURE(StartLine());
  ASSERT_EQ(sim_.Command("reg pd 1 29 01"), "ok");  // PD unit 1 is on
  // As the main view does once the link is up: the link lamp on, unit polling on.
  g_GrolbalControl.m_nLinkLampState = 1;
  g_GrolbalControl.m_bUnitPolling = 1;

  // PD unit 1 answers on; the operator switches it off from its dialog.
  CDlg_Mon_PD& pd = Pd();
  ASSERT_TRUE(Eventually([&] { return pd.m_Panels[0].m_bAnswering && pd.m_Panels[0].m_nPowerState == 2; }, 10000));
  pd.ShowWindow(SW_SHOW);
  const CPoint at = CWndForPDPB::RectOf(0).TopLeft() + CPoint(165, 12);
  ui_->Click(pd.m_hWnd, at);
  EXPECT_TRUE(Eventually([&] { return PdUnit1PowerWrites() == std::vector<int>{0}; }));
  EXPECT_TRUE(Eventually([&] { return sim_.Command("read pd 1 29 1") == "ok 00"; }));
  // The unit's next status (marked by a new reading) shows it off.
  ASSERT_EQ(sim_.Command("reg pd 1 1 e8 03"), "ok");
  ASSERT_TRUE(Eventually([&] { return pd.m_Panels[0].m_strValue1 == L"1000"; }, 10000));
  EXPECT_EQ(pd.m_Panels[0].m_nPowerState, 0);
  EXPECT_EQ(kui::GetWindowSurface(pd.m_hWnd)->GetColor(at.x, at.y), kPdPower[0]);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[0], 0);

  // An open line on channel 3 of SC unit 1 lights the SC lamp.
  const CRect& lamp = Etc().m_rcMonitor[2];
  const CPoint lampAt(12 + lamp.left + 2, 87 + 562 + lamp.top + 2);
  ASSERT_EQ(sim_.Command("reg sc 1 2 08"), "ok");
  ASSERT_EQ(sim_.Command("reg sc 1 6 80"), "ok");
  EXPECT_TRUE(Eventually([&] { return Etc().m_nMonitorState[2] == 2; }, 10000));
  EXPECT_EQ(FramePixel(lampAt.x, lampAt.y), kMonLamp[2]);
  EXPECT_EQ(Logged(L"SC [0] channel : 3 error : OPEN "), 1);
  EXPECT_EQ(Sc().m_Panels[0].m_nChannelState[3], 3);

  // SC unit 1 falls silent: after its missed polls the dialog marks it; its return is logged
  // (once more than its first answer was).
  const wchar_t* const restored = L"[SC] Unit: 1, communication restored";
  const int restoredBefore = Logged(restored);
  ASSERT_EQ(sim_.Command("unit sc 1 fault"), "ok");
  ASSERT_TRUE(Eventually([&] { return !Sc().m_Panels[0].m_bAnswering; }, 20000));
  EXPECT_EQ(Logged(L"SC [1] communication error "), 1);
  EXPECT_EQ(Logged(restored), restoredBefore);
  ASSERT_EQ(sim_.Command("unit sc 1 ok"), "ok");
  EXPECT_TRUE(Eventually([&] { return Logged(restored) == restoredBefore + 1; }, 10000));
  EXPECT_TRUE(Sc().m_Panels[0].m_bAnswering);

  // A fire input of Lumo unit 2 (zone 0 on output 1): its lamp shows fire and the power goes on.
  const CRect& eventLamp = screen_->m_wndEvent.m_rcLamp[1];
  ASSERT_EQ(sim_.Command("fire 2 0 on"), "ok");
  EXPECT_TRUE(Eventually([&] { return screen_->m_wndEvent.m_nLampState[1] == 3; }));
  EXPECT_EQ(FramePixel(13 + eventLamp.left + 2, 87 + 488 + eventLamp.top + 2), EventColour(3));
  EXPECT_TRUE(Eventually([&] { return !OnLine(0x38).empty(); }));
  EXPECT_EQ(OnLine(0x38).back(), Bytes{0});  // 0: on
  EXPECT_TRUE(Eventually([&] { return sim_.Command("status").find("power=1") != std::string::npos; }));
  EXPECT_EQ(Etc().m_bPower, 1);
}

// The system power was switched on before PD monitoring came into use: once it does, the PD
// units are switched on too, so that their reports, which the power button follows, agree with
// the controller's power, and the button stays on.
TEST_F(MonitorZorn, PdMonitoringComingIntoUseBringsTheUnitsToTheSystemPower) {
  auto& sc = g_SystemConfig;
  sc.m_Monitoring.bUse[0] = 0;
  ASSERT_NO_FATAL_FAILURE(StartLine());
  g_GrolbalControl.m_nLinkLampState = 1;
  g_GrolbalControl.m_bUnitPolling = 1;
  screen_->SendMessage(WM_LAST_STATE_LOADED, 0, 0);  // without PD monitoring: power on
  EXPECT_TRUE(Eventually([&] { return sim_.Command("status").find("power=1") != std::string::npos; }));
  ASSERT_EQ(sim_.Command("read pd 1 29 1"), "ok 00");
  sc.m_Monitoring.bUse[0] = 1;
  screen_->SendMessage(WM_MONITOR_CONFIG_CHANGED, 0, 0);
  EXPECT_TRUE(Eventually([&] { return sim_.Command("read pd 1 29 1") == "ok 01"; }, 10000));
  CDlg_Mon_PD& pd = Pd();
  ASSERT_TRUE(Eventually([&] { return pd.m_Panels[0].m_bAnswering && pd.m_Panels[0].m_nPowerState == 2; }, 10000));
  kui::PumpUntilIdle();
  EXPECT_EQ(Etc().m_bPower, 1);
  EXPECT_NE(sim_.Command("status").find("power=1"), std::string::npos);
}

}  // namespace
