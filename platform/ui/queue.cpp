// Per-thread message queues: posting, sending across threads (the sender keeps answering the
// sends made to it while it waits), and the end of a thread's queue.
#include <algorithm>

#include "platform/sys/clock.h"
#include "platform/sys/sync.h"
#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

namespace kui::detail {

namespace {
// Gives each thread a message queue on first use and carries messages between threads. SendTo
// calls the window procedure directly on the owning thread; for another thread it files a SendRec
// with the target queue and sleeps until CompleteSend marks it done. HandlePendingSends is the
// receiving side, run by the pump, by a waiting sender and by the system layer's wait hook. The
// registry holds weak pointers, so it keeps no queue alive. Where two locks are held together, the
// registry or tree lock is taken before a queue lock.
std::mutex& QueuesMu() {
  static auto* m = new std::mutex;
  return *m;
}
// Never freed, like the mutex above, so a thread that ends during program shutdown can still reach
// it.
std::vector<std::weak_ptr<Queue>>& Queues() {
  static auto* v = new std::vector<std::weak_ptr<Queue>>;
  return *v;
}

// With a manual clock the pump waits without a timeout, so moving the clock must wake the queues
// or due timers would go unnoticed.
void OnClockMoved(void*) {
  std::lock_guard lk(QueuesMu());
  for (auto& wq : Queues()) {
    if (auto q = wq.lock()) {
      std::lock_guard ql(q->m);
      q->Wake();
    }
  }
}

}  // namespace

thread_local bool t_ended = false;  // the thread's state is going (trivially destructible, always safe to read)

thread_local ThreadState t_state;

std::int64_t Now() { return ksys::GetClock().NowMs(); }

namespace {
void CompleteSend(const std::shared_ptr<SendRec>& rec, LRESULT r) {
  auto from = rec->from;
  if (!from) return;
  // The sender tests done under this same lock, so it cannot miss the wake.
  std::lock_guard lk(from->m);
  rec->result = r;
  rec->done = true;
  from->Wake();
}
}  // namespace

void KillQueue(const std::shared_ptr<Queue>& q) {
  std::deque<std::shared_ptr<SendRec>> sends;
  {
    std::lock_guard lk(q->m);
    // Cleared under the lock that posting and sending check it under, so nothing is queued from
    // here on.
    q->alive = false;
    sends.swap(q->sends);
    q->posted.clear();
    q->timers.clear();
    q->paints.clear();
  }
  // Senders still waiting get 0; otherwise they would sleep for ever.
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
      // Windows of other threads may have had children on this one; handles no longer in the table
      // leave their lists.
      std::erase_if(w->children, [&](HWND c) { return !Wnds().count(reinterpret_cast<std::uintptr_t>(c)); });
    }
  }
  for (HWND t : tops) WithdrawWindowTitle(t);
  // Told after the tree lock is released, from the handles gathered above.
  for (HWND t : tops) TellPresenter(&kui::Presenter::WindowDestroyed, t);
  std::lock_guard lk(QueuesMu());
  std::erase_if(Queues(), [&](const std::weak_ptr<Queue>& w) {
    auto s = w.lock();
    // Also clears out entries whose queue is already gone.
    return !s || s == q;
  });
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
    // The new hook calls the earlier one after answering sends, so hooks chain instead of
    // replacing each other.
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
      // Taken off under the lock but handled without it, since the window procedure may send, post
      // or come back here.
      rec = q->sends.front();
      q->sends.pop_front();
    }
    LRESULT r = 0;
    // The window may have gone since the send; the record is still completed, with 0, so the
    // sender resumes.
    if (Find(rec->h)) {
      // Saved and put back so that InSendMessage stays right when sends nest.
      bool was = t_state.inSend;
      t_state.inSend = true;
      try {
        r = CallWndProc(rec->h, rec->msg, rec->wp, rec->lp);
      } catch (...) {
        t_state.inSend = was;
        // The sender is released before the exception travels on.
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
  // Wake reaches a thread waiting in its message loop; this reaches one blocked in a system layer
  // wait, whose hook answers sends.
  ksys::WakeWaiter(targetThread);
  std::unique_lock lk(me->m);
  while (!rec->done) {
    // Two threads sending to each other would otherwise both wait for ever, each holding the
    // record the other needs answered.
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

}  // namespace kui::detail

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Of all messages, only WM_CLOSE is passed on to a remote window.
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
  // Fails for a thread that has not yet made a queue. A message posted this way has no window, so
  // DispatchMessage drops it.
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
  // A flag rather than a queued message: NextMessage reports it only when no matching posted
  // message is left.
  q->quit = true;
  q->quitCode = code;
  q->Wake();
}

BOOL InSendMessage() { return kui::detail::t_state.inSend; }

DWORD GetWindowThreadProcessId(HWND h, DWORD* pid) {
  if (pid) *pid = 0;
  auto w = Find(h);
  return w ? static_cast<DWORD>(w->queue->threadId) : 0;
}
