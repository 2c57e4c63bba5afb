/*
 * Drawing and message helpers: names are measured in the target DC's own font, icons are composed
 * off screen, and texts are looked up by number before being shown.
 */
#include "remoteclient/ClientPanels.h"

#include "remoteclient/LanguageText.h"
#include "remoteclient/Message_Dlg.h"

namespace kclient {

CString FitName(CDC* dc, const CString& name, int maxWidth) {
  if (!dc || dc->GetTextExtent(name).cx < maxWidth) return name;
  // Only the kept characters are measured; the dots come on top of maxWidth. With no DC the name
  // returns uncut.
  int chars = name.GetLength();
  while (chars > 0 && dc->GetTextExtent(name.Left(chars)).cx >= maxWidth) --chars;
  return name.Left(chars) + L"...";
}

int SourceIconColumn(int type) {
  switch (type) {
    case 0: case 1: case 2: case 3: return 1;
    case 4: return 7;
    case 5: return 3;
    case 7: return 0;
    case 8: return 6;
    default: return 4;
  }
}

void DrawIcon(CDC* dc, COnlyBmp* strip, int size, int srcX, int srcY, int x, int y) {
  if (!dc || !strip) return;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(dc, size, size);
  CBitmap* old = mem.SelectObject(&bmp);
  // Pixels the strip leaves unpainted keep the key colour, which TransparentBlt then skips.
  mem.FillSolidRect(0, 0, size, size, kIconKey);
  strip->DrawPart(&mem, CRect(0, 0, size, size), CRect(srcX, srcY, srcX + size, srcY + size));
  dc->TransparentBlt(x, y, size, size, &mem, 0, 0, size, size, kIconKey);
  // bmp is destroyed before mem, and GDI cannot delete a bitmap still selected into a DC.
  mem.SelectObject(old);
}

void ShowText(int n, int fontSize) { ShowMessage(GetLanguageText(n), fontSize); }

void ShowLockedText() { ShowMessage(GetLanguageText(31, kLockTextChars), 11); }

}  // namespace kclient
