#pragma once
// The schedule viewer: the whole saved week, one weekday at a time. The operator deletes the
// week, a day or the selected entries, and copies a day or the selected entries into another
// day. Every delete and paste is written at once into the scheduler screen's week table, which
// then saves it. Entries carry their play lists: a pasted PC or timer entry gets a copy of the
// files it had when it was copied, under a new number, and a deleted entry's list is freed.
#include <vector>

#include "console/config/ScheduleFireRecords.h"
#include "console/shell/SkinListCtrl.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CBmpButton;
class CDlg_Save;
class CSchedulerWnd;

class CManagerForScheduler : public CDialog {
 public:
  enum { IDD = 328 };
  static constexpr UINT kListId = 1890;
  static constexpr int kButtons = 10;
  static constexpr UINT kFirstButtonId = 7;
  enum Action { kDeleteWeek, kDeleteDay, kDeleteRows, kSelectAll, kClearSelection, kCopyDay, kCopyRows, kPaste,
                kNoFunction, kClose };
  static constexpr int kWidth = 1075, kHeight = 431;
  static constexpr UINT_PTR kSaveEndTimer = 8000;

  explicit CManagerForScheduler(CWnd* pParent = nullptr);
  ~CManagerForScheduler() override;

  BOOL OnInitDialog() override;
  void ShowDay(int day);
  void RenumberRows();
  // The dialog's week into the screen's week table, then the screen asked to save weekday day
  // (0..6) or, for 7, the whole week.
  void SaveWeek(int day);
  // The button's action (index = id - 7).
  void RunAction(int index);

  CSchedulerWnd* m_pScreen;  // null: nothing is saved
  HWND m_hSaveTarget;        // receives WM_SCHEDULER_SAVE
  CSkinListCtrl* m_pList;
  CFont m_Font;
  CDlg_Save* m_pSaveDlg;
  CRect m_rcDay[WEEK_DAYS];
  CRect m_rcButton[kButtons];
  CBmpButton* m_pButton[kButtons];
  int m_nPressed;
  int m_nDay;
  int m_nCopiedDay;
  int m_nClipCount;
  CArray<_scheduler_list2, _scheduler_list2> m_DayList[WEEK_DAYS];
  CArray<_scheduler_list2, _scheduler_list2> m_Clipboard;
  // The play-list files of each clipboard entry as they were when it was copied.
  std::vector<std::vector<CString>> m_ClipFiles;
  CArray<_scheduler_list2, _scheduler_list2> m_Rejected;

 protected:
  bool Confirm(int text);
  // Whether the entry may go into day m_nDay: its start lies in no entry of the day.
  bool Fits(const _scheduler_list2& entry) const;
  void Paste();
  void DeleteSelectedRows();
  // The lists of the removed entries freed, unless an entry of the week still names one.
  void FreeListsOf(const std::vector<_scheduler_list2>& removed);
  void CopyToClipboard(const std::vector<int>& rows, int copiedDay);
  void StartSaveWatch();
  void DrawButton(CDC* dc, int index, int state);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnSkinListClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
