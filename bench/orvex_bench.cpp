// The relay through the audio server, end to end on the real clock: the built Orvex in a private
// installation folder, zorn-sim on a pty as the controller (keep-alives off, so the line is
// otherwise idle), this program as the console on the local link.
//
// RoundTrip: one FRAME_SERIAL_WRITE with a command the controller answers with one frame (its
// acknowledgement), until that frame arrives as FRAME_SERIAL_DATA; median and 99th percentile.
// Burst: five commands in one datagram, answered by five frames at once; the time until each
// of them has reached the console. Target: all five within 40 ms (each wake of the forwarder
// hands on every frame that waits, so the five do not wait out its 500 ms pauses).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audioserver/tests/datagram.h"
#include "bench/bench_util.h"
#include "common/wire/LinkFrame.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"
#include "sim/controller/sim_process.h"

namespace {

using kbench::Percentile;

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

constexpr BYTE kInputLevel = 0x20;  // answered by the acknowledgement alone

class Relay {
 public:
  static Relay& Get() {
    static Relay* relay = new Relay;
    return *relay;
  }
  bool Ready() const { return ready_; }

  ~Relay() = default;

  // Sends one datagram to the server.
  void Send(const Bytes& d) { sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), 4100); }
  // The next FRAME_SERIAL_DATA whose frame has this command and sequence; false after 5 s.
  bool AwaitFrame(BYTE command, BYTE seq) {
    auto end = Clock::now() + std::chrono::seconds(5);
    Bytes buf(4096);
    while (Clock::now() < end) {
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 100);
      if (n >= 16 && buf[0] == FRAME_SERIAL_DATA && buf[8 + 6] == command && buf[8 + 7] == seq) return true;
    }
    return false;
  }
  void Drain() {
    Bytes buf(4096);
    while (console_.RecvFrom(buf.data(), buf.size(), nullptr, 50) >= 0) {
    }
  }
  BYTE NextSeq() { return seq_ = static_cast<BYTE>(seq_ == 0xFE ? 1 : seq_ + 1); }

 private:
  Relay() {
    // A private runtime folder and local-link address, inherited by the two programs.
    std::random_device rd;
    std::string loopback = "127.61." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 250 + 1);
    setenv("KELDRA_LOOPBACK", loopback.c_str(), 1);
    setenv("KELDRA_RUNTIME_DIR", kbench::MakeTempFolder().c_str(), 1);
    setenv("KELDRA_PRESENT", "headless", 1);
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    if (!sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "0"})) return;
    setenv("KELDRA_COM3", sim_.DevicePath().c_str(), 1);
    if (!console_.Open() || !console_.BindLocalLink(4101) || !sender_.Open() || !sender_.BindLocalLink(0)) return;
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = kbench::MakeTempFolder().string();
    r.hidden = true;
    auto started = ksys::RealLauncher().Launch(r);
    if (!started.started) return;
    pid_ = started.pid;
    std::atexit([] { Relay::Get().Stop(); });
    // The port, once the receiver is up.
    Bytes buf(64);
    for (int attempt = 0; attempt < 50 && !ready_; ++attempt) {
      Send(orvextest::LinkDatagram(FRAME_SERIAL_OPEN, 0, {3}));
      auto end = Clock::now() + std::chrono::milliseconds(200);
      while (Clock::now() < end && !ready_) {
        int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 50);
        ready_ = n == 9 && buf[0] == FRAME_SERIAL_OPEN && buf[8] == 0;
      }
    }
    Drain();
  }

  void Stop() {
    if (pid_ > 0) {
      Send(orvextest::LinkDatagram(FRAME_SERVER_CONTROL, 0, {1}));
      ksys::EndProcess(pid_, 3000);
      pid_ = -1;
    }
    sim_.Stop();
  }

  zornsim::SimProcess sim_;
  knet::UdpSocket console_, sender_;
  int pid_ = -1;
  bool ready_ = false;
  BYTE seq_ = 0;
};

void BM_RoundTrip(benchmark::State& state) {
  Relay& relay = Relay::Get();
  if (!relay.Ready()) return state.SkipWithError("Orvex or zorn-sim did not start");
  std::vector<double> ms;
  for (auto _ : state) {
    BYTE seq = relay.NextSeq();
    Bytes d = orvextest::LinkDatagram(FRAME_SERIAL_WRITE, 0, klink::BuildControllerFrame(kInputLevel, seq, Bytes{3, 40}));
    auto t0 = Clock::now();
    relay.Send(d);
    if (!relay.AwaitFrame(0x60, seq)) return state.SkipWithError("no answer");
    auto t1 = Clock::now();
    double elapsed = std::chrono::duration<double>(t1 - t0).count();
    ms.push_back(elapsed * 1000);
    state.SetIterationTime(elapsed);
    // Spaced out like the console's stop-and-wait traffic, so that each trip finds the line idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(7 + seq % 11));
  }
  if (!ms.empty()) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
  }
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_BurstOfFive(benchmark::State& state) {
  Relay& relay = Relay::Get();
  if (!relay.Ready()) return state.SkipWithError("Orvex or zorn-sim did not start");
  std::vector<double> arrivals[5];
  for (auto _ : state) {
    Bytes frames;
    BYTE seqs[5];
    for (BYTE& s : seqs) {
      s = relay.NextSeq();
      Bytes f = klink::BuildControllerFrame(kInputLevel, s, Bytes{3, 40});
      frames.insert(frames.end(), f.begin(), f.end());
    }
    auto t0 = Clock::now();
    relay.Send(orvextest::LinkDatagram(FRAME_SERIAL_WRITE, 0, frames));
    for (int i = 0; i < 5; ++i) {
      if (!relay.AwaitFrame(0x60, seqs[i])) return state.SkipWithError("an answer of the burst is missing");
      arrivals[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.SetIterationTime(arrivals[4].back() / 1000);
    relay.Drain();
  }
  for (int i = 0; i < 5; ++i) state.counters["frame" + std::to_string(i + 1) + "_ms"] = Percentile(arrivals[i], 0.5);
}
BENCHMARK(BM_BurstOfFive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
