#pragma once
// The remote client's skinned one-button message box: the console's box under the client's own
// template and skin ("msg_bg.bmp", "btn_manager_08_%d.bmp"). Set m_nFontSize (12 unless set;
// the client uses 11), m_strLine1 and, for two lines, m_strLine2; DoModal answers IDOK from the
// button (or Enter) and IDCANCEL from Escape.
// Not the console's box: another template, the client's button and skin, and Escape closes it.
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"

class CMessage_Dlg : public CDialog {
 public:
  enum { IDD = 313 };
  CMessage_Dlg();
  ~CMessage_Dlg() override;

  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  CBmpButton* m_pOkButton;
  CString m_strLine1;
  CString m_strLine2;
  CFont m_Font;
  CString m_strLines[12];
  CRect m_rcLines[12];
  int m_nPressed;  // 0 OK pressed and not yet released, -1 none
  int m_nFontSize;
  BOOL m_bMultiLine;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

namespace kclient {
// The dialog templates of the client's skinned dialogs: log-in (310), progress (311), message
// box (313) and question (315); registered once.
void RegisterDialogTemplates();
// The message box with one line of the given point size, run modally.
int ShowMessage(const CString& line, int fontSize = 11);
}  // namespace kclient
