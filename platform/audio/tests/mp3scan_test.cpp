// The header walk against the decoder's own full scan: the same length for every kind of file,
// including tagged, untagged, cut and damaged ones.
#include "platform/audio/mp3scan.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <fstream>
#include <functional>

#include "platform/audio/tests/fixtures.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// What the decoder reports after reading every frame, with gapless trimming as the player uses it.
std::int64_t DecoderLength(const fs::path& p) {
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  std::int64_t len = -1;
  if (mpg123_open(h, p.c_str()) == MPG123_OK && mpg123_scan(h) == MPG123_OK) len = mpg123_length(h);
  mpg123_close(h);
  mpg123_delete(h);
  return len;
}

void Rewrite(const fs::path& p, const std::function<void(std::vector<std::uint8_t>&)>& change) {
  std::vector<std::uint8_t> b = atest::ReadBytes(p);
  change(b);
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(Mp3Scan, LengthMatchesTheDecodersFullScan) {
  ktest::TempDir dir;
  struct Case {
    const char* name;
    int rate, channels;
    std::size_t frames;
    bool vbr;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"cbr.mp3", 44100, 2, 110250, false, nullptr},
      {"vbr.mp3", 44100, 2, 110250, true, nullptr},
      {"mono-22k.mp3", 22050, 1, 50000, true, nullptr},
      {"48k.mp3", 48000, 2, 96001, false, nullptr},
      {"untagged-vbr.mp3", 44100, 2, 110250, true, [](const fs::path& p) { atest::StripLengthTag(p); }},
      {"id3.mp3", 44100, 2, 88200, false,
       [](const fs::path& p) {
         Rewrite(p, [](std::vector<std::uint8_t>& b) {
           std::vector<std::uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0};  // 128 bytes of frames
           tag.resize(10 + 128, 0);
           b.insert(b.begin(), tag.begin(), tag.end());
           std::vector<std::uint8_t> v1(128, 0);
           std::copy_n("TAG", 3, v1.begin());
           b.insert(b.end(), v1.begin(), v1.end());
         });
       }},
      {"cut.mp3", 44100, 2, 110250, true,
       [](const fs::path& p) { Rewrite(p, [](std::vector<std::uint8_t>& b) { b.resize(b.size() * 2 / 3); }); }},
      {"damaged.mp3", 44100, 2, 110250, false,
       [](const fs::path& p) {
         Rewrite(p, [](std::vector<std::uint8_t>& b) {
           for (std::size_t i = 0; i < 300; ++i) b[b.size() / 2 + i] = static_cast<std::uint8_t>(i * 37 + 11);
         });
       }},
      {"longer-than-tagged.mp3", 44100, 2, 44100, false,
       [](const fs::path& p) {
         Rewrite(p, [](std::vector<std::uint8_t>& b) {  // two files joined
           const std::vector<std::uint8_t> copy = b;
           b.insert(b.end(), copy.begin(), copy.end());
         });
       }},
      {"junk-before.mp3", 44100, 2, 44100, false,
       [](const fs::path& p) { Rewrite(p, [](std::vector<std::uint8_t>& b) { b.insert(b.begin(), 200, 0x00); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / c.name;
    atest::WriteMp3(p, c.rate, c.channels, c.frames, c.vbr);
    if (c.damage) c.damage(p);
    kaudio::Mp3Facts facts;
    ASSERT_TRUE(kaudio::ScanMp3File(p.string(), &facts));
    EXPECT_EQ(facts.frames, DecoderLength(p));
    EXPECT_EQ(facts.rate, c.rate);
    EXPECT_EQ(facts.channels, c.channels);
  }
}

TEST(Mp3Scan, DataWithoutFramesIsRefused) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "a.wav", 44100, 2, 4410, 0.2f, 0.2f);
  std::ofstream(dir / "text.mp3") << "not a sound file at all\n";
  std::ofstream(dir / "empty.mp3");
  kaudio::Mp3Facts facts;
  for (const char* name : {"a.wav", "text.mp3", "empty.mp3", "missing.mp3"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(kaudio::ScanMp3File((dir / name).string(), &facts));
  }
  // A lone header whose frame runs past the end.
  const std::uint8_t lone[] = {0xFF, 0xFB, 0x90, 0x00, 0, 0, 0, 0};
  EXPECT_FALSE(kaudio::ScanMp3(lone, sizeof lone, &facts));
}

}  // namespace
