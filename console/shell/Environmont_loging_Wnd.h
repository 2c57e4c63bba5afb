#pragma once
// Page 2 of the environment screen: the operation log. The day box shows the log file of a day
// chosen on the month calendar, filled by a reader thread; the live box shows the entries
// written since start-up as they are written. The calendar marks in bold the days that have a
// log file. The page keeps the retention setting "Log delete time" of section "ETC" and deletes
// operation logs older than it allows, at set-up and every 5 minutes.
#include <atomic>
#include <memory>

#include "console/config/messages.h"
#include "platform/sys/thread.h"
#include "platform/ui/ui.h"

class CEnvironmont_loging_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1794;
  static constexpr UINT kDayViewId = 2600, kLiveViewId = 2601, kCalendarId = 2603;
  static constexpr UINT_PTR kDeleteTimer = 7801;
  static constexpr UINT kDeletePeriodMs = 300000;

  CEnvironmont_loging_Wnd();
  ~CEnvironmont_loging_Wnd() override;

  void Init();
  void LoadSettings();
  BOOL IsModified();
  // Writes "Log delete time"; the "saved" box only when the write succeeded.
  BOOL SaveSettings();
  void DrawBackground(CDC* pDC, int x, int y);
  void ShowControls(BOOL show);
  // Fills the day box with the day's operation log ("%04d%02d%02d"; the first reading is always
  // today's) on a reader thread. A reading still running is stopped first, so that the box
  // never mixes two days.
  void StartReader(const CString& date);
  // Deletes the operation logs dated before the retention's cut-off, nothing else.
  void DeleteOldLogs();
  BOOL IsReading() const { return m_pReader && m_pReader->reading.load(); }

  // The name of an operation log ("VemoM_" + 8 digits + ".log", without regard to case) and its
  // date text; false for any other name.
  static bool IsOperationLogName(const CString& name, CString* date);

  BYTE m_bPageVisible;
  CString m_strLogPath;
  CString m_strShownDate;
  CRect m_rcDeleteTime[5];
  CRect m_rcSave;
  CRichEditCtrl* m_pDayView;
  CRichEditCtrl* m_pLiveView;
  CFont m_Font;
  int m_nDeleteTime;
  CMonthCalCtrl m_Calendar;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnEventLogUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEventLogNewDay(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSelectDay(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGetDayState(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  // What one reading shares with the page; the thread holds it too, so a reader that outlives
  // the page never touches freed memory.
  struct ReaderState {
    std::atomic<bool> reading{false};
    std::atomic<bool> stop{false};
  };
  void StopReader();
  void RestartDeleteTimer();
  void DrawMarks(CDC* dc);
  static void ClearBox(CRichEditCtrl* box);

  std::shared_ptr<ReaderState> m_pReader;
  ksys::Thread m_hReader;
};
