// The unit monitor popups and their panels, driven by the console's status frames as the link's
// parser takes them: readings, LEDs and backgrounds, the power switch of a PD unit from the
// client, line states and faults of the SC and AFD units, the veil of a unit under test, channel
// selection, pages, and the once-a-second report to the system panel.
#include <atomic>
#include <thread>

#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

constexpr BYTE kUnitSwitch = 0x2E;
// Each look of a panel tells itself by its colour.
inline COLORREF Look(int family, int n) { return RGB(40 + 30 * family, 20 + 40 * n, 90); }
enum Family { kBgPd, kBgPb, kLed, kPower, kScState, kTable, kBgChecker, kBgAfd, kScText };

class Monitors : public OperationScreen {
 protected:
  void SetUp() override {
    OperationScreen::SetUp();
    const fs::path skin = dir_ / "Monitor_img";
    auto put = [&](const std::wstring& pattern, int first, int last, int w, int h, int family) {
      for (int n = first; n <= last; ++n) {
        wchar_t name[64];
        std::swprintf(name, 64, pattern.c_str(), n);
        ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(w, h, kgdi::ToPixel(Look(family, n))), (skin / name).string()));
      }
    };
    put(L"bg_pd_%d.bmp", 0, 2, 226, 120, kBgPd);
    put(L"bg_pb_%d.bmp", 1, 2, 226, 120, kBgPb);
    put(L"led_%d.bmp", 0, 1, 19, 19, kLed);
    put(L"btn_pd_power_%d.bmp", 0, 2, 59, 25, kPower);
    put(L"sc_state_%d.bmp", 0, 4, 95, 20, kScState);
    put(L"table_%d.bmp", 0, 2, 112, 24, kTable);
    put(L"bg_checker_%d.bmp", 0, 1, 1170, 130, kBgChecker);
    put(L"bg_afd_%d.bmp", 0, 1, 1170, 104, kBgAfd);
    put(L"sc_text_%d.bmp", 0, 1, 170, 28, kScText);
    g_ImgContainer.UnloadAll();
    g_ImgContainer.LoadAll();
  }

  // The screen after a download with these unit counts: the popups reset as the main view does.
  void OpenWith(int pd, int pb, int sc, int afd) {
    CSystemConfig& c = g_SystemConfig;
    c.m_nPDCount = pd;
    c.m_nPBCount = pb;
    c.m_nSCCount = sc;
    c.m_nAFDCount = afd;
    Mirror(4);
    Open();
    for (int k = 0; k < 4; ++k) etc().Monitor(k)->ResetUnits();
    ui_->Pump();
  }
  CDlg_Mon_PD& pd() { return *etc().m_pMonPD; }
  CDlg_Mon_PB& pb() { return *etc().m_pMonPB; }
  CDlg_Mon_SC& sc() { return *etc().m_pMonSC; }
  CDlg_Mon_AFD& afd() { return *etc().m_pMonAFD; }
  // A click on the system panel's lamp of a unit kind.
  void ClickLamp(int kind) { Click(etc(), CManager_ETC_Wnd::kUnitRect[kind].CenterPoint()); }

  // The console's status frames ([12] the unit, then its record).
  void PdStatus(int unit, WORD v1, WORD v2, BYTE d1, BYTE d2, BYTE on1, BYTE on2) {
    Console(ConsoleFrame(0x2A, {0, 9, static_cast<BYTE>(unit), static_cast<BYTE>(v1), static_cast<BYTE>(v1 >> 8),
                                static_cast<BYTE>(v2), static_cast<BYTE>(v2 >> 8), d1, d2, on1, on2}));
  }
  void PbStatus(int unit, WORD v1, WORD v2, BYTE d1, BYTE d2, BYTE present) {
    Console(ConsoleFrame(0x2B, {0, 8, static_cast<BYTE>(unit), static_cast<BYTE>(v1), static_cast<BYTE>(v1 >> 8),
                                static_cast<BYTE>(v2), static_cast<BYTE>(v2 >> 8), d1, d2, present}));
  }
  // codes[c]: the 2-bit code of channel c.
  void ScStatus(int unit, DWORD mask, const std::vector<int>& codes, BYTE test, BYTE confirm) {
    Bytes d = {0, 13, static_cast<BYTE>(unit), static_cast<BYTE>(mask), static_cast<BYTE>(mask >> 8),
               static_cast<BYTE>(mask >> 16), static_cast<BYTE>(mask >> 24), 0, 0, 0, 0, 0, 0, test, confirm};
    for (std::size_t c = 0; c < codes.size(); ++c) d[7 + c / 4] = static_cast<BYTE>(d[7 + c / 4] | codes[c] << (2 * (c % 4)));
    Console(ConsoleFrame(0x2C, d));
  }
  void AfdStatus(int unit, const std::vector<BYTE>& states, BYTE test) {
    Bytes d = {0, 12, static_cast<BYTE>(unit)};
    d.insert(d.end(), states.begin(), states.end());
    d.resize(12, 0);
    d.push_back(0);
    d.push_back(test);
    Console(ConsoleFrame(0x2D, d));
  }
  void UnitSwitch(BYTE kind, BYTE unit, BYTE a, BYTE b) { Console(ConsoleFrame(kUnitSwitch, {0, 4, kind, unit, a, b})); }

  // The system panel's report window gets the popups' state messages once a second.
  void Second() {
    ui_->Advance(1000);
    ui_->Pump();
  }
};

TEST_F(Monitors, PdAndPbUnitsShowTheConsolesFrames) {
  OpenWith(3, 2, 0, 0);
  std::copy_n(u"Hall feed", 9, reinterpret_cast<char16_t*>(g_SystemConfig.m_PDTable[0]));
  pd().ResetUnits();
  EXPECT_EQ(pd().m_Panels[0].m_strName, CString(L"Hall feed"));
  EXPECT_EQ(pd().m_Panels[1].m_strName, CString());
  ClickLamp(0);
  ASSERT_TRUE(pd().IsWindowVisible());
  // Before any status every unit in use counts as in trouble, and is framed in red.
  EXPECT_EQ(Pixel(pd().m_Panels[0], 2, 60), RGB(240, 0, 0));
  Second();
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[0], 1);
  // 230.1 V and 15.3 A, switched on by the console's flag [20].
  PdStatus(0, 2301, 153, 1, 1, 0, 1);
  const CWndForPDPB& u0 = pd().m_Panels[0];
  EXPECT_EQ(u0.m_strValue1, CString(L"230"));
  EXPECT_EQ(u0.m_strValue2, CString(L"15.3"));
  EXPECT_EQ(u0.m_nPower, 2);
  EXPECT_EQ(u0.m_nLed, 1);
  EXPECT_EQ(Pixel(u0, 2, 60), Look(kBgPd, 1));
  EXPECT_EQ(Pixel(u0, 12, 11), Look(kLed, 1));
  EXPECT_EQ(Pixel(u0, 161, 9), Look(kPower, 2));
  // The summary reached the system panel: not all held, some on.
  EXPECT_EQ(etc().m_bPower, 1);
  EXPECT_EQ(g_SystemControl.m_bPDAlert, 0);
  // Both flags: held.
  PdStatus(1, 2200, 0, 1, 0, 1, 1);
  EXPECT_EQ(pd().m_Panels[1].m_nPower, 1);
  EXPECT_EQ(pd().m_Panels[1].m_strValue2, CString(L"- - -"));
  // A record that is not valid: the unit does not report.
  PdStatus(2, 0xFFFF, 10, 0, 0, 0, 0);
  EXPECT_EQ(pd().m_Panels[2].m_nLed, 0);
  EXPECT_EQ(Pixel(pd().m_Panels[2], 100, 110), Look(kBgPd, 2));
  PdStatus(2, 100, 10, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(pd().m_Panels[2], 100, 110), Look(kBgPd, 1));
  Second();
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[0], 0);
  // A status of a unit beyond the count still shows; a comm error there is ignored.
  PdStatus(7, 0xFFFF, 0, 0, 0, 0, 0);
  EXPECT_EQ(pd().m_Panels[7].m_pBackground, g_ImgContainer.m_Bmp_bg_pd[0]);

  // PB: readings only with [19]; no power button.
  PbStatus(0, 1234, 5678, 1, 2, 1);
  EXPECT_EQ(pb().m_Panels[0].m_strValue1, CString(L"123.4"));
  EXPECT_EQ(pb().m_Panels[0].m_strValue2, CString(L"56.78"));
  EXPECT_EQ(pb().m_Panels[0].m_nPower, 4);
  PbStatus(1, 1234, 5678, 1, 2, 0);
  EXPECT_EQ(pb().m_Panels[1].m_strValue1, CString(L"- - -"));
  EXPECT_EQ(pb().m_Panels[1].m_pBackground, g_ImgContainer.m_Bmp_bg_pb[0]);
  PbStatus(1, 0xFFFF, 0, 0, 0, 0);
  EXPECT_EQ(pb().m_Panels[1].m_pBackground, g_ImgContainer.m_Bmp_bg_pb[1]);
}

TEST_F(Monitors, APdUnitSwitchedFromTheClientIsAskedOfTheConsole) {
  OpenWith(3, 1, 0, 0);
  PdStatus(0, 100, 10, 0, 0, 0, 0);  // off
  PdStatus(1, 100, 10, 0, 0, 1, 0);  // held
  ClickLamp(0);
  net_.m_nRequestCount = 0;
  CWndForPDPB& u0 = pd().m_Panels[0];
  const CPoint button(170, 15);
  // The press shows the state the button switches to; the release asks the console.
  ui_->Press(ktest::UiDriver::ToScreen(u0.m_hWnd, button));
  ui_->Pump();
  EXPECT_EQ(Pixel(u0, 161, 9), Look(kPower, 2));
  ui_->Release(ktest::UiDriver::ToScreen(u0.m_hWnd, button));
  ui_->Pump();
  EXPECT_EQ(server_.Next(), Request(kUnitSwitch, 0, {0, 0, 1, 1, 0}, 4));
  EXPECT_EQ(u0.m_nPower, 2);
  // The console's switch confirms it; the system panel's power lamp follows.
  UnitSwitch(0, 0, 1, 1);
  EXPECT_EQ(u0.m_nPower, 2);
  EXPECT_EQ(etc().m_bPower, 1);
  Click(u0, button);
  EXPECT_EQ(server_.Next(), Request(kUnitSwitch, 1, {0, 0, 1, 0, 0}, 4));
  UnitSwitch(0, 0, 1, 0);
  EXPECT_EQ(u0.m_nPower, 0);
  EXPECT_EQ(etc().m_bPower, 0);
  // A held unit, a unit without status, a press outside the button released on it, and a PB
  // unit switch nothing.
  Click(pd().m_Panels[1], button);
  EXPECT_EQ(Pixel(pd().m_Panels[1], 161, 9), Look(kPower, 1));
  Click(pd().m_Panels[2], button);
  ui_->Press(ktest::UiDriver::ToScreen(u0.m_hWnd, CPoint(50, 100)));
  ui_->Release(ktest::UiDriver::ToScreen(u0.m_hWnd, button));
  ui_->Pump();
  PbStatus(0, 100, 10, 0, 0, 1);
  pd().ShowWindow(SW_HIDE);
  ClickLamp(1);
  Click(pb().m_Panels[0], button);
  EXPECT_TRUE(server_.Silent(100));
  UnitSwitch(1, 0, 1, 1);
  EXPECT_EQ(pb().m_Panels[0].m_nPower, 4);
  EXPECT_EQ(u0.m_nPower, 0);
  // The system panel's power button switches every reporting unit that is not held, and the
  // console is asked by the panel alone.
  pb().ShowWindow(SW_HIDE);
  Click(etc(), CPoint(20, 60));
  EXPECT_EQ(server_.Next(), Request(0x73, 2, {1, 0, 0, 0, 0, 0, 0, 0}, 1));
  EXPECT_EQ(u0.m_nPower, 2);
  EXPECT_EQ(pd().m_Panels[1].m_nPower, 1);
  EXPECT_EQ(pd().m_Panels[2].m_nPower, 0);
  EXPECT_TRUE(server_.Silent(100));
}

TEST_F(Monitors, WithNoPdUnitsAStatusReportsAllHeld) {
  OpenWith(0, 0, 0, 0);
  PdStatus(0, 100, 10, 0, 0, 0, 1);
  EXPECT_EQ(g_SystemControl.m_bPDAlert, 1);
  // A kind without units posts no state, and its lamp keeps its alert.
  g_SystemControl.m_nUnitAlert[0] = 1;
  Second();
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[0], 1);
  ClickLamp(0);
  EXPECT_FALSE(pd().IsWindowVisible());
}

TEST_F(Monitors, ScLineStatesFaultsAndTheVeilOfAUnitUnderTest) {
  g_SystemConfig.m_nSCChannelCount[0] = 8;
  g_SystemConfig.m_nSCChannelCount[1] = 24;
  OpenWith(0, 0, 2, 0);
  ClickLamp(2);
  ASSERT_TRUE(sc().IsWindowVisible());
  CWndForSC& u0 = sc().m_Panels[0];
  EXPECT_EQ(u0.m_nChannelCount, 8);
  // Channel 5's mask bit is clear: state 0 whatever its code; channel 1 is short.
  ScStatus(0, 0x0000000F, {0, 1, 2, 3, 0, 3}, 0, 0);
  EXPECT_EQ((std::vector<int>(u0.m_State, u0.m_State + 6)), (std::vector<int>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(Pixel(u0, 10 + 96 + 5, 53 + 5), Look(kScState, 2));
  EXPECT_EQ(Pixel(u0, 10 + 96 * 9 + 5, 53 + 5), Look(kBgChecker, 1));  // beyond the 8 channels
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[2], 1);
  g_SystemControl.m_nUnitAlert[2] = 0;
  ScStatus(1, 0x00FFFFFF, {}, 0, 0);
  Second();
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[2], 1);  // unit 0 still has a short line
  ScStatus(0, 0x000000FF, {}, 0, 0);
  Second();
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[2], 0);

  // Channel selection: one channel across the popup; the selected one again sends nothing; none
  // beyond the channel count.
  Click(u0, CPoint(10 + 96 * 2 + 40, 40));
  EXPECT_EQ(sc().m_nSelUnit, 0);
  EXPECT_EQ(sc().m_nSelChannel, 2);
  sc().m_nSelChannel = -5;
  Click(u0, CPoint(10 + 96 * 2 + 40, 40));
  EXPECT_EQ(sc().m_nSelChannel, -5);
  Click(u0, CPoint(10 + 96 * 9 + 40, 40));
  EXPECT_EQ(u0.m_nSelChannel, 2);
  CWndForSC& u1 = sc().m_Panels[1];
  Click(u1, CPoint(10 + 96 * 3 + 40, 85));  // channel 15, second row
  EXPECT_EQ(sc().m_nSelUnit, 1);
  EXPECT_EQ(sc().m_nSelChannel, 15);
  EXPECT_EQ(u0.m_nSelChannel, -1);

  // The test button: the client never starts a line test.
  Click(u1, CPoint(1100, 15));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Line tests start at the console."}));
  // The console's test on unit 1 veils it; its next status clears the veil.
  UnitSwitch(2, 1, 2, 1);
  EXPECT_EQ(u1.m_bTest, 1);
  Click(u1, CPoint(1100, 15));
  Click(u1, CPoint(10 + 40, 40));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(u1.m_nSelChannel, 15);
  ScStatus(1, 0x00FFFFFF, {}, 0, 0);
  EXPECT_EQ(u1.m_bTest, 0);
  // Test and confirmation together: the confirmation's text over a veil of alpha 170.
  ScStatus(0, 0x000000FF, {}, 1, 1);
  EXPECT_EQ(Pixel(u0, 510, 70), Look(kScText, 1));
  const COLORREF under = Look(kBgChecker, 1), veiled = Pixel(u0, 700, 125);
  auto blend = [](int dst) { return (128 * 170 + dst * (255 - 170)) / 255; };
  EXPECT_NEAR(GetRValue(veiled), blend(GetRValue(under)), 2);
  EXPECT_NEAR(GetGValue(veiled), blend(GetGValue(under)), 2);
  EXPECT_NEAR(GetBValue(veiled), blend(GetBValue(under)), 2);
  ScStatus(0, 0x000000FF, {}, 1, 0);
  EXPECT_EQ(Pixel(u0, 510, 70), Look(kScText, 0));
}

TEST_F(Monitors, AfdFaultsNamesAndPages) {
  OpenWith(0, 0, 0, 7);
  // A long name keeps its first nine characters.
  std::copy_n(u"Amplifier west", 14, reinterpret_cast<char16_t*>(g_SystemConfig.m_AFDBlocks[6] + 40 * 2));
  afd().ResetUnits();
  EXPECT_EQ(CString(afd().m_Panels[6].m_pszChannel[2]), CString(L"Amplifier"));
  ClickLamp(3);
  ASSERT_TRUE(afd().IsWindowVisible());
  // State 2 has its own look and is no fault; state 1 is.
  AfdStatus(0, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(Pixel(afd().m_Panels[0], 130 + 113 + 5, 63 + 5), Look(kTable, 2));
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[3], 0);
  AfdStatus(1, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0);
  EXPECT_EQ(g_SystemControl.m_nUnitAlert[3], 1);
  // Page B (units 5..9) to the front; a reset brings page A back.
  Click(afd(), afd().m_rcTab[1].CenterPoint());
  EXPECT_EQ(afd().m_nPage, 1);
  EXPECT_EQ(afd().m_Panels[6].m_bShown, 1);
  EXPECT_EQ(afd().m_Panels[1].m_bShown, 0);
  EXPECT_EQ(Pixel(afd(), 40, 85 + 110 + 5), Look(kBgAfd, 1));  // unit 6 in use
  EXPECT_EQ(Pixel(afd(), 40, 85 + 110 * 2 + 5), Look(kBgAfd, 0));  // unit 7 not
  afd().ResetUnits();
  EXPECT_EQ(afd().m_nPage, 0);
  EXPECT_EQ(afd().m_Panels[1].m_bShown, 1);
  EXPECT_EQ(afd().m_Panels[6].m_bShown, 0);
  // The test button of a reporting unit: a message, no test.
  AfdStatus(0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);
  Click(afd().m_Panels[0], CPoint(1100, 15));
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"Line tests start at the console."}));
  UnitSwitch(3, 0, 1, 1);
  EXPECT_EQ(afd().m_Panels[0].m_bTest, 1);
  // Enter and Escape leave the popup open; its close button hides it.
  ui_->Key(VK_RETURN);
  ui_->Key(VK_ESCAPE);
  EXPECT_TRUE(afd().IsWindowVisible());
  Click(afd(), CPoint(1150, 660));
  EXPECT_FALSE(afd().IsWindowVisible());
}

// The link's receiver stores PD statuses while the popup reads them on the interface thread, and
// two unit switches handed over back to back each reach their own unit.
TEST_F(Monitors, TheReceiverStoresStatusesWhileThePopupReadsThemAndSwitchesKeepTheirUnits) {
  OpenWith(3, 0, 0, 0);
  auto status = [](WORD v1) {
    return ConsoleFrame(0x2A, {0, 9, 0, static_cast<BYTE>(v1), static_cast<BYTE>(v1 >> 8), 153, 0, 1, 1, 0, 1});
  };
  const Bytes frames[2] = {status(2301), status(1105)};
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    for (int i = 0; i < 3000; ++i) net_.ParseRemoteFrame(frames[i % 2].data(), static_cast<int>(frames[i % 2].size()));
    done = true;
  });
  // Meanwhile the popup takes unit 0's status, as each status message makes it do.
  while (!done) ::SendMessage(pd().m_hWnd, WM_CLIENT_PD_UPDATE, 0, 0);
  receiver.join();
  ui_->Pump();
  Console(frames[0]);
  EXPECT_EQ(pd().m_Panels[0].m_strValue1, CString(L"230"));

  std::thread([&] {
    for (BYTE unit : {1, 2}) {
      const Bytes f = ConsoleFrame(kUnitSwitch, {0, 4, 0, unit, 1, 1});
      net_.ParseRemoteFrame(f.data(), static_cast<int>(f.size()));
    }
  }).join();
  ui_->Pump();
  EXPECT_EQ(pd().m_Panels[1].m_nPower, 2);
  EXPECT_EQ(pd().m_Panels[2].m_nPower, 2);
}

}  // namespace
