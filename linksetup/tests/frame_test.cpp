// The module frame byte for byte, as the format defines it, and the cutter fed the way a serial
// line delivers bytes: split, joined and with noise between frames.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "linksetup/KovFrame.h"
#include "linksetup/KovMsg.h"
#include "common/testsupport/kov_test_frames.h"
#include "linksetup/ParsingData.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"

namespace {

using Bytes = std::vector<BYTE>;

using kovtest::ModuleFrame;
using kovtest::Neg;

// The header sum of a frame to module m: 10 02 m 00 82 seq len 00 10 02 00 04.
BYTE HeaderCheck(int m, BYTE seq, BYTE len) { return Neg(0x10 + 0x02 + m + 0x82 + seq + len + 0x10 + 0x02 + 0x04); }

TEST(KovFrame, KeyCommandOnASerialChannel) {
  CKovHelper helper;
  const BYTE cmd[5] = {0xFE, 0x03, 0x10, 0x20, 0x31};
  // One helper sends the same command three times, so only byte 7, the sequence, and byte 14, the
  // header check that covers it, may change between the frames.
  for (BYTE seq = 0; seq < 3; ++seq) {
    ASSERT_TRUE(helper.SendKeyCommand(1, cmd, 2));
    // Length 7 is the five command bytes plus the two channel bytes 02 00. The check before ']'
    // runs from the channel on: 02 + FE + 03 + 10 + 20 + 31 = 164 hex, and the low byte 64 negated
    // is 9C.
    const Bytes expected = {0x5B, 0x00, 0x10, 0x02, 0x01, 0x00, 0x82, seq, 0x07, 0x00, 0x10, 0x02,
                            0x00, 0x04, HeaderCheck(1, seq, 7), 0x02, 0x00, 0xFE, 0x03, 0x10, 0x20, 0x31, 0x9C, 0x5D};
    EXPECT_EQ(Bytes(helper.GetFrame(), helper.GetFrame() + 24), expected) << int(seq);
    EXPECT_EQ(helper.m_nDataLength, 5);
  }
  CString text = helper.GetFrameText();
  EXPECT_EQ(text.GetLength(), 24 * 4);
  EXPECT_EQ(text.Left(12), CString(L"5B  00  10  "));
  EXPECT_EQ(text.Right(8), CString(L"9C  5D  "));
}

TEST(KovFrame, KeyCommandOnATrellChannelIsTheShortForm) {
  CKovHelper helper;
  const BYTE cmd[5] = {0xFE, 0x03, 0x10, 0x20, 0x31};
  ASSERT_TRUE(helper.SendKeyCommand(0, cmd, 8));
  const Bytes f(helper.GetFrame(), helper.GetFrame() + 24);
  // Only device type and key code follow the channel, so the length is 4 and the check at 19 is 08
  // + 10 + 20 = 38 hex negated, C8. The same check and ']' stand again at the long form's places,
  // 22 and 23.
  const Bytes head = {0x5B, 0x00, 0x10, 0x02, 0x00, 0x00, 0x82, 0x00, 0x04, 0x00, 0x10, 0x02, 0x00, 0x04,
                      HeaderCheck(0, 0, 4), 0x08, 0x00, 0x10, 0x20, 0xC8, 0x5D};
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 21), head);
  EXPECT_EQ(f[21], 0x00);  // left from before
  EXPECT_EQ(f[22], 0xC8);
  EXPECT_EQ(f[23], 0x5D);
  EXPECT_EQ(helper.GetFrameText().GetLength(), 21 * 4);
}

TEST(KovFrame, UserCommandsAndTheSequence) {
  CKovHelper helper;
  const BYTE five[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(helper.SendData(2, five, 5, 4));
  EXPECT_EQ(helper.GetFrame()[8], 5);  // the data bytes alone
  // The channel enters the check though the length leaves it out: 4 + 15 = 13 hex, negated ED.
  EXPECT_EQ(helper.GetFrame()[22], Neg(4 + 0 + 1 + 2 + 3 + 4 + 5));
  const BYTE three[3] = {0xA0, 0xA1, 0xA2};
  ASSERT_TRUE(helper.SendData(3, three, 3, 5));
  const BYTE* f = helper.GetFrame();
  EXPECT_EQ(f[4], 3);
  EXPECT_EQ(f[7], 1);
  EXPECT_EQ(f[8], 3);
  EXPECT_EQ(f[9], 0);
  EXPECT_EQ(f[14], HeaderCheck(3, 1, 3));
  // Three data bytes fill 17 to 19; 20 and 21 still hold the 4 and 5 of the command before. Those
  // count neither in the length nor in the check, 5 + A0 + A1 + A2 = 1E8 hex, negated 18.
  EXPECT_EQ(Bytes(f + 15, f + 24), (Bytes{0x05, 0x00, 0xA0, 0xA1, 0xA2, 4, 5, Neg(5 + 0xA0 + 0xA1 + 0xA2), 0x5D}));
  const BYTE six[6] = {};
  // Five data bytes are the most a frame takes; a sixth is refused and the frame of the call
  // before stays.
  EXPECT_FALSE(helper.SendData(0, six, 6, 0));
  EXPECT_EQ(helper.GetFrame()[7], 1);  // nothing built
  // The sequence runs 0..255 and starts again.
  CKovHelper counter;
  const BYTE cmd[5] = {0xFE, 0x03, 0x0B, 0x10, 0x1C};
  // The 257th frame, i = 256, must carry 0 again, as the cast to BYTE gives.
  for (int i = 0; i < 257; ++i) {
    counter.SendKeyCommand(0, cmd, 0);
    ASSERT_EQ(counter.GetFrame()[7], static_cast<BYTE>(i));
  }
}

// ---- the cutter ----

std::vector<Bytes> Cut(const std::vector<Bytes>& chunks, CKovFrameCutter& cutter) {
  std::vector<Bytes> out;
  for (const Bytes& c : chunks) cutter.Feed(c.data(), c.size(), [&](const Bytes& f) { out.push_back(f); });
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(KovFrameCutter, SplitJoinedAndGarbledStreams) {
  const Bytes a = ModuleFrame(0, 1, {0xFE, 0x0B, 0x10, 0x01, 0x22});
  const Bytes b = ModuleFrame(3, 5, {0x5D, 0x5D});   // ']' in the data
  const Bytes c = ModuleFrame(1, 0, {0x5B, 0x00, 0x11, 0x5D, 0x5B});  // '[' and ']' in the data
  Bytes badHeader = a;
  badHeader[7] ^= 0x40;  // sequence changed, header check no longer fits
  Bytes noEnd = a;
  // The header still fits its check, so only the byte where the length puts ']' shows that this
  // frame is bad. The cutter must then still find b.
  noEnd.back() = 0x00;
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> frames;
    std::size_t left = 0;
  } cases[] = {
      {"whole", {a}, {a}},
      {"byte by byte", {}, {a}},
      {"split in two", {Bytes(a.begin(), a.begin() + 9), Bytes(a.begin() + 9, a.end())}, {a}},
      {"three joined", {Join({a, b, c})}, {a, b, c}},
      {"stray bytes before and between", {Join({{0x00, 0x5D, 0x77}, a, {0x13, 0x5D}, b})}, {a, b}},
      {"a false '[' in front", {Join({{0x5B, 0x01, 0x02}, a})}, {a}},
      {"a header that fails its check", {Join({badHeader, c})}, {c}},
      {"no ']' where the length ends it", {Join({noEnd, b})}, {b}},
      {"a frame still coming", {Join({a, Bytes(b.begin(), b.begin() + 10)})}, {a}, 10},
  };
  // Fills the second row, left empty above, with a in one-byte chunks. The index 1 ties this loop
  // to the order of the rows.
  for (const Bytes& byte : [&] {
         std::vector<Bytes> v;
         for (BYTE x : a) v.push_back({x});
         return v;
       }())
    cases[1].chunks.push_back(byte);
  for (const Case& k : cases) {
    CKovFrameCutter cutter;
    EXPECT_EQ(Cut(k.chunks, cutter), k.frames) << k.name;
    EXPECT_EQ(cutter.Pending(), k.left) << k.name;
  }
}

TEST(KovFrameCutter, NoiseNeverGrowsTheBufferPastOneFrame) {
  CKovFrameCutter cutter;
  Bytes noise;
  for (int i = 0; i < 5000; ++i) noise.push_back(static_cast<BYTE>(i * 37 + (i >> 3)));
  noise[100] = 0x5B;
  std::size_t most = 0;
  int frames = 0;
  for (BYTE x : noise) {
    cutter.Feed(&x, 1, [&](const Bytes&) { ++frames; });
    most = std::max(most, cutter.Pending());
  }
  EXPECT_LE(most, CKovFrameCutter::kMaxFrame);
  // A '[' header claiming a huge length is given up at once.
  Bytes huge = ModuleFrame(0, 0, {1, 2, 3});
  // Length bytes FF 01, low byte first, claim 511. The header check is then worked out anew over
  // bytes 2 to 13, so the header passes it and only the length can give the frame away.
  huge[8] = 0xFF;
  huge[9] = 0x01;
  huge[14] = 0;
  unsigned h = 0;
  for (int i = 2; i < 14; ++i) h += huge[i];
  huge[14] = Neg(h);
  const Bytes good = ModuleFrame(0, 2, {9});
  std::vector<Bytes> got = Cut({Join({huge, good})}, cutter);
  // The cutter still held what the noise left, so only the last frame cut is compared.
  EXPECT_EQ(got.back(), good);
}

// ---- the receive thread ----

class FrameSink : public CWnd {
 public:
  struct Got {
    int module, channel;
    Bytes frame;
  };
  std::vector<Got> got;

 protected:
  afx_msg LRESULT OnFrame(WPARAM m, LPARAM c) {
    // The message carries just module and channel; the bytes lie in the shared buffer for that
    // pair. It is taken by reference so that the clear after the copy empties the buffer itself.
    std::vector<BYTE>& f = g_ParsingData.FrameBuffer(static_cast<int>(m), static_cast<int>(c));
    got.push_back({static_cast<int>(m), static_cast<int>(c), f});
    f.clear();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FrameSink, CWnd)
  ON_MESSAGE(WM_KOV_FRAME, &FrameSink::OnFrame)
END_MESSAGE_MAP()

TEST(KovReceive, OnlyFramesOfSerialChannelsOfModules0To3ReachTheDialog) {
  FrameSink sink;
  ASSERT_TRUE(sink.CreateEx(0, nullptr, L"sink", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  // Set before Start and cleared only after Stop, so the receive thread has its target window for
  // the whole run.
  g_ParsingData.m_hWnd = sink.m_hWnd;
  ASSERT_TRUE(g_ParsingData.Start());
  const Bytes good = ModuleFrame(2, 5, {0xFE, 0x05, 0x10, 0x00, 0x00});
  // Refused in turn: channel 6, a Trell channel; 83 in place of the command byte 82; module 4. The
  // good frame comes last, so once it arrives the others have already gone through.
  const Bytes all = Join({ModuleFrame(0, 6, {1}), ModuleFrame(0, 1, {1}, 0x83), ModuleFrame(4, 1, {1}), good});
  // Delivered in chunks of seven, as the port's watch thread would.
  for (std::size_t at = 0; at < all.size(); at += 7) {
    const Bytes chunk(all.begin() + static_cast<std::ptrdiff_t>(at),
                      all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + 7)));
    g_ParsingData.PushChunk(static_cast<BYTE>(at), chunk.data(), static_cast<int>(chunk.size()));
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // OnFrame runs on this thread and only while it pumps messages, so a plain wait would not see
  // the frame. The deadline keeps a lost frame from hanging the test.
  while (sink.got.empty() && std::chrono::steady_clock::now() < end) {
    kui::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_ParsingData.Stop();
  g_ParsingData.m_hWnd = nullptr;
  ASSERT_EQ(sink.got.size(), 1u);
  EXPECT_EQ(sink.got[0].module, 2);
  EXPECT_EQ(sink.got[0].channel, 5);
  EXPECT_EQ(sink.got[0].frame, good);
  sink.DestroyWindow();
}

}  // namespace
