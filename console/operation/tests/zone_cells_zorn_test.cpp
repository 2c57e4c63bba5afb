// The operation screen against the controller simulator on a pty, through the link's threads and
// a stand-in for the audio server, on the real clock: the zone states the simulator reports after
// the console's zone commands change the zone cells the window layer's surface shows.
#include <chrono>
#include <functional>
#include <thread>

#include "console/link/tests/audio_server_standin.h"
#include "console/operation/tests/operation_fixture.h"
#include "sim/controller/sim_process.h"

namespace {

using namespace optest;
using Clock = std::chrono::steady_clock;

class OperationZorn : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    ksys::SetClock(nullptr);  // the real programs' time
  }
  void TearDown() override {
    net_.StopThreads();
    server_.Stop();
    sim_.Stop();
    OperationTest::TearDown();
  }
  // Runs the thread's messages until the condition holds (real time, bounded).
  bool Eventually(const std::function<bool()>& done, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      kui::PumpUntilIdle();
      if (done()) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A zone command for the zones given (mode 0 on, 1 off, 0x80 taken by PCEM).
  void Command(BYTE mode, std::initializer_list<int> zones) {
    BYTE flags[MAX_ZONE] = {};
    for (int z : zones) flags[z] = 1;
    ASSERT_EQ(net_.SendZoneCommand(mode, CNetwork_Wnd::BuildZoneSelect(flags), 0x1), 1);
  }

  zornsim::SimProcess sim_;
  klinktest::AudioServerStandIn server_;
};

TEST_F(OperationZorn, ZoneStatesTheSimulatorReportsChangeTheZoneCells) {
  for (int i = 0; i < 4; ++i) Zone(i, 2, i, i, i);
  Screen();
  for (int o = 0; o < MAX_OUTPUT; ++o)
    for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = o < 2 && c == 6 ? 0 : LEVEL_CODE_OFF;
  for (int k = 0; k < 4; ++k) ASSERT_EQ(CellColour(k), kBackground) << k;  // nothing reported yet

  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "200"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  net_.m_strServerAddress = L"127.0.0.1";
  net_.CreateSocket();
  ASSERT_EQ(net_.Connect(), 1);
  ASSERT_TRUE(Eventually([] { return g_GrolbalControl.m_bLinkOK == 1; }));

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

  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "200"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  net_.m_strServerAddress = L"127.0.0.1";
  net_.CreateSocket();
  ASSERT_EQ(net_.Connect(), 1);
  ASSERT_TRUE(Eventually([] { return g_GrolbalControl.m_bLinkOK == 1; }));
  ZoneState(2, 0);

  // The frames on the line whose command is `code` (the payload from byte 8).
  auto onLine = [&](BYTE code) {
    std::vector<klinktest::Bytes> out;
    for (const auto& f : server_.Frames())
      if (f.size() > 9 && f[6] == code) out.push_back(f);
    return out;
  };
  ClickCell(2);
  ClickCell(3);
  screen_->m_wSourceMask = 0x0001;
  ui_->Click(Panel().m_hWnd, Panel().m_pOnAirBtn[0]->m_rcButton.CenterPoint());
  ASSERT_TRUE(Eventually([&] { return !onLine(0x05).empty(); }));
  const klinktest::Bytes zone = onLine(0x05).front();
  EXPECT_EQ(zone[8], 0x00);                            // on
  EXPECT_EQ(zone[9 + 2 * 2] | zone[10 + 2 * 2] << 8, 0x000C);  // unit 2, outputs 2 and 3
  EXPECT_TRUE(Eventually([] { return g_GrolbalControl.m_bZoneCmdReady == 1; }));  // acknowledged

  ASSERT_EQ(sim_.Command("fire 2 3 on"), "ok");
  ASSERT_TRUE(Eventually([&] { return !onLine(0x38).empty(); }));
  EXPECT_EQ(onLine(0x38).back()[8], 0x00);  // power on
  EXPECT_EQ(CellColour(0), kEmColour[0]);
  EXPECT_EQ(CellColour(1), kEmColour[0]);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].bKind[2], 1);

  const std::size_t before = onLine(0x38).size();
  ASSERT_EQ(sim_.Command("fire 2 3 off"), "ok");
  ASSERT_TRUE(Eventually([&] { return onLine(0x38).size() > before; }));
  EXPECT_EQ(onLine(0x38).back()[8], 0x01);  // back to the saved state: off
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].bKind[2], 0);
  EXPECT_NE(CellColour(0), kEmColour[0]);
}

}  // namespace
