// The remote-microphone macro page: the RM and BGM switches, a macro's zones (all, a group, a
// place without a zone), the save writing the switches and the macro files, the tables reaching
// the controller, and the wait for its confirmation: ended by the confirmation, or after eight
// seconds with the operator told that the controller did not confirm.
#include "console/settings/tests/zone_pages_fixture.h"

namespace settest {
namespace {

constexpr int kPage = 3;
CPoint Zone(int i) { return ksetzone::TileRect(457, 82, i).CenterPoint(); }
CPoint Macro(int k) { return {71 + 57 * (k % 4), 204 + 55 * (k / 4)}; }
CPoint RmSwitch(int n) { return {96 + 49 * n, 86}; }
CPoint BgmSwitch(int n) { return {96 + 49 * n, 113}; }
const CPoint kAllZones(1020, 63), kGroupNorth(355, 111);
const CString kNotConfirmed = L"The controller did not confirm\nthe remote-microphone macros.";

class RMMacroPage : public ZonePagesTest {
 protected:
  CSettings_RMMacro_Wnd& Page() { return OpenPage<CSettings_RMMacro_Wnd>(kPage); }
  CSettings_RMMacro_Wnd& Rm() { return *static_cast<CSettings_RMMacro_Wnd*>(screen_->Page(kPage)); }
  void At(CPoint p) { Click(Rm(), p.x, p.y); }
  bool Waiting() { return Rm().m_pDownload && Rm().m_pDownload->IsWindowVisible(); }
};

TEST_F(RMMacroPage, BgmFollowsItsMicrophone) {
  CSettings_RMMacro_Wnd& page = Page();
  EXPECT_TRUE(page.m_RMCombo.IsWindowVisible());
  At(RmSwitch(1));
  At(BgmSwitch(1));
  EXPECT_EQ(page.m_bBGMFlag[1], 1);
  At(RmSwitch(1));
  EXPECT_EQ(page.m_bRMFlag[1], 0);
  EXPECT_EQ(page.m_bBGMFlag[1], 0) << "switched off with its microphone";
  At(BgmSwitch(2));
  EXPECT_EQ(page.m_bBGMFlag[2], 0) << "RM 3 is off";
  EXPECT_FALSE(page.IsChanged()) << "back as stored";
  At(RmSwitch(3));
  EXPECT_TRUE(page.IsChanged());
  ClickTab(0);
  EXPECT_FALSE(page.m_RMCombo.IsWindowVisible()) << "the selector goes with the page";
}

TEST_F(RMMacroPage, TheSaveWaitsForTheControllersConfirmation) {
  CSettings_RMMacro_Wnd& page = Page();
  At(Macro(4));  // macro 5
  At(kAllZones);
  At(Zone(5));   // no zone there: flipped, and dropped by the save
  EXPECT_EQ(page.m_RMMacros[0][4].nZoneCnt, 4);
  At(BgmSwitch(0));
  ClickSave();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Waiting());
  for (auto [key, value] : {std::pair{L"RM 1", L"1"}, {L"RM 2", L"0"}, {L"RM 4", L"0"}, {L"BGM 1", L"1"},
                            {L"BGM 2", L"0"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(key));
    EXPECT_EQ(Ini("Device_Cfg", L"SYSTEM", key), value);
  }
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Name"), L"CD one") << "the rest of the file stays";
  EXPECT_EQ(Ini("RM1_Cfg", L"RM", L"Total"), L"1");
  EXPECT_EQ(Ini("RM1_Cfg", L"RM", L"Number"), L"5");
  EXPECT_EQ(Ini("RM1_Cfg", L"RM 5", L"Zone_cnt"), L"3");
  EXPECT_EQ(Ini("RM1_Cfg", L"RM 5", L"ZONE"), L"1,2,3");
  EXPECT_EQ(g_SystemConfig.m_RMMacros[0][4].bZone[5], 0);
  EXPECT_EQ(Flags(), (std::vector<int>{3, 9}));

  // Only RM 1 is present: its table (48 macros of ten masks, then 0 for BGM on) is the last one
  // sent, and its acknowledgement confirms the save.
  Bytes table{0};
  for (int m = 0; m < 48; ++m) {
    const Bytes masks = m == 4 ? Masks({{0, 0x0003}, {2, 0x0010}}) : Masks({});
    table.insert(table.end(), masks.begin(), masks.end());
  }
  table.push_back(0);
  const auto tables = Exchange();
  ASSERT_EQ(tables.count(0x14), 1u);
  EXPECT_EQ(tables.find(0x14)->second, Keyed(table, 1));
  EXPECT_EQ(tables.count(0x3B), 1u);
  EXPECT_TRUE(Boxes().empty());
  ui_->Advance(1000);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T100"});
  EXPECT_FALSE(Waiting());
  EXPECT_TRUE(WasLogged(L"Success save RM Macro Information!!"));
  ui_->Advance(10000);
  EXPECT_TRUE(Boxes().empty()) << "the wait ended";
}

TEST_F(RMMacroPage, WithoutConfirmationTheWaitEndsAtTheEighthSecondAndSaysSo) {
  Page();
  controller_.SetSilent(true);
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    At(Macro(save));
    At(kGroupNorth);
    ClickSave();
    Exchange();
    ui_->Advance(7000);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Waiting());
    ui_->Advance(1000);
    EXPECT_EQ(Boxes(), std::vector<CString>{kNotConfirmed});
    EXPECT_FALSE(Waiting());
  }
  EXPECT_TRUE(WasLogged(L"RM Macro Information saved, not confirmed by the controller!!"));
  EXPECT_FALSE(WasLogged(L"Success save RM Macro Information!!"));
  EXPECT_EQ(Ini("RM1_Cfg", L"RM", L"Number"), L"1,2");
}

TEST_F(RMMacroPage, ABusyChannelRefusesTheSaveWithoutWaiting) {
  Page();
  At(kAllZones);
  g_SystemConfig.m_OutputChannels[0].wState = 2;
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T9"});
  EXPECT_FALSE(Waiting());
  EXPECT_EQ(Ini("RM1_Cfg", L"RM", L"Total"), L"<none>");
  EXPECT_TRUE(Flags().empty());
  ui_->Advance(9000);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace settest
