// Device contexts: targets, objects, attributes, saved states, origin and clip, fills and lines.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dcstate.h"

namespace kgdi {

// Does no clipping: r must already lie within the surface, and the drawing methods call this while
// they hold the surface's lock.
void FillPixels(Surface& s, const CRect& r, std::uint32_t px) {
  for (int y = r.top; y < r.bottom; ++y) std::fill_n(s.Row(y) + r.left, r.Width(), px);
  s.MarkChanged(r);
}

}  // namespace kgdi

CDC::CDC() : st_(std::make_unique<State>()) {}

CDC::~CDC() = default;

// Puts the stock objects in place and drops saved states. memory_ must be set beforehand, since
// only a memory context gets a bitmap; both callers do so.
void CDC::Reset() {
  *st_ = State{};
  saved_.clear();
  st_->pen = kgdi::StockPen(BLACK_PEN);
  st_->penData = st_->pen->Pen();
  st_->brush = kgdi::StockBrush(WHITE_BRUSH);
  st_->brushData = st_->brush->Brush();
  st_->font = kgdi::StockFont(SYSTEM_FONT);
  st_->fontData = st_->font->Font();
  if (memory_) {
    st_->bitmap = kgdi::StockBitmap();
    st_->bitmapData = std::dynamic_pointer_cast<kgdi::BitmapData>(st_->bitmap->Data());
  }
}

// The argument is ignored. The context starts with the stock bitmap, so a bitmap has to be
// selected before drawing reaches a surface of the caller's own.
BOOL CDC::CreateCompatibleDC(CDC*) {
  window_.reset();
  memory_ = true;
  valid_ = true;
  base_ = CPoint();
  baseClip_ = CRect();
  Reset();
  // The handle is the address of this object, so it holds only as long as the object stays where
  // it is.
  m_hDC = reinterpret_cast<HDC>(this);
  return TRUE;
}

// A second call returns FALSE, as the first one has cleared valid_.
BOOL CDC::DeleteDC() {
  if (!valid_) return FALSE;
  DetachSurface();
  return TRUE;
}

// Turns the context into one for a window's surface, with origin and clip given in surface
// coordinates. A null surface leaves it invalid and without a handle.
void CDC::AttachToSurface(std::shared_ptr<kgdi::Surface> surface, CPoint origin, CRect clip) {
  window_ = std::move(surface);
  memory_ = false;
  valid_ = window_ != nullptr;
  base_ = origin;
  baseClip_ = clip;
  Reset();
  m_hDC = valid_ ? reinterpret_cast<HDC>(this) : nullptr;
}

void CDC::DetachSurface() {
  window_.reset();
  memory_ = false;
  valid_ = false;
  *st_ = State{};
  saved_.clear();
  m_hDC = nullptr;
}

// A memory context draws on whatever bitmap is selected at the moment, so the answer can change
// with SelectObject; otherwise it is the attached surface.
std::shared_ptr<kgdi::Surface> CDC::GetSurface() const {
  if (!valid_) return nullptr;
  if (memory_) return st_->bitmapData ? st_->bitmapData->surface : nullptr;
  return window_;
}

// Logical coordinates become surface coordinates by adding this: the fixed base plus the movable
// viewport origin.
CPoint CDC::Org() const { return base_ + st_->viewport; }

CPoint CDC::GetDeviceOrigin() const { return Org(); }

// Narrows the surface's bounds by the window's clip, then by the caller's own. Starting from the
// bounds is what lets the drawing code index rows without further checks.
CRect CDC::ClipIn(const kgdi::Surface& s) const {
  CRect c = s.Bounds();
  if (!memory_) c.IntersectRect(c, baseClip_);
  if (st_->hasClip) c.IntersectRect(c, st_->clip);
  return c;
}

CRect CDC::GetDeviceClip() const {
  auto s = GetSurface();
  if (!s) return CRect();
  std::lock_guard<std::recursive_mutex> g(s->mutex);
  return ClipIn(*s);
}

// The returned target carries the lock, so the surface stays locked until the caller's variable
// goes out of scope. Callers must test surface, which is null when there is nothing to draw on.
kgdi::Target CDC::Begin() const {
  kgdi::Target t;
  t.surface = GetSurface();
  if (!t.surface) return t;
  t.lock = std::unique_lock<std::recursive_mutex>(t.surface->mutex);
  t.org = Org();
  t.clip = ClipIn(*t.surface);
  return t;
}

// --- objects ---

CPen* CDC::SelectObject(CPen* pen) {
  // Null means refused, with the old pen still selected. Otherwise the previous pen is returned so
  // that the caller can select it again later.
  if (!valid_ || !pen || !pen->Pen()) return nullptr;
  CPen* old = st_->pen;
  st_->pen = pen;
  st_->penData = pen->Pen();
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!valid_ || !brush || !brush->Brush()) return nullptr;
  CBrush* old = st_->brush;
  st_->brush = brush;
  st_->brushData = brush->Brush();
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  if (!valid_ || !font || !font->Font()) return nullptr;
  CFont* old = st_->font;
  st_->font = font;
  st_->fontData = font->Font();
  return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  // Only a memory context takes a bitmap. From here on GetSurface, and with it drawing and
  // clipping, refers to the new bitmap.
  if (!valid_ || !memory_ || !bitmap || !bitmap->GetSurface()) return nullptr;
  CBitmap* old = st_->bitmap;
  st_->bitmap = bitmap;
  st_->bitmapData = std::dynamic_pointer_cast<kgdi::BitmapData>(bitmap->Data());
  return old;
}

CGdiObject* CDC::SelectStockObject(int index) {
  switch (index) {
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: return SelectObject(kgdi::StockPen(index));
    case SYSTEM_FONT: case DEFAULT_GUI_FONT: return SelectObject(kgdi::StockFont(index));
    default:
      // Brushes are taken as a range of consecutive indices, while pens and fonts are named singly
      // above.
      if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return SelectObject(kgdi::StockBrush(index));
      return nullptr;
  }
}

CFont* CDC::GetCurrentFont() const { return st_->font; }
CBitmap* CDC::GetCurrentBitmap() const { return st_->bitmap; }
CPen* CDC::GetCurrentPen() const { return st_->pen; }
CBrush* CDC::GetCurrentBrush() const { return st_->brush; }

// --- attributes ---

COLORREF CDC::SetTextColor(COLORREF c) { std::swap(st_->text, c); return c; }
COLORREF CDC::GetTextColor() const { return st_->text; }
// The swap leaves the former colour in the parameter, which is then returned.
COLORREF CDC::SetBkColor(COLORREF c) { std::swap(st_->bk, c); return c; }
COLORREF CDC::GetBkColor() const { return st_->bk; }

int CDC::SetBkMode(int mode) {
  // 0 is neither of the two modes, so it can report the refusal; the mode in force stays.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  std::swap(st_->bkMode, mode);
  return mode;
}
int CDC::GetBkMode() const { return st_->bkMode; }

// The mode is kept for the caller to read back; the copying code takes nearest pixels whatever is
// set here.
int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  std::swap(st_->stretchMode, mode);
  return mode;
}
int CDC::GetStretchBltMode() const { return st_->stretchMode; }

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES: case VERTRES: {
      // The size reported is that of the surface being drawn on, not of a screen.
      auto s = GetSurface();
      if (!s) return 0;
      return index == HORZRES ? s->width() : s->height();
    }
    default: return 0;
  }
}

// --- saved states ---

int CDC::SaveDC() {
  if (!valid_) return 0;
  // Copies the entire state, including selected objects, colours, origin and clip. The returned
  // level counts from 1.
  saved_.push_back(*st_);
  return static_cast<int>(saved_.size());
}

BOOL CDC::RestoreDC(int saved) {
  if (!valid_) return FALSE;
  int n = static_cast<int>(saved_.size());
  // Negative values count back from the newest state: with three saved, -1 becomes 3 + 1 - 1 = 3
  // and -3 becomes 1.
  if (saved < 0) saved = n + 1 + saved;
  if (saved < 1 || saved > n) return FALSE;
  *st_ = saved_[saved - 1];
  // Drops the restored state and those saved after it, so the same level can't be restored twice.
  saved_.resize(saved - 1);
  return TRUE;
}

// --- origin and clip ---

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = st_->viewport;
  st_->viewport = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  CPoint old = st_->viewport;
  st_->viewport.Offset(dx, dy);
  return old;
}

CPoint CDC::GetViewportOrg() const { return st_->viewport; }

static int RegionKind(const CRect& r) { return r.IsRectEmpty() ? NULLREGION : SIMPLEREGION; }

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  if (!valid_) return RGN_ERROR;
  CRect r(x1, y1, x2, y2);
  r.NormalizeRect();
  // Turned into surface coordinates right away, so moving the viewport later doesn't move the
  // clip.
  r.OffsetRect(Org());
  if (st_->hasClip) {
    CRect c;
    // If the two don't meet, the clip becomes empty while hasClip stays true, so nothing is drawn
    // until the clip is replaced or removed.
    c.IntersectRect(st_->clip, r);
    st_->clip = c;
  } else {
    st_->clip = r;
    st_->hasClip = true;
  }
  return RegionKind(GetDeviceClip());
}

int CDC::SelectClipRgn(CRgn* rgn) {
  if (!valid_) return RGN_ERROR;
  // No region means removing the caller's clip; the bounds and the window's clip still apply.
  if (!rgn) {
    st_->hasClip = false;
  } else {
    if (!rgn->GetSafeHandle()) return RGN_ERROR;
    CRect r = rgn->Rect();
    // A region is shifted by the base alone, not by the viewport as in IntersectClipRect. With
    // base 100 and viewport 20, a left edge of 5 becomes 105 here and 125 there.
    r.OffsetRect(base_);
    st_->clip = r;
    st_->hasClip = true;
  }
  return RegionKind(GetDeviceClip());
}

int CDC::GetClipBox(LPRECT r) const {
  CRect c = GetDeviceClip();
  if (r) {
    *r = c;
    // Converts back to logical coordinates. An empty box is left as it is, since shifting it would
    // give it a meaningless position.
    if (!c.IsRectEmpty()) r->OffsetRect(-Org().x, -Org().y);
  }
  return valid_ ? RegionKind(c) : RGN_ERROR;
}

// --- pixels and fills ---

COLORREF CDC::GetPixel(int x, int y) const {
  auto t = Begin();
  if (!t.surface) return CLR_INVALID;
  CPoint p = t.org + CPoint(x, y);
  // The clip lies within the surface, so this test also guards the row access below.
  if (!t.clip.PtInRect(p)) return CLR_INVALID;
  return kgdi::ToColorRef(t.surface->Row(p.y)[p.x]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
  auto t = Begin();
  if (!t.surface) return CLR_INVALID;
  CPoint p = t.org + CPoint(x, y);
  if (!t.clip.PtInRect(p)) return CLR_INVALID;
  t.surface->Row(p.y)[p.x] = kgdi::ToPixel(c);
  t.surface->MarkChanged(CRect(p.x, p.y, p.x + 1, p.y + 1));
  return c & 0xFFFFFF;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  if (!r) return;
  // The background colour changes even if nothing is drawn afterwards; callers that need the old
  // one must save it, as FillRop does.
  st_->bk = c;
  auto t = Begin();
  if (!t.Ok()) return;
  CRect d = *r;
  d.NormalizeRect();
  d.OffsetRect(t.org);
  if (d.IntersectRect(d, t.clip)) kgdi::FillPixels(*t.surface, d, kgdi::ToPixel(c));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, c);
}

void CDC::FillRect(LPCRECT r, CBrush* brush) {
  if (!r || !brush) return;
  auto b = brush->Brush();
  // A hollow brush paints nothing. The background colour is left alone here, unlike in
  // FillSolidRect.
  if (!b || b->hollow) return;
  auto t = Begin();
  if (!t.Ok()) return;
  CRect d = *r;
  d.OffsetRect(t.org);
  if (d.IntersectRect(d, t.clip)) kgdi::FillPixels(*t.surface, d, kgdi::ToPixel(b->color));
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, so the corners they share with the other two
  // belong to bottomRight. For cx = 10 the top line covers x to x + 8 and the right line stands at
  // x + 9.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  auto t = Begin();
  if (!t.surface) return FALSE;
  CRect r(x1, y1, x2, y2);
  r.NormalizeRect();
  r.OffsetRect(t.org);
  const auto& pen = st_->penData;
  const auto& brush = st_->brushData;
  bool outline = pen && pen->style != PS_NULL;
  // A pen of width 0 still draws one pixel. The outline lies wholly inside the rectangle: (0, 0,
  // 10, 10) with width 1 has lines at 0 and 9 and is filled from 1 to 8.
  int w = outline ? std::max(1, pen->width) : 0;
  CRect inner = r;
  if (outline) {
    inner.DeflateRect(w, w);
  } else {
    // Without an outline the fill stops one pixel short on the right and bottom.
    inner.right -= 1;
    inner.bottom -= 1;
  }
  CRect c;
  if (brush && !brush->hollow && c.IntersectRect(inner, t.clip))
    kgdi::FillPixels(*t.surface, c, kgdi::ToPixel(brush->color));
  if (outline) {
    std::uint32_t px = kgdi::ToPixel(pen->color);
    // The strips overlap at the corners, which are painted twice in the same colour.
    const CRect edges[4] = {CRect(r.left, r.top, r.right, r.top + w), CRect(r.left, r.bottom - w, r.right, r.bottom),
                            CRect(r.left, r.top, r.left + w, r.bottom), CRect(r.right - w, r.top, r.right, r.bottom)};
    for (const auto& e : edges)
      if (c.IntersectRect(e, t.clip)) kgdi::FillPixels(*t.surface, c, px);
  }
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint old = st_->pos;
  st_->pos = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  CPoint from = st_->pos;
  // The position moves before the checks, so a following LineTo goes on from here even if this one
  // draws nothing.
  st_->pos = CPoint(x, y);
  auto t = Begin();
  if (!t.surface) return FALSE;
  const auto& pen = st_->penData;
  if (!pen || pen->style == PS_NULL) return TRUE;
  int w = std::max(1, pen->width);
  std::uint32_t px = kgdi::ToPixel(pen->color);
  CPoint a = from + t.org, b = CPoint(x, y) + t.org;
  // Bresenham's method with dy kept negative, so one error term serves lines in each direction.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  CRect changed;
  // Stops on reaching b without drawing it, so the end point is left out and a line of no length
  // paints nothing.
  while (a != b) {
    // A square of w pixels around the point: width 3 covers a.x - 1 to a.x + 1, width 2 covers a.x
    // and a.x + 1.
    CRect dot(a.x - (w - 1) / 2, a.y - (w - 1) / 2, a.x - (w - 1) / 2 + w, a.y - (w - 1) / 2 + w);
    CRect c;
    if (c.IntersectRect(dot, t.clip)) {
      for (int yy = c.top; yy < c.bottom; ++yy) std::fill_n(t.surface->Row(yy) + c.left, c.Width(), px);
      changed.UnionRect(changed, c);
    }
    // Both tests use the error from before the step, so x and y may move together. From (0, 0) to
    // (4, 2) the points are (0, 0), (1, 1), (2, 1) and (3, 2).
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; a.x += sx; }
    if (e2 <= dx) { err += dx; a.y += sy; }
  }
  // Reported once for the whole line, as the smallest rectangle around the visible dots.
  t.surface->MarkChanged(changed);
  return TRUE;
}
