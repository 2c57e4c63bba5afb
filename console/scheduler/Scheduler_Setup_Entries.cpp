// The schedule editor's entry actions: adding, changing and deleting entries of the current
// weekday with their play lists, choosing an entry's source and computing its end time from the
// play length of its files.
#include <algorithm>
#include <cwchar>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/ModelFileText.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/scheduler/Scheduler_Setup_Wnd.h"
#include "console/scheduler/TrellForScheduler.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"

namespace {

// Each kText number is looked up with GetLanguageText. kTextNoSource serves two cases: a file
// entry without ticked files and a Trell choice without a usable source.
constexpr int kTextNoSource = 55;
constexpr int kTextModifyNothingSelected = 61, kTextModifyNoDay = 62, kTextModifySameEnd = 69;
// The range texts of the six time fields: start hour, minute, second, end hour, minute, second.
constexpr int kTextTimeRange[6] = {63, 64, 65, 66, 67, 68};
constexpr int kTextAddNoDay = 70, kTextNoName = 71, kTextNoSourceText = 72, kTextDayFull = 73, kTextSameTimes = 74,
              kTextStartHourLater = 75, kTextMinuteBack = 77, kTextSameStart = 78, kTextSameEnd = 79,
              kTextModifyOverlap = 80, kTextNoZone = 81, kTextAddOverlap = 142;
constexpr int kTextDeleteNothingSelected = 82, kTextDeleteNoDay = 83, kTextDeleteEmptyDay = 84;
constexpr int kTextTrellFirst = 116, kTextTrellSecond = 117;
constexpr int kNoteUnmeasured = 184;
// SetEndTime stops at kDaySeconds - 1 = 86399, which is 23:59:59, because an entry cannot run past
// midnight.
constexpr int kDaySeconds = 24 * 3600;
const wchar_t* const kCategory = L"Schedule : ";

bool English() { return g_GrolbalControl.m_bEnglish != 0; }

// Used for refusals whose two texts stand in the code instead of under a language number.
void ShowBuiltIn(const wchar_t* english, const wchar_t* korean) { AfxMessageBox(English() ? english : korean); }

// Seconds since midnight make times comparable as plain numbers: 10:05:30 gives 36000 + 300 + 30 =
// 36330.
int Seconds(int h, int m, int s) { return h * 3600 + m * 60 + s; }
int StartOf(const _scheduler_list2& e) { return Seconds(e.byStartHour, e.byStartMin, e.byStartSec); }
int EndOf(const _scheduler_list2& e) { return Seconds(e.byEndHour, e.byEndMin, e.byEndSec); }
bool SameStart(const _scheduler_list2& a, const _scheduler_list2& b) { return StartOf(a) == StartOf(b); }
bool SameEnd(const _scheduler_list2& a, const _scheduler_list2& b) { return EndOf(a) == EndOf(b); }

CString TimeText(int h, int m, int s) {
  CString t;
  t.Format(L"%02d:%02d:%02d", h, m, s);
  return t;
}
CString StartText(const _scheduler_list2& e) { return TimeText(e.byStartHour, e.byStartMin, e.byStartSec); }
CString EndText(const _scheduler_list2& e) { return TimeText(e.byEndHour, e.byEndMin, e.byEndSec); }

// The type text of the logs followed by the source: a FILE text longer than 21 characters shows
// its first 20 and " ..".
CString LogTypeAndSource(const _scheduler_list2& e) {
  // A text of exactly 21 characters stays whole; one of 22 becomes its first 20 plus the three
  // characters of " ..". The cut is made on a copy, so the entry keeps its text.
  CString file = e.szFile;
  if (file.GetLength() > 21) file = file.Left(20) + L" ..";
  return GetScheduleTypeText(e.byType) + L"  Source : " + file;
}

// The play time of timer files of M milliseconds in all, n files: one second between two files,
// rounded up as the timer source plays them.
int TimerSeconds(long long ms, int n) {
  if (n <= 0) return 0;
  const long long rest = ms % 1000;
  // The remainder adds a reserve to the 200 ms of the next line. One file of 180000 ms gives 180 +
  // 0 = 180 seconds. Two files of 185300 ms together leave a rest of 300, so r is 1 and the result
  // is (185300 + 1000 + 200) / 1000 + 1 = 187. One file of 180700 ms gives 180 + 2 = 182.
  const int r = rest > 600 ? 2 : rest > 0 ? 1 : 0;
  return static_cast<int>((ms + (n - 1) * 1000LL + 200) / 1000) + r;
}

int CountChecked(const Mp3Array& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const _mp3_list& r) { return r.byMark != 0; }));
}

void ShowUnmeasuredNote() {
  CString note;
  AfxMessageBox(GetScheduleMessage(kNoteUnmeasured, note, g_GrolbalControl.m_bEnglish));
}

void RefuseNoFreeList() {
  ShowBuiltIn(L"No play list number is free: all of 1 to 599 are in use.",
              L"사용할 수 있는 재생 목록 번호가 없습니다 (1~599 모두 사용 중).");
}

}  // namespace

// ---- the form's fields ------------------------------------------------------------------------

CString CScheduler_Setup_Wnd::FieldText(CWnd* field) const {
  // A field that has no window yet reads as empty text, which AddEntry treats like a field left
  // blank.
  CString text;
  if (field && ::IsWindow(field->m_hWnd)) field->GetWindowText(text);
  return text;
}

// The text is read and not the selection, because typed figures may have no selected item behind
// them. The order start hour, minute, second, end hour, minute, second is shared with
// CheckTimeRanges, ComposeEntry and kTextTimeRange.
void CScheduler_Setup_Wnd::ReadTimeFields(int times[6]) const {
  const CComboBox* fields[6] = {&m_StartHour, &m_StartMinute, &m_StartSecond, &m_EndHour, &m_EndMinute, &m_EndSecond};
  for (int i = 0; i < 6; ++i) {
    CString text;
    if (::IsWindow(fields[i]->m_hWnd)) fields[i]->GetWindowText(text);
    times[i] = kmodel::ToInt(text);
  }
}

// Has to pass before ComposeEntry, which casts the six numbers to bytes: 256 would become 0 there.
bool CScheduler_Setup_Wnd::CheckTimeRanges(const int times[6]) {
  CComboBox* fields[6] = {&m_StartHour, &m_StartMinute, &m_StartSecond, &m_EndHour, &m_EndMinute, &m_EndSecond};
  for (int i = 0; i < 6; ++i) {
    // Fields 0 and 3 are the hours. The first field out of range ends the check, so one message
    // appears and that field gets the focus.
    const int last = i % 3 == 0 ? 23 : 59;
    // A negative number is as far out as one too large: no byte of the entry could hold it.
    if (times[i] >= 0 && times[i] <= last) continue;
    ShowLanguageMessage(kTextTimeRange[i]);
    if (::IsWindow(fields[i]->m_hWnd)) fields[i]->SetFocus();
    return false;
  }
  return true;
}

// The common gate of ModifyEntry and DeleteEntry. The tests go from the selection to the day to
// the list, and the first that fails picks the message; an emptyDay of 0 means no message. The
// result points into the list window's own day list, so it must not be used once that day has been
// changed.
const CArray<_scheduler_list2, _scheduler_list2>* CScheduler_Setup_Wnd::SelectedDayList(int noRow, int noDay,
                                                                                      int emptyDay) {
  if (!m_pScreen) return nullptr;
  const int selected = m_pScreen->m_nSelected, day = m_pScreen->m_nDay;
  // Only the entry the form was loaded from is changed or deleted.
  if (selected < 0 || m_pScreen->m_nSelectedDay != day) {
    ShowLanguageMessage(noRow);
    return nullptr;
  }
  if (day < 0 || day >= WEEK_DAYS) {
    ShowLanguageMessage(noDay);
    return nullptr;
  }
  const CArray<_scheduler_list2, _scheduler_list2>& list = m_pScreen->m_ListWnd.m_DayList[day];
  if (list.GetSize() == 0) {
    if (emptyDay) ShowLanguageMessage(emptyDay);
    return nullptr;
  }
  // A row past the day's end is no choice either.
  if (selected >= list.GetSize()) {
    ShowLanguageMessage(noRow);
    return nullptr;
  }
  return &list;
}

// Reads, checks the ranges, then composes. If the ranges fail, entry is untouched; if start and
// end are equal, it is already filled, so a caller must drop it whenever the result is false.
bool CScheduler_Setup_Wnd::ReadFormEntry(_scheduler_list2& entry) {
  int times[6];
  ReadTimeFields(times);
  if (!CheckTimeRanges(times)) return false;
  entry = ComposeEntry(times);
  if (StartOf(entry) != EndOf(entry)) return true;
  ShowLanguageMessage(kTextSameTimes);
  return false;
}

bool CScheduler_Setup_Wnd::CheckFilesTicked() {
  // Looks at the ticks of the shared lists, even where FormPlayList will take the files from
  // m_EntryFiles or from the stored list. Types other than PC and timer pass without a test.
  const bool none = (m_nType == SCHEDULE_TYPE_PC && CountChecked(g_SystemConfig.m_PCSchedulerList) == 0) ||
                    (m_nType == SCHEDULE_TYPE_TIMER && CountChecked(g_SystemConfig.m_Mp3SourceList) == 0);
  if (none) ShowLanguageMessage(kTextNoSource);
  return !none;
}

bool CScheduler_Setup_Wnd::EntrySelected() const { return m_pScreen && m_pScreen->m_nSelected >= 0; }

_scheduler_list2 CScheduler_Setup_Wnd::ComposeEntry(const int times[6]) const {
  // Starting from the loaded entry carries over members that have no form field, such as
  // nListIndex and wSource. AddEntry and ModifyEntry then set these two themselves.
  _scheduler_list2 e = m_Entry;
  e.byStartHour = static_cast<BYTE>(times[0]), e.byStartMin = static_cast<BYTE>(times[1]);
  e.byStartSec = static_cast<BYTE>(times[2]);
  e.byEndHour = static_cast<BYTE>(times[3]), e.byEndMin = static_cast<BYTE>(times[4]);
  e.byEndSec = static_cast<BYTE>(times[5]);
  // The name field takes 40 characters; the entry keeps 31 and its terminator.
  kmodel::CopyCut(e.szName, FieldText(m_pNameEdit), kNameChars);
  kmodel::CopyCut(e.szFile, FieldText(m_pSourceEdit));
  e.byType = static_cast<BYTE>(m_nType);
  // m_nTrack can be the size of a whole file list, which may be more than a byte holds: 300 is
  // stored as 255.
  e.byTrack = static_cast<BYTE>(std::clamp(m_nTrack, 0, 255));
  std::copy(std::begin(m_GroupSel), std::end(m_GroupSel), e.bGroup);
  std::copy(std::begin(m_ZoneSel), std::end(m_ZoneSel), e.bZone);
  // A zone of a ticked group is stored with its group only.
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!m_GroupSel[g]) continue;
    // LoadEntry is the counterpart and ticks these zones again. With group 2 holding zones 4 and
    // 5, the form shows both ticked, while the entry stores bGroup[2] = 1 and bZone[4] = bZone[5]
    // = 0.
    const CArray<int, int>& zones = g_SystemConfig.m_Groups[g].arZones;
    for (int k = 0; k < zones.GetSize(); ++k)
      if (zones[k] >= 0 && zones[k] < MAX_ZONE) e.bZone[zones[k]] = 0;
  }
  return e;
}

// ---- play lists -------------------------------------------------------------------------------

std::vector<CString> CScheduler_Setup_Wnd::FormPlayList(const _scheduler_list2* stored) const {
  // A timer entry takes the ticks of its list. A PC entry takes the files picked in the dialog,
  // else the list stored for the old entry, else the ticked pool. The middle step keeps the files
  // of a PC entry that is changed only in its name or times.
  if (m_nType == SCHEDULE_TYPE_TIMER) return CheckedFiles(g_SystemConfig.m_Mp3SourceList);
  std::vector<CString> paths = CheckedFiles(m_EntryFiles);
  if (paths.empty() && stored && stored->byType == SCHEDULE_TYPE_PC) paths = ReadPlayListFiles(stored->nListIndex);
  if (paths.empty()) paths = CheckedFiles(g_SystemConfig.m_PCSchedulerList);
  return paths;
}

bool CScheduler_Setup_Wnd::StorePlayList(_scheduler_list2& entry, int keep, const std::vector<CString>& paths) {
  const _week_schedule* week = m_pScreen ? &m_pScreen->m_Week : nullptr;
  // A keep above 0 rewrites that list in place; 0 asks for an unused number. The entry is touched
  // only after the write has succeeded, so a failure leaves it as it was.
  const int n = keep > 0 ? keep : FindFreePlayList(week);
  if (n <= 0) {
    RefuseNoFreeList();
    return false;
  }
  // The section is emptied of whatever a freed list left there and written in one go.
  if (!WritePlayListFiles(n, paths)) {
    ShowBuiltIn(L"The play list could not be written.", L"재생 목록을 저장하지 못했습니다.");
    return false;
  }
  entry.nListIndex = n;
  // Replaces the form's text, which may carry a suffix such as " other 2", by the bare name of the
  // first file. OnEntrySelected builds the suffix again from the list's count.
  kmodel::CopyCut(entry.szFile, paths.empty() ? CString() : PlayListFileName(paths.front()));
  return true;
}

// ---- adding -----------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::AddEntry() {
  // The checks all come before StorePlayList, the first step that writes anything, so a refused
  // entry leaves no play list and no changed day behind.
  if (!m_pScreen) return;
  const int day = m_pScreen->m_nDay;
  if (day < 0 || day >= WEEK_DAYS) return ShowLanguageMessage(kTextAddNoDay);
  if (FieldText(m_pNameEdit).IsEmpty()) {
    ShowLanguageMessage(kTextNoName);
    if (m_pNameEdit) m_pNameEdit->SetFocus();
    return;
  }
  if (FieldText(m_pSourceEdit).IsEmpty()) {
    ShowLanguageMessage(kTextNoSourceText);
    if (m_pSourceEdit) m_pSourceEdit->SetFocus();
    return;
  }
  const CArray<_scheduler_list2, _scheduler_list2>& list = m_pScreen->m_ListWnd.m_DayList[day];
  if (list.GetSize() >= MAX_SCHEDULE_ENTRY) return ShowLanguageMessage(kTextDayFull);
  _scheduler_list2 entry;
  if (!ReadFormEntry(entry)) return;
  const int start = StartOf(entry), end = EndOf(entry);
  // An entry ends on the day it starts.
  if (entry.byStartHour > entry.byEndHour) return ShowLanguageMessage(kTextStartHourLater);
  if (entry.byStartSec == entry.byEndSec && entry.byStartMin > entry.byEndMin && entry.byStartHour >= entry.byEndHour)
    return ShowLanguageMessage(kTextMinuteBack);
  for (const _scheduler_list2& e : list) {
    if (SameStart(e, entry)) return ShowLanguageMessage(kTextSameStart);
    if (SameEnd(e, entry)) return ShowLanguageMessage(kTextSameEnd);
  }
  if (start > end) return ShowLanguageMessage(kTextSameEnd);
  for (const _scheduler_list2& e : list) {
    const int s = StartOf(e), t = EndOf(e);
    // The first half catches a stored entry that is running when the new one starts and ends
    // before it; the second half one that lies inside the new one. With 10:00:00 to 10:30:00
    // stored, 10:20:00 to 10:40:00 fails here. A stored entry that encloses the new one passes
    // this line but has a negative gap below, which is refused there as long as PD ON TIME is not
    // negative.
    if ((s < start && start < t && t < end) || (start < s && t < end)) return ShowLanguageMessage(kTextAddOverlap);
  }
  bool anyZone = false;
  // Tests the form's ticks and not entry.bZone: ComposeEntry has cleared the zones of ticked
  // groups there, so an entry made of groups alone would look empty. Ticks beyond the configured
  // number of zones do not count.
  for (int z = 0; z < std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); ++z) anyZone = anyZone || m_ZoneSel[z];
  if (!anyZone) return ShowLanguageMessage(kTextNoZone);
  const int pdOnTime = g_SystemConfig.m_nPDOnTime;
  for (const _scheduler_list2& e : list) {
    // The distance in seconds to a neighbour on either side. A new end at 10:05:00 and a stored
    // start at 10:06:00 leave 60; a stored end at 09:59:30 and a new start at 10:00:00 leave 30.
    const int gap = StartOf(e) > start ? StartOf(e) - end : start - EndOf(e);
    if (gap < pdOnTime)
      return ShowBuiltIn(L"The interval between schedules must be longer than PD ON TIME.",
                         L"스케줄 사이의 간격이 PD ON TIME 보다 길어야 합니다.");
  }
  if (!CheckNoTimerEvent() || !CheckFilesTicked()) return;

  _scheduler_list2 added = entry;
  // ComposeEntry carried these two over from the loaded entry. With the old number kept, the copy
  // would share that entry's play list; the keep of 0 below makes StorePlayList take a free number
  // instead.
  added.wSource = 0;
  added.nListIndex = 0;
  // The entry loaded into the form lends its files to a copy made of it.
  if (HasPlayList(m_nType) && !StorePlayList(added, 0, FormPlayList(&m_Entry))) return;
  m_Entry = added;
  // The day list is sorted, so the insertion below can shift rows and the old row number might
  // then name another entry.
  m_pScreen->m_nSelected = -1;
  g_EventLog.LogEvent(kCategory, L"MODIFY day:%d  Name:%s Type:%s", day, added.szName, LogTypeAndSource(added));
  g_EventLog.LogEvent(kCategory, L"ADD day:%d  Name :%s", day, added.szName);
  g_EventLog.LogEvent(kCategory, L"ADD Start Time:%s End Time:%s", StartText(added), EndText(added));
  m_pScreen->m_ListWnd.AddEntry(added);
  RequestSave(day);
}

// ---- changing ---------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::ModifyEntry() {
  // An empty day: nothing happens.
  const CArray<_scheduler_list2, _scheduler_list2>* dayList =
      SelectedDayList(kTextModifyNothingSelected, kTextModifyNoDay, 0);
  if (!dayList) return;
  const CArray<_scheduler_list2, _scheduler_list2>& list = *dayList;
  const int selected = m_pScreen->m_nSelected, day = m_pScreen->m_nDay;
  _scheduler_list2 entry;
  if (!ReadFormEntry(entry)) return;
  const int start = StartOf(entry), end = EndOf(entry);

  const int pdOnTime = g_SystemConfig.m_nPDOnTime;
  for (int i = 0; i < list.GetSize(); ++i) {
    // The entry being changed is still in the list with its old times and must not be compared
    // with itself.
    if (i == selected) continue;
    const _scheduler_list2& e = list[i];
    if (SameStart(e, entry)) return ShowLanguageMessage(kTextSameStart);
    if (SameEnd(e, entry)) return ShowLanguageMessage(kTextModifySameEnd);
    // Compared field by field, as the form's lists show them.
    if (e.byEndHour >= entry.byStartHour && e.byEndMin >= entry.byStartMin && e.byEndSec >= entry.byStartSec &&
        e.byStartHour <= entry.byEndHour && e.byStartMin <= entry.byEndMin && e.byStartSec <= entry.byEndSec)
      return ShowLanguageMessage(kTextModifyOverlap);
    const int gap = start >= EndOf(e) ? start - EndOf(e) : StartOf(e) - end;
    if (gap <= pdOnTime)
      return ShowBuiltIn(L"The interval between schedules must be longer than PD ON TIME.",
                         L"스케줄 사이의 간격이 PD ON TIME 보다 길어야 합니다.");
  }
  if (start > end)
    return ShowBuiltIn(L"The end time is earlier than the start time.", L"종료시간이 시작시간보다 빠릅니다.");
  if (!CheckNoTimerEvent() || !CheckFilesTicked()) return;

  const _scheduler_list2 stored = list[selected];
  _scheduler_list2 changed = entry;
  changed.wSource = stored.wSource;
  changed.nListIndex = stored.nListIndex;
  // If entries 0 and 3 both name list 12, changing entry 3 gives it a free number and leaves list
  // 12 to entry 0. Had entry 3 been alone with it, list 12 would be rewritten in place.
  const int own = stored.nListIndex;
  // A list that another entry names as well is not this entry's to change or free.
  const bool ownsList = own >= 1 && own <= MAX_PLAY_LIST && HasPlayList(stored.byType) &&
                        !IsPlayListNamed(m_pScreen->m_Week, own, day, selected);
  if (HasPlayList(m_nType)) {
    if (!StorePlayList(changed, ownsList ? own : 0, FormPlayList(&stored))) return;
  } else {
    // An entry turned into a type without a play list gives its own list back and names none from
    // then on.
    if (ownsList) FreePlayList(own);
    changed.nListIndex = 0;
  }
  m_Entry = changed;
  g_EventLog.LogEvent(kCategory, L"MODIFY day:%d  Name:%s Type:%s", day, changed.szName, LogTypeAndSource(changed));
  g_EventLog.LogEvent(kCategory, L"MODIFY start Time:%s  end Time:%s", StartText(changed), EndText(changed));
  m_pScreen->m_ListWnd.ModifyEntry(selected, changed);
  // Used for the last time above: new times can move the entry to another row.
  m_pScreen->m_nSelected = -1;
  RequestSave(day);
}

// ---- deleting ---------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::DeleteEntry() {
  const CArray<_scheduler_list2, _scheduler_list2>* dayList =
      SelectedDayList(kTextDeleteNothingSelected, kTextDeleteNoDay, kTextDeleteEmptyDay);
  if (!dayList) return;
  const CArray<_scheduler_list2, _scheduler_list2>& list = *dayList;
  const int selected = m_pScreen->m_nSelected, day = m_pScreen->m_nDay;
  // Asked before the log line and before the play list is freed, so a refusal changes nothing.
  if (!CheckNoTimerEvent()) return;
  const _scheduler_list2 e = list[selected];
  g_EventLog.LogEvent(kCategory, L"DELETE [%s] [Name:%s] [Type:%s] [%s - %s]", GetWeekdayText(day), e.szName,
                      GetScheduleTypeText(e.byType), StartText(e), EndText(e));
  // Has to run while the row is still in the week: the search is given this entry's day and row,
  // and after the removal that row number could stand for its successor.
  if (HasPlayList(e.byType) && !IsPlayListNamed(m_pScreen->m_Week, e.nListIndex, day, selected))
    FreePlayList(e.nListIndex);
  m_pScreen->m_ListWnd.DeleteEntry(selected);
  m_pScreen->m_nSelected = -1;
  RequestSave(day);
}

// ---- the source and the end time --------------------------------------------------------------

void CScheduler_Setup_Wnd::ChooseSource() {
  // The dialog follows m_nType. TTS has nothing to choose here, and a type that is neither PC nor
  // timer counts as a Trell source.
  if (m_nType == SCHEDULE_TYPE_TTS) return;
  if (m_nType == SCHEDULE_TYPE_PC) return ChoosePcFiles();
  if (m_nType == SCHEDULE_TYPE_TIMER) return ChooseTimerFiles();
  ChooseTrellSource();
}

void CScheduler_Setup_Wnd::ChoosePcFiles() {
  CDlgPCSchedulerSource dlg(this);
  Mp3Array& pool = g_SystemConfig.m_PCSchedulerList;
  bool unmeasured = false;
  // The lengths are measured and written back before the dialog opens, since the sum after it uses
  // nValue; a file left at 0 raises the note.
  for (int i = 0; i < dlg.GetListCount(SOURCE_LIST_PC_SCHEDULER); ++i) {
    _mp3_list item;
    dlg.GetListItem(i, SOURCE_LIST_PC_SCHEDULER, item);
    dlg.MeasurePlayLength(item);
    dlg.SetListItem(i, SOURCE_LIST_PC_SCHEDULER, item);
    unmeasured = unmeasured || item.nValue == 0;
  }
  dlg.m_PlayList.RemoveAll();
  // Without a selected row the dialog starts from the files last picked in the form, otherwise
  // from the entry's stored list, matched to the pool by path. A stored path that the pool lacks
  // is left out.
  if (!EntrySelected()) {
    dlg.m_PlayList.Copy(m_EntryFiles);
  } else {
    for (const CString& path : ReadPlayListFiles(m_Entry.nListIndex)) {
      for (_mp3_list& item : pool) {
        if (path != item.szText) continue;
        item.byMark = 1;
        dlg.m_PlayList.Add(item);
      }
    }
  }
  if (unmeasured) ShowUnmeasuredNote();
  if (dlg.DoModal() != IDOK) return;

  // The ticks of the pool give the count and the length, while the dialog's own list gives the
  // first name. Three files of 60, 90 and 30 seconds make 180, plus one second between neighbours:
  // 182.
  int n = 0, seconds = 0;
  for (const _mp3_list& item : pool) {
    if (!item.byMark) continue;
    ++n;
    seconds += item.nValue;
  }
  CString source = dlg.m_PlayList.GetSize() ? PlayListFileName(dlg.m_PlayList[0].szText) : CString();
  m_nTrack = pool.GetSize();
  if (n > 1) {
    source = PlayListSuffix(n, source);
    seconds += n - 1;
  }
  SetEndTime(seconds);
  // Kept for FormPlayList; a cancelled dialog has returned above and leaves the earlier choice.
  m_EntryFiles.Copy(dlg.m_PlayList);
  if (m_pSourceEdit) m_pSourceEdit->SetWindowText(source);
}

void CScheduler_Setup_Wnd::ChooseTimerFiles() {
  CDlgTimerSource dlg(this);
  Mp3Array& files = g_SystemConfig.m_Mp3SourceList;
  const std::vector<CString> entryFiles =
      EntrySelected() ? ReadPlayListFiles(m_Entry.nListIndex) : std::vector<CString>();
  bool unmeasured = false;
  for (int i = 0; i < dlg.GetListCount(SOURCE_LIST_MP3_SOURCE); ++i) {
    _mp3_list item;
    dlg.GetListItem(i, SOURCE_LIST_MP3_SOURCE, item);
    dlg.MeasurePlayLength(item);
    unmeasured = unmeasured || item.nValue == 0;
    if (std::find(entryFiles.begin(), entryFiles.end(), CString(item.szText)) != entryFiles.end()) item.byMark = 1;
    dlg.SetListItem(i, SOURCE_LIST_MP3_SOURCE, item);
  }
  if (unmeasured) ShowUnmeasuredNote();
  if (dlg.DoModal() != IDOK) return;

  int n = 0;
  // The end time sums milliseconds, so the rounding is done once for the whole list by
  // TimerSeconds and not once for each file.
  long long ms = 0;
  CString source;
  for (const _mp3_list& item : files) {
    if (!item.byMark) continue;
    if (n++ == 0) source = PlayListFileName(item.szText);
    kaudio::StreamTime time;
    dlg.MeasureStreamTime(time, item);
    ms += time.ms;
  }
  m_nTrack = files.GetSize();
  SetEndTime(TimerSeconds(ms, n));
  if (n > 1) source = PlayListSuffix(n, source);
  if (m_pSourceEdit) m_pSourceEdit->SetWindowText(source);
}

void CScheduler_Setup_Wnd::ChooseTrellSource() {
  const bool any = std::any_of(std::begin(g_SystemConfig.m_Sources), std::end(g_SystemConfig.m_Sources),
                               [](const _source_info& s) { return s.bUse && s.nType >= 0 && s.nType <= CTrellForScheduler::kTuner; });
  if (!any) {
    AfxMessageBox(GetLanguageText(kTextNoSource));
    return;
  }
  {
    // The block ends the hint dialog's object before the picker is made.
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextTrellFirst);
    box.m_strLine2 = GetLanguageText(kTextTrellSecond);
    box.DoModal();
  }
  CTrellForScheduler picker(this);
  if (picker.DoModal() != IDOK) return;
  // A confirmed picker may still have no valid row; the form then stays as it was.
  if (picker.m_nSelRow < 0 || picker.m_nSelRow >= picker.m_List.GetSize()) return;
  const _Data_List& source = picker.m_List[picker.m_nSelRow];
  const int item = picker.m_nSelItem;
  const bool tuner = source.nType == CTrellForScheduler::kTuner;
  CString text;
  // Items count from 0 in the picker and from 1 in the text and in m_nTrack: item 2 reads "Track
  // 3".
  text.Format(tuner ? L"%s:Preset %d" : L"%s:Track %d", source.szName, item + 1);
  // Apart from the tuner, the source's type is an offset from SCHEDULE_TYPE_CD, so the schedule
  // types must follow the order of the source types.
  m_nType = tuner ? SCHEDULE_TYPE_TUNER : SCHEDULE_TYPE_CD + source.nType;
  m_nTrack = item + 1;
  if (m_pSourceEdit) m_pSourceEdit->SetWindowText(text);
}

// Derives the end from the selected start and puts it into the three end lists. A start of
// 23:50:00 is 85800; 900 seconds more would be 86700, which is cut to 86399 and shown as 23:59:59.
// With no play length the end equals the start, and ReadFormEntry refuses such an entry. A start
// list without a selection counts as 0.
void CScheduler_Setup_Wnd::SetEndTime(int seconds) {
  const int start = Seconds(std::max(0, m_StartHour.GetCurSel()), std::max(0, m_StartMinute.GetCurSel()),
                            std::max(0, m_StartSecond.GetCurSel()));
  int end = start;
  if (seconds > 0) end = std::min(start + seconds, kDaySeconds - 1);
  m_EndHour.SetCurSel(end / 3600);
  m_EndMinute.SetCurSel(end / 60 % 60);
  m_EndSecond.SetCurSel(end % 60);
}

// Works from the ticks, so these must match the form before the call. The list is picked by
// m_nType and the formula by kind, which is why callers set m_nType first.
void CScheduler_Setup_Wnd::ComputeEndTime(int kind) {
  if (kind == SCHEDULE_TYPE_TTS) return SetEndTime(0);
  const Mp3Array& list = m_nType == SCHEDULE_TYPE_PC ? g_SystemConfig.m_PCSchedulerList : g_SystemConfig.m_Mp3SourceList;
  const int n = CountChecked(list);
  if (kind == SCHEDULE_TYPE_PC) {
    int seconds = n > 1 ? n - 1 : 0;
    for (const _mp3_list& item : list)
      if (item.byMark) seconds += item.nValue;
    return SetEndTime(seconds);
  }
  long long ms = 0;
  // Each ticked timer file is measured again here, while the PC branch relies on the stored
  // nValue.
  for (const _mp3_list& item : list)
    if (item.byMark) ms += MeasureFileTime(item.szText).ms;
  SetEndTime(TimerSeconds(ms, n));
}
