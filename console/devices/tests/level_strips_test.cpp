// The level controls of the control page driven as a person and a remote client drive them: the
// frames that reach the controller (golden bytes from the command table), the notices to the
// remote clients, the 500 ms report that loses no level, the limits by role and the EP floor on
// both paths, and the EQ with its busy flag.
#include "console/devices/tests/control_page_fixture.h"

namespace {

using namespace ctrltest;

using InputStrips = ControlPageTest;

TEST_F(InputStrips, ADraggedStripReachesTheControllerOnceHalfASecondAfterItsFirstMoveWithItsLastLevel) {
  Page();
  const BYTE seq = Seq();
  DragTo(Strips().m_Fader[3], 20);  // level 30, in three moves
  ui_->Advance(200);
  DragTo(Strips().m_Fader[3], 10);  // level 40
  ui_->Advance(290);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Strips().m_nLevel[3], 40);
  EXPECT_EQ(g_SystemConfig.m_nInputLevel[3], 40);
  ui_->Advance(20);
  // Source 4 is controller channel 9.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x20, seq, {9, LevelCode(40)})}));
  EXPECT_EQ(Notices(), (std::vector<Bytes>{{'B', 1, 3, 40}}));
  EXPECT_EQ(net_.m_nInputLevel[9].load(), LevelCode(40));
  CString tip;
  Strips().m_pToolTip[3]->GetText(tip, &Strips().m_Fader[3]);
  EXPECT_EQ(tip, kdevices::LevelTipText(40));
}

TEST_F(InputStrips, TwoStripsMovedWithinHalfASecondBothReachTheController) {
  Page();
  const BYTE seq = Seq();
  DragTo(Strips().m_Fader[1], 20);
  ui_->Advance(100);
  DragTo(Strips().m_Fader[6], 45);
  ui_->Advance(500);
  // All sixteen in channel order: EP, Timer, RM 1..4 (level 0), then sources 1..10.
  Bytes all(16, LevelCode(0));
  all[7] = LevelCode(30);
  all[12] = LevelCode(5);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x19, seq, all)}));
  EXPECT_EQ(Notices(), (std::vector<Bytes>{{'B', 1, 255, 0}}));

  // A remote level for another strip while a strip's report waits: both reach the controller.
  DragTo(Strips().m_Fader[2], 30);
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_INPUT_LEVEL, 5, 40);
  const auto remote = Sent();
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0][14], 0x20);
  ui_->Advance(500);
  const auto report = Sent();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0][14], 0x19);
  EXPECT_EQ(report[0][16 + 8], LevelCode(20));   // strip 2 on channel 8
  EXPECT_EQ(report[0][16 + 11], LevelCode(40));  // strip 5 on channel 11
}

TEST_F(InputStrips, WithTheLinkOnOneSourceFaderMovesAllTenAndAllLevelsAreSentOnce) {
  Page();
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcLink.CenterPoint());
  ASSERT_EQ(Ctl().m_bLinked, 1);
  const BYTE seq = Seq();
  DragTo(Strips().m_Fader[4], 25);
  for (int s = 0; s < 10; ++s) {
    EXPECT_EQ(Strips().m_nLevel[s], 25) << s;
    EXPECT_EQ(Strips().m_Fader[s].m_nPos, 25) << s;
  }
  EXPECT_EQ(Strips().m_nLevel[10], 0);  // EP is no source
  ui_->Advance(500);
  Bytes all(16, LevelCode(0));
  for (int c = 6; c < 16; ++c) all[static_cast<std::size_t>(c)] = LevelCode(25);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x19, seq, all)}));
  EXPECT_EQ(Notices(), (std::vector<Bytes>{{'B', 1, 255, 25}}));
}

TEST_F(InputStrips, OnlyTheAdministratorMovesTheOtherInputsAndTheEpInputKeepsItsFloor) {
  g_GrolbalControl.m_CurrentUser.role = ROLE_USER;
  Page();
  Strips().ShowPage(1);
  DragTo(Strips().m_Fader[11], 10);  // Timer
  EXPECT_EQ(Strips().m_Fader[11].m_nPos, 50);
  Strips().ShowPage(0);
  DragTo(Strips().m_Fader[0], 10);   // a source: anyone
  // A remote client's level is refused for another role: nothing reaches the controller.
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_INPUT_LEVEL, 12, 30);
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_OUTPUT_LEVEL, 2, 30);
  ui_->Advance(500);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][14], 0x20);
  EXPECT_EQ(sent[0][16], 6);  // source 1
  EXPECT_EQ(Strips().m_nLevel[12], 0);
  EXPECT_EQ(Outputs().m_nLevel[2], 0);

  g_GrolbalControl.m_CurrentUser.role = ROLE_ADMIN;
  Strips().ShowPage(1);
  // The EP strip dragged below level 5 ends the drag with text 41: a request at position 46
  // gives level 6, one further down gives the floor, never less.
  const BYTE seq = Seq();
  DragTo(Strips().m_Fader[10], 46, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], L"The EP input cannot go lower.");
  EXPECT_EQ(Strips().m_nLevel[10], 6);
  EXPECT_EQ(Strips().m_Fader[10].m_nPos, 44);
  DragTo(Strips().m_Fader[10], 50, 1);
  EXPECT_EQ(Strips().m_nLevel[10], 5);
  ui_->Advance(500);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x20, seq, {0, LevelCode(5)})}));
  // A remote client's request below the floor is held to it as well.
  Strips().PutLevel(10, 30);
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_INPUT_LEVEL, 10, 0);
  EXPECT_EQ(Strips().m_nLevel[10], 5);
  const auto floor = Sent();
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(floor[0][17], LevelCode(5));
}

TEST_F(InputStrips, RemoteRequestsOutOfRangeChangeNothingAndSendNothing) {
  Page();
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  for (const Case& c : {Case{WM_NET_REMOTE_INPUT_LEVEL, 16, 30}, Case{WM_NET_REMOTE_INPUT_LEVEL, 3, 51},
                        Case{WM_NET_REMOTE_INPUT_LEVEL, 3, -1}, Case{WM_NET_REMOTE_OUTPUT_LEVEL, 8, 30},
                        Case{WM_NET_REMOTE_OUTPUT_LEVEL, 1, 60}, Case{WM_NET_REMOTE_EQ, (8 << 8) | 1, 10},
                        Case{WM_NET_REMOTE_EQ, (1 << 8) | 7, 10}, Case{WM_NET_REMOTE_EQ, (1 << 8) | 2, 25}}) {
    ::SendMessage(screen_->m_hWnd, c.msg, c.wp, c.lp);
    EXPECT_TRUE(Sent().empty()) << c.msg << " " << c.wp << " " << c.lp;
  }
  for (int s = 0; s < 16; ++s) EXPECT_EQ(Strips().m_nLevel[s], 0);
  EXPECT_EQ(g_GrolbalControl.m_bRemoteEqActive.load(), 0);
  // In range, a remote level moves the fader without a notice of its own and is sent at once.
  const BYTE seq = Seq();
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_OUTPUT_LEVEL, 7, 30);
  EXPECT_EQ(Outputs().m_Fader[7].m_nPos, 20);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x17, seq, {7, LevelCode(30)})}));
  ui_->Advance(1000);
  EXPECT_TRUE(Sent().empty());
}

using OutputFaders = ControlPageTest;

TEST_F(OutputFaders, OutputFadersReportAloneLinkedOrTogetherAndTheLastValueAlwaysGoes) {
  Page();
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[1].CenterPoint());
  ASSERT_TRUE(Outputs().m_Fader[0].IsWindowVisible());
  BYTE seq = Seq();
  DragTo(Outputs().m_Fader[2], 10);
  ui_->Advance(500);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x17, seq, {2, LevelCode(40)})}));
  EXPECT_EQ(Notices(), (std::vector<Bytes>{{'B', 2, 2, 40}}));

  seq = Seq();
  DragTo(Outputs().m_Fader[0], 20);
  DragTo(Outputs().m_Fader[5], 0);
  ui_->Advance(500);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x16, seq, {LevelCode(30), 161, LevelCode(40), 161, 161, LevelCode(50), 161, 161})}));

  ui_->Click(Ctl().m_hWnd, Ctl().m_rcLink.CenterPoint());
  seq = Seq();
  DragTo(Outputs().m_Fader[3], 5);
  for (int o = 0; o < 8; ++o) EXPECT_EQ(Outputs().m_nLevel[o], 45) << o;
  ui_->Advance(500);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x16, seq, Bytes(8, LevelCode(45)))}));
  Notices();
  EXPECT_EQ(g_SystemConfig.m_nOutputLevel[6].load(), 45);
}

using OutputEq = ControlPageTest;

TEST_F(OutputEq, EachEqStepGoesAtOnceTheClientsHearTheLastOneAndThePollWaitsHalfASecond) {
  DeviceFile("[EQ 2]\n0=12\n1=12\n2=12\n3=12\n4=12\n5=12\n6=12\n");
  Page();
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[2].CenterPoint());
  ASSERT_TRUE(Eq().m_Fader[0].IsWindowVisible());
  // Output 3 (selector 2); the faders take its positions.
  ui_->Click(Eq().m_hWnd, CPoint(14 + 80 + 5, 11 + 5));
  ASSERT_EQ(Eq().m_nShownOutput, 2);
  EXPECT_EQ(Eq().m_Fader[4].m_nPos, 12);
  EXPECT_TRUE(Sent().empty());
  const BYTE seq = Seq();
  // Band 5 from 12 to 10 in two steps within 50 ms: two commands, values 13 and 14.
  DragTo(Eq().m_Fader[4], 11, 1);
  ui_->Advance(20);
  DragTo(Eq().m_Fader[4], 10, 1);
  EXPECT_EQ(g_GrolbalControl.m_bRemoteEqActive.load(), 1);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x32, seq, {2, 4, 13}), Write(0x32, static_cast<BYTE>(seq + 1), {2, 4, 14})}));
  ui_->Advance(30);
  EXPECT_EQ(Notices(), (std::vector<Bytes>{{'C', 2, 4, 14}}));
  EXPECT_EQ(g_SystemConfig.m_nOutputEq[2][4].load(), 10);
  EXPECT_EQ(net_.m_nEqLevel[2][4].load(), 14);
  ui_->Advance(460);  // 490 ms after the last step
  EXPECT_EQ(g_GrolbalControl.m_bRemoteEqActive.load(), 1);
  ui_->Advance(20);
  EXPECT_EQ(g_GrolbalControl.m_bRemoteEqActive.load(), 0);

  // A remote value for an output that is not shown is only stored; it is sent inverted.
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_EQ, (5 << 8) | 1, 20);
  EXPECT_EQ(Eq().m_nPosition[5][1], 20);
  EXPECT_EQ(Eq().m_Fader[1].m_nPos, 12);
  EXPECT_EQ(g_SystemConfig.m_nOutputEq[5][1].load(), 12);  // the model keeps the operator's value
  const auto remote = Sent();
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(Bytes(remote[0].begin() + 16, remote[0].begin() + 19), (Bytes{5, 1, 4}));
  EXPECT_EQ(g_GrolbalControl.m_bRemoteEqActive.load(), 1);
  ui_->Click(Eq().m_hWnd, CPoint(14 + 200 + 5, 11 + 5));
  EXPECT_EQ(Eq().m_Fader[1].m_nPos, 20);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
