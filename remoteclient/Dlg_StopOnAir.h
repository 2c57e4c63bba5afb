#pragma once
// The remote client's yes/no question: one or two centred lines on "msg_bg_onair.bmp" with a
// Yes and a No image button. Construct on the stack, set m_strLine[0] (and m_strLine[1] with
// m_nLines other than 1), run DoModal: IDOK means Yes, IDCANCEL No. A press on a button answers
// at the release wherever the mouse is let go; a press elsewhere drags the box.
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"

class CDlg_StopOnAir : public CDialog {
 public:
  enum { IDD = 315 };
  CDlg_StopOnAir();
  ~CDlg_StopOnAir() override;

  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  CString m_strLine[2];
  int m_nLines;  // 1 one line; any other value two lines
  CBmpButton* m_pYes;
  CBmpButton* m_pNo;
  int m_nArmed;  // 0 Yes, 1 No, -1 none
  CFont m_font;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
