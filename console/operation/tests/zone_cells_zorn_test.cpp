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

}  // namespace
