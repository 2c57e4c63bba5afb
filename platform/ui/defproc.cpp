// The default window procedure: what a window does with a message its own procedure leaves.
#include <algorithm>

#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

namespace kui::detail {

// The drag starts from where the pointer is now (the point in the message may be anything: the
// programs post their client point). The window itself moves: a child (a dialog made as a child
// of a program's view) inside its parent, not the top-level window that holds it.
void StartCaptionDrag(HWND h) {
  std::lock_guard lk(TreeMu());
  CPoint screenPt = g_cursor;
  if (!(g_keys[VK_LBUTTON] & 0x80)) return;  // the button is already up: nothing to drag
  auto w = Find(h);
  if (!w) return;
  g_move.h = h;
  g_move.start = screenPt;
  g_move.startRect = w->rect;
}

LRESULT DefPaint(HWND h);
LRESULT DefNcPaint(HWND h);
LRESULT DefEraseBackground(HWND h, HDC dc);

LRESULT DefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = Find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      ::DestroyWindow(h);
      return 0;
    case WM_PAINT:
      return DefPaint(h);
    case WM_NCPAINT:
      return DefNcPaint(h);
    case WM_ERASEBKGND:
      return DefEraseBackground(h, reinterpret_cast<HDC>(wp));
    case WM_SETTEXT: {
      {
        std::lock_guard lk(TreeMu());
        w->text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
      }
      if (!w->IsChild()) {
        if ((w->style & WS_CAPTION) == WS_CAPTION) ::RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        TellPresenter(&kui::Presenter::TitleChanged, h);
        PublishWindowTitle(h);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      std::lock_guard lk(TreeMu());
      auto* buf = reinterpret_cast<wchar_t*>(lp);
      std::size_t n = std::min<std::size_t>(w->text.size(), wp - 1);
      std::copy_n(w->text.data(), n, buf);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lk(TreeMu());
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_NCHITTEST: {
      CPoint pt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      CPoint wo = WindowOriginScreen(h);
      CRect wr(wo.x, wo.y, wo.x + w->rect.Width(), wo.y + w->rect.Height());
      if (!wr.PtInRect(pt)) return HTNOWHERE;
      CRect c = ClientRectLocal(*w);
      c.OffsetRect(wo.x, wo.y);
      if (c.PtInRect(pt)) return HTCLIENT;
      if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < c.top && pt.y >= c.top - CaptionHeight()) return HTCAPTION;
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
      if (wp == HTCAPTION) StartCaptionDrag(h);
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<void*>(wp);
      if (LOWORD(static_cast<std::uintptr_t>(lp))) ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_SETREDRAW:
      w->redraw = wp != 0;
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wp) != 0) {
        HWND f = ::GetFocus();
        if (!f || TopLevelOf(f) != h) ::SetFocus(h);
      }
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // What a child does not use goes to its parent: the wheel over a list's scroll bar or over
      // a label inside a panel scrolls the panel's list.
      if (w->IsChild()) return SendTo(w->parent, msg, wp, lp);
      return 0;
    case WM_RBUTTONUP: {
      // The right button's release asks for the window's context menu, at the screen point.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ::ClientToScreen(h, &pt);
      return SendTo(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(pt.x, pt.y));
    }
    case WM_SYSKEYDOWN:
      // Alt+F4 asks the top-level window to close, as the window manager's close does.
      if (wp == 0x73) ::PostMessage(TopLevelOf(h), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // A window disabled under a modal dialog takes no close request; a program that closes in
      // its own way (questions first) handles SC_CLOSE itself.
      if ((wp & 0xFFF0) == SC_CLOSE && !w->IsChild() && ::IsWindowEnabled(h)) ::SendMessage(h, WM_CLOSE, 0, 0);
      if ((wp & 0xFFF0) == SC_MINIMIZE && !w->IsChild()) ::ShowWindow(h, SW_MINIMIZE);
      if ((wp & 0xFFF0) == SC_RESTORE && !w->IsChild()) ::ShowWindow(h, SW_RESTORE);
      return 0;
  }
  return 0;
}

}  // namespace kui::detail
