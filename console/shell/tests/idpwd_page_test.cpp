// The ID/PW page with its account list: input checks in the platform's message box, adding,
// deleting and changing accounts behind the administrator's log-in, the list written to
// Login_Cfg with hashed passwords and the audio server told to reload it, the list's rows and
// its scroll bar, the unsaved-input check, the Tab cycle and the hidden debug switch.
#include "console/shell/tests/environment_fixture.h"

namespace envtest {
namespace {

// The administrator, a user and a manager, with clear passwords. The tests lean on bob holding
// source 1 and output 1, which makes both taken for other users, and on carol moving up when bob
// is deleted.
const char* const kAccounts =
    "[User Count]\nTotal=3\n"
    "[User 1]\nid=Admin\npwd=Kestu\nrole=0\nsource=0\noutput=0\n"
    "[User 2]\nid=bob\npwd=x\nrole=2\nsource=1\noutput=1\n"
    "[User 3]\nid=carol\npwd=y\nrole=1\nsource=0\noutput=0\n";

// Runs the page on EnvTest's host window with real INI files. The tests work it through clicks and
// box contents, then compare the message boxes, the log-in count, the log, the file and what
// reached the server.
class IdPage : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    WriteIni("System_Cfg", "[ETC]\nDEFAULT PASSWORD=Kestu\n");
    WriteIni("Login_Cfg", kAccounts);
  }
  // Kept apart from SetUp so that a test can write another Login_Cfg first; the page takes its
  // accounts from the file as it stands when it is opened.
  void Open() {
    ASSERT_TRUE(page_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(190, 0, 1280, 981), &host_,
                             CEnvironmont_idpwd_Wnd::kControlId));
    page_.m_pNetwork = net_.get();
    page_.CreateControls();
    page_.m_bPageVisible = 1;
    page_.m_List.m_bVisible = 1;
    page_.ShowControls(TRUE);
    ui_->Pump();
  }
  // Rows are 27 pixels high and 15 lies inside the first one, so row 5 is clicked at y = 150. The
  // row counts from the top visible one, not from the first account.
  void ClickRow(int row) { Click(page_.m_List, 100, 15 + 27 * row); }
  void Press(int button) {  // 0 add, 1 delete, 2 change
    const int x[] = {507, 632, 760};
    Click(page_, x[button], 363);
  }
  // The last three arguments are positions in the choices, not stored values: source position 3 is
  // channel 4 with the sources these tests start with.
  void Fill(const wchar_t* id, const wchar_t* password, const wchar_t* confirm, int role, int source, int output) {
    page_.m_pEditID->SetWindowText(id);
    page_.m_pEditPassword->SetWindowText(password);
    page_.m_pEditConfirm->SetWindowText(confirm);
    page_.m_cbRole.SetCurSel(role);
    page_.m_cbSource.SetCurSel(source);
    page_.m_cbOutput.SetCurSel(output);
  }
  CString Box(CEdit* edit) {
    CString text;
    edit->GetWindowText(text);
    return text;
  }
  // k is the section number in the file and starts at 1, so it is one more than the account's
  // index in m_Users.
  CString StoredPassword(int k) {
    CString section;
    section.Format(L"User %d", k);
    return Ini("Login_Cfg", section, L"pwd");
  }

  CEnvironmont_idpwd_Wnd page_;
};

// Source choice positions: 0 All, 1 "ch1 : Mic", 2 "ch2 : CD", 3 "ch4 : Tuner".
TEST_F(IdPage, AddRefusesWrongInputWithItsTextAndFocus) {
  Open();
  const std::string before = ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF");
  struct Case {
    const wchar_t *id, *password, *confirm;
    int role, source, output;
    const wchar_t* text;
    UINT focus;
  };
  const UINT kId = CEnvironmont_idpwd_Wnd::kIdEdit, kPwd = CEnvironmont_idpwd_Wnd::kPasswordEdit,
             kConfirm = CEnvironmont_idpwd_Wnd::kConfirmEdit, kRole = CEnvironmont_idpwd_Wnd::kRoleCombo,
             kSource = CEnvironmont_idpwd_Wnd::kSourceCombo, kOutput = CEnvironmont_idpwd_Wnd::kOutputCombo;
  // Each row gets past the checks before its own, which pins their order. An empty password with a
  // filled confirmation gives T31 and not the mismatch text T33, and "Admin" gives T29 although
  // that ID is also in the list.
  const Case cases[] = {
      {L"", L"p", L"p", 1, 0, 0, L"T28", kId},
      {L"Admin", L"p", L"p", 1, 0, 0, L"T29", kId},
      {L"admin", L"p", L"p", 1, 0, 0, L"T29", kId},
      {L"ADMIN", L"p", L"p", 1, 0, 0, L"T30", kId},  // IDs are unique without regard to case
      {L"BOB", L"p", L"p", 1, 0, 0, L"T30", kId},
      {L"dave", L"", L"p", 1, 0, 0, L"T31", kPwd},
      {L"dave", L"p", L"", 1, 0, 0, L"T32", kConfirm},
      {L"dave", L"p", L"p", 0, 0, 0, L"T124", kRole},
      {L"dave", L"p", L"p", 2, 1, 2, L"T125", kSource},  // bob has ch1
      {L"dave", L"p", L"p", 2, 2, 1, L"T126", kOutput},  // bob has output 1
      {L"dave", L"p", L"p", 2, 0, 2, L"T127", kSource},
      {L"dave", L"p", L"p", 2, 2, 0, L"T127", kOutput},
      {L"dave", L"p", L"q", 1, 1, 1, L"T33", kPwd},  // a manager's choices are not checked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kbase::WideToUtf8(std::wstring(c.id) + L" " + c.text));
    Fill(c.id, c.password, c.confirm, c.role, c.source, c.output);
    Press(0);
    // Each call gives only the boxes since the last one, so every case has to raise exactly one.
    const std::vector<CString> shown = Boxes();
    ASSERT_EQ(shown, std::vector<CString>{c.text});
    EXPECT_TRUE(ui_->Shown().empty());
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(static_cast<UINT>(focus->GetDlgCtrlID()), c.focus);
  }
  // Wrong input is refused before the administrator is asked to log in, and neither the file nor
  // the server sees anything of it.
  EXPECT_EQ(logins_, 0);
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF"), before);
  EXPECT_TRUE(server_.Drain(50).empty());
}

TEST_F(IdPage, AddStoresTheAccountWithItsPasswordHashed) {
  Open();
  ClickRow(5);  // below the last account: the boxes empty
  EXPECT_EQ(Box(page_.m_pEditID), L"");
  TypeInto(page_.m_pEditID, L"dave");
  TypeInto(page_.m_pEditPassword, L"secret");
  TypeInto(page_.m_pEditConfirm, L"secret");
  page_.m_cbRole.SetCurSel(ROLE_USER);
  page_.m_cbSource.SetCurSel(2);
  page_.m_cbOutput.SetCurSel(3);
  Press(0);

  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T38"});
  // Exactly one reload request goes out for one added account.
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{UserListReload()});
  EXPECT_TRUE(WasLogged(L"ID [dave] add !"));
  ASSERT_EQ(page_.m_List.m_Users.GetSize(), 4);
  EXPECT_EQ(Ini("Login_Cfg", L"User Count", L"Total"), L"4");
  EXPECT_EQ(Ini("Login_Cfg", L"User 4", L"id"), L"dave");
  EXPECT_EQ(Ini("Login_Cfg", L"User 4", L"role"), L"2");
  EXPECT_EQ(Ini("Login_Cfg", L"User 4", L"source"), L"2");
  EXPECT_EQ(Ini("Login_Cfg", L"User 4", L"output"), L"3");
  const CString stored = StoredPassword(4);
  EXPECT_NE(stored, L"secret");
  // A hash cannot be compared with a fixed text, so the stored value is checked through
  // VerifyPassword, and the second check shows that case counts in passwords.
  EXPECT_TRUE(VerifyPassword(stored, L"secret", L"Kestu"));
  EXPECT_FALSE(VerifyPassword(stored, L"Secret", L"Kestu"));
  EXPECT_EQ(StoredPassword(2), L"x") << "the other accounts are written back as they were";
  // The administrator's default password, in clear in the file before, is stored only hashed.
  EXPECT_NE(StoredPassword(1), L"Kestu");
  EXPECT_TRUE(VerifyPassword(StoredPassword(1), L"Kestu", L"Kestu"));
  // The file is searched for the UTF-16 bytes of the default password, so a clear copy in any
  // section would be found, not just one in the administrator's entry.
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF").find(ktest::Utf16Le("Kestu", false)), std::string::npos);

  // A manager or guest keeps no source or output, whatever the choices show.
  Fill(L"erin", L"pw", L"pw", ROLE_GUEST, 3, 5);
  Press(0);
  EXPECT_EQ(Ini("Login_Cfg", L"User 5", L"role"), L"3");
  EXPECT_EQ(Ini("Login_Cfg", L"User 5", L"source"), L"0");
  EXPECT_EQ(Ini("Login_Cfg", L"User 5", L"output"), L"0");
}

TEST_F(IdPage, RefusedLogInOrFailedWriteChangesNothing) {
  Open();
  const std::string before = ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF");
  // The input is valid this time, so the log-in is reached and its refusal is the only thing that
  // stops the account. The list must not keep it in memory either.
  loginAnswer_ = IDCANCEL;
  Fill(L"dave", L"p", L"p", ROLE_MANAGER, 0, 0);
  Press(0);
  EXPECT_EQ(logins_, 1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(page_.m_List.m_Users.GetSize(), 3);

  // Login_Cfg cannot be written: no "saved", no reload, the list as the file has it.
  loginAnswer_ = IDOK;
  // Path 3 is Login_Cfg. It now leads into a folder that does not exist, so the write fails while
  // the real file stays available for the comparison below. The boxes still hold dave's input, so
  // Add is simply pressed again.
  g_INIManager.SetFilePath(3, W((dir_ / "missing" / "Login_Cfg.QXF").string()));
  Press(0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(page_.m_List.m_Users.GetSize(), 3);
  EXPECT_TRUE(WasLogged(L"ID Environmont save failed!"));
  EXPECT_FALSE(WasLogged(L"ID [dave] add !"));
  EXPECT_TRUE(server_.Drain(50).empty());
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF"), before);
}

TEST_F(IdPage, AChangeThatCannotBeSavedIsNotLogged) {
  Open();
  const std::string before = ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF");
  // The path is changed after Open, so the list was loaded from the real file and only the saving
  // fails.
  g_INIManager.SetFilePath(3, W((dir_ / "missing" / "Login_Cfg.QXF").string()));
  struct Case {
    const char* name;
    int row;
    int button;
    std::vector<CString> boxes;  // no "changed" box after either
  } cases[] = {{"password change", 0, 2, {}}, {"delete", 1, 1, {L"T36\nT129bob?"}}};
  // The log keeps the entries of earlier cases, so the expected count grows with each: 1 after the
  // password change, 2 after the delete.
  int failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row comes first, because selecting it refills the boxes and would wipe a password typed
    // before.
    ClickRow(c.row);
    page_.m_pEditPassword->SetWindowText(L"n3w");
    page_.m_pEditConfirm->SetWindowText(L"n3w");
    if (c.button == 1) ui_->QueueAnswer(IDOK);  // the delete question
    Press(c.button);
    int logged = 0;
    for (const CString& m : Logged()) logged += m == L"ID Environmont save failed!";
    EXPECT_EQ(logged, ++failures);
    EXPECT_EQ(Boxes(), c.boxes);
    ASSERT_EQ(page_.m_List.m_Users.GetSize(), 3) << "the list as the file has it";
    // The new password was already accepted when the write failed; the old clear text here shows
    // that the entry in memory was put back too.
    EXPECT_STREQ(page_.m_List.m_Users[0].pwd, L"Kestu");
  }
  // Both actions got through the log-in, so it was the failed write that stopped them.
  EXPECT_EQ(logins_, 2);
  for (const wchar_t* line : {L"ID [Admin] password modify!", L" password changed !", L"ID [bob] delete !"})
    EXPECT_FALSE(WasLogged(line)) << CString(line).ToUtf8();
  EXPECT_TRUE(server_.Drain(50).empty());
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF"), before);
}

TEST_F(IdPage, DeleteAsksAboutTheSelectedAccountAndRemovesIt) {
  Open();
  ClickRow(0);
  Press(1);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T35"}) << "the administrator's account stays, unasked";

  ClickRow(6);  // an empty row
  page_.m_pEditID->SetWindowText(L"zed");
  Press(1);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T57"});

  ClickRow(1);  // bob
  // The ID box now names another account than the selected row, which tells apart deleting by
  // selection and deleting by typed text.
  page_.m_pEditID->SetWindowText(L"carol");
  ui_->QueueAnswer(IDCANCEL);
  Press(1);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T36\nT129bob?"}) << "the account that would go, not the box";
  EXPECT_EQ(page_.m_List.m_Users.GetSize(), 3);
  // The question comes before the log-in, so cancelling it never asks for the administrator.
  EXPECT_EQ(logins_, 0);

  ui_->QueueAnswer(IDOK);
  Press(1);
  EXPECT_EQ(logins_, 1);
  ASSERT_EQ(page_.m_List.m_Users.GetSize(), 2);
  // carol moves up from index 2 to 1, and her section in the file from User 3 to User 2, so the
  // numbering stays without a gap.
  EXPECT_EQ(CString(page_.m_List.m_Users[1].id), L"carol");
  EXPECT_EQ(page_.m_List.m_nSelected, 1) << "the selection stays on its row";
  EXPECT_EQ(Ini("Login_Cfg", L"User Count", L"Total"), L"2");
  EXPECT_EQ(Ini("Login_Cfg", L"User 2", L"id"), L"carol");
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{UserListReload()});
  int entries = 0;
  for (const CString& m : Logged()) entries += m == L"ID [bob] delete !";
  // The count is exact: the log holds this line twice by the end of the test, so a dropped or an
  // additional entry fails here.
  EXPECT_EQ(entries, 2);
  // The selected row now holds carol, yet the boxes are emptied and not filled with her data.
  EXPECT_EQ(Box(page_.m_pEditID), L"");
}

TEST_F(IdPage, PasswordChangeOnlyForTheAdministratorAndNeverRenames) {
  Open();
  ClickRow(1);  // bob
  page_.m_pEditPassword->SetWindowText(L"p");
  page_.m_pEditConfirm->SetWindowText(L"p");
  Press(2);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T144"});
  // "Admin" typed over bob's ID would have renamed bob: refused too.
  page_.m_pEditID->SetWindowText(L"Admin");
  Press(2);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T144"});
  EXPECT_EQ(logins_, 0);

  ClickRow(0);
  EXPECT_EQ(Box(page_.m_pEditID), L"Admin");
  EXPECT_EQ(Box(page_.m_pEditPassword), L"") << "no stored password is shown";
  page_.m_pEditPassword->SetWindowText(L"n3w");
  // Differs from the password only in the case of one letter, which must count as a mismatch.
  page_.m_pEditConfirm->SetWindowText(L"n3W");
  Press(2);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T33"});
  // Only the confirmation is typed again, so the refusal must have left the password box as it
  // was.
  page_.m_pEditConfirm->SetWindowText(L"n3w");
  Press(2);
  EXPECT_EQ(logins_, 1);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T37Admin"});
  EXPECT_EQ(Ini("Login_Cfg", L"User 1", L"id"), L"Admin");
  EXPECT_TRUE(VerifyPassword(StoredPassword(1), L"n3w", L"Kestu"));
  // The old password must stop working, even though it is also the configured default.
  EXPECT_FALSE(VerifyPassword(StoredPassword(1), L"Kestu", L"Kestu"));
  EXPECT_EQ(Ini("Login_Cfg", L"User 2", L"id"), L"bob");
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{UserListReload()});
  EXPECT_TRUE(WasLogged(L"ID [Admin] password modify!"));
  EXPECT_TRUE(WasLogged(L" password changed !"));
}

TEST_F(IdPage, RowReleaseFillsTheBoxesAndTypedInputCountsAsAChange) {
  const std::string accounts = kAccounts;
  // The text from "[User 1]" on is reused behind a new count section, and a fourth account is
  // added whose source 3 is not among the choices.
  WriteIni("Login_Cfg", "[User Count]\nTotal=4\n" + accounts.substr(accounts.find("[User 1]")) +
                            "[User 4]\nid=gone\npwd=z\nrole=2\nsource=3\noutput=2\n");
  Open();
  ClickRow(1);
  EXPECT_EQ(Box(page_.m_pEditID), L"bob");
  EXPECT_EQ(page_.m_cbRole.GetCurSel(), ROLE_USER);
  EXPECT_EQ(page_.m_cbSource.GetCurSel(), 1);
  EXPECT_EQ(page_.m_cbOutput.GetCurSel(), 1);
  // Filling the boxes from a row is no change in itself; the selected account is what later input
  // is compared with.
  EXPECT_FALSE(page_.IsModified());
  page_.m_pEditPassword->SetWindowText(L"a");
  EXPECT_TRUE(page_.IsModified());
  // The password is taken back first, so the next check rests on the output choice alone: 4
  // against bob's 1.
  page_.m_pEditPassword->SetWindowText(L"");
  page_.m_cbOutput.SetCurSel(4);
  EXPECT_TRUE(page_.IsModified());

  // Source 3 is no longer in use: the choice shows none and the account keeps its source.
  ClickRow(3);
  EXPECT_EQ(page_.m_cbSource.GetCurSel(), -1);
  // With nothing chosen, the source comes from the selected account. Taking the position -1
  // instead would lose it on saving and count as a change.
  EXPECT_EQ(page_.ChosenSource(), 3);
  EXPECT_FALSE(page_.IsModified());

  ClickRow(0);
  page_.m_pEditPassword->SetWindowText(L"typed");
  EXPECT_FALSE(page_.IsModified()) << "never for the first account";
}

TEST_F(IdPage, RowTexts) {
  Open();
  struct Case {
    int role, source, output, english;
    const wchar_t *sourceText, *outputText;
  };
  // Roles 0, 1 and 3 show "All" whatever numbers they carry. For a user, a source that is not in
  // use (3) or has no entry (11) gives an empty text, and the language changes only the output
  // text.
  const Case cases[] = {
      {2, 1, 5, 1, L"ch1 : Mic", L"5 Output"},  {2, 3, 2, 1, L"", L"2 Output"}, {2, 11, 2, 1, L"", L"2 Output"},
      {1, 3, 4, 1, L"All", L"All"},            {3, 0, 0, 1, L"All", L"All"},  {2, 4, 8, 0, L"ch4 : Tuner", L"8출력"},
      {0, 1, 1, 1, L"All", L"All"},
      // A role outside 0 to 3 (a file written by hand) shows its source and output like a user.
      {4, 2, 3, 1, L"ch2 : CD", L"3 Output"},   {-1, 1, 0, 0, L"ch1 : Mic", L"0출력"}, {7, 3, 6, 1, L"", L"6 Output"},
  };
  for (const Case& c : cases) {
    g_GrolbalControl.m_bEnglish = c.english;
    _listmember user{};
    user.role = c.role;
    user.source = c.source;
    user.output = c.output;
    EXPECT_EQ(page_.m_List.SourceText(user), c.sourceText) << c.role << " " << c.source;
    EXPECT_EQ(page_.m_List.OutputText(user), c.outputText) << c.role << " " << c.output;
  }
  // The widest output text fits its 55-pixel column of the row in the list's font.
  CClientDC dc(&page_.m_List);
  // The list's font has to be selected before measuring, or the width would be that of the
  // context's default font. The old font goes back before the context ends.
  CFont* old = dc.SelectObject(&page_.m_List.m_Font);
  g_GrolbalControl.m_bEnglish = 1;
  _listmember user{};
  user.role = ROLE_USER;
  user.output = 8;
  EXPECT_LE(dc.GetTextExtent(page_.m_List.OutputText(user)).cx, 55);
  dc.SelectObject(old);
}

// Sources added on the device settings after the page was made are offered when it is shown again,
// and a user account can then take one.
TEST_F(IdPage, TheSourceChoiceFollowsTheDeviceSettings) {
  Open();
  ClickRow(1);  // bob, ch1
  ASSERT_EQ(page_.m_cbSource.GetCount(), 4);
  SetSource(3, L"Deck");
  // m_Sources counts from 0, so index 1 is channel 2, while SetSource above takes the channel
  // number.
  g_SystemConfig.m_Sources[1].bUse = 0;  // CD taken out
  page_.ShowControls(FALSE);
  page_.ShowControls(TRUE);
  std::vector<CString> entries;
  for (int i = 0; i < page_.m_cbSource.GetCount(); ++i) {
    CString text;
    page_.m_cbSource.GetLBText(i, text);
    entries.push_back(text);
  }
  // One source came and one went, so there are four entries as before; only their texts show that
  // the choice was filled again.
  EXPECT_EQ(entries, (std::vector<CString>{L"All", L"ch1 : Mic", L"ch3 : Deck", L"ch4 : Tuner"}));
  EXPECT_EQ(page_.m_cbSource.GetCurSel(), 1) << "bob's source stays chosen";
  EXPECT_FALSE(page_.IsModified());

  // Position 2 is now channel 3, since channel 2 is gone. The file must get the channel, 3, and
  // not the position.
  Fill(L"dave", L"pw", L"pw", ROLE_USER, 2, 3);
  Press(0);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T38"});
  EXPECT_EQ(Ini("Login_Cfg", L"User 4", L"source"), L"3");
}

TEST_F(IdPage, EveryAccountIsReachableThroughTheScrollBar) {
  std::string file = "[User Count]\nTotal=20\n[User 1]\nid=Admin\npwd=Kestu\nrole=0\n";
  for (int k = 2; k <= 20; ++k)
    file += "[User " + std::to_string(k) + "]\nid=u" + std::to_string(k) + "\npwd=p\nrole=1\n";
  WriteIni("Login_Cfg", file);
  Open();
  // The highest top row is the number of accounts less the 17 rows that fit: 20 - 17 = 3.
  EXPECT_EQ(page_.m_List.m_ScrollBar.m_nMax, 3);
  CImgScrollBar& bar = page_.m_List.m_ScrollBar;
  CRect barRect;
  bar.GetClientRect(&barRect);
  Click(bar, 8, barRect.bottom - 5);  // the down arrow
  EXPECT_EQ(page_.m_List.m_nTopIndex, 1);
  Click(bar, 8, barRect.bottom - 60);  // the track below the thumb: a page down, as far as it goes
  EXPECT_EQ(page_.m_List.m_nTopIndex, 3);
  // The last visible row: with the list scrolled to 3, row 16 is index 3 + 16 = 19, the twentieth
  // account.
  ClickRow(16);
  EXPECT_EQ(page_.m_List.m_nSelected, 19);
  EXPECT_EQ(Box(page_.m_pEditID), L"u20");

  ui_->QueueAnswer(IDOK);
  Press(1);
  EXPECT_EQ(Ini("Login_Cfg", L"User Count", L"Total"), L"19");
  EXPECT_EQ(page_.m_List.m_ScrollBar.m_nMax, 2);
  // With 19 accounts the limit is 19 - 17 = 2, so the list has to scroll back by one or an empty
  // row would show at the end.
  EXPECT_EQ(page_.m_List.m_nTopIndex, 2);
}

TEST_F(IdPage, TabCyclesThePasswordBoxesAndTheHiddenSpotSwitchesDebugOutput) {
  Open();
  ui_->Click(page_.m_pEditID->GetSafeHwnd());
  // Three steps lead from the ID box round to itself; the fourth shows that the cycle starts
  // again.
  const UINT expected[] = {CEnvironmont_idpwd_Wnd::kPasswordEdit, CEnvironmont_idpwd_Wnd::kConfirmEdit,
                           CEnvironmont_idpwd_Wnd::kIdEdit, CEnvironmont_idpwd_Wnd::kPasswordEdit};
  for (UINT id : expected) {
    ui_->Key(VK_TAB);
    ASSERT_NE(CWnd::GetFocus(), nullptr);
    EXPECT_EQ(static_cast<UINT>(CWnd::GetFocus()->GetDlgCtrlID()), id);
  }
  // A plain click on this spot of the page flips the debug flag. The second click shows that it
  // toggles and leaves the global at 0 again.
  Click(page_, 370, 80);
  EXPECT_EQ(g_GrolbalControl.m_bDebugOutput, 1);
  Click(page_, 370, 80);
  EXPECT_EQ(g_GrolbalControl.m_bDebugOutput, 0);
}

}  // namespace
}  // namespace envtest
