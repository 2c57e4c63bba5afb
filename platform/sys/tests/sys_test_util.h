#pragma once
// Helpers shared by the tests of clock- and thread-driven code.
#include <chrono>
#include <thread>

#include "platform/sys/clock.h"

namespace systest {

inline SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

// A manual clock in force for the length of a test.
struct ManualClockScope {
  ksys::ManualClock clock{At(2026, 5, 4, 9)};
  ManualClockScope() { ksys::SetClock(&clock); }
  ~ManualClockScope() { ksys::SetClock(nullptr); }
};

// Spins (in real time, bounded far beyond need) until pred holds; a guard against hangs, not a
// timing check.
template <class Pred>
bool Eventually(Pred pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Gives another thread a moment to do what it should not do (return early, take a lock).
inline void Moment() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

}  // namespace systest
