// The weekly schedule against the controller simulator on the real clock: an entry placed about
// 20 s after the link is up (and the controller's k table in) puts its zone command on the
// simulator's line at its start - 3 s, and its zones go off after its end.
#include <chrono>

#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;
using Steady = std::chrono::steady_clock;

class ScheduleZorn : public ZornOperationTest {
 protected:
  void TearDown() override {
    ZornOperationTest::TearDown();
    g_SystemConfig.m_bScheduleEnable = 0;
  }
  // The zone commands on the line (mode byte first).
  std::vector<BYTE> ZoneModes() {
    std::vector<BYTE> modes;
    for (const Bytes& p : OnLine(0x05))
      if (!p.empty()) modes.push_back(p[0]);
    return modes;
  }
};

TEST_F(ScheduleZorn, AnEntryPutsItsZoneCommandOnTheLineOnTimeAndItsZonesGoOffAtItsEnd) {
  SYSTEMTIME probe;
  ::GetLocalTime(&probe);
  if (probe.wHour == 23 && probe.wMinute >= 58) GTEST_SKIP() << "the entry would cross midnight";
  for (int i = 0; i < 4; ++i) Zone(i, 2, i, i, i);
  CSystemConfig& sc = g_SystemConfig;
  sc.m_Monitoring.bUse[0] = 0;
  sc.m_bScheduleEnable = 0;
  sc.m_bSchedulePause = 0;
  sc.m_nWeek = -1;
  sc.m_nListInWeek = -1;
  sc.SetHolidays(CArray<SYSTEMTIME>());
  g_GrolbalControl.m_bScheduleOnAir = 0;
  Screen();
  net_.m_hWndManager = screen_->m_hWnd;

  ASSERT_NO_FATAL_FAILURE(StartLine());
  net_.RequestControllerState();  // as the main view asks at link-up
  ASSERT_TRUE(Eventually([&] { return screen_->m_bKTableReceived == 1; }, 5000));

  // A tuner entry of zones 0 and 1, 20 s from now, 3 s long.
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const auto steadyNow = Steady::now();
  const int sodNow = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  const int start = sodNow + 20, end = start + 3;
  auto week = std::make_unique<_week_schedule>();
  _scheduler_list2& e = week->List[0][now.wDayOfWeek];
  e.byStartHour = start / 3600, e.byStartMin = start / 60 % 60, e.byStartSec = start % 60;
  e.byEndHour = end / 3600, e.byEndMin = end / 60 % 60, e.byEndSec = end % 60;
  e.byType = 1;
  e.bZone[0] = e.bZone[1] = 1;
  week->nListNum[now.wDayOfWeek] = 1;
  sc.SetWeekSchedule(*week);
  sc.m_bScheduleEnable = 1;

  // Due when the clock turns to start - 3 (and to end + 1), counted from now's milliseconds.
  auto dueAt = [&](int sod) { return steadyNow + std::chrono::milliseconds((sod - sodNow) * 1000 - now.wMilliseconds); };
  ASSERT_TRUE(Eventually([&] { return !ZoneModes().empty(); }, 30000));
  const auto onSeen = Steady::now();
  EXPECT_EQ(ZoneModes().front(), 0x20);
  const auto onLate = std::chrono::duration_cast<std::chrono::milliseconds>(onSeen - dueAt(start - 3)).count();
  RecordProperty("zone_on_late_ms", static_cast<int>(onLate));
  EXPECT_GE(onLate, -50);
  EXPECT_LT(onLate, 1000);
  // The scheduler thread notes the entry on the air when the command's send returns, a moment
  // after it reached the line.
  EXPECT_TRUE(Eventually([] { return g_GrolbalControl.m_bScheduleOnAir == 1; }, 2000));
  EXPECT_TRUE(Eventually([] { return g_SystemConfig.m_Zones[0].bEventOn[4] == 1; }, 2000));

  ASSERT_TRUE(Eventually([&] { return ZoneModes().size() >= 2; }, 15000));
  const auto offSeen = Steady::now();
  EXPECT_EQ(ZoneModes()[1], 0x21);
  const auto offLate = std::chrono::duration_cast<std::chrono::milliseconds>(offSeen - dueAt(end + 1)).count();
  RecordProperty("zone_off_late_ms", static_cast<int>(offLate));
  EXPECT_GE(offLate, -50);
  EXPECT_LT(offLate, 1000);
  EXPECT_TRUE(Eventually([] { return g_GrolbalControl.m_bScheduleOnAir == 0; }, 2000));
  EXPECT_TRUE(Eventually([] { return g_SystemConfig.m_Zones[0].bEventOn[4] == 0; }, 2000));
}

}  // namespace
