// The environment screen: pages made at start-up (the system settings in g_SystemConfig, the log
// viewer registered), the tab switch with the unsaved-changes question on the release, declining
// and asking again, no question without "MESSAGE_SET", a tab pressed and released elsewhere, the
// ID page's save before a switch, and the screen's drawing.
#include "console/shell/EnvironmontScreen.h"
#include "console/shell/tests/environment_fixture.h"
#include "console/shell/tests/skin_test_pictures.h"

namespace envtest {
namespace {

class Screen : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    WriteIni("System_Cfg", "[ETC]\nMESSAGE_SET=1\nDEFAULT PASSWORD=Kestu\n[SERIAL_PORT]\nPort=3\n");
    WriteIni("Login_Cfg",
             "[User Count]\nTotal=2\n[User 1]\nid=Admin\npwd=Kestu\nrole=0\n[User 2]\nid=bob\npwd=x\nrole=1\n");
  }
  void Open() {
    ASSERT_TRUE(screen_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &host_,
                               CEnvironmontWnd::kControlId));
    screen_.m_pNetwork = net_.get();
    screen_.CreatePages();
    ui_->Pump();
    screen_.OnShowScreen();
    ui_->Pump();
  }
  void ClickTab(int tab) { Click(screen_, 100, 55 + 50 * tab); }
  int ShownPage() {
    CWnd* pages[] = {&screen_.m_PortWnd, &screen_.m_IdPwdWnd, &screen_.m_LogWnd, &screen_.m_EtcWnd};
    int shown = -1;
    for (int i = 0; i < 4; ++i)
      if (pages[i]->IsWindowVisible()) shown = shown < 0 ? i : 99;
    return shown;
  }

  CEnvironmontWnd screen_;
};

TEST_F(Screen, CreatingThePagesSetsUpTheConsole) {
  g_SystemConfig.m_bMessageSet = 0;
  Open();
  EXPECT_EQ(g_SystemConfig.m_bMessageSet, 1) << "from section ETC";
  EXPECT_EQ(g_EventLog.m_hWndViewer, screen_.m_LogWnd.GetSafeHwnd());
  EXPECT_EQ(screen_.m_nPage, 0);
  EXPECT_EQ(ShownPage(), 0);
  for (int tab : {1, 2, 3, 0}) {
    ClickTab(tab);
    EXPECT_EQ(ShownPage(), tab);
  }
  EXPECT_TRUE(Boxes().empty()) << "nothing changed, nothing asked";
}

TEST_F(Screen, LeavingAChangedPageAsksOnTheReleaseAndSavesOnOk) {
  Open();
  screen_.m_PortWnd.m_cbComPort.SetCurSel(6);
  ui_->QueueAnswer(IDOK);
  ClickTab(2);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T145", L"T40"}));
  EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"7");
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{OpenSerialPort(7)});
  EXPECT_EQ(ShownPage(), 2);
}

TEST_F(Screen, DecliningKeepsAskingUntilThePageIsShownAgain) {
  Open();
  screen_.m_PortWnd.m_cbComPort.SetCurSel(6);
  ui_->QueueAnswer(IDCANCEL);
  ClickTab(3);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"});
  EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"3");
  EXPECT_EQ(ShownPage(), 3);

  ui_->QueueAnswer(IDCANCEL);
  Click(screen_, 100, 500);  // a release on the empty strip asks again about the page left
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"});

  ClickTab(0);  // the page left now is the settings page: nothing to ask; the port page comes back
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(screen_.m_PortWnd.m_cbComPort.GetCurSel(), 2);
  EXPECT_FALSE(screen_.m_PortWnd.IsModified());
  EXPECT_TRUE(server_.Drain(50).empty());
}

TEST_F(Screen, WithoutTheSaveQuestionChangesAreDropped) {
  WriteIni("System_Cfg", "[ETC]\nMESSAGE_SET=0\nName=Hall\n[SERIAL_PORT]\nPort=3\n");
  Open();
  ClickTab(3);
  screen_.m_EtcWnd.m_pNameEdit->SetWindowText(L"Other");
  ClickTab(3);  // a release on the current tab reloads the page
  CString name;
  screen_.m_EtcWnd.m_pNameEdit->GetWindowText(name);
  EXPECT_EQ(name, L"Hall");
  screen_.m_EtcWnd.m_pNameEdit->SetWindowText(L"Other");
  ClickTab(0);
  ClickTab(3);
  screen_.m_EtcWnd.m_pNameEdit->GetWindowText(name);
  EXPECT_EQ(name, L"Hall");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Screen, ATabPressedAndReleasedElsewhere) {
  Open();
  ui_->Press(ktest::UiDriver::ToScreen(screen_.GetSafeHwnd(), CPoint(100, 205)));  // tab 3
  ui_->Release(ktest::UiDriver::ToScreen(screen_.GetSafeHwnd(), CPoint(100, 600)));
  EXPECT_EQ(ShownPage(), 3);

  // Released over a page: the new tab is marked, the old page stays until a release on the strip.
  ui_->Press(ktest::UiDriver::ToScreen(screen_.GetSafeHwnd(), CPoint(100, 105)));  // tab 1
  ui_->Release(ktest::UiDriver::ToScreen(screen_.GetSafeHwnd(), CPoint(700, 600)));
  EXPECT_EQ(screen_.m_nPage, 1);
  EXPECT_EQ(ShownPage(), 3);
  Click(screen_, 100, 600);
  EXPECT_EQ(ShownPage(), 1);
}

TEST_F(Screen, TheIdPageSavesItsListUnchangedBeforeASwitch) {
  Open();
  ClickTab(1);
  Click(screen_.m_IdPwdWnd.m_List, 100, 15 + 27);  // bob
  screen_.m_IdPwdWnd.m_pEditPassword->SetWindowText(L"typed");
  const CString stored = Ini("Login_Cfg", L"User 2", L"pwd");
  ui_->QueueAnswer(IDOK);
  ClickTab(0);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T145", L"T38"}));
  EXPECT_EQ(Ini("Login_Cfg", L"User 2", L"pwd"), stored) << "what was typed is not applied";
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{UserListReload()});
  EXPECT_TRUE(WasLogged(L"ID Environmont save !"));
}

TEST_F(Screen, DrawsItsTabsAndThePageBackground) {
  skintest::Pictures pictures(dir_.path());
  auto& s = g_ImgContainer;
  pictures.Set(s.m_Bmp_Environmont_background_environmont_menu_bk, 1280, 681, RGB(10, 10, 10));
  pictures.Set(s.m_Bmp_Environmont_left_tap_0[0], 168, 47, RGB(200, 0, 0));
  pictures.Set(s.m_Bmp_Environmont_left_tap_0[1], 168, 47, RGB(0, 200, 0));
  pictures.Set(s.m_Bmp_Environmont_left_tap_2[0], 168, 47, RGB(200, 0, 200));
  pictures.Set(s.m_Bmp_Environmont_left_tap_2[1], 168, 47, RGB(0, 0, 200));
  pictures.Set(s.m_Bmp_Environmont_background_environmont_logging_sub, 1090, 681, RGB(90, 90, 90));
  Open();
  ClickTab(2);
  screen_.m_bDraw = 1;
  {
    CClientDC dc(&host_);
    screen_.DrawScreen(&dc);
  }
  auto surface = kui::GetWindowSurface(host_.GetSafeHwnd());
  EXPECT_EQ(surface->GetColor(20, 87 + 40), RGB(200, 0, 0)) << "tab 0 not current";
  EXPECT_EQ(surface->GetColor(20, 87 + 140), RGB(0, 0, 200)) << "tab 2 current";
  EXPECT_EQ(surface->GetColor(5, 87 + 5), RGB(10, 10, 10));
}

}  // namespace
}  // namespace envtest
