// The weekly scheduler of the operation screen: its thread wakes five times a second and has the
// screen run a pass on the user-interface thread, which watches the clock in force, walks the
// day's entries of the week table once for each second and sends the schedule messages to the
// group panel, so that every schedule action and every value it reads belong to that thread.
#include <algorithm>
#include <cstdint>

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/sys/clock.h"
#include "platform/sys/handle.h"
#include "platform/sys/sync.h"
#include "platform/sys/thread.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr UINT kWakeMs = 200;
constexpr DWORD kStopWaitMs = 500;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The local time as a count of seconds (the local fields counted as they read, so a day is
// always 86400 of them); 0 before 1900.
std::int64_t CalendarSeconds(const SYSTEMTIME& t) {
  if (t.wYear < 1900) return 0;
  return DaysFromCivil(t.wYear, t.wMonth, t.wDay) * kDay + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

SYSTEMTIME FromCalendarSeconds(std::int64_t s) {
  std::int64_t z = (s >= 0 ? s : s - (kDay - 1)) / kDay;
  const int sod = static_cast<int>(s - z * kDay);
  SYSTEMTIME t{};
  t.wDayOfWeek = static_cast<WORD>(((z % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  t.wYear = static_cast<WORD>(era * 400 + yoe + (m <= 2 ? 1 : 0));
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(sod / 3600);
  t.wMinute = static_cast<WORD>(sod / 60 % 60);
  t.wSecond = static_cast<WORD>(sod % 60);
  return t;
}

template <class E>
int StartOfDay(const E& e) { return e.byStartHour * 3600 + e.byStartMin * 60 + e.byStartSec; }
template <class E>
int EndOfDay(const E& e) { return e.byEndHour * 3600 + e.byEndMin * 60 + e.byEndSec; }

// An entry's start second 00:00:00 or 00:00:01: it goes on the air at 23:59:57 the day before.
template <class E>
bool RollsOver(const E& e) {
  return e.byStartHour == 0 && e.byStartMin == 0 && e.byStartSec <= 1;
}

template <class E>
bool IsFileList(const E& e) { return e.byType == 0 || e.byType == 80; }

// lParam of the messages that name their entry's weekday (see messages.h).
LPARAM WithDay(int value, int day) { return static_cast<LPARAM>(value | ((day + 1) << 8)); }

}  // namespace

void CManagerWnd::StartWeeklyScheduler() {
  if (m_hSchedulerThread) return;
  m_bSchedulerRun = 1;
  m_hSchedulerTarget = m_hWnd;  // fixed before the thread starts; it never reads m_hWnd
  if (!m_hStopEvent) m_hStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::ResetEvent(m_hStopEvent);
  m_hSchedulerThread = ::CreateThread(nullptr, 0, &CManagerWnd::WeeklySchedulerThread, this, 0, nullptr);
}

void CManagerWnd::StopWeeklyScheduler() {
  m_bSchedulerRun = 0;
  if (!m_hSchedulerThread) return;
  if (m_hStopEvent) ::SetEvent(m_hStopEvent);
  // The thread's synchronous sends are served while this thread waits, so it ends at its next
  // check; a thread still running after the wait is waited for rather than left to touch a
  // destroyed screen.
  if (::WaitForSingleObject(m_hSchedulerThread, kStopWaitMs) == WAIT_TIMEOUT)
    ::WaitForSingleObject(m_hSchedulerThread, INFINITE);
  ::CloseHandle(m_hSchedulerThread);
  m_hSchedulerThread = nullptr;
}

DWORD CManagerWnd::WeeklySchedulerThread(LPVOID param) {
  auto* self = static_cast<CManagerWnd*>(param);
  while (self->m_bSchedulerRun) {
    if (::WaitForSingleObject(self->m_hStopEvent, kWakeMs) != WAIT_TIMEOUT) continue;
    if (!self->m_bSchedulerRun) break;
    // A send to the screen once destroyed returns at once.
    ::SendMessage(self->m_hSchedulerTarget, WM_SCHEDULER_PASS, 0, 0);
  }
  return 0;
}

LRESULT CManagerWnd::OnSchedulerPass(WPARAM, LPARAM) {
  if (m_bSchedulerRun) RunSchedulerPass();
  return 0;
}

void CManagerWnd::RunSchedulerPass() {
  CSystemConfig& sc = g_SystemConfig;
  if (!sc.m_bScheduleEnable || sc.m_bSchedulePause == 1) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::int64_t t = CalendarSeconds(now);
  if (!m_bKTableReceived) {
    m_sched.last = t;
    return;
  }
  if (t == m_sched.last) return;
  // Seconds missed by a short stall are made up in order; a jump of the clock (backwards, or
  // forwards by more than a few seconds) processes only the new second.
  std::int64_t from = t;
  if (m_sched.last >= 0 && t > m_sched.last && t - m_sched.last <= kSchedulerCatchUp) from = m_sched.last + 1;
  m_sched.last = t;
  if (!m_sched.week) m_sched.week = std::make_unique<WeekTimes>();
  for (std::int64_t s = from; s <= t && m_bSchedulerRun; ++s) ProcessScheduleSecond(s == t ? now : FromCalendarSeconds(s), s);
}

void CManagerWnd::SchedulePowerOn() {
  auto& gc = g_GrolbalControl;
  m_wndEtc.m_bPower = 1;
  if (m_pNetwork) {
    m_pNetwork->SendPowerOnOff(TRUE);
    m_pNetwork->SendPowerStateToClients(1);  // the remote clients show the power at once
  }
  if (!gc.m_bPDPowerSwitching && m_hWnd) ::PostMessage(m_hWnd, WM_MON_PD_POWER_LAMP, 0, 1);
  if (g_SystemConfig.m_Monitoring.bUse[0]) {
    // The device monitor writes the PD power register of every unit on its next turns.
    gc.m_byPDPowerValue = 1;
    gc.m_bPDPowerRepeat = 1;
    gc.m_bPDPowerPending = 1;
    if (HWND pd = g_SystemConfig.g_hWndMonPD) ::PostMessage(pd, WM_MON_PD_SYSTEM_POWER, 1, 1);
  }
}

void CManagerWnd::ProcessScheduleSecond(const SYSTEMTIME& now, std::int64_t t) {
  CSystemConfig& sc = g_SystemConfig;
  auto& gc = g_GrolbalControl;
  if (sc.IsHoliday(now.wMonth, now.wDay)) return;
  WeekTimes& week = *m_sched.week;
  {
    CSingleLock lk(&sc.m_csWeekSchedule, TRUE);
    for (int d = 0; d < WEEK_DAYS; ++d) {
      week.nListNum[d] = sc.m_nListNum[d];
      const int n = std::clamp(sc.m_nListNum[d], 0, MAX_SCHEDULE_ENTRY);
      for (int i = 0; i < n; ++i) {
        const _scheduler_list2& e = sc.m_WeekSchedule[i][d];
        week.List[i][d] = EntryTimes{e.byStartHour, e.byStartMin, e.byStartSec, e.byEndHour,
                                     e.byEndMin,    e.byEndSec,   e.byType,     e.nListIndex};
      }
    }
  }
  const int today = now.wDayOfWeek % WEEK_DAYS;
  const int tomorrow = (today + 1) % WEEK_DAYS;
  const int yesterday = (today + WEEK_DAYS - 1) % WEEK_DAYS;
  auto count = [&](int d) { return std::clamp(week.nListNum[d], 0, MAX_SCHEDULE_ENTRY); };
  const int sod = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  const std::int64_t midnight = t - sod;
  const bool lastMinute = now.wHour == 23 && now.wMinute == 59;
  auto send = [&](UINT msg, WPARAM w, LPARAM l) {
    if (m_hWndGroup) ::SendMessage(m_hWndGroup, msg, w, l);
  };

  // The system power goes on "PD On Time" seconds before an entry's start.
  if (!gc.m_bScheduleOnAir) {
    const int lead = sc.m_nPDOnTime;
    bool power = false;
    for (int i = 0; i < count(today) && !power; ++i) power = StartOfDay(week.List[i][today]) - sod == lead;
    if (!power && lastMinute && now.wSecond >= 50 && count(tomorrow) > 0) {
      const EntryTimes& first = week.List[0][tomorrow];
      power = first.byStartHour == 0 && first.byStartMin == 0 && first.byStartSec - now.wSecond + 60 == lead &&
              !m_wndEtc.m_bPower;
    }
    if (power) SchedulePowerOn();
  }

  // Day roll: tomorrow's entry at 00:00:00 or 00:00:01 goes on the air at 23:59:57.
  if (lastMinute && now.wSecond >= 57) {
    if (count(tomorrow) > 0 && RollsOver(week.List[0][tomorrow]) && !gc.m_bScheduleOnAir) {
      send(WM_SCHEDULE_START, 0, WithDay(1, tomorrow));
      sc.m_nListInWeek = 0;
      sc.m_nWeek = tomorrow;
      gc.m_bScheduleOnAir = 1;
      m_sched.dayRoll = true;
      m_sched.rollDay = tomorrow;
    }
  } else {
    m_sched.dayRoll = false;
  }

  bool passEnded = false;
  // An entry of yesterday whose end time is before its start time ends today.
  for (int j = 0; j < count(yesterday) && !passEnded; ++j) {
    const EntryTimes& e = week.List[j][yesterday];
    if (EndOfDay(e) >= StartOfDay(e)) continue;
    const std::int64_t end = midnight + EndOfDay(e);
    const bool onAir = gc.m_bScheduleOnAir && sc.m_nWeek == yesterday && sc.m_nListInWeek == j;
    if (end == t && onAir) {
      send(WM_SCHEDULE_SOURCE, j, WithDay(0, yesterday));
    } else if (end + 1 == t && onAir) {
      send(WM_SCHEDULE_START, j, WithDay(0, yesterday));
      gc.m_bScheduleOnAir = 0;
      sc.m_nWeek = -1;
      sc.m_nListInWeek = -1;
      passEnded = true;
    } else if (end + 2 == t && !gc.m_bScheduleOnAir) {
      send(WM_SCHEDULE_SOURCE_RELEASE, j, WithDay(0, yesterday));
    }
  }

  for (int i = 0; i < count(today) && !passEnded; ++i) {
    // While the day roll holds, the times are those of tomorrow's entry on the air.
    const int day = m_sched.dayRoll ? m_sched.rollDay : today;
    const int index = m_sched.dayRoll ? 0 : i;
    const EntryTimes& e = week.List[index][day];
    const std::int64_t base = m_sched.dayRoll ? midnight + kDay : midnight;
    const std::int64_t start = base + StartOfDay(e);
    // An end before the start falls on the next day.
    const std::int64_t end = base + EndOfDay(e) + (EndOfDay(e) < StartOfDay(e) ? kDay : 0);
    const bool busy = gc.m_bScheduleOnAir != 0;
    if (start == t && busy) {
      send(WM_SCHEDULE_SOURCE, index, WithDay(1, day));
      break;
    }
    if (start == t) continue;
    if (end == t && busy) {
      send(WM_SCHEDULE_SOURCE, index, WithDay(0, day));
      break;
    }
    if (start - 1 == t) break;
    if (start - 3 == t) {
      if (!busy) {
        if (IsFileList(e) && CheckScheduleList(e.nListIndex) != 100) {
          if (m_hWnd) ::PostMessage(m_hWnd, WM_SCHEDULE_MESSAGE, 0, 0);
          break;
        }
        send(WM_SCHEDULE_START, index, WithDay(1, day));
        sc.m_nWeek = day;
        sc.m_nListInWeek = index;
        gc.m_bScheduleOnAir = 1;
      }
      m_sched.prepare[0] = day;
      m_sched.prepare[1] = index;
      send(WM_SCHEDULE_PREPARE_LIST, reinterpret_cast<WPARAM>(m_sched.prepare), 1);
      break;
    }
    if (end + 2 == t && !busy) {
      send(WM_SCHEDULE_SOURCE_RELEASE, index, WithDay(0, day));
      break;
    }
    if (end + 1 == t && busy) {
      send(WM_SCHEDULE_START, index, WithDay(0, day));
      gc.m_bScheduleOnAir = 0;
      sc.m_nWeek = -1;
      sc.m_nListInWeek = -1;
      passEnded = true;
      break;
    }
  }
  if (passEnded) return;

  // An entry recorded as on the air (by Last.cfg, or left by the editor's stop button) that no
  // longer is: its zones go off.
  const int onWeek = sc.m_nWeek, onList = sc.m_nListInWeek;
  if (!gc.m_bScheduleOnAir && onList >= 0) {
    if (onWeek >= 0 && onWeek < WEEK_DAYS && onList < MAX_SCHEDULE_ENTRY) send(WM_SCHEDULE_IDLE, onWeek, onList);
    if (CManager_Control_PC* pc = m_wndControl.m_pPC) pc->EndSchedulePlay();
    sc.m_nWeek = -1;
    sc.m_nListInWeek = -1;
  }
}
