#pragma once
// Page 1 of the environment screen: the user accounts. The account list on the left; on the
// right the ID, password and confirmation boxes, the role, source and output choices and the
// add, delete and password-change buttons. Every change asks for the administrator's password
// first, is written to Login_Cfg and announced to the audio server, which reloads its accounts.
//
// Passwords are kept as salted hashes: no box ever shows a stored password; an empty password
// box means "unchanged", a typed one is a change. IDs are unique without regard to case, as the
// log-in matches them.
#include <functional>

#include "console/shell/BmpButton.h"
#include "console/shell/ModifyList.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

// The administrator's password prompt run before each account change: IDOK lets the change go
// on. The console installs its log-in dialog here; without one every change is refused.
using AccountLoginPrompt = std::function<INT_PTR()>;
void SetAccountLoginPrompt(AccountLoginPrompt prompt);

class CEnvironmont_idpwd_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1793;
  static constexpr UINT kIdEdit = 29264, kPasswordEdit = 29265, kConfirmEdit = 29266;
  static constexpr UINT kRoleCombo = 29267, kSourceCombo = 29268, kOutputCombo = 29269;
  enum Action { kAdd = 0, kDelete = 1, kChange = 2, kSave = 3 };

  CEnvironmont_idpwd_Wnd();
  ~CEnvironmont_idpwd_Wnd() override;

  // Creates the list, the boxes, the choices and the buttons (hidden while the page is).
  void CreateControls();
  void DoButtonAction(int nAction);
  // TRUE when the boxes or choices differ from the selected account (never for the first one).
  BOOL IsModified();
  // The ID box names no account but the exempt one (IDs compared without regard to case).
  BOOL IsIdFree(int nExempt);
  // No other account of role "User" has the chosen source / output.
  BOOL IsSourceFree(int nExempt = -1);
  BOOL IsOutputFree(int nExempt = -1);
  void FillSourceCombo();
  // Shows or hides the boxes, choices, list and its scroll bar with the page.
  void ShowControls(BOOL show);
  // The source number of the chosen source entry (0 "All"). With no entry chosen (the account's
  // source is no longer in use) the selected account keeps its stored source, unless
  // bForSelected is FALSE (a new account), which then gets 0.
  int ChosenSource(BOOL bForSelected = TRUE) const;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CModifyList m_List;
  CComboBox m_cbRole;
  CComboBox m_cbSource;
  CComboBox m_cbOutput;
  CFont m_Font;
  CEdit* m_pEditID;
  CEdit* m_pEditPassword;
  CEdit* m_pEditConfirm;
  CBmpButton* m_pAddButton;
  CBmpButton* m_pDeleteButton;
  CBmpButton* m_pChangeButton;
  BYTE m_bPageVisible;
  int m_nPressedButton;  // 0, 1, 2, or -1 none
  int m_nTabStep;
  CNetwork_Wnd* m_pNetwork;  // the environment screen's link object

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void AddAccount();
  void DeleteAccount();
  void ChangeAccount();
  void SaveAccounts();
  bool RunLogin();
  // Refuses with the text in the platform's box and puts the focus on the control.
  void Refuse(int textNumber, CWnd* focus);
  // Writes the list; on success asks the audio server to reload its accounts, on failure puts
  // the accounts back as they were before the action.
  bool CommitUsers(const CArray<_listmember>& before);
  void ClearInputs();
  CString Text(CEdit* edit) const;
};
