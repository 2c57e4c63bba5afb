// Image lists and the drag image drawn over a window.
#include "platform/ui/imagelist.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"
#include "platform/ui/commonctrls.h"
#include "platform/ui/internal.h"
#include "platform/ui/uihost.h"

namespace {

// The one drag of the program.
struct DragState {
  // Guards all the other fields. Erase, Paint and ScreenRect expect the caller to hold it; the
  // surface's own mutex is taken inside it, and that order must stay.
  std::mutex m;
  bool dragging = false;
  bool entered = false;  // between DragEnter and DragLeave
  bool visible = true;   // DragShowNolock
  // A copy of the pixels, row by row, so the image list may change or go away during the drag.
  std::vector<std::uint32_t> picture;
  CSize size;
  bool hasMask = false;
  std::uint32_t maskPx = 0;
  CPoint hot;
  HWND lock = nullptr;
  CPoint at;  // the mouse, relative to the lock window's top-left corner
  // What is on the surface now: where, what lay under it and what was put there.
  std::shared_ptr<kgdi::Surface> surface;
  // The top-level window that owns the surface; the lock window may be a child of it.
  HWND top = nullptr;
  // In surface coordinates and already clipped. The vectors below hold one entry for each pixel of
  // it, row by row.
  CRect drawn;
  std::vector<std::uint32_t> under, put;
};

DragState& Drag() {
  static DragState d;
  return d;
}

// Puts back what lay under the picture where nobody painted since it was drawn.
void Erase(DragState& d) {
  if (!d.surface || d.drawn.IsRectEmpty()) {
    d.surface.reset();
    return;
  }
  {
    std::lock_guard lk(d.surface->mutex);
    CRect r;
    r.IntersectRect(d.drawn, d.surface->Bounds());
    std::size_t i = 0;
    for (int y = d.drawn.top; y < d.drawn.bottom; ++y) {
      // i advances for skipped pixels too, otherwise it would no longer match under and put.
      for (int x = d.drawn.left; x < d.drawn.right; ++x, ++i) {
        if (!r.PtInRect(CPoint(x, y))) continue;
        std::uint32_t& px = d.surface->Row(y)[x];
        // With 10 under and 50 put, a pixel still at 50 goes back to 10, while one that now reads
        // 70 is left.
        if (px == d.put[i]) px = d.under[i];
      }
    }
    d.surface->MarkChanged(r);
  }
  const HWND top = d.top;
  d.surface.reset();
  d.drawn.SetRectEmpty();
  kui::detail::MarkSurfaceChanged(top);
}

// The picture's place in screen coordinates.
CRect ScreenRect(const DragState& d) {
  CRect w;
  if (!d.lock || !::GetWindowRect(d.lock, &w)) return CRect();
  // A window at (200,100), the mouse at (30,40) in it and a hot spot of (5,5) put the corner at
  // (225,135).
  const CPoint corner(w.left + d.at.x - d.hot.x, w.top + d.at.y - d.hot.y);
  return CRect(corner, d.size);
}

// Draws the picture over the lock window, clipped to it, keeping what lies under it.
void Paint(DragState& d) {
  // Erase must have run before, or under would record the old picture as window content. When this
  // returns early, d.surface stays empty as Erase left it, and the state reads as not shown.
  if (!d.entered || !d.visible || !::IsWindow(d.lock)) return;
  const HWND top = ::GetAncestorTop(d.lock);
  auto surface = kui::GetWindowSurface(top);
  CRect lockRect, topRect;
  if (!surface || !::GetWindowRect(d.lock, &lockRect) || !::GetWindowRect(top, &topRect)) return;
  const CRect place = ScreenRect(d);
  CRect clip;
  clip.IntersectRect(place, lockRect);
  // Surface coordinates start at the top-level window's corner, so that corner is subtracted from
  // the screen position.
  clip.OffsetRect(-topRect.left, -topRect.top);
  CRect target = place;
  target.OffsetRect(-topRect.left, -topRect.top);
  {
    std::lock_guard lk(surface->mutex);
    clip.IntersectRect(CRect(clip), surface->Bounds());
    if (clip.IsRectEmpty()) return;
    d.under.assign(static_cast<std::size_t>(clip.Width()) * clip.Height(), 0);
    d.put.assign(d.under.size(), 0);
    std::size_t i = 0;
    for (int y = clip.top; y < clip.bottom; ++y) {
      for (int x = clip.left; x < clip.right; ++x, ++i) {
        std::uint32_t& px = surface->Row(y)[x];
        d.under[i] = px;
        // Indexed from target, the unclipped place: with target.left at -10 and clip.left at 0,
        // the first pixel read is in picture column 10.
        const std::uint32_t src =
            d.picture[static_cast<std::size_t>(y - target.top) * d.size.cx + static_cast<std::size_t>(x - target.left)];
        if (!d.hasMask || src != d.maskPx) px = src;
        // For a transparent pixel this is the window's own colour, so Erase changes nothing there.
        d.put[i] = px;
      }
    }
    surface->MarkChanged(clip);
  }
  d.surface = surface;
  d.top = top;
  d.drawn = clip;
  kui::detail::MarkSurfaceChanged(top);
}

}  // namespace

CImageList::CImageList() : mask_(CLR_NONE), count_(0) {}
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return FALSE;
  size_ = CSize(cx, cy);
  // With ILC_MASK black counts as transparent until an Add names another colour.
  mask_ = (flags & ILC_MASK) ? RGB(0, 0, 0) : CLR_NONE;
  count_ = 0;
  strip_.reset();
  return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF crMask) {
  CBitmap bitmap;
  if (cx <= 0 || !bitmap.LoadBitmap(bitmapId)) return FALSE;
  const auto source = bitmap.GetSurface();
  if (!Create(cx, source->height(), crMask == CLR_NONE ? 0 : ILC_MASK, 0, grow)) return FALSE;
  // A bitmap narrower than cx holds no whole picture, so Add gives -1 and the call fails.
  return Add(&bitmap, crMask) >= 0 ? TRUE : FALSE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF crMask) {
  if (!bitmap || size_.cx <= 0) return -1;
  const auto source = bitmap->GetSurface();
  if (!source) return -1;
  std::lock_guard lk(source->mutex);
  // Whole pictures only: a bitmap 70 wide with pictures of 16 gives 4, and the last 6 columns are
  // dropped.
  const int added = source->width() / size_.cx;
  if (added <= 0) return -1;
  auto grown = std::make_shared<kgdi::Surface>(size_.cx * (count_ + added), size_.cy);
  for (int y = 0; y < size_.cy; ++y) {
    if (strip_) std::copy_n(strip_->Row(y), size_.cx * count_, grown->Row(y));
    // Rows beyond the list's height are cut off; a shorter bitmap leaves the remaining rows as the
    // new surface has them.
    if (y < source->height()) std::copy_n(source->Row(y), size_.cx * added, grown->Row(y) + size_.cx * count_);
  }
  strip_ = grown;
  // The list has one transparent colour, so a new one also applies to the pictures added earlier.
  if (crMask != CLR_NONE) mask_ = crMask;
  const int first = count_;
  count_ += added;
  return first;
}

int CImageList::GetImageCount() const { return count_; }

// The size and the transparent colour stay, so Add can fill the list again without another Create.
BOOL CImageList::DeleteImageList() {
  strip_.reset();
  count_ = 0;
  return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT pt) const {
  if (!dc || image < 0 || image >= count_) return FALSE;
  CBitmap bitmap;
  bitmap.Attach(strip_);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&bitmap);
  // Picture n starts at n times the width in the strip: number 3 of 16-wide pictures at x 48.
  BOOL ok = mask_ == CLR_NONE
                ? dc->BitBlt(pt.x, pt.y, size_.cx, size_.cy, &mem, image * size_.cx, 0, SRCCOPY)
                : dc->TransparentBlt(pt.x, pt.y, size_.cx, size_.cy, &mem, image * size_.cx, 0, size_.cx, size_.cy, mask_);
  mem.SelectObject(old);
  return ok;
}

BOOL CImageList::BeginDrag(int image, CPoint hotSpot) {
  if (image < 0 || image >= count_) return FALSE;
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  // A drag that was never ended may still have its picture on a window.
  Erase(d);
  d.picture.assign(static_cast<std::size_t>(size_.cx) * size_.cy, 0);
  for (int y = 0; y < size_.cy; ++y)
    std::copy_n(strip_->Row(y) + image * size_.cx, size_.cx, d.picture.begin() + static_cast<std::ptrdiff_t>(y) * size_.cx);
  d.size = size_;
  d.hasMask = mask_ != CLR_NONE;
  // Converted to the surface's pixel form so that Paint can compare directly; not used when
  // hasMask is false.
  d.maskPx = kgdi::ToPixel(mask_);
  d.hot = hotSpot;
  d.dragging = true;
  d.entered = false;
  d.visible = true;
  d.lock = nullptr;
  return TRUE;
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint point) {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  if (!d.dragging || !lock || !::IsWindow(lock->m_hWnd)) return FALSE;
  Erase(d);
  d.lock = lock->m_hWnd;
  d.at = point;
  d.entered = true;
  d.visible = true;
  Paint(d);
  return TRUE;
}

BOOL CImageList::DragMove(CPoint point) {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  if (!d.dragging) return FALSE;
  Erase(d);
  d.at = point;
  // Before DragEnter or while hidden this draws nothing, but the point is kept for the next time
  // the picture shows.
  Paint(d);
  return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL show) {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  if (!d.dragging) return FALSE;
  Erase(d);
  d.visible = show != FALSE;
  Paint(d);
  return TRUE;
}

BOOL CImageList::DragLeave(CWnd*) {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  if (!d.dragging) return FALSE;
  Erase(d);
  // The lock window and the point are kept, so the reported rectangle stays where the picture
  // would be.
  d.entered = false;
  return TRUE;
}

void CImageList::EndDrag() {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  // Runs even when no drag is under way; Erase then finds no surface and does nothing.
  Erase(d);
  d.dragging = false;
  d.entered = false;
  d.lock = nullptr;
  d.picture.clear();
}

namespace kui {

DragImageState GetDragImageState() {
  DragState& d = Drag();
  std::lock_guard lk(d.m);
  DragImageState s;
  s.dragging = d.dragging;
  s.shown = d.surface != nullptr;
  s.lock = d.lock;
  s.rect = ScreenRect(d);
  return s;
}

}  // namespace kui
