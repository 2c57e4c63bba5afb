#pragma once
// The translucent link error popup near the bottom right corner of the main window: the
// picture "zorn_connect_error_bg.bmp" with two lines in yellow, at 70 % opacity. The main view
// creates it once and shows it while the controller link is down.
#include "platform/ui/ui.h"

class CDlg_Error : public CDialog {
 public:
  enum { IDD = 375 };
  static constexpr int kWidth = 326, kHeight = 167;

  CDlg_Error();
  ~CDlg_Error() override;

  BOOL OnInitDialog() override;

  int m_nOpacity;  // percent
  CString m_strLine1;
  CString m_strLine2;
  CFont m_Font;
  int m_nFontSize;  // points

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
