// The control page's device requests on the manual clock: the CD players' start-up keys before
// the start-up ends, the answers routed to the CD panel and the remote clients, the weekly
// schedule lending a CD player or the tuner while the operator goes on using the panels, the
// schedule play list file after file, and the remote clients' device keys through the link.
#include <array>

#include "console/devices/Manager_Control_CDP.h"
#include "console/devices/Manager_Control_Deck.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/devices/Manager_Control_Tuner.h"
#include "console/devices/tests/control_page_fixture.h"

namespace {

using namespace ctrltest;
using Cdp = CManager_Control_CDP;

constexpr BYTE P1 = 0x00, P2 = 0x10, P3 = 0x20, P4 = 0x30;
constexpr int kDay = 3;  // the entries' weekday
const wchar_t* const kSection = L" System : ";

class DeviceRequests : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    view_.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    g_SystemConfig.m_nWeek = -1;
    g_SystemConfig.m_nListInWeek = -1;
    g_GrolbalControl.m_nSchedulerIndex = 0;
  }
  void TearDown() override {
    screen_.reset();
    view_.DestroyWindow();
    g_SystemConfig.m_nWeek = -1;
    g_SystemConfig.m_nListInWeek = -1;
    CSingleLock lk(&g_SystemConfig.m_csWeekSchedule, TRUE);
    for (auto& row : g_SystemConfig.m_WeekSchedule)
      for (auto& e : row) e = _scheduler_list2{};
    lk.Unlock();
    ControlPageTest::TearDown();
  }
  CManager_Control_Wnd& Open() {
    Page();
    net_.m_hWndView = view_.m_hWnd;
    ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
    Sent();
    server_.Drain(30);
    return Ctl();
  }
  Cdp& Cd() { return *Ctl().m_pCDP; }
  // The source-device key frames queued since the last call (the schedule's zone and power
  // commands left out).
  std::vector<Bytes> Keys() {
    std::vector<Bytes> out;
    for (Bytes& d : Sent())
      if (d.size() == 25 && d[14] == 0x25) out.push_back(d);
    return out;
  }
  // The keys of those frames, each frame checked against the datagram of its sequence byte.
  using Triple = std::array<BYTE, 3>;
  std::vector<Triple> KeysOnly() {
    std::vector<Triple> out;
    for (const Bytes& d : Keys()) {
      EXPECT_EQ(d, KeyFrame(d[15], d[16], d[19], d[20]));
      out.push_back({d[16], d[19], d[20]});
    }
    return out;
  }
  void Status(BYTE port, BYTE media, BYTE state, BYTE low) {
    const Bytes r{port, media, state, low, 0, 0, 0, 0};
    ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_STATUS, 8, reinterpret_cast<LPARAM>(r.data()));
  }
  void Entry(int index, BYTE type, const wchar_t* file, int track, int list = 0) {
    CSingleLock lk(&g_SystemConfig.m_csWeekSchedule, TRUE);
    _scheduler_list2& e = g_SystemConfig.m_WeekSchedule[index][kDay];
    e = _scheduler_list2{};
    e.byType = type;
    std::wcsncpy(e.szFile, file, 259);
    e.byTrack = static_cast<BYTE>(track);
    e.nListIndex = list;
  }
  // The group panel's schedule messages for entry `index` of kDay.
  void Schedule(UINT msg, int index, int flag) {
    ::SendMessage(screen_->m_wndGroup.m_hWnd, msg, static_cast<WPARAM>(index), flag | (kDay + 1) << 8);
  }
  std::vector<CString> DebugSince(int from) {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = from; i < g_EventLog.m_arDebugText.GetSize(); ++i) out.push_back(g_EventLog.m_arDebugText[i]);
    return out;
  }
  int DebugCount() {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arDebugText.GetSize();
  }
  // The paths of the play-file packets of the audio server's second player (code 0xA2).
  std::vector<CString> SchedulePlays() {
    std::vector<CString> out;
    for (const Bytes& d : server_.Drain(30)) {
      if (d.size() < 12 || d[0] != 0x90 || d[9] != 0xA2) continue;
      CString path;
      for (std::size_t i = 12; i + 1 < d.size(); i += 2) path += static_cast<wchar_t>(d[i] | d[i + 1] << 8);
      out.push_back(path);
    }
    return out;
  }
  klinktest::CRecorderWnd view_;
};

TEST_F(DeviceRequests, StartupKeysGoToEveryCdPlayerBeforeTheStartUpEnds) {
  struct Case {
    const char* what;
    int model;
    BYTE mediaByte;
    BYTE cls, key;
    int count;
  };
  const Case players[] = {
      {"CD-K1", 0, 0x00, 0x10, 0x29, 3},
      {"CD-K2 on USB", 1, 0x08, 0x11, 0xC9, 3},
      {"CD-K2 on DRP", 1, 0x10, 0x11, 0xEA, 3},
      {"CD-K3", 2, 0x00, 0x13, 0x49, 5},
  };
  for (const Case& c : players) {
    SCOPED_TRACE(c.what);
    Source(0, c.model, 2, L"CD");
    Source(1, 3, 4, L"CD K4");  // CD-K4: 0x1F, then 0x0F 100 ms later
    Open();
    Status(P2, c.mediaByte, 0x00, 3);
    const BYTE seq = Seq();
    const std::int64_t start = clock_.NowMs();
    std::int64_t doneAt = -1;
    BYTE seqAtDone = 0;
    view_.onMessage = [&](UINT m) {
      if (m != WM_STARTUP_DONE) return;
      doneAt = clock_.NowMs();
      seqAtDone = Seq();
    };
    ::PostMessage(Ctl().m_hWnd, WM_DEVICE_INIT_KEYS, 0, 0);
    ui_->Pump();
    std::vector<Bytes> want;
    for (int i = 0; i < c.count; ++i) want.push_back(KeyFrame(static_cast<BYTE>(seq + i), P2, c.cls, c.key));
    want.push_back(KeyFrame(static_cast<BYTE>(seq + c.count), P4, 0x11, 0x1F));
    want.push_back(KeyFrame(static_cast<BYTE>(seq + c.count + 1), P4, 0x11, 0x0F));
    EXPECT_EQ(Keys(), want);
    EXPECT_EQ(doneAt - start, 100 * (c.count + 1));
    EXPECT_EQ(seqAtDone, static_cast<BYTE>(seq + c.count + 2));
    view_.onMessage = nullptr;
    view_.Take();
    screen_.reset();
    for (_source_info& s : g_SystemConfig.m_Sources) s = _source_info{};
  }
  // Without a CD player the start-up ends at once.
  Open();
  const std::int64_t start = clock_.NowMs();
  ::PostMessage(Ctl().m_hWnd, WM_DEVICE_INIT_KEYS, 0, 0);
  ui_->Pump();
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(clock_.NowMs(), start);
  ASSERT_EQ(view_.Take().size(), 1u);
}

TEST_F(DeviceRequests, AnswersReachThePanelAndTheClientsOnlyForAPortWithAPlayer) {
  Source(0, 1, 2, L"CD");
  Open();
  const Bytes answer{P2, 0x11, 0x01, 0x01, 0, 6};
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, answer.size(), reinterpret_cast<LPARAM>(answer.data()));
  Status(P2, 0x00, 0x04, 7);
  const Bytes stray{P3, 0x11, 0x01, 0x01, 0, 9};
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, stray.size(), reinterpret_cast<LPARAM>(stray.data()));
  Status(P4, 0x00, 0x04, 9);
  EXPECT_EQ(Cd().m_Player[0].nTrack, 7);
  Bytes first{'H', 0, 6};
  first.insert(first.end(), answer.begin(), answer.end());
  const Bytes second{'H', 0, 8, P2, 0x00, 0x04, 7, 0, 0, 0, 0};
  EXPECT_EQ(Notices(), (std::vector<Bytes>{first, second}));
}

TEST_F(DeviceRequests, AScheduleEntryLendsACdPlayerWhileTheOperatorUsesThePanel) {
  Source(0, 1, 1, L"Hall CD");  // CD-K2
  Entry(0, 3, L"Hall CD:Track 5", 5);
  Open();
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, 6,
                reinterpret_cast<LPARAM>(Bytes{P1, 0x11, 0x01, 0x00, 0, 200}.data()));  // 200 tracks
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, 6,
                reinterpret_cast<LPARAM>(Bytes{P1, 0x11, 0x01, 0x01, 0, 123}.data()));  // playing 123
  // The entry starts: the player keeps its track and is stopped half a second later; then the
  // entry's track plays.
  const std::int64_t start = clock_.NowMs();
  Schedule(WM_SCHEDULE_START, 0, 1);
  EXPECT_EQ(clock_.NowMs() - start, 500);
  EXPECT_EQ(Cd().m_Player[0].nSavedTrack, 123);
  EXPECT_EQ(Cd().m_Player[0].nSavedState, Cdp::kPlaying);
  Schedule(WM_SCHEDULE_SOURCE, 0, 1);
  EXPECT_EQ(KeysOnly(), (std::vector<Triple>{{P1, 0x11, 0x21}, {P1, 0x11, 0x15}}));
  // The operator is not held off meanwhile: next track goes out as usual.
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, 6,
                reinterpret_cast<LPARAM>(Bytes{P1, 0x11, 0x01, 0x01, 0, 5}.data()));
  ui_->Click(Cd().m_hWnd, Cd().m_rcTransport[Cdp::kNextButton].CenterPoint());
  EXPECT_EQ(KeysOnly(), (std::vector<Triple>{{P1, 0x11, 0x16}}));
  // The entry ends while the operator works the panel: the player goes back to track 123.
  ui_->Press(ktest::UiDriver::ToScreen(Cd().m_hWnd, Cd().m_rcKey[0].CenterPoint()));
  Schedule(WM_SCHEDULE_SOURCE, 0, 0);
  Schedule(WM_SCHEDULE_SOURCE_RELEASE, 0, 0);
  ui_->Release(ktest::UiDriver::ToScreen(Cd().m_hWnd, Cd().m_rcKey[0].CenterPoint()));
  EXPECT_EQ(KeysOnly(), (std::vector<Triple>{{P1, 0x11, 0x21}, {P1, 0x11, 0x11}, {P1, 0x11, 0x12}, {P1, 0x11, 0x13}}));
  EXPECT_EQ(Cd().m_Player[0].nTrack, 123);

  // A player that was stopped only gets its stop key back; one with no saved track nothing.
  ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, 6,
                reinterpret_cast<LPARAM>(Bytes{P1, 0x11, 0x01, 0x00, 0, 200}.data()));
  const BYTE seq = Seq();
  ::SendMessage(Ctl().m_hWnd, WM_CD_RESUME_TRACK, P1, 0);
  ::SendMessage(Ctl().m_hWnd, WM_CD_PLAY_TRACK, P1, 0);
  EXPECT_EQ(Keys(), ctrltest::Keys(seq, {{P1, 0x11, 0x21}}));
  Cd().m_Player[0].nSavedTrack = 0;
  ::SendMessage(Ctl().m_hWnd, WM_CD_PLAY_TRACK, P1, 0);
  ::SendMessage(Ctl().m_hWnd, WM_CD_PLAY_TRACK, P3, 0);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(DeviceRequests, AScheduleEntryLendsTheTunerAndGivesItsPresetBack) {
  Source(4, 4, 3, L"Radio");
  consoletest::WriteIni(app_, "Tuner_Cfg.QXF", "[Preset]\nLast=7\nMax=12\n[12]\nFreq=99.9\nName=News\n");
  kprofile::FlushCache();
  Entry(1, 1, L"Radio:News", 12);
  Open();
  CManager_Control_Tuner& tuner = *Ctl().m_pTuner;
  const BYTE seq = Seq();
  Schedule(WM_SCHEDULE_SOURCE, 1, 1);
  EXPECT_EQ(tuner.m_nPreset, 12);
  EXPECT_EQ(tuner.m_nPrevPreset, 7);
  EXPECT_EQ(tuner.m_strName, L"News");
  const std::int64_t before = clock_.NowMs();
  Schedule(WM_SCHEDULE_SOURCE_RELEASE, 1, 0);
  EXPECT_EQ(clock_.NowMs() - before, 10);
  EXPECT_EQ(tuner.m_nPreset, 7);
  EXPECT_EQ(Keys(), ctrltest::Keys(seq, {{P3, 0x0B, 0x11}, {P3, 0x0B, 0x12}, {P3, 0x0B, 0x10}, {P3, 0x0B, 0x17}}));
  // Without a tuner port the tuner is not given back.
  tuner.m_byPort = 0xFF;
  tuner.m_nPrevPreset = 3;
  ::SendMessage(Ctl().m_hWnd, WM_TUNER_RESTORE_PRESET, 0, 0);
  EXPECT_EQ(tuner.m_nPreset, 7);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(DeviceRequests, ASchedulePlayListRunsFileAfterFileAndStartsAgainAfterItsLast) {
  consoletest::WriteIni(app_, "Sch_mp3_Cfg.QXF", "[4]\nCount=2\n0=C:\\Music\\a.mp3\n1=C:\\Music\\b.mp3\n");
  kprofile::FlushCache();
  Entry(2, 0, L"", 0, 4);
  Open();
  CManager_Control_PC& pc = *Ctl().m_pPC;
  // No entry on the air: the PC panel's schedule play ends, logged.
  pc.m_bSchedulePlay = 1;
  int from = DebugCount();
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_FILE_END, 0, 0);
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  EXPECT_EQ(DebugSince(from).size(), 1u);
  EXPECT_TRUE(SchedulePlays().empty());
  // The entry's list: its first file plays when the entry starts (index 1 next); after the last
  // file the list begins again without an error.
  g_SystemConfig.m_nWeek = kDay;
  g_SystemConfig.m_nListInWeek = 2;
  g_GrolbalControl.m_nSchedulerIndex = 1;
  from = DebugCount();
  for (int i = 0; i < 3; ++i) ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_FILE_END, 0, 0);
  EXPECT_EQ(SchedulePlays(), (std::vector<CString>{L"C:\\Music\\b.mp3", L"C:\\Music\\a.mp3", L"C:\\Music\\b.mp3"}));
  EXPECT_TRUE(DebugSince(from).empty());
  EXPECT_EQ(pc.m_bSchedulePlay, 1);
  // A position beyond the list restarts it and is logged once.
  g_GrolbalControl.m_nSchedulerIndex = 9;
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_FILE_END, 0, 0);
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_FILE_END, 0, 0);
  EXPECT_EQ(SchedulePlays(), (std::vector<CString>{L"C:\\Music\\a.mp3", L"C:\\Music\\b.mp3"}));
  EXPECT_EQ(DebugSince(from).size(), 1u);
}

TEST_F(DeviceRequests, RemoteDeviceKeysComeThroughTheLinkAndBadOnesAreLogged) {
  const CString login = g_INIManager.GetFilePath(3);
  ::WritePrivateProfileStringW(L"User Count", L"Total", L"1", login);
  ::WritePrivateProfileStringW(L"User 1", L"id", L"Admin", login);
  ::WritePrivateProfileStringW(L"User 1", L"role", L"0", login);
  Source(0, 0, 1, L"CD A");  // CD-K1
  Source(1, 3, 2, L"CD B");  // CD-K4
  Source(2, 2, 3, L"CD C");  // CD-K3
  Source(3, 4, 4, L"Radio");
  consoletest::WriteIni(app_, "Tuner_Cfg.QXF", "[Preset]\nMax=1\n[5]\nBand=AM\nFreq=711\nName=Talk\n");
  kprofile::FlushCache();
  Open();
  g_SystemConfig.m_ConnectList.RemoveAll();
  _connect_info client{};
  client.nClient = 1;
  std::wcscpy(client.szUserID, L"Admin");
  g_SystemConfig.m_ConnectList.Add(client);
  Status(P1, 0x00, 0x00, 150);
  Status(P2, 0x00, 0x00, 12);
  Cd().m_Player[1].nTrack = 1;
  Cd().m_Player[0].nRepeat = 2;
  auto request = [&](BYTE kind, BYTE command, BYTE slot, int value) {
    Bytes d = {0x30, 1, 0, 0, 0, 0, 0, 0x10, 0x81, 7, 0, 5, kind, command, slot, static_cast<BYTE>(value & 0xFF),
               static_cast<BYTE>(value >> 8)};
    net_.OnDatagram(d.data(), static_cast<int>(d.size()));
    ui_->Pump();
  };
  struct Case {
    BYTE kind, command, slot;
    int value;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {1, 0x82, 0, 0, {{P1, 0x10, 0x20}}},                                       // play
      {1, 0x89, 0, 105, {{P1, 0x10, 0x11}, {P1, 0x10, 0x10}, {P1, 0x10, 0x15}}},  // track 105
      {1, 0x86, 0, 0, {{P1, 0x10, 0x11}, {P1, 0x10, 0x10}, {P1, 0x10, 0x16}}},    // next: 106
      {1, 0x85, 1, 0, {{P2, 0x11, 0x30}}},  // CD-K4 previous from track 1: its own key, track 12
      {1, 0x88, 1, 0, {{P2, 0x11, 0x07}}},  // CD-K4 on CD: media select to USB
      {1, 0x87, 2, 0, {{P3, 0x13, 0x49}}},  // CD-K3 repeat
      {1, 0x88, 0, 0, {}},                  // CD-K1 has no media select
      {1, 0x82, 3, 0, {}},                  // no player in slot 3
      {1, 0x82, 6, 0, {}},                  // no slot 6
      {1, 0x90, 0, 0, {}},                  // no such command
      {2, 0x82, 0, 5, {{P4, 0x0B, 0x15}}},  // tuner preset 5
      {2, 0x82, 0, 7, {}},                  // preset 7 is not in Tuner_Cfg
  };
  const int from = DebugCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.command) << " " << int(c.slot));
    const BYTE seq = Seq();
    request(c.kind, c.command, c.slot, c.value);
    EXPECT_EQ(Keys(), ctrltest::Keys(seq, c.keys));
  }
  EXPECT_EQ(DebugSince(from).size(), 3u);  // slot 3, slot 6, preset 7
  EXPECT_EQ(Cd().m_Player[1].nTrack, 12);
  EXPECT_EQ(Ctl().m_pTuner->m_nPreset, 5);
  EXPECT_EQ(Ctl().m_pTuner->m_strName, L"Talk");
  // The panel's own state stays as it was.
  EXPECT_EQ(Cd().m_nSelected, 0);
  EXPECT_EQ(Cd().m_Player[0].nState, Cdp::kStopped);
  EXPECT_EQ(Cd().m_Player[0].nRepeat, 2);
  // The deck: 0x84 plays like 0x82; 0x83 stops.
  Notices();
  request(3, 0x84, 0, 0);
  request(3, 0x83, 0, 0);
  request(3, 0x89, 0, 0);
  std::vector<Bytes> deck = Sent();
  ASSERT_EQ(deck.size(), 2u);
  EXPECT_EQ(deck[0][18], '5');
  EXPECT_EQ(deck[1][18], '6');
  std::vector<Bytes> states;
  for (const Bytes& n : Notices())
    if (n[0] == 'K') states.push_back(n);
  EXPECT_EQ(states, (std::vector<Bytes>{{'K', 1}, {'K', 0}}));
  g_SystemConfig.m_ConnectList.RemoveAll();
}

}  // namespace
