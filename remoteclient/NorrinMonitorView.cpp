/*
 * Runs the main window from first update to destruction. OnInitialUpdate loads the pictures,
 * starts the link and prepares the hidden log-in dialog; from then on timers, mouse input and
 * messages posted to the view drive everything. The flag m_bLoggedOut decides what is painted: the
 * logo alone, or the title bar, user band and operation screen. It is cleared by the timer set at
 * the end of a download and set again when the session ends. Handlers for console state mostly
 * read values already stored in the global mirror and refresh the parts that show them.
 */
#include "remoteclient/NorrinMonitorView.h"

#include <cstring>

#include "common/skin/SkinDraw.h"
#include "platform/fs/fs.h"
#include "platform/sys/clock.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/Dlg_StopOnAir.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/Message_Dlg.h"
#include "remoteclient/ProgressDlg.h"
#include "remoteclient/SystemConfig.h"

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE.
constexpr UINT kTextLine = DT_SINGLELINE | DT_VCENTER;

}  // namespace

const CRect CNorrinMonitorView::kCloseRect(1239, 1, 1277, 37);
const CRect CNorrinMonitorView::kMinimizeRect(1197, 1, 1235, 37);
// The link lamp's rectangle lies wholly inside this one, so a click on the lamp counts as a click
// on the log-out spot.
const CRect CNorrinMonitorView::kLogoutSpot(859, 8, 879, 25);
const CRect CNorrinMonitorView::kLinkLampRect(865, 11, 879, 25);
const CRect CNorrinMonitorView::kLockRect(788, 10, 805, 27);
const CRect CNorrinMonitorView::kTitleTextRect(70, 7, 270, 30);
const CRect CNorrinMonitorView::kUserRect(1057, 50, 1227, 75);
const CRect CNorrinMonitorView::kServerRect(17, 48, 148, 87);
const CRect CNorrinMonitorView::kOperationRect(0, 87, 1280, 768);
// In the order of the figures array in DrawClock: four for the year, then two each for month, day,
// hour, minute and second. A change of order here must be made there too.
const CPoint CNorrinMonitorView::kClockFigurePos[14] = {
    {949, 6},  {961, 6},  {971, 6},  {982, 6},  {999, 6},  {1010, 6}, {1027, 6},
    {1038, 6}, {1059, 6}, {1070, 6}, {1087, 6}, {1099, 6}, {1116, 6}, {1126, 6}};

IMPLEMENT_DYNCREATE(CNorrinMonitorView, CView)

BEGIN_MESSAGE_MAP(CNorrinMonitorView, CView)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_CLIENT_LOGIN_RESULT, &CNorrinMonitorView::OnLoginResult)
  ON_MESSAGE(WM_CLIENT_SEND_LOGIN, &CNorrinMonitorView::OnSendLogin)
  ON_MESSAGE(WM_CLIENT_SESSION_END, &CNorrinMonitorView::OnSessionEnd)
  ON_MESSAGE(WM_CLIENT_BUSY_CLEAR, &CNorrinMonitorView::OnBusyClear)
  ON_MESSAGE(WM_CLIENT_CONFIG_PROGRESS, &CNorrinMonitorView::OnConfigProgress)
  ON_MESSAGE(WM_CLIENT_CLOSE_PROGRAM, &CNorrinMonitorView::OnCloseProgram)
  ON_MESSAGE(WM_CLIENT_LINK_ACTIVITY, &CNorrinMonitorView::OnLinkActivity)
  ON_MESSAGE(WM_CLIENT_SYSTEM_LOCK, &CNorrinMonitorView::OnSystemLock)
  ON_MESSAGE(WM_CLIENT_SOURCE_BITS, &CNorrinMonitorView::OnSourceBits)
  ON_MESSAGE(WM_CLIENT_GRID_SELECT, &CNorrinMonitorView::OnGridSelect)
  ON_MESSAGE(WM_CLIENT_OUTPUT_STATE, &CNorrinMonitorView::OnOutputState)
  ON_MESSAGE(WM_CLIENT_PANEL_VALUES, &CNorrinMonitorView::OnPanelValues)
END_MESSAGE_MAP()

CNorrinMonitorView::CNorrinMonitorView()
    : m_bManagerCreated(0),
      m_pLoginDlg(nullptr),
      m_pProgressDlg(nullptr),
      m_pLogo(nullptr),
      m_pBtnClose(nullptr),
      m_pBtnMinimize(nullptr),
      m_bLoggedOut(1),
      m_bSessionOpen(0),
      m_nPressed(-1) {
  m_LastTime = SYSTEMTIME{};
}

// The operation screen goes first because it was given a pointer to m_Network. The pointers start
// as null, so a view that never had its first update is destroyed without harm.
CNorrinMonitorView::~CNorrinMonitorView() {
  if (m_bManagerCreated && ::IsWindow(m_ManagerWnd.m_hWnd)) m_ManagerWnd.DestroyWindow();
  m_Network.StopLink();
  DeleteProgressDialog();
  delete m_pLogo;
  delete m_pBtnClose;
  delete m_pBtnMinimize;
  m_CaptionFont.DeleteObject();
}

CWnd* CNorrinMonitorView::MainFrame() const { return GetTopLevelParent(); }

// ---- start-up ---------------------------------------------------------------------------------

void CNorrinMonitorView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  const CString folder = kclient::CurrentFolder();
  m_pLogo = new COnlyBmp();
  m_pLogo->LoadFile(folder + L"\\Monitor_img\\background_logo.bmp");

  g_SystemConfig.m_strLanguageFile = folder + L"\\Language.ini";
  ReadLanguageChoice();

  // The pictures must be loaded before the title buttons are made below, as the buttons are handed
  // pictures from this store.
  if (!g_ImgContainer.m_bLoaded) g_ImgContainer.LoadAll();
  Invalidate();

  // The window handle is set before the receive thread starts, so that its first reports already
  // have a window to go to.
  m_Network.m_hWndView = m_hWnd;
  m_Network.StartLink();

  m_pBtnClose = kclient::MakeButton(m_hWnd, kCloseRect, 0, g_ImgContainer.m_Bmp_top_btn_close[0],
                                    g_ImgContainer.m_Bmp_top_btn_close[1]);
  m_pBtnMinimize = kclient::MakeButton(m_hWnd, kMinimizeRect, 1, g_ImgContainer.m_Bmp_top_btn_minus[0],
                                       g_ImgContainer.m_Bmp_top_btn_minus[1]);

  m_pLoginDlg = new CLoginDlg();
  m_pLoginDlg->Create(this);
  m_pLoginDlg->ShowWindow(SW_HIDE);
  m_pLoginDlg->m_hWndView = m_hWnd;

  SetTimer(TIMER_SHOW_LOGIN, 100, nullptr);
  // Shorter than a second, so that with punctual ticks no second is skipped. Ticks at 0.0, 0.9,
  // 1.8 and 2.7 s see the seconds 0, 0, 1 and 2; OnTimer drops the repeated one.
  SetTimer(TIMER_CLOCK, 900, nullptr);
}

// Runs at the end of every download, but the flag lets only the first one through: the window and
// its panels are kept, hidden, from one session to the next. The link is set before CreatePanels
// so that it is there when the panels are built.
void CNorrinMonitorView::CreateOperationScreen() {
  if (m_bManagerCreated) return;
  m_ManagerWnd.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, kOperationRect, this, CManagerWnd::kControlId);
  m_ManagerWnd.m_rcWindow = kOperationRect;
  m_ManagerWnd.SetNetwork(&m_Network);
  m_ManagerWnd.ShowWindow(SW_HIDE);
  m_ManagerWnd.CreatePanels();
  m_bManagerCreated = 1;
  LOGFONT lf{};
  CClientDC dc(this);
  // Turns 10 points into pixels: at 96 dots per inch 10 * 96 / 72 gives 13, stored as -13. The
  // negative sign asks for a character height and not a cell height.
  lf.lfHeight = -MulDiv(10, dc.GetDeviceCaps(LOGPIXELSY), 72);
  lf.lfWeight = 700;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  m_CaptionFont.CreateFontIndirect(&lf);
}

// ---- drawing ----------------------------------------------------------------------------------

BOOL CNorrinMonitorView::OnEraseBkgnd(CDC*) { return TRUE; }

// Everything but the clock is composed in a memory bitmap and copied in one step; with
// OnEraseBkgnd leaving the old picture in place, a repaint does not flicker. The bitmap is
// deselected before both objects are destroyed, since a bitmap still selected in a DC cannot be
// deleted.
void CNorrinMonitorView::OnDraw(CDC* pDC) {
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, kViewWidth, kViewHeight);
  CBitmap* old = mem.SelectObject(&bmp);
  if (m_bLoggedOut) {
    kskin::DrawPicture(&mem, m_pLogo, 0, 0);
  } else {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_top_info_bk, 0, 0);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_top_menu_bk, 0, kTitleBarHeight);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(250, 250, 0));
    CString user;
    user.Format(L"Client ID : %s", g_SystemConfig.m_strUserID.GetString());
    CRect r = kUserRect;
    mem.DrawText(user, &r, DT_RIGHT | kTextLine);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_menu_tap[1], kServerRect.left, kServerRect.top);
    r = kServerRect;
    mem.DrawText(g_SystemConfig.m_strServerIP, &r, DT_CENTER | kTextLine);
    if (m_bManagerCreated) m_ManagerWnd.DrawScreen(&mem);
    DrawProductTitle(&mem);
    DrawLockIcon(&mem);
  }
  pDC->BitBlt(0, 0, kViewWidth, kViewHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  // The copy above has just covered the clock figures, so they are drawn again from the last time
  // kept, without waiting for the next tick.
  if (!m_bLoggedOut) DrawClock(pDC, m_LastTime);
}

// Draws text over a fresh piece of the bar's background, so that repeated calls never pile up
// text. The background is shifted by (-70, -7), which puts the part under the title at the strip's
// origin. The strip is 400 wide but only the 200 x 23 of kTitleTextRect is copied, so longer text
// is cut there.
void CNorrinMonitorView::DrawProductTitle(CDC* pDC) {
  if (m_bLoggedOut) return;
  CClientDC windowDc(this);
  CDC* target = pDC ? pDC : &windowDc;
  CDC mem;
  mem.CreateCompatibleDC(target);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(target, 400, 23);
  CBitmap* old = mem.SelectObject(&bmp);
  kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_top_info_bk, -kTitleTextRect.left, -kTitleTextRect.top);
  // The font is created with the operation screen; without it the DC's default font is used and
  // there is nothing to put back.
  CFont* oldFont = m_CaptionFont.GetSafeHandle() ? mem.SelectObject(&m_CaptionFont) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(RGB(250, 250, 250));
  CString title = L"Keldra Remote";
  title.AppendFormat(L"    Ver. %d.%d.%d.%d", 1, 0, 1, 6);
  CRect r(0, 0, 400, 23);
  mem.DrawText(title, &r, DT_LEFT | kTextLine);
  target->BitBlt(kTitleTextRect.left, kTitleTextRect.top, kTitleTextRect.Width(), kTitleTextRect.Height(), &mem, 0, 0,
                 SRCCOPY);
  if (oldFont) mem.SelectObject(oldFont);
  mem.SelectObject(old);
}

void CNorrinMonitorView::DrawLockIcon(CDC* pDC) {
  if (m_bLoggedOut || !g_ImgContainer.m_Bmp_lock) return;
  CClientDC windowDc(this);
  CDC* target = pDC ? pDC : &windowDc;
  // The picture holds two cells of 17 columns with one column between them: locked is 0 to 16,
  // unlocked 18 to 34.
  const int x = g_SystemControl.m_bSystemLock ? 0 : 18;
  g_ImgContainer.m_Bmp_lock->DrawPart(target, kLockRect, CRect(x, 0, x + 17, 16));
}

void CNorrinMonitorView::DrawClock(CDC* pDC, const SYSTEMTIME& t) {
  if (m_bLoggedOut) return;
  CClientDC windowDc(this);
  CDC* target = pDC ? pDC : &windowDc;
  // Splits each value into decimal digits, for example minute 7 into 0 and 7. The remainder by 10
  // keeps each figure within 0 to 9, as it is used as a picture index below.
  const int figures[14] = {t.wYear / 1000 % 10, t.wYear / 100 % 10, t.wYear / 10 % 10, t.wYear % 10,
                           t.wMonth / 10 % 10,  t.wMonth % 10,      t.wDay / 10 % 10,  t.wDay % 10,
                           t.wHour / 10 % 10,   t.wHour % 10,       t.wMinute / 10 % 10, t.wMinute % 10,
                           t.wSecond / 10 % 10, t.wSecond % 10};
  for (int i = 0; i < 14; ++i) {
    // The first eight figures, the date, are white; the six of the time are yellow.
    COnlyBmp* figure = i < 8 ? g_ImgContainer.m_Bmp_top_num_white[figures[i]] : g_ImgContainer.m_Bmp_top_num_yellow[figures[i]];
    kskin::DrawPicture(target, figure, kClockFigurePos[i].x, kClockFigurePos[i].y);
  }
}

void CNorrinMonitorView::DrawLinkLamp(int cell) {
  if (m_bLoggedOut || !g_ImgContainer.m_Bmp_com_icon) return;
  CClientDC dc(this);
  // Cells are 15 columns wide and lie side by side: cell 1 is copied from columns 15 to 29.
  g_ImgContainer.m_Bmp_com_icon->DrawPart(&dc, kLinkLampRect, CRect(15 * cell, 0, 15 * cell + 15, 15));
}

// ---- timers -----------------------------------------------------------------------------------

void CNorrinMonitorView::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_SHOW_LOGIN:
      // A window timer repeats until it is killed; this makes it fire once.
      KillTimer(TIMER_SHOW_LOGIN);
      ShowLogInDialog();
      return;
    case TIMER_CLOCK: {
      SYSTEMTIME now;
      ::GetLocalTime(&now);
      if (now.wSecond != m_LastTime.wSecond) {
        DrawClock(nullptr, now);  // nothing while logged out
        // Kept up to date while logged out as well, so that the first paint of a session shows the
        // current time.
        m_LastTime = now;
      }
      return;
    }
    case TIMER_SHOW_OPERATION:
      // EndSession kills this timer too, so a session that ends within the 100 ms does not bring
      // up the operation screen.
      KillTimer(TIMER_SHOW_OPERATION);
      // Only marks the window for painting; the paint comes after this handler, when m_bLoggedOut
      // is already cleared.
      Invalidate();
      m_bLoggedOut = 0;
      RefreshPanelsFromMirror();
      if (m_bManagerCreated) m_ManagerWnd.ShowWindow(SW_SHOW);
      ResetMonitorPopups();
      // The lock may have been set before this screen was shown, so its state is applied here and
      // not only in OnSystemLock.
      if (g_SystemControl.m_bSystemLock) EnableStripFaders(FALSE);
      if (g_SystemConfig.m_nRole > 1) DisableEqFaders();
      if (g_SystemControl.m_bSystemLock) kclient::ShowLockedText();
      return;
    default:
      CView::OnTimer(nIDEvent);
  }
}

// ---- mouse and keys ---------------------------------------------------------------------------

BOOL CNorrinMonitorView::AskQuestion(const CString& line1, const CString& line2, int lines) {
  CDlg_StopOnAir question;
  question.m_strLine[0] = line1;
  question.m_strLine[1] = line2;
  question.m_nLines = lines;
  return question.DoModal() == IDOK;
}

// The order of the tests matters: both buttons and the log-out spot lie inside the title bar
// strip, so they must be tried before the strip is taken as a place to drag the window.
void CNorrinMonitorView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pBtnClose && m_pBtnClose->m_rect.PtInRect(point)) {
    m_nPressed = 0;
    kclient::DrawButtonNow(this, m_pBtnClose, true);
    SetCapture();  // the release anywhere still belongs to the button
  } else if (m_pBtnMinimize && m_pBtnMinimize->m_rect.PtInRect(point)) {
    m_nPressed = 1;
    kclient::DrawButtonNow(this, m_pBtnMinimize, true);
    SetCapture();
  } else if (kLogoutSpot.PtInRect(point)) {
    if (AskQuestion(GetLanguageText(28), CString(), 1)) m_Network.SendLogout();
  } else if (point.y >= 0 && point.y < kTitleBarHeight) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // The frame has no caption of its own. Passing the click on as one on a caption lets Windows
    // move the window; that message carries screen coordinates, hence the conversion.
    if (CWnd* frame = MainFrame()) frame->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  } else if (m_pLoginDlg && ::IsWindow(m_pLoginDlg->m_hWnd) && !m_pLoginDlg->IsWindowVisible()) {
    ShowLogInDialog();
  }
  CView::OnLButtonDown(nFlags, point);
}

// Acts on the button that was pressed, wherever the mouse is released: the position is not
// compared with the button again.
void CNorrinMonitorView::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressed;
  if (pressed == 0 || pressed == 1) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    kclient::DrawButtonNow(this, pressed == 0 ? m_pBtnClose : m_pBtnMinimize, false);
    // Cleared before the action, because the close question runs a modal loop and a further
    // release handled meanwhile must not start the action again.
    m_nPressed = -1;
    TitleButtonAction(pressed);
  }
  CView::OnLButtonUp(nFlags, point);
}

void CNorrinMonitorView::TitleButtonAction(int button) {
  CWnd* frame = MainFrame();
  if (button == 1) {
    if (frame) frame->ShowWindow(SW_MINIMIZE);
    return;
  }
  const bool english = g_SystemConfig.m_nLanguage == 1;
  // The close question takes two lines in language 1 and one in the others. The close is posted
  // and not sent, so that the frame and this view are still there when the mouse handler returns.
  if (AskQuestion(GetLanguageText(19), english ? GetLanguageText(20) : CString(), english ? 2 : 1) && frame)
    frame->PostMessage(WM_CLOSE, 0, 0);
}

void CNorrinMonitorView::ShowLogInDialog() {
  if (!m_pLoginDlg || !::IsWindow(m_pLoginDlg->m_hWnd)) return;
  m_pLoginDlg->ShowWindow(SW_SHOW);
  m_pLoginDlg->BringWindowToTop();
}

BOOL CNorrinMonitorView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
    // Records Ctrl as held or released for code that reads the global flag; the key itself still
    // goes on to the base class.
    if (pMsg->wParam == VK_CONTROL) g_SystemConfig.m_bCtrlKey = pMsg->message == WM_KEYDOWN ? 1 : 0;
    if (pMsg->wParam == VK_ESCAPE) return FALSE;  // Escape does nothing here
  }
  return CView::PreTranslateMessage(pMsg);
}

// ---- messages ---------------------------------------------------------------------------------

LRESULT CNorrinMonitorView::OnCloseProgram(WPARAM, LPARAM) {
  // Sent, so the operation screen has finished its own closing before the frame's close is even
  // queued.
  if (m_bManagerCreated && ::IsWindow(m_ManagerWnd.m_hWnd)) m_ManagerWnd.SendMessage(WM_CLOSE, 0, 0);
  if (CWnd* frame = MainFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

// The state is stored even when the lamp cannot be drawn, as while logged out. Every nonzero value
// counts as lit.
LRESULT CNorrinMonitorView::OnLinkActivity(WPARAM wParam, LPARAM) {
  g_SystemControl.m_nLinkLamp = wParam != 0 ? 1 : 0;
  DrawLinkLamp(wParam != 0 ? 1 : 0);
  return 0;
}

// The message carries no state: whoever posts it must have stored m_bSystemLock first. If the lock
// changes again before the message is handled, the newest state is shown.
LRESULT CNorrinMonitorView::OnSystemLock(WPARAM, LPARAM) {
  const bool locked = g_SystemControl.m_bSystemLock != 0;
  DrawLockIcon(nullptr);
  EnableStripFaders(locked ? FALSE : TRUE);
  kclient::ShowMessage(GetLanguageText(locked ? 31 : 32, kLockTextChars), 11);
  return 0;
}

LRESULT CNorrinMonitorView::OnSourceBits(WPARAM wParam, LPARAM) {
  // Keeps the low 16 bits, and must be stored before the sources are shown.
  g_SystemConfig.m_wSourceBits = static_cast<WORD>(wParam);
  ShowConsoleSources();
  return 0;
}

LRESULT CNorrinMonitorView::OnGridSelect(WPARAM wParam, LPARAM lParam) {
  // Groups run from 0 to 31; the index comes from a message, so it is checked before it reaches
  // the grid.
  if (lParam < 0 || lParam > 31) return 0;  // no such group
  SelectGridGroup(static_cast<int>(lParam), wParam != 0 ? TRUE : FALSE);
  return 0;
}

LRESULT CNorrinMonitorView::OnOutputState(WPARAM, LPARAM) {
  RefreshOutputLamps();
  return 0;
}

LRESULT CNorrinMonitorView::OnPanelValues(WPARAM, LPARAM) {
  CopySCChannelCounts();
  return 0;
}

// ---- closing ----------------------------------------------------------------------------------

void CNorrinMonitorView::OnDestroy() {
  // The pointer is cleared after the delete because the mouse and session handlers test it before
  // they use the dialog.
  if (m_pLoginDlg) {
    if (::IsWindow(m_pLoginDlg->m_hWnd)) m_pLoginDlg->DestroyWindow();
    delete m_pLoginDlg;
    m_pLoginDlg = nullptr;
  }
  // The window layer destroys this view before its children: the grid's drawing thread, which
  // draws skin pictures, ends before the skin store is unloaded.
  m_ManagerWnd.m_wndGroup.StopDrawThread();
  CView::OnDestroy();
  // Last, when the dialog is gone and the drawing thread has been stopped. The logo is not part of
  // this store and is deleted in the destructor.
  g_ImgContainer.UnloadAll();
}
