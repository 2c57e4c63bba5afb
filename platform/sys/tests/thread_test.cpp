/*
 * These tests cover starting, stopping, joining and abandoning threads, both through ksys::Thread
 * and through the framework and handle functions. A manual clock is in force throughout, so join
 * timeouts run out when a test advances it. Workers block on events that the tests control, and
 * WaitingCount() tells when a thread has reached its wait. LogCapture gathers the layer's log
 * lines, which show whether a stop was quiet or left a thread running.
 */
#include "platform/sys/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/diag.h"
#include "platform/sys/sync.h"
#include "platform/sys/tests/sys_test_util.h"

namespace {

using systest::Eventually;
using systest::ManualClockScope;

// Collects what the layer logs during a test.
struct LogCapture {
  // Guards lines, since the sink may be called from a thread other than the one reading them.
  std::mutex mu;
  std::vector<std::string> lines;
  LogCapture() {
    ksys::SetLogSink([this](ksys::LogLevel, const std::string& l) {
      std::lock_guard lk(mu);
      lines.push_back(l);
    });
  }
  // The sink holds a pointer to this object, so it is removed before the object goes.
  ~LogCapture() { ksys::SetLogSink({}); }
  std::vector<std::string> Lines() {
    std::lock_guard lk(mu);
    return lines;
  }
};

TEST(Thread, StopRuleEndsACooperativeWorker) {
  ManualClockScope mc;
  LogCapture log;
  std::atomic<bool> run{true};
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> rounds{0};
  std::atomic<DWORD> workerTid{0};
  ksys::Thread t;
  ASSERT_TRUE(t.Start(
      [&] {
        workerTid = GetCurrentThreadId();
        while (run) {
          ++rounds;
          // Nobody advances the manual clock here, so the 60 s never pass and the wake event is
          // what ends this wait.
          WaitForSingleObject(wake, 60'000);
        }
      },
      "worker"));
  EXPECT_FALSE(t.Start([] {}));  // one thread per object
  EXPECT_NE(t.Id(), GetCurrentThreadId());
  // Once the worker is counted as waiting, it has also stored its id for the comparison below.
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
  EXPECT_EQ(t.Id(), workerTid.load());
  // Clears run, sets wake and joins: the worker leaves its wait, finds run false and returns.
  EXPECT_TRUE(ksys::StopThread(t, &run, wake, 5000));
  EXPECT_FALSE(t.Joinable());
  EXPECT_EQ(mc.clock.NowMs(), 0);  // ended by the event, not by time
  EXPECT_TRUE(log.Lines().empty());
  CloseHandle(wake);
}

TEST(Thread, StuckWorkerIsDetachedAfterTheJoinTimeOutOnTheManualClock) {
  ManualClockScope mc;
  LogCapture log;
  std::atomic<bool> run{true};
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE stuck = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the worker ignores its stop signal
  std::atomic<bool> finished{false};
  ksys::Thread t;
  ASSERT_TRUE(t.Start(
      [&] {
        WaitForSingleObject(stuck, INFINITE);
        finished = true;
      },
      "stuck"));
  // stopResult starts true, so the false expected below has to come from StopThread.
  std::atomic<bool> stopped{false}, stopResult{true};
  // StopThread blocks until the clock moves, so it runs on a thread of its own while the test
  // advances the time.
  std::thread stopper([&] {
    stopResult = ksys::StopThread(t, &run, wake, 5000);
    stopped = true;
  });
  // With the stopper already waiting, its deadline is at 5000: advancing to 4999 must not end the
  // join, and 1 ms more must.
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 2; }));  // worker waits, stopper joins
  mc.clock.Advance(4999);
  systest::Moment();
  EXPECT_FALSE(stopped.load());
  mc.clock.Advance(1);
  stopper.join();
  EXPECT_FALSE(stopResult.load());
  // The flag was cleared even though this worker never looks at it.
  EXPECT_FALSE(run.load());
  EXPECT_FALSE(t.Joinable());
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("stuck"), std::string::npos);
  EXPECT_NE(lines[0].find("5000 ms"), std::string::npos);
  EXPECT_FALSE(finished.load());  // detached, not killed: it finishes when let go
  SetEvent(stuck);
  // The detached worker still refers to locals of this test, so the test waits for its last write
  // before returning.
  EXPECT_TRUE(Eventually([&] { return finished.load(); }));
  CloseHandle(wake);
  CloseHandle(stuck);
}

TEST(Thread, JoinRunsTheWaitHook) {
  // A thread joining a worker still answers what is sent to it, so the worker can finish.
  ManualClockScope mc;
  HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> joinerTid{0};
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    joinerTid = GetCurrentThreadId();
    ksys::SetWaitHook([&] { SetEvent(answered); });
    ksys::Thread worker;
    worker.Start([&] {
      // This may come before the joiner is waiting; the wake is then kept for its wait.
      ksys::WakeWaiter(joinerTid);  // as a cross-thread send would
      WaitForSingleObject(answered, INFINITE);
    });
    // The wake runs the hook inside this join, the hook sets answered, the worker returns and the
    // join succeeds. Without the hook both threads would wait for ever.
    joined = worker.JoinFor(INFINITE);
    ksys::SetWaitHook({});
  });
  joiner.join();
  EXPECT_TRUE(joined.load());
  CloseHandle(answered);
}

// Hands the parameter back as the exit code, so a test can choose the code it expects.
UINT ReturnParam(LPVOID p) {
  return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(p));
}

TEST(Thread, FrameworkThreadsSuspendedResumedWaitedAndExitCodes) {
  ManualClockScope mc;
  // Created suspended so that m_bAutoDelete can be changed before the thread function can return.
  CWinThread* t = AfxBeginThread(&ReturnParam, reinterpret_cast<LPVOID>(std::uintptr_t{42}), THREAD_PRIORITY_NORMAL,
                                 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  EXPECT_NE(t->m_nThreadID, 0u);
  EXPECT_NE(t->m_nThreadID, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  systest::Moment();
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, 0), WAIT_TIMEOUT);  // held until resumed
  // The result is the suspend count before the call: 1 for a thread still held.
  EXPECT_EQ(t->ResumeThread(), 1u);
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(*t, &code));
  EXPECT_EQ(code, 42u);
  // With automatic deletion off the test owns the object, and the thread has already ended.
  delete t;

  // The default deletes the object (and closes its handle) when the function returns.
  CWinThread* a = AfxBeginThread(&ReturnParam, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  // Copied before resuming, because the object may delete itself at any time after that.
  HANDLE h = a->m_hThread;
  a->ResumeThread();
  EXPECT_TRUE(Eventually([&] { return ksys::LookupHandle(h) == nullptr; }));

  DWORD tid = 0;
  HANDLE c = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 7; }, nullptr, 0, &tid);
  EXPECT_NE(tid, 0u);
  EXPECT_EQ(WaitForSingleObject(c, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(c, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(c));
}

}  // namespace
