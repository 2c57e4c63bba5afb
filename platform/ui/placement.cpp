// Where a window stands and whether it shows: position, size and z-order, showing, hiding,
// minimising and restoring, enabling, the layered attributes.
#include <algorithm>

#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

// Changes a window's place, visibility, enabled state and layered attributes, and keeps focus,
// activation and the presenter in step with them. ShowWindow and MoveWindow turn most requests
// into SetWindowPos flags; SetWindowPos edits the rectangle, style bits and z-order under the tree
// lock, then sends messages and repaints after releasing it. Being minimised is a separate flag,
// iconic, so WS_VISIBLE stays set meanwhile. Window lists run from bottom to top, the highest
// window last. The tree lock has to be recursive, because IsOwnedBy takes it again while
// SetWindowPos holds it.
BOOL IsWindowVisible(HWND h) { return IsVisibleChain(h) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND h) {
  auto w = Find(h);
  std::lock_guard lk(TreeMutex());
  // Only the window's own style counts, not a disabled parent; an unknown handle reads as
  // disabled.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  auto w = Find(h);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the wanted state: a disabled window with enable 0 gives true == true. No WM_ENABLE
  // is sent and nothing is repainted.
  if (wasDisabled == !enable) return wasDisabled;
  {
    // Held for the style change alone: SendTo below may wait for another thread, which could need
    // this lock to answer.
    std::lock_guard lk(TreeMutex());
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    // The focus leaves with WM_KILLFOCUS, so that the control that had it stops showing it.
    HWND f = GetFocus();
    // Disabling a container also takes the focus from a control inside it.
    if (f && (f == h || IsChild(h, f))) SetFocus(nullptr);
    if (GetCapture() == h) ReleaseCapture();
  }
  SendTo(h, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(h, nullptr, TRUE);
  return wasDisabled;
}

namespace kui::detail {

// Marks what a window covered (screen coordinates) for repainting by whatever lies under it.
void InvalidateScreenArea(HWND h, const CRect& screen) {
  auto w = Find(h);
  if (!w) return;
  if (w->IsChild()) {
    HWND p = w->parent;
    // The area comes in screen coordinates but the parent is invalidated in client ones: left 130
    // with the client origin at 100 becomes 30.
    CPoint org = ClientOriginScreen(p);
    CRect r = screen;
    r.OffsetRect(-org.x, -org.y);
    InvalidateInternal(p, &r, true, true);
  } else {
    MarkSurfaceChanged(h);
  }
}

CRect ScreenRectOf(HWND h) {
  // One lock spans both reads, so origin and size belong to the same moment. An unknown handle
  // gives an empty rectangle.
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  if (!w) return CRect();
  CPoint o = WindowOriginScreen(h);
  return CRect(o.x, o.y, o.x + w->rect.Width(), o.y + w->rect.Height());
}

}  // namespace kui::detail

namespace {

bool IsOwnedBy(HWND t, HWND top) {
  std::lock_guard lk(TreeMutex());
  // Follows the whole owner chain, so a dialog owned by a dialog of `top` counts too. `top` itself
  // does not, which is why NoteIconicChange compares it separately.
  for (auto w = Find(t); w && !w->IsChild() && w->owner; w = Find(w->owner))
    if (w->owner == top) return true;
  return false;
}

// Tells the presenter that a top-level window and the windows it owns leave or come back to the
// screen.
void NoteIconicChange(HWND top) {
  std::vector<HWND> tops;
  {
    std::lock_guard lk(TreeMutex());
    // A copy, so that the presenter is called without the tree lock held.
    tops = Tops();
  }
  for (HWND t : tops)
    if (t == top || IsOwnedBy(t, top)) TellPresenter(&kui::Presenter::WindowMoved, t);
}

// Minimising keeps a top-level window visible (IsWindowVisible) but takes it and the windows it
// owns off the screen: they take no input, and the next window on the screen becomes active.
void Minimise(HWND h) {
  auto w = Find(h);
  if (!w || w->IsChild()) return;
  {
    std::lock_guard lk(TreeMutex());
    if (w->iconic) return;
    w->iconic = true;
  }
  // A hidden window gets WS_VISIBLE first, without activation, because a minimised window still
  // counts as visible.
  if (!(w->style & WS_VISIBLE)) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  NoteIconicChange(h);
  HWND active = GetActiveWindow();
  if (active && IsIconicChain(active)) {
    HWND next = nullptr;
    {
      std::lock_guard lk(TreeMutex());
      // Searches from the back, where the highest window stands: with {A, B, C} and C minimised, B
      // is chosen if it is visible and enabled.
      for (auto it = Tops().rbegin(); it != Tops().rend() && !next; ++it)
        if (auto t = Find(*it); t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !IsIconicChain(*it)) next = *it;
    }
    if (next) {
      SetActiveWindow(next);
    } else {
      // Nothing is left on the screen: no window is active and none has the keyboard.
      HWND f = GetFocus();
      if (f && IsIconicChain(TopLevelOf(f))) SetFocus(nullptr);
      bool was;
      {
        std::lock_guard lk(TreeMutex());
        // Compared again under the lock, since SetFocus above can run handlers that activate
        // another window.
        was = g_active == active;
        if (was) g_active = nullptr;
      }
      if (was) {
        SendTo(active, WM_ACTIVATE, 0, 0);
        TellPresenter(&kui::Presenter::WindowActivated, nullptr);
      }
    }
  }
}

void Restore(HWND h, bool activate) {
  auto w = Find(h);
  if (!w) return;
  {
    std::lock_guard lk(TreeMutex());
    // A window that is not minimised is left alone, and is not activated either.
    if (!w->iconic) return;
    w->iconic = false;
  }
  NoteIconicChange(h);
  InvalidateInternal(h, nullptr, true, true);
  if (activate) SetActiveWindow(h);
}

bool IsMinimiseCommand(int cmd) {
  return cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
}

}  // namespace

BOOL ShowWindow(HWND h, int cmd) {
  if (IsRemoteWindow(h)) return RemoteWindowRequest(h, ksys::TitleRequest::Show, cmd);
  auto w = Find(h);
  if (!w) return FALSE;
  // For a local window the result is the earlier visibility, not success.
  bool was = (w->style & WS_VISIBLE) != 0;
  if (!w->IsChild()) {
    if (IsMinimiseCommand(cmd)) {
      Minimise(h);
      return was;
    }
    if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->iconic) {
      // Restore clears only the minimised flag, so a hidden window has to be shown here first.
      if (!was) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      Restore(h, true);
      return was;
    }
  }
  bool show = cmd != SW_HIDE;
  if (was == show) {
    // Showing a top-level window that is already visible still activates it, unless the command
    // forbids activation.
    if (show && !w->IsChild() && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) SetActiveWindow(h);
    return was;
  }
  // Sent before the style bit changes, so the handler still finds the old visibility.
  SendTo(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || !show) flags |= SWP_NOACTIVATE;
  SetWindowPos(h, nullptr, 0, 0, 0, 0, flags);
  return was;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  // Without repaint the invalidation is skipped, but WM_SIZE and WM_MOVE are still sent.
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(h);
  if (!w) return FALSE;
  // Taken before the change, because the area being left must be repainted by what lies beneath.
  CRect oldScreen = ScreenRectOf(h);
  bool wasVisible = IsVisibleChain(h);
  CRect oldRect = w->rect;
  // These record real differences, not requested ones; the messages and repainting after the lock
  // depend on them, so a call that changes nothing sends nothing.
  bool moved = false, sized = false, zChanged = false, shown = false, hidden = false;
  {
    std::lock_guard lk(TreeMutex());
    CRect r = w->rect;
    if (!(flags & SWP_NOMOVE)) r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
      // Measured from the corner already moved above. A negative size becomes 0.
      r.right = r.left + std::max(cx, 0);
      r.bottom = r.top + std::max(cy, 0);
    }
    moved = r.left != oldRect.left || r.top != oldRect.top;
    sized = r.Width() != oldRect.Width() || r.Height() != oldRect.Height();
    w->rect = r;
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      shown = true;
    }
    if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      hidden = true;
    }
    if (!(flags & SWP_NOZORDER)) {
      std::vector<HWND>* list = &Tops();
      if (w->IsChild()) {
        auto p = Find(w->parent);
        if (p) list = &p->children;
      }
      if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      // Kept for comparison: raising a window that is already highest leaves zChanged false.
      std::vector<HWND> before = *list;
      std::erase(*list, h);
      if (after == HWND_BOTTOM) {
        list->insert(list->begin(), h);
      } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list->push_back(h);
      } else {
        // With {A, B, C}, h = A and after = C, the list becomes {B, A, C}.
        auto it = std::find(list->begin(), list->end(), after);
        list->insert(it, h);  // just under `after`; at the top when not a sibling
      }
      if (!w->IsChild()) {
        // The windows a window owns stay above it (its popups and dialogs, a drop-down list).
        std::vector<HWND> owned;
        // Gathered in list order, so owned windows keep their order among themselves: {D, H, X}
        // with D owned by H becomes {H, D, X}.
        for (HWND t : *list)
          if (IsOwnedBy(t, h)) owned.push_back(t);
        if (!owned.empty()) {
          std::erase_if(*list, [&](HWND t) { return std::find(owned.begin(), owned.end(), t) != owned.end(); });
          list->insert(std::find(list->begin(), list->end(), h) + 1, owned.begin(), owned.end());
        }
        // Topmost windows stay above the others.
        std::stable_partition(list->begin(), list->end(), [](HWND t) {
          auto tw = Find(t);
          return !(tw && (tw->exStyle & WS_EX_TOPMOST));
        });
      }
      zChanged = before != *list;
    }
  }
  if (!w->IsChild() && sized) OnTopLevelResized(*w);
  bool nowVisible = IsVisibleChain(h);
  if (!(flags & SWP_NOREDRAW)) {
    // A moved window needs both repaints: the old place by whatever was under it, the new place by
    // the window itself.
    if (wasVisible && (hidden || moved || sized || zChanged)) InvalidateScreenArea(h, oldScreen);
    if (nowVisible && (shown || moved || sized || zChanged)) InvalidateInternal(h, nullptr, true, true);
  }
  if (sized) {
    RECT cr;
    GetClientRect(h, &cr);
    // Carries the client size; a client rectangle starts at 0, 0, so right and bottom are width
    // and height.
    SendTo(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
  }
  if (moved) SendTo(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!w->IsChild()) {
    if (shown) TellPresenter(&kui::Presenter::WindowShown, h);
    if (hidden) TellPresenter(&kui::Presenter::WindowHidden, h);
    if (moved || sized || zChanged) TellPresenter(&kui::Presenter::WindowMoved, h);
    // Comes after WindowShown, so the presenter knows of the window before it becomes active.
    if (shown && !(flags & SWP_NOACTIVATE)) SetActiveWindow(h);
    if (hidden) {
      bool wasActive;
      {
        std::lock_guard lk(TreeMutex());
        wasActive = g_active == h;
        if (wasActive) g_active = nullptr;
      }
      // Activation passes to a visible owner; without one no window is active. A window being
      // destroyed passes nothing on.
      if (wasActive && !w->destroying) {
        HWND next = w->owner && IsWindowVisible(w->owner) ? w->owner : nullptr;
        if (next) SetActiveWindow(next);
      }
    }
  } else if (hidden) {
    HWND f = GetFocus();
    if (f && (f == h || IsChild(h, f))) SetFocus(nullptr);
  }
  return TRUE;
}

BOOL IsIconic(HWND h) {
  auto w = Find(h);
  std::lock_guard lk(TreeMutex());
  return w && w->iconic ? TRUE : FALSE;
}

BOOL SetLayeredWindowAttributes(HWND h, COLORREF key, BYTE alpha, DWORD flags) {
  auto w = Find(h);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  {
    std::lock_guard lk(TreeMutex());
    w->colorKey = key;
    // Without LWA_ALPHA the window is opaque: an alpha of 128 is stored as 255.
    w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->layeredFlags = flags;
  }
  if (!w->IsChild())
    TellPresenter(&kui::Presenter::WindowMoved, h);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND h, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto w = Find(h);
  std::lock_guard lk(TreeMutex());  // the presenter asks on its own thread
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = w->colorKey;
  if (alpha) *alpha = w->alpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}
