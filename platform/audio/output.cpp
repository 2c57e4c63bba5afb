// The output: every playing player mixed into one stereo stream for the chosen sink.
#include "platform/audio/output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/audio/internal.h"
#include "platform/base/codepage.h"

namespace kaudio {
namespace detail {

namespace {

constexpr std::size_t kPullBlock = 1024;
// The recording keeps at most this much (ten minutes); older frames go first.
constexpr std::size_t kMaxRecordedFrames = std::size_t(kOutputRate) * 600;

// Records nothing itself: the output keeps the recording of pulls made by hand.
class ManualRecordSink : public Output::Sink {
 public:
  bool Runs() const override { return false; }
};

// The mix file of the paced recording sink: written anew by the first sink of the process, added
// to by the sinks opened after a quiet close.
std::atomic<bool> g_recordFileStarted{false};

// Pulls the mix on its own thread at `speed` times real time, like a sound device would. With
// KELDRA_AUDIO_RECORD_FILE set, the mix is written to that file as it goes (raw stereo 32-bit
// floats at kOutputRate), so that another process can hear what a program played.
class PacedRecordSink : public Output::Sink {
 public:
  PacedRecordSink(Output* out, double speed) : out_(out), speed_(speed) {
    const char* file = std::getenv("KELDRA_AUDIO_RECORD_FILE");
    if (file && *file) file_ = std::fopen(file, g_recordFileStarted.exchange(true) ? "ab" : "wb");
    thread_ = std::thread([this] { Run(); });
  }
  ~PacedRecordSink() override {
    run_ = false;
    thread_.join();
    if (file_) std::fclose(file_);
  }

 private:
  void Run() {
    constexpr std::size_t kTick = kOutputRate / 100;  // 10 ms of sound
    std::vector<float> buf(kTick * 2);
    auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(0.01 / speed_));
    auto next = std::chrono::steady_clock::now();
    while (run_) {
      out_->Mix(buf.data(), kTick, false);
      if (file_) {
        std::fwrite(buf.data(), sizeof(float), buf.size(), file_);
        std::fflush(file_);
      }
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  Output* out_;
  double speed_;
  std::atomic<bool> run_{true};
  std::FILE* file_ = nullptr;
  std::thread thread_;
};

// A test's sound device: open while the sink lives; it takes the mix when the test pulls it.
class TestDeviceSink : public Output::Sink {
 public:
  TestDeviceSink(std::shared_ptr<TestSoundDevice> device, std::atomic<bool>* open) : device_(std::move(device)), open_(open) {
    *open_ = true;
  }
  ~TestDeviceSink() override { *open_ = false; }

 private:
  std::shared_ptr<TestSoundDevice> device_;
  std::atomic<bool>* open_;
};

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool Output::RecordingChosen() {
  std::lock_guard lk(sinkM_);
  return kind_ != SinkKind::None ? kind_ == SinkKind::Record : Env("KELDRA_AUDIO_SINK") == "record";
}

std::unique_ptr<Output::Sink> OpenPacedRecordSink(Output* out, double speed) {
  return std::make_unique<PacedRecordSink>(out, speed);
}

Output& Output::Get() {
  static Output output;
  return output;
}

Output::~Output() {
  StopKeeper();
  std::lock_guard lk(sinkM_);
  sink_.reset();
}

void Output::Register(const std::shared_ptr<Player::Core>& core) {
  std::lock_guard lk(listM_);
  cores_.push_back(core);
}

void Output::Unregister(const Player::Core* core) {
  std::lock_guard lk(listM_);
  std::erase_if(cores_, [&](const auto& c) { return c.get() == core; });
}

SinkKind Output::EnsureStarted() {
  std::wstring logLine;
  SinkKind kind;
  {
    std::lock_guard lk(sinkM_);
    // A play is starting: the quiet time counts again from here, so the keeper leaves the sink.
    quietFrames_ = 0;
    if (sink_ && lost_) {
      kind = SinkKind::None;  // the keeper is closing it and tells of the loss
    } else {
      if (!sink_) {
        // A keeper that closed the last sink has let go of everything: it only ends.
        if (keeper_.joinable()) keeper_.join();
        Start(&logLine);
        if (sink_ && sink_->Runs()) {
          keepWake_ = false;
          keepQuit_ = false;
          keeper_ = std::thread([this] { Keep(); });
        }
      }
      kind = sink_ ? kind_ : SinkKind::None;
    }
  }
  // Logged outside the lock: the log callback may be anything.
  if (!logLine.empty()) Log(logLine);
  return kind;
}

std::unique_ptr<Output::Sink> Output::OpenDevice(std::string* error, bool* noDevice) {
  *noDevice = false;
  if (testDevice_) {
    if (!testDevice_->opens) {
      *error = "the device is busy";
      return nullptr;
    }
    return std::make_unique<TestDeviceSink>(testDevice_, &testDevice_->open_);
  }
  return OpenSdlSink(this, error, noDevice);
}

void Output::Start(std::wstring* logLine) {
  lost_ = false;
  if (!fault_.empty()) {
    *logLine = L"Audio: the output cannot play (" + kbase::Utf8ToWide(fault_) + L")";
    kind_ = SinkKind::None;
    return;
  }
  // The environment chooses at the first start; the sink opened again after a quiet close is the
  // same kind.
  if (!chosen_) {
    choice_ = Env("KELDRA_AUDIO_SINK");
    speed_ = std::atof(Env("KELDRA_AUDIO_RECORD_SPEED").c_str());
    chosen_ = true;
  }
  const std::string& choice = choice_;
  const double speed = speed_;
  try {
    if (choice == "record") {
      kind_ = SinkKind::Record;
      manual_ = speed <= 0;
      if (manual_) {
        sink_ = std::make_unique<ManualRecordSink>();
      } else {
        sink_ = OpenPacedRecordSink(this, speed);
      }
      return;
    }
    std::string error;
    bool noDevice = false;
    // Once the recording sink stands in for a missing device it stays: the PC has none.
    if (!noDevice_) {
      sink_ = OpenDevice(&error, &noDevice);
      if (sink_) {
        if (failing_) *logLine = L"Audio: the sound device opens again";
        kind_ = SinkKind::Sdl;
        manual_ = false;
        deviceSeen_ = true;
        failing_ = false;
        return;
      }
    }
    if (noDevice_ || (noDevice && !deviceSeen_)) {
      // No playback device on this PC: the sound is decoded at its pace and discarded.
      if (!noDevice_) *logLine = L"Audio: no sound device (" + kbase::Utf8ToWide(error) + L"); playing into the recording sink";
      noDevice_ = true;
      kind_ = SinkKind::Record;
      manual_ = false;
      sink_ = OpenPacedRecordSink(this, speed > 0 ? speed : 1.0);
      return;
    }
    // A device that exists (or existed) but does not open: nothing can be heard, so nothing
    // plays; the next start tries again.
    if (!failing_) *logLine = L"Audio: the sound device cannot be opened (" + kbase::Utf8ToWide(error) + L"); nothing can play until it opens";
    failing_ = true;
    kind_ = SinkKind::None;
    manual_ = false;
  } catch (const std::exception& e) {
    // No thread for the recording sink: nothing can play; the next use tries again.
    sink_.reset();
    kind_ = SinkKind::None;
    manual_ = false;
    *logLine = L"Audio: the output cannot play (" + kbase::Utf8ToWide(e.what()) + L")";
  }
}

void Output::Keep() {
  for (;;) {
    {
      std::unique_lock k(keepM_);
      keepCv_.wait(k, [&] { return keepWake_ || keepQuit_; });
      if (keepQuit_) return;
      keepWake_ = false;
    }
    std::unique_ptr<Sink> old;
    bool lostNow = false;
    {
      std::lock_guard lk(sinkM_);
      if (lost_) {
        old = std::move(sink_);
        lostNow = true;
        kind_ = SinkKind::None;
        failing_ = true;
      } else if (quietFrames_ >= std::uint64_t(kOutputRate) * kOutputQuietMs / 1000) {
        old = std::move(sink_);
      }
    }
    if (!old) continue;
    if (lostNow) {
      // What played ends as failed, not as played to its end.
      std::vector<std::shared_ptr<Player::Core>> cores;
      {
        std::lock_guard lk(listM_);
        cores = cores_;
      }
      for (auto& c : cores) c->Fail();
    }
    old.reset();  // the device is closed (or the thread ended) outside every lock
    if (lostNow) {
      Log(L"Audio: the sound device was lost; nothing can play until it opens again");
      std::function<void()> cb;
      {
        std::lock_guard lk(logM_);
        cb = lostCb_;
      }
      if (cb) cb();
    }
    return;  // the next start makes a new keeper
  }
}

void Output::WakeKeeper() {
  std::lock_guard k(keepM_);
  keepWake_ = true;
  keepCv_.notify_all();
}

void Output::StopKeeper() {
  {
    std::lock_guard k(keepM_);
    keepQuit_ = true;
    keepCv_.notify_all();
  }
  if (keeper_.joinable()) keeper_.join();
}

void Output::DeviceLost() {
  if (lost_.exchange(true)) return;
  WakeKeeper();
}

void Output::SetLostCallback(std::function<void()> cb) {
  std::lock_guard lk(logM_);
  lostCb_ = std::move(cb);
}

bool Output::NoDevice() {
  {
    std::lock_guard lk(sinkM_);
    if (kind_ != SinkKind::None || failing_) return noDevice_;
    if (Env("KELDRA_AUDIO_SINK") == "record" || testDevice_) return false;
  }
  return !SdlPlaybackDevicePresent();
}

void Output::SetTestDevice(std::shared_ptr<TestSoundDevice> device) {
  std::lock_guard lk(sinkM_);
  testDevice_ = std::move(device);
}

std::shared_ptr<TestSoundDevice> Output::TestDevice() {
  std::lock_guard lk(sinkM_);
  return testDevice_;
}

void Output::Reselect() {
  // The keeper goes first: it takes sinkM_ itself.
  StopKeeper();
  std::unique_ptr<Sink> old;
  {
    std::lock_guard lk(sinkM_);
    old = std::move(sink_);
    kind_ = SinkKind::None;
    manual_ = false;
    noDevice_ = false;
    deviceSeen_ = false;
    failing_ = false;
    lost_ = false;
    chosen_ = false;
  }
  old.reset();
  std::lock_guard rk(recM_);
  recording_.clear();
}

void Output::Mix(float* out, std::size_t frames, bool wait) {
  std::fill(out, out + frames * 2, 0.0f);
  // A lost device hears nothing: what played does not run on into it.
  if (lost_) return;
  std::vector<std::shared_ptr<Player::Core>> cores;
  {
    std::lock_guard lk(listM_);
    cores = cores_;
  }
  std::uint64_t missing = 0;
  bool any = false;
  for (auto& c : cores) {
    bool playing = false;
    missing += c->Render(out, frames, wait, &playing);
    any = any || playing;
  }
  if (missing > 0) shortfall_ += missing;
  // Quiet long enough: the keeper closes the sink (once; a play starting counts again from 0).
  const std::uint64_t quiet = std::uint64_t(kOutputRate) * kOutputQuietMs / 1000;
  if (any) {
    quietFrames_ = 0;
  } else if (quietFrames_ < quiet && (quietFrames_ += frames) >= quiet) {
    WakeKeeper();
  }
  const std::uint32_t master = master_.load();
  const float gain = master >= kMaxMasterLevel ? 1.0f : static_cast<float>(master) / kMaxMasterLevel;
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

std::size_t Output::RecordPull(std::size_t frames) {
  EnsureStarted();
  {
    std::lock_guard lk(sinkM_);
    if (kind_ != SinkKind::Record || !manual_) return 0;
  }
  std::vector<float> buf(kPullBlock * 2);
  std::size_t done = 0;
  while (done < frames) {
    std::size_t n = std::min(kPullBlock, frames - done);
    Mix(buf.data(), n, true);
    std::lock_guard rk(recM_);
    recording_.insert(recording_.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n * 2));
    if (recording_.size() > kMaxRecordedFrames * 2) {
      recording_.erase(recording_.begin(),
                       recording_.begin() + static_cast<std::ptrdiff_t>(recording_.size() - kMaxRecordedFrames * 2));
    }
    done += n;
  }
  return done;
}

std::vector<float> Output::RecordTake() {
  std::lock_guard rk(recM_);
  std::vector<float> r;
  r.swap(recording_);
  return r;
}

void Output::Log(const std::wstring& line) {
  std::function<void(const std::wstring&)> cb;
  {
    std::lock_guard lk(logM_);
    cb = log_;
  }
  if (cb) {
    cb(line);
  } else {
    std::fprintf(stderr, "%s\n", kbase::WideToUtf8(line).c_str());
  }
}

void Output::SetLog(std::function<void(const std::wstring&)> cb) {
  std::lock_guard lk(logM_);
  log_ = std::move(cb);
}

}  // namespace detail

void SetLogCallback(std::function<void(const std::wstring&)> callback) {
  detail::Output::Get().SetLog(std::move(callback));
}

void SetOutputFault(std::string reason) { detail::Output::Get().SetFault(std::move(reason)); }

void SetDeviceLostCallback(std::function<void()> callback) { detail::Output::Get().SetLostCallback(std::move(callback)); }

bool NoPlaybackDevice() { return detail::Output::Get().NoDevice(); }

std::size_t TestSoundDevice::Pull(std::size_t frames) {
  std::vector<float> buf(detail::kPullBlock * 2);
  std::size_t done = 0;
  while (done < frames && open_) {
    const std::size_t n = std::min(detail::kPullBlock, frames - done);
    detail::Output::Get().Mix(buf.data(), n, true);
    done += n;
  }
  return done;
}

void TestSoundDevice::Remove() {
  opens = false;
  if (open_) detail::Output::Get().DeviceLost();
}

void SetTestSoundDevice(std::shared_ptr<TestSoundDevice> device) { detail::Output::Get().SetTestDevice(std::move(device)); }

SinkKind ActiveSink() { return detail::Output::Get().EnsureStarted(); }

void ReselectSink() { detail::Output::Get().Reselect(); }

std::size_t RecordPull(std::size_t frames) { return detail::Output::Get().RecordPull(frames); }

std::vector<float> RecordTake() { return detail::Output::Get().RecordTake(); }

std::uint64_t StreamShortfallFrames() { return detail::Output::Get().StreamShortfall(); }

}  // namespace kaudio
