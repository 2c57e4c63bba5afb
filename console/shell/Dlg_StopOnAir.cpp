/*
 * Asks a yes/no question in a box that grows with its text: OnInitDialog measures the lines,
 * lengthens the window and sets both buttons lower by the same amount. OnPaint lays the lines out
 * again over the grown background, so measuring and painting must keep using the same texts,
 * limits and font. A press is noted in m_nPressed, and the button-up turns it into the answer.
 */
#include "console/shell/Dlg_StopOnAir.h"

#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {
constexpr int kOneLineLeft = 30, kOneLineRight = 300;
}  // namespace

BEGIN_MESSAGE_MAP(CDlg_StopOnAir, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDlg_StopOnAir::CDlg_StopOnAir()
    : CDialog(IDD, nullptr), m_pYesButton(nullptr), m_pNoButton(nullptr), m_nLineMode(1), m_nPressed(-1) {
  kskin::RegisterMessageTemplates();
}

CDlg_StopOnAir::~CDlg_StopOnAir() {
  // The buttons are made in OnInitDialog, so both pointers are still null if the dialog was never
  // opened; deleting null does nothing.
  delete m_pYesButton;
  m_pYesButton = nullptr;
  delete m_pNoButton;
  m_pNoButton = nullptr;
  m_Font.DeleteObject();
}

BOOL CDlg_StopOnAir::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 800, 13);
  const int grow = kskin::BoxGrowth(
      this, m_Font, kskin::QuestionTexts(kOneLineLeft, kOneLineRight, m_nLineMode == 1, m_strText[0], m_strText[1]),
      kskin::kQuestionGrowRow);
  // The growth goes into the window's height and into the top and bottom of both buttons: at 20,
  // Yes spans 144 to 170 instead of 124 to 150.
  MoveWindow(0, 0, kskin::kQuestionWidth, kskin::kQuestionHeight + grow);
  CenterWindow();
  m_pYesButton = kskin::MakeButton(m_hWnd, CRect(59, 124 + grow, 140, 150 + grow), 0,
                                   g_ImgContainer.m_Bmp_Popup_btn_popup_submit[0],
                                   g_ImgContainer.m_Bmp_Popup_btn_popup_submit[1]);
  m_pNoButton = kskin::MakeButton(m_hWnd, CRect(191, 124 + grow, 272, 150 + grow), 1,
                                  g_ImgContainer.m_Bmp_Popup_btn_popup_cancel[0],
                                  g_ImgContainer.m_Bmp_Popup_btn_popup_cancel[1]);
  return TRUE;
}

void CDlg_StopOnAir::DescribeModal(kui::ModalInfo& info) const {
  info.text = m_strText[0];
  if (m_nLineMode != 1 && !m_strText[1].IsEmpty()) info.text += L"\n" + m_strText[1];
  info.buttons = {L"Yes", L"No"};
}

void CDlg_StopOnAir::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_Font);
  CRect client;
  GetClientRect(&client);
  // The growth is not stored; it is worked out again from the client height.
  kskin::DrawGrownPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_bg_onair, kskin::kQuestionGrowRow,
                          client.Height() - kskin::kQuestionHeight);
  // A repaint shows the normal look; the pressed look is drawn directly by the mouse handler.
  for (CBmpButton* b : {m_pYesButton, m_pNoButton})
    if (b) kskin::DrawPicture(&dc, b->m_pBmpNormal, b->m_rcButton.left, b->m_rcButton.top);
  dc.SetTextColor(RGB(0, 0, 0));
  std::vector<kskin::BoxText> texts =
      kskin::QuestionTexts(kOneLineLeft, kOneLineRight, m_nLineMode == 1, m_strText[0], m_strText[1]);
  kskin::LayOutText(dc, texts);
  kskin::DrawBoxText(dc, texts, DT_CENTER);
  if (old) dc.SelectObject(old);
}

void CDlg_StopOnAir::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pYesButton && m_pYesButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pYesButton, true);
    m_nPressed = 0;
  } else if (m_pNoButton && m_pNoButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pNoButton, true);
    m_nPressed = 1;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlg_StopOnAir::OnLButtonUp(UINT nFlags, CPoint point) {
  // The answer follows from where the press began. m_nPressed is reset before OnOK or OnCancel
  // runs, so one press cannot answer twice.
  if (m_nPressed == 0) {
    kskin::DrawButtonNow(this, m_pYesButton, false);
    m_nPressed = -1;
    OnOK();
  } else if (m_nPressed == 1) {
    kskin::DrawButtonNow(this, m_pNoButton, false);
    m_nPressed = -1;
    OnCancel();
  }
  CDialog::OnLButtonUp(nFlags, point);
}
