#include "console/devices/TunerCfg.h"

#include <algorithm>

#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "platform/profile/profile.h"

namespace ktuner {

CString FilePath() { return g_INIManager.GetFilePath(kFileId); }

int ReadLast() { return kmodel::ReadInt(L"Preset", L"Last", 0, FilePath()); }

void WriteLast(int preset) {
  CString value;
  value.Format(L"%d", preset);
  ::WritePrivateProfileStringW(L"Preset", L"Last", value, FilePath());
}

int ReadCount() { return std::clamp(kmodel::ReadInt(L"Preset", L"Max", 0, FilePath()), 0, kMaxEntries); }

CString ReadText(int preset, const wchar_t* key, const wchar_t* def) {
  CString section;
  section.Format(L"%d", preset);
  return kmodel::ReadString(section, key, def, FilePath());
}

}  // namespace ktuner
