#include <mutex>

#include "console/shell/SkinDraw.h"
#include "platform/ui/uihost.h"
#include "remoteclient/Dlg_StopOnAir.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/Message_Dlg.h"

namespace kclient {

void RegisterDialogTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate box;
    box.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    box.cx = 218;
    box.cy = 160;
    kui::RegisterDialogTemplate(CMessage_Dlg::IDD, box);
    kui::DialogTemplate question = box;
    question.cy = 104;
    kui::RegisterDialogTemplate(CDlg_StopOnAir::IDD, question);
    kui::DialogTemplate login = box;
    login.style = WS_CHILD | DS_SETFONT | DS_FIXEDSYS;
    login.cy = 104;
    const DWORD field = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    login.items = {{L"EDIT", L"", CLoginDlg::kAddressEdit, field, 0, 70, 24, 66, 11},
                   {L"EDIT", L"", CLoginDlg::kPortEdit, field | ES_NUMBER, 0, 163, 24, 33, 11},
                   {L"EDIT", L"", CLoginDlg::kIdEdit, field, 0, 70, 40, 100, 11},
                   {L"EDIT", L"", CLoginDlg::kPasswordEdit, field | ES_PASSWORD, 0, 70, 55, 100, 11}};
    kui::RegisterDialogTemplate(CLoginDlg::IDD, login);
    kui::DialogTemplate progress = box;
    progress.cx = 100;
    progress.cy = 40;
    kui::RegisterDialogTemplate(311, progress);
  });
}

int ShowMessage(const CString& line, int fontSize) {
  CMessage_Dlg box;
  box.m_nFontSize = fontSize;
  box.m_strLine1 = line;
  return static_cast<int>(box.DoModal());
}

}  // namespace kclient

// ---- the yes/no question ----------------------------------------------------------------------

namespace {
const CRect kYesRect(59, 124, 140, 150);
const CRect kNoRect(191, 124, 272, 150);
const CRect kOneLine(40, 65, 290, 95);
const CRect kTwoLines[2] = {CRect(40, 55, 290, 85), CRect(40, 88, 290, 118)};
constexpr UINT kCentred = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
}  // namespace

BEGIN_MESSAGE_MAP(CDlg_StopOnAir, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDlg_StopOnAir::CDlg_StopOnAir() : CDialog(IDD, nullptr), m_nLines(1), m_pYes(nullptr), m_pNo(nullptr), m_nArmed(-1) {
  kclient::RegisterDialogTemplates();
}

CDlg_StopOnAir::~CDlg_StopOnAir() {
  delete m_pYes;
  delete m_pNo;
  m_font.DeleteObject();
}

BOOL CDlg_StopOnAir::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, 327, 169);
  CenterWindow();
  m_pYes = kclient::MakeButton(m_hWnd, kYesRect, 0, g_ImgContainer.m_Bmp_btn_popup_submit[0],
                               g_ImgContainer.m_Bmp_btn_popup_submit[1]);
  m_pNo = kclient::MakeButton(m_hWnd, kNoRect, 1, g_ImgContainer.m_Bmp_btn_popup_cancel[0],
                              g_ImgContainer.m_Bmp_btn_popup_cancel[1]);
  kskin::CreateTextFont(this, m_font, L"Microsoft Sans Serif", 800, 13);
  return TRUE;
}

void CDlg_StopOnAir::DescribeModal(kui::ModalInfo& info) const {
  info.text = m_strLine[0];
  if (m_nLines != 1) info.text += L"\n" + m_strLine[1];
  info.buttons = {L"Yes", L"No"};
}

void CDlg_StopOnAir::OnPaint() {
  CPaintDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_msg_bg_onair, 0, 0);
  kclient::DrawButton(&dc, m_pYes, false);
  kclient::DrawButton(&dc, m_pNo, false);
  if (m_nLines == 1) {
    CRect r = kOneLine;
    dc.DrawText(m_strLine[0], &r, kCentred);
  } else {
    for (int i = 0; i < 2; ++i) {
      CRect r = kTwoLines[i];
      dc.DrawText(m_strLine[i], &r, kCentred);
    }
  }
  if (old) dc.SelectObject(old);
}

void CDlg_StopOnAir::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pYes && m_pYes->m_rect.PtInRect(point)) {
    kclient::DrawButtonNow(this, m_pYes, true);
    m_nArmed = 0;
  } else if (m_pNo && m_pNo->m_rect.PtInRect(point)) {
    kclient::DrawButtonNow(this, m_pNo, true);
    m_nArmed = 1;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlg_StopOnAir::OnLButtonUp(UINT nFlags, CPoint point) {
  const int armed = m_nArmed;
  if (armed == 0 || armed == 1) {
    kclient::DrawButtonNow(this, armed == 0 ? m_pYes : m_pNo, false);
    m_nArmed = -1;
    if (armed == 0)
      OnOK();
    else
      OnCancel();
  }
  CDialog::OnLButtonUp(nFlags, point);
}

// ---- the message box --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMessage_Dlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMessage_Dlg::CMessage_Dlg()
    : CDialog(IDD, nullptr), m_pOkButton(nullptr), m_nPressed(-1), m_nFontSize(12), m_bMultiLine(FALSE) {
  kclient::RegisterDialogTemplates();
  kskin::InitMessageLineRects(m_rcLines);
}

CMessage_Dlg::~CMessage_Dlg() {
  delete m_pOkButton;
  m_Font.DeleteObject();
}

BOOL CMessage_Dlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Century Gothic", 700, m_nFontSize);
  m_pOkButton = kclient::MakeButton(m_hWnd, CRect(222, 210, 304, 236), 0, g_ImgContainer.m_Bmp_btn_manager_08[0],
                                    g_ImgContainer.m_Bmp_btn_manager_08[1]);
  MoveWindow(0, 0, kskin::kMessageBoxWidth, kskin::kMessageBoxHeight);
  CenterWindow();
  return TRUE;
}

void CMessage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  info.text = kskin::MessageShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK"};
}

void CMessage_Dlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_msg_bg, 0, 0);
  kclient::DrawButton(&dc, m_pOkButton, false);
  kskin::DrawMessageText(dc, m_Font, m_bMultiLine, m_strLines, m_rcLines, m_strLine1, m_strLine2);
}

void CMessage_Dlg::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pOkButton && m_pOkButton->m_rect.PtInRect(point)) {
    kclient::DrawButtonNow(this, m_pOkButton, true);
    m_nPressed = 0;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMessage_Dlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kclient::DrawButtonNow(this, m_pOkButton, false);
    m_nPressed = -1;
    OnOK();
  }
  CDialog::OnLButtonUp(nFlags, point);
}
