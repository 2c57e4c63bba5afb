/*
 * Builds two wait popups on one base dialog, which creates a hidden animation control in
 * OnInitDialog and paints the picture that the derived class returns from Picture. The download
 * popup starts its animation by timer once the window is set up. The save popup leaves it hidden
 * until ShowSaving and stops it in HideSaving.
 */
#include "console/shell/Dlg_Download.h"

#include "console/config/AppPath.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/ProgressDlg.h"

namespace kskin {

BEGIN_MESSAGE_MAP(CWaitPopupDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CWaitPopupDlg::CWaitPopupDlg(UINT nIDTemplate, bool startAnimation)
    : CDialog(nIDTemplate, nullptr), m_pAnimation(nullptr), m_bStartAnimation(startAnimation) {
  RegisterWaitTemplates();
}

CWaitPopupDlg::~CWaitPopupDlg() {
  // The control's window goes before its object is deleted; IsWindow covers the case where that
  // window was already destroyed along with the popup.
  if (m_pAnimation && ::IsWindow(m_pAnimation->m_hWnd)) m_pAnimation->DestroyWindow();
  delete m_pAnimation;
  m_pAnimation = nullptr;
}

BOOL CWaitPopupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, 168, 76);
  m_pAnimation = new CPictureEx();
  m_pAnimation->Create(L"", WS_CHILD | WS_VISIBLE, CRect(121, 36, 150, 65), this, kAnimationId);
  CString path;
  path.Format(L"%s\\loading.dat", g_szAppPath);
  m_pAnimation->Load(path);
  m_pAnimation->ShowWindow(SW_HIDE);
  CenterWindow();
  if (m_bStartAnimation) SetTimer(kShowTimer, 10);
  return TRUE;
}

BOOL CWaitPopupDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter never reaches the dialog manager: it would close the popup.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CWaitPopupDlg::OnPaint() {
  { CPaintDC validate(this); }
  // The block above has already validated the update region, so no further paint message follows
  // from it; this client DC is not clipped to that region and the whole picture is drawn.
  CClientDC dc(this);
  if (COnlyBmp* picture = Picture()) picture->Draw(&dc, 0, 0);
}

void CWaitPopupDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kShowTimer) {
    // Killed on its first tick, so the timer starts the animation just once.
    KillTimer(kShowTimer);
    if (m_pAnimation) {
      m_pAnimation->ShowWindow(SW_SHOW);
      m_pAnimation->Draw();
    }
  }
  CDialog::OnTimer(nIDEvent);
}

}  // namespace kskin

CDlg_Download::CDlg_Download() : CWaitPopupDlg(IDD, true) {}
CDlg_Download::~CDlg_Download() = default;

COnlyBmp* CDlg_Download::Picture() const { return g_ImgContainer.m_Bmp_Popup_msg_downloding; }

void CDlg_Download::DrawBackground() {
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  if (COnlyBmp* picture = Picture()) picture->Draw(&dc, 0, 0);
}

CDlg_Save::CDlg_Save() : CWaitPopupDlg(IDD, false) {}
CDlg_Save::~CDlg_Save() = default;

COnlyBmp* CDlg_Save::Picture() const { return g_ImgContainer.m_Bmp_Popup_msg_saving; }

void CDlg_Save::ShowSaving() {
  if (!::IsWindow(m_hWnd)) return;
  ShowWindow(SW_SHOW);
  if (m_pAnimation) {
    m_pAnimation->ShowWindow(SW_SHOW);
    m_pAnimation->Draw();
  }
}

void CDlg_Save::HideSaving() {
  if (!::IsWindow(m_hWnd)) return;
  if (m_pAnimation) {
    m_pAnimation->Stop();
    m_pAnimation->ShowWindow(SW_HIDE);
  }
  ShowWindow(SW_HIDE);
}
