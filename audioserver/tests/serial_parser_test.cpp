// The receive side of the controller's line: frames found in the byte stream however it arrives,
// each acknowledged on the line with its sequence byte and handed to the forwarder once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audioserver/Dlg_Communication.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexView.h"
#include "common/wire/LinkFrame.h"
#include "platform/serial/serial.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Z(BYTE command, BYTE seq, Bytes payload = {}) { return klink::BuildControllerFrame(command, seq, payload); }

// A device register frame: '[' 0 address unit function seq length address2 register HCHK data DCHK ']'.
Bytes Dev(BYTE seq, Bytes data) {
  Bytes f = {0x5B, 0x00, 0x20, 0x01, 0x03, 0x00, 0x83, seq, static_cast<BYTE>(data.size()),
             static_cast<BYTE>(data.size() >> 8), 0x00, 0x00, 0x00, 0x04};
  f.push_back(klink::Checksum(f.data() + 1, 13));
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(klink::Checksum(data.data(), data.size()));
  f.push_back(0x5D);
  return f;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Forwarded {
  Bytes frame;
  BYTE tag;
  bool operator==(const Forwarded&) const = default;
};

class SerialParser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view_.CreateQueues());
    dlg_.SetServer(&view_);
    ASSERT_TRUE(line_.Open());
    setenv("KELDRA_COM7", line_.SlavePath().c_str(), 1);
    ASSERT_TRUE(dlg_.OpenComm(7));
  }
  void Feed(const Bytes& b) { dlg_.OnCommBytes(b.data(), static_cast<int>(b.size())); }
  // A parser tick.
  void Tick() { dlg_.ParseSerialFrames(); }
  std::vector<Forwarded> Taken() {
    std::vector<Forwarded> out;
    Bytes buf(4096);
    int length;
    BYTE tag;
    while (view_.m_pQue[1]->Pop(buf.data(), 4096, 0, length, tag) == orvex::CQue::kOk)
      out.push_back({Bytes(buf.begin(), buf.begin() + length), tag});
    return out;
  }
  // The acknowledgements written to the line (sequence bytes), waiting for `count` of them.
  Bytes Acks(std::size_t count) {
    auto bytes = line_.ReadMaster(count * 11, count ? 2000 : 150);
    Bytes seqs;
    for (std::size_t i = 0; i + 11 <= bytes.size(); i += 11) {
      EXPECT_EQ(Bytes(bytes.begin() + i, bytes.begin() + i + 11), orvex::MakeLinkAck(bytes[i + 7]));
      seqs.push_back(bytes[i + 7]);
    }
    EXPECT_EQ(bytes.size() % 11, 0u);
    return seqs;
  }

  COrvexView view_;
  CDlg_Communication dlg_;
  kserial::PtyPair line_;
};

TEST_F(SerialParser, AFrameSplitOverTwoReadsIsTakenOnceAfterTheSecond) {
  Bytes f = Z(0x60, 0x22, {0x05});
  Feed(Bytes(f.begin(), f.begin() + 4));
  Tick();
  Feed(Bytes(f.begin() + 4, f.end() - 1));
  Tick();
  EXPECT_TRUE(Taken().empty());
  EXPECT_TRUE(Acks(0).empty());
  Feed(Bytes(f.end() - 1, f.end()));
  Tick();
  EXPECT_EQ(Taken(), (std::vector<Forwarded>{{f, orvex::SERIAL_FRAME_CONTROLLER}}));
  EXPECT_EQ(Acks(1), Bytes{0x22});
  EXPECT_EQ(dlg_.RxDataCount(), 0);  // all consumed: the buffer starts again
}

TEST_F(SerialParser, FramesJoinedInOneReadAreAllTakenInOrderInOneTick) {
  Bytes a = Z('V', 0x10, {1, 2, 3}), b = Z(0x60, 0x11, {0x20}), d = Dev(0x12, {9, 8, 7, 6});
  Feed(Cat({a, d, b}));
  Tick();
  EXPECT_EQ(Taken(), (std::vector<Forwarded>{{a, orvex::SERIAL_FRAME_CONTROLLER},
                                             {d, orvex::SERIAL_FRAME_DEVICE},
                                             {b, orvex::SERIAL_FRAME_CONTROLLER}}));
  EXPECT_EQ(Acks(3), (Bytes{0x10, 0x12, 0x11}));
}

TEST_F(SerialParser, GarbageAndBrokenFramesAreSkippedAndTheNextFrameFound) {
  Bytes good1 = Z(0x60, 0x31), good2 = Z(0x60, 0x32), good3 = Z(0x60, 0x33), good4 = Z(0x60, 0x34);
  Bytes badEnd = Z(0x60, 0x40, {1, 2});
  badEnd.back() = 0x00;
  Bytes badHeader = Dev(0x41, {1, 2, 3});
  badHeader[14] ^= 0xFF;
  Bytes badDevEnd = Dev(0x42, {1});
  badDevEnd.back() = 0x00;
  // Noise, then each broken frame followed by a good one; one frame per tick after a skip.
  Feed(Cat({{0x00, 0x13, 0xFF}, good1, badEnd, good2, badHeader, good3, badDevEnd, good4}));
  std::vector<Forwarded> all;
  for (int tick = 0; tick < 12; ++tick) {
    Tick();
    for (auto& f : Taken()) all.push_back(f);
  }
  EXPECT_EQ(all, (std::vector<Forwarded>{{good1, orvex::SERIAL_FRAME_CONTROLLER},
                                         {good2, orvex::SERIAL_FRAME_CONTROLLER},
                                         {good3, orvex::SERIAL_FRAME_CONTROLLER},
                                         {good4, orvex::SERIAL_FRAME_CONTROLLER}}));
  EXPECT_EQ(Acks(4), (Bytes{0x31, 0x32, 0x33, 0x34}));
}

TEST_F(SerialParser, AStrayStartByteDoesNotHoldBackTheFrameAfterIt) {
  // A 'Z' of noise whose following bytes would read as a long length: the frame behind it is
  // still taken at once, not after kilobytes more have arrived.
  Bytes good = Z(0x60, 0x51);
  Feed(Cat({{0x5A, 0x00, 0x00, 0x00, 0xF0, 0x03}, good}));
  Tick();
  Tick();
  EXPECT_EQ(Taken(), (std::vector<Forwarded>{{good, orvex::SERIAL_FRAME_CONTROLLER}}));
  // A frame longer than any the link carries is noise as well.
  Bytes huge = {0x5A, 0x91, 0x00, 0x77, 0xFF, 0x07};
  Feed(Cat({huge, good}));
  Tick();
  Tick();
  EXPECT_EQ(Taken().size(), 1u);
  EXPECT_EQ(Acks(2), (Bytes{0x51, 0x51}));
}

TEST_F(SerialParser, AFrameWithAWrongSumIsNeitherAcknowledgedNorForwarded) {
  Bytes bad = Z('X', 0x61, {1, 2, 3});
  bad[bad.size() - 2] ^= 0x01;
  Bytes badData = Dev(0x62, {4, 5});
  badData[badData.size() - 2] ^= 0x01;
  Bytes good = Z('X', 0x63, {1, 2, 3});
  Feed(Cat({bad, badData, good}));
  for (int tick = 0; tick < 6; ++tick) Tick();
  EXPECT_EQ(Taken(), (std::vector<Forwarded>{{good, orvex::SERIAL_FRAME_CONTROLLER}}));
  EXPECT_EQ(Acks(1), Bytes{0x63});
  EXPECT_TRUE(Acks(0).empty());
}

TEST_F(SerialParser, AFrameTooShortToCarryACommandAndASequenceByteIsSkipped) {
  // Well formed but for its length: 'Z' 91 00 'w', L = 0 or 1, the bytes, the sum, the end byte.
  auto shortFrame = [](Bytes lengthAndData) {
    Bytes f = {0x5A, 0x91, 0x00, 0x77};
    f.insert(f.end(), lengthAndData.begin(), lengthAndData.end());
    f.push_back(klink::Sum8(f.data() + 1, f.size() - 1));
    f.push_back(0x95);
    return f;
  };
  Bytes good = Z(0x60, 0x71), next = Z(0x60, 0x72);
  Feed(Cat({shortFrame({0x00, 0x00}), good, shortFrame({0x01, 0x00, 0x60}), next}));
  std::vector<Forwarded> all;
  for (int tick = 0; tick < 6; ++tick) {
    Tick();
    for (auto& f : Taken()) all.push_back(f);
  }
  EXPECT_EQ(all, (std::vector<Forwarded>{{good, orvex::SERIAL_FRAME_CONTROLLER}, {next, orvex::SERIAL_FRAME_CONTROLLER}}));
  EXPECT_EQ(Acks(2), (Bytes{0x71, 0x72}));
  EXPECT_TRUE(Acks(0).empty());
}

TEST_F(SerialParser, WithThePortClosedFramesAreForwardedButNothingIsWritten) {
  dlg_.CloseComm();
  Bytes f = Z(0x60, 0x70);
  Feed(f);
  Tick();
  EXPECT_EQ(Taken().size(), 1u);
  EXPECT_TRUE(Acks(0).empty());
}

TEST_F(SerialParser, TheBufferOverflowsOnlyWhenUnparsedBytesFillIt) {
  // Parsed bytes before an incomplete frame make room for more.
  Bytes f = Z(0x60, 0x01, Bytes(200, 0x33));
  Bytes stream;
  while (stream.size() < 70000) stream.insert(stream.end(), f.begin(), f.end());
  std::size_t fed = 0, frames = 0;
  while (fed < stream.size()) {
    std::size_t n = std::min<std::size_t>(2048, stream.size() - fed);
    Feed(Bytes(stream.begin() + fed, stream.begin() + fed + n));
    fed += n;
    Tick();
    frames += Taken().size();
  }
  EXPECT_EQ(frames * f.size(), stream.size());
  EXPECT_EQ(dlg_.RxDataCount(), 0);

  // Without parsing, 65536 bytes are the most the buffer holds: then it is emptied.
  Bytes chunk(2048, 0x00);
  for (int i = 0; i < 32; ++i) Feed(chunk);
  EXPECT_EQ(dlg_.RxDataCount(), 65536);
  Feed(chunk);
  EXPECT_EQ(dlg_.RxDataCount(), 0);
}

}  // namespace
