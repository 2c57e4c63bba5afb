/*
 * Fills a CSystemConfig to its limits with values computed from the indexes, and writes such a
 * model to the configuration files. The values are the same on every run but differ between
 * neighbours, so a swapped or shifted entry shows when the files are loaded again. Writing runs
 * the model's own save methods first, then writes the sources, remote-microphone flags and Brak
 * sections key by key. The paths of g_INIManager must be set before anything is written.
 */
#include "console/config/tests/full_installation.h"

#include <cwchar>

#include "console/config/INIManager.h"
#include "common/panels/VolumeSteps.h"
#include "platform/profile/profile.h"

namespace kmodeltest {

namespace {

// N comes from the array itself, so the text is cut to what the field holds. Clearing the whole
// field first keeps it terminated and leaves no old characters behind the new name.
template <size_t N>
void SetText(wchar_t (&field)[N], const CString& text) {
  std::wmemset(field, L'\0', N);
  std::wcsncpy(field, text.GetString(), N - 1);
}

CString Dec(int v) {
  CString s;
  s.Format(L"%d", v);
  return s;
}

}  // namespace

void FillFullInstallation(CSystemConfig& m) {
  m.m_nZoneCount = MAX_ZONE;
  for (int z = 0; z < MAX_ZONE; ++z) {
    _zone_info& zone = m.m_Zones[z];
    // Zones fill one unit after another: with 16 outputs to a unit, zone 37 is on unit 2 at index
    // 5.
    zone.nLumo = z / MAX_LUMO_OUTPUT;
    zone.nIndex = z % MAX_LUMO_OUTPUT;
    zone.nOut = z % MAX_OUTPUT;
    // Since 7 and 160 have no common factor, each slot number appears exactly once: zone 23 gets
    // 161 % 160 = 1. nFirstSlot is simply the reverse order.
    zone.nNewSlot = (z * 7) % MAX_ZONE;
    zone.nFirstSlot = MAX_ZONE - 1 - z;
    CString name;
    name.Format(L"%d층 방송구역", z + 1);
    SetText(zone.szName, name);
    // Unit and index combine to the zone number again (2 * 16 + 5 = 37), so both name tables
    // agree.
    std::wcsncpy(m.m_ZoneNames[zone.nLumo * MAX_LUMO_OUTPUT + zone.nIndex], name.GetString(), ZONE_NAME_CHARS - 1);
  }

  m.m_nGroupCount = MAX_GROUP;
  for (int g = 0; g < MAX_GROUP; ++g) {
    _group_info& group = m.m_Groups[g];
    // Every third group is unused but still gets a name and zones, so a loader cannot take
    // contents for use.
    group.bUse = g % 3 != 2;
    CString name;
    name.Format(L"그룹 %d 본관", g + 1);
    SetText(group.szName, name);
    // Add appends, so filling the same model twice would double the list without this.
    group.arZones.RemoveAll();
    // The step depends on the group: group 0 takes 0, 5, 10 and so on, group 3 takes 3, 11, 19.
    for (int z = g; z < MAX_ZONE; z += 5 + g % 4) group.arZones.Add(z);
  }

  m.m_nPresetCount = MAX_PRESET;
  for (int p = 0; p < MAX_PRESET; ++p) {
    _preset_info& preset = m.m_Presets[p];
    CString name;
    name.Format(L"프리셋 %d 아침방송", p + 1);
    SetText(preset.szName, name);
    m.m_bPresetUsed[p] = 1;
    // A single source bit for each preset; presets 10 and 11 use bits 0 and 1 again.
    preset.wSource = static_cast<WORD>(1u << (p % 10));
    preset.nGroupCnt = 0;
    for (int g = 0; g < MAX_GROUP; ++g) {
      preset.bGroup[g] = (g + p) % 4 == 0;
      preset.nGroupCnt += preset.bGroup[g];
    }
    preset.nZoneCnt = 0;
    for (int z = 0; z < MAX_ZONE; ++z) {
      // Multiples of 7 give 23 of the 160 zones. For p = 6 the factor is 7 itself, so that preset
      // has all zones set.
      preset.bZone[z] = (z * (p + 1)) % 7 == 0;
      preset.nZoneCnt += preset.bZone[z];
    }
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      // The remainder keeps the step within 0 to 50 before it is turned into a level code.
      preset.byOutput[o] = static_cast<BYTE>(IndexToLevelCode((o * 7 + p) % 51));
      for (int i = 0; i < MAX_INPUT_CH; ++i) preset.byMixing[o][i] = static_cast<BYTE>(IndexToLevelCode((o + i + p) % 51));
      for (int b = 0; b < MAX_EQ_BAND; ++b) preset.byEq[o][b] = static_cast<BYTE>((o + b + p) % 25);
      preset.wOutputSource[o] = static_cast<WORD>((o + p) % 11);
    }
    for (int i = 0; i < MAX_INPUT_CH; ++i) preset.byInput[i] = static_cast<BYTE>(IndexToLevelCode((i * 3 + p) % 51));
  }

  for (int r = 0; r < MAX_RM; ++r) {
    m.m_bRMUse[r] = r != 2;
    m.m_bBGMUse[r] = r % 2;
    for (int v = 0; v < MAX_RM_MACRO; ++v) {
      _rm_macro& macro = m.m_RMMacros[r][v];
      macro.bUsed = 1;
      macro.nZoneCnt = 0;
      for (int z = 0; z < MAX_ZONE; ++z) {
        // The divisor runs from 3 to 7, so a macro has at most 54 of the 160 zones and the count
        // fits its BYTE.
        macro.bZone[z] = (z + v + r) % (3 + v % 5) == 0;
        macro.nZoneCnt = static_cast<BYTE>(macro.nZoneCnt + macro.bZone[z]);
      }
    }
    m.m_nRMTotal[r] = MAX_RM_MACRO;
  }

  const int counts[MONITOR_KINDS] = {20, 20, 12, 20};
  for (int k = 0; k < MONITOR_KINDS; ++k) {
    m.m_Monitoring.bUse[k] = 1;
    m.m_Monitoring.nCount[k] = counts[k];
  }
  for (int n = 0; n < MAX_SC; ++n) m.m_Monitoring.nSCChannel[n] = 8 + n;

  for (int s = 0; s < MAX_DEVICE_SOURCE; ++s) {
    _source_info& source = m.m_Sources[s];
    source.bUse = s != 6;
    source.nPort = s % 5;
    source.nType = s % 9;
    // For a given output the ten sources get the places 1 to 10 without repeats: at output 3,
    // source 8 gets 1 + 11 % 10 = 2.
    for (int o = 0; o < MAX_OUTPUT; ++o) source.byOrder[o] = static_cast<BYTE>(1 + (s + o) % 10);
    CString name;
    name.Format(L"음원 %d CD", s + 1);
    SetText(source.szName, name);
  }

  for (int b = 0; b < MAX_BRAK; ++b) {
    // Neighbouring outputs form a pair, so unit 1 has outputs 2 and 3.
    m.m_BrakInfo[b].nFirstOut = 2 * b;
    m.m_BrakInfo[b].nSecondOut = 2 * b + 1;
  }
  for (_output_channel& channel : m.m_OutputChannels) channel.bBrakServed = 1;
}

void WriteFullInstallation(CSystemConfig& m) {
  m.SaveZones();
  m.SaveGroups();
  m.SavePresets();
  m.SaveRM1Macros();
  m.SaveRM2Macros();
  m.SaveRM3Macros();
  m.SaveRM4Macros();
  m.SaveMonitoring();

  kprofile::ProfileRewrite device(g_INIManager.GetFilePath(1));
  for (int s = 0; s < MAX_DEVICE_SOURCE; ++s) {
    const _source_info& source = m.m_Sources[s];
    CString section;
    section.Format(L"SOURCE %d", s + 1);
    device.WriteString(section, L"Use", Dec(source.bUse));
    device.WriteString(section, L"Name", source.szName);
    device.WriteString(section, L"Type", Dec(source.nType));
    device.WriteString(section, L"Port", Dec(source.nPort));
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      CString key;
      key.Format(L"Order%d", o + 1);
      device.WriteString(section, key, Dec(source.byOrder[o]));
    }
  }
  for (int r = 0; r < MAX_RM; ++r) {
    CString key;
    key.Format(L"RM %d", r + 1);
    device.WriteString(L"SYSTEM", key, Dec(m.m_bRMUse[r]));
    key.Format(L"BGM %d", r + 1);
    device.WriteString(L"SYSTEM", key, Dec(m.m_bBGMUse[r]));
  }
  device.Commit();

  // Opened on the existing contents of file 4, so the Brak sections are added to what is there.
  kprofile::ProfileRewrite zones(g_INIManager.GetFilePath(4), kprofile::ProfileRewrite::Start::Existing);
  for (int b = 0; b < MAX_BRAK; ++b) {
    const int channels[2] = {m.m_BrakInfo[b].nFirstOut, m.m_BrakInfo[b].nSecondOut};
    for (int half = 0; half < 2; ++half) {
      // A half without a valid output gets no section.
      if (channels[half] < 0 || channels[half] >= MAX_OUTPUT) continue;
      CString section;
      section.Format(L"Brak Info %d", channels[half] + 1);
      // Sections count outputs from 1, while the index counts halves from 0: the second half of
      // unit 1 on output 3 gives "Brak Info 4" with index 3.
      zones.WriteString(section, L"use", L"1");
      zones.WriteString(section, L"index", Dec(2 * b + half));
    }
  }
  zones.Commit();
}

}  // namespace kmodeltest
