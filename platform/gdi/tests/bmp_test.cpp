// BMP files, PNG export and built-in bitmaps.
#include <gtest/gtest.h>

#include "platform/base/bytes.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/png.h"
#include "platform/gdi/resources.h"
#include "platform/testkit/testkit.h"

namespace {

// The defaults describe a valid file: 14 bytes of file header plus 40 of info header give offset
// 54, and two rows of 6 bytes, each padded to 8, give 16 pixel bytes. A test changes single fields
// to break it.
struct BmpSpec {
  std::uint16_t magic = 0x4D42;
  std::int32_t fileSizeDelta = 0;  // added to the true size in the header
  std::uint32_t offBits = 54;
  std::uint32_t infoSize = 40;
  std::int32_t width = 2, height = 2;
  std::uint16_t bits = 24;
  std::uint32_t compression = BI_RGB;
  std::size_t pixelBytes = 16;  // bytes after the headers
};

// Writes the fields in file order without checking them, so a spec can contradict itself, for
// example by announcing more bytes than follow.
std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
  kbase::ByteWriter w;
  w.Le16(s.magic);
  w.Le32(static_cast<std::uint32_t>(54 + s.pixelBytes + s.fileSizeDelta));
  w.Le32(0);
  w.Le32(s.offBits);
  w.Le32(s.infoSize);
  w.Le32(static_cast<std::uint32_t>(s.width));
  w.Le32(static_cast<std::uint32_t>(s.height));
  w.Le16(1);
  w.Le16(s.bits);
  w.Le32(s.compression);
  // The five remaining 32-bit fields of the info header, which complete its 40 bytes.
  w.Zeros(20);
  for (std::size_t i = 0; i < s.pixelBytes; ++i) w.U8(static_cast<std::uint8_t>(i * 16));
  return w.Data();
}

TEST(GdiBmp, DecodeRefusesWhatItCannotReadSafely) {
  struct Case {
    const char* what;
    BmpSpec spec;
    bool ok;
  };
  // Starts from the valid defaults and applies one change, so a refusal can be traced to the
  // fields that the case names.
  auto with = [](auto f) {
    BmpSpec s;
    f(s);
    return s;
  };
  // Sizes are chosen close to the limits. With 12 pixel bytes and a delta of 4 the header
  // announces 70 bytes where 66 exist; a height of 3 needs 24 pixel bytes where 16 exist.
  // INT32_MIN has no positive 32-bit counterpart, so it must be refused before a top-down height
  // is negated.
  const Case cases[] = {
      {"plain 2 x 2", BmpSpec{}, true},
      {"top-down", with([](BmpSpec& s) { s.height = -2; }), true},
      {"bad magic", with([](BmpSpec& s) { s.magic = 0x4142; }), false},
      {"8 bits", with([](BmpSpec& s) { s.bits = 8; }), false},
      {"compressed", with([](BmpSpec& s) { s.compression = BI_RLE8; }), false},
      {"short info header", with([](BmpSpec& s) { s.infoSize = 12; }), false},
      {"claims more pixels than the file holds", with([](BmpSpec& s) { s.pixelBytes = 12; s.fileSizeDelta = 4; }),
       false},
      {"pixel block smaller than the image", with([](BmpSpec& s) { s.height = 3; }), false},
      {"offset past the end", with([](BmpSpec& s) { s.offBits = 200; }), false},
      {"negative width", with([](BmpSpec& s) { s.width = -2; }), false},
      {"zero size", with([](BmpSpec& s) { s.width = 0; s.height = 0; s.pixelBytes = 0; }), true},
      // Headers of no pixels or absurd sides, refused before their sizes are negated or multiplied.
      {"no width, the longest height", with([](BmpSpec& s) { s.width = 0; s.height = kgdi::kMaxDibSide; s.pixelBytes = 0; }),
       true},
      {"no width, a height past the longest", with([](BmpSpec& s) { s.width = 0; s.height = kgdi::kMaxDibSide + 1; s.pixelBytes = 0; }),
       false},
      {"no width, a huge height", with([](BmpSpec& s) { s.width = 0; s.height = INT32_MAX; s.pixelBytes = 0; }), false},
      {"no width, height INT_MIN", with([](BmpSpec& s) { s.width = 0; s.height = INT32_MIN; s.pixelBytes = 0; }), false},
      {"sides whose product overflows 64 bits", with([](BmpSpec& s) { s.width = INT32_MAX; s.height = INT32_MIN + 1; }),
       false},
  };
  for (const auto& c : cases) {
    auto bytes = MakeBmp(c.spec);
    auto s = kgdi::DecodeBmp(bytes);
    EXPECT_EQ(s != nullptr, c.ok) << c.what;
  }
  // Truncated anywhere: never a picture, never a read past the end.
  auto whole = MakeBmp(BmpSpec{});
  // The valid file has 70 bytes, and its pixel rows use all 16 after the headers, so even the loss
  // of the last padding byte must be refused.
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_EQ(kgdi::DecodeBmp(std::span<const std::uint8_t>(whole.data(), n)), nullptr) << n;
}

// Three pixels are set and the others stay at the surface's zero fill, so the final loop checks
// both kinds.
TEST(GdiBmp, EncodeAndDecodeRoundTrip) {
  kgdi::Surface s(3, 2);
  s.Row(0)[0] = kgdi::ToPixel(RGB(255, 0, 0));
  // Three different channel values, so that a swap of red and blue on only one side of the trip
  // would show.
  s.Row(0)[2] = kgdi::ToPixel(RGB(1, 2, 3));
  s.Row(1)[1] = kgdi::ToPixel(RGB(0, 0, 255));
  auto bytes = kgdi::EncodeBmp(s);
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bytes[0], 'B');
  // Offset 28 is the bit count: 14 bytes of file header, then 14 of size, width, height and
  // planes.
  EXPECT_EQ(bytes[28], 24);
  // bottom-up: the first stored row is the bottom one, blue at x 1 stored B, G, R
  EXPECT_EQ(bytes[54 + 3], 255);
  auto back = kgdi::DecodeBmp(bytes);
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->GetColor(x, y), s.GetColor(x, y));
}

// Draws a square on a plain background, then exports the whole surface and the square alone,
// reading each file back.
TEST(GdiBmp, PngOfASurface) {
  ktest::TempDir dir;
  auto surface = std::make_shared<kgdi::Surface>(40, 20);
  CDC dc;
  dc.AttachToSurface(surface, CPoint(0, 0), surface->Bounds());
  dc.FillSolidRect(0, 0, 40, 20, RGB(10, 20, 30));
  dc.FillSolidRect(5, 5, 10, 10, RGB(200, 100, 50));
  std::string path = (dir / "snap.png").string();
  ASSERT_TRUE(kgdi::WritePng(*surface, path));
  // A PNG signature has the letters at bytes 1 to 3, after one non-ASCII byte.
  EXPECT_EQ(ktest::ReadFile(path).substr(1, 3), "PNG");
  auto back = kgdi::ReadPng(path);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->width(), 40);
  ASSERT_EQ(back->height(), 20);
  EXPECT_EQ(back->GetColor(0, 0), RGB(10, 20, 30));
  // The square covers 5 to 14 in both directions, so (7, 9) lies inside it.
  EXPECT_EQ(back->GetColor(7, 9), RGB(200, 100, 50));
  // A part of it.
  ASSERT_TRUE(kgdi::WritePng(*surface, path, CRect(5, 5, 15, 15)));
  back = kgdi::ReadPng(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 10);
  // The file's top left pixel is the surface's (5, 5); had the offset been ignored, the background
  // colour would appear here.
  EXPECT_EQ(back->GetColor(0, 0), RGB(200, 100, 50));
  // The directory does not exist, so the file cannot be opened and the failure must reach the
  // caller.
  EXPECT_FALSE(kgdi::WritePng(*surface, (dir / "missing" / "x.png").string()));
}

// Loads one number twice: the maker's surface is cached after the first load, so the two bitmaps
// would share pixels if loading did not copy.
TEST(GdiBmp, BuiltInBitmapsAreCopiedOnLoad) {
  // The table belongs to the whole process and this entry stays in it after the test, so other
  // tests need different numbers.
  kgdi::RegisterBitmapResource(
      61001, [] { return std::make_shared<kgdi::Surface>(3, 2, kgdi::ToPixel(RGB(9, 8, 7))); }, 24);
  CBitmap a, b;
  ASSERT_TRUE(a.LoadBitmap(61001));
  ASSERT_TRUE(b.LoadBitmap(61001));
  BITMAP bm{};
  a.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  a.GetSurface()->Row(0)[0] = 0;  // drawing into one copy leaves the other
  EXPECT_EQ(b.GetSurface()->GetColor(0, 0), RGB(9, 8, 7));
  CBitmap none;
  EXPECT_FALSE(none.LoadBitmap(61002));
}

}  // namespace
