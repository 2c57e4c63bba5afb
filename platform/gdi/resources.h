#pragma once
// The program's built-in bitmap resources, drawn in code. Each program registers its own
// numbers (a static initialiser in the file that draws them); CBitmap::LoadBitmap(id) gives a
// private copy of the picture.
#include <functional>
#include <memory>

#include "platform/base/types.h"
#include "platform/gdi/surface.h"

namespace kgdi {

using BitmapMaker = std::function<std::shared_ptr<Surface>()>;

// Registers (or replaces) resource `id`; bitsPixel is what GetBitmap reports. Returns true so
// that it can initialise a static: `static const bool r = kgdi::RegisterBitmapResource(...)`.
bool RegisterBitmapResource(UINT id, BitmapMaker make, int bitsPixel = 24);
// A new surface with the picture of the resource (made once, copied); null when unknown.
std::shared_ptr<Surface> LoadBitmapResource(UINT id, int* bitsPixel = nullptr);

}  // namespace kgdi
