// An idle audio server, as it runs all day on a console or an operator's PC: the built Orvex in a
// private installation folder, its sound output as on this PC (KELDRA_AUDIO_SINK unset; without a
// sound device the recording sink at real time), this program as the console on the local link.
//
// Idle: once the server's start is over and its output has been quiet for kaudio::kOutputQuietMs,
// its threads' wake-ups (voluntary and involuntary context switches of every thread, from /proc)
// and its CPU time are counted over KELDRA_IDLE_SECONDS (default 20 s), before a play and again
// after a 2 s play has ended and the output has been quiet again. Target: at most 10 wake-ups a
// second and under 1 % of a core. The wake-ups left are the cycles the server's workers keep by
// design (the receiver's 1 s wait, the dispatcher's and the forwarder's 500 ms waits).
//
// PlayToOutput: from the play command to the output's first frame written (its mix file, which the
// output writes from its first tick), the output having been closed for quiet before: the output
// opens within the play command's own time. Median over the runs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audioserver/tests/datagram.h"
#include "bench/bench_util.h"
#include "common/wire/LinkFrame.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

struct Usage {
  long long switches = 0;  // context switches of every thread (wake-ups)
  long long ticks = 0;     // user + system CPU time in clock ticks
};

Usage Read(int pid) {
  Usage u;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream status(t.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        u.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string w; rest >> w;) f.push_back(w);
  if (f.size() > 12) u.ticks = std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());  // utime, stime
  return u;
}

class Server {
 public:
  static Server& Get() {
    static Server* server = new Server;
    return *server;
  }
  bool Ready() const { return ready_; }
  int Pid() const { return pid_; }
  std::uintmax_t MixBytes() const {
    std::error_code ec;
    auto n = std::filesystem::file_size(mix_, ec);
    return ec ? 0 : n;
  }
  void Send(const Bytes& d) { sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), 4100); }
  // Plays the 2 s tone on player 1; false when the server did not take it.
  bool Play() {
    std::vector<std::uint8_t> utf16 = kbase::WideToUtf16Le(kbase::Utf8ToWide((folder_ / "tone.wav").string()));
    Bytes payload = {0, 18, static_cast<BYTE>(utf16.size() >> 8), static_cast<BYTE>(utf16.size())};
    payload.insert(payload.end(), utf16.begin(), utf16.end());
    Send(orvextest::LinkDatagram(0x90, 0, payload));
    return true;
  }
  // Waits for the play's end report (or 10 s).
  bool AwaitEnd() {
    Bytes buf(4096);
    auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 100);
      if (n >= 10 && buf[0] == 0x90 && buf[9] == 0x16) return true;
    }
    return false;
  }
  void Drain() {
    Bytes buf(4096);
    while (console_.RecvFrom(buf.data(), buf.size(), nullptr, 20) >= 0) {
    }
  }

 private:
  Server() {
    std::random_device rd;
    std::string loopback = "127.63." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 250 + 1);
    setenv("KELDRA_LOOPBACK", loopback.c_str(), 1);
    setenv("KELDRA_RUNTIME_DIR", kbench::MakeTempFolder().c_str(), 1);
    setenv("KELDRA_PRESENT", "headless", 1);
    unsetenv("KELDRA_AUDIO_SINK");
    unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    folder_ = kbench::MakeTempFolder();
    mix_ = folder_ / "mix.raw";
    setenv("KELDRA_AUDIO_RECORD_FILE", mix_.c_str(), 1);
    atest::WriteWav(folder_ / "tone.wav", 44100, 2, 2 * 44100, 0.3f, 0.3f);
    if (!console_.Open() || !console_.BindLocalLink(4101) || !sender_.Open() || !sender_.BindLocalLink(0)) return;
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = folder_.string();
    r.hidden = true;
    auto started = ksys::RealLauncher().Launch(r);
    if (!started.started) return;
    pid_ = started.pid;
    std::atexit([] { Server::Get().Stop(); });
    Bytes buf(64);
    for (int attempt = 0; attempt < 50 && !ready_; ++attempt) {
      Send(orvextest::LinkDatagram(FRAME_SERIAL_QUERY, 0));
      auto end = Clock::now() + std::chrono::milliseconds(200);
      while (Clock::now() < end && !ready_) {
        int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 50);
        ready_ = n == 9 && buf[0] == FRAME_SERIAL_QUERY;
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
  }

  std::filesystem::path folder_, mix_;
  knet::UdpSocket console_, sender_;
  int pid_ = -1;
  bool ready_ = false;
};

int IdleSeconds() {
  const char* s = std::getenv("KELDRA_IDLE_SECONDS");
  return s && std::atoi(s) > 0 ? std::atoi(s) : 20;
}

// The output closes after its quiet time: a little more than that passes first.
void AwaitQuiet() { std::this_thread::sleep_for(std::chrono::milliseconds(kaudio::kOutputQuietMs + 1500)); }

void Measure(benchmark::State& state, const char* prefix) {
  Server& s = Server::Get();
  const int seconds = IdleSeconds();
  const Usage before = Read(s.Pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const Usage after = Read(s.Pid());
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  state.SetIterationTime(took);
  state.counters[std::string(prefix) + "wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / took;
  state.counters[std::string(prefix) + "cpu_percent"] =
      100.0 * static_cast<double>(after.ticks - before.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / took;
}

void BM_IdleServer(benchmark::State& state) {
  Server& s = Server::Get();
  if (!s.Ready()) return state.SkipWithError("Orvex did not start");
  for (auto _ : state) {
    AwaitQuiet();
    Measure(state, "before_play_");
    s.Drain();
    s.Play();
    if (!s.AwaitEnd()) return state.SkipWithError("the play did not end");
    AwaitQuiet();
    Measure(state, "after_play_");
  }
}
BENCHMARK(BM_IdleServer)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlayToOutput(benchmark::State& state) {
  Server& s = Server::Get();
  if (!s.Ready()) return state.SkipWithError("Orvex did not start");
  std::vector<double> ms;
  for (auto _ : state) {
    AwaitQuiet();
    s.Drain();
    const std::uintmax_t written = s.MixBytes();
    const auto start = Clock::now();
    s.Play();
    while (s.MixBytes() == written && Clock::now() - start < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (s.MixBytes() == written) return state.SkipWithError("the output did not start");
    ms.push_back(took);
    state.SetIterationTime(took / 1000);
    s.AwaitEnd();
  }
  if (!ms.empty()) state.counters["median_ms"] = kbench::Percentile(ms, 0.5);
}
BENCHMARK(BM_PlayToOutput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
