// Remote-microphone macros and the routing blocks.
#include <string>

#include "console/config/tests/model_fixture.h"

namespace {

using kmodeltest::ModelTest;

constexpr int kDeviceCfg = 1;
constexpr int RMFile(int n) { return 7 + n; }

TEST_F(ModelTest, MacrosLoadFromTheListedNumbers) {
  WriteUtf16(kDeviceCfg, "[SYSTEM]\r\nRM 1=1\r\nBGM 1=1\r\nRM 2=2\r\nBGM 2=1\r\nRM 4=1\r\n");
  WriteNarrow(RMFile(1),
              "[RM]\r\nTotal=6\r\nNumber=3,49,0,5,48\r\n"  // 49 and 0 name no macro; the sixth piece is missing
              "[RM 3]\r\nZone_cnt=4\r\nZONE=0,1,160,161\r\n"
              "[RM 5]\r\nZone_cnt=3\r\nZONE=7\r\n"  // missing pieces read as zone 0: no zone
              "[RM 48]\r\nZone_cnt=0\r\nZONE=9\r\n"
              "[RM 7]\r\nZone_cnt=1\r\nZONE=1\r\n");  // not listed: a macro of the file all the same
  model_->LoadRM1Macros();
  model_->LoadRM2Macros();
  model_->LoadRM4Macros();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_bRMUse[0], 1);
  EXPECT_EQ(m.m_bBGMUse[0], 1);
  EXPECT_EQ(m.m_bRMUse[1], 0);  // "RM 2" = 2 is not present
  EXPECT_EQ(m.m_bBGMUse[1], 1);
  EXPECT_EQ(m.m_bRMUse[3], 1);
  EXPECT_EQ(m.m_nRMTotal[0], 4);  // the macros the file holds: 3, 5, 7 and 48

  const _rm_macro* macros = m.m_RMMacros[0];
  EXPECT_EQ(macros[2].bUsed, 1);
  EXPECT_EQ(macros[2].nZoneCnt, 4);
  EXPECT_EQ(macros[2].bZone[0] + macros[2].bZone[159], 2);
  EXPECT_EQ(macros[4].bUsed, 1);
  EXPECT_EQ(macros[4].bZone[6], 1);
  EXPECT_EQ(macros[47].bUsed, 1);  // its list names zone 9, whatever "Zone_cnt" says
  EXPECT_EQ(macros[47].bZone[8], 1);
  EXPECT_EQ(macros[6].bUsed, 1);
  EXPECT_EQ(macros[6].bZone[0], 1);
  int flags = 0;
  for (int v = 0; v < MAX_RM_MACRO; ++v) {
    for (BYTE f : macros[v].bZone) flags += f;
  }
  EXPECT_EQ(flags, 5);

  model_->BuildRMRouting();
  EXPECT_EQ(m.m_RMRouting[0][0], 6);
  EXPECT_EQ(m.m_RMRouting[0][1], 0);  // BGM on
  EXPECT_EQ(m.m_RMRouting[1][0], 7);
  EXPECT_EQ(m.m_RMRouting[2][1], 1);
}

TEST_F(ModelTest, SavingDropsEmptyMacrosAndZonesBeyondTheCount) {
  CSystemConfig& m = *model_;
  m.m_nZoneCount = 40;
  _rm_macro* macros = m.m_RMMacros[2];
  macros[0].bUsed = 1;  // listed with no zones: dropped
  macros[9].nZoneCnt = 3;
  macros[9].bZone[0] = macros[9].bZone[39] = macros[9].bZone[40] = 1;
  macros[47].nZoneCnt = 1;  // saved though not marked used
  macros[47].bZone[12] = 1;
  m.SaveRM3Macros();
  EXPECT_EQ(m.m_nRMTotal[2], 2);
  EXPECT_EQ(ktest::ReadFile(NativePath(RMFile(3))).substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Value(RMFile(3), L"RM", L"Total"), L"2");
  EXPECT_EQ(Value(RMFile(3), L"RM", L"Number"), L"10,48");
  EXPECT_EQ(Value(RMFile(3), L"RM 10", L"Zone_cnt"), L"2");
  EXPECT_EQ(Value(RMFile(3), L"RM 10", L"ZONE"), L"1,40");
  EXPECT_EQ(Value(RMFile(3), L"RM 48", L"ZONE"), L"13");
  EXPECT_EQ(Value(RMFile(3), L"RM 1", L"Zone_cnt"), L"<missing>");

  // A macro that loses every zone is still listed once, and dropped at the save after.
  macros[47].bZone[12] = 0;
  m.SaveRM3Macros();
  Restart();
  model_->LoadRM3Macros();
  EXPECT_EQ(model_->m_RMMacros[2][47].bUsed, 1);
  EXPECT_EQ(model_->m_RMMacros[2][47].nZoneCnt, 0);
  model_->m_nZoneCount = 40;
  model_->SaveRM3Macros();
  EXPECT_EQ(Value(RMFile(3), L"RM", L"Number"), L"10");
}

TEST_F(ModelTest, RoutingMasksTheUnitOutputsOfEachMacro) {
  CSystemConfig& m = *model_;
  m.m_nZoneCount = 5;
  const int units[5][2] = {{0, 3}, {0, 5}, {2, 0}, {12, 1}, {1, 16}};  // the last two are outside the units
  for (int z = 0; z < 5; ++z) {
    m.m_Zones[z].nLumo = units[z][0];
    m.m_Zones[z].nIndex = units[z][1];
    m.m_RMMacros[1][6].bZone[z] = 1;
  }
  m.m_RMMacros[1][6].bZone[7] = 1;  // beyond the zone count
  m.m_bRMUse[1] = 1;
  m.m_bBGMUse[1] = 1;
  m.BuildRMRouting();
  const BYTE* block = m.m_RMRouting[1];
  EXPECT_EQ(block[0], 6);
  EXPECT_EQ(block[1], 0);
  for (int u = 0; u < MAX_LUMO; ++u) {
    const BYTE* entry = block + 2 + 3 * (MAX_LUMO * 6 + u);
    const BYTE expected[3][3] = {{0, 0x28, 0x00}, {255, 0, 0}, {2, 0x01, 0x00}};
    const BYTE* want = u == 0 ? expected[0] : u == 2 ? expected[2] : expected[1];
    EXPECT_EQ(std::memcmp(entry, want, 3), 0) << "unit " << u;
  }
  // Other macros of the block are empty.
  const BYTE* other = block + 2 + 3 * (MAX_LUMO * 5);
  EXPECT_EQ(other[0], 255);
}

}  // namespace
