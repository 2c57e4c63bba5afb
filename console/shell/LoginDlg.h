#pragma once
// The administrator's password prompt of the console: a small skinned modal dialog with an ID box
// that always holds "Admin" and cannot be edited, a masked password box and two image buttons
// (log in, cancel). The typed password is checked against the accounts of Login_Cfg through the
// accounts' one password check; on success the matching account, with the administrator role,
// becomes m_CurrentUser of g_GrolbalControl and the dialog ends with IDOK. A wrong password or an
// unknown ID is reported and the dialog stays open; only the cancel button gives IDCANCEL.
//
// Build a new dialog for every prompt: the accounts are read afresh each time it opens.
#include "common/accounts/Accounts.h"
#include "console/shell/BmpButton.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 310 };
  static constexpr UINT kIdEdit = 1000, kPasswordEdit = 1001;
  static constexpr int kWidth = 327, kHeight = 169;

  CLoginDlg();
  ~CLoginDlg() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  // Reads the accounts of Login_Cfg as the log-in reads them (emptied first).
  void LoadUsers();
  // The action of a released image button or of Enter, by m_nPressedButton.
  void CheckLogin();

  CBmpButton* m_pLoginButton;   // index 0
  CBmpButton* m_pCancelButton;  // index 1
  int m_nUserTotal;             // the accounts read
  int m_nPressedButton;         // 0 log in, 1 cancel, -1 none
  CArray<_listmember> m_Users;
  CEdit m_editID;
  CEdit m_editPassword;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strDefaultPassword;  // the installation's default password, for accounts still on it
};
