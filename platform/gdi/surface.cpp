#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>

namespace kgdi {

namespace {

// n pixels of one value: new pixels are zeroed at allocation, and any other value is laid down by
// doubling copies, which the library vectorises where a loop of 32-bit stores is not.
std::vector<std::uint32_t> FilledPixels(std::size_t n, std::uint32_t fill) {
  std::vector<std::uint32_t> px(n);
  if (fill == 0 || n == 0) return px;
  px[0] = fill;
  for (std::size_t done = 1; done < n;) {
    const std::size_t k = std::min(done, n - done);
    std::memcpy(px.data() + done, px.data(), k * sizeof(std::uint32_t));
    done += k;
  }
  return px;
}

}  // namespace

Surface::Surface(int width, int height, std::uint32_t fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  stride_ = width_;
  fill_ = fill;
  unfilled_ = true;
}

void Surface::Fill() const {
  pixels_ = FilledPixels(static_cast<std::size_t>(width_) * height_, fill_);
  unfilled_ = false;
}

void Surface::Resize(int width, int height, std::uint32_t fill) {
  std::lock_guard<std::recursive_mutex> g(mutex);
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  if (unfilled_ && fill == fill_) {
    // Still one colour, the same as the new area's: it stays so at the new size.
    width_ = width;
    height_ = height;
    stride_ = width;
    MarkChanged(Bounds());
    return;
  }
  std::vector<std::uint32_t> next = FilledPixels(static_cast<std::size_t>(width) * height, fill);
  int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y) std::copy_n(Row(y), w, next.data() + static_cast<std::size_t>(y) * width);
  pixels_.swap(next);
  width_ = width;
  height_ = height;
  stride_ = width;
  MarkChanged(Bounds());
}

COLORREF Surface::GetColor(int x, int y) const {
  std::lock_guard<std::recursive_mutex> g(mutex);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  return ToColorRef(Row(y)[x]);
}

void Surface::MarkChanged(const CRect& r) {
  CRect c;
  if (!c.IntersectRect(r, Bounds())) return;
  std::lock_guard<std::recursive_mutex> g(mutex);
  changed_.UnionRect(changed_, c);
  changeCount_.fetch_add(1, std::memory_order_acq_rel);
}

CRect Surface::TakeChanged() {
  std::lock_guard<std::recursive_mutex> g(mutex);
  CRect r = changed_;
  changed_.SetRectEmpty();
  return r;
}

}  // namespace kgdi
