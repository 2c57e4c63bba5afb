// From a play command datagram to the first audio frame delivered to the output: the audio
// server's window side in this process (real clock), the command sent over the local link as the
// console sends it, the output a recording sink pulled in blocks of 64 frames (1.5 ms) until the
// file's sound arrives. Median and 99th percentile over the runs; target under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "audioserver/LinkPackets.h"
#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/tests/datagram.h"
#include "bench/bench_util.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"
#include "platform/ui/uihost.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

Bytes PlayCommand(const std::string& path) {
  std::vector<std::uint8_t> utf16 = kbase::WideToUtf16Le(kbase::Utf8ToWide(path));
  Bytes payload = {0, 18, static_cast<BYTE>(utf16.size() >> 8), static_cast<BYTE>(utf16.size())};
  payload.insert(payload.end(), utf16.begin(), utf16.end());
  return orvextest::LinkDatagram(0x90, 0, payload);
}

void BM_PlayCommandToFirstFrame(benchmark::State& state, const char* file) {
  static kbench::TempFolder folder;
  std::random_device rd;
  setenv("KELDRA_LOOPBACK", ("127.62." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 250 + 1)).c_str(), 1);
  setenv("KELDRA_RUNTIME_DIR", kbench::MakeTempFolder().c_str(), 1);
  setenv("KELDRA_PRESENT", "headless", 1);
  setenv("KELDRA_AUDIO_SINK", "record", 1);
  unsetenv("KELDRA_AUDIO_RECORD_SPEED");
  kaudio::ReselectSink();
  atest::WriteWav(folder.path() / "bell.wav", 44100, 2, 5 * 44100, 0.3f, 0.3f);
  atest::WriteMp3(folder.path() / "song.mp3", 44100, 2, 5 * 44100, false);
  ksys::SetProgramFolder(folder.path().string());
  knet::UdpSocket console, sender;
  if (!console.Open() || !console.BindLocalLink(orvex::kGuiPort) || !sender.Open() || !sender.BindLocalLink(0)) {
    state.SkipWithError("local link");
    return;
  }
  CSingleDocTemplate tmpl(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(COrvexView));
  tmpl.OpenDocumentFile(nullptr, FALSE);
  COrvexView* view = g_pServerView;
  if (!view || view->m_bAudioNotReady) {
    state.SkipWithError("server");
    return;
  }
  const Bytes play = PlayCommand((folder.path() / file).string());
  const Bytes stop = orvextest::LinkDatagram(0x90, 0, {0, 17, 0, 0});
  std::vector<double> ms;
  Bytes buf(4096);
  auto send = [&](const Bytes& d) { sender.SendTo(d.data(), d.size(), knet::LoopbackAddress(), orvex::kServerPort); };
  // The receiver binds on its own thread: the first stop answered says it is there.
  for (int i = 0; i < 50; ++i) {
    send(stop);
    kui::PumpUntilIdle();
    if (console.RecvFrom(buf.data(), buf.size(), nullptr, 100) > 0) break;
  }
  for (auto _ : state) {
    kaudio::RecordPull(64);
    kaudio::RecordTake();
    const auto start = Clock::now();
    send(play);
    bool heard = false;
    while (!heard && Clock::now() - start < std::chrono::seconds(2)) {
      kui::PumpUntilIdle();
      kaudio::RecordPull(64);
      heard = atest::SoundingFrames(kaudio::RecordTake()) > 0;
    }
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!heard) {
      state.SkipWithError("no sound");
      break;
    }
    ms.push_back(took);
    state.SetIterationTime(took / 1000);
    // The play's answer, then the stop's: the dispatcher is idle again before the next play.
    send(stop);
    for (auto until = Clock::now() + std::chrono::seconds(3); Clock::now() < until;) {
      kui::PumpUntilIdle();
      while (console.RecvFrom(buf.data(), buf.size(), nullptr, 1) > 0) {
      }
      kaudio::RecordPull(64);
      const bool silent = atest::SoundingFrames(kaudio::RecordTake()) == 0;
      if (silent && view->m_pQue[0]->GetCount() == 0) break;
    }
  }
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  view->m_bCloseAllowed = 1;
  ::DestroyWindow(::FindWindow(nullptr, L"Orvex"));
  ksys::SetProgramFolder("");
}

BENCHMARK_CAPTURE(BM_PlayCommandToFirstFrame, wav, "bell.wav")->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayCommandToFirstFrame, mp3, "song.mp3")->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
