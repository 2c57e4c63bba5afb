// Loading a full installation (160 zones, 32 groups, 12 presets, 4 x 48 macros, every monitored
// unit) into a fresh model, on the manual clock so that the 1 ms pause after each zone costs no
// real time. "Cold" parses every file again, as at start-up; "Warm" reads the cached files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/bench_util.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/tests/full_installation.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"

namespace {

// A private installation folder with the full installation written into it.
class Installation {
 public:
  Installation() {
    std::filesystem::create_directories(dir_.path() / "INI");
    std::filesystem::current_path(dir_.path());
    kbench::PointIniFilesAt(dir_.path());
    auto model = std::make_unique<CSystemConfig>();
    kmodeltest::FillFullInstallation(*model);
    kmodeltest::WriteFullInstallation(*model);
  }

 private:
  kbench::TempFolder dir_;
};

void Load(benchmark::State& state, bool cold) {
  static Installation installation;
  ksys::ManualClock clock(SYSTEMTIME{2024, 3, 0, 15, 9, 0, 0, 0});
  ksys::SetClock(&clock);
  for (auto _ : state) {
    if (cold) kprofile::FlushCache();
    auto model = std::make_unique<CSystemConfig>();
    model->LoadAll();
    if (model->m_nZoneCount != MAX_ZONE) state.SkipWithError("installation not loaded");
    benchmark::DoNotOptimize(model->m_RMRouting[3][1441]);
  }
  ksys::SetClock(nullptr);
}

void BM_LoadAllCold(benchmark::State& state) { Load(state, true); }
void BM_LoadAllWarm(benchmark::State& state) { Load(state, false); }

BENCHMARK(BM_LoadAllCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllWarm)->Unit(benchmark::kMillisecond);

}  // namespace
