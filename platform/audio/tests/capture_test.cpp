// The microphone's MP3 encoder and its capture: what they deliver decodes back, through the
// player's memory stream, to the tone that went in.
#include "platform/audio/capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/testkit/testkit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Plays an MP3 stream through a player's memory stream into the recording sink: opened with its
// first bytes, the rest pushed; the recording of `seconds`.
std::vector<float> PlayStream(const Bytes& mp3, double seconds) {
  kaudio::Player* p = kaudio::CreatePlayer();
  const std::size_t first = std::min<std::size_t>(mp3.size(), 2000);
  EXPECT_TRUE(p->OpenMemoryStream(mp3.data(), first, kaudio::kFormatMp3));
  EXPECT_TRUE(p->PushStreamData(mp3.data() + first, mp3.size() - first));
  EXPECT_TRUE(p->Play());
  kaudio::RecordPull(static_cast<std::size_t>(seconds * kaudio::kOutputRate));
  p->Release();
  return kaudio::RecordTake();
}

// The samples of a tone as the capture delivers them.
std::vector<std::int16_t> Tone(double hz, double seconds) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kaudio::kCaptureRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * hz * i / kaudio::kCaptureRate)));
  return s;
}

class Mp3EncoderTest : public atest::AudioTest, public ::testing::WithParamInterface<double> {};

TEST_P(Mp3EncoderTest, OutputDecodesBackToTheTone) {
  const double hz = GetParam();
  kaudio::Mp3Encoder enc;
  ASSERT_TRUE(enc.Open(kaudio::kCaptureRate, kaudio::kCaptureChannels, kaudio::kCaptureKbps));
  const std::vector<std::int16_t> pcm = Tone(hz, 2.0);
  Bytes mp3;
  // In capture-sized blocks, as the microphone feeds it.
  for (std::size_t at = 0; at < pcm.size(); at += kaudio::kCaptureBlockFrames)
    ASSERT_TRUE(enc.Encode(pcm.data() + at, std::min<std::size_t>(kaudio::kCaptureBlockFrames, pcm.size() - at), &mp3));
  ASSERT_TRUE(enc.Flush(&mp3));
  // A constant 64 kbit/s: 8,000 bytes a second, give or take the last frame.
  EXPECT_NEAR(static_cast<double>(mp3.size()), 16000.0, 600.0);
  const std::vector<float> rec = PlayStream(mp3, 2.5);
  EXPECT_NEAR(atest::ToneFrequency(rec, kaudio::kOutputRate), hz, hz * 0.01);
  // All of it: no frame lost on the way.
  EXPECT_GE(atest::SoundingFrames(rec), static_cast<std::size_t>(1.95 * kaudio::kOutputRate));
}

INSTANTIATE_TEST_SUITE_P(Tones, Mp3EncoderTest, ::testing::Values(1000.0, 440.0, 3150.0));

TEST(Mp3Encoder, RefusesWhatLameCannotEncode) {
  kaudio::Mp3Encoder enc;
  EXPECT_FALSE(enc.Open(44100, 3, 64));
  EXPECT_FALSE(enc.IsOpen());
  Bytes out;
  std::int16_t s[4] = {};
  EXPECT_FALSE(enc.Encode(s, 4, &out));
}

class MicrophoneTest : public atest::AudioTest {
 protected:
  void TearDown() override {
    atest::ForgetCaptureFile();
    atest::AudioTest::TearDown();
  }
  // The capture devices, the first reading 3 s of a 1 kHz tone.
  void CaptureTone(std::vector<std::string>* names) {
    atest::WriteCaptureTone(dir_ / "mic.raw", 1000, 3.0, 0.5);
    atest::UseCaptureFile(dir_ / "mic.raw");
    ASSERT_TRUE(kaudio::ListCaptureDevices(names, 10));
    ASSERT_FALSE(names->empty());
  }
  ktest::TempDir dir_;
};

TEST_F(MicrophoneTest, CapturesTheFileAndHandsOnPiecesThatDecodeToIt) {
  std::vector<std::string> names;
  ASSERT_NO_FATAL_FAILURE(CaptureTone(&names));

  std::mutex mu;
  std::vector<Bytes> pieces;
  const std::size_t maxPiece = 150;  // smaller than a frame: frames are split
  kaudio::Microphone mic;
  std::string error;
  ASSERT_TRUE(mic.Open(names[0], maxPiece, [&](const std::uint8_t* d, std::size_t n) {
    std::lock_guard lk(mu);
    pieces.emplace_back(d, d + n);
  }, &error)) << error;
  auto bytes = [&] {
    std::lock_guard lk(mu);
    std::size_t n = 0;
    for (const Bytes& b : pieces) n += b.size();
    return n;
  };
  // Nothing before the start.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(bytes(), 0u);
  ASSERT_TRUE(mic.Start());
  // About 1.5 s of sound (8,000 bytes a second), bounded.
  for (int i = 0; i < 500 && bytes() < 12000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  mic.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::size_t stopped = bytes();
  ASSERT_GE(stopped, 12000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(bytes(), stopped);  // stopped means stopped
  mic.Close();

  Bytes mp3;
  for (const Bytes& b : pieces) {
    EXPECT_LE(b.size(), maxPiece);
    mp3.insert(mp3.end(), b.begin(), b.end());
  }
  const std::vector<float> rec = PlayStream(mp3, 2.0);
  EXPECT_NEAR(atest::ToneFrequency(rec, kaudio::kOutputRate), 1000.0, 10.0);
}

// Each piece is one whole MP3 frame, also when the encoder's thread falls behind (here: a sink
// that holds the first piece while the capture runs on), so that the server, which counts the
// chunks it has queued, counts frames.
TEST_F(MicrophoneTest, EveryPieceIsOneFrameAlsoAfterTheEncoderFellBehind) {
  std::vector<std::string> names;
  ASSERT_NO_FATAL_FAILURE(CaptureTone(&names));

  std::mutex mu;
  std::vector<Bytes> pieces;
  kaudio::Microphone mic;
  std::string error;
  ASSERT_TRUE(mic.Open(names[0], 102396, [&](const std::uint8_t* d, std::size_t n) {
    bool first;
    {
      std::lock_guard lk(mu);
      first = pieces.empty();
      pieces.emplace_back(d, d + n);
    }
    if (first) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }, &error)) << error;
  auto count = [&] {
    std::lock_guard lk(mu);
    return pieces.size();
  };
  ASSERT_TRUE(mic.Start());
  for (int i = 0; i < 500 && count() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  mic.Close();

  std::lock_guard lk(mu);
  ASSERT_GE(pieces.size(), 20u);
  for (const Bytes& b : pieces) {
    // An MPEG-1 layer III header at 44.1 kHz and 64 kbit/s: 208 bytes, 209 with padding.
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1] & 0xFE, 0xFA);
    EXPECT_EQ(b.size(), 208u + ((b[2] >> 1) & 1)) << "a piece holds more or less than one frame";
  }
}

TEST_F(MicrophoneTest, ADeviceThatIsNotThereIsNotOpened) {
  atest::WriteCaptureTone(dir_ / "mic.raw", 1000, 1.0, 0.5);
  atest::UseCaptureFile(dir_ / "mic.raw");
  kaudio::Microphone mic;
  std::string error;
  EXPECT_FALSE(mic.Open("no such microphone", 1000, [](const std::uint8_t*, std::size_t) {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(mic.IsOpen());
  EXPECT_FALSE(mic.Start());
}

}  // namespace
