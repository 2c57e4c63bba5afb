// The Lumo unit poll against the controller simulator on a pty, through the link's threads and a
// stand-in for the audio server. The view's timers run on the manual clock, one poll step at a
// time; between steps the test lets real time pass until the controller's keep-alive has come
// through again, so that the link stays up.
#include "console/link/tests/audio_server_standin.h"
#include "console/shell/tests/main_view_fixture.h"
#include "sim/controller/sim_process.h"

namespace {

using namespace viewtest;
using Clock = std::chrono::steady_clock;

class ConsoleUnitPollSim : public MainViewTest {
 protected:
  ConsoleUnitPollSim() : MainViewTest(true, false) {}

  void TearDown() override {
    CloseView();
    standIn_.Stop();
    sim_.Stop();
    MainViewTest::TearDown();
  }
  // Runs the thread's messages until the condition holds (real time, bounded).
  bool Eventually(const std::function<bool()>& done, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      ui_->Pump();
      if (done()) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // One poll step, after the controller was heard from again.
  void Step() {
    const int before = standIn_.relayed;
    EXPECT_TRUE(Eventually([&] { return standIn_.relayed > before + 1; }, 3000));
    ui_->Advance(1000);
  }

  RecordingSink sink_;
  zornsim::SimProcess sim_;
  klinktest::AudioServerStandIn standIn_;
};

TEST_F(ConsoleUnitPollSim, AUnitThatStopsAnsweringIsReportedWithTheAlarmAndConnectedAgainWhenItAnswers) {
  WriteBeep(app_ / "beep_n.wav", 44100, 0.5f);
  auto& sc = g_SystemConfig;
  sc.m_nLumoFaultCount = 1;
  sc.m_nLumoFaultCheckTime = 1;
  sc.m_bLumoUsed[1] = 1;
  sc.m_nLumoFaultLeft[1] = 2;  // as loaded: not connected yet
  sc.m_bErrorBeep = 1;

  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "100"}));
  ASSERT_TRUE(standIn_.Start(sim_.DevicePath()));
  LinkedView(true);

  // The controller answers: the view asks for its state, the unit answers with its name.
  // (The link logs the unit, tells the view and then resets its counter.)
  ASSERT_TRUE(Eventually([&] { return CountLogged(L"Lumo ID:2 Connected.") == 1 && sc.m_nLumoFaultLeft[1] == 0; },
                         10000));
  ASSERT_EQ(sim_.Command("lumo 1 off"), "ok");

  // The poll starts 2.5 s after the link came up, one step a second. The unit is asked at step 1
  // and every ten steps after; its silence is counted at the check after each question.
  ui_->Advance(2500);
  ASSERT_EQ(g_GrolbalControl.m_bUnitPolling, 1);
  int reportedAt = -1;
  for (int step = 1; step <= 14 && reportedAt < 0; ++step) {
    Step();
    if (CountLogged(L"Lumo ID:2 Disconnected.") > 0) reportedAt = step;
  }
  EXPECT_EQ(reportedAt, 12);
  EXPECT_EQ(view_->m_pVersionDlg->m_strLumoLabel[1], CString(L"2. Disconnected.."));
  ASSERT_NE(view_->m_pBeepPlayer, nullptr);
  kaudio::RecordPull(4410);
  EXPECT_EQ(Sounding(kaudio::RecordTake()), 4410u);  // the alarm sounds

  // The unit comes back: at its next question (step 21) it is connected again, and labelled with
  // its name (the link tells the view after the log line).
  ASSERT_EQ(sim_.Command("lumo 1 on"), "ok");
  int connectedAt = -1;
  for (int step = reportedAt + 1; step <= 24 && connectedAt < 0; ++step) {
    Step();
    if (view_->m_nLumoPollUnit == 1 && Eventually([&] {
          return CountLogged(L"Lumo ID:2 Connected.") == 2 && sc.m_nLumoFaultLeft[1] == 0 &&
                 view_->m_pVersionDlg->m_strLumoLabel[1] == CString(L"2. LUMO 2");
        }))
      connectedAt = step;
  }
  EXPECT_EQ(connectedAt, 21);
  EXPECT_EQ(view_->m_pVersionDlg->m_strLumoLabel[1], CString(L"2. LUMO 2"));
  EXPECT_EQ(CountLogged(L"Lumo ID:2 Disconnected."), 1);
  EXPECT_EQ(sc.m_bLinkUp, 1);  // the link stayed up throughout
}

}  // namespace
