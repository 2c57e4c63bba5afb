/*
 * Implements the two skinned message boxes, the button helpers they share with other skinned
 * dialogs, and ready-made boxes for common failures. Each box registers its template on
 * construction, then measures its text in OnInitDialog and grows the window and moves its buttons
 * by the same amount. A press stores a button index in m_nPressed and the release turns it into
 * OnOK or OnCancel, which gives DoModal its result. Texts and font size must be set before
 * DoModal, because the measuring happens once, when the dialog opens.
 */
#include "console/shell/Message_Dlg.h"

#include <algorithm>
#include <mutex>

#include "console/config/EventLog.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"

namespace kskin {

// Called by both constructors, so whichever box is built first registers all three templates; the
// once flag turns later calls into no-ops.
void RegisterMessageTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    kui::DialogTemplate box;
    box.style = style;
    box.cx = 218;
    box.cy = 160;
    kui::RegisterDialogTemplate(CMessage_Dlg::IDD, box);
    // Same style and width as the message box, only lower: 104 dialog units instead of 160.
    kui::DialogTemplate stop = box;
    stop.cy = 104;
    kui::RegisterDialogTemplate(359, stop);
    // The confirmation box keeps two standard buttons outside its visible area, so that Enter
    // reaches OK through the dialog manager.
    kui::DialogTemplate confirm = box;
    // At x = 400 and 460 the buttons lie beyond the template's width of 218, so they are never
    // seen. Their IDs are the standard ones, which the dialog manager maps to OnOK and OnCancel.
    confirm.items = {{L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 400, 300, 50, 14},
                     {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 460, 300, 50, 14}};
    kui::RegisterDialogTemplate(CMssage_Dlg::IDD, confirm);
  });
}

// The caller owns the returned button and deletes it, as the boxes do in their destructors. The
// pictures are passed as plain pointers from the skin store and must outlive the button.
CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed) {
  auto* b = new CBmpButton();
  b->m_hWndOwner = owner;
  b->m_rcButton = rc;
  b->m_nIndex = index;
  b->m_pBmpNormal = normal;
  b->m_pBmpPressed = pressed;
  return b;
}

// Paints at once through a client DC instead of invalidating, so the pressed look appears during
// the mouse message itself. OnPaint draws the normal picture, so a repaint while the button is
// held shows it released.
void DrawButtonNow(CWnd* wnd, CBmpButton* button, bool pressed) {
  if (!button) return;
  CClientDC dc(wnd);
  DrawPicture(&dc, pressed ? button->m_pBmpPressed : button->m_pBmpNormal, button->m_rcButton.left,
              button->m_rcButton.top);
}

}  // namespace kskin

namespace {

// The dialogs return FALSE for this key without calling the base class, whose dialog handling
// would turn Escape into IDCANCEL.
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
  kskin::InitMessageLineRects(m_rcLines);
}

CMessage_Dlg::~CMessage_Dlg() {
  delete m_pOkButton;
  m_pOkButton = nullptr;
  m_Font.DeleteObject();
}

// The font comes first because MessageBoxGrowth measures the lines with it. The growth is added to
// the button's top and bottom and to the window height alike: with grow = 20 the button spans 230
// to 256 instead of 210 to 236 and keeps its distance from the lower edge.
BOOL CMessage_Dlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Century Gothic", 700, m_nFontSize);
  const int grow = kskin::MessageBoxGrowth(this, m_Font, m_bMultiLine, m_strLine1, m_strLine2);
  m_pOkButton = kskin::MakeButton(m_hWnd, CRect(222, 210 + grow, 304, 236 + grow), 0,
                                  g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                                  g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  MoveWindow(0, 0, kskin::kMessageBoxWidth, kskin::kMessageBoxHeight + grow);
  CenterWindow();
  return TRUE;
}

BOOL CMessage_Dlg::PreTranslateMessage(MSG* pMsg) {
  if (IsEscapeDown(pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CMessage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  info.text = kskin::MessageShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK"};
}

void CMessage_Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The growth is not stored; it is recovered as the client height beyond the standard height.
  // This works because the window has neither caption nor border, so client and window height are
  // equal.
  kskin::DrawGrownPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg, kskin::kMessageGrowRow,
                          client.Height() - kskin::kMessageBoxHeight);
  if (m_pOkButton) kskin::DrawPicture(&dc, m_pOkButton->m_pBmpNormal, m_pOkButton->m_rcButton.left, m_pOkButton->m_rcButton.top);
  kskin::DrawMessageText(dc, m_Font, m_bMultiLine, m_strLines, m_rcLines, m_strLine1, m_strLine2);
}

void CMessage_Dlg::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pOkButton && m_pOkButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pOkButton, true);
    // Only a press on the button arms the release; a press elsewhere drags the box and leaves
    // m_nPressed at -1.
    m_nPressed = 0;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMessage_Dlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kskin::DrawButtonNow(this, m_pOkButton, false);
    // Cleared before OnOK, so no second release can complete the same press.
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
  kskin::InitMessageLineRects(m_rcLines);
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
  const int grow = kskin::MessageBoxGrowth(this, m_Font, m_bMultiLine, m_strLine1, m_strLine2);
  // Points at the first of two neighbouring pictures, so ok[0] is the normal and ok[1] the pressed
  // one. With m_bAltOkImage these are entries 2 and 3 of the submit set.
  COnlyBmp* const* ok = m_bAltOkImage ? &g_ImgContainer.m_Bmp_Popup_btn_popup_submit[2]
                                      : &g_ImgContainer.m_Bmp_Scheduler_btn_manager_save[0];
  // OK takes the place to the left, 100 pixels from Cancel, which sits where the single-button box
  // has its OK.
  m_pOkButton = kskin::MakeButton(m_hWnd, CRect(122, 210 + grow, 204, 236 + grow), 0, ok[0], ok[1]);
  m_pCancelButton = kskin::MakeButton(m_hWnd, CRect(222, 210 + grow, 304, 236 + grow), 1,
                                      g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                                      g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  MoveWindow(0, 0, kskin::kMessageBoxWidth, kskin::kMessageBoxHeight + grow);
  CenterWindow();
  return TRUE;
}

BOOL CMssage_Dlg::PreTranslateMessage(MSG* pMsg) {
  if (IsEscapeDown(pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CMssage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  // Gives the same text that OnPaint draws, chosen by m_bMultiLine between the twelve lines and
  // the two.
  info.text = kskin::MessageShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK", L"Cancel"};
}

void CMssage_Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  kskin::DrawGrownPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg, kskin::kMessageGrowRow,
                          client.Height() - kskin::kMessageBoxHeight);
  for (CBmpButton* b : {m_pOkButton, m_pCancelButton})
    if (b) kskin::DrawPicture(&dc, b->m_pBmpNormal, b->m_rcButton.left, b->m_rcButton.top);
  kskin::DrawMessageText(dc, m_Font, m_bMultiLine, m_strLines, m_rcLines, m_strLine1, m_strLine2);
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

// The stored index decides, not the pointer position, so moving off a button before letting go
// does not abandon the press.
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

void ShowWriteFailedBox(const CString& what) {
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = L"The settings could not be written.";
  box.m_strLine2 = what;
  // DoModal blocks, so the log entry is written once the operator has closed the box.
  box.DoModal();
  g_EventLog.LogEvent(L" System : ", L"%s save failed!", what);
}

namespace {
constexpr int kTextNotRestored = 196;
}  // namespace

void ShowNotRestoredBox(const std::vector<CString>& files) {
  CString names;
  for (const CString& file : files) {
    if (!names.IsEmpty()) names += L", ";
    // Cuts the path after its last separator of either kind. For "C:\cfg\a.ini" the searches give
    // 6 and -1, so Mid(7) yields "a.ini"; with no separator both give -1 and Mid(0) keeps the
    // whole name.
    names += file.Mid(std::max(file.ReverseFind(L'\\'), file.ReverseFind(L'/')) + 1);
  }
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(kTextNotRestored);
  // With an empty list this line stays empty and the box shows only the general text.
  box.m_strLine2 = names;
  box.DoModal();
}

void ShowLockedBox() {
  CMessage_Dlg box;
  box.m_nFontSize = 12;
  box.m_strLine1 = GetLanguageText(3);
  box.m_strLine2 = GetLanguageText(4);
  box.DoModal();
}
