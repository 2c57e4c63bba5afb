// Creating and destroying windows: the creation messages, the destruction of a window's
// children and owned windows, and what goes with a destroyed window.
#include <algorithm>

#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

namespace kui::detail {

namespace {
// Builds windows and takes them down again, keeping the window table, the tree, the queues and the
// bound C++ objects in step. Creation enters the window in the table and in its parent's or the
// top-level list before the first message goes out, so handlers can already look it up.
// Destruction takes owned windows first, then the children, and drops the table entry only after
// WM_NCDESTROY. The table and tree change under the tree lock, while messages are sent outside it.
// A window is destroyed by the thread whose queue it belongs to; other threads send that thread a
// request.
std::uintptr_t g_nextHandle = 0x10000;
thread_local CWnd* t_creating = nullptr;
}  // namespace

void SetCreatingObject(CWnd* obj) { t_creating = obj; }

HWND CreateWindowImpl(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                      int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param) {
  CWnd* obj = t_creating;
  // Taken and cleared before anything can fail or send a message, so a window created from inside
  // a handler is not bound to the same object.
  t_creating = nullptr;
  const ClassInfo* cls = FindClass(className);
  if (!cls) return nullptr;
  if ((style & WS_CHILD) && !Find(parent)) return nullptr;
  if (parent && !Find(parent)) return nullptr;
  auto w = std::make_shared<Wnd>();
  w->queue = CurrentQueue();
  w->cls = cls;
  // The window stays hidden while the creation messages run, and ShowWindow reveals it at the end.
  // Handlers still see the caller's full style in cs.style.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  if (style & WS_CHILD) {
    w->parent = parent;
    w->ctrlId = static_cast<int>(idOrMenu);
  } else {
    // A child given as the owner is replaced by its top-level window.
    w->owner = parent ? TopLevelOf(parent) : nullptr;
  }
  constexpr int kDefault = static_cast<int>(0x80000000u);
  if (x == kDefault) x = 0;
  if (y == kDefault) y = 0;
  if (cx == kDefault) cx = 300;
  if (cy == kDefault) cy = 200;
  // A negative size becomes an empty rectangle: x = 10 with cx = -5 gives left = right = 10.
  w->rect = CRect(x, y, x + std::max(cx, 0), y + std::max(cy, 0));
  w->text = windowName ? windowName : L"";
  {
    std::lock_guard lk(TreeMu());
    g_nextHandle += 4;
    w->h = reinterpret_cast<HWND>(g_nextHandle);
    Wnds()[g_nextHandle] = w;
    if (w->IsChild()) {
      Find(parent)->children.push_back(w->h);
    } else {
      Tops().push_back(w->h);
    }
  }
  if (cls->make) w->proc = cls->make();
  if (!w->IsChild()) OnTopLevelResized(*w);
  HWND h = w->h;
  // Bound before WM_NCCREATE, so that the object receives even the first message.
  if (obj) {
    w->obj = obj;
    obj->m_hWnd = h;
  }
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hMenu = idOrMenu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // Zero here, or -1 from WM_CREATE, refuses the window. It is already registered by now, so it
  // goes through the full destruction, which also clears the object's handle.
  if (!CallWndProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    ::DestroyWindow(h);
    return nullptr;
  }
  if (CallWndProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(h);
    return nullptr;
  }
  // A handler may have destroyed the window meanwhile. The shared pointer keeps the record
  // readable, but the handle is no longer valid.
  if (!Find(h)) return nullptr;
  RECT cr;
  ::GetClientRect(h, &cr);
  CallWndProc(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
  CallWndProc(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!Find(h)) return nullptr;
  if (style & WS_VISIBLE) ::ShowWindow(h, SW_SHOW);
  if (!w->IsChild()) PublishWindowTitle(h);
  return h;
}

namespace {

void ForgetWindowState(HWND h) {
  // Capture, focus, activation and the caption drag go with the window.
  HWND lostCapture = nullptr;
  {
    std::lock_guard lk(TreeMu());
    if (g_capture == h) {
      lostCapture = h;
      g_capture = nullptr;
    }
    if (g_focus == h) g_focus = nullptr;
    if (g_move.h == h) g_move.h = nullptr;
    if (g_lastClick.h == h) g_lastClick = LastClick{};
  }
  (void)lostCapture;
  auto w = Find(h);
  if (!w) return;
  auto q = w->queue;
  std::lock_guard lk(q->m);
  std::erase_if(q->timers, [&](const Timer& t) { return t.h == h; });
  std::erase(q->paints, h);
}

// WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent. The caller sets the
// destroying flag beforehand, which keeps a second destruction out.
void DestroyTree(HWND h) {
  CallWndProc(h, WM_DESTROY, 0, 0);
  // Copied after WM_DESTROY, whose handler may change the children, and because each recursion
  // removes its child from the real list.
  std::vector<HWND> kids;
  if (auto w = Find(h)) kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (auto c = Find(*it); c && !c->destroying) {
      c->destroying = true;
      DestroyTree(*it);
    }
  ForgetWindowState(h);
  CallWndProc(h, WM_NCDESTROY, 0, 0);
  WndPtr w;
  {
    std::lock_guard lk(TreeMu());
    auto it = Wnds().find(reinterpret_cast<std::uintptr_t>(h));
    if (it == Wnds().end()) return;
    w = it->second;
    w->dead = true;
    Wnds().erase(it);
    if (w->IsChild()) {
      if (auto p = Find(w->parent)) std::erase(p->children, h);
    } else {
      std::erase(Tops(), h);
    }
    if (w->temp) w->temp->m_hWnd = nullptr;
  }
  CWnd* obj = w->obj;
  w->obj = nullptr;
  // Both links are cut before PostNcDestroy and the object is not touched afterwards, so it may
  // delete itself there.
  if (obj) {
    obj->m_hWnd = nullptr;
    obj->PostNcDestroy();
  }
  if (!w->IsChild()) WithdrawWindowTitle(h);
  if (!w->IsChild()) TellPresenter(&kui::Presenter::WindowDestroyed, h);
}

}  // namespace

BOOL DestroyImpl(HWND h) {
  auto w = Find(h);
  if (!w || w->destroying) return FALSE;
  if (w->queue != CurrentQueue()) return FALSE;
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    // Collected first, since each destruction alters the top-level list.
    std::lock_guard lk(TreeMu());
    for (HWND t : Tops())
      if (auto o = Find(t); o && o->owner == h) owned.push_back(t);
  }
  for (HWND o : owned) DestroyImpl(o);
  w->destroying = true;
  bool wasActive;
  {
    std::lock_guard lk(TreeMu());
    wasActive = g_active == h;
  }
  if (w->style & WS_VISIBLE) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  DestroyTree(h);
  if (wasActive) {
    HWND next = nullptr;
    {
      std::lock_guard lk(TreeMu());
      if (g_active == h) g_active = nullptr;
      next = w->owner;
      // Activation passes to the owner if it is visible, else to the last visible and enabled
      // window in the top-level list.
      if (!Find(next) || !IsVisibleChain(next)) {
        next = nullptr;
        for (auto it = Tops().rbegin(); it != Tops().rend(); ++it)
          if (auto t = Find(*it); t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
            next = *it;
            break;
          }
      }
    }
    // Outside the tree lock: the activation sends WM_ACTIVATE, and the window's procedure may send
    // to another thread, which needs the lock to answer.
    if (next) ::SetActiveWindow(next);
  }
  return TRUE;
}

}  // namespace kui::detail

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

HWND CreateWindowEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU idOrMenu, HINSTANCE, LPVOID param) {
  return CreateWindowImpl(exStyle, className, windowName, style, x, y, cx, cy, parent, idOrMenu, param);
}

BOOL DestroyWindow(HWND h) {
  auto w = Find(h);
  if (!w) return FALSE;
  if (w->queue != CurrentQueue()) {
    // Only the owning thread destroys a window; ask it.
    return static_cast<BOOL>(SendTo(h, kDestroyRequest, 0, 0));
  }
  return DestroyImpl(h);
}

BOOL IsWindow(HWND h) {
  if (IsRemoteWindow(h)) return RemoteWindowAlive(h);
  return Find(h) ? TRUE : FALSE;
}
