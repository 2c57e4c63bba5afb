#include "audioserver/ServerQue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using orvex::CQue;

namespace {

std::vector<BYTE> Item(int length, BYTE fill) { return std::vector<BYTE>(static_cast<std::size_t>(length), fill); }

TEST(ServerQue, ItemsComeOutInOrderWithTheirLengthAndTagAcrossTheWrap) {
  CQue q;
  std::vector<BYTE> out(200, 0xEE);
  int length = -1;
  BYTE tag = 0xFF;
  // Around the ring more than once; a slot's buffer grows for a longer item and keeps it.
  for (int round = 0; round < 250; ++round) {
    int n = 1 + round % 150;
    auto in = Item(n, static_cast<BYTE>(round));
    ASSERT_EQ(q.Push(in.data(), n, static_cast<BYTE>(round % 4)), CQue::kOk);
    if (round % 3 == 2) {
      ASSERT_EQ(q.Push(in.data(), 0, 1), CQue::kOk);  // empty items are items too
      std::fill(out.begin(), out.end(), 0xEE);
      ASSERT_EQ(q.Pop(out.data(), 200, 8, length, tag), CQue::kOk);
      EXPECT_EQ(length, n);
      EXPECT_EQ(out[8], static_cast<BYTE>(round));
      EXPECT_EQ(out[7], 0xEE);  // nothing before the offset is touched
      ASSERT_EQ(q.Pop(out.data(), 200, 0, length, tag), CQue::kOk);
      EXPECT_EQ(length, 0);
      EXPECT_EQ(tag, 1);
    } else {
      ASSERT_EQ(q.Pop(out.data(), 200, 0, length, tag), CQue::kOk);
      EXPECT_EQ(length, n);
      EXPECT_EQ(tag, round % 4);
      EXPECT_EQ(out[static_cast<std::size_t>(n - 1)], static_cast<BYTE>(round));
    }
  }
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_EQ(q.Pop(out.data(), 200, 0, length, tag), CQue::kRefused);
}

TEST(ServerQue, AFullRingRefusesThePushAndKeepsWhatItHolds) {
  CQue q;
  for (int i = 0; i < CQue::kSlots; ++i) {
    BYTE b = static_cast<BYTE>(i);
    ASSERT_EQ(q.Push(&b, 1, 0), CQue::kOk);
  }
  BYTE extra = 0xAB;
  EXPECT_EQ(q.Push(&extra, 1, 0), CQue::kRefused);
  EXPECT_EQ(q.GetCount(), CQue::kSlots);
  BYTE out[4];
  int length;
  BYTE tag;
  ASSERT_EQ(q.Pop(out, 4, 0, length, tag), CQue::kOk);
  EXPECT_EQ(out[0], 0);  // the oldest, not overwritten
  EXPECT_EQ(q.Push(&extra, 1, 0), CQue::kOk);
  for (int i = 1; i < CQue::kSlots; ++i) {
    ASSERT_EQ(q.Pop(out, 4, 0, length, tag), CQue::kOk);
    EXPECT_EQ(out[0], static_cast<BYTE>(i));
  }
  ASSERT_EQ(q.Pop(out, 4, 0, length, tag), CQue::kOk);
  EXPECT_EQ(out[0], 0xAB);
}

TEST(ServerQue, AnItemLongerThanTheDestinationIsDroppedNotCopied) {
  CQue q;
  auto big = Item(64, 7);
  ASSERT_EQ(q.Push(big.data(), 64, 0), CQue::kOk);
  ASSERT_EQ(q.Push(big.data(), 8, 0), CQue::kOk);
  std::vector<BYTE> out(72, 0);
  int length = -1;
  BYTE tag;
  EXPECT_EQ(q.Pop(out.data(), 64, 8, length, tag), CQue::kTooLong);
  EXPECT_EQ(out[8], 0);
  EXPECT_EQ(q.Pop(out.data(), 64, 8, length, tag), CQue::kOk);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(q.Push(nullptr, 4, 0), CQue::kRefused);
  EXPECT_EQ(q.Push(big.data(), -1, 0), CQue::kRefused);
  EXPECT_FALSE(q.IsOpen());
  q.SetOpen(true);
  EXPECT_TRUE(q.IsOpen());
}

// A keyed item replaces the waiting one of its key by going in at the tail: what was queued
// between the two keeps its order and comes first, across the ring's wrap and in a full ring.
TEST(ServerQue, ANewerItemOfAKeyLeavesTheOldOnesPlaceAndGoesInAtTheTail) {
  CQue q;
  BYTE out[8];
  int length = 0;
  BYTE tag = 0;
  // Move the indexes near the wrap first.
  for (int i = 0; i < CQue::kSlots - 3; ++i) {
    BYTE b = 0;
    ASSERT_EQ(q.Push(&b, 1, 0), CQue::kOk);
    ASSERT_EQ(q.Pop(out, 8, 0, length, tag), CQue::kOk);
  }
  // Items as {value, key}; value 10 + n is the n-th pushed.
  auto push = [&](BYTE value, std::uint32_t key) { return q.PushLatest(&value, 1, static_cast<BYTE>(key), key); };
  auto drain = [&] {
    std::vector<int> values;
    while (q.Pop(out, 8, 0, length, tag) == CQue::kOk) values.push_back(out[0] * 1000 + tag);
    return values;
  };
  ASSERT_EQ(push(10, 7), CQue::kOk);
  ASSERT_EQ(push(11, 0), CQue::kOk);
  ASSERT_EQ(push(12, 8), CQue::kOk);
  ASSERT_EQ(push(13, 0), CQue::kOk);
  ASSERT_EQ(push(14, 0), CQue::kOk);  // past the wrap
  EXPECT_EQ(push(15, 7), CQue::kReplaced);
  EXPECT_EQ(push(16, 0), CQue::kOk);
  EXPECT_EQ(push(17, 8), CQue::kReplaced);
  EXPECT_EQ(q.GetCount(), 6);
  EXPECT_EQ(drain(), (std::vector<int>{11000, 13000, 14000, 15007, 16000, 17008}));

  // A full ring: the replaced key's item leaves the head, the newer one is last.
  ASSERT_EQ(push(1, 5), CQue::kOk);
  for (int i = 1; i < CQue::kSlots; ++i) ASSERT_EQ(push(static_cast<BYTE>(i + 1), 0), CQue::kOk);
  EXPECT_EQ(push(2, 9), CQue::kRefused);
  EXPECT_EQ(push(200, 5), CQue::kReplaced);
  EXPECT_EQ(q.GetCount(), CQue::kSlots);
  std::vector<int> expected;
  for (int i = 1; i < CQue::kSlots; ++i) expected.push_back((i + 1) * 1000);
  expected.push_back(200005);
  EXPECT_EQ(drain(), expected);
}

}  // namespace
