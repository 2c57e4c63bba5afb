/*
 * Tests the manual clock's calendar, its steady millisecond count and its listeners, then the real
 * clock. A ManualClock keeps a local time and a count that move together, except that setting the
 * local time back leaves the count alone. Tests of the global functions (Sleep, GetTickCount,
 * GetLocalTime) put their clock in force through ClockScope; the others call the clock directly.
 */
#include "platform/sys/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>

#include "platform/sys/tests/sys_test_util.h"

namespace {

using systest::At;

// Installs a clock for the length of a test.
struct ClockScope {
  explicit ClockScope(ksys::Clock* c) { ksys::SetClock(c); }
  // Null puts the real clock back in force.
  ~ClockScope() { ksys::SetClock(nullptr); }
};

TEST(ManualClock, CalendarArithmeticAcrossMonthsYearsAndLeapDays) {
  struct Case {
    SYSTEMTIME start;
    std::int64_t advance;
    SYSTEMTIME want;
    int dow;
  } cases[] = {
      {At(2024, 2, 28, 23, 59, 59, 500), 1000, At(2024, 2, 29, 0, 0, 0, 500), 4},  // leap day, Thursday
      {At(2023, 2, 28, 23, 0, 0), 3'600'000, At(2023, 3, 1), 3},                   // no leap day, Wednesday
      {At(1999, 12, 31, 23, 59, 59, 999), 1, At(2000, 1, 1), 6},                   // Saturday
      {At(2100, 2, 28, 12), 86'400'000, At(2100, 3, 1, 12), 1},                    // 2100 is not leap; Monday
      {At(2026, 1, 4, 10), 0, At(2026, 1, 4, 10), 0},                              // Sunday is 0
      {At(2026, 6, 1), 7LL * 86'400'000 + 61'001, At(2026, 6, 8, 0, 1, 1, 1), 1},
  };
  for (const auto& c : cases) {
    // Without a second argument the steady count starts at 0, so afterwards it equals the time
    // advanced. In the last case 61,001 ms beyond seven days is 1 minute, 1 second and 1 ms.
    ksys::ManualClock clock(c.start);
    clock.Advance(c.advance);
    SYSTEMTIME got = clock.LocalTime();
    SYSTEMTIME want = c.want;
    want.wDayOfWeek = static_cast<WORD>(c.dow);
    EXPECT_EQ(got, want) << want.wYear << "-" << want.wMonth << "-" << want.wDay;
    EXPECT_EQ(clock.NowMs(), c.advance);
  }
}

TEST(ManualClock, SleepAdvancesAndSetLocalTimeMovesSteadyOnlyForward) {
  ksys::ManualClock clock(At(2026, 3, 10, 8), 100);
  // Declared after the clock and so destroyed first: the clock is out of force before it goes
  // away.
  ClockScope scope(&clock);
  Sleep(250);
  EXPECT_EQ(GetTickCount64(), 350u);
  SYSTEMTIME t;
  GetLocalTime(&t);
  EXPECT_EQ(t, [] { auto w = At(2026, 3, 10, 8, 0, 0, 250); w.wDayOfWeek = 2; return w; }());

  clock.SetLocalTime(At(2026, 3, 10, 9));  // one hour minus 250 ms forward
  // The count stood at 350 and the local time at 8:00:00.250; the step to 9:00 adds 3,599,750,
  // which makes 3,600,100.
  EXPECT_EQ(clock.NowMs(), 100 + 3'600'000);
  clock.SetLocalTime(At(2026, 3, 9, 9));  // a day back: the steady count stays
  EXPECT_EQ(clock.NowMs(), 100 + 3'600'000);
  EXPECT_EQ(clock.LocalTime().wDay, 9);
  EXPECT_EQ(clock.LocalTime().wDayOfWeek, 1);
}

TEST(ManualClock, TickCountWrapsAt32Bits) {
  // The count starts at 0xFFFFFFF6, ten short of the wrap, so 20 more leaves 10 in the low 32
  // bits.
  ksys::ManualClock clock(At(2026, 1, 1), 0xFFFFFFFFLL - 9);
  ClockScope scope(&clock);
  DWORD before = GetTickCount();
  clock.Advance(20);
  EXPECT_EQ(GetTickCount(), 10u);
  EXPECT_EQ(GetTickCount() - before, 20u);  // the programs' unsigned differences survive the wrap
  EXPECT_EQ(GetTickCount64(), 0x100000000ULL + 10);
}

void CountMove(void* ctx) { static_cast<std::atomic<int>*>(ctx)->fetch_add(1); }

TEST(ManualClock, EveryMoveCallsTheListenersUntilRemoved) {
  std::atomic<int> calls{0};
  ksys::AddClockListener(&CountMove, &calls);
  ksys::ManualClock clock(At(2026, 1, 1));
  clock.Advance(5);
  clock.Sleep(5);
  clock.SetLocalTime(At(2026, 1, 2));
  // One call each for Advance, Sleep and SetLocalTime.
  EXPECT_EQ(calls.load(), 3);
  ksys::RemoveClockListener(&CountMove, &calls);
  clock.Advance(5);
  EXPECT_EQ(calls.load(), 3);
}

TEST(RealClock, IsInForceByDefaultAndReallySleeps) {
  // A manual clock is installed and taken out again first, so the test also covers the way back to
  // the real one.
  ksys::ManualClock manual(At(2026, 1, 1));
  ksys::SetClock(&manual);
  ksys::SetClock(nullptr);
  ASSERT_FALSE(ksys::GetClock().IsManual());

  std::int64_t t0 = ksys::GetClock().NowMs();
  Sleep(3);
  EXPECT_GE(ksys::GetClock().NowMs() - t0, 3);

  // Local time agrees with the C library's idea of today (checked around the call).
  time_t now = time(nullptr);
  tm lt{};
  localtime_r(&now, &lt);
  SYSTEMTIME t;
  GetLocalTime(&t);
  if (t.wSecond != 0 || lt.tm_sec != 59) {  // no minute rollover between the two reads
    EXPECT_EQ(t.wYear, lt.tm_year + 1900);
    EXPECT_EQ(t.wMonth, lt.tm_mon + 1);
    EXPECT_EQ(t.wDayOfWeek, lt.tm_wday);
    EXPECT_EQ(t.wDay, lt.tm_mday);
    EXPECT_EQ(t.wHour, lt.tm_hour);
  }
}

}  // namespace
