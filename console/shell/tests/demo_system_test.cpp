// The demo installation end to end: scripts/lay-out-demo lays the demo building out in a folder of
// this test, the console runs there in this process (headless) against the controller simulator
// with the demo's source devices, and starts the real audio server; the operation screen shows
// the building, a zone broadcast reaches the controller, and the demo's manager and user
// accounts log in from remote PCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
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
#include "platform/base/codepage.h"
#include "platform/testkit/ui_driver.h"

namespace {

namespace fs = std::filesystem;

using consoletest::DemoSystem;
using consoletest::PumpUntil;

TEST_F(DemoSystem, TheBuildingIsOperatedAtOnceAndItsManagerAndUserLogInFromRemotePcs) {
  // What the programs need beside the settings: the audio, generated at lay-out time, in the form
  // the installations use (the chimes' default names, the file dialogs' MP3 filter).
  for (const char* file : {"startchime.mp3", "endchime.mp3", "MP3 Source/Lobby_Tune_1.mp3",
                           "MP3 Source/Lobby_Tune_2.mp3", "MP3 Source/Morning.mp3"}) {
    kaudio::Player* player = kaudio::CreatePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->OpenFile(kbase::Utf8ToWide((app_ / file).string()), kaudio::kFormatMp3)) << file;
    player->Close();
    player->Release();
  }

  // The start-up batch file has no script here: a line of the debug log, not of the terminal.
  testing::internal::CaptureStderr();
  const bool started = app_obj_.InitInstance();
  const std::string terminal = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  EXPECT_EQ(terminal.find("nothing run"), std::string::npos) << terminal;
  std::string debugLog;
  for (const auto& entry : fs::directory_iterator(app_))
    if (entry.path().filename().string().rfind("debug_", 0) == 0) debugLog += ktest::ReadFile(entry.path());
  EXPECT_NE(debugLog.find("ball_remove_64bit.bat: no script"), std::string::npos) << debugLog;
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntil([] { return g_SystemConfig.m_bLinkUp == 1 && !g_GrolbalControl.m_bStartupPending; }, 60000));

  // The operation screen: the zones on the grid, the three floors, the four sources.
  CManagerWnd& screen = view->m_ManagerWnd;
  ASSERT_EQ(g_SystemConfig.m_nZoneCount, 20);
  EXPECT_STREQ(g_SystemConfig.m_Zones[0].szName, L"로비 Lobby");
  for (int z = 0; z < 20; ++z) EXPECT_GE(screen.m_wndGroup.m_nZoneSlot[z], 0) << "zone " << z;
  {
    // Each name as its edit box takes it (at most 10 characters, and no wider than the zone page's
    // 97 pixels), and whole on the grid, which cuts a name 100 pixels wide, or wider than its cell.
    CClientDC page(view);
    CClientDC grid(&screen.m_wndGroup);
    CFont* old = grid.SelectObject(&screen.m_wndGroup.m_fontZone);
    for (int z = 0; z < 20; ++z) {
      const CString name(g_SystemConfig.m_Zones[z].szName);
      const int cell = screen.m_wndGroup.m_rcCell[screen.m_wndGroup.m_nZoneSlot[z] % CManager_Group_Wnd::kCells].Width();
      EXPECT_LE(name.GetLength(), 10) << name.ToUtf8();
      EXPECT_LE(page.GetTextExtent(name).cx, 97) << name.ToUtf8();
      EXPECT_LT(grid.GetTextExtent(name).cx, std::min(100, cell - 8)) << name.ToUtf8();
    }
    grid.SelectObject(old);
    // On the Presets screen's zone grid a name lies on one line inside its cell's frame: the text
    // box is the cell less 2 pixels a side, and a name that fills it touches the frame.
    CPreset_Zone_Wnd& presetZones = view->m_PresetWnd.m_ZoneWnd;
    CClientDC presetGrid(&presetZones);
    old = presetGrid.SelectObject(&presetZones.m_Font);
    for (int z = 0; z < 20; ++z) {
      const CString name(g_SystemConfig.m_Zones[z].szName);
      EXPECT_LE(presetGrid.GetTextExtent(name).cx, presetZones.m_rcZone[0].Width() - 4 - 4) << name.ToUtf8();
    }
    presetGrid.SelectObject(old);
  }
  {
    // The preset's name whole on its key of the operation screen, which cuts a name 85 pixels wide.
    CClientDC keys(&screen.m_wndPreset);
    CFont* old = keys.SelectObject(&screen.m_wndPreset.m_Font);
    for (int p = 0; p < MAX_PRESET; ++p)
      EXPECT_LT(keys.GetTextExtent(CString(g_SystemConfig.m_Presets[p].szName)).cx, 85) << "preset " << p;
    keys.SelectObject(old);
    // The schedule's file names whole in the weekly list's "File or Track" column (100 pixels less
    // the cell's 4-pixel margins, in the list's 16-pixel font).
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
    CFont listFont;
    listFont.CreateFontIndirect(&lf);
    keys.SelectObject(&listFont);
    auto week = std::make_unique<_week_schedule>();
    g_SystemConfig.GetWeekSchedule(*week);
    for (int d = 0; d < WEEK_DAYS; ++d)
      for (int i = 0; i < week->nListNum[d]; ++i)
        EXPECT_LE(keys.GetTextExtent(CString(week->List[i][d].szFile)).cx, 100 - 8) << "day " << d << " entry " << i;
    keys.SelectObject(old);
  }
  EXPECT_EQ(g_SystemConfig.m_nGroupCount, 3);
  for (int g = 0; g < 3; ++g) {
    EXPECT_LE(std::wcslen(g_SystemConfig.m_Groups[g].szName), 7u) << "group " << g;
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
  // Its play list passes the scheduler's check (the list's paths are written with '/').
  {
    ktest::UiDriver check;
    EXPECT_EQ(g_SystemConfig.CheckScheduleSources(), 1);
    ASSERT_EQ(check.Shown().size(), 1u);
    EXPECT_EQ(check.Shown().back().text, L"문제가 발견되지 않았습니다.");
  }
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
  // On air takes a zone command only once the controller acknowledged the one before (start-up
  // sends some); on a loaded machine that acknowledgement can still be on its way here.
  ASSERT_TRUE(PumpUntil([] { return g_GrolbalControl.m_bZoneCmdReady == 1; }, 20000));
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
