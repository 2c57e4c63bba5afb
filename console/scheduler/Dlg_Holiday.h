#pragma once
// The holiday dialog: the list of up to 30 holidays (month and day, no year) on which the weekly
// schedule does not run. Every add and delete is written to Scheduler_Cfg at once and reaches
// the model only then, as a whole new list (the weekly scheduler thread reads it meanwhile); a
// change that cannot be written is refused with a message. There is no cancel. A date is added
// only when both its month and its day are chosen, when the month has that day and when the
// list does not hold it yet.
#include "console/shell/SkinListCtrl.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class COnlyBmp;

class CDlg_Holiday : public CDialog {
 public:
  enum { IDD = 366 };
  static constexpr int kMaxHolidays = 30;
  static constexpr UINT kMonthId = 29536, kDayId = 29537, kListId = 2120;

  explicit CDlg_Holiday(CWnd* pParent = nullptr);
  ~CDlg_Holiday() override;

  BOOL OnInitDialog() override;
  void ShowHolidays();
  // The add button's work: false (with a message) when the date is refused.
  bool AddHoliday(int month, int day);

  CRect m_rcClose, m_rcAdd, m_rcDelete;
  CFont m_Font;
  CComboBox m_cbMonth, m_cbDay;
  CSkinListCtrl* m_pList;
  CArray<SYSTEMTIME> m_Holidays;  // the model's list as last written
  bool m_bWritten;                // a change was written while the dialog was open

 protected:
  bool Store(const CArray<SYSTEMTIME>& holidays);
  void DrawButtonAt(const CRect& rc, COnlyBmp* const* pictures, int state);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
