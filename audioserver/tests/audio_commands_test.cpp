// The audio commands of the local link against the real players, CD drive and master volume:
// datagrams to port 4100 as the console sends them, answers and reports read on port 4101. The
// sound goes to the recording sink pulled by hand; the reports' timers run on the manual clock;
// the CD is a disc image the test writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <vector>

#include "audioserver/LinkPackets.h"
#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/tests/datagram.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Ack(BYTE result) { return {0x90, 0, 0, 0, 0, 0, 0, 0x01, result}; }
Bytes Cmd(BYTE group, BYTE code, Bytes tail = {0, 0}) {
  Bytes payload = {group, code};
  payload.insert(payload.end(), tail.begin(), tail.end());
  return orvextest::LinkDatagram(0x90, 0, payload);
}
// Play a file: [10..11] the byte length of the UTF-16LE path, then the path.
Bytes PlayCmd(BYTE code, const std::string& path) {
  std::vector<std::uint8_t> utf16 = kbase::WideToUtf16Le(kbase::Utf8ToWide(path));
  Bytes tail = {static_cast<BYTE>(utf16.size() >> 8), static_cast<BYTE>(utf16.size())};
  tail.insert(tail.end(), utf16.begin(), utf16.end());
  return Cmd(0, code, tail);
}
// A file player's report: [9] code, [12..13] length, [14..15] position.
Bytes FileReport(BYTE code, int length, int position) {
  return {0x90, 0, 0, 0, 0, 0, 0, 8, 0, code, 0, 4, BYTE(length >> 8), BYTE(length), BYTE(position >> 8), BYTE(position)};
}
Bytes CdReport(BYTE code, BYTE track, int length, int position) {
  return {0x90, 0, 0, 0, 0, 0, 0, 9, 1, code, 0, 5, track, BYTE(length >> 8), BYTE(length), BYTE(position >> 8), BYTE(position)};
}

class AudioCommands : public atest::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    ksys::SetClock(&clock_);
    ksys::SetProgramFolder(dir_.str());
    ASSERT_TRUE(console_.Open() && console_.BindLocalLink(orvex::kGuiPort));
    ASSERT_TRUE(sender_.Open() && sender_.BindLocalLink(0));
  }
  void StartServer() {
    template_ = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(COrvexView));
    ASSERT_NE(template_->OpenDocumentFile(nullptr, FALSE), nullptr);
    frame_ = ::FindWindow(nullptr, L"Orvex");
    view_ = g_pServerView;
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(view_->m_bAudioNotReady.load(), 0);
    bool answered = false;
    for (int i = 0; i < 15 && !answered; ++i) {
      Send(orvextest::LinkDatagram(0x24, 0));
      answered = Next(200).has_value();
    }
    ASSERT_TRUE(answered);
    while (Next(700)) {
    }
  }
  void TearDown() override {
    if (::IsWindow(frame_)) {
      view_->m_bCloseAllowed = 1;
      ::DestroyWindow(frame_);
    }
    template_.reset();
    kaudio::SetMasterVolume(65535);
    unsetenv("KELDRA_CDROM");
    ksys::SetProgramFolder("");
    ksys::SetClock(nullptr);
    AudioTest::TearDown();
  }
  void Send(const Bytes& d) { sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), orvex::kServerPort); }
  // The next datagram to the console (pumping the window side, the clock standing still).
  std::optional<Bytes> Next(int realMs = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    Bytes buf(4096);
    while (std::chrono::steady_clock::now() < end) {
      driver_.Pump();
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 10);
      if (n >= 0) return Bytes(buf.begin(), buf.begin() + n);
    }
    return std::nullopt;
  }
  Bytes Ask(const Bytes& d) {
    Send(d);
    auto a = Next();
    return a ? *a : Bytes{};
  }
  bool Quiet(int realMs = 300) { return !Next(realMs).has_value(); }
  // Moves the clock (the report timers run) and returns what was sent meanwhile.
  std::vector<Bytes> Tick(std::int64_t ms) {
    driver_.Advance(ms);
    std::vector<Bytes> out;
    while (auto d = Next(100)) out.push_back(*d);
    return out;
  }
  // Plays `seconds` of sound.
  void Hear(double seconds) { kaudio::RecordPull(static_cast<std::size_t>(seconds * 44100)); }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 1, 4, 9, 0, 0, 0}};
  ktest::UiDriver driver_{&clock_};
  knet::UdpSocket console_, sender_;
  std::unique_ptr<CSingleDocTemplate> template_;
  HWND frame_ = nullptr;
  COrvexView* view_ = nullptr;
};

TEST_F(AudioCommands, FilePlayerOnePlaysPausesResumesStopsAndReportsItsTime) {
  atest::WriteWav(dir_ / "Music" / "tone.wav", 44100, 2, 3 * 44100, 0.25f, 0.25f);
  StartServer();
  // Paths that cannot be played: missing, a folder, a fifo, a shell command line.
  ::mkfifo((dir_ / "fifo.wav").c_str(), 0600);
  for (const std::string& bad : {(dir_ / "none.wav").string(), (dir_ / "Music").string(), (dir_ / "fifo.wav").string(),
                                 std::string("$(touch ") + (dir_ / "owned").string() + ")"}) {
    EXPECT_EQ(Ask(PlayCmd(18, bad)), Ack(18)) << bad;
    EXPECT_TRUE(Tick(1200).empty()) << bad;  // no timer was started
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "owned"));

  // The console's own form of the path: backslashes, any case.
  EXPECT_EQ(Ask(PlayCmd(18, dir_.str() + "\\music\\TONE.wav")), Ack(0));
  Hear(1.2);
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3, 1)});
  EXPECT_TRUE(Tick(600).empty());  // the position has not changed
  EXPECT_EQ(Ask(Cmd(0, 19)), Ack(0));  // pause: the reports stop
  Hear(1);
  EXPECT_TRUE(Tick(1200).empty());
  EXPECT_EQ(Ask(Cmd(0, 20)), Ack(0));  // resume: a report at the next tick, changed or not
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3, 1)});
  Hear(1);
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3, 2)});
  Hear(1);  // played out
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x16, 3, 3)});
  EXPECT_TRUE(Tick(1200).empty());  // and the reports end

  EXPECT_EQ(Ask(PlayCmd(18, (dir_ / "Music" / "tone.wav").string())), Ack(0));
  EXPECT_EQ(Ask(Cmd(0, 17)), Ack(0));  // stop
  Hear(0.5);
  EXPECT_TRUE(Tick(1200).empty());
  // Only player 1's file was heard, at its level.
  std::vector<float> rec = kaudio::RecordTake();
  EXPECT_EQ(atest::SoundingFrames(rec), 3u * 44100);

  // Codes without a command get no answer; code 34 of the file player is nothing.
  for (BYTE code : {BYTE(1), BYTE(7), BYTE(21), BYTE(34), BYTE(100), BYTE(160), BYTE(165)}) Send(Cmd(0, code));
  EXPECT_TRUE(Quiet());
}

TEST_F(AudioCommands, PlayerTwoIsIndependentAndReportsWithItsOwnCodes) {
  atest::WriteWav(dir_ / "one.wav", 44100, 2, 4 * 44100, 0.25f, 0.25f);
  atest::WriteMp3(dir_ / "two.mp3", 44100, 2, 2 * 44100, false);
  StartServer();
  EXPECT_EQ(Ask(PlayCmd(18, (dir_ / "one.wav").string())), Ack(0));
  EXPECT_EQ(Ask(PlayCmd(162, (dir_ / "two.mp3").string())), Ack(0));
  Hear(1.1);
  auto reports = Tick(600);
  EXPECT_EQ(reports, (std::vector<Bytes>{FileReport(0x15, 4, 1), FileReport(0xA5, 2, 1)}));
  EXPECT_EQ(Ask(Cmd(0, 163)), Ack(0));  // pause player 2 only
  Hear(1);
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 4, 2)});
  EXPECT_EQ(Ask(Cmd(0, 164)), Ack(0));
  Hear(1.1);  // player 2 plays out
  reports = Tick(600);
  EXPECT_EQ(reports, (std::vector<Bytes>{FileReport(0x15, 4, 3), FileReport(0xA6, 2, 2)}));
  EXPECT_EQ(Ask(Cmd(0, 161)), Ack(0));
  EXPECT_EQ(Ask(PlayCmd(162, (dir_ / "none.mp3").string())), Ack(162));
}

TEST_F(AudioCommands, AnHourLongFileKeepsItsHoursInReportsAndTheList) {
  // 1 h 1 min 1 s at a low rate (a small file).
  atest::WriteWav(dir_ / "long.wav", 1000, 1, 3661 * 1000, 0.1f, 0.1f);
  ktest::WriteFile(dir_ / "INI/Mp3List.QXF",
                   ktest::Utf16Le("[Total]\r\nCount=1\r\n[FILE]\r\n0=" + (dir_ / "long.wav").string() + "\r\n"));
  StartServer();
  ASSERT_EQ(view_->m_nMp3Lengths.GetSize(), 1);
  EXPECT_EQ(view_->m_nMp3Lengths[0], 3661);
  EXPECT_EQ(Ask(PlayCmd(18, (dir_ / "long.wav").string())), Ack(0));
  Hear(1.1);
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3661, 1)});
}

TEST_F(AudioCommands, MasterVolumeStepsMuteAndRestore) {
  StartServer();
  auto volume = [] { return kaudio::GetMasterVolume(); };
  struct Step {
    Bytes command;
    long after;
  } steps[] = {
      {Cmd(0, 4, {0, 0, 0xFA, 0x00}), 64000}, {Cmd(0, 2), 65535}, {Cmd(0, 2), 65535},
      {Cmd(0, 4, {0, 0, 0x05, 0xDC}), 1500},  {Cmd(1, 3), 0},     {Cmd(0, 3), 0},
      {Cmd(0, 4, {0, 0, 0x75, 0x30}), 30000}, {Cmd(0, 5), 0},     {Cmd(1, 5), 0},  // muted twice
      {Cmd(0, 6), 30000},                     {Cmd(1, 6), 30000},                  // a restore without mute
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Ask(s.command), Ack(0));
    EXPECT_EQ(volume(), s.after);
  }
}

TEST_F(AudioCommands, ListCountAndItemsGoToTheConsoleCutToFit) {
  atest::WriteWav(dir_ / "a.wav", 44100, 1, 2 * 44100, 0.1f, 0.1f);
  const std::string longName = std::string(60, 'x') + ".mp3";
  const std::string hangul = "\xEC\x95\x88\xEB\x82\xB4.wav";  // two Hangul syllables
  ktest::WriteFile(dir_ / "INI/Mp3List.QXF",
                   ktest::Utf16Le("[Total]\r\nCount=3\r\n[FILE]\r\n0=" + (dir_ / "a.wav").string() + "\r\n1=" + longName +
                                  "\r\n2=" + hangul + "\r\n"));
  StartServer();
  // The count, asked by the console (client 0) in either kind of datagram.
  const Bytes count = {0x90, 0, 0, 0, 0, 0, 0, 6, 3, 0x42, 0, 2, 0, 3};
  EXPECT_EQ(Ask(Cmd(3, 0x42)), count);
  EXPECT_EQ(Ask(orvextest::LinkDatagram(0xA0, 0, {3, 0x42, 0, 0})), count);

  Send(Cmd(3, 0x43));
  std::vector<Bytes> items;
  while (auto d = Next(500)) items.push_back(*d);
  ASSERT_EQ(items.size(), 3u);
  const std::string first = (dir_ / "a.wav").string();
  const std::size_t n0 = 2 * first.size() + 2;
  Bytes head0 = {0x90, 0, 0, 0, 0, 0, 0, BYTE(n0 + 6), 3, 0x43, 0, 0, BYTE(n0 >> 8), BYTE(n0), 0, 2};
  if (n0 + 16 <= 100) {
    EXPECT_EQ(Bytes(items[0].begin(), items[0].begin() + 16), head0);
  }
  // The long name: cut to 41 characters, the reply exactly 100 bytes with the terminating zero.
  ASSERT_EQ(items[1].size(), 100u);
  EXPECT_EQ(items[1][7], 90);
  EXPECT_EQ(items[1][13], 84);
  EXPECT_EQ(std::string(items[1].begin() + 16, items[1].begin() + 16 + 41), longName.substr(0, 41));
  EXPECT_EQ(items[1][16 + 41], 0);
  // Hangul in the installation's code page (two bytes a syllable), padded to 2 x 6 + 2 bytes.
  ASSERT_EQ(items[2].size(), 16u + 14);
  EXPECT_EQ(items[2][11], 2);  // item index
  EXPECT_EQ(kbase::NarrowToWide(std::string(items[2].begin() + 16, items[2].begin() + 16 + 8)),
            kbase::Utf8ToWide(hangul));
  for (std::size_t i = 16 + 8; i < items[2].size(); ++i) EXPECT_EQ(items[2][i], 0) << i;

  // A remote client without a session gets nothing; the console learns that.
  EXPECT_EQ(Ask(orvextest::LinkDatagram(0xA0, 2, {3, 0x42, 0, 0})),
            (Bytes{0x36, 0, 0, 0, 0, 0, 0, 3, 14, 0x31, 2}));
  Send(orvextest::LinkDatagram(0xA0, 7, {3, 0x42, 0, 0}));  // no such client number
  EXPECT_TRUE(Quiet());
}

// A sound device of the test's own in place of the card: it fails to open, or is removed, as a
// test says; it takes the sound when the test pulls it.
const Bytes kNotReady = {0x36, 0, 0, 0, 0, 0, 0, 0x03, 10, 1, 0};
const Bytes kReadyAgain = {0x36, 0, 0, 0, 0, 0, 0, 0x03, 10, 4, 0};
// The answer to an audio command while the audio is not ready names the command refused.
Bytes Refused(BYTE group, BYTE code) { return {0x36, 0, 0, 0, 0, 0, 0, 0x05, 10, 1, 0, group, code}; }

class AudioOutage : public AudioCommands {
 protected:
  void SetUp() override {
    AudioCommands::SetUp();
    unsetenv("KELDRA_AUDIO_SINK");
    kaudio::SetTestSoundDevice(device_);
    kaudio::ReselectSink();
    atest::WriteWav(dir_ / "tone.wav", 44100, 2, 3 * 44100, 0.25f, 0.25f);
  }
  void TearDown() override {
    AudioCommands::TearDown();
    kaudio::SetTestSoundDevice(nullptr);
    kaudio::ReselectSink();
  }
  static bool AudioStatus(const Bytes& d) { return d.size() >= 11 && d[0] == 0x36 && d[8] == 10 && d[9] != 2 && d[9] != 3; }
  static bool OtherStatus(const Bytes& d) { return !d.empty() && d[0] == 0x36 && !AudioStatus(d); }
  // Starts the server whether or not its audio is ready; the audio statuses of its start are kept.
  void StartAnyServer() {
    template_ = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(COrvexView));
    ASSERT_NE(template_->OpenDocumentFile(nullptr, FALSE), nullptr);
    frame_ = ::FindWindow(nullptr, L"Orvex");
    view_ = g_pServerView;
    ASSERT_NE(view_, nullptr);
    bool answered = false;
    for (int i = 0; i < 15 && !answered; ++i) {
      Send(orvextest::LinkDatagram(0x24, 0));
      while (auto d = Next(200)) {
        if (AudioStatus(*d)) started_.push_back(*d);
        if ((*d)[0] == 0x24) answered = true;
        if (answered) break;
      }
    }
    ASSERT_TRUE(answered);
    while (auto d = Next(700))
      if (AudioStatus(*d)) started_.push_back(*d);
  }
  // The next datagram but the statuses of the network and the remote link.
  std::optional<Bytes> NextOwn(int realMs = 3000) {
    for (;;) {
      auto d = Next(realMs);
      if (!d || !OtherStatus(*d)) return d;
    }
  }
  Bytes AskOwn(const Bytes& d) {
    Send(d);
    auto a = NextOwn();
    return a ? *a : Bytes{};
  }
  // The next audio status, the clock moved on by tickMs before each wait.
  Bytes NextAudioStatus(std::int64_t tickMs = 0) {
    for (int i = 0; i < 10; ++i) {
      if (tickMs) driver_.Advance(tickMs);
      while (auto d = Next(300))
        if (AudioStatus(*d)) return *d;
    }
    return {};
  }
  std::vector<Bytes> started_;
  Bytes PlayTone() { return PlayCmd(18, (dir_ / "tone.wav").string()); }

  std::shared_ptr<kaudio::TestSoundDevice> device_ = std::make_shared<kaudio::TestSoundDevice>();
};

TEST_F(AudioOutage, ADeviceThatFailsToOpenIsNotReadyUntilItOpensThenPlaysWithoutARestart) {
  device_->opens = false;
  StartAnyServer();
  EXPECT_EQ(started_, std::vector<Bytes>{kNotReady});
  EXPECT_EQ(view_->m_bAudioNotReady.load(), 1);
  // Each command refused is named; the tries of the output that fail say nothing more.
  EXPECT_EQ(AskOwn(PlayTone()), Refused(0, 18));
  EXPECT_EQ(AskOwn(Cmd(3, 0x42)), Refused(3, 0x42));
  EXPECT_TRUE(Tick(2 * kAudioRetryMs).empty());
  // The device opens: audio is ready again, said once, and a play plays.
  device_->opens = true;
  EXPECT_EQ(NextAudioStatus(kAudioRetryMs), kReadyAgain);
  EXPECT_EQ(view_->m_bAudioNotReady.load(), 0);
  EXPECT_TRUE(Tick(2 * kAudioRetryMs).empty());
  EXPECT_EQ(AskOwn(PlayTone()), Ack(0));
  device_->Pull(44100 + 4410);
  EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3, 1)});
}

TEST_F(AudioOutage, ADeviceRemovedDuringAPlayFailsThePlayAndEachOutageIsToldWithItsEnd) {
  StartAnyServer();
  ASSERT_EQ(view_->m_bAudioNotReady.load(), 0);
  EXPECT_TRUE(started_.empty());
  for (int outage = 0; outage < 2; ++outage) {
    EXPECT_EQ(AskOwn(PlayTone()), Ack(0)) << outage;
    device_->Pull(44100 + 4410);
    EXPECT_EQ(Tick(600), std::vector<Bytes>{FileReport(0x15, 3, 1)}) << outage;
    device_->Remove();
    EXPECT_EQ(NextAudioStatus(), kNotReady) << outage;
    // The play failed: no further report, no end of a play that did not end.
    for (int i = 0; i < 5; ++i)
      for (const Bytes& d : Tick(600)) EXPECT_NE(d[0], 0x90) << outage;
    EXPECT_EQ(AskOwn(Cmd(0, 20)), Refused(0, 20)) << outage;
    device_->opens = true;
    EXPECT_EQ(NextAudioStatus(kAudioRetryMs), kReadyAgain) << outage;
  }
}

class AudioCd : public AudioCommands {
 protected:
  // Twelve audio tracks of 2 s, track t's samples all t x 1000.
  void WithDisc() {
    std::vector<atest::DiscTrack> tracks;
    for (int t = 1; t <= 12; ++t) tracks.push_back({150, static_cast<std::int16_t>(t * 1000)});
    atest::WriteDiscImage(dir_ / "disc" / "cd.cue", tracks);
    setenv("KELDRA_CDROM", (dir_ / "disc" / "cd.cue").c_str(), 1);
  }
  // The track heard last in the recording (by its sample value), 0 for silence.
  static int TrackHeard() {
    std::vector<float> rec = kaudio::RecordTake();
    if (rec.size() < 2 || rec[rec.size() - 2] == 0.0f) return 0;
    return static_cast<int>(rec[rec.size() - 2] * 32768 / 1000 + 0.5);
  }
};

TEST_F(AudioCd, TrackListPlayPauseResumeStopPreviousNextAndTheReports) {
  WithDisc();
  StartServer();
  Send(Cmd(1, 39));
  Bytes list = {0x90, 0, 0, 0, 0, 0, 0, 27, 1, 0x27, 12};
  for (int t = 0; t < 12; ++t) list.insert(list.end(), {0, 2});
  EXPECT_EQ(Next(), list);
  EXPECT_EQ(Next(), Ack(0));

  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 1})), Ack(0));  // track index 1: track 2
  Hear(0.5);
  EXPECT_EQ(TrackHeard(), 2);
  EXPECT_EQ(Tick(1000), std::vector<Bytes>{CdReport(0x28, 2, 2, 1)});
  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 6})), Ack(0));  // while one plays: it goes on
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 2);

  EXPECT_EQ(Ask(Cmd(1, 35)), Ack(0));  // pause
  EXPECT_EQ(Ask(Cmd(1, 35)), Ack(0));  // paused already
  Hear(0.5);
  EXPECT_EQ(TrackHeard(), 0);
  EXPECT_TRUE(Tick(2000).empty());
  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 8})), Ack(0));  // play while paused: the paused track goes on
  Hear(0.5);
  EXPECT_EQ(TrackHeard(), 2);
  // The elapsed seconds count from 1: the second second reaches the length, which ends the
  // reports.
  EXPECT_EQ(Tick(1000), std::vector<Bytes>{CdReport(0x29, 2, 2, 2)});
  Hear(1);  // played out
  EXPECT_TRUE(Tick(2000).empty());

  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 11})), Ack(0));  // track 12 (after one that played out)
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 12);
  EXPECT_EQ(Ask(Cmd(1, 38)), Ack(0));  // next after the last: track 1
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 1);
  EXPECT_EQ(Ask(Cmd(1, 37)), Ack(0));  // previous before the first: track 12
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 12);
  EXPECT_EQ(Ask(Cmd(1, 36)), Ack(0));  // resume while not paused: nothing to do
  EXPECT_EQ(Ask(Cmd(1, 33)), Ack(0));  // stop
  EXPECT_EQ(Ask(Cmd(1, 33)), Ack(33));  // nothing plays
  EXPECT_EQ(Ask(Cmd(1, 35)), Ack(35));  // nothing to pause
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 0);
  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 2})), Ack(0));  // after a stop: the asked track from its start
  Hear(0.2);
  EXPECT_EQ(TrackHeard(), 3);

  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 51})), Ack(1));  // no track 52 to ask for
  for (BYTE code : {BYTE(32), BYTE(40), BYTE(7)}) Send(Cmd(1, code));
  EXPECT_TRUE(Quiet());
}

TEST_F(AudioCd, NoDiscAndADataDiscAreToldApart) {
  setenv("KELDRA_CDROM", (dir_ / "none.cue").c_str(), 1);
  atest::WriteDiscImage(dir_ / "data.cue", {{300, 0, true}});
  StartServer();
  Send(Cmd(1, 39));
  EXPECT_EQ(Next(), (Bytes{0x90, 0, 0, 0, 0, 0, 0, 2, 0x29, 1}));
  EXPECT_EQ(Next(), Ack(0));
  EXPECT_EQ(Ask(Cmd(1, 34, {0, 0, 0})), Ack(34));  // nothing to play
  setenv("KELDRA_CDROM", (dir_ / "data.cue").c_str(), 1);
  Send(Cmd(1, 39));
  EXPECT_EQ(Next(), (Bytes{0x90, 0, 0, 0, 0, 0, 0, 2, 0x29, 2}));
  EXPECT_EQ(Next(), Ack(0));
}

}  // namespace
