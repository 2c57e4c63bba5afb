// The configuration tables against the controller simulator on a pty (real clock), through the
// stand-in for the audio server: the tables sent at link-up, the keys the controller then
// reports, the second link-up, a changed table, and the scenario download with a lost frame.
#include <algorithm>
#include <map>

#include "console/link/tests/command_fixture.h"
#include "console/link/tests/zorn_fixture.h"

namespace klinktest {
namespace {

class ZornTablesTest : public ZornFixture<QueueTest> {
 protected:
  void SetUp() override {
    ZornFixture::SetUp();
    BuildModel();
  }

  // Three zones on Lumo units 0 and 1, a group, an EP MIC zone, a fire input, a remote
  // microphone, a preset, a normal macro and two scenarios.
  static void BuildModel() {
    auto& sc = g_SystemConfig;
    sc.m_nZoneCount = 3;
    PlaceZone(0, 0, 0, 0);
    PlaceZone(1, 0, 1, 1);
    PlaceZone(2, 1, 0, 2);
    sc.m_bLumoUsed[0] = sc.m_bLumoUsed[1] = 1;
    sc.m_Groups[0].arZones.Add(0);
    sc.m_Groups[0].arZones.Add(1);
    sc.m_EPMicGroup.bZone[2] = 1;
    sc.m_FireInputs[0][0].bZone[1] = 1;
    sc.m_RMRouting[0][0] = 6;
    sc.m_RMRouting[0][1] = 1;
    sc.m_bPresetUsed[0] = 1;
    sc.m_Presets[0].byOutput[0] = 30;
    sc.m_Presets[0].bZone[0] = 1;
    sc.m_NormalMacros[0].wSource = 1;
    sc.m_NormalMacros[0].bZone[0] = 1;
    for (int s : {0, 5}) {
      _scenario_info& scenario = sc.m_ScenarioTable[s];
      scenario.byStepCnt = s == 0 ? 20 : 2;
      for (int k = 0; k < scenario.byStepCnt; ++k) {
        scenario.Steps[k].wDuration = static_cast<WORD>(5 + k);
        scenario.Steps[k].byTrack = static_cast<BYTE>(k);
        scenario.Steps[k].bZone[k % 3] = 1;
      }
    }
  }

  // The 'W' word of a table frame, or -1.
  static int WordOf(const Bytes& f) {
    const int cmd = f[6], index = f[8];
    switch (cmd) {
      case 0x34: return 0;
      case 0x03: return 1 + index;
      case 0x10: return 33 + index;
      case 0x14: return 43 + index;
      case 0x31: return 48;
      case 0x30: return 49;
      case 0x37: return 50;
      case 0x3B: return 52;
      case 0x3C: return 53 + index;
      case 0x3E: return 65;
      case 0x3F: return 66;
      default: return -1;
    }
  }
  static WORD FrameKey(const Bytes& f) { return static_cast<WORD>(f[f.size() - 4] | (f[f.size() - 3] << 8)); }
  // Commands (with the index of the indexed ones) of the frames written from `from` on.
  std::vector<std::pair<int, int>> Written(std::size_t from) {
    std::vector<std::pair<int, int>> out;
    const std::vector<Bytes> frames = server_.Frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
      const int cmd = frames[i][6];
      const bool indexed = cmd == 0x03 || cmd == 0x10 || cmd == 0x14 || cmd == 0x24 || cmd == 0x3C || cmd == 0x73;
      out.emplace_back(cmd, indexed ? frames[i][8] : -1);
    }
    return out;
  }
  bool Quiet() { return net_->m_pQueue->GetCount() == 0; }
};

TEST_F(ZornTablesTest, TablesAtLinkUpTheKeysComeBackAndOnlyEmptyTablesGoAgain) {
  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "300"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  ASSERT_EQ(net_->Connect(), 1);
  auto& gc = g_GrolbalControl;
  // The emergency router screen asked for every scenario to be downloaded.
  gc.m_bSendTable[11] = 1;
  gc.m_bScenarioKeysDiffer = 1;

  // Link-up, as the main view answers it.
  ASSERT_TRUE(Eventually([&] { return Has(view_, WM_NET_LINK_STATE, 1); }, 5000));
  net_->RequestControllerState();
  ASSERT_TRUE(Eventually([&] { return gc.m_bScenarioSendDone == 1 && gc.m_bPresetReady == 1 && Quiet(); }, 20000));
  const std::vector<Bytes> first = server_.Frames();

  // Every table whose key differed went, each once; the fire sensor unit without zones (1) did
  // not. Both halves of scenario 0 and the first half of scenario 5 went.
  std::map<int, int> tables;
  for (const Bytes& f : first)
    if (WordOf(f) >= 0) ++tables[WordOf(f)];
  for (int word : {0, 33, 43, 48, 49, 50, 52, 53, 54, 64, 65, 66}) EXPECT_EQ(tables[word], 1) << word;
  for (int row = 0; row < 32; ++row) EXPECT_EQ(tables[1 + row], 1) << row;
  EXPECT_EQ(tables.count(34), 0u);
  std::vector<std::pair<int, int>> scenarios;
  for (const Bytes& f : first)
    if (f[6] == 0x24) scenarios.emplace_back(f[8], f[9]);
  EXPECT_EQ(scenarios, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {5, 0}}));

  // The controller reports the keys the tables came with, and the scenario keys the console
  // computes.
  std::map<int, WORD> sentKeys;
  for (const Bytes& f : first)
    if (WordOf(f) >= 0) sentKeys[WordOf(f)] = FrameKey(f);
  net_->SendTableKeyRequest();
  net_->SendScenarioKeyRequest();
  net_->ComputeScenarioKeys();
  EXPECT_TRUE(Eventually(
      [&] {
        for (auto [word, key] : sentKeys)
          if (net_->m_wCtrlTableKey[word] != key) return false;
        for (int w = 0; w < 322; ++w)
          if (net_->m_wScenarioKey[w] != net_->m_wScenarioKeyCalc[w]) return false;
        return true;
      },
      5000));
  EXPECT_NE(net_->m_wScenarioKey[0], 0xFFFF);
  EXPECT_EQ(net_->m_wScenarioKey[11], 0xFFFF);

  // A second link-up: only the tables whose key is 0 go again (the 31 empty groups, TIMER and
  // CIVIL), and no scenario.
  ASSERT_TRUE(Eventually([&] { return Quiet(); }, 5000));
  PumpFor(300);
  std::size_t mark = server_.Frames().size();
  net_->RequestControllerState();
  std::vector<std::pair<int, int>> want = {{0x72, -1}, {0x71, -1}, {0x73, 0}, {0x73, 1}, {0x77, -1}, {0x76, -1}};
  for (int row = 1; row < 32; ++row) want.emplace_back(0x03, row);
  want.insert(want.end(), {{0x31, -1}, {0x37, -1}});
  EXPECT_TRUE(Eventually([&] { return Written(mark).size() >= want.size() && Quiet(); }, 10000));
  PumpFor(500);
  EXPECT_EQ(Written(mark), want);

  // A changed table goes again.
  mark = server_.Frames().size();
  g_SystemConfig.m_EPMicGroup.bZone[0] = 1;
  gc.m_bSendTable[6] = 1;
  net_->SendTableKeyRequest();
  EXPECT_TRUE(Eventually([&] { return Written(mark).size() >= 2 && Quiet(); }, 5000));
  PumpFor(300);
  EXPECT_EQ(Written(mark), (std::vector<std::pair<int, int>>{{0x71, -1}, {0x30, -1}}));
}

TEST_F(ZornTablesTest, AScenarioDownloadWhoseFrameIsLostResumesAtTheNextScenarioKeys) {
  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "300"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  ASSERT_EQ(net_->Connect(), 1);
  auto& gc = g_GrolbalControl;
  ASSERT_TRUE(Eventually([&] { return Has(view_, WM_NET_LINK_STATE, 1); }, 5000));

  // Scenario 5 changed; its frame is lost on the way, so no acknowledgement comes.
  net_->m_bScenarioChanged[5] = 1;
  gc.m_bScenarioSendDone = 0;
  gc.m_bSendTable[11] = 1;
  server_.dropNext = 0x24;
  net_->SendScenarioKeyRequest();
  ASSERT_TRUE(Eventually([&] { return server_.dropNext == -1; }, 5000));
  PumpFor(1000);
  EXPECT_EQ(gc.m_bScenarioSendDone, 0);
  EXPECT_EQ(gc.m_bSendTable[11], 1);

  // The next scenario keys start the walk again from scenario 0: the half goes again and the
  // download completes.
  const std::size_t mark = server_.Frames().size();
  net_->SendScenarioKeyRequest();
  ASSERT_TRUE(Eventually([&] { return gc.m_bScenarioSendDone == 1; }, 5000));
  EXPECT_EQ(Written(mark), (std::vector<std::pair<int, int>>{{0x76, -1}, {0x24, 5}}));
  EXPECT_EQ(gc.m_bSendTable[11], 0);
  net_->ComputeScenarioKeys();
  net_->SendScenarioKeyRequest();
  EXPECT_TRUE(Eventually([&] { return net_->m_wScenarioKey[10] == net_->m_wScenarioKeyCalc[10]; }, 5000));
  EXPECT_NE(net_->m_wScenarioKey[10], 0xFFFF);
}

}  // namespace
}  // namespace klinktest
