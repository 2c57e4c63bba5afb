#pragma once
// Where the players' sound goes. Every playing player is mixed into one stereo output at
// kOutputRate, handed to a sink:
//  - sdl: the sound device, through SDL2 audio;
//  - record: a recording sink that keeps the mixed frames. It pulls frames only when asked
//    (RecordPull) so that tests advance playback exactly, or, when KELDRA_AUDIO_RECORD_SPEED
//    holds a factor above 0, on its own thread at that many times real time; KELDRA_AUDIO_RECORD_FILE
//    then names a file that receives the mix as raw stereo 32-bit floats.
// KELDRA_AUDIO_SINK=sdl|record chooses; without it the sound device is used when one opens.
// When the device does not open the output falls back to the recording sink running at real
// time, with a log line. The choice is made when the first player starts playing, or earlier
// by ActiveSink (the audio server asks at start whether its output can play).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kaudio {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

enum class SinkKind { None, Sdl, Record };

// Receives the audio layer's log lines (default: standard error).
void SetLogCallback(std::function<void(const std::wstring&)> callback);

// Starts the output if needed and tells which sink it uses: None when no sink could start at all
// (the log callback has the reason); the next call tries again.
SinkKind ActiveSink();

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
