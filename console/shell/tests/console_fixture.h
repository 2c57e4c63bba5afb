#pragma once
// What the console's start-up tests share: a program folder of their own with its INI files,
// and reading back what the console wrote.
#include <signal.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "console/config/AppPath.h"
#include "console/config/INIManager.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"

namespace consoletest {

// Makes a folder the console's program folder for as long as the object lives: the current
// folder (where the logs go) and g_szAppPath.
class ProgramFolder {
 public:
  explicit ProgramFolder(std::filesystem::path folder)
      : folder_(std::move(folder)), previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    std::wstring app = kbase::Utf8ToWide(folder_.string());
    std::wcsncpy(g_szAppPath, app.c_str(), MAX_PATH - 1);
  }
  ~ProgramFolder() {
    std::filesystem::current_path(previous_);
    g_szAppPath[0] = 0;
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_, previous_;
};

// An INI file of the folder INI, UTF-16LE with its mark, from UTF-8 text with "\n" line ends.
inline void WriteIni(const std::filesystem::path& folder, const std::string& file, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ktest::WriteFile(folder / "INI" / file, ktest::Utf16Le(crlf));
  kprofile::FlushCache();
}

using ktest::PumpUntil;

// The process id a program noted in a file; 0 when there is none.
inline int ReadPid(const std::filesystem::path& file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

// A process that has ended but was not yet collected by its parent counts as gone.
inline bool Alive(int pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return state != "Z";
}

inline CString Wide(const std::filesystem::path& p) { return CString(kbase::Utf8ToWide(p.string())); }

}  // namespace consoletest
