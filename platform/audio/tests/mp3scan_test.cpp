// The header walk against what the decoder delivers when the player plays a file: the same length
// for tagged, untagged, joined, cut and damaged files, and for encoder tags of every shape; and a
// file of hundreds of megabytes is read through a small window.
#include "platform/audio/mp3scan.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The sample frames the player's decoder delivers from the start to the end: libmpg123 set up as
// the player sets it up (gapless float output at any rate), opened, sought to the start and read
// through. 0 when it delivers nothing or cannot open the file.
std::int64_t Delivered(const fs::path& p) {
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  std::int64_t total = 0;
  long rate = 0;
  int channels = 0, enc = 0;
  if (mpg123_open(h, p.c_str()) == MPG123_OK && mpg123_getformat(h, &rate, &channels, &enc) == MPG123_OK &&
      mpg123_seek(h, 0, SEEK_SET) >= 0) {
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
      std::size_t got = 0;
      const int r = mpg123_read(h, buf.data(), buf.size(), &got);
      total += static_cast<std::int64_t>(got / (sizeof(float) * channels));
      if (r == MPG123_NEW_FORMAT && mpg123_getformat(h, &rate, &channels, &enc) == MPG123_OK) continue;
      if (r != MPG123_OK) break;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  return total;
}

// The walk's length of a file: 0 when it finds nothing to play.
std::int64_t Measured(const fs::path& p) {
  kaudio::Mp3Facts facts;
  return kaudio::ScanMp3File(p.string(), &facts) ? facts.frames : 0;
}

// An MP3 of a tone whose loudness changes, made by the encoder library, with its info frame.
Bytes Encode(int rate, int channels, std::size_t frames, bool vbr, bool crc = false) {
  lame_t gf = lame_init();
  lame_set_num_channels(gf, channels);
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_error_protection(gf, crc ? 1 : 0);
  if (vbr) {
    lame_set_VBR(gf, vbr_default);
  } else {
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, channels == 1 ? 64 : 128);
  }
  lame_set_quality(gf, 7);
  lame_set_bWriteVbrTag(gf, 1);
  EXPECT_GE(lame_init_params(gf), 0);
  std::vector<short> pcm(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double loud = (i / (rate / 4)) % 2 == 0 ? 0.4 : 0.02;
    const auto v = static_cast<short>(32767 * loud * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
    pcm[2 * i] = pcm[2 * i + 1] = v;
  }
  Bytes out(frames * 5 / 4 + 7200);
  int n = channels == 2 ? lame_encode_buffer_interleaved(gf, pcm.data(), static_cast<int>(frames), out.data(), static_cast<int>(out.size()))
                        : lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(frames), out.data(), static_cast<int>(out.size()));
  EXPECT_GE(n, 0);
  n += lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
  out.resize(static_cast<std::size_t>(n));
  std::uint8_t tag[8192];
  const std::size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
  EXPECT_TRUE(t > 0 && t <= out.size());
  std::copy_n(tag, t, out.begin());
  lame_close(gf);
  return out;
}

// Bytes of the layer III frame whose header is at `at` (MPEG-1 and MPEG-2 only).
std::size_t FrameBytes(const Bytes& b, std::size_t at) {
  static constexpr int kKbps[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
  static constexpr int kRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};
  const int lsf = (b[at + 1] & 0x08) ? 0 : 1;
  const int kbps = kKbps[lsf][b[at + 2] >> 4];
  const int rate = kRates[lsf][(b[at + 2] >> 2) & 3];
  return static_cast<std::size_t>((lsf ? 72000 : 144000) * kbps / rate + ((b[at + 2] >> 1) & 1));
}

// Where each frame of an encoder's stream starts, the info frame first.
std::vector<std::size_t> FrameStarts(const Bytes& b) {
  std::vector<std::size_t> at;
  for (std::size_t p = 0; p + 4 <= b.size() && b[p] == 0xFF; p += FrameBytes(b, p)) at.push_back(p);
  return at;
}

Bytes Id3v2Header(std::size_t body, std::uint8_t flags = 0) {
  return {'I', 'D', '3', 3, 0, flags, static_cast<std::uint8_t>((body >> 21) & 0x7F), static_cast<std::uint8_t>((body >> 14) & 0x7F),
          static_cast<std::uint8_t>((body >> 7) & 0x7F), static_cast<std::uint8_t>(body & 0x7F)};
}
Bytes Id3v2(std::size_t body) {
  Bytes t = Id3v2Header(body);
  t.resize(10 + body, 0);
  return t;
}
Bytes Id3v1() {
  Bytes t(128, ' ');
  std::memcpy(t.data(), "TAG", 3);
  return t;
}
Bytes Ape(std::uint32_t body) {
  Bytes t(32 + body, 0);
  std::memcpy(t.data(), "APETAGEX", 8);
  t[8] = 2000 & 0xFF;
  t[9] = 2000 >> 8;
  for (int k = 0; k < 4; ++k) t[12 + k] = static_cast<std::uint8_t>(body >> (8 * k));  // little-endian
  return t;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(std::min(to, b.size())));
}

// The encoder's info frame: where its fields are, and changes to them.
struct Info {
  std::size_t at;  // "Info" or "Xing"
  std::uint32_t flags;
  std::size_t Extension() const {
    return at + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
  }
};
bool HasInfo(const Bytes& b) {
  for (std::size_t i = 4; i + 8 < 64 && i + 8 < b.size(); ++i)
    if (std::memcmp(&b[i], "Info", 4) == 0 || std::memcmp(&b[i], "Xing", 4) == 0) return true;
  return false;
}
Info FindInfo(const Bytes& b) {
  for (std::size_t i = 4; i + 8 < 64; ++i)
    if (std::memcmp(&b[i], "Info", 4) == 0 || std::memcmp(&b[i], "Xing", 4) == 0)
      return {i, static_cast<std::uint32_t>(b[i + 4] << 24 | b[i + 5] << 16 | b[i + 6] << 8 | b[i + 7])};
  ADD_FAILURE() << "no info frame";
  return {0, 0};
}
void SetCount(Bytes& b, std::uint32_t frames) {
  const Info i = FindInfo(b);
  for (int k = 0; k < 4; ++k) b[i.at + 8 + k] = static_cast<std::uint8_t>(frames >> (24 - 8 * k));
}
void SetDelayPadding(Bytes& b, int delay, int padding) {
  const std::size_t e = FindInfo(b).Extension() + 21;
  b[e] = static_cast<std::uint8_t>(delay >> 4);
  b[e + 1] = static_cast<std::uint8_t>(((delay & 15) << 4) | (padding >> 8));
  b[e + 2] = static_cast<std::uint8_t>(padding & 0xFF);
}
// The info frame without its frame count: the flag cleared, the fields after it moved up, the
// frame kept at its size.
Bytes WithoutCount(const Bytes& b) {
  const Info i = FindInfo(b);
  const std::size_t size = FrameBytes(b, 0);
  Bytes out = Slice(b, 0, i.at + 4);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>((i.flags & ~1u) >> (24 - 8 * k)));
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(i.at + 12), b.begin() + static_cast<std::ptrdiff_t>(size));
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(size), b.end());
  return out;
}

void Write(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The streams the cases start from, each made once.
const Bytes& Ten() {
  static const Bytes b = Encode(44100, 2, 441000, false);
  return b;
}
const Bytes& Twenty() {
  static const Bytes b = Encode(44100, 2, 882000, false);
  return b;
}
const Bytes& Second() {
  static const Bytes b = Encode(44100, 2, 44100, false);
  return b;
}
const Bytes& Vbr() {
  static const Bytes b = Encode(22050, 1, 44100, true);
  return b;
}

void Rewrite(const fs::path& p, const std::function<void(std::vector<std::uint8_t>&)>& change) {
  std::vector<std::uint8_t> b = atest::ReadBytes(p);
  change(b);
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Files as the sound-file library writes them, tagged, untagged, cut and damaged.
TEST(Mp3Scan, FilesTheSoundLibraryWritesMeasureWhatTheDecoderDelivers) {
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
    EXPECT_EQ(facts.frames, Delivered(p));
    EXPECT_EQ(facts.rate, c.rate);
    EXPECT_EQ(facts.channels, c.channels);
  }
}

TEST(Mp3Scan, LengthIsWhatTheDecoderDelivers) {
  ktest::TempDir dir;
  const Bytes &ten = Ten(), &twenty = Twenty(), &second = Second(), &vbr = Vbr();
  const std::vector<std::size_t> frames = FrameStarts(ten);
  ASSERT_GT(frames.size(), 100u);
  const std::size_t last = frames.back();
  // The info frame and the first three frames of a second of sound, with the info frame's count,
  // delay and padding changed.
  auto fourFrames = [&](std::uint32_t count, int delay, int padding) {
    Bytes b = Slice(second, 0, FrameStarts(second)[4]);
    SetCount(b, count);
    SetDelayPadding(b, delay, padding);
    return b;
  };
  Bytes freeFormat;
  for (int i = 0; i < 20; ++i) {  // frames without a bit rate, sized by the next header
    Bytes f(1000, 0);
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x00, f[3] = 0x40;
    freeFormat.insert(freeFormat.end(), f.begin(), f.end());
  }
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"CBR", ten},
      {"VBR, mono, 22 kHz", vbr},
      {"VBR without its info frame", Slice(vbr, FrameStarts(vbr)[1], vbr.size())},
      {"two files joined, each with a tag of 1,100 bytes", Cat({Id3v2(1100), ten, Id3v2(1100), twenty})},
      {"two files joined with a tag of 70,000 bytes between", Cat({ten, Id3v2(70000), twenty})},
      {"two files joined with an APE tag between", Cat({ten, Ape(3000), second})},
      {"an info frame without a frame count", WithoutCount(ten)},
      {"a CRC-protected first frame", Encode(48000, 2, 72000, false, true)},
      {"an info tag where the side information is not zero", [&] {
         Bytes b = ten;
         b[6] = 0x10;
         return b;
       }()},
      {"junk, then one frame, then an ID3v1 tag", Cat({Slice(ten, 0, last), Bytes(100, 0), Slice(ten, last, ten.size()), Id3v1()})},
      {"junk, then one frame, then an ID3v2 tag", Cat({Slice(ten, 0, last), Bytes(100, 0), Slice(ten, last, ten.size()), Id3v2(40)})},
      {"junk between frames beyond the resync limit", Cat({Slice(ten, 0, frames[50]), Bytes(1500, 0), Slice(ten, frames[50], ten.size())})},
      {"5,000 bytes of junk before the first frame", Cat({Bytes(5000, 0), ten})},
      {"cut short in a frame", Slice(ten, 0, ten.size() * 2 / 3 + 100)},
      {"delay and padding overlapping", fourFrames(3, 1500, 1600)},
      {"delay and padding covering the stream", fourFrames(3, 4095, 4095)},
      {"delay and padding past the tag's frames", fourFrames(2, 1000, 4095)},
      {"a count of one frame less than the stream", fourFrames(2, 576, 100)},
      {"free-format frames", freeFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / "case.mp3";
    Write(p, c.bytes);
    EXPECT_EQ(Measured(p), Delivered(p));
  }
}

// Streams changed at random in the ways files are damaged and joined in the field: tags of any
// size and kind between frames, junk between frames, a cut anywhere, a file joined to itself, an
// info frame with other values. Each measures what the decoder delivers.
TEST(Mp3Scan, DamagedAndJoinedStreamsMeasureWhatTheDecoderDelivers) {
  ktest::TempDir dir;
  std::mt19937 rng(57);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int round = 0; round < 60; ++round) {
    Bytes b = round % 2 ? Second() : Vbr();
    std::string what;
    for (int step = 0, steps = 1 + static_cast<int>(pick(3)); step < steps; ++step) {
      const std::vector<std::size_t> at = FrameStarts(b);
      const std::size_t where = at.empty() ? b.size() : at[pick(at.size())];
      auto insert = [&](const Bytes& x) { b.insert(b.begin() + static_cast<std::ptrdiff_t>(where), x.begin(), x.end()); };
      switch (pick(7)) {
        case 0: insert(Id3v2(pick(3000))), what += " id3v2"; break;
        case 1: insert(Id3v1()), what += " id3v1"; break;
        case 2: insert(Ape(static_cast<std::uint32_t>(pick(3000)))), what += " ape"; break;
        case 3: insert(Bytes(1 + pick(1500), 0)), what += " junk"; break;
        case 4: b.resize(pick(b.size() + 1)), what += " cut"; break;
        case 5: insert(Bytes(b)), what += " joined"; break;
        default:
          if (FrameStarts(b).size() > 1 && HasInfo(b)) {
            SetCount(b, static_cast<std::uint32_t>(pick(FrameStarts(b).size() + 3)));
            SetDelayPadding(b, static_cast<int>(pick(4096)), static_cast<int>(pick(4096)));
            what += " info";
          }
      }
    }
    SCOPED_TRACE("round " + std::to_string(round) + ":" + what);
    const fs::path p = dir / "case.mp3";
    Write(p, b);
    EXPECT_EQ(Measured(p), Delivered(p));
  }
}

// A file of hundreds of megabytes (here tags of 100 MB between four files, the file sparse): the
// walk measures it as the decoder plays it and reads no more than a small window at a time. The
// tags carry flags the decoder does not know, so that its own run skips them unread as well.
TEST(Mp3Scan, AHugeFileIsReadThroughASmallWindow) {
  ktest::TempDir dir;
  const Bytes& second = Second();
  const fs::path p = dir / "huge.mp3";
  constexpr std::size_t kTag = 100u << 20;
  {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 4; ++i) {
      f.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
      if (i == 3) break;
      const Bytes head = Id3v2Header(kTag, 0x0F);
      f.write(reinterpret_cast<const char*>(head.data()), 10);
      f.seekp(static_cast<std::streamoff>(kTag), std::ios::cur);  // a hole
    }
  }
  ASSERT_GT(fs::file_size(p), 300u << 20);
  std::ifstream in(p, std::ios::binary);
  std::size_t largest = 0, total = 0;
  kaudio::Mp3Facts facts;
  ASSERT_TRUE(kaudio::ScanMp3(
      [&](std::uint64_t at, std::uint8_t* buf, std::size_t n) -> std::ptrdiff_t {
        largest = std::max(largest, n);
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
        total += static_cast<std::size_t>(in.gcount());
        return in.gcount();
      },
      &facts));
  EXPECT_EQ(facts.frames, Delivered(p));
  EXPECT_EQ(Measured(p), facts.frames);
  EXPECT_LE(largest, kaudio::kMp3ScanWindow);
  EXPECT_LT(total, 4 * second.size() + 8 * kaudio::kMp3ScanWindow);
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

// Streams whose info tag counts fewer frames than follow it, with the encoder delay reaching past
// them: the sound-file library will not open them even to tell their type, but the walk and the
// decoder give their length, and the player plays them whole.
class Mp3Play : public atest::AudioTest {};

TEST_F(Mp3Play, AStreamTheSoundFileLibraryRefusesIsPlayedWhole) {
  ktest::TempDir dir;
  const Bytes& second = Second();
  const struct {
    int frames, count, delay, padding;
  } cases[] = {{4, 1, 2000, 1000}, {5, 2, 3000, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.count << " counted, delay " << c.delay);
    Bytes b = Slice(second, 0, FrameStarts(second)[c.frames + 1]);
    SetCount(b, static_cast<std::uint32_t>(c.count));
    SetDelayPadding(b, c.delay, c.padding);
    const fs::path p = dir / "clip.mp3";
    Write(p, b);
    SF_INFO sf{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &sf);
    if (f) sf_close(f);
    ASSERT_EQ(f, nullptr) << "the case no longer shows the fault";
    const std::int64_t length = Measured(p);
    ASSERT_GT(length, 0);
    ASSERT_EQ(length, Delivered(p));

    kaudio::Player* player = kaudio::CreatePlayer();
    ASSERT_TRUE(player->OpenFile(kbase::Utf8ToWide(p.string()), kaudio::kFormatAutodetect));
    kaudio::StreamInfo info;
    player->GetStreamInfo(&info);
    EXPECT_EQ(info.length.samples, static_cast<std::uint32_t>(length));
    ASSERT_TRUE(player->Play());
    kaudio::RecordPull(static_cast<std::size_t>(length) + 4410);
    kaudio::PlayerStatus status;
    player->GetStatus(&status);
    EXPECT_FALSE(status.playing);
    kaudio::StreamTime at;
    player->GetPosition(&at);
    EXPECT_EQ(at.samples, static_cast<std::uint32_t>(length));
    EXPECT_GT(atest::SoundingFrames(kaudio::RecordTake()), static_cast<std::size_t>(length) / 2);
    player->Release();
  }
}

}  // namespace
