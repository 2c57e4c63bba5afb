#pragma once
// Inside the audio layer: the player's shared core (decoder, decoded-frame ring, state) and the
// output that mixes every core into the sink.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/decoder.h"
#include "platform/audio/output.h"

namespace kaudio {

namespace detail {

// Linear-interpolating rate converter for stereo frames, kept across blocks.
class Resampler {
 public:
  void Reset(int from, int to);
  // Converts n stereo frames, appending the result to out.
  void Process(const float* in, std::size_t n, std::vector<float>& out);
  int from() const { return from_; }

 private:
  int from_ = 0;
  int to_ = 0;
  std::uint64_t step_ = 0;  // input frames per output frame, 32.32 fixed point
  std::uint64_t pos_ = 0;   // next output position; 0 is the previous block's last frame
  float prev_[2] = {0, 0};
};

// Fixed-size ring of stereo frames.
class FrameRing {
 public:
  explicit FrameRing(std::size_t frames) : buf_(frames * 2) {}
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return buf_.size() / 2; }
  std::size_t space() const { return capacity() - size_; }
  void Clear() { head_ = size_ = 0; }
  void Push(const float* frames, std::size_t n);
  // Adds n frames scaled by the left and right gains into out, and drops them.
  void MixOut(float* out, std::size_t n, float gainLeft, float gainRight);

 private:
  std::vector<float> buf_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

class Output;

}  // namespace detail

struct Player::Core {
  enum class State { Stopped, Playing, Paused };

  explicit Core(Player* p) : owner(p), ring(kRingFrames) {}

  static constexpr std::size_t kRingFrames = 16384;  // about 370 ms ahead
  static constexpr std::size_t kBlockFrames = 1024;

  Player* owner;

  // Decoder side; taken before `m` whenever both are needed.
  std::mutex decM;
  std::unique_ptr<Decoder> dec;
  detail::Resampler rs;

  // Everything below is guarded by `m`.
  mutable std::mutex m;
  std::condition_variable work;  // wakes the player's thread
  std::condition_variable data;  // wakes a pull waiting for frames
  State state = State::Stopped;
  bool open = false;
  bool stream = false;
  detail::FrameRing ring;
  bool eof = false;       // the decoder has delivered everything
  bool starving = false;  // a stream waits for pushed data
  bool atEnd = false;     // playing ended at the end of the file
  bool needDataSent = false;  // the callback was told; it is told again after a push
  bool failed = false;        // the play ended because the output lost its device
  std::uint64_t run = 0;      // counts the runs started by open, play after the end, stop, seek
  std::vector<std::uint8_t> input;  // pushed stream data not yet handed to the decoder
  std::uint32_t srcRate = 0;
  std::uint64_t baseFrames = 0;  // source position where the current run started
  std::uint64_t playedOut = 0;   // output frames played since then
  std::int64_t lengthFrames = -1;
  StreamInfo info;
  int volLeft = 100;
  int volRight = 100;
  PlayerCallback callback = nullptr;
  unsigned callbackMask = 0;
  void* callbackUser = nullptr;
  std::shared_ptr<void> callbackKeep;  // owns what callbackUser points to, when the caller gave it
  bool quit = false;
  bool threadStarted = false;
  bool threadDone = false;
  Player* orphan = nullptr;  // released while its thread ran on: deleted by that thread at its end
  std::thread thread;

  // Mixes up to `frames` of this player's frames into out while it plays; with wait set it
  // first waits (bounded) for its thread to have decoded them. Returns how many frames a playing
  // memory stream could not give (the output played silence in their place); *playing tells
  // whether it played.
  std::size_t Render(float* out, std::size_t frames, bool wait, bool* playing);
  // The output lost its device: a play under way (playing or paused) ends as failed.
  void Fail();
  // The player's thread.
  static void Run(std::shared_ptr<Core> self);

  bool NeedsWork() const;
  std::uint64_t PositionFrames() const;
  void ResetRun(std::uint64_t base);
};

namespace detail {

class Output {
 public:
  static Output& Get();

  void Register(const std::shared_ptr<Player::Core>& core);
  void Unregister(const Player::Core* core);
  // Opens the sink when it is closed (a play is starting) and tells what it plays into; None
  // when it cannot play.
  SinkKind EnsureStarted();
  void Reselect();
  // Adds every playing player into out (frames stereo frames, zeroed here first) and limits
  // the sum to -1..1. Called by the open sink (its thread, or a pull); silence once the device
  // was lost. Counts the quiet time that closes the sink.
  void Mix(float* out, std::size_t frames, bool wait);
  std::size_t RecordPull(std::size_t frames);
  std::vector<float> RecordTake();
  std::uint64_t StreamShortfall() const { return shortfall_.load(); }
  // The sound device reported its removal (any thread, the device's own included).
  void DeviceLost();
  void SetLostCallback(std::function<void()> cb);
  bool NoDevice();

  // The recording sink's own master level (0..kMaxMasterLevel), standing for the sound card's
  // master volume while the recording sink replaces the card; applied to the whole mix.
  static constexpr std::uint32_t kMaxMasterLevel = 65535;
  std::uint32_t MasterLevel() const { return master_.load(); }
  void SetMasterLevel(std::uint32_t v) { master_ = std::min(v, kMaxMasterLevel); }
  // Whether the output is (or, before it starts, will be) the recording sink.
  bool RecordingChosen();

  void Log(const std::wstring& line);
  void SetLog(std::function<void(const std::wstring&)> cb);
  void SetFault(std::string reason) {
    std::lock_guard lk(sinkM_);
    fault_ = std::move(reason);
  }
  void SetTestDevice(std::shared_ptr<TestSoundDevice> device);
  std::shared_ptr<TestSoundDevice> TestDevice();

  class Sink;

 private:
  Output() = default;
  ~Output();
  // Opens a sink as the environment chooses; needs sinkM_.
  void Start(std::wstring* logLine);
  // The sound device's sink, or null with why (a device that exists but fails, or none at all).
  std::unique_ptr<Sink> OpenDevice(std::string* error, bool* noDevice);
  // The keeper: lives while a sink with a thread of its own is open; closes it once the output
  // has been quiet for kOutputQuietMs or its device was lost, then ends. It waits without a
  // time-out: the sink's thread wakes it.
  void Keep();
  void WakeKeeper();
  void StopKeeper();

  std::mutex listM_;
  std::vector<std::shared_ptr<Player::Core>> cores_;

  std::mutex sinkM_;
  std::unique_ptr<Sink> sink_;
  SinkKind kind_ = SinkKind::None;  // what the output plays into; kept while it is closed for quiet
  bool manual_ = false;
  bool noDevice_ = false;           // the recording sink stands in for a missing device
  bool deviceSeen_ = false;         // a sound device opened once: its absence later is a loss
  bool failing_ = false;            // the device fails; said once until it opens again
  bool chosen_ = false;             // the environment's choice below was read (at the first start)
  std::string choice_;
  double speed_ = 0;
  std::string fault_;
  std::shared_ptr<TestSoundDevice> testDevice_;

  std::mutex keepM_;
  std::condition_variable keepCv_;
  bool keepWake_ = false;
  bool keepQuit_ = false;
  std::thread keeper_;
  std::atomic<bool> lost_{false};
  std::atomic<std::uint64_t> quietFrames_{0};

  std::mutex recM_;
  std::vector<float> recording_;
  std::atomic<std::uint32_t> master_{kMaxMasterLevel};
  std::atomic<std::uint64_t> shortfall_{0};

  std::mutex logM_;
  std::function<void(const std::wstring&)> log_;
  std::function<void()> lostCb_;
};

class Output::Sink {
 public:
  virtual ~Sink() = default;
  // Whether the sink mixes by itself (a thread, or a device's pulls): the keeper closes it once
  // quiet. The recording sink pulled by hand does not.
  virtual bool Runs() const { return true; }
};

// Keeps the sound system's own messages (ALSA's, also those of SDL's ALSA driver) off standard
// error; called before anything opens a card (mixer.cpp).
void QuietSoundSystem();

// The sinks (output_sdl.cpp, output.cpp); null with an error text when they cannot start. The
// sound device's sets *noDevice when the PC has no playback device at all.
std::unique_ptr<Output::Sink> OpenSdlSink(Output* out, std::string* error, bool* noDevice);
// Whether SDL sees a playback device (or cannot tell); false when its audio does not start.
bool SdlPlaybackDevicePresent();
std::unique_ptr<Output::Sink> OpenPacedRecordSink(Output* out, double speed);

}  // namespace detail
}  // namespace kaudio
