// Broadcasts of the group panel and the output events of the operation screen, on the manual
// clock: the zone commands an operator's clicks queue (golden bytes written from the command's
// format), the zone-command handshake, the controller's events switching zones, outputs, lamps
// and the system power, overlapping events, and the chimes.
#include <atomic>
#include <chrono>
#include <thread>

#include "console/link/tests/command_fixture.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;
using klinktest::Bytes;

// The operation screen with the chime requests it was sent.
class ChimeScreen : public CManagerWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> chimes;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHIME_PLAY) chimes.emplace_back(wParam, lParam);
    return CManagerWnd::WindowProc(message, wParam, lParam);
  }
};

// The remote gate open while it lives: "Server" set and one client on the air.
struct RemoteGate {
  RemoteGate() {
    g_GrolbalControl.m_bRemoteServer = 1;
    _connect_info c{};
    c.nClient = 1;
    g_SystemConfig.m_OnAirList.Add(c);
  }
  ~RemoteGate() {
    g_GrolbalControl.m_bRemoteServer = 0;
    g_SystemConfig.m_OnAirList.RemoveAll();
  }
};

class Broadcast : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF",
                          "[ENG]\n3=Locked\n4=Log in first\n42=No controller\n43=Priority\n44=Mixing volume\n"
                          "109=Four sources\n146=dropped\n");
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    g_GrolbalControl.m_bLinkOK = 1;
    g_GrolbalControl.m_bZoneCmdReady = 1;
    g_GrolbalControl.m_nZoneCmdSeq = -1;
    g_GrolbalControl.m_nLastPD = 0;
    g_GrolbalControl.m_bPresetReady = 1;
    g_GrolbalControl.m_nPresetSeq = -1;
    g_SystemConfig.m_Monitoring.bUse[0] = 0;
    g_SystemConfig.m_bOutputMixing = 0;
    for (auto& unit : g_SystemConfig.m_FireInputs)
      for (_fire_input& in : unit) in = _fire_input{};
    for (auto* group : {&g_SystemConfig.m_TimerGroup, &g_SystemConfig.m_CivilGroup, &g_SystemConfig.m_EPMicGroup})
      *group = _eptimer_group{};
    for (int o = 0; o < MAX_OUTPUT; ++o)
      for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = LEVEL_CODE_OFF;
    // Zones 0 and 1 on Lumo unit 0 (positions 0 and 5) fed by output 0, zone 2 on unit 3
    // (position 15) by output 1, zone 3 on unit 9 (position 2) by output 2, zone 4 names a
    // Lumo unit the controller does not have, fed by output 3.
    Zone(0, 0, 0, 0, 0);
    Zone(1, 0, 5, 0, 1);
    Zone(2, 3, 15, 1, 2);
    Zone(3, 9, 2, 2, 3);
    Zone(4, 12, 1, 3, 4);
    for (int k = 0; k < MAX_DEVICE_SOURCE; ++k)
      for (int o = 0; o < MAX_OUTPUT; ++o) g_SystemConfig.m_Sources[k].byOrder[o] = 1;
    Screen<ChimeScreen>();
  }
  ChimeScreen& Chimes() { return static_cast<ChimeScreen&>(*screen_); }

  static std::vector<int> Commands(const std::vector<Bytes>& frames) {
    std::vector<int> c;
    for (const Bytes& f : frames) c.push_back(f.size() > 14 ? f[14] : -1);
    return c;
  }
  // The power commands among the frames: 0 on, 1 off.
  static std::vector<int> Power(const std::vector<Bytes>& frames) {
    std::vector<int> p;
    for (const Bytes& f : frames)
      if (f.size() > 16 && f[14] == 0x38) p.push_back(f[16]);
    return p;
  }
  // The zone command 0x05 as its format gives it: mode, ten little-endian masks, channel word.
  static Bytes ZoneCommand(BYTE seq, BYTE mode, std::initializer_list<std::pair<int, WORD>> masks, WORD channels) {
    Bytes p{mode};
    p = klinktest::Cat(p, klinktest::Masks(masks));
    klinktest::Le16(p, channels);
    return klinktest::Write(0x05, seq, p);
  }
  // Mixing row 0x35 of output o: channels in `full` at level 0, the others muted.
  static Bytes MixRow(BYTE seq, BYTE head, std::initializer_list<int> full) {
    Bytes p{head};
    for (int c = 0; c < 16; ++c) p.push_back(std::find(full.begin(), full.end(), c) != full.end() ? 0x00 : 0xA1);
    return klinktest::Write(0x35, seq, p);
  }
  void Press(CBmpButton* button) { ui_->Click(Panel().m_hWnd, button->m_rcButton.CenterPoint()); }
  void On() { Press(Panel().m_pOnAirBtn[0]); }
  void Off() { Press(Panel().m_pOnAirBtn[1]); }
  void Acknowledge(BYTE seq) {
    const Bytes f = klinktest::Frame(0x60, seq, {});
    net_.OnControllerFrame(f.data(), static_cast<int>(f.size()));
  }
  const _output_channel& Out(int o) { return g_SystemConfig.m_OutputChannels[o]; }
  int Lamp(int o) { return screen_->m_wndEvent.m_nLampState[o]; }
  BYTE Seq() { return net_.m_nFrameSeq; }

  shelltest::FakeServer server_;
};

// ---- zone commands ----

TEST_F(Broadcast, AZoneCommandIsTheFrameItsFormatGives) {
  ClickCell(0);
  ClickCell(2);
  screen_->m_wSourceMask = 0x0001;
  On();
  const std::vector<Bytes> sent = Sent();
  ASSERT_FALSE(sent.empty());
  // 0x05, sequence 0, mode 0, unit 0 mask 0x0001, unit 3 mask 0x8000, channel word 0.
  const Bytes golden = {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x5A, 0x91, 0x00, 0x77, 0x19, 0x00,
                        0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA7, 0x95};
  EXPECT_EQ(sent[0], golden);
}

TEST_F(Broadcast, OnAndOffOfZonesAndSourcesQueueTheirZoneCommandsAndMixingRows) {
  struct Case {
    const char* name;
    std::vector<int> cells;  // zones clicked (their slots)
    WORD sources;
    bool on;
    std::function<std::vector<Bytes>(BYTE)> frames;  // from the first sequence byte
  };
  const std::vector<Case> cases = {
      {"off of a zone not on the air", {2}, 0x0001, false,
       [](BYTE s) { return std::vector<Bytes>{ZoneCommand(s, 1, {}, 0)}; }},
      {"two units, one source", {0, 2}, 0x0001, true,
       [](BYTE s) {
         return std::vector<Bytes>{ZoneCommand(s, 0, {{0, 0x0001}, {3, 0x8000}}, 0), MixRow(s + 1, 0, {6}),
                                   MixRow(s + 2, 1, {6})};
       }},
      {"two sources of the Order of the one playing join it", {1, 3}, 0x0006, true,
       [](BYTE s) {
         return std::vector<Bytes>{ZoneCommand(s, 0, {{0, 0x0020}, {9, 0x0004}}, 0), MixRow(s + 1, 0, {6, 7, 8}),
                                   MixRow(s + 2, 2, {7, 8})};
       }},
      {"a zone on a unit out of range is left out", {4}, 0x0001, true,
       [](BYTE s) { return std::vector<Bytes>{ZoneCommand(s, 0, {}, 0)}; }},
      {"no source: nothing", {0}, 0, true, [](BYTE) { return std::vector<Bytes>{}; }},
      {"off of the last zone of an output mutes it", {2}, 0x0001, false,
       [](BYTE s) { return std::vector<Bytes>{ZoneCommand(s, 1, {{3, 0x8000}}, 0), MixRow(s + 1, 1, {})}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel().ClearSelection();
    for (int k : c.cells) ClickCell(k);
    screen_->m_wSourceMask = c.sources;
    const BYTE seq = Seq();
    c.on ? On() : Off();
    EXPECT_EQ(Sent(), c.frames(seq));
    // Nothing waits for an acknowledgement that no mixing frame asks for.
    if (c.frames(seq).size() <= 1) {
      EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
    }
    Acknowledge(static_cast<BYTE>(Seq() - 1));
    Panel().m_bBroadcastOn = 0;
  }
}

TEST_F(Broadcast, OffStopsTheZonesOnTheAirAndMutesTheOutputsNoZoneHearsAnyMore) {
  ClickCell(0);
  ClickCell(1);
  ClickCell(2);
  screen_->m_wSourceMask = 0x0001;
  On();
  Sent();
  Acknowledge(static_cast<BYTE>(Seq() - 1));
  EXPECT_EQ(Lamp(0), 10);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].wSources, 0x0001);

  // Zone 1 off: output 0 still feeds zone 0, so its row stays.
  ClickCell(1);
  BYTE s = Seq();
  Off();
  EXPECT_EQ(Sent(), (std::vector<Bytes>{ZoneCommand(s, 1, {{0, 0x0020}}, 0)}));
  EXPECT_EQ(Out(0).wState, 0x0001);
  EXPECT_EQ(Lamp(0), 10);

  // Zone 0 off: output 0 is muted and its lamp goes out.
  ClickCell(0);
  s = Seq();
  Off();
  EXPECT_EQ(Sent(), (std::vector<Bytes>{ZoneCommand(s, 1, {{0, 0x0001}}, 0), MixRow(s + 1, 0, {})}));
  EXPECT_EQ(Out(0).wState, 0);
  EXPECT_EQ(Lamp(0), 0);
  Acknowledge(static_cast<BYTE>(Seq() - 1));

  // Every zone selected by hand: the first off command carries the sources still playing.
  Panel().ClearSelection();
  for (int k = 0; k < 5; ++k) ClickCell(k);
  Panel().m_bAllSelected = 0;
  s = Seq();
  Off();
  EXPECT_EQ(Sent(), (std::vector<Bytes>{ZoneCommand(s, 1, {{3, 0x8000}}, 0x0040), ZoneCommand(s + 1, 1, {{3, 0x8000}}, 0),
                                         MixRow(s + 2, 1, {})}));
  EXPECT_EQ(Out(1).wState, 0);
}

TEST_F(Broadcast, SelectAllAndOffSwitchEveryUnblockedZoneAndTheWholeMatrix) {
  Press(Panel().m_pSelectBtn[0]);
  EXPECT_EQ(Panel().m_bAllSelected, 1);
  g_SystemConfig.m_Zones[3].bEventShown[2] = 1;  // zone 3 held by fire
  const BYTE s = Seq();
  Off();
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(Commands(sent), (std::vector<int>{0x05, 0x28}));
  EXPECT_EQ(sent[0], ZoneCommand(s, 1, {{0, 0x0021}, {3, 0x8000}}, 0xFFC0));
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, s + 1);
}

// The device monitor queues unit polls and the sender takes frames while the on and off buttons
// broadcast: the zone command handshake waits for the sequence byte of its own mixing frame, and
// that frame's acknowledgement releases it.
TEST_F(Broadcast, TheHandshakeWaitsForItsOwnMixingFrameWhileTheDeviceMonitorQueues) {
  ClickCell(0);
  screen_->m_wSourceMask = 0x0001;
  g_GrolbalControl.m_nLinkLampState = 1;  // the device monitor polls only while the lamp is lit
  for (int round = 0; round < 40; ++round) {
    std::atomic<bool> stop{false};
    std::thread monitor([&] {
      // Never more than half the queue, so that the broadcast's frames always find room.
      while (!stop)
        if (net_.m_pQueue->GetCount() < CQue::kSlots / 2)
          net_.SendDeviceRequest(CNetwork_Wnd::kStatusRegister, nullptr, DEVICE_ADDRESS_PD, 1,
                                 CNetwork_Wnd::kDeviceRead, DEVICE_ADDRESS_PD, 4);
    });
    int mixing = -1;  // the sequence byte of the last mixing frame taken
    auto take = [&] {
      std::vector<BYTE> buf(CQue::kMaxLength);
      int length = 0;
      BYTE type = 0;
      while (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
        if (length > 15 && (buf[14] == 0x35 || buf[14] == 0x28)) mixing = buf[15];
    };
    std::thread sender([&] {
      while (!stop) take();
    });
    if (round % 2 == 0)
      On();
    else
      Off();
    stop = true;
    monitor.join();
    sender.join();
    take();
    ASSERT_NE(mixing, -1) << "round " << round;
    EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, mixing) << "round " << round;
    Acknowledge(static_cast<BYTE>(mixing));
    EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1) << "round " << round;
  }
  g_GrolbalControl.m_nLinkLampState = 0;
}

TEST_F(Broadcast, PriorityAndTheFourSourceLimitOfAnOutput) {
  g_SystemConfig.m_Sources[0].byOrder[0] = 3;
  g_SystemConfig.m_Sources[1].byOrder[0] = 1;
  ClickCell(0);
  screen_->m_wSourceMask = 0x0003;
  On();
  EXPECT_EQ(g_SystemConfig.m_Zones[0].wSources, 0x0002);  // only the source of Order 1
  ASSERT_EQ(boxes_.size(), 1u);
  Sent();
  Acknowledge(static_cast<BYTE>(Seq() - 1));

  // Output 1 already carries four sources: a fifth skips its zone, other outputs are switched.
  g_SystemConfig.m_OutputChannels[1].wState = 0x000F;
  Panel().ClearSelection();
  ClickCell(2);
  ClickCell(3);
  screen_->m_wSourceMask = 0x0010;
  On();
  EXPECT_EQ(g_SystemConfig.m_Zones[2].bEventOn[9], 0);
  EXPECT_EQ(g_SystemConfig.m_Zones[3].wSources, 0x0010);
  EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(Broadcast, TheBrakPageGivesTheFirstSourceToTheFirstChannelAndTheSecondToTheSecond) {
  g_SystemConfig.m_BrakInfo[0].nFirstOut = 4;
  g_SystemConfig.m_BrakInfo[0].nSecondOut = 5;
  Press(Panel().m_pPageBtn[3]);
  ClickCell(0);
  screen_->m_wSourceMask = 0x0007;
  const BYTE s = Seq();
  On();
  EXPECT_EQ(Sent(), (std::vector<Bytes>{MixRow(s, 0x80 + 0x40 + 4, {6}), MixRow(s + 1, 0x80 + 0x40 + 5, {7})}));
  EXPECT_EQ(Out(4).bBrakServed, 1);
  EXPECT_EQ(Lamp(5), 10);
  Off();
  EXPECT_EQ(Sent(), (std::vector<Bytes>{MixRow(s + 2, 0x80 + 4, {}), MixRow(s + 3, 0x80 + 5, {})}));
  EXPECT_EQ(Out(5).bBrakServed, 0);
}

TEST_F(Broadcast, TheBrakPageTellsTheRemoteClientsItsUnitsSourcesBeforeTheOutputs) {
  RemoteGate gate;
  g_SystemConfig.m_BrakInfo[1].nFirstOut = 4;
  g_SystemConfig.m_BrakInfo[1].nSecondOut = 5;
  Press(Panel().m_pPageBtn[3]);
  ClickCell(1);
  screen_->m_wSourceMask = 0x0005;
  server_.Drain();
  // The pushes among the datagrams: opcode and data (after the 12-byte header).
  auto pushes = [&] {
    std::vector<std::pair<int, Bytes>> out;
    for (const Bytes& d : server_.Drain())
      if (d.size() >= 12 && d[0] == FRAME_REMOTE) out.emplace_back(d[8], Bytes(d.begin() + 12, d.end()));
    return out;
  };
  auto sourceState = [](BYTE active, WORD sources) {
    Bytes d(12, 0);
    d[3] = active;
    d[4] = static_cast<BYTE>(sources >> 8);
    d[5] = static_cast<BYTE>(sources & 0xFF);
    return d;
  };
  On();
  auto on = pushes();
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0], std::make_pair(int{'D'}, sourceState(1, 0x0005)));
  EXPECT_EQ(on[1].first, 0x40);
  Off();
  auto off = pushes();
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0], std::make_pair(int{'D'}, sourceState(0, 0)));
  EXPECT_EQ(off[1].first, 0x40);
}

// ---- the handshake ----

TEST_F(Broadcast, TheHandshakeWaitsForTheAcknowledgementOfTheLastMixingFrame) {
  ClickCell(0);
  ClickCell(3);
  screen_->m_wSourceMask = 0x0001;
  On();
  const std::vector<Bytes> first = Sent();
  ASSERT_EQ(Commands(first), (std::vector<int>{0x05, 0x35, 0x35}));
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, first[2][15]);

  // A second press before the acknowledgement does nothing; the acknowledgement of an earlier
  // frame does not release it, the last one does.
  ClickCell(1);
  On();
  EXPECT_TRUE(Sent().empty());
  Acknowledge(first[1][15]);
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  Acknowledge(first[2][15]);
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
  ClickCell(1);
  On();
  EXPECT_EQ(Commands(Sent()).front(), 0x05);
}

// A remote client is connected (the release tells it the lock). The controller acknowledges every
// frame the moment it is queued, and the remote client's "on" comes again as soon as the
// handshake lets it: the acknowledgement's release of the handshake never wipes the arming of the
// next broadcast, so no broadcast waits in vain for its acknowledgement (the 4-second timer runs
// on the manual clock and frees nothing here).
TEST_F(Broadcast, TheReleaseOfTheHandshakeNeverWipesTheNextBroadcastsArming) {
  RemoteGate gate;
  ClickCell(0);
  screen_->m_wSourceMask = 0x0001;
  std::atomic<bool> stop{false};
  std::thread controller([&] {
    std::vector<BYTE> buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (!stop)
      if (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type) && length > 15)
        Acknowledge(buf[15]);
      else
        std::this_thread::yield();
  });
  using Clock = std::chrono::steady_clock;
  constexpr int kBroadcasts = 500;
  int broadcasts = 0;
  bool waitedInVain = false;
  while (broadcasts < kBroadcasts) {
    const auto wait = Clock::now() + std::chrono::seconds(2);
    while (g_GrolbalControl.m_bZoneCmdReady == 0 && Clock::now() < wait) std::this_thread::yield();
    if (g_GrolbalControl.m_bZoneCmdReady == 0) {
      waitedInVain = true;
      break;
    }
    Panel().SendMessage(WM_COMMAND, CManager_Group_Wnd::kRemoteOnCommand, 0);
    ++broadcasts;
  }
  stop = true;
  controller.join();
  EXPECT_FALSE(waitedInVain) << "stuck after " << broadcasts << " broadcasts, waiting for sequence "
                             << g_GrolbalControl.m_nZoneCmdSeq.load();
}

// The send queue has room for the zone command and the first of two mixing rows; the controller
// acknowledges the queued row the moment it sees it armed. The refused row takes back only its own
// arming, so that the row acknowledged meanwhile is never waited for again (the 4-second timer
// runs on the manual clock and frees nothing here).
TEST_F(Broadcast, ARefusedMixingRowNeverBringsBackAnAcknowledgedArming) {
  ClickCell(0);  // output 0
  ClickCell(2);  // output 1
  screen_->m_wSourceMask = 0x0001;
  auto& gc = g_GrolbalControl;
  std::atomic<bool> stop{false};
  std::atomic<int> acked{0};  // acknowledgements handled, one a round
  std::atomic<int> queued{-1};  // the sequence byte of the row that is queued
  std::thread controller([&] {
    while (!stop) {
      const int armed = gc.m_nZoneCmdSeq;
      if (armed < 0 || armed != queued) {
        std::this_thread::yield();
        continue;
      }
      queued = -1;
      Acknowledge(static_cast<BYTE>(armed));
      ++acked;
    }
  });
  using Clock = std::chrono::steady_clock;
  const Bytes filler = klinktest::Write(0x77, 0, {});
  const auto end = Clock::now() + std::chrono::seconds(10);
  int round = 0;
  bool stuck = false;
  for (; round < 300 && Clock::now() < end && !stuck; ++round) {
    net_.m_pQueue->Clear();
    while (net_.m_pQueue->GetCount() < CQue::kSlots - 2) net_.m_pQueue->Push(0, static_cast<int>(filler.size()), filler.data());
    const BYTE zone = static_cast<BYTE>(4 * round);
    net_.m_nFrameSeq = zone;
    queued = static_cast<BYTE>(zone + 1);  // the zone command's byte, then the first row's
    On();
    if (net_.m_pQueue->GetCount() != CQue::kSlots) {
      ADD_FAILURE() << "round " << round << ": the zone command and the first row were not queued";
      break;
    }
    // The round ends once its acknowledgement was handled whole: what the receiver queues after
    // it must not meet the next round's full queue.
    const auto wait = Clock::now() + std::chrono::seconds(2);
    while ((acked <= round || gc.m_bZoneCmdReady == 0) && Clock::now() < wait) std::this_thread::yield();
    stuck = gc.m_bZoneCmdReady == 0;
  }
  stop = true;
  controller.join();
  EXPECT_FALSE(stuck) << "round " << round << ": waiting for sequence " << gc.m_nZoneCmdSeq.load();
  net_.m_pQueue->Clear();
}

TEST_F(Broadcast, WithoutAnAcknowledgementOrAfterALinkLossTheWaitEndsAfterFourSeconds) {
  ClickCell(0);
  screen_->m_wSourceMask = 0x0001;
  On();
  ASSERT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  // The link goes down: the queue is emptied, the acknowledgement never comes.
  net_.m_pQueue->Clear();
  ui_->Advance(3900);
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  ui_->Advance(200);
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
  EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, -1);
  Off();
  EXPECT_EQ(Commands(Sent()), (std::vector<int>{0x05, 0x35}));
}

TEST_F(Broadcast, ARefusedQueueAndARemoteOnWithoutSourcesLeaveTheButtonsReady) {
  // The queue is full: nothing is queued, nothing awaited.
  Bytes filler = klinktest::Write(0x77, 0, {});
  while (net_.QueueControllerFrame(static_cast<int>(filler.size()), filler.data(), 0) == 1) {
  }
  ClickCell(0);
  screen_->m_wSourceMask = 0x0001;
  const BYTE s = Seq();
  On();
  EXPECT_EQ(Seq(), s);
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
  Sent();

  // A remote client's on without a source selected (the value rides in the message).
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_ZONES, 1, 2);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
  // With a source it broadcasts the selected zones and waits.
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_ZONES, 1, 2 | 0x0002 << 16);
  EXPECT_EQ(Commands(Sent()), (std::vector<int>{0x05, 0x35}));
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
}

TEST_F(Broadcast, TheLinkAndTheLockAreCheckedBeforeAnythingIsSent) {
  ClickCell(0);
  screen_->m_wSourceMask = 0x0001;
  g_GrolbalControl.m_bLinkOK = 0;
  On();
  g_GrolbalControl.m_bLinkOK = 1;
  g_GrolbalControl.m_bLocked = 1;
  Off();
  EXPECT_TRUE(Sent().empty());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[0].Find(L"No controller"), -1);
  EXPECT_NE(boxes_[1].Find(L"Locked"), -1);
}

// ---- chimes ----

TEST_F(Broadcast, AChimePlaysOnlyWhileEveryOutputIsIdle) {
  Press(Panel().m_pChimeBtn[0]);
  Press(Panel().m_pChimeBtn[1]);
  EXPECT_EQ(Chimes().chimes, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}, {1, 1}}));
  // Remote microphone 4 and source broadcasts do not count; a TIMER event does.
  g_SystemConfig.m_OutputChannels[2].bKind[8] = 1;
  g_SystemConfig.m_OutputChannels[2].bKind[9] = 1;
  Press(Panel().m_pChimeBtn[0]);
  EXPECT_EQ(Chimes().chimes.size(), 3u);
  g_SystemConfig.m_OutputChannels[2].bKind[4] = 1;
  Press(Panel().m_pChimeBtn[0]);
  EXPECT_EQ(Chimes().chimes.size(), 3u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], CString(L"By priority, the chime play limiting."));
}

// ---- controller events ----

class Events : public Broadcast {
 protected:
  void SetUp() override {
    Broadcast::SetUp();
    CSystemConfig& sc = g_SystemConfig;
    // Lumo unit 0: inputs 0 and 1 fire sensors of zones 0 and 1 (both on output 0), input 2 an
    // EP MIC sensor of zone 2, input 3 a normal-macro input running macro 5 on zone 3.
    Input(0, 0, 0, {0});
    Input(0, 1, 0, {1});
    Input(0, 2, 2, {2});
    Input(0, 3, 1, {});
    sc.m_FireInputs[0][3].nNum = 5;
    sc.m_NormalMacros[5].bUsed = 1;
    sc.m_NormalMacros[5].bZone[3] = 1;
    sc.m_NormalMacros[5].wSource = 0x0001;
    sc.m_TimerGroup.bZone[3] = 1;
    sc.m_CivilGroup.bZone[2] = 1;
    sc.m_EPMicGroup.bZone[1] = 1;
    sc.m_bRMUse[0] = 1;
    sc.m_RMMacros[0][7].bZone[2] = 1;
    sc.m_ScenarioTable[4].byStepCnt = 2;
    sc.m_ScenarioTable[4].Steps[0].bZone[0] = 1;
    sc.m_ScenarioTable[4].Steps[1].bZone[3] = 1;
    sc.m_Presets[1].wOutputSource[1] = 0x0002;
    sc.m_Presets[1].bZone[2] = 1;
    Sent();
  }
  static void Input(int u, int i, BYTE type, std::initializer_list<int> zones) {
    _fire_input& in = g_SystemConfig.m_FireInputs[u][i];
    in.byType = type;
    for (int z : zones) in.bZone[z] = 1;
  }
  void Sensor(UINT message, bool on, WORD inputs, BYTE unit = 0) {
    _lumo_input rec{unit, inputs};
    ::SendMessage(screen_->m_hWnd, message, on ? 1 : 0, reinterpret_cast<LPARAM>(&rec));
  }
  void Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
    ::SendMessage(screen_->m_hWnd, message, w, l);
    kui::PumpUntilIdle();
  }
};

TEST_F(Events, EachEventKindSwitchesItsZonesOutputsLampAndThePowerAndItsEndRestoresThePower) {
  struct Case {
    const char* name;
    std::function<void(bool)> event;
    int zone, output, kind, lamp;
  };
  net_.m_bEventLamp[0][7] = 1;
  // The link hands a unit's input word to this screen, which has it sorted by the fire-input table.
  net_.m_hWndManager = screen_->m_hWnd;
  WORD word = 0;
  auto inputs = [&](WORD now) {
    _lumo_inputs_change change{0, word, now, false};
    word = now;
    Send(WM_NET_LUMO_INPUTS, 0, reinterpret_cast<LPARAM>(&change));
  };
  const std::vector<Case> cases = {
      {"fire sensor", [&](bool on) { Sensor(WM_NET_FIRE_SENSOR, on, 0x0001); }, 0, 0, 2, 3},
      {"fire input word from the link", [&](bool on) { inputs(on ? 0x0001 : 0x0000); }, 0, 0, 2, 3},
      {"EP MIC sensor", [&](bool on) { Sensor(WM_NET_EPMIC_SENSOR, on, 0x0004); }, 2, 1, 1, 2},
      {"EP MIC", [&](bool on) { Send(WM_NET_EPMIC_STATE, on); }, 1, 0, 1, 2},
      {"CIVIL", [&](bool on) { Send(on ? WM_NET_EXT_EVENT_ON : WM_NET_EXT_EVENT_OFF); }, 2, 1, 3, 4},
      {"TIMER", [&](bool on) { Send(WM_NET_PWTIMER_EVENT, on); }, 3, 2, 4, 5},
      {"remote microphone 1", [&](bool on) { Send(WM_NET_EVENT_STATE, 0, on); }, 2, 1, 5, 6},
      {"fire scenario", [&](bool on) { Send(WM_NET_FIRE_SCENARIO, 4, on ? 0 : 255); }, 0, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.event(true);
    EXPECT_EQ(Out(c.output).bKind[c.kind], 1);
    EXPECT_EQ(g_SystemConfig.m_Zones[c.zone].bEventShown[c.kind], 1);
    EXPECT_EQ(Lamp(c.output), c.lamp);
    EXPECT_EQ(Power(Sent()), (std::vector<int>{0}));
    EXPECT_EQ(screen_->m_wndEtc.m_bPower, 1);
    c.event(false);
    EXPECT_EQ(Out(c.output).bKind[c.kind], 0);
    EXPECT_EQ(g_SystemConfig.m_Zones[c.zone].bEventShown[c.kind], 0);
    EXPECT_EQ(Power(Sent()), (std::vector<int>{1}));  // the saved state: off
    EXPECT_EQ(screen_->m_wndEtc.m_bPower, 0);
  }
}

TEST_F(Events, NormalMacrosAndPresetsSwitchZonesAndOutputsAndThePower) {
  Send(WM_NET_NORMAL_MACRO_ON, 0, 3);
  EXPECT_EQ(g_SystemConfig.m_Zones[3].bEventOn[9], 1);
  EXPECT_EQ(Out(2).wState, 0x0001);
  EXPECT_EQ(g_GrolbalControl.m_bNormalMacroOn, 1);
  EXPECT_EQ(Power(Sent()), (std::vector<int>{0}));
  Send(WM_NET_NORMAL_MACRO_OFF, 0, 3);
  EXPECT_EQ(Out(2).wState, 0);
  EXPECT_EQ(Power(Sent()), (std::vector<int>{1}));

  Send(WM_NET_PRESET_STATE, 1);
  EXPECT_EQ(Out(1).wState, 0x0002);
  EXPECT_EQ(g_SystemConfig.m_Zones[2].bEventOn[9], 1);
  EXPECT_EQ(Lamp(1), 10);
  EXPECT_EQ(Power(Sent()), (std::vector<int>{0}));
  Send(WM_NET_PRESET_STATE, 255);
  EXPECT_EQ(g_SystemConfig.m_Zones[2].bEventOn[9], 0);
  EXPECT_EQ(screen_->m_wSourceMask, 0);
  EXPECT_EQ(Power(Sent()), (std::vector<int>{1}));
}

TEST_F(Events, OverlappingEventsKeepThePowerOnUntilTheLastEndsInEitherOrder) {
  for (bool fireFirst : {true, false}) {
    SCOPED_TRACE(fireFirst ? "fire ends first" : "timer ends first");
    Sensor(WM_NET_FIRE_SENSOR, true, 0x0001);
    Send(WM_NET_PWTIMER_EVENT, 1);
    EXPECT_EQ(Power(Sent()), (std::vector<int>{0, 0}));
    if (fireFirst)
      Sensor(WM_NET_FIRE_SENSOR, false, 0x0001);
    else
      Send(WM_NET_PWTIMER_EVENT, 0);
    EXPECT_TRUE(Power(Sent()).empty());
    EXPECT_EQ(screen_->m_wndEtc.m_bPower, 1);
    if (fireFirst)
      Send(WM_NET_PWTIMER_EVENT, 0);
    else
      Sensor(WM_NET_FIRE_SENSOR, false, 0x0001);
    EXPECT_EQ(Power(Sent()), (std::vector<int>{1}));
    EXPECT_EQ(screen_->m_wndEtc.m_bPower, 0);
  }
}

TEST_F(Events, ThePowerRestoreTellsTheMonitoredPdUnitsThatAreOffToFollow) {
  g_SystemConfig.m_Monitoring.bUse[0] = 1;
  g_SystemConfig.m_Monitoring.nCount[0] = 3;
  g_GrolbalControl.m_nLinkLampState = 1;
  const int power[3] = {0, 2, 0};
  for (int j = 0; j < 3; ++j) g_GrolbalControl.m_nPDPower[j] = power[j];
  Sensor(WM_NET_FIRE_SENSOR, true, 0x0001);
  Sent();
  Sensor(WM_NET_FIRE_SENSOR, false, 0x0001);
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(Commands(sent), (std::vector<int>{0x90, 0x90, 0x38}));
  for (int j = 0; j < 3; ++j) g_GrolbalControl.m_nPDPower[j] = -1;
  g_GrolbalControl.m_nLinkLampState = 0;
}

TEST_F(Events, TwoFireSensorsOnOneOutputKeepItsFireStateUntilTheSecondEnds) {
  Sensor(WM_NET_FIRE_SENSOR, true, 0x0003);
  EXPECT_EQ(Out(0).bKind[2], 1);
  Sensor(WM_NET_FIRE_SENSOR, false, 0x0001);
  EXPECT_EQ(Out(0).bKind[2], 1);
  EXPECT_EQ(Lamp(0), 3);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bEventShown[2], 1);
  EXPECT_TRUE(Power(Sent()) == std::vector<int>{0});  // on once, not restored
  Sensor(WM_NET_FIRE_SENSOR, false, 0x0002);
  EXPECT_EQ(Out(0).bKind[2], 0);
  EXPECT_EQ(Out(0).wState & 0x400, 0);
  EXPECT_EQ(Power(Sent()), (std::vector<int>{1}));
}

TEST_F(Events, ValuesOfTheControllerThatSelectNoTableEntryChangeNothing) {
  const auto before = Out(0).bKind[2];
  Send(WM_NET_FIRE_SCENARIO, 200, 0);  // no such scenario
  Send(WM_NET_FIRE_SCENARIO, 4, 2);    // scenario 4 holds two steps
  Send(WM_NET_FIRE_SCENARIO, 4, 40);   // beyond any scenario
  g_SystemConfig.m_bScenarioBypass = 1;
  Send(WM_NET_FIRE_SCENARIO, 4, 0);    // a step it holds, while the scenarios are bypassed
  g_SystemConfig.m_bScenarioBypass = 0;
  Send(WM_NET_PRESET_STATE, 12);       // names no preset
  Send(WM_NET_NORMAL_MACRO_ON, 10, 0);
  Send(WM_NET_NORMAL_MACRO_ON, 0, 16);
  Sensor(WM_NET_FIRE_SENSOR, true, 0xFFFF, 10);
  Send(WM_NET_EVENT_STATE, 4, 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Out(0).bKind[2], before);
  for (int z = 0; z < 5; ++z) EXPECT_EQ(g_SystemConfig.m_Zones[z].bEventShown[2], 0) << z;
  EXPECT_EQ(screen_->m_wndEtc.m_bPower, 0);
}

TEST_F(Events, ScenarioStepsMoveTheFireZonesAndTheStateTableRebuildsZonesAndLamps) {
  Send(WM_NET_FIRE_SCENARIO, 4, 0);
  Send(WM_NET_FIRE_SCENARIO, 4, 1);
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bEventShown[2], 0);
  EXPECT_EQ(Out(0).bKind[2], 0);
  EXPECT_EQ(g_SystemConfig.m_Zones[3].bEventShown[2], 1);
  EXPECT_EQ(Lamp(2), 3);
  Send(WM_NET_FIRE_SCENARIO, 4, 255);
  EXPECT_EQ(Out(2).bKind[2], 0);

  // The controller's state: zone 0 on the air with source 0, zone 3 held by TIMER.
  net_.m_nMixLevel[0][6] = 0;
  g_SystemConfig.m_ZoneFlagWords[0] = 0x0001;
  g_SystemConfig.m_ZoneFlagWords[9 * 16 + 2] = 0x0020;
  Send(WM_NET_K_TABLE);
  EXPECT_EQ(g_SystemConfig.m_Zones[0].wSources, 0x0001);
  EXPECT_EQ(Out(0).wState, 0x0001);
  EXPECT_EQ(Out(2).bKind[4], 1);
  EXPECT_EQ(Lamp(0), 10);
  EXPECT_EQ(Lamp(2), 5);
  EXPECT_EQ(screen_->m_bKTableReceived, 1);
}

TEST_F(Events, PcemSwitchesTheSelectedZonesWithThePcSource) {
  g_SystemConfig.m_Sources[4].nType = 7;
  ClickCell(2);
  Sent();
  const BYTE s = Seq();
  screen_->SetPcemState(true, true);
  // Mode 0x80, unit 3 position 15, the PC source (4) rotated onto channel 10, channel 0 set.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{ZoneCommand(s, 0x80, {{3, 0x8000}}, 0x0401)}));
  EXPECT_EQ(Out(1).bKind[0], 1);
  EXPECT_EQ(Lamp(1), 1);
  screen_->SetPcemState(false, true);
  EXPECT_EQ(Out(1).bKind[0], 0);
  EXPECT_EQ(g_SystemConfig.m_Zones[2].bEventShown[0], 0);
}

}  // namespace
