// Zone groups (Group_Cfg) and presets (Preset_Cfg).
#include <algorithm>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadString;
using kmodel::SplitAll;
using kmodel::ToInt;

namespace {

constexpr int kGroupCfg = 5;
constexpr int kPresetCfg = 7;

// Reads a list of step indexes into level codes, piece by piece: a missing or empty piece
// leaves its level as it was; an empty list sets every level to the off code.
void ReadLevels(const CString& list, BYTE* levels, int count) {
  if (list.IsEmpty()) {
    std::fill(levels, levels + count, static_cast<BYTE>(LEVEL_CODE_OFF));
    return;
  }
  const std::vector<CString> pieces = SplitAll(list);
  for (int i = 0; i < count && i < static_cast<int>(pieces.size()); ++i) {
    if (!pieces[i].IsEmpty()) levels[i] = static_cast<BYTE>(IndexToLevelCode(ToInt(pieces[i])));
  }
}

// Reads a list of plain numbers, piece by piece, the same way; an empty list sets every value
// to emptyValue.
template <class T>
void ReadValues(const CString& list, T* values, int count, T emptyValue) {
  if (list.IsEmpty()) {
    std::fill(values, values + count, emptyValue);
    return;
  }
  const std::vector<CString> pieces = SplitAll(list);
  for (int i = 0; i < count && i < static_cast<int>(pieces.size()); ++i) {
    if (!pieces[i].IsEmpty()) values[i] = static_cast<T>(ToInt(pieces[i]));
  }
}

// Sets the flag of every index (0..size-1) among the first count non-empty pieces; an empty
// list clears every flag, flags already set otherwise stay set.
void ReadFlags(const CString& list, int count, BYTE* flags, int size) {
  if (list.IsEmpty()) {
    std::fill(flags, flags + size, static_cast<BYTE>(0));
    return;
  }
  const std::vector<CString> pieces = kprofile::ListPieces(list);
  for (int i = 0; i < count && i < static_cast<int>(pieces.size()); ++i) {
    const int index = ToInt(pieces[i]);
    if (index >= 0 && index < size) flags[index] = 1;
  }
}

template <class T>
CString JoinLevels(const T* codes, int count) {
  std::vector<int> steps;
  for (int i = 0; i < count; ++i) steps.push_back(LevelCodeToIndex(codes[i]));
  return JoinDecimal(steps);
}

}  // namespace

void CSystemConfig::LoadGroups() {
  const CString path = g_INIManager.GetFilePath(kGroupCfg);
  if (path.IsEmpty()) return;
  const int zoneLimit = ZoneLimit();
  kmodel::DroppedNumbers dropped;
  // Every slot is read; "Total" counts the groups in use. A total that disagrees is logged and
  // the next save writes the right one.
  int inUse = 0;
  for (int g = 1; g <= MAX_GROUP; ++g) {
    CString section;
    section.Format(L"Group %d", g);
    _group_info& group = m_Groups[g - 1];
    _group_mask& mask = m_GroupMasks[g - 1];
    group.bUse = ReadInt(section, L"use", 0, path) != 0 ? 1 : 0;
    inUse += group.bUse;
    mask.wUse = group.bUse;
    CopyCut(group.szName, ReadString(section, L"name", L"", path));
    const CString list = ReadString(section, L"Zone", L"", path);
    group.arZones.RemoveAll();
    // The zones are the pieces the list holds, whatever "count" says.
    kmodel::CountedListSize(list, section, L"count", path);
    if (list.IsEmpty()) continue;
    std::fill(std::begin(mask.wZoneMask), std::end(mask.wZoneMask), static_cast<WORD>(0));
    for (const CString& piece : kprofile::ListPieces(list)) {
      const int z = ToInt(piece);
      if (z < 0 || z >= zoneLimit) {
        dropped.Add(z);
        continue;
      }
      group.arZones.Add(z);
      mask.wZoneMask[z / 16] |= static_cast<WORD>(1u << (z % 16));
    }
  }
  kmodel::NoteDropped(dropped, kGroupCfg, m_bZonesDropped);
  m_nGroupCount = inUse;
  kmodel::NoteCount(path, L"Group", L"Total", kprofile::ReadCount(L"Group", L"Total", path), inUse, inUse);
}

bool CSystemConfig::SaveGroups() {
  const CString path = g_INIManager.GetFilePath(kGroupCfg);
  if (path.IsEmpty()) return false;
  int inUse = 0;
  for (const _group_info& group : m_Groups) inUse += group.bUse ? 1 : 0;
  m_nGroupCount = inUse;
  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"Group", L"");
  file.WriteString(L"Group", L"Total", Decimal(inUse));
  for (int g = 1; g <= MAX_GROUP; ++g) {
    const _group_info& group = m_Groups[g - 1];
    CString section;
    section.Format(L"Group %d", g);
    file.WriteSection(section, L"");
    file.WriteString(section, L"use", Decimal(group.bUse));
    file.WriteString(section, L"name", group.szName);
    file.WriteString(section, L"count", Decimal(group.arZones.GetSize()));
    std::vector<int> kept;
    for (int z : group.arZones) {
      if (z < m_nZoneCount) kept.push_back(z);
    }
    if (static_cast<int>(kept.size()) < group.arZones.GetSize()) {
      file.WriteString(section, L"count", Decimal(static_cast<long long>(kept.size())));
    }
    file.WriteString(section, L"Zone", JoinDecimal(kept));
  }
  return file.Commit();
}

void CSystemConfig::LoadPresets() {
  const CString path = g_INIManager.GetFilePath(kPresetCfg);
  if (path.IsEmpty()) return;
  // Every slot is read; the presets are the named ones, whatever "Total" says (a total that
  // disagrees is logged, and the next save writes the right one).
  int named = 0;
  for (int p = 1; p <= MAX_PRESET; ++p) {
    CString section;
    section.Format(L"Preset %d", p);
    _preset_info& preset = m_Presets[p - 1];
    CopyCut(preset.szName, ReadString(section, L"name", L"", path));
    if (preset.szName[0] != L'\0') {
      m_bPresetUsed[p - 1] = 1;
      ++named;
    } else {
      m_bPresetUsed[p - 1] = 0;
    }
    preset.wSource = static_cast<WORD>(ReadInt(section, L"Source", 0, path));
    const CString groups = ReadString(section, L"Group", L"", path);
    preset.nGroupCnt = kmodel::CountedListSize(groups, section, L"Group_cnt", path);
    ReadFlags(groups, preset.nGroupCnt, preset.bGroup, MAX_GROUP);
    const CString zones = ReadString(section, L"Zone", L"", path);
    preset.nZoneCnt = kmodel::CountedListSize(zones, section, L"Zone_cnt", path);
    ReadFlags(zones, preset.nZoneCnt, preset.bZone, MAX_ZONE);
    ReadLevels(ReadString(section, L"Output", L"", path), preset.byOutput, MAX_OUTPUT);
    ReadLevels(ReadString(section, L"Input", L"", path), preset.byInput, MAX_INPUT_CH);
    ReadLevels(ReadString(section, L"Mixing", L"", path), &preset.byMixing[0][0], MAX_OUTPUT * MAX_INPUT_CH);
    ReadValues<BYTE>(ReadString(section, L"EQ", L"", path), &preset.byEq[0][0], MAX_OUTPUT * MAX_EQ_BAND, EQ_DEFAULT);
    ReadValues<WORD>(ReadString(section, L"Output Source", L"", path), preset.wOutputSource, MAX_OUTPUT, 0);
  }
  m_nPresetCount = named;
  kmodel::NoteCount(path, L"Preset", L"Total", kprofile::ReadCount(L"Preset", L"Total", path), named, named);
}

bool CSystemConfig::SavePresets() {
  const CString path = g_INIManager.GetFilePath(kPresetCfg);
  if (path.IsEmpty()) return false;
  // Every named preset is written, and the total is their number.
  int named = 0;
  for (const _preset_info& preset : m_Presets)
    if (preset.szName[0] != L'\0') ++named;
  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"Preset", L"");
  file.WriteString(L"Preset", L"Total", Decimal(named));
  for (int p = 1; p <= MAX_PRESET; ++p) {
    const _preset_info& preset = m_Presets[p - 1];
    if (preset.szName[0] == L'\0') continue;
    CString section;
    section.Format(L"Preset %d", p);
    std::vector<int> groups;
    for (int g = 0; g < MAX_GROUP; ++g) {
      if (preset.bGroup[g]) groups.push_back(g);
    }
    std::vector<int> zones;
    for (int z = 0; z < ZoneLimit(); ++z) {
      if (preset.bZone[z]) zones.push_back(z);
    }
    file.WriteSection(section, L"");
    file.WriteString(section, L"Name", preset.szName);
    file.WriteString(section, L"Source", Decimal(preset.wSource));
    file.WriteString(section, L"Group_cnt", Decimal(static_cast<long long>(groups.size())));
    file.WriteString(section, L"Group", JoinDecimal(groups));
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"Zone", JoinDecimal(zones));
    file.WriteString(section, L"Output", JoinLevels(preset.byOutput, MAX_OUTPUT));
    file.WriteString(section, L"Input", JoinLevels(preset.byInput, MAX_INPUT_CH));
    file.WriteString(section, L"Mixing", JoinLevels(&preset.byMixing[0][0], MAX_OUTPUT * MAX_INPUT_CH));
    file.WriteString(section, L"EQ", JoinDecimal(std::vector<int>(&preset.byEq[0][0], &preset.byEq[0][0] + MAX_OUTPUT * MAX_EQ_BAND)));
    file.WriteString(section, L"Output Source", JoinDecimal(std::vector<int>(preset.wOutputSource, preset.wOutputSource + MAX_OUTPUT)));
  }
  return file.Commit();
}
