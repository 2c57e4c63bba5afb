// The lists that name zones by number, carried to a new layout by the places of their zones:
// flags past the old zone count name no zone and do not become the new zones that take those
// numbers; a group left without zones is no longer in use; only the groups, presets and
// scenarios in use or named are reported as having lost zones.
#include "console/config/ZoneCarryOver.h"

#include <vector>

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

}  // namespace
}  // namespace kmodeltest
