/*
 * Places keypad cells and keys, creates panel fonts once, and paints a panel off screen before it
 * reaches the target.
 */
#include "console/devices/PanelCommon.h"

#include "console/shell/EnvironmontCommon.h"
#include "console/shell/SkinDraw.h"

namespace kdev {

int KeypadCellX(int key) {
  // Key 9 takes the first cell, so key 0 starts at 15.
  if (key <= 8) return 15 * (key + 1);
  if (key == 9) return 0;
  return key == 10 ? 150 : 165;
}

CRect KeypadKeyRect(int key, int left) {
  static constexpr int kRowTop[3] = {6, 23, 40};
  // Four keys a row, for keys 0 to 11: key 6 lies at left + 38, top 23.
  const int x = left + 19 * (key % 4), top = kRowTop[key / 4];
  return CRect(x, top, x + 15, top + 13);
}

void MakePanelFont(CFont& font, const wchar_t* face, int height, int weight) {
  if (!font.GetSafeHandle()) kskin::CreatePixelFont(font, face, height, weight);
}

void ComposePanel(CDC* target, COnlyBmp* background, int y, const std::function<void(CDC*)>& paint) {
  kenv::DrawOffscreen(target, 0, y, kPanelWidth, kPanelHeight, [&](CDC& mem) {
    // Black remains wherever no background is drawn.
    mem.FillSolidRect(0, 0, kPanelWidth, kPanelHeight, RGB(0, 0, 0));
    if (background) background->Draw(&mem, 0, 0);
    paint(&mem);
  });
}

}  // namespace kdev
