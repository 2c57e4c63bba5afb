#pragma once
// Test pictures for the skinned dialogs: solid-colour 24-bit BMP files loaded into the skin
// store's members that a test names, and given back when the test ends.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/shell/ImgContainer.h"
#include "platform/base/bytes.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace skintest {

// A 24-bit bottom-up BMP whose pixel (x, y), y counted from the top, has the colour given.
inline std::vector<std::uint8_t> PaintedBmp(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  const int stride = (width * 3 + 3) & ~3;
  kbase::ByteWriter b;
  b.Le16(0x4D42);
  b.Le32(static_cast<std::uint32_t>(54 + stride * height));
  b.Le32(0);
  b.Le32(54);
  b.Le32(40);
  b.Le32(static_cast<std::uint32_t>(width));
  b.Le32(static_cast<std::uint32_t>(height));
  b.Le16(1);
  b.Le16(24);
  b.Le32(0);
  b.Zeros(20);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, height - 1 - row);
      b.U8(GetBValue(c));
      b.U8(GetGValue(c));
      b.U8(GetRValue(c));
    }
    b.Zeros(static_cast<std::size_t>(stride - width * 3));
  }
  return b.Data();
}

// A 24-bit bottom-up BMP of side-by-side cells, each cellWidth wide and in its colour.
inline std::vector<std::uint8_t> CellsBmp(int cellWidth, int height, const std::vector<COLORREF>& colours) {
  return PaintedBmp(cellWidth * static_cast<int>(colours.size()), height,
                    [&](int x, int) { return colours[static_cast<std::size_t>(x / cellWidth)]; });
}

inline std::vector<std::uint8_t> SolidBmp(int width, int height, COLORREF c) { return CellsBmp(width, height, {c}); }

// Puts pictures into skin store slots for one test and takes them out again.
class Pictures {
 public:
  explicit Pictures(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~Pictures() {
    for (auto& [slot, picture] : set_) {
      delete *slot;
      *slot = picture;
    }
  }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  void Set(COnlyBmp*& slot, int width, int height, COLORREF c) { SetCells(slot, width, height, {c}); }
  // A strip of cells side by side, each cellWidth wide and in its colour.
  void SetCells(COnlyBmp*& slot, int cellWidth, int height, const std::vector<COLORREF>& colours) {
    auto file = folder_ / ("p" + std::to_string(set_.size()) + ".bmp");
    ktest::WriteFile(file, CellsBmp(cellWidth, height, colours));
    auto* p = new COnlyBmp();
    p->LoadFile(CString(kbase::Utf8ToWide(file.string())));
    set_.emplace_back(&slot, slot);
    slot = p;
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::pair<COnlyBmp**, COnlyBmp*>> set_;
};

}  // namespace skintest
