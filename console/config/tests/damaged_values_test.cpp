// Damaged numbers in the installation files, through the model's loaders (the whole start-up
// load): every number is taken only within its range, a count never makes a loader walk what the
// file does not hold, and nothing overflows. A table of the faults met in the field, then a
// seeded sweep that damages the numbers of a complete installation one after another.
#include <algorithm>
#include <climits>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "console/config/ModelFileText.h"
#include "console/config/tests/full_installation.h"
#include "console/config/tests/model_fixture.h"

namespace {

using kmodeltest::ModelTest;

constexpr int kSchedulerCfg = 12, kFireCfg = 17, kSchMp3Cfg = 23, kWED = 29;

class DamagedValues : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Install();
  }
  // The complete installation written anew, with a fire input, a holiday and a play list.
  void Install() {
    Restart();
    kmodeltest::FillFullInstallation(*model_);
    kmodeltest::WriteFullInstallation(*model_);
    WriteUtf16(kFireCfg,
               "[FIRE]\r\nCount=2\r\n[FIRE 1]\r\nLumo=1\r\nOffset=2\r\nType=1\r\nNum=3\r\nZone_cnt=1\r\nZONE=4\r\n"
               "[FIRE 2]\r\nLumo=2\r\nOffset=0\r\nType=3\r\nNum=11\r\n");
    WriteUtf16(kSchedulerCfg, "[Schedule]\r\nEnable=1\r\nPause=0\r\nVersion=1\r\n[Holiday]\r\nCnt=1\r\n1=0101\r\n");
    WriteUtf16(kWED, "[WED]\r\nList_num=1\r\n[WED 0]\r\nName=A\r\nType=0\r\nStart_Time=08:00:00\r\n"
                     "End_Time=08:10:00\r\nList_Index=1\r\n");
    WriteUtf16(kSchMp3Cfg, "[1]\r\nCount=2\r\n0=C:\\a.mp3\r\n1=C:\\b.mp3\r\n");
    kprofile::FlushCache();
  }
  void Damage(int id, const wchar_t* section, const wchar_t* key, long long value) {
    CString text;
    text.Format(L"%lld", value);
    WritePrivateProfileStringW(section, key, text, FilePath(id));
  }
  // The whole start-up load on a fresh model, then the ranges every later use relies on.
  void LoadAndCheck() {
    Restart();
    model_->LoadAll();
    const CSystemConfig& m = *model_;
    ASSERT_GE(m.m_nZoneCount, 0);
    ASSERT_LE(m.m_nZoneCount, MAX_ZONE);
    for (int z = 0; z < m.m_nZoneCount; ++z) {
      SCOPED_TRACE(z);
      const _zone_info& zone = m.m_Zones[z];
      EXPECT_GE(zone.nOut, 0);
      EXPECT_LT(zone.nOut, MAX_OUTPUT);
      EXPECT_TRUE(zone.nLumo == LUMO_NONE || (zone.nLumo >= -1 && zone.nLumo < MAX_LUMO)) << zone.nLumo;
      EXPECT_GE(zone.nIndex, 0);
      EXPECT_LT(zone.nIndex, MAX_LUMO_OUTPUT);
      EXPECT_GE(zone.nNewSlot, 0);
      EXPECT_LT(zone.nNewSlot, MAX_ZONE);
      EXPECT_GE(zone.nFirstSlot, 0);
      EXPECT_LT(zone.nFirstSlot, MAX_ZONE);
    }
    for (const auto& unit : m.m_FireInputs)
      for (const _fire_input& in : unit) {
        EXPECT_GE(in.nNum, 0);
        EXPECT_LT(in.nNum, in.byType >= 3 ? MAX_PRESET : MAX_NORMAL_MACRO);
      }
    for (int k = 0; k < MONITOR_KINDS; ++k) {
      EXPECT_GE(m.m_Monitoring.nCount[k], 0);
      EXPECT_LE(m.m_Monitoring.nCount[k], MAX_MONITOR_UNIT);
    }
    for (int channels : m.m_Monitoring.nSCChannel) {
      EXPECT_GE(channels, 0);
      EXPECT_LE(channels, 24);
    }
    EXPECT_LE(m.m_Holidays.GetSize(), 366);
    for (int n = 1; n <= 3; ++n) EXPECT_LE(kmodel::ReadPlayListCount(kmodel::Decimal(n), FilePath(kSchMp3Cfg)), 2);
  }
};

TEST_F(DamagedValues, FaultsMetInTheFieldAreTakenWithinTheirRanges) {
  struct Case {
    int id;
    const wchar_t* section;
    const wchar_t* key;
    long long value;
  };
  constexpr int kZoneCfg = 4, kMonitoringCfg = 25;
  for (const Case& c : {Case{kZoneCfg, L"Zone 1", L"out", INT_MAX}, Case{kZoneCfg, L"Zone 2", L"out", INT_MIN},
                        Case{kZoneCfg, L"Zone 3", L"out", 8}, Case{kZoneCfg, L"Zone 4", L"Lumo", INT_MAX},
                        Case{kZoneCfg, L"Zone 5", L"index", -7}, Case{kZoneCfg, L"Zone 6", L"New Slot", INT_MAX},
                        Case{kZoneCfg, L"Zone 7", L"First Slot", INT_MIN}, Case{kZoneCfg, L"ZONE", L"Total", INT_MIN},
                        Case{kZoneCfg, L"ZONE", L"Total", INT_MAX}, Case{kFireCfg, L"FIRE 1", L"Num", INT_MAX},
                        Case{kFireCfg, L"FIRE 2", L"Num", 12}, Case{kFireCfg, L"FIRE", L"Count", INT_MAX},
                        Case{kMonitoringCfg, L"PD", L"Count", INT_MAX}, Case{kMonitoringCfg, L"SC 1", L"ChannelCnt", -1},
                        Case{kSchedulerCfg, L"Holiday", L"Cnt", INT_MAX}, Case{kSchMp3Cfg, L"1", L"Count", 50000000},
                        Case{kSchMp3Cfg, L"2", L"Count", INT_MAX}}) {
    SCOPED_TRACE(kbase::WideToUtf8(c.section) + " " + kbase::WideToUtf8(c.key) + "=" + std::to_string(c.value));
    Install();
    Damage(c.id, c.section, c.key, c.value);
    LoadAndCheck();
    if (c.id == kFireCfg && std::wstring(c.key) == L"Count") {
      // The sections that are there are read; no phantom input at unit 0, input 0.
      EXPECT_EQ(model_->m_FireInputs[1][2].bConfigured, 1);
      EXPECT_EQ(model_->m_FireInputs[2][0].bConfigured, 1);
      EXPECT_EQ(model_->m_FireInputs[0][0].bConfigured, 0);
    }
    if (c.id == kSchMp3Cfg && std::wstring(c.section) == L"1") {
      // The play list's count follows what the list holds, in the compacted file too.
      EXPECT_EQ(Value(kSchMp3Cfg, L"1", L"Count"), L"2");
    }
  }
}

// Every number of the installation's files, damaged one after another (the damage stays) with
// the values that break signed arithmetic, counts and indexes: after each, the whole load.
TEST_F(DamagedValues, ASeededSweepOverEveryNumberOfTheInstallation) {
  std::vector<std::pair<int, std::pair<CString, CString>>> numbers;
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    if (!CINIManager::GetFileName(id)) continue;
    const CString path = FilePath(id);
    std::vector<wchar_t> sections(1 << 16), keys(1 << 16);
    GetPrivateProfileStringW(nullptr, nullptr, L"", sections.data(), static_cast<DWORD>(sections.size()), path);
    for (const wchar_t* s = sections.data(); *s; s += std::wcslen(s) + 1) {
      GetPrivateProfileStringW(s, nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()), path);
      for (const wchar_t* k = keys.data(); *k; k += std::wcslen(k) + 1) {
        const CString value = kmodel::ReadString(s, k, L"", path);
        if (!value.IsEmpty() && (std::iswdigit(value[0]) || value[0] == L'-')) numbers.push_back({id, {s, k}});
      }
    }
  }
  ASSERT_GT(numbers.size(), 500u);
  std::mt19937 random(52);
  const long long kValues[] = {INT_MAX, INT_MIN, -1, 0, 255, 256, 65536, 50000000, 4294967295LL};
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 8; ++i) {
      const auto& [id, where] = numbers[random() % numbers.size()];
      Damage(id, where.first, where.second, kValues[random() % std::size(kValues)]);
    }
    SCOPED_TRACE(round);
    LoadAndCheck();
    if (HasFailure()) break;
  }
}

}  // namespace
