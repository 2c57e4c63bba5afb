// The weekly schedule on the manual clock: the clock is set to each second of an entry's road
// and the scheduler's pass run, as its thread runs it once a second; the controller frames the
// steps queue are read back (golden bytes written from the frames' formats). Also the schedule
// file player and the chimes, played into the recording sink.
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <chrono>
#include <array>
#include <map>
#include <thread>

#include "console/devices/Manager_Control_PC.h"
#include "console/link/tests/command_fixture.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"
#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"

namespace {

using namespace optest;
using klinktest::Bytes;

// Monday 2026-06-01.
constexpr int kMonday = 1;

class Schedule : public OperationTest {
 protected:
  void SetUp() override {
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    kaudio::ReselectSink();
    kaudio::RecordTake();
    OperationTest::SetUp();
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    auto& gc = g_GrolbalControl;
    gc.m_bLinkOK = 1;
    gc.m_bZoneCmdReady = 1;
    gc.m_nZoneCmdSeq = -1;
    gc.m_bScheduleOnAir = 0;
    gc.m_bPDPowerSwitching = 0;
    CSystemConfig& sc = g_SystemConfig;
    sc.m_Monitoring.bUse[0] = 0;
    sc.m_bOutputMixing = 0;
    sc.m_bScheduleEnable = 1;
    sc.m_bSchedulePause = 0;
    sc.m_nPDOnTime = 10;
    sc.m_nWeek = -1;
    sc.m_nListInWeek = -1;
    sc.SetHolidays(CArray<SYSTEMTIME>());
    for (int o = 0; o < MAX_OUTPUT; ++o)
      for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = LEVEL_CODE_OFF;
    // Zone 0 on Lumo unit 0 position 0, zone 1 on unit 3 position 15; outputs 0 and 1.
    Zone(0, 0, 0, 0, 0);
    Zone(1, 3, 15, 1, 1);
    // Source slot 2 is the PC source.
    sc.m_Sources[2].bUse = 1;
    sc.m_Sources[2].nType = 7;
    week_ = std::make_unique<_week_schedule>();
    Screen<CManagerWnd>();
    // The tests run the thread's pass themselves, second by second.
    screen_->StopWeeklyScheduler();
    screen_->m_bSchedulerRun = 1;
    screen_->m_bKTableReceived = 1;
    wav_ = dir_.path() / "music.wav";
    atest::WriteWav(wav_, 8000, 2, 8000 * 30, 0.5f, 0.5f);
    List(1, {wav_.string()});
    Sent();
  }
  void TearDown() override {
    screen_.reset();
    g_SystemConfig.m_OnAirList.RemoveAll();
    g_GrolbalControl.m_bRemoteServer = 0;
    OperationTest::TearDown();
    kaudio::RecordTake();
  }

  // Play list n of Sch_mp3_Cfg.
  void List(int n, std::initializer_list<std::string> paths) {
    std::string text = "[" + std::to_string(n) + "]\nCount=" + std::to_string(paths.size()) + "\n";
    int k = 0;
    for (const std::string& p : paths) text += std::to_string(k++) + "=" + p + "\n";
    lists_ += text;
    std::filesystem::create_directories(app_ / "INI");
    consoletest::WriteIni(app_, "Sch_mp3_Cfg.QXF", lists_);
    kprofile::FlushCache();
  }
  // Entry i of weekday d: start and end as h, m, s; zone flags; type and play list.
  _scheduler_list2& Entry(int d, int i, int sh, int sm, int ss, int eh, int em, int es,
                          std::initializer_list<int> zones, int type = 0, int list = 1) {
    _scheduler_list2& e = week_->List[i][d];
    e = _scheduler_list2{};
    e.byStartHour = sh, e.byStartMin = sm, e.byStartSec = ss;
    e.byEndHour = eh, e.byEndMin = em, e.byEndSec = es;
    e.byType = static_cast<BYTE>(type);
    e.nListIndex = list;
    for (int z : zones) e.bZone[z] = 1;
    week_->nListNum[d] = std::max(week_->nListNum[d], i + 1);
    return e;
  }
  void Install() { g_SystemConfig.SetWeekSchedule(*week_); }
  // The PC player's list: one marked song of 600 seconds.
  static void OneSongInThePcList(const wchar_t* path) {
    _mp3_list song{};
    song.byMark = 1;
    song.nValue = 600;
    std::wcscpy(song.szText, path);
    g_SystemConfig.m_Mp3List.RemoveAll();
    g_SystemConfig.m_Mp3List.Add(song);
  }

  // Sets the clock to the given time of 2026-06-(day) and runs one pass.
  void At(int day, int h, int m, int s) {
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 6, t.wDay = static_cast<WORD>(day), t.wHour = h, t.wMinute = m, t.wSecond = s;
    clock_.SetLocalTime(t);
    screen_->RunSchedulerPass();
  }
  // Runs every second from (h, m, s) for n seconds on 2026-06-(day), noting the commands each
  // queued by its offset from the first.
  std::map<int, std::vector<int>> Road(int day, int h, int m, int s, int n) {
    std::map<int, std::vector<int>> steps;
    for (int k = 0; k < n; ++k) {
      const int sod = h * 3600 + m * 60 + s + k;
      At(day + sod / 86400, sod / 3600 % 24, sod / 60 % 60, sod % 60);
      const std::vector<int> c = Commands(Sent());
      if (!c.empty()) steps[k] = c;
    }
    return steps;
  }

  static std::vector<int> Commands(const std::vector<Bytes>& frames) {
    std::vector<int> c;
    for (const Bytes& f : frames) c.push_back(f.size() > 14 ? f[14] : -1);
    return c;
  }
  bool Busy() const { return g_GrolbalControl.m_bScheduleOnAir != 0; }
  const _zone_info& ZoneRec(int z) const { return g_SystemConfig.m_Zones[z]; }

  std::unique_ptr<_week_schedule> week_;
  std::filesystem::path wav_;
  std::string lists_;
  shelltest::FakeServer server_;
};

constexpr int kPower = 0x38, kZone = 0x05, kMix = 0x28;
// An entry on: mixing matrix, zone command, power on; off: matrix, zone command, matrix, power.
const std::vector<int> kOn = {kMix, kZone, kPower};
const std::vector<int> kOff = {kMix, kZone, kMix, kPower};

// An entry of 10:00:00 to 10:00:05 on Monday of each source kind: power 10 s before, zones at
// S - 3 (schedule start, the channel of the entry's source slot), off at E + 1.
TEST_F(Schedule, EachSourceKindTakesEachStepAtItsExactSecond) {
  CSystemConfig& sc = g_SystemConfig;
  sc.m_Sources[4].bUse = 1;
  sc.m_Sources[4].nType = 4;  // tuner
  sc.m_Sources[5].bUse = 1;
  sc.m_Sources[5].nType = 1;  // CD player
  sc.m_Sources[5].nPort = 1;
  std::wcscpy(sc.m_Sources[5].szName, L"CD1");
  // The device keys of the source step: the track to the source named by FILE (port 1), the
  // preset to it as tuner numerals, the CD player stopped when the entry takes it.
  using Keys = std::vector<std::array<BYTE, 3>>;
  struct Case {
    const char* name;
    int type;
    WORD channels;  // the slot's bit shifted left by 6
    Keys keys;      // port, class, key of each source-device key
  } cases[] = {{"PC list", 0, 0x0004 << 6, {}},
               {"Timer list", 80, 0x0004 << 6, {}},
               {"tuner", 1, 0x0010 << 6, {{0x00, 0x0B, 0x10}, {0x00, 0x0B, 0x13}}},
               {"PC source 99", 99, 0x0004 << 6, {{0x00, 0x11, 0x13}}},
               {"CD track", 2, 0x0020 << 6, {{0x00, 0x11, 0x21}, {0x00, 0x11, 0x13}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _scheduler_list2& e = Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0, 1}, c.type);
    std::wcscpy(e.szFile, L"CD1:Track 3");
    e.byTrack = 3;
    Install();
    std::map<int, std::vector<Bytes>> frames;
    Keys keys;
    for (int k = 0; k < 25; ++k) {
      const int sod = 9 * 3600 + 59 * 60 + 45 + k;
      At(1, sod / 3600, sod / 60 % 60, sod % 60);
      std::vector<Bytes> sent;
      for (Bytes& f : Sent()) {
        if (f.size() == 25 && f[14] == 0x25)
          keys.push_back({f[16], f[19], f[20]});
        else
          sent.push_back(f);
      }
      if (!sent.empty()) frames[k] = sent;
    }
    EXPECT_EQ(keys, c.keys);
    // Offsets from 09:59:45: power at 09:59:50 (5), zones on at 09:59:57 (12), off at 10:00:06 (21).
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Commands(frames.at(5)), std::vector<int>({kPower}));
    ASSERT_EQ(Commands(frames.at(12)), kOn);
    ASSERT_EQ(Commands(frames.at(21)), kOff);
    const Bytes& on = frames.at(12)[1];
    const Bytes& off = frames.at(21)[1];
    EXPECT_EQ(on[16], 0x20);
    EXPECT_EQ(on[37] | on[38] << 8, c.channels);
    EXPECT_EQ(off[16], 0x21);
    EXPECT_EQ(off[37] | off[38] << 8, 0);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(g_SystemConfig.m_nWeek, -1);
    EXPECT_FALSE(ZoneRec(0).wSources & 0x800);
    EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].bKind[4], 0);
    for (int k = 0; k < 3; ++k) At(1, 10, 0, 7 + k);
    Sent();
  }
}

TEST_F(Schedule, ZonesOnAtStartMinusThreeAsTheZoneCommandsFormatGives) {
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0, 1});
  Install();
  // A remote client on the air sees the power come on with the controller.
  g_GrolbalControl.m_bRemoteServer = 1;
  _connect_info client{};
  client.nClient = 1;
  g_SystemConfig.m_OnAirList.Add(client);
  net_.m_nRemoteSeq = 7;
  At(1, 9, 59, 49);
  Sent();
  server_.Drain(20);
  At(1, 9, 59, 50);
  // The power on "PD On Time" (10) seconds before the start: 0x38 with 0x00.
  const std::vector<Bytes> power = Sent();
  ASSERT_EQ(power.size(), 1u);
  EXPECT_EQ(power[0], klinktest::Write(0x38, power[0][15], Bytes{0x00}));
  // REMOTE_POWER_STATE: 13 bytes, [6..7] 5, [10..11] 1, the state 1.
  EXPECT_EQ(server_.Drain(50), (std::vector<Bytes>{{0x30, 0, 0, 0, 0, 0, 0, 5, 0x46, 7, 0, 1, 1}}));
  for (int s = 51; s <= 56; ++s) At(1, 9, 59, s);
  EXPECT_TRUE(Sent().empty());
  At(1, 9, 59, 57);
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  // 0x05: mode 0x20 (schedule start), unit 0 mask 0x0001, unit 3 mask 0x8000, channel mask =
  // source 2's bit shifted left by 6.
  Bytes p{0x20};
  p = klinktest::Cat(p, klinktest::Masks({{0, 0x0001}, {3, 0x8000}}));
  klinktest::Le16(p, 0x0004 << 6);
  EXPECT_EQ(sent[1], klinktest::Write(0x05, sent[1][15], p));
  EXPECT_TRUE(Busy());
  EXPECT_EQ(g_SystemConfig.m_nWeek, kMonday);
  EXPECT_EQ(g_SystemConfig.m_nListInWeek, 0);
  EXPECT_TRUE(ZoneRec(0).wSources & 0x800);
  EXPECT_EQ(ZoneRec(1).bEventOn[4], 1);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[1].bKind[4], 1);
  // Prepared: the first file open, silent and paused.
  ASSERT_NE(screen_->m_pFilePlayer, nullptr);
  EXPECT_EQ(screen_->m_nPlayLength, 30);
}

TEST_F(Schedule, TheFileListPlaysFromItsStartUntilItsEnd) {
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0});
  Install();
  for (int s = 55; s <= 59; ++s) At(1, 9, 59, s);
  At(1, 10, 0, 0);
  ASSERT_NE(screen_->m_pFilePlayer, nullptr);
  kaudio::PlayerStatus status;
  screen_->m_pFilePlayer->GetStatus(&status);
  EXPECT_TRUE(status.playing);
  int left = 0, right = 0;
  screen_->m_pFilePlayer->GetPlayerVolume(&left, &right);
  EXPECT_EQ(left, 90);
  kaudio::RecordPull(8000);
  EXPECT_GT(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  EXPECT_EQ(g_GrolbalControl.m_nSchedulerIndex, 1);
  for (int s = 1; s <= 5; ++s) At(1, 10, 0, s);
  EXPECT_EQ(screen_->m_pFilePlayer, nullptr);  // stopped and released at E
}

// The operator's PC player around an entry: an entry that plays on the PC (file list or spoken
// text) pauses a playing player at its start - 3 and its release at E + 2 resumes it; a player
// the operator paused, or an entry of another source, is left alone. While the file list plays,
// the panel shows its progress.
TEST_F(Schedule, ThePcPlayerMakesWayForAnEntryOnThePcAndResumesAfterIt) {
  const Bytes kPause = {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0}, kResume = {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0};
  OneSongInThePcList(L"C:\\Music\\\uC544\uCE68 song.MP3");
  CManager_Control_PC& pc = *screen_->m_wndControl.m_pPC;
  // The player packets that reached the audio server.
  auto packets = [&] {
    std::vector<Bytes> out;
    for (const Bytes& d : server_.Drain(30))
      if (!d.empty() && d[0] == 0x90) out.push_back(d);
    return out;
  };
  struct Case {
    const char* name;
    int type;
    bool operatorPaused;
    std::vector<Bytes> atStart, atRelease;
    int stateAfter;
  } cases[] = {{"file list", 0, false, {kPause}, {kResume}, CManager_Control_PC::kPlaying},
               {"spoken text", 99, false, {kPause}, {kResume}, CManager_Control_PC::kPlaying},
               {"paused by the operator", 0, true, {}, {}, CManager_Control_PC::kPaused},
               {"tuner", 1, false, {}, {}, CManager_Control_PC::kPlaying}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc.DoCommand(4);
    pc.DoCommand(2);
    if (c.operatorPaused) {
      pc.m_bUserPaused = 1;
      pc.DoCommand(3);
    }
    packets();
    Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0}, c.type);
    Install();
    for (int s = 55; s <= 57; ++s) At(1, 9, 59, s);
    EXPECT_EQ(packets(), c.atStart);
    At(1, 9, 59, 58);
    At(1, 9, 59, 59);
    At(1, 10, 0, 0);
    if (c.type == 0) {
      // Timer 7789 puts the schedule's file (30 s) on the panel.
      clock_.Advance(100);
      kui::PumpUntilIdle();
      EXPECT_EQ(pc.m_bSchedulePlay, 1);
      EXPECT_EQ(pc.m_nScheduleLength, 30);
    }
    for (int s = 1; s <= 6; ++s) At(1, 10, 0, s);
    EXPECT_TRUE(packets().empty());
    At(1, 10, 0, 7);
    EXPECT_EQ(packets(), c.atRelease);
    EXPECT_EQ(pc.m_nState, c.stateAfter);
    EXPECT_EQ(pc.m_bSchedulePlay, 0);
    Sent();
  }

  // Paused by a remote client after an entry resumed it: the next entry's release leaves it
  // paused (the entry's mark does not outlive its release).
  pc.DoCommand(4);
  pc.DoCommand(2);
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0}, 0);
  Install();
  for (int s = 55; s <= 59; ++s) At(1, 9, 59, s);
  for (int s = 0; s <= 7; ++s) At(1, 10, 0, s);
  ASSERT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
  pc.DoCommand(3);  // the remote pause: no operator pause
  packets();
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0}, 1);
  Install();
  for (int s = 55; s <= 59; ++s) At(1, 9, 59, s);
  for (int s = 0; s <= 7; ++s) At(1, 10, 0, s);
  EXPECT_TRUE(packets().empty());
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kPaused);
  g_SystemConfig.m_Mp3List.RemoveAll();
}

// When no schedule play is shown any more, the PC player panel shows its own file and time
// again at once, not the entry's last "Schedule Playing" picture: after an entry that played its
// list on this PC (its release), and after an entry the last run left on the air (the
// scheduler's pass).
TEST_F(Schedule, ThePcPlayerPanelShowsItsOwnFileAgainWhenTheScheduleEnds) {
  OneSongInThePcList(L"C:\\Music\\song.MP3");
  CManager_Control_Wnd& page = screen_->m_wndControl;
  ui_->Click(page.m_hWnd, page.m_rcTab[3].CenterPoint());
  CManager_Control_PC& pc = *page.m_pPC;
  pc.DoCommand(5);  // the player's own file, chosen
  pc.DoCommand(4);
  kui::PumpUntilIdle();
  ASSERT_TRUE(pc.IsWindowVisible());
  // The panel as the window shows it.
  auto shown = [&] {
    kui::PumpUntilIdle();
    POINT at{0, 0};
    ::MapWindowPoints(pc.m_hWnd, frame_->m_hWnd, &at, 1);
    auto surface = kui::GetWindowSurface(frame_->m_hWnd);
    std::vector<COLORREF> px;
    for (int y = 0; y < CManager_Control_PC::kHeight; ++y)
      for (int x = 0; x < CManager_Control_PC::kWidth; ++x) px.push_back(surface->GetColor(at.x + x, at.y + y));
    return px;
  };
  const std::vector<COLORREF> own = shown();

  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0});
  Install();
  for (int s = 55; s <= 59; ++s) At(1, 9, 59, s);
  At(1, 10, 0, 0);
  clock_.Advance(1100);  // the schedule file's timer puts its progress on the panel
  kui::PumpUntilIdle();
  ASSERT_EQ(pc.m_bSchedulePlay, 1);
  EXPECT_TRUE(shown() != own);
  for (int s = 1; s <= 7; ++s) At(1, 10, 0, s);
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  EXPECT_TRUE(shown() == own) << "after the entry's release";

  // An entry the last run left on the air goes off at the scheduler's pass.
  Sent();
  g_SystemConfig.m_nWeek = kMonday;
  g_SystemConfig.m_nListInWeek = 0;
  pc.ShowSchedulePlay(30, 4, 1);
  ASSERT_TRUE(shown() != own);
  At(1, 11, 0, 0);
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  EXPECT_TRUE(shown() == own) << "after the scheduler's pass";
  g_SystemConfig.m_Mp3List.RemoveAll();
}

TEST_F(Schedule, PausedDisabledAndHolidaySchedulesSendNothing) {
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0});
  Install();
  struct Case {
    const char* name;
    BYTE enable, pause;
    bool holiday;
  } cases[] = {{"paused", 1, 1, false}, {"disabled", 0, 0, false}, {"holiday", 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_SystemConfig.m_bScheduleEnable = c.enable;
    g_SystemConfig.m_bSchedulePause = c.pause;
    CArray<SYSTEMTIME> holidays;
    if (c.holiday) {
      SYSTEMTIME h{};
      h.wMonth = 6, h.wDay = 1;
      holidays.Add(h);
    }
    g_SystemConfig.SetHolidays(holidays);
    EXPECT_TRUE(Road(1, 9, 59, 45, 25).empty());
    EXPECT_FALSE(Busy());
  }
  // Pause other than 1 does not pause.
  g_SystemConfig.m_bScheduleEnable = 1;
  g_SystemConfig.m_bSchedulePause = 2;
  g_SystemConfig.SetHolidays(CArray<SYSTEMTIME>());
  EXPECT_EQ(Road(1, 9, 59, 45, 25).size(), 3u);
}

// Sunday 2026-05-31 23:59:xx rolls over to Monday's first entry.
TEST_F(Schedule, TheDayRollPutsTomorrowsMidnightEntryOnTheAirAt235957) {
  for (int startSec : {0, 1}) {
    SCOPED_TRACE(startSec);
    g_GrolbalControl.m_bScheduleOnAir = 0;
    screen_->m_wndEtc.m_bPower = 1;  // the midnight power pre-announcement needs it off
    Entry(kMonday, 0, 0, 0, startSec, 0, 0, 8, {1});
    Install();
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 5, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 56;
    clock_.SetLocalTime(t);
    screen_->RunSchedulerPass();
    EXPECT_TRUE(Sent().empty());
    t.wSecond = 57;
    clock_.SetLocalTime(t);
    screen_->RunSchedulerPass();
    EXPECT_EQ(Commands(Sent()), kOn);
    EXPECT_TRUE(Busy());
    EXPECT_EQ(g_SystemConfig.m_nWeek, kMonday);
    EXPECT_EQ(g_SystemConfig.m_nListInWeek, 0);
    // It plays on Monday and goes off at its end + 1.
    const std::map<int, std::vector<int>> steps = Road(1, 0, 0, 0, 12);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.begin()->first, 9);
    EXPECT_FALSE(Busy());
  }
}

// The scheduler's own thread runs while the operation screen's thread changes the power state and
// the power lead time, as its panels and the settings do: the pass runs on the screen's thread,
// so the power goes on once, five seconds before Monday's midnight entry.
TEST_F(Schedule, TheThreadsPassRunsOnTheScreensThreadWhileThePanelsChangeWhatItReads) {
  g_GrolbalControl.m_bScheduleOnAir = 0;
  g_SystemConfig.m_nPDOnTime = 5;
  Entry(kMonday, 0, 0, 0, 0, 0, 0, 8, {1});
  Install();
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 5, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 50;
  clock_.SetLocalTime(t);
  screen_->m_wndEtc.m_bPower = 0;
  screen_->StartWeeklyScheduler();
  // Second by second to 23:59:55: the screen's thread moves the clock, writes what the pass reads
  // (as the settings do) while the thread wakes, and answers the thread until that second was
  // processed. A thread that began its wait (200 ms) after the move is woken by small further
  // moves, at most 300 ms a step, so the clock stays before the entry's own start at 23:59:57.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int step = 0; step < 5; ++step) {
    int nudged = 0;
    const std::int64_t before = screen_->LastSchedulerSecond();
    clock_.Advance(1000);
    for (int i = 0; i < 200; ++i) g_SystemConfig.m_nPDOnTime = 5;
    for (int spin = 1; screen_->LastSchedulerSecond() == before && std::chrono::steady_clock::now() < bound; ++spin) {
      kui::PumpUntilIdle();
      std::this_thread::yield();
      if (spin % 1000 == 0 && nudged < 300) {
        clock_.Advance(10);
        nudged += 10;
      }
    }
    ASSERT_NE(screen_->LastSchedulerSecond(), before) << "step " << step;
  }
  screen_->StopWeeklyScheduler();
  const std::vector<int> commands = Commands(Sent());
  EXPECT_EQ(std::count(commands.begin(), commands.end(), kPower), 1);
  EXPECT_EQ(screen_->m_wndEtc.m_bPower, 1);
}

TEST_F(Schedule, AnEntryEndingPastMidnightEndsTheNextDay) {
  Entry(kMonday, 0, 23, 0, 0, 0, 30, 0, {0});
  Install();
  At(1, 22, 59, 56);
  Sent();
  At(1, 22, 59, 57);
  EXPECT_EQ(Commands(Sent()), kOn);
  // Not ended by its end time on its own day, nor by Monday's midnight.
  EXPECT_TRUE(Road(1, 23, 59, 55, 10).empty());
  EXPECT_TRUE(Busy());
  const std::map<int, std::vector<int>> steps = Road(2, 0, 29, 58, 5);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps.begin()->first, 3);  // 00:30:01 on Tuesday
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(ZoneRec(0).wSources & 0x800);
}

TEST_F(Schedule, TheClockSetBackOrForwardProcessesOnlyTheNewSecondAShortStallIsMadeUp) {
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0});
  Entry(kMonday, 1, 12, 0, 0, 12, 0, 5, {1});
  Install();
  // Forward by an hour from 09:59:55 to 10:59:55: the entry's steps in between are not run.
  At(1, 9, 59, 55);
  At(1, 10, 59, 55);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(Busy());
  // Back by an hour to 09:59:56: its road runs again from there.
  At(1, 9, 59, 56);
  At(1, 9, 59, 57);
  EXPECT_EQ(Commands(Sent()), kOn);
  // A stall of 3 s over the end: E and E + 1 made up in order.
  At(1, 10, 0, 4);
  Sent();
  At(1, 10, 0, 7);
  EXPECT_EQ(Commands(Sent()), kOff);
  EXPECT_FALSE(Busy());
  // Set back an hour while the second entry is on the air: it stays on and ends on the clock.
  for (int s = 56; s <= 59; ++s) At(1, 11, 59, s);
  EXPECT_TRUE(Busy());
  At(1, 10, 59, 59);
  EXPECT_TRUE(Busy());
  At(1, 12, 0, 5);
  At(1, 12, 0, 6);
  EXPECT_FALSE(Busy());
}

TEST_F(Schedule, AMissingFileKeepsItsEntryOffTheAirAndTheDayGoesOn) {
  List(2, {wav_.string(), (dir_.path() / "gone.mp3").string()});
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0}, 0, 2);
  Entry(kMonday, 1, 10, 1, 0, 10, 1, 5, {1}, 0, 1);
  Install();
  const std::map<int, std::vector<int>> first = Road(1, 9, 59, 56, 12);
  EXPECT_TRUE(first.empty());
  kui::PumpUntilIdle();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_GE(boxes_[0].Find(L"gone.mp3"), 0);
  EXPECT_GE(boxes_[0].Find(L"Schedule file could not be found."), 0);
  // The PC player names the file that is not there.
  EXPECT_GE(screen_->m_wndControl.m_pPC->m_strFailure.Find(L"gone.mp3"), 0);
  // The next entry starts as usual.
  const std::map<int, std::vector<int>> second = Road(1, 10, 0, 56, 2);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_TRUE(Busy());
}

TEST_F(Schedule, APcListStartsAgainATimerListPlaysOnceAFileThatWillNotOpenStaysSilent) {
  const std::filesystem::path shortWav = dir_.path() / "short.wav";
  atest::WriteWav(shortWav, 8000, 2, 2000, 0.5f, 0.5f);
  const std::filesystem::path broken = dir_.path() / "broken.mp3";
  ktest::WriteFile(broken, std::string("not a sound file"));
  List(3, {shortWav.string()});
  List(4, {shortWav.string(), broken.string()});
  struct Case {
    const char* name;
    int type, list;
    bool playsAgain;
  } cases[] = {{"PC list", 0, 3, true}, {"Timer list", 80, 3, false}, {"unopenable second file", 0, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry(kMonday, 0, 10, 0, 0, 10, 0, 30, {0}, c.type, c.list);
    Install();
    for (int s = 56; s <= 59; ++s) At(1, 9, 59, s);
    At(1, 10, 0, 0);
    ASSERT_NE(screen_->m_pFilePlayer, nullptr);
    kaudio::PlayerStatus status{true, false};
    // The first file plays to its end; timer 7789 then decides.
    for (int k = 0; k < 400 && status.playing; ++k) {
      kaudio::RecordPull(400);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the player's thread sees the end
      screen_->m_pFilePlayer->GetStatus(&status);
    }
    ASSERT_FALSE(status.playing);
    kaudio::RecordTake();
    clock_.Advance(100);
    kui::PumpUntilIdle();
    ASSERT_NE(screen_->m_pFilePlayer, nullptr);
    screen_->m_pFilePlayer->GetStatus(&status);
    EXPECT_EQ(status.playing, c.playsAgain);
    kaudio::RecordPull(1000);
    EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()) > 0, c.playsAgain);
    // A file that will not open is named on the PC player.
    EXPECT_EQ(screen_->m_wndControl.m_pPC->m_strFailure.Find(L"broken.mp3") >= 0, c.list == 4);
    // The entry still ends on time.
    for (int s = 1; s <= 31; ++s) At(1, 10, 0, s);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(screen_->m_pFilePlayer, nullptr);
    for (int s = 32; s <= 33; ++s) At(1, 10, 0, s);
    Sent();
  }
}

TEST_F(Schedule, AnEntryLeftOnTheAirByTheLastRunGoesOffAtTheFirstPass) {
  Entry(kMonday, 0, 10, 0, 0, 10, 0, 5, {0});
  Install();
  g_SystemConfig.m_nWeek = kMonday;
  g_SystemConfig.m_nListInWeek = 0;
  g_SystemConfig.m_Zones[0].wSources = 0x800;
  g_SystemConfig.m_Zones[0].bEventOn[4] = 1;
  screen_->m_wndControl.m_pPC->m_bSchedulePlay = 1;  // its play shown on the PC player
  At(1, 8, 0, 0);
  const std::vector<Bytes> sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1][14], kZone);
  EXPECT_EQ(sent[1][16], 0x21);  // schedule end
  EXPECT_EQ(g_SystemConfig.m_nListInWeek, -1);
  EXPECT_EQ(ZoneRec(0).wSources & 0x800, 0);
  EXPECT_EQ(ZoneRec(0).bEventOn[4], 0);
  EXPECT_EQ(screen_->m_wndControl.m_pPC->m_bSchedulePlay, 0);
}

TEST_F(Schedule, AChimePlaysIntoTheSinkAndEnds) {
  const std::filesystem::path chime = dir_.path() / "chime.wav";
  atest::WriteWav(chime, 8000, 2, 4000, 0.5f, 0.5f);
  g_SystemConfig.m_strStartChime = CString(chime.wstring().c_str());
  g_SystemConfig.m_strEndChime = CString(L"/nowhere/end.wav");
  ::SendMessage(screen_->m_hWnd, WM_CHIME_PLAY, 1, 0);
  ASSERT_NE(screen_->m_pChimePlayer, nullptr);
  kaudio::RecordPull(8000);
  EXPECT_GT(atest::SoundingFrames(kaudio::RecordTake()), 3000u);
  kaudio::PlayerStatus status{true, false};
  for (int k = 0; k < 50 && status.playing; ++k) {
    kaudio::RecordPull(800);
    clock_.Advance(1000);
    kui::PumpUntilIdle();
    screen_->m_pChimePlayer->GetStatus(&status);
  }
  EXPECT_FALSE(status.playing);
  EXPECT_NE(screen_->m_pChimePlayer, nullptr);  // kept for the next chime
  // A missing end chime plays nothing; a stop releases the player.
  kaudio::RecordTake();
  ::SendMessage(screen_->m_hWnd, WM_CHIME_PLAY, 1, 1);
  kaudio::RecordPull(4000);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  ::SendMessage(screen_->m_hWnd, WM_CHIME_PLAY, 0, 0);
  EXPECT_EQ(screen_->m_pChimePlayer, nullptr);
}

}  // namespace
