#include "console/shell/Dlg_Error.h"

#include "console/shell/ImgContainer.h"
#include "console/shell/ProgressDlg.h"
#include "console/shell/SkinDlgCommon.h"

BEGIN_MESSAGE_MAP(CDlg_Error, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDlg_Error::CDlg_Error() : CDialog(IDD, nullptr), m_nOpacity(70), m_nFontSize(10) { kskin::RegisterWaitTemplates(); }

CDlg_Error::~CDlg_Error() { m_Font.DeleteObject(); }

BOOL CDlg_Error::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"arial", 800, m_nFontSize);
  MoveWindow(0, 0, kWidth, kHeight);
  CRect owner;
  if (m_pParentWnd && ::IsWindow(m_pParentWnd->m_hWnd)) {
    m_pParentWnd->GetWindowRect(&owner);
    // Near the bottom right corner, but clear of the operation screen's On air and Off air keys,
    // whose tops lie 48 pixels above the window's bottom: the operator must reach them while
    // the link is down.
    MoveWindow(owner.right - 335, owner.bottom - 220, kWidth, kHeight);
  }
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nOpacity * 255 / 100), LWA_ALPHA);
  return TRUE;
}

void CDlg_Error::OnPaint() {
  CPaintDC dc(this);
  if (COnlyBmp* picture = g_ImgContainer.m_Bmp_Top_zorn_connect_error_bg) picture->Draw(&dc, 0, 0);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_Font);
  dc.SetTextColor(RGB(255, 255, 0));
  std::vector<kskin::BoxText> texts{{m_strLine1, CRect(18, 61, 300, 91), CRect()},
                                     {m_strLine2, CRect(18, 100, 300, 130), CRect()}};
  kskin::LayOutText(dc, texts);
  kskin::DrawBoxText(dc, texts, DT_LEFT);
  dc.SelectObject(old);
}

void CDlg_Error::OnLButtonDown(UINT nFlags, CPoint point) {
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(nFlags, point);
}
