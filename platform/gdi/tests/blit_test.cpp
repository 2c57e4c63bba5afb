// Drawing into small surfaces with exact pixel checks: origin and clip of window DCs, memory DCs,
// blits, stretches, colour keys, blending, fills, frames and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

constexpr COLORREF W = RGB(255, 255, 255);
constexpr COLORREF K = RGB(0, 0, 0);
constexpr COLORREF R = RGB(255, 0, 0);
constexpr COLORREF G = RGB(0, 255, 0);
constexpr COLORREF B = RGB(0, 0, 255);

// The surface as rows of characters, one per pixel, from a colour legend.
std::vector<std::string> Picture(const kgdi::Surface& s, CRect area = CRect()) {
  if (area.IsRectEmpty()) area = s.Bounds();
  std::vector<std::string> rows;
  for (int y = area.top; y < area.bottom; ++y) {
    std::string row;
    for (int x = area.left; x < area.right; ++x) {
      switch (s.GetColor(x, y)) {
        case W: row += '.'; break;
        case K: row += 'k'; break;
        case R: row += 'r'; break;
        case G: row += 'g'; break;
        case B: row += 'b'; break;
        default: row += '?'; break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// A memory DC with its own bitmap, filled with a colour.
struct MemDC {
  CDC dc;
  CBitmap bmp;
  MemDC(int w, int h, COLORREF fill = W) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, fill);
  }
  kgdi::Surface& s() { return *bmp.GetSurface(); }
};

// A 2 x 2 source: r g / b k.
void Quad(MemDC& m) {
  m.dc.SetPixel(0, 0, R);
  m.dc.SetPixel(1, 0, G);
  m.dc.SetPixel(0, 1, B);
  m.dc.SetPixel(1, 1, K);
}

TEST(GdiBlit, WindowDcDrawsAtItsOriginWithinItsClip) {
  auto surface = std::make_shared<kgdi::Surface>(8, 6, kgdi::ToPixel(W));
  MemDC src(2, 2);
  Quad(src);
  CDC dc;
  // A child at (2, 1) of its top-level surface, visible only in (2, 1)-(5, 6).
  dc.AttachToSurface(surface, CPoint(2, 1), CRect(2, 1, 5, 6));
  ASSERT_NE(dc.GetSafeHdc(), nullptr);
  EXPECT_TRUE(dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(dc.BitBlt(2, 2, 2, 2, &src.dc, 0, 0, SRCCOPY));  // right column falls outside
  EXPECT_TRUE(dc.BitBlt(-1, 4, 2, 2, &src.dc, 0, 0, SRCCOPY)); // left column falls outside
  EXPECT_EQ(Picture(*surface), (std::vector<std::string>{
                                   "........",
                                   "..rg....",
                                   "..bk....",
                                   "....r...",
                                   "....b...",
                                   "..g.....",
                               }));
  CRect box;
  EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(0, 0, 3, 5));
}

TEST(GdiBlit, ViewportClipAndSavedStates) {
  MemDC m(6, 4);
  m.dc.SetViewportOrg(1, 1);
  int saved = m.dc.SaveDC();
  m.dc.IntersectClipRect(0, 0, 2, 2);  // logical: pixels (1..2, 1..2)
  m.dc.SetViewportOrg(3, 0);           // the clip stays where it was put
  m.dc.FillSolidRect(-3, 0, 10, 10, R);
  EXPECT_TRUE(m.dc.RestoreDC(saved));
  EXPECT_EQ(m.dc.GetViewportOrg(), CPoint(1, 1));
  m.dc.FillSolidRect(4, 0, 1, 1, B);
  CRgn rgn;
  rgn.CreateRectRgn(0, 3, 1, 4);
  m.dc.SelectClipRgn(&rgn);  // device units: not moved by the viewport
  m.dc.FillSolidRect(-5, -5, 20, 20, G);
  m.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(Picture(m.s()), (std::vector<std::string>{
                                "......",
                                ".rr..b",
                                ".rr...",
                                "g.....",
                            }));
  EXPECT_FALSE(m.dc.RestoreDC(-1));
}

TEST(GdiBlit, StretchRepeatsAndDropsWithoutBlending) {
  MemDC src(2, 2);
  Quad(src);
  MemDC dst(6, 4);
  src.dc.SetStretchBltMode(COLORONCOLOR);
  EXPECT_TRUE(dst.dc.StretchBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(dst.dc.StretchBlt(4, 0, 2, 2, &src.dc, 2, 0, -2, 1, SRCCOPY));  // mirrored top row: g r
  EXPECT_EQ(Picture(dst.s()), (std::vector<std::string>{
                                  "rrgggr",
                                  "rrgggr",
                                  "bbkk..",
                                  "bbkk..",
                              }));
  MemDC big(4, 1);
  big.dc.SetPixel(0, 0, R);
  big.dc.SetPixel(1, 0, G);
  big.dc.SetPixel(2, 0, B);
  big.dc.SetPixel(3, 0, K);
  MemDC half(2, 1);
  EXPECT_TRUE(half.dc.StretchBlt(0, 0, 2, 1, &big.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(Picture(half.s()), (std::vector<std::string>{"rb"}));
}

TEST(GdiBlit, OverlappingCopyWithinOneSurface) {
  MemDC m(5, 1);
  m.dc.SetPixel(0, 0, R);
  m.dc.SetPixel(1, 0, G);
  m.dc.SetPixel(2, 0, B);
  EXPECT_TRUE(m.dc.BitBlt(1, 0, 3, 1, &m.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(Picture(m.s()), (std::vector<std::string>{"rrgb."}));
}

// A 3 x 2 DIB, 24 bits: top row r g b, bottom row k w r (as seen on screen).
std::vector<BYTE> Dib(bool topDown, BITMAPINFO& bmi) {
  bmi = BITMAPINFO{};
  bmi.bmiHeader.biSize = 40;
  bmi.bmiHeader.biWidth = 3;
  bmi.bmiHeader.biHeight = topDown ? -2 : 2;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  const BYTE top[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  const BYTE bottom[12] = {0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0};
  std::vector<BYTE> bits(24);  // filled by copies, not inserts, which GCC 12 at -O3 misjudges
  std::copy_n(topDown ? top : bottom, 12, bits.begin());
  std::copy_n(topDown ? bottom : top, 12, bits.begin() + 12);
  return bits;
}

TEST(GdiBlit, StretchDIBitsBothOrientationsWithSourceRectangles) {
  struct Case {
    bool topDown;
    int xs, ys, ws, hs;  // source rectangle in the bitmap's own coordinates
    int w, h;            // destination size at (0, 0)
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {false, 0, 0, 3, 2, 3, 2, {"rgb.", "k.r.", "....", "...."}},
      {true, 0, 0, 3, 2, 3, 2, {"rgb.", "k.r.", "....", "...."}},
      // bottom-up: y counts from the bottom edge, so row 0 of the source is the bottom row
      {false, 1, 0, 2, 1, 2, 1, {".r..", "....", "....", "...."}},
      {false, 1, 1, 2, 1, 2, 1, {"gb..", "....", "....", "...."}},
      // top-down: y counts from the top edge
      {true, 1, 0, 2, 1, 2, 1, {"gb..", "....", "....", "...."}},
      {true, 1, 1, 2, 1, 2, 1, {".r..", "....", "....", "...."}},
      // the part keeps its orientation when stretched
      {false, 0, 0, 2, 2, 4, 4, {"rrgg", "rrgg", "kk..", "kk.."}},
      {true, 2, 0, 1, 2, 1, 4, {"b...", "b...", "r...", "r..."}},
  };
  for (const auto& c : cases) {
    BITMAPINFO bmi;
    auto bits = Dib(c.topDown, bmi);
    MemDC dst(4, 4);
    dst.dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_NE(dst.dc.StretchDIBits(0, 0, c.w, c.h, c.xs, c.ys, c.ws, c.hs, bits.data(), &bmi, DIB_RGB_COLORS,
                                   SRCCOPY),
              GDI_ERROR);
    EXPECT_EQ(Picture(dst.s()), c.expect) << "topDown " << c.topDown << " src " << c.xs << "," << c.ys;
  }
}

TEST(GdiBlit, StretchDIBitsRefusesWhatItCannotRead) {
  BITMAPINFO bmi;
  auto bits = Dib(false, bmi);
  MemDC dst(4, 4);
  EXPECT_EQ(dst.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, nullptr, &bmi, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  BITMAPINFO bad = bmi;
  bad.bmiHeader.biBitCount = 8;
  EXPECT_EQ(dst.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  bad = bmi;
  bad.bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(dst.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  // A source rectangle beyond the bitmap draws only what exists.
  EXPECT_NE(dst.dc.StretchDIBits(0, 0, 4, 1, 1, 1, 4, 1, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  EXPECT_EQ(Picture(dst.s(), CRect(0, 0, 4, 1)), (std::vector<std::string>{"gb.."}));
  CDC unattached;
  EXPECT_EQ(StretchDIBits(unattached.GetSafeHdc(), 0, 0, 3, 2, 0, 0, 3, 2, bits.data(), &bmi, 0, SRCCOPY), GDI_ERROR);
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour) {
  MemDC src(2, 2, RGB(255, 0, 255));
  src.dc.SetPixel(1, 0, G);
  src.dc.SetPixel(0, 1, B);
  MemDC dst(4, 2, R);
  EXPECT_TRUE(dst.dc.TransparentBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 2, RGB(255, 0, 255)));
  EXPECT_EQ(Picture(dst.s()), (std::vector<std::string>{"rrgg", "bbrr"}));
}

TEST(GdiBlit, AlphaBlendWithConstantAlpha) {
  MemDC src(2, 1, RGB(255, 255, 255));
  MemDC dst(6, 1, RGB(0, 0, 0));
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 170, 0};
  EXPECT_TRUE(dst.dc.AlphaBlend(0, 0, 4, 1, &src.dc, 0, 0, 2, 1, bf));  // stretched to twice its width
  EXPECT_EQ(dst.s().GetColor(0, 0), RGB(170, 170, 170));
  EXPECT_EQ(dst.s().GetColor(3, 0), RGB(170, 170, 170));
  EXPECT_EQ(dst.s().GetColor(4, 0), RGB(0, 0, 0));
  bf.SourceConstantAlpha = 255;
  EXPECT_TRUE(dst.dc.AlphaBlend(4, 0, 1, 1, &src.dc, 0, 0, 1, 1, bf));
  EXPECT_EQ(dst.s().GetColor(4, 0), RGB(255, 255, 255));
  bf.SourceConstantAlpha = 0;
  EXPECT_TRUE(dst.dc.AlphaBlend(5, 0, 1, 1, &src.dc, 0, 0, 1, 1, bf));
  EXPECT_EQ(dst.s().GetColor(5, 0), RGB(0, 0, 0));
  // The source rectangle must lie inside the source bitmap.
  EXPECT_FALSE(dst.dc.AlphaBlend(0, 0, 3, 1, &src.dc, 0, 0, 3, 1, bf));
}

TEST(GdiBlit, FillsFramesAndLines) {
  MemDC m(6, 5);
  m.dc.SetBkColor(G);
  m.dc.FillSolidRect(CRect(0, 0, 2, 1), R);
  EXPECT_EQ(m.dc.GetBkColor(), R);  // the fill colour becomes the background colour
  m.dc.Draw3dRect(1, 1, 4, 3, B, K);
  EXPECT_EQ(Picture(m.s()), (std::vector<std::string>{
                                "rr....",
                                ".bbbk.",
                                ".b..k.",
                                ".kkkk.",
                                "......",
                            }));
  MemDC r(6, 4);
  CPen pen(PS_SOLID, 1, K);
  CBrush brush(G);
  CPen* oldPen = r.dc.SelectObject(&pen);
  CBrush* oldBrush = r.dc.SelectObject(&brush);
  EXPECT_NE(oldPen, nullptr);
  EXPECT_NE(oldBrush, nullptr);
  r.dc.Rectangle(0, 0, 4, 4);
  r.dc.SelectStockObject(NULL_PEN);
  r.dc.Rectangle(4, 0, 6, 2);  // no outline: the fill ends a pixel short
  r.dc.SelectObject(oldPen);
  r.dc.SelectObject(oldBrush);
  CBrush blue(B);
  CRect fr(5, 3, 6, 4);
  r.dc.FillRect(&fr, &blue);
  EXPECT_EQ(Picture(r.s()), (std::vector<std::string>{
                                "kkkkg.",
                                "kggk..",
                                "kggk..",
                                "kkkk.b",
                            }));
  MemDC l(5, 3);
  CPen red(PS_SOLID, 1, R);
  l.dc.SelectObject(&red);
  l.dc.MoveTo(0, 0);
  l.dc.LineTo(4, 0);  // end point excluded
  l.dc.MoveTo(4, 2);
  l.dc.LineTo(4, 0);
  EXPECT_EQ(Picture(l.s()), (std::vector<std::string>{"rrrr.", "....r", "....r"}));
}

TEST(GdiBlit, DrawingRecordsTheChangedRectangle) {
  auto s = std::make_shared<kgdi::Surface>(20, 20);
  CDC dc;
  dc.AttachToSurface(s, CPoint(5, 5), CRect(5, 5, 15, 15));
  std::uint64_t before = s->ChangeCount();
  dc.FillSolidRect(1, 2, 3, 4, R);
  dc.FillSolidRect(-10, -10, 1, 1, R);  // clipped away: no change
  EXPECT_EQ(s->ChangeCount(), before + 1);
  EXPECT_EQ(s->TakeChanged(), CRect(6, 7, 9, 11));
  EXPECT_TRUE(s->TakeChanged().IsRectEmpty());
}

// A surface holds no pixels until first touched; its colour and what a resize keeps or fills
// must be the same either way.
TEST(GdiBlit, NewSurfaceColourAndResizeWhetherTouchedOrNot) {
  auto untouched = std::make_shared<kgdi::Surface>(2, 1, kgdi::ToPixel(W));
  untouched->Resize(3, 2, kgdi::ToPixel(W));
  EXPECT_EQ(Picture(*untouched), (std::vector<std::string>{"...", "..."}));
  untouched->Resize(4, 3, kgdi::ToPixel(R));
  EXPECT_EQ(Picture(*untouched), (std::vector<std::string>{"...r", "...r", "rrrr"}));
  EXPECT_EQ(untouched->TakeChanged(), untouched->Bounds());

  auto small = std::make_shared<kgdi::Surface>(3, 3, kgdi::ToPixel(B));
  small->Resize(2, 1, kgdi::ToPixel(W));
  EXPECT_EQ(Picture(*small), (std::vector<std::string>{"bb"}));

  auto drawn = std::make_shared<kgdi::Surface>(2, 2);
  CDC dc;
  dc.AttachToSurface(drawn, CPoint(0, 0), drawn->Bounds());
  dc.SetPixel(1, 0, G);
  drawn->Resize(3, 2);
  EXPECT_EQ(Picture(*drawn), (std::vector<std::string>{"kgk", "kkk"}));
}

TEST(GdiBlit, DrawingFromSeveralThreadsIntoOneSurface) {
  auto s = std::make_shared<kgdi::Surface>(64, 8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([s, t] {
      CDC dc;
      dc.AttachToSurface(s, CPoint(0, t), CRect(0, t, 64, t + 1));
      MemDC src(64, 1, RGB(t, 0, 0));
      for (int i = 0; i < 200; ++i) {
        dc.FillSolidRect(0, 0, 64, 8, RGB(0, t, 0));
        dc.BitBlt(0, 0, 64, 1, &src.dc, 0, 0, SRCCOPY);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(s->GetColor(x, t), RGB(t, 0, 0));
}

TEST(GdiBlit, HandlesAndStockObjects) {
  CDC none;
  EXPECT_EQ(none.GetSafeHdc(), nullptr);
  EXPECT_FALSE(none.BitBlt(0, 0, 1, 1, &none, 0, 0, SRCCOPY));
  MemDC m(2, 2);
  EXPECT_EQ(CDC::FromHandle(m.dc.GetSafeHdc()), &m.dc);
  EXPECT_EQ(m.dc.GetDeviceCaps(LOGPIXELSY), 96);
  BITMAP bm{};
  ASSERT_TRUE(m.bmp.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 2);
  // A font shared through its handle outlives the object that made it.
  auto* f = new CFont();
  f->CreatePointFont(90, L"Microsoft Sans Serif");
  HFONT h = *f;
  CFont shared;
  EXPECT_TRUE(shared.Attach(h));
  delete f;
  ASSERT_NE(CFont::FromHandle(h), nullptr);
  LOGFONT lf{};
  EXPECT_TRUE(CFont::FromHandle(h)->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);
  shared.DeleteObject();
  EXPECT_EQ(CFont::FromHandle(reinterpret_cast<HFONT>(0x1234)), nullptr);
  // Brush handles are the brush objects, as the window layer passes them.
  CBrush br(R);
  EXPECT_EQ(static_cast<HBRUSH>(br.GetSafeHandle()), &br);
  auto* hollow = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  ASSERT_NE(hollow, nullptr);
  m.dc.FillSolidRect(0, 0, 2, 2, G);
  CRect all(0, 0, 2, 2);
  m.dc.FillRect(&all, hollow);
  EXPECT_EQ(m.dc.GetPixel(1, 1), G);
  m.dc.FillRect(&all, static_cast<HBRUSH>(br));
  EXPECT_EQ(m.dc.GetPixel(1, 1), R);
  EXPECT_TRUE(m.dc.DeleteDC());
  EXPECT_EQ(m.dc.GetSafeHdc(), nullptr);
}

}  // namespace
