/*
 * Draws the skin pictures listed in a table and writes them out as BMP files, or as GIF for
 * animations. SkinFiles turns the table's lines into one entry per file; Render works out the
 * entry's caption, gives a canvas to the painter of its kind and then lays the background's marks
 * on top, which may fetch further pictures through the same generator. FramesOf and Frames keep
 * the results in cache_, so later callers get the same surfaces instead of a new drawing. WriteAll
 * runs the whole table first and then fills two more folders by file name, skipping what the first
 * pass wrote. Texts drawn on the way are collected in drawn_ through a thread-local pointer that
 * is set while Render paints.
 */
#include "data/skingen/SkinGen.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "linksetup/KovexPictures.h"
#include "platform/base/CString.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/gdi.h"
#include "platform/profile/profile.h"

namespace skingen {
namespace {

// ---- colours ------------------------------------------------------------------------------

constexpr COLORREF kScreenTop = RGB(40, 47, 60), kScreenBottom = RGB(26, 30, 40);
constexpr COLORREF kScreenEdge = RGB(72, 82, 100);
constexpr COLORREF kDialogBody = RGB(236, 239, 244), kDialogEdge = RGB(96, 106, 124);
constexpr COLORREF kBar = RGB(22, 27, 37), kBarLine = RGB(58, 68, 86);
constexpr COLORREF kLabel = RGB(222, 228, 238), kTitle = RGB(150, 196, 255);
constexpr COLORREF kFieldBody = RGB(30, 35, 45), kFieldEdge = RGB(88, 98, 116);
constexpr COLORREF kYellow = RGB(255, 222, 90);

// A COLORREF keeps red in its lowest byte and blue in its third. The surfaces' own pixels, as
// WriteGifFile reads them, have red in the highest of the three, so these helpers must not be used
// on them.
int R(COLORREF c) { return c & 0xFF; }
int G(COLORREF c) { return (c >> 8) & 0xFF; }
int B(COLORREF c) { return (c >> 16) & 0xFF; }
// Multiplies each channel by f, rounds it and holds it to 0..255: 200 * 1.3 gives 260 and ends as
// 255. Without the clamp a brightened channel would wrap round in the BYTE and come out dark.
COLORREF Scale(COLORREF c, double f) {
  auto s = [f](int v) { return static_cast<BYTE>(std::clamp(static_cast<int>(std::lround(v * f)), 0, 255)); };
  return RGB(s(R(c)), s(G(c)), s(B(c)));
}
// Gives a at t = 0 and b at t = 1. There is no clamp here, so t has to stay within 0..1.
COLORREF Mix(COLORREF a, COLORREF b, double t) {
  auto m = [t](int x, int y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
  return RGB(m(R(a), R(b)), m(G(a), G(b)), m(B(a), B(b)));
}

// The colour of output channel n: eight hues told apart at a glance.
COLORREF BusColour(int n) {
  static constexpr COLORREF kBus[8] = {RGB(52, 120, 200), RGB(46, 150, 80),  RGB(205, 120, 40), RGB(150, 70, 180),
                                       RGB(40, 155, 165), RGB(190, 60, 110), RGB(150, 150, 50), RGB(110, 110, 135)};
  // The remainder of a negative number is negative in C++, so 8 is added before the second one:
  // the -1 of a picture without a number gives entry 7 instead of reading before the array.
  return kBus[((n % 8) + 8) % 8];
}
// Lamp colours by state: off, green, red, amber, blue, then more hues for longer strips.
COLORREF LampColour(int state) {
  static constexpr COLORREF kLamp[] = {RGB(88, 92, 100),  RGB(40, 190, 80),  RGB(225, 50, 50),  RGB(235, 170, 30),
                                       RGB(50, 130, 230), RGB(40, 190, 200), RGB(190, 70, 190), RGB(240, 120, 40),
                                       RGB(140, 200, 60), RGB(120, 120, 230), RGB(230, 110, 150)};
  // The table has 11 entries and repeats after them: state 10 is the last hue, state 11 is the
  // grey of "off" again.
  return kLamp[static_cast<std::size_t>(state) % std::size(kLamp)];
}
// Only Bus looks at the number; the other tones are fixed. Neutral leaves the switch and takes the
// grey blue at the end.
COLORREF ToneColour(Tone tone, int number) {
  switch (tone) {
    case Tone::Accept: return RGB(40, 128, 70);
    case Tone::Reject: return RGB(168, 52, 52);
    case Tone::Alert: return RGB(196, 38, 38);
    case Tone::Warn: return RGB(205, 140, 28);
    case Tone::Info: return RGB(40, 104, 176);
    case Tone::Bus: return BusColour(number);
    case Tone::Pale: return RGB(214, 220, 232);
    case Tone::Flare: return RGB(255, 142, 142);
    case Tone::Neutral: break;
  }
  return RGB(84, 96, 120);
}
// Weighs green most and blue least, up to 2550 for white. Pale (214, 220, 232) gives 642 + 1320 +
// 232 = 2194 and is light; Info (40, 104, 176) gives 920 and is not. The painters choose dark or
// white captions by this.
bool Light(COLORREF c) { return R(c) * 3 + G(c) * 6 + B(c) > 1400; }

// ---- drawing helpers ----------------------------------------------------------------------

// Where the texts drawn while a picture is rendered are noted (the generator's list).
thread_local std::vector<DrawnText>* t_drawn = nullptr;

// A device context with a 24-bit bitmap over a shared surface. The painters draw through dc, and
// the surface is what the caller keeps: being shared, it lives on after the canvas is gone.
struct Canvas {
  CDC dc;
  CBitmap bmp;
  std::shared_ptr<kgdi::Surface> surface;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    surface = std::make_shared<kgdi::Surface>(width, height);
    dc.CreateCompatibleDC(nullptr);
    bmp.Attach(surface, 24);
    dc.SelectObject(&bmp);
    dc.SetBkMode(TRANSPARENT);
  }
  // The context has to go while the bitmap selected into it still exists; members are destroyed in
  // reverse order, which would take bmp before dc.
  ~Canvas() { dc.DeleteDC(); }
};

// Fills one line at a time. Dividing by n - 1 makes the first row exactly top and the last exactly
// bottom; a single row has no such distance and takes top, which avoids a division by zero.
void Gradient(CDC& dc, const CRect& r, COLORREF top, COLORREF bottom) {
  const int n = std::max(1, r.Height());
  for (int y = 0; y < r.Height(); ++y)
    dc.FillSolidRect(r.left, r.top + y, r.Width(), 1, Mix(top, bottom, n == 1 ? 0.0 : double(y) / (n - 1)));
}

// Text on one line in the rectangle, in the largest size up to `px` that fits its width.
void Text(CDC& dc, const std::wstring& text, CRect r, COLORREF colour, int px, UINT align = DT_CENTER,
          int weight = FW_BOLD) {
  if (text.empty() || r.Width() <= 0 || r.Height() <= 0) return;
  // The height limits the size before the width does: a box 20 high allows at most 18 px. From
  // there the size goes down a pixel at a time until the text fits, with 6 px as the end of the
  // search.
  px = std::min(px, std::max(6, r.Height() - 2));
  CFont font;
  for (;; --px) {
    font.DeleteObject();
    font.CreateFont(-px, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    dc.SelectObject(&font);
    if (px <= 6 || dc.GetTextExtent(CString(text.c_str())).cx <= r.Width()) break;
  }
  // Measured again at the size kept, since the loop also stops at 6 px with a text that is still
  // too wide. Such a text is drawn all the same, and its entry says that it does not fit.
  if (t_drawn) t_drawn->push_back({text, px, dc.GetTextExtent(CString(text.c_str())).cx <= r.Width()});
  dc.SetTextColor(colour);
  CString s(text.c_str());
  dc.DrawText(s, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Takes the local font out of the context before it is destroyed on return.
  dc.SelectStockObject(SYSTEM_FONT);
}

// Sets each pixel whose centre lies within the radius, hence the 0.5; edges are hard, with no
// blending. The loops reach one pixel further than the radius, so that cutting the bounds to
// integers loses nothing.
void Disc(CDC& dc, double cx, double cy, double radius, COLORREF c) {
  for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
    for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius) dc.SetPixel(x, y, c);
}

// The caption's largest size on a face of that size (at most `px`; 0: by its height) at which it
// fits the face's width, as Face draws it.
int FaceTextPx(const std::wstring& caption, int width, int height, int px = 0) {
  if (px <= 0) px = std::clamp(height * 5 / 9, 8, 17);
  // Face leaves 3 px free at either side and 1 above and below, and Text takes 2 more off the
  // height: that is the 2 + 2 here and the 6 below. A change to the margins in either function has
  // to be made here too, or the sizes of a row no longer match what is drawn.
  px = std::min(px, std::max(6, height - 2 - 2));
  if (caption.empty()) return px;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont font;
  for (;; --px) {
    font.DeleteObject();
    font.CreateFont(-px, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CFont* old = dc.SelectObject(&font);
    const bool fits = dc.GetTextExtent(CString(caption.c_str())).cx <= width - 6;
    dc.SelectObject(old);
    if (px <= 6 || fits) break;
  }
  return px;
}

// A raised face: look 0 released, 1 pressed; the third look (2, 3) is amber. px: the caption's
// largest size (0: by the face's height).
void Face(CDC& dc, const CRect& r, COLORREF base, int look, const std::wstring& caption, bool tab = false, int px = 0) {
  const bool pressed = look % 2 == 1;
  COLORREF text = RGB(255, 255, 255);
  if (look >= 2) {
    base = RGB(214, 150, 30);
    text = RGB(30, 24, 10);
  }
  // Tabs ignore the base colour for looks 0 and 1: a released one is dark with a grey caption, a
  // pressed one blue with a white caption. The tone therefore makes no difference to them.
  if (tab && !pressed && look < 2) {
    Gradient(dc, r, RGB(62, 72, 90), RGB(40, 46, 60));
    text = RGB(196, 204, 218);
  } else if (tab) {
    Gradient(dc, r, Scale(look >= 2 ? base : RGB(48, 132, 222), 1.15), look >= 2 ? base : RGB(30, 90, 170));
    if (!(look >= 2)) text = RGB(255, 255, 255);
  } else if (pressed && Light(base)) {
    // With look 1 a light face turns blue when pressed, because its caption is white in that state
    // and would be lost on a pale ground.
    base = ToneColour(Tone::Info, 0);
    Gradient(dc, r, Scale(base, 0.8), Scale(base, 1.1));
  } else if (pressed) {
    Gradient(dc, r, Scale(base, 0.55), Scale(base, 0.85));
    if (look < 2) text = kYellow;
  } else if (Light(base)) {
    Gradient(dc, r, Scale(base, 1.1), Scale(base, 0.92));
    text = RGB(40, 40, 40);
  } else {
    Gradient(dc, r, Scale(base, 1.3), Scale(base, 0.85));
  }
  dc.Draw3dRect(&r, RGB(12, 14, 18), RGB(12, 14, 18));
  CRect in = r;
  in.DeflateRect(1, 1);
  // The inner edge gives the depth: light above and dark below for a raised face, the other way
  // round for a pressed one. A pressed tab has a yellow line along its foot instead. Faces too
  // small for an inner edge keep the dark outline alone.
  if (in.Width() > 2 && in.Height() > 2) {
    if (tab && pressed)
      dc.FillSolidRect(in.left, in.bottom - 3, in.Width(), 3, kYellow);
    else if (pressed)
      dc.Draw3dRect(&in, Scale(base, 0.35), Scale(base, 1.2));
    else
      dc.Draw3dRect(&in, Scale(base, 1.7), Scale(base, 0.6));
  }
  CRect tr = r;
  tr.DeflateRect(3, 1);
  // The caption of a pressed key moves a pixel right and down with the face; tabs stay in place.
  if (pressed && !tab) tr.OffsetRect(1, 1);
  Text(dc, caption, tr, text, px > 0 ? px : std::clamp(r.Height() * 5 / 9, 8, 17));
}

void LampFace(CDC& dc, const CRect& r, COLORREF c, const std::wstring& caption) {
  Gradient(dc, r, Scale(c, 1.25), Scale(c, 0.75));
  dc.Draw3dRect(&r, RGB(12, 14, 18), RGB(12, 14, 18));
  if (r.Width() > 6 && r.Height() > 6)
    dc.FillSolidRect(r.left + 2, r.top + 2, r.Width() - 4, std::max(1, r.Height() / 5), Scale(c, 1.55));
  CRect tr = r;
  tr.DeflateRect(2, 0);
  // A lamp lower than 9 px has no room for letters and stays without its caption. From there the
  // size grows with the height, up to 14 px at a height of 18.
  if (r.Height() >= 9) Text(dc, caption, tr, Light(c) ? RGB(16, 16, 16) : RGB(255, 255, 255), std::min(14, r.Height() - 4));
}

// Gives at least one part, even for an empty text, and keeps empty ones: "A||B" becomes "A", ""
// and "B". Callers may thus take the last part without a check, and a blank cell in a strip keeps
// its place.
std::vector<std::wstring> Split(const std::wstring& s) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = s.find(L'|', start);
    parts.push_back(s.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  return parts;
}

// A negative number marks a single picture, whose pattern is its file name as it stands. Otherwise
// the pattern is used as a printf format and must take exactly one int.
std::wstring ExpandName(const wchar_t* pattern, int number) {
  if (number < 0) return pattern;
  CString name;
  name.Format(pattern, number);
  return std::wstring(name.GetString());
}

// ---- the painter of each kind -------------------------------------------------------------

// A screen picture of a dialog or of a unit panel (a strip at most 200 high), which the
// programs draw dark texts on, rather than a whole screen.
bool DialogLike(int w, int h) { return (w < 900 && h < 640) || h <= 200; }

void PaintScreen(Canvas& c, const SkinPicture& p, const std::wstring& caption) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  // By size alone: 800 x 480 is drawn as a dialog, 1280 x 768 as a whole screen, and 1280 x 150 as
  // a dialog again because it is so low. Render asks the same question for its labels, so that
  // they are dark on the light body.
  const bool dialog = DialogLike(c.w, c.h);
  if (!dialog) {
    Gradient(dc, all, kScreenTop, kScreenBottom);
    dc.Draw3dRect(&all, kScreenEdge, RGB(14, 16, 22));
    Text(dc, caption, CRect(20, 6, p.titleWidth > 0 ? 20 + p.titleWidth : std::min(c.w - 20, 600), 40), kTitle, 22,
         DT_LEFT);
    return;
  }
  const COLORREF band = p.tone == Tone::Neutral ? RGB(44, 70, 112) : Scale(ToneColour(p.tone, 0), 0.9);
  // A fifth of the height, but 14 to 30 px: a picture 100 high has a band of 20, and one 400 high
  // has 30 rather than 80.
  const int bandHeight = std::clamp(c.h / 5, 14, 30);
  dc.FillSolidRect(&all, kDialogBody);
  Gradient(dc, CRect(0, 0, c.w, bandHeight), Scale(band, 1.25), band);
  dc.Draw3dRect(&all, kDialogEdge, RGB(40, 44, 52));
  Text(dc, caption, CRect(10, 0, c.w - 10, bandHeight), RGB(255, 255, 255), 16, DT_LEFT);
}

void PaintPanel(Canvas& c, const SkinPicture& p, const std::wstring& caption) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  Gradient(dc, all, RGB(34, 40, 52), RGB(24, 28, 36));
  dc.Draw3dRect(&all, kScreenEdge, RGB(14, 16, 22));
  if (p.tone != Tone::Neutral) {
    const int bandHeight = std::clamp(c.h / 5, 14, 30);
    Gradient(dc, CRect(1, 1, c.w - 1, bandHeight), Scale(ToneColour(p.tone, 0), 1.2), ToneColour(p.tone, 0));
    Text(dc, caption, CRect(10, 0, c.w - 10, bandHeight), RGB(255, 255, 255), 16, DT_LEFT);
  } else if (c.h <= 30) {
    // A bar this low is a window's title bar: its caption is the title, light on the dark face.
    Text(dc, caption, CRect(10, 0, c.w - 10, c.h), kLabel, 16, DT_LEFT);
  } else {
    // The caption's strip is 12 px high, so Text brings the 11 px asked for down to 10 at most.
    // The rest of the panel stays free for what is drawn on it later.
    Text(dc, caption, CRect(4, 1, c.w - 4, 13), RGB(120, 132, 150), 11, DT_LEFT);
  }
}

// The start-up picture's second line.
constexpr Caption kLogoLine{L"Keldra operator console", L"Keldra 운영 콘솔"};

void PaintLogo(Canvas& c, const std::wstring& caption, const std::wstring& line) {
  CDC& dc = c.dc;
  Gradient(dc, CRect(0, 0, c.w, c.h), RGB(18, 30, 52), RGB(8, 12, 22));
  // Both lines and both texts are placed from the middle. The upper line starts 90 px above it and
  // the lower one ends 90 px below, so a picture must be at least 180 high to show both.
  const int mid = c.h / 2;
  dc.FillSolidRect(0, mid - 90, c.w, 2, RGB(60, 110, 180));
  dc.FillSolidRect(0, mid + 88, c.w, 2, RGB(60, 110, 180));
  Text(dc, caption, CRect(0, mid - 60, c.w, mid + 20), RGB(230, 238, 250), 56);
  Text(dc, line, CRect(0, mid + 24, c.w, mid + 60), kTitle, 22, DT_CENTER, FW_NORMAL);
}

void PaintMark(Canvas& c, const SkinPicture& p, int look) {
  CDC& dc = c.dc;
  dc.FillSolidRect(0, 0, c.w, c.h, kScreenTop);
  // The ring is what remains of the outer disc once a smaller dark one covers it, and the dot goes
  // inside that. A mark of 20 x 20 has radii of 8.5, 6.9 and 5. Looks other than 1 leave the ring
  // empty.
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = std::min(c.w, c.h) / 2.0 - 1.5;
  Disc(dc, cx, cy, r, RGB(200, 208, 220));
  Disc(dc, cx, cy, r - 1.6, RGB(28, 32, 42));
  if (look == 1) Disc(dc, cx, cy, r - 3.5, p.tone == Tone::Neutral ? RGB(70, 200, 110) : ToneColour(p.tone, 0));
}

void PaintCell(Canvas& c, const SkinPicture& p, int selected, int number, const std::wstring& caption) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  const COLORREF base = p.tone == Tone::Neutral ? RGB(70, 80, 98) : ToneColour(p.tone, number);
  // A light face keeps its lightness: the screens write dark names on it.
  const bool light = p.tone == Tone::Flare;
  // Selection brightens the face except for Flare, which shows it by the yellow frame alone. The
  // amber cell (205, 140, 28) has a top of (195, 133, 27) when not selected: that weighs 1410,
  // just over the limit of Light, so a slightly lower factor would turn its caption white.
  const COLORREF top = Scale(base, light ? 1.0 : selected ? 1.45 : 0.95);
  Gradient(dc, all, top, Scale(base, light ? 0.9 : selected ? 1.05 : 0.6));
  dc.Draw3dRect(&all, RGB(12, 14, 18), RGB(12, 14, 18));
  if (selected) {
    CRect in = all;
    in.DeflateRect(1, 1);
    dc.Draw3dRect(&in, kYellow, kYellow);
    in.DeflateRect(1, 1);
    dc.Draw3dRect(&in, kYellow, kYellow);
  }
  // The caption keeps to the cell's upper part: the zone's name is written below it. It is dark
  // where that part of the face is light (the amber timer cell).
  Text(dc, caption, CRect(2, 3, c.w - 2, 30), light || Light(top) ? RGB(40, 40, 40) : RGB(255, 255, 255), 16);
}

void PaintEmptyCell(Canvas& c, const std::wstring& caption) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  dc.FillSolidRect(&all, RGB(44, 50, 62));
  dc.Draw3dRect(&all, RGB(28, 32, 40), RGB(74, 82, 98));
  Text(dc, caption, CRect(2, 0, c.w - 2, c.h), RGB(130, 140, 156), 12, DT_CENTER, FW_NORMAL);
}

void PaintRow(Canvas& c, int selected) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  if (selected) {
    Gradient(dc, all, RGB(200, 222, 250), RGB(170, 200, 240));
    dc.Draw3dRect(&all, RGB(80, 130, 205), RGB(80, 130, 205));
  } else {
    dc.FillSolidRect(&all, RGB(250, 251, 253));
    dc.FillSolidRect(0, c.h - 1, c.w, 1, RGB(214, 219, 227));
  }
}

void PaintField(Canvas& c, const std::wstring& caption) {
  CDC& dc = c.dc;
  const CRect all(0, 0, c.w, c.h);
  dc.FillSolidRect(&all, kFieldBody);
  dc.Draw3dRect(&all, RGB(12, 14, 18), kFieldEdge);
  Text(dc, caption, CRect(3, 0, c.w - 3, c.h), kLabel, 14);
}

void PaintFigure(Canvas& c, const SkinPicture& p, const std::wstring& caption) {
  c.dc.FillSolidRect(0, 0, c.w, c.h, kBar);
  // The size asked for is the full height, which Text cuts by 2 px and then by the width, so the
  // figure fills its picture as far as it can.
  Text(c.dc, caption, CRect(0, 0, c.w, c.h), p.tone == Tone::Warn ? RGB(255, 230, 0) : RGB(255, 255, 255), c.h,
       DT_CENTER);
}

void PaintStrip(Canvas& c, const SkinPicture& p, const std::wstring& captions, bool keys, bool lamps) {
  const std::vector<std::wstring> cells = Split(captions);
  const int count = static_cast<int>(cells.size());
  // Without a set width the captions share the picture: 100 px and three captions give cells of
  // 33. With a set width the cells go on to the right edge, blank once the captions have run out.
  const int cell = p.cell > 0 ? p.cell : std::max(1, c.w / std::max(1, count));
  c.dc.FillSolidRect(0, 0, c.w, c.h, kScreenBottom);
  int x = 0;
  for (int i = 0; x < c.w; ++i) {
    std::wstring text = i < count ? cells[static_cast<std::size_t>(i)] : L"";
    // "text@w": a cell of its own width (pictures whose cells differ in width).
    int cw = (i == count - 1 && p.cell == 0) ? c.w - x : cell;
    // The width must be a number, since std::stoi throws on anything else. It is at least 1,
    // because a cell of no width would keep x from advancing and the loop from ending. It also
    // replaces the remainder that the last cell would otherwise take.
    if (const std::size_t at = text.rfind(L'@'); at != std::wstring::npos) {
      cw = std::max(1, std::stoi(text.substr(at + 1)));
      text.erase(at);
    }
    const bool pressed = !text.empty() && text[0] == L'*';
    if (pressed) text.erase(0, 1);
    if (lamps) {
      // An alarm first: red, green, then grey for a lamp with nothing to show.
      const int colour = p.tone == Tone::Alert && i < 3 ? 2 - i : i;
      LampFace(c.dc, CRect(x, 0, x + cw, c.h), LampColour(colour), text);
    } else if (keys) {
      // State 1: the pressed row below, for programs that take rows 0.. from the bottom of the
      // file, as a bottom-up picture's own coordinates count them.
      const int pressedTop = p.state == 1 ? c.h / 2 : 0, normalTop = p.state == 1 ? 0 : c.h / 2;
      // A key strip holds both looks of every key, each in one half of the height, so a program
      // can cut either from the same column. The '*' mark has no effect on these.
      Face(c.dc, CRect(x, pressedTop, x + cw, pressedTop + c.h / 2), ToneColour(p.tone, 0), 1, text);
      Face(c.dc, CRect(x, normalTop, x + cw, normalTop + c.h / 2), ToneColour(p.tone, 0), 0, text);
    } else if (c.h < 9 || cw < 8) {
      // A small label or a narrow figure: its text alone, as large as the cell allows.
      Text(c.dc, text, CRect(x, 0, x + cw, c.h), kYellow, c.h, DT_CENTER);
    } else {
      Face(c.dc, CRect(x, 0, x + cw, c.h), ToneColour(p.tone, 0), pressed ? 1 : 0, text);
    }
    x += cw;
  }
}

// Cells one above the other, each the height divided by the captions; '*' marks the pressed one.
// The rows after the first are p.cell wide when it is set (narrower choices under a wide one).
void PaintStack(Canvas& c, const SkinPicture& p, const std::wstring& captions) {
  const std::vector<std::wstring> cells = Split(captions);
  const int count = std::max(1, static_cast<int>(cells.size()));
  // The division may leave some pixels over, and the last row takes them: 100 px and three
  // captions give rows of 33, 33 and 34.
  const int rowHeight = std::max(1, c.h / count);
  c.dc.FillSolidRect(0, 0, c.w, c.h, kScreenBottom);
  for (int i = 0; i < count && i < static_cast<int>(cells.size()); ++i) {
    std::wstring text = cells[static_cast<std::size_t>(i)];
    const bool pressed = !text.empty() && text[0] == L'*';
    if (pressed) text.erase(0, 1);
    const int width = (i > 0 && p.cell > 0) ? std::min(p.cell, c.w) : c.w;
    const int y = i * rowHeight;
    Face(c.dc, CRect(0, y, width, i == count - 1 ? c.h : y + rowHeight), ToneColour(p.tone, 0), pressed ? 1 : 0, text);
  }
}

// Ten icons side by side, each p.w / 10 wide and cut into cells; row o (from the top) in the
// colour of output channel o, as the group panel cuts them. Icon letters by the panel's icon
// numbers: 0 PC source, 1 CD player, 3 and 4 other inputs, 6 further source, 7 tuner.
void PaintIcons(Canvas& c, const SkinPicture& p) {
  static constexpr wchar_t kLetters[] = L"PC-DI-ST--";
  const int cell = std::max(4, p.cell);
  // The letter is chosen by the icon that a cell's left edge falls in. With a width of 160 and
  // cells of 8 an icon is 16 wide: columns 0 and 1 show 'P', columns 2 and 3 show 'C'. An icon is
  // never narrower than a cell, which also keeps the divisor above zero.
  const int iconWidth = std::max(cell, c.w / 10);
  c.dc.FillSolidRect(0, 0, c.w, c.h, RGB(255, 0, 255));  // the key colour the screens skip
  for (int row = 0; row * cell < c.h; ++row) {
    const COLORREF colour = BusColour(row);
    for (int col = 0; col * cell < c.w; ++col) {
      // Each cell is drawn a pixel smaller on every side, so lines of the key colour remain
      // between neighbours.
      CRect r(col * cell + 1, row * cell + 1, col * cell + cell - 1, row * cell + cell - 1);
      c.dc.FillSolidRect(&r, colour);
      c.dc.Draw3dRect(&r, Scale(colour, 1.5), Scale(colour, 0.5));
      const wchar_t letter[2] = {kLetters[(col * cell / iconWidth) % 10], 0};
      Text(c.dc, letter, r, RGB(255, 255, 255), cell - 3);
    }
  }
}

void PaintLock(Canvas& c) {
  CDC& dc = c.dc;
  dc.FillSolidRect(0, 0, c.w, c.h, kBar);
  // Two cells of 18 px: the closed lock in red, then the open one in green. The closed left leg
  // fills rows 2 to 6 and meets the body at row 7; the open one ends at row 4, which leaves the
  // gap.
  for (int cell = 0; cell < 2; ++cell) {
    const int x = cell * 18;
    const COLORREF colour = cell == 0 ? RGB(230, 90, 60) : RGB(80, 200, 110);
    dc.FillSolidRect(x + 3, 7, 11, 8, colour);                       // body
    dc.FillSolidRect(x + 8, 9, 1, 4, RGB(20, 20, 20));               // key hole
    const int shift = cell == 0 ? 0 : 4;                             // the open shackle rises
    dc.FillSolidRect(x + 5, 2 - (shift ? 1 : 0), 7, 1, colour);      // top of the shackle
    dc.FillSolidRect(x + 5, 2, 1, 5 - (shift ? 2 : 0), colour);      // left leg (short when open)
    dc.FillSolidRect(x + 11, 2 - (shift ? 1 : 0), 1, 5 + (shift ? 1 : 0), colour);
  }
}

std::vector<std::shared_ptr<kgdi::Surface>> PaintAnimation(const SkinPicture& p) {
  std::vector<std::shared_ptr<kgdi::Surface>> frames;
  // For an animation the table's cell value is the number of frames, and for the busy picture also
  // the number of dots. At least one frame is made, so WriteGifFile gets a list it accepts.
  const int count = std::max(1, p.cell);
  for (int f = 0; f < count; ++f) {
    Canvas c(p.width, p.height);
    c.dc.FillSolidRect(0, 0, c.w, c.h, p.tone == Tone::Alert ? kBar : kDialogBody);
    const double cx = c.w / 2.0, cy = c.h / 2.0, r = std::min(c.w, c.h) / 2.0;
    if (p.tone == Tone::Alert) {
      // On air: a red lamp that blinks.
      Disc(c.dc, cx, cy, r - 2, f % 2 == 0 ? RGB(235, 40, 40) : RGB(90, 20, 20));
    } else {
      // Busy: a dot that goes round.
      for (int i = 0; i < count; ++i) {
        // Dot 0 is at the right. As y grows downwards, larger angles go clockwise: with eight
        // dots, number 2 is straight below the centre. Frame f colours dot f, so the last frame
        // leads back into the first.
        const double a = 2 * 3.14159265358979 * i / count;
        Disc(c.dc, cx + (r - 4) * std::cos(a), cy + (r - 4) * std::sin(a), 2.5,
             i == f ? ToneColour(p.tone, 0) : RGB(190, 196, 206));
      }
    }
    frames.push_back(c.surface);
  }
  return frames;
}

}  // namespace

// One entry per file, in the table's order, which decides the winner when a name occurs twice.
// Each entry points to its line in the table, so the table has to outlive the list. A family from
// 1 to 4 gives four entries with the same line.
std::vector<SkinFile> SkinFiles() {
  std::vector<SkinFile> files;
  for (const SkinPicture& p : SkinPictures()) {
    if (p.first < 0) {
      files.push_back({p.pattern, -1, &p});
      continue;
    }
    for (int n = p.first; n <= p.last; ++n) files.push_back({ExpandName(p.pattern, n), n, &p});
  }
  return files;
}

SkinGenerator::SkinGenerator(std::wstring languageFile, std::wstring language)
    : languageFile_(std::move(languageFile)) {
  // As the programs choose: "ENG" is English, anything else (or nothing) Korean.
  if (language.empty() && !languageFile_.empty()) {
    wchar_t type[16] = {};
    GetPrivateProfileStringW(L"Lan", L"Type", L"KOR", type, 16, languageFile_.c_str());
    language = type;
  }
  languageSection_ = language == L"ENG" ? L"ENG" : L"KOR";
}

SkinGenerator GeneratorFor(const std::filesystem::path& installationFolder) {
  namespace fs = std::filesystem;
  const fs::path console = installationFolder / "INI" / "Language.QXF";
  const fs::path client = installationFolder / "Language.ini";
  std::error_code ec;
  // The client's file is asked only when the console's is absent, and then only for the language:
  // the generator gets no language file, so numbered captions take their built-in texts. With
  // neither file present the console's path is passed on, and the missing key reads as Korean.
  if (!fs::exists(console, ec) && fs::exists(client, ec)) {
    wchar_t type[16] = {};
    GetPrivateProfileStringW(L"Lan", L"Type", L"KOR", type, 16, client.wstring().c_str());
    return SkinGenerator(L"", type);
  }
  return SkinGenerator(console.wstring());
}

std::wstring SkinGenerator::CaptionText(const Caption& caption, int index, int number) const {
  // A Korean caption without a Korean text of its own falls back to the common one.
  const wchar_t* own = languageSection_ == L"KOR" && caption.korean ? caption.korean : caption.text;
  if (caption.languageId > 0) {
    wchar_t text[512] = {};
    if (!languageFile_.empty()) {
      const std::wstring key = std::to_wstring(caption.languageId);
      GetPrivateProfileStringW(languageSection_.c_str(), key.c_str(), L"", text, 512, languageFile_.c_str());
    }
    // The installation's text wins, then the built-in one, and with neither the caption is empty.
    // A numbered caption returns here, so '|' and %d in it are left as they are.
    return text[0] || !own ? std::wstring(text) : std::wstring(own);
  }
  if (!own) return L"";
  std::wstring text = own;
  if (index >= 0 && text.find(L'|') != std::wstring::npos) {
    const std::vector<std::wstring> parts = Split(text);
    // An index past the end takes the last part: "Off|On" gives "On" for 1 and for every higher
    // index, so the last caption serves the rest of a family.
    text = parts[static_cast<std::size_t>(std::min<int>(index, static_cast<int>(parts.size()) - 1))];
  }
  if (number >= 0 && text.find(L"%d") != std::wstring::npos) {
    CString s;
    s.Format(text.c_str(), number);
    text = s.GetString();
  }
  return text;
}

// Paints anew on each call and adds to drawn_ each time. FramesOf is the way in that paints a file
// once; calling this directly would note the same texts again.
std::vector<std::shared_ptr<kgdi::Surface>> SkinGenerator::Render(const SkinFile& file) {
  const SkinPicture& p = *file.line;
  if (p.kind == Kind::Animation) return PaintAnimation(p);
  // The position within the family picks the caption, while the number itself fills %d: file 5 of
  // a family starting at 3 has index 2. The look is the table's state when one is set, otherwise
  // the file's number, with 0 for a single picture.
  const int index = file.number < 0 ? -1 : file.number - p.first;
  const int look = p.state >= 0 ? p.state : std::max(0, file.number);
  // Strips keep their '|' list: each cell takes one caption.
  const bool strip = p.kind == Kind::Strip || p.kind == Kind::KeyStrip || p.kind == Kind::LampStrip;
  const std::wstring caption = strip ? CaptionText(p.caption, -1, -1) : CaptionText(p.caption, index, file.number);
  Canvas c(p.width, p.height);
  // Pictures that a background carries are drawn within its drawing: each hands the list back.
  struct Hook {
    std::vector<DrawnText>* previous;
    ~Hook() { t_drawn = previous; }
  } hook{std::exchange(t_drawn, &drawn_)};
  switch (p.kind) {
    case Kind::Screen: PaintScreen(c, p, caption); break;
    case Kind::Panel: PaintPanel(c, p, caption); break;
    case Kind::Logo: PaintLogo(c, caption, CaptionText(kLogoLine, -1, -1)); break;
    case Kind::Bar:
      c.dc.FillSolidRect(0, 0, c.w, c.h, p.tone == Tone::Neutral ? kBar : ToneColour(p.tone, 0));
      if (c.h > 20) c.dc.FillSolidRect(0, c.h - 1, c.w, 1, kBarLine);
      break;
    case Kind::Button: {
      // A row of buttons takes the size at which every caption of the row fits.
      int px = 0;
      // Each call starts from the size the previous one returned and can only lower it, so the
      // result suits the longest caption in the row. The first starts at 0, which means the size
      // given by its height. The row is searched through the whole table, so its buttons need not
      // stand together.
      if (p.row)
        for (const SkinPicture& q : SkinPictures()) {
          if (!q.row || std::wstring(q.row) != p.row) continue;
          for (int n = q.first; n <= q.last; ++n)
            px = FaceTextPx(CaptionText(q.caption, n < 0 ? -1 : n - q.first, n), q.width, q.height, px);
        }
      Face(c.dc, CRect(0, 0, c.w, c.h), ToneColour(p.tone, file.number), look, caption, false, px);
      break;
    }
    case Kind::Tab: Face(c.dc, CRect(0, 0, c.w, c.h), ToneColour(p.tone, 0), look, caption, true); break;
    case Kind::Lamp: LampFace(c.dc, CRect(0, 0, c.w, c.h), LampColour(look), caption); break;
    case Kind::Mark: PaintMark(c, p, look); break;
    case Kind::Cell: PaintCell(c, p, p.state >= 0 ? p.state : look, std::max(0, file.number), caption); break;
    case Kind::EmptyCell: PaintEmptyCell(c, caption); break;
    case Kind::Row: PaintRow(c, look); break;
    case Kind::Field: PaintField(c, caption); break;
    case Kind::Figure: PaintFigure(c, p, caption); break;
    case Kind::Strip: PaintStrip(c, p, caption, false, false); break;
    case Kind::KeyStrip: PaintStrip(c, p, caption, true, false); break;
    case Kind::Stack: PaintStack(c, p, caption); break;
    case Kind::LampStrip: PaintStrip(c, p, caption, false, true); break;
    case Kind::Icons: PaintIcons(c, p); break;
    case Kind::Lock: PaintLock(c); break;
    case Kind::Animation: break;
    case Kind::Backdrop:
      // The screens' gradient changes by less than a step over its first rows.
      c.dc.FillSolidRect(0, 0, c.w, c.h, Mix(kScreenTop, kScreenBottom, 36.0 / 681));
      break;
  }
  // What the background carries: labels and the normal look of its buttons.
  for (const SkinMark& m : SkinMarks()) {
    // Marks are laid in the order of their table, later ones over earlier ones. A mark without a
    // folder applies to every background of that name, one with a folder only to the background
    // there.
    if (file.name != m.background) continue;
    if (m.folder && std::wstring_view(m.folder) != file.line->folder) continue;
    if (m.picture) {
      // The picture beside the background, where its folder has one of that name.
      if (std::shared_ptr<kgdi::Surface> picture = PictureIn(file.line->folder, m.picture)) {
        CDC src;
        CBitmap bmp;
        src.CreateCompatibleDC(nullptr);
        bmp.Attach(picture, 24);
        src.SelectObject(&bmp);
        // With a cell given, only the part of the mark's size at that place is copied, such as one
        // key of a strip. Otherwise the whole picture is copied in its own size and the mark's
        // width and height are not used.
        if (m.cellX >= 0)
          c.dc.BitBlt(m.x, m.y, m.w, m.h, &src, m.cellX, m.cellY, SRCCOPY);
        else
          c.dc.BitBlt(m.x, m.y, picture->width(), picture->height(), &src, 0, 0, SRCCOPY);
        src.DeleteDC();
      }
      continue;
    }
    const std::wstring text = CaptionText(m.text, -1, -1);
    const CRect r(m.x, m.y, m.x + m.w, m.y + m.h);
    const bool onDialog = p.kind == Kind::Screen && DialogLike(c.w, c.h);
    const COLORREF colour = onDialog ? RGB(30, 34, 42) : (m.align == Align::Title ? kTitle : kLabel);
    switch (m.align) {
      case Align::Left: Text(c.dc, text, r, colour, 14, DT_LEFT); break;
      case Align::Centre: Text(c.dc, text, r, colour, 14, DT_CENTER); break;
      case Align::Right: Text(c.dc, text, r, colour, 14, DT_RIGHT); break;
      case Align::Title: Text(c.dc, text, r, colour, 17, DT_LEFT); break;
      case Align::Key: Face(c.dc, r, ToneColour(Tone::Neutral, 0), 0, text); break;
    }
  }
  return {c.surface};
}

// Looks a picture up by its bare name, so the first entry of that name stands for all folders.
// Names the table does not have give an empty list, which is not cached.
std::vector<std::shared_ptr<kgdi::Surface>> SkinGenerator::Frames(const std::wstring& fileName) {
  if (auto hit = cache_.find(fileName); hit != cache_.end()) return hit->second;
  for (const SkinFile& f : SkinFiles()) {
    if (f.name != fileName) continue;
    std::vector<std::shared_ptr<kgdi::Surface>> frames = FramesOf(f);
    cache_[fileName] = frames;
    return frames;
  }
  return {};
}

std::vector<std::shared_ptr<kgdi::Surface>> SkinGenerator::FramesOf(const SkinFile& file) {
  // The folder is part of the key, since two folders may have different pictures under one name.
  // Frames uses the same cache with bare names. The surfaces handed out are those in the cache, so
  // drawing on one changes it for all later callers.
  const std::wstring key = std::wstring(file.line->folder) + L"/" + file.name;
  if (auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
  std::vector<std::shared_ptr<kgdi::Surface>> frames = Render(file);
  cache_[key] = frames;
  return frames;
}

// The folder's own picture comes first; failing that, the first of that name from any folder is
// taken.
std::shared_ptr<kgdi::Surface> SkinGenerator::PictureIn(const std::wstring& folder, const std::wstring& fileName) {
  for (const SkinFile& f : SkinFiles()) {
    if (f.name != fileName || f.line->folder != folder) continue;
    std::vector<std::shared_ptr<kgdi::Surface>> frames = FramesOf(f);
    return frames.empty() ? nullptr : frames.front();
  }
  return Picture(fileName);
}

std::shared_ptr<kgdi::Surface> SkinGenerator::Picture(const std::wstring& fileName) {
  std::vector<std::shared_ptr<kgdi::Surface>> frames = Frames(fileName);
  return frames.empty() ? nullptr : frames.front();
}

// Returns how many files were written, or -1 at the first failure, with its path in failedPath if
// the caller gave one. Files written before that stay on the disk.
int SkinGenerator::WriteAll(const std::string& installationFolder, std::string* failedPath) {
  namespace fs = std::filesystem;
  int written = 0;
  std::set<fs::path> own;  // the pictures written above, which the copies below leave alone
  for (const SkinFile& f : SkinFiles()) {
    const fs::path folder = fs::path(installationFolder) / fs::path(std::wstring(f.line->folder));
    std::error_code ec;
    // An error here is not reported by itself: without the folder the write below fails, and that
    // names the path.
    fs::create_directories(folder, ec);
    const std::string path = (folder / fs::path(f.name)).string();
    std::vector<std::shared_ptr<kgdi::Surface>> frames = FramesOf(f);
    const bool ok = f.line->kind == Kind::Animation ? WriteGifFile(frames, path)
                                                    : !frames.empty() && kgdi::WriteBmpFile(*frames.front(), path);
    if (!ok) {
      if (failedPath) *failedPath = path;
      return -1;
    }
    own.insert(fs::path(path));
    ++written;
  }
  // The remote client's and the setup tool's folders: every picture they load, drawn as the
  // table draws the file of that name.
  const std::pair<const char*, std::vector<std::wstring>> copies[] = {{"Monitor_img", MonitorPictureNames()},
                                                                       {"image", KovexPictureNames()}};
  for (const auto& [name, pictures] : copies) {
    const fs::path folder = fs::path(installationFolder) / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const std::wstring& picture : pictures) {
      const fs::path path = folder / fs::path(picture);
      if (own.count(path)) continue;  // a picture of the program's own, written above
      // Otherwise drawn again over what an earlier run wrote, so that the copies follow the table.
      std::shared_ptr<kgdi::Surface> drawn = Picture(picture);
      // A name in these lists that the table does not know has no picture and ends the run with
      // -1, so every name added there needs its line in the table.
      if (!drawn || !kgdi::WriteBmpFile(*drawn, path.string())) {
        if (failedPath) *failedPath = path.string();
        return -1;
      }
      ++written;
    }
  }
  return written;
}

// The names come from the same arrays that the setup tool's header declares, so a button added
// there is written too. Each button gives two files, one for each state.
std::vector<std::wstring> KovexPictureNames() {
  std::vector<std::wstring> names = {kovpic::kTitle, kovpic::kSetupTitle};
  names.insert(names.end(), std::begin(kovpic::kPanelPictures), std::end(kovpic::kPanelPictures));
  auto add = [&](const auto& buttons) {
    for (const kovpic::ButtonPicture& b : buttons) {
      names.push_back(b.normal);
      names.push_back(b.pressed);
    }
  };
  add(kovpic::kButtons);
  add(kovpic::kSetupButtons);
  return names;
}

std::vector<std::wstring> MonitorPictureNames() {
  std::vector<std::wstring> names = {L"background_logo.bmp", L"pop_progress.bmp", L"progress_bar.bmp"};
  auto family = [&](const wchar_t* pattern, int first, int last) {
    for (int n = first; n <= last; ++n) names.push_back(ExpandName(pattern, n));
  };
// The client's list is read as a plain sequence of macro calls: the member names are dropped and
// the file names kept, with each set expanded over its range of numbers. A picture added to the
// list thus reaches WriteAll without a change here.
#define SKIN_ONE(member, file) names.push_back(file);
#define SKIN_SET(member, pattern, first, last) family(pattern, first, last);
#include "remoteclient/ImgContainerList.h"
#undef SKIN_ONE
#undef SKIN_SET
  return names;
}

// All frames must be at least as large as the first, whose size is used for reading every one of
// them. An empty list or too many colours returns false before the file is opened, so an existing
// file is left as it was.
bool WriteGifFile(const std::vector<std::shared_ptr<kgdi::Surface>>& frames, const std::string& nativePath) {
  if (frames.empty()) return false;
  const int w = frames.front()->width(), h = frames.front()->height();
  // One palette for every frame: the frames' own colours, at most 256.
  std::vector<std::uint32_t> colours;
  for (const auto& f : frames) {
    std::lock_guard<std::recursive_mutex> lock(f->mutex);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The top byte is masked off here and again when the lines are written; both must agree,
        // or a pixel would not be found among the colours.
        const std::uint32_t px = f->Row(y)[x] & 0xFFFFFF;
        if (std::find(colours.begin(), colours.end(), px) == colours.end()) colours.push_back(px);
      }
  }
  if (colours.size() > 256) return false;
  // A GIF palette has a power of two entries, at least 2: five colours take 8 places, and the
  // three unused ones stay black.
  int mapSize = 2;
  while (mapSize < static_cast<int>(colours.size())) mapSize *= 2;
  std::vector<GifColorType> palette(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i)
    palette[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                              static_cast<GifByteType>(colours[i])};
  int err = 0;
  GifFileType* gif = EGifOpenFileName(nativePath.c_str(), false, &err);
  if (!gif) return false;
  // Selects GIF89a, which has the extension blocks used below for the loop and the frame times; it
  // is set before the screen descriptor, which writes the header.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
  // Loop for ever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The 1 marks the loop block, and the two bytes after it are the number of repeats, low byte
  // first, where 0 means without end.
  static const GifByteType kLoop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof kLoopName, kLoopName) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof kLoop, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(w));
  for (const auto& f : frames) {
    // After a failure the remaining frames are skipped but the function does not return, so that
    // the palette is freed and the file closed below.
    if (!ok) break;
    const GifByteType control[4] = {0, 10, 0, 0};  // no disposal, 100 ms, no transparent colour
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::lock_guard<std::recursive_mutex> lock(f->mutex);
    for (int y = 0; ok && y < h; ++y) {
      for (int x = 0; x < w; ++x)
        line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(
            std::find(colours.begin(), colours.end(), f->Row(y)[x] & 0xFFFFFF) - colours.begin());
      ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
  }
  if (map) GifFreeMapObject(map);
  // The close stands first in the condition so that it runs even when ok is already false; its own
  // failure makes the result false too.
  return EGifCloseFile(gif, &err) == GIF_OK && ok;
}

}  // namespace skingen
