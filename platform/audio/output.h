#pragma once
// Where the players' sound goes. Every playing player is mixed into one stereo output at
// kOutputRate, handed to a sink:
//  - sdl: the sound device, through SDL2 audio;
//  - record: a recording sink that keeps the mixed frames. It pulls frames only when asked
//    (RecordPull) so that tests advance playback exactly, or, when KELDRA_AUDIO_RECORD_SPEED
//    holds a factor above 0, on its own thread at that many times real time; KELDRA_AUDIO_RECORD_FILE
//    then names a file that receives the mix as raw stereo 32-bit floats.
// KELDRA_AUDIO_SINK=sdl|record chooses; without it the sound device is used. On a PC without a
// playback device the output plays into the recording sink running at real time instead (the
// sound is decoded at its pace and discarded), said once in a log line. A device that exists but
// does not open (busy, a driver error), or that is removed while the output runs, leaves the
// output unable to play: plays are refused, plays under way end as failed (PlayerStatus::failed),
// the state callback hears of the loss, and the next start tries the device again.
// The sink is opened when a player starts playing (or by ActiveSink: the audio server asks at
// start whether its output can play) and closed again, the device released and its thread ended,
// once nothing has played for kOutputQuietMs: an idle output has no thread that wakes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kaudio {

namespace detail {
class Output;
}

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

enum class SinkKind { None, Sdl, Record };

// How long the output stays open after the last play ended before it is closed.
constexpr int kOutputQuietMs = 5000;

// Receives the audio layer's log lines (default: standard error).
void SetLogCallback(std::function<void(const std::wstring&)> callback);

// Starts the output if needed and tells which sink it uses: None when no sink could start at all
// (the log callback has the reason); the next call tries again.
SinkKind ActiveSink();

// Called, on a thread of the output, when the sound device was lost while the output ran (removed,
// or its driver failed): the plays under way have ended as failed and ActiveSink tries the device
// again. Keep it short (post a message); null removes it.
void SetDeviceLostCallback(std::function<void()> callback);

// Whether the output plays (or, before it starts, would play) into the recording sink because
// the PC has no playback device (not because KELDRA_AUDIO_SINK asks for it).
bool NoPlaybackDevice();

// Tests: a sound device of the test's own in place of SDL's. While one is set the PC has a
// playback device; it opens while `opens` is set (else its open fails as a busy device does), and
// takes the mix only when pulled. Remove() acts as SDL's report that the device was removed.
class TestSoundDevice {
 public:
  std::atomic<bool> opens{true};
  // Mixes the next frames into the device while the output has it open: how many (0 when closed).
  std::size_t Pull(std::size_t frames);
  void Remove();
  bool IsOpen() const { return open_.load(); }

 private:
  friend class detail::Output;
  std::atomic<bool> open_{false};
};
void SetTestSoundDevice(std::shared_ptr<TestSoundDevice> device);

// Tests: while a reason is set, no sink starts (as when the machine cannot give the output even a
// thread), and the log line names the reason. Empty clears it; takes effect at the next start.
void SetOutputFault(std::string reason);

// Stops the sink; the next use chooses again from the environment (tests).
void ReselectSink();

// Recording sink: mixes the next frames of every playing player into the recording, waiting
// (bounded) for each player's thread to have decoded them, and returns how many frames were
// mixed (0 when the sink is not a recording sink pulled by hand).
std::size_t RecordPull(std::size_t frames);

// The recorded frames, interleaved left/right, as floats in -1..1; the recording is emptied.
std::vector<float> RecordTake();

// Output frames that a playing memory stream could not give since the program started (its
// decoder was waiting for data, so silence played in their place): each one adds to the delay
// of a live stream from then on. For measurements.
std::uint64_t StreamShortfallFrames();

}  // namespace kaudio
