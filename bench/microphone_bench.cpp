// Mouth-to-speaker latency of a remote microphone over loopback, both audio servers' ends in this
// process (real clock): the RemoteLink session and the AudioLink stream of the client side against
// the server side of the same Orvex objects. The microphone is SDL's disk audio driver reading a
// pipe that this benchmark writes in real time, 10 ms at a time; the output is the recording sink
// pulled at real time on its own thread, like a sound device. Every 2 s a tone burst starts: its
// latency runs from the moment its first block enters the capture pipe to the output time of its
// first audible frame. Measured with the stream open and the volume restored (after a warm-up);
// median and 99th percentile. One chunk is one MP3 frame: 1152 samples at 44.1 kHz, 26.1 ms.
//
// Once the stream plays, the chain is a queue of fixed delay, set when the stream starts plus
// any silence the output had to play since (a late chunk when the player ran dry). The counters
// break the median down:
//   queue12_ms   the 12 chunks the server waits for before the stream opens;
//   codec_ms     the MP3 codec's own share: the samples LAME needs beyond 12 frames before it
//                gives the 12th (its look-ahead), and the encoder's plus the decoder's delay
//                (leading samples of the decoded stream), measured here with the same encoder;
//   block_ms     the mouth hands its samples over in 10 ms blocks, stamped when the block enters,
//                so the sample that completes the 12th frame enters up to 10 ms early (negative);
//   underrun_ms  silence the output played while the stream waited for data, before the burst;
//   start_ms     the rest: capture, encoder thread, main window, sender, loopback, receive and
//                play threads, opening the stream and the output's first pull;
//   own_ms       what is not prescribed: median - queue12 - codec - block = start + underrun.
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
#include "common/accounts/Accounts.h"
#include "platform/audio/capture.h"
#include "platform/audio/decoder.h"
#include "platform/audio/output.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/sys/process.h"
#include "platform/ui/uihost.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = kaudio::kCaptureRate;
constexpr int kFrame = 1152;                // samples of one MP3 frame, one chunk
constexpr int kBlock = 441;                 // 10 ms of capture
constexpr int kBurstEvery = 200;            // blocks: a burst every 2 s
constexpr int kBurstLength = 50;            // blocks: 0.5 s of tone
constexpr int kOpenAt = orvex::kAudioOpenAt;
constexpr double kMsPerSample = 1000.0 / kRate;

std::int16_t Tone(long sample) { return static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 1000.0 * sample / kRate)); }

// What the MP3 codec itself adds, in samples, found with the encoder the microphone uses.
struct CodecFacts {
  long needed = 0;  // samples fed when LAME gives the 12th frame
  long delay = 0;   // leading samples of the decoded stream: the encoder's and the decoder's delay
};

CodecFacts MeasureCodec() {
  CodecFacts f;
  kaudio::Mp3Encoder enc;
  if (!enc.Open(kRate, 1, kaudio::kCaptureKbps)) return f;
  // A tone from sample `onset` on, fed one sample at a time: with the bit reservoir off each
  // frame comes out alone, as soon as LAME has what it needs for it.
  constexpr long kOnset = 20000, kLength = 40000;
  std::vector<std::int16_t> pcm(kLength);
  for (long i = kOnset; i < kLength; ++i) pcm[static_cast<std::size_t>(i)] = Tone(i);
  std::vector<std::uint8_t> mp3;
  int frames = 0;
  for (long i = 0; i < kLength; ++i) {
    const std::size_t before = mp3.size();
    enc.Encode(&pcm[static_cast<std::size_t>(i)], 1, &mp3);
    if (mp3.size() > before && ++frames == kOpenAt) f.needed = i + 1;
  }
  std::unique_ptr<kaudio::Decoder> dec = kaudio::OpenStreamDecoder(mp3.data(), mp3.size());
  if (!dec) return f;
  std::vector<float> out;
  std::vector<float> buf(2 * 4096);
  for (;;) {
    kaudio::Decoder::Status st = kaudio::Decoder::Ok;
    const std::size_t got = dec->Read(buf.data(), 4096, &st);
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(2 * got));
    if (st != kaudio::Decoder::Ok) break;
  }
  // Where the decoded tone starts, refined to the shift at which it lines up with the input best
  // (within half a period: the tone repeats itself every 44.1 samples).
  auto first_loud = [](auto at, long n) {
    long i = 0;
    while (i < n && std::fabs(at(i)) < 0.05) ++i;
    return i;
  };
  const long heard = first_loud([&](long i) { return out[static_cast<std::size_t>(2 * i)]; }, static_cast<long>(out.size() / 2));
  const long sent = first_loud([&](long i) { return pcm[static_cast<std::size_t>(i)] / 32768.0; }, kLength);
  double best = 0;
  for (long d = heard - sent - 22; d <= heard - sent + 22; ++d) {
    double sum = 0;
    for (long i = kOnset + 2000; i < kOnset + 6000 && 2 * (i + d) < static_cast<long>(out.size()); ++i)
      sum += out[static_cast<std::size_t>(2 * (i + d))] * pcm[static_cast<std::size_t>(i)];
    if (sum > best) {
      best = sum;
      f.delay = d;
    }
  }
  return f;
}

// Writes the capture pipe in real time: silence, and a 1 kHz burst every 2 s whose start it notes.
class MouthWriter {
 public:
  explicit MouthWriter(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~MouthWriter() {
    run_ = false;
    // A writer still waiting for the capture to open the pipe is let through.
    const int unblock = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (unblock >= 0) ::close(unblock);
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
      for (int i = 0; i < kBlock; ++i) block[i] = tone ? Tone(k * kBlock + i) : 0;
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

// The output pulled at real time on its own thread, like a sound device (the client's main
// window, which hands the encoded pieces on, runs on this benchmark's thread): the output time of
// each audible frame after a silence, with the stream's shortfall so far.
class Speaker {
 public:
  struct Heard {
    Clock::time_point at;
    std::uint64_t shortfall;  // frames of silence the stream had cost by then
  };
  Speaker() : start_(Clock::now()), thread_([this] { Run(); }) {}
  ~Speaker() {
    run_ = false;
    thread_.join();
  }
  std::vector<Heard> Take() {
    std::lock_guard lk(mu_);
    std::vector<Heard> h;
    h.swap(heard_);
    return h;
  }

 private:
  void Run() {
    while (run_) {
      const auto due = static_cast<std::size_t>(std::chrono::duration<double>(Clock::now() - start_).count() * kRate);
      if (due > pulled_) {
        kaudio::RecordPull(due - pulled_);
        const std::uint64_t shortfall = kaudio::StreamShortfallFrames();
        const std::vector<float> rec = kaudio::RecordTake();
        for (std::size_t i = 0; i + 1 < rec.size(); i += 2) {
          const bool loud = std::fabs(rec[i]) > 0.05f;
          if (loud && quiet_ > kRate / 4) {
            std::lock_guard lk(mu_);
            heard_.push_back({start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                           static_cast<double>(pulled_ + i / 2) / kRate)),
                              shortfall});
          }
          quiet_ = loud ? 0 : quiet_ + 1;
        }
        pulled_ += rec.size() / 2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  Clock::time_point start_;
  std::size_t pulled_ = 0;
  std::size_t quiet_ = 0;
  std::atomic<bool> run_{true};
  std::mutex mu_;
  std::vector<Heard> heard_;
  std::thread thread_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_MouthToSpeaker(benchmark::State& state) {
  const CodecFacts codec = MeasureCodec();
  if (codec.needed == 0 || codec.delay == 0) {
    state.SkipWithError("codec");
    return;
  }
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
  {
    // The log-in runs on the session's thread.
    std::string id, password, address;
    int base = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!orvex::ClientSessionLogin(id, password, address, base) && Clock::now() < end) {
      kui::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  MouthWriter mouth(pipe);
  if (!view->AudioCapture()->Start(0, 0)) {
    state.SkipWithError("microphone");
    return;
  }
  Speaker speaker;
  // The prescribed share and the codec's, and where the mouth's blocks put the sample that
  // completes the 12th frame.
  const double queue12 = kOpenAt * kFrame * kMsPerSample;
  const double codecMs = static_cast<double>(codec.needed - kOpenAt * kFrame + codec.delay) * kMsPerSample;
  const double blockMs = static_cast<double>((codec.needed - 1) / kBlock * kBlock - codec.needed) * kMsPerSample;
  std::vector<double> ms, underrun, start;
  // Warm-up: the stream opens and the volume comes back before the first burst counted.
  const auto warm = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < warm) {
    kui::PumpUntilIdle();
    speaker.Take();
    mouth.Take();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::deque<Clock::time_point> onsets;
  for (auto _ : state) {
    bool got = false;
    const auto give_up = Clock::now() + std::chrono::seconds(6);
    while (!got && Clock::now() < give_up) {
      kui::PumpUntilIdle();
      for (auto t : mouth.Take()) onsets.push_back(t);
      for (const Speaker::Heard& heard : speaker.Take()) {
        // The burst heard is the latest that started before it.
        while (onsets.size() > 1 && onsets[1] <= heard.at) onsets.pop_front();
        if (got || onsets.empty() || onsets.front() > heard.at) continue;
        const double took = std::chrono::duration<double, std::milli>(heard.at - onsets.front()).count();
        onsets.pop_front();
        ms.push_back(took);
        underrun.push_back(static_cast<double>(heard.shortfall) * 1000.0 / kaudio::kOutputRate);
        start.push_back(took - queue12 - codecMs - blockMs - underrun.back());
        state.SetIterationTime(took / 1000);
        got = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!got) {
      state.SkipWithError("no burst heard");
      break;
    }
  }
  if (!ms.empty()) {
    const double median = Median(ms);
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["chunk_ms"] = kFrame * kMsPerSample;
    state.counters["queue12_ms"] = queue12;
    state.counters["codec_ms"] = codecMs;
    state.counters["block_ms"] = blockMs;
    state.counters["underrun_ms"] = Median(underrun);
    state.counters["start_ms"] = Median(start);
    state.counters["own_ms"] = median - queue12 - codecMs - blockMs;
  }
  view->AudioCapture()->StopMicrophone();
  StopClientSession();
  view->m_bCloseAllowed = 1;
  ::DestroyWindow(::FindWindow(nullptr, L"Orvex"));
  ksys::SetProgramFolder("");
}

BENCHMARK(BM_MouthToSpeaker)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
