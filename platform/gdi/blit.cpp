// Copies between surfaces: BitBlt, StretchBlt, TransparentBlt, AlphaBlend and StretchDIBits.
// Every stretch is nearest-neighbour: destination column i of w takes source column i * ws / w,
// so rows and columns are repeated or dropped, never blended.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/bmp.h"
#include "platform/gdi/dcstate.h"

namespace {

// Handed to CDC::Blit as an int together with arg. For kTransparent arg is the pixel value to
// leave out, for kAlpha the weight 0..255 of the source, and kCopy ignores it.
enum Mode { kCopy, kTransparent, kAlpha };

// Folds a negative size into a mirror flag.
void Normalise(int& pos, int& size, bool& flip) {
  // Position 10 with size -4 becomes position 6 with size 4. The flag is toggled, not set, so a
  // target and a source that are both negative cancel out and nothing is mirrored.
  if (size < 0) {
    pos += size;
    size = -size;
    flip = !flip;
  }
}

// Source index (0..srcSize-1) for destination index i of dstSize.
inline int MapIndex(int i, int dstSize, int srcSize, bool flip) {
  // The product is taken in 64 bits, as two large sizes would overflow an int. dstSize must not be
  // 0. With i = 3, dstSize = 8 and srcSize = 4 the result is 1, or 2 when mirrored.
  int k = static_cast<int>(static_cast<long long>(i) * srcSize / dstSize);
  return flip ? srcSize - 1 - k : k;
}

// Mixes the three colour bytes one by one and leaves the top byte 0. The 127 rounds to nearest: s
// = 200, d = 100, a = 128 gives (25600 + 12700 + 127) / 255 = 150. a = 255 yields the source and a
// = 0 the target.
inline std::uint32_t Blend(std::uint32_t s, std::uint32_t d, unsigned a) {
  unsigned na = 255 - a;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= ((sc * a + dc * na + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

// The common path of the copies between two contexts. FALSE means bad arguments or no surface; a
// copy that is wholly clipped away or empty still returns TRUE.
BOOL CDC::Blit(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, int mode, std::uint32_t arg) {
  if (!valid_ || !src || !src->valid_) return FALSE;
  auto ds = GetSurface();
  auto ss = src->GetSurface();
  if (!ds || !ss) return FALSE;
  std::unique_lock<std::recursive_mutex> l1(ds->mutex, std::defer_lock), l2(ss->mutex, std::defer_lock);
  // One surface needs only one lock. Two are taken together by std::lock, so that copies running
  // in opposite directions on two threads can't block each other.
  if (ds == ss) {
    l1.lock();
  } else {
    std::lock(l1, l2);
  }
  bool fx = false, fy = false;
  // Has to come before Normalise, which removes the signs this test looks for.
  if (mode == kAlpha && (w < 0 || h < 0 || ws < 0 || hs < 0)) return FALSE;
  Normalise(x, w, fx);
  Normalise(y, h, fy);
  Normalise(xs, ws, fx);
  Normalise(ys, hs, fy);
  CPoint dorg = Org(), sorg = src->Org();
  int sx0 = sorg.x + xs, sy0 = sorg.y + ys;
  // A blend must take its whole source from within the source bitmap.
  if (mode == kAlpha && (sx0 < 0 || sy0 < 0 || sx0 + ws > ss->width() || sy0 + hs > ss->height())) return FALSE;
  // Also keeps zero sizes away from the divisions in MapIndex. A blend has had its source checked
  // by now, so it can fail even with an empty target.
  if (w == 0 || h == 0 || ws == 0 || hs == 0) return TRUE;
  // The whole target in surface coordinates. Indices are counted from D and not from the clipped
  // part, so clipping doesn't shift or rescale the picture.
  CRect D(dorg.x + x, dorg.y + y, dorg.x + x + w, dorg.y + y + h);
  CRect vis;
  if (!vis.IntersectRect(D, ClipIn(*ds))) return TRUE;

  // Reading and writing one surface: take the source part aside first.
  std::vector<std::uint32_t> copy;
  const std::uint32_t* sbase = ss->data();
  int sstride = ss->stride(), sw = ss->width(), sh = ss->height();
  if (ds == ss) {
    // The entire surface is copied, not just the part needed, so that the stride and the row
    // numbers below stay valid for the copy.
    copy.assign(ss->data(), ss->data() + static_cast<std::size_t>(sstride) * sh);
    sbase = copy.data();
  }

  std::vector<int> cols(vis.Width());
  // The source column is the same for each row, so it is worked out once. With D.left = 10,
  // vis.left = 12, w = 8, ws = 4 and sx0 = 100 the first entry is 100 + 2 * 4 / 8 = 101.
  for (int i = 0; i < vis.Width(); ++i) cols[i] = sx0 + MapIndex(vis.left + i - D.left, w, ws, fx);
  // Concerns columns only. Rows still go through MapIndex, so a copy stretched only in height uses
  // the fast path too.
  bool oneToOne = w == ws && !fx;
  for (int yy = vis.top; yy < vis.bottom; ++yy) {
    int sr = sy0 + MapIndex(yy - D.top, h, hs, fy);
    // Where the source has no row, and below no column, the target keeps its pixels.
    if (sr < 0 || sr >= sh) continue;
    const std::uint32_t* srow = sbase + static_cast<std::size_t>(sr) * sstride;
    std::uint32_t* drow = ds->Row(yy);
    if (mode == kCopy && oneToOne) {
      // Cuts the run to the columns the source has. With cols[0] = -3 and vis.left = 10 copying
      // starts at 13, which is source column 0.
      int c0 = std::max(vis.left, vis.left + (0 - cols[0]));
      int c1 = std::min(vis.right, vis.left + (sw - cols[0]));
      if (c1 > c0) std::memcpy(drow + c0, srow + cols[c0 - vis.left], sizeof(std::uint32_t) * (c1 - c0));
      continue;
    }
    for (int i = 0; i < vis.Width(); ++i) {
      int sc = cols[i];
      if (sc < 0 || sc >= sw) continue;
      // The top byte is dropped so that it can't upset the comparison with the transparent colour.
      std::uint32_t px = srow[sc] & 0xFFFFFF;
      if (mode == kCopy) {
        drow[vis.left + i] = px;
      } else if (mode == kTransparent) {
        if (px != arg) drow[vis.left + i] = px;
      } else {
        drow[vis.left + i] = Blend(px, drow[vis.left + i], arg);
      }
    }
  }
  ds->MarkChanged(vis);
  return TRUE;
}

// Handles the raster operations that need no source. Other codes give FALSE, with nothing drawn.
static BOOL FillRop(CDC* dc, int x, int y, int w, int h, DWORD rop) {
  CRect r(x, y, x + w, y + h);
  r.NormalizeRect();
  if (rop == BLACKNESS || rop == WHITENESS) {
    // FillSolidRect leaves its colour behind as the background colour, so the caller's colour is
    // kept and put back.
    COLORREF bk = dc->GetBkColor();
    dc->FillSolidRect(&r, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
    dc->SetBkColor(bk);
    return TRUE;
  }
  if (rop == PATCOPY) {
    dc->FillRect(&r, dc->GetCurrentBrush());
    return TRUE;
  }
  return FALSE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
  if (rop != SRCCOPY) return valid_ ? FillRop(this, x, y, width, height, rop) : FALSE;
  return Blit(x, y, width, height, src, xSrc, ySrc, width, height, kCopy, 0);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop) {
  if (rop != SRCCOPY) return valid_ ? FillRop(this, x, y, width, height, rop) : FALSE;
  return Blit(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, kCopy, 0);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT transparentColor) {
  // The source is compared after scaling, pixel by pixel, with the colour turned into the
  // surface's own pixel layout.
  return Blit(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, kTransparent,
              kgdi::ToPixel(transparentColor & 0xFFFFFF));
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     BLENDFUNCTION blend) {
  // Only SourceConstantAlpha takes part in the blend; alpha values stored in the source pixels are
  // not used.
  if (blend.BlendOp != AC_SRC_OVER) return FALSE;
  return Blit(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, kAlpha, blend.SourceConstantAlpha);
}

int CDC::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                       const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!valid_ || !bits || !bmi || rop != SRCCOPY) return GDI_ERROR;
  const BITMAPINFOHEADER& bh = bmi->bmiHeader;
  std::int64_t stride = kgdi::DibStride(bh);
  // These limits come first because they make the negation of biHeight and the row offsets below
  // fit their types.
  if (stride < 0 || kgdi::DibImageSize(bh) < 0) return GDI_ERROR;
  const int W = bh.biWidth;
  const int H = bh.biHeight < 0 ? -bh.biHeight : bh.biHeight;
  const bool topDown = bh.biHeight < 0;
  const int bpp = bh.biBitCount / 8;
  bool fx = false, fy = false;
  Normalise(x, w, fx);
  Normalise(y, h, fy);
  Normalise(xs, ws, fx);
  Normalise(ys, hs, fy);
  // Success returns the height of the source part, so an empty copy gives 0, which differs from
  // GDI_ERROR.
  if (w == 0 || h == 0 || ws == 0 || hs == 0) return 0;
  auto t = Begin();
  if (!t.surface) return GDI_ERROR;
  CRect D(t.org.x + x, t.org.y + y, t.org.x + x + w, t.org.y + y + h);
  CRect vis;
  if (!vis.IntersectRect(D, t.clip)) return hs;
  const auto* base = static_cast<const std::uint8_t*>(bits);
  // Top row of the source part, counted from the image's top edge.
  const int top = topDown ? ys : H - ys - hs;

  int ncols = vis.Width();
  std::vector<int> cols(ncols);
  for (int i = 0; i < ncols; ++i) cols[i] = xs + MapIndex(vis.left + i - D.left, w, ws, fx);
  const bool oneToOne = w == ws && !fx && bpp == 3;
  for (int yy = vis.top; yy < vis.bottom; ++yy) {
    int imgRow = top + MapIndex(yy - D.top, h, hs, fy);
    if (imgRow < 0 || imgRow >= H) continue;
    // Bottom-up images store their last row first. With H = 100, ys = 0 and hs = 10, top is 90,
    // and image row 90 lies in memory row 9.
    int memRow = topDown ? imgRow : H - 1 - imgRow;
    const std::uint8_t* srow = base + memRow * stride;
    std::uint32_t* drow = t.surface->Row(yy);
    if (oneToOne) {
      // i0 and i1 bound the target columns that have a source pixel: cols[0] = -2 makes i0 = 2,
      // whose source column is 0.
      int i0 = std::max(0, -cols[0]);
      int i1 = std::min(ncols, W - cols[0]);
      const std::uint8_t* p = srow + static_cast<std::ptrdiff_t>(cols[0] + i0) * 3;
      std::uint32_t* d = drow + vis.left;
      // Four bytes read at once for every pixel but the row's last, whose fourth byte may lie
      // past the picture.
      int i = i0;
      for (; i + 1 < i1; ++i, p += 3) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        d[i] = v & 0xFFFFFF;
      }
      if (i < i1) d[i] = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
      continue;
    }
    for (int i = 0; i < ncols; ++i) {
      int c = cols[i];
      if (c < 0 || c >= W) continue;
      const std::uint8_t* p = srow + static_cast<std::ptrdiff_t>(c) * bpp;
      drow[vis.left + i] = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
  }
  t.surface->MarkChanged(vis);
  return hs;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!dc) return GDI_ERROR;
  return CDC::FromHandle(dc)->StretchDIBits(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits, bmi, usage,
                                            rop);
}

int SetStretchBltMode(HDC dc, int mode) { return dc ? CDC::FromHandle(dc)->SetStretchBltMode(mode) : 0; }

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  if (!dst) return FALSE;
  // A null source is passed on, since the filling operations don't need one; with SRCCOPY Blit
  // then returns FALSE.
  return CDC::FromHandle(dst)->BitBlt(x, y, width, height, src ? CDC::FromHandle(src) : nullptr, xSrc, ySrc, rop);
}
