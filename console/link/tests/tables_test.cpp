// The configuration tables byte by byte with their keys, the link-up requests, the table
// synchronisation on the table keys and its skip rule, the scenario download and the
// acknowledgement step.
#include <atomic>
#include <thread>

#include "console/link/tests/command_fixture.h"

namespace klinktest {
namespace {

TEST(TableKey, CheckValuesOfBothStarts) {
  const Bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(klink::TableKey(digits.data(), digits.size()), 0x31C3);
  EXPECT_EQ(klink::TableKey(digits.data(), digits.size(), 0xFFFF), 0x29B1);
  EXPECT_EQ(klink::TableKey(digits.data(), 0, 0xFFFF), 0xFFFF);
  const Bytes zeros(20, 0);
  EXPECT_EQ(klink::TableKey(zeros.data(), zeros.size()), 0x0000);  // an empty table's key
  EXPECT_EQ(KeyOf(digits), 0x31C3);                                  // the tests' own key agrees
  EXPECT_EQ(KeyOf(digits, 0xFFFF), 0x29B1);
}

// A small installation: four zones in use and one record past the zone count.
class TableTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    auto& sc = g_SystemConfig;
    sc.m_nZoneCount = 4;
    PlaceZone(0, 0, 0, 0);
    PlaceZone(1, 0, 5, 1);
    PlaceZone(2, 2, 15, 7);
    PlaceZone(3, 9, 3, 3);
    PlaceZone(5, 1, 1, 2);  // past the zone count
  }

  // Queues one table with the controller's keys all 0 and returns the frame.
  Bytes One(const std::function<int()>& send) {
    net_->m_nFrameSeq = 0x10;
    EXPECT_EQ(send(), 1);
    std::vector<Bytes> sent = Sent();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? Bytes{} : sent[0];
  }
  // Answers 'W' with these keys (word, key); the others 0.
  void TableKeys(const std::vector<std::pair<int, WORD>>& keys) {
    std::vector<WORD> w(67, 0);
    for (auto [word, key] : keys) w[static_cast<std::size_t>(word)] = key;
    Bytes p;
    for (WORD k : w) Le16(p, k);
    Feed(Answer('W', p));
  }
  void ScenarioKeys(const std::vector<std::pair<int, WORD>>& keys) {
    std::vector<WORD> w(322, 0xFFFF);
    for (auto [word, key] : keys) w[static_cast<std::size_t>(word)] = key;
    Bytes p;
    for (WORD k : w) Le16(p, k);
    Feed(Answer('j', p));
  }
  // One scenario step record.
  static Bytes Step(WORD duration, BYTE track, const Bytes& masks) {
    Bytes b;
    Le16(b, duration);
    b.push_back(track);
    b.push_back(0);
    return Cat(b, masks);
  }
  static Bytes NoStep() { return Cat({0xFF, 0xFF, 0xFF, 0xFF}, Bytes(20, 0)); }
  static void SetScenario(int s, int count) {
    _scenario_info& sc = g_SystemConfig.m_ScenarioTable[s];
    sc.byStepCnt = static_cast<BYTE>(count);
    for (int k = 0; k < 32; ++k) {
      sc.Steps[k].wDuration = static_cast<WORD>(10 + k);
      sc.Steps[k].byTrack = static_cast<BYTE>(k);
      sc.Steps[k].bZone[k % 4] = 1;
    }
  }
};

TEST_F(TableTest, GoldenBytesOfEveryTable) {
  auto& sc = g_SystemConfig;
  // Zone map: the output channel of each placed zone at unit x 16 + output, 0xFF elsewhere.
  Bytes map(160, 0xFF);
  map[0] = 0x00;
  map[5] = 0x01;
  map[47] = 0x07;
  map[147] = 0x03;
  EXPECT_EQ(One([&] { return net_->SendSysMapTable(); }), Write(0x34, 0x10, Keyed(map, KeyOf(map)), Len::LowFirst));

  // Group 3: its zones in list order, up to the first index that is no zone in use.
  for (int z : {2, 0, 7, 1}) sc.m_Groups[2].arZones.Add(z);
  const Bytes group = Masks({{0, 0x0001}, {2, 0x8000}});
  EXPECT_EQ(One([&] { return net_->SendGroupTable(2); }), Write(0x03, 0x10, Cat({2}, Keyed(group, KeyOf(group)))));

  // Fire sensor macros of unit 2: 16 inputs of 20 mask bytes; zones past the count are left out.
  sc.m_FireInputs[2][0].bZone[1] = 1;
  sc.m_FireInputs[2][15].bZone[2] = 1;
  sc.m_FireInputs[2][15].bZone[5] = 1;
  Bytes fire;
  for (int i = 0; i < 16; ++i)
    fire = Cat(fire, i == 0 ? Masks({{0, 0x0020}}) : i == 15 ? Masks({{2, 0x8000}}) : Masks());
  EXPECT_EQ(One([&] { return net_->SendFireSensorMacroTable(2); }),
            Write(0x10, 0x10, Cat({2}, Keyed(fire, KeyOf(fire))), Len::LowFirst));

  // Remote microphone 2's macros: the masks of its routing block, then 1 for background music off.
  BYTE* block = sc.m_RMRouting[1];
  block[0] = 6;
  block[1] = 1;
  block[2 + 0] = 0;  // macro 0, unit 0: mask 0x0021
  block[2 + 1] = 0x21;
  block[2 + 2] = 0x00;
  const int last = 2 + 3 * (10 * 47 + 9);  // macro 47, unit 9: mask 0x8000
  block[last] = 9;
  block[last + 1] = 0x00;
  block[last + 2] = 0x80;
  Bytes rm;
  for (int m = 0; m < 48; ++m) rm = Cat(rm, m == 0 ? Masks({{0, 0x0021}}) : m == 47 ? Masks({{9, 0x8000}}) : Masks());
  rm.push_back(1);
  EXPECT_EQ(One([&] { return net_->SendRmMacroTable(1); }),
            Write(0x14, 0x10, Cat({1}, Keyed(rm, KeyOf(rm))), Len::LowFirst));

  // A scenario of two steps: half 0 carries them and 14 empty records (key from 0xFFFF), half 1
  // only empty records with the key 0xFFFF.
  _scenario_info& scenario = sc.m_ScenarioTable[3];
  scenario.byStepCnt = 2;
  scenario.Steps[0] = {0x0102, 5, {}};
  scenario.Steps[0].bZone[0] = 1;
  scenario.Steps[1] = {30, 1, {}};
  scenario.Steps[1].bZone[2] = 1;
  scenario.Steps[1].bZone[5] = 1;  // every flagged zone record counts
  Bytes half0 = Cat(Step(0x0102, 5, Masks({{0, 0x0001}})), Step(30, 1, Masks({{2, 0x8000}, {1, 0x0002}})));
  for (int k = 2; k < 16; ++k) half0 = Cat(half0, NoStep());
  Bytes half1;
  for (int k = 0; k < 16; ++k) half1 = Cat(half1, NoStep());
  ScenarioKeys({{7, 0x0000}});  // the controller holds something else for half 1
  net_->m_nFrameSeq = 0x10;
  EXPECT_EQ(net_->SendEmRouterTable(3, 0), 0x10);
  EXPECT_EQ(net_->SendEmRouterTable(3, 1), 0x11);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x24, 0x10, Cat({3, 0}, Keyed(half0, KeyOf(half0, 0xFFFF))), Len::LowFirst),
                                        Write(0x24, 0x11, Cat({3, 1}, Keyed(half1, 0xFFFF)), Len::LowFirst)}));

  // EP MIC, TIMER and CIVIL: the masks of their zones in use.
  sc.m_EPMicGroup.bZone[0] = sc.m_EPMicGroup.bZone[1] = sc.m_EPMicGroup.bZone[5] = 1;
  sc.m_TimerGroup.bZone[3] = 1;
  const Bytes ep = Masks({{0, 0x0021}}), timer = Masks({{9, 0x0008}}), civil = Masks();
  EXPECT_EQ(One([&] { return net_->SendEpMicTable(); }), Write(0x30, 0x10, Keyed(ep, KeyOf(ep))));
  EXPECT_EQ(One([&] { return net_->SendPwTimerTable(); }), Write(0x31, 0x10, Keyed(timer, KeyOf(timer))));
  EXPECT_EQ(One([&] { return net_->SendCivilTable(); }), Write(0x37, 0x10, Keyed(civil, 0x0000)));

  // System configuration: sources of type 8 among 0..7, scenarios not in use, schedule, no
  // source on port 4, remote microphones present.
  sc.m_Sources[0].nType = 8;
  sc.m_Sources[3].nType = 8;
  sc.m_Sources[8].nType = 8;  // only sources 0..7 count
  sc.m_bScheduleEnable = 1;
  sc.m_bRMUse[0] = sc.m_bRMUse[2] = 1;
  Bytes sys = {0x09, 1, 1, 1, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(One([&] { return net_->SendSysConfigTable(); }), Write(0x3B, 0x10, Keyed(sys, KeyOf(sys))));
  sc.m_Sources[9].nPort = 4;
  sc.m_bScenarioUse = 1;
  sys[1] = 0;
  sys[3] = 0;
  EXPECT_EQ(One([&] { return net_->SendSysConfigTable(); }), Write(0x3B, 0x10, Keyed(sys, KeyOf(sys))));

  // Preset 5: input codes by channel, output codes, mixing, EQ, the masks of every flagged zone;
  // not in use: 16 x 0xFF for the inputs and the key 0xFFFF.
  _preset_info& preset = sc.m_Presets[4];
  Bytes levels;
  for (int c = 0; c < 16; ++c) levels.push_back(preset.byInput[c] = static_cast<BYTE>(c));
  for (int o = 0; o < 8; ++o) levels.push_back(preset.byOutput[o] = static_cast<BYTE>(100 + o));
  for (int o = 0; o < 8; ++o)
    for (int c = 0; c < 16; ++c) levels.push_back(preset.byMixing[o][c] = static_cast<BYTE>(o * 16 + c));
  for (int o = 0; o < 8; ++o)
    for (int b = 0; b < 7; ++b) levels.push_back(preset.byEq[o][b] = static_cast<BYTE>(b + 10));
  preset.bZone[3] = preset.bZone[5] = 1;
  const Bytes used = Cat(levels, Masks({{9, 0x0008}, {1, 0x0002}}));
  Bytes unused = used;
  std::fill(unused.begin(), unused.begin() + 16, 0xFF);
  const Bytes presetFrame = One([&] { return net_->SendPresetTable(4, FALSE); });
  EXPECT_EQ(presetFrame, Write(0x3C, 0x10, Cat({4}, Keyed(used, KeyOf(used))), Len::LowFirst));
  EXPECT_EQ(presetFrame[6], 0xF1);
  EXPECT_EQ(presetFrame[7], 0x00);
  EXPECT_EQ(One([&] { return net_->SendPresetTable(4, TRUE); }),
            Write(0x3C, 0x10, Cat({4}, Keyed(unused, 0xFFFF)), Len::LowFirst));

  // Fire functions: one byte per input by its type.
  sc.m_FireInputs[0][1].byType = 1;
  sc.m_FireInputs[0][1].nNum = 3;
  sc.m_FireInputs[1][2].byType = 2;
  sc.m_FireInputs[9][15].byType = 3;
  sc.m_FireInputs[9][15].nNum = 0x105;
  sc.m_FireInputs[9][14].byType = 7;
  Bytes functions(160, 0xFF);
  functions[1] = 0x83;
  functions[18] = 0x40;
  functions[159] = 0x05;
  EXPECT_EQ(One([&] { return net_->SendFireFunctionTable(); }), Write(0x3E, 0x10, Keyed(functions, KeyOf(functions))));

  // Normal macros: per macro its channel mask (sources shifted by 6) and the masks of its zones.
  sc.m_NormalMacros[0].wSource = 0x0005;
  sc.m_NormalMacros[0].bZone[0] = 1;
  sc.m_NormalMacros[15].wSource = 0x0400;  // shifted out
  sc.m_NormalMacros[15].bZone[5] = 1;
  Bytes macros;
  for (int m = 0; m < 16; ++m) {
    if (m == 0)
      macros = Cat(macros, Cat({0x40, 0x01}, Masks({{0, 0x0001}})));
    else if (m == 15)
      macros = Cat(macros, Cat({0x00, 0x00}, Masks({{1, 0x0002}})));
    else
      macros = Cat(macros, Cat({0x00, 0x00}, Masks()));
  }
  EXPECT_EQ(One([&] { return net_->SendNormalMacroTable(); }),
            Write(0x3F, 0x10, Keyed(macros, KeyOf(macros)), Len::LowFirst));

  // Rows, units, presets and scenarios outside their tables send nothing.
  EXPECT_EQ(net_->SendGroupTable(32), 0);
  EXPECT_EQ(net_->SendGroupTable(-1), 0);
  EXPECT_EQ(net_->SendFireSensorMacroTable(10), 0);
  EXPECT_EQ(net_->SendRmMacroTable(4), 0);
  EXPECT_EQ(net_->SendPresetTable(12, FALSE), 0);
  EXPECT_EQ(net_->SendEmRouterTable(161, 0), -1);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(TableTest, ScenarioKeysOfBothHalves) {
  SetScenario(1, 20);  // both halves
  SetScenario(3, 3);   // half 0 only
  SetScenario(4, 40);  // more steps than a scenario has: 32 records all the same
  net_->ComputeScenarioKeys();
  auto half = [](int from, int count) {
    Bytes b;
    for (int k = from; k < from + 16; ++k)
      b = Cat(b, k < count ? Step(static_cast<WORD>(10 + k), static_cast<BYTE>(k),
                                  k % 4 == 0   ? Masks({{0, 0x0001}})
                                  : k % 4 == 1 ? Masks({{0, 0x0020}})
                                  : k % 4 == 2 ? Masks({{2, 0x8000}})
                                               : Masks({{9, 0x0008}}))
                           : NoStep());
    return b;
  };
  EXPECT_EQ(net_->m_wScenarioKeyCalc[0], 0xFFFF);
  EXPECT_EQ(net_->m_wScenarioKeyCalc[1], 0xFFFF);
  EXPECT_EQ(net_->m_wScenarioKeyCalc[2], KeyOf(half(0, 20), 0xFFFF));
  EXPECT_EQ(net_->m_wScenarioKeyCalc[3], KeyOf(half(16, 20), 0xFFFF));
  EXPECT_EQ(net_->m_wScenarioKeyCalc[6], KeyOf(half(0, 3), 0xFFFF));
  EXPECT_EQ(net_->m_wScenarioKeyCalc[7], 0xFFFF);
  EXPECT_EQ(net_->m_wScenarioKeyCalc[9], KeyOf(half(16, 40), 0xFFFF));
  EXPECT_EQ(net_->m_wScenarioKeyCalc[321], 0xFFFF);
}

TEST_F(TableTest, LinkUpAsksInOrderAndArmsTheTables) {
  g_SystemConfig.m_bLumoUsed[1] = g_SystemConfig.m_bLumoUsed[4] = 1;
  net_->RequestControllerState();
  EXPECT_EQ(SentCommands(), (std::vector<std::pair<int, int>>{{0x72, -1}, {0x71, -1}, {0x73, 1}, {0x73, 4}, {0x77, -1},
                                                              {0x76, -1}}));
  for (int entry = 0; entry < 14; ++entry)
    EXPECT_EQ(g_GrolbalControl.m_bSendTable[entry], entry == 4 || entry == 8 || entry == 11 ? 0 : 1) << entry;
}

TEST_F(TableTest, SynchronisationSendsWhatDiffersInItsOrder) {
  auto& sc = g_SystemConfig;
  sc.m_Groups[0].arZones.Add(0);
  sc.m_FireInputs[2][0].bZone[1] = 1;
  sc.m_EPMicGroup.bZone[2] = 1;
  sc.m_RMRouting[0][0] = 6;
  sc.m_RMRouting[0][1] = 1;  // background music off: a key other than 0
  sc.m_RMRouting[2][0] = 6;  // all zeros: key 0
  sc.m_bPresetUsed[4] = 1;
  sc.m_Presets[4].byOutput[0] = 30;
  for (int entry : {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13}) g_GrolbalControl.m_bSendTable[entry] = 1;

  // The controller holds nothing: every table goes, but a fire sensor unit whose inputs reach no
  // zone (units 0, 1 and 9 here; unit 1 only by the record past the count).
  TableKeys({});
  std::vector<Bytes> first = Sent();
  std::vector<std::pair<int, int>> order;
  for (const Bytes& d : first) {
    const int cmd = d[14];
    order.emplace_back(cmd, cmd == 0x03 || cmd == 0x10 || cmd == 0x14 || cmd == 0x3C ? d[16] : -1);
  }
  std::vector<std::pair<int, int>> want = {{0x34, -1}};
  for (int row = 0; row < 32; ++row) want.emplace_back(0x03, row);
  want.insert(want.end(), {{0x14, 0}, {0x14, 2}, {0x30, -1}, {0x31, -1}, {0x10, 2}, {0x3E, -1}, {0x37, -1}, {0x3B, -1}});
  for (int p = 0; p < 12; ++p) want.emplace_back(0x3C, p);
  want.emplace_back(0x3F, -1);
  EXPECT_EQ(order, want);
  for (int entry = 0; entry < 14; ++entry) EXPECT_EQ(g_GrolbalControl.m_bSendTable[entry], 0) << entry;
  // The preset tables wait for their acknowledgement like a preset run.
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, first[first.size() - 2][15]);

  // The controller now holds every table with the key it came with: only the tables whose key
  // is 0 go again (the empty groups, the empty macros of remote microphone 3, TIMER, CIVIL and
  // the normal macros); a fire sensor unit with key 0 does not.
  std::vector<std::pair<int, WORD>> keys;
  for (const Bytes& d : first) {
    const int cmd = d[14], index = d[16];
    const int word = cmd == 0x34 ? 0 : cmd == 0x03 ? 1 + index : cmd == 0x14 ? 43 + index : cmd == 0x30 ? 49
                   : cmd == 0x31 ? 48 : cmd == 0x10 ? 33 + index : cmd == 0x3E ? 65 : cmd == 0x37 ? 50
                   : cmd == 0x3B ? 52 : cmd == 0x3C ? 53 + index : 66;
    keys.emplace_back(word, KeyInFrame(d));
  }
  for (int entry : {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13}) g_GrolbalControl.m_bSendTable[entry] = 1;
  LogMark mark = Mark();
  TableKeys(keys);
  want.clear();
  for (int row = 1; row < 32; ++row) want.emplace_back(0x03, row);
  want.insert(want.end(), {{0x14, 2}, {0x31, -1}, {0x37, -1}, {0x3F, -1}});
  EXPECT_EQ(SentCommands(), want);
  const std::vector<CString> log = DebugSince(mark);
  CString same;
  same.Format(L"Group 1 Table Key is same! %x", keys[1].second);
  EXPECT_NE(std::find(log.begin(), log.end(), same), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), CString(L"Fire Sensor Macro  0 Table Key is Zero! 0")), log.end());

  // A changed table goes again; unflagged tables are not looked at.
  sc.m_EPMicGroup.bZone[0] = 1;
  sc.m_Groups[0].arZones.Add(1);
  g_GrolbalControl.m_bSendTable[6] = 1;
  TableKeys(keys);
  EXPECT_EQ(SentCommands(), (std::vector<std::pair<int, int>>{{0x30, -1}}));

  // The last zone of fire sensor unit 2 is removed: its key is now 0 while the controller still
  // holds the old routing, so the empty table goes.
  sc.m_FireInputs[2][0].bZone[1] = 0;
  g_GrolbalControl.m_bSendTable[2] = 1;
  TableKeys(keys);
  const std::vector<Bytes> emptied = Sent();
  ASSERT_EQ(emptied.size(), 1u);
  EXPECT_EQ(emptied[0], Write(0x10, emptied[0][15], Cat({2}, Keyed(Bytes(320, 0), 0x0000)), Len::LowFirst));
}

// The tables are built from the configuration, which the view's thread changes: table keys that
// the receiver takes are handed to that thread, and nothing goes before it runs.
TEST_F(TableTest, TableKeysTakenOnTheReceiverAreSynchronisedOnTheViewsThread) {
  g_SystemConfig.m_Groups[0].arZones.Add(0);
  g_GrolbalControl.m_bSendTable[1] = 1;
  std::vector<std::thread::id> ranOn;
  view_.onMessage = [&](UINT m) {
    if (m != WM_NET_TABLE_KEYS) return;
    EXPECT_EQ(g_GrolbalControl.m_bSendTable[1], 1);  // the receiver took nothing
    ranOn.push_back(std::this_thread::get_id());
    net_->SynchroniseTables();
  };
  const Bytes keys = Answer('W', Zeros(2 * 67));
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    net_->OnDatagram(keys.data(), static_cast<int>(keys.size()));
    done = true;
  });
  // This thread answers what the receiver sends to its windows meanwhile.
  while (!done) kui::PumpUntilIdle();
  receiver.join();
  kui::PumpUntilIdle();
  EXPECT_EQ(ranOn, (std::vector<std::thread::id>{std::this_thread::get_id()}));
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 32u);  // every group row: the controller holds none
  EXPECT_EQ(sent[0][14], 0x03);
}

TEST_F(TableTest, SkipRule) {
  g_SystemConfig.m_Groups[4].arZones.Add(2);
  g_SystemConfig.m_FireInputs[3][7].bZone[0] = 1;
  const Bytes groupMasks = Masks({{2, 0x8000}});
  const WORD group = KeyOf(groupMasks);
  Bytes fireMasks;
  for (int i = 0; i < 16; ++i) fireMasks = Cat(fireMasks, i == 7 ? Masks({{0, 0x0001}}) : Masks());
  const WORD fire = KeyOf(fireMasks);
  struct Case {
    const char* name;
    std::function<int()> send;
    int word;
    WORD ctrl;
    bool sent;
  } cases[] = {
      {"group, controller holds it", [&] { return net_->SendGroupTable(4); }, 5, group, false},
      {"group, another key", [&] { return net_->SendGroupTable(4); }, 5, 0x1234, true},
      {"group, controller key 0", [&] { return net_->SendGroupTable(4); }, 5, 0, true},
      {"empty group, controller key 0", [&] { return net_->SendGroupTable(5); }, 6, 0, true},
      {"fire sensor, controller holds it", [&] { return net_->SendFireSensorMacroTable(3); }, 36, fire, false},
      {"fire sensor, controller key 0", [&] { return net_->SendFireSensorMacroTable(3); }, 36, 0, true},
      {"empty fire sensor, controller key 0", [&] { return net_->SendFireSensorMacroTable(4); }, 37, 0, false},
      {"empty fire sensor, controller still routes", [&] { return net_->SendFireSensorMacroTable(4); }, 37, 0x4321,
       true},
      {"preset not in use, controller has 0xFFFF", [&] { return net_->SendPresetTable(0, TRUE); }, 53, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, WORD>> keys = {{c.word, c.ctrl}};
    TableKeys(keys);  // nothing flagged: the answer only stores the keys
    EXPECT_EQ(c.send(), c.sent ? 1 : 0) << c.name;
    EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u) << c.name;
  }

  // Scenario halves compare as they stand, 0xFFFF included.
  SetScenario(2, 4);
  net_->ComputeScenarioKeys();
  const WORD key = net_->m_wScenarioKeyCalc[4];
  ScenarioKeys({{4, key}});
  EXPECT_EQ(net_->SendEmRouterTable(2, 0), -1);
  EXPECT_EQ(net_->SendEmRouterTable(2, 1), -1);  // 0xFFFF both sides
  ScenarioKeys({{4, static_cast<WORD>(key + 1)}, {5, 0}});
  net_->m_nFrameSeq = 0x33;
  EXPECT_EQ(net_->SendEmRouterTable(2, 0), 0x33);
  EXPECT_EQ(net_->SendEmRouterTable(2, 1), 0x34);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(TableTest, ScenarioDownloadOneHalfPerAcknowledgement) {
  auto& gc = g_GrolbalControl;
  SetScenario(1, 20);  // two halves
  SetScenario(2, 40);  // too many steps: passed over
  SetScenario(3, 3);   // one half
  net_->ComputeScenarioKeys();
  const WORD half10 = net_->m_wScenarioKeyCalc[2];

  // Without a download the keys only go to the main view.
  ScenarioKeys({});
  EXPECT_EQ(view_.Take(), (std::vector<Got>{M(WM_NET_SCENARIO_KEYS)}));
  EXPECT_TRUE(Sent().empty());

  // The emergency router asks for a download of every scenario. The controller already holds the
  // first half of scenario 1: its second half goes at once.
  gc.m_bSendTable[11] = 1;
  gc.m_bScenarioKeysDiffer = 1;
  net_->m_nFrameSeq = 0x50;
  ScenarioKeys({{2, half10}});
  EXPECT_EQ(gc.m_bScenarioKeysDiffer, 0);
  EXPECT_TRUE(view_.Take().empty());
  EXPECT_EQ(SentCommands(), (std::vector<std::pair<int, int>>{{0x24, 1}}));
  EXPECT_EQ(gc.m_nScenarioSeq, 0x50);
  EXPECT_EQ(net_->m_bScenarioChanged[0], 0);
  EXPECT_EQ(net_->m_bScenarioChanged[1], 0);

  // Another frame's acknowledgement does not move the download; its own does: scenario 3,
  // first half.
  Feed(Answer(0x60, {}, 0x4F));
  EXPECT_TRUE(Sent().empty());
  Feed(Answer(0x60, {}, 0x50));
  std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].begin() + 14, sent[0].begin() + 18), (Bytes{0x24, 0x51, 3, 0}));
  EXPECT_EQ(gc.m_nScenarioSending, 3);
  EXPECT_EQ(net_->m_bScenarioChanged[2], 1);  // passed over, still marked

  // That frame is never acknowledged: the next scenario keys start the walk from scenario 0
  // again, and the same half goes again.
  ScenarioKeys({{2, half10}});
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].begin() + 14, sent[0].begin() + 18), (Bytes{0x24, 0x52, 3, 0}));
  EXPECT_EQ(gc.m_nScenarioSeq, 0x52);

  // Its acknowledgement: the second half of scenario 3 is the controller's 0xFFFF already, and
  // every later scenario has no steps: the download is done without another frame.
  Feed(Answer(0x60, {}, 0x52));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(gc.m_bSendTable[11], 0);
  EXPECT_EQ(gc.m_bScenarioSendDone, 1);
  EXPECT_EQ(gc.m_nScenarioSeq, -1);
  EXPECT_EQ(gc.m_nScenarioSending, -1);
  for (int s = 0; s < 161; ++s) EXPECT_EQ(net_->m_bScenarioChanged[s], s == 2 ? 1 : 0) << s;
  Feed(Answer(0x60, {}, 0x52));
  EXPECT_TRUE(Sent().empty());
}

// A save between the two halves of a scenario's download marks it again: after its second half
// the scenario goes again, whole, with what was saved.
TEST_F(TableTest, AScenarioSavedBetweenItsHalvesGoesAgain) {
  auto& gc = g_GrolbalControl;
  SetScenario(1, 20);
  net_->m_bScenarioChanged[1] = 1;
  gc.m_bSendTable[11] = 1;
  net_->m_nFrameSeq = 0x40;
  ScenarioKeys({});
  EXPECT_EQ(SentCommands(), (std::vector<std::pair<int, int>>{{0x24, 1}}));
  g_SystemConfig.m_ScenarioTable[1].Steps[0].wDuration = 777;  // the save
  net_->m_bScenarioChanged[1] = 1;
  Feed(Answer(0x60, {}, 0x40));  // the second half
  std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].begin() + 16, sent[0].begin() + 18), (Bytes{1, 1}));
  Feed(Answer(0x60, {}, 0x41));  // the first half again, with the saved step
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].begin() + 16, sent[0].begin() + 20), (Bytes{1, 0, 0x09, 0x03}));
  EXPECT_EQ(gc.m_bScenarioSendDone, 0);
}

TEST_F(TableTest, AcknowledgementOfTheLastRemoteMicrophoneTable) {
  auto& gc = g_GrolbalControl;
  g_SystemConfig.m_RMRouting[3][0] = 6;
  g_SystemConfig.m_RMRouting[3][1] = 1;
  gc.m_bRMTableDone = 0;
  net_->m_nFrameSeq = 0x70;
  ASSERT_EQ(net_->SendRmMacroTable(3), 1);
  EXPECT_EQ(net_->m_nRmMacroSeq[3], 0x70);
  Feed(Answer(0x60, {}, 0x6F));
  EXPECT_EQ(gc.m_bRMTableDone, 0);
  Feed(Answer(0x60, {}, 0x70));
  EXPECT_EQ(gc.m_bRMTableDone, 1);
  EXPECT_EQ(net_->m_nRmMacroSeq[3], -1);

  // Found equal, it is done at once.
  const WORD key = KeyInFrame(Sent()[0]);
  gc.m_bRMTableDone = 0;
  TableKeys({{46, key}});
  EXPECT_EQ(net_->SendRmMacroTable(3), 0);
  EXPECT_EQ(gc.m_bRMTableDone, 1);
}

// The confirmation follows the last microphone table sent: RM 2 alone present confirms on its
// frame's acknowledgement, RM 1 and RM 3 on RM 3's; with none to send it is confirmed at once.
TEST_F(TableTest, RemoteMicrophoneTablesAreConfirmedByTheLastOneSent) {
  auto& gc = g_GrolbalControl;
  auto& sc = g_SystemConfig;
  struct Case {
    std::vector<int> present;
    int confirmingFrame;  // index among the frames sent; -1: confirmed without a frame
  };
  for (const Case& c : {Case{{1}, 0}, Case{{0, 2}, 1}, Case{{}, -1}}) {
    SCOPED_TRACE(c.present.size());
    for (int rm = 0; rm < 4; ++rm) sc.m_RMRouting[rm][0] = 7;
    for (int rm : c.present) sc.m_RMRouting[rm][0] = 6;
    gc.m_bRMTableDone = 0;
    gc.m_bSendTable[3] = 1;
    net_->m_nFrameSeq = 0x20;
    TableKeys({});
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), c.present.size());
    EXPECT_EQ(gc.m_bRMTableDone, c.confirmingFrame < 0 ? 1 : 0);
    for (std::size_t i = 0; i < sent.size(); ++i) {
      Feed(Answer(0x60, {}, sent[i][15]));
      EXPECT_EQ(gc.m_bRMTableDone, static_cast<int>(i) >= c.confirmingFrame ? 1 : 0) << i;
    }
  }
}

}  // namespace
}  // namespace klinktest
