#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace {

class AudioOutput : public atest::AudioTest {};

// Waits (in real time, bounded at ten seconds) while a player that runs by itself on the active
// sink is still playing; returns its last status.
kaudio::PlayerStatus WaitWhilePlaying(kaudio::Player* p) {
  kaudio::PlayerStatus st;
  for (int i = 0; i < 1000; ++i) {
    p->GetStatus(&st);
    if (!st.playing) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return st;
}

// Waits (real time, bounded) until a condition holds.
template <class F>
bool WaitFor(F f) {
  for (int i = 0; i < 1000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

// A sound device of the test's own stands in for the card; the output's log lines are kept.
class SoundDevice : public atest::AudioTest {
 protected:
  void SetUp() override {
    atest::AudioTest::SetUp();
    unsetenv("KELDRA_AUDIO_SINK");
    kaudio::SetLogCallback([this](const std::wstring& line) {
      std::lock_guard lk(m_);
      lines_.push_back(line);
    });
    kaudio::SetDeviceLostCallback([this] { ++lostCalls_; });
    kaudio::SetTestSoundDevice(device_);
    kaudio::ReselectSink();
    atest::WriteWav(dir_ / "two.wav", 44100, 2, 2 * 44100, 0.5f, 0.5f);
    player_ = kaudio::CreatePlayer();
    ASSERT_TRUE(player_->OpenFile(kbase::Utf8ToWide((dir_ / "two.wav").string()), kaudio::kFormatAutodetect));
  }
  void TearDown() override {
    if (player_) player_->Release();
    kaudio::SetDeviceLostCallback(nullptr);
    kaudio::SetTestSoundDevice(nullptr);
    atest::AudioTest::TearDown();
  }
  std::vector<std::wstring> Lines() {
    std::lock_guard lk(m_);
    return lines_;
  }
  kaudio::PlayerStatus Status() {
    kaudio::PlayerStatus st;
    player_->GetStatus(&st);
    return st;
  }
  // The quiet time that closes the output, pulled through the device.
  void PullQuietTime() { device_->Pull(std::size_t(kaudio::kOutputRate) * kaudio::kOutputQuietMs / 1000 + 1024); }

  std::shared_ptr<kaudio::TestSoundDevice> device_ = std::make_shared<kaudio::TestSoundDevice>();
  ktest::TempDir dir_;
  kaudio::Player* player_ = nullptr;
  std::mutex m_;
  std::vector<std::wstring> lines_;
  std::atomic<int> lostCalls_{0};
};

TEST_F(SoundDevice, ADeviceThatFailsToOpenRefusesPlaysUntilItOpensThenPlaysWithoutARestart) {
  device_->opens = false;
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::None);
  EXPECT_FALSE(kaudio::NoPlaybackDevice());
  EXPECT_FALSE(player_->Play());
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::None);  // tried again, said once
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].find(L"cannot be opened (the device is busy)"), std::wstring::npos);
  device_->opens = true;
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Sdl);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[1], L"Audio: the sound device opens again");
  ASSERT_TRUE(player_->Play());
  device_->Pull(44100);
  kaudio::StreamTime pos;
  player_->GetPosition(&pos);
  EXPECT_EQ(pos.sec, 1u);
}

TEST_F(SoundDevice, ARemovedDeviceEndsThePlaysUnderWayAsFailedAndOpensAgainWhenItIsBack) {
  ASSERT_TRUE(player_->Play());
  device_->Pull(4410);
  device_->Remove();
  ASSERT_TRUE(WaitFor([&] { return !device_->IsOpen(); }));
  ASSERT_TRUE(WaitFor([&] { return lostCalls_ == 1; }));
  const kaudio::PlayerStatus st = Status();
  EXPECT_FALSE(st.playing);
  EXPECT_FALSE(st.paused);
  EXPECT_TRUE(st.failed);
  // Nothing plays while it is away; back, it plays again.
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::None);
  EXPECT_FALSE(player_->Play());
  device_->opens = true;
  ASSERT_TRUE(player_->Play());
  EXPECT_FALSE(Status().failed);
  EXPECT_TRUE(device_->IsOpen());
  EXPECT_EQ(device_->Pull(441), 441u);
  EXPECT_TRUE(Status().playing);
  // A second removal in the same run is a second loss.
  device_->Remove();
  ASSERT_TRUE(WaitFor([&] { return lostCalls_ == 2; }));
  EXPECT_TRUE(Status().failed);
}

TEST_F(SoundDevice, AQuietOutputReleasesTheDeviceAndAPlayOpensItAgainAtOnce) {
  ASSERT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Sdl);
  ASSERT_TRUE(device_->IsOpen());
  PullQuietTime();
  ASSERT_TRUE(WaitFor([&] { return !device_->IsOpen(); }));
  // The play opens it within its own call; the output is still the device, said once.
  atest::WriteWav(dir_ / "long.wav", 44100, 2, 8 * 44100, 0.5f, 0.5f);
  ASSERT_TRUE(player_->OpenFile(kbase::Utf8ToWide((dir_ / "long.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(player_->Play());
  EXPECT_TRUE(device_->IsOpen());
  EXPECT_EQ(device_->Pull(4410), 4410u);
  EXPECT_TRUE(Status().playing);
  // While a player plays (or a play starts), the device is kept however long.
  PullQuietTime();
  EXPECT_TRUE(device_->IsOpen());
  player_->Pause();
  PullQuietTime();
  ASSERT_TRUE(WaitFor([&] { return !device_->IsOpen(); }));
  ASSERT_TRUE(player_->Resume());
  EXPECT_TRUE(device_->IsOpen());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AudioOutput, WithoutASoundDeviceTheOutputFallsBackToTheRecordingSinkWithALogLine) {
  std::mutex m;
  std::vector<std::wstring> lines;
  kaudio::SetLogCallback([&](const std::wstring& line) {
    std::lock_guard lk(m);
    lines.push_back(line);
  });
  setenv("KELDRA_AUDIO_SINK", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "keldra-no-such-driver", 1);
  kaudio::ReselectSink();
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Record);
  EXPECT_TRUE(kaudio::NoPlaybackDevice());
  // The fallback runs by itself like a device; it is not pulled by hand.
  EXPECT_EQ(kaudio::RecordPull(100), 0u);
  // A play after the output closed for quiet opens the recording sink again, without a second line.
  ktest::TempDir dir;
  atest::WriteWav(dir / "short.wav", 44100, 2, 4410, 0.5f, 0.5f);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "short.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  EXPECT_FALSE(WaitWhilePlaying(p).playing);
  EXPECT_FALSE(WaitWhilePlaying(p).failed);
  p->Release();
  unsetenv("SDL_AUDIODRIVER");
  {
    std::lock_guard lk(m);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"recording sink"), std::wstring::npos);
  }
}

TEST_F(AudioOutput, AnOutputThatCannotPlayAtAllSaysWhyAndRefusesPlays) {
  std::vector<std::wstring> lines;
  kaudio::SetLogCallback([&](const std::wstring& line) { lines.push_back(line); });
  kaudio::SetOutputFault("no thread");
  kaudio::ReselectSink();
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::None);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], L"Audio: the output cannot play (no thread)");
  ktest::TempDir dir;
  atest::WriteWav(dir / "short.wav", 44100, 2, 4410, 0.5f, 0.5f);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "short.wav").string()), kaudio::kFormatAutodetect));
  EXPECT_FALSE(p->Play());
  // Once the output can start again, the next play starts it.
  kaudio::SetOutputFault("");
  EXPECT_TRUE(p->Play());
  EXPECT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Record);
  p->Release();
}

TEST_F(AudioOutput, SoundDeviceSinkPlaysThroughSdl) {
  // SDL's dummy driver stands for a sound card: it takes the mix on its own thread.
  setenv("KELDRA_AUDIO_SINK", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kaudio::ReselectSink();
  ASSERT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Sdl);
  unsetenv("SDL_AUDIODRIVER");

  ktest::TempDir dir;
  atest::WriteWav(dir / "short.wav", 44100, 2, 4410, 0.5f, 0.5f);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "short.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  EXPECT_FALSE(WaitWhilePlaying(p).playing);
  kaudio::StreamTime pos;
  p->GetPosition(&pos);
  EXPECT_EQ(pos.ms, 100u);
  p->Release();
}

TEST_F(AudioOutput, RecordingSinkCanRunByItselfFasterThanRealTime) {
  setenv("KELDRA_AUDIO_RECORD_SPEED", "50", 1);
  kaudio::ReselectSink();
  ASSERT_EQ(kaudio::ActiveSink(), kaudio::SinkKind::Record);
  unsetenv("KELDRA_AUDIO_RECORD_SPEED");
  ktest::TempDir dir;
  atest::WriteWav(dir / "one.wav", 44100, 2, 44100, 0.5f, 0.5f);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "one.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  EXPECT_FALSE(WaitWhilePlaying(p).playing);
  p->Release();
}

}  // namespace
