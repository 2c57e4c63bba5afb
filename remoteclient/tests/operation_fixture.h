#pragma once
// The operation screen of the remote client as a person meets it, on the manual clock: the screen
// and its panels in a window of their own after a download filled the mirror, the local link's
// requests caught where the client's audio server would take them, and the console's frames
// handed to the link's parser as the receive thread hands them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/surface.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/sys/sync.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"
#include "remoteclient/tests/client_fixture.h"

namespace kclienttest {

namespace fs = std::filesystem;

// The pictures' colours: each look of a cell tells itself by its colour.
constexpr COLORREF kEmpty = RGB(30, 30, 30), kBus = RGB(0, 0, 160), kBusSelected = RGB(0, 160, 0),
                   kIcon = RGB(200, 0, 0), kEm = RGB(255, 128, 0), kGroupUp = RGB(90, 90, 90),
                   kGroupDown = RGB(0, 200, 200), kPresetUp = RGB(60, 60, 60), kPresetMarked = RGB(250, 200, 0);
inline COLORREF LampColour(int state) { return RGB(10 * state, 100, 200); }

// The requests as the formats define them: the FRAME_REMOTE header with the counter byte and the
// big-endian length of the payload from [12].
inline Bytes Request(BYTE opcode, BYTE counter, const Bytes& payload, int lengthField) {
  Bytes d = {0x30, 0, 0, 0, 0, 0, 0, 0x10, opcode, counter, static_cast<BYTE>(lengthField >> 8),
             static_cast<BYTE>(lengthField)};
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}
// Ten little-endian zone words with the zones' bits set (zone z: bit z mod 16 of word z div 16).
inline Bytes Words(std::initializer_list<int> zones) {
  Bytes d(20, 0);
  for (int z : zones) d[static_cast<std::size_t>(z / 8)] = static_cast<BYTE>(d[static_cast<std::size_t>(z / 8)] | 1 << (z % 8));
  return d;
}
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A console frame: header, opcode, counter, then the bytes from [10].
inline Bytes ConsoleFrame(BYTE opcode, const Bytes& from10) { return Cat({0x30, 0, 0, 0, 0, 0, 0, 0, opcode, 0x21}, from10); }
// REMOTE_ZONE_STATE: per zone its event, state and source words (little-endian).
struct ZoneRecord {
  WORD events, states, sources;
};
inline Bytes ZoneStateFrame(const std::vector<ZoneRecord>& zones) {
  Bytes d = {static_cast<BYTE>(zones.size() >> 8), static_cast<BYTE>(zones.size())};
  for (const ZoneRecord& r : zones)
    for (WORD w : {r.events, r.states, r.sources}) d = Cat(d, {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)});
  return ConsoleFrame(0x41, d);
}

class OperationScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    ktest::WriteFile(dir_ / "Language.ini",
                     ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[ENG]\r\n9=The audio link was refused.\r\n"
                                    "10=The microphone is off.\r\n13=A source of higher priority plays.\r\n"
                                    "14=An output carries four sources.\r\n15=No link.\r\n16=Not your source.\r\n"
                                    "17=Too many sources.\r\n18=No sources on this key.\r\n29=Line tests start at the console.\r\n"
                                    "31=The console is locked.\r\n300=Audio not ready.\r\n301=No microphone.\r\n"));
    const fs::path skin = dir_ / "Monitor_img";
    fs::create_directories(skin);
    auto put = [&](const std::wstring& name, int w, int h, COLORREF c) {
      ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(w, h, kgdi::ToPixel(c)), (skin / name).string()));
    };
    put(L"area_area_ex.bmp", 90, 55, kEmpty);
    for (int o = 0; o < 8; ++o) {
      put(L"area_onair_bus" + std::to_wstring(o) + L"_ex.bmp", 90, 55, kBus);
      put(L"area_press_bus" + std::to_wstring(o) + L"_ex.bmp", 90, 55, kBusSelected);
    }
    put(L"area_em_0.bmp", 90, 55, kEm);
    put(L"area_em_1.bmp", 90, 55, kEm);
    put(L"zone_icon_ex.bmp", 440, 176, kIcon);
    put(L"zone_icon.bmp", 520, 104, kIcon);
    put(L"group_normal.bmp", 87, 54, kGroupUp);
    put(L"group_press.bmp", 87, 54, kGroupDown);
    put(L"btn_preset_normal.bmp", 99, 26, kPresetUp);
    put(L"btn_preset_select.bmp", 99, 26, kPresetMarked);
    for (int n = 0; n < 3; ++n) put(L"btn_power_" + std::to_wstring(n) + L".bmp", 87, 32, RGB(n * 100, 0, 50));
    for (int n = 0; n < 2; ++n) put(L"btn_pc_mic_" + std::to_wstring(n) + L".bmp", 72, 57, RGB(0, n * 100, 50));
    kgdi::Surface lamps(49 * 12, 18, 0);
    for (int s = 0; s < 12; ++s)
      for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 49; ++x) lamps.Row(y)[49 * s + x] = kgdi::ToPixel(LampColour(s));
    ASSERT_TRUE(kgdi::WriteBmpFile(lamps, (skin / "event_bg.bmp").string()));
    kprofile::FlushCache();
    g_SystemConfig.m_strLanguageFile = CString((dir_ / "Language.ini").wstring().c_str());
    g_SystemConfig.m_nLanguage = 1;
    g_ImgContainer.LoadAll();
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
  }
  void TearDown() override {
    g_SystemControl.m_bSystemLock = 0;
    if (screen_ && ::IsWindow(screen_->m_hWnd)) screen_->DestroyWindow();
    screen_.reset();
    host_.DestroyWindow();
    ui_->Pump();
    g_ImgContainer.UnloadAll();
    ui_.reset();
    ksys::SetClock(nullptr);
  }

  // The mirror as a download leaves it: `zones` zones at positions 0.. (zone z on output
  // z % outputs), four CD sources (0..3), the PC source (4), groups 0 {0,1} and 1 {1,2}.
  void Mirror(int zones, int outputs = 2, int role = 1) {
    CSystemConfig& sc = g_SystemConfig;
    sc.m_nZoneCount = zones;
    for (int z = 0; z < zones; ++z) {
      sc.m_ZoneTable[z][2] = static_cast<BYTE>(z % outputs);
      sc.m_ZoneTable[z][3] = static_cast<BYTE>(z);
      const std::wstring name = L"Zone " + std::to_wstring(z + 1);
      std::copy(name.begin(), name.end(), sc.m_Zones[z].m_szName);
    }
    for (int s = 0; s < 5; ++s) {
      _client_source& src = sc.m_Sources[s];
      src.m_bUsed = 1;
      src.m_nType = s == 4 ? 7 : 0;
      src.m_nValue = s == 4 ? 0 : s + 1;  // the CD players on Ports 1..4
      std::fill(std::begin(src.m_nOrder), std::end(src.m_nOrder), 1);
      const std::wstring name = s == 4 ? L"PC" : L"CD " + std::to_wstring(s + 1);
      std::copy(name.begin(), name.end(), src.m_szName);
    }
    sc.m_Groups[0].m_Zones = {0, 1};
    sc.m_Groups[1].m_Zones = {1, 2};
    sc.m_nRole = role;
    sc.m_nUserNumber = 2;
    g_SystemControl.m_nLinkLamp = 1;
  }

  // The screen made as the main view makes it at the end of the first download, then refreshed
  // as after every download.
  void Open() {
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
    screen_ = std::make_unique<CManagerWnd>();
    ASSERT_TRUE(screen_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &host_,
                                CManagerWnd::kControlId));
    screen_->SetNetwork(&net_);
    screen_->CreatePanels();
    grid().RebuildAndDraw();
    screen_->m_wndSource.RebuildButtons();
    screen_->m_wndPreset.Redraw();
    ui_->Pump();
    net_.m_nRequestCount = 0;
  }

  CManager_Group_Wnd& grid() { return screen_->m_wndGroup; }
  CManager_Source_Wnd& sources() { return screen_->m_wndSource; }
  CManager_ETC_Wnd& etc() { return screen_->m_wndEtc; }

  // A click in a panel's client coordinates: press, release, and what follows on the thread.
  void Click(CWnd& panel, CPoint p) {
    ui_->Click(panel.m_hWnd, p);
    ui_->Pump();
  }
  void ClickCell(int cell) { Click(grid(), CPoint(156 + 91 * (cell % 8) + 45, 43 + 56 * (cell / 8) + 20)); }
  void ClickTab(int tab) { Click(grid(), CPoint(170 + 40 * tab, 510)); }
  void ClickOn() { Click(grid(), CPoint(480, 515)); }
  void ClickOff() { Click(grid(), CPoint(620, 515)); }
  void ClickSource(int s) { Click(sources(), CPoint(140 + 74 * s, 60)); }

  // A pixel of a panel, read from the top-level window's surface.
  static COLORREF Pixel(const CWnd& panel, int x, int y) {
    POINT p{x, y};
    ::MapWindowPoints(panel.m_hWnd, ::GetAncestorTop(panel.m_hWnd), &p, 1);
    return kui::GetWindowSurface(::GetAncestorTop(panel.m_hWnd))->GetColor(p.x, p.y);
  }
  // The look of grid cell i of the page shown (a spot clear of icons and name).
  COLORREF CellLook(int cell) { return Pixel(grid(), 156 + 91 * (cell % 8) + 80, 43 + 56 * (cell / 8) + 3); }
  COLORREF Lamp(int lamp) {
    const CRect& r = CManager_Event_Wnd::kLampRect[lamp];
    return Pixel(screen_->m_wndEvent, r.left + 5, r.top + 5);
  }

  // A console frame through the link's parser, then what it posted handled.
  void Console(const Bytes& frame) {
    net_.ParseRemoteFrame(frame.data(), static_cast<int>(frame.size()));
    ui_->Pump();
  }
  // Moves the clock in small steps until the drawing thread has redrawn `count` times in all
  // (its waits end on the manual clock; it runs on its own thread meanwhile). The clock moves only
  // while a thread waits on it, and the real time allowed is generous, so a drawing thread held
  // back on a loaded machine still finds its waits ahead of it.
  bool ThreadRedraws(int count, int maxMs = 2000) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int moved = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (grid().m_nThreadRedraws >= count) {
        // its end of the redraw: the event reset and the request lock set
        for (int i = 0; i < 2000 && ksys::WaitingCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ui_->Pump();
        return grid().m_nThreadRedraws == count;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (moved < maxMs && ksys::WaitingCount() > 0) {
        ui_->Advance(10);
        moved += 10;
      } else {
        ui_->Pump();
      }
    }
    return false;
  }
  // The texts of the message boxes shown since the last call.
  std::vector<std::wstring> Messages() {
    std::vector<std::wstring> out;
    for (const ktest::ModalRecord& r : ui_->Shown()) out.emplace_back(r.text.GetString());
    ui_->ClearShown();
    return out;
  }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{SYSTEMTIME{2026, 12, 4, 17, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  FakeServer server_;
  CNetwork_Wnd net_;
  CWnd host_;
  std::unique_ptr<CManagerWnd> screen_;
};

}  // namespace kclienttest
