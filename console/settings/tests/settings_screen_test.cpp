// The settings screen: the tab switch with and without unsaved changes (the question, declining,
// no question without MESSAGE_SET), the save button's common steps (busy refusal, table flags and
// one key request, one notice to the remote clients per save, a failed write), and the tables
// the link sends when the controller's keys arrive.
#include <algorithm>

#include "console/link/tests/link_fixture.h"
#include "console/settings/tests/settings_fixture.h"

namespace settest {
namespace {

constexpr int kKeyRequest = 0x71, kSysMap = 0x34, kSysConfig = 0x3B, kConfigChanged = 0x13;
constexpr int kGroupCfg = 5;

int ShownPage(CSettingWnd& screen) {
  int shown = -1;
  for (int i = 0; i < CSettingWnd::kPages; ++i)
    if (screen.Page(i)->IsWindowVisible()) shown = shown < 0 ? i : 99;
  return shown;
}

TEST_F(SettingsTest, TabsSwitchPagesAndAskNothingWhileUnchanged) {
  CSettingWnd& screen = Open();
  EXPECT_EQ(ShownPage(screen), 0);
  for (int tab : {3, 6, 0, 1}) {
    ClickTab(tab);
    EXPECT_EQ(ShownPage(screen), tab);
    EXPECT_EQ(screen.m_nCurPage, tab);
  }
  EXPECT_EQ(screen.m_nPrevPage, 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(Notices().empty());
}

TEST_F(SettingsTest, LeavingChangedInputsAsksAndDecliningKeepsTheFileUntilThePageComesBack) {
  Open();
  const std::string before = FileBytes("Device_Cfg");
  TypeInto(Inputs().m_pName[0], L"Deck A");
  ui_->QueueAnswer(IDCANCEL);
  ClickTab(2);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"});
  EXPECT_EQ(FileBytes("Device_Cfg"), before);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(Notices().empty()) << "no save, no notice";

  ClickTab(0);  // the page left was the group page: nothing to ask; the device page is reloaded
  EXPECT_TRUE(Boxes().empty());
  CString name;
  Inputs().m_pName[0]->GetWindowText(name);
  EXPECT_EQ(name, L"CD one");
}

TEST_F(SettingsTest, AYesToTheQuestionSavesMarksTheTablesAsksForKeysAndTellsTheClientsOnce) {
  Open();
  TypeInto(Inputs().m_pName[0], L"Deck A");
  ui_->QueueAnswer(IDOK);
  ClickTab(4);
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T145", L"T89"}));
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Name"), L"Deck A");
  EXPECT_STREQ(g_SystemConfig.m_Sources[0].szName, L"Deck A");
  EXPECT_EQ(Flags(), (std::vector<int>{0, 9}));
  EXPECT_EQ(Sent(), std::vector<int>{kKeyRequest});
  EXPECT_EQ(Notices(), std::vector<int>{kConfigChanged});
  EXPECT_TRUE(WasLogged(L"It stored of equipment an input and output set.!! (3)"));
  EXPECT_EQ(ShownPage(*screen_), 4);
}

TEST_F(SettingsTest, WithoutTheQuestionSwitchEditsAreLostSilently) {
  Open();
  g_SystemConfig.m_bMessageSet = 0;
  const std::string before = FileBytes("Device_Cfg");
  TypeInto(Inputs().m_pName[0], L"Deck A");
  ClickTab(1);
  ClickTab(0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(FileBytes("Device_Cfg"), before);
  CString name;
  Inputs().m_pName[0]->GetWindowText(name);
  EXPECT_EQ(name, L"CD one");
  // The main view's step on leaving the screen asks nothing either.
  EXPECT_EQ(screen_->SaveChangedPage(0), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsTest, ReleasingOnTheCurrentTabReloadsItAndAsksAgainAboutThePageLeft) {
  Open();
  ShowOutputs();
  ClickOutputs(470, 80 + 42 * 1);  // select channel 2 (on: it feeds zones)
  ClickOutputs(620 + 36 * 7, 115 + 27 * 5);
  ui_->QueueAnswer(IDCANCEL);
  ClickTab(5);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"}) << "the outputs are shown: their layout differs";
  ui_->QueueAnswer(IDCANCEL);
  ClickTab(5);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"});
}

TEST_F(SettingsTest, SaveWhileAChannelIsBusyWritesNothingButStillTellsTheClients) {
  Open();
  TypeInto(Inputs().m_pName[1], L"Radio");
  g_SystemConfig.m_OutputChannels[5].wState = 0x0004;
  const std::string before = FileBytes("Device_Cfg");
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T9"});
  EXPECT_EQ(FileBytes("Device_Cfg"), before);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Notices(), std::vector<int>{kConfigChanged});

  g_SystemConfig.m_OutputChannels[5].wState = 0;
  ClickSave();  // the edit stayed in the working copy
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T89"});
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 2", L"Name"), L"Radio");
  EXPECT_EQ(Sent(), std::vector<int>{kKeyRequest});
  EXPECT_EQ(Notices(), std::vector<int>{kConfigChanged});
}

TEST_F(SettingsTest, SaveOnAPageThatSetsNoTableSendsNothingButTellsTheClients) {
  g_INIManager.SetFilePath(kGroupCfg, IniPath(CINIManager::GetFileName(kGroupCfg)));
  Open();
  ClickTab(2);  // the group page: its saves set no table flag
  ClickSave();
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(Flags().empty());
  EXPECT_EQ(Notices(), std::vector<int>{kConfigChanged});
  g_INIManager.SetFilePath(kGroupCfg, CString());
}

TEST_F(SettingsTest, AFailedWriteSetsNoFlagAsksNothingTellsNoClientAndTellsTheOperator) {
  Open();
  TypeInto(Inputs().m_pName[0], L"Deck A");
  // Device_Cfg cannot be replaced: a folder stands where the new file would go.
  g_INIManager.SetFilePath(1, IniPath(L"Missing\\Device_Cfg"));
  ClickSave();
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(L"could not be written"), -1) << boxes[0].GetString();
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(WasLogged(L"Device_Cfg save failed!"));
  EXPECT_TRUE(Notices().empty()) << "nothing changed that the clients would reload";
}

TEST_F(SettingsTest, TheKeyAnswerAfterASaveBringsTheZoneMapAndSystemConfigurationOnce) {
  Open();
  ShowOutputs();
  ClickOutputs(470, 80);                     // channel 1
  ClickOutputs(620 + 36 * 3, 115 + 27 * 9);  // unit 10, output 4
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T118"});
  EXPECT_EQ(Sent(), std::vector<int>{kKeyRequest});

  const klinktest::Bytes answer = klinktest::Answer('W', Bytes(67 * 2, 0));  // keys the tables no longer have
  net_->OnDatagram(answer.data(), static_cast<int>(answer.size()));
  ui_->Pump();
  std::vector<int> sent = Sent();
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<int>{kSysMap, kSysConfig}));
  EXPECT_TRUE(Flags().empty());
  net_->OnDatagram(answer.data(), static_cast<int>(answer.size()));
  EXPECT_TRUE(Sent().empty()) << "the flags were cleared by the first answer";
}

TEST_F(SettingsTest, TheScreenDrawsOnlyAfterStartUp) {
  CSettingWnd& screen = Open();
  screen.m_bDraw = 0;
  CClientDC dc(&host_);
  dc.FillSolidRect(0, 87, 1280, 681, RGB(1, 2, 3));
  screen.DrawScreen(&dc);
  EXPECT_EQ(dc.GetPixel(640, 400), RGB(1, 2, 3));
}

}  // namespace
}  // namespace settest
