/*
 * Draws and measures the skinned boxes: fonts, pictures, wrapped text and the whole frames of the
 * progress and monitoring popups. A message box goes through the same path twice: MessageBoxGrowth
 * lays its paragraphs out to find how much taller the box must be, then DrawMessageText lays them
 * out again to draw them. Both need the same font and strings, or the text no longer matches the
 * box. DrawGrownPicture stretches the background by that growth. No state is kept between calls;
 * what a caller selects into a DC here is put back before returning.
 */
#include "common/skin/SkinDraw.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/ui/uihost.h"

namespace kskin {

namespace {
const CRect kLine1(18, 61, 310, 91);
const CRect kLine2(18, 100, 310, 150);
constexpr UINT kTextFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
// Paragraphs wrap by words; a word wider than the line breaks between characters.
constexpr UINT kWrapFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
constexpr int kParagraphGap = 4;

std::vector<BoxText> MessageTexts(const CString& line1, const CString& line2) {
  std::vector<BoxText> texts{{line1, kLine1, CRect()}};
  if (!line1.IsEmpty()) texts.push_back({line2, kLine2, CRect()});
  return texts;
}
}  // namespace

void CreateTextFont(CWnd* wnd, CFont& font, const wchar_t* face, int weight, int points) {
  CClientDC dc(wnd);
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading: 9 points at 96 dpi
  // give -12.
  lf.lfHeight = -MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) / sizeof(lf.lfFaceName[0]) - 1);
  font.CreateFontIndirect(&lf);
}

void CreatePixelFont(CFont& font, const wchar_t* face, int height, int weight) {
  LOGFONT lf{};
  // A positive height is the cell height, internal leading included, so it needs no conversion
  // from points.
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) / sizeof(lf.lfFaceName[0]) - 1);
  font.CreateFontIndirect(&lf);
}

void DrawOffscreen(CDC* target, int x, int y, int width, int height, const std::function<void(CDC&)>& draw) {
  CDC mem;
  mem.CreateCompatibleDC(target);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(target, width, height);
  CBitmap* old = mem.SelectObject(&bmp);
  draw(mem);
  target->BitBlt(x, y, width, height, &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, and GDI does not delete a bitmap that is still
  // selected, so it has to come out first.
  mem.SelectObject(old);
}

void DrawPicture(CDC* dc, COnlyBmp* picture, int x, int y) {
  if (picture) picture->Draw(dc, x, y);
}

void DrawMonitorFrame(CDC* target, COnlyBmp* background, COnlyBmp* title, int tabs, int page, const CRect* rcTab,
                      COnlyBmp* const* (*tabImages)(int tab)) {
  DrawOffscreen(target, 0, 0, kMonitorWidth, kMonitorHeight, [&](CDC& mem) {
    DrawPicture(&mem, background, 0, 0);
    DrawPicture(&mem, title, 27, 56);
    for (int t = 0; t < tabs; ++t) DrawPicture(&mem, tabImages(t)[t == page ? 1 : 0], rcTab[t].left, rcTab[t].top);
  });
}

void DragByBody(CWnd* wnd, CPoint point) {
  CRect client;
  wnd->GetClientRect(&client);
  // Reporting the press as one on the caption makes the default window handling run the move.
  if (client.PtInRect(point)) wnd->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void DrawTextMiddle(CDC& dc, const CString& text, CRect r, UINT format) {
  // DT_VCENTER works only for single lines, so wrapped text is measured first. Text 20 high in a
  // rectangle 50 high starts 15 lower.
  CRect calc(r.left, 0, r.right, 0);
  const int height = dc.DrawText(text, &calc, format | DT_CALCRECT);
  if (height < r.Height()) r.top += (r.Height() - height) / 2;
  dc.DrawText(text, &r, format);
}

// Example with the message box's places: a first paragraph 64 high does not fit in 61..91, so it
// takes 61..125. A second one 16 high would be centred at 117, but is pushed to 129 and ends at
// 145, the value returned.
int LayOutText(CDC& dc, std::vector<BoxText>& texts) {
  // With nothing to show, the result is the top of the first place.
  int bottom = texts.empty() ? 0 : static_cast<int>(texts.front().place.top);
  bool first = true;
  for (BoxText& t : texts) {
    CRect calc(t.place.left, 0, t.place.right, 0);
    const int height = t.text.IsEmpty() ? 0 : dc.DrawText(t.text, &calc, kWrapFormat | DT_CALCRECT);
    int top = height <= t.place.Height() ? t.place.top + (t.place.Height() - height) / 2 : t.place.top;
    // Empty paragraphs neither push the next one down nor count as the one before it.
    if (!first && height > 0) top = std::max(top, bottom + kParagraphGap);
    t.shown.SetRect(t.place.left, top, t.place.right, top + height);
    if (height > 0) {
      bottom = top + height;
      first = false;
    }
  }
  return bottom;
}

void DrawBoxText(CDC& dc, const std::vector<BoxText>& texts, UINT align) {
  for (const BoxText& t : texts) {
    if (t.text.IsEmpty()) continue;
    CRect r = t.shown;
    dc.DrawText(t.text, &r, kWrapFormat | align);
  }
}

// The paragraphs come by value because the layout writes into them; the caller's copy stays as it
// was.
int BoxGrowth(CWnd* wnd, CFont& font, std::vector<BoxText> texts, int textBottom) {
  CClientDC dc(wnd);
  CFont* old = dc.SelectObject(&font);
  const int bottom = LayOutText(dc, texts);
  if (old) dc.SelectObject(old);
  return std::max(0, bottom - textBottom);
}

void DrawGrownPicture(CDC* dc, COnlyBmp* picture, int at, int grow) {
  if (!picture) return;
  picture->Draw(dc, 0, 0);
  const int width = std::abs(picture->m_bmi.bmiHeader.biWidth), height = std::abs(picture->m_bmi.bmiHeader.biHeight);
  // The placeholder cannot be drawn in parts, and row `at` needs a row above it to stretch, hence
  // at least 1.
  if (grow <= 0 || picture->m_bUseDefault || !picture->m_pBits || at <= 0 || at >= height) return;
  // Source rows count from the bottom edge in a bottom-up picture.
  const bool bottomUp = picture->m_bmi.bmiHeader.biHeight > 0;
  // In a bottom-up picture 262 high, rows 205..262 from the top are source rows 0..57, and row 204
  // is 57..58.
  auto rows = [&](int top, int bottom) {
    return bottomUp ? CRect(0, height - bottom, width, height - top) : CRect(0, top, width, bottom);
  };
  // Both parts are read from the picture, not from the DC, so what is already drawn does not
  // disturb them. The target must be `grow` pixels taller than the picture.
  picture->DrawPart(dc, CRect(0, at + grow, width, height + grow), rows(at, height));
  picture->DrawPart(dc, CRect(0, at, width, at + grow), rows(at - 1, at));
}

std::vector<BoxText> QuestionTexts(int left, int right, bool oneLine, const CString& first, const CString& second) {
  // `left` and `right` bound only the single text; the pair has its own fixed columns.
  if (oneLine) return {{first, CRect(left, 41, right, 119), CRect()}};
  return {{first, CRect(40, 55, 290, 85), CRect()}, {second, CRect(40, 88, 290, 118), CRect()}};
}

int MessageBoxGrowth(CWnd* wnd, CFont& font, BOOL multiLine, const CString& line1, const CString& line2) {
  // The twelve lines have fixed single-line rectangles, so they never make the box grow.
  if (multiLine) return 0;
  constexpr int kButtonTop = 210;
  // Text may end at row 195; paragraphs ending at 220 make the box grow by 25.
  return BoxGrowth(wnd, font, MessageTexts(line1, line2), kButtonTop - kMessageButtonGap);
}

void InitMessageLineRects(CRect* rc) {
  // Ten rows, 11 pixels high and 15 apart, the last at 173..184; the array must hold twelve
  // rectangles.
  for (int n = 0; n < 10; ++n) rc[n].SetRect(20, 38 + 15 * n, 311, 49 + 15 * n);
  rc[10].SetRect(20, 200, 215, 220);
  rc[11].SetRect(10, 222, 220, 242);
}

void DrawMessageText(CDC& dc, CFont& font, BOOL multiLine, const CString* lines, const CRect* rcLines,
                     const CString& line1, const CString& line2) {
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&font);
  dc.SetTextColor(RGB(15, 15, 15));
  if (multiLine) {
    for (int i = 0; i < 12; ++i) {
      CRect r = rcLines[i];
      dc.DrawText(lines[i], &r, kTextFormat);
    }
  } else {
    std::vector<BoxText> texts = MessageTexts(line1, line2);
    LayOutText(dc, texts);
    DrawBoxText(dc, texts, DT_LEFT);
  }
  if (old) dc.SelectObject(old);
}

CString MessageShownText(BOOL multiLine, const CString* lines, const CString& line1, const CString& line2) {
  CString text;
  if (multiLine) {
    for (int i = 0; i < 12; ++i) {
      // Empty lines keep their newline, so a line's position in the string still tells its row.
      if (i) text += L"\n";
      text += lines[i];
    }
  } else {
    text = line1;
    if (!line1.IsEmpty() && !line2.IsEmpty()) text += L"\n" + line2;
  }
  return text;
}

void DrawProgressPicture(CDC* target, COnlyBmp* background, COnlyBmp* cell, CFont& font, const CString& text,
                         int percent) {
  static const CRect kStatusRect(25, 54, 345, 74);
  constexpr int kCellLeft = 24, kCellStep = 4, kCellTop = 82;
  CDC mem;
  mem.CreateCompatibleDC(target);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(target, kProgressWidth, kProgressHeight);
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  if (background) background->Draw(&mem, 0, 0);
  mem.SetBkMode(TRANSPARENT);
  CFont* oldFont = mem.SelectObject(&font);
  mem.SetTextColor(RGB(50, 50, 50));
  CRect r = kStatusRect;
  mem.DrawText(text, &r, 0);
  mem.SelectObject(oldFont);
  // Zero percent draws no cell; at 100 the last one starts at 24 + 4 * 99 = 420.
  if (cell)
    for (int i = 0; i < percent; ++i) cell->Draw(&mem, kCellLeft + kCellStep * i, kCellTop);
  target->BitBlt(0, 0, kProgressWidth, kProgressHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBmp);
}

}  // namespace kskin
