#pragma once
// Internal: the state of a device context and the locked drawing target.
#include <memory>
#include <mutex>

#include "platform/gdi/gdi.h"

struct CDC::State {
  CPoint viewport;
  bool hasClip = false;
  CRect clip;  // surface pixels
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  CPoint pos;
  CPen* pen = nullptr;
  std::shared_ptr<kgdi::PenData> penData;
  CBrush* brush = nullptr;
  std::shared_ptr<kgdi::BrushData> brushData;
  CFont* font = nullptr;
  std::shared_ptr<kgdi::FontData> fontData;
  CBitmap* bitmap = nullptr;
  std::shared_ptr<kgdi::BitmapData> bitmapData;
};

namespace kgdi {

// The surface of a DC, locked, with the DC's origin and clip resolved in surface pixels.
struct Target {
  std::shared_ptr<Surface> surface;
  std::unique_lock<std::recursive_mutex> lock;
  CPoint org;  // where logical (0, 0) lands
  CRect clip;  // effective clip, within the surface
  bool Ok() const { return surface && !clip.IsRectEmpty(); }
};

// Stock objects (never destroyed).
CPen* StockPen(int index);
CBrush* StockBrush(int index);
CFont* StockFont(int index);
CBitmap* StockBitmap();  // the 1 x 1 bitmap of a fresh memory DC

// Fills r (surface pixels, already clipped) with a pixel value.
void FillPixels(Surface& s, const CRect& r, std::uint32_t px);

}  // namespace kgdi
