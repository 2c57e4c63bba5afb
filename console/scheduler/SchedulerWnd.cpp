/*
 * Runs the scheduler screen and carries its edited week to the files and the model. A save first
 * waits for an earlier one, writes the switches, copies the week into a separate buffer and starts
 * a thread that writes from it. A timer, or a caller that can't wait for the timer, then picks up
 * the thread's exit code, and only a good result moves the buffer into the model. Reloading goes
 * the other way, from files to model to edited week to day lists, and drops edits not yet saved.
 * The buffer must stay unchanged while the thread runs.
 */
#include "console/scheduler/SchedulerWnd.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ScheduleServices.h"
#include "console/config/messages.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/scheduler/ManagerForScheduler.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/sys/thread.h"

namespace {

constexpr int kSchedulerCfg = 12;
constexpr int kTextWeekSaved = 85;
constexpr int kTextUnsavedEdits = 286, kTextSaveEditsFirst = 287;
constexpr int kSystemTable = 9;  // the system configuration table's flag of m_bSendTable
constexpr UINT kSavePause = 100;
const wchar_t* const kSystem = L" System : ";

int TodayWeekday() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return now.wDayOfWeek % WEEK_DAYS;
}

// A skinned box (font 11) with one or two lines; true when it ended with OK.
bool ShowBox(const CString& line1, const CString& line2 = CString()) {
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = line1;
  box.m_strLine2 = line2;
  return box.DoModal() == IDOK;
}

}  // namespace

bool IsSaveWorkerRunning() {
  // With no thread handle no save was started, which counts as not running. A finished thread has
  // its own exit code in place of STILL_ACTIVE, so that code must never be used as a result.
  if (!g_hSaveThread) return false;
  DWORD code = 0;
  return ::GetExitCodeThread(g_hSaveThread, &code) && code == STILL_ACTIVE;
}

BEGIN_MESSAGE_MAP(CSchedulerWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_MESSAGE(WM_SCHEDULER_SAVE, &CSchedulerWnd::OnSaveSchedule)
  ON_MESSAGE(WM_SCHEDULER_RELOAD, &CSchedulerWnd::OnReload)
  ON_MESSAGE(WM_SCHEDULER_FINISH_SAVE, &CSchedulerWnd::OnFinishSave)
  ON_MESSAGE(WM_SCHEDULER_KEEP_EDITS, &CSchedulerWnd::OnKeepEdits)
END_MESSAGE_MAP()

CSchedulerWnd::CSchedulerWnd()
    : m_rcScreen(0, kTop, kWidth, 768),
      m_bShown(0),
      m_nDay(TodayWeekday()),
      m_nSelected(-1),
      m_nSelectedDay(-1),
      m_pWeek(std::make_unique<_week_schedule>()),
      m_Week(*m_pWeek),
      m_pNetwork(nullptr),
      m_nWatchedSave(-1),
      m_bSwitchesFailed(false),
      m_bSwitchesChanged(false),
      m_pSavingWeek(std::make_unique<_week_schedule>()) {
  // Both child windows reach the shared week, weekday and selection through this pointer, so it is
  // set before either window is created.
  m_ListWnd.m_pScreen = this;
  m_SetupWnd.m_pScreen = this;
}

CSchedulerWnd::~CSchedulerWnd() {
  // A save still writing finishes first: its thread reads the week this screen holds.
  if (m_nWatchedSave >= 0 && g_hSaveThread) ::WaitForSingleObject(g_hSaveThread, INFINITE);
  // The model may still point at this screen's buffer, which dies with the screen. The pointer is
  // cleared only if it is ours.
  if (g_SystemConfig.m_pSaveWeek == m_pSavingWeek.get()) g_SystemConfig.m_pSaveWeek = nullptr;
  if (::IsWindow(m_ListWnd.m_hWnd)) m_ListWnd.DestroyWindow();
  if (::IsWindow(m_SetupWnd.m_hWnd)) m_SetupWnd.DestroyWindow();
}

// The list takes the top 384 pixels and the editor the rest down to 681. Both windows are created
// with WS_VISIBLE, so m_bShown, set to 0 here, is what tells them that the screen isn't on
// display.
void CSchedulerWnd::CreateControls() {
  m_ListWnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kSetupTop), this, kListId);
  m_ListWnd.SetLayout();
  m_ListWnd.m_bShown = 0;
  m_SetupWnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, kSetupTop, kWidth, kHeight), this, kSetupId);
  m_SetupWnd.InitControls();
  m_SetupWnd.m_bShown = 0;
}

void CSchedulerWnd::DrawScreen(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  kenv::DrawOffscreen(pDC, 0, kTop, kWidth, kHeight, [](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_scheduler_list_bg, 0, 0);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_scheduler_setup_bg, 0, kSetupTop);
  });
}

// Only validates the window, so that Windows stops sending WM_PAINT; the backgrounds are drawn by
// DrawScreen.
void CSchedulerWnd::OnPaint() { CPaintDC validate(this); }

void CSchedulerWnd::EditSelectedEntry() {
  // Kept apart from m_nDay, which changes when the operator clicks another weekday, so the form's
  // origin stays known.
  m_nSelectedDay = m_nDay;
  if (m_nDay >= 0 && m_nDay < WEEK_DAYS && m_nSelected >= 0 && m_nSelected < MAX_SCHEDULE_ENTRY)
    m_SetupWnd.LoadEntry(m_Week.List[m_nSelected][m_nDay]);
  ::SendMessage(m_SetupWnd.m_hWnd, WM_SCHEDULE_ENTRY_SELECTED, 0, 0);
}

void CSchedulerWnd::ClearSelection() {
  m_nSelected = -1;
  m_nSelectedDay = -1;
  if (::IsWindow(m_SetupWnd.m_hWnd)) ::SendMessage(m_SetupWnd.m_hWnd, WM_SCHEDULE_SELECTION_CLEARED, 0, 0);
}

void CSchedulerWnd::OpenScheduleViewer() {
  // The viewer runs modally with its own day lists, which replace the list window's once it
  // closes.
  CManagerForScheduler viewer(this);
  viewer.m_pScreen = this;
  viewer.m_hSaveTarget = m_hWnd;
  viewer.DoModal();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    // Append adds behind what is there, so the old entries must go first or they would show twice.
    m_ListWnd.m_DayList[d].RemoveAll();
    m_ListWnd.m_DayList[d].Append(viewer.m_DayList[d]);
  }
  m_ListWnd.ShowDay(m_nDay);
  // The rows were rebuilt: no row stays selected, so no change goes to an entry that moved.
  m_nSelected = -1;
  ::SendMessage(m_SetupWnd.m_hWnd, WM_SCHEDULE_SELECTION_CLEARED, 0, 0);
}

// ---- saving -----------------------------------------------------------------------------------

bool CSchedulerWnd::WriteSwitches(BYTE enable, BYTE pause) {
  const CString path = g_INIManager.GetFilePath(kSchedulerCfg);
  if (path.IsEmpty()) return false;
  // Starts from the existing file, as only two of its values are set here. Nothing counts as
  // written until Commit succeeds.
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  file.WriteString(L"Schedule", L"Enable", enable ? L"1" : L"0");
  file.WriteString(L"Schedule", L"Pause", pause ? L"1" : L"0");
  return file.Commit();
}

LRESULT CSchedulerWnd::OnSaveSchedule(WPARAM, LPARAM lParam) {
  // When this check fails nothing is saved and no outcome is shown; the edits stay on screen.
  if (!CheckNoTimerEvent()) return 0;
  // Must come before the buffer is filled below: a thread still running reads that same buffer,
  // and its outcome fields would be overwritten too.
  FinishRunningSave();
  // An lParam of 3 saves Wednesday alone; 7 and every value outside 0..6 save the whole week.
  const int day = lParam >= 0 && lParam < WEEK_DAYS ? static_cast<int>(lParam) : kWholeWeek;
  CSystemConfig& sc = g_SystemConfig;
  // The switches and the week reach the model only once their files were written: the running
  // schedule never plays a week the operator was told is not saved.
  const BYTE enable = m_SetupWnd.m_bEnable ? 1 : 0, pause = m_SetupWnd.m_bPause ? 1 : 0;
  m_bSwitchesFailed = !WriteSwitches(enable, pause);
  // Compared before the model takes the new switches, since afterwards the two would always be
  // equal.
  m_bSwitchesChanged = !m_bSwitchesFailed && (enable != sc.m_bScheduleEnable || pause != sc.m_bSchedulePause);
  if (!m_bSwitchesFailed) {
    sc.m_bScheduleEnable = enable;
    sc.m_bSchedulePause = pause;
  }
  *m_pSavingWeek = m_Week;
  // The thread gets the buffer and not m_Week, so the operator can go on editing while it writes.
  sc.m_pSaveWeek = m_pSavingWeek.get();
  sc.m_nSaveDay = day;
  sc.m_nSaveZoneLimit = sc.ZoneLimit();
  if (!StartSaveSchedulerThread(&sc)) {
    // EndSave returns at once while no save is watched, so the day is set even though no thread
    // started; otherwise the failure would go untold.
    m_nWatchedSave = day;
    EndSave();
    return 0;
  }
  m_nWatchedSave = day;
  // Looks every 200 ms whether the thread has ended; EndSave stops the timer.
  SetTimer(kSaveEndTimer, 200, nullptr);
  if (day != kWholeWeek) Sleep(kSavePause);
  return 0;
}

// Blocks until the thread has ended and then handles its outcome right here, without waiting for
// the timer. If the outcome was already told, m_nWatchedSave is -1 and nothing is repeated.
void CSchedulerWnd::FinishRunningSave() {
  if (!g_hSaveThread) return;
  if (IsSaveWorkerRunning()) ::WaitForSingleObject(g_hSaveThread, INFINITE);
  if (m_nWatchedSave >= 0) EndSave();
}

void CSchedulerWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kSaveEndTimer && !IsSaveWorkerRunning()) EndSave();
  CWnd::OnTimer(nIDEvent);
}

void CSchedulerWnd::EndSave() {
  if (::IsWindow(m_hWnd)) KillTimer(kSaveEndTimer);
  const int day = m_nWatchedSave;
  if (day < 0) return;
  // Cleared before any box opens. A box runs its own message loop, and a timer message or another
  // request arriving there would otherwise handle the same save twice.
  m_nWatchedSave = -1;
  // Starts as failure, so a missing thread handle is not taken for a good save. 0 means written, 2
  // means that old files could not be put back.
  DWORD code = 1;
  if (g_hSaveThread) ::GetExitCodeThread(g_hSaveThread, &code);
  g_SystemConfig.m_pSaveWeek = nullptr;
  if (code == 0) {
    // A day save moves only that weekday into the model. Edits of other weekdays stay in m_Week
    // and still count as unsaved.
    if (day == kWholeWeek) g_SystemConfig.SetWeekSchedule(*m_pSavingWeek);
    else g_SystemConfig.SetWeekScheduleDay(*m_pSavingWeek, day);
  }
  // The controller is asked for its keys only when something new reached the model.
  if (code == 0 || m_bSwitchesChanged) {
    g_GrolbalControl.m_bSendTable[kSystemTable] = 1;
    if (m_pNetwork) m_pNetwork->SendTableKeyRequest();
  }
  // A week that was written still ends in the failure box when the switches were not, because the
  // operator asked for both.
  if (code == 0 && !m_bSwitchesFailed) {
    // Only a whole-week save is confirmed by a box; a single day's success goes to the log alone.
    if (day == kWholeWeek && ShowBox(GetLanguageText(kTextWeekSaved))) Sleep(kSavePause);
    g_EventLog.LogEvent(kSystem, L"Success save Scheduler Information!!");
    return;
  }
  // The files that could not be written are as they were (unless the operator is told they
  // could not be put back); the screen keeps the edits.
  ShowSaveFailed();
  if (code == 2) ShowNotRestoredBox();
}

void CSchedulerWnd::ShowSaveFailed() {
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  ShowBox(english ? L"The schedule could not be saved." : L"스케줄을 저장하지 못했습니다.",
          english ? L"Check the disk and save again." : L"디스크를 확인한 뒤 다시 저장하십시오.");
  g_EventLog.LogEvent(kSystem, L"Failed save Scheduler Information!!");
}

// Compares switches, then each day's entry count, then the entries within that count. Leftover
// entries behind the count are ignored, so deleting the last of five entries shows up as 4 against
// 5 and not through old data.
bool CSchedulerWnd::HasUnsavedEdits() const {
  const CSystemConfig& sc = g_SystemConfig;
  if ((m_SetupWnd.m_bEnable ? 1 : 0) != sc.m_bScheduleEnable || (m_SetupWnd.m_bPause ? 1 : 0) != sc.m_bSchedulePause)
    return true;
  auto saved = std::make_unique<_week_schedule>();
  sc.GetWeekSchedule(*saved);
  for (int d = 0; d < WEEK_DAYS; ++d) {
    if (m_Week.nListNum[d] != saved->nListNum[d]) return true;
    const int count = std::clamp(m_Week.nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    for (int n = 0; n < count; ++n)
      if (std::memcmp(&m_Week.List[n][d], &saved->List[n][d], sizeof(_scheduler_list2)) != 0) return true;
  }
  return false;
}

LRESULT CSchedulerWnd::OnFinishSave(WPARAM, LPARAM) {
  FinishRunningSave();
  return 0;
}

// Answers 1 when the caller may go on and 0 when it must stop, which includes the operator
// declining to save.
LRESULT CSchedulerWnd::OnKeepEdits(WPARAM, LPARAM) {
  FinishRunningSave();
  if (!HasUnsavedEdits()) return 1;
  CMssage_Dlg question;
  question.m_nFontSize = 11;
  question.m_strLine1 = GetLanguageText(kTextUnsavedEdits);
  question.m_strLine2 = GetLanguageText(kTextSaveEditsFirst);
  if (question.DoModal() != IDOK) return 0;
  // The whole week, as the Save button writes it; the layout save goes on once it was written.
  OnSaveSchedule(0, kWholeWeek);
  // OnSaveSchedule returns while the thread still writes, so the wait is needed before the result
  // can be judged.
  FinishRunningSave();
  // The model takes the week only after a good write, so a difference that remains means the save
  // failed or was refused.
  return HasUnsavedEdits() ? 0 : 1;
}

// ---- reloading --------------------------------------------------------------------------------

LRESULT CSchedulerWnd::OnReload(WPARAM, LPARAM) {
  // The files must not be read while a save thread is still writing them.
  FinishRunningSave();
  const int result = g_SystemConfig.LoadScheduler();
  // The order matters: the model is loaded first, the edited week is copied from it, and the day
  // lists are filled from that week before the rows are drawn.
  g_SystemConfig.GetWeekSchedule(m_Week);
  m_ListWnd.LoadDayLists();
  m_ListWnd.ShowDay(m_nDay);
  // The editor's switches follow the files read, so that the next save keeps them.
  m_SetupWnd.m_bEnable = g_SystemConfig.m_bScheduleEnable;
  m_SetupWnd.m_bPause = g_SystemConfig.m_bSchedulePause;
  // The rows were rebuilt, so an old row number could now point at a different entry.
  m_nSelected = -1;
  if (::IsWindow(m_SetupWnd.m_hWnd)) {
    ::SendMessage(m_SetupWnd.m_hWnd, WM_SCHEDULE_SELECTION_CLEARED, 0, 0);
    m_SetupWnd.Invalidate(FALSE);
  }
  // The load result goes back to the sender of the message.
  return result;
}
