// The audio-CD drive on disc images the tests write: the track table as the device's times,
// playing a track into the recording, pause, continue, stop, seek, the end of a play, no disc
// and discs with data tracks.
#include "platform/audio/cdaudio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/testkit/testkit.h"

namespace {

using kaudio::CdAudio;
using kaudio::CdMode;

TEST(CdTime, TextAndFramesConvertBothWays) {
  struct Case {
    long frames;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {150, "00:02:00"}, {74, "00:00:74"}, {75 * 61 + 3, "01:01:03"}, {75 * 60 * 79, "79:00:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(kaudio::CdTimeText(c.frames), c.text);
    long f = -1;
    EXPECT_TRUE(kaudio::ParseCdTime(c.text, &f));
    EXPECT_EQ(f, c.frames);
  }
  long f = 0;
  for (const char* bad : {"", "1:2", "00:60:00", "00:00:75", "00:00:00x", "-1:00:00", "a:b:c"})
    EXPECT_FALSE(kaudio::ParseCdTime(bad, &f)) << bad;
}

class CdDrive : public atest::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // Three audio tracks of 2 s, 1 s and 2 s, each of its own sample value.
    atest::WriteDiscImage(dir_ / "disc" / "audio.cue", {{150, 1000}, {75, 2000}, {150, 3000}});
    setenv("KELDRA_CDROM", (dir_ / "disc" / "audio.cue").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KELDRA_CDROM");
    AudioTest::TearDown();
  }
  ktest::TempDir dir_;
};

TEST_F(CdDrive, TheTrackTableInTheDevicesTimes) {
  EXPECT_EQ(CdAudio::FindDrive(), (dir_ / "disc" / "audio.cue").string());
  EXPECT_TRUE(CdAudio::DiscReadable(CdAudio::FindDrive()));
  EXPECT_TRUE(CdAudio::IsAudioDisc(CdAudio::FindDrive()));
  CdAudio cd;
  EXPECT_EQ(cd.Mode(), CdMode::Stopped);  // requests work before Open
  ASSERT_TRUE(cd.Open());
  EXPECT_TRUE(cd.MediaPresent());
  EXPECT_EQ(cd.TrackCount(), 3);
  EXPECT_EQ(cd.TrackStart(1), "00:02:00");
  EXPECT_EQ(cd.TrackStart(2), "00:04:00");
  EXPECT_EQ(cd.TrackStart(3), "00:05:00");
  EXPECT_EQ(cd.TrackLength(1), "00:02:00");
  EXPECT_EQ(cd.TrackLength(2), "00:01:00");
  EXPECT_EQ(cd.TrackLength(3), "00:02:00");
  EXPECT_EQ(cd.TrackStart(4), "");
  EXPECT_EQ(cd.LastError(), kaudio::kCdBadTrack);
  EXPECT_EQ(cd.Position(), "00:02:00");
  EXPECT_EQ(cd.CurrentTrack(), 1);
}

TEST_F(CdDrive, PlayingATrackPausingContinuingStoppingAndSeeking) {
  CdAudio cd;
  ASSERT_TRUE(cd.Open());
  ASSERT_TRUE(cd.Play("00:04:00", "00:05:00"));  // track 2
  EXPECT_EQ(cd.Mode(), CdMode::Playing);
  EXPECT_EQ(kaudio::RecordPull(22050), 22050u);  // half a second
  std::vector<float> rec = kaudio::RecordTake();
  ASSERT_EQ(atest::Frames(rec), 22050u);
  for (std::size_t i = 0; i < rec.size(); i += 2) {
    ASSERT_NEAR(rec[i], 2000 / 32768.0f, 1e-5) << i / 2;
    ASSERT_NEAR(rec[i + 1], -2000 / 32768.0f, 1e-5) << i / 2;
  }
  EXPECT_EQ(cd.Position(), "00:04:37");  // 22050 samples are 37.5 CD frames
  EXPECT_EQ(cd.CurrentTrack(), 2);

  ASSERT_TRUE(cd.Pause());
  EXPECT_EQ(cd.Mode(), CdMode::Paused);
  kaudio::RecordPull(4410);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  EXPECT_EQ(cd.Position(), "00:04:37");
  ASSERT_TRUE(cd.Resume());
  EXPECT_EQ(cd.Mode(), CdMode::Playing);
  EXPECT_FALSE(cd.Resume());  // not paused
  EXPECT_EQ(cd.LastError(), kaudio::kCdNotPaused);

  ASSERT_TRUE(cd.Stop());
  EXPECT_EQ(cd.Mode(), CdMode::Stopped);
  EXPECT_EQ(cd.Position(), "00:04:37");  // a stop keeps the place
  kaudio::RecordPull(4410);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  ASSERT_TRUE(cd.Seek("00:04:00"));
  EXPECT_EQ(cd.Position(), "00:04:00");
  EXPECT_FALSE(cd.Seek("09:00:00"));
  EXPECT_EQ(cd.LastError(), kaudio::kCdBadTime);

  // Played to the end of its range: stopped there, and only that range was heard.
  ASSERT_TRUE(cd.Play("00:05:00", "00:06:00"));
  std::size_t pulled = 0;
  while (cd.Mode() == CdMode::Playing && pulled < 5 * 44100) pulled += kaudio::RecordPull(4410);
  EXPECT_EQ(cd.Mode(), CdMode::Stopped);
  EXPECT_EQ(cd.Position(), "00:06:00");
  EXPECT_EQ(cd.CurrentTrack(), 3);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 44100u);
}

TEST_F(CdDrive, RangesOutsideTheDiscAreRefused) {
  CdAudio cd;
  for (auto [from, to] : {std::pair{"00:01:00", "00:03:00"}, {"00:04:00", "00:07:01"}, {"00:04:00", "00:04:00"},
                          {"4:00", "00:05:00"}}) {
    EXPECT_FALSE(cd.Play(from, to)) << from << " " << to;
    EXPECT_EQ(cd.LastError(), kaudio::kCdBadTime);
  }
  EXPECT_EQ(cd.Mode(), CdMode::Stopped);
}

TEST_F(CdDrive, NoDiscAndDataDiscs) {
  setenv("KELDRA_CDROM", (dir_ / "none.cue").c_str(), 1);
  EXPECT_FALSE(CdAudio::DiscReadable(CdAudio::FindDrive()));
  CdAudio cd;
  EXPECT_FALSE(cd.Open());
  EXPECT_EQ(cd.Mode(), CdMode::NotReady);
  EXPECT_FALSE(cd.MediaPresent());
  EXPECT_EQ(cd.TrackCount(), 0);
  EXPECT_FALSE(cd.Play("00:02:00", "00:03:00"));
  EXPECT_EQ(cd.LastError(), kaudio::kCdNoDisc);
  EXPECT_EQ(cd.TrackLength(1), "");

  // A data disc, and a disc with audio and a data track: readable, but not audio discs.
  atest::WriteDiscImage(dir_ / "data.cue", {{300, 0, true}});
  atest::WriteDiscImage(dir_ / "mixed.cue", {{300, 0, true}, {150, 500}});
  for (const char* name : {"data.cue", "mixed.cue"}) {
    EXPECT_TRUE(CdAudio::DiscReadable((dir_ / name).string())) << name;
    EXPECT_FALSE(CdAudio::IsAudioDisc((dir_ / name).string())) << name;
  }
}

}  // namespace
