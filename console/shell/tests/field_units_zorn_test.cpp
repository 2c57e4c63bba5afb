// The monitored field units against the controller simulator on a pty, through the link's threads
// and a stand-in for the audio server, on the real clock: PD, PB, SC and AFD units answer their
// status polls; a unit switched off is reported (operation log, alarm sound, the operation
// screen's WM_NET_DEVICE_ERROR) and cleared at its next answer; the version window lists the
// units' version texts.
#include "console/link/tests/audio_server_standin.h"
#include "console/shell/tests/main_view_fixture.h"
#include "sim/controller/sim_process.h"

namespace {

using namespace viewtest;
using Clock = std::chrono::steady_clock;

// The operation screen's end: notes the unit errors it is told of.
class CHostWnd : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> deviceErrors;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NET_DEVICE_ERROR) deviceErrors.emplace_back(wParam, lParam);
    if (message >= WM_USER) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class FieldUnitsSim : public MainViewTest {
 protected:
  FieldUnitsSim() : MainViewTest(false, false) {}

  void TearDown() override {
    CloseView();
    host_.DestroyWindow();
    standIn_.Stop();
    sim_.Stop();
    MainViewTest::TearDown();
  }
  bool Eventually(const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      ui_->Pump();
      if (done()) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int Errors(WPARAM kind, LPARAM unit) const {
    int n = 0;
    for (const auto& e : host_.deviceErrors) n += e.first == kind && e.second == unit;
    return n;
  }

  RecordingSink sink_;
  zornsim::SimProcess sim_;
  klinktest::AudioServerStandIn standIn_;
  CHostWnd host_;
};

TEST_F(FieldUnitsSim, AUnitSwitchedOffIsReportedAndClearedAtItsNextAnswerAndTheVersionsAreListed) {
  WriteBeep(app_ / "beep_n.wav", 44100, 0.5f);
  auto& sc = g_SystemConfig;
  auto& gc = g_GrolbalControl;
  sc.m_bErrorBeep = 1;
  const int counts[4] = {2, 1, 1, 1};  // PD, PB, SC, AFD
  for (int k = 0; k < 4; ++k) {
    sc.m_Monitoring.bUse[k] = 1;
    sc.m_Monitoring.nCount[k] = counts[k];
  }
  for (auto& kind : sc.m_nUnitMissCount)
    for (auto& misses : kind) misses = 0;

  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "100"}));
  // A mark in each unit's status block: the PD power byte, the PB values-valid byte, the SC test
  // byte, the AFD test byte.
  for (const char* line : {"reg pd 1 29 01", "reg pd 2 29 02", "reg pb 1 23 01", "reg sc 1 13 07", "reg afd 1 26 01"})
    ASSERT_EQ(sim_.Command(line), "ok") << line;
  ASSERT_TRUE(standIn_.Start(sim_.DevicePath()));
  ASSERT_TRUE(host_.CreateEx(0, nullptr, L"operation", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  // The operation screen is registered before the link's threads start, as the main view does.
  LinkedView(false);
  CNetwork_Wnd& link = view_->g_Network;
  link.m_hWndManager = host_.m_hWnd;
  sc.g_hWndManager = host_.m_hWnd;
  ASSERT_EQ(link.Connect(), 1);
  gc.m_nLinkLampState = 1;  // the operation screen's link lamp is lit
  gc.m_bStartupPending = 0;
  gc.m_bUnitPolling = 1;

  // Every unit answers: its status block lands in its image.
  const auto status = [&](int kind, int unit, int byte) {
    static const WORD addresses[4] = {DEVICE_ADDRESS_PD, DEVICE_ADDRESS_PB, DEVICE_ADDRESS_SC, DEVICE_ADDRESS_AFD};
    CZRDevice* device = link.UnitCtrl(kind, unit)->GetDevice(addresses[kind]);
    CSingleLock lk(&device->m_Lock, TRUE);  // the link's receiver writes the image under it
    return device->Image()[byte];
  };
  ASSERT_TRUE(Eventually([&] {
    return status(0, 0, 29) == 1 && status(0, 1, 29) == 2 && status(1, 0, 23) == 1 && status(2, 0, 13) == 7 &&
           status(3, 0, 26) == 1;
  }, 20000));
  EXPECT_EQ(sc.m_bLinkUp, 1);

  // The SC unit stops answering: reported after its second silent turn.
  ASSERT_EQ(sim_.Command("unit sc 1 fault"), "ok");
  ASSERT_TRUE(Eventually([&] { return CountLogged(L"SC [1] communication error ") == 1; }, 25000));
  EXPECT_TRUE(Eventually([&] { return Errors(2, 0) == 1; }, 1000));
  EXPECT_EQ(link.m_bUnitCommError[2 * 20 + 0], 1);
  ASSERT_NE(view_->m_pBeepPlayer, nullptr);
  kaudio::RecordPull(4410);
  EXPECT_EQ(Sounding(kaudio::RecordTake()), 4410u);  // the alarm sounds

  // It answers again: its flag clears at its next answer; it was reported once, the others never.
  ASSERT_EQ(sim_.Command("unit sc 1 ok"), "ok");
  ASSERT_TRUE(Eventually([&] { return link.m_bUnitCommError[2 * 20 + 0] == 0; }, 10000));
  EXPECT_EQ(CountLogged(L"SC [1] communication error "), 1);
  for (const wchar_t* other : {L"PD [1] communication error ", L"PD [2] communication error ",
                               L"PB [1] communication error ", L"AFD [1] communication error "})
    EXPECT_EQ(CountLogged(other), 0) << CString(other).ToNarrow();
  EXPECT_EQ(Errors(2, 0), 1);
  EXPECT_EQ(sc.m_bLinkUp, 1);

  // The version window: each unit's version text, once, in its kind's list.
  CDlg_Version* versions = view_->m_pVersionDlg;
  view_->ShowVersionWindow();
  ASSERT_NE(versions->m_ListUnit[0].m_hWnd, nullptr);
  ASSERT_EQ(sc.g_hWndVersion, versions->m_hWnd);
  ASSERT_TRUE(Eventually([&] {
    return versions->m_ListUnit[0].GetCount() == 2 && versions->m_ListUnit[1].GetCount() == 1 &&
           versions->m_ListUnit[2].GetCount() == 1 && versions->m_ListUnit[3].GetCount() == 1;
  }, 20000));
  CString line;
  versions->m_ListUnit[0].GetText(1, line);
  EXPECT_EQ(line, CString(L"[PD ID:2] PD 2 V1.00 "));
  versions->m_ListUnit[2].GetText(0, line);
  EXPECT_EQ(line, CString(L"[SC ID:1] SC 1 V1.00 "));
  EXPECT_EQ(host_.deviceErrors.size(), 1u);  // the listing counts no misses

  // Its close button hides it and the monitor returns to the status polls.
  ui_->Click(versions->m_hWnd, CPoint(556, 406));
  EXPECT_FALSE(::IsWindowVisible(versions->m_hWnd));
  EXPECT_EQ(gc.m_bVersionListing, 0);
  BYTE text[32];
  link.UnitCtrl(0, 1)->GetVersionText(text);
  EXPECT_EQ(text[0], 0);
}

}  // namespace
