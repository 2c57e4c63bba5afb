#pragma once
// The microphone: a sound card input captured through SDL2 audio capture and encoded to MP3 by
// LAME, handed on in pieces of encoded audio. Tests feed the capture from a raw file through
// SDL's disk audio driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILEIN=16-bit mono PCM at
// kCaptureRate; see WriteCaptureTone in the audio test fixtures).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kaudio {

// What the microphone captures and encodes: 16-bit mono at 44.1 kHz, MPEG-1 layer III at a
// constant 64 kbit/s, one MP3 frame (1152 samples, about 26 ms) per piece as the encoder
// completes it.
constexpr int kCaptureRate = 44100;
constexpr int kCaptureChannels = 1;
constexpr int kCaptureKbps = 64;
constexpr int kCaptureBlockFrames = 441;  // 10 ms per capture callback
constexpr int kMp3FrameSamples = 1152;    // per channel in one MPEG-1 layer III frame

// MP3 encoding of 16-bit PCM through LAME, without a length tag (the output is a stream). The
// bit reservoir is off, so that each frame is complete as soon as its samples are.
class Mp3Encoder {
 public:
  Mp3Encoder();
  ~Mp3Encoder();
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;

  // False when the encoder refuses the settings (nothing is open then).
  bool Open(int rate, int channels, int kbps);
  bool IsOpen() const;
  // Encodes interleaved frames and appends the MP3 bytes completed so far to out (often none);
  // false on an encoder failure.
  bool Encode(const std::int16_t* pcm, std::size_t frames, std::vector<std::uint8_t>* out);
  // Appends what the encoder still holds (the last, padded frame).
  bool Flush(std::vector<std::uint8_t>* out);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The sound system starts for capture; otherwise its error text.
bool CaptureSystemAvailable(std::string* error);

// The names of the capture devices, in the order the sound system lists them, at most `max`:
// false when the sound system cannot be started for capture.
bool ListCaptureDevices(std::vector<std::string>* names, std::size_t max);

// One capture device with its encoder. Open prepares both; Start and Stop run and halt the
// capture (any number of times); each piece of encoded audio (at most maxPiece bytes) goes to the
// sink on the microphone's own thread, never on the sound system's.
class Microphone {
 public:
  using PieceSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

  Microphone();
  ~Microphone();  // stops and closes
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Opens the device of that name (empty: the system's default) and the encoder. Error texts:
  // the sound system's, or the encoder's refusal.
  bool Open(const std::string& device, std::size_t maxPiece, PieceSink sink, std::string* error);
  bool Start();
  void Stop();
  void Close();
  bool IsOpen() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kaudio
