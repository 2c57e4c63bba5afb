// Fire scenarios, the EP MIC / TIMER / CIVIL selections, the fire inputs and the normal macros.
#include <cstring>
#include <string>
#include <vector>

#include "console/config/tests/model_fixture.h"

namespace {

using kmodeltest::ModelTest;

// Each test here writes INI text through the fixture or fills the tables directly, runs the load
// or save methods of CSystemConfig, and compares the result with exact expectations. The zone
// count is set in the model before each load, because it decides which listed zones are kept. Save
// tests read the written keys back and then load the file after Restart, so both directions are
// covered. The constants are the file numbers that WriteUtf16, Value and NativePath take.
constexpr int kScenarioCfg = 13, kFireCfg = 17, kNormalMacro = 20, kEPTimerCfg = 21;

// Returns the indexes of the non-zero bytes in ascending order. Comparing the whole list makes a
// test fail on an extra flag as well as on a missing one.
std::vector<int> Flags(const BYTE* flags, int size) {
  std::vector<int> set;
  for (int i = 0; i < size; ++i) {
    if (flags[i]) set.push_back(i);
  }
  return set;
}

// Compares all MAX_SCENARIO_STEP steps, not just the first byStepCnt, so data left behind a
// shorter count is a difference. Zone flags are compared byte by byte and must be equal in value,
// not merely both non-zero.
bool SameScenario(const _scenario_info& a, const _scenario_info& b) {
  if (a.byStepCnt != b.byStepCnt || a.bUse != b.bUse || std::wcscmp(a.szName, b.szName) != 0) return false;
  for (int k = 0; k < MAX_SCENARIO_STEP; ++k) {
    const _scenario_step &x = a.Steps[k], &y = b.Steps[k];
    if (x.wDuration != y.wDuration || x.byTrack != y.byTrack || std::memcmp(x.bZone, y.bZone, MAX_ZONE) != 0) return false;
  }
  return true;
}

TEST_F(ModelTest, ScenarioCountFollowsTheLumoUnitsInUse) {
  struct Case {
    std::vector<int> units;
    int zones;
    const char* file;
    int expected;
  };
  // Each unit in use gives 16 scenarios: units 0 and 3 make 2 * 16 = 32, so units are counted and
  // the highest index does not matter. With no unit in use the zone count is taken instead. The
  // Number key of 99 never shows in a result.
  const Case cases[] = {
      {{0, 3}, 40, "[SCENARIO]\r\nNumber=99\r\n", 32},
      {{0, 3}, 40, nullptr, 32},
      {{}, 40, "[SCENARIO]\r\nNumber=99\r\n", 40},
      {{}, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    Restart();
    // Removed so that the cases without text load with no file at all, not with the one an earlier
    // case wrote.
    std::filesystem::remove(NativePath(kScenarioCfg));
    if (c.file) WriteUtf16(kScenarioCfg, c.file);
    for (int u : c.units) model_->m_bLumoUsed[u] = 1;
    model_->m_nZoneCount = c.zones;
    model_->LoadScenarios();
    EXPECT_EQ(model_->m_nScenarioNumber, c.expected) << c.units.size() << " units, " << c.zones << " zones";
  }
}

TEST_F(ModelTest, ScenariosReadWithTheirLimits) {
  WriteUtf16(kScenarioCfg,
             "[SCENARIO]\r\nNumber=16\r\nUse=5\r\nBypass=0\r\n"
             "[SCENARIO 0]\r\nStep=260\r\nUse=1\r\n"  // the steps are the two sections
             "[SCEN 0 STEP 0]\r\nDuration=70000\r\nTrack=3\r\nZone_cnt=3\r\nZONE=1,5,7\r\n"
             "[SCEN 0 STEP 3]\r\nZone_cnt=4\r\nZONE=2,-1,200\r\n"
             "[SCENARIO 1]\r\nName=\r\nStep=100\r\n"
             "[SCEN 1 STEP 31]\r\nDuration=9\r\n"
             "[SCEN 1 STEP 32]\r\nDuration=9\r\n"
             "[SCENARIO 2]\r\nName=비상 방송 " + std::string(40, 'x') + "\r\n"
             "[SCENARIO EX]\r\nStep=1\r\n"
             "[SCEN ex STEP 0]\r\nDuration=30\r\nTrack=2\r\nZone_cnt=1\r\nZONE=4\r\n");
  // Valid zones are now 0 to 5, so of the list 1,5,7 in step 0 the last one is dropped.
  model_->m_nZoneCount = 6;
  model_->m_bLumoUsed[0] = 1;
  model_->LoadScenarios();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_bScenarioUse, 1);
  EXPECT_EQ(m.m_bScenarioBypass, 0);

  const _scenario_info& s0 = m.m_ScenarioTable[0];
  EXPECT_EQ(s0.byStepCnt, 2);
  EXPECT_EQ(s0.bUse, 1);
  EXPECT_STREQ(s0.szName, L"Sensor 1");
  EXPECT_EQ(s0.Steps[0].wDuration, 4464);  // 70000 in 16 bits
  EXPECT_EQ(s0.Steps[0].byTrack, 3);
  EXPECT_EQ(Flags(s0.Steps[0].bZone, MAX_ZONE), (std::vector<int>{1, 5}));  // 7 is no zone of the installation
  // This is section STEP 3: with sections 1 and 2 absent it moves up to the second place, so a
  // step's number on disk gives its order and not its index.
  EXPECT_EQ(Flags(s0.Steps[1].bZone, MAX_ZONE), (std::vector<int>{2}));  // -1 and 200 name nothing

  const _scenario_info& s1 = m.m_ScenarioTable[1];
  EXPECT_EQ(s1.byStepCnt, 2);  // steps 31 and 32, in their order
  EXPECT_STREQ(s1.szName, L"Sensor 2");
  EXPECT_EQ(s1.Steps[0].wDuration, 9);
  EXPECT_EQ(s1.Steps[1].wDuration, 9);
  // The name keeps 31 characters plus the terminator. The Korean prefix takes 6 of them, which
  // leaves 25 of the 40 x.
  EXPECT_EQ(std::wstring(m.m_ScenarioTable[2].szName), std::wstring(L"비상 방송 ") + std::wstring(31 - 6, L'x'));
  // One unit in use means 16 scenarios, yet default names are filled in far past that number.
  EXPECT_STREQ(m.m_ScenarioTable[159].szName, L"Sensor 160");

  // The step section is written with a lower-case "ex" and is still found. With no Name key the
  // entry gets its own default name, without a number.
  const _scenario_info& ex = m.m_ScenarioTable[SCENARIO_EXTRA];
  EXPECT_STREQ(ex.szName, L"sensor ex");
  EXPECT_EQ(ex.byStepCnt, 1);
  EXPECT_EQ(ex.Steps[0].wDuration, 30);
  EXPECT_EQ(Flags(ex.Steps[0].bZone, MAX_ZONE), (std::vector<int>{4}));
}

TEST_F(ModelTest, ScenarioTableRoundTrips) {
  model_->m_nZoneCount = MAX_ZONE;
  model_->m_nScenarioNumber = 160;
  model_->m_bScenarioUse = 1;
  model_->m_bScenarioBypass = 1;
  for (int n = 0; n < MAX_SCENARIO; ++n) {
    _scenario_info& s = model_->m_ScenarioTable[n];
    // The remainder runs from 0 to MAX_SCENARIO_STEP, so empty and completely filled scenarios
    // both occur.
    s.byStepCnt = static_cast<BYTE>(n % (MAX_SCENARIO_STEP + 1));
    s.bUse = n == SCENARIO_EXTRA ? 0 : static_cast<BYTE>(n % 2);
    if (n == SCENARIO_EXTRA) std::wcscpy(s.szName, L"sensor ex");
    else std::swprintf(s.szName, 32, L"화재 감지기 %d", n + 1);
    for (int k = 0; k < s.byStepCnt; ++k) {
      s.Steps[k].wDuration = static_cast<WORD>(n * 100 + k);
      s.Steps[k].byTrack = static_cast<BYTE>(k + 1);
      // Start and stride vary with scenario and step, so swapped steps would show. For n = 1, k =
      // 0 it starts at 1 and goes up by 5, which gives the list 1,6,11 to 156 checked below.
      for (int z = (n + k) % 7; z < MAX_ZONE; z += 5 + k) s.Steps[k].bZone[z] = 1;
    }
  }
  model_->SaveScenarios();
  EXPECT_EQ(Value(kScenarioCfg, L"SCENARIO EX", L"Name"), L"sensor ex");
  EXPECT_EQ(Value(kScenarioCfg, L"SCENARIO 0", L"Name"), L"화재 감지기 1");
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 1 STEP 0", L"ZONE"), L"1,6,11,16,21,26,31,36,41,46,51,56,61,66,71,76,81,86,91,96,"
                                                            L"101,106,111,116,121,126,131,136,141,146,151,156");

  const std::vector<_scenario_info> saved(std::begin(model_->m_ScenarioTable), std::end(model_->m_ScenarioTable));
  Restart();
  model_->m_nZoneCount = MAX_ZONE;
  // The number of scenarios is derived from the units at load, so they must be marked in use for
  // 160 to come back.
  for (int u = 0; u < MAX_LUMO; ++u) model_->m_bLumoUsed[u] = 1;
  model_->LoadScenarios();
  EXPECT_EQ(model_->m_nScenarioNumber, 160);
  EXPECT_EQ(model_->m_bScenarioUse, 1);
  EXPECT_EQ(model_->m_bScenarioBypass, 1);
  for (int n = 0; n < MAX_SCENARIO; ++n) {
    EXPECT_TRUE(SameScenario(model_->m_ScenarioTable[n], saved[n])) << n;
  }
}

TEST_F(ModelTest, ScenarioSaveKeepsOnlyZonesOfTheInstallationAndDropsStepsPastTheCount) {
  model_->m_nZoneCount = 20;
  _scenario_info& s = model_->m_ScenarioTable[7];
  s.byStepCnt = 5;
  // Zone 25 lies beyond the 20 zones set above, so the save must neither list nor count it.
  s.Steps[0].bZone[3] = s.Steps[0].bZone[25] = 1;
  s.Steps[3].wDuration = 77;
  model_->SaveScenarios();
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 7 STEP 0", L"ZONE"), L"3");
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 7 STEP 0", L"Zone_cnt"), L"1");
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 7 STEP 1", L"Zone_cnt"), L"0");
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 7 STEP 1", L"ZONE"), L"");

  s.byStepCnt = 3;
  model_->SaveScenarios();
  EXPECT_EQ(Value(kScenarioCfg, L"SCENARIO 7", L"Step"), L"3");
  // A step section past the count would read as a step again: it goes.
  EXPECT_EQ(Value(kScenarioCfg, L"SCEN 7 STEP 3", L"Duration"), L"<missing>");
  Restart();
  model_->m_nZoneCount = 20;
  model_->LoadScenarios();
  // The load counts step sections, so 3 here proves that the second save removed both STEP 3 and
  // STEP 4 of the first one.
  EXPECT_EQ(model_->m_ScenarioTable[7].byStepCnt, 3);
  EXPECT_EQ(model_->m_ScenarioTable[7].Steps[3].wDuration, 0);
}

TEST_F(ModelTest, SelectionsFireInputsAndMacrosCountTheirZonesDifferently) {
  // These three lists number zones from 1 on disk, so ZONE=1,2 sets flags 0 and 1. Groups are
  // numbered from 0, as are the zones of the fire inputs and macros below.
  WriteUtf16(kEPTimerCfg,
             "[EP MIC]\r\nZone_cnt=2\r\nZONE=1,2\r\n"
             "[TIMER]\r\nGroup_cnt=1\r\nGROUP=31\r\nZone_cnt=3\r\nZONE=10,11,0\r\n"  // 0 names no zone there
             "[CIVIL]\r\nGroup_cnt=3\r\nGROUP=3,32,-1\r\nZone_cnt=5\r\nZONE=4\r\n");
  // Sections 1 and 2 name the same input. The later one replaces Type and Num, while zones and
  // groups of both are merged.
  WriteUtf16(kFireCfg,
             "[FIRE]\r\nCount=5\r\n"
             "[FIRE 1]\r\nLumo=2\r\nOffset=3\r\nType=1\r\nNum=4\r\nGroup_cnt=1\r\nGROUP=0\r\nZone_cnt=3\r\nZONE=1,2,10\r\n"
             "[FIRE 2]\r\nLumo=2\r\nOffset=3\r\nType=258\r\nNum=9\r\nGroup_cnt=2\r\nGROUP=5,40\r\nZone_cnt=2\r\nZONE=7,160\r\n"
             "[FIRE 3]\r\nLumo=10\r\nOffset=0\r\nType=1\r\nZone_cnt=1\r\nZONE=1\r\n"
             "[FIRE 4]\r\nLumo=0\r\nOffset=-1\r\nType=1\r\n"
             "[FIRE 5]\r\nLumo=9\r\nOffset=15\r\nType=2\r\n"
             "[FIRE 6]\r\nLumo=1\r\nOffset=1\r\nType=2\r\n");  // beyond Count: read too
  WriteUtf16(kNormalMacro,
             "[Normal 1]\r\nSource=70000\r\nZone_cnt=2\r\nZONE=1,2\r\n"
             "[Normal 2]\r\nSource=3\r\nZone_cnt=2\r\nZONE=10,12\r\n"
             "[Normal 16]\r\nSource=7\r\nZone_cnt=9\r\nZONE=0\r\n");
  // With 10 zones, a list counted from 1 accepts 1 to 10 and a list counted from 0 accepts 0 to 9.
  // That is why 10 is kept for the timer but dropped for the fire input.
  model_->m_nZoneCount = 10;
  model_->LoadEPMicGroup();
  model_->LoadCivilGroup();
  model_->LoadTimerGroup();
  model_->LoadFireInputs();
  model_->LoadNormalMacros();
  const CSystemConfig& m = *model_;

  EXPECT_EQ(Flags(m.m_EPMicGroup.bZone, MAX_ZONE), (std::vector<int>{0, 1}));
  EXPECT_EQ(Flags(m.m_EPMicGroup.bGroup, MAX_GROUP), std::vector<int>{});
  EXPECT_EQ(Flags(m.m_TimerGroup.bZone, MAX_ZONE), (std::vector<int>{9}));  // 11 is beyond the zone count
  EXPECT_EQ(Flags(m.m_TimerGroup.bGroup, MAX_GROUP), (std::vector<int>{31}));
  EXPECT_EQ(Flags(m.m_CivilGroup.bGroup, MAX_GROUP), (std::vector<int>{3}));
  EXPECT_EQ(Flags(m.m_CivilGroup.bZone, MAX_ZONE), (std::vector<int>{3}));

  // Unit and offset give the row of the group matrix: 2 * 16 + 3 = 35.
  const _fire_input& f = m.m_FireInputs[2][3];  // record 35
  EXPECT_EQ(f.bConfigured, 1);
  EXPECT_EQ(f.nLumo, 2);
  EXPECT_EQ(f.nOffset, 3);
  EXPECT_EQ(f.byType, 2);  // the later section wins, 258 in 8 bits
  EXPECT_EQ(f.nNum, 9);
  EXPECT_EQ(Flags(f.bZone, MAX_ZONE), (std::vector<int>{1, 2, 7}));  // 10 is no zone; 160 names nothing
  EXPECT_EQ(Flags(m.m_FireGroupMatrix[35], MAX_GROUP), (std::vector<int>{0, 5}));
  EXPECT_EQ(m.m_FireInputs[9][15].bConfigured, 1);
  EXPECT_EQ(m.m_FireInputs[9][15].byType, 2);
  EXPECT_EQ(m.m_FireInputs[1][1].bConfigured, 1);
  // Three places are filled: [2][3] by two sections, [9][15], and [1][1] by the section past
  // Count.
  int configured = 0;
  for (const auto& unit : m.m_FireInputs) {
    for (const _fire_input& input : unit) configured += input.bConfigured;
  }
  EXPECT_EQ(configured, 3);  // Lumo 10 and Offset -1 name no input
  EXPECT_EQ(m.m_FireInputs[1][1].nLumo, 1);
  EXPECT_EQ(m.m_FireInputs[1][1].nOffset, 1);

  EXPECT_EQ(m.m_NormalMacros[0].wSource, 70000 & 0xFFFF);
  EXPECT_EQ(m.m_NormalMacros[0].bUsed, 1);
  EXPECT_EQ(Flags(m.m_NormalMacros[0].bZone, MAX_ZONE), (std::vector<int>{1, 2}));
  // A macro counts as used only if a valid zone remains. Zones 10 and 12 are both dropped here,
  // but the source is still loaded.
  EXPECT_EQ(m.m_NormalMacros[1].bUsed, 0);  // only zones beyond the installation
  EXPECT_EQ(m.m_NormalMacros[1].wSource, 3);
  EXPECT_EQ(m.m_NormalMacros[15].bUsed, 1);
  EXPECT_EQ(m.m_NormalMacros[2].bUsed, 0);
}

TEST_F(ModelTest, AFireInputIsReadWhateverTheCount) {
  // Lumo and Offset alone are enough to mark the input configured; Type and the lists are left out
  // on purpose.
  WriteUtf16(kFireCfg, "[FIRE]\r\nCount=0\r\n[FIRE 1]\r\nLumo=2\r\nOffset=3\r\n");
  model_->m_nZoneCount = 10;
  model_->LoadFireInputs();
  EXPECT_EQ(model_->m_FireInputs[2][3].bConfigured, 1);
}

}  // namespace
