// The window table and tree: classes, geometry, calling window procedures, the tree's queries
// and the host's view of the windows. Creation and destruction are in lifetime.cpp, where a
// window stands and whether it shows in placement.cpp.
#include <algorithm>
#include <cwctype>
#include <shared_mutex>

#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

namespace kui::detail {
void RegisterBuiltinClasses();  // controls.cpp, dialog.cpp
}

namespace kui {
namespace detail {

// ---- the window table -------------------------------------------------------------------------
// Never destroyed: windows may still be looked up while the process ends.
std::recursive_mutex& TreeMu() {
  static auto* m = new std::recursive_mutex;
  return *m;
}
std::unordered_map<std::uintptr_t, WndPtr>& Wnds() {
  static auto* m = new std::unordered_map<std::uintptr_t, WndPtr>;
  return *m;
}
// Later entries lie above earlier ones, so painting order runs forwards and a search for the
// topmost window runs backwards.
std::vector<HWND>& Tops() {  // bottom to top
  static auto* v = new std::vector<HWND>;
  return *v;
}

// ---- input state (under TreeMu()) ---------------------------------------------------------------
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
CPoint g_cursor;
BYTE g_keys[256] = {};       // as of the messages taken from the queues
BYTE g_asyncKeys[256] = {};  // as of the input given
LastClick g_lastClick;
MoveMode g_move;

// Guarded by PresenterMu, unlike the input state above and the screen size below.
Presenter* g_presenter = nullptr;
CSize g_screen(1280, 768);

std::recursive_mutex& TreeMutex() { return TreeMu(); }

// Held (shared) for every call into the presenter and (exclusive) while it is replaced, so that
// once SetPresenter returns no call into the old one is running or can start: the presenter may
// be deleted then, also while a worker thread still draws into a window.
std::shared_mutex& PresenterMu() {
  static auto* m = new std::shared_mutex;
  return *m;
}

// The shared lock is held while the presenter runs. The function called must therefore not call
// SetPresenter, which would wait for this very lock.
void TellPresenter(void (Presenter::*note)(HWND), HWND top) {
  std::shared_lock lk(PresenterMu());
  if (g_presenter) (g_presenter->*note)(top);
}

// The one way from a handle to its window: null, unknown and dead handles all give null. A dead
// window can still be in the table, so callers should use this and not search the table
// themselves.
WndPtr Find(HWND h) {
  if (!h) return nullptr;
  std::lock_guard lk(TreeMu());
  auto it = Wnds().find(reinterpret_cast<std::uintptr_t>(h));
  if (it == Wnds().end() || it->second->dead) return nullptr;
  return it->second;
}

// ---- classes ----------------------------------------------------------------------------------
namespace {
std::mutex& ClassMu() {
  static auto* m = new std::mutex;
  return *m;
}
// Each entry is allocated by itself, so a pointer handed out by FindClass stays valid when the
// vector grows.
std::vector<std::unique_ptr<ClassInfo>>& Classes() {
  static auto* v = new std::vector<std::unique_ptr<ClassInfo>>;
  return *v;
}
// Ignores case, one character at a time. The second name must not be null, as its length is taken
// first.
bool SameName(const std::wstring& a, const wchar_t* b) {
  std::size_t n = std::wcslen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}
}  // namespace

// A second registration under the same name overwrites the entry in place. Pointers from FindClass
// remain valid and then refer to the new contents.
void RegisterClass(ClassInfo info) {
  std::lock_guard lk(ClassMu());
  for (auto& c : Classes())
    if (SameName(c->name, info.name.c_str())) {
      *c = std::move(info);
      return;
    }
  Classes().push_back(std::make_unique<ClassInfo>(std::move(info)));
}

const ClassInfo* FindClass(const wchar_t* name) {
  static std::once_flag once;
  // The classes are registered on the first lookup, before ClassMu is taken below. RegisterClass
  // locks that mutex itself and it is not recursive, so the order cannot be swapped.
  std::call_once(once, [] {
    ClassInfo plain;
    plain.name = L"";
    RegisterClass(std::move(plain));
    RegisterBuiltinClasses();
  });
  std::lock_guard lk(ClassMu());
  // A null name finds the class with the empty name, registered first above; it has no factory, so
  // its windows get the default behaviour.
  if (!name) name = L"";
  for (auto& c : Classes())
    if (SameName(c->name, name)) return c.get();
  return nullptr;
}

// ---- geometry ---------------------------------------------------------------------------------
namespace {
}  // namespace

int CaptionHeight() { return 20; }

namespace {
// Widths of the non-client edges for a style.
CRect Insets(DWORD style, DWORD exStyle) {
  int e = 0;
  if (style & WS_THICKFRAME)
    e = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    e = 3;
  else if (style & WS_BORDER)
    e = 1;
  if (exStyle & WS_EX_CLIENTEDGE) e += 2;
  if (exStyle & WS_EX_STATICEDGE) e += 1;
  // WS_CAPTION is two bits, one of them WS_BORDER, so both must be set for a caption. Testing for
  // either would give bordered windows one.
  int top = e + (((style & WS_CAPTION) == WS_CAPTION) ? CaptionHeight() : 0);
  return CRect(e, top, e, e);
}
}  // namespace

CRect NonClientInsets(DWORD style, DWORD exStyle) { return Insets(style, exStyle); }

// The result counts from the window's own top left corner. A captioned window of 200 by 100 gives
// (3, 23) to (197, 97). A window smaller than its edges gets an empty client area, not a negative
// one.
CRect ClientRectLocal(const Wnd& w) {
  CRect in = Insets(w.style, w.exStyle);
  CRect r(in.left, in.top, w.rect.Width() - in.right, w.rect.Height() - in.bottom);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A child's rect counts from its parent's client area, so the walk adds the parent's edges at
// every level. With a captioned top-level window at (100, 50) and a child at (10, 10), the child
// is at (113, 83). An unknown handle gives (0, 0).
CPoint WindowOriginScreen(HWND h) {
  std::lock_guard lk(TreeMu());
  CPoint p;
  auto w = Find(h);
  while (w) {
    p.Offset(w->rect.left, w->rect.top);
    if (!w->IsChild()) break;
    auto parent = Find(w->parent);
    if (!parent) break;
    CRect c = ClientRectLocal(*parent);
    p.Offset(c.left, c.top);
    w = parent;
  }
  return p;
}

CPoint ClientOriginScreen(HWND h) {
  std::lock_guard lk(TreeMu());
  auto w = Find(h);
  if (!w) return CPoint();
  CPoint p = WindowOriginScreen(h);
  CRect c = ClientRectLocal(*w);
  p.Offset(c.left, c.top);
  return p;
}

// Stops at the last window it can reach, so a child whose parent is gone counts as its own top.
HWND TopLevelOf(HWND h) {
  std::lock_guard lk(TreeMu());
  auto w = Find(h);
  while (w && w->IsChild()) {
    auto p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->h : nullptr;
}

// Every window up to the top-level one must have WS_VISIBLE. A missing link counts as hidden, and
// a minimised window is not treated as hidden here.
bool IsVisibleChain(HWND h) {
  std::lock_guard lk(TreeMu());
  auto w = Find(h);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->IsChild()) return true;
    w = Find(w->parent);
  }
  return false;
}

// Follows owners, not parents, so a window owned by a minimised one counts as minimised too.
bool IsIconicChain(HWND top) {
  std::lock_guard lk(TreeMu());
  for (auto w = Find(top); w && !w->IsChild(); w = Find(w->owner))
    if (w->iconic) return true;
  return false;
}

// Works in screen coordinates and converts back at the end. If a child starts 50 pixels before its
// parent's right edge, a client width of 100 is cut to 50. Siblings lying on top are not
// considered.
CRect VisibleClientRect(HWND h) {
  std::lock_guard lk(TreeMu());
  auto w = Find(h);
  if (!w) return CRect();
  CPoint org = ClientOriginScreen(h);
  CRect c = ClientRectLocal(*w);
  CRect vis(org.x, org.y, org.x + c.Width(), org.y + c.Height());
  // Clip by every ancestor's client area.
  auto cur = w;
  while (cur->IsChild()) {
    auto p = Find(cur->parent);
    if (!p) break;
    CPoint po = ClientOriginScreen(p->h);
    CRect pc = ClientRectLocal(*p);
    CRect pr(po.x, po.y, po.x + pc.Width(), po.y + pc.Height());
    CRect r;
    r.IntersectRect(vis, pr);
    vis = r;
    cur = p;
  }
  vis.OffsetRect(-org.x, -org.y);
  return vis;
}

// ---- calling window procedures ----------------------------------------------------------------
namespace {
// Pushes the message for the time of one call and pops it on every way out, exceptions included,
// so nested messages leave the stack as they found it.
struct StackGuard {
  explicit StackGuard(const CurrentMsg& m) { t_state.stack.push_back(m); }
  ~StackGuard() { t_state.stack.pop_back(); }
};
}  // namespace

BOOL DestroyImpl(HWND h);

LRESULT CallWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Find gives up the tree lock before returning, so this function does not hold it while the
  // window's code runs.
  WndPtr w = Find(h);
  if (!w) return 0;
  // The two internal requests are answered before the stack entry and before any bound object, so
  // no WindowProc gets to see them.
  if (msg == kDestroyRequest) return DestroyImpl(h);
  if (msg == kTitleRequest) return RunTitleRequest(h, wp, lp);
  StackGuard g({h, msg, wp, lp});
  // A bound object comes first and the class behaviour is skipped here; an override that wants it
  // has to pass the message on.
  if (w->obj) return w->obj->WindowProc(msg, wp, lp);
  return CallClassProc(h, msg, wp, lp);
}

// Goes past the bound object straight to the class behaviour. A class without one falls to
// DefProc.
LRESULT CallClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WndPtr w = Find(h);
  if (!w) return 0;
  if (w->proc) return w->proc->Proc(h, msg, wp, lp);
  return DefProc(h, msg, wp, lp);
}

}  // namespace detail

// ---- host side --------------------------------------------------------------------------------
void SetPresenter(Presenter* p) {
  // Waits until every call holding the shared lock has finished.
  std::unique_lock lk(detail::PresenterMu());
  detail::g_presenter = p;
}
// The lock covers the reading of the pointer, not its later use, so a caller must know by other
// means that the presenter stays.
Presenter* GetPresenter() {
  std::shared_lock lk(detail::PresenterMu());
  return detail::g_presenter;
}
void SetScreenSize(int cx, int cy) {
  std::lock_guard lk(detail::TreeMu());
  detail::g_screen = CSize(cx, cy);
}
CSize GetScreenSize() {
  std::lock_guard lk(detail::TreeMu());
  return detail::g_screen;
}

// Reads the stored text without sending WM_GETTEXT, so no window procedure runs on behalf of the
// host.
CString WindowTitle(HWND h) {
  auto w = detail::Find(h);
  if (!w) return CString();
  std::lock_guard lk(detail::TreeMu());
  return CString(w->text);
}

// Returns a copy, bottom to top. Windows may be destroyed or reordered afterwards, so each handle
// has to be looked up again when used.
std::vector<HWND> TopLevelWindows() {
  std::lock_guard lk(detail::TreeMu());
  return detail::Tops();
}

}  // namespace kui

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

BOOL GetWindowRect(HWND h, RECT* r) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  if (!w || !r) return FALSE;
  *r = ScreenRectOf(h);
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* r) {
  auto w = Find(h);
  if (!w || !r) return FALSE;
  std::lock_guard lk(TreeMutex());
  CRect c = ClientRectLocal(*w);
  *r = CRect(0, 0, c.Width(), c.Height());
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt) {
  if (!Find(h) || !pt) return FALSE;
  CPoint o = ClientOriginScreen(h);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
  if (!Find(h) || !pt) return FALSE;
  CPoint o = ClientOriginScreen(h);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// A null handle stands for the screen. Client origins of (100, 50) and (30, 20) shift each point
// by (70, 30), and the same shift is returned packed.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  CPoint a = from ? ClientOriginScreen(from) : CPoint();
  CPoint b = to ? ClientOriginScreen(to) : CPoint();
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) pts[i].Offset(dx, dy);
  return MAKELONG(dx, dy);
}

HWND GetParent(HWND h) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  if (!w) return nullptr;
  // For a top-level window this is its owner, so a result other than null does not prove that the
  // window is a child.
  return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND newParent) {
  auto w = Find(h);
  if (!w) return nullptr;
  HWND old = GetParent(h);
  // Visibility and screen position are taken before the tree changes, since both depend on the old
  // parent and are needed to repaint the area left behind.
  bool vis = IsVisibleChain(h);
  CRect oldScreen = ScreenRectOf(h);
  {
    std::lock_guard lk(TreeMutex());
    if (w->IsChild()) {
      if (auto p = Find(w->parent)) std::erase(p->children, h);
    } else {
      std::erase(Tops(), h);
    }
    auto np = Find(newParent);
    // WS_CHILD must already be set for the window to go inside the new parent, where it becomes
    // the topmost child. Otherwise it turns into a top-level window owned by the new parent's
    // top-level window, or by none.
    if (np && (w->style & WS_CHILD)) {
      w->parent = newParent;
      np->children.push_back(h);
    } else {
      w->parent = nullptr;
      w->style &= ~WS_CHILD;
      w->owner = np ? TopLevelOf(newParent) : nullptr;
      Tops().push_back(h);
      OnTopLevelResized(*w);
    }
  }
  if (vis) InvalidateScreenArea(h, oldScreen);
  InvalidateInternal(h, nullptr, true, true);
  return old;
}

// For the list [A, B, C] with C on top, GW_HWNDFIRST is C and GW_HWNDLAST is A. From B,
// GW_HWNDNEXT leads down to A and GW_HWNDPREV up to C. The radio button groups in
// ButtonProc::Click depend on this direction.
HWND GetWindow(HWND h, UINT rel) {
  auto w = Find(h);
  if (!w) return nullptr;
  std::lock_guard lk(TreeMutex());
  if (rel == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();  // topmost child first
  if (rel == GW_OWNER) return w->IsChild() ? nullptr : w->owner;
  std::vector<HWND>* list = &Tops();
  if (w->IsChild()) {
    auto p = Find(w->parent);
    if (!p) return nullptr;
    list = &p->children;
  }
  if (list->empty()) return nullptr;
  // The framework's order is top to bottom; ours is bottom to top.
  auto it = std::find(list->begin(), list->end(), h);
  switch (rel) {
    case GW_HWNDFIRST:
      return list->back();
    case GW_HWNDLAST:
      return list->front();
    case GW_HWNDNEXT:
      return it == list->begin() ? nullptr : *(it - 1);
    case GW_HWNDPREV:
      return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND h) {
  if (!h) {
    std::lock_guard lk(TreeMutex());
    return Tops().empty() ? nullptr : Tops().back();
  }
  return GetWindow(h, GW_CHILD);
}

HWND GetAncestorTop(HWND h) { return TopLevelOf(h); }
// There is no desktop window. Null stands for the screen in MapWindowPoints and GetTopWindow as
// well.
HWND GetDesktopWindow() { return nullptr; }

// True at any depth below the parent, but not for the window itself, and owned windows do not
// count.
BOOL IsChild(HWND parent, HWND h) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// Searches direct children from the bottom up, so of two with the same id the lower one is found.
HWND GetDlgItem(HWND dlg, int id) {
  auto w = Find(dlg);
  if (!w) return nullptr;
  std::lock_guard lk(TreeMutex());
  for (HWND c : w->children)
    if (auto cw = Find(c); cw && cw->ctrlId == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  return w && w->IsChild() ? w->ctrlId : 0;
}

LONG_PTR GetWindowLongPtr(HWND h, int index) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // The cast through LONG extends the sign, so a style with its top bit set comes back
      // negative, as in Windows.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID:
      return w->ctrlId;
    case GWLP_USERDATA:
      return w->userData;
  }
  return 0;
}

// Changes the value without repainting or sending a message, so callers invalidate the window
// themselves. Zero is returned for an unknown window or index and also when the old value was
// zero.
LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
  auto w = Find(h);
  if (!w) return 0;
  std::lock_guard lk(TreeMutex());
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      // The visible bit is carried over from the current style whatever the caller passes, so a
      // style computed from an older reading cannot show or hide the window.
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      break;
    case GWL_EXSTYLE:
      old = w->exStyle;
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      old = w->ctrlId;
      w->ctrlId = static_cast<int>(value);
      break;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
  }
  return old;
}

BOOL SetWindowText(HWND h, const wchar_t* text) {
  return SendTo(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowText(HWND h, wchar_t* buf, int max) {
  if (!buf || max <= 0) return 0;
  // The buffer is emptied first, so it holds a valid string even if no window answers.
  buf[0] = 0;
  return static_cast<int>(SendTo(h, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND h) { return static_cast<int>(SendTo(h, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemText(HWND dlg, int id, const wchar_t* text) { return SetWindowText(GetDlgItem(dlg, id), text); }

UINT GetDlgItemText(HWND dlg, int id, wchar_t* buf, int max) {
  return static_cast<UINT>(GetWindowText(GetDlgItem(dlg, id), buf, max));
}

namespace {
// Called with the tree lock held. It goes down one level per round and returns the last window
// reached, which is the one given when no child is hit.
HWND DeepestChildAt(HWND h, CPoint screen) {
  for (;;) {
    auto w = Find(h);
    if (!w) return h;
    CPoint org = ClientOriginScreen(h);
    CRect c = ClientRectLocal(*w);
    CRect cs(org.x, org.y, org.x + c.Width(), org.y + c.Height());
    if (!cs.PtInRect(screen)) return h;
    HWND next = nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      auto cw = Find(*it);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      CRect r = cw->rect;
      r.OffsetRect(org.x, org.y);
      if (r.PtInRect(screen)) {
        // The topmost visible child under the point decides. If it is disabled, the search ends
        // with its parent and does not try the siblings beneath it.
        if (!(cw->style & WS_DISABLED)) next = *it;
        break;
      }
    }
    if (!next) return h;
    h = next;
  }
}
}  // namespace

HWND WindowFromPoint(POINT pt) {
  std::lock_guard lk(TreeMutex());
  for (auto it = Tops().rbegin(); it != Tops().rend(); ++it) {
    auto w = Find(*it);
    // Hidden and minimised windows are passed over, so the point can reach what lies behind them.
    if (!w || !(w->style & WS_VISIBLE) || IsIconicChain(*it)) continue;
    if (w->rect.PtInRect(pt)) return DeepestChildAt(*it, pt);
  }
  return nullptr;
}

// Looks one level down and accepts disabled children, unlike WindowFromPoint. With no child at the
// point it gives the parent itself, or null outside its client area.
HWND ChildWindowFromPoint(HWND parent, POINT clientPt) {
  auto w = Find(parent);
  if (!w) return nullptr;
  std::lock_guard lk(TreeMutex());
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    auto cw = Find(*it);
    if (cw && (cw->style & WS_VISIBLE) && cw->rect.PtInRect(clientPt)) return *it;
  }
  RECT cr;
  GetClientRect(parent, &cr);
  return cr.PtInRect(clientPt) ? parent : nullptr;
}

HWND FindWindow(const wchar_t* className, const wchar_t* title) {
  {
    // The lock lasts for this block alone, so it is released before the search among other
    // programs. Here windows are tried from top to bottom; the title must match exactly, the class
    // name without regard to case, and a null argument is not compared.
    std::lock_guard lk(TreeMutex());
    for (auto it = Tops().rbegin(); it != Tops().rend(); ++it) {
      auto w = Find(*it);
      if (!w) continue;
      if (title && w->text != title) continue;
      if (className && w->cls && !SameName(w->cls->name, className)) continue;
      return *it;
    }
  }
  // A titled window of another program.
  return title ? FindRemoteWindow(className, title) : nullptr;
}
