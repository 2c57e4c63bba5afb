#pragma once
// Device-independent bitmaps and the BMP file: sizes of a pixel block, reading a BMP file into
// a surface and writing a surface as a 24-bit BMP file. Readers never read past the data.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/gditypes.h"
#include "platform/gdi/surface.h"

namespace kgdi {

// The longest side a DIB may have: far beyond any picture the programs draw, and short enough
// that a header of no pixels (width 0) cannot send a reader through billions of empty rows.
constexpr int kMaxDibSide = 65535;

// Bytes of one row of a DIB (padded to 4 bytes); -1 for an unsupported or invalid header.
std::int64_t DibStride(const BITMAPINFOHEADER& h);
// Bytes of pixels the header describes (uncompressed 24- or 32-bit, 0 <= width <= kMaxDibSide,
// |height| <= kMaxDibSide); -1 when the header is not such a bitmap or the size does not fit in
// 32 bits. A header that passes can have its height negated and its sizes multiplied safely.
std::int64_t DibImageSize(const BITMAPINFOHEADER& h);

// A surface from the bytes of a BMP file (uncompressed 24 or 32 bits per pixel, 40-byte or
// larger info header); null when the file is not such a bitmap or is shorter than it claims.
std::shared_ptr<Surface> DecodeBmp(std::span<const std::uint8_t> file);
// The 24-bit bottom-up BMP file of a surface.
std::vector<std::uint8_t> EncodeBmp(const Surface& s);
bool WriteBmpFile(const Surface& s, const std::string& nativePath);

}  // namespace kgdi
