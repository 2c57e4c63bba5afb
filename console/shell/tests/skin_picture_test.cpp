// Skin pictures and image buttons: which BMP files are taken or refused, how pictures and the
// placeholder are drawn, and how a button paints its state and caption.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "console/shell/BmpButton.h"
#include "common/skin/OnlyBmp.h"
#include "platform/base/bytes.h"
#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"
#include "platform/testkit/testkit.h"

namespace {

// A 24-bit BMP file whose pixel (x, y) (y from the top of the picture) has colour c(x, y).
struct BmpFile {
  int width = 3, height = 2;  // height < 0: stored top-down
  std::uint16_t magic = 0x4D42;
  std::uint32_t infoSize = 40;
  std::uint16_t bits = 24;
  std::uint32_t compression = BI_RGB;
  std::int64_t fileSizeDelta = 0;  // added to the true size in the file-size field
  std::int64_t offBitsDelta = 0;   // added to the true pixel offset
  std::size_t cut = 0;             // bytes taken off the end
  std::size_t extra = 0;           // bytes added after the pixels
  // The sides the header claims, when they are not those of the pixels that follow.
  std::optional<std::int32_t> claimWidth, claimHeight;
  std::function<COLORREF(int, int)> color = [](int x, int y) { return RGB(10 * x, 20 * y, 100); };

  std::vector<std::uint8_t> Bytes() const {
    int h = height < 0 ? -height : height;
    int w = width < 0 ? 0 : width;
    int stride = (w * 3 + 3) & ~3;
    std::uint32_t image = static_cast<std::uint32_t>(stride * h);
    std::uint32_t off = 14 + infoSize;
    kbase::ByteWriter b;
    b.Le16(magic);
    b.Le32(static_cast<std::uint32_t>(off + image + fileSizeDelta));
    b.Le32(0);
    b.Le32(static_cast<std::uint32_t>(off + offBitsDelta));
    b.Le32(infoSize);
    b.Le32(static_cast<std::uint32_t>(claimWidth.value_or(width)));
    b.Le32(static_cast<std::uint32_t>(claimHeight.value_or(height)));
    b.Le16(1);
    b.Le16(bits);
    b.Le32(compression);
    b.Zeros(infoSize - 20);
    for (int row = 0; row < h; ++row) {
      int y = height < 0 ? row : h - 1 - row;
      for (int x = 0; x < w; ++x) {
        COLORREF c = color(x, y);
        b.U8(GetBValue(c));
        b.U8(GetGValue(c));
        b.U8(GetRValue(c));
      }
      b.Zeros(static_cast<std::size_t>(stride - w * 3));
    }
    b.Zeros(extra);
    auto out = b.Data();
    out.resize(out.size() - std::min(cut, out.size()));
    return out;
  }
};

std::wstring Write(const ktest::TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  ktest::WriteFile(dir / name, bytes);
  return kbase::Utf8ToWide((dir / name).string());
}

struct Canvas {
  CDC dc;
  CBitmap bmp;
  Canvas(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  }
  COLORREF At(int x, int y) const { return bmp.GetSurface()->GetColor(x, y); }
};

TEST(SkinPicture, WhichFilesAreTaken) {
  ktest::TempDir dir;
  struct Case {
    const char* what;
    std::function<void(BmpFile&)> change;
    BOOL ok;
  };
  const Case cases[] = {
      {"a 24-bit bottom-up file", [](BmpFile&) {}, TRUE},
      {"a top-down file", [](BmpFile& f) { f.height = -2; }, TRUE},
      {"a file larger than its file-size field", [](BmpFile& f) { f.extra = 7; }, TRUE},
      {"not BM", [](BmpFile& f) { f.magic = 0x4142; }, FALSE},
      {"a 108-byte info header", [](BmpFile& f) { f.infoSize = 108; }, FALSE},
      {"a 124-byte info header", [](BmpFile& f) { f.infoSize = 124; }, FALSE},
      {"8 bits a pixel", [](BmpFile& f) { f.bits = 8; }, FALSE},
      {"32 bits a pixel", [](BmpFile& f) { f.bits = 32; }, FALSE},
      {"compressed", [](BmpFile& f) { f.compression = BI_RLE8; }, FALSE},
      {"shorter than its file-size field", [](BmpFile& f) { f.cut = 5; }, FALSE},
      {"pixel offset past the end", [](BmpFile& f) { f.offBitsDelta = 1000; }, FALSE},
      {"file-size field below the pixel offset", [](BmpFile& f) { f.fileSizeDelta = -30; }, FALSE},
      {"pixel block smaller than the picture",
       [](BmpFile& f) {
         f.fileSizeDelta = -4;
         f.cut = 4;
       },
       FALSE},
      {"negative width", [](BmpFile& f) { f.width = -3; }, FALSE},
      {"zero width", [](BmpFile& f) { f.width = 0; }, TRUE},
      {"zero height", [](BmpFile& f) { f.height = 0; }, TRUE},
      // Headers of no pixels or absurd sides, refused before their sizes are negated or multiplied.
      {"no width, the longest height",
       [](BmpFile& f) {
         f.width = 0;
         f.claimHeight = kgdi::kMaxDibSide;
       },
       TRUE},
      {"no width, a height past the longest",
       [](BmpFile& f) {
         f.width = 0;
         f.claimHeight = kgdi::kMaxDibSide + 1;
       },
       FALSE},
      {"no width, height INT_MIN",
       [](BmpFile& f) {
         f.width = 0;
         f.claimHeight = INT_MIN;
       },
       FALSE},
      {"sides whose product overflows 64 bits",
       [](BmpFile& f) {
         f.claimWidth = INT_MAX;
         f.claimHeight = INT_MIN + 1;
       },
       FALSE},
  };
  for (const auto& c : cases) {
    BmpFile f;
    c.change(f);
    COnlyBmp pic;
    BOOL ok = pic.LoadFile(Write(dir, "p.bmp", f.Bytes()).c_str());
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(pic.m_bUseDefault, 0) << c.what;
    EXPECT_EQ(pic.m_pBits != nullptr, c.ok == TRUE) << c.what;
    // A refused file draws nothing, whatever header it left behind.
    Canvas canvas(4, 4);
    EXPECT_EQ(pic.Draw(&canvas.dc, 0, 0), c.ok) << c.what;
  }
  // Cut anywhere, a good file is never taken.
  auto whole = BmpFile{}.Bytes();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    COnlyBmp pic;
    EXPECT_FALSE(pic.LoadFile(Write(dir, "cut.bmp", std::vector<std::uint8_t>(whole.begin(), whole.begin() + n)).c_str()))
        << n;
    EXPECT_EQ(pic.m_pBits, nullptr);
  }
}

TEST(SkinPicture, MissingFileAndPlaceholder) {
  ktest::TempDir dir;
  COnlyBmp pic;
  EXPECT_EQ(pic.m_bUseDefault, 1);  // nothing loaded yet
  EXPECT_FALSE(pic.LoadFile(kbase::Utf8ToWide((dir / "none.bmp").string()).c_str()));
  EXPECT_EQ(pic.m_bUseDefault, 0);
  EXPECT_EQ(pic.m_bmi.bmiHeader.biSize, 0u);  // untouched
  Canvas c(60, 60);
  EXPECT_FALSE(pic.Draw(&c.dc, 0, 0));  // no pixels, no placeholder: nothing drawn
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));

  EXPECT_TRUE(pic.LoadDefaultBitmap());
  EXPECT_TRUE(pic.LoadDefaultBitmap());  // again: replaces the bitmap
  EXPECT_EQ(pic.m_bUseDefault, 1);
  BITMAP bm{};
  ASSERT_TRUE(pic.m_bmpDefault.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, 47);
  EXPECT_EQ(bm.bmHeight, 51);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  // Drawn whole at the point; DrawPart ignores its rectangles beyond the destination corner.
  EXPECT_TRUE(pic.DrawPart(&c.dc, CRect(5, 6, 7, 8), CRect(10, 10, 11, 11)));
  CRect ink;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (c.At(x, y) != RGB(255, 255, 255)) ink.UnionRect(ink, CRect(x, y, x + 1, y + 1));
  EXPECT_EQ(ink, CRect(5, 6, 5 + 47, 6 + 51));
}

TEST(SkinPicture, DrawAndDrawPartCopyPixelsExactly) {
  ktest::TempDir dir;
  // 4 x 2 picture: top row r g b k, bottom row k b g r.
  const COLORREF top[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
  for (int height : {2, -2}) {
    BmpFile f;
    f.width = 4;
    f.height = height;
    f.color = [&](int x, int y) { return y == 0 ? top[x] : top[3 - x]; };
    COnlyBmp pic;
    ASSERT_TRUE(pic.LoadFile(Write(dir, "cells.bmp", f.Bytes()).c_str()));
    Canvas c(10, 6);
    EXPECT_TRUE(pic.Draw(&c.dc, 1, 1));
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(c.At(1 + x, 1), top[x]) << height;
      EXPECT_EQ(c.At(1 + x, 2), top[3 - x]) << height;
    }
    EXPECT_EQ(c.At(5, 1), RGB(255, 255, 255));
    EXPECT_EQ(c.At(1, 3), RGB(255, 255, 255));
    // The cell of the top row, columns 1..2, stretched to twice its width: columns repeat.
    // Its source y counts from the bottom of a bottom-up file, from the top of a top-down one.
    CRect src(1, height > 0 ? 1 : 0, 3, height > 0 ? 2 : 1);
    EXPECT_TRUE(pic.DrawPart(&c.dc, CRect(0, 5, 4, 6), src));
    EXPECT_EQ(c.At(0, 5), top[1]);
    EXPECT_EQ(c.At(1, 5), top[1]);
    EXPECT_EQ(c.At(2, 5), top[2]);
    EXPECT_EQ(c.At(3, 5), top[2]);
    EXPECT_EQ(c.At(4, 5), RGB(255, 255, 255));
  }
  // A picture of no size draws nothing and reports no error.
  BmpFile empty;
  empty.width = 0;
  COnlyBmp pic;
  ASSERT_TRUE(pic.LoadFile(Write(dir, "empty.bmp", empty.Bytes()).c_str()));
  Canvas c(4, 4);
  EXPECT_TRUE(pic.Draw(&c.dc, 0, 0));
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
}

TEST(SkinPicture, PathsWithBackslashesAndAnyCase) {
  ktest::TempDir dir;
  ktest::WriteFile(dir / "ImageData" / "lock.bmp", BmpFile{}.Bytes());
  COnlyBmp pic;
  std::wstring path = kbase::Utf8ToWide(dir.str()) + L"\\IMAGEDATA\\Lock.BMP";
  EXPECT_TRUE(pic.LoadFile(path.c_str()));
}

// Button pictures: one solid colour each, 120 x 30.
struct Pictures {
  ktest::TempDir dir;
  COnlyBmp normal, pressed, third;
  Pictures() {
    auto load = [&](COnlyBmp& p, const char* name, COLORREF c) {
      BmpFile f;
      f.width = 120;
      f.height = 30;
      f.color = [c](int, int) { return c; };
      ASSERT_TRUE(p.LoadFile(Write(dir, name, f.Bytes()).c_str()));
    };
    load(normal, "n.bmp", RGB(0, 0, 200));
    load(pressed, "p.bmp", RGB(0, 200, 0));
    load(third, "t.bmp", RGB(200, 0, 0));
  }
};

TEST(SkinButton, StatesPickPictureAndCaptionColour) {
  Pictures pics;
  struct Case {
    int state;
    COLORREF picture;
    COLORREF caption;
  };
  const Case cases[] = {
      {0, RGB(0, 0, 200), RGB(88, 88, 88)},     {1, RGB(0, 200, 0), RGB(250, 250, 250)},
      {2, RGB(200, 0, 0), RGB(250, 250, 250)},  {3, RGB(0, 0, 200), RGB(88, 88, 88)},
      {-1, RGB(0, 0, 200), RGB(88, 88, 88)},
  };
  for (const auto& cs : cases) {
    CBmpButton b;
    b.m_rcButton = CRect(10, 10, 130, 40);
    b.m_pBmpNormal = &pics.normal;
    b.m_pBmpPressed = &pics.pressed;
    b.m_pBmpThird = &pics.third;
    b.m_strCaption = L"Start Chime";
    b.CreateCaptionFont();
    b.m_nState = cs.state;
    Canvas c(160, 60);
    CFont* before = c.dc.GetCurrentFont();
    b.Draw(&c.dc);
    EXPECT_EQ(c.dc.GetCurrentFont(), before);  // the previous font is selected back
    EXPECT_EQ(c.At(10, 10), cs.picture) << cs.state;
    EXPECT_EQ(c.At(129, 39), cs.picture) << cs.state;
    EXPECT_EQ(c.At(130, 40), RGB(255, 255, 255)) << cs.state;
    // The caption: in its colour, centred, starting 4 pixels below the top edge.
    CRect ink;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 160; ++x)
        if (c.At(x, y) == cs.caption) ink.UnionRect(ink, CRect(x, y, x + 1, y + 1));
    ASSERT_FALSE(ink.IsRectEmpty()) << cs.state;
    EXPECT_GE(ink.top, 14) << cs.state;
    EXPECT_LT(ink.top, 14 + 8) << cs.state;
    EXPECT_NEAR((ink.left + ink.right) / 2, 69, 3) << cs.state;
  }
}

TEST(SkinButton, DrawAtMovesEverythingAndMissingPicturesAreSkipped) {
  Pictures pics;
  CBmpButton b;
  b.m_rcButton = CRect(0, 0, 120, 30);
  b.m_pBmpNormal = &pics.normal;
  Canvas c(170, 80);
  b.DrawAt(&c.dc, 40, 35);
  EXPECT_EQ(c.At(40, 35), RGB(0, 0, 200));
  EXPECT_EQ(c.At(39, 35), RGB(255, 255, 255));
  EXPECT_EQ(c.At(159, 64), RGB(0, 0, 200));
  b.m_nState = 1;  // no pressed picture set: nothing drawn, no fault
  Canvas d(130, 40);
  b.Draw(&d.dc);
  EXPECT_EQ(d.At(0, 0), RGB(255, 255, 255));
}

TEST(SkinButton, CaptionFont) {
  CBmpButton b;
  EXPECT_EQ(b.m_nState, 0);
  EXPECT_EQ(b.m_pBmpNormal, nullptr);
  EXPECT_TRUE(b.m_strCaption.IsEmpty());
  EXPECT_EQ(b.m_fontCaption.GetSafeHandle(), nullptr);
  b.CreateCaptionFont();
  LOGFONT lf{};
  ASSERT_TRUE(b.m_fontCaption.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, 17);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, 600);
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut, 0);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Microsoft Sans Serif");
}

}  // namespace
