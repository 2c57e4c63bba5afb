// The log-in prompt: the fixed "Admin" ID, the password checked against the hashed accounts of
// Login_Cfg (and the installation's default password), the administrator's role after a log-in,
// the messages of a wrong password and of an unknown ID, Enter, Escape and the image buttons.
#include "console/shell/tests/main_view_fixture.h"

namespace {

using namespace viewtest;

class ConsoleLogin : public MainViewTest {
 protected:
  INT_PTR RunPrompt() {
    CLoginDlg dlg;
    return dlg.DoModal();
  }
};

TEST_F(ConsoleLogin, TheIdBoxHoldsAdminAndTheRightPasswordLogsInAsAdministrator) {
  // The first account whose ID is "Admin" in any case, stored with another role and an output.
  _listmember stored = {};
  std::wcsncpy(stored.id, L"aDMIN", 63);
  ASSERT_TRUE(SetPassword(stored, W(kAdminPassword)));
  stored.role = ROLE_USER;
  stored.source = 3;
  stored.output = 5;
  CArray<_listmember> users;
  users.Add(stored);
  ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
  kprofile::FlushCache();

  bool checked = false;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CLoginDlg*>(info.dialog);
    if (!dlg) return static_cast<int>(IDOK);
    CString id;
    dlg->m_editID.GetWindowText(id);
    EXPECT_EQ(id, CString(L"Admin"));
    EXPECT_FALSE(dlg->m_editID.IsWindowEnabled());
    EXPECT_EQ(::GetFocus(), dlg->m_editPassword.m_hWnd);  // typing goes to the password box
    EXPECT_EQ(dlg->m_editPassword.GetPasswordChar(), L'*');
    CRect rc;
    dlg->GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(CLoginDlg::kWidth, CLoginDlg::kHeight));
    EXPECT_EQ(dlg->m_nUserTotal, 1);
    ui_->Type(W(kAdminPassword));
    ui_->Key(VK_RETURN);
    checked = true;
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(RunPrompt(), IDOK);
  EXPECT_TRUE(checked);
  const _listmember& user = g_GrolbalControl.m_CurrentUser;
  EXPECT_EQ(CString(user.id), CString(L"aDMIN"));
  EXPECT_EQ(user.role, ROLE_ADMIN);
  EXPECT_EQ(user.source, 3);
  EXPECT_EQ(user.output, 0);  // the log-in does not read the output
}

TEST_F(ConsoleLogin, PasswordsAreCheckedAgainstTheAccountsAndTheDefaultPassword) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> accounts;  // none: no Login_Cfg
    bool defaultPasswordSet;
    std::vector<std::string> tries;
    std::vector<CString> boxes;
    INT_PTR result;
  } cases[] = {
      {"password in another case", {{"Admin", kAdminPassword}}, true, {"sUNRISE-42"}, {L"T33"}, IDCANCEL},
      {"no administrator account", {{"Guest", kAdminPassword}}, true, {kAdminPassword}, {L"T34"}, IDCANCEL},
      // The first account with the ID decides, even when a later one would match.
      {"first of two IDs", {{"ADMIN", "First-1"}, {"Admin", "Second-2"}}, true, {"Second-2", "First-1"}, {L"T33"},
       IDOK},
      // An account set back to the default password by hand (stored in clear) takes it.
      {"recovered account", {{"Admin", std::string("=") + kDefaultPassword}}, true, {kDefaultPassword}, {}, IDOK},
      {"stored text taken literally", {{"Admin", "=Plain-9"}}, true, {"Plain-9"}, {L"T33"}, IDCANCEL},
      // Without Login_Cfg the administrator has the installation's default password ...
      {"no accounts file", {}, true, {"wrong", kDefaultPassword}, {L"T33"}, IDOK},
      // ... and without that setting no password at all opens it.
      {"no default password", {}, false, {"", kDefaultPassword}, {L"T33", L"T33"}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(app_ / "INI" / "Login_Cfg.QXF");
    if (!c.accounts.empty()) WriteAccounts(c.accounts);
    consoletest::WriteIni(app_, "System_Cfg.QXF",
                          c.defaultPasswordSet ? std::string("[ETC]\nDEFAULT PASSWORD=") + kDefaultPassword + "\n"
                                               : std::string("[ETC]\n"));
    g_GrolbalControl.m_CurrentUser = _listmember{};
    logins_ = {c.tries};
    EXPECT_EQ(RunPrompt(), c.result);
    EXPECT_EQ(TakeBoxes(), c.boxes);
    const CString id = g_GrolbalControl.m_CurrentUser.id;
    EXPECT_TRUE(c.result == IDOK ? id.CompareNoCase(L"Admin") == 0 : id.IsEmpty()) << kbase::WideToUtf8(id.GetString());
  }
}

TEST_F(ConsoleLogin, EscapeKeepsThePromptAndTheButtonsActOnTheirRelease) {
  std::vector<std::string> seen;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CLoginDlg*>(info.dialog);
    if (!dlg) {
      boxes_.push_back(info.text);
      return static_cast<int>(IDOK);
    }
    ui_->Key(VK_ESCAPE);
    EXPECT_TRUE(::IsWindowVisible(info.hwnd));

    // A wrong password by the log-in button, released outside it: the message, then the
    // password box has the focus with its whole text selected.
    ui_->Type(L"nope");
    const CRect login = dlg->m_pLoginButton->m_rcButton;
    ui_->Press(ktest::UiDriver::ToScreen(info.hwnd, login.CenterPoint()));
    EXPECT_EQ(dlg->m_nPressedButton, 0);
    ui_->Release(ktest::UiDriver::ToScreen(info.hwnd, CPoint(10, 10)));
    EXPECT_EQ(TakeBoxes(), std::vector<CString>{L"T33"});
    EXPECT_TRUE(::IsWindowVisible(info.hwnd));
    EXPECT_EQ(dlg->m_nPressedButton, -1);
    EXPECT_EQ(::GetFocus(), dlg->m_editPassword.m_hWnd);
    int start = -1, end = -1;
    dlg->m_editPassword.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);

    // The cancel button, pressed and released elsewhere.
    const CRect cancel = dlg->m_pCancelButton->m_rcButton;
    ui_->Press(ktest::UiDriver::ToScreen(info.hwnd, cancel.CenterPoint()));
    ui_->Release(ktest::UiDriver::ToScreen(info.hwnd, CPoint(300, 20)));
    seen.push_back("cancelled");
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(RunPrompt(), IDCANCEL);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(CString(g_GrolbalControl.m_CurrentUser.id), CString());
}

}  // namespace
