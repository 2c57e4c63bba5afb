#include "remoteclient/LoginDlg.h"

#include "console/shell/SkinDraw.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Message_Dlg.h"

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg() : CDialog(IDD, nullptr), m_hWndView(nullptr) { kclient::RegisterDialogTemplates(); }

CLoginDlg::~CLoginDlg() = default;

BOOL CLoginDlg::Create(CWnd* pParent) { return CDialog::Create(IDD, pParent); }

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Centred on the logo screen, as large as its picture.
  CRect parent;
  GetParent()->GetClientRect(&parent);
  MoveWindow((parent.Width() - 327) / 2, (parent.Height() - 169) / 2, 327, 169);
  return TRUE;
}

void CLoginDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_pop_login, 0, 0);
}
