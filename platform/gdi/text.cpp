// Text on a device context: TextOut, DrawText (alignment, word breaks, ellipsis, measuring),
// extents and metrics, all from the same glyph advances.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/gdi/dcstate.h"
#include "platform/gdi/textengine.h"

namespace {

using kgdi::FontInstance;

// Draws one line with its cell's top-left corner at (x, y) in surface pixels, clipped.
void DrawRun(kgdi::Target& t, const FontInstance& font, std::wstring_view text, int x, int y, const CRect& clip,
             COLORREF color, bool opaque, COLORREF bk) {
  int width = font.Measure(text);
  CRect box(x, y, x + width, y + font.height);
  CRect c;
  if (opaque && c.IntersectRect(box, clip)) kgdi::FillPixels(*t.surface, c, kgdi::ToPixel(bk));
  const std::uint32_t col = kgdi::ToPixel(color);
  const unsigned cr = (col >> 16) & 0xFF, cg = (col >> 8) & 0xFF, cb = col & 0xFF;
  int baseline = y + font.ascent;
  int pen = x;
  for (wchar_t ch : text) {
    auto g = font.GetGlyph(static_cast<char32_t>(ch));
    int gx = pen + g->left, gy = baseline - g->top;
    pen += g->advance;
    if (g->width == 0) continue;
    int y0 = std::max(gy, static_cast<int>(clip.top)), y1 = std::min(gy + g->rows, static_cast<int>(clip.bottom));
    int x0 = std::max(gx, static_cast<int>(clip.left)), x1 = std::min(gx + g->width, static_cast<int>(clip.right));
    for (int yy = y0; yy < y1; ++yy) {
      const std::uint8_t* cov = g->coverage.data() + static_cast<std::size_t>(yy - gy) * g->width - gx;
      std::uint32_t* row = t.surface->Row(yy);
      for (int xx = x0; xx < x1; ++xx) {
        unsigned a = cov[xx];
        if (a == 0) continue;
        if (a == 255) {
          row[xx] = col;
          continue;
        }
        std::uint32_t d = row[xx];
        unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        dr += (static_cast<int>(cr - dr) * static_cast<int>(a) + (cr >= dr ? 127 : -127)) / 255;
        dg += (static_cast<int>(cg - dg) * static_cast<int>(a) + (cg >= dg ? 127 : -127)) / 255;
        db += (static_cast<int>(cb - db) * static_cast<int>(a) + (cb >= db ? 127 : -127)) / 255;
        row[xx] = (dr << 16) | (dg << 8) | db;
      }
    }
  }
  if (font.underline && c.IntersectRect(CRect(x, baseline + font.underlinePos - font.underlineThickness / 2, pen,
                                              baseline + font.underlinePos - font.underlineThickness / 2 +
                                                  font.underlineThickness),
                                        clip))
    kgdi::FillPixels(*t.surface, c, col);
  if (font.strikeOut &&
      c.IntersectRect(CRect(x, baseline - font.strikePos, pen, baseline - font.strikePos + font.underlineThickness),
                      clip))
    kgdi::FillPixels(*t.surface, c, col);
  box.right = std::max(box.right, static_cast<LONG>(pen));
  if (c.IntersectRect(box, clip)) t.surface->MarkChanged(c);
}

// "&&" is one '&'; any other '&' only marks the next character and is not drawn.
std::wstring StripPrefix(std::wstring_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'&') {
      if (i + 1 < s.size() && s[i + 1] == L'&') out += L'&', ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

// Hangul, kana, CJK ideographs and full-width forms: scripts whose lines may break between
// characters where there is no space.
bool IsWide(wchar_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Punctuation that never starts a line, and punctuation that never ends one.
bool IsClosing(wchar_t c) {
  return c != 0 && std::wcschr(L".,!?:;)]}%'\"\u3001\u3002\u3009\u300B\u300D\u300F\u3011\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F", c);
}
bool IsOpening(wchar_t c) {
  return c != 0 && std::wcschr(L"([{'\"\u3008\u300A\u300C\u300E\u3010\uFF08", c);
}

// Whether a line may break before p[c] inside a run without spaces: next to a wide character,
// never before closing or after opening punctuation.
bool CanBreakBefore(std::wstring_view p, std::size_t c) {
  return c > 0 && c < p.size() && (IsWide(p[c]) || IsWide(p[c - 1])) && !IsClosing(p[c]) && !IsOpening(p[c - 1]);
}

// Breaks one paragraph into lines no wider than `width` at spaces. A word wider than a line
// breaks where its wide characters allow (Korean written without spaces); otherwise it stays
// whole unless `breakWords` (edit-control style), which cuts it between any characters.
void WrapParagraph(const FontInstance& f, std::wstring_view p, int width, bool breakWords,
                   std::vector<std::wstring>& out) {
  const std::size_t n = p.size();
  std::size_t i = 0;
  do {
    std::size_t j = i, end = i;
    int w = 0;
    bool any = false;
    while (j < n) {
      std::size_t k = j;
      while (k < n && IsSpace(p[k])) ++k;
      std::size_t we = k;
      while (we < n && !IsSpace(p[we])) ++we;
      int ww = f.Measure(p.substr(j, we - j));
      if (w + ww <= width) {
        w += ww;
        end = j = we;
        any = true;
        continue;
      }
      if (!any) {
        if (!breakWords) {
          std::size_t c = k, last = 0;
          int cw = f.Measure(p.substr(j, k - j));
          while (c < we) {
            int a = f.GetGlyph(static_cast<char32_t>(p[c]))->advance;
            if (cw + a > width) break;
            cw += a;
            ++c;
            if (CanBreakBefore(p, c)) last = c;
          }
          end = last > k ? last : we;  // else the word alone, wider than the line
        } else {
          std::size_t c = k;
          int cw = f.Measure(p.substr(j, k - j));
          while (c < we) {
            int a = f.GetGlyph(static_cast<char32_t>(p[c]))->advance;
            if (cw + a > width && c > k) break;
            cw += a;
            ++c;
          }
          end = c;
        }
      }
      break;
    }
    std::wstring line(p.substr(i, end - i));
    while (!line.empty() && IsSpace(line.back())) line.pop_back();
    out.push_back(std::move(line));
    i = end;
    while (i < n && IsSpace(p[i])) ++i;  // the spaces at a break belong to no line
  } while (i < n);
}

// The longest start of `line` that fits `width` with "..." after it.
std::wstring Ellipsize(const FontInstance& f, const std::wstring& line, int width) {
  if (f.Measure(line) <= width) return line;
  static const std::wstring dots = L"...";
  int avail = width - f.Measure(dots);
  int w = 0;
  std::size_t n = 0;
  while (n < line.size()) {
    int a = f.GetGlyph(static_cast<char32_t>(line[n]))->advance;
    if (w + a > avail) break;
    w += a;
    ++n;
  }
  return line.substr(0, n) + dots;
}

// A counted text: at most count characters (never reading past them), or up to the end when
// count is negative.
std::wstring_view CountedText(LPCTSTR text, int count) {
  if (count < 0) return std::wstring_view(text);
  return std::wstring_view(text, wcsnlen(text, static_cast<std::size_t>(count)));
}

}  // namespace

int CDC::DrawText(const CString& text, LPRECT r, UINT format) { return DrawTextImpl(text.str(), r, format); }

int CDC::DrawText(LPCTSTR text, int count, LPRECT r, UINT format) {
  if (!text) return 0;
  return DrawTextImpl(CountedText(text, count), r, format);
}

int CDC::DrawTextImpl(std::wstring_view input, LPRECT r, UINT format) {
  if (!r || !st_->fontData) return 0;
  auto font = st_->fontData->Instance();
  const FontInstance& f = *font;
  std::wstring text = (format & DT_NOPREFIX) ? std::wstring(input) : StripPrefix(input);
  const int width = r->right - r->left;
  const int lineH = f.height;
  const bool single = (format & DT_SINGLELINE) != 0;

  std::vector<std::wstring> lines;
  if (single) {
    std::wstring one;
    for (wchar_t c : text)
      if (c != L'\r' && c != L'\n') one += c;
    lines.push_back(std::move(one));
  } else {
    std::size_t i = 0;
    while (true) {
      std::size_t e = text.find_first_of(L"\r\n", i);
      std::wstring_view para = std::wstring_view(text).substr(i, e == std::wstring::npos ? std::wstring::npos : e - i);
      if (format & DT_WORDBREAK)
        WrapParagraph(f, para, width, (format & DT_EDITCONTROL) != 0, lines);
      else
        lines.emplace_back(para);
      if (e == std::wstring::npos) break;
      i = e + ((text[e] == L'\r' && e + 1 < text.size() && text[e + 1] == L'\n') ? 2 : 1);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& l : lines) l = Ellipsize(f, l, width);

  if (format & DT_CALCRECT) {
    int maxW = 0;
    for (const auto& l : lines) maxW = std::max(maxW, f.Measure(l));
    r->right = r->left + maxW;  // widened for a word wider than the line, narrowed otherwise
    r->bottom = r->top + lineH * static_cast<int>(lines.size());
    return lineH * static_cast<int>(lines.size());
  }

  int y0 = r->top;
  if (single && (format & DT_VCENTER)) y0 = r->top + (r->bottom - r->top - lineH) / 2;
  else if (single && (format & DT_BOTTOM)) y0 = r->bottom - lineH;
  int total = lineH * static_cast<int>(lines.size());
  int result = single && (format & (DT_VCENTER | DT_BOTTOM)) ? y0 - r->top + lineH : total;

  auto t = Begin();
  if (!t.Ok()) return result;
  CRect clip = t.clip;
  if (!(format & DT_NOCLIP)) {
    CRect box = *r;
    box.OffsetRect(t.org);
    if (!clip.IntersectRect(clip, box)) return result;
  }
  const bool opaque = st_->bkMode == OPAQUE;
  int y = y0;
  for (std::size_t i = 0; i < lines.size(); ++i, y += lineH) {
    // An edit control shows no partly visible last line.
    if ((format & DT_EDITCONTROL) && i > 0 && y + lineH > r->bottom) break;
    int lw = f.Measure(lines[i]);
    int x = r->left;
    if (format & DT_CENTER) x = r->left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = r->right - lw;
    DrawRun(t, f, lines[i], t.org.x + x, t.org.y + y, clip, st_->text, opaque, st_->bk);
  }
  return result;
}

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
  if (!st_->fontData || !text) return FALSE;
  std::wstring_view v = CountedText(text, count);
  auto font = st_->fontData->Instance();
  auto t = Begin();
  if (!t.surface) return FALSE;
  if (t.Ok()) DrawRun(t, *font, v, t.org.x + x, t.org.y + y, t.clip, st_->text, st_->bkMode == OPAQUE, st_->bk);
  return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  if (!st_->fontData) return CSize();
  auto font = st_->fontData->Instance();
  return CSize(font->Measure(CountedText(text ? text : L"", count)), font->height);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  if (!tm || !st_->fontData) return FALSE;
  auto f = st_->fontData->Instance();
  *tm = TEXTMETRIC{};
  tm->tmHeight = f->height;
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f->aveCharWidth;
  tm->tmMaxCharWidth = f->maxCharWidth;
  tm->tmWeight = f->weight;
  tm->tmItalic = f->italic;
  tm->tmUnderlined = f->underline;
  tm->tmStruckOut = f->strikeOut;
  tm->tmCharSet = st_->fontData->lf.lfCharSet;
  return TRUE;
}
