/*
 * Answers tick counts, local time and sleeps through one replaceable clock. The calls at the end
 * go through GetClock, which reads g_clock and takes null as the real clock, so SetClock redirects
 * them together. The manual clock keeps a steady count and a local time under its own mutex, using
 * the calendar functions to turn dates into milliseconds and back. Installing or moving a clock
 * changes the time first and runs the listeners afterwards.
 */
#include "platform/sys/clock.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

namespace ksys {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 12) is -1,
// not 0. Dates before 1970 depend on it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month and day may overflow their range).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Bring the month into 1..12 first so that out-of-range months roll into the year.
  y += FloorDiv(m - 1, 12);
  m = m - 1 - FloorDiv(m - 1, 12) * 12 + 1;
  // Years are counted from March so that the leap day comes last; January and February belong to
  // the year before.
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Day within the March-based year: 1 January gives (153 * 10 + 2) / 5 = 306. For 1970, era 4 and
  // yoe 369 then add up to 719468 days, and the result is 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing: the last day of an era, 146096, gives 145999 / 365 =
  // 399 and not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// A local date and time as milliseconds since 1970-01-01 00:00 local (no time zone involved).
std::int64_t ToLocalMs(const SYSTEMTIME& t) {
  return DaysFromCivil(t.wYear, t.wMonth, t.wDay) * kMsPerDay + std::int64_t{t.wHour} * 3'600'000 +
         std::int64_t{t.wMinute} * 60'000 + std::int64_t{t.wSecond} * 1000 + t.wMilliseconds;
}

SYSTEMTIME FromLocalMs(std::int64_t ms) {
  // -1 ms gives day -1 with 86399999 ms left over, which is 23:59:59.999 on 31 December 1969.
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  std::int64_t rest = ms - days * kMsPerDay;
  std::int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  const std::int64_t w = days + 4;  // 1970-01-01 was a Thursday
  t.wDayOfWeek = static_cast<WORD>(w - FloorDiv(w, 7) * 7);
  t.wHour = static_cast<WORD>(rest / 3'600'000);
  rest %= 3'600'000;
  t.wMinute = static_cast<WORD>(rest / 60'000);
  rest %= 60'000;
  t.wSecond = static_cast<WORD>(rest / 1000);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

class RealClock : public Clock {
 public:
  std::int64_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
  }

  SYSTEMTIME LocalTime() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm lt{};
    localtime_r(&ts.tv_sec, &lt);
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(lt.tm_year + 1900);
    t.wMonth = static_cast<WORD>(lt.tm_mon + 1);
    t.wDayOfWeek = static_cast<WORD>(lt.tm_wday);
    t.wDay = static_cast<WORD>(lt.tm_mday);
    t.wHour = static_cast<WORD>(lt.tm_hour);
    t.wMinute = static_cast<WORD>(lt.tm_min);
    // A leap second can come as 60 and is folded into 59.
    t.wSecond = static_cast<WORD>(lt.tm_sec > 59 ? 59 : lt.tm_sec);
    t.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1'000'000);
    return t;
  }

  void Sleep(std::int64_t ms) override {
    if (ms <= 0) {
      sched_yield();
      return;
    }
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1'000'000)};
    // Receives the time left when a signal cuts the sleep short, so the retry does not start over.
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
  }
};

RealClock g_real;
std::atomic<Clock*> g_clock{nullptr};

struct Listener {
  ClockListener fn;
  void* ctx;
};
std::mutex g_listenerMu;  // held while listeners run, so removal waits for a running call
std::vector<Listener> g_listeners;

// The mutex is not recursive, so a listener must not move or install a clock either.
void NotifyListeners() {
  std::lock_guard lk(g_listenerMu);
  for (const auto& l : g_listeners) l.fn(l.ctx);
}

}  // namespace

Clock& GetClock() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : g_real;
}

void SetClock(Clock* clock) {
  g_clock.store(clock, std::memory_order_release);
  NotifyListeners();  // timed waits go on with the clock now in force
}

void AddClockListener(ClockListener fn, void* ctx) {
  std::lock_guard lk(g_listenerMu);
  g_listeners.push_back({fn, ctx});
}

// Takes out one matching pair per call: a pair added twice needs two removals, and an unknown one
// is ignored.
void RemoveClockListener(ClockListener fn, void* ctx) {
  std::lock_guard lk(g_listenerMu);
  for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it) {
    if (it->fn == fn && it->ctx == ctx) {
      g_listeners.erase(it);
      return;
    }
  }
}

struct ManualClock::Impl {
  std::mutex mu;
  std::int64_t steadyMs = 0;
  std::int64_t localMs = 0;
};

ManualClock::ManualClock(const SYSTEMTIME& start, std::int64_t startMs) : impl_(new Impl) {
  impl_->steadyMs = startMs;
  impl_->localMs = ToLocalMs(start);
}

ManualClock::~ManualClock() {
  Clock* self = this;
  // Restores the real clock only if this one is still installed; another clock set since then
  // stays.
  if (g_clock.compare_exchange_strong(self, nullptr)) NotifyListeners();
  delete impl_;
}

std::int64_t ManualClock::NowMs() {
  std::lock_guard lk(impl_->mu);
  return impl_->steadyMs;
}

SYSTEMTIME ManualClock::LocalTime() {
  std::lock_guard lk(impl_->mu);
  return FromLocalMs(impl_->localMs);
}

// Moves time for everyone: two threads sleeping 100 ms each advance it by 200.
void ManualClock::Sleep(std::int64_t ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  Advance(ms);
}

void ManualClock::Advance(std::int64_t ms) {
  if (ms < 0) return;
  {
    std::lock_guard lk(impl_->mu);
    impl_->steadyMs += ms;
    impl_->localMs += ms;
  }
  // Runs with impl_->mu released, because a listener that reads this clock takes that mutex.
  NotifyListeners();
}

void ManualClock::SetLocalTime(const SYSTEMTIME& t) {
  {
    std::lock_guard lk(impl_->mu);
    const std::int64_t target = ToLocalMs(t);
    // From 10:00 to 10:05 the steady count gains 300000; going back to 09:00 leaves it alone, so
    // it never runs backwards.
    if (target > impl_->localMs) impl_->steadyMs += target - impl_->localMs;
    impl_->localMs = target;
  }
  NotifyListeners();
}

}  // namespace ksys

void Sleep(DWORD ms) {
  if (ms == 0xFFFFFFFFu) {  // INFINITE: never returns, on any clock
    for (;;) pause();
  }
  ksys::GetClock().Sleep(ms);
}

// Keeps the low 32 bits: the count returns to 0 after 4294967296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(static_cast<std::uint64_t>(ksys::GetClock().NowMs())); }

std::uint64_t GetTickCount64() { return static_cast<std::uint64_t>(ksys::GetClock().NowMs()); }

void GetLocalTime(SYSTEMTIME* st) {
  if (st) *st = ksys::GetClock().LocalTime();
}
