#include <cwctype>

#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/ZoneBitmap.h"
#include "platform/profile/counted.h"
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
    // The entries and their zones are the sections and list pieces present, whatever the counts say.
    for (long long n : kprofile::ReadNumberedSections(CString(day) + L" ", 0, path, kMaxEntriesPerDay)) {
      CString section;
      section.Format(L"%s %d", day, n);
      wchar_t buf[kValueBuffer] = {};
      GetPrivateProfileStringW(section, L"ZONE", L"", buf, kValueBuffer, path);
      CString zones(buf);
      if (IsZoneBitmap(zones)) continue;
      ZoneListToHex(zones.GetLength() + 1, zones);  // every piece the list holds
      WritePrivateProfileStringW(section, L"ZONE", zones, path);
    }
  }
}
