#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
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
  unsetenv("SDL_AUDIODRIVER");
  {
    std::lock_guard lk(m);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"recording sink"), std::wstring::npos);
  }
  // The fallback runs by itself like a device; it is not pulled by hand.
  EXPECT_EQ(kaudio::RecordPull(100), 0u);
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
