#pragma once
// A retained 32-bit pixel surface: the drawing target of every device context. One belongs to
// each top-level window (its children draw into it) and one to each memory bitmap.
//
// Pixels are 32-bit values 0x00RRGGBB (bytes B, G, R, X in memory), rows top-down, `stride`
// pixels apart. Anyone touching the pixels holds `mutex`; the drawing calls of CDC do so, which
// makes drawing from any thread safe. Every drawing call records the rectangle it changed, so a
// presenter copies only what changed.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace kgdi {

// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB) and back.
constexpr std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t px) {
  return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, std::uint32_t fill = 0);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // in pixels
  CRect Bounds() const { return CRect(0, 0, width_, height_); }

  // Pixel access; hold `mutex` while using them. A surface that is still one plain colour gets
  // its pixels only here, at the first access, so that surfaces of windows never drawn or shown
  // cost no memory and no filling.
  std::uint32_t* Row(int y) { return data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint32_t* Row(int y) const { return data() + static_cast<std::size_t>(y) * stride_; }
  std::uint32_t* data() {
    if (unfilled_) Fill();
    return pixels_.data();
  }
  const std::uint32_t* data() const {
    if (unfilled_) Fill();
    return pixels_.data();
  }

  // New size; the pixels are kept where they overlap, the rest is filled. Locks itself.
  void Resize(int width, int height, std::uint32_t fill = 0);

  // Pixel at (x, y) as a COLORREF; 0xFFFFFFFF (CLR_INVALID) outside. Locks itself.
  COLORREF GetColor(int x, int y) const;

  // Change tracking. MarkChanged is called with `mutex` held (or by a sole owner); the presenter
  // reads the counter to see whether anything changed and takes the rectangle to copy.
  void MarkChanged(const CRect& r);
  std::uint64_t ChangeCount() const { return changeCount_.load(std::memory_order_acquire); }
  // The union of the rectangles changed since the last call, emptied. Locks itself.
  CRect TakeChanged();

  mutable std::recursive_mutex mutex;

 private:
  void Fill() const;

  int width_ = 0, height_ = 0, stride_ = 0;
  // Until the first access the surface is all `fill_` and holds no pixels (`unfilled_`).
  mutable std::vector<std::uint32_t> pixels_;
  mutable bool unfilled_ = false;
  std::uint32_t fill_ = 0;
  CRect changed_;
  std::atomic<std::uint64_t> changeCount_{0};
};

}  // namespace kgdi
