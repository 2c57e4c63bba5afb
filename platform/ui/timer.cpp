// Timers: each belongs to the queue of its window's thread (or of the calling thread), which
// delivers WM_TIMER when it falls due (pump.cpp).
#include "platform/sys/clock.h"
#include "platform/ui/corestate.h"

namespace kui {

std::int64_t NextTimerDue() {
  auto q = detail::CurrentQueue();
  std::lock_guard lk(q->m);
  std::int64_t next = -1;
  for (auto& t : q->timers)
    if (next < 0 || t.due < next) next = t.due;
  return next;
}

}  // namespace kui

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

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
