#pragma once
// What the tests of the zone, group and source macro pages share: the settings screen opened on
// a page, the language texts those pages show, skin pictures of known colours for the cells,
// a stand-in for the operation screen's windows that counts the notices it receives, drags on
// the manual clock and the debug log's entries.
#include <string>

#include "console/settings/tests/settings_fixture.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/tests/skin_test_pictures.h"

namespace settest {

// Counts one message.
class CNoticeWnd : public CWnd {
 public:
  UINT watched = 0;
  int count = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == watched) {
      ++count;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class PageTest : public SettingsTest {
 protected:
  static constexpr int kGroupCfg = 5;
  static constexpr COLORREF kEmpty = RGB(90, 90, 90);
  static COLORREF Normal(int out) { return RGB(20 + 20 * out, 100, 10); }
  static COLORREF Pressed(int out) { return RGB(20 + 20 * out, 200, 250); }

  void SetUp() override {
    SettingsTest::SetUp();
    std::string language = "[ENG]\n";
    for (int n : {9, 36, 96, 97, 101, 102, 123, 129, 145})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    g_INIManager.SetFilePath(kGroupCfg, IniPath(CINIManager::GetFileName(kGroupCfg)));
    WriteIni("Group_Cfg",
             "[Group]\nTotal=2\n[Group 1]\nuse=1\nname=Front\ncount=2\nZone=0,2\n"
             "[Group 2]\nuse=0\nname=Old\ncount=0\nZone=\n");
    g_SystemConfig.LoadGroups();
    auto& skin = g_ImgContainer;
    pictures_.Set(skin.m_Bmp_Setting_area_area, 73, 55, kEmpty);
    for (int out = 0; out < MAX_OUTPUT; ++out) {
      pictures_.Set(skin.m_Bmp_Setting_area_onair_bus[out], 73, 55, Normal(out));
      pictures_.Set(skin.m_Bmp_Setting_area_press_bus[out], 73, 55, Pressed(out));
    }
    for (UINT message : {WM_ZONE_SETTINGS_CHANGED, WM_SOURCE_MACRO_CHANGED}) {
      CNoticeWnd& w = message == WM_ZONE_SETTINGS_CHANGED ? groupPanel_ : manager_;
      w.watched = message;
      ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), &host_, 0));
    }
    net_->m_hWndGroup = groupPanel_.m_hWnd;
    net_->m_hWndManager = manager_.m_hWnd;
  }
  void TearDown() override {
    g_INIManager.SetFilePath(kGroupCfg, CString());
    SettingsTest::TearDown();
  }

  // The screen opened on a page.
  CSettingsPage& OpenPage(int page) {
    // The device page shown first is left without its question, whatever its files hold.
    const int ask = g_SystemConfig.m_bMessageSet;
    g_SystemConfig.m_bMessageSet = 0;
    Open();
    ClickTab(page);
    g_SystemConfig.m_bMessageSet = ask;
    ui_->ClearShown();
    return *screen_->Page(page);
  }
  CPoint OnScreen(CWnd& wnd, CPoint p) { return ktest::UiDriver::ToScreen(wnd.GetSafeHwnd(), p); }
  // A pixel of the screen as shown (the host window's surface), at page coordinates.
  COLORREF PixelAt(CWnd& page, CPoint p) {
    ui_->Pump();
    const CPoint s = OnScreen(page, p);
    return kui::GetWindowSurface(host_.m_hWnd)->GetColor(s.x, s.y);
  }
  // Press at `from`, wait `hold` ms on the manual clock, move to `to` and release there (page
  // coordinates); `during` runs after the wait.
  void PressHoldRelease(CWnd& page, CPoint from, int hold, CPoint to, const std::function<void()>& during = {}) {
    kui::ResetDoubleClick();
    ui_->MoveTo(OnScreen(page, from));
    ui_->Press(OnScreen(page, from));
    ui_->Advance(hold);
    if (during) during();
    ui_->MoveTo(OnScreen(page, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)));
    ui_->MoveTo(OnScreen(page, to));
    ui_->Release(OnScreen(page, to));
    ui_->Pump();
  }
  bool DebugLogged(const CString& part) {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    for (int i = 0; i < g_EventLog.m_arDebugText.GetSize(); ++i)
      if (g_EventLog.m_arDebugText[i].Find(part) >= 0) return true;
    return false;
  }

  skintest::Pictures pictures_{dir_.path()};
  CNoticeWnd groupPanel_, manager_;
};

}  // namespace settest
