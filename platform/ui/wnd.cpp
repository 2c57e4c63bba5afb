// CWnd: binding objects to windows, message-map dispatch, reflection, and the member forms of
// the flat functions.
#include "platform/ui/wnd.h"

#include <cwchar>

#include "platform/gdi/gdi.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/uihost.h"

namespace kui::detail {
// CreateEx sets this right before ::CreateWindowEx and puts it back to null right after, so the
// object is on offer for that one call.
void SetCreatingObject(CWnd* obj);
}

using namespace kui::detail;

namespace kui {
// Walks the message stack from the newest entry back, strips WM_REFLECT_BASE, and stops at the
// first message from 0x0132 to 0x0138, so messages nested inside the colour message do not hide
// it. Subtracting 0x0132 gives the CTLCOLOR_ value: 0x0133 gives 1, CTLCOLOR_EDIT, and 0x0138
// gives 6, CTLCOLOR_STATIC. With no such message on the stack the answer is CTLCOLOR_STATIC.
UINT CtlColorKind() {
  auto& st = MsgStack();
  for (auto it = st.rbegin(); it != st.rend(); ++it) {
    UINT m = it->msg >= WM_REFLECT_BASE ? it->msg - WM_REFLECT_BASE : it->msg;
    if (m >= 0x0132 && m <= 0x0138) return m - 0x0132;
  }
  return CTLCOLOR_STATIC;
}
}  // namespace kui

namespace {
// Not owned. While set it wins over the application's m_pMainWnd, and ~CWnd clears it when the
// object it points to is destroyed.
CWnd* g_mainWnd = nullptr;
}

// Null when neither the explicit pointer nor an application object supplies a window, so callers
// have to test it, as AfxMessageBox does.
CWnd* AfxGetMainWnd() {
  if (g_mainWnd) return g_mainWnd;
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}
// Passing null does not leave the program without a main window: AfxGetMainWnd then falls back to
// the application's m_pMainWnd.
void AfxSetMainWnd(CWnd* wnd) { g_mainWnd = wnd; }

CWnd::CWnd() = default;

// Destroys the window along with the object, but only when the window is bound to this very
// object. A wrapper made by FromHandle also has m_hWnd set, yet w->obj never points to it, so
// deleting the wrapper leaves the window alone. Derived parts are already gone at this point, so
// virtual calls made on the object during ::DestroyWindow land in CWnd's own versions; a derived
// class that needs its overrides at that time must destroy the window earlier.
CWnd::~CWnd() {
  if (g_mainWnd == this) g_mainWnd = nullptr;
  if (m_hWnd) {
    auto w = Find(m_hWnd);
    if (w && w->obj == this) {
      // The object goes first: the window must not call into it any more.
      if (w->queue == CurrentQueue()) {
        ::DestroyWindow(m_hWnd);
      }
      // The window is looked up again because ::DestroyWindow may have removed it. If it still
      // exists, for example because it belongs to another queue and was not destroyed here, the
      // link to this object is cut so that it does not dangle.
      if (auto w2 = Find(m_hWnd); w2 && w2->obj == this) w2->obj = nullptr;
    }
    m_hWnd = nullptr;
  }
}

// Unlike FromHandle this makes no wrapper, so null means either an unknown handle or a window
// without an object of its own. Message reflection uses it for that reason: a bare control has no
// handlers to ask.
CWnd* CWnd::FromHandlePermanent(HWND h) {
  auto w = Find(h);
  return w ? w->obj : nullptr;
}

// Prefers the bound object and otherwise creates one wrapper per window, kept in w->temp and
// returned again on later calls. The window owns the wrapper: callers must not delete it or keep
// the pointer after the window is gone. The mutex covers the test and the creation, so two threads
// cannot both make one.
CWnd* CWnd::FromHandle(HWND h) {
  auto w = Find(h);
  if (!w) return nullptr;
  if (w->obj) return w->obj;
  std::lock_guard lk(TreeMutex());
  if (!w->temp) {
    w->temp = std::make_unique<CWnd>();
    w->temp->m_hWnd = h;
  }
  return w->temp.get();
}

// Binds both directions, window to object and object to window. It refuses an unknown handle, a
// window that already has an object, and an object that already has a window, so a binding is
// never silently replaced. A temporary wrapper does not count as an object here.
BOOL CWnd::Attach(HWND h) {
  auto w = Find(h);
  if (!w || w->obj || m_hWnd) return FALSE;
  w->obj = this;
  m_hWnd = h;
  return TRUE;
}

// Breaks the binding without destroying the window. As m_hWnd becomes null, the destructor will
// leave the window alone afterwards. Returns null when nothing was bound.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (auto w = Find(h); w && w->obj == this) w->obj = nullptr;
  m_hWnd = nullptr;
  return h;
}

// WS_CHILD is added whatever the caller passes, so a top-level window has to be made through
// CreateEx.
BOOL CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void*) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

// Turns edges into position and size and the parent object into its handle, then lets the other
// overload do the work. A rectangle from (10, 20) to (110, 70) becomes x 10, y 20, cx 100, cy 50.
BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.Width(), rect.Height(),
                  parent ? parent->m_hWnd : nullptr, static_cast<HMENU>(id), param);
}

// Both other creation functions end here. The arguments travel in a CREATESTRUCT so that
// PreCreateWindow can change any of them, and the window is then made from the struct, not from
// the parameters. An object that already has a window is refused.
BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // PostNcDestroy runs although no window ever existed, so an object that deletes itself there
    // is cleaned up on this path too. Nothing may touch the object between this call and the
    // return.
    PostNcDestroy();
    return FALSE;
  }
  // m_hWnd is not assigned from the returned handle, so the binding has to be made while
  // ::CreateWindowEx runs. This lets messages sent during creation, such as WM_CREATE, reach the
  // object.
  SetCreatingObject(this);
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                            cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
  // Cleared on success and on failure, so that a window created later without an object does not
  // pick up this one.
  SetCreatingObject(nullptr);
  if (!h) {
    m_hWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Leaves m_hWnd alone itself. FALSE on an object without a window makes a second call harmless.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

// The hook runs after Attach so that an override of PreSubclassWindow can already use m_hWnd. If
// Attach refuses, the hook is not called.
BOOL CWnd::SubclassWindow(HWND h) {
  if (!Attach(h)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// An override may edit the struct before the window is made; returning FALSE calls the creation
// off.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
// FALSE means the message was not consumed and should be translated and dispatched as usual.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// The message map gets the first chance. Only when OnWndMsg reports the message as unhandled does
// the class behaviour run, so a handler that wants both must call the default itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

// Goes to the window class's procedure and not through the message map, which is why handlers can
// call it without ending up in themselves again.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallClassProc(m_hWnd, message, wParam, lParam);
}

// Replays the message now being handled with its original parameters, so values a handler changed
// in its arguments have no effect here. The entry is copied out of the stack because the class
// procedure may cause nested messages that push onto it. Outside message handling the stack is
// empty and the result is 0.
LRESULT CWnd::Default() {
  auto& st = MsgStack();
  if (st.empty()) return 0;
  CurrentMsg m = st.back();
  return DefWindowProc(m.msg, m.wp, m.lp);
}

// The end of each map chain: a null base stops the walk in FindEntry, and the single null-fn entry
// makes this table empty.
const kui::MsgMap* CWnd::GetThisMessageMap() {
  static const kui::MsgMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
  static const kui::MsgMap map = {nullptr, &entries[0]};
  return &map;
}
const kui::MsgMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Searches from the most derived class towards CWnd, so a derived entry hides a base entry with
// the same key. WM_COMMAND and WM_NOTIFY must match the code and the inclusive id range: with ids
// 100 to 110, id 105 matches and 111 does not. Their reflected forms match on the code alone,
// since a control handles its own notification. Other messages match on the number. Only the first
// match is returned; if its function declines, no further entry is tried.
const kui::MsgMapEntry* CWnd::FindEntry(UINT message, UINT code, UINT id) const {
  bool byCode = message == WM_COMMAND || message == WM_NOTIFY;
  bool byCodeOnly = message == WM_REFLECT_BASE + WM_COMMAND || message == WM_REFLECT_BASE + WM_NOTIFY;
  for (const kui::MsgMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const kui::MsgMapEntry* e = map->entries; e->fn; ++e) {
      if (e->message != message) continue;
      if (byCode && (e->code != code || id < e->id || id > e->lastId)) continue;
      if (byCodeOnly && e->code != code) continue;
      return e;
    }
  }
  return nullptr;
}

// Routes one message. Notifications and colour queries are first offered to the object of the
// child control concerned, then to this window's own map. FALSE tells WindowProc to run the
// default. pResult may be null and is written only when the message was handled. The child != this
// tests keep a window from reflecting a message to itself.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  // OnCommand has no result parameter, so a handled command always answers 1.
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && nm->hwndFrom) {
      CWnd* child = FromHandlePermanent(nm->hwndFrom);
      if (child && child != this && child->OnChildNotify(message, wParam, lParam, &r)) {
        if (pResult) *pResult = r;
        return TRUE;
      }
    }
    if (OnNotify(wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    return FALSE;
  }
  // The inherited OnChildNotify declines WM_DRAWITEM, so a control must override it to draw
  // itself. When it declines, the message goes on to the ordinary map lookup at the end.
  if (message == WM_DRAWITEM && lParam) {
    // An owner-drawn control draws itself when its object wants to.
    CWnd* child = FromHandlePermanent(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem);
    if (child && child != this && child->OnChildNotify(message, wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
  }
  if (message >= 0x0132 && message <= 0x0138) {  // WM_CTLCOLOR*
    CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (child && child != this && child->OnChildNotify(message, wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    // All seven colour messages share one map entry, so the number is replaced before the lookup.
    // The change is local: WindowProc still has the real message for the default procedure.
    message = kui::kCtlColorAny;
  }
  // Arrives here on the control's own object, sent by ReflectChildNotify. FALSE, either from a
  // missing entry or from an _EX handler, gives the parent its turn.
  if (message == WM_REFLECT_BASE + WM_COMMAND) {
    const kui::MsgMapEntry* e = FindEntry(message, HIWORD(wParam), 0);
    if (e && e->fn(this, wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_REFLECT_BASE + WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    const kui::MsgMapEntry* e = nm ? FindEntry(message, nm->code, 0) : nullptr;
    if (e && e->fn(this, wParam, lParam, &r)) {
      if (pResult) *pResult = r;
      return TRUE;
    }
    return FALSE;
  }
  const kui::MsgMapEntry* e = FindEntry(message, 0, 0);
  if (e && e->fn(this, wParam, lParam, &r)) {
    if (pResult) *pResult = r;
    return TRUE;
  }
  return FALSE;
}

// The id is in the low half of wParam and the code in the high half: 0x03000065 is code 0x0300
// from control 0x65, or 101. A null lParam means that no control sent the command, as with a menu,
// so there is nobody to reflect it to.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT code = HIWORD(wParam), id = LOWORD(wParam);
  HWND ctl = reinterpret_cast<HWND>(lParam);
  if (ctl) {
    CWnd* child = FromHandlePermanent(ctl);
    if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  const kui::MsgMapEntry* e = FindEntry(WM_COMMAND, code, id);
  LRESULT r = 0;
  return e && e->fn(this, wParam, lParam, &r);
}

// The id for the lookup comes from the NMHDR, not from wParam, and handlers receive 0 as wParam.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (!nm) return FALSE;
  const kui::MsgMapEntry* e = FindEntry(WM_NOTIFY, nm->code, static_cast<UINT>(nm->idFrom));
  LRESULT r = 0;
  if (e && e->fn(this, 0, lParam, &r)) {
    if (pResult) *pResult = r;
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control's object. Colour messages are looked up directly, commands and notifications
// go back through OnWndMsg with WM_REFLECT_BASE added, and everything else is declined.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT reflected = message;
  if (message >= 0x0132 && message <= 0x0138) {
    reflected = WM_REFLECT_BASE + kui::kCtlColorAny;
    // The reflected handler learns the kind from the message being handled.
    MsgStack().push_back({m_hWnd, message, wParam, lParam});
    LRESULT r = 0;
    const kui::MsgMapEntry* e = FindEntry(reflected, 0, 0);
    bool done = e && e->fn(this, wParam, lParam, &r);
    // Popped before the result is handed out, so the stack again ends with the parent's message
    // whether or not the control answered.
    MsgStack().pop_back();
    if (done && pResult) *pResult = r;
    return done;
  }
  if (message == WM_COMMAND || message == WM_NOTIFY) return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
  return FALSE;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, msg, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, msg, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(::GetDlgItem(m_hWnd, id), msg, wParam, lParam);
}
// Sends to each child before that child's own children. The list is copied under the lock and the
// sending is done without it, since a handler may create or destroy windows and FromHandle may
// need the same mutex.
void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep) const {
  std::vector<HWND> kids;
  if (auto w = Find(m_hWnd)) {
    std::lock_guard lk(TreeMutex());
    kids = w->children;
  }
  for (HWND k : kids) {
    ::SendMessage(k, msg, wParam, lParam);
    // A child destroyed by its handler is no longer found by FromHandle, and its branch is
    // skipped.
    if (deep)
      if (CWnd* c = FromHandle(k)) c->SendMessageToDescendants(msg, wParam, lParam, TRUE);
  }
}

void CWnd::SetWindowText(const wchar_t* text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(wchar_t* buf, int max) const { return ::GetWindowText(m_hWnd, buf, max); }
// The extra element is room for the terminator: for "Save" the length is 4, the buffer 5, and the
// string is cut back to the 4 characters copied. Sizing by the count copied also covers text that
// became shorter between the two calls.
void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLength(m_hWnd);
  std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
  int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
  buf.resize(static_cast<std::size_t>(got));
  text = CString(std::move(buf));
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemText(m_hWnd, id, text); }
int CWnd::GetDlgItemText(int id, CString& text) const {
  CWnd* c = GetDlgItem(id);
  // Emptied before the null test, so a missing control yields an empty string and not the caller's
  // old text.
  text.Empty();
  if (!c) return 0;
  c->GetWindowText(text);
  return text.GetLength();
}
int CWnd::GetDlgItemText(int id, wchar_t* buf, int max) const {
  return static_cast<int>(::GetDlgItemText(m_hWnd, id, buf, max));
}
// The whole trimmed text has to be a decimal number: " 12 " gives 12, while "12px" and an empty
// field give 0. As 0 is also a valid value, translated is what tells them apart. With isSigned
// FALSE a negative number is refused; with TRUE, "-5" comes back as 4294967291, which is -5 again
// when cast to int.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString t;
  GetDlgItemText(id, t);
  t.Trim();
  if (translated) *translated = FALSE;
  if (t.IsEmpty()) return 0;
  wchar_t* end = nullptr;
  long long v = std::wcstoll(t.GetString(), &end, 10);
  if (!end || *end) return 0;
  if (!isSigned && v < 0) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}
// The same bits print differently by isSigned: 4294967295 is written as "-1" when signed and in
// full otherwise.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  std::wstring s = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
  SetDlgItemText(id, s.c_str());
}
void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check, 0); }
UINT CWnd::IsDlgButtonChecked(int id) const { return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK, 0, 0)); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const {
  if (out) *out = ::GetDlgItem(m_hWnd, id);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWL_ID, id)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// A child window has a parent and no separate owner, so the parent is returned for it.
CWnd* CWnd::GetOwner() const {
  auto w = Find(m_hWnd);
  if (!w) return nullptr;
  return FromHandle(w->IsChild() ? w->parent : w->owner);
}
CWnd* CWnd::SetParent(CWnd* newParent) { return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(TopLevelOf(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT rel) const { return FromHandle(::GetWindow(m_hWnd, rel)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
void CWnd::MoveWindow(const RECT* r, BOOL repaint) {
  if (r) ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
// A null insertAfter means the top of the order, not unchanged; pass SWP_NOZORDER to leave the
// order as it is.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

// A child is centred in its parent's client area, in the client coordinates that ::SetWindowPos
// expects for it. Other windows are centred in screen coordinates over alternateOwner or the
// owner, and over the whole screen when that window is missing or hidden.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  auto w = Find(m_hWnd);
  if (!w) return;
  CRect area;
  if (w->IsChild()) {
    ::GetClientRect(w->parent, &area);
  } else {
    HWND center = alternateOwner ? alternateOwner->m_hWnd : w->owner;
    if (center && ::IsWindowVisible(center)) {
      ::GetWindowRect(center, &area);
    } else {
      CSize s = kui::GetScreenSize();
      area = CRect(0, 0, s.cx, s.cy);
    }
  }
  CRect r;
  ::GetWindowRect(m_hWnd, &r);
  int x = area.left + (area.Width() - r.Width()) / 2;
  int y = area.top + (area.Height() - r.Height()) / 2;
  if (!w->IsChild()) {
    // Keep the window on the screen.
    CSize s = kui::GetScreenSize();
    // With a screen 1920 wide and a window 400 wide over an owner at 1800 that is 300 wide, x
    // starts as 1750 and is pulled back to 1520. The outer max wins for a window larger than the
    // screen, so its top left corner stays visible.
    x = std::max(0, std::min<int>(x, s.cx - r.Width()));
    y = std::max(0, std::min<int>(y, s.cy - r.Height()));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
void CWnd::GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::ScreenToClient(POINT* pt) const { ::ScreenToClient(m_hWnd, pt); }
// Only the position changes: with the client origin at (100, 50), a left edge of 120 becomes 20.
void CWnd::ScreenToClient(RECT* r) const {
  CPoint o = ClientOriginScreen(m_hWnd);
  r->OffsetRect(-o.x, -o.y);
}
void CWnd::ClientToScreen(POINT* pt) const { ::ClientToScreen(m_hWnd, pt); }
void CWnd::ClientToScreen(RECT* r) const {
  CPoint o = ClientOriginScreen(m_hWnd);
  r->OffsetRect(o.x, o.y);
}
// The rectangle is mapped as its two corners. A null target means screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, RECT* r) const {
  POINT pts[2] = {r->TopLeft(), r->BottomRight()};
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, pts, 2);
  *r = CRect(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
}
void CWnd::MapWindowPoints(CWnd* to, POINT* pts, UINT count) const {
  ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, pts, count);
}
CWnd* CWnd::WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
CWnd* CWnd::ChildWindowFromPoint(POINT pt) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, pt)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
// Removes and adds bits of a style word (GWL_STYLE or GWL_EXSTYLE), then applies swpFlags when
// given; FALSE when the word stays as it was.
static BOOL ModifyStyleWord(HWND h, int index, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD s = static_cast<DWORD>(::GetWindowLongPtr(h, index));
  // Removal comes first, so a bit named in both masks ends up set. For example 5 with remove 1 and
  // add 2 gives 6.
  DWORD n = (s & ~remove) | add;
  // swpFlags are not applied either in this case.
  if (n == s) return FALSE;
  ::SetWindowLongPtr(h, index, static_cast<LONG_PTR>(n));
  // Position, size, order and activation are always held, so the zeros passed are ignored and only
  // the caller's flags, such as SWP_FRAMECHANGED, take effect.
  if (swpFlags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleWord(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* r, BOOL erase) { ::InvalidateRect(m_hWnd, r, erase); }
void CWnd::ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(const RECT* r, void* region, UINT flags) { return ::RedrawWindow(m_hWnd, r, region, flags); }
void CWnd::SetRedraw(BOOL redraw) { SendMessage(WM_SETREDRAW, redraw, 0); }
BOOL CWnd::GetUpdateRect(RECT* r, BOOL erase) { return ::GetUpdateRect(m_hWnd, r, erase); }

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
  auto h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  return h ? CFont::FromHandle(h) : nullptr;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption, type);
}

// Default handlers: the window's default procedure for the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
// Default takes the message from the stack, so the default procedure sees the real colour message
// and not kCtlColorAny.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// Classes are shared by style and background: style 8 without a brush is "Afx:8:-", and style 3
// with colour 255 is "Afx:3:255". Asking again with equal values returns the same pointer. Cursor
// and icon play no part.
const wchar_t* AfxRegisterWndClass(UINT classStyle, HCURSOR, HBRUSH background, HICON) {
  static std::mutex mu;
  // Never freed, so the names returned stay valid even during program exit. Each string has its
  // own allocation, so growing the vector does not move the characters callers point to.
  static auto* names = new std::vector<std::unique_ptr<std::wstring>>;
  bool hasBk = false;
  COLORREF bk = 0;
  if (background) {
    CBrush b;
    if (b.Attach(background)) {
      if (auto d = b.Brush(); d && !d->hollow) {
        hasBk = true;
        bk = d->color;
      }
      // The brush belongs to the caller; it is released from the temporary CBrush before that goes
      // out of scope.
      b.Detach();
    }
  }
  std::wstring name = L"Afx:" + std::to_wstring(classStyle) + L":" + (hasBk ? std::to_wstring(bk) : L"-");
  // Held across the search, the registration and the insertion, so two threads asking for the same
  // class cannot both register it.
  std::lock_guard lk(mu);
  for (auto& n : *names)
    if (*n == name) return n->c_str();
  kui::detail::ClassInfo info;
  info.name = name;
  info.style = classStyle;
  info.hasBackground = hasBk;
  info.background = bk;
  kui::detail::RegisterClass(std::move(info));
  names->push_back(std::make_unique<std::wstring>(name));
  return names->back()->c_str();
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main ? main->m_hWnd : nullptr, text, nullptr, type);
}
