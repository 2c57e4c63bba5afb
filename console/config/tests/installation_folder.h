#pragma once
// A folder standing in for the console's installation: the working folder, with every file of the
// INI table in its INI folder. Shared by the model and link tests and by the benchmarks.
#include <filesystem>

#include "console/config/INIManager.h"
#include "platform/base/CString.h"
#include "platform/base/codepage.h"

namespace kmodeltest {

// The path of a file id as the console builds it: "<folder>\INI\<name>.QXF".
inline CString IniFilePath(const std::filesystem::path& folder, int id) {
  CString path;
  path.Format(L"%s\\INI\\%s.QXF", CString(kbase::Utf8ToWide(folder.string())), CINIManager::GetFileName(id));
  return path;
}

// Points every file of the INI table at <folder>\INI.
inline void PointIniFilesAt(const std::filesystem::path& folder) {
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    if (CINIManager::GetFileName(id) == nullptr) continue;
    g_INIManager.SetFilePath(id, IniFilePath(folder, id));
  }
}

// Makes folder the working folder and the installation (its INI folder created, every INI path
// pointed into it); returns the working folder it replaced.
inline std::filesystem::path EnterInstallation(const std::filesystem::path& folder) {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::filesystem::create_directories(folder / "INI");
  PointIniFilesAt(folder);
  return previous;
}

}  // namespace kmodeltest
