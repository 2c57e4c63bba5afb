/*
 * Writes the same values in both byte orders through ByteWriter, reads them back with ByteReader,
 * and pins down what a reader does when it is asked for more than it holds.
 */
#include <gtest/gtest.h>

#include "platform/base/bytes.h"

namespace {

TEST(Bytes, EndiannessAndBounds) {
  kbase::ByteWriter w;
  w.Be16(0x1234);
  w.Le16(0x1234);
  w.Be32(0xA1B2C3D4);
  w.Le32(0xA1B2C3D4);
  const std::vector<std::uint8_t> expect = {0x12, 0x34, 0x34, 0x12, 0xA1, 0xB2, 0xC3, 0xD4, 0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(w.Data(), expect);

  kbase::ByteReader r(w.Data());
  EXPECT_EQ(r.Be16(), 0x1234);
  EXPECT_EQ(r.Le16(), 0x1234);
  EXPECT_EQ(r.Be32(), 0xA1B2C3D4u);
  EXPECT_EQ(r.Le32(), 0xA1B2C3D4u);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.U8(), 0);  // past the end
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(Bytes, ShortCopyCopiesNothing) {
  std::uint8_t data[3] = {1, 2, 3};
  kbase::ByteReader r(data, sizeof data);
  // Filled with 9, a value absent from the source, so a partial copy before the failure would show
  // in out[0].
  std::uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_FALSE(r.Bytes(out, 4));
  EXPECT_EQ(out[0], 9);
}

}  // namespace
