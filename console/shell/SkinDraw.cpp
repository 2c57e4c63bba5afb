/*
 * Holds the drawing shared by the skinned popups: fonts, off-screen composition, message texts and
 * the progress picture. InitMessageLineRects fills the twelve rectangles that DrawMessageText uses
 * for a multi-line message. MessageShownText builds the same message as one string and follows the
 * same rule for the second line.
 */
#include "console/shell/SkinDraw.h"

#include <cwchar>

#include "platform/ui/uihost.h"

namespace kskin {

namespace {
const CRect kLine1(18, 61, 310, 91);
const CRect kLine2(18, 100, 310, 150);
constexpr UINT kTextFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
}  // namespace

void CreateTextFont(CWnd* wnd, CFont& font, const wchar_t* face, int weight, int points) {
  CClientDC dc(wnd);
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading. At 96 dpi, 9 points
  // give -12.
  lf.lfHeight = -MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  // At most one character less than the array is copied. The structure starts zeroed, so a longer
  // name is cut but still ends with a zero.
  std::wcsncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) / sizeof(lf.lfFaceName[0]) - 1);
  font.CreateFontIndirect(&lf);
}

void CreatePixelFont(CFont& font, const wchar_t* face, int height, int weight) {
  LOGFONT lf{};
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
  // The bitmap is destroyed before the DC and must not be selected then.
  mem.SelectObject(old);
}

void DrawPicture(CDC* dc, COnlyBmp* picture, int x, int y) {
  if (picture) picture->Draw(dc, x, y);
}

void DragByBody(CWnd* wnd, CPoint point) {
  CRect client;
  wnd->GetClientRect(&client);
  if (client.PtInRect(point)) wnd->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void InitMessageLineRects(CRect* rc) {
  // Ten rows, 15 pixels apart and 11 high: row 0 spans y 38 to 49, row 9 spans 173 to 184.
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
    CRect r1 = kLine1;
    dc.DrawText(line1, &r1, kTextFormat);
    // A second line is shown only below a first one; with an empty line1, line2 is dropped.
    if (!line1.IsEmpty()) {
      CRect r2 = kLine2;
      dc.DrawText(line2, &r2, kTextFormat);
    }
  }
  if (old) dc.SelectObject(old);
}

CString MessageShownText(BOOL multiLine, const CString* lines, const CString& line1, const CString& line2) {
  CString text;
  if (multiLine) {
    for (int i = 0; i < 12; ++i) {
      // Empty lines keep their break, so the text has eleven breaks whatever the lines hold.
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
  // One cell per percent, 4 pixels apart: at 100 the last cell starts at 24 + 4 * 99 = 420. Zero
  // or less draws none.
  if (cell)
    for (int i = 0; i < percent; ++i) cell->Draw(&mem, kCellLeft + kCellStep * i, kCellTop);
  target->BitBlt(0, 0, kProgressWidth, kProgressHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBmp);
}

}  // namespace kskin
