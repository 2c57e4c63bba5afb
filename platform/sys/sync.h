#pragma once
// Events, waits and critical sections. Every timed wait measures its deadline on the clock in
// force: on the manual clock a wait ends when signalled or when the clock is moved past the
// deadline, never because real time went by. A thread may install a "while waiting" hook that
// every blocking wait of this layer calls whenever WakeWaiter names the thread, so that a thread
// waiting here can still answer messages sent to it from other threads.
#include <cstddef>
#include <functional>
#include <mutex>

#include "platform/sys/handle.h"

namespace ksys {

using WaitHook = std::function<void()>;
// Installs the hook for the calling thread (an empty one removes it); returns the previous one.
WaitHook SetWaitHook(WaitHook hook);
// Asks the thread to run its hook: at once if it is waiting here, else on its next wait.
// Does nothing for a thread without a hook.
void WakeWaiter(DWORD threadId);

// How many waits of this layer are in progress right now, on all threads (tests wait for
// workers to settle before moving the manual clock).
std::size_t WaitingCount();

// The lock that guards the signal state of every waitable object.
std::mutex& WaitLock();
// Wakes the waiters of an object whose state changed; call with WaitLock() held.
void SignalChangedLocked(KernelObject* object);

// A plain event object (also behind CreateEventW and CEvent).
class EventObject : public KernelObject {
 public:
  EventObject(bool manualReset, bool initialState) : manual_(manualReset), signaled_(initialState) {}
  bool IsSignaledLocked() override { return signaled_; }
  void ConsumeLocked() override {
    if (!manual_) signaled_ = false;
  }
  void Set();
  void Reset();

 private:
  bool manual_;
  bool signaled_;
};

}  // namespace ksys

// Waits until the object is signalled (WAIT_OBJECT_0) or the time-out passes (WAIT_TIMEOUT);
// WAIT_FAILED for a closed or unknown handle.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
// waitAll FALSE: WAIT_OBJECT_0 + the index of the first signalled object (lowest index wins).
// waitAll TRUE: WAIT_OBJECT_0 once all are signalled together (all are taken at once).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);

// The framework's synchronisation classes.
class CSyncObject {
 public:
  virtual ~CSyncObject();
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject = nullptr;

 protected:
  CSyncObject() = default;
};

class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES sa = nullptr);
  BOOL SetEvent();
  BOOL ResetEvent();
  BOOL Unlock() override { return TRUE; }
};

// Recursive: the owning thread may lock again and must unlock as often.
class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection() = default;
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;

 private:
  std::recursive_mutex mu_;
};

// Locks one object for the length of a scope (or from Lock to Unlock).
class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return locked_; }

 private:
  CSyncObject* object_;
  bool locked_ = false;
};

// The plain critical section, recursive like the class.
struct CRITICAL_SECTION {
  std::recursive_mutex mu;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
