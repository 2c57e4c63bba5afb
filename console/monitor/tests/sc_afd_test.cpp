// The SC and AFD monitor dialogs: pages, channel states and faults decoded from the units'
// register images with their log entries and the operation screen's fault mark, the test and
// confirmation commands as golden device frames with the panel covered until a status ends
// them, the one-second report, and channel names.
#include <span>

#include "console/monitor/tests/monitor_fixture.h"

namespace montest {
namespace {

// Channel j's state code (0 normal, 1 short, 2 open, 3 N.G) into an SC status block.
void ScChannel(BYTE* s, int j, int code) {
  s[2 + j / 8] = static_cast<BYTE>(s[2 + j / 8] | 1 << (j % 8));
  BYTE& b = s[6 + j / 4];
  b = static_cast<BYTE>((b & ~(3 << (2 * (j % 4)))) | code << (2 * (j % 4)));
}

CPoint InSc(int unit, CPoint p) { return CDlg_Mon_SC::PanelRectOf(unit).TopLeft() + p; }
CPoint InAfd(int unit, CPoint p) { return CDlg_Mon_AFD::PanelRectOf(unit).TopLeft() + p; }
CPoint ScState(int unit, int j) { return InSc(unit, WndForSC::StateCellOf(j).TopLeft() + CPoint(5, 5)); }
CPoint AfdState(int unit, int c) { return InAfd(unit, CWndForAFD::StateCellOf(c).TopLeft() + CPoint(5, 5)); }
// A point of a panel that only its background (or the cover) paints.
CPoint ScBare(int unit) { return InSc(unit, CPoint(600, 15)); }
CPoint AfdBare(int unit) { return InAfd(unit, CPoint(600, 15)); }

class ScAfdTest : public MonitorDlgTest {
 protected:
  void SetUp() override {
    MonitorDlgTest::SetUp();
    Use({0, 0, 5, 17});
    for (int u = 0; u < 12; ++u) g_SystemConfig.m_Monitoring.nSCChannel[u] = 24;
  }
  // A unit command as the link queues it.
  Bytes Expected(WORD address, int unit, BYTE function, WORD reg) {
    return Request(seq_, Dev(address, static_cast<WORD>(unit), function, dseq_, address, reg, {1}));
  }
  void Remember() {
    seq_ = net_->m_nFrameSeq;
    dseq_ = net_->m_nDeviceSeq;
  }
  BYTE seq_ = 0, dseq_ = 0;
};

TEST_F(ScAfdTest, ScPagesShowFourUnitsEachAndSwitchOnRelease) {
  sc_ = Make<CDlg_Mon_SC>();
  EXPECT_EQ(Pixel(sc_.get(), ScBare(1).x, ScBare(1).y), kBgChannel[1]);
  EXPECT_EQ(Pixel(sc_.get(), 1063 + 5, 54 + 5), kTab[1]);  // tab A current
  EXPECT_EQ(Pixel(sc_.get(), 1112 + 5, 54 + 5), kTab[0]);
  // A press on the current tab does nothing; on tab B it lights it, the page follows the release.
  const CPoint tabB = ui_->ToScreen(sc_->m_hWnd, sc_->m_rcTab[1].CenterPoint());
  ui_->Click(sc_->m_hWnd, sc_->m_rcTab[0].CenterPoint());
  EXPECT_EQ(sc_->m_nPressedTab, -1);
  ui_->Press(tabB);
  EXPECT_EQ(Pixel(sc_.get(), 1112 + 5, 54 + 5), kTab[1]);
  EXPECT_EQ(Pixel(sc_.get(), ScBare(1).x, ScBare(1).y), kBgChannel[1]);
  ui_->Release(tabB);
  // Page B: unit 4 in use, units 5..7 not (count 5).
  EXPECT_EQ(Pixel(sc_.get(), ScBare(0).x, ScBare(0).y), kBgChannel[1]);
  EXPECT_EQ(Pixel(sc_.get(), ScBare(1).x, ScBare(1).y), kBgChannel[0]);
  EXPECT_EQ(Pixel(sc_.get(), 1063 + 5, 54 + 5), kTab[0]);
  EXPECT_TRUE(sc_->m_Panels[4].m_bShown);
  EXPECT_FALSE(sc_->m_Panels[0].m_bShown);
  // ResetUnits shows page A again.
  sc_->ResetUnits();
  EXPECT_EQ(sc_->m_nPage, 0);
  EXPECT_EQ(Pixel(sc_.get(), ScBare(1).x, ScBare(1).y), kBgChannel[1]);
  EXPECT_EQ(Pixel(sc_.get(), 1063 + 5, 54 + 5), kTab[1]);
}

TEST_F(ScAfdTest, ScStatusSetsChannelStatesLogsNewFaultsAndMarksTheUnitError) {
  g_SystemConfig.m_Monitoring.nSCChannel[1] = 16;
  sc_ = Make<CDlg_Mon_SC>();
  manager_.Take();
  // Mask 5 with code byte 0x24: channel 0 normal, 1 not checked, 2 open.
  const LogMark mark = Mark();
  BYTE* s = Status(2, 0);
  s[2] = 5;
  s[6] = 0x24;
  g_SystemConfig.m_nUnitMissCount[2][0] = 1;
  sc_->PostMessage(WM_NET_SC_STATUS, 0, 0);
  kui::PumpUntilIdle();
  const WndForSC& p = sc_->m_Panels[0];
  EXPECT_EQ(p.m_nChannelState[0], 1);
  EXPECT_EQ(p.m_nChannelState[1], 0);
  EXPECT_EQ(p.m_nChannelState[2], 3);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[2][0], 0);
  EXPECT_EQ(Pixel(sc_.get(), ScState(0, 0).x, ScState(0, 0).y), kScState[1]);
  EXPECT_EQ(Pixel(sc_.get(), ScState(0, 1).x, ScState(0, 1).y), kScState[0]);
  EXPECT_EQ(Pixel(sc_.get(), ScState(0, 2).x, ScState(0, 2).y), kScState[3]);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_MON_UNIT_ERROR, 2, 1)}));
  // The same status again logs nothing; a short then an N.G on channel 2 log each once.
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  ScChannel(s, 2, 1);
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  ScChannel(s, 2, 3);
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  const auto logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_NE(logged[0].Find(L"SC [0] channel : 2 error : OPEN "), -1);
  EXPECT_NE(logged[1].Find(L"[SC] Unit: 1, communication restored"), -1);
  EXPECT_NE(logged[2].Find(L"SC [0] channel : 2 error : SHORT "), -1);
  EXPECT_NE(logged[3].Find(L"SC [0] channel : 2 error : N.G "), -1);

  // A unit of 16 channels draws channels 0..15 only, but a fault on channel 20 still counts.
  for (BYTE& b : std::span(s, 12)) b = 0;
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  BYTE* s1 = Status(2, 1);
  ScChannel(s1, 15, 0);
  ScChannel(s1, 20, 2);
  kui::PumpUntilIdle();
  manager_.Take();
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);
  EXPECT_EQ(Pixel(sc_.get(), ScState(1, 15).x, ScState(1, 15).y), kScState[1]);
  EXPECT_EQ(Pixel(sc_.get(), ScState(1, 20).x, ScState(1, 20).y), kBgChannel[1]);
  kui::PumpUntilIdle();
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_MON_UNIT_ERROR, 2, 1)}));
  // The one-second report: a faulty channel counts as a failed unit, as does a silent one.
  Use({0, 0, 2, 0});
  panel_.Take();
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  EXPECT_EQ(panel_.Take(), (std::vector<Got>{M(WM_MON_SC_STATE, 1, 0)}));
  for (BYTE& b : std::span(s1, 12)) b = 0;
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);
  kui::PumpUntilIdle();
  EXPECT_TRUE(manager_.Take().empty());  // nothing faulty: no mark
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  EXPECT_EQ(panel_.Take(), (std::vector<Got>{M(WM_MON_SC_STATE, 0, 0)}));
  sc_->SetUnitCommError(1);
  ui_->Advance(1000);
  kui::PumpUntilIdle();
  EXPECT_EQ(panel_.Take(), (std::vector<Got>{M(WM_MON_SC_STATE, 1, 0)}));
}

TEST_F(ScAfdTest, ScTestAndConfirmSendTheirWritesAndCoverThePanelUntilAStatusEndsThem) {
  sc_ = Make<CDlg_Mon_SC>();
  // A unit that does not answer takes no press.
  ui_->Click(sc_->m_hWnd, InSc(0, WndForSC::kTestRect.CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_TRUE(Sent().empty());
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);

  // The test button: its pressed picture at the press, the write of 1 to 0x40D at the release.
  Remember();
  const CPoint test = ui_->ToScreen(sc_->m_hWnd, InSc(0, WndForSC::kTestRect.TopLeft() + CPoint(3, 3)));
  kui::PumpUntilIdle();
  ui_->Press(test);
  EXPECT_EQ(Pixel(sc_.get(), InSc(0, WndForSC::kTestRect.TopLeft()).x + 3, InSc(0, {0, 6}).y + 3), kButton[1]);
  ui_->Release(test);
  kui::PumpUntilIdle();
  EXPECT_EQ(Sent(), std::vector<Bytes>{Expected(512, 1, 0x82, 0x40D)});
  EXPECT_TRUE(sc_->m_Panels[0].m_bTesting);
  const COLORREF covered = Pixel(sc_.get(), ScBare(0).x, ScBare(0).y);
  EXPECT_NE(covered, kBgChannel[1]);
  // Covered, the panel ignores the mouse.
  ui_->Click(sc_->m_hWnd, InSc(0, WndForSC::kConfirmRect.CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_TRUE(Sent().empty());
  // The next status with byte 13 still set keeps the cover; byte 13 clear ends it.
  Status(2, 0)[13] = 1;
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  EXPECT_EQ(Pixel(sc_.get(), ScBare(0).x, ScBare(0).y), covered);
  Status(2, 0)[13] = 0;
  sc_->SendMessage(WM_NET_SC_STATUS, 0, 0);
  EXPECT_EQ(Pixel(sc_.get(), ScBare(0).x, ScBare(0).y), kBgChannel[1]);

  // The confirm button of unit 1: the write of 1 to 0x40E; the cover outlasts a comm error.
  Remember();
  ui_->Click(sc_->m_hWnd, InSc(1, WndForSC::kConfirmRect.CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_EQ(Sent(), std::vector<Bytes>{Expected(512, 2, 0x82, 0x40E)});
  sc_->SetUnitCommError(1);
  EXPECT_TRUE(sc_->m_Panels[1].m_bConfirming);
  EXPECT_NE(Pixel(sc_.get(), ScBare(1).x, ScBare(1).y), kBgChannel[1]);
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);
  EXPECT_FALSE(sc_->m_Panels[1].m_bConfirming);

  // A remote client's request (the unit in wParam, lParam 0) sends the same write; a unit out
  // of range is ignored.
  Remember();
  sc_->SendMessage(WM_MON_SC_TEST, 3, 0);
  sc_->SendMessage(WM_MON_SC_CONFIRM, 12, 0);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Expected(512, 4, 0x82, 0x40D)});
  EXPECT_TRUE(sc_->m_Panels[3].m_bTesting);
}

TEST_F(ScAfdTest, RemoteClientsGetTheScRecordAsTheyReadItAndOnlyTheOperatorsOwnCommands) {
  FakeServer server;
  ASSERT_TRUE(server.ok());
  auto& gc = g_GrolbalControl;
  gc.m_bRemoteServer = 1;
  gc.m_bMonitorToClients = 1;
  _connect_info client{};
  client.nClient = 1;
  g_SystemConfig.m_OnAirList.Add(client);
  sc_ = Make<CDlg_Mon_SC>();
  BYTE* s = Status(2, 1);
  ScChannel(s, 0, 2);
  ScChannel(s, 13, 1);
  s[13] = 1;  // a test runs
  net_->m_nRemoteSeq = 0;
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);
  // [12] unit, [13..16] mask, [17..22] the codes, [23] the test flag, [24] the confirmation flag.
  Bytes push = server.Next();
  ASSERT_EQ(push.size(), 25u);
  EXPECT_EQ(Bytes(push.begin() + 12, push.end()), (Bytes{1, 0x01, 0x20, 0, 0, 2, 0, 0, 0x04, 0, 0, 1, 0}));
  sc_->SetUnitCommError(1);
  push = server.Next();
  ASSERT_EQ(push.size(), 25u);
  EXPECT_EQ(Bytes(push.begin() + 13, push.end()), Bytes(12, 0xFF));
  // The operator's confirm is echoed as (2, unit, 1, 1); a remote client's test is not.
  s[13] = 0;
  sc_->SendMessage(WM_NET_SC_STATUS, 1, 0);
  server.Drain();
  ui_->Click(sc_->m_hWnd, InSc(1, WndForSC::kConfirmRect.CenterPoint()));
  kui::PumpUntilIdle();
  push = server.Next();
  EXPECT_EQ(Bytes(push.begin() + 8, push.begin() + 9), Bytes{0x2E});
  EXPECT_EQ(Bytes(push.begin() + 12, push.end()), (Bytes{2, 1, 1, 1, 0}));
  sc_->SendMessage(WM_MON_SC_TEST, 2, 0);
  EXPECT_TRUE(server.Drain().empty());
  g_SystemConfig.m_OnAirList.RemoveAll();
  gc.m_bMonitorToClients = 0;
}

TEST_F(ScAfdTest, ScChannelNamesAreSelectedEditedAndSaved) {
  sc_ = Make<CDlg_Mon_SC>();
  EXPECT_EQ(sc_->m_Panels[2].m_strName, L"#3");
  EXPECT_EQ(sc_->m_Panels[2].m_szChannelName[23], L"ch24");
  EXPECT_EQ(net_->m_ScChannelNames[0][4][2], 'h');
  const CPoint cell5 = InSc(0, WndForSC::NameCellOf(5).CenterPoint());
  ui_->Click(sc_->m_hWnd, cell5);
  kui::PumpUntilIdle();
  EXPECT_EQ(sc_->m_nSelUnit, 0);
  EXPECT_EQ(sc_->m_nSelChannel, 5);
  CString text;
  sc_->m_pNameEdit->GetWindowText(text);
  EXPECT_EQ(text, L"ch6");
  // The enter button changes the panel's name only (cut to 15 characters); the table follows
  // the save.
  sc_->m_pNameEdit->SetWindowText(L"  Stage left speakers");
  ui_->Click(sc_->m_hWnd, sc_->m_rcEnter.CenterPoint());
  EXPECT_EQ(sc_->m_Panels[0].m_szChannelName[5], L"Stage left spea");
  EXPECT_EQ(net_->m_ScChannelNames[0][5][0], 'c');
  // A channel of another unit takes the selection from the first.
  ui_->Click(sc_->m_hWnd, InSc(1, WndForSC::NameCellOf(0).CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_EQ(sc_->m_Panels[0].m_nSelChannel, -1);
  EXPECT_EQ(sc_->m_Panels[1].m_nSelChannel, 0);
  ui_->Click(sc_->m_hWnd, sc_->m_rcSave.CenterPoint());
  kui::PumpUntilIdle();
  EXPECT_EQ(g_INIManager.GetString(25, L"SC 1", L"Ch_Name6", L"none"), L"Stage left spea");
  EXPECT_EQ(g_INIManager.GetString(25, L"SC 12", L"Name", L"none"), L"#12");
  EXPECT_EQ(boxes_, std::vector<CString>{kMonSavedText});
  // The table entry holds 11 characters and the terminator.
  EXPECT_EQ(net_->m_ScChannelNames[0][5][18], 't');
  EXPECT_EQ(net_->m_ScChannelNames[0][5][22], 0);
}

TEST_F(ScAfdTest, AfdStatusMarksFaultsOnceAndPageDShowsTheLastUnits) {
  afd_ = Make<CDlg_Mon_AFD>();
  manager_.Take();
  const LogMark mark = Mark();
  BYTE* s = Status(3, 0);
  s[1] = 1;
  s[8] = 1;
  afd_->PostMessage(WM_NET_AFD_STATUS, 0, 0);
  afd_->PostMessage(WM_NET_AFD_STATUS, 0, 0);
  afd_->PostMessage(WM_NET_AFD_STATUS, 20, 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(Pixel(afd_.get(), AfdState(0, 1).x, AfdState(0, 1).y), kAfdState[1]);
  EXPECT_EQ(Pixel(afd_.get(), AfdState(0, 8).x, AfdState(0, 8).y), kAfdState[1]);
  EXPECT_EQ(Pixel(afd_.get(), AfdState(0, 0).x, AfdState(0, 0).y), kAfdState[0]);
  s[1] = 0;  // 1 -> 0 logs nothing
  afd_->SendMessage(WM_NET_AFD_STATUS, 0, 0);
  EXPECT_EQ(Pixel(afd_.get(), AfdState(0, 1).x, AfdState(0, 1).y), kAfdState[0]);
  const auto logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[0].Find(L"AFD [0] channel : 1 error "), -1);
  EXPECT_NE(logged[1].Find(L"AFD [0] channel : 8 error "), -1);
  EXPECT_NE(logged[2].Find(L"[AFD] Unit: 1, communication restored"), -1);
  // The spare channel alone still marks the unit error.
  const auto got = manager_.Take();
  EXPECT_EQ(got.size(), 3u);
  for (const Got& g : got) EXPECT_EQ(g, M(WM_MON_UNIT_ERROR, 3, 1));

  // Page D: units 15 and 16 in use, 17..19 only their background.
  ui_->Click(afd_->m_hWnd, afd_->m_rcTab[3].CenterPoint());
  EXPECT_EQ(Pixel(afd_.get(), AfdBare(1).x, AfdBare(1).y), kBgChannel[1]);
  EXPECT_EQ(Pixel(afd_.get(), AfdBare(2).x, AfdBare(2).y), kBgChannel[0]);
  EXPECT_EQ(Pixel(afd_.get(), AfdBare(4).x, AfdBare(4).y), kBgChannel[0]);
  EXPECT_TRUE(afd_->m_Panels[19].m_bShown);
  EXPECT_FALSE(afd_->m_Panels[4].m_bShown);
}

TEST_F(ScAfdTest, AfdTestSendsItsWriteAndStaysCoveredWhileByte26IsOne) {
  afd_ = Make<CDlg_Mon_AFD>();
  afd_->SendMessage(WM_NET_AFD_STATUS, 2, 0);
  kui::PumpUntilIdle();
  Remember();
  ui_->Click(afd_->m_hWnd, InAfd(2, CWndForAFD::kTestRect.CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_EQ(Sent(), std::vector<Bytes>{Expected(516, 3, 0x80, 0x41A)});
  const COLORREF covered = Pixel(afd_.get(), AfdBare(2).x, AfdBare(2).y);
  EXPECT_NE(covered, kBgChannel[1]);
  ui_->Click(afd_->m_hWnd, InAfd(2, CWndForAFD::kTestRect.CenterPoint()));
  kui::PumpUntilIdle();
  EXPECT_TRUE(Sent().empty());
  Status(3, 2)[26] = 1;
  afd_->SendMessage(WM_NET_AFD_STATUS, 2, 0);
  EXPECT_EQ(Pixel(afd_.get(), AfdBare(2).x, AfdBare(2).y), covered);
  Status(3, 2)[26] = 0;
  afd_->SendMessage(WM_NET_AFD_STATUS, 2, 0);
  EXPECT_EQ(Pixel(afd_.get(), AfdBare(2).x, AfdBare(2).y), kBgChannel[1]);
  // A remote request for a unit not in use is still sent; an index out of range is not.
  Remember();
  afd_->SendMessage(WM_MON_AFD_TEST, 19, 0);
  afd_->SendMessage(WM_MON_AFD_TEST, 20, 0);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Expected(516, 20, 0x80, 0x41A)});
  // Channel names: "spare" by default, selected and stored as typed by Enter in the field.
  EXPECT_EQ(afd_->m_Panels[0].m_szChannelName[8], L"spare");
  ui_->Click(afd_->m_hWnd, InAfd(2, CWndForAFD::NameCellOf(8).CenterPoint()));
  afd_->m_pNameEdit->SetFocus();
  afd_->m_pNameEdit->SetWindowText(L"Reserve");
  ui_->Key(VK_RETURN);
  kui::PumpUntilIdle();
  EXPECT_EQ(afd_->m_Panels[2].m_szChannelName[8], L"Reserve");
  EXPECT_TRUE(afd_->IsWindowVisible());
}

}  // namespace
}  // namespace montest
