/*
 * Runs the account page: a list of users, boxes for ID, password and its repeat, and choices of
 * role, source and output. Adding, deleting and changing follow one path: check the inputs, ask
 * for a login, copy the user array, alter the list, then call CommitUsers. CommitUsers writes the
 * list and puts the copy back if that fails, so memory does not run ahead of the file. A source
 * and an output matter only for ROLE_USER accounts, and no two of these may share one.
 */
#include "console/shell/Environmont_idpwd_Wnd.h"

#include <cwchar>
#include <utility>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/fs/fs.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kPageWidth = 1090, kPageHeight = 681;
const CRect kListRect(15, 98, 382, 559);
const CRect kIdRect(545, 96, 750, 116), kPasswordRect(545, 132, 750, 152), kConfirmRect(545, 168, 750, 188);
const CRect kRoleRect(545, 200, 750, 220), kSourceRect(545, 237, 750, 257), kOutputRect(545, 274, 750, 294);
const CRect kAddRect(464, 347, 551, 379), kDeleteRect(589, 347, 676, 379), kChangeRect(717, 347, 803, 379);
const CRect kDebugSpot(365, 72, 382, 96);
constexpr DWORD kComboStyle =
    CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE;
constexpr int kDropHeight = 200;
constexpr int kBoxLimit = 20;

// Numbers of the language texts, passed to GetLanguageText or, through Refuse, to
// ShowPlatformMessage. They have to match the text table, so they cannot be renumbered here alone.
enum Text {
  kTextIdEmpty = 28,
  kTextIdAdmin = 29,
  kTextIdTaken = 30,
  kTextPasswordEmpty = 31,
  kTextConfirmEmpty = 32,
  kTextPasswordsDiffer = 33,
  kTextDeleteIdEmpty = 34,
  kTextDeleteFirst = 35,
  kTextDeleteQuestion = 36,
  kTextChanged = 37,
  kTextSaved = 38,
  kTextNothingSelected = 57,
  kTextAdminRole = 124,
  kTextSourceTaken = 125,
  kTextOutputTaken = 126,
  kTextUserNeedsBoth = 127,
  kTextDeleteQuestionEnd = 129,
  kTextOnlyAdmin = 144,
};

// The one login prompt of the program. As a function-local static it is built on first use, so it
// can be set however early SetAccountLoginPrompt is called.
AccountLoginPrompt& LoginPrompt() {
  static AccountLoginPrompt prompt;
  return prompt;
}

// A drop-down combo box is created with the height of its opened list, not of its field: the role
// field from 200 to 220 becomes a rectangle from 200 to 400.
CRect DropRect(const CRect& field) { return CRect(field.left, field.top, field.right, field.top + kDropHeight); }

}  // namespace

// Needed before accounts can be edited: while no prompt is set, RunLogin answers false and adding,
// deleting and changing end there.
void SetAccountLoginPrompt(AccountLoginPrompt prompt) { LoginPrompt() = std::move(prompt); }

BEGIN_MESSAGE_MAP(CEnvironmont_idpwd_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CEnvironmont_idpwd_Wnd::CEnvironmont_idpwd_Wnd()
    : m_pEditID(nullptr),
      m_pEditPassword(nullptr),
      m_pEditConfirm(nullptr),
      m_pAddButton(nullptr),
      m_pDeleteButton(nullptr),
      m_pChangeButton(nullptr),
      m_bPageVisible(0),
      m_nPressedButton(-1),
      m_nTabStep(0),
      m_pNetwork(nullptr) {}

// The list window is destroyed here, while the page that m_pPage points to still exists.
// m_pNetwork is not owned and stays.
CEnvironmont_idpwd_Wnd::~CEnvironmont_idpwd_Wnd() {
  delete m_pAddButton;
  delete m_pDeleteButton;
  delete m_pChangeButton;
  for (CEdit* edit : {m_pEditID, m_pEditPassword, m_pEditConfirm}) {
    if (edit && edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
  if (m_List.GetSafeHwnd()) m_List.DestroyWindow();
}

void CEnvironmont_idpwd_Wnd::CreateControls() {
  kenv::CreatePageFont(this, m_Font, 9, 600);
  const bool shown = m_bPageVisible != 0;

  // Set before Create and Init so that the list already knows its page when its own code first
  // runs.
  m_List.m_pPage = this;
  m_List.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kListRect, this, CModifyList::kControlId);
  m_List.Init();
  m_List.m_bVisible = 0;
  m_List.ShowWindow(SW_SHOW);

  // edit is a reference to the page's pointer member, so creating a box in the loop below fills
  // that member.
  struct Box {
    CEdit*& edit;
    CRect rc;
    UINT id;
    bool password;
  };
  Box boxes[] = {{m_pEditID, kIdRect, kIdEdit, false},
                 {m_pEditPassword, kPasswordRect, kPasswordEdit, true},
                 {m_pEditConfirm, kConfirmRect, kConfirmEdit, true}};
  for (Box& b : boxes) {
    b.edit = new CEdit;
    b.edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | (b.password ? ES_PASSWORD : 0), b.rc, this,
                   b.id);
    b.edit->SetFont(&m_Font);
    b.edit->SetMargins(2, 2);
    b.edit->SetLimitText(kBoxLimit);
    if (b.password) b.edit->SetPasswordChar(L'*');
    kenv::ShowIf(b.edit, shown);
  }

  m_cbRole.Create(kComboStyle, DropRect(kRoleRect), this, kRoleCombo);
  // The order is fixed: the index of the chosen entry is used directly as the account's role and
  // compared with the ROLE_ values. The combo style has no sorting, so entries stay as added.
  for (const wchar_t* role : {L"Administrator", L"Manager", L"User", L"Guest"}) m_cbRole.AddString(role);
  m_cbRole.SetFont(&m_Font);
  m_cbRole.SetCurSel(0);
  kenv::ShowIf(&m_cbRole, shown);

  m_cbSource.Create(kComboStyle, DropRect(kSourceRect), this, kSourceCombo);
  m_cbSource.SetFont(&m_Font);
  kenv::ShowIf(&m_cbSource, shown);
  // The first fill chooses nothing by itself, so the entry is picked right after it.
  FillSourceCombo();
  m_cbSource.SetCurSel(0);

  m_cbOutput.Create(kComboStyle, DropRect(kOutputRect), this, kOutputCombo);
  m_cbOutput.SetFont(&m_Font);
  m_cbOutput.AddString(L"All");
  // With "All" at index 0, the index of an entry equals its output number, so GetCurSel can be
  // stored as the output without item data.
  for (int n = 1; n <= 8; ++n) {
    CString entry;
    entry.Format(g_GrolbalControl.m_bEnglish ? L"Output %d" : L"출력 %d", n);
    m_cbOutput.AddString(entry);
  }
  m_cbOutput.SetCurSel(0);
  kenv::ShowIf(&m_cbOutput, shown);

  auto& skin = g_ImgContainer;
  m_pAddButton = kskin::MakeButton(GetSafeHwnd(), kAddRect, 0, skin.m_Bmp_Environmont_btn_id_add[0],
                                   skin.m_Bmp_Environmont_btn_id_add[1]);
  m_pDeleteButton = kskin::MakeButton(GetSafeHwnd(), kDeleteRect, 1, skin.m_Bmp_Environmont_btn_id_delete[0],
                                      skin.m_Bmp_Environmont_btn_id_delete[1]);
  m_pChangeButton = kskin::MakeButton(GetSafeHwnd(), kChangeRect, 2, skin.m_Bmp_Environmont_btn_pw_change[0],
                                      skin.m_Bmp_Environmont_btn_pw_change[1]);
}

void CEnvironmont_idpwd_Wnd::FillSourceCombo() {
  // The sources in use change with a device save: keep the chosen source where it still exists.
  const bool refill = m_cbSource.GetCount() > 0;
  // Read before ResetContent, which clears the choice.
  const int wanted = refill ? ChosenSource() : 0;
  m_cbSource.ResetContent();
  // Sources not in use are left out, so the index is not the source number and item data carries
  // it. With sources 1 and 4 in use, the entries hold 0, 1 and 4, and index 2 means source 4.
  m_cbSource.SetItemData(m_cbSource.AddString(L"All"), 0);
  for (int n = 1; n <= 10; ++n) {
    const _source_info& source = g_SystemConfig.m_Sources[n - 1];
    if (!source.bUse) continue;
    CString entry;
    entry.Format(L"ch%d : %s", n, CString(source.szName));
    m_cbSource.SetItemData(m_cbSource.AddString(entry), static_cast<DWORD_PTR>(n));
  }
  if (!refill) return;
  // If the wanted source is gone, entry stays -1 and the combo box shows no choice; ChosenSource
  // deals with that case.
  int entry = -1;
  for (int i = 0; i < m_cbSource.GetCount() && entry < 0; ++i)
    if (static_cast<int>(m_cbSource.GetItemData(i)) == wanted) entry = i;
  m_cbSource.SetCurSel(entry);
}

void CEnvironmont_idpwd_Wnd::ShowControls(BOOL show) {
  if (show) FillSourceCombo();
  for (CWnd* wnd : std::initializer_list<CWnd*>{m_pEditID, m_pEditPassword, m_pEditConfirm, &m_cbRole,
                                                &m_cbSource, &m_cbOutput, &m_List})
    kenv::ShowIf(wnd, show != FALSE);
  m_List.ShowScrollBar(show);
}

CString CEnvironmont_idpwd_Wnd::Text(CEdit* edit) const {
  CString text;
  if (edit) edit->GetWindowText(text);
  return text;
}

// The source number, not the index; 0 stands for "All". With nothing chosen and bForSelected set,
// the selected account's stored source is returned. So if an account has source 4 and that source
// is no longer in use, the answer is still 4 and the account does not look changed.
int CEnvironmont_idpwd_Wnd::ChosenSource(BOOL bForSelected) const {
  const int entry = m_cbSource.GetCurSel();
  if (entry >= 0) return static_cast<int>(m_cbSource.GetItemData(entry));
  if (bForSelected && m_List.IsAccount(m_List.m_nSelected)) return m_List.m_Users[m_List.m_nSelected].source;
  return 0;
}

// nExempt is the row being changed, which may keep its own ID; -1 matches no row, so all are
// compared. Case is ignored: an existing "Bob" blocks "BOB". An empty ID is never free.
BOOL CEnvironmont_idpwd_Wnd::IsIdFree(int nExempt) {
  const CString id = Text(m_pEditID);
  if (id.IsEmpty()) return FALSE;
  for (int k = 0; k < m_List.m_Users.GetSize(); ++k) {
    if (k == nExempt) continue;
    if (kfs::EqualNoCase(m_List.m_Users[k].id, id.GetString())) return FALSE;
  }
  return TRUE;
}

// Only ROLE_USER accounts occupy a source; the 0 stored for other roles must not block anyone. A
// row number in nExempt means an existing account is checked, so ChosenSource may fall back on its
// stored source.
BOOL CEnvironmont_idpwd_Wnd::IsSourceFree(int nExempt) {
  const int source = ChosenSource(nExempt >= 0);
  for (int k = 0; k < m_List.m_Users.GetSize(); ++k) {
    const _listmember& user = m_List.m_Users[k];
    if (k != nExempt && user.role == ROLE_USER && user.source == source) return FALSE;
  }
  return TRUE;
}

// Same rule as for sources, but the index is already the output number.
BOOL CEnvironmont_idpwd_Wnd::IsOutputFree(int nExempt) {
  const int output = m_cbOutput.GetCurSel();
  for (int k = 0; k < m_List.m_Users.GetSize(); ++k) {
    const _listmember& user = m_List.m_Users[k];
    if (k != nExempt && user.role == ROLE_USER && user.output == output) return FALSE;
  }
  return TRUE;
}

BOOL CEnvironmont_idpwd_Wnd::IsModified() {
  const int selected = m_List.m_nSelected;
  // Row 0 is left out: DeleteAccount refuses it, and it is the one row ChangeAccount allows the
  // administrator role.
  if (!m_List.IsAccount(selected) || selected == 0) return FALSE;
  const _listmember& user = m_List.m_Users[selected];
  // A stored password is never shown: anything typed into either password box is a change.
  if (!Text(m_pEditPassword).IsEmpty() || !Text(m_pEditConfirm).IsEmpty()) return TRUE;
  // Compared with case, unlike IsIdFree: turning "bob" into "Bob" is a change.
  if (Text(m_pEditID) != user.id) return TRUE;
  if (m_cbRole.GetCurSel() != user.role || ChosenSource() != user.source || m_cbOutput.GetCurSel() != user.output)
    return TRUE;
  return FALSE;
}

// Returns void so that a check can refuse and leave its method in one statement. The focus is
// moved after the message, to the field to correct; null leaves it where it is.
void CEnvironmont_idpwd_Wnd::Refuse(int textNumber, CWnd* focus) {
  kenv::ShowPlatformMessage(this, textNumber);
  if (focus && focus->GetSafeHwnd()) focus->SetFocus();
}

bool CEnvironmont_idpwd_Wnd::RunLogin() {
  const AccountLoginPrompt& prompt = LoginPrompt();
  return prompt && prompt() == IDOK;
}

// before must be a copy taken ahead of the change. The reload request goes out only once the file
// holds the new list. When the write fails, the array is restored and the scroll range and rows
// are brought back in line with it.
bool CEnvironmont_idpwd_Wnd::CommitUsers(const CArray<_listmember>& before) {
  if (m_List.SaveUsers()) {
    if (m_pNetwork) m_pNetwork->SendUserListReload();
    return true;
  }
  m_List.m_Users.Copy(before);
  m_List.UpdateScrollRange();
  m_List.DrawRows();
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID Environmont save failed!");
  return false;
}

void CEnvironmont_idpwd_Wnd::ClearInputs() {
  for (CEdit* edit : {m_pEditID, m_pEditPassword, m_pEditConfirm}) edit->SetWindowText(L"");
  m_cbRole.SetCurSel(0);
  m_cbSource.SetCurSel(0);
  m_cbOutput.SetCurSel(0);
}

void CEnvironmont_idpwd_Wnd::DoButtonAction(int nAction) {
  switch (nAction) {
    case kAdd: AddAccount(); break;
    case kDelete: DeleteAccount(); break;
    case kChange: ChangeAccount(); break;
    case kSave: SaveAccounts(); break;
    default: break;
  }
}

// The checks run from top to bottom and the first failure ends the attempt, so one message is
// shown at a time. The login comes after them all, so nobody has to log in for an entry that would
// be refused anyway.
void CEnvironmont_idpwd_Wnd::AddAccount() {
  const CString id = Text(m_pEditID), password = Text(m_pEditPassword), confirm = Text(m_pEditConfirm);
  if (id.IsEmpty()) return Refuse(kTextIdEmpty, m_pEditID);
  if (id == L"Admin" || id == L"admin") return Refuse(kTextIdAdmin, m_pEditID);
  if (!IsIdFree(-1)) return Refuse(kTextIdTaken, m_pEditID);
  if (password.IsEmpty()) return Refuse(kTextPasswordEmpty, m_pEditPassword);
  if (confirm.IsEmpty()) return Refuse(kTextConfirmEmpty, m_pEditConfirm);
  const int role = m_cbRole.GetCurSel();
  // Covers both the administrator entry and no choice at all, for which GetCurSel gives -1.
  if (role <= ROLE_ADMIN) return Refuse(kTextAdminRole, &m_cbRole);
  const int source = ChosenSource(FALSE), output = m_cbOutput.GetCurSel();
  // Only a "User" keeps a source and an output; the other roles store 0 whatever the choices show.
  if (role == ROLE_USER) {
    if (!IsSourceFree()) return Refuse(kTextSourceTaken, &m_cbSource);
    if (!IsOutputFree()) return Refuse(kTextOutputTaken, &m_cbOutput);
    // A "User" needs one definite source and output: 0 is "All", and an output of -1 means nothing
    // is chosen.
    if (source <= 0) return Refuse(kTextUserNeedsBoth, &m_cbSource);
    if (output <= 0) return Refuse(kTextUserNeedsBoth, &m_cbOutput);
  }
  if (password != confirm) return Refuse(kTextPasswordsDiffer, m_pEditPassword);
  if (!RunLogin()) return;

  // Zeroed first and copied one character short of the field, so the ID always ends with a
  // terminator.
  _listmember user = {};
  std::wcsncpy(user.id, id.GetString(), sizeof(user.id) / sizeof(user.id[0]) - 1);
  // The list is still untouched at this point, so there is nothing to restore.
  if (!SetPassword(user, password)) {
    g_EventLog.LogEvent(kenv::kSystemCategory, L"ID Environmont save failed!");
    return;
  }
  user.role = role;
  user.source = role == ROLE_USER ? source : 0;
  user.output = role == ROLE_USER ? output : 0;

  CArray<_listmember> before;
  before.Copy(m_List.m_Users);
  m_List.AddUser(user);
  if (!CommitUsers(before)) return;
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID [%s] add !", id);
  kenv::ShowMessage(10, GetLanguageText(kTextSaved));
}

void CEnvironmont_idpwd_Wnd::DeleteAccount() {
  const CString id = Text(m_pEditID);
  if (id.IsEmpty()) return Refuse(kTextDeleteIdEmpty, m_pEditID);
  const int selected = m_List.m_nSelected;
  if (selected == 0) return Refuse(kTextDeleteFirst, nullptr);
  if (!m_List.IsAccount(selected)) return Refuse(kTextNothingSelected, nullptr);
  // The question names the account that will go, whatever the ID box holds.
  const CString target = m_List.m_Users[selected].id;
  CDlg_StopOnAir question;
  // Word order differs by language: English puts the name at the end of a second line, the other
  // language puts it in front of a single line.
  if (g_GrolbalControl.m_bEnglish) {
    question.m_nLineMode = 2;
    question.m_strText[0] = GetLanguageText(kTextDeleteQuestion);
    question.m_strText[1] = GetLanguageText(kTextDeleteQuestionEnd) + target + L"?";
  } else {
    question.m_nLineMode = 1;
    question.m_strText[0] = target + GetLanguageText(kTextDeleteQuestion);
  }
  if (question.DoModal() != IDOK) return;
  if (!RunLogin()) return;

  CArray<_listmember> before;
  before.Copy(m_List.m_Users);
  if (!m_List.DeleteSelected()) return;
  ClearInputs();
  if (!CommitUsers(before)) return;
  // Logged once the file holds the change: the list's entry, then the page's.
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID [%s] delete !", target);
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID [%s] delete !", target);
}

// Works on the selected row and does nothing without one. As in AddAccount, all checks come before
// the login and the copy is taken before the list changes.
void CEnvironmont_idpwd_Wnd::ChangeAccount() {
  const int selected = m_List.m_nSelected;
  if (!m_List.IsAccount(selected)) return;
  const CString id = Text(m_pEditID), password = Text(m_pEditPassword), confirm = Text(m_pEditConfirm);
  if (id.IsEmpty()) return Refuse(kTextDeleteIdEmpty, m_pEditID);
  // Only the administrator's own account, named in the ID box, takes this change.
  if (id != L"Admin" || !kfs::EqualNoCase(m_List.m_Users[selected].id, L"Admin"))
    return Refuse(kTextOnlyAdmin, m_pEditID);
  if (password.IsEmpty()) return Refuse(kTextPasswordEmpty, m_pEditPassword);
  if (confirm.IsEmpty()) return Refuse(kTextConfirmEmpty, m_pEditConfirm);
  // The selected row is exempt, or the account would collide with its own ID.
  if (!IsIdFree(selected)) return Refuse(kTextIdTaken, m_pEditID);
  const int role = m_cbRole.GetCurSel();
  if (role == ROLE_USER) {
    if (ChosenSource() <= 0) return Refuse(kTextUserNeedsBoth, &m_cbSource);
    if (m_cbOutput.GetCurSel() <= 0) return Refuse(kTextUserNeedsBoth, &m_cbOutput);
    if (!IsSourceFree(selected)) return Refuse(kTextSourceTaken, &m_cbSource);
    if (!IsOutputFree(selected)) return Refuse(kTextOutputTaken, &m_cbOutput);
  }
  if (password != confirm) return Refuse(kTextPasswordsDiffer, m_pEditPassword);
  // Only row 0 may hold the administrator role; a value below ROLE_ADMIN means no role is chosen.
  if (role < ROLE_ADMIN || (role == ROLE_ADMIN && selected != 0)) return Refuse(kTextAdminRole, &m_cbRole);
  if (!RunLogin()) return;

  // These roles have no source or output, so both choices go to "All" before ModifySelected, which
  // takes no arguments, runs.
  if (role == ROLE_MANAGER || role == ROLE_GUEST) {
    m_cbSource.SetCurSel(0);
    m_cbOutput.SetCurSel(0);
  }
  CArray<_listmember> before;
  before.Copy(m_List.m_Users);
  if (!m_List.ModifySelected()) return;
  if (!CommitUsers(before)) return;
  // Logged once the file holds the new password.
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID [%s] password modify!", CString(m_List.m_Users[selected].id));
  g_EventLog.LogEvent(kenv::kSystemCategory, L" password changed !");
  const CString done = GetLanguageText(kTextChanged);
  kenv::ShowMessage(9, g_GrolbalControl.m_bEnglish ? done + id : id + done);
}

// Writes the list as it stands. What is typed in the boxes is not taken over, so the copy equals
// the list and only serves CommitUsers.
void CEnvironmont_idpwd_Wnd::SaveAccounts() {
  CArray<_listmember> before;
  before.Copy(m_List.m_Users);
  if (!CommitUsers(before)) return;
  kenv::ShowMessage(10, GetLanguageText(kTextSaved));
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ID Environmont save !");
}

// Tab moves by a counter, not by the current focus: -1 goes to the ID, 0 to the password, 1 to its
// repeat and then back to -1. The counter starts at 0, so the first Tab reaches the password box.
// The message still goes on to the base class.
BOOL CEnvironmont_idpwd_Wnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    CEdit* target = m_nTabStep < 0 ? m_pEditID : m_nTabStep == 0 ? m_pEditPassword : m_pEditConfirm;
    if (target && target->GetSafeHwnd()) target->SetFocus();
    m_nTabStep = m_nTabStep >= 1 ? -1 : m_nTabStep + 1;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CEnvironmont_idpwd_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_bPageVisible) return;
  kenv::DrawOffscreen(&dc, 0, 0, kPageWidth, kPageHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Environmont_background_environmont_idpw_sub, 0, 0);
    // Rows are drawn into the same off-screen picture as the background, so both appear together
    // without flicker.
    m_List.Draw(&mem);
  });
}

void CEnvironmont_idpwd_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CBmpButton* buttons[] = {m_pAddButton, m_pDeleteButton, m_pChangeButton};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] && buttons[i]->m_rcButton.PtInRect(point)) {
      m_nPressedButton = i;
      kskin::DrawButtonNow(this, buttons[i], true);
      return;
    }
  }
  // Reached only when no button was hit; each click in this small area flips the debug output at
  // once, without waiting for the release.
  if (kDebugSpot.PtInRect(point)) g_GrolbalControl.m_bDebugOutput = g_GrolbalControl.m_bDebugOutput ? 0 : 1;
}

void CEnvironmont_idpwd_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // A release with no button pressed before it, for example after a click on the background, is
  // ignored.
  if (m_nPressedButton < 0 || m_nPressedButton > 2) return;
  CBmpButton* buttons[] = {m_pAddButton, m_pDeleteButton, m_pChangeButton};
  const int pressed = m_nPressedButton;
  kskin::DrawButtonNow(this, buttons[pressed], false);
  m_nPressedButton = -1;
  // The position in the array is the action number, so the array order here and in OnLButtonDown
  // must agree with kAdd, kDelete and kChange. The pressed state is cleared first because the
  // actions open dialogs.
  DoButtonAction(pressed);
}
