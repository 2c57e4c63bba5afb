#pragma once
// PNG export of a surface (window snapshots in tests, screenshots).
#include <memory>
#include <string>

#include "platform/gdi/surface.h"

namespace kgdi {

// Writes the surface (or the part `area` of it, when not empty) as an 8-bit RGB PNG file.
bool WritePng(const Surface& s, const std::string& nativePath, const CRect& area = CRect());
// Reads an RGB or RGBA PNG file into a new surface (alpha dropped); null on failure.
std::shared_ptr<Surface> ReadPng(const std::string& nativePath);

}  // namespace kgdi
