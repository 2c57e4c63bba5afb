// The zone, group and source macro pages against the controller simulator on a pty, through the
// link's threads and a stand-in for the audio server, on the real clock: their saves ask the
// controller for nothing, and a changed group reaches the controller at the next link-up, when
// the tables are compared.
#include <algorithm>

#include "console/link/tests/link_view.h"
#include "console/operation/tests/zorn_operation_fixture.h"
#include "console/settings/SettingWnd.h"
#include "console/settings/Settings_Group_Wnd.h"
#include "console/settings/Settings_Source_Wnd.h"
#include "console/settings/Settings_Zone_Wnd.h"
#include "platform/ui/imagelist.h"

namespace {

using namespace optest;

constexpr BYTE kGroupTable = 0x03, kKeyRequest = 0x71;

class SettingsZorn : public ZornOperationTest {
 protected:
  void SetUp() override {
    ZornOperationTest::SetUp();
    ASSERT_TRUE(view_.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    view_.net = &net_;
    net_.m_hWndView = view_.GetSafeHwnd();
    consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n97=Groups saved\n101=Keys saved\n102=Zones saved\n");
    consoletest::WriteIni(app_, "Zone_Cfg.QXF",
                          "[ZONE]\nTotal=3\n[Zone 1]\nout=0\nLumo=0\nname=Hall\nindex=0\n[Zone 2]\nout=1\nLumo=0\n"
                          "name=Lobby\nindex=1\n[Zone 3]\nout=1\nLumo=1\nname=Yard\nindex=0\n");
    consoletest::WriteIni(app_, "Group_Cfg.QXF", "[Group]\nTotal=1\n[Group 1]\nuse=1\nname=Front\ncount=1\nZone=0\n");
    consoletest::WriteIni(app_, "Device_Cfg.QXF", "[SOURCE 1]\nUse=1\nType=4\nName=Tuner\n");
    auto& sc = g_SystemConfig;
    for (auto& name : sc.m_ZoneNames)
      if (!name) name = new wchar_t[ZONE_NAME_CHARS]();
    sc.LoadZones();
    sc.LoadGroups();
    sc.LoadSources();
    sc.m_bLumoUsed[0] = sc.m_bLumoUsed[1] = 1;
    sc.m_bMessageSet = 0;
  }
  void TearDown() override {
    settings_.reset();
    g_SystemConfig.m_bMessageSet = 1;
    net_.StopThreads();
    net_.m_hWndView = nullptr;
    view_.DestroyWindow();
    ZornOperationTest::TearDown();
  }

  // The tables at a link-up, as the main view asks for them; true once the line is quiet.
  bool LinkUp() {
    net_.RequestControllerState();
    std::size_t seen = 0;
    int still = 0;
    return Eventually(
        [&] {
          const std::size_t now = OnLine(kGroupTable).size() + OnLine(kKeyRequest).size();
          still = now == seen && now > 0 ? still + 1 : 0;
          seen = now;
          return still >= 40;  // 40 looks without a new command
        },
        20000);
  }
  void OpenSettings() {
    settings_ = std::make_unique<CSettingWnd>();
    ASSERT_TRUE(settings_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), frame_.get(),
                                  CSettingWnd::kControlId));
    settings_->m_pNetwork = &net_;
    settings_->CreateControls();
    settings_->m_bDraw = 1;
    settings_->ShowCurrentPage();
    kui::PumpUntilIdle();
  }
  void Tab(int page) { ui_->Click(settings_->m_hWnd, CPoint(80 + 150 * page, 40)); }
  void Save() { ui_->Click(settings_->m_hWnd, CPoint(1200, 30)); }
  // A drag on the real clock: the page picks the cell up 200 ms after the press.
  void Drag(CWnd& page, CPoint from, CPoint to) {
    kui::ResetDoubleClick();
    ui_->MoveTo(ktest::UiDriver::ToScreen(page.m_hWnd, from));
    ui_->Press(ktest::UiDriver::ToScreen(page.m_hWnd, from));
    ASSERT_TRUE(Eventually([] { return kui::GetDragImageState().dragging; }, 2000));
    ui_->MoveTo(ktest::UiDriver::ToScreen(page.m_hWnd, to));
    ui_->Release(ktest::UiDriver::ToScreen(page.m_hWnd, to));
    kui::PumpUntilIdle();
  }

  std::unique_ptr<CSettingWnd> settings_;
  klinktest::CLinkViewWnd view_;
};

TEST_F(SettingsZorn, PageSavesAskTheControllerForNothingAndAChangedGroupGoesAtTheNextLinkUp) {
  ASSERT_NO_FATAL_FAILURE(StartLine());
  ASSERT_TRUE(LinkUp());
  const std::vector<Bytes> firstRows = OnLine(kGroupTable);
  ASSERT_EQ(firstRows.size(), 32u);
  const std::size_t requests = OnLine(kKeyRequest).size();

  OpenSettings();
  Tab(2);
  auto& groups = static_cast<CSettings_Group_Wnd&>(*settings_->Page(2));
  ui_->Click(groups.m_hWnd, groups.m_rcZone[2].CenterPoint());  // Yard joins group 1
  Save();
  EXPECT_EQ(g_SystemConfig.m_Groups[0].arZones.GetSize(), 2);
  Tab(1);
  auto& zones = static_cast<CSettings_Zone_Wnd&>(*settings_->Page(1));
  ASSERT_NO_FATAL_FAILURE(Drag(zones, zones.m_rcCell[0].CenterPoint(), zones.m_rcCell[40].CenterPoint()));
  Save();
  EXPECT_EQ(g_SystemConfig.m_Zones[0].nNewSlot, 40);
  Tab(6);
  auto& sources = static_cast<CSettings_Source_Wnd&>(*settings_->Page(6));
  ASSERT_NO_FATAL_FAILURE(Drag(sources, sources.m_rcSource[0].CenterPoint(), sources.m_rcKeyRow[0].CenterPoint()));
  Save();
  EXPECT_EQ(sources.m_wKeySet[0], 1);
  EXPECT_EQ(boxes_, (std::vector<CString>{L"Groups saved", L"Zones saved", L"Keys saved"}));

  // Nothing reaches the line after the saves.
  Eventually([] { return false; }, 1500);
  EXPECT_EQ(OnLine(kKeyRequest).size(), requests);
  EXPECT_EQ(OnLine(kGroupTable).size(), 32u);

  // At the next link-up the controller's key of group 1 no longer matches: its row goes again,
  // holding the new zone; the other rows go only as the empty tables they are.
  ASSERT_TRUE(LinkUp());
  const std::vector<Bytes> rows = OnLine(kGroupTable);
  std::vector<Bytes> again(rows.begin() + 32, rows.end());
  const auto row0 = std::find_if(again.begin(), again.end(), [](const Bytes& p) { return !p.empty() && p[0] == 0; });
  ASSERT_NE(row0, again.end()) << "group 1 was not sent again";
  EXPECT_NE(*row0, firstRows[0]);
  EXPECT_EQ((*row0)[1 + 2 * 1], 0x01) << "unit 2, output 1: Yard";
}

}  // namespace
