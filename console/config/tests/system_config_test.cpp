// The model as a whole: construction, the empty installation and a full installation that
// goes through its writers and loaders unchanged.
#include <cstring>
#include <string>

#include "console/config/GrobalControl.h"
#include "console/config/tests/full_installation.h"
#include "console/config/tests/model_fixture.h"
#include "platform/base/codepage.h"

namespace {

using kmodeltest::ModelTest;

// Ids that NativePath turns into file paths. The remaining files of the installation appear below
// by bare number.
constexpr int kZoneCfg = 4, kGroupCfg = 5, kPresetCfg = 7, kMonitoringCfg = 25;

TEST(GrobalControlTest, StartsLockedWithNobodyLoggedIn) {
  CGrobalControl gc;
  _listmember zero = {};
  // Comparing the raw bytes covers the whole record, so a newly added member is checked as well
  // without a change here.
  EXPECT_EQ(std::memcmp(&gc.m_CurrentUser, &zero, sizeof(zero)), 0);
  EXPECT_EQ(gc.m_bLocked, 1);
  EXPECT_EQ(gc.m_bStartupPending, 1);
  EXPECT_EQ(gc.m_bEnglish, 0);
  EXPECT_EQ(gc.m_bRemoteServer, 1);
  EXPECT_EQ(gc.m_bPresetReady, 1);
  EXPECT_EQ(gc.m_bRMTableDone, 1);
  EXPECT_EQ(gc.m_bZoneCmdReady, 1);
  EXPECT_EQ(gc.m_byPDPowerValue, 1);
  EXPECT_EQ(gc.m_nPresetSeq, -1);
  EXPECT_EQ(gc.m_nZoneCmdSeq, -1);
  EXPECT_EQ(gc.m_nScenarioSending, -1);
  EXPECT_EQ(gc.m_nScenarioSeq, 0);
  for (auto& flag : gc.m_bSendTable) EXPECT_EQ(flag, 0);
  for (auto& power : gc.m_nPDPower) EXPECT_EQ(power, -1);
  // The lamps are only required to differ from 2; their exact starting value is left open.
  for (auto& lamp : gc.m_nMonitorLamp) EXPECT_NE(lamp, 2);
  EXPECT_EQ(gc.m_StopOnAirRequest.szAddress[0], L'\0');
  // The global is built the same way.
  EXPECT_EQ(g_GrolbalControl.m_bLocked, 1);
  // Entering requires an initialized critical section, so this pair shows that constructing the
  // global has already set up its lock by the time a test runs.
  EnterCriticalSection(&g_GrolbalControl.m_csLock);
  LeaveCriticalSection(&g_GrolbalControl.m_csLock);
}

// With no files to read, LoadAll must still leave every table in a defined state. The expectations
// below are therefore the defaults that a missing file stands for, and they are not all zero.
TEST_F(ModelTest, EmptyFolderLoadsAnEmptyModel) {
  model_->LoadAll();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_nZoneCount, 0);
  EXPECT_EQ(m.m_nGroupCount, 0);
  EXPECT_EQ(m.m_nPresetCount, 0);
  for (int r = 0; r < MAX_RM; ++r) EXPECT_EQ(m.m_nRMTotal[r], 0);
  for (int g = 0; g < MAX_GROUP; ++g) EXPECT_EQ(m.m_Groups[g].arZones.GetSize(), 0);
  for (int z = 0; z < MAX_ZONE; ++z) {
    // Default names count from 1 while the arrays count from 0, so zone index 0 is called "Zone
    // 1".
    EXPECT_EQ(CString(m.m_ZoneNames[z]), kbase::FormatW(L"Zone %d", z + 1));
    EXPECT_EQ(m.m_Zones[z].bLastFlag, 1);
    EXPECT_EQ(m.m_Zones[z].bEnabled, 0);
    for (BYTE b : m.m_ZoneAddr[z]) EXPECT_EQ(b, 0xFF);
  }
  for (int b = 0; b < MAX_BRAK; ++b) {
    EXPECT_EQ(CString(m.m_BrakInfo[b].szName), kbase::FormatW(L"Brak %d", b + 1));
    EXPECT_EQ(m.m_BrakInfo[b].nFirstOut, BRAK_NO_CHANNEL);
    EXPECT_EQ(m.m_BrakInfo[b].nSecondOut, BRAK_NO_CHANNEL);
  }
  for (const _output_channel& channel : m.m_OutputChannels) {
    EXPECT_EQ(channel.byValue, 16);
    EXPECT_EQ(channel.bBrakServed, 0);
  }
  for (int s = 0; s < MAX_SOURCE; ++s) {
    // Only the first MAX_DEVICE_SOURCE entries get a placeholder name and a set order byte at
    // position 7; the entries after them stay blank.
    EXPECT_STREQ(m.m_Sources[s].szName, s < MAX_DEVICE_SOURCE ? L"No Name" : L"");
    EXPECT_EQ(m.m_Sources[s].byOrder[7], s < MAX_DEVICE_SOURCE ? 1 : 0);
  }
  for (int n = 0; n < MAX_SC; ++n) EXPECT_EQ(m.m_Monitoring.nSCChannel[n], 24);
  // The cast is needed because this bit pattern does not fit a positive int; the stored level
  // reads as a negative number.
  for (int level : m.m_nSchedSavedLevel) EXPECT_EQ(static_cast<unsigned>(level), 0xA1A1A1A1u);
  EXPECT_EQ(m.m_nWeek, -1);
  EXPECT_EQ(m.m_nListInWeek, -1);
  EXPECT_EQ(m.m_bDirectPreset, 1);
  EXPECT_EQ(m.m_nPDOnTime, 10);
  EXPECT_EQ(m.m_bMessageSet, 1);
  // Each routing block: absent, BGM off, 480 empty entries.
  for (int r = 0; r < MAX_RM; ++r) {
    EXPECT_EQ(m.m_RMRouting[r][0], 7);
    EXPECT_EQ(m.m_RMRouting[r][1], 1);
    for (int e = 0; e < MAX_RM_MACRO * MAX_LUMO; ++e) {
      // Two header bytes come first, then three bytes per entry: entry 0 starts at byte 2, entry 1
      // at byte 5 and entry 479 at byte 1439, so a block uses 1442 bytes.
      const BYTE* entry = m.m_RMRouting[r] + 2 + 3 * e;
      // ASSERT ends the test at the first wrong entry, which keeps one misplaced block from
      // printing hundreds of failures.
      ASSERT_TRUE(entry[0] == 255 && entry[1] == 0 && entry[2] == 0) << e;
    }
  }
}

// The tables that the files hold, and what the loaders derive from them.
void ExpectSameModel(const CSystemConfig& a, const CSystemConfig& b, bool derived) {
  // The zone loops run to a's count and index both models with it, so a mismatch ends the
  // comparison here. The ASSERT leaves only this function; the calling test carries on.
  ASSERT_EQ(a.m_nZoneCount, b.m_nZoneCount);
  for (int z = 0; z < a.m_nZoneCount; ++z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(a.m_Zones[z].nLumo, b.m_Zones[z].nLumo);
    EXPECT_EQ(a.m_Zones[z].nIndex, b.m_Zones[z].nIndex);
    EXPECT_EQ(a.m_Zones[z].nOut, b.m_Zones[z].nOut);
    EXPECT_EQ(a.m_Zones[z].nNewSlot, b.m_Zones[z].nNewSlot);
    EXPECT_EQ(a.m_Zones[z].nFirstSlot, b.m_Zones[z].nFirstSlot);
    EXPECT_STREQ(a.m_Zones[z].szName, b.m_Zones[z].szName);
  }
  for (int i = 0; i < MAX_ZONE; ++i) EXPECT_STREQ(a.m_ZoneNames[i], b.m_ZoneNames[i]);
  EXPECT_EQ(a.m_nGroupCount, b.m_nGroupCount);
  for (int g = 0; g < MAX_GROUP; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(a.m_Groups[g].bUse, b.m_Groups[g].bUse);
    EXPECT_STREQ(a.m_Groups[g].szName, b.m_Groups[g].szName);
    EXPECT_EQ(a.m_Groups[g].arZones.vec(), b.m_Groups[g].arZones.vec());
  }
  EXPECT_EQ(a.m_nPresetCount, b.m_nPresetCount);
  EXPECT_EQ(std::memcmp(a.m_bPresetUsed, b.m_bPresetUsed, sizeof(a.m_bPresetUsed)), 0);
  for (int p = 0; p < MAX_PRESET; ++p) {
    // Presets are compared as raw memory, including bytes behind a string's terminator and any
    // padding. Loading therefore has to reproduce unused bytes too, unlike the names above, which
    // are compared only up to their terminator.
    EXPECT_EQ(std::memcmp(&a.m_Presets[p], &b.m_Presets[p], sizeof(_preset_info)), 0) << "preset " << p;
  }
  EXPECT_EQ(std::memcmp(a.m_bRMUse, b.m_bRMUse, sizeof(a.m_bRMUse)), 0);
  EXPECT_EQ(std::memcmp(a.m_bBGMUse, b.m_bBGMUse, sizeof(a.m_bBGMUse)), 0);
  EXPECT_EQ(std::memcmp(a.m_nRMTotal, b.m_nRMTotal, sizeof(a.m_nRMTotal)), 0);
  EXPECT_EQ(std::memcmp(a.m_RMMacros, b.m_RMMacros, sizeof(a.m_RMMacros)), 0);
  EXPECT_EQ(std::memcmp(&a.m_Monitoring, &b.m_Monitoring, sizeof(_monitoring_info)), 0);
  for (int s = 0; s < MAX_SOURCE; ++s) {
    EXPECT_EQ(a.m_Sources[s].bUse, b.m_Sources[s].bUse);
    EXPECT_EQ(a.m_Sources[s].nPort, b.m_Sources[s].nPort);
    EXPECT_EQ(a.m_Sources[s].nType, b.m_Sources[s].nType);
    EXPECT_EQ(std::memcmp(a.m_Sources[s].byOrder, b.m_Sources[s].byOrder, MAX_OUTPUT), 0);
    EXPECT_STREQ(a.m_Sources[s].szName, b.m_Sources[s].szName);
  }
  for (int r = 0; r < MAX_BRAK; ++r) {
    EXPECT_EQ(a.m_BrakInfo[r].nFirstOut, b.m_BrakInfo[r].nFirstOut);
    EXPECT_EQ(a.m_BrakInfo[r].nSecondOut, b.m_BrakInfo[r].nSecondOut);
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) EXPECT_EQ(a.m_OutputChannels[o].bBrakServed, b.m_OutputChannels[o].bBrakServed);
  // The tables below are filled in while loading. A model that was only filled by hand may not be
  // compared on them, so the caller passes true only when both models have been through LoadAll.
  if (!derived) return;
  EXPECT_EQ(std::memcmp(a.m_ZoneAddr, b.m_ZoneAddr, sizeof(a.m_ZoneAddr)), 0);
  EXPECT_EQ(std::memcmp(a.m_bLumoUsed, b.m_bLumoUsed, sizeof(a.m_bLumoUsed)), 0);
  EXPECT_EQ(std::memcmp(a.m_GroupMasks, b.m_GroupMasks, sizeof(a.m_GroupMasks)), 0);
  EXPECT_EQ(std::memcmp(a.m_RMRouting, b.m_RMRouting, sizeof(a.m_RMRouting)), 0);
  for (int z = 0; z < a.m_nZoneCount; ++z) EXPECT_EQ(a.m_Zones[z].bEnabled, b.m_Zones[z].bEnabled);
}

class FullInstallationTest : public ModelTest {
 protected:
  // The files written for the installation, one after the other.
  std::string ReadAllFiles() const {
    std::string all;
    // The order is fixed so that two snapshots can be compared as one string. The separator keeps
    // file borders visible: without it, "ab" followed by "c" would equal "a" followed by "bc".
    for (int id : {1, kZoneCfg, kGroupCfg, kPresetCfg, 8, 9, 10, 11, kMonitoringCfg}) {
      all += ktest::ReadFile(NativePath(id)) + '\x01';
    }
    return all;
  }
  // Re-encodes a file written by the writers into the narrow code page.
  void MakeNarrow(int id) {
    const std::string bytes = ktest::ReadFile(NativePath(id));
    // The first two bytes must be the UTF-16 little-endian mark. Stopping here also protects the
    // next statement, where size() - 2 would wrap around for a shorter file.
    ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    const std::wstring text =
        kbase::Utf16LeToWide(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2, bytes.size() - 2);
    ktest::WriteFile(NativePath(id), kbase::WideToNarrow(text));
  }
};

// Runs three loads in a row: from the files of the hand-filled model, from the files which the
// loaded model wrote itself, and from the same files in the narrow code page. Each result is
// compared with an earlier model.
TEST_F(FullInstallationTest, WrittenAndLoadedAgainGivesTheSameModel) {
  kmodeltest::FillFullInstallation(*model_);
  kmodeltest::WriteFullInstallation(*model_);
  const std::string canonical = ReadAllFiles();
  for (int id : {kZoneCfg, kGroupCfg, kPresetCfg, 8, 11, kMonitoringCfg}) {
    EXPECT_EQ(ktest::ReadFile(NativePath(id)).substr(0, 2), std::string("\xFF\xFE", 2)) << id;
  }

  // Moving the model out keeps it alive as the reference while Restart supplies a fresh one for
  // loading.
  std::unique_ptr<CSystemConfig> filled = std::move(model_);
  Restart();
  // Must be set before LoadAll, which derives the per-unit counters from it: a count of 2 gives
  // the 3 expected in m_nLumoFaultLeft below. Each Restart needs it again.
  model_->m_nLumoFaultCount = 2;
  const std::int64_t before = clock_.NowMs();
  model_->LoadAll();
  EXPECT_EQ(clock_.NowMs() - before, MAX_ZONE);  // the 1 ms pause after each zone
  // The filled model never went through the loaders, so the derived tables are left out here and
  // the next lines check samples of them directly.
  ExpectSameModel(*filled, *model_, false);
  for (int u = 0; u < MAX_LUMO; ++u) {
    EXPECT_EQ(model_->m_bLumoUsed[u], 1);
    EXPECT_EQ(model_->m_nLumoFaultLeft[u], 3);
  }
  // Index 17 is the eighteenth zone, matching the 18 in its name. It shows that name, address and
  // enabled flag all land on the same index.
  EXPECT_EQ(model_->m_Zones[17].bEnabled, 1);
  EXPECT_EQ(model_->m_ZoneAddr[17][0], 1);
  EXPECT_EQ(model_->m_ZoneAddr[17][1], 1);
  EXPECT_STREQ(model_->m_ZoneNames[17], L"18층 방송구역");

  // The loaded model written back gives the same files, and loading them the same model.
  kmodeltest::WriteFullInstallation(*model_);
  // Byte equality is stricter than equal models: neither loading nor writing may drop, reorder or
  // reformat anything.
  EXPECT_EQ(ReadAllFiles(), canonical);
  // From here the reference is a loaded model, so the later comparisons can include the derived
  // tables.
  std::unique_ptr<CSystemConfig> first = std::move(model_);
  Restart();
  model_->m_nLumoFaultCount = 2;
  model_->LoadAll();
  ExpectSameModel(*first, *model_, true);

  // Files in the narrow code page load to the same model.
  for (int id : {1, kZoneCfg, kGroupCfg, kPresetCfg, 8, 9, 10, 11}) MakeNarrow(id);
  // MakeNarrow replaced the files directly instead of going through the model's writers, so cached
  // content has to be dropped before the next load reads them.
  kprofile::FlushCache();
  Restart();
  model_->m_nLumoFaultCount = 2;
  model_->LoadAll();
  ExpectSameModel(*first, *model_, true);
}

}  // namespace
