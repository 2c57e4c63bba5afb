#pragma once
// Every time of day, tick count, sleep and timed wait goes through the clock, so that a test can
// run minutes of timers or a whole day of schedule in milliseconds on the manual clock.
#include <cstdint>

#include "platform/base/types.h"

namespace ksys {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a steady count (not the time of day).
  virtual std::int64_t NowMs() = 0;
  // The local date and time (with the day of the week, 0 = Sunday).
  virtual SYSTEMTIME LocalTime() = 0;
  // Real clock: sleeps. Manual clock: advances itself by ms and returns.
  virtual void Sleep(std::int64_t ms) = 0;
  virtual bool IsManual() const { return false; }
};

// The clock in force: the real one unless a test installed another.
Clock& GetClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership; a manual clock
// destroyed while in force puts the real one back. Timed waits in progress carry the time they
// have left over to the new clock.
void SetClock(Clock* clock);

// A clock that moves only when told to (or when someone sleeps on it). Advancing it wakes every
// timed wait whose deadline it passes.
class ManualClock : public Clock {
 public:
  // Starts at the given local time (a valid date; wDayOfWeek is computed) with the steady count
  // at startMs (0 unless a test wants, say, a tick count about to wrap).
  explicit ManualClock(const SYSTEMTIME& start, std::int64_t startMs = 0);
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  std::int64_t NowMs() override;
  SYSTEMTIME LocalTime() override;
  void Sleep(std::int64_t ms) override;
  bool IsManual() const override { return true; }
  void Advance(std::int64_t ms);
  void SetLocalTime(const SYSTEMTIME& t);  // jumps the time of day; the steady count moves by the difference when forward

 private:
  struct Impl;
  Impl* impl_;
 public:
  ~ManualClock() override;
};

// Called by the manual clock after every move; the wait machinery registers here. A listener runs
// on the thread that moved the clock and must not add or remove listeners itself; once
// RemoveClockListener returns the listener is no longer running.
using ClockListener = void (*)(void* ctx);
void AddClockListener(ClockListener fn, void* ctx);
void RemoveClockListener(ClockListener fn, void* ctx);

}  // namespace ksys

// The platform calls the programs make by these names.
void Sleep(DWORD ms);
DWORD GetTickCount();
std::uint64_t GetTickCount64();
void GetLocalTime(SYSTEMTIME* st);
