/*
 * Checks the helper functions against fixed expectations: the volume conversions, the
 * scaled-number decoder, the schedule texts and the lookup of the local address. The volume tests
 * share one table, kSteps, whose row number is the step index, so both directions of the
 * conversion are judged by the same data. The other tests carry their expected values inline. No
 * test depends on another, and only the address test depends on the machine it runs on.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/config/SharedFunctions.h"

namespace {

// Each db value is a whole or half number, which a float holds exactly, so the tests can compare
// attenuations with EXPECT_EQ and need no tolerance.
struct Step {
  int code;
  float db;
};

// The 51 volume steps: index -> device level code and attenuation in dB.
const Step kSteps[51] = {
    {161, 100}, {160, 80}, {150, 75}, {140, 70}, {130, 65}, {122, 61}, {114, 57}, {106, 53}, {98, 49},
    {92, 46},   {86, 43},  {80, 40},  {74, 37},  {68, 34},  {64, 32},  {60, 30},  {56, 28},  {52, 26},
    {48, 24},   {44, 22},  {40, 20},  {38, 19},  {36, 18},  {34, 17},  {32, 16},  {30, 15},  {28, 14},
    {26, 13},   {24, 12},  {22, 11},  {20, 10},  {19, 9.5}, {18, 9},   {17, 8.5}, {16, 8},   {15, 7.5},
    {14, 7},    {13, 6.5}, {12, 6},   {11, 5.5}, {10, 5},   {9, 4.5},  {8, 4},    {7, 3.5},  {6, 3},
    {5, 2.5},   {4, 2},    {3, 1.5},  {2, 1},    {1, 0.5},  {0, 0},
};

TEST(VolumeStepsTest, EveryStepConvertsBothWays) {
  for (int i = 0; i < 51; ++i) {
    SCOPED_TRACE("index " + std::to_string(i));
    EXPECT_EQ(IndexToLevelCode(i), kSteps[i].code);
    // The way back works only because no code occurs twice in the table; a duplicate would make
    // one of its two indexes unreachable.
    EXPECT_EQ(LevelCodeToIndex(kSteps[i].code), i);
    EXPECT_EQ(IndexToAttenuation(i), kSteps[i].db);
  }
}

TEST(VolumeStepsTest, ValuesOutsideTheTablesGiveTheMiddleStep) {
  // 21 and 31 lie inside the range of codes but fall between two entries (22 and 20, 32 and 30).
  // They are not rounded to a neighbour but give index 25, just like codes that are too large or
  // negative.
  for (int code : {21, 31, 162, 200, -1, -161}) EXPECT_EQ(LevelCodeToIndex(code), 25) << code;
  // An unknown code does not survive the round trip: 21 gives index 25, and row 25 holds code 30
  // with 15 dB.
  EXPECT_EQ(IndexToLevelCode(LevelCodeToIndex(21)), 30);
  for (int index : {51, -1, 1000}) {
    EXPECT_EQ(IndexToLevelCode(index), 30) << index;
    EXPECT_EQ(IndexToAttenuation(index), 15.0f) << index;
  }
}

TEST(DecodeScaledValueTest, ScalesByRepeatedTenths) {
  EXPECT_EQ(DecodeScaledValue(0, 1234), 1234.0);
  EXPECT_NEAR(DecodeScaledValue(2, 1234), 12.34, 1e-12);
  // The expected value is built by the same nine multiplications, because each one rounds. A
  // single division or pow could differ in the last bits and fail the exact comparison.
  double tenth9 = 1.0;
  for (int i = 0; i < 9; ++i) tenth9 *= 0.1;
  EXPECT_EQ(DecodeScaledValue(9, 1), tenth9);
  EXPECT_NEAR(DecodeScaledValue(9, 1), 1e-9, 1e-22);
  // The largest scale and value give about 6.55e-251, still well within the range of a double, so
  // the result must be tiny but not zero.
  EXPECT_GT(DecodeScaledValue(255, 65535), 0.0);
  EXPECT_LT(DecodeScaledValue(255, 65535), 1e-250);
}

TEST(ScheduleTextsTest, BuiltInTextsInBothLanguages) {
  CString out;
  // The function returns the caller's own string by reference, which is what lets the loop below
  // call IsEmpty directly on the result.
  EXPECT_EQ(&GetScheduleMessage(182, out, TRUE), &out);
  EXPECT_EQ(out, CString(L"Schedule loading is not available during schedule broadcast. Wait until the broadcast "
                         L"is finished."));
  GetScheduleMessage(182, out, FALSE);
  EXPECT_EQ(out, CString(L"스케줄 방송중에는 스케줄을 불러올 수 없습니다.\r\n방송 종료 후 시도해 주시기 바랍니다."));
  GetScheduleMessage(184, out, FALSE);
  EXPECT_EQ(out, CString(L"음원파일이 경로에 존재하지 않습니다.\r\n스케줄리스트에서 모두 삭제하여 주시기 바랍니다."));
  GetScheduleMessage(185, out, TRUE);
  EXPECT_EQ(out, CString(L"Arbitrary copying/editing the scheduler file itself can cause system malfunctions, so be "
                         L"sure to use the scheduler program to make a schedule."));
  GetScheduleMessage(188, out, TRUE);
  EXPECT_EQ(out, CString(L"By priority, the chime play limiting."));
  GetScheduleMessage(188, out, FALSE);
  EXPECT_EQ(out, CString(L"다른 우선순위 방송으로 인해 차임재생이 불가능합니다."));
  // The numbers just outside the tested span of 182 to 188 have no text in either language.
  for (int n : {181, 189}) {
    for (BOOL english : {TRUE, FALSE}) EXPECT_TRUE(GetScheduleMessage(n, out, english).IsEmpty()) << n;
  }
}

TEST(ScheduleTextsTest, SourceTypeNames) {
  // 1 and 5 stand for the types without a name of their own; both give the same text.
  const std::pair<int, const wchar_t*> cases[] = {{0, L"PC"}, {80, L"Timer"}, {99, L"TTS"}, {1, L"Trell"},
                                                  {5, L"Trell"}};
  for (const auto& [type, name] : cases) {
    CString out;
    EXPECT_EQ(&GetScheduleSourceTypeName(type, out), &out);
    EXPECT_EQ(out, CString(name)) << type;
  }
}

TEST(LocalAddressTest, DottedIPv4OtherThanLoopbackOrEmpty) {
  char buf[16];
  // With no zero byte in the buffer beforehand, the terminator has to come from the function, even
  // for an empty result.
  std::memset(buf, 'x', sizeof buf);
  GetLocalIPAddress(buf);
  std::string address(buf);
  ASSERT_LT(address.size(), 16u);
  if (address.empty()) return;  // a machine without a network address
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &a), 1) << address;
  EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

}  // namespace
