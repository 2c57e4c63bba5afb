// The main view as the receiver of the link's notices, on the manual clock: the Lumo unit poll
// (the unit's state requests as they leave for the send queue, the controller's answers handed to
// the link as its receiver would), the alarm through the audio player into the recording sink,
// the on-air animation, stop-on-air requests, the scenario key check and the end of the version
// listing.
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "console/shell/tests/main_view_fixture.h"
#include "platform/base/bytes.h"

namespace {

using namespace viewtest;

// A controller frame as the local link carries it (FRAME_SERIAL_DATA, the frame from byte 8):
// 'Z' 91 00 'w', LEN = payload + 2 (low byte first), code, seq, payload, the 8-bit sum of the
// bytes from 0x91 on, 0x95.
Bytes ControllerAnswer(BYTE code, const Bytes& payload) {
  const std::size_t length = payload.size() + 2;
  kbase::ByteWriter f;
  for (BYTE b : {BYTE{0x5A}, BYTE{0x91}, BYTE{0x00}, BYTE{0x77}}) f.U8(b);
  f.Le16(static_cast<std::uint16_t>(length));
  f.U8(code);
  f.U8(0);
  for (BYTE b : payload) f.U8(b);
  const std::vector<std::uint8_t> frame = f.Data();
  unsigned sum = 0;
  for (std::size_t i = 1; i < frame.size(); ++i) sum += frame[i];
  kbase::ByteWriter d;
  d.U8(0x21);
  for (int i = 1; i < 6; ++i) d.U8(0);
  d.Be16(static_cast<std::uint16_t>(frame.size() + 2 + 8));
  for (std::uint8_t b : frame) d.U8(b);
  d.U8(static_cast<BYTE>(sum));
  d.U8(0x95);
  return d.Data();
}

class ConsoleLinkView : public MainViewTest {
 protected:
  RecordingSink sink_;

  // The Lumo units asked for their state since the last call (frames taken from the queue).
  std::vector<int> AskedUnits() {
    std::vector<int> units;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (view_->g_Network.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      if (length > 16 && buf[14] == 0x73) units.push_back(buf[16]);
    return units;
  }
  // The controller's state answer of a unit: its name (empty: not connected) and its inputs.
  void AnswerLumo(int unit, const std::string& name) {
    Bytes p(40, 0);
    p[0] = static_cast<BYTE>(unit);
    std::memcpy(p.data() + 1, name.data(), std::min<std::size_t>(name.size(), 31));
    const Bytes d = ControllerAnswer('X', p);
    view_->g_Network.OnDatagram(d.data(), static_cast<int>(d.size()));
    ui_->Pump();
  }
};

TEST_F(ConsoleLinkView, AUnitThatMissesItsAnswersIsReportedOnceAfterTheFaultCount) {
  // Unit 1 (shown as 2) is used, unit 4 is not. Unit 1 is asked every ten steps (ask k at step
  // 10k + 1) and examined the step after; `answered` lists the asks it answers.
  struct Case {
    int faultCount;
    std::set<int> answered;
    int reportedAt;
  } cases[] = {
      {1, {0}, 12},     // one missed answer: reported at the check after it
      {1, {0, 1}, 22},
      {3, {0}, 32},     // three missed answers in a row
      {3, {0, 2}, 52},  // an answer in between starts the count again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fault count " << c.faultCount << ", report at " << c.reportedAt);
    ResetShared();
    auto& sc = g_SystemConfig;
    sc.m_nLumoFaultCount = c.faultCount;
    sc.m_nLumoFaultCheckTime = 2;
    sc.m_bLumoUsed[1] = 1;
    sc.m_nLumoFaultLeft[1] = c.faultCount + 1;  // as loaded: not connected yet
    sc.m_bErrorBeep = 1;
    LinkedView();
    markEvents_ = EventCount();

    // The poll starts 2.5 s after the link came up.
    view_->SendMessage(WM_NET_LINK_STATE, 1, 0);
    EXPECT_EQ(AskedUnits(), std::vector<int>{1});  // the link-up requests
    ui_->Advance(2500);
    EXPECT_EQ(g_GrolbalControl.m_bUnitPolling, 1);

    std::vector<int> askedAt;
    int reportedAt = -1;
    for (int step = 1; step <= c.reportedAt + 12; ++step) {
      ui_->Advance(2000);
      const std::vector<int> asked = AskedUnits();
      if (!asked.empty()) {
        EXPECT_EQ(asked, std::vector<int>{1}) << step;  // an unused unit is never asked
        askedAt.push_back(step);
        if (c.answered.count(static_cast<int>(askedAt.size()) - 1)) AnswerLumo(1, "EAST WING");
      }
      if (reportedAt < 0 && CountLogged(L"Lumo ID:2 Disconnected.") > 0) {
        reportedAt = step;
        EXPECT_NE(view_->m_pBeepPlayer, nullptr);  // the alarm
        EXPECT_EQ(view_->m_pVersionDlg->m_strLumoLabel[1], CString(L"2. Disconnected.."));
        EXPECT_EQ(sc.m_nLumoFaultLeft[1], c.faultCount + 1);
      }
      if (reportedAt < 0) {
        EXPECT_EQ(view_->m_pBeepPlayer, nullptr) << step;
      }
    }
    EXPECT_EQ(reportedAt, c.reportedAt);
    EXPECT_EQ(CountLogged(L"Lumo ID:2 Disconnected."), 1);  // reported once
    EXPECT_EQ(CountLogged(L"Lumo ID:2 Connected."), 1);     // the first answer
    for (std::size_t k = 0; k < askedAt.size(); ++k) EXPECT_EQ(askedAt[k], static_cast<int>(10 * k + 1));
    for (const CString& m : Logged()) EXPECT_EQ(m.Find(L"ID:5"), -1);

    // The unit answers again: connected, its label back in the version window.
    AnswerLumo(1, "EAST WING");
    EXPECT_EQ(CountLogged(L"Lumo ID:2 Connected."), 2);
    EXPECT_EQ(view_->m_pVersionDlg->m_strLumoLabel[1], CString(L"2. EAST WING"));
    EXPECT_EQ(sc.m_nLumoFaultLeft[1], 0);
    CloseView();
  }
}

// The link's receiver takes the units' state answers (each unit answering now and then) while
// the poll checks the units and a layout save takes a unit out of use: each unit's "Disconnected"
// and "Connected" lines come in turn, a unit that answered last is logged as connected, and the
// save's -1 for the unit it took out stays.
TEST_F(ConsoleLinkView, AnswersDuringThePollAndALayoutSaveLogEachChangeOfAUnitOnce) {
  auto& sc = g_SystemConfig;
  constexpr int kFault = 1, kUsed = 9, kOut = 9;  // units 0..8 in use; unit 9 comes and goes
  sc.m_nLumoFaultCount = kFault;
  for (int u = 0; u < kUsed; ++u) {
    sc.m_bLumoUsed[u] = 1;
    sc.m_nLumoFaultLeft[u] = kFault + 1;  // as loaded: not connected yet
  }
  LinkedView();
  markEvents_ = EventCount();
  view_->SendMessage(WM_NET_LINK_STATE, 1, 0);
  ui_->Advance(2500);  // the poll runs from here, one unit per 2 s
  ASSERT_EQ(g_GrolbalControl.m_bUnitPolling, 1);
  CNetwork_Wnd& link = view_->g_Network;
  const auto answer = [&](int unit) {
    Bytes p(40, 0);
    p[0] = static_cast<BYTE>(unit);
    std::memcpy(p.data() + 1, "WING", 4);
    const Bytes d = ControllerAnswer('X', p);
    link.OnDatagram(d.data(), static_cast<int>(d.size()));
  };
  std::atomic<bool> stop{false};
  std::atomic<int> outAnswers{0};
  std::thread receiver([&] {
    unsigned r = 12345;
    for (int i = 0; !stop; ++i) {
      r = r * 1103515245u + 12345u;
      if ((r >> 16) % 5 < 2) answer(i % (kUsed + 1));  // two answers in five, any unit
      if (i % (kUsed + 1) == kOut) ++outAnswers;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::seconds(8);
  int lostOut = 0, rounds = 0;
  for (; rounds < 400 && Clock::now() < end; ++rounds) {
    // The save puts unit 9 in use as loaded, the poll runs, then a save takes it out again.
    sc.m_bLumoUsed[kOut] = 1;
    sc.m_nLumoFaultLeft[kOut] = kFault + 1;
    for (int step = 0; step < 10; ++step) ui_->Advance(2000);
    sc.m_bLumoUsed[kOut] = 0;
    sc.m_nLumoFaultLeft[kOut] = -1;
    const int seen = outAnswers;
    while (outAnswers < seen + 2 && Clock::now() < end) ui_->Pump();
    lostOut += sc.m_nLumoFaultLeft[kOut] != -1;
  }
  stop = true;
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    receiver.join();
    joined = true;
  });
  while (!joined) ui_->Pump();  // the receiver may wait in a message to this thread
  joiner.join();
  // The last word of every unit in use: an answer.
  for (int u = 0; u < kUsed; ++u) answer(u);
  ui_->Pump();

  EXPECT_EQ(lostOut, 0) << "of " << rounds << " saves";
  for (int u = 0; u < kUsed; ++u) {
    SCOPED_TRACE(testing::Message() << "unit " << u);
    CString down, up;
    down.Format(L"Lumo ID:%d Disconnected.", u + 1);
    up.Format(L"Lumo ID:%d Connected.", u + 1);
    std::vector<bool> lines;  // true: connected
    for (const CString& m : Logged())
      if (m == down || m == up) lines.push_back(m == up);
    ASSERT_FALSE(lines.empty());
    for (std::size_t k = 0; k < lines.size(); ++k) ASSERT_EQ(lines[k], k % 2 == 0) << "line " << k;
    EXPECT_TRUE(lines.back());
    EXPECT_GT(lines.size(), 2u);  // it was reported and came back
    EXPECT_EQ(sc.m_nLumoFaultLeft[u], 0);
  }
  CloseView();
}

// A unit's answer arrives while the poll finds it counted out and reports it: whichever of the two
// comes last, the unit's label says what the last log line of the unit says.
TEST_F(ConsoleLinkView, AnAnswerThatMeetsThePollsReportLeavesTheLabelAsTheLastLogLineSays) {
  auto& sc = g_SystemConfig;
  constexpr int kFault = 1;
  sc.m_nLumoFaultCount = kFault;
  sc.m_bLumoUsed[1] = 1;
  sc.m_nLumoFaultLeft[1] = kFault + 1;
  LinkedView();
  view_->SendMessage(WM_NET_LINK_STATE, 1, 0);
  ui_->Advance(2500);  // the poll runs from here, one unit per 2 s
  ASSERT_EQ(g_GrolbalControl.m_bUnitPolling, 1);
  AnswerLumo(1, "WING");
  CNetwork_Wnd& link = view_->g_Network;
  const CString up = L"Lumo ID:2 Connected.", down = L"Lumo ID:2 Disconnected.";
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    sc.m_nLumoFaultLeft[1] = kFault;  // its answers missed: the next check reports it
    view_->m_nLumoPollUnit = 1;
    std::atomic<bool> answered{false};
    std::thread receiver([&] {
      Bytes p(40, 0);
      p[0] = 1;
      std::memcpy(p.data() + 1, "WING", 4);
      const Bytes d = ControllerAnswer('X', p);
      link.OnDatagram(d.data(), static_cast<int>(d.size()));
      answered = true;
    });
    ui_->Advance(2000);  // the check of unit 1
    while (!answered) ui_->Pump();  // the receiver may wait in a message to this thread
    receiver.join();
    ui_->Pump();
    bool connected = false;
    for (const CString& m : Logged())
      if (m == up || m == down) connected = m == up;
    ASSERT_EQ(link.GetLumoName(1), CString(connected ? L"2. WING" : L"2. Disconnected.."));
    ASSERT_EQ(view_->m_pVersionDlg->m_strLumoLabel[1], link.GetLumoName(1));
  }
  CloseView();
}

// The view ends after its start-up: the screens go first and the link they hold last, so that a
// screen's end (the operation screen lets go of the link's window handles) still finds the link.
// Under the address sanitizer a link that has ended is unreachable: a screen that reached it
// after its end is reported here.
TEST_F(ConsoleLinkView, TheScreensEndBeforeTheLinkTheyHold) {
  StartedView();
  CNetwork_Wnd& link = view_->g_Network;
  ASSERT_EQ(view_->m_ManagerWnd.m_pNetwork, &link);
  ASSERT_NE(link.m_hWndGroup, nullptr);
  ASSERT_EQ(link.m_hWndGroup, view_->m_ManagerWnd.m_hWndGroup);
  CloseView();
}

TEST_F(ConsoleLinkView, TheAlarmPlaysTheBeepFromItsStartEachTimeWhileTheErrorBeepIsOn) {
  constexpr std::size_t kBeepFrames = 4410;
  WriteBeep(app_ / "beep_n.wav", kBeepFrames, 0.5f);
  LinkedView();

  // Off: no player, no sound.
  view_->SendMessage(WM_NET_COMM_ALARM, 0, 0);
  EXPECT_EQ(view_->m_pBeepPlayer, nullptr);

  g_SystemConfig.m_bErrorBeep = 1;
  view_->SendMessage(WM_NET_COMM_ALARM, 0, 0);
  kaudio::Player* player = view_->m_pBeepPlayer;
  ASSERT_NE(player, nullptr);
  int left = 0, right = 0;
  player->GetPlayerVolume(&left, &right);
  EXPECT_EQ(left, 90);
  EXPECT_EQ(right, 90);
  kaudio::RecordTake();
  kaudio::RecordPull(kBeepFrames / 2);
  EXPECT_EQ(Sounding(kaudio::RecordTake()), kBeepFrames / 2);

  // A second alarm half-way plays the whole sound again, once.
  view_->SendMessage(WM_NET_COMM_ALARM, 0, 0);
  EXPECT_EQ(view_->m_pBeepPlayer, player);
  kaudio::RecordPull(3 * kBeepFrames);
  EXPECT_EQ(Sounding(kaudio::RecordTake()), kBeepFrames);
  kaudio::PlayerStatus status;
  player->GetStatus(&status);
  EXPECT_FALSE(status.playing);
  CloseView();

  // Without the sound file the alarm is silent and nothing else happens.
  std::filesystem::remove(app_ / "beep_n.wav");
  LinkedView();
  view_->SendMessage(WM_NET_COMM_ALARM, 0, 0);
  ASSERT_NE(view_->m_pBeepPlayer, nullptr);
  kaudio::RecordPull(kBeepFrames);
  EXPECT_EQ(Sounding(kaudio::RecordTake()), 0u);
}

TEST_F(ConsoleLinkView, TheOnAirAnimationFollowsTheOnAirList) {
  LinkedView();
  struct Step {
    int entries;
    bool visible;
  } steps[] = {{1, true}, {2, true}, {3, true}, {0, false}, {2, false}, {1, true}, {0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entries);
    g_SystemConfig.m_OnAirList.RemoveAll();
    for (int i = 0; i < s.entries; ++i) g_SystemConfig.m_OnAirList.Add(_connect_info{i, L"10.0.0.9", L"guest"});
    view_->SendMessage(WM_NET_CONNECT_LIST, 0, 0);
    EXPECT_EQ(view_->m_pOnAirAnim->IsWindowVisible() != FALSE, s.visible);
  }
}

TEST_F(ConsoleLinkView, AStopOnAirRequestDisconnectsTheChosenClientOnly) {
  LinkedView();
  server_->Drain(20);
  view_->SendMessage(WM_STOP_ONAIR_REQUEST, 0, 0);  // nothing chosen
  EXPECT_TRUE(server_->Drain().empty());

  g_GrolbalControl.m_StopOnAirRequest = _connect_info{2, L"10.0.0.7", L"Lobby"};
  view_->SendMessage(WM_STOP_ONAIR_REQUEST, 0, 0);
  const std::vector<Bytes> sent = server_->Drain();
  ASSERT_EQ(sent.size(), 1u);
  const Bytes& d = sent[0];
  ASSERT_GE(d.size(), 21u);
  EXPECT_EQ(d[0], 0x11);  // the client list datagram, its disconnect request
  EXPECT_EQ(d[8], 2);
  EXPECT_EQ((d[9] << 8) | d[10], 10);  // "Lobby" in UTF-16
  EXPECT_EQ(std::string(d.begin() + 11, d.begin() + 21), ktest::Utf16Le("Lobby", false));
}

TEST_F(ConsoleLinkView, ScenarioKeysThatDifferAreReportedAndFlagged) {
  LinkedView();
  CNetwork_Wnd& link = view_->g_Network;
  link.ComputeScenarioKeys();
  for (int k = 0; k < CNetwork_Wnd::kScenarioKeys; ++k) link.m_wScenarioKey[k] = link.m_wScenarioKeyCalc[k].load();

  view_->SendMessage(WM_NET_SCENARIO_KEYS, 0, 0);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(g_GrolbalControl.m_bScenarioKeysDiffer, 0);

  struct Case {
    int english;
    std::vector<CString> box;
  } cases[] = {{1, {L"T139"}}, {0, {L"K140\nK141"}}};
  for (const Case& c : cases) {
    g_GrolbalControl.m_bEnglish = c.english;
    g_GrolbalControl.m_bScenarioKeysDiffer = 0;
    link.m_wScenarioKey[321] = static_cast<WORD>(link.m_wScenarioKeyCalc[321] ^ 1);  // the last key only
    view_->SendMessage(WM_NET_SCENARIO_KEYS, 0, 0);
    EXPECT_EQ(TakeBoxes(), c.box);
    EXPECT_EQ(g_GrolbalControl.m_bScenarioKeysDiffer, 1);
  }

  // Keys the receiver takes reach the view on its own thread, which compares them.
  g_GrolbalControl.m_bScenarioKeysDiffer = 0;
  std::vector<BYTE> answer;
  for (int k = 0; k < CNetwork_Wnd::kScenarioKeys; ++k) {
    const WORD key = static_cast<WORD>(link.m_wScenarioKeyCalc[k] ^ (k == 5 ? 1 : 0));
    answer.push_back(static_cast<BYTE>(key & 0xFF));
    answer.push_back(static_cast<BYTE>(key >> 8));
  }
  std::thread receiver([&] { link.ScenarioKeysAnswered(answer.data()); });
  receiver.join();
  EXPECT_EQ(link.m_wScenarioKey[5], link.m_wScenarioKeyCalc[5]) << "taken on the view's thread only";
  kui::PumpUntilIdle();
  EXPECT_EQ(TakeBoxes(), (std::vector<CString>{L"K140\nK141"}));
  EXPECT_EQ(link.m_wScenarioKey[5], link.m_wScenarioKeyCalc[5] ^ 1);
  EXPECT_EQ(g_GrolbalControl.m_bScenarioKeysDiffer, 1);
}

TEST_F(ConsoleLinkView, TheVersionListingEndsAndALumoAnswerReachesTheVersionWindow) {
  LinkedView();
  CNetwork_Wnd& link = view_->g_Network;
  g_GrolbalControl.m_bVersionListing = 1;
  std::unique_ptr<CZRProtocolCtrl>* kinds[] = {link.m_pPdCtrl, link.m_pPbCtrl, link.m_pScCtrl, link.m_pAfdCtrl};
  const int counts[] = {CNetwork_Wnd::kPdUnits, CNetwork_Wnd::kPbUnits, CNetwork_Wnd::kScUnits,
                        CNetwork_Wnd::kAfdUnits};
  for (int k = 0; k < 4; ++k)
    for (int u = 0; u < counts[k]; ++u) std::memset(kinds[k][u]->m_GeneralImage, 0xAA, 40);
  view_->SendMessage(WM_CLEAR_DEVICE_FLAGS, 0, 0);
  EXPECT_EQ(g_GrolbalControl.m_bVersionListing, 0);
  for (int k = 0; k < 4; ++k)
    for (int u = 0; u < counts[k]; ++u)
      for (int b = 6; b < 14; ++b)
        EXPECT_EQ(kinds[k][u]->m_GeneralImage[b], b >= 8 && b <= 11 ? 0 : 0xAA) << k << "/" << u << "/" << b;

  {
    CSingleLock lock(&link.m_csLock, TRUE);
    link.m_strLumoName[6] = L"7. Garden";
  }
  view_->SendMessage(WM_NET_LUMO_STATE, 6, 0);
  EXPECT_EQ(view_->m_pVersionDlg->m_strLumoLabel[6], CString(L"7. Garden"));
  view_->SendMessage(WM_NET_LUMO_STATE, 10, 0);  // no such unit: nothing
}

// The version window's unit lists: a line per unit whose version text has come, once per opening
// of the window; a unit without a text, an unknown kind or unit adds nothing.
TEST_F(ConsoleLinkView, TheVersionWindowListsEachAnsweringUnitOncePerOpening) {
  LinkedView();
  CNetwork_Wnd& link = view_->g_Network;
  CDlg_Version* versions = view_->m_pVersionDlg;
  g_SystemConfig.m_bLumoUsed[2] = 1;
  const auto setText = [&](int kind, int unit, const char* text) {
    std::memset(link.UnitCtrl(kind, unit)->m_GeneralImage + 8, 0, 32);
    std::memcpy(link.UnitCtrl(kind, unit)->m_GeneralImage + 8, text, std::strlen(text));
  };
  setText(1, 4, "PB-R 2.10");
  setText(3, 19, "AFD 1.0 with a text longer than thirty-one bytes");
  const auto list = [&](int kind) {
    std::vector<CString> lines;
    for (int i = 0; i < versions->m_ListUnit[kind].GetCount(); ++i) {
      CString line;
      versions->m_ListUnit[kind].GetText(i, line);
      lines.push_back(line);
    }
    return lines;
  };
  for (int opening = 0; opening < 2; ++opening) {
    view_->ShowVersionWindow();
    AskedUnits();
    EXPECT_EQ(g_GrolbalControl.m_bVersionListing, 1);
    EXPECT_TRUE(::IsWindowVisible(versions->m_hWnd));
    EXPECT_EQ(versions->m_strLumoLabel[0], CString(L"1. None Lumo"));
    EXPECT_EQ(versions->m_strLumoLabel[2], CString(L"3. Disconnected.."));
    for (auto& shown : link.m_bVersionShown) ASSERT_EQ(shown, 0);
    for (auto [kind, unit] : {std::pair{1, 4}, {3, 19}, {0, 0}, {4, 0}, {2, 12}})
      versions->SendMessage(WM_NET_UNIT_VERSION, static_cast<WPARAM>(kind), unit);
    EXPECT_EQ(list(1), std::vector<CString>{L"[PB ID:5] PB-R 2.10 "});
    EXPECT_EQ(list(3), std::vector<CString>{L"[AFD ID:20] AFD 1.0 with a text longer than "});
    EXPECT_TRUE(list(0).empty());
    EXPECT_TRUE(list(2).empty());
    link.m_bVersionShown[1 * 20 + 4] = 1;  // as the link marks a unit it has posted
  }
}

}  // namespace
