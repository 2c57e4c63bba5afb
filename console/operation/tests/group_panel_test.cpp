// The zone and group panel driven with the UI driver on the manual clock: selection by groups
// and zones, the selection cleared after an on, double clicks, a role-2 user's zones, the
// context menu, paging, and the zone states of the controller's 'V' reports as the cells show
// them on the window layer's surface.
#include "console/link/tests/link_fixture.h"
#include "console/operation/tests/operation_fixture.h"

namespace {

using namespace optest;

class GroupPanel : public OperationTest {
 protected:
  // Zones 0..5 on Lumo unit 0, outputs 0..5, slots 0..5; group 0 holds zones 1, 2 and 3. The
  // controller reported every zone off, so every cell shows its output's picture.
  void SetUp() override {
    OperationTest::SetUp();
    Zones(6);
    Group(0, L"Hall", {1, 2, 3});
    Group(1, L"Yard", {4});
    Screen();
    ZoneState(0, 0);
  }
  static bool Selected(int z) { return g_SystemConfig.m_Zones[z].bSelected != 0; }
  std::vector<int> SelectedZones() const {
    std::vector<int> out;
    for (int z = 0; z < g_SystemConfig.m_nZoneCount; ++z)
      if (Selected(z)) out.push_back(z);
    return out;
  }
};

TEST_F(GroupPanel, AGroupSelectsItsZonesAndAClickOnOneOfThemDeselectsTheZoneAndTheGroup) {
  ClickGroup(0);
  EXPECT_EQ(Panel().m_bGroupSel[0], 1);
  EXPECT_EQ(SelectedZones(), (std::vector<int>{1, 2, 3}));
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(CellColour(k), (k >= 1 && k <= 3) ? PressColour(k) : OnAirColour(k)) << "cell " << k;

  Panel().m_bAllSelected = 1;
  ClickCell(2);
  EXPECT_EQ(SelectedZones(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Panel().m_bGroupSel[0], 0);
  EXPECT_EQ(Panel().m_bAllSelected, 0);
  EXPECT_EQ(CellColour(2), OnAirColour(2));
  EXPECT_EQ(CellColour(1), PressColour(1));
}

// The panel shows eight of the 32 groups: its bar and the wheel over the group buttons turn to the
// later pages, where group 9 is chosen.
TEST_F(GroupPanel, TheGroupListScrollsByItsBarAndTheWheelToTheLaterGroups) {
  Group(8, L"Annex", {5});
  CImgScrollBar& bar = Panel().m_GroupScroll;
  ASSERT_TRUE(::IsWindow(bar.m_hWnd));
  ASSERT_TRUE(bar.IsWindowVisible());
  CRect r;
  bar.GetClientRect(&r);
  ui_->Click(bar.m_hWnd, CPoint(r.CenterPoint().x, r.bottom - 5));
  ui_->Pump();
  EXPECT_EQ(Panel().m_nGroupPage, 1);
  clock_.Advance(1000);
  ClickGroup(0);
  EXPECT_EQ(Panel().m_bGroupSel[8], 1);
  EXPECT_EQ(SelectedZones(), (std::vector<int>{5}));
  const CPoint overGroups = ktest::UiDriver::ToScreen(Panel().m_hWnd, Panel().m_pGroupBtn[3]->m_rcButton.CenterPoint());
  ui_->Wheel(overGroups, -240);
  ui_->Pump();
  EXPECT_EQ(Panel().m_nGroupPage, 3);
  ui_->Wheel(overGroups, 360);
  ui_->Pump();
  EXPECT_EQ(Panel().m_nGroupPage, 0);
}

TEST_F(GroupPanel, AfterAnOnTheNextGroupOrZoneClickClearsTheWholeSelectionFirst) {
  struct Case {
    bool group;
    std::vector<int> after;
  };
  for (const Case& c : {Case{true, {4}}, Case{false, {5}}}) {
    ClickGroup(0);
    ClickCell(0);
    ASSERT_EQ(SelectedZones(), (std::vector<int>{0, 1, 2, 3}));
    Panel().m_bBroadcastOn = 1;  // an on command ran
    if (c.group)
      ClickGroup(1);
    else
      ClickCell(5);
    EXPECT_EQ(SelectedZones(), c.after) << (c.group ? "group" : "zone");
    EXPECT_EQ(Panel().m_bBroadcastOn, 0);
    EXPECT_EQ(Panel().m_bGroupSel[0], 0);
    EXPECT_EQ(CellColour(1), OnAirColour(1));
    Panel().ClearSelection();
  }
}

// The settings screen saved a new layout (the zones numbered anew, two more on a new unit): with
// the controller's state known, every zone shows at once, idle and unselected (the old numbers'
// states and selection belong to other places now), takes clicks and "Select all", and the
// controller is asked for the state of the new places.
TEST_F(GroupPanel, ASavedLayoutShowsEveryZoneAtOnceAndAsksTheControllerForTheirState) {
  net_.CreateSocket();
  ::SendMessage(screen_->m_hWnd, WM_NET_K_TABLE, 0, 0);  // the controller's state arrived
  ClickGroup(0);
  g_SystemConfig.m_Zones[4].bEventShown[0] = 1;  // an event held the zone numbered 4 before
  Sent();
  Zones(8);
  g_SystemConfig.m_Zones[7].nLumo = 3;
  ::SendMessage(g_SystemConfig.g_hWndManager, WM_OUTPUT_LAYOUT_CHANGED, 0, 0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(CellColour(k), OnAirColour(k)) << "cell " << k;
  EXPECT_EQ(Panel().m_bGroupSel[0], 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][14], 0x77) << "the state request";

  ClickCell(7);
  EXPECT_EQ(CellColour(7), PressColour(7));
  ui_->Click(Panel().m_hWnd, Panel().m_pSelectBtn[0]->m_rcButton.CenterPoint());
  for (int k = 0; k < 8; ++k) EXPECT_EQ(CellColour(k), PressColour(k)) << "cell " << k;
}

// Before the controller's state was ever known the zones keep waiting for it, and nothing is
// asked twice: the link-up asks.
TEST_F(GroupPanel, ALayoutSavedBeforeTheControllerAnsweredAsksNothing) {
  net_.CreateSocket();
  Sent();
  Zones(8);
  ::SendMessage(g_SystemConfig.g_hWndManager, WM_OUTPUT_LAYOUT_CHANGED, 0, 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_SystemConfig.m_Zones[6].bEventShown[9], 0);
}

TEST_F(GroupPanel, ADoubleClickLeavesAZoneAsItWasAndAGroupSelectedAndDeselected) {
  ui_->DoubleClick(Panel().m_hWnd, CellPoint(4));
  EXPECT_FALSE(Selected(4));
  ClickCell(4);
  ui_->Advance(1000);  // no longer a double click
  ui_->DoubleClick(Panel().m_hWnd, CellPoint(4));
  EXPECT_TRUE(Selected(4));
  EXPECT_EQ(CellColour(4), PressColour(4));

  ui_->Advance(1000);
  ui_->DoubleClick(Panel().m_hWnd, Panel().m_pGroupBtn[0]->m_rcButton.CenterPoint());
  EXPECT_EQ(Panel().m_bGroupSel[0], 0);
  EXPECT_FALSE(Selected(1));
}

TEST_F(GroupPanel, ARole2UsersZonesOfOtherOutputsIgnoreClicks) {
  // After a log-in of a user of output 3 only that output's zones are enabled.
  for (int z = 0; z < 6; ++z) g_SystemConfig.m_Zones[z].bEnabled = g_SystemConfig.m_Zones[z].nOut == 2 ? 1 : 0;
  ClickCell(1);
  ClickCell(2);
  EXPECT_EQ(SelectedZones(), (std::vector<int>{2}));
  EXPECT_EQ(CellColour(1), OnAirColour(1));
  EXPECT_EQ(CellColour(2), PressColour(2));
}

TEST_F(GroupPanel, AGroupNotInUseAndAnEmptyCellChangeNothing) {
  ClickCell(0);
  ClickGroup(5);  // group 5 is not in use
  EXPECT_EQ(SelectedZones(), (std::vector<int>{0}));
  ClickCell(40);  // no zone in this slot
  EXPECT_EQ(SelectedZones(), (std::vector<int>{0}));
  EXPECT_EQ(CellColour(40), kEmptyColour);
  // A click beside the cells and buttons clears the selection.
  ui_->Click(Panel().m_hWnd, CPoint(130, 20));
  EXPECT_TRUE(SelectedZones().empty());
}

TEST_F(GroupPanel, TheContextMenuOpensOnlyOverAZone) {
  ui_->Click(ktest::UiDriver::ToScreen(Panel().m_hWnd, CellPoint(40)), VK_RBUTTON);
  EXPECT_TRUE(menus_.empty());
  ui_->Click(ktest::UiDriver::ToScreen(Panel().m_hWnd, CellPoint(3)), VK_RBUTTON);
  ASSERT_EQ(menus_.size(), 1u);
  ASSERT_EQ(menus_[0].items.size(), 1u);
  EXPECT_EQ(menus_[0].items[0].id, CManager_Group_Wnd::kMixingCommand);
  EXPECT_EQ(menus_[0].items[0].text, CString(L"Mixing volume"));
  EXPECT_EQ(menus_[0].owner, Panel().m_hWnd);
}

TEST_F(GroupPanel, PagesShowTheirSlotsAndTheFourthPageTheBrakUnits) {
  ResetModel();
  Zones(70);
  Panel().RebuildZoneLayout();
  g_SystemConfig.m_BrakInfo[1].nFirstOut = BRAK_NO_CHANNEL;
  g_SystemConfig.m_BrakInfo[1].nSecondOut = 6;
  for (int u = 0; u < 5; ++u) ZoneState(u, 0);
  auto page = [&](int p) { ui_->Click(Panel().m_hWnd, Panel().m_rcPage[p].CenterPoint()); };
  page(1);
  EXPECT_EQ(Panel().m_nZonePage, 1);
  EXPECT_EQ(screen_->m_nGroupPanelPage, 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(CellColour(k), OnAirColour((64 + k) % 8)) << k;
  for (int k : {6, 31, 63}) EXPECT_EQ(CellColour(k), kEmptyColour) << k;
  page(2);
  for (int k : {0, 31, 32, 63}) EXPECT_EQ(CellColour(k), kEmptyColour) << k;
  page(3);
  EXPECT_EQ(Panel().m_nZonePage, 3);
  EXPECT_EQ(CellColour(0), kEmptyColour);  // both channels unassigned
  EXPECT_EQ(CellColour(1), OnAirColour(6));  // its second channel gives the colour
  ClickCell(1);
  EXPECT_EQ(g_SystemConfig.m_BrakInfo[1].nBrakSel, 1);
  EXPECT_EQ(CellColour(1), PressColour(6));
  // The whole screen draws the page it shows.
  DrawAll();
  EXPECT_EQ(CellColour(1), PressColour(6));
}

// A name wider than its cell ends in "..." inside the cell: the cell's edges look as those of a
// cell of the same output with a short name.
TEST_F(GroupPanel, ALongZoneNameIsCutInsideItsCell) {
  ResetModel();
  Zones(10);
  std::wcsncpy(g_SystemConfig.m_Zones[0].szName, L"\uC0AC\uBB34 Office 2F-A", 31);
  std::wcsncpy(g_SystemConfig.m_Zones[1].szName, L"Conference Meeting Room", 31);
  std::wcsncpy(g_SystemConfig.m_Zones[8].szName, L"Hall", 31);
  std::wcsncpy(g_SystemConfig.m_Zones[9].szName, L"WC", 31);
  Panel().RebuildZoneLayout();
  ZoneState(0, 0);
  DrawAll();
  kui::PumpUntilIdle();
  auto surface = kui::GetWindowSurface(frame_->m_hWnd);
  auto at = [&](int k, int dx, int dy) {
    const CRect& r = Panel().m_rcCell[k];
    return surface->GetColor(368 + (dx < 0 ? r.right + dx : r.left + dx), 87 + 135 + r.top + dy);
  };
  for (int k : {0, 1})
    for (int dy = 30; dy < 54; ++dy)
      for (int dx : {1, 2, -2, -3}) EXPECT_EQ(at(k, dx, dy), at(k + 8, dx, dy)) << "cell " << k << " " << dx << "," << dy;
}

// A group's name sits in the middle of its key, on one line or wrapped on two: as far from the
// key's top as from its bottom (within a few pixels of the letters' own shape).
TEST_F(GroupPanel, AGroupNameSitsInTheMiddleOfItsKey) {
  const CRect key = Panel().m_pGroupBtn[0]->m_rcButton;
  // The rows of the key that the name changes: its first and last.
  auto inkRows = [&](const wchar_t* name) {
    auto named = [&](const wchar_t* text) {
      return [&, text](CDC* dc) {
        std::wcsncpy(g_SystemConfig.m_Groups[0].szName, text, 32);
        Panel().DrawGroupButton(dc, 0, 0, 0);
      };
    };
    return ktest::RowsThatDiffer(Panel(), key, named(L""), named(name));
  };
  const auto [oneTop, oneBottom] = inkRows(L"Hall");
  const auto [twoTop, twoBottom] = inkRows(L"North wing offices");
  ASSERT_GE(oneTop, 0) << "the name is drawn";
  ASSERT_GT(twoBottom - twoTop, 3 * (oneBottom - oneTop) / 2) << "the longer name takes two lines";
  for (auto [top, bottom] : {std::pair{oneTop, oneBottom}, std::pair{twoTop, twoBottom}}) {
    SCOPED_TRACE(testing::Message() << "rows " << top << ".." << bottom << " of " << key.Height());
    EXPECT_NEAR(top, key.Height() - 1 - bottom, 4);
  }
}

// ---- zone states from the controller ----

class ZoneStates : public OperationTest {
 protected:
  // Zones 0..2 on Lumo unit 1 (positions 0, 1, 2; outputs 0, 1, 1), zone 3 on unit 2.
  void SetUp() override {
    OperationTest::SetUp();
    Zone(0, 1, 0, 0, 0);
    Zone(1, 1, 1, 1, 1);
    Zone(2, 1, 2, 1, 2);
    Zone(3, 2, 0, 3, 3);
    Screen();
    for (int o = 0; o < MAX_OUTPUT; ++o)
      for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = LEVEL_CODE_OFF;
    net_.m_nMixLevel[0][6 + 2] = 0;  // source 2 plays on output 0
  }
  // A 'V' report of the controller with the zone part, through the link's dispatcher.
  void Report(BYTE unit, DWORD word) {
    const klinktest::Bytes f = klinktest::Frame(
        'V', 0, {unit, 0, 1, static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16),
                 static_cast<BYTE>(word >> 24)});
    net_.OnControllerFrame(f.data(), static_cast<int>(f.size()));
    kui::PumpUntilIdle();
  }
};

TEST_F(ZoneStates, ReportsAreTakenOnlyOnceTheSavedStateWasReplayedAndShownInTheirCells) {
  g_GrolbalControl.m_bLevelsReceived = 0;
  Report(1, Code(0, 1));
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bEventShown[9], 0);
  EXPECT_EQ(CellColour(0), kBackground);

  g_GrolbalControl.m_bLevelsReceived = 1;
  Report(1, Code(0, 1) | Code(1, 2) | Code(2, 0));
  EXPECT_EQ(CellColour(0), PressColour(0));  // on the air, selected
  EXPECT_EQ(g_SystemConfig.m_Zones[0].wSources, 0x4);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].wState, 0x4);
  EXPECT_EQ(CellColour(1), kEmColour[1]);  // taken by a priority event
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[1].bKind[0], 1);
  EXPECT_EQ(CellColour(2), OnAirColour(1));  // off: its output's picture
  EXPECT_EQ(CellColour(3), kBackground);  // another unit's zone
  EXPECT_EQ(net_.m_dwLumoZoneState[1].load(), Code(0, 1) | Code(1, 2));
}

TEST_F(ZoneStates, CodeThreeIsCodeOneAndMutedSourcesLeaveTheZoneSelectedWithoutSources) {
  Report(1, Code(0, 3) | Code(1, 1));
  EXPECT_EQ(g_SystemConfig.m_Zones[0].wSources, 0x4);
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bEventOn[9], 1);
  // Output 1 mutes every source.
  EXPECT_EQ(g_SystemConfig.m_Zones[1].wSources, 0);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bSelected, 1);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bEventShown[9], 1);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bEventOn[9], 0);
  EXPECT_EQ(CellColour(1), PressColour(1));
}

TEST_F(ZoneStates, TheLastOnAirZoneGoingOffClearsItsOutputButABrakServedOutputIsLeftAlone) {
  Report(1, Code(0, 1));
  screen_->m_wndEvent.m_nLampState[0] = 10;
  Report(1, 0);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].wState, 0);
  EXPECT_EQ(screen_->m_wndEvent.m_nLampState[0], 0);
  EXPECT_EQ(CellColour(0), OnAirColour(0));
  EXPECT_EQ(net_.m_nMixLevel[0][6 + 2].load(), LEVEL_CODE_OFF);  // its mixing row muted

  net_.m_nMixLevel[0][6 + 2] = 0;
  Report(1, Code(0, 1));
  g_SystemConfig.m_OutputChannels[0].bBrakServed = 1;
  screen_->m_wndEvent.m_nLampState[0] = 10;
  Report(1, 0);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[0].wState, 0x4);
  EXPECT_EQ(screen_->m_wndEvent.m_nLampState[0], 10);
}

TEST_F(ZoneStates, AReportForAUnitWithoutZonesOnlyStoresTheWord) {
  Report(7, 0x5555);
  EXPECT_EQ(net_.m_dwLumoZoneState[7].load(), 0x5555u);
  for (int z = 0; z < 4; ++z) EXPECT_EQ(g_SystemConfig.m_Zones[z].bEventShown[9], 0) << z;
  // A unit beyond the table, sent straight to the panel, is refused.
  ZoneState(12, 0xFFFFFFFF);
  for (int z = 0; z < 4; ++z) EXPECT_EQ(g_SystemConfig.m_Zones[z].bSelected, 0) << z;
}

TEST_F(ZoneStates, ZonesWhoseUnitPositionOrSlotFromTheFileIsOutOfRangeAreLeftOut) {
  Zone(4, 1, 16, 1, 4);     // output position beyond a unit
  Zone(5, 1, 3, 9, 5);      // output channel beyond the eight
  Zone(6, 1, 4, 2, 400);    // slot beyond the pages
  Panel().RebuildZoneLayout();
  Report(1, 0xFFFFFFFF);
  EXPECT_EQ(g_SystemConfig.m_Zones[4].bSelected, 0);
  EXPECT_EQ(g_SystemConfig.m_Zones[5].bSelected, 1);  // its state is its own; no output to touch
  EXPECT_EQ(Panel().m_nZoneSlot[6], -1);
  EXPECT_EQ(CellColour(5), kBackground);  // no output picture for it
}

}  // namespace
