// The master volume: the conversion between a control's raw steps and the one 0..65535 value,
// coarse controls, a missing mixer (real ALSA on a card that does not exist), and the
// recording's own level standing for the card's.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace {

using kaudio::MasterMixer;
using kaudio::VolumeControl;

TEST(MasterVolume, RawStepsAndTheValueConvertBothWays) {
  struct Case {
    long raw, min, max;
    std::uint32_t value;
  } cases[] = {
      {0, 0, 87, 0},          {87, 0, 87, 65535},        {44, 0, 87, 33144},  // 44/87 of the range, rounded
      {-6400, -6400, 0, 0},   {0, -6400, 0, 65535},      {-3200, -6400, 0, 32768},
      {1, 0, 1, 65535},       {5, 5, 5, 0},                                // no range at all
      {200, 0, 87, 65535},    {-3, 0, 87, 0},                              // outside the range: clamped
  };
  for (const Case& c : cases) EXPECT_EQ(kaudio::RawToMasterValue(c.raw, c.min, c.max), c.value) << c.raw << " of " << c.min << ".." << c.max;
  // Every raw step comes back from its value, on fine and coarse ranges.
  for (auto [min, max] : {std::pair{0L, 31L}, {0L, 255L}, {-10239L, 400L}, {0L, 3L}})
    for (long raw = min; raw <= max; ++raw)
      ASSERT_EQ(kaudio::MasterValueToRaw(kaudio::RawToMasterValue(raw, min, max), min, max), raw) << min << ".." << max;
  EXPECT_EQ(kaudio::MasterValueToRaw(70000, 0, 87), 87);
}

// A control of 16 steps, like a small card's.
struct FakeCard {
  static inline long raw = 8;
  static inline bool present = true;
  static inline bool writable = true;  // false: a read-only element, every write refused
  static inline int opened = 0;
  class Control : public VolumeControl {
   public:
    bool Range(long* min, long* max) override {
      *min = 0;
      *max = 15;
      return true;
    }
    bool Get(long* r) override {
      *r = raw;
      return true;
    }
    bool Set(long r) override {
      if (!writable) return false;
      raw = r;
      return true;
    }
  };
  static std::unique_ptr<VolumeControl> Open(const std::string&) {
    ++opened;
    return present ? std::make_unique<Control>() : nullptr;
  }
};

TEST(MasterVolume, SmallStepsOnACoarseControlAddUpAndOutsideChangesAreSeen) {
  FakeCard::raw = 8;
  FakeCard::present = true;
  MasterMixer mixer(&FakeCard::Open);
  EXPECT_EQ(mixer.Read(), 34952);  // 8/15
  // Volume up by 2000 at a time: a step of 0.46 raw steps would round back without the memory.
  long v = mixer.Read();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(mixer.Write(static_cast<std::uint32_t>(v + 2000)));
    v = mixer.Read();
  }
  EXPECT_EQ(v, 34952 + 8000);
  EXPECT_EQ(FakeCard::raw, 10);  // 42952 of 65535 is 9.8 steps
  // Someone else turns the card's control: the mixer reports what the card holds.
  FakeCard::raw = 3;
  EXPECT_EQ(mixer.Read(), 13107);
  // Each request opens the control anew, so a card that goes away is noticed.
  FakeCard::present = false;
  EXPECT_EQ(mixer.Read(), -1);
  EXPECT_FALSE(mixer.Write(100));
  EXPECT_GE(FakeCard::opened, 8);
}

TEST(MasterVolume, ACardWithoutMixerCannotBeReadOrWritten) {
  // Real ALSA, asked for a card that no machine has.
  EXPECT_EQ(kaudio::OpenAlsaVolume("hw:31"), nullptr);
  auto mixer = std::make_shared<MasterMixer>(&kaudio::OpenAlsaVolume, "hw:31");
  EXPECT_EQ(mixer->Read(), -1);
  EXPECT_FALSE(mixer->Write(1000));
}

class RecordingMaster : public atest::AudioTest {};

TEST_F(RecordingMaster, TheRecordingsLevelIsTheMasterVolumeWhileItReplacesTheCard) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "tone.wav", 44100, 2, 44100, 0.5f, -0.5f);
  ASSERT_EQ(kaudio::GetMasterVolume(), 65535);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "tone.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  kaudio::RecordPull(1000);
  ASSERT_TRUE(kaudio::SetMasterVolume(16384));
  EXPECT_EQ(kaudio::GetMasterVolume(), 16384);
  kaudio::RecordPull(1000);
  std::vector<float> rec = kaudio::RecordTake();
  ASSERT_EQ(atest::Frames(rec), 2000u);
  EXPECT_NEAR(rec[2 * 10], 0.5f, 1e-3);
  EXPECT_NEAR(rec[2 * 1500], 0.5f * 16384 / 65535, 1e-3);
  EXPECT_NEAR(rec[2 * 1500 + 1], -0.5f * 16384 / 65535, 1e-3);
  EXPECT_TRUE(kaudio::SetMasterVolume(70000));  // clamped
  EXPECT_EQ(kaudio::GetMasterVolume(), 65535);
  p->Release();
}

// A PC whose card has no volume control the mixer accepts (or no card at all): the output's own
// level is the master volume, read, written and applied to the mix.
TEST_F(RecordingMaster, WithoutAHardwareControlTheOutputsLevelIsTheMasterVolume) {
  kaudio::SetMasterMixer(std::make_shared<MasterMixer>(&kaudio::OpenAlsaVolume, "hw:31"));
  ktest::TempDir dir;
  atest::WriteWav(dir / "tone.wav", 44100, 2, 44100, 0.5f, 0.5f);
  kaudio::Player* p = kaudio::CreatePlayer();
  ASSERT_TRUE(p->OpenFile(kbase::Utf8ToWide((dir / "tone.wav").string()), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  EXPECT_EQ(kaudio::GetMasterVolume(), 65535);
  EXPECT_TRUE(kaudio::SetMasterVolume(32768));
  EXPECT_EQ(kaudio::GetMasterVolume(), 32768);
  kaudio::RecordPull(1000);
  std::vector<float> rec = kaudio::RecordTake();
  ASSERT_EQ(atest::Frames(rec), 1000u);
  EXPECT_NEAR(rec[2 * 500], 0.5f * 32768 / 65535, 1e-3);
  EXPECT_TRUE(kaudio::SetMasterVolume(65535));
  kaudio::SetMasterMixer(nullptr);
  p->Release();
}

// A card whose control reads but refuses every write: the mute and the restore go to the control
// the volume is read from and fail there, so the output's own level is left as it was rather than
// set to a value read from the card.
TEST_F(RecordingMaster, ACardControlThatRefusesWritesLeavesTheOutputsLevelAlone) {
  FakeCard::raw = 8;
  FakeCard::present = true;
  FakeCard::writable = false;
  kaudio::SetMasterMixer(std::make_shared<MasterMixer>(&FakeCard::Open));
  const long saved = kaudio::GetMasterVolume();  // the mute
  EXPECT_EQ(saved, 34952);
  EXPECT_FALSE(kaudio::SetMasterVolume(0));
  EXPECT_EQ(kaudio::GetMasterVolume(), 34952);
  EXPECT_FALSE(kaudio::SetMasterVolume(saved));  // the restore
  EXPECT_EQ(FakeCard::raw, 8);
  kaudio::SetMasterMixer(nullptr);
  FakeCard::writable = true;
  EXPECT_EQ(kaudio::GetMasterVolume(), 65535);  // the output's own level
}

}  // namespace
