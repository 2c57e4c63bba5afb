// Windows, per-thread queues, sent and posted messages, timers, the message loop, focus, capture
// and the routing of input.
#include <algorithm>
#include <cwctype>

#include "platform/sys/clock.h"
#include "platform/sys/sync.h"
#include "platform/ui/internal.h"
#include "platform/ui/titles_ui.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"

namespace kui::detail {
void RegisterBuiltinClasses();  // controls.cpp, dialog.cpp
}

namespace kui {
namespace detail {
namespace {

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
std::vector<HWND>& Tops() {  // bottom to top
  static auto* v = new std::vector<HWND>;
  return *v;
}
std::uintptr_t g_nextHandle = 0x10000;

// ---- input state (under TreeMu()) ---------------------------------------------------------------
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
CPoint g_cursor;
BYTE g_keys[256] = {};       // as of the messages taken from the queues
BYTE g_asyncKeys[256] = {};  // as of the input given
struct LastClick {
  HWND h = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  CPoint pt;
} g_lastClick;
struct MoveMode {
  HWND h = nullptr;
  CPoint start;
  CRect startRect;
} g_move;

Presenter* g_presenter = nullptr;
CSize g_screen(1280, 768);

// ---- queues -----------------------------------------------------------------------------------
std::mutex& QueuesMu() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::weak_ptr<Queue>>& Queues() {
  static auto* v = new std::vector<std::weak_ptr<Queue>>;
  return *v;
}

void OnClockMoved(void*) {
  std::lock_guard lk(QueuesMu());
  for (auto& wq : Queues()) {
    if (auto q = wq.lock()) {
      std::lock_guard ql(q->m);
      q->Wake();
    }
  }
}

void KillQueue(const std::shared_ptr<Queue>& q);

thread_local bool t_ended = false;  // the thread's state is going (trivially destructible, always safe to read)

struct ThreadState {
  std::shared_ptr<Queue> q;
  std::vector<CurrentMsg> stack;
  ModalHook modalHook;
  bool inSend = false;
  ~ThreadState() {
    t_ended = true;
    if (q) KillQueue(q);
  }
};
thread_local ThreadState t_state;

std::int64_t Now() { return ksys::GetClock().NowMs(); }

void CompleteSend(const std::shared_ptr<SendRec>& rec, LRESULT r) {
  auto from = rec->from;
  if (!from) return;
  std::lock_guard lk(from->m);
  rec->result = r;
  rec->done = true;
  from->Wake();
}

void KillQueue(const std::shared_ptr<Queue>& q) {
  std::deque<std::shared_ptr<SendRec>> sends;
  {
    std::lock_guard lk(q->m);
    q->alive = false;
    sends.swap(q->sends);
    q->posted.clear();
    q->timers.clear();
    q->paints.clear();
  }
  for (auto& s : sends) CompleteSend(s, 0);
  // Windows of an ended thread go with it, without messages (their objects may be gone).
  std::vector<HWND> tops;
  {
    std::lock_guard lk(TreeMu());
    for (auto it = Wnds().begin(); it != Wnds().end();) {
      Wnd& w = *it->second;
      if (w.queue == q) {
        w.dead = true;
        if (w.temp) w.temp->m_hWnd = nullptr;
        if (!w.IsChild()) tops.push_back(w.h);
        if (g_capture == w.h) g_capture = nullptr;
        if (g_focus == w.h) g_focus = nullptr;
        if (g_active == w.h) g_active = nullptr;
        if (g_move.h == w.h) g_move.h = nullptr;
        it = Wnds().erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(Tops(), [&](HWND h) { return std::find(tops.begin(), tops.end(), h) != tops.end(); });
    for (auto& [id, w] : Wnds()) {
      std::erase_if(w->children, [&](HWND c) { return !Wnds().count(reinterpret_cast<std::uintptr_t>(c)); });
    }
  }
  for (HWND t : tops) WithdrawWindowTitle(t);
  if (g_presenter)
    for (HWND t : tops) g_presenter->WindowDestroyed(t);
  std::lock_guard lk(QueuesMu());
  std::erase_if(Queues(), [&](const std::weak_ptr<Queue>& w) {
    auto s = w.lock();
    return !s || s == q;
  });
}

}  // namespace

std::recursive_mutex& TreeMutex() { return TreeMu(); }

WndPtr Find(HWND h) {
  if (!h) return nullptr;
  std::lock_guard lk(TreeMu());
  auto it = Wnds().find(reinterpret_cast<std::uintptr_t>(h));
  if (it == Wnds().end() || it->second->dead) return nullptr;
  return it->second;
}

std::vector<CurrentMsg>& MsgStack() { return t_state.stack; }

std::shared_ptr<Queue> CurrentQueue() {
  if (!t_state.q) {
    auto q = std::make_shared<Queue>();
    q->threadId = ::GetCurrentThreadId();
    t_state.q = q;
    static std::once_flag once;
    std::call_once(once, [] { ksys::AddClockListener(&OnClockMoved, nullptr); });
    {
      std::lock_guard lk(QueuesMu());
      Queues().push_back(q);
    }
    // A thread blocked in a wait of the system layer (an event, a join) still answers sends.
    auto prev = ksys::SetWaitHook({});
    ksys::SetWaitHook([prev] {
      HandlePendingSends();
      if (prev) prev();
    });
  }
  return t_state.q;
}

std::shared_ptr<Queue> QueueOf(HWND h) {
  auto w = Find(h);
  return w ? w->queue : nullptr;
}

// ---- classes ----------------------------------------------------------------------------------
namespace {
std::mutex& ClassMu() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::unique_ptr<ClassInfo>>& Classes() {
  static auto* v = new std::vector<std::unique_ptr<ClassInfo>>;
  return *v;
}
bool SameName(const std::wstring& a, const wchar_t* b) {
  std::size_t n = std::wcslen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}
}  // namespace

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
  std::call_once(once, [] {
    ClassInfo plain;
    plain.name = L"";
    RegisterClass(std::move(plain));
    RegisterBuiltinClasses();
  });
  std::lock_guard lk(ClassMu());
  if (!name) name = L"";
  for (auto& c : Classes())
    if (SameName(c->name, name)) return c.get();
  return nullptr;
}

// ---- geometry ---------------------------------------------------------------------------------
namespace {
int CaptionHeight() { return 20; }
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
  int top = e + (((style & WS_CAPTION) == WS_CAPTION) ? CaptionHeight() : 0);
  return CRect(e, top, e, e);
}
}  // namespace

CRect NonClientInsets(DWORD style, DWORD exStyle) { return Insets(style, exStyle); }

CRect ClientRectLocal(const Wnd& w) {
  CRect in = Insets(w.style, w.exStyle);
  CRect r(in.left, in.top, w.rect.Width() - in.right, w.rect.Height() - in.bottom);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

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

bool IsIconicChain(HWND top) {
  std::lock_guard lk(TreeMu());
  for (auto w = Find(top); w && !w->IsChild(); w = Find(w->owner))
    if (w->iconic) return true;
  return false;
}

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
struct StackGuard {
  explicit StackGuard(const CurrentMsg& m) { t_state.stack.push_back(m); }
  ~StackGuard() { t_state.stack.pop_back(); }
};
}  // namespace

BOOL DestroyImpl(HWND h);

LRESULT CallWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WndPtr w = Find(h);
  if (!w) return 0;
  if (msg == kDestroyRequest) return DestroyImpl(h);
  if (msg == kTitleRequest) return RunTitleRequest(h, wp, lp);
  StackGuard g({h, msg, wp, lp});
  if (w->obj) return w->obj->WindowProc(msg, wp, lp);
  return CallClassProc(h, msg, wp, lp);
}

LRESULT CallClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WndPtr w = Find(h);
  if (!w) return 0;
  if (w->proc) return w->proc->Proc(h, msg, wp, lp);
  return DefProc(h, msg, wp, lp);
}

// ---- sent messages ----------------------------------------------------------------------------
int HandlePendingSends() {
  if (t_ended) return 0;
  auto q = t_state.q;
  if (!q) return 0;
  int n = 0;
  for (;;) {
    std::shared_ptr<SendRec> rec;
    {
      std::lock_guard lk(q->m);
      if (q->sends.empty()) break;
      rec = q->sends.front();
      q->sends.pop_front();
    }
    LRESULT r = 0;
    if (Find(rec->h)) {
      bool was = t_state.inSend;
      t_state.inSend = true;
      try {
        r = CallWndProc(rec->h, rec->msg, rec->wp, rec->lp);
      } catch (...) {
        t_state.inSend = was;
        CompleteSend(rec, 0);
        throw;
      }
      t_state.inSend = was;
    }
    CompleteSend(rec, r);
    ++n;
  }
  return n;
}

LRESULT SendTo(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = Find(h);
  if (!w) return 0;
  auto me = CurrentQueue();
  auto target = w->queue;
  if (target == me) return CallWndProc(h, msg, wp, lp);
  auto rec = std::make_shared<SendRec>();
  rec->h = h;
  rec->msg = msg;
  rec->wp = wp;
  rec->lp = lp;
  rec->from = me;
  DWORD targetThread;
  {
    std::lock_guard lk(target->m);
    if (!target->alive) return 0;
    target->sends.push_back(rec);
    target->Wake();
    targetThread = static_cast<DWORD>(target->threadId);
  }
  ksys::WakeWaiter(targetThread);
  std::unique_lock lk(me->m);
  while (!rec->done) {
    if (!me->sends.empty()) {
      lk.unlock();
      HandlePendingSends();
      lk.lock();
      continue;
    }
    me->cv.wait(lk);
  }
  return rec->result;
}

// ---- input cooking ----------------------------------------------------------------------------
namespace {

UINT MkFlags() {
  UINT f = 0;
  if (g_keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return VK_MBUTTON;
  }
  return 0;
}
bool IsDown(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

void SetKey(BYTE* keys, int vk, bool down) {
  if (down) {
    if (!(keys[vk] & 0x80)) keys[vk] ^= 1;
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= static_cast<BYTE>(~0x80);
  }
}

void SetKeyWithSides(BYTE* keys, int vk, bool down) {
  SetKey(keys, vk, down);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKey(keys, VK_SHIFT, down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKey(keys, VK_CONTROL, down);
}

// Turns raw input into the message the window gets; false when it goes nowhere.
bool Cook(QMsg& qm, MSG* out) {
  MSG m = qm.m;
  if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    {
      std::lock_guard lk(TreeMu());
      int vk = static_cast<int>(m.wParam & 0xFF);
      if (down && (g_keys[vk] & 0x80)) m.lParam |= 0x40000000;  // repeat
      SetKeyWithSides(g_keys, vk, down);
    }
    if (!Find(m.hwnd)) return false;
    *out = m;
    return true;
  }
  // Mouse.
  HWND h = m.hwnd;
  CPoint pt = m.pt;
  int button = ButtonOf(m.message);
  bool viaCapture = false;
  bool moving = false;
  HWND moveWnd = nullptr;
  CRect moveTo;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = pt;
    if (button) SetKey(g_keys, button, IsDown(m.message));
    // Dragging a window by its caption.
    if (g_move.h && g_move.h == h) {
      moving = true;
      if (m.message == WM_MOUSEMOVE) {
        moveTo = g_move.startRect;
        moveTo.OffsetRect(pt.x - g_move.start.x, pt.y - g_move.start.y);
        moveWnd = g_move.h;
      } else if (m.message == WM_LBUTTONUP) {
        g_move.h = nullptr;
      }
    }
    viaCapture = g_capture == h;
  }
  if (moving) {
    if (moveWnd) ::SetWindowPos(moveWnd, nullptr, moveTo.left, moveTo.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return false;
  }
  if (!Find(h)) return false;
  if (m.message == WM_MOUSEWHEEL) {
    out->hwnd = h;
    out->message = WM_MOUSEWHEEL;
    out->wParam = MAKEWPARAM(MkFlags(), static_cast<int>(m.wParam));
    out->lParam = MAKELPARAM(pt.x, pt.y);
    out->time = m.time;
    out->pt = pt;
    return true;
  }
  LRESULT hit = HTCLIENT;
  if (!viaCapture) {
    for (;;) {
      hit = SendTo(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      if (hit != HTTRANSPARENT) break;
      // A window transparent to the mouse hands the point to the one under it, its parent.
      HWND parent = ::GetParent(h);
      auto pw = Find(h);
      if (!pw || !pw->IsChild() || !parent) return false;
      h = parent;
    }
  }
  if (hit == HTNOWHERE || hit == HTERROR) return false;
  if (!Find(h)) return false;
  UINT msg = m.message;
  if (IsDown(msg)) {
    // A press activates the window's top-level window.
    HWND top = TopLevelOf(h);
    bool activate;
    {
      std::lock_guard lk(TreeMu());
      activate = top && g_active != top;
    }
    if (activate) ::SetActiveWindow(top);
    if (!Find(h)) return false;
    // The second press on the same spot within the double-click time.
    auto w = Find(h);
    bool dbl = false;
    {
      std::lock_guard lk(TreeMu());
      int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      if (w->cls && (w->cls->style & CS_DBLCLKS) && g_lastClick.h == h && g_lastClick.msg == msg &&
          m.time - g_lastClick.time <= GetDoubleClickTime() && std::abs(pt.x - g_lastClick.pt.x) <= cx &&
          std::abs(pt.y - g_lastClick.pt.y) <= cy) {
        dbl = true;
        g_lastClick = LastClick{};
      } else {
        g_lastClick = LastClick{h, msg, m.time, pt};
      }
    }
    if (dbl) msg += 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
  }
  out->hwnd = h;
  out->time = m.time;
  out->pt = pt;
  if (hit == HTCLIENT) {
    CPoint org = ClientOriginScreen(h);
    out->message = msg;
    out->wParam = MkFlags();
    out->lParam = MAKELPARAM(pt.x - org.x, pt.y - org.y);
  } else {
    out->message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    out->wParam = static_cast<WPARAM>(hit);
    out->lParam = MAKELPARAM(pt.x, pt.y);
  }
  return true;
}

void PostRaw(HWND h, UINT msg, WPARAM wp, CPoint pt, LPARAM lp = 0) {
  auto w = Find(h);
  if (!w) return;
  auto q = w->queue;
  std::lock_guard lk(q->m);
  if (!q->alive) return;
  QMsg qm;
  qm.raw = true;
  qm.m.hwnd = h;
  qm.m.message = msg;
  qm.m.wParam = wp;
  qm.m.lParam = lp;
  qm.m.time = static_cast<DWORD>(Now());
  qm.m.pt = pt;
  // Mouse moves are merged: only the latest position matters.
  if (msg == WM_MOUSEMOVE && !q->posted.empty()) {
    QMsg& last = q->posted.back();
    if (last.raw && last.m.message == WM_MOUSEMOVE && last.m.hwnd == h) {
      last = qm;
      q->Wake();
      return;
    }
  }
  q->posted.push_back(qm);
  q->Wake();
}

// The key of a window in painting order: top-level z, then child index at every level.
std::vector<int> PaintKey(HWND h) {
  std::vector<int> key;
  auto w = Find(h);
  while (w) {
    if (w->IsChild()) {
      auto p = Find(w->parent);
      if (!p) break;
      auto it = std::find(p->children.begin(), p->children.end(), w->h);
      key.push_back(static_cast<int>(it - p->children.begin()));
      w = p;
    } else {
      auto it = std::find(Tops().begin(), Tops().end(), w->h);
      key.push_back(static_cast<int>(it - Tops().begin()));
      break;
    }
  }
  std::reverse(key.begin(), key.end());
  return key;
}

// The window of the calling thread to paint next: parents before children, lower siblings
// before higher ones, so that what is on top is painted last.
template <class F>
HWND PickPaint(const std::shared_ptr<Queue>& q, const F& filter) {
  std::vector<HWND> cand;
  {
    std::lock_guard lk(q->m);
    cand = q->paints;
  }
  std::lock_guard lk(TreeMu());
  HWND best = nullptr;
  std::vector<int> bestKey;
  for (HWND h : cand) {
    if (!filter.Window(h)) continue;
    auto w = Find(h);
    bool keep = w && (!w->invalid.IsRectEmpty() || w->ncDirty) && IsVisibleChain(h);
    if (!keep) {
      std::lock_guard ql(q->m);
      std::erase(q->paints, h);
      continue;
    }
    auto key = PaintKey(h);
    if (!best || key < bestKey) {
      best = h;
      bestKey = key;
    }
  }
  return best;
}

}  // namespace

// ---- the pump ---------------------------------------------------------------------------------
namespace {

// Which messages a GetMessage / PeekMessage call takes: of one window (and its children) or of
// any, in a range of message numbers or all.
struct Filter {
  bool anyWindow = true;
  std::vector<HWND> windows;
  UINT first = 0, last = 0;
  bool Window(HWND h) const { return anyWindow || std::find(windows.begin(), windows.end(), h) != windows.end(); }
  bool Number(UINT msg) const { return (first == 0 && last == 0) || (msg >= first && msg <= last); }
  bool Match(HWND h, UINT msg) const { return Window(h) && Number(msg); }
};

void AddWithDescendants(HWND h, std::vector<HWND>& out) {
  out.push_back(h);
  if (auto w = Find(h))
    for (HWND c : w->children) AddWithDescendants(c, out);
}

Filter MakeFilter(HWND h, UINT first, UINT last) {
  Filter f;
  f.first = first;
  f.last = last;
  if (h) {
    f.anyWindow = false;
    std::lock_guard lk(TreeMu());  // before any queue lock
    AddWithDescendants(h, f.windows);
  }
  return f;
}

bool NextMessage(MSG* out, bool wait, bool remove, const Filter& f = Filter()) {
  auto q = CurrentQueue();
  for (;;) {
    HandlePendingSends();
    std::unique_lock lk(q->m);
    if (!q->sends.empty()) continue;
    auto pit = std::find_if(q->posted.begin(), q->posted.end(), [&](const QMsg& m) { return f.Match(m.m.hwnd, m.m.message); });
    if (pit != q->posted.end()) {
      QMsg qm = *pit;
      if (!remove) {
        *out = qm.m;
        return true;
      }
      q->posted.erase(pit);
      lk.unlock();
      if (qm.raw) {
        if (!Cook(qm, out)) continue;
        return true;
      }
      *out = qm.m;
      return true;
    }
    if (q->quit && f.Number(WM_QUIT)) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(q->quitCode);
      if (remove) q->quit = false;
      return true;
    }
    if (!q->paints.empty() && f.Number(WM_PAINT)) {
      lk.unlock();
      HWND p = PickPaint(q, f);
      if (p) {
        *out = MSG{};
        out->hwnd = p;
        out->message = WM_PAINT;
        out->time = static_cast<DWORD>(Now());
        return true;
      }
      lk.lock();
    }
    std::int64_t now = Now();
    Timer* due = nullptr;
    std::int64_t next = -1;
    for (auto& t : q->timers) {
      if (!f.Match(t.h, WM_TIMER)) continue;
      if (t.due <= now && (!due || t.due < due->due)) due = &t;
      if (next < 0 || t.due < next) next = t.due;
    }
    if (due) {
      *out = MSG{};
      out->hwnd = due->h;
      out->message = WM_TIMER;
      out->wParam = due->id;
      out->lParam = reinterpret_cast<LPARAM>(due->proc);
      out->time = static_cast<DWORD>(now);
      if (remove) due->due = now + due->interval;
      return true;
    }
    if (!wait) return false;
    std::uint64_t seen = q->wakeCount;
    if (next >= 0 && !ksys::GetClock().IsManual()) {
      q->cv.wait_for(lk, std::chrono::milliseconds(std::max<std::int64_t>(1, next - now)),
                     [&] { return q->wakeCount != seen; });
    } else {
      q->cv.wait(lk, [&] { return q->wakeCount != seen; });
    }
  }
}

std::function<BOOL(MSG*)> g_appPreTranslate;

}  // namespace

void SetAppPreTranslate(std::function<BOOL(MSG*)> fn) { g_appPreTranslate = std::move(fn); }

// Offers a message to the PreTranslateMessage of the window it is for and of each parent up to
// its top-level window, then to the application.
bool PreTranslate(MSG* m) {
  if (m->message == WM_PAINT || m->message == WM_TIMER) return false;
  HWND h = m->hwnd;
  while (h) {
    auto w = Find(h);
    if (!w) break;
    CWnd* obj = w->obj;
    if (obj && obj->PreTranslateMessage(m)) return true;
    if (!Find(h)) return true;  // the window went away while handling it
    if (!w->IsChild()) break;
    h = w->parent;
  }
  if (g_appPreTranslate && g_appPreTranslate(m)) return true;
  return false;
}

bool PumpOne(bool wait) {
  MSG m;
  if (wait) {
    if (!::GetMessage(&m)) {
      return false;
    }
  } else if (!::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    return true;
  } else if (m.message == WM_QUIT) {
    ::PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  }
  if (!PreTranslate(&m)) {
    ::TranslateMessage(&m);
    ::DispatchMessage(&m);
  }
  return true;
}

namespace {
std::atomic<bool> g_endSession{false};
std::atomic<DWORD> g_endSessionThread{0};
}  // namespace

void SetEndSessionThread(DWORD threadId) { g_endSessionThread = threadId; }
void ClearEndSession() { g_endSession = false; }

int RunModalLoop(HWND dlg, const std::function<bool()>& keepGoing) {
  while (keepGoing() && Find(dlg) && !g_endSession) {
    MSG m;
    if (!::GetMessage(&m)) {
      ::PostQuitMessage(static_cast<int>(m.wParam));
      return -1;
    }
    if (!PreTranslate(&m)) {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  return 0;
}

ModalHook& CurrentModalHook() { return t_state.modalHook; }

}  // namespace detail

void RequestEndSession() {
  detail::g_endSession = true;
  // Wakes the application's thread, wherever it waits for messages.
  if (DWORD t = detail::g_endSessionThread) ::PostThreadMessage(t, WM_NULL, 0, 0);
}

bool EndSessionRequested() { return detail::g_endSession; }

namespace detail {

// ---- creation and destruction -----------------------------------------------------------------
namespace {
thread_local CWnd* t_creating = nullptr;
}

void SetCreatingObject(CWnd* obj) { t_creating = obj; }

HWND CreateWindowImpl(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                      int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param) {
  CWnd* obj = t_creating;
  t_creating = nullptr;
  const ClassInfo* cls = FindClass(className);
  if (!cls) return nullptr;
  if ((style & WS_CHILD) && !Find(parent)) return nullptr;
  if (parent && !Find(parent)) return nullptr;
  auto w = std::make_shared<Wnd>();
  w->queue = CurrentQueue();
  w->cls = cls;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  if (style & WS_CHILD) {
    w->parent = parent;
    w->ctrlId = static_cast<int>(idOrMenu);
  } else {
    w->owner = parent ? TopLevelOf(parent) : nullptr;
  }
  constexpr int kDefault = static_cast<int>(0x80000000u);
  if (x == kDefault) x = 0;
  if (y == kDefault) y = 0;
  if (cx == kDefault) cx = 300;
  if (cy == kDefault) cy = 200;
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
  if (!CallWndProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    ::DestroyWindow(h);
    return nullptr;
  }
  if (CallWndProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(h);
    return nullptr;
  }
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

void DestroyTree(HWND h) {
  CallWndProc(h, WM_DESTROY, 0, 0);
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
  if (obj) {
    obj->m_hWnd = nullptr;
    obj->PostNcDestroy();
  }
  if (!w->IsChild()) WithdrawWindowTitle(h);
  if (!w->IsChild() && g_presenter) g_presenter->WindowDestroyed(h);
}

}  // namespace

BOOL DestroyImpl(HWND h) {
  auto w = Find(h);
  if (!w || w->destroying) return FALSE;
  if (w->queue != CurrentQueue()) return FALSE;
  // Owned windows go first.
  std::vector<HWND> owned;
  {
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
    std::lock_guard lk(TreeMu());
    if (g_active == h) g_active = nullptr;
    HWND next = w->owner;
    if (!Find(next) || !IsVisibleChain(next)) {
      next = nullptr;
      for (auto it = Tops().rbegin(); it != Tops().rend(); ++it)
        if (auto t = Find(*it); t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
          next = *it;
          break;
        }
    }
    if (next) ::SetActiveWindow(next);
  }
  return TRUE;
}

// ---- default window procedure -----------------------------------------------------------------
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
        if (g_presenter) g_presenter->TitleChanged(h);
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

}  // namespace detail

// ---- host side --------------------------------------------------------------------------------
void SetPresenter(Presenter* p) { detail::g_presenter = p; }
Presenter* GetPresenter() { return detail::g_presenter; }
void SetScreenSize(int cx, int cy) {
  std::lock_guard lk(detail::TreeMu());
  detail::g_screen = CSize(cx, cy);
}
CSize GetScreenSize() {
  std::lock_guard lk(detail::TreeMu());
  return detail::g_screen;
}

CString WindowTitle(HWND h) {
  auto w = detail::Find(h);
  if (!w) return CString();
  std::lock_guard lk(detail::TreeMu());
  return CString(w->text);
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard lk(detail::TreeMu());
  return detail::Tops();
}

void InjectMouseMove(POINT screen) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = screen;
    target = g_move.h ? g_move.h : g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_move.h && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, WM_MOUSEMOVE, 0, screen);
}

void InjectMouseButton(POINT screen, int vkButton, bool down) {
  using namespace detail;
  UINT msg = vkButton == VK_RBUTTON ? WM_RBUTTONDOWN : vkButton == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  if (!down) msg += 1;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = screen;
    SetKey(g_asyncKeys, vkButton, down);
    target = g_move.h ? g_move.h : g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_move.h && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, msg, 0, screen);
}

void InjectMouseWheel(POINT screen, int delta) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    target = g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)), screen);
}

void InjectKey(int vk, bool down) {
  using namespace detail;
  HWND target;
  bool alt;
  {
    std::lock_guard lk(TreeMu());
    SetKeyWithSides(g_asyncKeys, vk & 0xFF, down);
    target = g_focus ? g_focus : g_active;
    alt = (g_asyncKeys[VK_MENU] & 0x80) != 0 && vk != VK_MENU;
  }
  if (!target) return;
  UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM lp = 1 | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  PostRaw(target, msg, static_cast<WPARAM>(vk & 0xFF), g_cursor, lp);
}

void InjectChar(wchar_t ch) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    target = g_focus ? g_focus : g_active;
  }
  if (target) ::PostMessage(target, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

void ResetDoubleClick() {
  std::lock_guard lk(detail::TreeMu());
  detail::g_lastClick = {};
}

std::int64_t NextTimerDue() {
  auto q = detail::CurrentQueue();
  std::lock_guard lk(q->m);
  std::int64_t next = -1;
  for (auto& t : q->timers)
    if (next < 0 || t.due < next) next = t.due;
  return next;
}

bool IsIdle() {
  MSG m;
  detail::HandlePendingSends();
  return !::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

int PumpUntilIdle() {
  int n = 0;
  for (;;) {
    n += detail::HandlePendingSends();
    MSG m;
    if (!::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
    if (m.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    ++n;
    if (!detail::PreTranslate(&m)) {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  return n;
}

ModalHook SetModalHook(ModalHook hook) {
  auto prev = std::move(detail::t_state.modalHook);
  detail::t_state.modalHook = std::move(hook);
  return prev;
}

}  // namespace kui

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsRemoteWindow(h)) return msg == WM_CLOSE ? RemoteWindowRequest(h, ksys::TitleRequest::Close, 0) : 0;
  return SendTo(h, msg, wp, lp);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsRemoteWindow(h)) return msg == WM_CLOSE ? RemoteWindowRequest(h, ksys::TitleRequest::Close, 0) : FALSE;
  auto w = Find(h);
  if (!w) return FALSE;
  QMsg qm;
  qm.m.hwnd = h;
  qm.m.message = msg;
  qm.m.wParam = wp;
  qm.m.lParam = lp;
  qm.m.time = static_cast<DWORD>(ksys::GetClock().NowMs());
  {
    std::lock_guard tl(TreeMutex());  // (the tree lock is never taken under a queue lock)
    qm.m.pt = g_cursor;
  }
  auto q = w->queue;
  std::lock_guard lk(q->m);
  if (!q->alive) return FALSE;
  q->posted.push_back(qm);
  q->Wake();
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<Queue> target;
  {
    std::lock_guard lk(QueuesMu());
    for (auto& wq : Queues())
      if (auto q = wq.lock(); q && q->threadId == threadId) target = q;
  }
  if (!target) return FALSE;
  std::lock_guard lk(target->m);
  if (!target->alive) return FALSE;
  QMsg qm;
  qm.m.message = msg;
  qm.m.wParam = wp;
  qm.m.lParam = lp;
  target->posted.push_back(qm);
  target->Wake();
  return TRUE;
}

void PostQuitMessage(int code) {
  auto q = CurrentQueue();
  std::lock_guard lk(q->m);
  q->quit = true;
  q->quitCode = code;
  q->Wake();
}

BOOL GetMessage(MSG* msg, HWND h, UINT first, UINT last) {
  NextMessage(msg, true, true, MakeFilter(h, first, last));
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND h, UINT first, UINT last, UINT remove) {
  return NextMessage(msg, false, (remove & PM_REMOVE) != 0, MakeFilter(h, first, last)) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* m) {
  if (m->message != WM_KEYDOWN) return FALSE;
  wchar_t ch = 0;
  int vk = static_cast<int>(m->wParam);
  switch (vk) {
    case VK_RETURN:
      ch = L'\r';
      break;
    case VK_ESCAPE:
      ch = 0x1B;
      break;
    case VK_BACK:
      ch = 0x08;
      break;
    case VK_TAB:
      ch = L'\t';
      break;
    default:
      if (vk >= 'A' && vk <= 'Z' && (GetKeyState(VK_CONTROL) < 0)) ch = static_cast<wchar_t>(vk - 'A' + 1);
  }
  if (!ch) return FALSE;
  // The character comes next, before anything queued after the key.
  auto w = Find(m->hwnd);
  if (!w) return FALSE;
  auto q = w->queue;
  std::lock_guard lk(q->m);
  QMsg qm;
  qm.m = *m;
  qm.m.message = WM_CHAR;
  qm.m.wParam = ch;
  q->posted.push_front(qm);
  q->Wake();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
  if (m->message == WM_TIMER && m->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(m->lParam);
    proc(m->hwnd, WM_TIMER, m->wParam, m->time);
    return 0;
  }
  if (!m->hwnd) return 0;
  if (m->message == WM_PAINT) {
    auto w = Find(m->hwnd);
    if (!w) return 0;
    std::uint64_t before;
    {
      std::lock_guard lk(TreeMutex());
      before = w->validations;
    }
    LRESULT r = CallWndProc(m->hwnd, WM_PAINT, 0, 0);
    // A handler that never validated would be asked again for ever. One that did keeps whatever
    // was invalidated again while it ran (a modal loop it opened disables and enables the
    // window's owner, which invalidates the window once more: that area must still be painted).
    bool validated;
    {
      std::lock_guard lk(TreeMutex());
      validated = w->validations != before;
    }
    if (auto w2 = Find(m->hwnd); w2 && !validated) {
      w2->ncDirty = false;
      ValidateRect(m->hwnd, nullptr);
    }
    return r;
  }
  return CallWndProc(m->hwnd, m->message, m->wParam, m->lParam);
}

BOOL InSendMessage() { return kui::detail::t_state.inSend; }

DWORD GetMessageTime() { return static_cast<DWORD>(ksys::GetClock().NowMs()); }
DWORD GetMessagePos() {
  std::lock_guard lk(TreeMutex());
  return MAKELONG(g_cursor.x, g_cursor.y);
}

DWORD GetWindowThreadProcessId(HWND h, DWORD* pid) {
  if (pid) *pid = 0;
  auto w = Find(h);
  return w ? static_cast<DWORD>(w->queue->threadId) : 0;
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (h) {
    auto w = Find(h);
    if (!w) return 0;
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  if (ms < 10) ms = 10;
  std::lock_guard lk(q->m);
  if (!q->alive) return 0;
  if (!h) {
    static std::atomic<UINT_PTR> nextId{0x7F00};
    if (id == 0) id = ++nextId;
  }
  std::int64_t due = ksys::GetClock().NowMs() + ms;
  for (auto& t : q->timers)
    if (t.h == h && t.id == id) {
      t.interval = ms;
      t.due = due;
      t.proc = proc;
      q->Wake();
      return h ? (id ? id : 1) : id;
    }
  q->timers.push_back(Timer{h, id, ms, due, proc});
  q->Wake();
  return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  std::shared_ptr<Queue> q = h ? QueueOf(h) : CurrentQueue();
  if (!q) return FALSE;
  std::lock_guard lk(q->m);
  auto n = std::erase_if(q->timers, [&](const Timer& t) { return t.h == h && t.id == id; });
  return n ? TRUE : FALSE;
}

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

BOOL IsWindowVisible(HWND h) { return IsVisibleChain(h) ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND h) {
  auto w = Find(h);
  std::lock_guard lk(TreeMutex());
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  auto w = Find(h);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  {
    std::lock_guard lk(TreeMutex());
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    // The focus leaves with WM_KILLFOCUS, so that the control that had it stops showing it.
    HWND f = GetFocus();
    if (f && (f == h || IsChild(h, f))) SetFocus(nullptr);
    if (GetCapture() == h) ReleaseCapture();
  }
  SendTo(h, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(h, nullptr, TRUE);
  return wasDisabled;
}

namespace {

// Marks what a window covered (screen coordinates) for repainting by whatever lies under it.
void InvalidateScreenArea(HWND h, const CRect& screen) {
  auto w = Find(h);
  if (!w) return;
  if (w->IsChild()) {
    HWND p = w->parent;
    CPoint org = ClientOriginScreen(p);
    CRect r = screen;
    r.OffsetRect(-org.x, -org.y);
    InvalidateInternal(p, &r, true, true);
  } else {
    MarkSurfaceChanged(h);
  }
}

CRect ScreenRectOf(HWND h) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  if (!w) return CRect();
  CPoint o = WindowOriginScreen(h);
  return CRect(o.x, o.y, o.x + w->rect.Width(), o.y + w->rect.Height());
}

}  // namespace

namespace {

bool IsOwnedBy(HWND t, HWND top) {
  std::lock_guard lk(TreeMutex());
  for (auto w = Find(t); w && !w->IsChild() && w->owner; w = Find(w->owner))
    if (w->owner == top) return true;
  return false;
}

// Tells the presenter that a top-level window and the windows it owns leave or come back to the
// screen.
void NoteIconicChange(HWND top) {
  auto* p = kui::GetPresenter();
  if (!p) return;
  std::vector<HWND> tops;
  {
    std::lock_guard lk(TreeMutex());
    tops = Tops();
  }
  for (HWND t : tops)
    if (t == top || IsOwnedBy(t, top)) p->WindowMoved(t);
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
  if (!(w->style & WS_VISIBLE)) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  NoteIconicChange(h);
  HWND active = GetActiveWindow();
  if (active && IsIconicChain(active)) {
    HWND next = nullptr;
    {
      std::lock_guard lk(TreeMutex());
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
        was = g_active == active;
        if (was) g_active = nullptr;
      }
      if (was) {
        SendTo(active, WM_ACTIVATE, 0, 0);
        if (auto* p = kui::GetPresenter()) p->WindowActivated(nullptr);
      }
    }
  }
}

void Restore(HWND h, bool activate) {
  auto w = Find(h);
  if (!w) return;
  {
    std::lock_guard lk(TreeMutex());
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
  bool was = (w->style & WS_VISIBLE) != 0;
  if (!w->IsChild()) {
    if (IsMinimiseCommand(cmd)) {
      Minimise(h);
      return was;
    }
    if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->iconic) {
      if (!was) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      Restore(h, true);
      return was;
    }
  }
  bool show = cmd != SW_HIDE;
  if (was == show) {
    if (show && !w->IsChild() && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) SetActiveWindow(h);
    return was;
  }
  SendTo(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || !show) flags |= SWP_NOACTIVATE;
  SetWindowPos(h, nullptr, 0, 0, 0, 0, flags);
  return was;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(h);
  if (!w) return FALSE;
  CRect oldScreen = ScreenRectOf(h);
  bool wasVisible = IsVisibleChain(h);
  CRect oldRect = w->rect;
  bool moved = false, sized = false, zChanged = false, shown = false, hidden = false;
  {
    std::lock_guard lk(TreeMutex());
    CRect r = w->rect;
    if (!(flags & SWP_NOMOVE)) r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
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
      std::vector<HWND> before = *list;
      std::erase(*list, h);
      if (after == HWND_BOTTOM) {
        list->insert(list->begin(), h);
      } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list->push_back(h);
      } else {
        auto it = std::find(list->begin(), list->end(), after);
        list->insert(it, h);  // just under `after`; at the top when not a sibling
      }
      if (!w->IsChild()) {
        // The windows a window owns stay above it (its popups and dialogs, a drop-down list).
        std::vector<HWND> owned;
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
    if (wasVisible && (hidden || moved || sized || zChanged)) InvalidateScreenArea(h, oldScreen);
    if (nowVisible && (shown || moved || sized || zChanged)) InvalidateInternal(h, nullptr, true, true);
  }
  if (sized) {
    RECT cr;
    GetClientRect(h, &cr);
    SendTo(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
  }
  if (moved) SendTo(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!w->IsChild()) {
    if (auto* p = kui::GetPresenter()) {
      if (shown) p->WindowShown(h);
      if (hidden) p->WindowHidden(h);
      if (moved || sized || zChanged) p->WindowMoved(h);
    }
    if (shown && !(flags & SWP_NOACTIVATE)) SetActiveWindow(h);
    if (hidden) {
      bool wasActive;
      {
        std::lock_guard lk(TreeMutex());
        wasActive = g_active == h;
        if (wasActive) g_active = nullptr;
      }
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
  return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND newParent) {
  auto w = Find(h);
  if (!w) return nullptr;
  HWND old = GetParent(h);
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
HWND GetDesktopWindow() { return nullptr; }

BOOL IsChild(HWND parent, HWND h) {
  std::lock_guard lk(TreeMutex());
  auto w = Find(h);
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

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

LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
  auto w = Find(h);
  if (!w) return 0;
  std::lock_guard lk(TreeMutex());
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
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
  buf[0] = 0;
  return static_cast<int>(SendTo(h, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND h) { return static_cast<int>(SendTo(h, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemText(HWND dlg, int id, const wchar_t* text) { return SetWindowText(GetDlgItem(dlg, id), text); }

UINT GetDlgItemText(HWND dlg, int id, wchar_t* buf, int max) {
  return static_cast<UINT>(GetWindowText(GetDlgItem(dlg, id), buf, max));
}

namespace {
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
    if (!w || !(w->style & WS_VISIBLE) || IsIconicChain(*it)) continue;
    if (w->rect.PtInRect(pt)) return DeepestChildAt(*it, pt);
  }
  return nullptr;
}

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

HWND GetActiveWindow() {
  std::lock_guard lk(TreeMutex());
  return g_active;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND h) {
  if (IsRemoteWindow(h)) return RemoteWindowRequest(h, ksys::TitleRequest::Front, 0);
  return SetActiveWindow(TopLevelOf(h)) || GetActiveWindow() == TopLevelOf(h);
}
BOOL BringWindowToTop(HWND h) {
  if (IsRemoteWindow(h)) return RemoteWindowRequest(h, ksys::TitleRequest::Front, 0);
  return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
BOOL IsIconic(HWND h) {
  auto w = Find(h);
  std::lock_guard lk(TreeMutex());
  return w && w->iconic ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND h) {
  h = TopLevelOf(h);
  auto w = Find(h);
  if (!w) return nullptr;
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_active;
    if (old == h) return old;
    g_active = h;
  }
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (auto* p = kui::GetPresenter()) p->WindowActivated(h);
  if (old) SendTo(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(h));
  SendTo(h, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
  return old;
}

HWND SetCapture(HWND h) {
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_capture;
    if (!Find(h)) return old;
    g_capture = h;
  }
  if (old && old != h) SendTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_capture;
    g_capture = nullptr;
  }
  if (old) SendTo(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lk(TreeMutex());
  return g_capture;
}

HWND SetFocus(HWND h) {
  if (h) {
    auto w = Find(h);
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    HWND top = TopLevelOf(h);
    if (!IsWindowEnabled(top)) return nullptr;
    if (GetActiveWindow() != top) SetActiveWindow(top);
    if (!Find(h)) return nullptr;
  }
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_focus;
    if (old == h) return old;
    g_focus = h;
  }
  if (old) SendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h && GetFocus() == h) SendTo(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard lk(TreeMutex());
  return g_focus;
}

SHORT GetKeyState(int vk) {
  std::lock_guard lk(TreeMutex());
  BYTE k = g_keys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  std::lock_guard lk(TreeMutex());
  return (g_asyncKeys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  std::lock_guard lk(TreeMutex());
  *pt = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard lk(TreeMutex());
  g_cursor = CPoint(x, y);
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

int GetSystemMetrics(int index) {
  CSize s = kui::GetScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return s.cx;
    case SM_CYSCREEN:
      return s.cy;
    case SM_CYFULLSCREEN:
      return s.cy - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
  }
  return 0;
}

void MessageBeep(UINT) {}

// A cursor handle is the number of the cursor it stands for (never 0).
HCURSOR LoadCursor(HINSTANCE, const wchar_t* name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  return reinterpret_cast<HCURSOR>(id ? id : 32512);
}

namespace {
std::atomic<HCURSOR> g_cursorShape{reinterpret_cast<HCURSOR>(std::uintptr_t{32512})};
}
HCURSOR SetCursor(HCURSOR cursor) { return g_cursorShape.exchange(cursor); }
HCURSOR GetCursor() { return g_cursorShape.load(); }

BOOL SetLayeredWindowAttributes(HWND h, COLORREF key, BYTE alpha, DWORD flags) {
  auto w = Find(h);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  {
    std::lock_guard lk(TreeMutex());
    w->colorKey = key;
    w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->layeredFlags = flags;
  }
  if (!w->IsChild())
    if (auto* p = kui::GetPresenter()) p->WindowMoved(h);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND h, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto w = Find(h);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  std::lock_guard lk(TreeMutex());
  if (key) *key = w->colorKey;
  if (alpha) *alpha = w->alpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}
