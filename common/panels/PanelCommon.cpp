/*
 * Supplies shared drawing steps of the device panels. ComposePanel lays black and the background
 * on a memory DC, then calls the panel's own painting, which can use the keypad geometry, cell and
 * title helpers on that DC before the result is copied out.
 */
#include "common/panels/PanelCommon.h"

#include "common/skin/SkinDraw.h"

namespace kdev {

int KeypadCellX(int key) {
  if (key <= 8) return 15 * (key + 1);
  if (key == 9) return 0;
  return key == 10 ? 150 : 165;
}

// key must be 0..11, since kRowTop has three rows. Key 6 with left 10 lies in column 2, row 1:
// (48, 23) to (63, 36).
CRect KeypadKeyRect(int key, int left) {
  static constexpr int kRowTop[3] = {6, 23, 40};
  const int x = left + 19 * (key % 4), top = kRowTop[key / 4];
  return CRect(x, top, x + 15, top + 13);
}

void MakePanelFont(CFont& font, const wchar_t* face, int height, int weight) {
  if (!font.GetSafeHandle()) kskin::CreatePixelFont(font, face, height, weight);
}

void DrawCell(CDC* dc, COnlyBmp* picture, const CRect& at, int srcX, int srcY) {
  if (dc && picture) picture->DrawPart(dc, at, CRect(srcX, srcY, srcX + at.Width(), srcY + at.Height()));
}

void DrawTitleStrip(CDC* dc, int x, int y, int window, int height, CFont* font, COLORREF colour, const CString& text,
                    int& offset) {
  CFont* oldFont = dc->SelectObject(font);
  const int width = dc->GetTextExtent(text).cx;
  dc->SelectObject(oldFont);
  // The blank tail of the strip lets the text scroll fully out: with width 200 and window 100,
  // offset 200 copies the empty part 200..299, and 201 restarts at 0. Advancing offset is left to
  // the caller.
  if (offset > width) offset = 0;
  CDC strip;
  strip.CreateCompatibleDC(dc);
  CBitmap stripBmp;
  stripBmp.CreateCompatibleBitmap(dc, width + window, height);
  CBitmap* oldStrip = strip.SelectObject(&stripBmp);
  strip.FillSolidRect(0, 0, width + window, height, RGB(0, 0, 0));
  CFont* oldStripFont = strip.SelectObject(font);
  strip.SetBkMode(TRANSPARENT);
  strip.SetTextColor(colour);
  CRect r(0, 0, width + window, height);
  strip.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->BitBlt(x, y, window, height, &strip, offset, 0, SRCCOPY);
  // Font and bitmap are put back before stripBmp is destroyed, since GDI does not delete a bitmap
  // still selected into a DC.
  strip.SelectObject(oldStripFont);
  strip.SelectObject(oldStrip);
}

void RunTimer(CWnd* wnd, UINT_PTR id, UINT ms, bool run) {
  if (!wnd || !wnd->m_hWnd) return;
  if (run)
    wnd->SetTimer(id, ms, nullptr);
  else
    wnd->KillTimer(id);
}

void ComposePanel(CDC* target, COnlyBmp* background, int y, const std::function<void(CDC*)>& paint) {
  kskin::DrawOffscreen(target, 0, y, kPanelWidth, kPanelHeight, [&](CDC& mem) {
    mem.FillSolidRect(0, 0, kPanelWidth, kPanelHeight, RGB(0, 0, 0));
    if (background) background->Draw(&mem, 0, 0);
    paint(&mem);
  });
}

}  // namespace kdev
