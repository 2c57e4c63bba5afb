/*
 * Copies pixels between surfaces and PNG files through libpng's simplified API. Writing packs the
 * chosen pixels into an RGB buffer under the surface's lock and encodes after releasing it, so
 * drawing threads do not wait for the file. Reading decodes straight into a new surface, then
 * clears the alpha byte to restore the 0x00RRGGBB form.
 */
#include "platform/gdi/png.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace kgdi {

bool WritePng(const Surface& s, const std::string& nativePath, const CRect& area) {
  std::vector<std::uint8_t> rgb;
  CRect a;
  {
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    a = area.IsRectEmpty() ? s.Bounds() : area;
    // Clipping keeps the row indexing below inside the pixels; an area wholly outside, or a
    // surface without pixels, fails before the file is touched.
    if (!a.IntersectRect(a, s.Bounds())) return false;
    rgb.resize(static_cast<std::size_t>(a.Width()) * a.Height() * 3);
    std::uint8_t* o = rgb.data();
    for (int y = a.top; y < a.bottom; ++y) {
      const std::uint32_t* row = s.Row(y);
      for (int x = a.left; x < a.right; ++x) {
        *o++ = (row[x] >> 16) & 0xFF;
        *o++ = (row[x] >> 8) & 0xFF;
        *o++ = row[x] & 0xFF;
      }
    }
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(a.Width());
  img.height = static_cast<png_uint_32>(a.Height());
  img.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&img, nativePath.c_str(), 0, rgb.data(), a.Width() * 3, nullptr);
  png_image_free(&img);
  return ok != 0;
}

std::shared_ptr<Surface> ReadPng(const std::string& nativePath) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, nativePath.c_str())) return nullptr;
  img.format = PNG_FORMAT_BGRA;
  // The header alone gives the size, so it is checked before the surface is allocated.
  if (img.width > 32768 || img.height > 32768) {
    png_image_free(&img);
    return nullptr;
  }
  auto s = std::make_shared<Surface>(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!png_image_finish_read(&img, nullptr, s->data(), static_cast<png_int_32>(s->stride() * 4), nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) s->Row(y)[x] &= 0xFFFFFF;
  return s;
}

}  // namespace kgdi
