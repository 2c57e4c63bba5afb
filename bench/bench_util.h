// Shared pieces of the benchmarks: a private temporary installation folder, and the INI file
// table pointed into it as the tests do it.
#pragma once

#include <stdlib.h>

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

}  // namespace kbench
