// A preset run from the preset panel against the controller simulator on a pty, through the
// link's threads and a stand-in for the audio server, on the real clock: the run command reaches
// the line, and the simulator's preset report frees the panel long before its 4 s give-up, puts
// the preset's outputs in place and shows the preset selected on the window layer's surface; the
// zone states the simulator reports for the preset's zones show them on the air in the zone grid.
#include <algorithm>
#include <chrono>
#include <iterator>

#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;
using Clock = std::chrono::steady_clock;

constexpr COLORREF kCellNormal = RGB(40, 40, 120);
constexpr COLORREF kCellSelected = RGB(250, 160, 30);

class PresetZorn : public ZornOperationTest {
 protected:
  void TearDown() override {
    ZornOperationTest::TearDown();
    g_GrolbalControl.m_bPresetReady = 1;
  }
  COLORREF PresetCell(int i) {
    kui::PumpUntilIdle();
    const CRect& r = screen_->m_wndPreset.m_rcPreset[i];
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(13 + r.right - 3, 87 + 374 + r.bottom - 3);
  }
};

TEST_F(PresetZorn, APresetRunReachesTheLineAndTheControllersReportLightsThePanel) {
  pictures_->Set(g_ImgContainer.m_Bmp_Manager_btn_preset_normal, 99, 26, kCellNormal);
  pictures_->Set(g_ImgContainer.m_Bmp_Manager_btn_preset_select, 99, 26, kCellSelected);
  for (int i = 0; i < 4; ++i) Zone(i, 2, i, i, i);
  auto& sc = g_SystemConfig;
  sc.m_bDirectPreset = 1;  // "Direct Preset" 1 of System_Cfg
  sc.m_Monitoring.bUse[0] = 0;
  for (_preset_info& p : sc.m_Presets) p = _preset_info{};
  _preset_info& morning = sc.m_Presets[2];
  std::wcscpy(morning.szName, L"Morning");
  morning.bZone[1] = 1;
  morning.wSource = 0x1;
  morning.wOutputSource[1] = 0x1;
  // Its mixing levels as a stored preset holds them: source 1 (input channel 6) to output 2 only.
  for (auto& row : morning.byMixing) std::fill(std::begin(row), std::end(row), static_cast<BYTE>(LEVEL_CODE_OFF));
  morning.byMixing[1][6] = 0;
  sc.m_bPresetUsed[2] = 1;
  g_GrolbalControl.m_bPresetReady = 1;
  g_GrolbalControl.m_nPresetSeq = -1;
  Screen();
  net_.m_hWndManager = screen_->m_hWnd;
  DrawAll();
  EXPECT_EQ(PresetCell(2), kCellNormal);
  EXPECT_NE(CellColour(1), PressColour(1));

  ASSERT_NO_FATAL_FAILURE(StartLine());
  // The controller holds the preset, as the table synchronisation at link-up leaves it.
  ASSERT_EQ(net_.SendPresetTable(2, FALSE), 1);
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x3C).empty() && g_GrolbalControl.m_bPresetReady == 1; }));

  CManager_Preset_Wnd& panel = screen_->m_wndPreset;
  ui_->DoubleClick(panel.m_hWnd, panel.m_rcPreset[2].CenterPoint());
  EXPECT_EQ(panel.m_nRunPreset, 2);
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x3D).empty(); }));
  EXPECT_EQ(OnLine(0x3D).front(), Bytes{2});  // the preset number
  // The report frees the panel well within the give-up and puts the preset's outputs in place.
  const auto sent = Clock::now();
  ASSERT_TRUE(Eventually([] { return g_GrolbalControl.m_bPresetReady == 1; }, 3000));
  EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(3000));
  // The zone states the controller reports after the preset give the output its sources from the
  // preset's mixing levels: the output is read once that report is in.
  ASSERT_TRUE(Eventually([&] { return net_.m_dwLumoZoneState[2] == 0x4; }));
  EXPECT_TRUE(Eventually([&] { return sc.m_OutputChannels[1].wState == 0x1; })) << std::hex << sc.m_OutputChannels[1].wState;
  EXPECT_EQ(panel.m_nSelPreset, 2);
  EXPECT_EQ(PresetCell(2), kCellSelected);
  EXPECT_EQ(PresetCell(1), kCellNormal);
  // The preset's zone on the air: its output's selected picture; the unit's other zones, reported
  // off, their outputs' pictures.
  EXPECT_TRUE(Eventually([&] { return CellColour(1) == PressColour(1); })) << std::hex << CellColour(1);
  EXPECT_EQ(CellColour(0), OnAirColour(0));

  // A double click on the running preset switches presets off at the controller.
  ui_->DoubleClick(panel.m_hWnd, panel.m_rcPreset[2].CenterPoint());
  ASSERT_TRUE(Eventually([&] { return OnLine(0x3D).size() == 2; }));
  EXPECT_EQ(OnLine(0x3D).back(), Bytes{0xFF});
  EXPECT_TRUE(Eventually([&] { return PresetCell(2) == kCellNormal; }));
  EXPECT_EQ(panel.m_nRunPreset, -1);
  // Its zone is off the air again: the output's picture, no longer selected.
  EXPECT_TRUE(Eventually([&] { return CellColour(1) == OnAirColour(1); })) << std::hex << CellColour(1);
}

}  // namespace
