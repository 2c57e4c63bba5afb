// Invalid areas, WM_PAINT, the retained surface of each top-level window and the DCs on it.
#include <algorithm>

#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"

namespace kui::detail {

namespace {
// Given to the surface both when it is created and when it is resized. All three channels are
// equal, so their order in the pixel does not matter.
constexpr std::uint32_t kNewSurfaceFill = 0xF0F0F0;

// The window's rectangle inside its top-level surface (whole window), and where its client area
// starts there.
CPoint SurfaceOffsetOfWindow(HWND h) {
  // Both origins are screen positions, so their difference is a position on the surface: a window
  // at (130, 90) in a top-level window at (100, 50) starts at (30, 40).
  HWND top = TopLevelOf(h);
  CPoint o = WindowOriginScreen(h);
  CPoint t = WindowOriginScreen(top);
  return CPoint(o.x - t.x, o.y - t.y);
}
CPoint SurfaceOffsetOfClient(HWND h) {
  // Subtracts the top-level window's outer corner, not its client corner, because the surface also
  // holds that window's frame.
  HWND top = TopLevelOf(h);
  CPoint o = ClientOriginScreen(h);
  CPoint t = WindowOriginScreen(top);
  return CPoint(o.x - t.x, o.y - t.y);
}
}  // namespace

void OnTopLevelResized(Wnd& w) {
  // A window with no width or height still gets a surface of at least one pixel each way.
  int cx = std::max<int>(w.rect.Width(), 1), cy = std::max<int>(w.rect.Height(), 1);
  if (!w.surface) {
    w.surface = std::make_shared<kgdi::Surface>(cx, cy, kNewSurfaceFill);
  } else if (w.surface->width() != cx || w.surface->height() != cy) {
    // Resized in place, so DCs and other holders of the shared pointer keep the same surface
    // object.
    w.surface->Resize(cx, cy, kNewSurfaceFill);
  }
  // Only sets the flag. The frame is drawn when the window is next queued and its paint is taken.
  w.ncDirty = true;
}

void MarkSurfaceChanged(HWND top) {
  TellPresenter(&kui::Presenter::SurfaceChanged, top);
}

namespace {

// Marks the part of window k that lies in r (the parent's client coordinates): its frame when r
// reaches it, its client area as invalid.
void InvalidateChildArea(HWND k, const CRect& r) {
  auto kw = Find(k);
  if (!kw || !(kw->style & WS_VISIBLE)) return;
  CRect kr;
  // A child that r does not reach is left alone, which also ends the recursion through
  // InvalidateInternal.
  if (!kr.IntersectRect(kw->rect, r)) return;
  CRect kc = ClientRectLocal(*kw);
  kr.OffsetRect(-kw->rect.left, -kw->rect.top);  // window coordinates
  CRect inClient;
  inClient.IntersectRect(kr, kc);
  // Example: a child at (10,10)-(60,40) with a one-pixel border and r = (0,0)-(20,20). The overlap
  // is (0,0)-(10,10) in window coordinates, but its client part is (1,1)-(10,10), so the border is
  // due as well. The client part then becomes (0,0)-(9,9).
  if (inClient != kr) kw->ncDirty = true;  // the frame is touched
  inClient.OffsetRect(-kc.left, -kc.top);
  // Called even when the client part is empty: ncDirty, if set above, is then enough to queue the
  // window for its frame.
  InvalidateInternal(k, &inClient, true, true);
}

}  // namespace

// Adds to the window's invalid area, queues it for WM_PAINT and passes the area on to its children
// and to the siblings above it. A null clientRect means the whole client area and the frame. The
// recursion ends because it moves only to children and to higher siblings.
void InvalidateInternal(HWND h, const CRect* clientRect, bool erase, bool children) {
  auto w = Find(h);
  if (!w) return;
  CRect full;
  ::GetClientRect(h, &full);
  CRect r = full;
  if (clientRect) r.IntersectRect(*clientRect, full);
  if (!clientRect) w->ncDirty = true;
  bool hasArea = !r.IsRectEmpty();
  // An area outside the client is dropped unless the frame is due. A request for the frame alone
  // queues the window but does not spread to other windows.
  if (!hasArea && !w->ncDirty) return;
  std::vector<HWND> kids;
  HWND parent = nullptr;
  std::vector<HWND> above;
  {
    std::lock_guard lk(TreeMutex());
    if (hasArea) {
      // One bounding rectangle is kept, so two small areas in opposite corners make everything
      // between them due. The erase flag stays set until the area is taken or validated.
      w->invalid.UnionRect(w->invalid, r);
      if (erase) w->erase = true;
    }
    if (children && hasArea) kids = w->children;
    if (w->IsChild() && hasArea) {
      parent = w->parent;
      if (auto p = Find(parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), h);
        // Children are ordered from bottom to top, so those after h lie over it. Both lists are
        // copied here because the recursion below runs without the lock.
        if (it != p->children.end()) above.assign(it + 1, p->children.end());
      }
    }
  }
  {
    auto q = w->queue;
    std::lock_guard lk(q->m);
    // A window stands in the queue once, however often it is invalidated. The queue's mutex is
    // taken only after the tree's has been released.
    if (std::find(q->paints.begin(), q->paints.end(), h) == q->paints.end()) q->paints.push_back(h);
    q->Wake();
  }
  // What lies on top must be painted again over what is painted here.
  for (HWND k : kids) InvalidateChildArea(k, r);
  if (parent) {
    CRect clientInWindow = ClientRectLocal(*w);
    CRect mine = r;
    // Example: with the window at x = 50 in its parent and a two-pixel border, client x = 5
    // becomes 57 in the parent's client coordinates, the system in which the siblings' rectangles
    // are held.
    mine.OffsetRect(w->rect.left + clientInWindow.left, w->rect.top + clientInWindow.top);  // parent client coords
    for (HWND s : above) InvalidateChildArea(s, mine);
  }
}

namespace {

// The paint state of a window as it was when taken, usable after the window's own flags have been
// reset.
struct PaintBegin {
  CRect paint;  // client coordinates
  bool erase = false;
  bool frame = false;
};

// Takes the invalid area for painting. What the window paints now covers its children there, so
// they are due again after it: also a child that was painted since the area became invalid (one
// brought to the top and redrawn at once, before its parent's turn came).
PaintBegin TakeInvalid(HWND h) {
  PaintBegin b;
  auto w = Find(h);
  if (!w) return b;
  std::vector<HWND> kids;
  {
    std::lock_guard lk(TreeMutex());
    b.paint = w->invalid;
    b.erase = w->erase;
    b.frame = w->ncDirty;
    ++w->validations;
    // Reset before the window draws, not after, so that an invalidation made by its own paint
    // handler counts as new instead of being wiped out.
    w->invalid.SetRectEmpty();
    w->erase = false;
    w->ncDirty = false;
    if (!b.paint.IsRectEmpty()) kids = w->children;
  }
  {
    auto q = w->queue;
    std::lock_guard lk(q->m);
    std::erase(q->paints, h);
  }
  for (HWND k : kids) InvalidateChildArea(k, b.paint);
  return b;
}

}  // namespace

LRESULT DefNcPaint(HWND h) {
  auto w = Find(h);
  if (!w) return 0;
  CRect c = ClientRectLocal(*w);
  CRect all(0, 0, w->rect.Width(), w->rect.Height());
  // A client area that fills the whole window leaves no frame to draw.
  if (c == all) return 0;
  CDC dc;
  if (!kui::AttachWindowDC(dc, h, true)) return 0;
  DWORD style = w->style, ex = w->exStyle;
  // r shrinks past each layer as it is drawn, so the order of the blocks is the order from the
  // outside in: border, caption, then edges.
  CRect r = all;
  if (style & WS_THICKFRAME || style & WS_DLGFRAME || ex & WS_EX_DLGMODALFRAME) {
    // The frame's width in pixels. For 3, the outer line is drawn first, the loop draws two more,
    // and the last deflate leaves r inset by 3.
    int e = (style & WS_THICKFRAME) ? 4 : 3;
    dc.Draw3dRect(&r, RGB(227, 227, 227), RGB(64, 64, 64));
    for (int i = 1; i < e; ++i) {
      r.DeflateRect(1, 1);
      dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(160, 160, 160));
    }
    r.DeflateRect(1, 1);
  } else if (style & WS_BORDER) {
    dc.Draw3dRect(&r, RGB(100, 100, 100), RGB(100, 100, 100));
    r.DeflateRect(1, 1);
  }
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the full comparison is needed: a
  // plain border would pass a test for non-zero.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    CRect cap(r.left, r.top, r.right, r.top + 20);
    bool active = ::GetActiveWindow() == h;
    dc.FillSolidRect(&cap, active ? RGB(0, 84, 166) : RGB(128, 128, 128));
    CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect tr = cap;
    tr.left += 6;
    std::wstring title;
    {
      std::lock_guard lk(TreeMutex());
      // Copied under the lock because another thread may set the text. Drawing then runs without
      // holding the tree.
      title = w->text;
    }
    dc.DrawText(CString(title), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The old font goes back before the local one is destroyed at the end of the block.
    dc.SelectObject(old);
    r.top += 20;
  }
  if (ex & WS_EX_CLIENTEDGE) {
    // Dark on the top and left, light on the bottom and right makes the edge look sunken.
    dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(255, 255, 255));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, RGB(105, 105, 105), RGB(227, 227, 227));
    r.DeflateRect(1, 1);
  }
  if (ex & WS_EX_STATICEDGE) {
    dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(255, 255, 255));
    r.DeflateRect(1, 1);
  }
  dc.DetachSurface();
  MarkSurfaceChanged(TopLevelOf(h));
  return 0;
}

LRESULT DefEraseBackground(HWND h, HDC hdc) {
  auto w = Find(h);
  // Returning 0 without a class background leaves fErase TRUE in BeginPaint, which tells the paint
  // handler that nothing was erased.
  if (!w || !hdc || !w->cls || !w->cls->hasBackground) return 0;
  CRect c;
  ::GetClientRect(h, &c);
  // Fills the whole client rectangle. The clip set by BeginPaint or CPaintDC limits this to the
  // area being painted.
  CDC::FromHandle(hdc)->FillSolidRect(&c, w->cls->background);
  return 1;
}

LRESULT DefPaint(HWND h) {
  PAINTSTRUCT ps;
  // The pair does the work even though nothing is drawn between the calls: BeginPaint takes the
  // window off the paint queue and sends the frame and erase messages, and EndPaint frees the DC.
  BeginPaint(h, &ps);
  EndPaint(h, &ps);
  return 0;
}

}  // namespace kui::detail

using namespace kui::detail;

namespace kui {

bool AttachWindowDC(CDC& dc, HWND h, bool wholeWindow) {
  auto w = Find(h);
  HWND top = TopLevelOf(h);
  auto tw = Find(top);
  if (!w || !tw || !tw->surface) {
    // Callers such as GetDC ignore the result and draw anyway, so the DC gets a one-pixel surface
    // of its own and an empty clip.
    dc.AttachToSurface(std::make_shared<kgdi::Surface>(1, 1), CPoint(), CRect());
    return false;
  }
  CPoint org;
  CRect clip;
  {
    std::lock_guard lk(TreeMutex());
    bool visible = IsVisibleChain(h);
    if (wholeWindow) {
      org = SurfaceOffsetOfWindow(h);
      clip = CRect(org.x, org.y, org.x + w->rect.Width(), org.y + w->rect.Height());
      if (w->IsChild()) {
        // A child's frame may not spill over its parent's frame or beyond what is visible of the
        // parent, so it is cut to the parent's visible client area. Both rectangles are in surface
        // coordinates by then.
        CRect pv = VisibleClientRect(w->parent);
        CPoint po = SurfaceOffsetOfClient(w->parent);
        pv.OffsetRect(po.x, po.y);
        CRect r;
        r.IntersectRect(clip, pv);
        clip = r;
      }
    } else {
      org = SurfaceOffsetOfClient(h);
      clip = VisibleClientRect(h);
      clip.OffsetRect(org.x, org.y);
    }
    // A hidden window still gets the real surface and origin, but with an empty clip, so the
    // result is false.
    if (!visible) clip.SetRectEmpty();
  }
  dc.AttachToSurface(tw->surface, org, clip);
  return !clip.IsRectEmpty();
}

void SurfaceChangedBy(HWND h) {
  HWND top = TopLevelOf(h);
  if (top) MarkSurfaceChanged(top);
}

std::shared_ptr<kgdi::Surface> GetWindowSurface(HWND top) {
  auto w = Find(top);
  std::lock_guard lk(TreeMutex());  // the presenter asks on its own thread
  if (!w || w->IsChild()) return nullptr;
  // The returned shared pointer keeps the surface alive for the caller even if the window goes
  // away meanwhile.
  return w->surface;
}

}  // namespace kui

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  auto* dc = new CDC;
  // Taken first, because the messages sent below may invalidate again. The frame is painted
  // through its own DC, as the client DC is clipped to the client area.
  PaintBegin b = TakeInvalid(h);
  if (b.frame) CallWndProc(h, WM_NCPAINT, 1, 0);
  kui::AttachWindowDC(*dc, h, false);
  // Clip to the area being painted (nothing when only the frame was due).
  dc->IntersectClipRect(&b.paint);
  ps->hdc = dc->GetSafeHdc();
  ps->rcPaint = b.paint;
  ps->fErase = TRUE;
  // fErase becomes FALSE only when WM_ERASEBKGND was sent and answered with non-zero.
  if (b.erase && dc->GetSafeHdc()) ps->fErase = CallWndProc(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), 0) ? FALSE : TRUE;
  if (!ps->hdc) {
    // A DC that draws nothing still needs a handle the caller can pass around.
    ps->hdc = reinterpret_cast<HDC>(dc);
  }
  return ps->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) {
    // The handle is the address of the CDC that BeginPaint allocated. Each BeginPaint needs
    // exactly one EndPaint: without it the DC leaks, and a second one would delete it twice.
    CDC* dc = reinterpret_cast<CDC*>(ps->hdc);
    dc->DetachSurface();
    delete dc;
  }
  kui::SurfaceChangedBy(h);
  return TRUE;
}

HDC GetDC(HWND h) {
  // The caller owns this DC and must hand it to ReleaseDC, which also tells the presenter about
  // the drawing.
  auto* dc = new CDC;
  kui::AttachWindowDC(*dc, h, false);
  return reinterpret_cast<HDC>(dc);
}

HDC GetWindowDC(HWND h) {
  auto* dc = new CDC;
  kui::AttachWindowDC(*dc, h, true);
  return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND h, HDC hdc) {
  if (!hdc) return 0;
  CDC* dc = reinterpret_cast<CDC*>(hdc);
  dc->DetachSurface();
  delete dc;
  kui::SurfaceChangedBy(h);
  return 1;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  // The same steps as BeginPaint, but the DC is this object. m_ps must not be passed to EndPaint,
  // which would delete it.
  PaintBegin b = TakeInvalid(m_hWnd);
  if (b.frame) CallWndProc(m_hWnd, WM_NCPAINT, 1, 0);
  kui::AttachWindowDC(*this, m_hWnd, false);
  IntersectClipRect(&b.paint);
  m_ps.hdc = m_hDC;
  m_ps.rcPaint = b.paint;
  m_ps.fErase = TRUE;
  if (b.erase && m_hDC) m_ps.fErase = CallWndProc(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0) ? FALSE : TRUE;
}

CPaintDC::~CPaintDC() {
  DetachSurface();
  kui::SurfaceChangedBy(m_hWnd);
}

// Does not take the invalid area, so drawing through this DC leaves a pending WM_PAINT in place.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { kui::AttachWindowDC(*this, m_hWnd, false); }
CClientDC::~CClientDC() {
  DetachSurface();
  kui::SurfaceChangedBy(m_hWnd);
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { kui::AttachWindowDC(*this, m_hWnd, true); }
CWindowDC::~CWindowDC() {
  DetachSurface();
  kui::SurfaceChangedBy(m_hWnd);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, dc ? reinterpret_cast<HDC>(dc) : nullptr); }

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!Find(h)) return FALSE;
  InvalidateInternal(h, r, erase != FALSE, true);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* r) {
  auto w = Find(h);
  if (!w) return FALSE;
  bool cleared = false;
  {
    std::lock_guard lk(TreeMutex());
    CRect u;
    // The union equals *r only if *r covers the whole invalid area. With (10,10)-(20,20) invalid,
    // (0,0)-(50,50) clears it, while (0,0)-(15,15) changes nothing, as no partial area is
    // subtracted. The result is TRUE either way.
    if (!r || (u.UnionRect(w->invalid, *r) && u == *r)) {
      ++w->validations;
      w->invalid.SetRectEmpty();
      w->erase = false;
      cleared = true;
    }
  }
  if (cleared) {
    auto q = w->queue;
    std::lock_guard lk(q->m);
    std::erase(q->paints, h);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lk(TreeMutex());
  if (r) *r = w->invalid;
  return w->invalid.IsRectEmpty() ? FALSE : TRUE;
}

namespace {
void PaintNow(HWND h) {
  auto w = Find(h);
  if (!w) return;
  bool due;
  {
    std::lock_guard lk(TreeMutex());
    // Hidden windows keep their invalid area and are not painted now.
    due = (!w->invalid.IsRectEmpty() || w->ncDirty) && IsVisibleChain(h);
  }
  if (due) {
    MSG m;
    m.hwnd = h;
    m.message = WM_PAINT;
    ::DispatchMessage(&m);
  }
  std::vector<HWND> kids;
  {
    std::lock_guard lk(TreeMutex());
    // Looked up again because the paint handler may have destroyed the window or changed its
    // children. Children follow their parent, whose painting covers them.
    if (auto w2 = Find(h)) kids = w2->children;
  }
  for (HWND k : kids) PaintNow(k);
}
}  // namespace

BOOL UpdateWindow(HWND h) {
  auto w = Find(h);
  if (!w) return FALSE;
  // Painting runs the window procedure directly, so it is done only on the thread whose queue the
  // window belongs to.
  if (w->queue != CurrentQueue()) return FALSE;
  PaintNow(h);
  return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* r, void*, UINT flags) {
  auto w = Find(h);
  if (!w) return FALSE;
  // Set before InvalidateInternal, which then queues the window even for an empty area. Updating
  // comes last so that it paints what this call made due.
  if (flags & RDW_FRAME) w->ncDirty = true;
  if (flags & RDW_INVALIDATE) InvalidateInternal(h, r, (flags & RDW_ERASE) != 0, !(flags & RDW_NOCHILDREN));
  if (flags & RDW_VALIDATE) ValidateRect(h, r);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(h);
  return TRUE;
}
