// Fonts: the Windows face names mapped to installed faces, FreeType faces opened once and
// shared between sizes, glyphs rendered grey-scale and cached. FreeType and fontconfig are not
// thread-safe, so every call into them holds one lock.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/base/codepage.h"
#include "platform/gdi/textengine.h"

namespace kgdi {
namespace {

// A plain, non-recursive mutex that `GetGlyph` and `ResolveFont` take. The helpers below expect it
// held and don't lock again, so calling `GetGlyph` or `Measure` from one of them would deadlock.
std::mutex& EngineMu() {
  static std::mutex m;
  return m;
}

// Everything below runs with EngineMu held.

FT_Library Library() {
  // Runs once. A failed start is remembered as null, and `OpenFace` then yields no face for any
  // file.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Describes the file that was found, not the one asked for. `MakeSized` compares `bold` and
// `italic` with the request to decide which styles to synthesise.
struct FaceFile {
  std::string path;
  int index = 0;
  bool bold = false;
  bool italic = false;
};

// Folds ASCII letters only, independent of the locale, so the bytes of a UTF-8 Hangul name pass
// through unchanged.
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The installed face of exactly this family closest to the weight and slant; none when the
// family is not installed.
std::optional<FaceFile> FindFace(const std::string& family, int weight, bool italic) {
  // Misses are cached as well as hits, so a family installed while the program runs stays missing
  // if it was already looked up.
  static std::map<std::string, std::optional<FaceFile>> cache;
  // Weights collapse into two classes, split at 600 as in the pattern below: 500 shares the entry
  // of 400, and 600 that of 700.
  std::string key = Lower(family) + "|" + std::to_string(weight >= 600 ? 700 : 400) + "|" + (italic ? "i" : "r");
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  static bool fcOk = FcInit() != FcFalse;
  std::optional<FaceFile> result;
  if (fcOk) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, p, &res);
    if (m) {
      // Fontconfig answers with its nearest font even when the family is absent, so the match
      // counts only if one of its names equals the request. A font can carry several names, for
      // instance in different languages, hence the loop.
      bool sameFamily = false;
      FcChar8* name = nullptr;
      for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) sameFamily = true;
      FcChar8* file = nullptr;
      if (sameFamily && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
        FaceFile f;
        // Copied because the pattern owns these characters and is destroyed below.
        f.path = reinterpret_cast<const char*>(file);
        int v = 0;
        if (FcPatternGetInteger(m, FC_INDEX, 0, &v) == FcResultMatch) f.index = v;
        if (FcPatternGetInteger(m, FC_WEIGHT, 0, &v) == FcResultMatch) f.bold = v >= FC_WEIGHT_DEMIBOLD;
        if (FcPatternGetInteger(m, FC_SLANT, 0, &v) == FcResultMatch) f.italic = v != FC_SLANT_ROMAN;
        result = f;
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
  }
  cache[key] = result;
  return result;
}

// The index is part of the key because one collection file can hold several faces. A file that
// fails to open is stored as null and not tried again. Callers share the returned face and must
// not free it.
FT_Face OpenFace(const FaceFile& f) {
  static std::map<std::pair<std::string, int>, FT_Face> faces;  // kept for the whole run
  auto key = std::make_pair(f.path, f.index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), f.path.c_str(), f.index, &face) != 0) face = nullptr;
  if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  faces[key] = face;
  return face;
}

// One face at one size, with the synthetic styles it needs.
struct Sized {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  bool embolden = false;
  bool oblique = false;
};

// Gives the shared face a size object of its own. On failure `face` is null, which `Render` takes
// to mean that this entry can't be used.
Sized MakeSized(const FaceFile& f, double emPx, bool wantBold, bool wantItalic) {
  Sized s;
  s.face = OpenFace(f);
  if (!s.face) return s;
  if (FT_New_Size(s.face, &s.size) != 0) {
    s.face = nullptr;
    return s;
  }
  // `FT_Set_Char_Size` changes the face's active size, so the new one must be activated first or
  // another font's size would be overwritten.
  FT_Activate_Size(s.size);
  // Sizes are in 1/64 point, and at 72 dots per inch a point is a pixel: an em of 12 is passed as
  // 768. The zero width means the same as the height.
  FT_Set_Char_Size(s.face, 0, static_cast<FT_F26Dot6>(std::lround(emPx * 64)), 72, 72);
  // Styles are synthesised only where the file lacks them; a bold file is not thickened again.
  s.embolden = wantBold && !f.bold;
  s.oblique = wantItalic && !f.italic;
  return s;
}

// One face at one size with its fallbacks, shared by equal requests. Glyphs are rendered on first
// use, so even const calls change `cache`, which is guarded by `EngineMu`.
class FtFont : public FontInstance {
 public:
  Sized primary;
  std::vector<Sized> fallbacks;
  mutable std::unordered_map<char32_t, std::shared_ptr<const Glyph>> cache;

  // The result is not null: a character that can't be rendered gets a default `Glyph`, cached like
  // the others. The shared pointer keeps the glyph valid after the lock is released.
  std::shared_ptr<const Glyph> GetGlyph(char32_t ch) const override {
    std::lock_guard<std::mutex> g(EngineMu());
    auto it = cache.find(ch);
    if (it != cache.end()) return it->second;
    auto glyph = std::make_shared<Glyph>();
    // Control characters keep the default glyph; rendering them could draw the missing-character
    // box for a tab or line end.
    if (ch >= 0x20 && ch != 0x7F) Render(ch, *glyph);
    cache.emplace(ch, glyph);
    return glyph;
  }

 private:
  // Tries the primary face, then the fallbacks in order. An early return leaves `out` as it was
  // passed in.
  void Render(char32_t ch, Glyph& out) const {
    const Sized* use = nullptr;
    FT_UInt index = 0;
    // FreeType returns index 0 for a character the face doesn't have.
    if (primary.face && (index = FT_Get_Char_Index(primary.face, ch)) != 0) use = &primary;
    for (const auto& fb : fallbacks) {
      if (use) break;
      if (fb.face && (index = FT_Get_Char_Index(fb.face, ch)) != 0) use = &fb;
    }
    if (!use) {
      use = &primary;  // the face's missing-character box
      index = 0;
    }
    if (!use->face) return;
    // Other instances may have used this same face at another size since the last call, so the
    // size is activated before each load.
    FT_Activate_Size(use->size);
    if (FT_Load_Glyph(use->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = use->face->glyph;
    // Both styles alter the loaded outline, so they belong between loading and rendering.
    // Emboldening also widens the advance read below.
    if (use->embolden) FT_GlyphSlot_Embolden(slot);
    if (use->oblique) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    // Rounds 1/64 pixels to whole ones: 480 (7.5 pixels) plus 32, shifted by 6, gives 8. Whole
    // advances keep measured widths equal to the pen's steps in drawing.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.rows);
    for (int y = 0; y < out.rows; ++y) {
      // Rows are stored top first without padding. A negative pitch means the buffer starts with
      // the bottom row, so with three rows, row 0 is read from two strides in.
      const unsigned char* src = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (out.rows - 1 - y) * -bm.pitch);
      std::copy_n(src, out.width, out.coverage.data() + static_cast<std::size_t>(y) * out.width);
    }
  }
};

std::string Narrow(std::wstring_view w) { return kbase::WideToUtf8(w); }

}  // namespace

// Matches the whole name after trimming spaces and folding ASCII case, so table keys must be lower
// case. An empty name has its own row.
FaceChoice SubstituteFace(std::wstring_view faceName) {
  std::wstring name(faceName);
  while (!name.empty() && name.back() == L' ') name.pop_back();
  while (!name.empty() && name.front() == L' ') name.erase(name.begin());
  for (auto& c : name)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  struct Row {
    const wchar_t* windowsFace;
    const char* family;
    // Raises a lighter request, for names that carry a weight: "Arial Bold" asked for at 400
    // becomes `FW_BOLD`. Zero leaves a normal weight alone.
    int minWeight;
  };
  static const Row table[] = {
      {L"", "Liberation Sans", 0},
      {L"microsoft sans serif", "Liberation Sans", 0},
      {L"ms sans serif", "Liberation Sans", 0},
      {L"ms shell dlg", "Liberation Sans", 0},
      {L"ms shell dlg 2", "Liberation Sans", 0},
      {L"system", "Liberation Sans", 0},
      {L"arial", "Liberation Sans", 0},
      {L"arial bold", "Liberation Sans", FW_BOLD},
      {L"arial black", "Liberation Sans", FW_HEAVY},
      {L"tahoma", "Liberation Sans", 0},
      {L"segoe ui", "Liberation Sans", 0},
      {L"helvetica", "Liberation Sans", 0},
      {L"verdana", "DejaVu Sans", 0},
      // Century Gothic keeps the widths of Avant Garde Gothic, whose metric twin is URW Gothic; its
      // weights also sit with the Hangul fallback, where DejaVu Sans Bold stands out beside it.
      {L"century gothic", "URW Gothic", 0},
      {L"times new roman", "Liberation Serif", 0},
      {L"courier new", "Liberation Mono", 0},
      {L"courier", "Liberation Mono", 0},
      {L"gulim", "NanumGothic", 0},
      {L"gulimche", "NanumGothic", 0},
      {L"dotum", "NanumGothic", 0},
      {L"dotumche", "NanumGothic", 0},
      {L"batang", "NanumGothic", 0},
      {L"malgun gothic", "NanumGothic", 0},
      {L"\uAD74\uB9BC", "NanumGothic", 0},                // 굴림
      {L"\uAD74\uB9BC\uCCB4", "NanumGothic", 0},          // 굴림체
      {L"\uB3CB\uC6C0", "NanumGothic", 0},                // 돋움
      {L"\uB3CB\uC6C0\uCCB4", "NanumGothic", 0},          // 돋움체
      {L"\uBC14\uD0D5", "NanumGothic", 0},                // 바탕
      {L"\uB9D1\uC740 \uACE0\uB515", "NanumGothic", 0},  // 맑은 고딕
  };
  for (const auto& r : table)
    if (name == r.windowsFace) return {r.family, r.minWeight};
  return {Narrow(name), -1};  // not a known Windows face: the installed family of that name, if any
}

// Sums the advances without kerning, rendering glyphs not yet cached. Each `GetGlyph` takes the
// lock, so this must not be called with `EngineMu` held.
int FontInstance::Measure(std::wstring_view text) const {
  int w = 0;
  for (wchar_t ch : text) w += GetGlyph(static_cast<char32_t>(ch))->advance;
  return w;
}

// Picks the family and weight, finds a file, derives the metrics from the requested height, then
// returns the cached instance or builds one. Without any usable file it still returns a font, with
// metrics from the default proportions.
std::shared_ptr<const FontInstance> ResolveFont(const LOGFONT& lf) {
  // The search is bounded because a name may fill the whole array without a terminator.
  std::wstring faceName(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, L'\0'));
  FaceChoice choice = SubstituteFace(faceName);
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : static_cast<int>(lf.lfWeight);
  if (choice.minWeight > weight) weight = choice.minWeight;
  bool wantBold = weight >= FW_SEMIBOLD;
  bool wantItalic = lf.lfItalic != 0;

  // `SubstituteFace` needs no lock; the calls from here on do.
  std::lock_guard<std::mutex> g(EngineMu());
  std::optional<FaceFile> file = FindFace(choice.family, weight, wantItalic);
  for (const char* fam : {"Liberation Sans", "DejaVu Sans"})
    if (!file) file = FindFace(fam, weight, wantItalic);

  // Size: a negative height is the character (em) height, a positive one the cell height.
  FT_Face face = file ? OpenFace(*file) : nullptr;
  double upem = 2048, winA = 1854, winD = 434;  // proportions of the usual sans faces
  double ulPos = -217, ulThick = 150, strike = 530;
  if (face && face->units_per_EM) {
    upem = face->units_per_EM;
    // FreeType gives the descender as a negative number. These values serve when the font has no
    // usable OS/2 table, whose Windows ascent and descent replace them below.
    winA = face->ascender;
    winD = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
      winA = os2->usWinAscent;
      winD = os2->usWinDescent;
      if (os2->yStrikeoutPosition > 0) strike = os2->yStrikeoutPosition;
    }
    ulPos = face->underline_position;
    ulThick = face->underline_thickness;
  }
  // Keeps the division for cell heights from dividing by zero or a negative sum.
  if (winA + winD <= 0) winA = upem, winD = 0;
  double em;
  int ascent, descent;
  // A height of 0 means a 16-pixel cell; `cell` stays 0 only for negative heights.
  int cell = lf.lfHeight > 0 ? lf.lfHeight : (lf.lfHeight == 0 ? 16 : 0);
  if (cell > 0) {
    em = cell * upem / (winA + winD);
    ascent = static_cast<int>(std::lround(winA * em / upem));
    // Taken as the remainder, not rounded by itself, so the height is exactly the cell. With the
    // default proportions a cell of 17 gives an ascent of 13.8, rounded to 14, and a descent of 3.
    descent = cell - ascent;
  } else {
    // Here the cell follows from the em: with the default proportions, -12 gives ascent 11 and
    // descent 3, a height of 14 with 2 of internal leading.
    em = -static_cast<double>(lf.lfHeight);
    ascent = static_cast<int>(std::lround(winA * em / upem));
    descent = static_cast<int>(std::lround(winD * em / upem));
  }

  // Instances are shared between equal requests, and with them the glyph cache.
  static std::map<std::string, std::shared_ptr<FtFont>> instances;
  // Underline and strike-out are in the key although the glyphs are the same, because they are
  // fields of the shared instance.
  std::string key = (file ? file->path + "#" + std::to_string(file->index) : std::string("-")) + "|" +
                    std::to_string(std::lround(em * 64)) + "|" + std::to_string(ascent) + "|" +
                    std::to_string(descent) + "|" + (wantBold ? "b" : "") + (wantItalic ? "i" : "") +
                    (lf.lfUnderline ? "u" : "") + (lf.lfStrikeOut ? "s" : "");
  auto it = instances.find(key);
  if (it != instances.end()) return it->second;

  auto f = std::make_shared<FtFont>();
  if (file) {
    f->primary = MakeSized(*file, em, wantBold, wantItalic);
    f->file = file->path;
  }
  for (const char* fam : {"NanumGothic", "DejaVu Sans"}) {
    // Fallbacks are looked up upright and slanted by `MakeSized` if needed. The path test skips a
    // fallback that is already the primary file.
    if (auto fb = FindFace(fam, weight, false); fb && (!file || fb->path != file->path))
      f->fallbacks.push_back(MakeSized(*fb, em, wantBold, wantItalic));
  }
  // Converts font units to pixels.
  double scale = em / upem;
  f->ascent = ascent;
  f->descent = descent;
  f->height = ascent + descent;
  f->internalLeading = std::max(0, f->height - static_cast<int>(std::lround(em)));
  f->weight = weight;
  f->italic = wantItalic;
  f->underline = lf.lfUnderline != 0;
  f->strikeOut = lf.lfStrikeOut != 0;
  // Font units count upwards, so the sign is flipped to give a distance below the baseline. The
  // minimum of 1 keeps the line off the baseline and visible at small sizes: 217 units at an em of
  // 12 are 1.3 pixels, rounded to 1.
  f->underlinePos = std::max(1, static_cast<int>(std::lround(-ulPos * scale)));
  f->underlineThickness = std::max(1, static_cast<int>(std::lround(ulThick * scale)));
  f->strikePos = std::max(1, static_cast<int>(std::lround(strike * scale)));
  if (face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    f->aveCharWidth = os2 && os2->xAvgCharWidth > 0 ? static_cast<int>(std::lround(os2->xAvgCharWidth * scale))
                                                    : static_cast<int>(std::lround(em / 2));
    f->maxCharWidth = static_cast<int>(std::ceil(face->max_advance_width * scale));
  } else {
    f->aveCharWidth = static_cast<int>(std::lround(em / 2));
    f->maxCharWidth = static_cast<int>(std::lround(em));
  }
  // The map holds a reference for the rest of the run, so instances and their glyphs outlive the
  // fonts that asked for them.
  instances[key] = f;
  return f;
}

}  // namespace kgdi
