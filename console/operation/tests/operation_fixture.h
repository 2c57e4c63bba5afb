#pragma once
// What the operation screen's tests share: a program folder of the test's own, the manual clock
// and the UI driver, a main frame holding the operation screen at (0, 87) as the main view holds
// it, a stand-in for the view's top bar, the link object (without threads), solid-colour skin
// pictures for the zone cells, and an installation of zones and groups built in code. Cells are
// read back from the frame's surface, as a person sees them.
#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/tests/console_fixture.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/gdi/surface.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/menu.h"
#include "platform/ui/uihost.h"

namespace optest {

// Colours of the cell pictures: the not-selected and selected pictures of output channel N,
// the empty cell, and the event pictures.
inline COLORREF OnAirColour(int n) { return RGB(20 + 20 * n, 100, 40); }
inline COLORREF PressColour(int n) { return RGB(20 + 20 * n, 200, 240); }
constexpr COLORREF kEmptyColour = RGB(90, 90, 90);
constexpr COLORREF kEmColour[2] = {RGB(200, 0, 0), RGB(255, 60, 60)};
constexpr COLORREF kBackground = RGB(10, 10, 10);

// The top bar of the main view as the operation screen asks it.
class CTestHost : public CManagerHost {
 public:
  std::vector<int> lamps;
  int texts = 0;
  void DrawLinkLamp(int nState) override { lamps.push_back(nState); }
  void DrawVersionText(CDC*) override { ++texts; }
  void DrawSystemName(CDC*) override {}
};

class OperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    ui_->OnModal([this](const kui::ModalInfo& info) {
      boxes_.push_back(info.text);
      return IDOK;
    });
    previousMenuHook_ = kui::SetMenuHook([this](const kui::MenuInfo& info) {
      menus_.push_back(info);
      return menuChoice_;
    });
    for (int id = 0; id < CINIManager::kFileCount; ++id)
      if (const wchar_t* name = CINIManager::GetFileName(id))
        g_INIManager.SetFilePath(id, consoletest::Wide(app_ / "INI" / (kbase::WideToUtf8(name) + ".QXF")));
    consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n42=No controller\n44=Mixing volume\n");
    ResetModel();
    SkinPictures();
    frame_ = std::make_unique<CWnd>();
    ASSERT_TRUE(frame_->CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
    {
      CClientDC dc(frame_.get());
      dc.FillSolidRect(0, 0, 1280, 768, kBackground);
    }
  }

  void TearDown() override {
    screen_.reset();
    frame_->DestroyWindow();
    frame_.reset();
    kui::PumpUntilIdle();
    kui::SetMenuHook(std::move(previousMenuHook_));
    g_SystemConfig.g_hWndManager = nullptr;
    pictures_.reset();
    ui_.reset();
    ksys::SetClock(nullptr);
    kprofile::FlushCache();
  }

  // The model as a console starts with it: no zones, no groups, every run-time field clear.
  static void ResetModel() {
    CSystemConfig& sc = g_SystemConfig;
    sc.m_nZoneCount = 0;
    for (_zone_info& z : sc.m_Zones) z = _zone_info{};
    for (_group_info& g : sc.m_Groups) {
      g.bUse = 0;
      g.szName[0] = 0;
      g.arZones.RemoveAll();
    }
    for (_output_channel& o : sc.m_OutputChannels) {
      o.bInUse = 0;
      o.wState = 0;
      std::fill(std::begin(o.bKind), std::end(o.bKind), 0);
      o.bBrakServed = 0;
      o.arZones.RemoveAll();
    }
    for (_brak_info& b : sc.m_BrakInfo) b = _brak_info{0, BRAK_NO_CHANNEL, BRAK_NO_CHANNEL, 0, {}, 0};
    for (_source_info& s : sc.m_Sources) s = _source_info{};
    for (auto& routing : sc.m_RMRouting) routing[1] = 0;
    sc.m_bDirectGroup = 0;
    sc.m_bDirectPreset = 1;
    sc.m_Monitoring.bUse[0] = 1;
    auto& gc = g_GrolbalControl;
    gc.m_bLinkOK = 0;
    gc.m_bLocked = 0;
    gc.m_bEnglish = 1;
    gc.m_bStartupPending = 0;
    gc.m_bNormalMacroOn = 0;
    gc.m_bLevelsReceived = 1;
  }

  void SkinPictures() {
    pictures_ = std::make_unique<skintest::Pictures>(dir_.path());
    CImgContainer& skin = g_ImgContainer;
    for (int n = 0; n < MAX_OUTPUT; ++n) {
      pictures_->Set(skin.m_Bmp_Manager_area_onair_bus_ex[n], 90, 55, OnAirColour(n));
      pictures_->Set(skin.m_Bmp_Manager_area_press_bus_ex[n], 90, 55, PressColour(n));
    }
    pictures_->Set(skin.m_Bmp_Manager_area_area_ex, 90, 55, kEmptyColour);
    for (int i = 0; i < 2; ++i) pictures_->Set(skin.m_Bmp_Manager_area_em[i], 90, 55, kEmColour[i]);
  }

  // Zone i (0-based) on Lumo unit `lumo`, output position `index`, fed by output `out`, in `slot`.
  static void Zone(int i, int lumo, int index, int out, int slot, const wchar_t* name = L"Zone") {
    _zone_info& z = g_SystemConfig.m_Zones[i];
    z.bEnabled = 1;
    z.nLumo = lumo;
    z.nIndex = index;
    z.nOut = out;
    z.nNewSlot = slot;
    std::wcsncpy(z.szName, name, 31);
    g_SystemConfig.m_nZoneCount = std::max(g_SystemConfig.m_nZoneCount, i + 1);
  }
  // n zones on unit 0 (16 a unit), output i % 8, slot i.
  static void Zones(int n) {
    for (int i = 0; i < n; ++i) Zone(i, i / 16, i % 16, i % 8, i);
  }
  static void Group(int g, const wchar_t* name, std::initializer_list<int> zones) {
    _group_info& group = g_SystemConfig.m_Groups[g];
    group.bUse = 1;
    std::wcsncpy(group.szName, name, 32);
    group.arZones.RemoveAll();
    for (int z : zones) group.arZones.Add(z);
  }

  // The operation screen in the frame, its panels made, shown as after the start-up (W: a test's
  // own screen that watches some of its messages).
  template <class W = CManagerWnd>
  W& Screen() {
    auto* screen = new W();
    screen_.reset(screen);
    screen_->m_pView = &host_;
    screen_->m_pNetwork = &net_;
    EXPECT_TRUE(screen_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), frame_.get(),
                                CManagerWnd::kControlId));
    screen_->CreatePanels();
    screen_->m_bShown = 1;
    g_SystemConfig.g_hWndManager = screen_->m_hWnd;
    return *screen;
  }
  CManager_Group_Wnd& Panel() { return screen_->m_wndGroup; }
  // The whole screen drawn into the frame, as the main view draws it.
  void DrawAll() {
    CClientDC dc(frame_.get());
    screen_->DrawScreen(&dc);
  }

  // A cell of the panel, in its own coordinates, and a point of it no name or icon covers.
  CPoint CellPoint(int k) const { return screen_->m_wndGroup.m_rcCell[k].CenterPoint(); }
  COLORREF CellColour(int k) {
    kui::PumpUntilIdle();
    const CRect& r = screen_->m_wndGroup.m_rcCell[k];
    auto surface = kui::GetWindowSurface(frame_->m_hWnd);
    return surface->GetColor(368 + r.right - 6, 87 + 135 + r.top + 3);
  }
  void ClickCell(int k) { ui_->Click(Panel().m_hWnd, CellPoint(k)); }
  void ClickGroup(int row) { ui_->Click(Panel().m_hWnd, Panel().m_pGroupBtn[row]->m_rcButton.CenterPoint()); }
  // A zone-state report of the controller for Lumo unit u, as the link sends it.
  void ZoneState(int u, DWORD word) {
    ::SendMessage(screen_->m_hWndGroup, WM_NET_ZONE_STATE, static_cast<WPARAM>(u), reinterpret_cast<LPARAM>(&word));
  }
  static DWORD Code(int index, unsigned code) { return static_cast<DWORD>(code) << (2 * index); }
  // The datagrams the link queued since the last call, oldest first.
  std::vector<std::vector<BYTE>> Sent() {
    std::vector<std::vector<BYTE>> out;
    std::vector<BYTE> buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin(), buf.begin() + length);
    return out;
  }
  // The system panel's monitor lamps and the event lamp strip (cell n in EventColour(n)).
  static constexpr COLORREF kMonLamp[3] = {RGB(30, 30, 30), RGB(20, 160, 20), RGB(200, 10, 10)};
  static COLORREF EventColour(int n) { return RGB(10 + 20 * n, 250 - 20 * n, 100); }
  void LampPictures() {
    CImgContainer& skin = g_ImgContainer;
    for (int i = 0; i < 3; ++i) pictures_->Set(skin.m_Bmp_Monitor_btn_mon[i], 50, 21, kMonLamp[i]);
    std::vector<COLORREF> cells;
    for (int n = 0; n < 11; ++n) cells.push_back(EventColour(n));
    pictures_->SetCells(skin.m_Bmp_Manager_event_bg, 49, 18, cells);
  }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 5, 1, 15, 10, 0, 0, 0}};
  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_.path() / "app"};
  std::filesystem::path app_ = folder_.path();
  std::unique_ptr<ktest::UiDriver> ui_;
  std::unique_ptr<skintest::Pictures> pictures_;
  std::unique_ptr<CWnd> frame_;
  CTestHost host_;
  CNetwork_Wnd net_;
  std::unique_ptr<CManagerWnd> screen_;
  std::vector<CString> boxes_;
  std::vector<kui::MenuInfo> menus_;
  UINT_PTR menuChoice_ = 0;
  kui::MenuHook previousMenuHook_;
};

}  // namespace optest
