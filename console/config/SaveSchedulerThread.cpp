// The week-save thread, the schedule source check and its weekday labels.
#include <algorithm>
#include <memory>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/SharedFunctions.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/LanguageText.h"
#include "console/config/ModelFileText.h"
#include "console/config/ScheduleServices.h"
#include "console/config/SystemConfig.h"
#include "platform/fs/fs.h"
#include "platform/sys/thread.h"
#include "platform/ui/wnd.h"

using kmodel::Decimal;
using kmodel::ReadInt;

HANDLE g_hSaveThread = nullptr;

namespace {

constexpr int kSchMp3Cfg = 23;
constexpr int kTextNoZoneLeft = 288;

// Both languages are kept side by side and chosen at each call of Text, so a report follows the
// language set at the moment it is built.
struct Texts {
  const wchar_t* english;
  const wchar_t* korean;
};
// The labels have no trailing space because the texts appended to them begin with one.
const Texts kDayNames[WEEK_DAYS] = {
    {L"- Sunday", L"- 일요일"},   {L"- Monday", L"- 월요일"}, {L"- Tuesday", L"- 화요일"},
    {L"- Wednesday", L"- 수요일"}, {L"- Thursday", L"- 목요일"}, {L"- Friday", L"- 금요일"},
    {L"- Saturday", L"- 토요일"}};
// Each language must keep exactly one %d, since the check passes a single int, the entry's number
// counted from 1.
const Texts kChooseAgain = {L" %d. Set a new sound source to schedule.",
                            L" %d번 스케줄 음원을 다시 지정해주시기 바랍니다."};
const Texts kNotFound = {L" %d. Scheduled source is not found. Reassign the source.",
                         L" %d번 스케줄 음원을 찾을 수 없습니다. 다시 지정해주시기 바랍니다."};
const Texts kNoProblem = {L"No problems were found.", L"문제가 발견되지 않았습니다."};

const wchar_t* Text(const Texts& texts) { return g_GrolbalControl.m_bEnglish ? texts.english : texts.korean; }

bool FileFound(const CString& path) {
  if (path.IsEmpty()) return false;
  CFileFind finder;
  return finder.FindFile(path) != FALSE;
}

// The message an entry playing a play list earns, or null when its list is sound.
const Texts* CheckEntry(const CString& path, const _scheduler_list2& entry) {
  const std::vector<CString> files = kmodel::ReadPlayListFiles(Decimal(entry.nListIndex), path);
  const CString first = files.empty() ? CString() : files[0];
  const CString name = PathFileName(first);
  // An entry stores only the name of its list's first file, without the folder. When the list has
  // since been emptied or begins with another file, the entry no longer matches and its source
  // must be chosen again.
  if (files.empty() || first.IsEmpty() || name != entry.szFile) return &kChooseAgain;
  for (const CString& file : files) {
    if (!FileFound(file)) return &kNotFound;
  }
  return nullptr;
}

// Gives CreateThread the DWORD signature it expects; the returned value becomes the thread's exit
// code.
DWORD RunSaveThread(LPVOID param) { return SaveSchedulerThreadProc(param); }

// An entry that names neither a zone nor a group plays nowhere (a new layout took its last zone).
bool PlaysNowhere(const _scheduler_list2& entry) {
  // A byte other than zero counts as chosen, and one chosen group is enough even when no zone is
  // set.
  auto none = [](const BYTE* flags, int n) { return std::none_of(flags, flags + n, [](BYTE f) { return f != 0; }); };
  return none(entry.bZone, MAX_ZONE) && none(entry.bGroup, MAX_GROUP);
}

}  // namespace

// The job is read from members of config, so they must be set before the thread starts, and the
// week that m_pSaveWeek points to must outlive the save.
UINT SaveSchedulerThreadProc(LPVOID param) {
  auto* config = static_cast<CSystemConfig*>(param);
  const int day = config->m_nSaveDay;
  const _week_schedule* week = config->m_pSaveWeek;
  const int zones = std::clamp(config->m_nSaveZoneLimit, 0, MAX_ZONE);
  // 0 written; 1 not written, the files as they were; 2 not written, and files that had been
  // replaced could not be put back.
  bool restored = true;
  // Day 3 writes Wednesday alone, while -1 or 7 writes the whole week. Only the whole-week call
  // can clear restored, so a failed single day gives 1 and never 2.
  const bool written = day >= 0 && day < WEEK_DAYS ? config->SaveSchedulerDay(day, week, zones)
                                                   : config->SaveScheduler(week, zones, &restored);
  return written ? 0 : restored ? 1 : 2;
}

BOOL StartSaveSchedulerThread(CSystemConfig* config) {
  // Closing the handle does not stop a thread that still runs, and nothing here waits for it.
  if (g_hSaveThread) CloseHandle(g_hSaveThread);
  g_hSaveThread = CreateThread(nullptr, 0, RunSaveThread, config, 0, nullptr);
  if (!g_hSaveThread) g_EventLog.LogDebug(L" Scheduler : ", L"The week-save thread could not start");
  return g_hSaveThread != nullptr;
}

void GetDayNameText(int day, CString& text) {
  if (day < 0 || day >= WEEK_DAYS) {
    text.Empty();
    return;
  }
  text = Text(kDayNames[day]);
}

int CSystemConfig::CheckScheduleSources() {
  const CString path = g_INIManager.GetFilePath(kSchMp3Cfg);
  // On the heap because the 560 entries need over 300 KB even with two-byte characters. Working on
  // a copy also keeps the slow file checks apart from the live week.
  auto week = std::make_unique<_week_schedule>();
  GetWeekSchedule(*week);

  CStringArray lines;
  for (int d = 0; d < WEEK_DAYS; ++d) {
    const int count = week->nListNum[d] < MAX_SCHEDULE_ENTRY ? week->nListNum[d] : MAX_SCHEDULE_ENTRY;
    for (int n = 0; n < count; ++n) {
      const _scheduler_list2& entry = week->List[n][d];
      // There is no continue here, so an entry without zones still has its source checked and can
      // add two lines.
      if (PlaysNowhere(entry)) {
        CString line;
        GetDayNameText(d, line);
        line.AppendFormat(L" %d. ", n + 1);
        line += GetLanguageText(kTextNoZoneLeft);
        lines.Add(line);
      }
      // The other types play no list, so there is no file to look for.
      if (entry.byType != SCHEDULE_TYPE_PC && entry.byType != SCHEDULE_TYPE_TIMER) continue;
      const Texts* message = CheckEntry(path, entry);
      if (!message) continue;
      CString line;
      GetDayNameText(d, line);
      // For d = 1 and n = 2 this gives "- Monday 3. Scheduled source is not found. Reassign the
      // source."
      line.AppendFormat(Text(*message), n + 1);
      lines.Add(line);
    }
  }

  if (lines.IsEmpty()) {
    AfxMessageBox(Text(kNoProblem), MB_OK);
    return 1;
  }
  CString report;
  for (int i = 0; i < lines.GetSize(); ++i) {
    if (i > 0) report += L"\r\n";
    report += lines[i];
  }
  ::MessageBox(nullptr, report, L"Warning", MB_OK);
  return 0;
}
