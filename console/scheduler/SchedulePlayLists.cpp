/*
 * Keeps the numbered play lists of schedule entries in one profile file, a section per number. A
 * number counts as taken by its "Count" value, and if a week is passed also by any PC or timer
 * entry there that names it. Copying a list searches for the first free number and then rewrites
 * that section. Each call asks for the file path anew, and without a path reads come back empty
 * and writes report failure.
 */
#include "console/scheduler/SchedulePlayLists.h"

#include <algorithm>

#include "console/config/INIManager.h"
#include "console/config/SharedFunctions.h"
#include "console/config/ModelFileText.h"
#include "platform/profile/profile.h"

namespace {

constexpr int kSchMp3Cfg = 23;

CString Path() { return g_INIManager.GetFilePath(kSchMp3Cfg); }

CString Decimal(int n) {
  CString t;
  t.Format(L"%d", n);
  return t;
}

int Count(const CString& path, int n) { return kmodel::ReadPlayListCount(Decimal(n), path); }

}  // namespace

bool HasPlayList(const _scheduler_list2& entry) { return HasPlayList(entry.byType); }

bool HasPlayList(int type) { return type == SCHEDULE_TYPE_PC || type == SCHEDULE_TYPE_TIMER; }

bool IsPlayListNumber(int n) { return n >= 1 && n <= MAX_PLAY_LIST; }

// Returns -1 also when the file has no path, so callers can't tell that from a full table.
int FindFreePlayList(const _week_schedule* week) {
  const CString path = Path();
  if (path.IsEmpty()) return -1;
  for (int n = 1; n <= MAX_PLAY_LIST; ++n)
    if (Count(path, n) == 0 && !(week && IsPlayListNamed(*week, n))) return n;
  return -1;
}

bool IsPlayListNamed(const _week_schedule& week, int n, int day, int index) {
  for (int d = 0; d < WEEK_DAYS; ++d) {
    // The stored count is clamped, so a damaged value can't lead past the entries of the table.
    const int count = std::clamp(week.nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    for (int i = 0; i < count; ++i)
      if (!(d == day && i == index) && HasPlayList(week.List[i][d]) && week.List[i][d].nListIndex == n) return true;
  }
  return false;
}

std::vector<CString> ReadPlayListFiles(int n) {
  std::vector<CString> files;
  const CString path = Path();
  if (!IsPlayListNumber(n) || path.IsEmpty()) return files;
  return kmodel::ReadPlayListFiles(Decimal(n), path);
}

bool WritePlayListFiles(int n, const std::vector<CString>& files) {
  const CString path = Path();
  if (!IsPlayListNumber(n) || path.IsEmpty()) return false;
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  const CString section = Decimal(n);
  // Clearing the section first drops the old path keys: going from five files to two leaves just
  // "Count" 2 and the keys "0" and "1".
  file.WriteSection(section, L"");
  file.WriteString(section, L"Count", Decimal(static_cast<int>(files.size())));
  for (size_t k = 0; k < files.size(); ++k) file.WriteString(section, Decimal(static_cast<int>(k)), files[k]);
  return file.Commit();
}

bool FreePlayList(int n) {
  const CString path = Path();
  if (!IsPlayListNumber(n) || path.IsEmpty()) return false;
  return WritePrivateProfileStringW(Decimal(n), L"Count", L"0", path) != FALSE;
}

bool FreeAllPlayLists() {
  const CString path = Path();
  if (path.IsEmpty()) return false;
  kprofile::ProfileRewrite file(path);
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) {
    file.WriteSection(Decimal(n), L"");
    file.WriteString(Decimal(n), L"Count", L"0");
  }
  return file.Commit();
}

int StorePlayListCopy(const std::vector<CString>& files) {
  // Must come before the search, as a list stored with "Count" 0 would still read as free.
  if (files.empty()) return 0;
  const int n = FindFreePlayList();
  if (n < 0) return -1;
  return WritePlayListFiles(n, files) ? n : -1;
}

CString PlayListFileName(const CString& path) { return PathFileName(path); }

// Skips unmarked records and keeps the order of the rest.
std::vector<CString> CheckedFiles(const CArray<_mp3_list, _mp3_list>& list) {
  std::vector<CString> files;
  for (const _mp3_list& item : list)
    if (item.byMark) files.emplace_back(item.szText);
  return files;
}
