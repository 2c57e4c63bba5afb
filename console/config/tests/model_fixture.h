#pragma once
// An installation folder of its own for each model test: the working folder (where the debug
// log goes), the INI folder with every configuration file path set in g_INIManager, and the
// manual clock, so the loaders' pauses take no real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>

#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/tests/installation_folder.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"

namespace kmodeltest {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDir_ = EnterInstallation(dir_.path());
    ksys::SetClock(&clock_);
    kprofile::FlushCache();
    model_ = std::make_unique<CSystemConfig>();
  }
  void TearDown() override {
    ksys::SetClock(nullptr);
    kprofile::FlushCache();
    std::filesystem::current_path(previousDir_);
  }

  // The path of a file id as the console builds it: "<folder>\INI\<name>.QXF".
  CString FilePath(int id) const { return IniFilePath(dir_.path(), id); }
  std::filesystem::path NativePath(int id) const {
    return dir_.path() / "INI" / (CString(CINIManager::GetFileName(id)).ToUtf8() + ".QXF");
  }
  // Writes a hand-made file in UTF-16LE with the byte-order mark (lines given in UTF-8).
  void WriteUtf16(int id, const std::string& utf8) const { ktest::WriteFile(NativePath(id), ktest::Utf16Le(utf8)); }
  // Writes a hand-made narrow file in the installation's code page.
  void WriteNarrow(int id, const std::string& utf8) const {
    ktest::WriteFile(NativePath(id), CString(kbase::Utf8ToWide(utf8)).ToNarrow());
  }
  // A value of the file as the profile functions read it.
  CString Value(int id, const wchar_t* section, const wchar_t* key) const {
    wchar_t buf[1024] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", buf, 1024, FilePath(id));
    return CString(buf);
  }
  // A fresh model, as at start-up.
  void Restart() { model_ = std::make_unique<CSystemConfig>(); }

  ktest::TempDir dir_;
  std::filesystem::path previousDir_;
  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 0, 15, 9, 0, 0, 0}};
  std::unique_ptr<CSystemConfig> model_;
};

}  // namespace kmodeltest
