/*
 * Pins the wire formats byte for byte: the two 8-bit sums and the table key, the controller frame,
 * the device frame that can travel as its payload, and the reader that cuts controller frames out
 * of a byte stream. The codec tests compare the encoder and the decoder with literal bytes, so an
 * error the two share still shows. The reader test builds its streams with the encoder, so when
 * both fail, look at the golden controller frames first.
 */
#include "sim/controller/frames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zornsim::Bytes;

// Takes the characters alone; a terminating zero would enter the key and change it.
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Sum8 adds modulo 256, and NegSum8 is the byte that brings that sum back to zero: 0xFF + 0x01
// gives 0x00 for both, while 0x8E needs 0x72. The row with 0x8E is the summed part of the first
// golden controller frame below.
TEST(Checks, EightBitSumsAndTableKeys) {
  struct Sum {
    Bytes in;
    std::uint8_t sum, neg;
  } sums[] = {
      {{}, 0x00, 0x00},
      {{0x01}, 0x01, 0xFF},
      {{0xFF, 0x01}, 0x00, 0x00},
      {{0x91, 0x00, 0x77, 0x03, 0x00, 0x61, 0x22, 0x00}, 0x8E, 0x72},
      // Header of a status read of PD unit 3 (device sequence 0x10): its check is 0x42.
      {{0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x10, 0x1E, 0x00, 0x02, 0x02, 0x00, 0x04}, 0xBE, 0x42},
  };
  for (const auto& s : sums) {
    EXPECT_EQ(zornsim::Sum8(s.in.data(), s.in.size()), s.sum);
    EXPECT_EQ(zornsim::NegSum8(s.in.data(), s.in.size()), s.neg);
  }

  // The same text under two start values must give two keys, so an ignored init shows. Empty input
  // hands the start value back, and zero bytes leave a zero start at zero, whatever their number.
  struct Key {
    Bytes in;
    std::uint16_t init, key;
  } keys[] = {
      {Str("123456789"), 0x0000, 0x31C3},  // CRC-16/XMODEM check value
      {Str("123456789"), 0xFFFF, 0x29B1},  // CRC-16/IBM-3740 check value
      {Str("A"), 0x0000, 0x58E5},
      {{}, 0x0000, 0x0000},
      {{}, 0xFFFF, 0xFFFF},
      {Bytes(20, 0x00), 0x0000, 0x0000},  // an empty group's masks
  };
  for (const auto& k : keys) EXPECT_EQ(zornsim::TableKey(k.in, k.init), k.key);
}

// LEN counts code, sequence and payload, so it is the payload size plus 2: the tuner key's six
// bytes give 0x08. The sum runs from the 0x91 to the last payload byte and drops the carry: for
// the acknowledgement of 0xFF, 0x91 + 0x77 + 0x02 + 0x60 + 0xFF = 0x269, sent as 0x69.
TEST(CtrlFrame, GoldenFramesBothWays) {
  struct Case {
    const char* name;
    std::uint8_t code, seq;
    Bytes payload;
    Bytes wire;
  } cases[] = {
      {"link acknowledgement of sequence 0x22", 0x61, 0x22, {0x00},
       {0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x61, 0x22, 0x00, 0x8E, 0x95}},
      {"state request, sequence 0x05 (sum = s + 0x81)", 0x77, 0x05, {},
       {0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x77, 0x05, 0x86, 0x95}},
      {"preset run of preset 3, sequence 0x10 (sum = s + 0x4B)", 0x3D, 0x10, {0x03},
       {0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x3D, 0x10, 0x03, 0x5B, 0x95}},
      {"keep-alive 'a', sequence 0x01 (sum = s + 0x6B)", 0x61, 0x01, {},
       {0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x61, 0x01, 0x6C, 0x95}},
      {"acknowledgement of sequence 0xFF (sum = q + 0x6A)", 0x60, 0xFF, {},
       {0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x60, 0xFF, 0x69, 0x95}},
      {"tuner number key 7 on port 0x10", 0x25, 0x07, {0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23},
       {0x5A, 0x91, 0x00, 0x77, 0x08, 0x00, 0x25, 0x07, 0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23, 0x92, 0x95}},
      {"status read of PD unit 3 in a 0x90 frame", 0x90, 0x33,
       {0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x10, 0x1E, 0x00, 0x02, 0x02, 0x00, 0x04, 0x42, 0x01, 0xFF, 0x5D},
       {0x5A, 0x91, 0x00, 0x77, 0x14, 0x00, 0x90, 0x33, 0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x10, 0x1E, 0x00,
        0x02, 0x02, 0x00, 0x04, 0x42, 0x01, 0xFF, 0x5D, 0x97, 0x95}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zornsim::EncodeCtrlFrame(c.code, c.seq, c.payload), c.wire) << c.name;
    // Declared inside the loop, so values decoded for one case cannot satisfy the next.
    zornsim::CtrlFrame f;
    ASSERT_TRUE(zornsim::DecodeCtrlFrame(c.wire.data(), c.wire.size(), f)) << c.name;
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_EQ(f.seq, c.seq) << c.name;
    EXPECT_EQ(f.payload, c.payload) << c.name;
  }
  // Relies on the link acknowledgement staying the first row of the table.
  EXPECT_EQ(zornsim::EncodeLinkAck(0x22), cases[0].wire);

  // A payload above 255 bytes carries LEN in two bytes, low first (the scenario keys: 646).
  Bytes big = zornsim::EncodeCtrlFrame('j', 0, Bytes(644, 0xFF));
  // LEN is 644 + 2 = 646 = 0x0286, and ten bytes surround the payload, which makes 654 in all.
  EXPECT_EQ(big[4], 0x86);
  EXPECT_EQ(big[5], 0x02);
  EXPECT_EQ(big.size(), 654u);
}

TEST(CtrlFrame, DecodeRefusesBrokenFrames) {
  const Bytes good = {0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x3D, 0x10, 0x03, 0x5B, 0x95};
  // Each row overwrites one byte of the good frame. Bytes 0 and 10 lie outside the sum, so only a
  // direct comparison can catch those two; a change in bytes 1 to 8 also upsets the sum.
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"start", 0, 0x5B}, {"second byte", 1, 0x90}, {"third byte", 2, 0x01}, {"fourth byte", 3, 0x78},
      {"LEN too long", 4, 0x04}, {"LEN too short", 4, 0x01}, {"LEN high byte", 5, 0x01}, {"sum", 9, 0x5C},
      {"end byte", 10, 0x94}, {"payload (sum no longer fits)", 8, 0x04},
  };
  zornsim::CtrlFrame f;
  // The untouched frame has to decode, or the refusals below would prove nothing.
  ASSERT_TRUE(zornsim::DecodeCtrlFrame(good.data(), good.size(), f));
  for (const auto& c : cases) {
    Bytes b = good;
    b[c.at] = c.value;
    EXPECT_FALSE(zornsim::DecodeCtrlFrame(b.data(), b.size(), f)) << c.name;
  }
  EXPECT_FALSE(zornsim::DecodeCtrlFrame(good.data(), good.size() - 1, f));
  EXPECT_FALSE(zornsim::DecodeCtrlFrame(good.data(), 0, f));
}

// A device frame has two checks: byte 14 brings bytes 1 to 13 to zero, and the byte before the end
// does the same for the data. A read has 0x01 where data would stand, hence 0xFF as its check.
// Numbers of two bytes go low byte first, so register 0x0400 is 00 04.
TEST(DevFrame, GoldenReadAndAnswerAndBrokenOnes) {
  const Bytes read = {0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x10, 0x1E, 0x00,
                      0x02, 0x02, 0x00, 0x04, 0x42, 0x01, 0xFF, 0x5D};
  zornsim::DevFrame r{0x0202, 3, 0x81, 0x10, 30, 0x0202, 0x0400, {}};
  EXPECT_EQ(zornsim::EncodeDevFrame(r), read);
  zornsim::DevFrame d;
  ASSERT_TRUE(zornsim::DecodeDevFrame(read.data(), read.size(), d));
  EXPECT_EQ(d.address, 0x0202);
  EXPECT_EQ(d.unit, 3);
  EXPECT_EQ(d.function, 0x81);
  EXPECT_EQ(d.seq, 0x10);
  // In a read the length is 30 although no data follows, so the decoder must not measure it
  // against the frame's size.
  EXPECT_EQ(d.length, 30);
  EXPECT_EQ(d.address2, 0x0202);
  EXPECT_EQ(d.reg, 0x0400);
  EXPECT_TRUE(d.data.empty());

  // The answer of that unit's version register with four bytes of text.
  const Bytes answer = {0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x83, 0x10, 0x04, 0x00, 0x02,
                        0x02, 0x08, 0x00, 0x56, 0x50, 0x44, 0x20, 0x33, 0x19, 0x5D};
  // The length is given as 0 on purpose to this case: the encoder has to take it from the four
  // data bytes, and the wire shows 04 00.
  zornsim::DevFrame a{0x0202, 3, 0x83, 0x10, 0, 0x0202, 8, {'P', 'D', ' ', '3'}};
  EXPECT_EQ(zornsim::EncodeDevFrame(a), answer);
  ASSERT_TRUE(zornsim::DecodeDevFrame(answer.data(), answer.size(), d));
  EXPECT_EQ(d.length, 4);
  EXPECT_EQ(d.data, (Bytes{'P', 'D', ' ', '3'}));

  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {{"start", 0, '('},         {"header check", 14, 0x57}, {"data", 16, 0x51},
               {"data check", 19, 0x18},  {"end", 20, ')'},           {"length past the end", 8, 0x05}};
  for (const auto& c : cases) {
    Bytes b = answer;
    b[c.at] = c.value;
    // Of these rows only the length falls in the range. Its header check moves from 0x56 to 0x55,
    // so the refusal has to come from the length itself, which puts the end byte one past the
    // buffer.
    if (c.at >= 2 && c.at <= 13) b[14] = zornsim::NegSum8(b.data() + 1, 13);  // keep the header check right
    EXPECT_FALSE(zornsim::DecodeDevFrame(b.data(), b.size(), d)) << c.name;
  }
  EXPECT_FALSE(zornsim::DecodeDevFrame(answer.data(), answer.size() - 1, d));
  Bytes badRead = read;
  // 0x02 + 0xFE is 0x100, so the data check still holds and only the value itself can be refused.
  badRead[15] = 0x02;  // a read carries 0x01
  badRead[16] = 0xFE;
  EXPECT_FALSE(zornsim::DecodeDevFrame(badRead.data(), badRead.size(), d));
}

TEST(FrameReader, CutsFramesOutOfNoisySplitAndJoinedStreams) {
  const Bytes a = zornsim::EncodeCtrlFrame(0x77, 1, {});
  const Bytes b = zornsim::EncodeCtrlFrame(0x25, 2, {0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23});
  Bytes badSum = zornsim::EncodeCtrlFrame(0x72, 3, {});
  // Without a payload the frame has ten bytes, and index 8 is its sum.
  badSum[8] ^= 0x01;
  Bytes badEnd = zornsim::EncodeCtrlFrame(0x71, 4, {});
  badEnd.back() = 0x00;
  const Bytes hugeLen = {'Z', 0x91, 0x00, 0x77, 0xFF, 0xFF};  // LEN no frame can have

  struct Case {
    const char* name;
    std::vector<Bytes> feeds;
    std::vector<std::uint8_t> seqs;  // frames expected, in order
    // Bytes that ended up in no returned frame. The noise row has three before the first frame,
    // one between and one at the end, so 5; its 'Z' is a false start right before a real one,
    // which must not be swallowed with it.
    std::size_t skipped;
  } cases[] = {
      {"one frame in two reads", {Bytes(a.begin(), a.begin() + 5), Bytes(a.begin() + 5, a.end())}, {1}, 0},
      {"two frames in one read", {[&] {
         Bytes j = a;
         j.insert(j.end(), b.begin(), b.end());
         return j;
       }()},
       {1, 2}, 0},
      {"noise and the trailing zero byte", {Bytes{0x00, 0x13, 'Z'}, a, Bytes{0x00}, b, Bytes{0x00}}, {1, 2}, 5},
      {"a frame with a wrong sum is skipped", {badSum, a}, {1}, badSum.size()},
      {"a frame with a wrong end byte is skipped", {badEnd, b}, {2}, badEnd.size()},
      {"an impossible length resynchronises", {hugeLen, a}, {1}, hugeLen.size()},
  };
  for (const auto& c : cases) {
    zornsim::FrameReader r;
    std::vector<std::uint8_t> got;
    for (const auto& f : c.feeds) {
      // One feed can complete no frame or several, so Next is called until it returns false before
      // more bytes go in.
      r.Feed(f);
      zornsim::CtrlFrame fr;
      while (r.Next(fr)) got.push_back(fr.seq);
    }
    EXPECT_EQ(got, c.seqs) << c.name;
    EXPECT_EQ(r.Skipped(), c.skipped) << c.name;
    // Nothing may stay buffered, not even the beginning of a broken frame.
    EXPECT_EQ(r.Pending(), 0u) << c.name;
  }

  // An incomplete frame waits, byte by byte, and is whole exactly once.
  zornsim::FrameReader r;
  zornsim::CtrlFrame f;
  for (std::size_t i = 0; i + 1 < b.size(); ++i) {
    r.Feed(&b[i], 1);
    EXPECT_FALSE(r.Next(f)) << i;
  }
  r.Feed(&b.back(), 1);
  ASSERT_TRUE(r.Next(f));
  EXPECT_EQ(f.code, 0x25);
  EXPECT_EQ(f.payload, (Bytes{0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23}));
  EXPECT_FALSE(r.Next(f));
}

}  // namespace
