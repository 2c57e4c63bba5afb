// The system panel and the event lamps of the operation screen, on the manual clock: the power
// and PCEM buttons with their power commands (golden bytes from the command's format), the
// question before the power goes off under a broadcast, power from events asking nothing, the
// monitor dialogs created hidden and opened from their lamps, the lamps following the dialogs'
// reports and the device monitor, and the event lamps following the outputs' events.
#include "console/config/EventLog.h"
#include "console/link/tests/command_fixture.h"
#include "console/monitor/Dlg_Mon_PDPB.h"
#include "console/monitor/Dlg_Mon_SC.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;
using klinktest::Bytes;

constexpr COLORREF kPower[3] = {RGB(60, 60, 60), RGB(0, 200, 0), RGB(220, 220, 0)};
constexpr COLORREF kPcem[2] = {RGB(80, 20, 20), RGB(250, 30, 30)};

class SystemPanel : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n3=Locked\n4=Log in first\n107=Stop the broadcast?\n");
    ui_->OnModal([this](const kui::ModalInfo& info) {
      boxes_.push_back(info.text);
      return answer_;
    });
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    auto& gc = g_GrolbalControl;
    gc.m_bLinkOK = 1;
    gc.m_nLinkLampState = 1;
    gc.m_nLastPD = 0;
    gc.m_bPDPowerSwitching = 0;
    gc.m_bPDPowerPending = gc.m_bPDPowerRepeat = 0;
    gc.m_byPDPowerValue = 0;
    for (auto& p : gc.m_nPDPower) p = -1;
    auto& mon = g_SystemConfig.m_Monitoring;
    const int counts[4] = {2, 0, 1, 0};
    for (int k = 0; k < 4; ++k) {
      mon.bUse[k] = counts[k] > 0;
      mon.nCount[k] = counts[k];
    }
    mon.nSCChannel[0] = 24;
    for (auto& unit : g_SystemConfig.m_FireInputs)
      for (_fire_input& in : unit) in = _fire_input{};
    CImgContainer& skin = g_ImgContainer;
    for (int i = 0; i < 3; ++i) pictures_->Set(skin.m_Bmp_Manager_btn_power[i], 87, 32, kPower[i]);
    for (int i = 0; i < 2; ++i) pictures_->Set(skin.m_Bmp_Manager_btn_source_em[i], 72, 57, kPcem[i]);
    LampPictures();
    Zone(0, 2, 0, 1, 0);
    Screen();
    net_.m_hWndManager = screen_->m_hWnd;
    DrawAll();
  }
  void TearDown() override {
    for (_output_channel& out : g_SystemConfig.m_OutputChannels) out.wState = 0;
    OperationTest::TearDown();
  }

  CManager_ETC_Wnd& Etc() { return screen_->m_wndEtc; }
  // A pixel of the system panel and of the event lamps, on the screen as drawn.
  COLORREF EtcPixel(CPoint p) {
    kui::PumpUntilIdle();
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(12 + p.x, 87 + 562 + p.y);
  }
  COLORREF PowerPixel() { return EtcPixel(Etc().m_rcPower.TopLeft() + CPoint(3, 3)); }
  COLORREF PcemPixel() { return EtcPixel(Etc().m_rcPcem.TopLeft() + CPoint(3, 3)); }
  COLORREF LampPixel(int k) { return EtcPixel(Etc().m_rcMonitor[k].TopLeft() + CPoint(2, 2)); }
  COLORREF EventPixel(int lamp) {
    kui::PumpUntilIdle();
    const CRect& r = screen_->m_wndEvent.m_rcLamp[lamp];
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(13 + r.left + 2, 87 + 488 + r.top + 2);
  }
  void ClickEtc(const CRect& r) { ui_->Click(Etc().m_hWnd, r.CenterPoint()); }

  // The queued frames of one command.
  std::vector<Bytes> SentOf(BYTE command) {
    std::vector<Bytes> out;
    for (Bytes& f : Sent())
      if (f.size() > 14 && f[14] == command) out.push_back(std::move(f));
    return out;
  }
  // The power command as its format gives it: 0 on, 1 off.
  static Bytes Power(BYTE seq, bool on) { return klinktest::Write(0x38, seq, {static_cast<BYTE>(on ? 0 : 1)}); }
  BYTE Seq() { return net_.m_nFrameSeq; }
  // The write of one byte to the power register 0x41D of a PD unit, as the device frame's format
  // gives it; the datagram's length field counts from byte 7, low byte first.
  static Bytes PdPowerWrite(BYTE seq, BYTE unit, BYTE deviceSeq, BYTE value) {
    Bytes dev = {'[', 0, 0x02, 0x02, unit, 0, 0x80, deviceSeq, 1, 0, 0x02, 0x02, 0x1D, 0x04};
    unsigned sum = 0;
    for (std::size_t i = 1; i < dev.size(); ++i) sum += dev[i];
    dev.push_back(static_cast<BYTE>(0u - sum));
    dev.push_back(value);
    dev.push_back(static_cast<BYTE>(0u - value));
    dev.push_back(']');
    Bytes d = klinktest::Write(0x90, seq, dev, klinktest::Len::LowFirst);
    d[6] = static_cast<BYTE>((d.size() - 7) & 0xFF);
    d[7] = static_cast<BYTE>((d.size() - 7) >> 8);
    return d;
  }
  static int LogCount() {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arEventText.GetSize();
  }
  static std::vector<CString> EventsSince(int mark) {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = mark; i < g_EventLog.m_arEventText.GetSize(); ++i) out.push_back(g_EventLog.m_arEventText[i]);
    return out;
  }
  BYTE* PdStatus(int unit) { return net_.UnitCtrl(0, unit)->GetDevice(DEVICE_ADDRESS_PD)->Image(); }
  HWND PdDialog() { return g_SystemConfig.g_hWndMonPD; }
  CDlg_Mon_PD& Pd() { return static_cast<CDlg_Mon_PD&>(*Etc().MonitorDialog(0)); }

  shelltest::FakeServer server_;
  INT_PTR answer_ = IDOK;
};

TEST_F(SystemPanel, PowerButtonSendsItsCommandAndAsksBeforeCuttingABroadcast) {
  EXPECT_EQ(PowerPixel(), kPower[0]);
  ::SendMessage(PdDialog(), WM_NET_PD_STATUS, 0, 0);  // PD unit 1 answers, off
  const int mark = LogCount();
  BYTE s = Seq();
  ClickEtc(Etc().m_rcPower);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Power(s, true)});
  EXPECT_EQ(PowerPixel(), kPower[1]);
  auto& gc = g_GrolbalControl;
  EXPECT_EQ(gc.m_nLastPD, 1);
  // The PD units follow: the device monitor's request, and the dialog's answering unit.
  EXPECT_EQ(gc.m_byPDPowerValue, 1);
  EXPECT_EQ(gc.m_bPDPowerRepeat, 1);
  EXPECT_EQ(gc.m_bPDPowerPending, 1);
  EXPECT_EQ(Pd().m_Panels[0].m_nPowerState, 2);
  EXPECT_EQ(gc.m_nPDPower[0], 2);
  EXPECT_EQ(Pd().m_Panels[1].m_nPowerState, 0);  // not answering
  EXPECT_TRUE(boxes_.empty());

  // An output on the air: switching off asks first; No leaves the power on, Yes switches it off.
  g_SystemConfig.m_OutputChannels[1].wState = 0x1;
  answer_ = IDCANCEL;
  ClickEtc(Etc().m_rcPower);
  EXPECT_EQ(boxes_, std::vector<CString>{L"Stop the broadcast?"});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Etc().m_bPower, 1);
  answer_ = IDOK;
  s = Seq();
  ClickEtc(Etc().m_rcPower);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Power(s, false)});
  EXPECT_EQ(PowerPixel(), kPower[0]);
  EXPECT_EQ(gc.m_nLastPD, 0);
  EXPECT_EQ(Pd().m_Panels[0].m_nPowerState, 0);
  const auto logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].Find(L"Power is On!"), -1);
  EXPECT_NE(logged[1].Find(L"Power is Off!"), -1);

  // During a PD switch-over the button shows its third picture and takes no press.
  screen_->SendMessage(WM_MON_PD_POWER_LAMP, 1, 0);
  EXPECT_EQ(PowerPixel(), kPower[2]);
  ClickEtc(Etc().m_rcPower);
  EXPECT_TRUE(Sent().empty());
  screen_->SendMessage(WM_MON_PD_POWER_STATE, 0, 0);
  EXPECT_EQ(PowerPixel(), kPower[0]);
  // A locked console answers every click with the locked message.
  gc.m_bLocked = 1;
  ClickEtc(Etc().m_rcPower);
  ClickEtc(Etc().m_rcPcem);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_.back(), L"Locked\nLog in first");
  gc.m_bLocked = 0;
}

TEST_F(SystemPanel, EventsLightTheirLampsAndSwitchThePowerWithoutAsking) {
  // A fire sensor of Lumo unit 2 on zone 0 (output 1): lamp 2 shows fire, the power goes on.
  _fire_input& input = g_SystemConfig.m_FireInputs[2][0];
  input.byType = 0;
  input.bZone[0] = 1;
  g_SystemConfig.m_OutputChannels[1].bInUse = 1;
  EXPECT_EQ(EventPixel(1), EventColour(0));
  _lumo_input rec{2, 0x0001};
  BYTE s = Seq();
  screen_->SendMessage(WM_NET_FIRE_SENSOR, 1, reinterpret_cast<LPARAM>(&rec));
  EXPECT_EQ(screen_->m_wndEvent.m_nLampState[1], 3);
  EXPECT_EQ(EventPixel(1), EventColour(3));
  EXPECT_EQ(EventPixel(0), EventColour(0));
  EXPECT_EQ(SentOf(0x38), std::vector<Bytes>{Power(s, true)});
  EXPECT_EQ(PowerPixel(), kPower[1]);
  // Power from an event or a remote request asks nothing, whatever is on the air.
  s = Seq();
  screen_->SendMessage(WM_NET_REMOTE_POWER, 0, 0);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Power(s, false)});
  EXPECT_TRUE(boxes_.empty());
  // The whole screen draws every lamp from its state; a lamp index above 7 changes nothing.
  screen_->m_wndEvent.m_nLampState[7] = 10;
  {
    CClientDC dc(screen_.get());
    screen_->m_wndEvent.SetLamp(&dc, 8, 5, 13, 488);
  }
  DrawAll();
  EXPECT_EQ(EventPixel(7), EventColour(10));
  EXPECT_EQ(EventPixel(1), EventColour(3));
}

TEST_F(SystemPanel, PcemSwitchesTheSelectedZonesAndThePowerFollowsUnlessAnEventRemains) {
  ClickEtc(Etc().m_rcPcem);  // no zone selected
  EXPECT_EQ(Etc().m_bPcem, 0);
  EXPECT_TRUE(Sent().empty());
  g_SystemConfig.m_Zones[0].bSelected = 1;
  BYTE s = Seq();
  ClickEtc(Etc().m_rcPcem);
  EXPECT_EQ(Etc().m_bPcem, 1);
  EXPECT_EQ(PcemPixel(), kPcem[1]);
  std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], Power(static_cast<BYTE>(s + 1), true));
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bEventOn[0], 1);

  // PCEM off with nothing else on the air: the PD unit that is off is written off again (the
  // write of 0 to register 0x41D of unit 1), and the power goes back to its saved state (off).
  g_GrolbalControl.m_nPDPower[0] = 0;
  g_GrolbalControl.m_nPDPower[1] = 2;
  s = Seq();
  const BYTE dseq = net_.m_nDeviceSeq;
  ClickEtc(Etc().m_rcPcem);
  EXPECT_EQ(PcemPixel(), kPcem[0]);
  sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], PdPowerWrite(static_cast<BYTE>(s + 1), 1, dseq, 0));
  EXPECT_EQ(sent[2], Power(static_cast<BYTE>(s + 2), false));
  // While another event holds an output, PCEM off leaves the power as it is.
  ClickEtc(Etc().m_rcPcem);
  Sent();
  g_SystemConfig.m_OutputChannels[3].wState = 0x800;
  ClickEtc(Etc().m_rcPcem);
  EXPECT_EQ(Etc().m_bPcem, 0);
  EXPECT_TRUE(SentOf(0x38).empty());
  EXPECT_TRUE(SentOf(0x90).empty());
  // A remote client's PCEM switch only changes the button.
  screen_->SendMessage(WM_NET_REMOTE_R, 1, 0);
  EXPECT_EQ(PcemPixel(), kPcem[1]);
}

TEST_F(SystemPanel, MonitorLampsFollowTheDialogsAndTheDeviceMonitor) {
  // The dialogs exist, hidden, and know the panel and the link.
  for (HWND h : {g_SystemConfig.g_hWndMonPD.load(), g_SystemConfig.g_hWndMonPB.load(), g_SystemConfig.g_hWndMonSC.load(),
                 g_SystemConfig.g_hWndMonAFD.load()}) {
    ASSERT_TRUE(::IsWindow(h));
    EXPECT_FALSE(::IsWindowVisible(h));
  }
  EXPECT_EQ(Pd().m_hWndSystemPanel, Etc().m_hWnd);
  EXPECT_EQ(Pd().m_Panels[1].m_strName, L"#2");
  auto& gc = g_GrolbalControl;
  EXPECT_EQ(LampPixel(0), kMonLamp[1]);
  EXPECT_EQ(LampPixel(1), kMonLamp[0]);
  EXPECT_EQ(LampPixel(2), kMonLamp[1]);
  EXPECT_EQ(std::vector<int>(gc.m_nMonitorLamp, gc.m_nMonitorLamp + 4), (std::vector<int>{1, 0, 1, 0}));

  // The PD units have not answered: the PD dialog's one-second report turns its lamp to error,
  // while the remote clients' copy waits for the next device or unit error.
  ::SendMessage(g_SystemConfig.g_hWndMonSC, WM_NET_SC_STATUS, 0, 0);
  ui_->Advance(1000);
  EXPECT_EQ(LampPixel(0), kMonLamp[2]);
  EXPECT_EQ(LampPixel(2), kMonLamp[1]);
  EXPECT_EQ(gc.m_nMonitorLamp[0], 1);
  // An open line on the SC unit: the dialog's unit error mark turns the SC lamp to error at once.
  BYTE* sc = net_.UnitCtrl(2, 0)->GetDevice(DEVICE_ADDRESS_SC)->Image();
  sc[2] = 1;
  sc[6] = 2;
  ::SendMessage(g_SystemConfig.g_hWndMonSC, WM_NET_SC_STATUS, 0, 0);
  EXPECT_EQ(LampPixel(2), kMonLamp[2]);
  EXPECT_EQ(gc.m_nMonitorLamp[2], 2);

  // A unit the device monitor reports silent is marked in its dialog.
  ::SendMessage(PdDialog(), WM_NET_PD_STATUS, 1, 0);
  screen_->SendMessage(WM_NET_DEVICE_ERROR, 0, 1);  // the link does not mark it: nothing
  EXPECT_EQ(Pd().m_Panels[1].m_bAnswering, 1);
  net_.m_bUnitCommError[1] = 1;
  screen_->SendMessage(WM_NET_DEVICE_ERROR, 0, 1);
  EXPECT_EQ(Pd().m_Panels[1].m_bAnswering, 0);
  // The whole poll failed: every kind in use shows an error at once.
  screen_->SendMessage(WM_NET_DEVICE_ERROR, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(LampPixel(2), kMonLamp[2]);
  EXPECT_EQ(LampPixel(1), kMonLamp[0]);
  EXPECT_EQ(std::vector<int>(gc.m_nMonitorLamp, gc.m_nMonitorLamp + 4), (std::vector<int>{2, 0, 2, 0}));
  EXPECT_EQ(static_cast<CDlg_Mon_SC*>(Etc().MonitorDialog(2))->m_Panels[0].m_bAnswering, 0);

  // A lamp opens its dialog, unless the kind is not in use.
  ClickEtc(Etc().m_rcMonitor[1]);
  EXPECT_FALSE(::IsWindowVisible(g_SystemConfig.g_hWndMonPB));
  ClickEtc(Etc().m_rcMonitor[2]);
  EXPECT_TRUE(::IsWindowVisible(g_SystemConfig.g_hWndMonSC));

  // New monitoring settings: the dialogs take the counts, unused kinds' lamps go out.
  g_SystemConfig.m_Monitoring.bUse[2] = 0;
  g_SystemConfig.m_Monitoring.nCount[0] = 1;
  screen_->SendMessage(WM_MONITOR_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(Pd().m_Panels[1].m_bInUse, 0);
  EXPECT_EQ(LampPixel(2), kMonLamp[0]);
  EXPECT_EQ(LampPixel(0), kMonLamp[2]);
  EXPECT_EQ(gc.m_nMonitorLamp[2], 0);
}

}  // namespace
