#include "common/skin/OnlyBmp.h"

#include <memory>

#include "platform/gdi/resources.h"

// The console's replacement for a skin file that could not be read. It lives apart from the
// loader so that a program that never asks for it (the remote client) carries no such picture.

namespace {

// The placeholder: a grey tile with a double frame and a cross, so that a missing skin file
// shows where it belongs.
std::shared_ptr<kgdi::Surface> MakePlaceholder() {
  const int w = 47, h = 51;
  auto s = std::make_shared<kgdi::Surface>(w, h, kgdi::ToPixel(RGB(200, 200, 200)));
  auto put = [&](int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < w && y < h) s->Row(y)[x] = kgdi::ToPixel(c);
  };
  for (int x = 0; x < w; ++x) {
    put(x, 0, RGB(80, 80, 80));
    put(x, h - 1, RGB(80, 80, 80));
    put(x, 3, RGB(140, 140, 140));
    put(x, h - 4, RGB(140, 140, 140));
  }
  for (int y = 0; y < h; ++y) {
    put(0, y, RGB(80, 80, 80));
    put(w - 1, y, RGB(80, 80, 80));
    put(3, y, RGB(140, 140, 140));
    put(w - 4, y, RGB(140, 140, 140));
  }
  for (int y = 4; y < h - 4; ++y) {
    int x = 4 + (y - 4) * (w - 9) / (h - 9);
    put(x, y, RGB(140, 140, 140));
    put(w - 1 - x, y, RGB(140, 140, 140));
  }
  return s;
}

const bool kPlaceholderRegistered = kgdi::RegisterBitmapResource(IDB_SKIN_PLACEHOLDER, MakePlaceholder, 24);

}  // namespace

BOOL COnlyBmp::LoadDefaultBitmap() {
  if (m_bUseDefault == 1) m_bmpDefault.DeleteObject();
  m_bUseDefault = 1;
  m_bmpDefault.LoadBitmap(IDB_SKIN_PLACEHOLDER);
  return TRUE;
}
