// Text: face substitution, sizes from LOGFONT, extents, DrawText placement and breaking,
// ellipsis, clipping, background modes and the Hangul fallback, checked on drawn pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/codepage.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/textengine.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Canvas {
  CDC dc;
  CBitmap bmp;
  CFont font;
  Canvas(int w, int h, const wchar_t* face = L"Microsoft Sans Serif", int height = -12, int weight = FW_NORMAL) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, kWhite);
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
  }
  // Bounding box of every pixel that is not the background; empty when none.
  CRect Ink(COLORREF bg = kWhite) const {
    const auto& s = *bmp.GetSurface();
    CRect box;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        if (s.GetColor(x, y) != bg) box.UnionRect(box, CRect(x, y, x + 1, y + 1));
    return box;
  }
  int Line() const {
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    return tm.tmHeight;
  }
};

TEST(GdiText, WindowsFacesMapToInstalledFaces) {
  struct Case {
    const wchar_t* face;
    int weight;
    const char* file;
  };
  const Case cases[] = {
      {L"Microsoft Sans Serif", FW_NORMAL, "LiberationSans-Regular"},
      {L"Arial", FW_BOLD, "LiberationSans-Bold"},
      {L"arial", FW_NORMAL, "LiberationSans-Regular"},
      {L"Arial Black", FW_NORMAL, "LiberationSans-Bold"},
      {L"Arial Bold", FW_NORMAL, "LiberationSans-Bold"},
      {L"MS Shell Dlg", FW_NORMAL, "LiberationSans-Regular"},
      {L"MS Shell Dlg 2", FW_NORMAL, "LiberationSans-Regular"},
      {L"Tahoma", FW_NORMAL, "LiberationSans-Regular"},
      {L"Verdana", FW_NORMAL, "DejaVuSans"},
      {L"Century Gothic", FW_NORMAL, "URWGothic-Book"},
      {L"Century Gothic", FW_BOLD, "URWGothic-Demi"},
      {L"Gulim", FW_NORMAL, "NanumGothic"},
      {L"dotum", FW_NORMAL, "NanumGothic"},
      {L"\uAD74\uB9BC", FW_NORMAL, "NanumGothic"},               // Gulim in Hangul
      {L"\uB3CB\uC6C0", FW_NORMAL, "NanumGothic"},               // Dotum in Hangul
      {L"\uB9D1\uC740 \uACE0\uB515", FW_NORMAL, "NanumGothic"},  // Malgun Gothic in Hangul
      {L"No Such Face", FW_NORMAL, "LiberationSans-Regular"},
  };
  for (const auto& c : cases) {
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = c.weight;
    std::wcsncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
    auto f = kgdi::ResolveFont(lf);
    EXPECT_NE(f->file.find(c.file), std::string::npos) << kbase::WideToUtf8(c.face) << " -> " << f->file;
  }
}

TEST(GdiText, HeightsFromLogFont) {
  // Negative: character height; positive: cell height; points: tenths at 96 dots per inch.
  Canvas em(10, 10, L"Arial", -12);
  TEXTMETRIC tm{};
  ASSERT_TRUE(em.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  Canvas cell(10, 10, L"Microsoft Sans Serif", 17, 600);
  ASSERT_TRUE(cell.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, 17);
  EXPECT_EQ(tm.tmWeight, 600);
  struct P {
    int tenths;
    LONG height;
  };
  for (P p : {P{90, -12}, P{97, -13}, P{100, -13}, P{120, -16}}) {
    CFont f;
    f.CreatePointFont(p.tenths, L"Microsoft Sans Serif");
    LOGFONT lf{};
    f.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, p.height) << p.tenths;
  }
  Canvas big(10, 10, L"Arial", -24);
  EXPECT_GT(big.dc.GetTextExtent(CString(L"Start")).cx, em.dc.GetTextExtent(CString(L"Start")).cx);
}

TEST(GdiText, ExtentGrowsWithTextAndMatchesDrawing) {
  Canvas c(300, 40);
  CSize e0 = c.dc.GetTextExtent(CString(L""));
  CSize e1 = c.dc.GetTextExtent(CString(L"Zone"));
  CSize e2 = c.dc.GetTextExtent(CString(L"Zone 12"));
  EXPECT_EQ(e0.cx, 0);
  EXPECT_EQ(e0.cy, c.Line());
  EXPECT_GT(e1.cx, 0);
  EXPECT_GT(e2.cx, e1.cx);
  EXPECT_EQ(e2.cx, c.dc.GetTextExtent(L"Zone 12 and more", 7).cx);
  const wchar_t unterminated[4] = {L'Z', L'o', L'n', L'e'};  // a counted text is read only up to its count
  EXPECT_EQ(c.dc.GetTextExtent(unterminated, 4).cx, e1.cx);
  CRect calc(10, 5, 10, 5);
  EXPECT_EQ(c.dc.DrawText(CString(L"Zone 12"), &calc, DT_SINGLELINE | DT_CALCRECT), c.Line());
  EXPECT_EQ(calc, CRect(10, 5, 10 + e2.cx, 5 + c.Line()));
  EXPECT_TRUE(c.Ink().IsRectEmpty());  // measuring draws nothing
  EXPECT_TRUE(c.dc.TextOut(10, 5, CString(L"Zone 12")));
  CRect ink = c.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + e2.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + c.Line());
}

TEST(GdiText, VerticalPlacementOfSingleLines) {
  // DT_CENTER | DT_SINGLELINE starts at the top; DT_VCENTER centres; DT_BOTTOM sits on the bottom.
  struct Case {
    UINT format;
    int expectTop;  // top of the text line within a 60-pixel rectangle at y 10
  };
  const int lineH = Canvas(1, 1).Line();
  const Case cases[] = {
      {DT_CENTER | DT_SINGLELINE, 10},
      {DT_CENTER | DT_SINGLELINE | DT_VCENTER, 10 + (60 - lineH) / 2},
      {DT_CENTER | DT_SINGLELINE | DT_BOTTOM, 70 - lineH},
      {DT_CENTER | DT_WORDBREAK | DT_VCENTER, 10},  // centring needs a single line
  };
  for (const auto& cs : cases) {
    Canvas c(200, 90);
    CRect r(0, 10, 200, 70);
    int ret = c.dc.DrawText(CString(L"Start Chime"), &r, cs.format);
    CRect ink = c.Ink();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.top, cs.expectTop) << cs.format;
    EXPECT_LE(ink.bottom, cs.expectTop + lineH) << cs.format;
    EXPECT_LE(ink.top, cs.expectTop + lineH / 2) << cs.format;
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 2) << cs.format;
    EXPECT_EQ(ret, cs.expectTop - 10 + lineH) << cs.format;
  }
}

TEST(GdiText, HorizontalAlignment) {
  for (UINT fmt : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
    Canvas c(200, 30);
    CRect r(20, 0, 180, 30);
    c.dc.DrawText(CString(L"Mute"), &r, fmt | DT_SINGLELINE);
    int w = c.dc.GetTextExtent(CString(L"Mute")).cx;
    int expectLeft = fmt == DT_LEFT ? 20 : fmt == DT_CENTER ? 20 + (160 - w) / 2 : 180 - w;
    CRect ink = c.Ink();
    EXPECT_NEAR(ink.left, expectLeft, 2) << fmt;
    EXPECT_LE(ink.right, expectLeft + w + 1) << fmt;
  }
}

TEST(GdiText, WordBreakAndEditControlBreaking) {
  Canvas c(400, 200);
  const int lineH = c.Line();
  int oneWord = c.dc.GetTextExtent(CString(L"Emergency")).cx;
  // Words wrap at spaces; lines are as wide as their widest line.
  CRect r(0, 0, oneWord + 4, 0);
  EXPECT_EQ(c.dc.DrawText(CString(L"Emergency Emergency Emergency"), &r, DT_WORDBREAK | DT_CALCRECT), 3 * lineH);
  EXPECT_EQ(r.Height(), 3 * lineH);
  EXPECT_EQ(r.Width(), oneWord);
  // Line ends break too.
  CRect r2(0, 0, 400, 0);
  EXPECT_EQ(c.dc.DrawText(CString(L"one\r\ntwo\nthree"), &r2, DT_CALCRECT), 3 * lineH);
  // A word wider than the line stays whole, unless edit-control breaking is asked for.
  CRect narrow(0, 0, oneWord / 2, 0);
  EXPECT_EQ(c.dc.DrawText(CString(L"Emergency"), &narrow, DT_WORDBREAK | DT_CALCRECT), lineH);
  CRect narrow2(0, 0, oneWord / 2, 0);
  int h = c.dc.DrawText(CString(L"Emergency"), &narrow2, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
  EXPECT_GE(h, 2 * lineH);
  EXPECT_LE(narrow2.Width(), oneWord / 2);
  // Drawn, the lines stack downwards within the rectangle.
  CRect box(10, 10, 10 + oneWord + 4, 190);
  c.dc.DrawText(CString(L"Emergency Emergency"), &box, DT_WORDBREAK | DT_EDITCONTROL);
  CRect ink = c.Ink();
  EXPECT_GT(ink.Height(), lineH);
  EXPECT_LE(ink.bottom, 10 + 2 * lineH);
  EXPECT_LE(ink.right, 10 + oneWord + 4);
}

// Korean written without spaces wraps between its syllables; punctuation stays with the word
// before it, and a Latin word still wraps whole.
TEST(GdiText, WideScriptsBreakBetweenCharacters) {
  Canvas c(400, 300, L"Microsoft Sans Serif", -12);
  const int lineH = c.Line();
  const CString korean(L"\uC2A4\uCF00\uC904\uC74C\uC6D0\uC774\uC5C6\uC2B5\uB2C8\uB2E4.");  // no space at all
  const int whole = c.dc.GetTextExtent(korean).cx;
  CRect r(0, 0, whole / 2 + 2, 0);
  const int h = c.dc.DrawText(korean, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * lineH);
  EXPECT_LE(r.Width(), whole / 2 + 2);
  // The full stop never starts the second line: a width that ends just before it moves the
  // syllable before it down too.
  const int upToStop = c.dc.GetTextExtent(CString(korean.Left(korean.GetLength() - 1))).cx;
  CRect tight(0, 0, upToStop, 0);
  EXPECT_EQ(c.dc.DrawText(korean, &tight, DT_WORDBREAK | DT_CALCRECT), 2 * lineH);
  EXPECT_LT(tight.Width(), upToStop);
  // Drawn, the text stays inside the rectangle's width.
  CRect box(10, 10, 10 + whole / 2 + 2, 290);
  c.dc.DrawText(korean, &box, DT_WORDBREAK);
  CRect ink = c.Ink();
  EXPECT_LE(ink.right, box.right);
  EXPECT_GT(ink.Height(), lineH);
  // Words with spaces still break at the spaces only.
  const CString words(L"Emergency \uBC29\uC1A1");
  CRect w(0, 0, c.dc.GetTextExtent(CString(L"Emergency")).cx + 2, 0);
  c.dc.DrawText(words, &w, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(w.Height(), 2 * lineH);
  CRect latin(0, 0, c.dc.GetTextExtent(CString(L"Emergency")).cx / 2, 0);
  EXPECT_EQ(c.dc.DrawText(CString(L"Emergency"), &latin, DT_WORDBREAK | DT_CALCRECT), lineH);
}

TEST(GdiText, EndEllipsisFitsTheRectangle) {
  Canvas c(300, 30);
  const CString text(L"A rather long source name that cannot fit");
  CRect r(10, 0, 90, 30);
  CRect calc = r;
  c.dc.DrawText(text, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(calc.Width(), 80);
  EXPECT_GT(calc.Width(), 80 - c.dc.GetTextExtent(CString(L"W")).cx - 1);
  // Without clipping the text still ends inside the rectangle: it was cut, with "..." after it.
  c.dc.DrawText(text, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
  CRect ink = c.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 90);
  // A text that fits is left alone.
  CRect fits(0, 0, 300, 30);
  c.dc.DrawText(CString(L"Short"), &fits, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_EQ(fits.Width(), c.dc.GetTextExtent(CString(L"Short")).cx);
}

TEST(GdiText, ClipsToTheRectangleUnlessNoClip) {
  Canvas c(200, 40);
  CRect r(10, 5, 30, 35);
  c.dc.DrawText(CString(L"Background music"), &r, DT_SINGLELINE);
  CRect ink = c.Ink();
  EXPECT_FALSE(ink.IsRectEmpty());
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  Canvas d(200, 40);
  d.dc.DrawText(CString(L"Background music"), &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(d.Ink().right, 30);
}

TEST(GdiText, PrefixesUnlessNoPrefix) {
  Canvas c(200, 30);
  CRect a(0, 0, 200, 30), b(0, 0, 200, 30);
  c.dc.DrawText(CString(L"&Save"), &a, DT_SINGLELINE | DT_CALCRECT);
  c.dc.DrawText(CString(L"&Save"), &b, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  EXPECT_EQ(a.Width(), c.dc.GetTextExtent(CString(L"Save")).cx);
  EXPECT_EQ(b.Width(), c.dc.GetTextExtent(CString(L"&Save")).cx);
}

TEST(GdiText, BackgroundModesAndTextColour) {
  Canvas c(200, 30, L"Arial", -20, FW_BOLD);
  c.dc.SetBkMode(OPAQUE);
  c.dc.SetBkColor(RGB(0, 0, 255));
  c.dc.SetTextColor(RGB(255, 0, 0));
  c.dc.TextOut(5, 5, CString(L"IL"));
  CSize e = c.dc.GetTextExtent(CString(L"IL"));
  const auto& s = *c.bmp.GetSurface();
  EXPECT_EQ(s.GetColor(5, 5), RGB(0, 0, 255));  // the cell's corner: background
  EXPECT_EQ(c.Ink(), CRect(5, 5, 5 + e.cx, 5 + e.cy));
  bool solid = false;  // full coverage gives exactly the text colour
  for (int y = 5; y < 5 + e.cy; ++y)
    for (int x = 5; x < 5 + e.cx; ++x) solid |= s.GetColor(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(solid);
}

TEST(GdiText, HangulDrawsThroughTheFallbackFace) {
  // A Latin face without Hangul still shows Korean text; so does a Korean face name.
  for (const wchar_t* face : {L"Microsoft Sans Serif", L"\uAD74\uB9BC", L"dotum"}) {
    Canvas c(200, 30, face, -12);
    const CString text(L"\uBC29\uC1A1 \uAD6C\uC5ED");  // "broadcast zone"
    EXPECT_GT(c.dc.GetTextExtent(text).cx, 30);
    CRect r(0, 0, 200, 30);
    c.dc.DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
    CRect ink = c.Ink();
    EXPECT_GT(ink.Width(), 30) << kbase::WideToUtf8(face);
    EXPECT_GT(ink.Height(), 6) << kbase::WideToUtf8(face);
    // Real glyphs, not the missing-character box twice.
    Canvas a(20, 20, face, -12), b(20, 20, face, -12);
    a.dc.TextOut(0, 0, CString(L"\uBC29"));
    b.dc.TextOut(0, 0, CString(L"\uC1A1"));
    bool differ = false;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) differ |= a.bmp.GetSurface()->GetColor(x, y) != b.bmp.GetSurface()->GetColor(x, y);
    EXPECT_TRUE(differ) << kbase::WideToUtf8(face);
  }
}

TEST(GdiText, UnderlineDrawsBelowTheBaseline) {
  Canvas plain(100, 30, L"Arial", -14);
  Canvas under(100, 30);
  CFont f;
  f.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  under.dc.SelectObject(&f);
  plain.dc.TextOut(2, 2, CString(L"ooo"));
  under.dc.TextOut(2, 2, CString(L"ooo"));
  EXPECT_GT(under.Ink().bottom, plain.Ink().bottom);
}

}  // namespace
