// Zone groups and presets.
#include <string>
#include <vector>

#include "common/panels/VolumeSteps.h"
#include "console/config/tests/model_fixture.h"

namespace {

using kmodeltest::ModelTest;

// File numbers as the fixture's helpers take them, for the group file and the preset file.
constexpr int kGroupCfg = 5, kPresetCfg = 7;

// With no section given, Windows returns the names of all sections, each ended by a null, with one
// more null after the last. The loop therefore stops at the first empty name.
std::vector<CString> Sections(const CString& path) {
  wchar_t buf[4096] = {};
  GetPrivateProfileStringW(nullptr, nullptr, L"", buf, 4096, path);
  std::vector<CString> names;
  for (const wchar_t* p = buf; *p; p += std::wcslen(p) + 1) names.emplace_back(p);
  return names;
}

// The zone list decides, not the stored count: group 2 claims three zones but lists one and gets
// one. Saving then writes the corrected counts.
TEST_F(ModelTest, GroupZoneListsKeepOnlyZonesOfTheInstallation) {
  WriteNarrow(kGroupCfg,
              "[Group]\r\nTotal=4\r\n"
              "[Group 1]\r\nuse=1\r\nname=1층 전체\r\ncount=3\r\nZone=4,200,5\r\n"  // 200: no such zone
              "[Group 2]\r\nuse=3\r\nname=B\r\ncount=3\r\nZone=7\r\n"               // a count beyond the list
              "[Group 3]\r\nuse=0\r\nname=C\r\ncount=2\r\n"                         // no list
              "[Group 4]\r\nuse=1\r\ncount=1000000000\r\nZone=1\r\n");              // a count far beyond the list
  // The zone count must be set before LoadGroups, which uses it to drop numbers outside the
  // installation, here 200.
  model_->m_nZoneCount = 40;
  // Leftovers in the model, which show what a load replaces (the zone list of group 0) and what it
  // leaves alone (the mask of group 2).
  model_->m_GroupMasks[2].wZoneMask[0] = 0x8001;
  model_->m_Groups[0].arZones.Add(9);
  model_->LoadGroups();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_nGroupCount, 3);  // the groups in use
  EXPECT_STREQ(m.m_Groups[0].szName, L"1층 전체");
  EXPECT_EQ(m.m_Groups[0].arZones.vec(), (std::vector<int>{4, 5}));  // loading again does not add to the list
  // Zones 4 and 5 set bits 4 and 5: 0x10 + 0x20 = 0x30.
  EXPECT_EQ(m.m_GroupMasks[0].wZoneMask[0], 0x0030);
  EXPECT_EQ(m.m_GroupMasks[0].wUse, 1);
  // The file says use=3; any value other than 0 is stored as 1 here.
  EXPECT_EQ(m.m_Groups[1].bUse, 1);
  EXPECT_EQ(m.m_Groups[1].arZones.vec(), (std::vector<int>{7}));  // the pieces the list holds
  EXPECT_EQ(m.m_GroupMasks[1].wZoneMask[0], 0x0080);
  EXPECT_EQ(m.m_Groups[2].arZones.GetSize(), 0);
  EXPECT_EQ(m.m_GroupMasks[2].wZoneMask[0], 0x8001);  // an empty list leaves the mask
  EXPECT_EQ(m.m_GroupMasks[2].wUse, 0);
  EXPECT_EQ(m.m_Groups[3].arZones.vec(), (std::vector<int>{1}));
  EXPECT_EQ(m.m_Groups[31].bUse, 0);

  model_->SaveGroups();
  // FF FE is the byte order mark of UTF-16 little endian: the narrow file has become a wide one by
  // saving.
  EXPECT_EQ(ktest::ReadFile(NativePath(kGroupCfg)).substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Value(kGroupCfg, L"Group", L"Total"), L"3");
  EXPECT_EQ(Value(kGroupCfg, L"Group 1", L"count"), L"2");
  EXPECT_EQ(Value(kGroupCfg, L"Group 1", L"Zone"), L"4,5");
  EXPECT_EQ(Value(kGroupCfg, L"Group 2", L"Zone"), L"7");
  EXPECT_EQ(Value(kGroupCfg, L"Group 2", L"count"), L"1");
  EXPECT_EQ(Value(kGroupCfg, L"Group 3", L"count"), L"0");
  EXPECT_EQ(Value(kGroupCfg, L"Group 3", L"Zone"), L"");
  EXPECT_EQ(Value(kGroupCfg, L"Group 32", L"use"), L"0");
  // All 32 groups are written, used or not, plus the "Group" section.
  EXPECT_EQ(Sections(FilePath(kGroupCfg)).size(), 33u);

  // Zones dropped by the zone page are dropped from the lists on the next save.
  model_->m_nZoneCount = 5;
  model_->SaveGroups();
  EXPECT_EQ(Value(kGroupCfg, L"Group 1", L"count"), L"1");
  EXPECT_EQ(Value(kGroupCfg, L"Group 1", L"Zone"), L"4");
}

// A slot counts as a preset if it has a name. Slots 1, 4 and 5 do, which makes three although the
// file says two, and the search goes on past the empty slots 2 and 3.
TEST_F(ModelTest, PresetsAreTheNamedSlotsWhateverTheTotal) {
  WriteUtf16(kPresetCfg,
             "[Preset]\r\nTotal=2\r\n"
             "[Preset 1]\r\nname=아침\r\nSource=1025\r\nGroup_cnt=3\r\nGroup=3,40,1\r\nZone_cnt=3\r\nZone=5,,170,6,9\r\n"
             "Output=50,0,99\r\nInput=\r\nEQ=1,2,3\r\nOutput Source=4,,6\r\n"
             "[Preset 2]\r\nSource=9\r\n"
             "[Preset 4]\r\nname=저녁\r\nMixing=25\r\n"
             "[Preset 5]\r\nname=never\r\n");
  _preset_info& first = model_->m_Presets[0];
  // Values that no entry of the list below produces, so the outputs the list does not reach can be
  // recognised.
  std::fill(std::begin(first.byOutput), std::end(first.byOutput), BYTE{7});
  first.bGroup[10] = 1;
  // Slot 2 has no name in the file, so the load must clear this flag.
  model_->m_bPresetUsed[1] = 1;
  model_->LoadPresets();
  const CSystemConfig& m = *model_;

  EXPECT_EQ(m.m_nPresetCount, 3);  // the named slots
  EXPECT_EQ(first.wSource, 1025);
  EXPECT_EQ(first.nGroupCnt, 3);
  EXPECT_EQ(first.bGroup[3] + first.bGroup[1] + first.bGroup[10], 3);  // set flags stay set
  // The empty piece in "5,,170,6,9" is not counted, but 170 is, although it sets no flag.
  EXPECT_EQ(first.nZoneCnt, 4);  // the pieces the list holds, whatever "Zone_cnt" says
  EXPECT_EQ(first.bZone[5] + first.bZone[6] + first.bZone[9], 3);  // 170 skipped
  // The file holds steps and the model holds codes: step 50 becomes 0 and step 0 becomes 161.
  const BYTE output[MAX_OUTPUT] = {0, 161, 30, 7, 7, 7, 7, 7};  // three pieces; step 99 gives code 30
  EXPECT_EQ(std::memcmp(first.byOutput, output, MAX_OUTPUT), 0);
  // An empty list, as for Input, and a missing key, as for Mixing, both set all entries to off. A
  // list that is merely too short leaves the remaining entries alone.
  for (BYTE code : first.byInput) EXPECT_EQ(code, LEVEL_CODE_OFF);
  for (BYTE code : first.byMixing[7]) EXPECT_EQ(code, LEVEL_CODE_OFF);
  EXPECT_EQ(first.byEq[0][2], 3);
  EXPECT_EQ(first.byEq[0][3], 0);
  EXPECT_EQ(first.wOutputSource[0], 4);
  // In "4,,6" the empty piece keeps its place, so 6 belongs to the third output. The zone list
  // above skips empty pieces instead.
  EXPECT_EQ(first.wOutputSource[2], 6);

  EXPECT_EQ(m.m_bPresetUsed[1], 0);  // empty slots on the way are read and marked unused
  EXPECT_EQ(m.m_Presets[1].wSource, 9);
  for (BYTE eq : m.m_Presets[1].byEq[7]) EXPECT_EQ(eq, EQ_DEFAULT);
  EXPECT_EQ(m.m_bPresetUsed[3], 1);
  EXPECT_EQ(m.m_Presets[3].byMixing[0][0], 30);
  EXPECT_EQ(m.m_Presets[3].byMixing[0][1], 0);  // one piece: the rest as they were
  EXPECT_STREQ(m.m_Presets[4].szName, L"never");  // slot 5 read too
  EXPECT_EQ(m.m_bPresetUsed[4], 1);
}

// The table has twelve slots, so a larger total must not lead the load past index 11.
TEST_F(ModelTest, PresetTotalAboveTwelveReadsAsTwelve) {
  std::string text = "[Preset]\r\nTotal=20\r\n";
  for (int p = 1; p <= 12; ++p) text += "[Preset " + std::to_string(p) + "]\r\nname=P" + std::to_string(p) + "\r\n";
  WriteUtf16(kPresetCfg, text);
  model_->LoadPresets();
  EXPECT_EQ(model_->m_nPresetCount, 12);
  EXPECT_STREQ(model_->m_Presets[11].szName, L"P12");
}

// Slots 1 and 4 are named with a gap between them. Saving must keep the slot numbers instead of
// closing the gap, and must write steps, not codes.
TEST_F(ModelTest, PresetsAreSavedAsStepsInNamedSlots) {
  CSystemConfig& m = *model_;
  m.m_nZoneCount = 20;
  m.m_nPresetCount = 2;
  for (int p : {0, 3}) {
    _preset_info& preset = m.m_Presets[p];
    std::wcscpy(preset.szName, p == 0 ? L"아침" : L"저녁");
    // The rows of a two-dimensional array lie one after the other, so a single fill covers the
    // whole table. Code 161 is step 0.
    std::fill(&preset.byMixing[0][0], &preset.byMixing[0][0] + MAX_OUTPUT * MAX_INPUT_CH, BYTE{161});
    std::fill(std::begin(preset.byInput), std::end(preset.byInput), BYTE{0});
  }
  _preset_info& first = m.m_Presets[0];
  first.wSource = 513;
  first.bGroup[31] = first.bGroup[2] = 1;
  first.bZone[19] = first.bZone[3] = first.bZone[20] = 1;  // zone 20 is beyond the count
  // Codes from both ends and the middle of the scale. 30 and 31 both save as step 25, and step 25
  // loads as code 30, so 31 does not survive a save and a load.
  const BYTE codes[MAX_OUTPUT] = {161, 0, 30, 31, 20, 19, 160, 1};
  std::memcpy(first.byOutput, codes, MAX_OUTPUT);
  // The last band of the last output, which must come out as the last number of the EQ list.
  first.byEq[7][6] = 24;
  first.wOutputSource[7] = 1023;
  m.m_Presets[1].wSource = 77;  // unnamed: skipped

  m.SavePresets();
  EXPECT_EQ(Sections(FilePath(kPresetCfg)), (std::vector<CString>{L"Preset", L"Preset 1", L"Preset 4"}));
  EXPECT_EQ(Value(kPresetCfg, L"Preset", L"Total"), L"2");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Name"), L"아침");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Source"), L"513");
  // The counts are taken from the flags that are set: this test does not fill in nGroupCnt or
  // nZoneCnt.
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Group_cnt"), L"2");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Group"), L"2,31");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Zone_cnt"), L"2");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Zone"), L"3,19");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Output"), L"0,50,25,25,30,31,1,49");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Input"), L"50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Mixing").Left(6), L"0,0,0,");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"EQ").Right(6), L"0,0,24");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Output Source"), L"0,0,0,0,0,0,0,1023");
  EXPECT_EQ(ktest::ReadFile(NativePath(kPresetCfg)).substr(0, 2), std::string("\xFF\xFE", 2));

  wchar_t keys[1024] = {};
  // With no key given, Windows returns the key names of the section in file order. Preset 4 has no
  // groups or zones, yet all eleven keys must be there.
  GetPrivateProfileStringW(L"Preset 4", nullptr, L"", keys, 1024, FilePath(kPresetCfg));
  std::vector<CString> order;
  for (const wchar_t* p = keys; *p; p += std::wcslen(p) + 1) order.emplace_back(p);
  EXPECT_EQ(order, (std::vector<CString>{L"Name", L"Source", L"Group_cnt", L"Group", L"Zone_cnt", L"Zone", L"Output",
                                          L"Input", L"Mixing", L"EQ", L"Output Source"}));
}

}  // namespace
