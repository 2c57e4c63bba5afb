#pragma once
// Internal: fonts through FreeType and fontconfig. A LOGFONT resolves to a FontInstance (face
// file after the substitution table, pixel size, synthetic bold/italic when the installed face
// lacks them); glyphs are rendered grey-scale and cached per instance. Characters the face lacks
// come from the fallback faces (NanumGothic for Hangul, then DejaVu Sans).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gditypes.h"

namespace kgdi {

struct Glyph {
  int left = 0;     // from the pen position to the first column
  int top = 0;      // from the baseline up to the first row
  int width = 0, rows = 0;
  int advance = 0;  // pixels
  std::vector<std::uint8_t> coverage;  // rows x width, 0..255
};

struct FaceChoice {
  std::string family;  // fontconfig family asked for
  int minWeight = 0;   // weight the face forces (Arial Black, "Arial Bold")
};
// The installed family a Windows face name stands for.
FaceChoice SubstituteFace(std::wstring_view faceName);

class FontInstance {
 public:
  virtual ~FontInstance() = default;
  int ascent = 0, descent = 0, height = 0, internalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0, weight = FW_NORMAL;
  bool italic = false, underline = false, strikeOut = false;
  int underlinePos = 0, underlineThickness = 1;  // pixels below the baseline, thickness
  int strikePos = 0;                              // pixels above the baseline
  std::string file;                               // the face file in use (diagnostics, tests)

  // The glyph of a character (cached; never null; empty for control characters).
  virtual std::shared_ptr<const Glyph> GetGlyph(char32_t ch) const = 0;
  // Width of a run of characters in pixels.
  int Measure(std::wstring_view text) const;
};

// Never null: when no face can be found at all, an instance with metrics and empty glyphs.
std::shared_ptr<const FontInstance> ResolveFont(const LOGFONT& lf);

}  // namespace kgdi
