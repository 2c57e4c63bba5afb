// The emergency router's download against the controller simulator on a pty, through the link's
// threads and a stand-in for the audio server, on the real clock: a step edited in the sensor
// setup dialog and saved reaches the controller, the wait ends with the success message as soon
// as the download is done, and the simulator then reports the scenario keys the console computes.
#include "console/link/tests/command_fixture.h"
#include "console/link/tests/zorn_fixture.h"
#include "console/settings/DlgEMSensorSetup.h"
#include "console/settings/EMRouterWnd.h"
#include "platform/testkit/ui_driver.h"

namespace klinktest {
namespace {

class EmRouterZorn : public ZornFixture<QueueTest> {
 protected:
  void SetUp() override {
    ZornFixture::SetUp();
    ktest::WriteFile(dir_.path() / "INI" / "Language.QXF", ktest::Utf16Le("[ENG]\r\n24=T24\r\n"));
    kprofile::FlushCache();
    auto& gc = g_GrolbalControl;
    gc.m_bEnglish = 1;
    for (auto& flag : gc.m_bSendTable) flag = 0;
    auto& sc = g_SystemConfig;
    sc.m_nZoneCount = 3;
    for (int z = 0; z < 3; ++z) PlaceZone(z, 0, z, 0);
    for (auto& used : sc.m_bLumoUsed) used = 0;
    sc.m_bLumoUsed[0] = 1;
    for (auto& record : sc.m_ScenarioTable) record = _scenario_info{};
    for (auto& channel : sc.m_OutputChannels) channel.wState = 0;
    sc.m_bScenarioUse = 1;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
  }
  void TearDown() override {
    ui_.OnModal(nullptr);
    if (router_.GetSafeHwnd()) router_.DestroyWindow();
    host_.DestroyWindow();
    g_GrolbalControl.m_nLinkLampState = 0;
    g_SystemConfig.m_bLumoUsed[0] = 0;
    ZornFixture::TearDown();
  }

  CWnd host_;
  CEMRouterWnd router_;
  ktest::UiDriver ui_;
};

TEST_F(EmRouterZorn, ASavedScenarioIsDownloadedAndTheControllerThenHoldsTheComputedKeys) {
  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "300"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  ASSERT_EQ(net_->Connect(), 1);
  ASSERT_TRUE(Eventually([&] { return Has(view_, WM_NET_LINK_STATE, 1); }, 5000));
  g_GrolbalControl.m_nLinkLampState = 1;  // the main view's lamp of a link that is up

  ASSERT_TRUE(router_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &host_,
                             CEMRouterWnd::kControlId));
  router_.m_pNetwork = net_.get();
  router_.CreateControls();
  router_.m_bDraw = 1;

  std::vector<CString> boxes;
  ui_.OnModal([&](const kui::ModalInfo& info) {
    auto* dlg = dynamic_cast<CDlgEMSensorSetup*>(info.dialog);
    if (!dlg) {
      boxes.push_back(info.text);
      return static_cast<int>(IDOK);
    }
    ui_.Click(dlg->GetSafeHwnd(), CPoint(780, 235));  // zone 2
    dlg->m_cbSecondTime.SetCurSel(15);
    dlg->m_cbTrack.SetCurSel(2);
    ui_.Click(dlg->GetSafeHwnd(), CPoint(640, 60));   // Add
    ui_.Click(dlg->GetSafeHwnd(), CPoint(450, 415));  // OK
    return ktest::UiDriver::kLetRun;
  });
  ui_.Click(router_.GetSafeHwnd(), CPoint(160, 100));  // area 1
  ASSERT_EQ(router_.m_Scenarios[0].byStepCnt, 1);
  EXPECT_EQ(net_->m_bScenarioChanged[0], 1);

  const std::size_t mark = server_.Frames().size();
  ui_.Click(router_.GetSafeHwnd(), CPoint(1100, 630));  // Save
  ASSERT_TRUE(Eventually([&] { return !boxes.empty(); }, 35000));
  EXPECT_EQ(boxes, std::vector<CString>{L"T24"}) << "the controller confirmed the download";
  int scenarioFrames = 0;
  const std::vector<Bytes> frames = server_.Frames();
  for (std::size_t i = mark; i < frames.size(); ++i)
    if (frames[i][6] == 0x24 && frames[i][8] == 0) ++scenarioFrames;
  EXPECT_EQ(scenarioFrames, 1) << "the first half of scenario 0; its second half stays empty";

  net_->ComputeScenarioKeys();
  net_->SendScenarioKeyRequest();
  EXPECT_TRUE(Eventually(
      [&] {
        for (int w = 0; w < CNetwork_Wnd::kScenarioKeys; ++w)
          if (net_->m_wScenarioKey[w] != net_->m_wScenarioKeyCalc[w]) return false;
        return true;
      },
      5000));
  EXPECT_NE(net_->m_wScenarioKey[0].load(), 0xFFFF);
}

}  // namespace
}  // namespace klinktest
