#pragma once
// The skinned yes/no question: one or two centred lines with Yes and No image buttons. Answers
// IDOK (yes) or IDCANCEL (no); Enter answers yes and Escape no. Captionless, moved by dragging
// its body.
//
// Calling pattern: construct on the stack, set m_strText[0] (and m_strText[1] with
// m_nLineMode = 2 for two lines), call DoModal.
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CDlg_StopOnAir : public CDialog {
 public:
  enum { IDD = 359 };
  CDlg_StopOnAir();
  ~CDlg_StopOnAir() override;

  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  CBmpButton* m_pYesButton;  // index 0
  CBmpButton* m_pNoButton;   // index 1
  CString m_strText[2];
  int m_nLineMode;  // 1 one line; any other value two lines
  int m_nPressed;   // 0 Yes, 1 No, -1 none
  CFont m_Font;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
