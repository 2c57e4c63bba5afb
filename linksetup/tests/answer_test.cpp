// The device frame check with the module device, and a device answer gathered from module frames
// and decoded into the panel's status record.
#include <gtest/gtest.h>

#include <vector>

#include "common/wire/ZRProtocolCtrl.h"
#include "linksetup/PlayerAnswer.h"
#include "common/testsupport/kov_test_frames.h"

namespace {

using Bytes = std::vector<BYTE>;

// A frame of the test helper with the module device's fields.
Bytes DeviceFrame(WORD address, WORD unit, BYTE function, WORD reg, const Bytes& data, WORD address2 = 0xFFFF) {
  return kovtest::DeviceFrame(address, unit, function, reg, data, 9, address2 == 0xFFFF ? -1 : address2);
}

TEST(DeviceFrameCheck, ResultsOfTheModuleDevice) {
  CZRProtocolCtrl ctrl;
  ASSERT_EQ(ctrl.AddDevice(DEVICE_ADDRESS_KOV, 0), 1);
  ASSERT_NE(ctrl.GetKov(), nullptr);
  const Bytes module = {0x01, 0x00, 0xFE, 0x05, 0x10, 0x21, 0x00};
  const Bytes good = DeviceFrame(0x0210, 0, 0x82, 0x0400, module);
  auto check = [&](Bytes f) { return ctrl.CheckFrame(f.data(), static_cast<int>(f.size())); };
  Bytes noStart = good, badHeader = good, badData = good, longCount = good;
  noStart[0] = 0x5C;
  badHeader[14] ^= 1;
  badData[22] ^= 1;
  longCount[8] = 9;  // past the frame
  longCount[14] = static_cast<BYTE>(longCount[14] - 2);
  EXPECT_EQ(check(noStart), CZRProtocolCtrl::kNoStart);
  EXPECT_EQ(check(DeviceFrame(0x0200, 0, 0x82, 0x0400, module)), CZRProtocolCtrl::kOtherAddress);
  EXPECT_EQ(check(DeviceFrame(0x0210, 1, 0x82, 0x0400, module)), CZRProtocolCtrl::kOtherUnit);
  EXPECT_EQ(check(badHeader), CZRProtocolCtrl::kHeaderCheck);
  EXPECT_EQ(check(badData), CZRProtocolCtrl::kDataCheck);
  EXPECT_EQ(check(longCount), CZRProtocolCtrl::kDataCheck);
  EXPECT_EQ(check(Bytes(good.begin(), good.begin() + 10)), CZRProtocolCtrl::kHeaderCheck);
  EXPECT_EQ(Bytes(ctrl.GetKov()->Image(), ctrl.GetKov()->Image() + 7), Bytes(7, 0));  // nothing stored yet
  EXPECT_EQ(check(good), CZRProtocolCtrl::kFrameTaken);
  EXPECT_EQ(Bytes(ctrl.GetKov()->Image(), ctrl.GetKov()->Image() + 7), module);
  EXPECT_EQ(ctrl.m_wCount, 7);
  EXPECT_EQ(ctrl.m_byFunction, 0x82);
  // A module frame with more data than the image holds is cut at the image's end.
  const Bytes big(30, 0x44);
  EXPECT_EQ(check(DeviceFrame(0x0210, 0, 0x82, 0x0400, big)), CZRProtocolCtrl::kFrameTaken);
  EXPECT_EQ(ctrl.GetKov()->Image()[CKov::kImageSize - 1], 0x44);
  // General registers: only answers are stored, an unknown register is refused.
  ctrl.m_wAddress = 0x0210;
  EXPECT_EQ(check(DeviceFrame(0x0210, 0, 0x83, 12, {1, 2, 3, 4})), CZRProtocolCtrl::kFrameTaken);
  EXPECT_EQ(Bytes(ctrl.m_GeneralImage + 12, ctrl.m_GeneralImage + 16), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(check(DeviceFrame(0x0210, 0, 0x83, 13, {1, 2, 3, 4})), 2);
  // A frame whose kind has no object here.
  EXPECT_EQ(check(DeviceFrame(0x0210, 0, 0x83, 0x0400, {1}, 0x0202)), CZRProtocolCtrl::kNoDevice);
}

TEST(DeviceFrameCheck, SlotsAndDevices) {
  EXPECT_EQ(CZRProtocolCtrl::SlotOfAddress(0, -1), 1);
  EXPECT_EQ(CZRProtocolCtrl::SlotOfAddress(12, -1), 13);
  EXPECT_EQ(CZRProtocolCtrl::SlotOfAddress(16, -1), 16);
  EXPECT_EQ(CZRProtocolCtrl::SlotOfAddress(14, -7), -7);
  CZRProtocolCtrl ctrl;
  EXPECT_EQ(ctrl.CreateDevice(16), 1);
  EXPECT_EQ(ctrl.CreateDevice(16), -1);
  EXPECT_EQ(ctrl.CreateDevice(14), -1);
  EXPECT_EQ(ctrl.CreateDevice(4), 1);  // a kind that keeps no data
  ctrl.DeleteDevice(16);
  EXPECT_EQ(ctrl.GetKov(), nullptr);
  EXPECT_EQ(ctrl.CreateDevice(16), 1);
}

TEST(PlayerAnswer, WhenAnAnswerIsComplete) {
  using kov::AnswerStep;
  struct Case {
    Bytes answer;
    AnswerStep step;
  } cases[] = {
      {{}, AnswerStep::Wait},
      {{0xFE}, AnswerStep::Wait},
      {{0xFE, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}, AnswerStep::Wait},        // no length, 10 bytes
      {{0xFE, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}, AnswerStep::Drop},     // no length, 11 bytes
      {{0xFE, 0x03, 0x10, 0x00, 0x00}, AnswerStep::Decode},            // n = h - 2
      {{0xFD, 0x03, 0x10, 0x00, 0x00}, AnswerStep::Drop},              // complete, not an answer
      {{0xFE, 0x06, 0x10, 0x00, 0x00}, AnswerStep::Wait},              // n = h + 1
      {{0xFD, 0x06, 0x10, 0x00, 0x00}, AnswerStep::Drop},
      {{0xFE, 0x09, 0x10, 0x00, 0x00}, AnswerStep::Wait},              // more to come
      {Bytes(50, 0x09), AnswerStep::Wait},
      {Bytes(51, 0x09), AnswerStep::Drop},
  };
  for (const Case& c : cases) EXPECT_EQ(kov::JudgeAnswer(c.answer), c.step) << c.answer.size();
}

TEST(PlayerAnswer, DecodedByDeviceClass) {
  struct Case {
    const char* name;
    Bytes answer;
    std::vector<std::pair<int, int>> bytes;  // (index, value) of the record
    std::vector<std::pair<int, int>> words;  // (index, value) of 16-bit fields
  } cases[] = {
      // a[3] = 11 0010 1 1: s0 3, s1 2, s2 1, s3 1; class 0x10 with a[4] = 0011 1011.
      {"CD-K1", {0xFE, 0x05, 0x10, 0xCB, 0x3B, 0x02, 0x05},
       {{0, 3}, {1, 2}, {2, 1}, {3, 1}, {7, 1}, {8, 1}, {9, 2}, {10, 1}, {11, 1}}, {{12, 0x205}}},
      {"CD-K2 page 0", {0xFE, 0x05, 0x11, 0x00, 0x20, 0x01, 0x10}, {{1, 0}, {7, 1}, {8, 0}, {11, 0}}, {{12, 0x110}}},
      {"CD-K3", {0xFE, 0x06, 0x13, 0x00, 0x5D, 0x03, 0xFF, 0x07},
       {{1, 1}, {7, 1}, {8, 0}, {9, 7}, {10, 0}, {11, 1}, {14, 7}}, {{12, 0x3FF}}},
      // s1 = 4: the play bits from a[7], the track from a[8..9], 0 while a[7] bit 7 is clear.
      {"CD-K2 page 4", {0xFE, 0x08, 0x11, 0x10, 0, 0, 0, 0xC1, 0x01, 0x02},
       {{1, 4}, {5, 1}, {6, 1}, {11, 1}}, {{12, 0x102}}},
      {"CD-K2 page 4, no disc", {0xFE, 0x08, 0x11, 0x10, 0, 0, 0, 0x41, 0x01, 0x02}, {{5, 0}, {6, 1}}, {{12, 0}}},
      {"CD-K2 page 5", {0xFE, 0x0C, 0x11, 0x14, 0, 0, 0, 0, 0, 0, 0x91, 0x00, 0x63, 0x06},
       {{1, 5}, {4, 1}, {8, 1}, {11, 1}, {14, 2}}, {{12, 0x63}}},
      {"deck", {0xFE, 0x08, 0xF1, 0x2D, 0x0E, 0x34, 0x01, 0x02, 0x03, 0x04},
       {{10, 0x08}, {11, 0x04}, {15, 0x28}, {16, 0x05}}, {{12, 0x234}, {17, 0x0102}, {19, 0x0304}}},
      // Bytes past the end read as FF.
      {"short CD-K1", {0xFE, 0x02, 0x10, 0x00}, {{7, 1}, {8, 1}, {9, 3}}, {{12, 0x3FF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _player_status s;
    kov::DecodePlayerAnswer(c.answer, s);
    for (auto [i, v] : c.bytes) EXPECT_EQ(s.b[i], v) << "byte " << i;
    for (auto [i, v] : c.words) EXPECT_EQ(s.Word(i), v) << "word " << i;
  }
  // Fields a class does not carry keep their values.
  _player_status s;
  s.b[7] = 9;
  s.SetWord(12, 0x1234);
  kov::DecodePlayerAnswer({0xFE, 0x03, 0x0B, 0x00, 0x00}, s);
  EXPECT_EQ(s.b[7], 9);
  EXPECT_EQ(s.Word(12), 0x1234);
}

}  // namespace
