// The operation screen with the demo skin and a full installation (160 zones on ten Lumo units,
// eight named groups, zones on the air with several sources and some held by events): one whole
// DrawScreen into the main view's 1280 x 768 picture (target under 4 ms), and one controller
// zone-state report for a full unit of 16 zones with the panel's redraw.
#include <benchmark/benchmark.h>

#include <cwchar>
#include <filesystem>
#include <memory>

#include "bench/bench_util.h"
#include "bench/no_view.h"
#include "console/config/AppPath.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/ImgContainer.h"
#include "data/skingen/SkinGen.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"

namespace {

using kbench::NoView;

struct Installation {
  kbench::TempFolder folder;
  CWnd frame;
  NoView view;
  CNetwork_Wnd link;
  CManagerWnd screen;

  Installation() {
    std::filesystem::current_path(folder.path());
    std::wcsncpy(g_szAppPath, folder.path().wstring().c_str(), MAX_PATH - 1);
    skingen::SkinGenerator().WriteAll(folder.path().string());
    g_ImgContainer.LoadAll();
    CSystemConfig& sc = g_SystemConfig;
    sc.m_nZoneCount = MAX_ZONE;
    for (int z = 0; z < MAX_ZONE; ++z) {
      _zone_info& zone = sc.m_Zones[z];
      zone.bEnabled = 1;
      zone.nLumo = z / 16;
      zone.nIndex = z % 16;
      zone.nOut = z % 8;
      zone.nNewSlot = z;
      std::swprintf(zone.szName, 32, z % 5 == 0 ? L"Conference hall %d east wing" : L"Room %d", z + 1);
      zone.bEventShown[9] = 1;
      // Every other zone on the air with two to five sources; every ninth held by paging.
      if (z % 2 == 0) {
        zone.bEventOn[9] = 1;
        zone.wSources = static_cast<WORD>((1u << (2 + z % 4)) - 1);
      }
      if (z % 9 == 0) zone.bEventShown[0] = zone.bEventOn[0] = 1;
      zone.bSelected = z % 3 == 0;
    }
    for (int g = 0; g < 8; ++g) {
      sc.m_Groups[g].bUse = 1;
      std::swprintf(sc.m_Groups[g].szName, 33, L"Floor %d lobby", g + 1);
    }
    for (int s = 0; s < 10; ++s) sc.m_Sources[s].nType = s;
    for (int o = 0; o < MAX_OUTPUT; ++o)
      for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) link.m_nMixLevel[o][c] = c % 3 == 0 ? 0 : LEVEL_CODE_OFF;
    g_GrolbalControl.m_bLevelsReceived = 1;
    frame.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    screen.m_pView = &view;
    screen.m_pNetwork = &link;
    screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &frame, CManagerWnd::kControlId);
    screen.CreatePanels();
    screen.m_bShown = 1;
    screen.m_wndGroup.m_bGroupSel[2] = 1;
    kui::PumpUntilIdle();
  }
  ~Installation() {
    screen.DestroyWindow();
    frame.DestroyWindow();
    kui::PumpUntilIdle();
    g_ImgContainer.UnloadAll();
  }
};

Installation& Shared() {
  static auto* installation = new Installation();
  return *installation;
}

void BM_DrawScreen(benchmark::State& state) {
  Installation& in = Shared();
  CClientDC window(&in.frame);
  CDC mem;
  mem.CreateCompatibleDC(&window);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&window, 1280, 768);
  mem.SelectObject(&bmp);
  for (auto _ : state) {
    in.screen.DrawScreen(&mem);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMillisecond);

void BM_ZoneStateOfAFullUnit(benchmark::State& state) {
  Installation& in = Shared();
  // Alternating reports: every zone of unit 0 on the air, then every zone off.
  DWORD words[2] = {0x55555555u, 0};
  int i = 0;
  for (auto _ : state) {
    DWORD word = words[i++ & 1];
    ::SendMessage(in.screen.m_hWndGroup, WM_NET_ZONE_STATE, 0, reinterpret_cast<LPARAM>(&word));
  }
  kui::PumpUntilIdle();
}
BENCHMARK(BM_ZoneStateOfAFullUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
