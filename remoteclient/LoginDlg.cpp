/*
 * Runs the login box: it fills the fields from the last login, checks them, stores them in
 * g_SystemConfig and posts a message to m_hWndView, which must be set by then; no connection is
 * made here. Mouse and Enter both put a button number in m_nPressed and call DoButtonAction, which
 * acts on it. While a login is under way a small thread controls the wait picture, but it does so
 * by messages to the dialog, so the picture is handled on the window's own thread.
 */
#include "remoteclient/LoginDlg.h"

#include <cstring>
#include <cwchar>
#include <memory>

#include "common/skin/SkinDraw.h"
#include "platform/profile/profile.h"
#include "platform/sys/sync.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/Message_Dlg.h"
#include "remoteclient/SystemConfig.h"

// Set from a successful start until the next stop, even if the thread has already ended because
// there was no picture to show.
std::atomic<bool> g_bWaitAnim{false};
ksys::Thread g_hWaitAnimThread;

namespace {

constexpr UINT kWaitAnimId = 1004;
constexpr DWORD kWaitAnimStopMs = 100;

// One run of the wait animation's thread: its own flag and wake event, held by the thread too, so
// that a run left running after its stop still ends on its own flag and is never taken up again
// by the next run.
struct WaitAnimRun {
  // A manual-reset event stays set once signalled, so a thread that reaches its wait late still
  // gets through.
  WaitAnimRun() : wake(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  // The handle is closed when the last holder lets go, so a thread that outlasts its stop never
  // waits on a closed event.
  ~WaitAnimRun() { ::CloseHandle(wake); }
  WaitAnimRun(const WaitAnimRun&) = delete;
  WaitAnimRun& operator=(const WaitAnimRun&) = delete;
  std::atomic<bool> run{true};
  HANDLE wake;
};
std::shared_ptr<WaitAnimRun> g_pWaitAnimRun;  // the run started last (interface thread)

CString EditText(CEdit& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

}  // namespace

// The order is that of the button numbers: 0 logs in, 1 closes the box, 2 exits the program. The
// image list in OnInitDialog and the switch in DoButtonAction depend on it.
const CRect CLoginDlg::kButtonRects[3] = {CRect(140, 156, 213, 175), CRect(237, 156, 310, 175),
                                          CRect(15, 156, 89, 175)};
const CRect CLoginDlg::kStatusRect(29, 119, 307, 139);
const CRect CLoginDlg::kWaitAnimRect(262, 78, 294, 110);

CString kclient::LastLoginFile() { return kclient::CurrentFolder() + L"\\Last_login.ini"; }

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(CLoginDlg::kWaitAnimMsg, &CLoginDlg::OnWaitAnim)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg()
    : CDialog(IDD, nullptr), m_hWndView(nullptr), m_nPressed(-1), m_pButtons{}, m_pWaitAnim(nullptr), m_nWaitAnimRun(0) {
  kclient::RegisterDialogTemplates();
}

CLoginDlg::~CLoginDlg() {
  // The run is told to end before the picture and the buttons go. The deletes also hold for a
  // dialog that was never created, whose pointers are still null.
  StopWaitAnimation();
  if (m_pWaitAnim && ::IsWindow(m_pWaitAnim->m_hWnd)) m_pWaitAnim->DestroyWindow();
  delete m_pWaitAnim;
  for (CBmpButton* button : m_pButtons) delete button;
  m_Font.DeleteObject();
}

BOOL CLoginDlg::Create(CWnd* pParent) { return CDialog::Create(IDD, pParent); }

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 800, 9);
  CImgContainer& skin = g_ImgContainer;
  COnlyBmp** images[3] = {skin.m_Bmp_connect, skin.m_Bmp_close, skin.m_Bmp_exit};
  for (int i = 0; i < 3; ++i) m_pButtons[i] = kclient::MakeButton(m_hWnd, kButtonRects[i], i, images[i][0], images[i][1]);
  // The final size is set before CenterWindow, which would otherwise centre the template's size.
  MoveWindow(0, 0, kWidth, kHeight);
  // The edit members have no window until they are attached to the template's controls, so this
  // comes before any call on them.
  m_editAddress.SubclassDlgItem(kAddressEdit, this);
  m_editPort.SubclassDlgItem(kPortEdit, this);
  m_editId.SubclassDlgItem(kIdEdit, this);
  m_editPassword.SubclassDlgItem(kPasswordEdit, this);
  m_editAddress.MoveWindow(104, 42, 100, 20);
  m_editPort.MoveWindow(245, 42, 50, 20);
  m_editId.MoveWindow(104, 69, 150, 20);
  m_editPassword.MoveWindow(104, 94, 150, 20);
  // Five characters hold the highest port, 65535, and fifteen the longest dotted IPv4 address.
  m_editPort.LimitText(5);
  m_editAddress.LimitText(15);
  CenterWindow();
  m_editPassword.SetPasswordChar(L'*');
  wchar_t buf[1024] = {};
  const CString file = kclient::LastLoginFile();
  // A missing file or key yields the empty default, so the first start shows empty fields.
  GetPrivateProfileStringW(L"LAST", L"IP", L"", buf, 1024, file);
  m_editAddress.SetWindowText(buf);
  GetPrivateProfileStringW(L"LAST", L"Port", L"", buf, 1024, file);
  m_editPort.SetWindowText(buf);
  m_editPassword.SetWindowText(L"");
  m_editPassword.ShowWindow(SW_SHOW);
  m_editPassword.SetFocus();
  m_pWaitAnim = new CPictureEx();
  m_pWaitAnim->Create(L"", WS_CHILD | WS_VISIBLE, kWaitAnimRect, this, kWaitAnimId);
  // If this yields no GIF, StartWaitAnimation sees it through IsGIF and its thread ends without
  // showing anything.
  m_pWaitAnim->Load(kclient::CurrentFolder() + L"\\loading.gif");
  m_pWaitAnim->ShowWindow(SW_HIDE);
  return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void CLoginDlg::DrawStatus(CDC* pDC) {
  // The text is drawn with a transparent background, so without this fill a new status would
  // appear on top of the old one.
  pDC->FillSolidRect(kStatusRect, RGB(255, 255, 255));
  CFont* old = pDC->SelectObject(&m_Font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(192, 192, 192));
  CRect r = kStatusRect;
  pDC->DrawText(m_strStatus, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  // The old font goes back so that m_Font is no longer selected in a device context when it is
  // deleted.
  if (old) pDC->SelectObject(old);
}

void CLoginDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_pop_login, 0, 0);
  for (const CBmpButton* button : m_pButtons) kclient::DrawButton(&dc, button, false);
  DrawStatus(&dc);
}

void CLoginDlg::SetStatus(const CString& text) {
  // The text is kept even without a window, and the first paint then shows it. With a window it is
  // drawn at once.
  m_strStatus = text;
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  DrawStatus(&dc);
}

// ---- mouse and keys ---------------------------------------------------------------------------

void CLoginDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CBmpButton* hit = nullptr;
  for (CBmpButton* button : m_pButtons)
    if (button && button->m_rect.PtInRect(point)) hit = button;
  if (hit) {
    // The press just remembers and draws the button; the action waits for the release.
    m_nPressed = hit->m_nIndex;
    kclient::DrawButtonNow(this, hit, true);
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CLoginDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  // The release point is not tested, so a pressed button acts wherever the mouse is let go.
  if (m_nPressed >= 0 && m_nPressed < 3) {
    kclient::DrawButtonNow(this, m_pButtons[m_nPressed], false);
    DoButtonAction();
    // Reset after the action, because DoButtonAction reads this member.
    m_nPressed = -1;
  }
  CDialog::OnLButtonUp(nFlags, point);
}

BOOL CLoginDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter acts as button 0 from any field. Returning TRUE keeps the key from the dialog's own
  // handling, which would take it as OK.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    m_nPressed = 0;
    DoButtonAction();
    m_nPressed = -1;
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;  // Escape does nothing
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- actions ----------------------------------------------------------------------------------

void CLoginDlg::DoButtonAction() {
  switch (m_nPressed) {
    case 0:
      LogIn();
      return;
    case 1:
      // Closing only hides the window, so the dialog and its field contents remain for the next
      // time it is shown.
      StopWaitAnimation();
      ShowWindow(SW_HIDE);
      return;
    case 2:
      StopWaitAnimation();
      ::PostMessage(m_hWndView, WM_CLIENT_CLOSE_PROGRAM, 0, 0);
      ShowWindow(SW_HIDE);
      return;
    default:
      return;
  }
}

// The fields are read and refused one at a time; what passed is already kept in the mirror.
void CLoginDlg::LogIn() {
  CSystemConfig& sc = g_SystemConfig;
  // A unit number other than 0 refuses the login before any field is read.
  if (sc.m_nUnitNumber != 0) {
    SetStatus(GetLanguageText(2));
    return;
  }
  const CString address = EditText(m_editAddress);
  if (address.IsEmpty()) {
    SetStatus(GetLanguageText(3));
    return;
  }
  sc.m_strServerIP = address;
  const CString port = EditText(m_editPort);
  if (port.IsEmpty()) {
    SetStatus(GetLanguageText(4));
    return;
  }
  // Conversion stops at the first character that is not a digit: "80a" gives 80 and "abc" gives 0.
  sc.m_nServerPort = static_cast<int>(std::wcstol(port.GetString(), nullptr, 10));
  const CString id = EditText(m_editId);
  if (id.IsEmpty()) {
    SetStatus(GetLanguageText(5));
    return;
  }
  sc.m_strUserID = id;
  const CString password = EditText(m_editPassword);
  if (password.IsEmpty()) {
    SetStatus(GetLanguageText(6));
    return;
  }
  StartWaitAnimation();
  // The posted message carries no data, so the password and the other fields must be in
  // g_SystemConfig before it is handled.
  sc.m_strPassword = password;
  SetStatus(GetLanguageText(7));
  ::PostMessage(m_hWndView, WM_CLIENT_SEND_LOGIN, 0, 0);
  const CString file = kclient::LastLoginFile();
  CString portText;
  // The port is written from the converted number, so "0080" is saved as 80. The password is not
  // written to the file.
  portText.Format(L"%d", sc.m_nServerPort);
  WritePrivateProfileStringW(L"LAST", L"IP", sc.m_strServerIP, file);
  WritePrivateProfileStringW(L"LAST", L"Port", portText, file);
  WritePrivateProfileStringW(L"LAST", L"ID", sc.m_strUserID, file);
}

// ---- the wait animation -----------------------------------------------------------------------

void CLoginDlg::StartWaitAnimation() {
  if (g_bWaitAnim) return;  // runs already
  StopWaitAnimation();      // a run from before ends first, or is left to end alone
  const bool picture = m_pWaitAnim && m_pWaitAnim->IsGIF();
  const HWND dialog = m_hWnd;
  auto run = std::make_shared<WaitAnimRun>();
  // The number marks this run's messages, so that OnWaitAnim can tell them from those of an
  // earlier run.
  const LPARAM number = ++m_nWaitAnimRun;
  g_bWaitAnim = true;
  // The thread gets copies and its share of the run, not the dialog object. It sends 1 to show the
  // picture, sleeps until its flag is cleared, then sends 0 to hide it.
  if (!g_hWaitAnimThread.Start(
          [picture, dialog, run, number] {
            if (!picture) return;
            ::SendMessage(dialog, kWaitAnimMsg, 1, number);
            while (run->run) ::WaitForSingleObject(run->wake, INFINITE);
            ::SendMessage(dialog, kWaitAnimMsg, 0, number);
          },
          "wait animation")) {
    g_bWaitAnim = false;
    return;
  }
  // Kept only after a successful start, so a failed one leaves StopWaitAnimation nothing to wait
  // for.
  g_pWaitAnimRun = run;
}

void CLoginDlg::StopWaitAnimation() {
  g_bWaitAnim = false;
  // Taking the run out first makes a second stop do nothing. The wait is limited to 100 ms because
  // the thread's last SendMessage needs an answer from the interface thread, and without a limit
  // the two could wait for each other.
  std::shared_ptr<WaitAnimRun> run = std::move(g_pWaitAnimRun);
  g_pWaitAnimRun.reset();
  if (run) ksys::StopThread(g_hWaitAnimThread, &run->run, run->wake, kWaitAnimStopMs);
}

// Stopping does not change m_nWaitAnimRun, so a stopped run's last message still matches and hides
// the picture. Once run 2 has started, a late message from run 1 no longer matches.
LRESULT CLoginDlg::OnWaitAnim(WPARAM wParam, LPARAM lParam) {
  // A run left to end alone after its stop ran out of time leaves the next run's picture alone.
  if (lParam != m_nWaitAnimRun || !m_pWaitAnim || !::IsWindow(m_pWaitAnim->m_hWnd)) return 0;
  if (wParam) {
    m_pWaitAnim->ShowWindow(SW_SHOW);
    m_pWaitAnim->Draw();
  } else {
    m_pWaitAnim->Stop();
    m_pWaitAnim->ShowWindow(SW_HIDE);
  }
  return 0;
}
