// The console's link asks the real audio server to play a WAV file, an MP3 file and a track of a
// disc image, and the play-time reports reach the console's control page as its messages. The
// built Orvex runs in the test's installation folder on the real clock, its sound going to the
// recording sink at real speed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "console/link/tests/link_fixture.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/sys/process.h"

namespace {

using namespace klinktest;

class OrvexAudio : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ksys::SetClock(nullptr);
    atest::WriteWav(dir_.path() / "Music" / "bell.wav", 44100, 2, 2 * 44100 + 4410, 0.2f, 0.2f);
    atest::WriteMp3(dir_.path() / "Music" / "song.mp3", 44100, 2, 3 * 44100 + 4410, false);
    std::vector<atest::DiscTrack> tracks = {{150, 1000}, {225, 2000}};
    atest::WriteDiscImage(dir_.path() / "disc" / "cd.cue", tracks);
    setenv("KELDRA_CDROM", (dir_.path() / "disc" / "cd.cue").c_str(), 1);
    setenv("KELDRA_AUDIO_RECORD_SPEED", "1", 1);
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = dir_.path().string();
    r.hidden = true;
    auto started = ksys::RealLauncher().Launch(r);
    unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    unsetenv("KELDRA_CDROM");
    ASSERT_TRUE(started.started);
    pid_ = started.pid;
    net_->CreateSocket();
    ASSERT_EQ(net_->Connect(), 1);
  }
  void TearDown() override {
    if (net_) {
      net_->SendConsoleClosing();
      net_->StopThreads();
    }
    if (pid_ > 0) ksys::EndProcess(pid_, 3000);
    LinkTest::TearDown();
  }
  void AddToList(const std::filesystem::path& p) {
    _mp3_list item{};
    const std::wstring w = kbase::Utf8ToWide(p.string());
    std::copy_n(w.begin(), std::min<std::size_t>(w.size(), MP3_TEXT_CHARS - 1), item.szText);
    g_SystemConfig.m_Mp3List.Add(item);
  }
  // The player reports (length, position) the control page received.
  std::vector<std::pair<WPARAM, LPARAM>> Events() {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const Got& g : control_.got)
      if (g.msg == WM_NET_PLAYER_EVENT) out.emplace_back(g.wp, g.lp);
    return out;
  }
  bool Has(UINT msg, WPARAM wp) {
    return std::any_of(control_.got.begin(), control_.got.end(), [&](const Got& g) { return g.msg == msg && g.wp == wp; });
  }

  int pid_ = -1;
};

TEST_F(OrvexAudio, TheConsolesPlayRequestsPlayAndTheirReportsComeBack) {
  AddToList(dir_.path() / "Music" / "bell.wav");
  AddToList(dir_.path() / "Music" / "song.mp3");
  // The server is up once it answers (the receiver binds on its own thread).
  ASSERT_TRUE(Eventually(
      [&] {
        net_->SendPlayerCommand(0, 1091);  // the CD's track list: answered 0
        return Eventually([&] { return Has(WM_NET_PLAYER_RESULT, 0); }, 500);
      },
      10000));

  // The WAV file on player 1: 2 s, its first second reported (position + 1 as the console counts
  // it); the end report (0x16) is not one the console takes.
  control_.got.clear();
  net_->SendPlayerCommand(0, 1050);
  ASSERT_TRUE(Eventually([&] { return Has(WM_NET_PLAYER_RESULT, 0); }));
  ASSERT_TRUE(Eventually([&] { return Events().size() >= 1; }, 6000)) << ::testing::PrintToString(control_.got);
  EXPECT_EQ(Events()[0], (std::pair<WPARAM, LPARAM>{2, 2}));

  // The MP3 file on player 1 after it.
  control_.got.clear();
  net_->SendPlayerCommand(1, 1053);
  ASSERT_TRUE(Eventually([&] { return Has(WM_NET_PLAYER_RESULT, 0); }));
  ASSERT_TRUE(Eventually([&] { return Events().size() >= 2; }, 6000)) << ::testing::PrintToString(control_.got);
  EXPECT_EQ(Events()[0], (std::pair<WPARAM, LPARAM>{3, 2}));
  EXPECT_EQ(Events()[1], (std::pair<WPARAM, LPARAM>{3, 3}));
  net_->SendPlayerCommand(1, 1051);  // stop
  PumpFor(300);

  // Track 2 of the disc (3 s): the CD reports, then the end of the track.
  control_.got.clear();
  const Bytes play = {0x90, 0, 0, 0, 0, 0, 0, 5, 1, 34, 0, 0, 1};
  ASSERT_EQ(net_->SendImmediate(play.data(), static_cast<int>(play.size())), 1);
  ASSERT_TRUE(Eventually([&] { return Has(WM_NET_PLAYER_RESULT, 0); }));
  ASSERT_TRUE(Eventually([&] { return Has(WM_NET_PLAYER_EVENT_END, 0); }, 8000));
  // The CD's play time reaches the control page as track 2, 3 s long, at its position; none of
  // it is taken for the file player's position.
  std::vector<std::pair<WPARAM, LPARAM>> cd;
  for (const Got& g : control_.got)
    if (g.msg == WM_NET_CD_TIME) cd.emplace_back(g.wp, g.lp);
  ASSERT_GE(cd.size(), 1u);
  for (const auto& [track, time] : cd) {
    EXPECT_EQ(track, 2u);
    EXPECT_EQ(time >> 16, 3);
    EXPECT_LE(time & 0xFFFF, 3);
  }
  EXPECT_TRUE(Events().empty());
}

}  // namespace
