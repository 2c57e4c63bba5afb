/*
 * Threads are built on ThreadObject, a waitable kernel object shared by its handles, its owner and
 * the running thread itself. Launch starts a std::thread that publishes its id, waits at a gate
 * until released, runs the body, and then stores the exit code and signals the object under
 * WaitLock(). ksys::Thread owns one such thread and either joins or detaches it; CWinThread and
 * CreateThread offer the same object through the Windows-style interface. Waiting goes through
 * WaitForSingleObject on the handle, and the std::thread is joined once the object is signalled.
 * Owners do not block on a thread that is still running when they go: they log a warning and
 * detach it.
 */
#include "platform/sys/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sys/diag.h"
#include "platform/sys/sync.h"

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

namespace ksys {

// A running or ended thread: signalled once its function returned.
class ThreadObject : public KernelObject {
 public:
  // The last reference may be dropped by the thread itself, which cannot join itself, and
  // destroying a joinable std::thread would end the process. Hence the detach.
  ~ThreadObject() override {
    std::lock_guard lk(threadMu);
    if (th.joinable()) th.detach();
  }
  bool IsSignaledLocked() override { return done; }

  // Starts body on a new thread, held at the gate when suspended; returns once the thread's id is
  // known. after runs on the thread once the object is signalled.
  bool Launch(const std::shared_ptr<ThreadObject>& self, std::function<DWORD()> body, bool suspended,
              std::string name, std::function<void()> after = {}) {
    // Set before the thread exists, so it needs no lock here.
    released = !suspended;
    // Held while th is assigned, so that Join and Detach cannot touch it halfway.
    std::lock_guard lk(threadMu);
    try {
      // The thread's own copy of self keeps the object alive until the function is through, even
      // if all handles are closed and the owner is gone.
      th = std::thread([self, body = std::move(body), name = std::move(name), after = std::move(after)] {
        // Linux allows 15 characters and a terminator; a longer name would be refused, so it is
        // cut.
        if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        {
          std::unique_lock g(self->gateMu);
          self->tid = GetCurrentThreadId();
          // One condition variable serves both sides: Launch waits on it for the id, and this
          // thread then waits on it for the release.
          self->gateCv.notify_all();
          self->gateCv.wait(g, [&] { return self->released; });
        }
        DWORD code = body();
        {
          // The exit code and done change under one lock, so whoever finds the thread ended also
          // reads its final code.
          std::lock_guard w(WaitLock());
          self->exitCode = code;
          self->done = true;
          SignalChangedLocked(self.get());
        }
        // Runs with WaitLock() released, because it may delete the CWinThread and close its
        // handle.
        if (after) after();
      });
    } catch (const std::system_error&) {
      // The system could not start a thread; th stays empty and there is no id to wait for.
      return false;
    }
    std::unique_lock g(gateMu);
    gateCv.wait(g, [&] { return tid != 0; });
    return true;
  }

  // Returns the previous suspend count.
  DWORD Resume() {
    // The gate is either shut or open, so the count returned is 1 the first time a suspended
    // thread is resumed and 0 after that.
    std::lock_guard g(gateMu);
    DWORD was = released ? 0 : 1;
    released = true;
    gateCv.notify_all();
    return was;
  }

  void Join() {
    std::lock_guard lk(threadMu);
    if (th.joinable()) th.join();
  }

  void Detach() {
    std::lock_guard lk(threadMu);
    if (th.joinable()) th.detach();
  }

  bool Ended() {
    std::lock_guard w(WaitLock());
    return done;
  }

  std::mutex threadMu;
  std::thread th;
  std::mutex gateMu;
  std::condition_variable gateCv;
  bool released = true;
  DWORD tid = 0;              // under gateMu until Launch returns, constant after
  bool done = false;          // under WaitLock()
  DWORD exitCode = STILL_ACTIVE;  // under WaitLock()
};

namespace {

// Null both for an unknown handle and for a handle to another kind of object, such as an event.
std::shared_ptr<ThreadObject> ThreadOf(HANDLE h) { return std::dynamic_pointer_cast<ThreadObject>(LookupHandle(h)); }

void LogLeftRunning(const std::string& name, DWORD tid, const char* why) {
  LogLine(LogLevel::Warning, "thread " + (name.empty() ? std::string("(unnamed)") : name) + " (id " +
                                 std::to_string(tid) + ") " + why + "; left running detached");
}

}  // namespace

Thread::~Thread() { Abandon(); }

// An ended thread is joined, which takes no noticeable time; one still running is logged and
// detached so that the owner does not hang.
void Thread::Abandon() {
  if (!obj_) return;
  if (obj_->Ended()) {
    obj_->Join();
  } else {
    LogLeftRunning(name_, obj_->tid, "still running when its owner went");
    obj_->Detach();
  }
  Release();
}

// The handle is taken out of other, so that it is closed by one owner only.
Thread::Thread(Thread&& other) noexcept
    : obj_(std::move(other.obj_)), handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The thread held so far has to be settled first, or its handle would be overwritten and never
    // closed.
    Abandon();
    obj_ = std::move(other.obj_);
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

// Refuses an empty function and an object that already holds a thread. When the launch fails the
// object is left unchanged, so Start may be called again.
bool Thread::Start(std::function<void()> fn, std::string name) {
  if (obj_ || !fn) return false;
  auto obj = std::make_shared<ThreadObject>();
  if (!obj->Launch(
          obj,
          [fn = std::move(fn)] {
            fn();
            return DWORD{0};
          },
          false, name))
    return false;
  obj_ = std::move(obj);
  handle_ = RegisterHandle(obj_);
  name_ = std::move(name);
  return true;
}

bool Thread::JoinFor(DWORD ms) {
  if (!obj_) return true;
  // A thread waiting for its own end would never return.
  if (obj_->tid == GetCurrentThreadId()) return false;
  // Waiting on the handle rather than in std::thread::join gives the timeout, follows the clock in
  // force and lets the caller's wait hook run. On a timeout the object keeps its thread, so the
  // join can be tried again.
  if (WaitForSingleObject(handle_, ms) != WAIT_OBJECT_0) return false;
  obj_->Join();
  Release();
  return true;
}

void Thread::Detach() {
  if (!obj_) return;
  obj_->Detach();
  Release();
}

DWORD Thread::Id() const { return obj_ ? obj_->tid : 0; }

void Thread::Release() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
  obj_.reset();
}

// The flag is cleared before the event is set. The other way round, a worker could wake, still see
// run as true and go back to waiting with the signal used up.
bool StopThread(Thread& thread, std::atomic<bool>* run, HANDLE wake, DWORD timeoutMs) {
  if (run) run->store(false);
  if (wake) SetEvent(wake);
  if (thread.JoinFor(timeoutMs)) return true;
  // Logged before Detach, which drops the object and would make Id() return 0.
  LogLeftRunning(thread.Name(), thread.Id(), ("did not end within " + std::to_string(timeoutMs) + " ms").c_str());
  thread.Detach();
  return false;
}

}  // namespace ksys

CWinThread::~CWinThread() {
  if (obj_) {
    // Joining here would be a thread joining itself.
    if (obj_->tid == GetCurrentThreadId()) {
      obj_->Detach();  // deleted by its own thread as it ends
    } else if (obj_->Ended()) {
      obj_->Join();
    } else {
      ksys::LogLeftRunning({}, obj_->tid, "still running when its object was deleted");
      obj_->Detach();
    }
  }
  if (m_hThread) CloseHandle(m_hThread);
}

DWORD CWinThread::ResumeThread() { return obj_ ? obj_->Resume() : static_cast<DWORD>(-1); }

BOOL CWinThread::SetThreadPriority(int priority) {
  priority_ = priority;
  return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES) {
  if (!proc) return nullptr;
  auto* t = new CWinThread;
  t->m_pfnThreadProc = proc;
  t->m_pThreadParams = param;
  t->priority_ = priority;
  auto obj = std::make_shared<ksys::ThreadObject>();
  t->obj_ = obj;
  // Whether to delete the object is settled before the thread signals its end: once signalled, an
  // owner that waited on it may delete it at any moment.
  auto autoDelete = std::make_shared<bool>(false);
  // Launched suspended whatever the flags say, since the id and handle of t are filled in
  // afterwards.
  bool ok = obj->Launch(
      obj,
      [t, proc, param, autoDelete] {
        // m_bAutoDelete is read after proc returns, so it may be changed until then.
        UINT code = proc(param);
        *autoDelete = t->m_bAutoDelete != FALSE;
        return static_cast<DWORD>(code);
      },
      true, {},
      [t, autoDelete] {
        if (*autoDelete) delete t;
      });
  if (!ok) {
    // Otherwise the destructor would find an object that never ended and log a thread left
    // running.
    t->obj_.reset();
    delete t;
    return nullptr;
  }
  // Held at the gate until the object is complete, since an auto-deleting thread may end at once.
  t->m_nThreadID = obj->tid;
  t->m_hThread = ksys::RegisterHandle(obj);
  // From here on an auto-deleting thread may already have deleted t. A caller that wants to use
  // the object passes CREATE_SUSPENDED and resumes it when ready.
  if (!(createFlags & CREATE_SUSPENDED)) obj->Resume();
  return t;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD createFlags,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ksys::ThreadObject>();
  // Closing the returned handle does not stop the thread, which holds its own reference to the
  // object.
  if (!obj->Launch(obj, [start, param] { return start(param); }, (createFlags & CREATE_SUSPENDED) != 0, {}))
    return nullptr;
  if (threadId) *threadId = obj->tid;
  return ksys::RegisterHandle(obj);
}

DWORD ResumeThread(HANDLE thread) {
  auto obj = ksys::ThreadOf(thread);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return obj->Resume();
}

BOOL SetThreadPriority(HANDLE thread, int) { return ksys::ThreadOf(thread) ? TRUE : FALSE; }

// Gives STILL_ACTIVE until the thread function has returned. An invalid handle and a null exitCode
// both fail with ERROR_INVALID_HANDLE.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto obj = ksys::ThreadOf(thread);
  if (!obj || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard w(ksys::WaitLock());
  *exitCode = obj->exitCode;
  return TRUE;
}
