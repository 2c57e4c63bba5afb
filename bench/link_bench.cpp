// The console link's work per controller frame: a command built as a FRAME_SERIAL_WRITE datagram
// with its 8-bit sum, a device frame header's checksum, and one controller answer taken through
// the receiver's handling (parser, frame check, dispatcher with its mirrors). The answers are a
// mix of what a running installation sends most: keep-alives, acknowledgements, Lumo state
// changes with zone states, events and inputs, Lumo states, event lamps and output flags. No
// window is registered, so the cost is the link's own. Target: above 200,000 frames per second,
// far beyond the 9600-baud line (under 100 frames per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes SerialData(const Bytes& frame) {
  Bytes d(8, 0);
  d[0] = FRAME_SERIAL_DATA;
  d[6] = static_cast<BYTE>((frame.size() + 8) >> 8);
  d[7] = static_cast<BYTE>((frame.size() + 8) & 0xFF);
  d.insert(d.end(), frame.begin(), frame.end());
  return d;
}

std::vector<Bytes> Answers() {
  std::vector<Bytes> out;
  auto add = [&](BYTE code, Bytes payload) { out.push_back(SerialData(klink::BuildControllerFrame(code, 0, payload))); };
  add('a', {});
  add(0x60, {});
  add('V', {3, 0, 7, 0x11, 0x22, 0x33, 0x44, 0, 0x05, 0x00});
  add('V', {3, 0, 4, 0x01, 0x00});
  Bytes state(40, 0);
  state[0] = 2;
  state[1] = 'L';
  add('X', state);
  add('T', {1, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  add('k', Bytes(320, 0x11));
  return out;
}

void BM_FramesBuiltChecksummedDispatched(benchmark::State& state) {
  g_GrolbalControl.m_bLevelsReceived = 1;
  for (auto& left : g_SystemConfig.m_nLumoFaultLeft) left = -1;
  g_SystemConfig.m_FireInputs[3][0].byType = 0;
  g_SystemConfig.m_FireInputs[3][2].byType = 1;
  auto net = std::make_unique<CNetwork_Wnd>();
  net->m_pParser = std::make_unique<CCMD_Parser>(net.get());
  const std::vector<Bytes> answers = Answers();
  const BYTE header[14] = {0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x00, 0x1E, 0x00, 0x02, 0x02, 0x00, 0x04};
  const BYTE unit[1] = {3};
  std::size_t i = 0;
  BYTE seq = 0;
  for (auto _ : state) {
    Bytes command = klink::BuildSerialWrite(0x73, seq++, unit);
    BYTE check = CNetwork_Wnd::Checksum(header + 1, 13);
    benchmark::DoNotOptimize(command.data());
    benchmark::DoNotOptimize(check);
    const Bytes& a = answers[i++ % answers.size()];
    net->OnDatagram(a.data(), static_cast<int>(a.size()));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FramesBuiltChecksummedDispatched);

}  // namespace
