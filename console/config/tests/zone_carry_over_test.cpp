// The lists that name zones by number, carried to a new layout by the places of their zones:
// flags past the old zone count name no zone and do not become the new zones that take those
// numbers (neither in the model nor in the files, which are written when their loader left such
// numbers out); a group left without zones is no longer in use; every list in use that lost a
// zone is reported; the named schedule sets are carried with the live week.
#include "console/config/ZoneCarryOver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/SaveJournal.h"
#include "platform/fs/fs.h"
#include "console/config/tests/model_fixture.h"

namespace kmodeltest {
namespace {

class ZoneCarryOverTest : public ModelTest {
 protected:
  // Zone z of the model on output outputs[z] of unit 0.
  void Zones(const std::vector<int>& outputs) {
    model_->m_nZoneCount = static_cast<int>(outputs.size());
    for (std::size_t z = 0; z < outputs.size(); ++z) {
      model_->m_Zones[z].nLumo = 0;
      model_->m_Zones[z].nIndex = outputs[z];
    }
  }
  // The new layout: zone n on output outputs[n] of unit 0.
  kmodel::ZoneMap Layout(const std::vector<int>& outputs) {
    std::vector<int> lumo(outputs.size(), 0);
    return kmodel::MapZonesByPlace(*model_, lumo.data(), outputs.data(), static_cast<int>(outputs.size()));
  }
  static std::vector<int> Set(const BYTE* flags) {
    std::vector<int> set;
    for (int z = 0; z < MAX_ZONE; ++z)
      if (flags[z]) set.push_back(z);
    return set;
  }
};

TEST_F(ZoneCarryOverTest, FlagsPastTheOldZoneCountDoNotBecomeTheZonesAddedAtTheEnd) {
  Zones({0, 1, 2});
  model_->m_Presets[0].bZone[1] = 1;
  model_->m_Presets[0].bZone[4] = 1;  // no zone: left over from an older layout
  model_->m_ScenarioTable[0].byStepCnt = 1;
  model_->m_ScenarioTable[0].Steps[0].bZone[5] = 1;
  model_->m_nListNum[2] = 1;
  model_->m_WeekSchedule[0][2].bZone[3] = 1;
  const kmodel::ZoneCarryOver carried(*model_, Layout({0, 1, 2, 3, 4, 5}));
  auto next = std::make_unique<CSystemConfig>();
  carried.Apply(*next);
  EXPECT_EQ(Set(next->m_Presets[0].bZone), std::vector<int>{1});
  EXPECT_TRUE(Set(next->m_ScenarioTable[0].Steps[0].bZone).empty());
  EXPECT_TRUE(Set(next->m_WeekSchedule[0][2].bZone).empty());
  EXPECT_TRUE(carried.m_LostPresets.empty() && carried.m_LostScenarios.empty()) << "nothing of the layout went";
}

TEST_F(ZoneCarryOverTest, AGroupLeftWithoutZonesIsNoLongerInUseAndOnlyListsInUseOrNamedAreReported) {
  Zones({0, 1, 2});
  const wchar_t* names[] = {L"Hall", L"Spare", L"Rest"};
  for (int g = 0; g < 3; ++g) std::wcscpy(model_->m_Groups[g].szName, names[g]);
  model_->m_Groups[0].bUse = 1;
  model_->m_Groups[0].arZones.Add(0);
  model_->m_Groups[1].bUse = 0;  // a group not in use keeps what it names
  model_->m_Groups[1].arZones.Add(0);
  model_->m_Groups[2].bUse = 1;
  for (int z : {2, 0, 1}) model_->m_Groups[2].arZones.Add(z);
  model_->m_Presets[3].bZone[0] = 1;  // an empty slot
  std::wcscpy(model_->m_Presets[4].szName, L"Call");
  model_->m_Presets[4].bZone[0] = 1;
  model_->m_ScenarioTable[7].byStepCnt = 1;
  model_->m_ScenarioTable[7].Steps[1].bZone[0] = 1;  // a step not in use
  model_->m_ScenarioTable[SCENARIO_EXTRA].byStepCnt = 2;
  model_->m_ScenarioTable[SCENARIO_EXTRA].Steps[1].bZone[0] = 1;

  // Zone 1 (output 0) goes; the others move one number down.
  const kmodel::ZoneCarryOver carried(*model_, Layout({1, 2}));
  auto next = std::make_unique<CSystemConfig>();
  carried.Apply(*next);
  EXPECT_EQ(next->m_Groups[0].bUse, 0);
  EXPECT_EQ(next->m_Groups[0].arZones.GetSize(), 0);
  EXPECT_EQ(next->m_GroupMasks[0].wUse, 0);
  EXPECT_EQ(std::vector<int>(next->m_Groups[2].arZones.begin(), next->m_Groups[2].arZones.end()),
            (std::vector<int>{1, 0})) << "in the order they were listed";
  EXPECT_EQ(next->m_GroupMasks[2].wZoneMask[0], 0x3);
  EXPECT_EQ(carried.m_LostGroups, (std::vector<CString>{L"Hall", L"Rest"}));
  EXPECT_EQ(carried.m_LostPresets, std::vector<CString>{L"Call"});
  EXPECT_EQ(carried.m_LostScenarios, std::vector<CString>{L"sensor ex"});
  EXPECT_TRUE(carried.Changed());
}

struct DroppedCase {
  const char* kind;
  int file;
  std::string text;  // names zone 1 and zone 4, past the four zones
  std::function<const BYTE*(CSystemConfig&, BYTE*)> zones;  // the zones the loaded list names
};

TEST_F(ZoneCarryOverTest, AListFileNamingZonesPastTheCountIsWrittenSoThatAZoneAddedAtTheEndIsNotNamed) {
  auto group = [](CSystemConfig& m, BYTE* flags) -> const BYTE* {
    for (int z : m.m_Groups[0].arZones) flags[z] = 1;
    return flags;
  };
  const DroppedCase cases[] = {
      {"group", 5, "[Group]\nTotal=1\n[Group 1]\nuse=1\nname=Hall\ncount=2\nZone=1,4\n", group},
      {"scenario step", 13, "[SCENARIO 0]\nStep=1\nUse=1\n[SCEN 0 STEP 0]\nDuration=5\nZone_cnt=2\nZONE=1,4\n",
       [](CSystemConfig& m, BYTE*) -> const BYTE* { return m.m_ScenarioTable[0].Steps[0].bZone; }},
      {"EP MIC", 21, "[EP MIC]\nZone_cnt=2\nZONE=2,5\n",
       [](CSystemConfig& m, BYTE*) -> const BYTE* { return m.m_EPMicGroup.bZone; }},
      {"fire input", 17, "[FIRE]\nCount=1\n[FIRE 1]\nLumo=0\nOffset=0\nZone_cnt=2\nZONE=1,4\n",
       [](CSystemConfig& m, BYTE*) -> const BYTE* { return m.m_FireInputs[0][0].bZone; }},
      {"normal macro", 20, "[Normal 1]\nSource=1\nZone_cnt=2\nZONE=1,4\n",
       [](CSystemConfig& m, BYTE*) -> const BYTE* { return m.m_NormalMacros[0].bZone; }},
      {"schedule entry", 27, "[MON]\nList_num=1\n[MON 0]\nName=Lobby music\nType=1\nZone_cnt=2\n"
       "ZONE=1200000000000000000000000000000000000000\n",
       [](CSystemConfig& m, BYTE*) -> const BYTE* { return m.m_WeekSchedule[0][1].bZone; }},
  };
  auto load = [](CSystemConfig& m) {
    for (int u = 0; u < MAX_LUMO; ++u) m.m_bLumoUsed[u] = u == 0;
    m.LoadGroups();
    m.LoadScenarios();
    m.LoadEPMicGroup();
    m.LoadFireInputs();
    m.LoadNormalMacros();
    m.LoadScheduler();
  };
  for (const DroppedCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(dir_.path() / "INI");
    std::filesystem::create_directories(dir_.path() / "INI");
    WriteUtf16(12, "[Schedule]\nEnable=1\nVersion=1\n");
    WriteUtf16(c.file, c.text);
    kprofile::FlushCache();
    Restart();
    Zones({0, 1, 2, 3});
    load(*model_);
    BYTE flags[MAX_ZONE] = {};
    ASSERT_EQ(Set(c.zones(*model_, flags)), std::vector<int>{1}) << "zone 4 is no zone of the layout";

    // A fifth zone comes after the others: no zone moves, only the file naming zone 4 is written.
    kmodel::ZoneCarryOver carried(*model_, Layout({0, 1, 2, 3, 4}));
    kmodel::FileWrites writes;
    carried.AddWrites(writes);
    CString failed;
    ASSERT_TRUE(writes.Commit(failed)) << failed.GetString();
    carried.Apply(*model_);
    EXPECT_FALSE(carried.AnyLost());

    kprofile::FlushCache();
    Restart();
    Zones({0, 1, 2, 3, 4});
    load(*model_);
    BYTE again[MAX_ZONE] = {};
    EXPECT_EQ(Set(c.zones(*model_, again)), std::vector<int>{1}) << "the added zone is not named";
  }
}

TEST_F(ZoneCarryOverTest, EveryListInUseThatLostAZoneIsNamed) {
  Zones({0, 1, 2});
  model_->m_EPMicGroup.bZone[0] = 1;
  model_->m_CivilGroup.bZone[1] = 1;  // keeps its zone
  model_->m_FireInputs[1][3].bConfigured = 1;
  model_->m_FireInputs[1][3].bZone[0] = 1;
  model_->m_NormalMacros[2].bUsed = 1;
  model_->m_NormalMacros[2].bZone[0] = 1;
  model_->m_RMMacros[1][4].nZoneCnt = 2;
  model_->m_RMMacros[1][4].bZone[0] = model_->m_RMMacros[1][4].bZone[2] = 1;
  model_->m_nListNum[1] = 2;
  std::wcscpy(model_->m_WeekSchedule[0][1].szName, L"Lobby music");
  model_->m_WeekSchedule[0][1].bZone[0] = 1;
  std::wcscpy(model_->m_WeekSchedule[1][1].szName, L"Desk news");
  model_->m_WeekSchedule[1][1].bZone[1] = 1;

  const kmodel::ZoneCarryOver carried(*model_, Layout({1, 2}));
  EXPECT_EQ(carried.m_LostSelections, std::vector<int>{0});
  EXPECT_EQ(carried.m_LostFireInputs, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(carried.m_LostNormalMacros, std::vector<int>{2});
  EXPECT_EQ(carried.m_LostRMMacros, (std::vector<std::pair<int, int>>{{1, 4}}));
  ASSERT_EQ(carried.m_LostEntries.size(), 1u);
  EXPECT_EQ(carried.m_LostEntries[0].day, 1);
  EXPECT_EQ(carried.m_LostEntries[0].name, L"Lobby music");
  EXPECT_TRUE(carried.m_LostEntries[0].set.IsEmpty());
  EXPECT_TRUE(carried.AnyLost());
}

TEST_F(ZoneCarryOverTest, ANamedScheduleSetIsCarriedInTheSameSave) {
  std::wcsncpy(g_szAppPath, CString(kbase::Utf8ToWide(dir_.path().string())).GetString(), MAX_PATH - 1);
  Zones({0, 1, 2});
  const std::filesystem::path set = dir_.path() / "INI" / "SAVE" / "Morning";
  std::filesystem::create_directories(set);
  // Monday: the Lobby (zone 0) and the Desk (zone 1), saved before the Lobby went.
  ktest::WriteFile(set / "Scheduler_MON.QXF",
                   ktest::Utf16Le("[MON]\r\nList_num=2\r\n[MON 0]\r\nName=Lobby music\r\nType=1\r\nZone_cnt=1\r\n"
                                  "ZONE=0100000000000000000000000000000000000000\r\n"
                                  "[MON 1]\r\nName=Desk news\r\nType=1\r\nZone_cnt=1\r\n"
                                  "ZONE=0200000000000000000000000000000000000000\r\n"));
  const std::string sunday = "[SUN]\r\nList_num=1\r\n[SUN 0]\r\nName=Yard\r\nType=1\r\nZone_cnt=1\r\n"
                             "ZONE=0400000000000000000000000000000000000000\r\n";
  ktest::WriteFile(set / "Scheduler_SUN.QXF", ktest::Utf16Le(sunday));

  // The Lobby goes; then a zone comes in front of the others.
  for (const std::vector<int>& layout : {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}}) {
    kprofile::FlushCache();
    kmodel::ZoneCarryOver carried(*model_, Layout(layout));
    kmodel::FileWrites writes;
    carried.AddWrites(writes);
    CString failed;
    ASSERT_TRUE(writes.Commit(failed)) << failed.GetString();
    if (layout.size() == 2) {
      ASSERT_EQ(carried.m_LostEntries.size(), 1u);
      EXPECT_EQ(carried.m_LostEntries[0].set, L"Morning");
      EXPECT_EQ(carried.m_LostEntries[0].name, L"Lobby music");
    }
    Zones(layout);
  }
  kprofile::FlushCache();
  auto week = std::make_unique<_week_schedule>();
  CSystemConfig::ReadScheduleDay(CString(kbase::Utf8ToWide((set / "Scheduler_MON.QXF").string())), 1, MAX_ZONE,
                                 *week, nullptr);
  ASSERT_EQ(week->nListNum[1], 2);
  EXPECT_TRUE(Set(week->List[0][1].bZone).empty()) << "the Lobby's music plays at neither the Desk nor the new zone";
  EXPECT_EQ(Set(week->List[1][1].bZone), std::vector<int>{1}) << "the Desk, one number down and then up again";
  CSystemConfig::ReadScheduleDay(CString(kbase::Utf8ToWide((set / "Scheduler_SUN.QXF").string())), 0, MAX_ZONE,
                                 *week, nullptr);
  EXPECT_EQ(Set(week->List[0][0].bZone), std::vector<int>{2});
  g_szAppPath[0] = 0;
}

// The layout save carries exactly the sets the sets dialog lists: a set folder that is a link
// (to a folder elsewhere), one whose name the dialog refuses, and a day file that is a link are
// left alone; a carried set keeps its folder's time, which the dialog shows as its date.
TEST_F(ZoneCarryOverTest, OnlyTheListedSetsAreCarriedAndEachKeepsItsDate) {
  namespace fs = std::filesystem;
  std::wcsncpy(g_szAppPath, CString(kbase::Utf8ToWide(dir_.path().string())).GetString(), MAX_PATH - 1);
  Zones({0, 1, 2});
  const std::string monday = "[MON]\r\nList_num=1\r\n[MON 0]\r\nName=Desk news\r\nType=1\r\nZone_cnt=1\r\n"
                             "ZONE=0200000000000000000000000000000000000000\r\n";
  const fs::path sets = dir_.path() / "INI" / "SAVE", outside = dir_.path() / "outside";
  for (const fs::path& folder : {sets / "Morning", sets / "a..b", sets / "Odd", outside})
    ktest::WriteFile(folder / "Scheduler_MON.QXF", ktest::Utf16Le(monday));
  fs::create_directory_symlink(outside, sets / "Linked");
  fs::remove(sets / "Odd" / "Scheduler_MON.QXF");
  fs::create_symlink(outside / "Scheduler_MON.QXF", sets / "Odd" / "Scheduler_MON.QXF");
  const std::int64_t saved = 1700000000LL * 1000000000LL;  // the day the operator saved the set
  ASSERT_TRUE(kfs::SetModifiedTime(kbase::Utf8ToWide((sets / "Morning").string()), saved));
  const std::string untouched = ktest::ReadFile(outside / "Scheduler_MON.QXF");

  // A carry cut off by a kill once the set's day file is written: the next start puts back the
  // file and the date.
  const std::string before = ktest::ReadFile(sets / "Morning" / "Scheduler_MON.QXF");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kmodel::FileWrites::s_afterStepForTests = [](int at) {
      if (at == 1) _exit(0);
    };
    kmodel::ZoneCarryOver cut(*model_, Layout({1, 0, 2}));
    kmodel::FileWrites writes;
    cut.AddWrites(writes);
    CString failed;
    writes.Commit(failed);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  kmodel::FileWrites::s_afterStepForTests = nullptr;
  ASSERT_NE(ktest::ReadFile(sets / "Morning" / "Scheduler_MON.QXF"), before);
  EXPECT_EQ(kmodel::RecoverInterruptedSave().outcome, kmodel::RecoveryReport::Outcome::kUndone);
  EXPECT_EQ(ktest::ReadFile(sets / "Morning" / "Scheduler_MON.QXF"), before);
  EXPECT_EQ(kfs::Stamp(kbase::Utf8ToWide((sets / "Morning").string()))->mtimeNs, saved);

  // The Desk moves to the front.
  kprofile::FlushCache();
  kmodel::ZoneCarryOver carried(*model_, Layout({1, 0, 2}));
  kmodel::FileWrites writes;
  carried.AddWrites(writes);
  CString failed;
  ASSERT_TRUE(writes.Commit(failed)) << failed.GetString();
  kprofile::FlushCache();
  auto week = std::make_unique<_week_schedule>();
  CSystemConfig::ReadScheduleDay(CString(kbase::Utf8ToWide((sets / "Morning" / "Scheduler_MON.QXF").string())), 1,
                                 MAX_ZONE, *week, nullptr);
  EXPECT_EQ(Set(week->List[0][1].bZone), std::vector<int>{0}) << "the listed set is carried";
  EXPECT_EQ(kfs::Stamp(kbase::Utf8ToWide((sets / "Morning").string()))->mtimeNs, saved) << "and keeps its date";
  EXPECT_EQ(ktest::ReadFile(outside / "Scheduler_MON.QXF"), untouched) << "no link is followed";
  EXPECT_EQ(ktest::ReadFile(sets / "a..b" / "Scheduler_MON.QXF"), untouched) << "no refused name is carried";
  EXPECT_TRUE(fs::is_symlink(sets / "Odd" / "Scheduler_MON.QXF"));
  EXPECT_TRUE(fs::is_symlink(sets / "Linked"));
  g_szAppPath[0] = 0;
}

}  // namespace
}  // namespace kmodeltest
