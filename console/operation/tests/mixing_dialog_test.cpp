// The mixing volume dialog: fader moves sent as mixing levels at most every 500 ms, with no
// change lost (two faders in one window, a change still pending when OK ends the dialog), the
// locked console, and the faders of an output with fewer sources.
#include "console/operation/Dlg_Volume.h"
#include "common/panels/VolumeSteps.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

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

// The group panel opens the dialog for the output of the selected zones, with one fader per
// source playing there and per remote microphone with background music; the moved level reaches
// the controller as a mixing level command and Mixing_Cfg when OK ends the dialog.
// Each fader has its label box with the source's name; the places without a fader show no empty
// box.
TEST_F(MixingDialog, OnlyTheFadersHaveLabelBoxes) {
  constexpr COLORREF kLabelBox = RGB(10, 200, 30);
  pictures_->Set(g_ImgContainer.m_Bmp_Control_volume_label_bk, 72, 18, kLabelBox);
  CDlg_Volume dlg(frame_.get());
  Fill(dlg);
  std::vector<int> boxPixels;
  Run(dlg, [&](CDlg_Volume& d) {
    kui::PumpUntilIdle();
    auto surface = kui::GetWindowSurface(d.m_hWnd);
    for (const CRect& r : d.m_rcLabel) {
      int n = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += surface->GetColor(x, y) == kLabelBox;
      boxPixels.push_back(n);
    }
    PressOk(d);
  });
  ASSERT_EQ(boxPixels.size(), 4u);
  EXPECT_GT(boxPixels[0], 200);
  EXPECT_GT(boxPixels[1], 200);
  EXPECT_EQ(boxPixels[2], 0);
  EXPECT_EQ(boxPixels[3], 0);
}

TEST_F(MixingDialog, TheGroupPanelOpensItForTheSelectedZonesOutput) {
  consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n45=Not on the Brak page\n46=One output only\n110=Remote mic\n");
  kprofile::FlushCache();
  shelltest::FakeServer server;
  ASSERT_TRUE(server.ok());
  net_.m_strServerAddress = L"127.0.0.1";
  net_.CreateSocket();
  auto& sc = g_SystemConfig;
  Zones(4);  // zone i fed by output i
  Zone(4, 0, 4, 2, 4);  // a second zone of output 2
  for (int k : {0, 2}) {
    sc.m_Sources[k].bUse = 1;
    std::swprintf(sc.m_Sources[k].szName, 20, L"S%d", k + 1);
  }
  sc.m_RMRouting[0][1] = 0;  // RM 1 with background music
  sc.m_RMRouting[1][1] = 1;  // RM 2 without: no fader
  for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[2][c] = LEVEL_CODE_OFF;
  net_.m_nMixLevel[2][6] = IndexToLevelCode(40);
  net_.m_nMixLevel[2][8] = IndexToLevelCode(30);
  Screen();
  sc.m_OutputChannels[2].wState = 0x0005 | 0x1000 | 0x2000;  // sources 1 and 3, RM 1 and RM 2
  auto command = [&] { Panel().SendMessage(WM_COMMAND, CManager_Group_Wnd::kMixingCommand, 0); };

  // Refusals: zones of two outputs, an output with a remote-microphone event, the Brak page.
  std::vector<std::string> boxes;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    boxes.push_back(kbase::WideToUtf8(static_cast<const wchar_t*>(info.text)));
    return IDOK;
  });
  sc.m_Zones[1].bSelected = 1;
  sc.m_Zones[2].bSelected = 1;
  command();
  sc.m_Zones[1].bSelected = 0;
  sc.m_OutputChannels[2].bKind[5] = 1;
  command();
  sc.m_OutputChannels[2].bKind[5] = 0;
  Panel().m_nZonePage = CManager_Group_Wnd::kBrakPage;
  command();
  Panel().m_nZonePage = 0;
  EXPECT_EQ(boxes, (std::vector<std::string>{"One output only", "Remote mic", "Not on the Brak page"}));

  sc.m_Zones[4].bSelected = 1;
  CDlg_Volume* shown = nullptr;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CDlg_Volume*>(info.dialog);
    if (!dlg) return IDOK;
    shown = dlg;
    EXPECT_EQ(dlg->m_nOutput, 2);
    EXPECT_EQ(dlg->m_strLabel[0], CString(L"S1"));
    EXPECT_EQ(dlg->m_strLabel[1], CString(L"S3"));
    EXPECT_EQ(dlg->m_strLabel[2], CString(L"RM 1"));
    EXPECT_TRUE(dlg->m_strLabel[3].IsEmpty());
    EXPECT_EQ((std::vector<int>{dlg->m_nLevel[0], dlg->m_nLevel[1], dlg->m_nLevel[2]}), (std::vector<int>{40, 30, 50}))
        << "a muted microphone channel opens at full level";
    EXPECT_EQ((std::vector<int>{dlg->m_nChannel[0], dlg->m_nChannel[1], dlg->m_nChannel[2]}), (std::vector<int>{6, 8, 2}));
    StepDown(*dlg, 1);
    PressOk(*dlg);  // before the 500 ms: sent as the dialog ends
    return ktest::UiDriver::kLetRun;
  });
  command();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(net_.m_nMixLevel[2][8].load(), IndexToLevelCode(29));
  // The mixing level command: output 2, input channel 8, the level code.
  std::vector<BYTE> buf(4096);
  int length = 0;
  BYTE type = 0;
  std::vector<std::vector<BYTE>> frames;
  while (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
    frames.emplace_back(buf.begin(), buf.begin() + length);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][14], 0x36);
  EXPECT_EQ((std::vector<int>{frames[0][16], frames[0][17], frames[0][18]}), (std::vector<int>{2, 8, IndexToLevelCode(29)}));
  kprofile::FlushCache();
  wchar_t saved[32] = {};
  GetPrivateProfileStringW(L"Output 3", L"Src9", L"", saved, 32, g_INIManager.GetFilePath(16));
  EXPECT_EQ(std::wstring(saved), std::to_wstring(IndexToLevelCode(29))) << "Mixing_Cfg holds the new level";
}

}  // namespace
