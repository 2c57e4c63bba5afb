// Shared pieces of the benchmarks: a private temporary installation folder, and the INI file
// table pointed into it as the tests do it.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/config/tests/installation_folder.h"

namespace kbench {

// A fresh folder under $TMPDIR (or /tmp), left in place.
inline std::filesystem::path MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  return buf.data();
}

// A fresh folder under $TMPDIR (or /tmp), removed with the object. If the process still stands
// inside it then, it moves to "/" first.
class TempFolder {
 public:
  TempFolder() : dir_(MakeTempFolder()) {}
  ~TempFolder() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec).native();
    const auto dir = std::filesystem::weakly_canonical(dir_, ec).native();
    if (cwd == dir || cwd.starts_with(dir + "/")) std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

using kmodeltest::PointIniFilesAt;

// main() of a benchmark whose rig of programs comes up once for all its runs: the rig is started,
// the benchmarks see it through `global` (and whether it came up through `ready`), and every
// program the rig started ends with it. 1 when the rig did not come up.
template <class Rig>
int RunWithRig(int argc, char** argv, Rig*& global, bool& ready) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int result = 0;
  {
    Rig rig;
    global = &rig;
    ready = rig.Start();
    benchmark::RunSpecifiedBenchmarks();
    if (!ready) result = 1;
    global = nullptr;
  }
  benchmark::Shutdown();
  return result;
}

// The p-quantile (0..1) of the samples, by the nearest rank.
inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace kbench
