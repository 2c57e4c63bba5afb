#pragma once
// The scheduler screen: the day list above, the schedule editor below, and the editable copy of
// the week they work on. Only a save copies that week into the model (as one block, so the
// weekly scheduler thread never meets half a week) and has the week-save thread write the files.
// One save runs at a time: a request that comes while the previous save's thread still writes
// waits for it. The screen watches the thread's end and tells the operator the outcome; a save
// that could not be written leaves the old files and the edits on screen as they were.
#include <memory>

#include "console/config/ScheduleFireRecords.h"
#include "console/scheduler/Scheduler_List_Wnd.h"
#include "console/scheduler/Scheduler_Setup_Wnd.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

// To the scheduler screen: lParam 0..6 saves that weekday's file, 7 the whole week.
constexpr UINT WM_SCHEDULER_SAVE = WM_USER + 102;
// To the scheduler screen: reload the week from the files.
constexpr UINT WM_SCHEDULER_RELOAD = WM_USER + 160;

class CSchedulerWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1281;
  static constexpr UINT kListId = 512, kSetupId = 513;
  static constexpr int kWidth = 1280, kHeight = 681, kTop = 87, kSetupTop = 384;
  static constexpr int kWholeWeek = 7;
  static constexpr UINT_PTR kSaveEndTimer = 8000;

  CSchedulerWnd();
  ~CSchedulerWnd() override;

  // Once, after the main view made the (hidden) screen: the day list and the editor.
  void CreateControls();
  // The two backgrounds into the main view's DC at (0, 87), while the screen is shown.
  void DrawScreen(CDC* pDC);
  // The day list's row m_nSelected of m_nDay into the editor, which then fills its form.
  void EditSelectedEntry();
  // A schedule file could not be written: the screen's failure box and its log entry.
  static void ShowSaveFailed();
  // No row selected any more: the editor's form is emptied.
  void ClearSelection();
  // The editor's List button: the schedule viewer (it comes with its dialog).
  void OpenScheduleViewer();
  // A save's thread still running is waited for and its outcome told.
  void FinishRunningSave();
  // Whether the week or the switches on screen differ from the model's (edits not saved).
  bool HasUnsavedEdits() const;

  afx_msg LRESULT OnSaveSchedule(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFinishSave(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKeepEdits(WPARAM wParam, LPARAM lParam);

  CRect m_rcScreen;
  BYTE m_bShown;
  int m_nDay;       // the weekday edited, 0 = Sunday
  int m_nSelected;  // the day list's selected row, -1 none
  int m_nSelectedDay;  // the weekday that row (and the editor's form) was taken from, -1 none
  // The editable week: entry i of weekday d is m_Week.List[i][d], d's count m_Week.nListNum[d].
  std::unique_ptr<_week_schedule> m_pWeek;
  _week_schedule& m_Week;
  CNetwork_Wnd* m_pNetwork;
  CScheduler_List_Wnd m_ListWnd;
  CScheduler_Setup_Wnd m_SetupWnd;
  // The save whose thread is watched: its weekday or 7; -1 none.
  int m_nWatchedSave;
  bool m_bSwitchesFailed;  // the switches of that save could not be written
  bool m_bSwitchesChanged;  // they were written and differ from what the model had
  // The week as that save writes it; it becomes the model's week once written.
  std::unique_ptr<_week_schedule> m_pSavingWeek;

 protected:
  bool WriteSwitches(BYTE enable, BYTE pause);
  // The watched save's thread has ended: its outcome to the operator and the log.
  void EndSave();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

// Whether the week-save thread started last is still writing.
bool IsSaveWorkerRunning();
