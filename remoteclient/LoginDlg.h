#pragma once
// The log-in dialog (template 310): a modeless child of the main view, shown on the logo screen.
// Its fields, buttons and the session it starts come with the log-in and session of the client;
// until then it shows its skin only.
#include "platform/ui/ui.h"

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 310 };
  CLoginDlg();
  ~CLoginDlg() override;

  BOOL Create(CWnd* pParent);
  BOOL OnInitDialog() override;

  HWND m_hWndView;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
