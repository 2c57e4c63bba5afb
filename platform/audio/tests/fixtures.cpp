/*
 * Makes the input files for the audio tests (sound files, CD images, raw capture samples) and
 * measures what the player recorded. The writers create missing parent directories and replace an
 * existing file. Recordings are interleaved stereo floats, so the measuring functions step through
 * them two values at a time. Capture input and the recording sink are chosen through environment
 * variables, which belong to the whole process; the fixture's SetUp and TearDown therefore put the
 * sink back to recording around each test.
 */
#include "platform/audio/tests/fixtures.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/audio/output.h"

namespace atest {

namespace {

// Shared by the WAV and MP3 writers. A negative bitrateMode leaves the library's default alone;
// otherwise the mode is set before the first samples are written, since the encoder needs it by
// then. The frame count is the sample count divided by channels, so channels must not be zero.
void Write(const std::filesystem::path& p, int format, int rate, int channels, const std::vector<float>& samples,
           int bitrateMode) {
  std::filesystem::create_directories(p.parent_path());
  SF_INFO info {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error(std::string("cannot write ") + p.string() + ": " + sf_strerror(nullptr));
  if (bitrateMode >= 0) sf_command(f, SFC_SET_BITRATE_MODE, &bitrateMode, sizeof bitrateMode);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(f);
}

}  // namespace

void WriteWav(const std::filesystem::path& p, int rate, int channels, std::size_t frames, float left, float right) {
  std::vector<float> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i * channels] = left;
    // Mono takes only the left value; channels past the second stay silent.
    if (channels > 1) s[i * channels + 1] = right;
  }
  Write(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, s, -1);
}

void WriteMp3(const std::filesystem::path& p, int rate, int channels, std::size_t frames, bool vbr) {
  std::vector<float> s(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    // Loudness switches every quarter second, and the pitch steps through 300, 500, 700, 900 and
    // 1100 Hz, 5000 frames each. At 44100 Hz, frame 11025 is the first quiet one. A rate below 4
    // would divide by zero here.
    double loud = (i / (rate / 4)) % 2 == 0 ? 0.4 : 0.02;
    double v = loud * std::sin(static_cast<double>(i) * 2 * M_PI * (300.0 + 200.0 * ((i / 5000) % 5)) / rate);
    for (int c = 0; c < channels; ++c) s[i * channels + c] = static_cast<float>(v);
  }
  Write(p, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, rate, channels, s,
        vbr ? SF_BITRATE_MODE_VARIABLE : SF_BITRATE_MODE_CONSTANT);
}

void WriteDiscImage(const std::filesystem::path& cue, const std::vector<DiscTrack>& tracks) {
  std::filesystem::create_directories(cue.parent_path());
  std::filesystem::path bin = cue;
  bin.replace_extension(".bin");
  std::ofstream b(bin, std::ios::binary | std::ios::trunc);
  std::ofstream c(cue, std::ios::trunc);
  c << "FILE \"" << bin.filename().string() << "\" BINARY\n";
  long at = 0;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    char index[64];
    // Index times are minutes:seconds:frames at 75 frames a second, counted from the start of the
    // .bin. Tracks of 150, 75 and 150 frames start at 00:00:00, 00:02:00 and 00:03:00.
    std::snprintf(index, sizeof index, "    INDEX 01 %02ld:%02ld:%02ld\n", at / 4500, at / 75 % 60, at % 75);
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02zu %s\n", t + 1, tracks[t].data ? "MODE1/2352" : "AUDIO");
    c << head << index;
    // One raw sector is 2352 bytes: 588 stereo frames of 16 bits. The right channel is the left
    // negated, so swapped channels show up; a data track is all zeros.
    std::vector<std::int16_t> sector(1176, 0);
    if (!tracks[t].data)
      for (std::size_t i = 0; i < 588; ++i) {
        sector[2 * i] = tracks[t].value;
        sector[2 * i + 1] = static_cast<std::int16_t>(-tracks[t].value);
      }
    for (long f = 0; f < tracks[t].frames; ++f)
      b.write(reinterpret_cast<const char*>(sector.data()), static_cast<std::streamsize>(sector.size() * 2));
    at += tracks[t].frames;
  }
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Removes the first MP3 frame if it holds a "Xing" or "Info" tag. Returns false, with the file
// untouched, if there is no such frame or nothing follows it.
bool StripLengthTag(const std::filesystem::path& p) {
  std::vector<std::uint8_t> b = ReadBytes(p);
  // MPEG-1 layer III frame size from the first header: 144 * bitrate / rate + padding.
  static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRate[] = {44100, 48000, 32000, 0};
  if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xFE) != 0xFA) return false;
  int kbps = kKbps[b[2] >> 4];
  int rate = kRate[(b[2] >> 2) & 3];
  if (kbps == 0 || rate == 0) return false;
  // At 128 kbit/s and 44100 Hz this is 417 bytes, or 418 with the padding bit set.
  std::size_t size = 144000u * kbps / rate + ((b[2] >> 1) & 1);
  if (b.size() <= size) return false;
  std::string head(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size));
  if (head.find("Xing") == std::string::npos && head.find("Info") == std::string::npos) return false;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data() + size), static_cast<std::streamsize>(b.size() - size));
  return true;
}

// Writes headerless 16-bit mono samples, the silence first. Keep amplitude within 1, or the
// samples no longer fit 16 bits.
void WriteCaptureTone(const std::filesystem::path& p, double hz, double seconds, double amplitude, double silence) {
  constexpr int kRate = 44100;
  const auto quiet = static_cast<std::size_t>(silence * kRate);
  const auto tone = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> s(quiet + tone, 0);
  for (std::size_t i = 0; i < tone; ++i)
    s[quiet + i] = static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(2 * M_PI * hz * i / kRate)));
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size() * sizeof s[0]));
}

// SDL takes its driver and input file from these variables, so call this before the capture device
// is opened.
void UseCaptureFile(const std::filesystem::path& p) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", p.c_str(), 1);
}

void ForgetCaptureFile() {
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILEIN");
}

double ToneFrequency(const std::vector<float>& rec, int rate) {
  // The periods between rising zero crossings (placed between frames by interpolation); the mean
  // of those near the median, so that a gap or a click does not count.
  std::vector<double> periods;
  double previous = -1;
  for (std::size_t i = 2; i + 1 < rec.size(); i += 2) {
    const float a = rec[i - 2], b = rec[i];
    if (a < 0 && b >= 0) {
      // The crossing lies a / (a - b) of the way from one frame to the next: for a = -1 and b = 3,
      // a quarter. Only the left channel is read.
      const double at = static_cast<double>(i / 2 - 1) + a / (a - b);
      if (previous >= 0) periods.push_back(at - previous);
      previous = at;
    }
  }
  if (periods.empty()) return 0;
  std::vector<double> sorted = periods;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  double sum = 0;
  long n = 0;
  // With periods 44, 44, 44 and 300 the median is 44, so 300 is dropped and the result is 44100 *
  // 3 / 132, about 1002 Hz.
  for (double p : periods)
    if (p > 0.75 * median && p < 1.25 * median) sum += p, ++n;
  return n > 0 && sum > 0 ? rate * n / sum : 0;
}

std::size_t Frames(const std::vector<float>& rec) { return rec.size() / 2; }

std::vector<float> ReadRecording(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<float> rec(bytes.size() / sizeof(float));
  // Bytes left over after the last whole float are dropped.
  if (!rec.empty()) std::memcpy(rec.data(), bytes.data(), rec.size() * sizeof(float));
  return rec;
}

// Counts a frame if either channel is not exactly zero, however quiet it is.
std::size_t SoundingFrames(const std::vector<float>& rec) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < rec.size(); i += 2) {
    if (rec[i] != 0.0f || rec[i + 1] != 0.0f) ++n;
  }
  return n;
}

bool HasPlaybackDevice() {
  std::error_code ec;
  // With the error code passed in, a missing /dev/snd makes the loop empty instead of throwing.
  // ALSA names playback nodes like pcmC0D0p; a final c means capture.
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

void AudioTest::SetUp() {
  setenv("KELDRA_AUDIO_SINK", "record", 1);
  unsetenv("KELDRA_AUDIO_RECORD_SPEED");
  kaudio::ReselectSink();
  // Throws away whatever an earlier test left in the recording.
  kaudio::RecordTake();
}

void AudioTest::TearDown() {
  kaudio::SetLogCallback(nullptr);
  setenv("KELDRA_AUDIO_SINK", "record", 1);
  kaudio::ReselectSink();
}

}  // namespace atest
