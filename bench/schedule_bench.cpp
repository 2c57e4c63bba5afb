// One simulated week of a full weekly schedule (7 days x 80 entries of 2 minutes, file lists
// whose files exist) on the manual clock: the scheduler's pass once for every second, with the
// group panel's handlers switching zones and the file player opening and playing each entry's
// file into the recording sink. Reports the console's CPU time per simulated day.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "bench/no_view.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/uihost.h"

namespace {

using kbench::NoView;

SYSTEMTIME Sunday() {
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 5, t.wDay = 31;
  return t;
}

struct Installation {
  kbench::TempFolder folder;
  ksys::ManualClock clock{Sunday()};
  CWnd frame;
  NoView view;
  CNetwork_Wnd link;
  CManagerWnd screen;

  Installation() {
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    kaudio::ReselectSink();
    ksys::SetClock(&clock);
    const std::filesystem::path ini = folder.path() / "INI";
    std::filesystem::create_directories(ini);
    g_INIManager.SetFilePath(23, (ini / "Sch_mp3_Cfg.QXF").wstring().c_str());
    const std::filesystem::path wav = folder.path() / "music.wav";
    atest::WriteWav(wav, 8000, 2, 8000, 0.3f, 0.3f);
    {
      std::ofstream lists(ini / "Sch_mp3_Cfg.QXF");
      lists << "[1]\r\nCount=1\r\n0=" << wav.string() << "\r\n";
    }
    kprofile::FlushCache();
    CSystemConfig& sc = g_SystemConfig;
    sc.m_nZoneCount = MAX_ZONE;
    for (int z = 0; z < MAX_ZONE; ++z) {
      _zone_info& zone = sc.m_Zones[z];
      zone.bEnabled = 1;
      zone.nLumo = z / 16;
      zone.nIndex = z % 16;
      zone.nOut = z % 8;
      zone.nNewSlot = z;
    }
    sc.m_Sources[2].bUse = 1;
    sc.m_Sources[2].nType = 7;
    sc.m_Monitoring.bUse[0] = 0;
    auto week = std::make_unique<_week_schedule>();
    for (int d = 0; d < WEEK_DAYS; ++d) {
      week->nListNum[d] = MAX_SCHEDULE_ENTRY;
      for (int i = 0; i < MAX_SCHEDULE_ENTRY; ++i) {
        // Every 15 minutes from 02:00, two minutes long, 20 zones each.
        _scheduler_list2& e = week->List[i][d];
        const int start = 2 * 3600 + i * 900, end = start + 120;
        e.byStartHour = start / 3600, e.byStartMin = start / 60 % 60, e.byStartSec = start % 60;
        e.byEndHour = end / 3600, e.byEndMin = end / 60 % 60, e.byEndSec = end % 60;
        e.byType = 0;
        e.nListIndex = 1;
        for (int z = 0; z < 20; ++z) e.bZone[(i * 7 + z) % MAX_ZONE] = 1;
      }
    }
    sc.SetWeekSchedule(*week);
    sc.m_bScheduleEnable = 1;
    frame.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    screen.m_pView = &view;
    screen.m_pNetwork = &link;
    screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &frame, CManagerWnd::kControlId);
    screen.CreatePanels();
    screen.StopWeeklyScheduler();
    screen.m_bSchedulerRun = 1;
    screen.m_bKTableReceived = 1;
    g_GrolbalControl.m_bLinkOK = 1;
    kui::PumpUntilIdle();
  }
  ~Installation() {
    screen.DestroyWindow();
    frame.DestroyWindow();
    kui::PumpUntilIdle();
    ksys::SetClock(nullptr);
  }
  // The controller frames the steps queued are taken off (no link runs here).
  void Drain() {
    BYTE buf[CQue::kMaxLength];
    int length = 0;
    BYTE type = 0;
    while (link.m_pQueue->Pop(buf, sizeof buf, length, type)) {
    }
  }
};

void BM_ScheduleWeek(benchmark::State& state) {
  Installation in;
  int entries = 0;
  for (auto _ : state) {
    SYSTEMTIME t = Sunday();
    in.clock.SetLocalTime(t);
    for (int s = 0; s < 7 * 86400; ++s) {
      in.clock.Advance(1000);
      in.screen.RunSchedulerPass();
      if (g_GrolbalControl.m_bScheduleOnAir && g_SystemConfig.m_nListInWeek >= 0) ++entries;
      if (s % 60 == 0) {
        in.Drain();
        kui::PumpUntilIdle();
        kaudio::RecordTake();
      }
    }
  }
  state.counters["days"] = benchmark::Counter(7.0 * state.iterations());
  state.counters["on_air_s"] = entries;
}
BENCHMARK(BM_ScheduleWeek)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
