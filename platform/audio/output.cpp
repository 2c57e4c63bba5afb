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
class ManualRecordSink : public Output::Sink {};

// Pulls the mix on its own thread at `speed` times real time, like a sound device would. With
// KELDRA_AUDIO_RECORD_FILE set, the mix is written to that file as it goes (raw stereo 32-bit
// floats at kOutputRate), so that another process can hear what a program played.
class PacedRecordSink : public Output::Sink {
 public:
  PacedRecordSink(Output* out, double speed) : out_(out), speed_(speed) {
    const char* file = std::getenv("KELDRA_AUDIO_RECORD_FILE");
    if (file && *file) file_ = std::fopen(file, "wb");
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

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool Output::RecordingChosen() {
  std::lock_guard lk(sinkM_);
  return sink_ ? kind_ == SinkKind::Record : Env("KELDRA_AUDIO_SINK") == "record";
}

std::unique_ptr<Output::Sink> OpenPacedRecordSink(Output* out, double speed) {
  return std::make_unique<PacedRecordSink>(out, speed);
}

Output& Output::Get() {
  static Output output;
  return output;
}

Output::~Output() {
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
    if (!sink_) Start(&logLine);
    kind = kind_;
  }
  // Logged outside the lock: the log callback may be anything.
  if (!logLine.empty()) Log(logLine);
  return kind;
}

void Output::Start(std::wstring* logLine) {
  if (!fault_.empty()) {
    *logLine = L"Audio: the output cannot play (" + kbase::Utf8ToWide(fault_) + L")";
    return;
  }
  std::string choice = Env("KELDRA_AUDIO_SINK");
  double speed = std::atof(Env("KELDRA_AUDIO_RECORD_SPEED").c_str());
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
    sink_ = OpenSdlSink(this, &error);
    if (sink_) {
      kind_ = SinkKind::Sdl;
      manual_ = false;
      return;
    }
    *logLine = L"Audio: no sound device (" + kbase::Utf8ToWide(error) + L"); playing into the recording sink";
    kind_ = SinkKind::Record;
    manual_ = false;
    sink_ = OpenPacedRecordSink(this, speed > 0 ? speed : 1.0);
  } catch (const std::exception& e) {
    // No thread for the recording sink: nothing can play; the next use tries again.
    sink_.reset();
    kind_ = SinkKind::None;
    manual_ = false;
    *logLine = L"Audio: the output cannot play (" + kbase::Utf8ToWide(e.what()) + L")";
  }
}

void Output::Reselect() {
  std::unique_ptr<Sink> old;
  {
    std::lock_guard lk(sinkM_);
    old = std::move(sink_);
    kind_ = SinkKind::None;
    manual_ = false;
  }
  old.reset();
  std::lock_guard rk(recM_);
  recording_.clear();
}

void Output::Mix(float* out, std::size_t frames, bool wait) {
  std::fill(out, out + frames * 2, 0.0f);
  std::vector<std::shared_ptr<Player::Core>> cores;
  {
    std::lock_guard lk(listM_);
    cores = cores_;
  }
  std::uint64_t missing = 0;
  for (auto& c : cores) missing += c->Render(out, frames, wait);
  if (missing > 0) shortfall_ += missing;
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

SinkKind ActiveSink() { return detail::Output::Get().EnsureStarted(); }

void ReselectSink() { detail::Output::Get().Reselect(); }

std::size_t RecordPull(std::size_t frames) { return detail::Output::Get().RecordPull(frames); }

std::vector<float> RecordTake() { return detail::Output::Get().RecordTake(); }

std::uint64_t StreamShortfallFrames() { return detail::Output::Get().StreamShortfall(); }

}  // namespace kaudio
