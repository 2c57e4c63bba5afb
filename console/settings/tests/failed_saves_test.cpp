// Every save of the settings screen against a file it cannot write (a folder stands at the
// file's path): the operator sees the failure naming the file, the log says so, the model and
// every other file stay as they were, no table goes to the controller and no remote client is
// told of a change.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/settings/Settings_EPTimer_Wnd.h"
#include "console/settings/Settings_Fire_Wnd.h"
#include "console/settings/Settings_Group_Wnd.h"
#include "console/settings/Settings_RMMacro_Wnd.h"
#include "console/settings/Settings_Source_Wnd.h"
#include "console/settings/Settings_Zone_Wnd.h"
#include "console/settings/tests/settings_fixture.h"

namespace settest {
namespace {

// File ids as CINIManager numbers them. The four microphone files follow each other from kRM1Cfg,
// so microphone n is kRM1Cfg + n - 1: microphone 2 is id 9.
constexpr int kDeviceCfg = 1, kZoneCfg = 4, kGroupCfg = 5, kRM1Cfg = 8, kFireCfg = 17, kEPTimerCfg = 21,
              kMonitoringCfg = 25;
// Each file a case blocks must be listed here: SetUp gives these ids their paths, and Files()
// compares only these.
constexpr int kFiles[] = {kDeviceCfg, kZoneCfg, kGroupCfg, kRM1Cfg, kRM1Cfg + 1, kRM1Cfg + 2, kRM1Cfg + 3,
                          kFireCfg, kEPTimerCfg, kMonitoringCfg};

// The bytes of a plain record or table of the model.
template <class T>
std::string Raw(const T& v) {
  // Padding and pointer values are copied as they lie in memory, so compare only two snapshots of
  // the same object. Text or lists held through a pointer must be added by content.
  return std::string(reinterpret_cast<const char*>(&v), sizeof(T));
}

class FailedSaves : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The paths must be set before the Load calls below, which are meant to read the files written
    // here.
    for (int id : kFiles) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    WriteIni("Group_Cfg", "[Group]\nTotal=1\n[Group 1]\nuse=1\nname=Halls\ncount=1\nZone=0\n");
    for (int n = 1; n <= MAX_RM; ++n) WriteIni("RM" + std::to_string(n) + "_Cfg", "[RM]\nTotal=0\nNumber=\n");
    WriteIni("FIRE_Cfg", "[FIRE]\nCount=0\n");
    WriteIni("EPTIMER_Cfg", "[EP MIC]\nGroup_cnt=0\nZone_cnt=0\n");
    auto& sc = g_SystemConfig;
    sc.LoadGroups();
    sc.LoadRM1Macros();
    sc.LoadRM2Macros();
    sc.LoadRM3Macros();
    sc.LoadRM4Macros();
  }
  void TearDown() override {
    // g_INIManager is global and outlives the fixture, so the paths set in SetUp are taken back
    // for every id.
    for (int id : kFiles) g_INIManager.SetFilePath(id, CString());
    SettingsTest::TearDown();
  }
  // The cast is unchecked: Page must be the class shown at that tab, such as CSettings_Fire_Wnd at
  // 4.
  template <class Page>
  Page& PageAt(int tab) {
    return *static_cast<Page*>(screen_->Page(tab));
  }
  // Keyed by file id, so a mismatch shows which file changed.
  std::map<int, std::string> Files() {
    std::map<int, std::string> bytes;
    for (int id : kFiles) bytes[id] = FileBytes(kbase::WideToUtf8(CINIManager::GetFileName(id)));
    return bytes;
  }
};

struct Case {
  const char* what;
  int tab;
  int blocked;                             // the file id that cannot be written
  std::function<void()> edit;              // makes the page differ from the model
  std::function<std::string()> model;      // the part of the model the save would change
};

TEST_F(FailedSaves, AFileThatCannotBeWrittenLeavesModelFilesControllerAndClientsAsTheyWere) {
  auto& sc = g_SystemConfig;
  auto zones = [&] {
    std::string s = Raw(sc.m_nZoneCount) + Raw(sc.m_Zones) + Raw(sc.m_ZoneAddr);
    // The table holds pointers; the characters behind them are added, because a name overwritten
    // in place leaves its pointer the same.
    for (const wchar_t* name : sc.m_ZoneNames)
      if (name) s += std::string(reinterpret_cast<const char*>(name), ZONE_NAME_CHARS * sizeof(wchar_t));
    return s;
  };
  auto groups = [&] {
    std::string s = Raw(sc.m_GroupMasks);
    for (const _group_info& g : sc.m_Groups) {
      // The separators keep different lists apart: zones 1 and 2 give "1,2,", zone 12 gives "12,".
      s += Raw(g.bUse) + kbase::WideToUtf8(g.szName) + ":";
      for (int z : g.arZones) s += std::to_string(z) + ",";
    }
    return s;
  };
  auto macros = [&] { return Raw(sc.m_RMMacros) + Raw(sc.m_bRMUse) + Raw(sc.m_bBGMUse) + Raw(sc.m_nRMTotal) + Raw(sc.m_RMRouting); };
  auto inputs = [&] { return Raw(sc.m_Sources) + Raw(sc.m_Monitoring); };
  auto editMacro = [this] {
    auto& page = PageAt<CSettings_RMMacro_Wnd>(3);
    page.m_RMMacros[1][0].bZone[0] = 1;
    page.m_RMMacros[1][0].nZoneCnt = 1;
    // Flipping the flag makes a difference whatever was loaded, so the save has both a flag and a
    // macro to write.
    page.m_bRMFlag[1] = page.m_bRMFlag[1] ? 0 : 1;
  };
  // Two edits appear twice with different blocked files: once the first write fails, once a later
  // one does, after earlier files were already written. The second kind shows that those earlier
  // files get their old bytes back.
  const Case cases[] = {
      {"zone names", 1, kZoneCfg,
       [this] { std::wcscpy(PageAt<CSettings_Zone_Wnd>(1).m_Zones[0].szName, L"Renamed"); }, zones},
      {"groups", 2, kGroupCfg, [this] { PageAt<CSettings_Group_Wnd>(2).m_bMember[0][2] = 1; }, groups},
      {"macro flags", 3, kDeviceCfg, editMacro, macros},
      {"macros of microphone 2 (after Device_Cfg and RM1_Cfg were written)", 3, kRM1Cfg + 1, editMacro, macros},
      {"fire inputs", 4, kFireCfg,
       [this] { PageAt<CSettings_Fire_Wnd>(4).m_FireInputs[0].bConfigured = 1; },
       [&] { return Raw(sc.m_FireInputs) + Raw(sc.m_FireGroupMatrix); }},
      {"EP, timer and civil", 5, kEPTimerCfg,
       [this] { PageAt<CSettings_EPTimer_Wnd>(5).m_Sel[0].bZone[0] = 1; },
       [&] { return Raw(sc.m_EPMicGroup) + Raw(sc.m_TimerGroup) + Raw(sc.m_CivilGroup); }},
      {"source macro keys", 6, kDeviceCfg, [this] { PageAt<CSettings_Source_Wnd>(6).m_wKeySet[0] ^= 1; },
       [] { return std::string(); }},
      {"inputs", 0, kDeviceCfg, [this] { TypeInto(Inputs().m_pName[0], L"Deck A"); }, inputs},
      {"monitoring (after Device_Cfg was written)", 0, kMonitoringCfg,
       [this] { TypeInto(Inputs().m_pName[0], L"Deck A"); }, inputs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new screen, so an edit left unsaved by the previous case can't leak into
    // this one.
    Open();
    if (c.tab != 0) ClickTab(c.tab);
    // Drops boxes shown while opening, leaving only those of the save.
    Boxes();
    c.edit();
    // Both snapshots are taken after the edit, so a difference found later comes from the save.
    const std::string model = c.model();
    std::map<int, std::string> files = Files();
    const CString name = CINIManager::GetFileName(c.blocked);
    // A fatal failure inside the helper would only leave the helper; the wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(SaveWithFileBlocked(name));
    EXPECT_TRUE(WasLogged(name + L" save failed!"));
    // Compared inside EXPECT_TRUE so that a failure doesn't print the raw bytes.
    EXPECT_TRUE(c.model() == model) << "the model took the unsaved data";
    kprofile::FlushCache();
    EXPECT_EQ(Files(), files);
    screen_.reset();
  }
}

}  // namespace
}  // namespace settest
