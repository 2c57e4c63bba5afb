// The main view after its start-up, driven like an operator on the manual clock: the locked
// console (the locked message on every main-menu button but close), the lock and log-in spot
// with right and wrong passwords, the user's rights, the seven screens switched by their tabs,
// the clock redrawn as the seconds pass, and the top bar's other spots.
#include "console/operation/ConnectDlg.h"
#include "console/shell/Dlg_Version.h"
#include "console/shell/tests/main_view_fixture.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/gdi/surface.h"
#include "platform/ui/paintdc.h"

namespace {

using namespace viewtest;

const CRect kLockSpot(691, 9, 741, 28);
const CPoint kVersionSpot(220, 15), kDeadSpot(30, 16), kOnAirSpot(886, 18), kInfoBar(600, 20);
const std::vector<CString> kLocked = {L"T3\nT4"};

class ConsoleMenu : public MainViewTest {
 protected:
  void PressAndRelease(CPoint press, CPoint release, std::vector<CString>* atPress = nullptr) {
    ui_->Press(At(press));
    if (atPress) *atPress = TakeBoxes();
    ui_->Release(At(release));
  }
  // The screen windows by state 1..7, and which of them are visible.
  std::vector<int> VisibleScreens() {
    std::vector<int> visible;
    for (int i = 0; i < CMyVemo_MultiView::kScreenCount; ++i)
      if (view_->Screen(i)->IsWindowVisible()) visible.push_back(i + 1);
    return visible;
  }
  void LogIn() {
    logins_.push_back({kAdminPassword});
    ui_->Click(At(kLockSpot));
  }
};

TEST_F(ConsoleMenu, WhileLockedEveryButtonButCloseShowsTheLockedMessage) {
  StartedView();
  ASSERT_EQ(g_GrolbalControl.m_bLocked, 1);  // the console starts locked
  EXPECT_EQ(VisibleScreens(), std::vector<int>{1});
  struct Case {
    int button;
    std::vector<CString> atPress, atRelease;
  } cases[] = {
      {1, {}, kLocked},  // minimise: on its release
      {2, {}, {}},       // the visible screen's tab: nothing
      {3, kLocked, {}},  {4, kLocked, {}}, {5, kLocked, {}}, {6, kLocked, {}}, {7, kLocked, {}},
      {8, {}, kLocked},  // help: drawn pressed, the message on its release
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<CString> atPress;
    const CPoint on = ButtonRect(c.button).CenterPoint();
    PressAndRelease(on, on, &atPress);
    EXPECT_EQ(atPress, c.atPress);
    EXPECT_EQ(TakeBoxes(), c.atRelease);
    EXPECT_EQ(view_->m_nPressedMenuButton, -1);
    EXPECT_EQ(view_->m_nMenuState, 1);
    EXPECT_EQ(view_->m_nCurrentTab, 2);
    EXPECT_EQ(VisibleScreens(), std::vector<int>{1});
  }

  // The close button works while locked: it asks for the password (cancelled here).
  ClickButton(0);
  EXPECT_EQ(loginPrompts_, 1);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(::IsWindow(viewHwnd_));
  EXPECT_FALSE(frame_.Got(WM_CLOSE));
}

TEST_F(ConsoleMenu, ALogInUnlocksAppliesTheRightsAndTheTabsSwitchTheScreens) {
  StartedView();
  g_SystemConfig.m_nZoneCount = 3;
  for (auto& zone : g_SystemConfig.m_Zones) zone.bEnabled = 0;

  // The faders of the control page follow the lock; the first input page comes with the screen.
  const CManager_Control_Wnd& page = view_->m_ManagerWnd.m_wndControl;
  auto faders = [&page] {
    return std::vector<BOOL>{page.m_pInput->m_Fader[0].IsWindowEnabled(), page.m_pOutput->m_Fader[7].IsWindowEnabled(),
                             page.m_pEQ->m_Fader[6].IsWindowEnabled()};
  };
  EXPECT_TRUE(page.m_pInput->m_Fader[7].IsWindowVisible());
  EXPECT_FALSE(page.m_pInput->m_Fader[8].IsWindowVisible());
  EXPECT_EQ(faders(), (std::vector<BOOL>{FALSE, FALSE, FALSE}));
  LogIn();
  EXPECT_EQ(g_GrolbalControl.m_bLocked, 0);
  EXPECT_EQ(faders(), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
  EXPECT_TRUE(WasLogged(L"ID : Admin log-in"));
  EXPECT_EQ(g_GrolbalControl.m_CurrentUser.role, ROLE_ADMIN);
  for (int z = 0; z < 4; ++z) EXPECT_EQ(g_SystemConfig.m_Zones[z].bEnabled, z < 3 ? 1 : 0) << z;
  EXPECT_TRUE(manager_.Got(WM_USER_RIGHTS_CHANGED));

  // Each tab, released away from it, shows its screen and hides the others; the help screen
  // offers the manual (missing here: its message).
  for (int tab : {3, 4, 5, 6, 7, 8, 2}) {
    SCOPED_TRACE(tab);
    PressAndRelease(ButtonRect(tab).CenterPoint(), CPoint(640, 500));
    EXPECT_EQ(view_->m_nMenuState, tab - 1);
    EXPECT_EQ(view_->m_nCurrentTab, tab);
    EXPECT_EQ(VisibleScreens(), std::vector<int>{tab - 1});
    EXPECT_EQ(TakeBoxes(), tab == 8 ? std::vector<CString>{L"T105"} : std::vector<CString>{});
  }
  // The visible screen's tab does nothing.
  PressAndRelease(ButtonRect(2).CenterPoint(), ButtonRect(2).CenterPoint());
  EXPECT_EQ(view_->m_nMenuState, 1);
  EXPECT_EQ(view_->m_nPressedMenuButton, -1);

  // The next log-in locks again and returns to the operation screen.
  PressAndRelease(ButtonRect(6).CenterPoint(), ButtonRect(6).CenterPoint());
  ASSERT_EQ(view_->m_nMenuState, 5);
  LogIn();
  EXPECT_EQ(g_GrolbalControl.m_bLocked, 1);
  EXPECT_EQ(faders(), (std::vector<BOOL>{FALSE, FALSE, FALSE}));
  EXPECT_TRUE(WasLogged(L"ID : Admin log-out"));
  EXPECT_EQ(view_->m_nMenuState, 1);
  EXPECT_EQ(view_->m_nCurrentTab, 2);
  EXPECT_EQ(VisibleScreens(), std::vector<int>{1});

  // Unlocked again, the minimise button asks the main frame to minimise (the window layer has no
  // minimised state to look at): no locked message.
  LogIn();
  ClickButton(1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ConsoleMenu, AWrongPasswordOrACancelledLogInLeavesTheLockAsItIs) {
  StartedView();
  logins_.push_back({"sunrise-42"});  // wrong case, then the prompt is cancelled
  ui_->Click(At(kLockSpot));
  EXPECT_EQ(TakeBoxes(), std::vector<CString>{L"T33"});
  EXPECT_EQ(g_GrolbalControl.m_bLocked, 1);

  LogIn();
  ASSERT_EQ(g_GrolbalControl.m_bLocked, 0);
  PressAndRelease(ButtonRect(4).CenterPoint(), ButtonRect(4).CenterPoint());
  logins_.push_back({});  // cancelled while unlocked
  ui_->Click(At(kLockSpot));
  EXPECT_EQ(g_GrolbalControl.m_bLocked, 0);
  EXPECT_EQ(view_->m_nMenuState, 3);
  for (const CString& line : Logged()) EXPECT_NE(line, CString(L"ID : Admin log-out"));
}

TEST_F(ConsoleMenu, TheClockIsRedrawnOnlyWhenTheSecondChanges) {
  StartedView();
  // Figures in a colour of their own each: white figures for the date, yellow for the time.
  skintest::Pictures pictures(dir_ / "figures");
  auto white = [](int d) { return RGB(10 + 20 * d, 200, 0); };
  auto yellow = [](int d) { return RGB(0, 10 + 20 * d, 200); };
  for (int d = 0; d < 10; ++d) {
    pictures.Set(g_ImgContainer.m_Bmp_Top_top_num_white[d], 8, 12, white(d));
    pictures.Set(g_ImgContainer.m_Bmp_Top_top_num_yellow[d], 8, 12, yellow(d));
  }
  auto shown = [&]() {
    auto surface = kui::GetWindowSurface(frame_.m_hWnd);
    std::string text;
    for (int i = 0; i < CMyVemo_MultiView::kClockFigures; ++i) {
      const CPoint p = CMyVemo_MultiView::kClockFigurePos[i] + CPoint(2, 2);
      const COLORREF c = surface->GetColor(p.x, p.y);
      char figure = '?';
      for (int d = 0; d < 10; ++d)
        if (c == (i < 8 ? white(d) : yellow(d))) figure = static_cast<char>('0' + d);
      text += figure;
    }
    return text;
  };
  // The clock's ticks from a known moment on.
  view_->KillTimer(CMyVemo_MultiView::TIMER_CLOCK);
  clock_.SetLocalTime(SYSTEMTIME{2025, 11, 0, 30, 23, 59, 58, 0});
  view_->SetTimer(CMyVemo_MultiView::TIMER_CLOCK, 500);

  ui_->Advance(500);
  EXPECT_EQ(shown(), "20251130235958");
  ui_->Advance(500);
  EXPECT_EQ(shown(), "20251130235959");
  {
    CClientDC dc(view_);
    dc.FillSolidRect(CRect(1126, 6, 1134, 18), RGB(0, 0, 0));
  }
  ui_->Advance(500);  // 23:59:59.5, the same second: not drawn
  EXPECT_EQ(shown(), "2025113023595?");
  ui_->Advance(500);  // the next day
  EXPECT_EQ(shown(), "20251201000000");
}

TEST_F(ConsoleMenu, TheTopBarSpots) {
  StartedView();
  g_SystemConfig.m_bLumoUsed[2] = 1;
  {
    CSingleLock lock(&view_->g_Network.m_csLock, TRUE);
    view_->g_Network.m_strLumoName[2] = L"3. East Wing";
    view_->g_Network.m_strControllerText = L"ZORN 2.4";
  }
  server_->Drain(50);

  // The version window: the used unit is asked for its state and shown by its label.
  ui_->Click(At(kVersionSpot));
  EXPECT_EQ(Commands(server_->Drain()), std::vector<int>{0x73});
  CDlg_Version* version = view_->m_pVersionDlg;
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->IsWindowVisible());
  EXPECT_EQ(version->m_strLumoLabel[0], CString(L"1. None Lumo"));
  EXPECT_EQ(version->m_strLumoLabel[2], CString(L"3. East Wing"));
  EXPECT_EQ(version->m_strLumoLabel[9], CString(L"10. None Lumo"));
  EXPECT_EQ(version->m_strControllerText, CString(L"ZORN 2.4"));
  EXPECT_EQ(version->m_strBuildDate, CString(L"[Build date] Jul 21 2022 13:42:44 "));
  EXPECT_EQ(g_GrolbalControl.m_bVersionListing, 1);

  // The spot left of the title does nothing.
  ui_->Click(At(kDeadSpot));
  EXPECT_TRUE(ui_->Shown().empty());
  EXPECT_FALSE(frame_.Got(WM_NCLBUTTONDOWN));

  // The on-air list, modal, telling the view.
  HWND notify = nullptr;
  onOther_ = [&](const kui::ModalInfo& info) {
    if (auto* list = dynamic_cast<CConnectDlg*>(info.dialog)) notify = list->m_hWndOwner;
  };
  ui_->Click(At(kOnAirSpot));
  EXPECT_EQ(notify, viewHwnd_);

  // The rest of the info bar moves the main frame.
  ui_->Click(At(kInfoBar));
  EXPECT_TRUE(frame_.Got(WM_NCLBUTTONDOWN));
}

// A picture of side-by-side cells, each in its colour, in the skin store's slot for the test.
class CellPicture {
 public:
  CellPicture(COnlyBmp*& slot, const std::filesystem::path& file, int cellWidth, int height,
              const std::vector<COLORREF>& colours)
      : slot_(slot), previous_(slot) {
    ktest::WriteFile(file, skintest::CellsBmp(cellWidth, height, colours));
    slot_ = new COnlyBmp();
    slot_->LoadFile(CString(kbase::Utf8ToWide(file.string())));
  }
  ~CellPicture() {
    delete slot_;
    slot_ = previous_;
  }

 private:
  COnlyBmp*& slot_;
  COnlyBmp* previous_;
};

TEST_F(ConsoleMenu, TheLockIconFollowsTheLockAndTheLinkLampItsState) {
  StartedView();
  const COLORREF locked = RGB(200, 0, 0), unlocked = RGB(0, 200, 0), gap = RGB(1, 1, 1);
  // "lock.bmp": the locked cell at x 0, the unlocked one at x 18 (one column between them).
  CellPicture lock(g_ImgContainer.m_Bmp_Top_lock, dir_ / "lock.bmp", 1, 16,
                   [&] {
                     std::vector<COLORREF> columns(35, gap);
                     for (int x = 0; x < 17; ++x) columns[static_cast<std::size_t>(x)] = locked;
                     for (int x = 18; x < 35; ++x) columns[static_cast<std::size_t>(x)] = unlocked;
                     return columns;
                   }());
  const std::vector<COLORREF> lamps = {RGB(90, 90, 90), RGB(0, 0, 250), RGB(250, 250, 0)};
  CellPicture lamp(g_ImgContainer.m_Bmp_Top_com_icon, dir_ / "com_icon.bmp", 15, 15, lamps);
  auto pixel = [&](int x, int y) { return kui::GetWindowSurface(frame_.m_hWnd)->GetColor(x, y); };

  view_->DrawLockIcon();
  EXPECT_EQ(pixel(699, 18), locked);
  LogIn();
  EXPECT_EQ(pixel(699, 18), unlocked);
  for (int state : {2, 1, 0}) {
    view_->DrawLinkLamp(state);
    EXPECT_EQ(pixel(771, 17), lamps[static_cast<std::size_t>(state)]);
    EXPECT_EQ(g_GrolbalControl.m_nLinkLampState, state);
  }
}

TEST_F(ConsoleMenu, ATabPictureShowsAtMostItsTabsSize) {
  StartedView();
  // A pressed picture larger than its 131 x 39 tab: the rest stays off the neighbouring tab and
  // the screen below.
  const COLORREF pressed = RGB(210, 30, 120);
  CellPicture big(view_->m_pMenuButtons[2]->m_pBmpPressed, dir_ / "menu_tap_01_1.bmp", 200, 60, {pressed});
  auto pixel = [&](int x, int y) { return kui::GetWindowSurface(frame_.m_hWnd)->GetColor(x, y); };
  const CRect tab = ButtonRect(2);
  ASSERT_EQ(view_->m_nMenuState, 1);
  view_->DrawMenuTabs();
  EXPECT_EQ(pixel(tab.left, tab.top), pressed);
  EXPECT_EQ(pixel(tab.left + 130, tab.top + 38), pressed);
  EXPECT_NE(pixel(tab.left + 131, tab.top + 10), pressed);
  EXPECT_NE(pixel(tab.left + 10, tab.top + 39), pressed);
  EXPECT_NE(pixel(tab.left + 150, tab.top + 10), pressed);
}

TEST_F(ConsoleMenu, TheCtrlKeyIsNotedForTheScreens) {
  StartedView();
  view_->SetFocus();
  ui_->KeyDown(VK_CONTROL);
  EXPECT_EQ(g_GrolbalControl.m_bCtrlKeyDown, 1);
  ui_->KeyUp(VK_CONTROL);
  EXPECT_EQ(g_GrolbalControl.m_bCtrlKeyDown, 0);
}

}  // namespace
