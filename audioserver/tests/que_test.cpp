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

}  // namespace
