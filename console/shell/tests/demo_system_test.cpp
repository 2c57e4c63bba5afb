// The demo installation end to end: scripts/lay-out-demo lays the demo building out in a folder of
// this test, the console runs there in this process (headless) against the controller simulator
// with the demo's source devices, and starts the real audio server; the operation screen shows
// the building, a zone broadcast reaches the controller, and the demo's manager and user
// accounts log in from remote PCs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>

#include "common/accounts/Accounts.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/shell/tests/demo_fixture.h"
#include "platform/audio/audio.h"
#include "platform/testkit/ui_driver.h"

namespace {

namespace fs = std::filesystem;

using consoletest::DemoSystem;
using consoletest::PumpUntil;

TEST_F(DemoSystem, TheBuildingIsOperatedAtOnceAndItsManagerAndUserLogInFromRemotePcs) {
  // What the programs need beside the settings: the audio, generated at lay-out time.
  for (const char* file : {"startchime.wav", "endchime.wav", "MP3 Source/Morning_Bell.wav"})
    EXPECT_GT(fs::exists(app_ / file) ? fs::file_size(app_ / file) : 0, 1000u) << file;

  ASSERT_TRUE(app_obj_.InitInstance());
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([] { return g_SystemConfig.m_bLinkUp == 1 && !g_GrolbalControl.m_bStartupPending; }, 60000));

  // The operation screen: the zones on the grid, the three floors, the four sources.
  CManagerWnd& screen = view->m_ManagerWnd;
  ASSERT_EQ(g_SystemConfig.m_nZoneCount, 20);
  EXPECT_STREQ(g_SystemConfig.m_Zones[0].szName, L"로비 Lobby");
  for (int z = 0; z < 20; ++z) EXPECT_GE(screen.m_wndGroup.m_nZoneSlot[z], 0) << "zone " << z;
  EXPECT_EQ(g_SystemConfig.m_nGroupCount, 3);
  for (int g = 0; g < 3; ++g) {
    EXPECT_TRUE(g_SystemConfig.m_Groups[g].bUse) << "group " << g;
    EXPECT_GT(g_SystemConfig.m_Groups[g].arZones.GetSize(), 0) << "group " << g;
    EXPECT_NE(screen.m_wndGroup.m_pGroupBtn[g], nullptr);
  }
  const wchar_t* const sources[] = {L"CD", L"Tuner", L"Deck", L"PC Music"};
  for (int s = 0; s < 4; ++s) {
    ASSERT_NE(screen.m_wndSource.m_pSourceBtn[s], nullptr);
    EXPECT_EQ(screen.m_wndSource.m_pSourceBtn[s]->m_strCaption, CString(sources[s]));
  }
  EXPECT_EQ(g_SystemConfig.m_nPresetCount, 1);
  EXPECT_TRUE(g_SystemConfig.m_ScenarioTable[0].bUse);
  EXPECT_TRUE(g_SystemConfig.m_FireInputs[0][0].bConfigured);
  EXPECT_EQ(g_SystemConfig.m_nListNum[0], 1);  // a schedule entry on Sunday (and every day)
  for (int k = 0; k < MONITOR_KINDS; ++k) {  // one monitored unit of each kind, for the unit lamps
    EXPECT_TRUE(g_SystemConfig.m_Monitoring.bUse[k]) << "kind " << k;
    EXPECT_EQ(g_SystemConfig.m_Monitoring.nCount[k], 1) << "kind " << k;
  }

  // The CD player answered the start-up keys with its disc.
  EXPECT_TRUE(PumpUntil([&] { return screen.m_wndControl.m_pCDP->m_Player[0].nTrackCount == 12; }, 10000));

  // Every account of the README verifies as the console's log-in checks it.
  CArray<_listmember> users;
  ASSERT_EQ(LoadLoginUsers(g_INIManager.GetFilePath(3), kLoginDialogReader, L"Kestu", users), 3);
  EXPECT_TRUE(VerifyPassword(users[0].pwd, L"Kestu", L"Kestu"));
  EXPECT_TRUE(VerifyPassword(users[1].pwd, L"mgr1234", L"Kestu"));
  EXPECT_TRUE(VerifyPassword(users[2].pwd, L"user1234", L"Kestu"));

  // Logged in (the console starts locked), the start chime plays, and the Lobby goes on the air
  // with the CD.
  g_GrolbalControl.m_bLocked = 0;
  ktest::UiDriver ui;
  CManager_Group_Wnd& panel = screen.m_wndGroup;
  ui.Click(panel.m_hWnd, panel.m_pChimeBtn[0]->m_rcButton.CenterPoint());
  EXPECT_TRUE(PumpUntil([&] {
    kaudio::PlayerStatus status;
    return screen.m_pChimePlayer && screen.m_pChimePlayer->GetStatus(&status) && status.playing;
  }, 5000));
  ui.Click(panel.m_hWnd, panel.m_rcCell[panel.m_nZoneSlot[0]].CenterPoint());
  ui.Click(screen.m_wndSource.m_hWnd, screen.m_wndSource.m_pSourceBtn[0]->m_rcButton.CenterPoint());
  ui.Click(panel.m_hWnd, panel.m_pOnAirBtn[0]->m_rcButton.CenterPoint());
  std::string taken;
  ASSERT_TRUE(PumpUntil([&] {
    taken = sim_.Command("taken 05");
    return taken.size() > 6;
  }, 10000)) << taken;
  // The newest: mode 0 (on), then the output words: Lumo unit 0, output 0.
  EXPECT_EQ(taken.substr(taken.rfind(' ') + 1, 6), "000100") << taken;
  // The simulator's traffic log names the command.
  EXPECT_TRUE(PumpUntil([&] {
    return std::regex_search(SimLog(), std::regex(R"(\n\d\d:\d\d:\d\d\.\d{3} rx +33 bytes  5A 91 00 77 19 00 05 [0-9A-F ]+  zone\n)"));
  }, 5000)) << SimLog().substr(0, 2000);

  // The manager, and the user, log in from a remote PC each and get their user records.
  const std::pair<const char*, const char*> accounts[] = {{"Manager", "mgr1234"}, {"Lobby", "user1234"}};
  std::string address = ktest::LoopbackAddress();
  for (int k = 0; k < 2; ++k) {
    address = orvextest::NextLoopback(address);
    remote_[k].pump = [] { kui::PumpUntilIdle(); };
    ASSERT_TRUE(remote_[k].Start(ORVEX_PROGRAM, remoteDir_[k].path(), address));
    const auto status = remote_[k].LogIn(accounts[k].first, accounts[k].second, ktest::LoopbackAddress());
    ASSERT_TRUE(status.has_value()) << accounts[k].first;
    EXPECT_EQ((*status)[9], 1) << accounts[k].first;
    EXPECT_TRUE(remote_[k].Next(0x30, 0x11, 15000).has_value()) << accounts[k].first;
  }
}

}  // namespace
