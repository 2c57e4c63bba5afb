/*
 * These tests pin down the waits of the sync layer: events, waits on one or several handles,
 * critical sections and the per-thread wait hook. Apart from the real-clock and critical-section
 * tests, they put a manual clock in force, so a timeout passes when a test moves the clock. Where
 * a second thread waits, the test first polls ksys::WaitingCount() until that wait is registered,
 * and then advances the clock, sets an event or wakes the thread. Results start at 12345, which no
 * expected wait result equals, so that value means the wait has not returned.
 */
#include "platform/sys/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sys/tests/sys_test_util.h"
#include "platform/sys/thread.h"

namespace {

using systest::Eventually;
using systest::ManualClockScope;
using systest::Moment;

// With a zero timeout a wait just polls. In the first case the first poll takes the signal and the
// second times out; in the second case both succeed until ResetEvent clears the event.
TEST(Event, AutoResetTakesOneWaiterManualResetStaysSet) {
  struct Case {
    BOOL manual;
    BOOL initial;
    DWORD first, second, afterReset;
  } cases[] = {
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  ManualClockScope mc;
  for (const auto& c : cases) {
    HANDLE e = CreateEventW(nullptr, c.manual, c.initial, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.afterReset);
    SetEvent(e);
    SetEvent(e);  // setting twice is still one signal for an auto-reset event
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The wait above used up the single signal of an auto-reset event, while a manual-reset one is
    // still set.
    EXPECT_EQ(WaitForSingleObject(e, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
    // A closed handle makes the wait fail at once rather than time out, and it cannot be closed a
    // second time.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(e));
  }
}

TEST(Event, CEventWrapsTheSameObject) {
  ManualClockScope mc;
  CEvent ev;  // auto-reset, not set
  EXPECT_FALSE(ev.Lock(0));
  ev.SetEvent();
  CSingleLock lock(&ev);
  EXPECT_TRUE(lock.Lock(0));
  // The lock took the auto-reset signal, so a wait through the event's handle finds it clear: both
  // ways reach one object.
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  CEvent manual(TRUE, TRUE);
  EXPECT_EQ(WaitForSingleObject(manual.m_hObject, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
}

TEST(Wait, ManualClockWaitEndsOnlyWhenTheClockPassesTheDeadlineOrOnSignal) {
  ManualClockScope mc;
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> result{12345};
  std::thread waiter([&] { result = WaitForSingleObject(e, 1000); });
  // The deadline counts from the start of the wait. Were the clock moved to 999 first, the
  // deadline would be 1999 and the join below would hang.
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
  Moment();  // real time passing ends nothing
  mc.clock.Advance(999);
  Moment();
  EXPECT_EQ(result.load(), 12345u);
  mc.clock.Sleep(1);  // another thread's sleep moves the clock too
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);

  result = 12345;
  std::thread signalled([&] { result = WaitForSingleObject(e, 1000); });
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
  SetEvent(e);
  signalled.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  // The clock still stands at 999 + 1 from the first half, so the second wait ended without any
  // time passing.
  EXPECT_EQ(mc.clock.NowMs(), 1000);
  CloseHandle(e);
}

TEST(Wait, TimedWaitCarriesItsTimeLeftToTheNextClock) {
  // A wait must not keep using a manual clock that left force (and may be gone).
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> result{12345};
  std::thread waiter;
  {
    // Leaving this block takes the manual clock out of force while the waiter is still inside its
    // wait.
    ManualClockScope mc;
    waiter = std::thread([&] { result = WaitForSingleObject(e, 1000); });
    // The wait has to start on the manual clock, or the 998 ms would not count towards its 1000.
    ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
    mc.clock.Advance(998);
  }
  waiter.join();  // the last 2 ms ran on the real clock
  EXPECT_EQ(result.load(), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Wait, RealClockTimeOutEnds) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 2), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Wait, MultipleObjectsAnyTakesLowestSignalledAllTakesAllAtOnce) {
  ManualClockScope mc;
  HANDLE h[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr),
                 CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  SetEvent(h[1]);
  SetEvent(h[2]);
  // h[1] and h[2] are both set; the lower index wins and only that event is taken.
  EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, h, FALSE, 0), WAIT_OBJECT_0 + 2);  // h[1] was taken
  EXPECT_EQ(WaitForMultipleObjects(3, h, TRUE, 0), WAIT_TIMEOUT);        // h[0] missing: nothing taken
  // h[2] is manual-reset, so being returned by the earlier wait did not clear it.
  EXPECT_EQ(WaitForSingleObject(h[2], 0), WAIT_OBJECT_0);

  std::atomic<DWORD> result{12345};
  std::thread waiter([&] { result = WaitForMultipleObjects(3, h, TRUE, INFINITE); });
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
  // h[0] and h[2] are now set but h[1] is not, so a wait for all has to go on.
  SetEvent(h[0]);
  Moment();
  EXPECT_EQ(result.load(), 12345u);
  SetEvent(h[1]);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h[0], 0), WAIT_TIMEOUT);  // both auto-reset events were taken
  EXPECT_EQ(WaitForSingleObject(h[1], 0), WAIT_TIMEOUT);
  for (HANDLE x : h) CloseHandle(x);
  // The handles were closed just above, so this array holds one closed handle and one null.
  HANDLE bad[2] = {h[0], nullptr};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
}

TEST(CriticalSection, RecursiveForTheOwnerExclusiveForOthers) {
  CCriticalSection cs;
  std::atomic<bool> gotIt{false};
  {
    CSingleLock outer(&cs, TRUE);
    CSingleLock inner(&cs, TRUE);  // same thread again: no deadlock
    EXPECT_TRUE(inner.IsLocked());
    std::thread other([&] {
      CSingleLock l(&cs, TRUE);
      gotIt = true;
    });
    // Two locks less one unlock leaves the section held, so the other thread must still be
    // blocked.
    inner.Unlock();
    Moment();
    EXPECT_FALSE(gotIt.load());  // still held once
    outer.Unlock();
    other.join();
    EXPECT_TRUE(gotIt.load());
  }

  CRITICAL_SECTION plain;
  InitializeCriticalSection(&plain);
  EnterCriticalSection(&plain);
  EnterCriticalSection(&plain);
  // Starts true so that the false checked below can come only from the refused attempt. Joining
  // the thread at once lets a plain bool carry the result.
  bool otherGot = true;
  std::thread([&] { otherGot = TryEnterCriticalSection(&plain); }).join();
  EXPECT_FALSE(otherGot);
  LeaveCriticalSection(&plain);
  LeaveCriticalSection(&plain);
  std::thread([&] {
    otherGot = TryEnterCriticalSection(&plain);
    // The section belongs to the thread that entered it, so that thread has to leave it before the
    // section is deleted.
    if (otherGot) LeaveCriticalSection(&plain);
  }).join();
  EXPECT_TRUE(otherGot);
  DeleteCriticalSection(&plain);
}

TEST(WaitHook, RunsOnTheWaitingThreadWhenWokenAndNotOtherwise) {
  ManualClockScope mc;
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> calls{0};
  std::atomic<DWORD> hookThread{0}, waiterTid{0};
  std::atomic<bool> hookSet{false};
  std::atomic<DWORD> result{12345};
  std::thread waiter([&] {
    waiterTid = GetCurrentThreadId();
    ksys::SetWaitHook([&] {
      hookThread = GetCurrentThreadId();
      ++calls;
    });
    hookSet = true;
    result = WaitForSingleObject(done, INFINITE);
    ksys::SetWaitHook({});
  });
  // The waiter stores its id and sets its hook before it waits, so once it is counted both are
  // ready for WakeWaiter.
  ASSERT_TRUE(Eventually([] { return ksys::WaitingCount() == 1; }));
  ksys::WakeWaiter(waiterTid);
  ASSERT_TRUE(Eventually([&] { return calls.load() == 1; }));
  EXPECT_EQ(hookThread.load(), waiterTid.load());
  // Sent after the first call was counted, so the two wakes show up as two separate calls.
  ksys::WakeWaiter(waiterTid);
  ASSERT_TRUE(Eventually([&] { return calls.load() == 2; }));
  EXPECT_EQ(result.load(), 12345u);  // the hook does not end the wait
  SetEvent(done);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  // Setting the event ended the wait without running the hook a third time.
  EXPECT_EQ(calls.load(), 2);

  // A thread without a hook is not disturbed.
  ksys::WakeWaiter(GetCurrentThreadId());
  // The waiter took the auto-reset signal, so nothing is left for this poll.
  EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_TIMEOUT);
  CloseHandle(done);
}

TEST(WaitHook, WakeBeforeTheWaitIsKeptForIt) {
  // A message sent just before the thread starts waiting must not be lost.
  ManualClockScope mc;
  int calls = 0;
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ksys::SetWaitHook([&] {
    ++calls;
    SetEvent(e);  // handling the message is what lets the wait end
  });
  // No wait is running yet. If this wake were dropped, nothing would set the event and the
  // infinite wait below would never end.
  ksys::WakeWaiter(GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(calls, 1);
  // The hook refers to locals of this test, so it is removed before they go.
  ksys::SetWaitHook({});
  CloseHandle(e);
}

}  // namespace
