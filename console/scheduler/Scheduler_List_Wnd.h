#pragma once
// The upper half of the scheduler screen: seven weekday tabs, the report list of the chosen
// weekday's entries, the button of the named schedule sets and the "Next Schedule" banner. The
// window keeps its own copy of the week as seven day lists, kept sorted by start and end time;
// every change is written back into the screen's editable week table, so that a row index is an
// index into that table.
//
// Also CSSCombo, the editable 0..59 combo box of the schedule editor's time fields.
#include "console/config/ScheduleFireRecords.h"
#include "console/shell/SkinListCtrl.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class CSchedulerWnd;

// From the schedule editor's start-time lists to their owner: wParam = the list's tag, lParam =
// the selected item.
constexpr UINT WM_SSCOMBO_SELECTED = WM_USER + 55;
// To the schedule editor: a row was clicked and its entry loaded / a click hit no row.
constexpr UINT WM_SCHEDULE_ENTRY_SELECTED = WM_USER + 8;
constexpr UINT WM_SCHEDULE_SELECTION_CLEARED = WM_USER + 9;
// From the named schedule sets dialog after it loaded a set: reload the week from the files.
constexpr UINT WM_SCHEDULE_LIST_RELOAD = WM_USER + 161;

// The order of a schedule day: start time, then end time, each compared as "%02d%02d%02d" text.
int CompareScheduleTime(const _scheduler_list2& a, const _scheduler_list2& b);

// "PC", "Timer", "TTS", or "Trell" for any other type.
CString GetScheduleTypeText(int type);

// A skinned report list as the scheduler's lists are made: flat scroll bars with their arrows
// off and the skinned header. The caller owns it.
CSkinListCtrl* CreateScheduleList(DWORD style, const CRect& rect, CWnd* parent, UINT id);

// Row `row` of a list of schedule entries (the day list's eight columns): position, name, start,
// end, type, the source with the further files of its play list, the outputs and the zones.
void FillScheduleRow(CListCtrl& list, int row, const _scheduler_list2& entry, CNetwork_Wnd* net);

class CSSCombo : public CComboBox {
 public:
  CSSCombo();
  ~CSSCombo() override;

  int m_nTag;        // wParam of the notice; -1 until the owner sets it
  HWND m_hOwner;     // receiver of WM_SSCOMBO_SELECTED; none: nothing is sent

 protected:
  afx_msg BOOL OnSelEndOk();
  afx_msg BOOL OnEditChange();
  DECLARE_MESSAGE_MAP()
};

class CScheduler_List_Wnd : public CWnd {
 public:
  static constexpr UINT kListId = 1889;
  static constexpr UINT_PTR kBannerTimer = 8010;
  static constexpr int kPressedSets = 99;
  static constexpr int kWidth = 1280, kHeight = 384;

  CScheduler_List_Wnd();
  ~CScheduler_List_Wnd() override;

  void SetLayout();
  // The list control, filled from the screen's week table; starts the banner's timer.
  void CreateList();
  void ShowDay(int day);
  void RenumberRows();
  // Changes of the screen's current weekday (see the class comment).
  void DeleteEntry(int row);
  void AddEntry(_scheduler_list2 entry);
  void ModifyEntry(int row, _scheduler_list2 entry);
  void StoreDay(int day);
  // The seven day lists refilled from the screen's week table.
  void LoadDayLists();
  // The banner's text for the local time now, and the banner drawn.
  CString NextScheduleText() const;
  void DrawNextSchedule(CDC* pDC);

  CSchedulerWnd* m_pScreen;  // the owner, set by the screen
  CSkinListCtrl* m_pList;
  CRect m_rcDay[WEEK_DAYS];
  CRect m_rcSets;
  CRect m_rcBanner;
  CFont m_Font;
  int m_nPressed;
  BYTE m_bShown;
  CArray<_scheduler_list2, _scheduler_list2> m_DayList[WEEK_DAYS];

 protected:
  void InsertSorted(int day, const _scheduler_list2& entry);
  void FillRow(int row, const _scheduler_list2& entry);
  void ShowDayQuietly(int day);
  // The sets button: the named schedule sets, unless a timer event refuses.
  void OpenScheduleSets();

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnSkinListClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
