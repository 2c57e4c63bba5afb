// The console's own work for one full poll cycle of the largest installation of monitored units
// (20 PD, 20 PB, 12 SC and 20 AFD units): every turn of the device monitor (the checks, the choice
// of kind and unit, the device request built and queued, the request taken from the queue as the
// sender would) and every unit's answer taken through the receiver's handling (parser, frame
// check, OnDeviceAnswer storing the status block). The monitor's pauses are made instant on the
// manual clock, so the time measured is CPU time only.
//
// The kinds take turns and a kind's units take turns, so every unit has been polled once after
// 80 turns (20 turns of each of the four kinds); at the 500 ms pause of each turn, with every unit
// answering at once, that cycle lasts 40 s of wall time (the counter cycle_s), however fast the
// console is. Target: the console's CPU time per cycle far below that, under 10 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_util.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/sys/clock.h"

namespace {

using Bytes = std::vector<BYTE>;

// A unit's status answer in a FRAME_SERIAL_DATA datagram, as the controller relays it.
Bytes StatusAnswer(int kind, int unit) {
  const CNetwork_Wnd::UnitKind& info = CNetwork_Wnd::kKinds[kind];
  Bytes dev = {'[', 0, static_cast<BYTE>(info.address & 0xFF), static_cast<BYTE>(info.address >> 8),
               static_cast<BYTE>(unit + 1), 0, 0x83, 0, static_cast<BYTE>(info.statusBytes), 0,
               static_cast<BYTE>(info.address & 0xFF), static_cast<BYTE>(info.address >> 8), 0x00, 0x04};
  dev.push_back(CNetwork_Wnd::Checksum(dev.data() + 1, 13));
  Bytes data(info.statusBytes);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + unit);
  dev.insert(dev.end(), data.begin(), data.end());
  dev.push_back(CNetwork_Wnd::Checksum(data.data(), static_cast<int>(data.size())));
  dev.push_back(']');
  const Bytes frame = klink::BuildControllerFrame(0x90, 0, dev);
  Bytes d(8, 0);
  d[0] = FRAME_SERIAL_DATA;
  d[6] = static_cast<BYTE>((frame.size() + 8) >> 8);
  d[7] = static_cast<BYTE>((frame.size() + 8) & 0xFF);
  d.insert(d.end(), frame.begin(), frame.end());
  return d;
}

void BM_FullPollCycleOfTheLargestInstallation(benchmark::State& state) {
  // The link writes its debug log under the current folder: keep it out of the caller's.
  kbench::TempFolder folder;
  std::filesystem::current_path(folder.path());
  ksys::ManualClock clock{SYSTEMTIME{2026, 5, 0, 12, 8, 0, 0, 0}};
  ksys::SetClock(&clock);
  auto& gc = g_GrolbalControl;
  auto& sc = g_SystemConfig;
  gc.m_nLinkLampState = 1;
  gc.m_bUnitPolling = 1;
  gc.m_bStartupPending = 0;
  sc.m_bLinkUp = 1;
  int units = 0;
  for (int k = 0; k < CNetwork_Wnd::kUnitKinds; ++k) {
    sc.m_Monitoring.bUse[k] = 1;
    sc.m_Monitoring.nCount[k] = CNetwork_Wnd::kKinds[k].units;
    units += CNetwork_Wnd::kKinds[k].units;
  }
  auto net = std::make_unique<CNetwork_Wnd>();
  net->m_strServerAddress = L"127.0.0.1";
  net->CreateSocket();
  std::vector<Bytes> answers[CNetwork_Wnd::kUnitKinds];
  for (int k = 0; k < CNetwork_Wnd::kUnitKinds; ++k)
    for (int u = 0; u < CNetwork_Wnd::kKinds[k].units; ++u) answers[k].push_back(StatusAnswer(k, u));

  constexpr int kTurns = 4 * 20;  // every unit polled once
  CNetwork_Wnd::MonitorState s;
  Bytes request(CQue::kMaxLength);
  const std::int64_t start = clock.NowMs();
  std::int64_t cycles = 0;
  for (auto _ : state) {
    for (int t = 0; t < kTurns; ++t) {
      if (!net->MonitorCheck(s, false)) state.SkipWithError("the monitor skipped a turn");
      clock.Advance(CNetwork_Wnd::kMonitorPauseMs);
      net->MonitorRequest(s);
      int length = 0;
      BYTE type = 0;
      net->m_pQueue->Pop(request.data(), static_cast<int>(request.size()), length, type);
      const Bytes& answer = answers[net->m_nPollKind][static_cast<std::size_t>(net->m_nPollUnit)];
      net->OnDatagram(answer.data(), static_cast<int>(answer.size()));
    }
    ++cycles;
  }
  // Every answer was taken in: the last SC unit's status block is in its image.
  if (net->UnitCtrl(2, 11)->GetDevice(DEVICE_ADDRESS_SC)->Image()[1] != 7 + 11) state.SkipWithError("answer not stored");
  state.counters["units"] = units;
  state.counters["turns"] = kTurns;
  state.counters["cycle_s"] = cycles ? static_cast<double>(clock.NowMs() - start) / 1000.0 / static_cast<double>(cycles) : 0;
  net.reset();
  ksys::SetClock(nullptr);
}
BENCHMARK(BM_FullPollCycleOfTheLargestInstallation)->Unit(benchmark::kMicrosecond);

}  // namespace
