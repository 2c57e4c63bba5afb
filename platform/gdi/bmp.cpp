/*
 * Measures uncompressed 24- and 32-bit bitmaps and converts between BMP files and surfaces.
 * DibStride gives the padded row length, DibImageSize builds on it and adds the limits on the
 * sides, and DecodeBmp relies on both before it allocates a surface or touches pixels. Writing
 * goes the other way: EncodeBmp builds the complete file in memory under the surface's lock, and
 * WriteBmpFile stores those bytes.
 */
#include "platform/gdi/bmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/bytes.h"

namespace kgdi {

std::int64_t DibStride(const BITMAPINFOHEADER& h) {
  if (h.biWidth < 0 || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) return -1;
  // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes for 15 bytes of colour.
  return (static_cast<std::int64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
}

std::int64_t DibImageSize(const BITMAPINFOHEADER& h) {
  std::int64_t stride = DibStride(h);
  if (stride < 0) return -1;
  // Each side is checked before anything is negated or multiplied (INT_MIN has no positive
  // counterpart, and two huge sides overflow even a 64-bit product).
  if (h.biWidth > kMaxDibSide || h.biHeight > kMaxDibSide || h.biHeight < -kMaxDibSide) return -1;
  std::int64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
  std::int64_t size = stride * rows;
  return size > 0xFFFFFFFFll ? -1 : size;
}

std::shared_ptr<Surface> DecodeBmp(std::span<const std::uint8_t> file) {
  kbase::ByteReader r(file);
  // The letters 'B' and 'M' read as a little-endian number.
  if (r.Le16() != 0x4D42) return nullptr;
  std::uint32_t fileSize = r.Le32();
  r.Skip(4);
  std::uint32_t offBits = r.Le32();
  BITMAPINFOHEADER h{};
  h.biSize = r.Le32();
  h.biWidth = static_cast<LONG>(r.Le32());
  h.biHeight = static_cast<LONG>(r.Le32());
  h.biPlanes = r.Le16();
  h.biBitCount = r.Le16();
  h.biCompression = r.Le32();
  // The fields are read in file order and checked once here, before their values are used.
  if (!r.Ok() || h.biSize < 40) return nullptr;
  std::int64_t need = DibImageSize(h);
  if (need < 0) return nullptr;
  // The pixel block lies within the file and within the size the file claims.
  std::uint64_t end = std::min<std::uint64_t>(fileSize, file.size());
  // offBits is compared with end before the subtraction, which is unsigned and would wrap round to
  // a huge size.
  if (offBits < 14u + h.biSize || offBits > end || end - offBits < static_cast<std::uint64_t>(need)) return nullptr;
  int W = h.biWidth, H = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto s = std::make_shared<Surface>(W, H);
  std::int64_t stride = DibStride(h);
  int bpp = h.biBitCount / 8;
  for (int y = 0; y < H; ++y) {
    int memRow = h.biHeight < 0 ? y : H - 1 - y;
    const std::uint8_t* p = file.data() + offBits + memRow * stride;
    std::uint32_t* d = s->Row(y);
    for (int x = 0; x < W; ++x, p += bpp) d[x] = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  }
  return s;
}

std::vector<std::uint8_t> EncodeBmp(const Surface& s) {
  // Held until the last row is read, so the picture can't change halfway through for writers that
  // take the same lock.
  std::lock_guard<std::recursive_mutex> g(s.mutex);
  const int W = s.width(), H = s.height();
  // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets (15 + 3) & ~3 = 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(W) * 3 + 3) & ~3u;
  const std::uint32_t image = stride * static_cast<std::uint32_t>(H);
  kbase::ByteWriter w;
  w.U8('B');
  w.U8('M');
  w.Le32(14 + 40 + image);
  w.Le32(0);
  w.Le32(14 + 40);
  w.Le32(40);
  w.Le32(static_cast<std::uint32_t>(W));
  w.Le32(static_cast<std::uint32_t>(H));
  w.Le16(1);
  w.Le16(24);
  w.Le32(BI_RGB);
  w.Le32(image);
  w.Le32(3780);  // 96 dots per inch
  w.Le32(3780);
  w.Le32(0);
  w.Le32(0);
  std::vector<std::uint8_t> out = std::move(w.Data());
  out.reserve(out.size() + image);
  // The height was written as a positive number, which means bottom-up, so the last row goes
  // first.
  for (int y = H - 1; y >= 0; --y) {
    const std::uint32_t* row = s.Row(y);
    for (int x = 0; x < W; ++x) {
      out.push_back(row[x] & 0xFF);
      out.push_back((row[x] >> 8) & 0xFF);
      out.push_back((row[x] >> 16) & 0xFF);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(W) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

bool WriteBmpFile(const Surface& s, const std::string& nativePath) {
  // Encoding comes first, so the surface is no longer locked by this call during the disk write.
  std::vector<std::uint8_t> bytes = EncodeBmp(s);
  FILE* f = std::fopen(nativePath.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write. Closing may flush buffered bytes, so its result
  // counts as well.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kgdi
