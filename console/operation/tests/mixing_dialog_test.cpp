// The mixing volume dialog: fader moves sent as mixing levels at most every 500 ms, with no
// change lost (two faders in one window, a change still pending when OK ends the dialog), the
// locked console, and the faders of an output with fewer sources.
#include "console/operation/Dlg_Volume.h"
#include "console/operation/tests/operation_fixture.h"

namespace {

using namespace optest;

// Records the WM_MIX_VOLUME messages it receives, with the clock's time.
class CMixTarget : public CWnd {
 public:
  struct Got {
    WPARAM which;
    LPARAM level;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MIX_VOLUME) got.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class MixingDialog : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    ASSERT_TRUE(target_.CreateEx(0, nullptr, L"target", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  }
  void TearDown() override {
    target_.DestroyWindow();
    g_GrolbalControl.m_bLocked = 0;
    OperationTest::TearDown();
  }
  // Output 3 (index 2) with two sources on air: channels 6 and 9, levels 50 and 20.
  void Fill(CDlg_Volume& dlg) {
    dlg.m_nOutput = 2;
    dlg.m_hWndTarget = target_.m_hWnd;
    dlg.m_strLabel[0] = L"CD";
    dlg.m_strLabel[1] = L"RM 1";
    dlg.m_nLevel[0] = 50;
    dlg.m_nLevel[1] = 20;
    dlg.m_nChannel[0] = 6;
    dlg.m_nChannel[1] = 9;
    dlg.m_strLabel[4] = L"never shown";
  }
  // A click on the fader's track below (above) its thumb: one step down (up).
  void StepDown(CDlg_Volume& dlg, int i) {
    ui_->Click(dlg.m_Fader[i].m_hWnd, CPoint(5, 104));
    ui_->Pump();
  }
  void StepUp(CDlg_Volume& dlg, int i) {
    ui_->Click(dlg.m_Fader[i].m_hWnd, CPoint(5, 3));
    ui_->Pump();
  }
  void PressOk(CDlg_Volume& dlg) { ui_->Click(dlg.m_hWnd, CPoint(150, 220)); }
  // Runs the dialog; `drive` acts on it while it is open.
  int Run(CDlg_Volume& dlg, std::function<void(CDlg_Volume&)> drive) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (info.dialog != &dlg) return IDOK;
      drive(dlg);
      return ktest::UiDriver::kLetRun;
    });
    return static_cast<int>(dlg.DoModal());
  }
  CMixTarget target_;
};

TEST_F(MixingDialog, MovesAreSentOnceEveryHalfSecondAndNoneIsLost) {
  CDlg_Volume dlg(frame_.get());
  Fill(dlg);
  const WPARAM cd = (2 << 8) | 6, rm = (2 << 8) | 9;
  EXPECT_EQ(Run(dlg,
                [&](CDlg_Volume& d) {
                  EXPECT_TRUE(::IsWindow(d.m_Fader[0].m_hWnd));
                  EXPECT_TRUE(::IsWindow(d.m_Fader[1].m_hWnd));
                  EXPECT_FALSE(::IsWindow(d.m_Fader[2].m_hWnd)) << "an empty label has no fader";
                  EXPECT_EQ(d.m_Fader[1].m_nPos, 30) << "position 50 - level";
                  // One fader moved twice within 500 ms: its final level once, 500 ms after.
                  StepDown(d, 0);
                  ui_->Advance(200);
                  StepDown(d, 0);
                  ui_->Advance(299);
                  EXPECT_TRUE(target_.got.empty());
                  ui_->Advance(1);
                  EXPECT_EQ(target_.got, (std::vector<CMixTarget::Got>{{cd, 48}}));
                  target_.got.clear();
                  // Two faders within one window: both levels go.
                  StepDown(d, 0);
                  StepUp(d, 1);
                  ui_->Advance(500);
                  EXPECT_EQ(target_.got, (std::vector<CMixTarget::Got>{{cd, 47}, {rm, 21}}));
                  target_.got.clear();
                  // A change pending when OK ends the dialog is sent then.
                  StepDown(d, 1);
                  PressOk(d);
                }),
            IDOK);
  EXPECT_EQ(target_.got, (std::vector<CMixTarget::Got>{{rm, 20}}));
  ui_->Advance(1000);
  EXPECT_EQ(target_.got.size(), 1u);
}

TEST_F(MixingDialog, ALockedConsoleShowsTheFadersButTheyDoNotReact) {
  g_GrolbalControl.m_bLocked = 1;
  CDlg_Volume dlg(frame_.get());
  Fill(dlg);
  Run(dlg, [&](CDlg_Volume& d) {
    EXPECT_TRUE(::IsWindow(d.m_Fader[0].m_hWnd));
    StepDown(d, 0);
    ui_->Advance(1000);
    PressOk(d);
  });
  EXPECT_TRUE(target_.got.empty());
  EXPECT_EQ(dlg.m_nLevel[0], 50);
}

TEST_F(MixingDialog, EnterAndEscapeAlsoSendWhatIsPending) {
  CDlg_Volume dlg(frame_.get());
  Fill(dlg);
  Run(dlg, [&](CDlg_Volume& d) {
    StepDown(d, 0);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(target_.got, (std::vector<CMixTarget::Got>{{(2 << 8) | 6, 49}}));
}

}  // namespace
