// The weekly schedule on disk: the switches and holidays of Scheduler_Cfg and the seven day files
// Scheduler_SUN..Scheduler_SAT. The week table, the day counts and the holidays are shared with
// the weekly scheduler thread and the week-save thread, so they change only as whole blocks under
// m_csWeekSchedule: loading reads the files into a copy first, saving writes from a copy.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <vector>

#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/ModelRollback.h"
#include "console/config/SystemConfig.h"
#include "console/config/ZoneBitmap.h"
#include "console/config/ZoneCarryOver.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadListFlags;
using kmodel::ReadString;
using kmodel::ToInt;

namespace {

constexpr int kSchedulerCfg = 12;
constexpr int kFirstDayFile = 26;  // Scheduler_SUN; day d is 26 + d
const wchar_t* const kDaySections[WEEK_DAYS] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};

CString EntrySection(int d, int n) {
  CString section;
  section.Format(L"%s %d", kDaySections[d], n);
  return section;
}

bool IsZoneBitmap(const CString& text) {
  if (text.GetLength() != 40) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!std::iswxdigit(static_cast<wint_t>(text[i]))) return false;
  }
  return true;
}

bool PlaysList(BYTE type) { return type == SCHEDULE_TYPE_PC || type == SCHEDULE_TYPE_TIMER; }

// "h:m:s": the first three pieces split at ':', each as a decimal number kept in 8 bits; a
// missing piece gives 0.
void ReadTime(const CString& text, BYTE& hour, BYTE& minute, BYTE& second) {
  BYTE* parts[3] = {&hour, &minute, &second};
  int start = 0;
  for (BYTE* part : parts) {
    if (start > text.GetLength()) {
      *part = 0;
      continue;
    }
    int colon = text.Find(L':', start);
    if (colon < 0) colon = text.GetLength();
    *part = static_cast<BYTE>(ToInt(text.Mid(start, colon - start)));
    start = colon + 1;
  }
}

CString TimeText(BYTE hour, BYTE minute, BYTE second) {
  CString text;
  text.Format(L"%02d:%02d:%02d", hour, minute, second);
  return text;
}

void ReadEntry(const CString& path, int d, int n, int zoneLimit, _scheduler_list2& e,
               kmodel::DroppedNumbers* dropped) {
  const CString section = EntrySection(d, n);
  CopyCut(e.szName, ReadString(section, L"Name", L"List 1", path));
  ReadTime(ReadString(section, L"Start_Time", L"0:0:0", path), e.byStartHour, e.byStartMin, e.byStartSec);
  ReadTime(ReadString(section, L"End_Time", L"0:0:0", path), e.byEndHour, e.byEndMin, e.byEndSec);
  e.wSource = static_cast<WORD>(ReadInt(section, L"Source", 0, path));
  e.byType = static_cast<BYTE>(ReadInt(section, L"Type", 0, path));
  CopyCut(e.szFile, ReadString(section, L"FILE", L"", path));
  e.byTrack = static_cast<BYTE>(ToInt(ReadString(section, L"Track", L"0", path)));
  const CString groups = ReadString(section, L"GROUP", L"", path);
  const int groupCount = kmodel::CountedListSize(groups, section, L"Group_cnt", path);
  e.byGroupCnt = static_cast<BYTE>(groupCount);
  ReadListFlags(groups, groupCount, 0, MAX_GROUP, e.bGroup, MAX_GROUP, CString(L"Scheduler_") + section + L" GROUP");
  CString zones = ReadString(section, L"ZONE", L"", path);
  const CString bitmap = zones;
  HexToZoneList(zones);
  // The conversion leaves a bitmap without any zone as it is; it names no zone (read as a list,
  // its 40 zeros would be zone 0).
  if (zones == bitmap && IsZoneBitmap(bitmap)) zones.Empty();
  const int zoneCount = kmodel::CountedListSize(zones, section, L"Zone_cnt", path);
  e.byZoneCnt = static_cast<BYTE>(zoneCount);
  ReadListFlags(zones, zoneCount, 0, zoneLimit, e.bZone, MAX_ZONE, CString(L"Scheduler_") + section + L" ZONE",
                dropped);
  e.nListIndex = PlaysList(e.byType) ? ReadInt(section, L"List_Index", 0, path) : 0;
}

}  // namespace

// Fills count d and column d of week (zeroed by the caller) from the day file at path: the entries
// are the sections "<day> n" it holds, in the order of n, whatever "List_num" says (a count that
// disagrees is logged); at most the first 80 are read.
void CSystemConfig::ReadScheduleDay(const CString& path, int d, int zoneLimit, _week_schedule& week,
                                    kmodel::DroppedNumbers* dropped) {
  const std::vector<long long> sections = kmodel::ReadCountedSections(
      kDaySections[d], L"List_num", CString(kDaySections[d]) + L" ", 0, MAX_SCHEDULE_ENTRY, path);
  week.nListNum[d] = static_cast<int>(sections.size());
  for (std::size_t n = 0; n < sections.size(); ++n)
    ReadEntry(path, d, static_cast<int>(sections[n]), zoneLimit, week.List[n][d], dropped);
}

namespace {

// The live day file of weekday d; what its entries name past the zone count is noted on the model.
void ReadDayFile(int d, int zoneLimit, _week_schedule& week, bool* zonesDropped) {
  kmodel::DroppedNumbers dropped;
  CSystemConfig::ReadScheduleDay(g_INIManager.GetFilePath(kFirstDayFile + d), d, zoneLimit, week, &dropped);
  kmodel::NoteDropped(dropped, kFirstDayFile + d, zonesDropped);
}

void WriteEntry(kprofile::ProfileRewrite& file, int d, int n, int zoneLimit, const _scheduler_list2& e) {
  const CString section = EntrySection(d, n);
  file.WriteSection(section, L"");
  file.WriteString(section, L"Name", e.szName);
  file.WriteString(section, L"Start_Time", TimeText(e.byStartHour, e.byStartMin, e.byStartSec));
  file.WriteString(section, L"End_Time", TimeText(e.byEndHour, e.byEndMin, e.byEndSec));
  file.WriteString(section, L"Source", Decimal(e.wSource));
  file.WriteString(section, L"Type", Decimal(e.byType));
  file.WriteString(section, L"FILE", e.szFile);
  file.WriteString(section, L"Track", Decimal(PlaysList(e.byType) ? e.nListIndex : e.byTrack));
  std::vector<int> groups;
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (e.bGroup[g]) groups.push_back(g);
  }
  file.WriteString(section, L"Group_cnt", Decimal(static_cast<long long>(groups.size())));
  file.WriteString(section, L"GROUP", JoinDecimal(groups));
  std::vector<int> zones;
  for (int z = 0; z < zoneLimit; ++z) {
    if (e.bZone[z]) zones.push_back(z);
  }
  CString bitmap = JoinDecimal(zones);
  ZoneListToHex(static_cast<int>(zones.size()), bitmap);
  file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
  file.WriteString(section, L"ZONE", bitmap);
  file.WriteString(section, L"List_Index", Decimal(e.nListIndex));
}

}  // namespace

// Rewrites the day file at path from count d and column d of week, as one whole-file
// replacement; false when it could not be written (the old file stays as it was).
bool CSystemConfig::WriteScheduleDay(const CString& path, int d, int zoneLimit, const _week_schedule& week) {
  if (path.IsEmpty() || d < 0 || d >= WEEK_DAYS) return false;
  kprofile::ProfileRewrite file(path);
  file.WriteSection(kDaySections[d], L"");
  file.WriteString(kDaySections[d], L"List_num", Decimal(week.nListNum[d]));
  const int count = std::min(week.nListNum[d], MAX_SCHEDULE_ENTRY);
  for (int n = 0; n < count; ++n) WriteEntry(file, d, n, zoneLimit, week.List[n][d]);
  if (file.Commit()) return true;
  g_EventLog.LogDebug(L" System : ", L"%s could not be written", path);
  return false;
}

namespace {

bool WriteDayFile(int d, int zoneLimit, const _week_schedule& week) {
  return CSystemConfig::WriteScheduleDay(g_INIManager.GetFilePath(kFirstDayFile + d), d, zoneLimit, week);
}

std::unique_ptr<_week_schedule> NewWeek() { return std::make_unique<_week_schedule>(); }

// Section "Holiday": "Cnt" and the dates "%02d%02d" (month, day) as keys "1".."Cnt".
void WriteHolidays(kprofile::ProfileRewrite& file, const CArray<SYSTEMTIME>& holidays) {
  file.WriteSection(L"Holiday", L"");
  file.WriteString(L"Holiday", L"Cnt", Decimal(holidays.GetSize()));
  for (int i = 0; i < holidays.GetSize(); ++i) {
    CString date;
    date.Format(L"%02d%02d", holidays[i].wMonth, holidays[i].wDay);
    file.WriteString(L"Holiday", Decimal(i + 1), date);
  }
}

}  // namespace

// ---- The week table under its lock ----

void CSystemConfig::GetWeekSchedule(_week_schedule& week) const {
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  std::memcpy(week.nListNum, m_nListNum, sizeof(week.nListNum));
  std::memcpy(week.List, m_WeekSchedule, sizeof(week.List));
}

void CSystemConfig::SetWeekSchedule(const _week_schedule& week) {
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  std::memcpy(m_nListNum, week.nListNum, sizeof(m_nListNum));
  std::memcpy(m_WeekSchedule, week.List, sizeof(m_WeekSchedule));
}

void CSystemConfig::GetHolidays(CArray<SYSTEMTIME>& holidays) const {
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  holidays.Copy(m_Holidays);
}

void CSystemConfig::SetHolidays(const CArray<SYSTEMTIME>& holidays) {
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  m_Holidays.Copy(holidays);
}

BOOL CSystemConfig::IsHoliday(int month, int day) const {
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  for (const SYSTEMTIME& h : m_Holidays) {
    if (h.wMonth == month && h.wDay == day) return TRUE;
  }
  return FALSE;
}

// ---- Scheduler_Cfg ----

int CSystemConfig::LoadScheduler() {
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  auto week = NewWeek();
  CArray<SYSTEMTIME> holidays;
  if (!path.IsEmpty()) {
    m_bScheduleEnable = ReadInt(L"Schedule", L"Enable", 1, path) == 1 ? 1 : 0;
    m_bSchedulePause = ReadInt(L"Schedule", L"Pause", 0, path) == 1 ? 1 : 0;
    if (ReadInt(L"Schedule", L"Version", 0, path) == 0) MigrateSchedulerZones();
    // The dates are the keys from "1" on that the section holds, whatever "Cnt" says.
    for (const CString& text :
         kmodel::ReadCountedKeys(L"Holiday", L"Cnt", L"Holiday", 1, static_cast<std::size_t>(-1), path)) {
      const int value = kmodel::ToInt(text);
      SYSTEMTIME date{};
      date.wMonth = static_cast<WORD>(value / 100);
      date.wDay = static_cast<WORD>(value % 100);
      holidays.Add(date);
    }
    const int zoneLimit = ZoneLimit();
    for (int d = 0; d < WEEK_DAYS; ++d) ReadDayFile(d, zoneLimit, *week, m_bZonesDropped);
  }

  CSingleLock lock(&m_csWeekSchedule, TRUE);
  std::memcpy(m_WeekSchedule, week->List, sizeof(m_WeekSchedule));
  // Without the file no day is read and the counts stay as they were.
  if (!path.IsEmpty()) std::memcpy(m_nListNum, week->nListNum, sizeof(m_nListNum));
  m_Holidays.vec().swap(holidays.vec());
  return 0;
}

bool CSystemConfig::SaveScheduler(const _week_schedule* given, int zoneLimit, bool* filesRestored) {
  if (filesRestored) *filesRestored = true;
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  if (path.IsEmpty()) return false;
  auto week = NewWeek();
  CArray<SYSTEMTIME> holidays;
  {
    CSingleLock lock(&m_csWeekSchedule, TRUE);
    if (given) {
      *week = *given;
    } else {
      std::memcpy(week->nListNum, m_nListNum, sizeof(week->nListNum));
      std::memcpy(week->List, m_WeekSchedule, sizeof(week->List));
    }
    holidays.Copy(m_Holidays);
  }

  // The eight files in one save: all written or none, also when the program is cut off half-way
  // (the save journal undoes it at the next start).
  auto file = std::make_shared<kprofile::ProfileRewrite>(path);
  file->WriteSection(L"Schedule", L"");
  file->WriteString(L"Schedule", L"Enable", Decimal(static_cast<BYTE>(m_bScheduleEnable)));
  file->WriteString(L"Schedule", L"Pause", Decimal(static_cast<BYTE>(m_bSchedulePause)));
  file->WriteString(L"Schedule", L"Version", L"1");
  WriteHolidays(*file, holidays);
  if (zoneLimit < 0) zoneLimit = ZoneLimit();
  kmodel::FileWrites writes;
  writes.Add(L"Scheduler_Cfg", path, [file] {
    if (file->Commit()) return true;
    g_EventLog.LogDebug(L" System : ", L"Scheduler_Cfg could not be written");
    return false;
  });
  const _week_schedule* days = week.get();
  for (int d = 0; d < WEEK_DAYS; ++d)
    writes.Add(CINIManager::GetFileName(kFirstDayFile + d), g_INIManager.GetFilePath(kFirstDayFile + d),
               [d, zoneLimit, days] { return WriteDayFile(d, zoneLimit, *days); });
  CString failed;
  if (writes.Commit(failed)) return true;
  if (filesRestored) *filesRestored = writes.NotRestored().empty();
  return false;
}

bool CSystemConfig::SaveHolidays() {
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  if (path.IsEmpty()) return false;
  CArray<SYSTEMTIME> holidays;
  GetHolidays(holidays);
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  WriteHolidays(file, holidays);
  return file.Commit();
}

bool CSystemConfig::SaveHolidays(const CArray<SYSTEMTIME>& holidays) {
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  if (path.IsEmpty()) return false;
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  WriteHolidays(file, holidays);
  if (!file.Commit()) {
    g_EventLog.LogDebug(L" System : ", L"Scheduler_Cfg could not be written; the holidays stay as they were");
    return false;
  }
  SetHolidays(holidays);
  return true;
}

// ---- The day files ----

void CSystemConfig::LoadSchedulerDay(int d) {
  if (d < 0 || d >= WEEK_DAYS) return;
  auto week = NewWeek();
  ReadDayFile(d, ZoneLimit(), *week, m_bZonesDropped);
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  m_nListNum[d] = week->nListNum[d];
  for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) m_WeekSchedule[n][d] = week->List[n][d];
}

bool CSystemConfig::SaveSchedulerDay(int d, const _week_schedule* given, int zoneLimit) {
  if (d < 0 || d >= WEEK_DAYS) return false;
  if (zoneLimit < 0) zoneLimit = ZoneLimit();
  if (given) return WriteDayFile(d, zoneLimit, *given);
  auto week = NewWeek();
  {
    CSingleLock lock(&m_csWeekSchedule, TRUE);
    week->nListNum[d] = m_nListNum[d];
    for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) week->List[n][d] = m_WeekSchedule[n][d];
  }
  return WriteDayFile(d, zoneLimit, *week);
}

void CSystemConfig::SetWeekScheduleDay(const _week_schedule& week, int d) {
  if (d < 0 || d >= WEEK_DAYS) return;
  CSingleLock lock(&m_csWeekSchedule, TRUE);
  m_nListNum[d] = week.nListNum[d];
  for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) m_WeekSchedule[n][d] = week.List[n][d];
}

void CSystemConfig::LoadSchedulerSUN() { LoadSchedulerDay(0); }
void CSystemConfig::LoadSchedulerMON() { LoadSchedulerDay(1); }
void CSystemConfig::LoadSchedulerTUE() { LoadSchedulerDay(2); }
void CSystemConfig::LoadSchedulerWED() { LoadSchedulerDay(3); }
void CSystemConfig::LoadSchedulerTHU() { LoadSchedulerDay(4); }
void CSystemConfig::LoadSchedulerFRI() { LoadSchedulerDay(5); }
void CSystemConfig::LoadSchedulerSAT() { LoadSchedulerDay(6); }
void CSystemConfig::SaveSchedulerSUN() { SaveSchedulerDay(0); }
void CSystemConfig::SaveSchedulerMON() { SaveSchedulerDay(1); }
void CSystemConfig::SaveSchedulerTUE() { SaveSchedulerDay(2); }
void CSystemConfig::SaveSchedulerWED() { SaveSchedulerDay(3); }
void CSystemConfig::SaveSchedulerTHU() { SaveSchedulerDay(4); }
void CSystemConfig::SaveSchedulerFRI() { SaveSchedulerDay(5); }
void CSystemConfig::SaveSchedulerSAT() { SaveSchedulerDay(6); }
