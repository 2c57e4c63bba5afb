// The controller commands byte by byte, the level mirrors they keep, the level files, and the
// keys of the source devices.
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "common/panels/VolumeSteps.h"
#include "console/link/tests/command_fixture.h"

namespace klinktest {
namespace {

using CommandTest = QueueTest;

_zone_select SomeZones() {
  _zone_select zs{};
  for (int u = 0; u < 10; ++u) zs.Unit[u].byUnit = 0xFF;  // the unit bytes do not travel
  zs.Unit[0].wMask = 0x0003;
  zs.Unit[9].wMask = 0x8001;
  return zs;
}

TEST_F(CommandTest, GoldenFramesOfEveryCommand) {
  const Bytes zones = Masks({{0, 0x0003}, {9, 0x8001}});
  const int eight[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int sixteen[16];
  for (int i = 0; i < 16; ++i) sixteen[i] = 50 - i;  // input i at index 50 - i
  Bytes channelCodes;
  for (int c = 0; c < 16; ++c) channelCodes.push_back(static_cast<BYTE>(IndexToLevelCode(50 - (c >= 6 ? c - 6 : c + 10))));
  const WORD mixSources[8] = {0x0001, 0, 0, 0, 0, 0, 0, 0x0400};
  const BYTE mixOutputs[8] = {1, 0, 0, 0, 0, 0, 0, 1};
  Bytes matrix(128, 0xA1);
  matrix[6] = 0x00;  // output 0, input 0 on channel 6 comes up; input 10 of output 7 is lost in the shift

  struct Case {
    const char* name;
    std::function<int(CNetwork_Wnd&)> send;
    Bytes want;  // the whole datagram, with the sequence byte 0x40
  } cases[] = {
      {"zone A on", [](auto& n) { return n.SendZoneCommandA(SomeZones(), TRUE, 0x0010); },
       Write(0x05, 0x40, Cat(Cat({0x20}, zones), {0x00, 0x04}))},
      {"zone A off", [](auto& n) { return n.SendZoneCommandA(SomeZones(), FALSE, 0x0200); },
       Write(0x05, 0x40, Cat(Cat({0x21}, zones), {0x00, 0x80}))},
      {"zone B, no source: channel 0 all the same",
       [](auto& n) { return n.SendZoneCommandB(SomeZones(), TRUE, 0); },
       Write(0x05, 0x40, Cat(Cat({0x80}, zones), {0x01, 0x00}))},
      {"zone B off, inputs 0 and 10..15 rotated, channel 1 cleared",
       [](auto& n) { return n.SendZoneCommandB(SomeZones(), FALSE, 0xFC01); },
       Write(0x05, 0x40, Cat(Cat({0x81}, zones), {0x7D, 0x00}))},
      {"zone broadcast off, all ten sources", [](auto& n) { return n.SendZoneCommand(1, SomeZones(), 0x03FF); },
       Write(0x05, 0x40, Cat(Cat({0x01}, zones), {0xC0, 0xFF}))},
      {"zone broadcast, input 15 lands on channel 5, channels 0 and 1 cleared",
       [](auto& n) { return n.SendZoneCommand(0, SomeZones(), 0x8003); },
       Write(0x05, 0x40, Cat(Cat({0x00}, zones), {0xE0, 0x00}))},
      {"output levels", [&](auto& n) { return n.SendOutputLevels(eight); },
       Write(0x16, 0x40, {161, 160, 150, 140, 130, 122, 114, 106})},
      {"output level", [](auto& n) { return n.SendOutputLevel(3, 50); }, Write(0x17, 0x40, {3, 0})},
      {"input levels by channel", [&](auto& n) { return n.SendInputLevels(sixteen); }, Write(0x19, 0x40, channelCodes)},
      {"input 12 on channel 2", [](auto& n) { return n.SendInputLevel(12, 1); }, Write(0x20, 0x40, {2, 160})},
      {"input 3 on channel 9", [](auto& n) { return n.SendInputLevel(3, 0); }, Write(0x20, 0x40, {9, 161})},
      {"deck key", [](auto& n) { return n.SendDeckKey(1047, 0x30); },
       Write(0x26, 0x40, {0x30, 0xF2, '2'}, Len::BigEndian, true)},
      {"deck key of another button", [](auto& n) { return n.SendDeckKey(1049, 0x30); },
       Write(0x26, 0x40, {0x30, 0xF2, 0x00}, Len::BigEndian, true)},
      {"mixing matrix", [&](auto& n) { return n.SendMixingMatrix(mixSources, mixOutputs, FALSE); },
       Write(0x28, 0x40, matrix, Len::LowFirst)},
      {"emergency router reset", [](auto& n) { return n.SendEmRouterAllState(TRUE); }, Write(0x2F, 0x40, Bytes(20, 0))},
      {"emergency router all set", [](auto& n) { return n.SendEmRouterAllState(FALSE); },
       Write(0x2F, 0x40, Bytes(20, 0xFF))},
      {"output EQ", [](auto& n) { return n.SendOutputEq(1, 20, 6); }, Write(0x32, 0x40, {1, 6, 20})},
      {"mixing level", [](auto& n) { return n.SendMixingLevel(4, 7, 2); },
       Write(0x36, 0x40, {7, 4, 150}, Len::BigEndian, true)},
      {"power on", [](auto& n) { return n.SendPowerOnOff(TRUE); }, Write(0x38, 0x40, {0})},
      {"power off", [](auto& n) { return n.SendPowerOnOff(FALSE); }, Write(0x38, 0x40, {1})},
      {"preset run", [](auto& n) { return n.SendPresetRun(3); }, Write(0x3D, 0x40, {3})},
      {"table keys", [](auto& n) { return n.SendTableKeyRequest(); }, Write(0x71, 0x40, {})},
      {"levels", [](auto& n) { return n.SendVolumeRequest(); }, Write(0x72, 0x40, {})},
      {"Lumo unit", [](auto& n) { return n.SendLumoStatusRequest(7); }, Write(0x73, 0x40, {7})},
      {"scenario keys", [](auto& n) { return n.SendScenarioKeyRequest(); }, Write(0x76, 0x40, {})},
      {"state", [](auto& n) { return n.SendStateRequest(); }, Write(0x77, 0x40, {})},
  };
  for (const Case& c : cases) {
    net_->m_nFrameSeq = 0x40;
    ASSERT_EQ(c.send(*net_), 1) << c.name;
    EXPECT_EQ(net_->m_nFrameSeq, 0x41) << c.name;
    EXPECT_EQ(Sent(), std::vector<Bytes>{c.want}) << c.name;
  }

  // Spelled out: the state request, the preset run's sum, the mixing matrix's length field.
  net_->m_nFrameSeq = 0xC0;
  net_->SendStateRequest();
  net_->SendPresetRun(3);
  net_->SendMixingMatrix(mixSources, mixOutputs, FALSE);
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (Bytes{0x20, 0, 0, 0, 0, 0, 0, 0x0A, 0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x77, 0xC0, 0x41, 0x95}));
  EXPECT_EQ(sent[1][16], 0x03);
  EXPECT_EQ(sent[1][17], 0x0C);  // 0xC1 + 0x4B
  EXPECT_EQ(sent[2].size(), 146u);
  EXPECT_EQ(sent[2][6], 0x8A);
  EXPECT_EQ(sent[2][7], 0x00);
}

TEST_F(CommandTest, LevelSendersKeepTheMirrors) {
  net_->SendOutputLevel(3, 50);
  net_->SendInputLevel(12, 1);
  net_->SendInputLevel(3, 49);
  net_->SendOutputEq(1, 20, 6);
  net_->SendMixingLevel(4, 7, 2);
  EXPECT_EQ(net_->m_nOutputLevel[3], 0);
  EXPECT_EQ(net_->m_nInputLevel[2], 160);
  EXPECT_EQ(net_->m_nInputLevel[9], 1);
  EXPECT_EQ(net_->m_nEqLevel[1][6], 20);
  EXPECT_EQ(net_->m_nMixLevel[7][4], 150);
  // The bulk senders leave the mirrors alone.
  const int all[16] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  net_->SendOutputLevels(all);
  net_->SendInputLevels(all);
  EXPECT_EQ(net_->m_nOutputLevel[0], 161);
  EXPECT_EQ(net_->m_nInputLevel[6], 161);
  EXPECT_EQ(Sent().size(), 7u);

  // A mixing row follows its sources: muted channels inside the mask come up, a set level
  // stays, channels outside go to mute; the form bits ride on the output number.
  net_->m_nMixLevel[2][6] = 40;
  net_->m_nMixLevel[2][0] = 40;
  net_->SendMixingRow(2, 0x0003, FALSE, TRUE);
  Bytes row(16, 0xA1);
  row[6] = 40;
  row[7] = 0;
  EXPECT_EQ(Sent(), std::vector<Bytes>{Write(0x35, net_->m_nFrameSeq - 1, Cat({0xC2}, row))});
  net_->SendMixingRow(2, 0x0003, TRUE, TRUE);
  net_->SendMixingRow(5, 0x0001, FALSE, FALSE);
  const std::vector<Bytes> rows = Sent();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Write(0x35, rows[0][15], Cat({0x82}, Bytes(16, 0xA1))));  // muted: every channel
  EXPECT_EQ(rows[1][16], 0x05);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(net_->m_nMixLevel[2][j], 161) << j;

  // Outputs, inputs, channels and bands out of range send nothing and touch no mirror.
  const BYTE seq = net_->m_nFrameSeq;
  for (int bad : {-1, 8}) {
    EXPECT_EQ(net_->SendOutputLevel(bad, 10), 0);
    EXPECT_EQ(net_->SendOutputEq(bad, 1, 0), 0);
    EXPECT_EQ(net_->SendMixingRow(bad, 1, FALSE, FALSE), 0);
    EXPECT_EQ(net_->SendMixingLevel(0, bad, 10), 0);
  }
  for (int bad : {-1, 16}) {
    EXPECT_EQ(net_->SendInputLevel(bad, 10), 0);
    EXPECT_EQ(net_->SendMixingLevel(bad, 0, 10), 0);
  }
  EXPECT_EQ(net_->SendOutputEq(0, 1, 7), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(net_->m_nFrameSeq, seq);
}

TEST_F(CommandTest, ARefusedFrameKeepsTheSequenceAndTheHandshake) {
  CNetwork_Wnd offline;  // no send socket: every frame is refused
  offline.m_nFrameSeq = 5;
  EXPECT_EQ(offline.SendOutputLevel(1, 50), 0);
  EXPECT_EQ(offline.m_nOutputLevel[1], 0);  // the mirror took the level all the same
  EXPECT_EQ(offline.SendPresetRun(2), 0);
  EXPECT_EQ(offline.m_nFrameSeq, 5);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
  EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, -1);

  // A queued preset run waits for its acknowledgement, which asks for the table keys again.
  LogMark mark = Mark();
  net_->m_nFrameSeq = 0x21;
  ASSERT_EQ(net_->SendPresetRun(3), 1);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, 0x21);
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"Preset(03) run command!! "}));
  Sent();
  Feed(Answer(0x60, {}, 0x20));
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  EXPECT_TRUE(Sent().empty());
  Feed(Answer(0x60, {}, 0x21));
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
  EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, -1);
  EXPECT_EQ(Sent(), std::vector<Bytes>{Write(0x71, 0x22, {})});
}

// The controller acknowledges every frame the moment it is queued (the table-key requests that
// the acknowledgements ask for among them), and a preset runs again as soon as the handshake lets
// it: the release of the handshake never wipes the arming of the next preset command.
TEST_F(CommandTest, TheReleaseOfThePresetHandshakeNeverWipesTheNextCommandsArming) {
  std::atomic<bool> stop{false};
  std::thread controller([&] {
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (!stop)
      if (net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type) && length > 15) {
        const Bytes ack = Frame(0x60, buf[15], {});
        net_->OnControllerFrame(ack.data(), static_cast<int>(ack.size()));
      } else {
        std::this_thread::yield();
      }
  });
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 2000;
  int runs = 0;
  bool waitedInVain = false;
  while (runs < kRuns) {
    const auto wait = Clock::now() + std::chrono::seconds(2);
    while (g_GrolbalControl.m_bPresetReady == 0 && Clock::now() < wait) std::this_thread::yield();
    if (g_GrolbalControl.m_bPresetReady == 0) {
      waitedInVain = true;
      break;
    }
    if (net_->SendPresetRun(runs % MAX_PRESET) != 1) {
      ADD_FAILURE() << "preset run " << runs << " not queued";
      break;
    }
    ++runs;
  }
  stop = true;
  controller.join();
  EXPECT_FALSE(waitedInVain) << "stuck after " << runs << " preset runs, waiting for sequence "
                             << g_GrolbalControl.m_nPresetSeq.load();
}

// The send queue has room for one preset run of two; the controller acknowledges the queued run
// the moment it sees it armed. The refused run takes back only its own arming, so that the run
// acknowledged meanwhile is never waited for again.
TEST_F(CommandTest, ARefusedPresetCommandNeverBringsBackAnAcknowledgedArming) {
  auto& gc = g_GrolbalControl;
  std::atomic<bool> stop{false};
  std::atomic<int> acked{0};  // acknowledgements handled, one a round
  std::atomic<int> queued{-1};  // the sequence byte of the run that is queued
  std::thread controller([&] {
    while (!stop) {
      const int armed = gc.m_nPresetSeq;
      if (armed < 0 || armed != queued) {
        std::this_thread::yield();
        continue;
      }
      queued = -1;
      const Bytes ack = Frame(0x60, static_cast<BYTE>(armed), {});
      net_->OnControllerFrame(ack.data(), static_cast<int>(ack.size()));
      ++acked;
    }
  });
  using Clock = std::chrono::steady_clock;
  const Bytes filler = Write(0x77, 0, {});
  const auto end = Clock::now() + std::chrono::seconds(10);
  int round = 0;
  bool stuck = false;
  for (; round < 300 && Clock::now() < end && !stuck; ++round) {
    net_->m_pQueue->Clear();
    while (net_->m_pQueue->GetCount() < CQue::kSlots - 1) net_->m_pQueue->Push(0, static_cast<int>(filler.size()), filler.data());
    const BYTE first = static_cast<BYTE>(4 * round);
    net_->m_nFrameSeq = first;
    queued = first;
    if (net_->SendPresetRun(1) != 1) {
      ADD_FAILURE() << "round " << round << ": the first run was refused";
      break;
    }
    EXPECT_EQ(net_->SendPresetRun(2), 0) << "round " << round;
    // The round ends once its acknowledgement was handled whole: what the receiver queues after
    // it must not meet the next round's full queue.
    const auto wait = Clock::now() + std::chrono::seconds(2);
    while ((acked <= round || gc.m_bPresetReady == 0) && Clock::now() < wait) std::this_thread::yield();
    stuck = gc.m_bPresetReady == 0;
  }
  stop = true;
  controller.join();
  EXPECT_FALSE(stuck) << "round " << round << ": waiting for sequence " << gc.m_nPresetSeq.load();
  net_->m_pQueue->Clear();
}

// Frames queued on three threads at once (the interface thread's levels, the device monitor's unit
// polls, the receiver's preset runs for remote clients) each take a sequence byte of their own,
// and the preset handshake waits for the byte of the last preset frame queued.
TEST_F(CommandTest, FramesQueuedOnThreeThreadsAtOnceEachTakeASequenceByteOfTheirOwn) {
  g_GrolbalControl.m_nLinkLampState = 1;  // the device monitor polls only while the lamp is lit
  constexpr int kRounds = 40, kEach = 30;
  constexpr std::size_t kSeqAt = klink::kHeaderSize + klink::kFrameSeq;
  constexpr std::size_t kCommandAt = klink::kHeaderSize + klink::kFrameCommand;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> started{0};
    auto together = [&] {
      ++started;
      while (started < 3) std::this_thread::yield();
    };
    std::thread monitor([&] {
      together();
      for (int i = 0; i < kEach; ++i)
        net_->SendDeviceRequest(CNetwork_Wnd::kStatusRegister, nullptr, DEVICE_ADDRESS_PD, 1, CNetwork_Wnd::kDeviceRead,
                                DEVICE_ADDRESS_PD, 4);
    });
    std::thread receiver([&] {
      together();
      for (int i = 0; i < kEach; ++i) net_->SendPresetRun(i % MAX_PRESET);
    });
    together();
    for (int i = 0; i < kEach; ++i) net_->SendOutputLevel(i % 8, 10);
    monitor.join();
    receiver.join();
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u * kEach) << "round " << round;
    std::set<int> seqs;
    int lastPreset = -1;
    for (const Bytes& d : sent) {
      seqs.insert(d[kSeqAt]);
      if (d[kCommandAt] == 0x3D) lastPreset = d[kSeqAt];
    }
    EXPECT_EQ(seqs.size(), sent.size()) << "round " << round;
    EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, lastPreset) << "round " << round;
  }
}

TEST_F(CommandTest, SourceDeviceKeys) {
  // The tuner's number key 7 on port 0x10, whole: the length field holds the controller frame's
  // 16 bytes, and one zero byte follows the frame.
  net_->m_nFrameSeq = 0x05;
  ASSERT_EQ(net_->SendTunerKey(7, 0x10), 1);
  const _source_key_frame f = klink::MakeSourceKeyFrame(0x05, 0x10, 0x0B, 0x17);
  const Bytes want = Write(0x25, 0x05, {0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23}, Len::Frame, true);
  EXPECT_EQ(Sent(), std::vector<Bytes>{want});
  EXPECT_EQ(Bytes(f.bytes, f.bytes + 25), want);

  struct Case {
    const char* name;
    std::function<int(CNetwork_Wnd&)> send;
    BYTE cls, key;
  } cases[] = {
      {"tuner 0", [](auto& n) { return n.SendTunerKey(0, 0x20); }, 0x0B, 0x10},
      {"DRP 1036/991", [](auto& n) { return n.SendDrpKey(991, 0x20, 0, 1036); }, 0x11, 0x07},
      {"DRP 1036/3", [](auto& n) { return n.SendDrpKey(3, 0x20, 0, 1036); }, 0x11, 0x00},
      {"DRP 1037", [](auto& n) { return n.SendDrpKey(0, 0x20, 1, 1037); }, 0x11, 0xE0},
      {"DRP 1040", [](auto& n) { return n.SendDrpKey(0, 0x20, 1, 1040); }, 0x11, 0xE6},
      {"DRP 1040 model 3", [](auto& n) { return n.SendDrpKey(0, 0x20, 3, 1040); }, 0x11, 0xF0},
      {"DRP 1041 model 3", [](auto& n) { return n.SendDrpKey(0, 0x20, 3, 1041); }, 0x11, 0xEF},
      {"DRP 1043/9", [](auto& n) { return n.SendDrpKey(9, 0x20, 0, 1043); }, 0x11, 0x19},
      {"USB 1038", [](auto& n) { return n.SendUsbKey(0, 0x20, 0, 1038); }, 0x11, 0xC2},
      {"USB 1040", [](auto& n) { return n.SendUsbKey(0, 0x20, 0, 1040); }, 0x11, 0x26},
      {"USB 1041 (the code of 1040)", [](auto& n) { return n.SendUsbKey(0, 0x20, 0, 1041); }, 0x11, 0x26},
      {"USB 1041 model 3", [](auto& n) { return n.SendUsbKey(0, 0x20, 3, 1041); }, 0x11, 0xCF},
      {"USB 1042", [](auto& n) { return n.SendUsbKey(0, 0x20, 2, 1042); }, 0x11, 0xC9},
      {"USB 1087", [](auto& n) { return n.SendUsbKey(0, 0x20, 2, 1087); }, 0x11, 0x01},
      {"CDP model 0, 1036/4", [](auto& n) { return n.SendCdpKey(0x30, 0, 1036, 4); }, 0x10, 0x4A},
      {"CDP model 1, 1036/8", [](auto& n) { return n.SendCdpKey(0x30, 1, 1036, 8); }, 0x11, 0x08},
      {"CDP model 2, 1037", [](auto& n) { return n.SendCdpKey(0x30, 2, 1037, 0); }, 0x13, 0x40},
      {"CDP model 3, 1040", [](auto& n) { return n.SendCdpKey(0x30, 3, 1040, 0); }, 0x11, 0x30},
      {"CDP model 1, 1041", [](auto& n) { return n.SendCdpKey(0x30, 1, 1041, 0); }, 0x11, 0x25},
      {"CDP model 3, 1041", [](auto& n) { return n.SendCdpKey(0x30, 3, 1041, 0); }, 0x11, 0x2F},
      {"CDP model 2, 1042", [](auto& n) { return n.SendCdpKey(0x30, 2, 1042, 0); }, 0x13, 0x49},
      {"CDP another button", [](auto& n) { return n.SendCdpKey(0x30, 0, 1044, 0); }, 0x10, 0x00},
      {"CDP 0F", [](auto& n) { return n.SendCdpKey0F(0x00); }, 0x11, 0x0F},
      {"CDP 1F", [](auto& n) { return n.SendCdpKey1F(0x00); }, 0x11, 0x1F},
      {"CD player 6", [](auto& n) { return n.SendCdpSelect(0x00, 6); }, 0x11, 0xF6},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.send(*net_), 1) << c.name;
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    const Bytes& d = sent[0];
    EXPECT_EQ(d[14], 0x25) << c.name;
    EXPECT_EQ(Bytes(d.begin() + 17, d.begin() + 22),
              (Bytes{0xFE, 0x03, c.cls, c.key, static_cast<BYTE>(c.cls + c.key + 1)}))
        << c.name;
  }

  // Nothing for a missing port (the tuner has no such test), number keys above 9, or a model
  // that is no CD player; a selection outside 1..6 leaves key and sum at 0.
  EXPECT_EQ(net_->SendDrpKey(0, 0xFF, 0, 1037), 0);
  EXPECT_EQ(net_->SendUsbKey(0, 0xFF, 0, 1037), 0);
  EXPECT_EQ(net_->SendCdpKey(0xFF, 0, 1037, 0), 0);
  EXPECT_EQ(net_->SendCdpKey0F(0xFF), 0);
  EXPECT_EQ(net_->SendCdpKey1F(0xFF), 0);
  EXPECT_EQ(net_->SendCdpSelect(0xFF, 1), 0);
  EXPECT_EQ(net_->SendTunerKey(10, 0x10), 0);
  EXPECT_EQ(net_->SendCdpKey(0x10, 0, 1043, 10), 0);
  EXPECT_EQ(net_->SendCdpKey(0x10, 4, 1037, 0), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(net_->SendTunerKey(1, 0xFF), 1);
  EXPECT_EQ(net_->SendCdpSelect(0x20, 7), 1);
  const std::vector<Bytes> last = Sent();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0][16], 0xFF);
  EXPECT_EQ(Bytes(last[1].begin() + 16, last[1].begin() + 22), (Bytes{0x20, 0xFE, 0x03, 0x11, 0x00, 0x00}));
  unsigned sum = 0;
  for (int i = 9; i <= 21; ++i) sum += last[1][i];
  EXPECT_EQ(last[1][22], static_cast<BYTE>(sum));
}

TEST_F(CommandTest, ZoneSelectFromZoneFlags) {
  PlaceZone(0, 0, 0, 0);
  PlaceZone(1, 2, 15, 1);
  PlaceZone(2, 4, 16, 1);  // no such output: left out
  PlaceZone(3, 200, 0, 1);  // no unit: left out
  BYTE flags[MAX_ZONE] = {};
  flags[0] = flags[1] = flags[2] = flags[3] = 1;
  const _zone_select zs = CNetwork_Wnd::BuildZoneSelect(flags);
  for (int u = 0; u < 10; ++u) {
    EXPECT_EQ(zs.Unit[u].byUnit, u);
    EXPECT_EQ(WORD{zs.Unit[u].wMask}, u == 0 ? 0x0001 : u == 2 ? 0x8000 : 0) << u;
  }
}

// ---- level files ----

class LevelFileTest : public QueueTest {
 protected:
  CString File(int id) { return g_INIManager.GetFilePath(id); }
  void Put(int id, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(section, key, value, File(id));
  }
};

TEST_F(LevelFileTest, StoredLevelsReplaceTheControllersWhenNoPresetRuns) {
  Put(1, L"SOURCE 1", L"Volume", L"50");   // input 0 on channel 6
  Put(1, L"SOURCE 11", L"Volume", L"1");   // input 10 on channel 0
  Put(1, L"SOURCE 16", L"Volume", L"77");  // above the scale: held to its top
  Put(1, L"Output Volume", L"3", L"25");
  Put(1, L"EQ 2", L"4", L"20");
  net_->LoadLevelsFromIni();
  EXPECT_EQ(net_->m_nInputLevel[6], 0);
  EXPECT_EQ(net_->m_nInputLevel[0], 160);
  EXPECT_EQ(net_->m_nInputLevel[5], 0);
  EXPECT_EQ(net_->m_nInputLevel[7], 161);  // missing: index 0
  EXPECT_EQ(net_->m_nOutputLevel[3], 30);
  EXPECT_EQ(net_->m_nOutputLevel[0], 161);
  EXPECT_EQ(net_->m_nEqLevel[2][4], 4);
  EXPECT_EQ(net_->m_nEqLevel[7][6], 12);  // missing: position 12

  // The levels answer: with every device input muted the stored input and output levels stand,
  // the EQ values are the answer's.
  Bytes levels(208, 161);
  levels[0] = 5;  // channel 0 is no device input
  for (int i = 152; i < 208; ++i) levels[static_cast<std::size_t>(i)] = 9;
  LogMark mark = Mark();
  Feed(Answer('i', levels));
  EXPECT_EQ(net_->m_nInputLevel[6], 0);
  EXPECT_EQ(net_->m_nOutputLevel[3], 30);
  EXPECT_EQ(net_->m_nEqLevel[2][4], 9);
  EXPECT_EQ(control_.Take(), (std::vector<Got>{M(WM_NET_LEVELS, 1, 0)}));
  EXPECT_TRUE(EventsSince(mark).empty());

  // One device input not muted: the controller's levels stand, and the first one is logged.
  levels[6] = 160;
  levels[12] = 20;
  mark = Mark();
  Feed(Answer('i', levels));
  EXPECT_EQ(net_->m_nInputLevel[6], 160);
  EXPECT_EQ(net_->m_nOutputLevel[3], 161);
  EXPECT_EQ(control_.Take(), (std::vector<Got>{M(WM_NET_LEVELS, 0, 0)}));
  EXPECT_EQ(EventsSince(mark), (std::vector<CString>{L"m_nInputVol 6"}));
}

TEST_F(LevelFileTest, MixingTableRoundTrip) {
  Put(16, L"Old", L"x", L"1");
  for (int o = 0; o < 8; ++o)
    for (int j = 0; j < 16; ++j) net_->m_nMixLevel[o][j] = o * 16 + j;
  net_->SaveMixingTable();
  kprofile::FlushCache();
  EXPECT_EQ(GetPrivateProfileIntW(L"Output 1", L"Src1", -1, File(16)), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Output 8", L"Src16", -1, File(16)), 127u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Old", L"x", 99, File(16)), 99u);  // the file is written anew

  for (int o = 0; o < 8; ++o)
    for (int j = 0; j < 16; ++j) net_->m_nMixLevel[o][j] = 161;
  Put(16, L"Output 2", L"Src3", L"");  // an empty value reads as 0
  net_->LoadMixingTable();
  for (int o = 0; o < 8; ++o)
    for (int j = 0; j < 16; ++j) EXPECT_EQ(net_->m_nMixLevel[o][j], o == 1 && j == 2 ? 0 : o * 16 + j);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace klinktest
