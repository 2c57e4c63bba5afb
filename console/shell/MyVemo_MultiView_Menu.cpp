// The main view's top bar and menu: its drawing (titles, tabs, clock, lock icon, link lamp), the
// mouse on the main-menu buttons and the hot spots, switching screens, and the console lock with
// its log-in.
#include <iterator>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/Dlg_Error.h"
#include "console/shell/Dlg_Version.h"
#include "console/operation/ConnectDlg.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/LoginDlg.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/MyVemo_MultiView.h"
#include "platform/sys/clock.h"
#include "platform/ui/paintdc.h"

namespace {

const wchar_t* const kSystem = L" System : ";
constexpr int kSystemCfg = 0;
constexpr int kViewWidth = 1280, kViewHeight = 768;
constexpr int kTopBarHeight = 37;
constexpr int kTabWidth = 131, kTabHeight = 39;
const CRect kTopBar(0, 0, kViewWidth, kTopBarHeight);
const CRect kVersionSpot(192, 6, 250, 24);
const CRect kDeadSpot(9, 10, 54, 22);
const CRect kLockSpot(691, 9, 741, 28);
const CRect kOnAirSpot(865, 9, 908, 28);
const CRect kLockIcon(691, 10, 708, 27);
const CRect kLinkLamp(765, 11, 779, 25);
const CRect kLockRepaint(1057, 50, 1227, 75);
const CRect kVersionBox(70, 7, 470, 30);
// This box and the version box overlap from x 280 to 470. Each box is copied with its own
// background, so the one drawn last wins there: the system name has to follow the version text.
const CRect kSystemNameBox(280, 7, 680, 30);
constexpr int kLockCell = 17, kLockCellHeight = 16, kUnlockedCellX = 18;
constexpr int kLampCell = 15;

// A tab's index is its screen's number plus one: the operation tab 2 shows screen 1, the scheduler
// tab 3 screen 2, the help tab 8 screen 7. OnMenuButton and DrawMenuTabs convert with this offset.
enum Button { kClose = 0, kMinimise = 1, kOperationTab = 2, kSchedulerTab = 3, kEnvironmentTab = 7, kHelpTab = 8 };

const wchar_t* const kProgramName = L"Keldra";
const wchar_t* const kVersion = L"Ver. 1.1.5.0 ";
const wchar_t* const kBuildDate = L"Jul 21 2022";
const wchar_t* const kBuildTime = L"13:42:44";

// Steps that belong to the screens' own windows (the settings page shown and its save question,
// the emergency router's scenario switch, the level controls of the operation screen following
// the lock); until a screen offers one, the view's step does nothing.
template <class Screen>
void ShowCurrentPage(Screen& screen) {
  // The requires test is settled at compile time for the type passed in. It works only inside a
  // template, where the branch not taken is dropped without having to compile.
  if constexpr (requires { screen.ShowCurrentPage(); }) screen.ShowCurrentPage();
}
template <class Screen>
void GiveScenarioUse(Screen& screen) {
  if constexpr (requires { screen.m_bScenarioUse; }) screen.m_bScenarioUse = g_SystemConfig.m_bScenarioUse;
}
template <class Screen>
void SaveChangedPage(Screen& screen) {
  if constexpr (requires { screen.SaveChangedPage(screen.m_nCurPage); })
    screen.SaveChangedPage(screen.m_nCurPage);
}
// The 16 input faders, the 8 output faders and the 7 output EQ faders of the operation screen
// follow the lock.
void ApplyLockState(CManager_Control_Wnd& page) {
  if (page.m_pInput) page.m_pInput->ApplyLockState();
  if (page.m_pOutput) page.m_pOutput->ApplyLockState();
  if (page.m_pEQ) page.m_pEQ->ApplyLockState();
}

// The picture of a main-menu button: 0 normal, 1 pressed, 2 third look.
COnlyBmp* ButtonPicture(const CBmpButton* button, int look) {
  // A missing button gives a null picture, the same as a button without that picture, so callers
  // test only the result before they draw.
  if (!button) return nullptr;
  switch (look) {
    case 1: return button->m_pBmpPressed;
    case 2: return button->m_pBmpThird;
    default: return button->m_pBmpNormal;
  }
}

// Draws a text of the top bar: its background part, then the text on one line.
void DrawTitleBox(CDC* target, const CRect& box, CFont& font, COLORREF colour, const CString& text) {
  CDC mem;
  mem.CreateCompatibleDC(target);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(target, box.Width(), box.Height());
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  // The bar's picture is shifted left and up by the box's corner, so the part that belongs under
  // the box lands at (0,0). For the version box it is drawn at (-70,-7).
  if (COnlyBmp* info = g_ImgContainer.m_Bmp_Top_top_info_bk) info->Draw(&mem, -box.left, -box.top);
  CFont* oldFont = font.GetSafeHandle() ? mem.SelectObject(&font) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(colour);
  CRect r(0, 0, box.Width(), box.Height());
  mem.DrawText(text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  target->BitBlt(box.left, box.top, box.Width(), box.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, as locals go in reverse order, and GDI cannot
  // delete a bitmap that is still selected. The old objects therefore go back first.
  if (oldFont) mem.SelectObject(oldFont);
  mem.SelectObject(oldBmp);
}

// Milliseconds are left out on purpose of the comparison, so a timer that fires several times a
// second redraws the clock only when a shown figure can have changed.
bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

// Client positions of the figures in the order YYYYMMDDhhmmss. DrawClock fills its figures array
// in the same order, so the two must be changed together.
const CPoint CMyVemo_MultiView::kClockFigurePos[kClockFigures] = {
    {949, 6},  {961, 6},  {971, 6},  {982, 6},  {999, 6},  {1010, 6}, {1027, 6},
    {1038, 6}, {1059, 6}, {1070, 6}, {1087, 6}, {1099, 6}, {1116, 6}, {1126, 6}};

// The loop ends at the smaller of the configured zone count and MAX_ZONE. The flags are set before
// the message, because SendMessage returns only after the window has handled it and the handler
// must find the new rights.
void ApplyUserRights() {
  // A log-in at the console is always the administrator's: every zone is the operator's.
  for (int z = 0; z < g_SystemConfig.m_nZoneCount && z < MAX_ZONE; ++z) g_SystemConfig.m_Zones[z].bEnabled = 1;
  ::SendMessage(g_SystemConfig.g_hWndManager, WM_USER_RIGHTS_CHANGED, 0, 0);
}

CWnd* CMyVemo_MultiView::MainFrame() const { return GetTopLevelParent(); }

// ---- drawing ----------------------------------------------------------------------------------

void CMyVemo_MultiView::OnDraw(CDC* pDC) {
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  // The picture is kept between paints; what a paint draws nothing on shows black, as on a new one.
  const bool fresh = !m_bmpPaint.GetSafeHandle();
  // One bitmap of the full view size is created by the first paint and kept in the member; later
  // paints only clear it.
  if (fresh) m_bmpPaint.CreateCompatibleBitmap(pDC, kViewWidth, kViewHeight);
  CBitmap* old = mem.SelectObject(&m_bmpPaint);
  if (!fresh) {
    // FillSolidRect changes the DC's background colour as a side effect, so the colour is saved
    // and put back around it.
    const COLORREF bk = mem.GetBkColor();
    mem.FillSolidRect(0, 0, kViewWidth, kViewHeight, RGB(0, 0, 0));
    mem.SetBkColor(bk);
  }
  mem.SetBkMode(TRANSPARENT);
  CFont* oldFont = m_fontLarge.GetSafeHandle() ? mem.SelectObject(&m_fontLarge) : nullptr;
  mem.SetTextColor(RGB(250, 250, 0));
  const bool pending = g_GrolbalControl.m_bStartupPending != 0;
  if (pending) {
    if (m_pBackground) m_pBackground->Draw(&mem, 0, 0);
  } else {
    if (COnlyBmp* info = g_ImgContainer.m_Bmp_Top_top_info_bk) info->Draw(&mem, 0, 0);
    if (COnlyBmp* menu = g_ImgContainer.m_Bmp_Top_top_menu_bk) menu->Draw(&mem, 0, kTopBarHeight);
    DrawTitleTexts(&mem);
    // The state picks the one screen drawn into the picture. A value outside 1 to 7 leaves just
    // the bar, the menu background and the titles.
    switch (m_nMenuState) {
      case 1: m_ManagerWnd.DrawScreen(&mem); break;
      case 2: m_SchedulerWnd.DrawScreen(&mem); break;
      case 3: m_PresetWnd.DrawScreen(&mem); break;
      case 4: m_EMRouterWnd.DrawScreen(&mem); break;
      case 5: m_SettingWnd.DrawScreen(&mem); break;
      case 6: m_EnvironmontWnd.DrawScreen(&mem); break;
      case 7: m_HelperWnd.Draw(&mem); break;
      default: break;
    }
  }
  pDC->BitBlt(0, 0, kViewWidth, kViewHeight, &mem, 0, 0, SRCCOPY);
  if (oldFont) mem.SelectObject(oldFont);
  // A bitmap can be selected into only one DC at a time. Without this the next paint could not
  // select the kept picture again.
  mem.SelectObject(old);
  if (pending) return;
  // These four open their own client DC and draw straight on the window, so they must follow the
  // BitBlt, which would cover them. During start-up the return above leaves them out.
  DrawMenuTabs();
  DrawClock(m_stClock);
  DrawLockIcon();
  DrawLinkLamp(g_GrolbalControl.m_nLinkLampState);
}

// OnDraw passes its memory DC so that the titles become part of the picture. With a null DC they
// are drawn on the window at once, without a paint.
void CMyVemo_MultiView::DrawTitleTexts(CDC* pDC) {
  if (g_GrolbalControl.m_bStartupPending) return;
  if (pDC) {
    DrawVersionText(pDC);
    DrawSystemName(pDC);
    return;
  }
  CClientDC dc(this);
  DrawVersionText(&dc);
  DrawSystemName(&dc);
}

void CMyVemo_MultiView::DrawVersionText(CDC* pDC) {
  if (g_GrolbalControl.m_bStartupPending || !pDC) return;
  CString text = kProgramName;
  text.AppendFormat(L"        %s", kVersion);
  DrawTitleBox(pDC, kVersionBox, m_fontSmall, RGB(255, 255, 255), text);
}

void CMyVemo_MultiView::DrawSystemName(CDC* pDC) {
  if (g_GrolbalControl.m_bStartupPending || !pDC) return;
  const CString name = g_INIManager.GetString(kSystemCfg, L"ETC", L"Name", L"Talvor Vemo System");
  DrawTitleBox(pDC, kSystemNameBox, m_fontSmall, RGB(255, 255, 0), name);
}

void CMyVemo_MultiView::DrawMenuTabs() {
  if (g_GrolbalControl.m_bStartupPending || !m_hWnd) return;
  CClientDC dc(this);
  // A tab shows at most its 131 x 39 pixels: a larger picture never covers its neighbours.
  auto drawTab = [&](const CBmpButton* b, int look) {
    COnlyBmp* picture = ButtonPicture(b, look);
    if (!picture) return;
    // IntersectClipRect can only narrow the clip area. Without saving and restoring the DC, the
    // second tab would be limited to the first one's rectangle and stay invisible.
    const int saved = dc.SaveDC();
    const CPoint at = b->m_rcButton.TopLeft();
    dc.IntersectClipRect(at.x, at.y, at.x + kTabWidth, at.y + kTabHeight);
    picture->Draw(&dc, at.x, at.y);
    dc.RestoreDC(saved);
  };
  // Screen 2 gives button 3, the scheduler tab. State 0 gives 1, the minimise button, which the
  // range test below rejects.
  const int visible = m_nMenuState + 1;
  if (visible >= kOperationTab && visible <= kHelpTab && m_pMenuButtons[visible]) drawTab(m_pMenuButtons[visible], 1);
  // A paused weekly schedule shows on the scheduler tab while another screen is visible.
  if (m_nMenuState != 2 && g_SystemConfig.m_bSchedulePause && m_pMenuButtons[kSchedulerTab])
    drawTab(m_pMenuButtons[kSchedulerTab], 2);
}

// Puts a tab back to its unselected look when its screen is left. A paused schedule gives the
// scheduler tab its third picture instead of the normal one.
void CMyVemo_MultiView::DrawMenuTab(int nIndex) {
  if (g_GrolbalControl.m_bStartupPending || !m_hWnd) return;
  if (nIndex < 0 || nIndex >= kMenuButtons || !m_pMenuButtons[nIndex]) return;
  const CBmpButton* b = m_pMenuButtons[nIndex];
  const int look = (nIndex == kSchedulerTab && g_SystemConfig.m_bSchedulePause) ? 2 : 0;
  CClientDC dc(this);
  if (COnlyBmp* picture = ButtonPicture(b, look)) picture->Draw(&dc, b->m_rcButton.left, b->m_rcButton.top);
}

void CMyVemo_MultiView::DrawClock(const SYSTEMTIME& st) {
  if (g_GrolbalControl.m_bStartupPending || !m_hWnd) return;
  const int year = st.wYear;
  // Each number is split into decimal digits with leading zeros: the year 2022 gives 2, 0, 2, 2
  // and July gives 0, 7. Each digit then indexes a picture set directly, so it must stay within 0
  // to 9.
  const int figures[kClockFigures] = {year / 1000 % 10,  year / 100 % 10,   year / 10 % 10,    year % 10,
                                      st.wMonth / 10,    st.wMonth % 10,    st.wDay / 10,      st.wDay % 10,
                                      st.wHour / 10,     st.wHour % 10,     st.wMinute / 10,   st.wMinute % 10,
                                      st.wSecond / 10,   st.wSecond % 10};
  CClientDC dc(this);
  for (int i = 0; i < kClockFigures; ++i) {
    // The date in white figures, the time in yellow ones.
    COnlyBmp* const* set = i < 8 ? g_ImgContainer.m_Bmp_Top_top_num_white : g_ImgContainer.m_Bmp_Top_top_num_yellow;
    if (COnlyBmp* figure = set[figures[i]]) figure->Draw(&dc, kClockFigurePos[i].x, kClockFigurePos[i].y);
  }
}

void CMyVemo_MultiView::DrawLockIcon() {
  if (g_GrolbalControl.m_bStartupPending || !m_hWnd) return;
  COnlyBmp* lock = g_ImgContainer.m_Bmp_Top_lock;
  if (!lock) return;
  // The lock picture holds two cells side by side: the locked one starts at x 0, the unlocked one
  // at x 18, one column after the first cell's 17 pixels.
  const int x = g_GrolbalControl.m_bLocked ? 0 : kUnlockedCellX;
  CClientDC dc(this);
  lock->DrawPart(&dc, kLockIcon, CRect(x, 0, x + kLockCell, kLockCellHeight));
}

// The state is the index of a 15-pixel cell in the lamp picture: state 2 copies x 30 to 45. It is
// remembered even when the picture is missing, and OnDraw passes it back in to restore the lamp
// after a paint.
void CMyVemo_MultiView::DrawLinkLamp(int nState) {
  if (g_GrolbalControl.m_bStartupPending || !m_hWnd) return;
  if (COnlyBmp* lamp = g_ImgContainer.m_Bmp_Top_com_icon) {
    CClientDC dc(this);
    lamp->DrawPart(&dc, kLinkLamp, CRect(kLampCell * nState, 0, kLampCell * (nState + 1), kLampCell));
  }
  g_GrolbalControl.m_nLinkLampState = nState;
}

void CMyVemo_MultiView::OnClockTimer() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  if (!SameSecond(now, m_stClock)) {
    DrawClock(now);
    // OnDraw shows the clock from this member, so it has to be updated with each change or a
    // repaint would bring back an older time.
    m_stClock = now;
  }
  // The error popup is hidden from here once the link is up. The handle is tested first because
  // the dialog object can exist without a window.
  if (g_SystemConfig.m_bLinkUp && m_pErrorDlg && ::IsWindow(m_pErrorDlg->m_hWnd) && m_pErrorDlg->IsWindowVisible())
    m_pErrorDlg->ShowWindow(SW_HIDE);
}

// ---- keys and mouse ---------------------------------------------------------------------------

BOOL CMyVemo_MultiView::PreTranslateMessage(MSG* pMsg) {
  // The Ctrl state is noted here, before the message goes to the control with the focus, and the
  // message is not swallowed. Escape skips the base class's handling and is dispatched like an
  // ordinary key.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_CONTROL) g_GrolbalControl.m_bCtrlKeyDown = 1;
  if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_CONTROL) g_GrolbalControl.m_bCtrlKeyDown = 0;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return FALSE;
  return CScrollView::PreTranslateMessage(pMsg);
}

// The press only remembers a button and shows it pressed; OnLButtonUp carries it out. The hot
// spots of the top bar act at once, on the press. Nothing reacts while start-up is pending.
void CMyVemo_MultiView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (g_GrolbalControl.m_bStartupPending) return;
  if (kTopBar.PtInRect(point)) {
    for (int b : {kClose, kMinimise}) {
      if (m_pMenuButtons[b] && m_pMenuButtons[b]->m_rcButton.PtInRect(point)) {
        m_nPressedMenuButton = b;
        CClientDC dc(this);
        if (COnlyBmp* pressed = ButtonPicture(m_pMenuButtons[b], 1))
          pressed->Draw(&dc, m_pMenuButtons[b]->m_rcButton.left, m_pMenuButtons[b]->m_rcButton.top);
        CScrollView::OnLButtonDown(nFlags, point);
        return;
      }
    }
    // The spots are tested before the drag branch, so a click on one of them does not also start
    // moving the frame.
    if (kVersionSpot.PtInRect(point)) {
      ShowVersionWindow();
    } else if (kDeadSpot.PtInRect(point)) {
      return;
    } else if (kLockSpot.PtInRect(point)) {
      LockAndLogin();
    } else if (kOnAirSpot.PtInRect(point)) {
      CConnectDlg onAir(this);
      onAir.m_hWndOwner = m_hWnd;
      onAir.DoModal();
    } else if (CWnd* frame = MainFrame()) {
      // The rest of the info bar moves the main frame.
      CPoint screen = point;
      // WM_NCLBUTTONDOWN carries screen coordinates, hence the conversion. With HTCAPTION Windows
      // treats the press as one on a title bar; posting it lets this handler finish before the
      // move loop starts.
      ClientToScreen(&screen);
      frame->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CScrollView::OnLButtonDown(nFlags, point);
    return;
  }
  for (int b = kOperationTab; b <= kHelpTab; ++b) {
    if (!m_pMenuButtons[b] || !m_pMenuButtons[b]->m_rcButton.PtInRect(point)) continue;
    // While locked, tabs 3 to 7 are refused at the press. The operation and help tabs pass this
    // test, but OnMenuButton still refuses them on release.
    if (b >= kSchedulerTab && b <= kEnvironmentTab && g_GrolbalControl.m_bLocked) {
      ShowLockedBox();
      m_nPressedMenuButton = -1;
      break;
    }
    m_nPressedMenuButton = b;
    if (b == m_nCurrentTab) {  // the visible screen's tab does nothing
      m_nPressedMenuButton = -1;
      break;
    }
    // With the capture the button-up message reaches this view even when the mouse is let go
    // outside it; OnLButtonUp releases it.
    SetCapture();
    CClientDC dc(this);
    if (COnlyBmp* pressed = ButtonPicture(m_pMenuButtons[b], 1))
      pressed->Draw(&dc, m_pMenuButtons[b]->m_rcButton.left, m_pMenuButtons[b]->m_rcButton.top);
    break;
  }
  CScrollView::OnLButtonDown(nFlags, point);
}

void CMyVemo_MultiView::OnLButtonUp(UINT nFlags, CPoint point) {
  // The release point is not tested: the pressed button acts wherever the mouse is let go.
  const int pressed = m_nPressedMenuButton;
  if (pressed == kClose || pressed == kMinimise) {
    CClientDC dc(this);
    if (COnlyBmp* normal = ButtonPicture(m_pMenuButtons[pressed], 0))
      normal->Draw(&dc, m_pMenuButtons[pressed]->m_rcButton.left, m_pMenuButtons[pressed]->m_rcButton.top);
    OnMenuButton();
  } else if (pressed >= kOperationTab && pressed <= kHelpTab) {
    ::ReleaseCapture();
    // The old tab is redrawn and its page's save question asked while m_nCurrentTab still names
    // the screen being left. OnMenuButton then overwrites it, so the order matters.
    DrawMenuTab(m_nCurrentTab);
    ConfirmLeaveScreen();
    OnMenuButton();
  }
  // Cleared only now because OnMenuButton reads the member. Clearing it also keeps a later release
  // without a press from repeating the action.
  m_nPressedMenuButton = -1;
  // The close button may have ended the window by this point, so the base class is called only
  // while the window exists.
  if (::IsWindow(m_hWnd)) CScrollView::OnLButtonUp(nFlags, point);
}

void CMyVemo_MultiView::OnMenuButton() {
  const int button = m_nPressedMenuButton;
  // While the console is locked, closing is the one button that still works; even minimising is
  // refused.
  if (button != kClose && g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  if (button == kClose) {
    ShutDown();
  } else if (button == kMinimise) {
    if (CWnd* frame = MainFrame()) frame->ShowWindow(SW_MINIMIZE);
  } else if (button >= kOperationTab && button <= kHelpTab) {
    // The tab becomes the current one only when its screen is shown.
    m_nCurrentTab = button;
    m_nMenuState = button - 1;
    ShowScreen();
  }
}

// FALSE means that save questions are switched off and nothing was asked. TRUE says only that they
// are on; it does not carry the operator's answer, and OnLButtonUp ignores the result.
BOOL CMyVemo_MultiView::ConfirmLeaveScreen() {
  if (!g_SystemConfig.m_bMessageSet) return FALSE;
  if (m_nCurrentTab == 6) {
    SaveChangedPage(m_SettingWnd);
  } else if (m_nCurrentTab == kEnvironmentTab) {
    m_EnvironmontWnd.ConfirmPageSave(m_EnvironmontWnd.m_nPage);
  }
  return TRUE;
}


// ---- screens ----------------------------------------------------------------------------------

void CMyVemo_MultiView::ShowScreen() {
  // The new screen is prepared first, then the others are hidden, then it is shown, so it appears
  // with its contents ready. States count from 1 and Screen() from 0. A state out of range changes
  // nothing.
  if (m_nMenuState < 1 || m_nMenuState > kScreenCount) return;
  switch (m_nMenuState) {
    case 1:
      // The faders of the input page the control page shows come with the screen.
      if (CInput_Control* strips = m_ManagerWnd.m_wndControl.m_pInput.get()) strips->ShowPage(strips->m_nInputPage);
      break;
    case 2: ShowScheduler(); break;
    case 3: m_PresetWnd.ShowExtraControls(); break;
    case 4: GiveScenarioUse(m_EMRouterWnd); break;
    case 5: ShowCurrentPage(m_SettingWnd); break;
    case 6: m_EnvironmontWnd.OnShowScreen(); break;
    default: break;
  }
  for (int i = 0; i < kScreenCount; ++i)
    if (i != m_nMenuState - 1) Screen(i)->ShowWindow(SW_HIDE);
  Screen(m_nMenuState - 1)->ShowWindow(SW_SHOW);
  if (m_nMenuState == 7) m_HelperWnd.OpenManual();
}

void CMyVemo_MultiView::ShowScheduler() {
  m_SchedulerWnd.m_ListWnd.m_bShown = 1;
  m_SchedulerWnd.m_SetupWnd.m_bShown = 1;
  // The list is created on the first visit only; later visits reuse it.
  if (!m_SchedulerWnd.m_ListWnd.m_pList) m_SchedulerWnd.m_ListWnd.CreateList();
  m_SchedulerWnd.m_SetupWnd.ShowEditor();
  m_SchedulerWnd.m_bShown = 1;
  CClientDC dc(this);
  // Draws the screen straight on the window instead of waiting for the next paint.
  m_SchedulerWnd.DrawScreen(&dc);
}

// ---- lock and log-in --------------------------------------------------------------------------

void CMyVemo_MultiView::LockAndLogin() {
  CLoginDlg login;
  // The same dialog serves both directions: OK while locked unlocks, OK while unlocked locks. A
  // cancelled dialog keeps the lock as it is, yet the steps after this block still run, so the
  // icon is redrawn and the clients are sent the unchanged state.
  if (login.DoModal() == IDOK) {
    const CString id = g_GrolbalControl.m_CurrentUser.id;
    if (g_GrolbalControl.m_bLocked) {
      g_GrolbalControl.m_bLocked = 0;
      g_EventLog.LogEvent(kSystem, L"ID : %s log-in", id);
    } else {
      g_GrolbalControl.m_bLocked = 1;
      g_EventLog.LogEvent(kSystem, L"ID : %s log-out", id);
    }
    ApplyUserRights();
  }
  InvalidateRect(&kLockRepaint, FALSE);
  DrawLockIcon();
  ApplyLockState(m_ManagerWnd.m_wndControl);
  if (g_GrolbalControl.m_bLocked && m_nMenuState != 1) {
    // Locking always returns to the operation screen.
    DrawMenuTab(m_nCurrentTab);
    m_nMenuState = 1;
    ShowScreen();
    m_nCurrentTab = kOperationTab;
  }
  g_Network.SendSystemLockToClients(g_GrolbalControl.m_bLocked ? TRUE : FALSE);
}

void CMyVemo_MultiView::ShowVersionWindow() {
  for (int u = 0; u < CNetwork_Wnd::kLumoUnits; ++u) {
    if (!g_SystemConfig.m_bLumoUsed[u]) continue;
    // The requests go out one unit at a time with a pause of 100 ms after each. The pauses block
    // this thread: three units in use delay the window by about 0.3 s.
    g_Network.SendLumoStatusRequest(u);
    ::Sleep(100);
  }
  if (!m_pVersionDlg) return;
  // Labels of unused units count from 1: index 0 without a unit reads "1. None Lumo".
  for (int k = 0; k < CDlg_Version::kLumoUnits; ++k) {
    if (g_SystemConfig.m_bLumoUsed[k])
      m_pVersionDlg->m_strLumoLabel[k] = g_Network.GetLumoName(k);
    else
      m_pVersionDlg->m_strLumoLabel[k].Format(L"%d. None Lumo", k + 1);
  }
  m_pVersionDlg->m_strControllerText = g_Network.GetControllerText();
  m_pVersionDlg->m_strBuildDate.Format(L"[Build date] %s %s ", kBuildDate, kBuildTime);
  // Each answering unit is listed once per opening: the lists and the once-per-unit flags start
  // empty before the monitor turns to the version register.
  m_pVersionDlg->ClearUnitLists();
  for (auto& shown : g_Network.m_bVersionShown) shown = 0;
  g_GrolbalControl.m_bVersionListing = 1;
  if (::IsWindow(m_pVersionDlg->m_hWnd)) m_pVersionDlg->ShowWindow(SW_SHOW);
}
