/*
 * Implements handles, events and waits on top of the C++ library. A handle is a number in a table
 * of shared objects; WaitForMultipleObjects turns handles into objects and WaitCore does the
 * blocking. One lock, g_waitMu, guards the event states, the list of waits and the hooks, and each
 * wait sleeps on a condition variable of its own. Whoever sets an event, moves the clock or asks
 * for a hook wakes the waits concerned, which then check everything again. The handle table has a
 * separate lock, released before a wait takes g_waitMu.
 */
#include "platform/sys/sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unordered_map>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/thread.h"

namespace {

thread_local DWORD t_lastError = 0;

// ---- handle table ----

std::mutex g_handleMu;
// The table is one owner among several: a wait holds its own shared pointers, so closing a handle
// during the wait does not destroy the object under it.
std::unordered_map<std::uintptr_t, std::shared_ptr<ksys::KernelObject>> g_handles;
// Only ever grows (0x10000, 0x10004, ...), so a closed handle's number is not given to a later
// object.
std::uintptr_t g_nextHandle = 0x10000;

// ---- waits ----

std::mutex g_waitMu;

struct ThreadWaitState;

// Lives on the stack of WaitCore. Other threads may reach it through g_waiters or
// ThreadWaitState::current, and only with g_waitMu held.
struct Waiter {
  std::condition_variable cv;
  const std::vector<std::shared_ptr<ksys::KernelObject>>* objects = nullptr;
  bool timed = false;
  ksys::Clock* clock = nullptr;  // a timed wait's deadline is on this clock
  std::int64_t deadline = 0;
};

// Moves a timed wait to the clock now in force, with the time it had left (g_waitMu held). The
// old clock is still alive here: whoever takes a clock out of force notifies the listeners (and
// so waits for this lock) before it may destroy it.
void FollowClockLocked(Waiter& w) {
  ksys::Clock* current = &ksys::GetClock();
  if (current == w.clock) return;
  // With a deadline of 1500 and the old clock at 1200, 300 ms are left; if the new clock stands at
  // 50, the deadline becomes 350.
  std::int64_t left = w.deadline - w.clock->NowMs();
  w.clock = current;
  w.deadline = current->NowMs() + left;
}

std::vector<Waiter*> g_waiters;  // every wait in progress

// A thread that has a hook: whether someone asked it to run the hook, and its current wait.
struct ThreadWaitState {
  DWORD tid = 0;
  ksys::WaitHook hook;
  // Stays set until a wait of the thread takes it, so a request made between two waits is not
  // lost.
  bool wakePending = false;
  Waiter* current = nullptr;
};
std::unordered_map<DWORD, ThreadWaitState*> g_hooked;  // under g_waitMu

// Owns the calling thread's state; leaves the registry when the thread ends.
struct ThreadWaitSlot {
  ThreadWaitState* state = nullptr;
  ~ThreadWaitSlot() {
    if (!state) return;
    // Unregistering under the lock keeps WakeWaiter from finding a state that is being deleted.
    std::lock_guard lk(g_waitMu);
    g_hooked.erase(state->tid);
    delete state;
  }
};
thread_local ThreadWaitSlot t_slot;

// Wakes every timed wait to compare its deadline again; on a manual clock nothing else would end
// the wait by time.
void OnClockMoved(void*) {
  std::lock_guard lk(g_waitMu);
  for (Waiter* w : g_waiters) {
    if (!w->timed) continue;
    FollowClockLocked(*w);
    w->cv.notify_one();
  }
}

std::once_flag g_listenOnce;

// Loops over three steps under g_waitMu: take a signalled object, run a requested hook, check the
// deadline; then it sleeps. Waking proves nothing by itself, so each round starts from the objects
// again.
DWORD WaitCore(const std::vector<std::shared_ptr<ksys::KernelObject>>& objects, bool all, DWORD ms) {
  std::call_once(g_listenOnce, [] { ksys::AddClockListener(&OnClockMoved, nullptr); });
  const bool timed = ms != INFINITE;
  const bool polling = std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->NeedsPolling(); });

  Waiter w;
  w.objects = &objects;
  w.timed = timed;
  std::unique_lock lk(g_waitMu);
  // The clock is read only under the wait lock (see FollowClockLocked).
  if (timed) {
    w.clock = &ksys::GetClock();
    w.deadline = w.clock->NowMs() + ms;
  }
  ThreadWaitState* ts = t_slot.state;
  // A wait made inside a hook is nested in another of the same thread; the outer one is put back
  // at the end.
  Waiter* outer = ts ? ts->current : nullptr;
  // The lock is held from here through the first check until the sleep releases it, so a change of
  // state cannot slip in between unnoticed.
  g_waiters.push_back(&w);
  if (ts) ts->current = &w;

  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (all) {
      // Nothing is consumed until all are signalled, so a wait that times out leaves the
      // auto-reset events as they were.
      if (std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->IsSignaledLocked(); })) {
        for (const auto& o : objects) o->ConsumeLocked();
        result = WAIT_OBJECT_0;
        break;
      }
    } else {
      bool got = false;
      for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSignaledLocked()) {
          objects[i]->ConsumeLocked();
          result = WAIT_OBJECT_0 + static_cast<DWORD>(i);
          got = true;
          break;
        }
      }
      if (got) break;
    }
    // Comes after the object check, so a signalled object ends the wait first and the request
    // stays pending for the next one.
    if (ts && ts->wakePending && ts->hook) {
      ts->wakePending = false;
      ksys::WaitHook hook = ts->hook;  // the hook may replace itself
      // The hook runs without the lock because it may wait or set events itself, and both need
      // g_waitMu.
      lk.unlock();
      hook();
      lk.lock();
      ts->current = &w;  // a nested wait in the hook has put back its outer wait: us
      continue;
    }
    std::int64_t left = 0;
    if (timed) {
      FollowClockLocked(w);
      left = w.deadline - w.clock->NowMs();
      // With ms 0 the deadline is already reached here, so the call is a single check of the
      // objects without sleeping.
      if (left <= 0) {
        result = WAIT_TIMEOUT;
        break;
      }
    }
    const bool manual = timed && w.clock->IsManual();
    if (polling) {
      // Polled objects are asked again at least every 5 ms of real time: 200 ms left gives a slice
      // of 5, 3 ms left a slice of 3. On a manual clock the time left says nothing about real
      // time, so the slice is 5.
      std::int64_t slice = (timed && !manual) ? std::min<std::int64_t>(left, 5) : 5;
      w.cv.wait_for(lk, std::chrono::milliseconds(slice));
    } else if (timed && !manual) {
      w.cv.wait_for(lk, std::chrono::milliseconds(left));
    } else {
      // Endless waits and waits on a manual clock sleep with no real-time limit; a signal, a hook
      // request or OnClockMoved wakes them.
      w.cv.wait(lk);
    }
  }
  g_waiters.erase(std::find(g_waiters.begin(), g_waiters.end(), &w));
  if (ts) ts->current = outer;
  return result;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

BOOL CloseHandle(HANDLE h) {
  std::shared_ptr<ksys::KernelObject> dropped;  // destroyed outside the table lock
  std::lock_guard lk(g_handleMu);
  auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dropped = std::move(it->second);
  g_handles.erase(it);
  return TRUE;
}

namespace ksys {

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard lk(g_handleMu);
  std::uintptr_t id = g_nextHandle;
  g_nextHandle += 4;
  g_handles.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h) {
  std::lock_guard lk(g_handleMu);
  auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_handles.end() ? nullptr : it->second;
}

std::mutex& WaitLock() { return g_waitMu; }

std::size_t WaitingCount() {
  std::lock_guard lk(g_waitMu);
  return g_waiters.size();
}

// Wakes every wait that lists the object, once even if it is listed twice. For an auto-reset event
// the first wait to get the lock consumes the signal, and the others find it gone and sleep on.
void SignalChangedLocked(KernelObject* object) {
  for (Waiter* w : g_waiters) {
    for (const auto& o : *w->objects) {
      if (o.get() == object) {
        w->cv.notify_one();
        break;
      }
    }
  }
}

void EventObject::Set() {
  std::lock_guard lk(g_waitMu);
  signaled_ = true;
  SignalChangedLocked(this);
}

void EventObject::Reset() {
  std::lock_guard lk(g_waitMu);
  signaled_ = false;
}

WaitHook SetWaitHook(WaitHook hook) {
  std::lock_guard lk(g_waitMu);
  // The state is made with the first real hook and then kept until the thread ends, even when the
  // hook is removed.
  if (!t_slot.state) {
    if (!hook) return {};
    t_slot.state = new ThreadWaitState;
    t_slot.state->tid = GetCurrentThreadId();
    g_hooked[t_slot.state->tid] = t_slot.state;
  }
  WaitHook old = std::move(t_slot.state->hook);
  t_slot.state->hook = std::move(hook);
  return old;
}

void WakeWaiter(DWORD threadId) {
  std::lock_guard lk(g_waitMu);
  auto it = g_hooked.find(threadId);
  if (it == g_hooked.end() || !it->second->hook) return;
  it->second->wakePending = true;
  if (it->second->current) it->second->current->cv.notify_one();
}

}  // namespace ksys

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // All handles are resolved before the wait begins, so one bad handle fails the call without
  // consuming anything.
  std::vector<std::shared_ptr<ksys::KernelObject>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto o = ksys::LookupHandle(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(o));
  }
  return WaitCore(objects, waitAll != FALSE, ms);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  // Clears an older error, so a caller that reads GetLastError after creating the event does not
  // mistake it for a result of this call.
  SetLastError(ERROR_SUCCESS);
  return ksys::RegisterHandle(std::make_shared<ksys::EventObject>(manualReset != FALSE, initialState != FALSE));
}

namespace {
// Null both for an unknown handle (empty pointer) and for an object of another kind; the callers
// report either as an invalid handle.
ksys::EventObject* AsEvent(const std::shared_ptr<ksys::KernelObject>& o) {
  return dynamic_cast<ksys::EventObject*>(o.get());
}
}  // namespace

BOOL SetEvent(HANDLE h) {
  auto o = ksys::LookupHandle(h);
  auto* e = AsEvent(o);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  auto o = ksys::LookupHandle(h);
  auto* e = AsEvent(o);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Reset();
  return TRUE;
}

// ---- framework classes ----

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) { return WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0; }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR name, LPSECURITY_ATTRIBUTES sa) {
  m_hObject = CreateEventW(sa, bManualReset, bInitiallyOwn, name);
}

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }

// Uses the mutex rather than a handle: m_hObject stays null, and the base destructor then closes
// nothing. The time-out is not used; the call blocks until the mutex is free.
BOOL CCriticalSection::Lock(DWORD) {
  mu_.lock();
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  mu_.unlock();
  return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : object_(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  // A second Lock on a held object returns TRUE without locking again, so the single Unlock of the
  // destructor balances it. Without an object the answer is FALSE.
  if (!object_ || locked_) return locked_;
  locked_ = object_->Lock(timeout) != FALSE;
  return locked_;
}

BOOL CSingleLock::Unlock() {
  if (object_ && locked_) {
    object_->Unlock();
    locked_ = false;
  }
  return TRUE;
}

// Nothing to do in these two: the mutex is a member, made and destroyed with the struct.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->mu.lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->mu.unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->mu.try_lock() ? TRUE : FALSE; }
