// The PD and PB monitor dialogs with their common frame: panels in use, values and power states
// decoded from the units' register images, the restored log entry, the power switch as a golden
// device frame, remote and system switches, names, and the one-second report to the system panel.
#include "console/monitor/tests/monitor_fixture.h"

namespace montest {
namespace {

void PdStatus(BYTE* s, WORD m1, BYTE d1, WORD m2, BYTE d2, BYTE busy, BYTE on) {
  s[1] = static_cast<BYTE>(m1 & 0xFF);
  s[2] = static_cast<BYTE>(m1 >> 8);
  s[3] = d1;
  s[9] = static_cast<BYTE>(m2 & 0xFF);
  s[10] = static_cast<BYTE>(m2 >> 8);
  s[11] = d2;
  s[26] = busy;
  s[29] = on;
}

// Where unit u's panel shows its background and its power switch.
CPoint Backdrop(int u) { return CWndForPDPB::RectOf(u).TopLeft() + CPoint(100, 110); }
CPoint Switch(int u) { return CWndForPDPB::RectOf(u).TopLeft() + CPoint(165, 12); }
CPoint Frame(int u) { return CWndForPDPB::RectOf(u).TopLeft() + CPoint(2, 60); }

TEST_F(MonitorDlgTest, PdPanelsShowUseValuesPowerAndTheFirstAnswer) {
  pd_ = Make<CDlg_Mon_PD>();
  // Count 3: panels 0..2 in use with a red frame and "- - -"; the others only their background.
  EXPECT_EQ(Pixel(pd_.get(), Backdrop(2).x, Backdrop(2).y), kBgPd[1]);
  EXPECT_EQ(Pixel(pd_.get(), Frame(2).x, Frame(2).y), RGB(240, 0, 0));
  EXPECT_EQ(Pixel(pd_.get(), Backdrop(3).x, Backdrop(3).y), kBgPd[0]);
  EXPECT_EQ(Pixel(pd_.get(), Switch(3).x, Switch(3).y), kBgPd[0]);
  EXPECT_EQ(pd_->m_Panels[0].m_strValue1, L"- - -");

  // 2304 with one decimal shows as 230, 126 with two as 1.3; busy wins over on.
  const LogMark mark = Mark();
  PdStatus(Status(0, 1), 2304, 1, 126, 2, 1, 1);
  pd_->PostMessage(WM_NET_PD_STATUS, 1, 0);
  g_SystemConfig.m_nUnitMissCount[0][1] = 1;
  manager_.Take();
  kui::PumpUntilIdle();
  const CWndForPDPB& p = pd_->m_Panels[1];
  EXPECT_EQ(p.m_strValue1, L"230");
  EXPECT_EQ(p.m_strValue2, L"1.3");
  EXPECT_EQ(p.m_nPowerState, 1);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[1], 1);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][1], 0);
  EXPECT_EQ(Pixel(pd_.get(), Switch(1).x, Switch(1).y), kPower[1]);
  EXPECT_NE(Pixel(pd_.get(), Frame(1).x, Frame(1).y), RGB(240, 0, 0));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_MON_PD_POWER_LAMP, 0, 0)}));
  // A second status logs nothing more; a unit outside 0..19 is ignored.
  PdStatus(Status(0, 1), 2304, 1, 126, 2, 0, 1);
  pd_->PostMessage(WM_NET_PD_STATUS, 1, 0);
  pd_->PostMessage(WM_NET_PD_STATUS, 20, 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(p.m_nPowerState, 2);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[1], 1);  // kept from the first report
  const auto logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Find(L"[PD] Unit: 2, communication restored"), -1);

  // The same readings on a PB unit: 230.4 and 1.26; byte 23 not 1 shows "- - -" but answers.
  pb_ = Make<CDlg_Mon_PB>();
  BYTE* s = Status(1, 0);
  s[1] = 2304 & 0xFF, s[2] = 2304 >> 8, s[3] = 1, s[5] = 126, s[6] = 0, s[7] = 2, s[23] = 1;
  pb_->PostMessage(WM_NET_PB_STATUS, 0, 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(pb_->m_Panels[0].m_strValue1, L"230.4");
  EXPECT_EQ(pb_->m_Panels[0].m_strValue2, L"1.26");
  s[23] = 0;
  pb_->PostMessage(WM_NET_PB_STATUS, 0, 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(pb_->m_Panels[0].m_strValue1, L"- - -");
  EXPECT_TRUE(pb_->m_Panels[0].m_bAnswering);
  EXPECT_EQ(Pixel(pb_.get(), Backdrop(0).x, Backdrop(0).y), kBgPb[0]);
  EXPECT_EQ(Pixel(pb_.get(), Backdrop(2).x, Backdrop(2).y), kBgPd[0]);
}

TEST_F(MonitorDlgTest, CommErrorMarksTheUnitAndItsReturnIsLoggedOnce) {
  pd_ = Make<CDlg_Mon_PD>();
  PdStatus(Status(0, 0), 100, 0, 5, 0, 0, 1);
  pd_->SendMessage(WM_NET_PD_STATUS, 0, 0);
  pd_->SetUnitCommError(0);
  pd_->SetUnitCommError(3);  // not in use: ignored
  EXPECT_FALSE(pd_->m_Panels[0].m_bAnswering);
  EXPECT_EQ(pd_->m_Panels[0].m_nPowerState, 2);  // power state kept
  EXPECT_EQ(pd_->m_Panels[0].m_strValue1, L"- - -");
  EXPECT_EQ(Pixel(pd_.get(), Backdrop(0).x, Backdrop(0).y), kBgPd[2]);
  // A press on the switch of a unit that does not answer does nothing.
  ui_->Click(pd_->m_hWnd, Switch(0));
  kui::PumpUntilIdle();
  EXPECT_TRUE(Sent().empty());

  const LogMark mark = Mark();
  for (int i = 0; i < 2; ++i) pd_->SendMessage(WM_NET_PD_STATUS, 0, 0);
  EXPECT_EQ(Pixel(pd_.get(), Backdrop(0).x, Backdrop(0).y), kBgPd[1]);
  const auto logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Find(L"[PD] Unit: 1, communication restored"), -1);
}

TEST_F(MonitorDlgTest, PowerSwitchSendsTheWriteAndTheNextStatusCorrectsIt) {
  pd_ = Make<CDlg_Mon_PD>();
  PdStatus(Status(0, 2), 100, 0, 5, 0, 0, 0);
  pd_->SendMessage(WM_NET_PD_STATUS, 2, 0);
  kui::PumpUntilIdle();
  manager_.Take();
  ui_->Press(ui_->ToScreen(pd_->m_hWnd, Switch(2)));
  EXPECT_EQ(Pixel(pd_.get(), Switch(2).x, Switch(2).y), kPower[2]);  // drawn at the press
  ui_->Release(ui_->ToScreen(pd_->m_hWnd, Switch(2)));
  kui::PumpUntilIdle();
  // Write of 1 to register 0x41D of PD unit 3; nothing waits for an answer.
  EXPECT_EQ(Sent(), std::vector<Bytes>{Request(0, Dev(514, 3, 0x80, 0, 514, 0x41D, {1}))});
  EXPECT_EQ(pd_->m_Panels[2].m_nPowerState, 2);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[2], 2);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_MON_PD_POWER_STATE, 0, 1)}));
  // The unit did not switch: its next status shows it off again, and the dialog stays usable.
  pd_->SendMessage(WM_NET_PD_STATUS, 2, 0);
  EXPECT_EQ(pd_->m_Panels[2].m_nPowerState, 0);
  EXPECT_EQ(Pixel(pd_.get(), Switch(2).x, Switch(2).y), kPower[0]);
  ui_->Click(pd_->m_hWnd, Switch(2));
  kui::PumpUntilIdle();
  EXPECT_EQ(Sent().size(), 1u);

  // A remote request for a busy unit is refused and recorded as busy; one for an idle unit
  // switches the panel too.
  PdStatus(Status(0, 1), 100, 0, 5, 0, 1, 0);
  pd_->SendMessage(WM_NET_PD_STATUS, 1, 0);
  pd_->SendMessage(WM_MON_PD_POWER_SWITCH, 1, 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[1], 1);
  kui::PumpUntilIdle();
  manager_.Take();
  pd_->SendMessage(WM_MON_PD_POWER_SWITCH, 2, 1);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Request(2, Dev(514, 3, 0x80, 2, 514, 0x41D, {1}))});
  EXPECT_EQ(pd_->m_Panels[2].m_nPowerState, 2);
  kui::PumpUntilIdle();
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_MON_PD_POWER_STATE, 0, 1)}));
}

TEST_F(MonitorDlgTest, SystemPowerSwitchesAnsweringIdleUnitsOnly) {
  Use({3, 0, 0, 0});
  pd_ = Make<CDlg_Mon_PD>();
  PdStatus(Status(0, 0), 1, 0, 1, 0, 0, 0);
  PdStatus(Status(0, 2), 1, 0, 1, 0, 1, 0);
  pd_->SendMessage(WM_NET_PD_STATUS, 0, 0);
  pd_->SendMessage(WM_NET_PD_STATUS, 2, 0);  // busy; unit 1 never answered
  for (auto& p : g_GrolbalControl.m_nPDPower) p = -1;
  pd_->SendMessage(WM_MON_PD_SYSTEM_POWER, 1, 0);
  EXPECT_EQ(pd_->m_Panels[0].m_nPowerState, 2);
  EXPECT_EQ(pd_->m_Panels[1].m_nPowerState, 0);
  EXPECT_EQ(pd_->m_Panels[2].m_nPowerState, 1);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[0], 2);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[1], -1);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 1);
  EXPECT_TRUE(Sent().empty());  // the system panel already sent the controller's command
  pd_->SendMessage(WM_MON_PD_SYSTEM_POWER, 0, 1);  // not recorded
  EXPECT_EQ(pd_->m_Panels[0].m_nPowerState, 0);
  EXPECT_EQ(g_GrolbalControl.m_nPDPower[0], 2);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 1);
  pd_->SendMessage(WM_MON_PD_SYSTEM_POWER, 0, 0);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 0);
}

TEST_F(MonitorDlgTest, StateReportEverySecondFollowsUseCountAndAnswers) {
  Use({0, 2, 0, 0});
  g_SystemConfig.m_Monitoring.nCount[0] = 2;  // counted, but not in use
  pd_ = Make<CDlg_Mon_PD>(false);
  pb_ = Make<CDlg_Mon_PB>(false);
  panel_.Take();
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  EXPECT_EQ(panel_.Take(), (std::vector<Got>{M(WM_MON_PB_STATE, 1, 0)}));
  Status(1, 0)[23] = 1;
  Status(1, 1)[23] = 1;
  pb_->SendMessage(WM_NET_PB_STATUS, 0, 0);
  pb_->SendMessage(WM_NET_PB_STATUS, 1, 0);  // processed while hidden
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  EXPECT_EQ(panel_.Take(), (std::vector<Got>{M(WM_MON_PB_STATE, 0, 0)}));
  pb_->SetUnitCommError(1);
  g_SystemConfig.m_Monitoring.bUse[0] = 1;
  g_SystemConfig.m_Monitoring.nCount[0] = 0;
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  const auto got = panel_.Take();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_NE(std::find(got.begin(), got.end(), M(WM_MON_PB_STATE, 1, 0)), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), M(WM_MON_PD_STATE, 0, 0)), got.end());
}

TEST_F(MonitorDlgTest, NamesAreSelectedEditedAppliedAndSaved) {
  pd_ = Make<CDlg_Mon_PD>();
  EXPECT_EQ(pd_->m_Panels[4].m_strName, L"#5");
  EXPECT_EQ(net_->m_PdNames[4][0], '#');
  // A click on a unit not in use selects nothing; on unit 2 it puts its name in the field.
  ui_->Click(pd_->m_hWnd, Backdrop(3));
  EXPECT_EQ(pd_->m_nSelUnit, -1);
  ui_->Click(pd_->m_hWnd, Backdrop(1));
  kui::PumpUntilIdle();
  EXPECT_EQ(pd_->m_nSelUnit, 1);
  CString text;
  pd_->m_pNameEdit->GetWindowText(text);
  EXPECT_EQ(text, L"#2");
  // Enter in the field stores the typed text in the panel only; the dialog stays open.
  pd_->m_pNameEdit->SetFocus();
  pd_->m_pNameEdit->SetWindowText(L"  Lobby");
  ui_->Key(VK_RETURN);
  ui_->Key(VK_ESCAPE);
  kui::PumpUntilIdle();
  EXPECT_TRUE(pd_->IsWindowVisible());
  EXPECT_EQ(pd_->m_Panels[1].m_strName, L"  Lobby");
  EXPECT_EQ(net_->m_PdNames[1][0], '#');
  // The enter button trims leading blanks and copies into the table; a blank text changes nothing.
  ui_->Click(pd_->m_hWnd, pd_->m_rcEnter.CenterPoint());
  EXPECT_EQ(pd_->m_Panels[1].m_strName, L"Lobby");
  EXPECT_EQ(net_->m_PdNames[1][0], 'L');
  pd_->m_pNameEdit->SetWindowText(L"   ");
  ui_->Click(pd_->m_hWnd, pd_->m_rcEnter.CenterPoint());
  EXPECT_EQ(pd_->m_Panels[1].m_strName, L"Lobby");
  // A name longer than the table holds is cut to 19 characters there.
  pd_->m_pNameEdit->SetWindowText(L"ABCDEFGHIJKLMNOPQRST");
  ui_->Click(pd_->m_hWnd, pd_->m_rcEnter.CenterPoint());
  EXPECT_EQ(net_->m_PdNames[1][36], 'S');
  EXPECT_EQ(net_->m_PdNames[1][38], 0);
  // Nothing is written before the save button; then every name, and the saved message.
  EXPECT_EQ(g_INIManager.GetString(25, L"PD", L"Name2", L"none"), L"none");
  ui_->Click(pd_->m_hWnd, pd_->m_rcSave.CenterPoint());
  kui::PumpUntilIdle();
  EXPECT_EQ(g_INIManager.GetString(25, L"PD", L"Name2", L"none"), L"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(g_INIManager.GetString(25, L"PD", L"Name20", L"none"), L"#20");
  EXPECT_EQ(boxes_, std::vector<CString>{kMonSavedText});
  // A new dialog reads them back; the close button hides the dialog.
  pb_ = Make<CDlg_Mon_PB>();
  EXPECT_EQ(pb_->m_Panels[1].m_strName, L"#2");
  ui_->Click(pb_->m_hWnd, pb_->m_rcClose.CenterPoint());
  kui::PumpUntilIdle();
  EXPECT_FALSE(pb_->IsWindowVisible());
  EXPECT_TRUE(::IsWindow(pb_->m_hWnd));
}

}  // namespace
}  // namespace montest
