#include <cwctype>

#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/ZoneBitmap.h"
#include "platform/profile/profile.h"

namespace {

constexpr int kSchedulerCfg = 12;
constexpr int kMaxEntriesPerDay = 80;
constexpr DWORD kValueBuffer = 1024;
const wchar_t* const kDaySections[7] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};

// A value that is already a zone bitmap text (40 hexadecimal characters) stays as it is.
bool IsZoneBitmap(const CString& value) {
  if (value.GetLength() != 40) return false;
  for (int i = 0; i < value.GetLength(); ++i) {
    if (!std::iswxdigit(static_cast<wint_t>(value[i]))) return false;
  }
  return true;
}

}  // namespace

void CSystemConfig::MigrateSchedulerZones() {
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  WritePrivateProfileStringW(L"Schedule", L"Version", L"1", path);
  for (const wchar_t* day : kDaySections) {
    int count = static_cast<int>(GetPrivateProfileIntW(day, L"List_num", 0, path));
    if (count <= 0) continue;
    if (count > kMaxEntriesPerDay) count = kMaxEntriesPerDay;
    for (int n = 0; n < count; ++n) {
      CString section;
      section.Format(L"%s %d", day, n);
      int zoneCount = static_cast<int>(GetPrivateProfileIntW(section, L"Zone_cnt", 0, path));
      wchar_t buf[kValueBuffer] = {};
      GetPrivateProfileStringW(section, L"ZONE", L"", buf, kValueBuffer, path);
      CString zones(buf);
      if (IsZoneBitmap(zones)) continue;
      ZoneListToHex(zoneCount, zones);
      WritePrivateProfileStringW(section, L"ZONE", zones, path);
    }
  }
}
