/*
 * Runs the log-in prompt from the account file to the current user. OnInitDialog builds the
 * controls and loads the accounts, then mouse and Enter both record a button index in
 * m_nPressedButton and call CheckLogin, which acts on that index alone. A successful check copies
 * the account into g_GrolbalControl before the dialog ends, so the caller finds the user there
 * once DoModal returns IDOK.
 */
#include "console/shell/LoginDlg.h"

#include <mutex>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {

// Both are file numbers for g_INIManager.GetFilePath.
constexpr int kSystemCfg = 0;
constexpr int kLoginCfg = 3;
// Button and box positions are client pixels of the background picture, whereas the template below
// uses dialog units.
const CRect kLoginRect(76, 129, 162, 159);
const CRect kCancelRect(169, 129, 254, 159);
constexpr int kBoxLeft = 104, kIdTop = 57, kPasswordTop = 86, kBoxWidth = 150, kBoxHeight = 22;
enum { kTextWrongPassword = 33, kTextUnknownId = 34 };

// The template must be registered before the dialog is created from IDD, so the constructor calls
// this. The once flag makes later prompts reuse the first registration.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 218;
    t.cy = 104;
    const DWORD box = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.items = {{L"EDIT", L"", CLoginDlg::kIdEdit, box, 0, 70, 35, 100, 14},
               {L"EDIT", L"", CLoginDlg::kPasswordEdit, box | ES_PASSWORD, 0, 70, 53, 100, 14}};
    kui::RegisterDialogTemplate(CLoginDlg::IDD, t);
  });
}

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

INT_PTR ShowLoginMessage(int textNumber) {
  CMessage_Dlg box;
  box.m_strLine1 = GetLanguageText(textNumber);
  return box.DoModal();
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg()
    : CDialog(IDD, nullptr), m_pLoginButton(nullptr), m_pCancelButton(nullptr), m_nUserTotal(0), m_nPressedButton(-1) {
  RegisterTemplate();
}

CLoginDlg::~CLoginDlg() {
  delete m_pLoginButton;
  delete m_pCancelButton;
}

// The edit boxes are subclassed first because the member controls have no window to move or fill
// until then. MoveWindow replaces the template's size with the picture's pixel size, and
// CenterWindow follows it since centring depends on the final size.
BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CImgContainer& skin = g_ImgContainer;
  m_pLoginButton = kskin::MakeButton(m_hWnd, kLoginRect, 0, skin.m_Bmp_Popup_btn_popup_submit[0],
                                     skin.m_Bmp_Popup_btn_popup_submit[1]);
  m_pCancelButton = kskin::MakeButton(m_hWnd, kCancelRect, 1, skin.m_Bmp_Popup_btn_popup_cancel[0],
                                      skin.m_Bmp_Popup_btn_popup_cancel[1]);
  m_editID.SubclassDlgItem(kIdEdit, this);
  m_editPassword.SubclassDlgItem(kPasswordEdit, this);
  MoveWindow(0, 0, kWidth, kHeight);
  m_editID.MoveWindow(kBoxLeft, kIdTop, kBoxWidth, kBoxHeight);
  m_editPassword.MoveWindow(kBoxLeft, kPasswordTop, kBoxWidth, kBoxHeight);
  m_editPassword.SetPasswordChar(L'*');
  CenterWindow();
  LoadUsers();
  m_editID.EnableWindow(FALSE);
  m_editID.SetWindowText(L"Admin");
  m_editPassword.SetFocus();
  return TRUE;
}

void CLoginDlg::LoadUsers() {
  // The default password is read first: LoadLoginUsers needs it here, and VerifyPassword needs it
  // again for every attempt.
  m_strDefaultPassword = ReadDefaultPassword(g_INIManager.GetFilePath(kSystemCfg), kConsoleDefaultPasswordKey);
  CString note;
  m_nUserTotal =
      LoadLoginUsers(g_INIManager.GetFilePath(kLoginCfg), kLoginDialogReader, m_strDefaultPassword, m_Users, &note);
  if (!note.IsEmpty()) g_EventLog.LogDebug(L" System : ", L"%s", note);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // Index 0 makes Enter take the same path as the log-in button; CheckLogin would otherwise
    // return without testing anything.
    m_nPressedButton = 0;
    CheckLogin();
    return TRUE;
  }
  // Escape does not close the prompt: only the cancel button does.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CLoginDlg::DescribeModal(kui::ModalInfo& info) const {
  info.text = L"Admin";
  info.buttons = {L"Login", L"Cancel"};
}

// Cancel ends the dialog before any field is read, and an index other than 0 or 1 does nothing.
// IDs are compared in upper case on both sides, so "admin" in the file matches "Admin" in the box.
// Failed attempts show a message and leave the dialog open with the text selected for retyping.
void CLoginDlg::CheckLogin() {
  if (m_nPressedButton == 1) {
    EndDialog(IDCANCEL);
    return;
  }
  if (m_nPressedButton != 0) return;
  CString typedId, typedPassword;
  m_editID.GetWindowText(typedId);
  m_editPassword.GetWindowText(typedPassword);
  typedId.MakeUpper();
  for (int i = 0; i < m_Users.GetSize(); ++i) {
    if (Upper(m_Users[i].id) != typedId) continue;
    // The first account with the ID decides.
    if (VerifyPassword(m_Users[i].pwd, typedPassword, m_strDefaultPassword)) {
      // The role is raised on a copy, so m_Users keeps the role that was read from the file.
      _listmember user = m_Users[i];
      if (Upper(user.id) == L"ADMIN") user.role = ROLE_ADMIN;
      g_GrolbalControl.m_CurrentUser = user;
      EndDialog(IDOK);
      return;
    }
    if (ShowLoginMessage(kTextWrongPassword) == IDOK) {
      m_editPassword.SetFocus();
      m_editPassword.SetSel(0, -1);
    }
    return;
  }
  ShowLoginMessage(kTextUnknownId);
  m_editID.SetFocus();
  m_editID.SetSel(0, -1);
}

void CLoginDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_pop_login, 0, 0);
  for (CBmpButton* button : {m_pLoginButton, m_pCancelButton})
    if (button) kskin::DrawPicture(&dc, button->m_pBmpNormal, button->m_rcButton.left, button->m_rcButton.top);
}

void CLoginDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CBmpButton* hit = nullptr;
  for (CBmpButton* button : {m_pLoginButton, m_pCancelButton})
    if (button && button->m_rcButton.PtInRect(point)) hit = button;
  if (hit) {
    // The index stays set until the release, which is how OnLButtonUp knows which button to
    // complete.
    m_nPressedButton = hit->m_nIndex;
    kskin::DrawButtonNow(this, hit, true);
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CLoginDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  // The pressed button acts on its release wherever the pointer is.
  if (m_nPressedButton == 0 || m_nPressedButton == 1) {
    // The normal picture is restored before CheckLogin, which may wait in a message box or end the
    // dialog. The index is cleared only afterwards because CheckLogin reads it.
    kskin::DrawButtonNow(this, m_nPressedButton == 0 ? m_pLoginButton : m_pCancelButton, false);
    CheckLogin();
    m_nPressedButton = -1;
  }
  CDialog::OnLButtonUp(nFlags, point);
}
