// The EP MIC, TIMER and CIVIL selections (EPTIMER_Cfg), the fire inputs (FIRE_Cfg) and the
// normal macros (Normal_Macro). The settings screen writes these files itself; the loaders set
// flags only where the lists name them, on the freshly built model. The writers here write the
// model's own tables in the settings screen's formats (a new layout carries the zones over).
#include <vector>

#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "platform/profile/profile.h"

using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadListFlags;
using kmodel::ReadString;

namespace {

constexpr int kFireCfg = 17;
constexpr int kNormalMacro = 20;
constexpr int kEPTimerCfg = 21;

void ReadGroups(const CString& path, const CString& section, BYTE* groups, const CString& where) {
  const CString list = ReadString(section, L"GROUP", L"", path);
  const int count = kmodel::CountedListSize(list, section, L"Group_cnt", path);
  ReadListFlags(list, count, 0, MAX_GROUP, groups, MAX_GROUP, where + L" GROUP");
}

// Zone numbers count from base in the file (1 in EPTIMER_Cfg, 0 elsewhere); returns how many
// zones were set.
int ReadZones(const CString& path, const CString& section, int base, int zoneLimit, BYTE* zones,
              const CString& where, kmodel::DroppedNumbers& dropped) {
  const CString list = ReadString(section, L"ZONE", L"", path);
  const int count = kmodel::CountedListSize(list, section, L"Zone_cnt", path);
  return ReadListFlags(list, count, base, zoneLimit, zones, MAX_ZONE, where + L" ZONE", &dropped);
}

void ReadSelection(const wchar_t* section, int zoneLimit, _eptimer_group& selection, bool* zonesDropped) {
  const CString path = g_INIManager.GetFilePath(kEPTimerCfg);
  const CString where = CString(L"EPTIMER_Cfg [") + section + L"]";
  ReadGroups(path, section, selection.bGroup, where);
  kmodel::DroppedNumbers dropped;
  ReadZones(path, section, 1, zoneLimit, selection.bZone, where, dropped);
  if (dropped.Log(where)) zonesDropped[kEPTimerCfg] = true;
}

// The numbers of the set flags among the first n, counted from base.
std::vector<int> SetFlags(const BYTE* flags, int n, int base = 0) {
  std::vector<int> numbers;
  for (int i = 0; i < n; ++i)
    if (flags[i]) numbers.push_back(i + base);
  return numbers;
}

void WriteList(kprofile::ProfileRewrite& file, const CString& section, const wchar_t* countKey,
               const wchar_t* listKey, const std::vector<int>& numbers) {
  file.WriteString(section, countKey, Decimal(static_cast<long long>(numbers.size())));
  file.WriteString(section, listKey, JoinDecimal(numbers));
}

}  // namespace

void CSystemConfig::LoadEPMicGroup() { ReadSelection(L"EP MIC", ZoneLimit(), m_EPMicGroup, m_bZonesDropped); }
void CSystemConfig::LoadCivilGroup() { ReadSelection(L"CIVIL", ZoneLimit(), m_CivilGroup, m_bZonesDropped); }
void CSystemConfig::LoadTimerGroup() { ReadSelection(L"TIMER", ZoneLimit(), m_TimerGroup, m_bZonesDropped); }

void CSystemConfig::LoadFireInputs() {
  const CString path = g_INIManager.GetFilePath(kFireCfg);
  const int zoneLimit = ZoneLimit();
  // The inputs are the sections "FIRE <n>" the file holds (at most one for each fire input),
  // whatever "Count" says: a count that disagrees is logged and the next save writes the right one.
  kmodel::DroppedNumbers dropped;
  for (long long n : kmodel::ReadCountedSections(L"FIRE", L"Count", L"FIRE ", 1, MAX_FIRE_INPUT, path)) {
    CString section;
    section.Format(L"FIRE %d", n);
    const int unit = ReadInt(section, L"Lumo", 0, path);
    const int input = ReadInt(section, L"Offset", 0, path);
    if (unit < 0 || unit >= MAX_LUMO || input < 0 || input >= MAX_LUMO_OUTPUT) {
      g_EventLog.LogDebug(L" System : ", L"FIRE_Cfg [%s]: Lumo %d Offset %d names no fire input, skipped", section,
                          unit, input);
      continue;
    }
    _fire_input& fire = m_FireInputs[unit][input];
    fire.bConfigured = 1;
    fire.nLumo = unit;
    fire.nOffset = input;
    fire.byType = static_cast<BYTE>(ReadInt(section, L"Type", 0, path));
    // The number of the normal macro (type 1) or the preset (type 3 and up) the input runs.
    const int numbers = fire.byType >= 3 ? MAX_PRESET : MAX_NORMAL_MACRO;
    fire.nNum = kmodel::ReadIntIn(section, L"Num", 0, 0, numbers - 1, 0, path);
    const CString where = CString(L"FIRE_Cfg [") + section + L"]";
    ReadGroups(path, section, m_FireGroupMatrix[unit * MAX_LUMO_OUTPUT + input], where);
    ReadZones(path, section, 0, zoneLimit, fire.bZone, where, dropped);
  }
  kmodel::NoteDropped(dropped, kFireCfg, m_bZonesDropped);
}

void CSystemConfig::LoadNormalMacros() {
  const CString path = g_INIManager.GetFilePath(kNormalMacro);
  if (path.IsEmpty()) return;
  const int zoneLimit = ZoneLimit();
  kmodel::DroppedNumbers dropped;
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    CString section;
    section.Format(L"Normal %d", m + 1);
    _normal_macro& macro = m_NormalMacros[m];
    macro.wSource = static_cast<WORD>(ReadInt(section, L"Source", 0, path));
    if (ReadZones(path, section, 0, zoneLimit, macro.bZone, CString(L"Normal_Macro [") + section + L"]", dropped) > 0) {
      macro.bUsed = 1;
    }
  }
  kmodel::NoteDropped(dropped, kNormalMacro, m_bZonesDropped);
}

bool CSystemConfig::SaveEPTimerGroups() {
  const CString path = g_INIManager.GetFilePath(kEPTimerCfg);
  if (path.IsEmpty()) return false;
  kprofile::ProfileRewrite file(path);
  const std::pair<const wchar_t*, const _eptimer_group*> selections[] = {
      {L"EP MIC", &m_EPMicGroup}, {L"TIMER", &m_TimerGroup}, {L"CIVIL", &m_CivilGroup}};
  for (const auto& [section, sel] : selections) {
    file.WriteSection(section, L"");
    WriteList(file, section, L"Group_cnt", L"GROUP", SetFlags(sel->bGroup, MAX_GROUP));
    WriteList(file, section, L"Zone_cnt", L"ZONE", SetFlags(sel->bZone, ZoneLimit(), 1));
  }
  return file.Commit();
}

bool CSystemConfig::SaveFireInputs() {
  const CString path = g_INIManager.GetFilePath(kFireCfg);
  if (path.IsEmpty()) return false;
  int count = 0;
  for (const auto& unit : m_FireInputs)
    for (const _fire_input& in : unit) count += in.bConfigured ? 1 : 0;
  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"FIRE", L"");
  file.WriteString(L"FIRE", L"Count", Decimal(count));
  int n = 0;
  for (int r = 0; r < MAX_LUMO * MAX_LUMO_OUTPUT; ++r) {
    const _fire_input& in = m_FireInputs[r / MAX_LUMO_OUTPUT][r % MAX_LUMO_OUTPUT];
    if (!in.bConfigured) continue;
    CString section;
    section.Format(L"FIRE %d", ++n);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Lumo", Decimal(r / MAX_LUMO_OUTPUT));
    file.WriteString(section, L"Offset", Decimal(r % MAX_LUMO_OUTPUT));
    file.WriteString(section, L"Type", Decimal(in.byType));
    file.WriteString(section, L"Num", Decimal(in.nNum));
    WriteList(file, section, L"Group_cnt", L"GROUP", SetFlags(m_FireGroupMatrix[r], MAX_GROUP));
    WriteList(file, section, L"Zone_cnt", L"ZONE", SetFlags(in.bZone, ZoneLimit()));
  }
  return file.Commit();
}

bool CSystemConfig::SaveNormalMacros() {
  const CString path = g_INIManager.GetFilePath(kNormalMacro);
  if (path.IsEmpty()) return false;
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    CString section;
    section.Format(L"Normal %d", m + 1);
    file.WriteString(section, L"Source", Decimal(m_NormalMacros[m].wSource));
    WriteList(file, section, L"Zone_cnt", L"ZONE", SetFlags(m_NormalMacros[m].bZone, ZoneLimit()));
  }
  return file.Commit();
}

void CSystemConfig::ResetFireInputs() {
  for (int u = 0; u < MAX_LUMO; ++u) {
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i) {
      m_FireInputs[u][i] = _fire_input{};
      m_FireInputs[u][i].nLumo = u;
      m_FireInputs[u][i].nOffset = i;
    }
  }
}
