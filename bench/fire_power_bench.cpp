// From a controller's fire report reaching the console to the power-on frame leaving it, the
// console's own time (target: median and 99th percentile under 100 ms). The link runs with its
// threads; a UDP stand-in for the audio server sends the controller's 'V' report (a fire input
// of Lumo unit 0 on) as FRAME_SERIAL_DATA and times the FRAME_SERIAL_WRITE of command 0x38 that
// comes back, while this thread runs the operation screen's messages. The input goes off again
// between rounds (not timed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <vector>

#include "bench/bench_util.h"
#include "bench/no_view.h"
#include "console/config/AppPath.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/ui/uihost.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

using kbench::NoView;

// A controller frame in a FRAME_SERIAL_DATA datagram.
Bytes SerialData(BYTE code, BYTE seq, const Bytes& payload) {
  Bytes f = {0x5A, 0x91, 0x00, 0x77, static_cast<BYTE>(payload.size() + 2), 0x00, code, seq};
  f.insert(f.end(), payload.begin(), payload.end());
  unsigned sum = 0;
  for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<BYTE>(sum));
  f.push_back(0x95);
  const std::size_t n = f.size() + 8;
  Bytes d = {0x21, 0, 0, 0, 0, 0, static_cast<BYTE>(n >> 8), static_cast<BYTE>(n & 0xFF)};
  for (BYTE b : f) d.push_back(b);
  return d;
}
// 'V' of Lumo unit 0 with its input word (flags 4).
Bytes InputReport(WORD inputs, BYTE seq) {
  return SerialData('V', seq, {0x00, 0x00, 0x04, static_cast<BYTE>(inputs & 0xFF), static_cast<BYTE>(inputs >> 8)});
}

struct Installation {
  kbench::TempFolder folder;
  CWnd frame;
  NoView view;
  CNetwork_Wnd link;
  CManagerWnd screen;
  knet::UdpSocket server;
  bool ok = false;

  Installation() {
    std::filesystem::current_path(folder.path());
    std::wcsncpy(g_szAppPath, folder.path().wstring().c_str(), MAX_PATH - 1);
    CSystemConfig& sc = g_SystemConfig;
    sc.m_nZoneCount = MAX_ZONE;
    for (int z = 0; z < MAX_ZONE; ++z) {
      _zone_info& zone = sc.m_Zones[z];
      zone.bEnabled = 1;
      zone.nLumo = z / 16;
      zone.nIndex = z % 16;
      zone.nOut = z % 8;
      zone.nNewSlot = z;
    }
    // Input 0 of unit 0 is the fire sensor of half the building.
    for (auto& unit : sc.m_FireInputs)
      for (_fire_input& in : unit) in.byType = 9;
    sc.m_FireInputs[0][0].byType = 0;
    for (int z = 0; z < MAX_ZONE; z += 2) sc.m_FireInputs[0][0].bZone[z] = 1;
    sc.m_Monitoring.bUse[0] = 0;
    g_GrolbalControl.m_nLastPD = 0;
    if (!server.Open() || !server.BindLocalLink(4100)) return;
    frame.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    screen.m_pView = &view;
    screen.m_pNetwork = &link;
    screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &frame, CManagerWnd::kControlId);
    screen.CreatePanels();
    screen.m_bShown = 1;
    link.m_hWndManager = screen.m_hWnd;
    g_SystemConfig.g_hWndManager = screen.m_hWnd;
    link.m_strServerAddress = L"127.0.0.1";
    link.CreateSocket();
    ok = link.Connect() == 1;
  }
  ~Installation() {
    link.StopThreads();
    screen.DestroyWindow();
    frame.DestroyWindow();
    kui::PumpUntilIdle();
  }

  // Sends the report and runs the screen's messages until a power frame with `value` leaves the
  // console; the time it took, or a negative time when none came within a second.
  double Round(const Bytes& report, BYTE value) {
    Bytes buf(4096);
    const auto start = Clock::now();
    server.SendTo(report.data(), report.size(), knet::LoopbackAddress(), 4101);
    for (;;) {
      kui::PumpUntilIdle();
      const int n = server.RecvFrom(buf.data(), buf.size(), nullptr, 0);
      if (n > 16 && buf[0] == 0x20 && buf[14] == 0x38 && buf[16] == value)
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (n > 15 && buf[0] == 0x20) {
        // The controller takes every frame: its acknowledgement lets the next one go.
        const Bytes ack = SerialData(0x60, buf[15], {});
        server.SendTo(ack.data(), ack.size(), knet::LoopbackAddress(), 4101);
      }
      if (Clock::now() - start > std::chrono::seconds(1)) return -1;
    }
  }
};

void BM_FireReportToPowerOn(benchmark::State& state) {
  Installation inst;
  if (!inst.ok) {
    state.SkipWithError("link not started");
    return;
  }
  std::vector<double> samples;
  BYTE seq = 0;
  for (auto _ : state) {
    const double ms = inst.Round(InputReport(0x0001, seq++), 0x00);
    if (ms < 0) {
      state.SkipWithError("no power-on frame");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    samples.push_back(ms);
    state.PauseTiming();
    inst.Round(InputReport(0x0000, seq++), 0x01);
    state.ResumeTiming();
  }
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
}
BENCHMARK(BM_FireReportToPowerOn)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
