// The message loop: taking messages from the calling thread's queue (posted, quit, paint,
// timer), pre-translating and dispatching them, modal loops and the end of the session.
#include <algorithm>

#include "platform/sys/clock.h"
#include "platform/ui/corestate.h"

namespace kui {
namespace detail {

namespace {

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

DWORD GetMessageTime() { return static_cast<DWORD>(ksys::GetClock().NowMs()); }
DWORD GetMessagePos() {
  std::lock_guard lk(TreeMutex());
  return MAKELONG(g_cursor.x, g_cursor.y);
}
