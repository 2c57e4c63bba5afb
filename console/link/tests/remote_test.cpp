// Remote-client messages of the console: the pushes, the configuration download answers, the
// requests and the user records, with the bytes written from the message tables. The audio
// server's end is a UDP stand-in; the operation screen and the device page are recorders.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/link/tests/link_fixture.h"
#include "platform/profile/profile.h"

namespace klinktest {
namespace {

// A request as a remote client sends it: [1] slot, [7] 0x10, [8] opcode, [9] sequence,
// [10..11] data length, data from [12].
Bytes Req(BYTE opcode, int client, const Bytes& data) {
  Bytes d = {0x30, static_cast<BYTE>(client), 0, 0, 0, 0, 0, 0x10, opcode, 7,
             static_cast<BYTE>(data.size() >> 8), static_cast<BYTE>(data.size())};
  d.insert(d.end(), data.begin(), data.end());
  return d;
}
// A download request: 9 bytes.
Bytes Ask(BYTE opcode, int client) { return {0x30, static_cast<BYTE>(client), 0, 0, 0, 0, 0, 0, opcode}; }
// A push as the table gives it: [6..7], [8] opcode, [9] seq, [10..11], data.
Bytes Push(int f67, BYTE opcode, BYTE seq, int f1011, const Bytes& data) {
  Bytes d = {0x30, 0, 0, 0, 0, 0, static_cast<BYTE>(f67 >> 8), static_cast<BYTE>(f67), opcode, seq,
             static_cast<BYTE>(f1011 >> 8), static_cast<BYTE>(f1011)};
  d.insert(d.end(), data.begin(), data.end());
  return d;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Ten little-endian zone masks with the given zones set.
Bytes Masks(std::initializer_list<int> zones) {
  Bytes m(20, 0);
  for (int z : zones) m[2 * (z / 16) + (z % 16) / 8] |= static_cast<BYTE>(1 << (z % 8));
  return m;
}

class RemoteTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(server_.ok());
    net_->CreateSocket();
    const CString login = g_INIManager.GetFilePath(3);
    auto user = [&](int n, const wchar_t* id, int role, int source, int output) {
      CString section;
      section.Format(L"User %d", n);
      WritePrivateProfileStringW(section, L"id", id, login);
      WritePrivateProfileStringW(section, L"role", CString(std::to_wstring(role)), login);
      WritePrivateProfileStringW(section, L"source", CString(std::to_wstring(source)), login);
      WritePrivateProfileStringW(section, L"output", CString(std::to_wstring(output)), login);
    };
    WritePrivateProfileStringW(L"User Count", L"Total", L"4", login);
    user(1, L"Admin", 0, 0, 0);
    user(2, L"kim", 2, 2, 3);
    user(3, L"Lee", 1, 0, 0);
    user(4, L"guest", 3, 0, 0);
    g_GrolbalControl.m_bRemoteServer = 1;
    Clients({{1, L"Admin"}, {2, L"kim"}, {3, L"lee"}, {4, L"guest"}});
    net_->m_nRemoteSeq = 0x20;
  }
  void TearDown() override {
    g_SystemConfig.m_OnAirList.RemoveAll();
    g_SystemConfig.m_ConnectList.RemoveAll();
    LinkTest::TearDown();
  }
  // The audio server's client list and the on-air list as after a list reply.
  static void Clients(std::initializer_list<std::pair<int, const wchar_t*>> clients) {
    g_SystemConfig.m_ConnectList.RemoveAll();
    for (auto& [n, id] : clients) {
      _connect_info c{};
      c.nClient = n;
      wcsncpy(c.szUserID, id, 66);
      g_SystemConfig.m_ConnectList.Add(c);
    }
    g_SystemConfig.m_OnAirList.Copy(g_SystemConfig.m_ConnectList);
  }
  // Lets ms pass on the clock, running the timers due on the way (the frames of an answer that
  // go some time apart).
  void Elapse(int ms) {
    for (int t = 0; t < ms; t += 5) {
      clock_.Advance(5);
      kui::PumpUntilIdle();
    }
  }
  // The zone selections handed to the operation screen so far, each as its zones, oldest first.
  std::vector<std::vector<int>> Handed() {
    std::vector<std::vector<int>> out;
    CNetwork_Wnd::ZoneSelection flags{};
    while (net_->TakeRemoteSelection(flags)) {
      out.emplace_back();
      for (int z = 0; z < MAX_ZONE; ++z)
        if (flags[static_cast<std::size_t>(z)]) out.back().push_back(z);
    }
    return out;
  }
  FakeServer server_;
};

TEST_F(RemoteTest, PushesCarryTheirTableLayoutsThroughTheGate) {
  auto& sc = g_SystemConfig;
  for (int k = 0; k < 4; ++k) sc.m_Monitoring.bUse[k] = 1;
  sc.m_nZoneCount = 2;
  for (auto& z : sc.m_Zones) z = _zone_info{};
  sc.m_Zones[0].bEventShown[1] = 1;
  sc.m_Zones[0].bEventOn[9] = 1;
  sc.m_Zones[0].wSources = 0x0304;
  for (auto& o : sc.m_OutputChannels) {
    std::fill(std::begin(o.bKind), std::end(o.bKind), 0);
    o.bBrakServed = 0;
    o.wState = 0;
  }
  sc.m_OutputChannels[1].bKind[0] = 1;
  sc.m_OutputChannels[1].bKind[9] = 1;
  sc.m_OutputChannels[1].bBrakServed = 1;
  sc.m_OutputChannels[1].wState = 0x0A0B;
  for (auto& b : sc.m_BrakInfo) b.bActive = 0, b.wBrakSources = 0;
  sc.m_BrakInfo[0].bActive = 1;
  sc.m_BrakInfo[0].wBrakSources = 0x0102;
  const BYTE outs[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  BYTE ins[16];
  for (int i = 0; i < 16; ++i) ins[i] = static_cast<BYTE>(10 + i);
  const BYTE answer[] = {0xAA, 0xBB, 0xCC};

  Bytes outputs;
  for (int o = 0; o < 8; ++o) {
    Bytes r(13, 0);
    if (o == 1) r = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0x0A, 0x0B};
    outputs = Cat(outputs, r);
  }
  Bytes levels(ins, ins + 16);
  levels = Cat(levels, {0, 8, 0, 1, 2, 3, 4, 5, 6, 7});

  struct Case {
    std::function<void()> send;
    Bytes expected;  // with seq 0x20
  } cases[] = {
      {[&] { net_->SendPdStatusToClients(3, 0x01020304, 0x0A0B0C0D); },
       Push(13, 0x2A, 0x20, 8, {3, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A})},
      {[&] { net_->SendPbStatusToClients(2, 0x11223344, 0x5566, 0x77); },
       Push(12, 0x2B, 0x20, 7, {2, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77})},
      {[&] { net_->SendScStatusToClients(1, 1, 2, 3); }, Push(17, 0x2C, 0x20, 12, {1, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})},
      {[&] { net_->SendAfdStatusToClients(4, 0xA1A2A3A4, 5, 0x0102, 9); },
       Push(16, 0x2D, 0x20, 11, {4, 0xA4, 0xA3, 0xA2, 0xA1, 5, 0, 0, 0, 2, 1, 9})},
      {[&] { net_->SendUnitSwitchToClients(1, 2, 3, 4); }, Push(5, 0x2E, 0x20, 1, {1, 2, 3, 4, 0})},
      {[&] { net_->SendOutputStateToClients(); }, Push(108, 0x40, 0x20, 104, outputs)},
      {[&] { net_->SendZoneStateToClients(); }, Push(14, 0x41, 0x20, 2, {2, 0, 0, 2, 4, 3, 0, 0, 0, 0, 0, 0})},
      {[&] { net_->SendLevelChangeToClients(1, 5, 40); }, Push(5, 0x42, 0x20, 3, {1, 5, 40})},
      {[&] { net_->SendEqChangeToClients(2, 3, 4); }, Push(5, 0x43, 0x20, 3, {2, 3, 4})},
      {[&] { net_->SendSourceStateToClients(); }, Push(16, 0x44, 0x20, 12, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {[&] { net_->SendPresetStateToClients(TRUE, 7); }, Push(6, 0x45, 0x20, 2, {1, 7})},
      {[&] { net_->SendPresetStateToClients(FALSE, 255); }, Push(6, 0x45, 0x20, 2, {0, 255})},
      {[&] { net_->SendPowerStateToClients(1); }, Push(5, 0x46, 0x20, 1, {1})},
      {[&] { net_->SendLevelsToClients(outs, ins); }, Push(30, 0x47, 0x20, 16, levels)},
      {[&] { net_->SendSourceAnswerToClients(answer, 3, 5); }, Push(9, 0x48, 0x20, 5, {5, 3, 0xAA, 0xBB, 0xCC})},
      {[&] { net_->SendTunerTextToClients(2, 1, L"FM", L"Hi!"); },
       Push(20, 0x49, 0x20, 12, {2, 1, 0, 4, 'F', 0, 'M', 0, 0, 6, 'H', 0, 'i', 0, '!', 0})},
      {[&] { net_->SendPcPlayerStateToClients(300, 12, 1, L"ab"); },
       Push(15, 0x4A, 0x20, 11, {0x01, 0x2C, 0, 12, 1, 0, 2, 'a', 0, 'b', 0})},
      {[&] { net_->SendDeckKeyToClients(9); }, Push(5, 0x4B, 0x20, 1, {9})},
      {[&] { net_->SendLockToClients(); }, Push(5, 0x4C, 0x20, 1, {1})},
      {[&] { net_->SendSourceBitsToClients(0x1234); }, Push(6, 0x50, 0x20, 2, {0x12, 0x34})},
      {[&] { net_->SendGridSelectToClients(TRUE, 5); }, Push(6, 0x51, 0x20, 2, {1, 5})},
      {[&] { net_->SendSystemLockToClients(TRUE); }, Push(5, 0x12, 0x20, 2, {1})},
      // The session end has no count field: 10 bytes.
      {[&] { net_->SendConfigChangedToClients(); }, Bytes{0x30, 0, 0, 0, 0, 0, 0, 2, 0x13, 0x20}},
  };
  for (auto& c : cases) {
    net_->m_nRemoteSeq = 0x20;
    c.send();
    EXPECT_EQ(server_.Next(), c.expected) << "opcode " << std::hex << int(c.expected[8]);
    EXPECT_EQ(net_->m_nRemoteSeq, 0x21);
  }

  // The gate: no client on the on-air list, only the levels go; "Server" off, only the session end.
  Clients({});
  for (auto& c : cases) c.send();
  std::vector<Bytes> got = server_.Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][8], 0x47);
  Clients({{1, L"Admin"}});
  g_GrolbalControl.m_bRemoteServer = 0;
  for (auto& c : cases) c.send();
  got = server_.Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][8], 0x13);
  // The unit statuses need the kind in use and the clients ready.
  g_GrolbalControl.m_bRemoteServer = 1;
  sc.m_Monitoring.bUse[0] = 0;
  net_->SendPdStatusToClients(1, 0, 0);
  g_GrolbalControl.m_bMonitorToClients = 0;
  net_->SendScStatusToClients(1, 0, 0, 0);
  EXPECT_TRUE(server_.Drain().empty());
}

// While the link is down the monitor reports every unit as silent each turn: a unit's "no data"
// record goes to the clients once when the unit turns silent, again only after it answered in
// between or after a client finished its download.
TEST_F(RemoteTest, AUnitsNoDataRecordGoesOutWhenItsStateChanges) {
  auto& sc = g_SystemConfig;
  for (int k = 0; k < 4; ++k) sc.m_Monitoring.bUse[k] = 1;
  g_GrolbalControl.m_bMonitorToClients = 1;
  const DWORD all = 0xFFFFFFFF;
  struct Case {
    BYTE opcode;
    std::function<void(int)> silent, answer;
  } cases[] = {
      {0x2A, [&](int u) { net_->SendPdStatusToClients(u, all, all); },
       [&](int u) { net_->SendPdStatusToClients(u, 1, 2); }},
      {0x2B, [&](int u) { net_->SendPbStatusToClients(u, all, 0xFFFF, 0xFF); },
       [&](int u) { net_->SendPbStatusToClients(u, 1, 2, 3); }},
      {0x2C, [&](int u) { net_->SendScStatusToClients(u, all, all, all); },
       [&](int u) { net_->SendScStatusToClients(u, 1, 2, 3); }},
      {0x2D, [&](int u) { net_->SendAfdStatusToClients(u, all, all, 0xFFFF, 0xFF); },
       [&](int u) { net_->SendAfdStatusToClients(u, 1, 2, 3, 4); }},
  };
  // The opcode and unit of each push that went out.
  auto pushed = [&] {
    std::vector<std::pair<int, int>> out;
    for (const Bytes& d : server_.Drain(50))
      if (d.size() > 12 && d[8] >= 0x2A && d[8] <= 0x2D) out.emplace_back(d[8], d[12]);
    return out;
  };
  using Pushes = std::vector<std::pair<int, int>>;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.opcode));
    for (int turn = 0; turn < 3; ++turn) c.silent(4), c.silent(5);
    EXPECT_EQ(pushed(), (Pushes{{c.opcode, 4}, {c.opcode, 5}}));
    // Unit 4 answers, then falls silent again; every answer goes out.
    c.answer(4);
    c.answer(4);
    c.silent(4);
    c.silent(4);
    c.silent(5);
    EXPECT_EQ(pushed(), (Pushes{{c.opcode, 4}, {c.opcode, 4}, {c.opcode, 4}}));
  }
  // A client's finished download: the silent units are told once more.
  Feed(Ask('o', 3));
  Elapse(200);
  server_.Drain(100);
  for (const Case& c : cases) c.silent(5), c.silent(5);
  EXPECT_EQ(pushed(), (Pushes{{0x2A, 5}, {0x2B, 5}, {0x2C, 5}, {0x2D, 5}}));
}

TEST_F(RemoteTest, DownloadAnswersFollowTheTables) {
  auto& sc = g_SystemConfig;
  sc.m_nZoneCount = 45;
  for (int z = 0; z < MAX_ZONE; ++z) {
    sc.m_Zones[z] = _zone_info{};
    swprintf(sc.m_Zones[z].szName, 32, L"Z%d", z);
    for (int k = 0; k < 4; ++k) sc.m_ZoneAddr[z][k] = static_cast<BYTE>(z + k);
  }
  for (int g = 0; g < MAX_GROUP; ++g) {
    sc.m_Groups[g].szName[0] = 0;
    sc.m_GroupMasks[g] = _group_mask{};
  }
  wcscpy(sc.m_Groups[31].szName, L"Hall");
  sc.m_GroupMasks[0].wUse = 1;
  sc.m_GroupMasks[0].wZoneMask[0] = 0x8001;
  sc.m_Sources[1] = _source_info{};
  sc.m_Sources[1].bUse = 1;
  sc.m_Sources[1].nPort = 0x0203;
  sc.m_Sources[1].nType = 7;
  sc.m_Sources[1].byOrder[0] = 4;
  wcscpy(sc.m_Sources[1].szName, L"CD");
  WritePrivateProfileStringW(L"SOURCE", L"Macro1", L"5", g_INIManager.GetFilePath(1));
  sc.m_Presets[2] = _preset_info{};
  sc.m_Presets[2].wSource = 0x0102;
  sc.m_Presets[2].bZone[17] = 1;
  sc.m_Presets[2].byOutput[0] = 9;
  sc.m_Presets[2].byInput[15] = 8;
  sc.m_Presets[2].byEq[7][6] = 6;
  sc.m_Presets[2].wOutputSource[7] = 0x0A0B;
  wcscpy(sc.m_Presets[2].szName, L"Morning");
  sc.m_BrakInfo[1].nFirstOut = 2;
  sc.m_BrakInfo[1].nSecondOut = -1;
  wcscpy(sc.m_BrakInfo[1].szName, L"B");
  sc.m_bOutputMixing = 1;
  sc.m_bBGMUse[1] = 1;
  sc.m_bRMUse[3] = 1;
  net_->m_nOutputLevel[0] = 11;
  net_->m_nInputLevel[15] = 22;
  net_->m_nEqLevel[7][6] = 33;
  auto& gc = g_GrolbalControl;
  gc.m_nLastPD = 1;
  gc.m_bLocked = 0;
  sc.m_Monitoring = _monitoring_info{};
  sc.m_Monitoring.bUse[0] = 1;
  sc.m_Monitoring.nCount[0] = 5;
  sc.m_Monitoring.nCount[1] = 7;  // PB not in use: 0
  sc.m_Monitoring.nSCChannel[11] = 0x118;
  gc.m_nMonitorLamp[2] = 2;
  gc.m_byDeckState = 3;
  gc.m_CdpState[5][3] = 0x44;
  net_->m_PdNames[19][39] = 0x5A;
  net_->m_ScChannelNames[11][23][23] = 0x5B;
  net_->m_AfdChannelNames[19][8][39] = 0x5C;

  auto ask = [&](BYTE op) {
    Feed(Ask(op, 3));
    Elapse(300);
    return server_.Drain(100);
  };
  auto head = [](const Bytes& d, int f67, BYTE op) {
    return d.size() >= 9 && d[0] == 0x30 && d[1] == 3 && d[6] == (f67 >> 8) && d[7] == (f67 & 0xFF) && d[8] == op;
  };

  std::vector<Bytes> a = ask(0x60);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 651u);
  EXPECT_TRUE(head(a[0], 0x0282, 0x60));
  EXPECT_EQ(a[0][10], 45);
  EXPECT_EQ(Bytes(a[0].begin() + 11 + 4 * 159, a[0].begin() + 651), (Bytes{159, 160, 161, 162}));

  // 45 zones: 30, 15 and the end frame; 60 zones: 30, 30, an empty frame and the end frame.
  a = ask('a');
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].size(), 1960u);
  EXPECT_TRUE(head(a[0], 1950, 'a'));
  EXPECT_EQ(a[0][9], 30);
  EXPECT_EQ(a[1].size(), 985u);
  EXPECT_EQ(a[1][9], 15);
  EXPECT_EQ(Bytes(a[1].begin() + 10, a[1].begin() + 17), (Bytes{30, 'Z', 0, '3', 0, '0', 0}));
  EXPECT_EQ(a[2], (Bytes{0x30, 3, 0, 0, 0, 0, 0, 1, 'a', 0}));
  sc.m_nZoneCount = 60;
  a = ask('a');
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[2], (Bytes{0x30, 3, 0, 0, 0, 0, 0, 0, 'a', 0}));
  EXPECT_EQ(a[3].size(), 10u);

  a = ask('b');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 713u);
  EXPECT_TRUE(head(a[0], 0x02C0, 'b'));
  EXPECT_EQ(Bytes(a[0].begin() + 9, a[0].begin() + 13), (Bytes{1, 0, 1, 0x80}));

  a = ask('c');
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].size(), 1960u);
  EXPECT_EQ(a[1].size(), 140u);
  EXPECT_EQ(Bytes(a[1].begin() + 75, a[1].begin() + 84), (Bytes{31, 'H', 0, 'a', 0, 'l', 0, 'l', 0}));
  EXPECT_EQ(a[2].size(), 10u);

  // Source records field by field: permitted, Use, 0 0, Port, Type, Order1..8, Name.
  a = ask('d');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 977u);
  EXPECT_TRUE(head(a[0], 0x03C0, 'd'));
  EXPECT_EQ(Bytes(a[0].begin() + 9, a[0].begin() + 17), (Bytes{0, 5, 0, 0, 0, 0, 0, 0}));
  Bytes src1 = {1, 1, 0, 0, 3, 2, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 'C', 0, 'D', 0};
  EXPECT_EQ(Bytes(a[0].begin() + 77, a[0].begin() + 77 + 24), src1);

  a = ask('e');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 790u);
  EXPECT_EQ(a[0][9], 12);
  EXPECT_EQ(Bytes(a[0].begin() + 140, a[0].begin() + 145), (Bytes{2, 'M', 0, 'o', 0}));

  a = ask('f');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 1425u);
  EXPECT_TRUE(head(a[0], 0x0589, 'f'));
  const std::size_t p2 = 9 + 118 * 2;
  EXPECT_EQ(Bytes(a[0].begin() + p2, a[0].begin() + p2 + 6), (Bytes{2, 1, 0, 0, 2, 0}));
  EXPECT_EQ(a[0][p2 + 22], 9);
  EXPECT_EQ(a[0][p2 + 45], 8);
  EXPECT_EQ(a[0][p2 + 101], 6);
  EXPECT_EQ(Bytes(a[0].begin() + p2 + 116, a[0].begin() + p2 + 118), (Bytes{0x0B, 0x0A}));

  a = ask('g');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 297u);
  EXPECT_EQ(Bytes(a[0].begin() + 81, a[0].begin() + 91), (Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'B', 0}));

  a = ask('h');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], Cat({0x30, 3, 0, 0, 0, 0, 0, 0, 'h', 1}, Bytes(16, 0)));

  a = ask('i');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 89u);
  EXPECT_TRUE(head(a[0], 0x51, 'i'));
  EXPECT_EQ(a[0][9], 11);
  EXPECT_EQ(a[0][32], 22);
  EXPECT_EQ(a[0][33 + 8 * 6 + 7], 33);

  a = ask('k');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], (Bytes{0x30, 3, 0, 0, 0, 0, 0, 0x0B, 'k', 1, 0, 5, 0, 0, 0, 0, 0, 1, 0}));

  a = ask('l');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 34u);
  EXPECT_EQ(a[0][9], 3);
  EXPECT_EQ(a[0][33], 0x44);

  a = ask('m');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 89u);
  EXPECT_EQ(Bytes(a[0].begin() + 6, a[0].begin() + 18), (Bytes{0, 9, 'm', 0, 0, 1, 0, 0, 0, 0, 1, 0}));

  a = ask('S');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 811u);
  EXPECT_EQ(a[0][9], 0x03);
  EXPECT_EQ(a[0][10], 0x20);
  EXPECT_EQ(a[0][810], 0x5A);

  a = ask('U');
  ASSERT_EQ(a.size(), 6u);
  for (std::size_t f = 0; f < 6; ++f) {
    EXPECT_EQ(a[f].size(), 1162u);
    EXPECT_EQ(a[f][9], 2 * f);
  }
  EXPECT_EQ(a[5][1161], 0x5B);

  a = ask('V');
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[4].size(), 1450u);
  EXPECT_EQ(a[4][9], 16);
  EXPECT_EQ(a[4][1449], 0x5C);

  a = ask('_');
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].size(), 21u);
  EXPECT_EQ(a[0][20], 0x18);

  EXPECT_TRUE(ask('j').empty());

  // The end of the download: the answer, then the output and zone states to all, then the unit
  // status pushes are open.
  gc.m_bMonitorToClients = 0;
  a = ask('o');
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], (Bytes{0x30, 3, 0, 0, 0, 0, 0, 1, 'o'}));
  EXPECT_EQ(a[1][8], 0x40);
  EXPECT_EQ(a[1][1], 0);
  EXPECT_EQ(a[2][8], 0x41);
  EXPECT_EQ(a[2].size(), 6u * 60 + 12);
  EXPECT_EQ(gc.m_bMonitorToClients, 1);
  // Once the console's tuner has a state, a client's download end is followed by it too: the
  // download itself does not carry it.
  net_->KeepTunerText(7, 1, L"Jazz", L"87.5");
  a = ask('o');
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[3], Push(26, 'I', a[3][9], 18,
                       {7, 1, 0, 8, 'J', 0, 'a', 0, 'z', 0, 'z', 0, 0, 8, '8', 0, '7', 0, '.', 0, '5', 0}));
}

TEST_F(RemoteTest, RequestsBecomeMessagesToTheOperationScreen) {
  auto& sc = g_SystemConfig;
  for (auto& z : sc.m_Zones) z.bSelected = 0, z.nOut = 0;
  WORD pointed = 0;
  manager_.onMessage = [&](UINT m) {
    if (m == WM_NET_REMOTE_SOURCES || m == WM_NET_REMOTE_SOURCE_SELECT)
      pointed = *reinterpret_cast<const WORD*>(manager_.got.back().lp);
  };
  BYTE transport[5] = {};
  control_.onMessage = [&](UINT m) {
    if (m == WM_NET_REMOTE_TRANSPORT) std::memcpy(transport, reinterpret_cast<const BYTE*>(control_.got.back().wp), 5);
  };
  struct Case {
    Bytes request;
    std::vector<Got> expected;
  } cases[] = {
      {Req('.', 1, {0, 4, 1, 1}), {M(WM_NET_REMOTE_DEVICE_CMD, 0, 0x01010400)}},
      {{0x30, 1, 0, 0, 0, 0, 0, 0x10, 'N', 0, 3}, {M(WM_NET_REMOTE_PCPLAY, 3)}},
      {Req('s', 1, {1}), {M(WM_NET_REMOTE_POWER, 1)}},
      {Req('u', 1, {1, 7, 9}), {M(WM_NET_REMOTE_USER, 1, 1 << 16 | 7 << 8 | 9)}},
      {Req('w', 1, {3, 0, 40}), {M(WM_NET_REMOTE_INPUT_LEVEL, 3, 40)}},
      {Req('x', 1, {7, 0, 30}), {M(WM_NET_REMOTE_OUTPUT_LEVEL, 7, 30)}},
      {Req('y', 1, {2, 5, 20}), {M(WM_NET_REMOTE_EQ, 2 * 256 + 5, 20)}},
      {Req('z', 1, {0}), {M(WM_NET_REMOTE_Z, 0)}},
      {Req('R', 1, {11}), {M(WM_NET_PRESET_STATE, 11, CNetwork_Wnd::kPresetRunRequest)}},
      {Req('R', 1, {255}), {M(WM_NET_PRESET_STATE, 255, CNetwork_Wnd::kPresetRunRequest)}},
      {Req('p', 1, Cat(Cat({1, 1}, Masks({})), {0x34, 0x12})), {M(WM_NET_REMOTE_ZONES, 1, 0x12340003)}},
      {Req('v', 1, Cat({1}, Masks({5}))), {M(WM_NET_REMOTE_ZONE_MASK, 1)}},
      // Requests shorter than their opcode's fields, a preset out of range, unknown opcodes.
      {Req('p', 1, Bytes(23, 0)), {}},
      {Req('.', 1, {0, 4, 1}), {}},
      {Req('u', 1, {1, 7}), {}},
      {Req('R', 1, {}), {}},
      {Req('R', 1, {12}), {}},
      {Req('R', 1, {254}), {}},
      {Req('j', 1, {}), {}},
      {Req(0x82, 1, Bytes(8, 1)), {}},
      // A slot without a session, or whose ID names no account.
      {Req('s', 5, {1}), {}},
  };
  for (auto& c : cases) {
    Feed(c.request);
    EXPECT_EQ(manager_.Take(), c.expected) << "request " << std::hex << int(c.request[8]);
  }
  EXPECT_EQ(Handed(), (std::vector<std::vector<int>>{{5}}));  // the 'v' request's zones

  // 'p' with value byte 0 hands the selection of its masks to the screen with its message; with
  // 1 it hands none. 'r' hands its own. The link itself never touches the zones' selection.
  Feed(Req('p', 1, Cat(Cat({0, 0}, Masks({0, 17, 159})), {0, 0})));
  Feed(Req('p', 1, Cat(Cat({0, 1}, Masks({3})), {0, 0})));
  Feed(Req('r', 1, Cat({1, 0}, Masks({4}))));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_REMOTE_ZONES, 0, 0), M(WM_NET_REMOTE_ZONES, 0, 1),
                                               M(WM_NET_REMOTE_R, 1)}));
  EXPECT_EQ(Handed(), (std::vector<std::vector<int>>{{0, 17, 159}, {4}}));
  for (const auto& z : sc.m_Zones) EXPECT_EQ(z.bSelected, 0);

  // Pointers during the call: 'q' (the Brak selection in wParam), 't' (then the source bits to
  // all). The link itself leaves the Brak units' selection alone.
  Feed(Req('q', 1, {1, 0, 0x05, 0x12, 0x34}));
  EXPECT_EQ(pointed, 0x1234);
  ASSERT_FALSE(manager_.got.empty());
  EXPECT_EQ(manager_.got.front(), M(WM_NET_REMOTE_SOURCES, 0x0501, manager_.got.front().lp));
  for (const auto& brak : sc.m_BrakInfo) EXPECT_EQ(brak.nBrakSel, 0);
  server_.Drain();
  Feed(Req('t', 1, {0x00, 0x06}));
  EXPECT_EQ(pointed, 6);
  std::vector<Bytes> pushed = server_.Drain();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(Bytes(pushed[0].begin() + 8, pushed[0].end()), (Bytes{0x50, pushed[0][9], 0, 2, 0, 6}));

  // 0x81: the device command while its second byte is not 0.
  Feed(Req(0x81, 1, {0, 5, 1, 2, 3}));
  EXPECT_EQ(Bytes(transport, transport + 5), (Bytes{0, 5, 1, 2, 3}));
  control_.Take();
  Feed(Req(0x81, 1, {5, 0, 1, 2, 3}));
  EXPECT_TRUE(control_.Take().empty());
}

TEST_F(RemoteTest, RequestsKeepToTheRightsOfTheSessionsAccount) {
  auto& sc = g_SystemConfig;
  for (int z = 0; z < MAX_ZONE; ++z) sc.m_Zones[z].nOut = z % 8, sc.m_Zones[z].bSelected = 0;
  // Client 4 is a guest: only presets and unit switches.
  for (BYTE op : {'s', 'z', 'w', 'x', 'y', 'u'}) Feed(Req(op, 4, {1, 0, 10}));
  Feed(Req('v', 4, Cat({1}, Masks({0, 1, 2}))));
  Feed(Req(0x81, 4, {0, 5, 1, 2, 3}));
  EXPECT_TRUE(manager_.Take().empty());
  EXPECT_TRUE(control_.Take().empty());
  EXPECT_TRUE(Handed().empty());
  Feed(Req('R', 4, {3}));
  Feed(Req('.', 4, {0, 1, 1, 1}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_PRESET_STATE, 3, CNetwork_Wnd::kPresetRunRequest),
                                               M(WM_NET_REMOTE_DEVICE_CMD, 0, 0x01010100)}));

  // Client 2 is "kim", role 2 with output 3 and source 2: the zones of output 3 (index 2) only,
  // its own source, no faders or device keys.
  Feed(Req('v', 2, Cat({1}, Masks({1, 2, 10, 18}))));
  EXPECT_EQ(Handed(), (std::vector<std::vector<int>>{{2, 10, 18}}));
  for (BYTE op : {'w', 'x', 'y'}) Feed(Req(op, 2, {1, 0, 10}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_REMOTE_ZONE_MASK, 1)}));
  WORD pointed = 0;
  manager_.onMessage = [&](UINT m) {
    if (m == WM_NET_REMOTE_SOURCE_SELECT) pointed = *reinterpret_cast<const WORD*>(manager_.got.back().lp);
  };
  Feed(Req('t', 2, {0x00, 0x07}));
  EXPECT_EQ(pointed, 2);
  // The account is found whatever the letter case of the session's ID ("lee" for "Lee").
  Feed(Req('x', 3, {1, 0, 10}));
  EXPECT_EQ(manager_.Take().back(), M(WM_NET_REMOTE_OUTPUT_LEVEL, 1, 10));
}

TEST_F(RemoteTest, NewClientsGetTheirUserRecordOnce) {
  // "lee" logged in for account 3 "Lee": its record carries the ID it logged in with.
  g_SystemConfig.m_OnAirList.RemoveAll();
  CArray<_connect_info> list;
  auto add = [&](int n, const wchar_t* id) {
    _connect_info c{};
    c.nClient = n;
    wcsncpy(c.szUserID, id, 66);
    list.Add(c);
  };
  add(2, L"lee");
  add(5, L"Admin");
  g_SystemConfig.m_ConnectList.Copy(list);
  net_->OnConnectList();
  std::vector<Bytes> got = server_.Drain();
  ASSERT_EQ(got.size(), 1u);  // user 1 is not searched
  EXPECT_EQ(got[0], (Bytes{0x30, 2, 0, 0, 0, 0, 0, 16, 0x11, 0x20, 0, 12, 1, 0, 0, 3, 0, 6, 'l', 0, 'e', 0, 'e', 0}));
  EXPECT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 2);
  net_->OnConnectList();
  EXPECT_TRUE(server_.Drain().empty());
  EXPECT_EQ(net_->GetOnAirCount(), 2);
}

}  // namespace
}  // namespace klinktest


namespace klinktest {
namespace {

// A client's whole download, its requests taken on the receiver's thread while the screens'
// thread saves the zone count and names it holds: each answer is built on the view's thread,
// between two of its messages (never in the middle of the save), and
// the client gets the same frames, in the same order, as when that thread takes the requests
// itself. The client asks the next step once the whole answer came.
TEST_F(RemoteTest, ADownloadAskedOnTheReceiversThreadGetsTheSameAnswersFromTheViewsThread) {
  auto& sc = g_SystemConfig;
  sc.m_nZoneCount = 45;
  for (int z = 0; z < MAX_ZONE; ++z) {
    swprintf(sc.m_Zones[z].szName, 32, L"Z%d", z);
    sc.m_Zones[z].wSources = static_cast<WORD>(z * 3);
    sc.m_Zones[z].bEventOn[z % MAX_EVENT_KIND] = 1;
  }
  sc.m_OutputChannels[2].wState = 0x1234;
  net_->m_ScChannelNames[3][2][1] = 7;
  net_->KeepTunerText(7, 1, L"Jazz", L"87.5");
  // Each request and the frames of its answer (45 zones: two name frames and the end frame; the
  // end of the download: its answer, the output and zone states and the tuner).
  const std::pair<BYTE, int> steps[] = {{0x60, 1}, {'a', 3}, {'b', 1}, {'c', 3}, {'d', 1}, {'e', 1}, {'f', 1},
                                        {'g', 1},  {'h', 1}, {'i', 1}, {'m', 1}, {'k', 1}, {'l', 1}, {'S', 1},
                                        {'T', 1},  {'U', 6}, {'V', 5}, {'_', 1}, {'o', 4}};
  auto client = [&](std::vector<Bytes>& got) {
    for (auto [op, frames] : steps) {
      const Bytes ask = Ask(op, 2);
      net_->OnDatagram(ask.data(), static_cast<int>(ask.size()));
      for (int f = 0; f < frames; ++f) got.push_back(server_.Next());
    }
  };
  std::vector<Bytes> expected, got;
  net_->m_nRemoteSeq = 0x20;
  for (auto [op, frames] : steps) {
    Feed(Ask(op, 2));
    Elapse(300);
    for (Bytes& d : server_.Drain(50)) expected.push_back(std::move(d));
  }
  ASSERT_EQ(expected.size(), 35u);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    net_->m_nRemoteSeq = 0x20;
    got.clear();
    std::atomic<bool> done{false};
    std::thread receiver([&] {
      client(got);
      done = true;
    });
    while (!done) {
      // A save of the zones in progress: the count and the names pass through other values,
      // which an answer built off this thread would catch.
      sc.m_nZoneCount = 30;
      for (int z = 0; z < 45; ++z) swprintf(sc.m_Zones[z].szName, 32, L"new %d", z);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      sc.m_nZoneCount = 45;
      for (int z = 0; z < 45; ++z) swprintf(sc.m_Zones[z].szName, 32, L"Z%d", z);
      Elapse(5);
    }
    receiver.join();
    EXPECT_EQ(got, expected);
  }
}

// The controller's reports (on the receiver's thread) and the screens push to the clients at
// once: every push takes a sequence byte of its own and the counter counts each one.
TEST_F(RemoteTest, PushesFromTwoThreadsAtOnceEachTakeASequenceByteOfTheirOwn) {
  constexpr int kEach = 100;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    server_.Drain(20);
    const BYTE first = net_->m_nRemoteSeq;
    std::thread receiver([&] {
      for (int i = 0; i < kEach; ++i) net_->SendPresetStateToClients(TRUE, i % MAX_PRESET);
    });
    for (int i = 0; i < kEach; ++i) net_->SendLevelChangeToClients(1, static_cast<BYTE>(i % 16), 10);
    receiver.join();
    int seen[256] = {};
    int pushes = 0;
    for (const Bytes& d : server_.Drain(100))
      if (d.size() > 9 && (d[8] == 'E' || d[8] == 'B')) ++seen[d[9]], ++pushes;
    EXPECT_EQ(pushes, 2 * kEach);
    for (int k = 0; k < 2 * kEach; ++k) EXPECT_EQ(seen[(first + k) & 0xFF], 1) << k;
    EXPECT_EQ(net_->m_nRemoteSeq, static_cast<BYTE>(first + 2 * kEach));
  }
}

}  // namespace
}  // namespace klinktest
