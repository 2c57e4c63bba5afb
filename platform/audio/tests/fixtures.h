#pragma once
// Sound files made by the tests themselves, and the test base that routes the output to the
// recording sink pulled by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace atest {

// A 16-bit PCM WAV whose every frame holds (left, right); mono files hold left.
void WriteWav(const std::filesystem::path& p, int rate, int channels, std::size_t frames, float left,
              float right);

// An MP3 of a tone whose loudness changes (so that VBR frames differ), written by libsndfile,
// with the encoder's length tag in its first frame.
void WriteMp3(const std::filesystem::path& p, int rate, int channels, std::size_t frames, bool vbr);

// Removes the first frame of an MP3 when it is the encoder's length tag ("Xing" or "Info").
bool StripLengthTag(const std::filesystem::path& p);

// A cue/bin disc image: one track per entry, each `seconds` long (in CD frames of 1/75 s: 75
// per second). An audio track's samples all hold its `value` (left) and -value (right); a data
// track is MODE1/2352 sectors of zeros. The cue names its bin relative to itself.
struct DiscTrack {
  long frames = 75;
  std::int16_t value = 1000;
  bool data = false;
};
void WriteDiscImage(const std::filesystem::path& cue, const std::vector<DiscTrack>& tracks);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p);

// The microphone's test source: a raw capture file of 16-bit mono PCM at the capture rate,
// `silence` seconds of silence, then `seconds` of a sine tone of `hz` at amplitude 0..1.
void WriteCaptureTone(const std::filesystem::path& p, double hz, double seconds, double amplitude,
                      double silence = 0);
// Makes the microphone read that file (SDL's disk audio driver) in this process and in the
// programs it starts; the sound output must be the recording sink then.
void UseCaptureFile(const std::filesystem::path& p);
void ForgetCaptureFile();

// The frequency of the tone in a recording (left channel of left/right pairs at `rate`), from
// the periods between its rising zero crossings (gaps and clicks left out); 0 without a tone.
double ToneFrequency(const std::vector<float>& rec, int rate);

// A recording sink's file as its float samples (none while the file is missing or empty).
std::vector<float> ReadRecording(const std::filesystem::path& p);

// Frames (left/right pairs) of a recording, and how many of them are not silent.
std::size_t Frames(const std::vector<float>& rec);
std::size_t SoundingFrames(const std::vector<float>& rec);

// Whether this PC has a sound card that can play (a playback device in /dev/snd): tests of a PC
// without one skip there.
bool HasPlaybackDevice();

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace atest
