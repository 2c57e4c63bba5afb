// The start-up compaction of Sch_mp3_Cfg: 599 play lists of 20 files each (Korean names), read,
// written to Sch_mp3_tmp and written back, as every start of the console does it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"

namespace {

class Installation {
 public:
  Installation() {
    std::filesystem::create_directories(dir_.path() / "INI");
    kbench::PointIniFilesAt(dir_.path());
    std::wstring text;
    for (int n = 1; n <= 599; ++n) {
      text += L"[" + std::to_wstring(n) + L"]\r\nCount=20\r\n";
      for (int k = 0; k < 20; ++k) {
        text += std::to_wstring(k) + L"=C:\\Keldra\\MP3 Source\\아침 방송 " + std::to_wstring(n) + L"\\노래 " +
                std::to_wstring(k) + L".mp3\r\n";
      }
    }
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    auto body = kbase::WideToUtf16Le(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    std::ofstream(dir_.path() / "INI" / "Sch_mp3_Cfg.QXF", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  kbench::TempFolder dir_;
};

void BM_CompactSchMp3Lists(benchmark::State& state) {
  Installation installation;
  auto model = std::make_unique<CSystemConfig>();
  for (auto _ : state) {
    state.PauseTiming();
    kprofile::FlushCache();  // every start parses the file anew
    state.ResumeTiming();
    model->CompactSchMp3Lists();
  }
}
BENCHMARK(BM_CompactSchMp3Lists)->Unit(benchmark::kMillisecond);

}  // namespace
