// Mouth-to-speaker latency of a remote microphone over loopback, both audio servers' ends in this
// process (real clock): the RemoteLink session and the AudioLink stream of the client side against
// the server side of the same Orvex objects. The microphone is SDL's disk audio driver reading a
// pipe that this benchmark writes in real time, 10 ms at a time; the output is the recording sink
// pulled at real time, like a sound device. Every 2 s a tone burst starts: its latency runs from
// the moment its first block enters the capture pipe to the output time of its first audible
// frame. Measured with the stream open and the volume restored (after a warm-up); median and 99th
// percentile. One chunk is one MP3 frame: 1152 samples at 44.1 kHz, 26.1 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/RemoteLink.h"
#include "bench/bench_util.h"
#include "console/config/Accounts.h"
#include "platform/audio/capture.h"
#include "platform/audio/output.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/sys/process.h"
#include "platform/ui/uihost.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlock = 441;                 // 10 ms of capture
constexpr int kBurstEvery = 200;            // blocks: a burst every 2 s
constexpr int kBurstLength = 50;            // blocks: 0.5 s of tone
constexpr double kChunkMs = 1152 * 1000.0 / 44100;

// Writes the capture pipe in real time: silence, and a 1 kHz burst every 2 s whose start it notes.
class MouthWriter {
 public:
  explicit MouthWriter(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~MouthWriter() {
    run_ = false;
    thread_.join();
  }
  // The onset times noted so far and not yet taken.
  std::deque<Clock::time_point> Take() {
    std::lock_guard lk(mu_);
    std::deque<Clock::time_point> d;
    d.swap(onsets_);
    return d;
  }

 private:
  void Run() {
    const int fd = ::open(path_.c_str(), O_WRONLY);  // waits for the capture to open the pipe
    if (fd < 0) return;
    std::vector<std::int16_t> block(kBlock);
    auto next = Clock::now();
    for (long k = 0; run_; ++k) {
      const bool tone = k % kBurstEvery < kBurstLength && k >= kBurstEvery;
      for (int i = 0; i < kBlock; ++i)
        block[i] = tone ? static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 1000.0 * (k * kBlock + i) / 44100)) : 0;
      std::this_thread::sleep_until(next);
      if (tone && k % kBurstEvery == 0) {
        std::lock_guard lk(mu_);
        onsets_.push_back(Clock::now());
      }
      if (::write(fd, block.data(), sizeof(std::int16_t) * kBlock) < 0) break;
      next += std::chrono::milliseconds(10);
    }
    ::close(fd);
  }

  std::string path_;
  std::atomic<bool> run_{true};
  std::mutex mu_;
  std::deque<Clock::time_point> onsets_;
  std::thread thread_;
};

// The output pulled at real time: the output time of each audible frame after a silence.
class Speaker {
 public:
  Speaker() : start_(Clock::now()) {}
  // Pulls up to now; the output times of burst starts heard in what came.
  std::vector<Clock::time_point> Pull() {
    std::vector<Clock::time_point> heard;
    const auto due = static_cast<std::size_t>(std::chrono::duration<double>(Clock::now() - start_).count() * 44100);
    if (due <= pulled_) return heard;
    kaudio::RecordPull(due - pulled_);
    const std::vector<float> rec = kaudio::RecordTake();
    for (std::size_t i = 0; i + 1 < rec.size(); i += 2) {
      const bool loud = std::fabs(rec[i]) > 0.05f;
      if (loud && quiet_ > 44100 / 4)
        heard.push_back(start_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(static_cast<double>(pulled_ + i / 2) / 44100)));
      quiet_ = loud ? 0 : quiet_ + 1;
    }
    pulled_ += rec.size() / 2;
    return heard;
  }

 private:
  Clock::time_point start_;
  std::size_t pulled_ = 0;
  std::size_t quiet_ = 0;
};

void BM_MouthToSpeaker(benchmark::State& state) {
  static kbench::TempFolder folder;
  std::random_device rd;
  setenv("KELDRA_LOOPBACK", ("127.63." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 250 + 1)).c_str(), 1);
  setenv("KELDRA_RUNTIME_DIR", kbench::MakeTempFolder().c_str(), 1);
  setenv("KELDRA_PRESENT", "headless", 1);
  setenv("KELDRA_AUDIO_SINK", "record", 1);
  unsetenv("KELDRA_AUDIO_RECORD_SPEED");
  ::signal(SIGPIPE, SIG_IGN);  // the capture closes the pipe before the writer stops
  const std::string pipe = (folder.path() / "mouth.pcm").string();
  ::mkfifo(pipe.c_str(), 0600);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", pipe.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);  // the pipe paces the capture
  kaudio::ReselectSink();
  ksys::SetProgramFolder(folder.path().string());
  CArray<_listmember> users;
  _listmember u{};
  wcsncpy(u.id, L"kim", 63);
  SetPassword(u, L"Secret");
  users.Add(u);
  std::filesystem::create_directories(folder.path() / "INI");
  SaveLoginUsers(CString(kbase::Utf8ToWide((folder.path() / "INI" / "Login_Cfg.QXF").string())), users, CString());

  CSingleDocTemplate tmpl(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(COrvexView));
  tmpl.OpenDocumentFile(nullptr, FALSE);
  COrvexView* view = g_pServerView;
  if (!view || !view->AudioCapture()) {
    state.SkipWithError("server");
    return;
  }
  // The client side: the RemoteLink session to this very server, then the microphone.
  GUIINFO_ClientStart(view->m_hWnd, "kim", "Secret", knet::LoopbackAddress(), 4100);
  MouthWriter mouth(pipe);
  if (!view->AudioCapture()->Start(0, 0)) {
    state.SkipWithError("microphone");
    return;
  }
  Speaker speaker;
  std::vector<double> ms;
  // Warm-up: the stream opens and the volume comes back before the first burst counted.
  const auto warm = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < warm) {
    kui::PumpUntilIdle();
    speaker.Pull();
    mouth.Take();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::deque<Clock::time_point> onsets;
  for (auto _ : state) {
    bool got = false;
    const auto give_up = Clock::now() + std::chrono::seconds(6);
    while (!got && Clock::now() < give_up) {
      kui::PumpUntilIdle();
      for (auto t : mouth.Take()) onsets.push_back(t);
      for (auto heard : speaker.Pull()) {
        // The burst heard is the latest that started before it.
        while (onsets.size() > 1 && onsets[1] <= heard) onsets.pop_front();
        if (onsets.empty() || onsets.front() > heard) continue;
        const double took = std::chrono::duration<double, std::milli>(heard - onsets.front()).count();
        onsets.pop_front();
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
        got = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!got) {
      state.SkipWithError("no burst heard");
      break;
    }
  }
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["chunk_ms"] = kChunkMs;
    state.counters["queue12_ms"] = 12 * kChunkMs;
  }
  view->AudioCapture()->StopMicrophone();
  StopClientSession();
  view->m_bCloseAllowed = 1;
  ::DestroyWindow(::FindWindow(nullptr, L"Orvex"));
  ksys::SetProgramFolder("");
}

BENCHMARK(BM_MouthToSpeaker)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
