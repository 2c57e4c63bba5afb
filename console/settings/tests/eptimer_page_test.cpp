// The EP/timer/civil page: the three selections edited by zone, group and all-zones buttons,
// written to EPTIMER_Cfg with only the installation's zones, the three tables reaching the
// controller once and acknowledged; groups not in use, places without a zone and clearing a group
// in one selection only.
#include "console/settings/tests/zone_pages_fixture.h"

namespace settest {
namespace {

constexpr int kPage = 5;
CPoint Zone(int i) { return ksetzone::TileRect(203, 129, i).CenterPoint(); }
CPoint Group(int k) { return {100, 165 + 53 * k}; }
const CPoint kRadio[3] = {{206, 50}, {323, 50}, {430, 50}};
const CPoint kAllOn(760, 110), kAllOff(870, 110);

class EPTimerPage : public ZonePagesTest {
 protected:
  CSettings_EPTimer_Wnd& Page() { return OpenPage<CSettings_EPTimer_Wnd>(kPage); }
  void At(CPoint p) { Click(*screen_->Page(kPage), p.x, p.y); }
};

TEST_F(EPTimerPage, TheSelectionsAreWrittenAndTheirThreeTablesReachTheControllerOnce) {
  Page();
  At(Group(0));  // North: Hall and Lobby
  At(Zone(1));   // Lobby off again
  At(kRadio[1]);
  At(Zone(2));   // Yard
  At(kRadio[2]);
  At(kAllOn);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T92"});
  EXPECT_TRUE(WasLogged(L"Success save EP and Timer Information!!"));
  struct Key {
    const wchar_t* section;
    const wchar_t *groupCount, *groups, *zoneCount, *zones;
  };
  for (const Key& k : {Key{L"EP MIC", L"1", L"0", L"1", L"1"}, Key{L"TIMER", L"0", L"", L"1", L"3"},
                       Key{L"CIVIL", L"0", L"", L"3", L"1,2,3"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(k.section));
    EXPECT_EQ(Ini("EPTIMER_Cfg", k.section, L"Group_cnt"), k.groupCount);
    EXPECT_EQ(Ini("EPTIMER_Cfg", k.section, L"GROUP"), k.groups);
    EXPECT_EQ(Ini("EPTIMER_Cfg", k.section, L"Zone_cnt"), k.zoneCount);
    EXPECT_EQ(Ini("EPTIMER_Cfg", k.section, L"ZONE"), k.zones);
  }
  EXPECT_EQ(g_SystemConfig.m_EPMicGroup.bGroup[0], 1);
  EXPECT_EQ(g_SystemConfig.m_TimerGroup.bZone[2], 1);
  EXPECT_EQ(Flags(), (std::vector<int>{5, 6, 7}));

  const Bytes epMic = Keyed(Masks({{0, 0x0001}})), timer = Keyed(Masks({{2, 0x0010}})),
              civil = Keyed(Masks({{0, 0x0003}, {2, 0x0010}}));
  auto tables = Exchange();
  EXPECT_EQ(tables.count(0x71), 1u);
  ASSERT_EQ(tables.count(0x30), 1u);
  ASSERT_EQ(tables.count(0x31), 1u);
  ASSERT_EQ(tables.count(0x37), 1u);
  EXPECT_EQ(tables.find(0x30)->second, epMic);
  EXPECT_EQ(tables.find(0x31)->second, timer);
  EXPECT_EQ(tables.find(0x37)->second, civil);
  EXPECT_EQ(tables.size(), 4u);
  EXPECT_EQ(ControllerKey(49), Crc(Masks({{0, 0x0001}})));
  EXPECT_EQ(ControllerKey(48), Crc(Masks({{2, 0x0010}})));
  EXPECT_TRUE(Flags().empty());

  // Saved again unchanged: the controller holds all three, nothing but the key request goes.
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T92"});
  tables = Exchange();
  EXPECT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables.count(0x71), 1u);
}

TEST_F(EPTimerPage, OnlyTheInstallationsZonesAndGroupsInUseAreEdited) {
  auto& sc = g_SystemConfig;
  sc.m_EPMicGroup.bZone[50] = 1;  // kept from a larger layout
  sc.m_TimerGroup.bZone[0] = sc.m_TimerGroup.bZone[1] = 1;
  CSettings_EPTimer_Wnd& page = Page();
  EXPECT_FALSE(page.IsChanged());
  At(Zone(3));      // no zone there
  At(Group(3));     // not in use
  At(kRadio[1]);
  At(Group(0));     // North on, then off: its zones go in TIMER only
  At(Group(0));
  At(kRadio[0]);
  At(Zone(0));
  ui_->Pump();
  EXPECT_EQ(page.m_Sel[0].bZone[3], 0);
  EXPECT_EQ(page.m_Sel[0].bGroup[3], 0);
  EXPECT_EQ(page.m_Sel[1].bZone[0], 0);
  EXPECT_EQ(page.m_Sel[1].bZone[1], 0);
  EXPECT_EQ(page.m_Sel[0].bZone[0], 1) << "EP MIC keeps its own";
  EXPECT_TRUE(page.IsChanged());
  sc.m_bMessageSet = 0;
  EXPECT_FALSE(page.IsChanged());
  sc.m_bMessageSet = 1;

  At(kAllOn);
  At(kAllOff);
  At(Zone(2));
  ClickSave();
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"EP MIC", L"Zone_cnt"), L"1");
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"EP MIC", L"ZONE"), L"3");
  EXPECT_EQ(sc.m_EPMicGroup.bZone[50], 1) << "kept in the model, never written";
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"TIMER", L"Zone_cnt"), L"0");
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"TIMER", L"ZONE"), L"");
}

}  // namespace
}  // namespace settest
