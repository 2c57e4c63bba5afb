// Monitored units, sources, zones and Brak units.
#include <string>
#include <vector>

#include "console/config/tests/model_fixture.h"
#include "platform/base/codepage.h"

namespace {

using kmodeltest::ModelTest;

// File numbers as the fixture's write and read helpers take them.
constexpr int kDeviceCfg = 1, kZoneCfg = 4, kMonitoringCfg = 25;

// An empty name leaves the key out altogether, which is how a test reaches the default name. The
// slot keys are never written here; text appended straight after the result still belongs to this
// section, as with "New Slot=40" below.
std::string ZoneSection(int n, int out, int lumo, int index, const std::string& name) {
  std::string s = "[Zone " + std::to_string(n) + "]\r\nout=" + std::to_string(out) + "\r\nLumo=" + std::to_string(lumo) +
                  "\r\nindex=" + std::to_string(index) + "\r\n";
  if (!name.empty()) s += "name=" + name + "\r\n";
  return s;
}

TEST_F(ModelTest, ZonesAreNumberedInFileOrder) {
  // Total 3; section 2 holds no zone, section 3 has no name, section 4 is on an unknown unit,
  // section 5 lies beyond the count and is a zone all the same.
  WriteUtf16(kZoneCfg, "[ZONE]\r\nTotal=3\r\n" + ZoneSection(1, 0, 0, 0, "로비") + "[Zone 2]\r\nout=-1\r\nLumo=0\r\n" +
                           ZoneSection(3, 1, 1, 2, "") + ZoneSection(4, 2, 12, 3, "옥상") +
                           "New Slot=40\r\n" + ZoneSection(5, 3, 2, 4, "E"));
  // Seen again below as 4: each unit that holds a zone gets this count plus one as its faults
  // left.
  model_->m_nLumoFaultCount = 3;
  const std::int64_t before = clock_.NowMs();
  model_->LoadZones();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(clock_.NowMs() - before, 4);  // 1 ms after each zone, on the clock in force

  ASSERT_EQ(m.m_nZoneCount, 4);
  EXPECT_STREQ(m.m_Zones[0].szName, L"로비");
  EXPECT_EQ(m.m_Zones[1].nOut, 1);
  EXPECT_STREQ(m.m_Zones[1].szName, L"Zone 3");  // named after its section
  EXPECT_EQ(m.m_Zones[1].nNewSlot, 2);           // defaults: section number - 1
  EXPECT_EQ(m.m_Zones[1].nFirstSlot, 2);
  EXPECT_EQ(m.m_Zones[2].nLumo, LUMO_NONE);  // unknown unit: still a zone, on none
  EXPECT_EQ(m.m_Zones[2].bEnabled, 1);
  EXPECT_EQ(m.m_Zones[2].nNewSlot, 40);
  // Unit, then 3, then out 2, then the slot 40 set in the file. The 3 is both the index of section
  // 4 and its default first slot.
  const BYTE addr[4] = {LUMO_NONE, 3, 2, 40};
  EXPECT_EQ(std::memcmp(m.m_ZoneAddr[2], addr, 4), 0);
  // The last byte is 4, because the default slot follows the section number (5 - 1) and not the
  // zone's place in the table, which is 3.
  const BYTE fifth[4] = {2, 4, 3, 4};  // section 5: the fourth zone
  EXPECT_EQ(std::memcmp(m.m_ZoneAddr[3], fifth, 4), 0);
  EXPECT_EQ(m.m_Zones[3].bEnabled, 1);

  EXPECT_EQ(m.m_bLumoUsed[0], 1);
  EXPECT_EQ(m.m_bLumoUsed[1], 1);
  EXPECT_EQ(m.m_bLumoUsed[2], 1);
  EXPECT_EQ(m.m_nLumoFaultLeft[1], 4);
  EXPECT_EQ(m.m_nLumoFaultLeft[2], 4);
  // Unit output names are stored at unit * 16 + index, so unit 1 with index 2 is entry 18 and unit
  // 2 with index 4 is entry 36.
  EXPECT_STREQ(m.m_ZoneNames[0], L"로비");
  EXPECT_STREQ(m.m_ZoneNames[1 * 16 + 2], L"Zone 3");
  EXPECT_STREQ(m.m_ZoneNames[2 * 16 + 4], L"E");
}

TEST_F(ModelTest, ZoneTotalIsKeptWithinTheTable) {
  std::string many;
  // Ten sections more than the table holds; the remainders keep output, unit and index small
  // however high the section number goes.
  for (int n = 1; n <= 170; ++n) many += ZoneSection(n, n % 8, n % 10, n % 16, "Z" + std::to_string(n));
  struct Case {
    std::string total;
    int count;
  };
  // The zones are the sections that hold one, up to the table's 160, whatever "Total" says.
  for (const Case& c : {Case{"", 160}, Case{"[ZONE]\r\nTotal=0\r\n", 160}, Case{"[ZONE]\r\nTotal=-1\r\n", 160},
                        Case{"[ZONE]\r\nTotal=500\r\n", 160}}) {
    SCOPED_TRACE(c.total);
    Restart();
    // The same file is rewritten for each case, so cached content of the previous one must not be
    // read in its place.
    kprofile::FlushCache();
    WriteUtf16(kZoneCfg, c.total + many);
    model_->LoadZones();
    EXPECT_EQ(model_->m_nZoneCount, c.count);
    EXPECT_EQ(model_->m_Zones[0].bEnabled, c.count > 0 ? 1 : 0);
    if (c.count == 160) {
      // The last zone kept is section 160, so the surplus is cut from the end.
      EXPECT_STREQ(model_->m_Zones[159].szName, L"Z160");
    }
  }
}

// Two copies of a name exist with different limits: 31 characters in the zone and 15 in the unit
// output name. Saving takes the shorter one and also puts it back into the zone, so a long name
// shrinks in memory as well as in the file.
TEST_F(ModelTest, LongZoneNamesAreCutAndSavedFromTheUnitOutputNames) {
  const std::string name40 = "가나다라마바사아자차카타파하ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 40 characters
  WriteUtf16(kZoneCfg, "[ZONE]\r\nTotal=3\r\n" + ZoneSection(1, 2, 1, 5, name40) + ZoneSection(2, 0, 11, 0, "밖") +
                           ZoneSection(3, 1, 0, 0, "C") + ZoneSection(4, 1, 0, 1, "beyond") +
                           "[Brak Info 1]\r\nuse=1\r\nindex=0\r\n");
  model_->LoadZones();
  const std::wstring wide = kbase::Utf8ToWide(name40);
  EXPECT_EQ(std::wstring(model_->m_Zones[0].szName), wide.substr(0, 31));
  EXPECT_EQ(std::wstring(model_->m_ZoneNames[16 + 5]), wide.substr(0, 15));

  // Four zones were loaded despite the total of 3, so lowering the count leaves sections 3 and 4
  // over for the save to remove.
  model_->m_nZoneCount = 2;  // the zone page drops the third zone
  model_->SaveZones();
  EXPECT_EQ(Value(kZoneCfg, L"ZONE", L"Total"), L"2");
  EXPECT_EQ(Value(kZoneCfg, L"Zone 1", L"name"), CString(wide.substr(0, 15)));
  EXPECT_EQ(std::wstring(model_->m_Zones[0].szName), wide.substr(0, 15));
  EXPECT_EQ(Value(kZoneCfg, L"Zone 2", L"name"), L"밖");  // unit 11 has no unit output name
  EXPECT_EQ(Value(kZoneCfg, L"Zone 2", L"Lumo"), L"200");  // and was read as on none
  // Zone sections above the count go, or the next load would read them as zones again; the
  // Brak sections stay as they were.
  EXPECT_EQ(Value(kZoneCfg, L"Zone 3", L"name"), L"<missing>");
  EXPECT_EQ(Value(kZoneCfg, L"Zone 4", L"name"), L"<missing>");
  EXPECT_EQ(Value(kZoneCfg, L"Brak Info 1", L"index"), L"0");
  CSystemConfig again;
  again.LoadZones();
  EXPECT_EQ(again.m_nZoneCount, 2);
  // FF FE is the UTF-16 little-endian byte order mark: the file keeps its encoding through the
  // save.
  EXPECT_EQ(ktest::ReadFile(NativePath(kZoneCfg)).substr(0, 2), std::string("\xFF\xFE", 2));

  wchar_t keys[512] = {};
  // With a null key the call returns the names of all keys in the section, each ended by a null
  // and the list by one more, which is what stops the loop below.
  GetPrivateProfileStringW(L"Zone 1", nullptr, L"", keys, 512, FilePath(kZoneCfg));
  std::vector<CString> order;
  for (const wchar_t* p = keys; *p; p += std::wcslen(p) + 1) order.emplace_back(p);
  // The test file had index before name, so this order shows that the save writes the section
  // afresh and does not merely update values in place.
  EXPECT_EQ(order, (std::vector<CString>{L"out", L"Lumo", L"name", L"index", L"New Slot", L"First Slot"}));
}

// The section number minus one is the channel; the index picks the unit (index / 2) and its input
// (index % 2). Section 3 with index 5 therefore puts channel 2 on the second input of unit 2, and
// section 8 with index 0 puts channel 7 on the first input of unit 0, all counted from 0.
TEST_F(ModelTest, BrakSectionsAssignChannels) {
  WriteUtf16(kZoneCfg,
             "[Brak Info 3]\r\nuse=1\r\nindex=5\r\n"   // second input of unit 3 serves channel 3
             "[Brak Info 4]\r\nuse=1\r\n"              // no index: flag only
             "[Brak Info 5]\r\nuse=2\r\nindex=1\r\n"   // use is not exactly 1: nothing
             "[Brak Info 6]\r\nuse=1\r\nindex=9\r\n"   // index outside 0..7: flag only
             "[Brak Info 7]\r\nuse=1\r\nindex=-1\r\n"  // likewise
             "[Brak Info 8]\r\nuse=1\r\nindex=0\r\n");
  // Old values planted here must be gone after the load, as neither unit 1 nor channel 0 is named
  // by a section.
  model_->m_BrakInfo[1].wBrakSources = 7;
  model_->m_OutputChannels[0].bBrakServed = 1;
  model_->LoadBrakInfo();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_BrakInfo[2].nSecondOut, 2);
  EXPECT_EQ(m.m_BrakInfo[2].nFirstOut, BRAK_NO_CHANNEL);
  EXPECT_EQ(m.m_BrakInfo[0].nFirstOut, 7);
  EXPECT_EQ(m.m_BrakInfo[1].nFirstOut, BRAK_NO_CHANNEL);
  EXPECT_EQ(m.m_BrakInfo[1].nSecondOut, BRAK_NO_CHANNEL);
  EXPECT_EQ(m.m_BrakInfo[1].wBrakSources, 0);
  EXPECT_EQ(m.m_BrakInfo[3].nFirstOut, BRAK_NO_CHANNEL);
  // Channels 3, 5 and 6 are marked as served although no unit input points to them, because the
  // flag depends on use being 1 and not on a valid index. Channel 4 stays clear as its use is 2.
  const BYTE served[MAX_OUTPUT] = {0, 0, 1, 1, 0, 1, 1, 1};
  for (int o = 0; o < MAX_OUTPUT; ++o) EXPECT_EQ(m.m_OutputChannels[o].bBrakServed, served[o]) << o;
}

// PD is entry 0 and SC entry 2. Any channel count without a section of its own is 24, and the 7
// given for Use is reduced to 1, in memory and then in the file.
TEST_F(ModelTest, MonitoringLoadsAndSavesInPlace) {
  WriteUtf16(kMonitoringCfg, "[Other]\r\nkeep=1\r\n[PD]\r\nUse=1\r\nCount=5\r\n[SC]\r\nUse=7\r\nCount=12\r\n"
                             "[SC 3]\r\nChannelCnt=16\r\n");
  model_->LoadMonitoring();
  _monitoring_info& mon = model_->m_Monitoring;
  EXPECT_EQ(mon.bUse[0], 1);
  EXPECT_EQ(mon.bUse[1], 0);
  EXPECT_EQ(mon.bUse[2], 1);
  EXPECT_EQ(mon.nCount[0], 5);
  EXPECT_EQ(mon.nCount[2], 12);
  EXPECT_EQ(mon.nSCChannel[2], 16);
  EXPECT_EQ(mon.nSCChannel[0], 24);
  EXPECT_EQ(mon.nSCChannel[11], 24);

  // Entry 3 has no section in the file yet, so the comparison at the end also covers one that the
  // save has to add.
  mon.bUse[3] = 1;
  mon.nCount[3] = 20;
  model_->SaveMonitoring();
  EXPECT_EQ(Value(kMonitoringCfg, L"Other", L"keep"), L"1");
  EXPECT_EQ(Value(kMonitoringCfg, L"SC", L"Use"), L"1");
  EXPECT_EQ(Value(kMonitoringCfg, L"SC 12", L"ChannelCnt"), L"24");
  // A copy, because mon refers to the model's own structure and could not serve as the expected
  // value after the reload.
  const _monitoring_info saved = mon;
  Restart();
  model_->LoadMonitoring();
  EXPECT_EQ(std::memcmp(&model_->m_Monitoring, &saved, sizeof(saved)), 0);
}

// Ten sources are read: section 11 is ignored and its entry keeps an empty name, whereas a missing
// section within the ten gives "No Name".
TEST_F(ModelTest, SourcesComeFromDeviceCfg) {
  WriteNarrow(kDeviceCfg,
              "[SOURCE 1]\r\nUse=5\r\nName=라디오 튜너\r\nType=4\r\nPort=2\r\nOrder1=3\r\nOrder8=300\r\n"
              "[SOURCE 10]\r\nUse=0\r\nName=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n[SOURCE 11]\r\nName=never\r\n");
  model_->LoadSources();
  const _source_info* s = model_->m_Sources;
  EXPECT_EQ(s[0].bUse, 1);
  EXPECT_STREQ(s[0].szName, L"라디오 튜너");
  EXPECT_EQ(s[0].nType, 4);
  EXPECT_EQ(s[0].nPort, 2);
  EXPECT_EQ(s[0].byOrder[0], 3);
  // An order missing from the file defaults to its own position counted from 0, so Order2 gives 1.
  EXPECT_EQ(s[0].byOrder[1], 1);
  // Orders are stored in one byte, so 300 is kept as 44.
  EXPECT_EQ(s[0].byOrder[7], 300 & 0xFF);
  EXPECT_STREQ(s[9].szName, L"ABCDEFGHIJKLMNOPQRS");  // 19 characters
  EXPECT_STREQ(s[5].szName, L"No Name");
  EXPECT_STREQ(s[10].szName, L"");
}

}  // namespace
