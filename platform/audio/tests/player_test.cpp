/*
 * Drives players against a recording output that moves only when a test pulls it. Most tests write
 * small sound files to a temporary folder, open and play them, call RecordPull for an exact number
 * of frames, then compare position and status with what those frames must give. RecordTake hands
 * over the mixed left and right samples recorded since the last take, so a test takes before a
 * step whenever it wants to count that step alone. Memory streams add a second thread, on which
 * the player's callback asks for data, and the last tests release players while that thread or a
 * pulling thread is busy.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/CString.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace {

class AudioPlayer : public atest::AudioTest {};
using kaudio::CreatePlayer;
using kaudio::Player;
using kaudio::PlayerStatus;
using kaudio::StreamInfo;
using kaudio::StreamTime;

// Lets unique_ptr end a player through Release instead of delete. A failed ASSERT returns from the
// test at once, and the player is still released on that way out.
struct Released {
  void operator()(Player* p) const {
    if (p) p->Release();
  }
};
using PlayerPtr = std::unique_ptr<Player, Released>;

PlayerPtr NewPlayer() { return PlayerPtr(CreatePlayer()); }

std::wstring W(const std::filesystem::path& p) { return kbase::Utf8ToWide(p.string()); }

StreamTime Position(Player& p) {
  StreamTime t;
  p.GetPosition(&t);
  return t;
}

PlayerStatus Status(Player& p) {
  PlayerStatus s;
  p.GetStatus(&s);
  return s;
}

// Sets only sec, the field that goes with kTimeFormatSeconds; the others keep the values a new
// StreamTime has.
StreamTime Seconds(std::uint32_t s) {
  StreamTime t;
  t.sec = s;
  return t;
}

// Pulls until the player no longer plays (at most `limit` frames); returns the frames pulled.
std::size_t PlayToEnd(Player& p, std::size_t limit) {
  // The limit is checked before each block of 4410 frames (100 ms), so the total can pass it by up
  // to 4409. The last block may also run beyond the end of the sound and record silence there,
  // which is why callers count sounding frames and not this result.
  std::size_t pulled = 0;
  while (Status(p).playing && pulled < limit) pulled += kaudio::RecordPull(4410);
  return pulled;
}

// ---- opening -----------------------------------------------------------------------------------

TEST_F(AudioPlayer, OpensPlayListPathsWithBackslashesOtherCaseAndNarrowHangul) {
  ktest::TempDir dir;
  // Made in mixed case with forward slashes, while the cases below ask with backslashes and other
  // case, so an open that passed the path straight to a case-sensitive file system would fail.
  atest::WriteWav(dir / "Music/Sub/Tone.wav", 44100, 2, 44100, 0.5f, 0.5f);
  atest::WriteMp3(dir / "Music/Chime.mp3", 44100, 2, 22050, false);
  atest::WriteWav(dir / "방송/안내.wav", 22050, 1, 11025, 0.5f, 0.5f);

  auto p = NewPlayer();
  ASSERT_TRUE(p);
  EXPECT_GT(p->GetVersion(), 189);

  struct Case {
    std::wstring path;
    int format;
    std::uint32_t ms;
  } cases[] = {
      {W(dir.path()) + L"\\MUSIC\\sub\\TONE.WAV", kaudio::kFormatAutodetect, 1000},
      {W(dir.path()) + L"\\music\\chime.MP3", kaudio::kFormatMp3, 500},
      {W(dir.path()) + L"/방송/안내.WAV", kaudio::kFormatAutodetect, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kbase::WideToUtf8(c.path));
    ASSERT_TRUE(p->OpenFile(CString(c.path.c_str()), c.format));  // as the console passes it
    StreamInfo info;
    ASSERT_TRUE(p->GetStreamInfo(&info));
    EXPECT_EQ(info.length.ms, c.ms);
  }

  // The audio server hands narrow paths in the installation's code page.
  kbase::SetNarrowCodePage("");
  std::string narrow = kbase::WideToNarrow(W(dir.path()) + L"\\방송\\안내.wav");
  // 0xB9 begins the CP949 form of 방 and occurs nowhere in the UTF-8 form of these names, so
  // finding it shows that the open below really gets code page bytes.
  ASSERT_NE(narrow.find('\xB9'), std::string::npos);  // CP949 bytes, not UTF-8
  ASSERT_TRUE(p->OpenFile(narrow.c_str(), kaudio::kFormatAutodetect));
  StreamInfo info;
  ASSERT_TRUE(p->GetStreamInfo(&info));
  EXPECT_EQ(info.sampleRate, 22050u);
  EXPECT_EQ(info.channels, 1u);
  EXPECT_EQ(info.length.ms, 500u);
}

TEST_F(AudioPlayer, RefusesWhatItCannotPlayAndLeavesNothingOpen) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "good.wav", 44100, 2, 4410, 0.5f, 0.5f);
  ktest::WriteFile(dir / "empty.mp3", std::string());
  ktest::WriteFile(dir / "text.wav", std::string("this is not a sound file\r\n"));
  std::string junk;
  // The remainder stays within 0 to 250, so the junk never holds 0xFF, the byte every MP3 frame
  // starts with, and no frame can be found in it by chance. The bytes are the same on every run.
  for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 251));
  ktest::WriteFile(dir / "junk.mp3", junk);
  // Twenty bytes cover the RIFF header (12) and the header of the chunk after it (8), so the file
  // begins like a WAV but ends before any format field or sample.
  std::string wavHeaderOnly = ktest::ReadFile(dir / "good.wav").substr(0, 20);
  ktest::WriteFile(dir / "cut.wav", wavHeaderOnly);
  // Not files: a fifo (opening it would block until a writer came) and a folder.
  ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder.mp3");

  struct Case {
    std::wstring path;
    int format;
  } cases[] = {
      {W(dir / "missing.wav"), kaudio::kFormatAutodetect},
      {L"", kaudio::kFormatAutodetect},
      {W(dir / "empty.mp3"), kaudio::kFormatAutodetect},
      {W(dir / "text.wav"), kaudio::kFormatAutodetect},
      {W(dir / "junk.mp3"), kaudio::kFormatAutodetect},
      {W(dir / "cut.wav"), kaudio::kFormatAutodetect},
      {W(dir / "fifo.wav"), kaudio::kFormatAutodetect},
      {W(dir / "folder.mp3"), kaudio::kFormatAutodetect},
      {W(dir / "good.wav"), kaudio::kFormatMp3},  // not an MP3
      {W(dir / "good.wav"), 7},                    // a format code the player does not know
  };
  auto p = NewPlayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(kbase::WideToUtf8(c.path) + " format " + std::to_string(c.format));
    // A good file is opened first in every round. The checks after the refused open therefore also
    // show that the failure closed the earlier file and did not leave it ready to play.
    ASSERT_TRUE(p->OpenFile(W(dir / "good.wav"), kaudio::kFormatAutodetect));
    EXPECT_FALSE(p->OpenFile(c.path, c.format));
    StreamInfo info;
    EXPECT_FALSE(p->GetStreamInfo(&info));
    EXPECT_FALSE(p->Play());
    EXPECT_FALSE(Status(*p).playing);
    StreamTime len;
    // The probe takes no format. The last two cases are refused only for their format and good.wav
    // itself has a length, so they probe an empty path instead.
    EXPECT_FALSE(kaudio::ProbeLength(c.format == kaudio::kFormatAutodetect ? c.path : L"", &len));
  }
  // The cast picks the narrow overload; a null path has to come back as a refusal.
  EXPECT_FALSE(p->OpenFile(static_cast<const char*>(nullptr), kaudio::kFormatAutodetect));
}

// ---- lengths -----------------------------------------------------------------------------------

TEST_F(AudioPlayer, StreamInfoGivesWholeSecondsAndHoursMinutesSeconds) {
  ktest::TempDir dir;
  // 1 h 2 min 5.5 s at a low rate keeps the file small.
  atest::WriteWav(dir / "long.wav", 100, 1, 372550, 0.1f, 0.1f);
  auto p = NewPlayer();
  ASSERT_TRUE(p->OpenFile(W(dir / "long.wav"), kaudio::kFormatAutodetect));
  StreamInfo info;
  ASSERT_TRUE(p->GetStreamInfo(&info));
  // 372550 samples at 100 Hz are 3725.5 s. The fields sec, ms and samples each hold the whole
  // length in their own unit, with sec dropping the half. The fields from hour down split it: 3725
  // = 1 x 3600 + 2 x 60 + 5, with 500 ms over.
  EXPECT_EQ(info.length.sec, 3725u);
  EXPECT_EQ(info.length.ms, 3725500u);
  EXPECT_EQ(info.length.samples, 372550u);
  EXPECT_EQ(info.length.hour, 1u);
  EXPECT_EQ(info.length.minute, 2u);
  EXPECT_EQ(info.length.second, 5u);
  EXPECT_EQ(info.length.millisecond, 500u);

  // The callers copy the record raw: whole seconds at byte 16, milliseconds right after.
  std::uint32_t raw[11];
  // Eleven 32-bit words: a field added, removed or resized stops the build here, and the two
  // checks after the copy catch a length that has moved within the record.
  static_assert(sizeof(raw) == sizeof(StreamInfo));
  std::memcpy(raw, &info, sizeof raw);
  EXPECT_EQ(raw[4], 3725u);
  EXPECT_EQ(raw[5], 3725500u);
}

TEST_F(AudioPlayer, LengthProbeInMillisecondsForWavAndMp3) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "a.wav", 44100, 2, 54441, 0.2f, 0.2f);
  atest::WriteMp3(dir / "cbr.mp3", 44100, 2, 110250, false);
  atest::WriteMp3(dir / "vbr.mp3", 44100, 2, 110250, true);
  atest::WriteMp3(dir / "mono.mp3", 22050, 1, 50000, true);
  // Milliseconds are cut, not rounded: 50000 samples at 22050 Hz are 2267.57 ms and give 2267. The
  // MP3 lengths are those of the samples written, so the encoder's delay and padding must not be
  // counted while the length tag is there.
  struct Case {
    const char* name;
    std::uint32_t sec, ms, vbr;
  } cases[] = {
      {"a.wav", 1, 1234, 0},
      {"cbr.mp3", 2, 2500, 0},
      {"vbr.mp3", 2, 2500, 1},
      {"mono.mp3", 2, 2267, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamTime len;
    ASSERT_TRUE(kaudio::ProbeLength(W(dir / c.name), &len));
    EXPECT_EQ(len.sec, c.sec);
    EXPECT_EQ(len.ms, c.ms);
    auto p = NewPlayer();
    ASSERT_TRUE(p->OpenFile(W(dir / c.name), kaudio::kFormatAutodetect));
    StreamInfo info;
    ASSERT_TRUE(p->GetStreamInfo(&info));
    EXPECT_EQ(info.length.ms, c.ms);
    EXPECT_EQ(info.vbr, c.vbr);
  }
}

TEST_F(AudioPlayer, VbrMp3WithoutLengthTagIsMeasuredAndPlayedWhole) {
  ktest::TempDir dir;
  atest::WriteMp3(dir / "vbr.mp3", 44100, 2, 110250, true);
  ASSERT_TRUE(atest::StripLengthTag(dir / "vbr.mp3"));
  StreamTime len;
  ASSERT_TRUE(kaudio::ProbeLength(W(dir / "vbr.mp3"), &len));
  // Without the tag the encoder's delay and padding count too: at most two frames more.
  EXPECT_GE(len.ms, 2500u);
  // Two frames of 1152 samples last 52 ms at 44100 Hz, so the longest expected length is about
  // 2552 ms.
  EXPECT_LE(len.ms, 2560u);

  auto p = NewPlayer();
  ASSERT_TRUE(p->OpenFile(W(dir / "vbr.mp3"), kaudio::kFormatAutodetect));
  ASSERT_TRUE(p->Play());
  PlayToEnd(*p, 44100 * 10);
  EXPECT_FALSE(Status(*p).playing);
  EXPECT_EQ(Position(*p).ms, len.ms);
  // Every decoded frame was played: the sound goes on to the end, not to an estimate.
  std::vector<float> rec = kaudio::RecordTake();
  // Left and right alternate in rec, so 2 * i is the left sample of frame i. The last frame that
  // is not silent must lie at 88200 or later, two seconds into a sound of two and a half.
  std::size_t lastSound = 0;
  for (std::size_t i = 0; i < atest::Frames(rec); ++i) {
    if (rec[2 * i] != 0.0f) lastSound = i;
  }
  EXPECT_GE(lastSound, 44100u * 2);
}

// ---- playing -----------------------------------------------------------------------------------

TEST_F(AudioPlayer, PlayPauseResumeSeekStopFollowThePlayedSamples) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "two.wav", 44100, 2, 88200, 0.5f, -0.25f);
  auto p = NewPlayer();
  ASSERT_TRUE(p->OpenFile(W(dir / "two.wav"), kaudio::kFormatAutodetect));
  EXPECT_FALSE(p->Pause());   // nothing plays yet
  EXPECT_FALSE(p->Resume());

  ASSERT_TRUE(p->Play());
  EXPECT_TRUE(Status(*p).playing);
  EXPECT_EQ(Position(*p).ms, 0u);
  // One second at the output rate. No time passes for the player except through such pulls, so the
  // positions below can be compared exactly.
  kaudio::RecordPull(44100);
  StreamTime t = Position(*p);
  EXPECT_EQ(t.sec, 1u);
  EXPECT_EQ(t.ms, 1000u);
  EXPECT_EQ(t.samples, 44100u);
  std::vector<float> rec = kaudio::RecordTake();
  ASSERT_EQ(atest::Frames(rec), 44100u);
  // Exact comparison works because the file already has the output's rate, the volume is the full
  // 100, and both values are exact binary fractions.
  EXPECT_EQ(rec[0], 0.5f);
  EXPECT_EQ(rec[1], -0.25f);
  EXPECT_EQ(atest::SoundingFrames(rec), 44100u);

  ASSERT_TRUE(p->Pause());
  EXPECT_TRUE(Status(*p).paused);
  EXPECT_FALSE(Status(*p).playing);
  // The output keeps running during a pause: these frames are recorded as silence and must not
  // move the position.
  kaudio::RecordPull(4410);
  EXPECT_EQ(Position(*p).ms, 1000u);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);

  ASSERT_TRUE(p->Resume());
  kaudio::RecordPull(22050);
  EXPECT_EQ(Position(*p).ms, 1500u);

  // Seek to the start while playing, and while paused.
  ASSERT_TRUE(p->Seek(kaudio::kTimeFormatSeconds, Seconds(0), kaudio::kSeekFromBeginning));
  // A seek shows in the position at once, before any frame is pulled.
  EXPECT_EQ(Position(*p).ms, 0u);
  kaudio::RecordPull(4410);
  EXPECT_EQ(Position(*p).ms, 100u);
  ASSERT_TRUE(p->Pause());
  // Seeking must not end the pause. The new place takes effect on resume: 1000 ms plus the 4410
  // frames pulled gives 1100.
  ASSERT_TRUE(p->Seek(kaudio::kTimeFormatSeconds, Seconds(1), kaudio::kSeekFromBeginning));
  EXPECT_TRUE(Status(*p).paused);
  ASSERT_TRUE(p->Resume());
  kaudio::RecordPull(4410);
  EXPECT_EQ(Position(*p).ms, 1100u);
  // An unsupported time format and an unsupported origin are each refused, though the player is
  // playing and could seek.
  EXPECT_FALSE(p->Seek(1, Seconds(0), kaudio::kSeekFromBeginning));
  EXPECT_FALSE(p->Seek(kaudio::kTimeFormatSeconds, Seconds(0), 2));

  // Stop goes back to the start; the next play starts there.
  ASSERT_TRUE(p->Stop());
  EXPECT_FALSE(Status(*p).playing);
  EXPECT_FALSE(Status(*p).paused);
  EXPECT_EQ(Position(*p).ms, 0u);
  // Discards what was recorded before the stop, so the count after the next pull covers the
  // stopped player alone.
  kaudio::RecordTake();
  kaudio::RecordPull(1000);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);

  ASSERT_TRUE(p->Play());
  PlayToEnd(*p, 88200 * 3);
  EXPECT_FALSE(Status(*p).playing);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 88200u);
  // A play that runs out leaves the position at the end, unlike Stop, which sets it to 0. The next
  // Play still starts over: 441 frames later the position is 10 ms, not 2010.
  EXPECT_EQ(Position(*p).ms, 2000u);

  // After the end a play starts again from the beginning.
  ASSERT_TRUE(p->Play());
  kaudio::RecordPull(441);
  EXPECT_EQ(Position(*p).ms, 10u);

  ASSERT_TRUE(p->Close());
  EXPECT_FALSE(Status(*p).playing);
  EXPECT_FALSE(p->Play());
}

TEST_F(AudioPlayer, PlayerVolumeScalesThatPlayerInTheMix) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "a.wav", 44100, 2, 88200, 0.5f, -0.25f);
  atest::WriteWav(dir / "b.wav", 44100, 2, 22050, 0.25f, 0.25f);
  auto a = NewPlayer();
  auto b = NewPlayer();
  int l = 0, r = 0;
  ASSERT_TRUE(a->GetPlayerVolume(&l, &r));
  EXPECT_EQ(l, 100);
  EXPECT_EQ(r, 100);
  // Volumes outside 0 to 100 are accepted and clamped, each side by itself: 150 becomes 100 and -5
  // becomes 0.
  ASSERT_TRUE(a->SetPlayerVolume(150, -5));
  a->GetPlayerVolume(&l, &r);
  EXPECT_EQ(l, 100);
  EXPECT_EQ(r, 0);

  ASSERT_TRUE(a->OpenFile(W(dir / "a.wav"), kaudio::kFormatAutodetect));
  ASSERT_TRUE(b->OpenFile(W(dir / "b.wav"), kaudio::kFormatAutodetect));
  ASSERT_TRUE(a->SetPlayerVolume(50, 20));
  ASSERT_TRUE(a->Play());
  ASSERT_TRUE(b->Play());
  kaudio::RecordPull(44100);
  std::vector<float> rec = kaudio::RecordTake();
  ASSERT_EQ(atest::Frames(rec), 44100u);
  // Both players, then only a once b has ended.
  EXPECT_NEAR(rec[0], 0.25f + 0.25f, 1e-4);
  EXPECT_NEAR(rec[1], -0.05f + 0.25f, 1e-4);
  EXPECT_NEAR(rec[2 * 22049], 0.5f, 1e-4);
  EXPECT_NEAR(rec[2 * 22050], 0.25f, 1e-4);
  EXPECT_NEAR(rec[2 * 22050 + 1], -0.05f, 1e-4);
  EXPECT_FALSE(Status(*b).playing);
  EXPECT_TRUE(Status(*a).playing);
  EXPECT_EQ(Position(*a).ms, 1000u);
  EXPECT_EQ(Position(*b).ms, 500u);

  // Volume 0 silences the player; a paused player adds nothing.
  ASSERT_TRUE(b->Play());
  ASSERT_TRUE(a->SetPlayerVolume(0, 0));
  // b ended earlier, so its new play starts from its first frame. a still plays at volume 0, which
  // leaves exactly b's 0.25 in the mix.
  kaudio::RecordPull(100);
  rec = kaudio::RecordTake();
  EXPECT_NEAR(rec[0], 0.25f, 1e-4);
  ASSERT_TRUE(b->Pause());
  kaudio::RecordPull(100);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
}

TEST_F(AudioPlayer, LoudPlayersAreLimitedAndOtherRatesConverted) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "loud.wav", 44100, 2, 4410, 0.75f, -0.75f);
  atest::WriteWav(dir / "half.wav", 22050, 1, 22050, 0.5f, 0.5f);
  auto a = NewPlayer();
  auto b = NewPlayer();
  ASSERT_TRUE(a->OpenFile(W(dir / "loud.wav"), kaudio::kFormatAutodetect));
  ASSERT_TRUE(b->OpenFile(W(dir / "loud.wav"), kaudio::kFormatAutodetect));
  a->Play();
  b->Play();
  kaudio::RecordPull(10);
  std::vector<float> rec = kaudio::RecordTake();
  // The two players add up to 1.5 and -1.5, and the mix is held to the range -1 to 1.
  EXPECT_EQ(rec[0], 1.0f);
  EXPECT_EQ(rec[1], -1.0f);
  a->Stop();
  b->Stop();

  // One second at 22050 Hz mono plays as one second at the output rate on both sides.
  ASSERT_TRUE(a->OpenFile(W(dir / "half.wav"), kaudio::kFormatAutodetect));
  ASSERT_TRUE(a->Play());
  PlayToEnd(*a, 44100 * 3);
  rec = kaudio::RecordTake();
  std::size_t sounding = atest::SoundingFrames(rec);
  // The converter may gain or lose a frame or so at the edges, hence the tolerance of two. The
  // level is read at frame 1000, well inside the sound.
  EXPECT_NEAR(static_cast<double>(sounding), 44100.0, 2.0);
  EXPECT_NEAR(rec[2 * 1000], 0.5f, 1e-4);
  EXPECT_NEAR(rec[2 * 1000 + 1], 0.5f, 1e-4);
  EXPECT_EQ(Position(*a).ms, 1000u);
}

// ---- memory stream -----------------------------------------------------------------------------

struct Feeder {
  std::vector<std::uint8_t> bytes;
  // Where the next chunk starts. The test sets it before Play and afterwards only the callback
  // changes it, so it needs no atomic, unlike the fields that both threads touch during play.
  std::size_t next = 0;
  std::size_t chunk = 4096;
  std::atomic<int> calls{0};
  std::atomic<bool> wrongThread{false};
  std::thread::id testThread;
  std::atomic<bool> needData{false};
};

// Answers each request with one chunk of at most 4096 bytes, pushed from inside the callback. When
// the bytes have run out it pushes nothing and sets needData, leaving it to the test to push more.
int FeedMore(Player* player, void* user, unsigned message, std::uintptr_t, std::uintptr_t) {
  auto* f = static_cast<Feeder*>(user);
  if (message != kaudio::kMsgStreamNeedMoreData) return 0;
  ++f->calls;
  if (std::this_thread::get_id() == f->testThread) f->wrongThread = true;
  if (f->next >= f->bytes.size()) {
    f->needData = true;  // as the audio link does: remember, and push when data comes
    return 0;
  }
  std::size_t n = std::min(f->chunk, f->bytes.size() - f->next);
  player->PushStreamData(f->bytes.data() + f->next, n);
  f->next += n;
  return 0;
}

TEST_F(AudioPlayer, MemoryStreamPlaysPushedDataAndAsksForMoreOnItsOwnThread) {
  ktest::TempDir dir;
  atest::WriteMp3(dir / "voice.mp3", 44100, 2, 110250, false);
  Feeder f;
  f.bytes = atest::ReadBytes(dir / "voice.mp3");
  f.testThread = std::this_thread::get_id();
  // The first 4096 bytes go in with OpenMemoryStream, so the callback must carry on after them or
  // they would play twice.
  f.next = 4096;

  auto p = NewPlayer();
  EXPECT_FALSE(p->PushStreamData(f.bytes.data(), 10));  // no stream open
  ASSERT_TRUE(p->OpenMemoryStream(f.bytes.data(), f.next, kaudio::kFormatMp3));
  ASSERT_TRUE(p->SetCallback(&FeedMore, kaudio::kMsgStreamNeedMoreData, &f));
  ASSERT_TRUE(p->Play());
  // The shortfall count is a running total, so the test compares differences.
  const std::uint64_t shortBefore = kaudio::StreamShortfallFrames();
  // Three seconds for a sound of two and a half: the stream is certain to run dry within this
  // pull.
  kaudio::RecordPull(44100 * 3);
  EXPECT_GT(f.calls.load(), 5);
  EXPECT_FALSE(f.wrongThread.load());
  EXPECT_TRUE(f.needData.load());
  // Everything pushed has played; the stream then waits for more and still counts as playing.
  StreamTime t = Position(*p);
  // The stream may end up to one MP3 frame (1152 samples) short of what was written. The upper
  // bound is 97 whole frames, where the 110250 samples fill just under 96.
  EXPECT_GE(t.samples, 110250u - 1152u);
  EXPECT_LE(t.samples, 111744u);
  EXPECT_TRUE(Status(*p).playing);
  // The output frames the stream could not give once its data ran out are counted.
  EXPECT_EQ(kaudio::StreamShortfallFrames() - shortBefore, 44100u * 3 - t.samples);
  std::vector<float> rec = kaudio::RecordTake();
  EXPECT_GE(atest::SoundingFrames(rec), 100000u);

  // Data pushed later from another thread plays on.
  std::uint32_t before = t.samples;
  // Cleared before the push, so that finding it set again after the pull proves a new request. The
  // callback has no bytes left and can only set the flag.
  f.needData = false;
  ASSERT_TRUE(p->PushStreamData(f.bytes.data(), f.bytes.size()));
  kaudio::RecordPull(44100 * 3);
  EXPECT_GE(Position(*p).samples, before + 100000u);
  EXPECT_TRUE(f.needData.load());

  // A volume of 0 silences the stream.
  p->SetPlayerVolume(0, 0);
  // Gives the stream two and a half seconds of data for a pull of one, so the silence below comes
  // from the volume and not from a lack of data.
  p->PushStreamData(f.bytes.data(), f.bytes.size());
  kaudio::RecordTake();
  const std::uint64_t shortFed = kaudio::StreamShortfallFrames();
  kaudio::RecordPull(44100);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  EXPECT_EQ(kaudio::StreamShortfallFrames(), shortFed);  // a stream with data is not short
  EXPECT_FALSE(p->Seek(kaudio::kTimeFormatSeconds, Seconds(0), kaudio::kSeekFromBeginning));
  p->Stop();
}

TEST_F(AudioPlayer, MemoryStreamRefusesOtherFormatsAndEmptyBlocks) {
  std::uint8_t block[16] = {0xFF, 0xFB, 0x90, 0x64};
  auto p = NewPlayer();
  // A memory stream needs its format named, so autodetect is refused here although files accept
  // it. The last two calls name MP3 but pass a null block and a zero length, so each refusal has
  // one cause.
  EXPECT_FALSE(p->OpenMemoryStream(block, sizeof block, kaudio::kFormatAutodetect));
  EXPECT_FALSE(p->OpenMemoryStream(block, sizeof block, 2));
  EXPECT_FALSE(p->OpenMemoryStream(nullptr, 100, kaudio::kFormatMp3));
  EXPECT_FALSE(p->OpenMemoryStream(block, 0, kaudio::kFormatMp3));
  StreamInfo info;
  EXPECT_FALSE(p->GetStreamInfo(&info));
}

// ---- release -----------------------------------------------------------------------------------

struct Blocker {
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  bool releaseSelf = false;
};

int BlockInCallback(Player* player, void* user, unsigned, std::uintptr_t, std::uintptr_t) {
  auto* b = static_cast<Blocker*>(user);
  b->entered = true;
  if (b->releaseSelf) {
    // Runs on the player's own callback thread, where a Release that waited for that thread to end
    // would wait for itself. From here on only b is touched, not the player.
    player->Release();
  } else {
    // Long enough for the test thread to call Release while the callback is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  b->left = true;
  return 0;
}

// Polls for up to five seconds and returns the flag's last state, so a timeout gives false and the
// test fails instead of hanging.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 1000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return flag;
}

TEST_F(AudioPlayer, ReleaseWhilePlayingNeitherHangsNorCrashes) {
  ktest::TempDir dir;
  atest::WriteWav(dir / "a.wav", 44100, 2, 44100 * 3, 0.5f, 0.5f);
  atest::WriteMp3(dir / "s.mp3", 44100, 2, 44100, false);
  std::vector<std::uint8_t> mp3 = atest::ReadBytes(dir / "s.mp3");

  // A file playing while another thread pulls the output.
  {
    std::atomic<bool> run{true};
    std::thread puller([&] {
      while (run) kaudio::RecordPull(1024);
    });
    for (int i = 0; i < 20; ++i) {
      Player* p = CreatePlayer();
      ASSERT_TRUE(p->OpenFile(W(dir / "a.wav"), kaudio::kFormatAutodetect));
      ASSERT_TRUE(p->Play());
      // Odd rounds let the puller mix for a moment first and even rounds release right after Play,
      // so releases fall at different points of the mixing.
      if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      p->Release();
    }
    // The puller loops until this is false, so it must come before the join.
    run = false;
    puller.join();
  }

  // A stream whose callback is busy when another thread releases the player, and one whose
  // callback releases its own player.
  for (bool self : {false, true}) {
    SCOPED_TRACE(self ? "released in its callback" : "released during its callback");
    Blocker b;
    b.releaseSelf = self;
    Player* p = CreatePlayer();
    ASSERT_TRUE(p->OpenMemoryStream(mp3.data(), 2000, kaudio::kFormatMp3));
    ASSERT_TRUE(p->SetCallback(&BlockInCallback, kaudio::kMsgStreamNeedMoreData, &b));
    ASSERT_TRUE(p->Play());
    // Pulled on another thread, which leaves the test thread free to release the player while the
    // callback is busy.
    std::thread puller([] { kaudio::RecordPull(44100); });
    ASSERT_TRUE(WaitFor(b.entered));
    if (!self) p->Release();
    puller.join();
    // b lives in this round of the loop, so the round waits until the callback has set left, its
    // last use of b.
    EXPECT_TRUE(WaitFor(b.left));
  }
}

// A callback held past Release's wait for the player's thread, which then goes on with its player
// and its data: the player leaves the thread to finish, and both stay until that thread ends.
struct Held {
  std::atomic<bool> entered{false};
  std::atomic<bool> go{false};
  // Memory the callback fills and pushes only after Release has returned. If the player dropped
  // its share too early, that would be a use of freed memory.
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(4096, 0);
};

int HoldInCallback(Player* player, void* user, unsigned, std::uintptr_t, std::uintptr_t) {
  auto* h = static_cast<Held*>(user);
  h->entered = true;
  // Waits for go, but ten seconds at most, so a test that fails before setting it does not leave
  // the thread here forever.
  for (int i = 0; i < 2000 && !h->go; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::fill(h->block.begin(), h->block.end(), std::uint8_t{0xFF});
  player->PushStreamData(h->block.data(), h->block.size());
  PlayerStatus st;
  player->GetStatus(&st);
  return 0;
}

TEST_F(AudioPlayer, ACallbackHeldPastReleaseKeepsItsPlayerAndItsDataUntilItsThreadEnds) {
  ktest::TempDir dir;
  atest::WriteMp3(dir / "s.mp3", 44100, 2, 44100, false);
  std::vector<std::uint8_t> mp3 = atest::ReadBytes(dir / "s.mp3");
  auto held = std::make_shared<Held>();
  // Tells whether the Held still exists without keeping it alive.
  const std::weak_ptr<Held> watch = held;
  Held* h = held.get();
  Player* p = CreatePlayer();
  ASSERT_TRUE(p->OpenMemoryStream(mp3.data(), 2000, kaudio::kFormatMp3));
  // The callback gets the raw pointer h; the last argument hands the player a share in the same
  // object, which keeps h valid once the test drops its own.
  ASSERT_TRUE(p->SetCallback(&HoldInCallback, kaudio::kMsgStreamNeedMoreData, h, held));
  held.reset();  // the player's share is the only one
  ASSERT_TRUE(p->Play());
  std::thread puller([] { kaudio::RecordPull(44100); });
  ASSERT_TRUE(WaitFor(h->entered));
  p->Release();  // waits for the thread, in vain, and leaves it to finish
  EXPECT_FALSE(watch.expired());
  // Must follow the check above, and h is not used after it: once the callback may go on, its
  // thread can end and free the Held at any moment.
  h->go = true;  // the callback goes on with its player and its data
  puller.join();
  // The test has no handle to the thread it could join, so it polls for up to five seconds until
  // the last share is gone.
  for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(watch.expired());  // gone with the thread
}

}  // namespace
