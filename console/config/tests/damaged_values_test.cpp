// Damaged numbers in the installation files, through the model's loaders (the whole start-up
// load): every number is taken only within its range, a count never makes a loader walk what the
// file does not hold, and nothing overflows. A table of the faults met in the field, then a
// seeded sweep that damages the numbers of a complete installation one after another.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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
                        Case{kFireCfg, L"FIRE", L"Count", -1},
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

// Counted lists whose count does not match their keys: sparse keys, a huge key, a negative and a
// huge count. Each list takes the keys it holds (within its count, all of them when the count is
// negative), in key order, and writes them back so; the load stays bounded in time and memory
// whatever the count says (generous bounds: the faulty loaders take seconds and gigabytes, or
// never end).
TEST_F(DamagedValues, CountedListsTakeTheKeysTheyHoldInBoundedTimeAndMemory) {
  constexpr int kPresetCfg = 7, kMp3List = 18;
  struct Case {
    const char* name;
    int id;
    std::string text;  // the file, as written (UTF-8 lines)
    std::vector<std::wstring> expected;  // the list as loaded, in order
  };
  const std::string presets =
      "[Preset 1]\r\nName=P1\r\n[Preset 2]\r\nName=P2\r\n[Preset 3]\r\nName=P3\r\n";
  const Case cases[] = {
      {"play list, sparse keys", kSchMp3Cfg, "[1]\r\nCount=5\r\n0=C:\\a.mp3\r\n3=C:\\d.mp3\r\n7=C:\\beyond.mp3\r\n",
       {L"C:\\a.mp3", L"C:\\d.mp3", L"C:\\beyond.mp3"}},
      {"play list, huge key", kSchMp3Cfg, "[1]\r\nCount=1000000000\r\n999999999=C:\\z.mp3\r\n", {L"C:\\z.mp3"}},
      {"play list, huge count", kSchMp3Cfg, "[1]\r\nCount=2000000\r\n1999999=C:\\y.mp3\r\n", {L"C:\\y.mp3"}},
      {"play list, negative count", kSchMp3Cfg, "[1]\r\nCount=-3\r\n1=C:\\b.mp3\r\n0=C:\\a.mp3\r\n",
       {L"C:\\a.mp3", L"C:\\b.mp3"}},
      {"player list, huge count", kMp3List, "[Total]\r\nCount=200000\r\n[FILE]\r\n0=C:\\a.mp3\r\n", {L"C:\\a.mp3"}},
      {"player list, huge key", kMp3List, "[Total]\r\nCount=2147483647\r\n[FILE]\r\n999999999=C:\\x.mp3\r\n",
       {L"C:\\x.mp3"}},
      {"player list, negative count", kMp3List,
       "[Total]\r\nCount=-1\r\n[FILE]\r\n0=C:\\a.mp3\r\n5=C:\\f.mp3\r\n", {L"C:\\a.mp3", L"C:\\f.mp3"}},
      {"scheduler files, negative count", kMp3List,
       "[PC Scheduler]\r\nCount=-5\r\n1=C:\\p.mp3\r\n7=C:\\q.mp3\r\n", {L"C:\\p.mp3", L"C:\\q.mp3"}},
      {"scheduler files, huge count", kMp3List, "[PC Scheduler]\r\nCount=50000000\r\n49999999=C:\\r.mp3\r\n",
       {L"C:\\r.mp3"}},
      {"holidays, huge count", kSchedulerCfg,
       "[Schedule]\r\nVersion=1\r\n[Holiday]\r\nCnt=2147483647\r\n1=0101\r\n999999999=1225\r\n", {L"0101", L"1225"}},
      {"holidays, negative count", kSchedulerCfg, "[Schedule]\r\nVersion=1\r\n[Holiday]\r\nCnt=-1\r\n2=0505\r\n",
       {L"0505"}},
      {"presets, negative total", kPresetCfg, "[Preset]\r\nTotal=-1\r\n" + presets, {L"P1", L"P2", L"P3"}},
      {"presets, huge total", kPresetCfg, "[Preset]\r\nTotal=2147483647\r\n" + presets, {L"P1", L"P2", L"P3"}},
  };
  const auto loaded = [&](const Case& c) {
    std::vector<std::wstring> list;
    const CSystemConfig& m = *model_;
    if (c.id == kSchMp3Cfg) {
      // As the compaction wrote it: "Count" and the keys from "0" (a few at most, whatever it says).
      const int count = std::min(kmodel::ToInt(Value(kSchMp3Cfg, L"1", L"Count")), 10);
      for (int k = 0; k < count; ++k) list.emplace_back(Value(kSchMp3Cfg, L"1", kmodel::Decimal(k)).GetString());
    } else if (c.id == kMp3List) {
      for (const _mp3_list& e : std::string(c.text).find("[FILE]") != std::string::npos ? m.m_Mp3List : m.m_PCSchedulerList)
        list.emplace_back(e.szText);
    } else if (c.id == kSchedulerCfg) {
      for (const SYSTEMTIME& h : m.m_Holidays) {
        CString t;
        t.Format(L"%02d%02d", h.wMonth, h.wDay);
        list.emplace_back(t.GetString());
      }
    } else {
      for (const _preset_info& p : m.m_Presets)
        if (p.szName[0]) list.emplace_back(p.szName);
    }
    return list;
  };
  const auto peakMemory = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;  // bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    WriteUtf16(c.id, c.text);
    kprofile::FlushCache();
    Restart();
    const long long memoryBefore = peakMemory();
    const auto start = std::chrono::steady_clock::now();
    model_->LoadAll();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_LT(peakMemory() - memoryBefore, 256LL << 20);
    EXPECT_EQ(loaded(c), c.expected);
    // What a save writes back is read again as the same list: nothing erased, nothing invented.
    if (c.id == kMp3List) model_->SaveMp3List();  // the load wrote it already; once more as the screens do
    if (c.id == kSchedulerCfg) {
      ASSERT_TRUE(model_->SaveHolidays());
    }
    if (c.id == kPresetCfg) {
      ASSERT_TRUE(model_->SavePresets());
    }
    kprofile::FlushCache();
    Restart();
    model_->LoadAll();
    EXPECT_EQ(loaded(c), c.expected) << "after the save";
    if (c.id == kSchMp3Cfg) {
      EXPECT_EQ(Value(kSchMp3Cfg, L"1", L"Count"), kmodel::Decimal(static_cast<long long>(c.expected.size())));
    }
  }

  // A negative preset total and one remove, as on the operation screen: the save keeps the other
  // two presets.
  Install();
  WriteUtf16(kPresetCfg, "[Preset]\r\nTotal=-1\r\n" + presets);
  kprofile::FlushCache();
  Restart();
  model_->LoadAll();
  EXPECT_EQ(model_->m_nPresetCount, 3);
  model_->m_Presets[1].szName[0] = 0;
  model_->m_bPresetUsed[1] = 0;
  --model_->m_nPresetCount;
  ASSERT_TRUE(model_->SavePresets());
  EXPECT_EQ(Value(kPresetCfg, L"Preset", L"Total"), L"2");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 1", L"Name"), L"P1");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 3", L"Name"), L"P3");
  // A total that went wrong in memory still never writes fewer presets than are named.
  model_->m_nPresetCount = -2;
  ASSERT_TRUE(model_->SavePresets());
  EXPECT_EQ(Value(kPresetCfg, L"Preset", L"Total"), L"2");
  EXPECT_EQ(Value(kPresetCfg, L"Preset 3", L"Name"), L"P3");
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
