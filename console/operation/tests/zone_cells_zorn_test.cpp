// The operation screen against the controller simulator on a pty, through the link's threads and
// a stand-in for the audio server, on the real clock: the zone states the simulator reports after
// the console's zone commands change the zone cells the window layer's surface shows.
#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;

class OperationZorn : public ZornOperationTest {
 protected:
  // A zone command for the zones given (mode 0 on, 1 off, 0x80 taken by PCEM).
  void Command(BYTE mode, std::initializer_list<int> zones) {
    BYTE flags[MAX_ZONE] = {};
    for (int z : zones) flags[z] = 1;
    ASSERT_EQ(net_.SendZoneCommand(mode, CNetwork_Wnd::BuildZoneSelect(flags), 0x1), 1);
  }
};

TEST_F(OperationZorn, ZoneStatesTheSimulatorReportsChangeTheZoneCells) {
  for (int i = 0; i < 4; ++i) Zone(i, 2, i, i, i);
  Screen();
  for (int o = 0; o < MAX_OUTPUT; ++o)
    for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = o < 2 && c == 6 ? 0 : LEVEL_CODE_OFF;
  for (int k = 0; k < 4; ++k) ASSERT_EQ(CellColour(k), kBackground) << k;  // nothing reported yet

  ASSERT_NO_FATAL_FAILURE(StartLine());

  // Zones 0 and 1 on the air: their cells show their outputs' selected pictures, the other
  // zones of the unit their outputs' pictures.
  Command(0, {0, 1});
  EXPECT_TRUE(Eventually([&] { return CellColour(0) == PressColour(0) && CellColour(1) == PressColour(1); }))
      << std::hex << CellColour(0) << " " << CellColour(1);
  EXPECT_EQ(CellColour(2), OnAirColour(2));
  EXPECT_EQ(CellColour(3), OnAirColour(3));
  EXPECT_EQ(g_SystemConfig.m_Zones[0].wSources, 0x1);

  // Zone 0 off, zone 3 taken by a priority paging.
  Command(1, {0});
  EXPECT_TRUE(Eventually([&] { return CellColour(0) == OnAirColour(0); }));
  EXPECT_EQ(CellColour(1), PressColour(1));
  Command(0x80, {3});
  EXPECT_TRUE(Eventually([&] { return CellColour(3) == kEmColour[1]; }));
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[3].bKind[0], 1);
}

// The main road end to end: a click on zones and a source puts the zone command on the
// simulator's line; a fire input of the simulator switches the system power on, marks the fire
// zones on the screen, and its end gives the power back its saved state (off).
TEST_F(OperationZorn, AClickPutsTheZoneCommandOnTheLineAndAFireInputSwitchesThePower) {
  for (int i = 0; i < 4; ++i) Zone(i, 2, i, i, i);
  g_SystemConfig.m_Monitoring.bUse[0] = 0;
  g_SystemConfig.m_bScenarioUse = 0;
  g_GrolbalControl.m_nLastPD = 0;
  g_GrolbalControl.m_bZoneCmdReady = 1;
  g_GrolbalControl.m_nZoneCmdSeq = -1;
  for (auto& unit : g_SystemConfig.m_FireInputs)
    for (_fire_input& in : unit) in = _fire_input{};
  _fire_input& fire = g_SystemConfig.m_FireInputs[2][3];
  fire.byType = 0;
  fire.bZone[0] = fire.bZone[1] = 1;
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i)
      if (u != 2 || i != 3) g_SystemConfig.m_FireInputs[u][i].byType = 9;  // no sensor
  Screen();
  net_.m_hWndManager = screen_->m_hWnd;  // as the main view registers it

  ASSERT_NO_FATAL_FAILURE(StartLine());
  ZoneState(2, 0);

  ClickCell(2);
  ClickCell(3);
  screen_->m_wSourceMask = 0x0001;
  ui_->Click(Panel().m_hWnd, Panel().m_pOnAirBtn[0]->m_rcButton.CenterPoint());
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x05).empty(); }));
  const Bytes zone = OnLine(0x05).front();
  ASSERT_GE(zone.size(), 21u);
  EXPECT_EQ(zone[0], 0x00);                           // on
  EXPECT_EQ(zone[1 + 2 * 2] | zone[2 + 2 * 2] << 8, 0x000C);  // unit 2, outputs 2 and 3
  EXPECT_TRUE(Eventually([] { return g_GrolbalControl.m_bZoneCmdReady == 1; }));  // acknowledged

  ASSERT_EQ(sim_.Command("fire 2 3 on"), "ok");
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x38).empty(); }));
  EXPECT_EQ(OnLine(0x38).back(), Bytes{0x00});  // power on
  EXPECT_EQ(CellColour(0), kEmColour[0]);
  EXPECT_EQ(CellColour(1), kEmColour[0]);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].bKind[2], 1);

  const std::size_t before = OnLine(0x38).size();
  ASSERT_EQ(sim_.Command("fire 2 3 off"), "ok");
  ASSERT_TRUE(Eventually([&] { return OnLine(0x38).size() > before; }));
  EXPECT_EQ(OnLine(0x38).back(), Bytes{0x01});  // back to the saved state: off
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].bKind[2], 0);
  EXPECT_NE(CellColour(0), kEmColour[0]);
}

}  // namespace
