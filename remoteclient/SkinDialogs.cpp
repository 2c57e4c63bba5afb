/*
 * Registers the client's dialog templates and runs two skinned modal boxes, a yes/no question and
 * a message with one button. Both measure their text in OnInitDialog, and the resulting growth
 * makes the window taller and moves the buttons down; OnPaint works the growth out again from the
 * client height. A press on a button arms it and the release ends the dialog, while a press
 * elsewhere drags the box. The texts must be set before DoModal, as ShowMessage does, because the
 * measuring happens while the dialog opens.
 */
#include <mutex>

#include "common/skin/SkinDraw.h"
#include "platform/ui/uihost.h"
#include "remoteclient/Dlg_StopOnAir.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/Message_Dlg.h"

namespace kclient {

// The dialog constructors call this, so a template is known before its window can be created. The
// once flag lets the calls repeat, from different threads too, while the registration runs a
// single time.
void RegisterDialogTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate box;
    box.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    box.cx = 218;
    box.cy = 160;
    kui::RegisterDialogTemplate(CMessage_Dlg::IDD, box);
    // The others start as copies of the message box's template, so a change to box above reaches
    // them wherever they don't set the field themselves.
    kui::DialogTemplate question = box;
    question.cy = 104;
    kui::RegisterDialogTemplate(CDlg_StopOnAir::IDD, question);
    kui::DialogTemplate login = box;
    // The log-in is a child window, unlike the popups, so the popup and system menu styles are
    // replaced and not extended.
    login.style = WS_CHILD | DS_SETFONT | DS_FIXEDSYS;
    login.cy = 104;
    // Shared by the four fields; the port adds ES_NUMBER to take digits only, and the password
    // ES_PASSWORD to mask what is typed.
    const DWORD field = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    login.items = {{L"EDIT", L"", CLoginDlg::kAddressEdit, field, 0, 70, 24, 66, 11},
                   {L"EDIT", L"", CLoginDlg::kPortEdit, field | ES_NUMBER, 0, 163, 24, 33, 11},
                   {L"EDIT", L"", CLoginDlg::kIdEdit, field, 0, 70, 40, 100, 11},
                   {L"EDIT", L"", CLoginDlg::kPasswordEdit, field | ES_PASSWORD, 0, 70, 55, 100, 11}};
    kui::RegisterDialogTemplate(CLoginDlg::IDD, login);
    kui::DialogTemplate progress = box;
    progress.cx = 100;
    progress.cy = 40;
    // The number must stay equal to CProgressDlg::IDD, whose header is not included here.
    kui::RegisterDialogTemplate(311, progress);
  });
}

// Blocks until the box is closed, with DoModal running its own message loop; the box lives on the
// stack, so its font and button go when this returns.
int ShowMessage(const CString& line, int fontSize) {
  CMessage_Dlg box;
  box.m_nFontSize = fontSize;
  box.m_strLine1 = line;
  return static_cast<int>(box.DoModal());
}

}  // namespace kclient

// ---- the yes/no question ----------------------------------------------------------------------

namespace {
// Both rectangles are for a box that has not grown; OnInitDialog shifts copies of them.
const CRect kYesRect(59, 124, 140, 150);
const CRect kNoRect(191, 124, 272, 150);
constexpr int kOneLineLeft = 40, kOneLineRight = 290;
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

// The font comes first because the growth is measured with it. With a growth of 20, the Yes button
// moves from rows 124..150 to 144..170 and the window becomes 20 pixels taller, so the button
// keeps its distance from the bottom edge.
BOOL CDlg_StopOnAir::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_font, L"Microsoft Sans Serif", 800, 13);
  const int grow = kskin::BoxGrowth(
      this, m_font, kskin::QuestionTexts(kOneLineLeft, kOneLineRight, m_nLines == 1, m_strLine[0], m_strLine[1]),
      kskin::kQuestionGrowRow);
  MoveWindow(0, 0, kskin::kQuestionWidth, kskin::kQuestionHeight + grow);
  CenterWindow();
  CRect yes = kYesRect, no = kNoRect;
  yes.OffsetRect(0, grow);
  no.OffsetRect(0, grow);
  m_pYes = kclient::MakeButton(m_hWnd, yes, 0, g_ImgContainer.m_Bmp_btn_popup_submit[0],
                               g_ImgContainer.m_Bmp_btn_popup_submit[1]);
  m_pNo = kclient::MakeButton(m_hWnd, no, 1, g_ImgContainer.m_Bmp_btn_popup_cancel[0],
                              g_ImgContainer.m_Bmp_btn_popup_cancel[1]);
  return TRUE;
}

// Gives the same words as the painted box: the second line is added only when the box is not a
// one-line box.
void CDlg_StopOnAir::DescribeModal(kui::ModalInfo& info) const {
  info.text = m_strLine[0];
  if (m_nLines != 1) info.text += L"\n" + m_strLine[1];
  info.buttons = {L"Yes", L"No"};
}

void CDlg_StopOnAir::OnPaint() {
  CPaintDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  // The growth is not stored; the client height less the ungrown height gives it back, which
  // relies on the window having no frame or caption.
  kskin::DrawGrownPicture(&dc, g_ImgContainer.m_Bmp_msg_bg_onair, kskin::kQuestionGrowRow,
                          client.Height() - kskin::kQuestionHeight);
  kclient::DrawButton(&dc, m_pYes, false);
  kclient::DrawButton(&dc, m_pNo, false);
  // Built with the same arguments as in OnInitDialog; if the two differed, the text would no
  // longer fit the measured height.
  std::vector<kskin::BoxText> texts =
      kskin::QuestionTexts(kOneLineLeft, kOneLineRight, m_nLines == 1, m_strLine[0], m_strLine[1]);
  kskin::LayOutText(dc, texts);
  kskin::DrawBoxText(dc, texts, DT_CENTER);
  // The font is put back because a font must not stay selected in a device context when it is
  // deleted.
  if (old) dc.SelectObject(old);
}

// m_nArmed carries the choice to the release: 0 for Yes, 1 for No, -1 for none.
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
    // Disarmed before the dialog is ended, so a further release finds nothing to answer.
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
  // Sets the line rectangles that DrawMessageText later gets along with m_strLines.
  kskin::InitMessageLineRects(m_rcLines);
}

CMessage_Dlg::~CMessage_Dlg() {
  delete m_pOkButton;
  m_Font.DeleteObject();
}

BOOL CMessage_Dlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Century Gothic", 700, m_nFontSize);
  const int grow = kskin::MessageBoxGrowth(this, m_Font, m_bMultiLine, m_strLine1, m_strLine2);
  // The button is made at its grown place at once: a growth of 30 puts its rows at 240..266.
  m_pOkButton = kclient::MakeButton(m_hWnd, CRect(222, 210 + grow, 304, 236 + grow), 0,
                                    g_ImgContainer.m_Bmp_btn_manager_08[0], g_ImgContainer.m_Bmp_btn_manager_08[1]);
  MoveWindow(0, 0, kskin::kMessageBoxWidth, kskin::kMessageBoxHeight + grow);
  CenterWindow();
  return TRUE;
}

void CMessage_Dlg::DescribeModal(kui::ModalInfo& info) const {
  // Takes the same mode flag and texts as the painting, so the reported text follows what OnPaint
  // shows.
  info.text = kskin::MessageShownText(m_bMultiLine, m_strLines, m_strLine1, m_strLine2);
  info.buttons = {L"OK"};
}

void CMessage_Dlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  kskin::DrawGrownPicture(&dc, g_ImgContainer.m_Bmp_msg_bg, kskin::kMessageGrowRow,
                          client.Height() - kskin::kMessageBoxHeight);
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

// Answers only when the press began on the button; the release after a drag finds m_nPressed at -1
// and leaves the box open.
void CMessage_Dlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kclient::DrawButtonNow(this, m_pOkButton, false);
    m_nPressed = -1;
    OnOK();
  }
  CDialog::OnLButtonUp(nFlags, point);
}
