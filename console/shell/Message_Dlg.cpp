#include "console/shell/Message_Dlg.h"

#include <cwchar>
#include <mutex>

#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace kskin {

void RegisterMessageTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    kui::DialogTemplate box;
    box.style = style;
    box.cx = 218;
    box.cy = 160;
    kui::RegisterDialogTemplate(CMessage_Dlg::IDD, box);
    kui::DialogTemplate stop = box;
    stop.cy = 104;
    kui::RegisterDialogTemplate(359, stop);
    // The confirmation box keeps two standard buttons outside its visible area, so that Enter
    // reaches OK through the dialog manager.
    kui::DialogTemplate confirm = box;
    confirm.items = {{L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 400, 300, 50, 14},
                     {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 460, 300, 50, 14}};
    kui::RegisterDialogTemplate(CMssage_Dlg::IDD, confirm);
  });
}

void CreateTextFont(CWnd* wnd, CFont& font, const wchar_t* face, int weight, int points) {
  CClientDC dc(wnd);
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(points, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) / sizeof(lf.lfFaceName[0]) - 1);
  font.CreateFontIndirect(&lf);
}

CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed) {
  auto* b = new CBmpButton();
  b->m_hWndOwner = owner;
  b->m_rcButton = rc;
  b->m_nIndex = index;
  b->m_pBmpNormal = normal;
  b->m_pBmpPressed = pressed;
  return b;
}

void DrawPicture(CDC* dc, COnlyBmp* picture, int x, int y) {
  if (picture) picture->Draw(dc, x, y);
}

void DrawButtonNow(CWnd* wnd, CBmpButton* button, bool pressed) {
  if (!button) return;
  CClientDC dc(wnd);
  DrawPicture(&dc, pressed ? button->m_pBmpPressed : button->m_pBmpNormal, button->m_rcButton.left,
              button->m_rcButton.top);
}

void DragByBody(CWnd* wnd, CPoint point) {
  CRect client;
  wnd->GetClientRect(&client);
  if (client.PtInRect(point)) wnd->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

}  // namespace kskin

namespace {

const CRect kLine1(18, 61, 310, 91);
const CRect kLine2(18, 100, 310, 150);
constexpr int kBoxWidth = 326, kBoxHeight = 262;
constexpr UINT kTextFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER;

void InitLineRects(CRect* rc) {
  for (int n = 0; n < 10; ++n) rc[n].SetRect(20, 38 + 15 * n, 311, 49 + 15 * n);
  rc[10].SetRect(20, 200, 215, 220);
  rc[11].SetRect(10, 222, 220, 242);
}

// The texts a box shows, in its font: twelve lines, or line 1 and (only after a non-empty line 1)
// line 2.
void DrawBoxText(CDC& dc, CFont& font, BOOL multiLine, const CString* lines, const CRect* rcLines,
                 const CString& line1, const CString& line2) {
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&font);
  dc.SetTextColor(RGB(15, 15, 15));
  if (multiLine) {
    for (int i = 0; i < 12; ++i) {
      CRect r = rcLines[i];
      dc.DrawText(lines[i], &r, kTextFormat);
    }
  } else {
    CRect r1 = kLine1;
    dc.DrawText(line1, &r1, kTextFormat);
    if (!line1.IsEmpty()) {
      CRect r2 = kLine2;
      dc.DrawText(line2, &r2, kTextFormat);
    }
  }
  if (old) dc.SelectObject(old);
}

CString ShownText(BOOL multiLine, const CString* lines, const CString& line1, const CString& line2) {
  CString text;
  if (multiLine) {
    for (int i = 0; i < 12; ++i) {
      if (i) text += L"\n";
      text += lines[i];
    }
  } else {
    text = line1;
    if (!line1.IsEmpty() && !line2.IsEmpty()) text += L"\n" + line2;
  }
  return text;
}

bool IsEscapeDown(const MSG* msg) { return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE; }

}  // namespace

// ---- CMessage_Dlg -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMessage_Dlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMessage_Dlg::CMessage_Dlg()
    : CDialog(IDD, nullptr), m_pOkButton(nullptr), m_nPressed(-1), m_nFontSize(12), m_bMultiLine(FALSE) {
  kskin::RegisterMessageTemplates();
  InitLineRects(m_rcLines);
}

CMessage_Dlg::~CMessage_Dlg() {
  delete m_pOkButton;
  m_pOkButton = nullptr;
  m_Font.DeleteObject();
}

BOOL CMessage_Dlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Century Gothic", 700, m_nFontSize);
  m_pOkButton = kskin::MakeButton(m_hWnd, CRect(222, 210, 304, 236), 0, g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                                  g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  MoveWindow(0, 0, kBoxWidth, kBoxHeight);
  CenterWindow();
  return TRUE;
}

BOOL CMessage_Dlg::PreTranslateMessage(MSG* pMsg) {
  if (IsEscapeDown(pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CMessage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  info.text = ShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK"};
}

void CMessage_Dlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg, 0, 0);
  if (m_pOkButton) kskin::DrawPicture(&dc, m_pOkButton->m_pBmpNormal, m_pOkButton->m_rcButton.left, m_pOkButton->m_rcButton.top);
  DrawBoxText(dc, m_Font, m_bMultiLine, m_strLines, m_rcLines, m_strLine1, m_strLine2);
}

void CMessage_Dlg::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pOkButton && m_pOkButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pOkButton, true);
    m_nPressed = 0;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMessage_Dlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kskin::DrawButtonNow(this, m_pOkButton, false);
    m_nPressed = -1;
    OnOK();
  }
  CDialog::OnLButtonUp(nFlags, point);
}

// ---- CMssage_Dlg ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMssage_Dlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMssage_Dlg::CMssage_Dlg()
    : CDialog(IDD, nullptr),
      m_pOkButton(nullptr),
      m_pCancelButton(nullptr),
      m_nPressed(-1),
      m_nFontSize(12),
      m_bMultiLine(FALSE),
      m_bAltOkImage(FALSE) {
  kskin::RegisterMessageTemplates();
  InitLineRects(m_rcLines);
}

CMssage_Dlg::~CMssage_Dlg() {
  delete m_pOkButton;
  m_pOkButton = nullptr;
  delete m_pCancelButton;
  m_pCancelButton = nullptr;
  m_Font.DeleteObject();
}

BOOL CMssage_Dlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Century Gothic", 700, m_nFontSize);
  COnlyBmp* const* ok = m_bAltOkImage ? &g_ImgContainer.m_Bmp_Popup_btn_popup_submit[2]
                                      : &g_ImgContainer.m_Bmp_Scheduler_btn_manager_save[0];
  m_pOkButton = kskin::MakeButton(m_hWnd, CRect(122, 210, 204, 236), 0, ok[0], ok[1]);
  m_pCancelButton = kskin::MakeButton(m_hWnd, CRect(222, 210, 304, 236), 1,
                                      g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                                      g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  MoveWindow(0, 0, kBoxWidth, kBoxHeight);
  CenterWindow();
  return TRUE;
}

BOOL CMssage_Dlg::PreTranslateMessage(MSG* pMsg) {
  if (IsEscapeDown(pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CMssage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  info.text = ShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK", L"Cancel"};
}

void CMssage_Dlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg, 0, 0);
  for (CBmpButton* b : {m_pOkButton, m_pCancelButton})
    if (b) kskin::DrawPicture(&dc, b->m_pBmpNormal, b->m_rcButton.left, b->m_rcButton.top);
  DrawBoxText(dc, m_Font, m_bMultiLine, m_strLines, m_rcLines, m_strLine1, m_strLine2);
}

void CMssage_Dlg::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pOkButton && m_pOkButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pOkButton, true);
    m_nPressed = 0;
  } else if (m_pCancelButton && m_pCancelButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pCancelButton, true);
    m_nPressed = 1;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMssage_Dlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kskin::DrawButtonNow(this, m_pOkButton, false);
    m_nPressed = -1;
    OnOK();
  } else if (m_nPressed == 1) {
    kskin::DrawButtonNow(this, m_pCancelButton, false);
    m_nPressed = -1;
    OnCancel();
  }
  CDialog::OnLButtonUp(nFlags, point);
}
