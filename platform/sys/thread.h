#pragma once
// Worker threads. A thread is stopped cooperatively (StopThread): its run flag cleared, its event
// set, then joined with a time-out; one that does not end in time is detached and logged, never
// killed. Joins wait on the clock in force and run the calling thread's wait hook (sync.h).
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/sys/handle.h"

// The calling thread's id (the system's thread id: unique among live threads of the machine).
DWORD GetCurrentThreadId();

namespace ksys {

class ThreadObject;

class Thread {
 public:
  Thread() = default;
  // A thread still running is detached and logged, never waited for.
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts fn on a new thread; false when this object already holds a thread or none could start.
  bool Start(std::function<void()> fn, std::string name = {});
  // Waits up to ms (INFINITE: for ever) for the thread to end; true when it ended and was joined
  // (also when there is no thread). False on the thread itself.
  bool JoinFor(DWORD ms);
  // Lets the thread run on alone; this object holds no thread afterwards.
  void Detach();
  // Holds a thread not yet joined or detached.
  bool Joinable() const { return obj_ != nullptr; }
  DWORD Id() const;
  // Waitable: signalled once the function has returned. Valid while Joinable().
  HANDLE Handle() const { return handle_; }
  const std::string& Name() const { return name_; }

 private:
  void Release();
  void Abandon();
  std::shared_ptr<ThreadObject> obj_;
  HANDLE handle_ = nullptr;
  std::string name_;
};

// The stop rule: clears *run (if given), sets wake (if given), joins for timeoutMs; a thread that
// does not end in time is detached and logged. True when the thread ended.
bool StopThread(Thread& thread, std::atomic<bool>* run, HANDLE wake, DWORD timeoutMs);

}  // namespace ksys

// The framework's thread start.
using AFX_THREADPROC = UINT (*)(LPVOID);
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

class CWinThread {
 public:
  CWinThread() = default;
  // A thread still running is detached and logged.
  virtual ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts a thread created with CREATE_SUSPENDED; returns the previous suspend count.
  DWORD ResumeThread();
  // Priorities are recorded only; the system scheduler treats all threads alike.
  BOOL SetThreadPriority(int priority);
  int GetThreadPriority() const { return priority_; }
  operator HANDLE() const { return m_hThread; }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // Deletes this object when the thread's function returns (set FALSE before the thread can end
  // when the object is to be waited on and deleted by its owner).
  BOOL m_bAutoDelete = TRUE;
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  std::shared_ptr<ksys::ThreadObject> obj_;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES sa = nullptr);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD createFlags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
// STILL_ACTIVE while the thread runs, else the value its function returned.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
