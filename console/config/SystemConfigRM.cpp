// Remote-microphone macros (RM1_Cfg..RM4_Cfg, flags in section "SYSTEM" of Device_Cfg) and the
// routing blocks the link sends to the controller.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"

using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadString;
using kmodel::SplitAll;
using kmodel::ToInt;

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kRMFileBase = 7;  // RMn_Cfg is file id 7 + n

}  // namespace

void CSystemConfig::LoadRMMacros(int n) {
  const CString devicePath = g_INIManager.GetFilePath(kDeviceCfg);
  CString key;
  key.Format(L"RM %d", n);
  m_bRMUse[n - 1] = ReadInt(L"SYSTEM", key, 0, devicePath) == 1 ? 1 : 0;
  key.Format(L"BGM %d", n);
  m_bBGMUse[n - 1] = ReadInt(L"SYSTEM", key, 0, devicePath) == 1 ? 1 : 0;

  const CString path = g_INIManager.GetFilePath(kRMFileBase + n);
  // The macros are the ones "Number" lists and the sections "RM <v>" the file holds, whatever
  // "Total" says (a total that disagrees is logged, and the next save writes the right one); the
  // zones of a macro are the pieces of its "ZONE", whatever its "Zone_cnt" says.
  std::vector<bool> present(MAX_RM_MACRO + 1, false);
  for (const CString& piece : kprofile::ListPieces(ReadString(L"RM", L"Number", L"", path))) {
    const int v = ToInt(piece);
    if (v >= 1 && v <= MAX_RM_MACRO) present[v] = true;
  }
  for (long long v : kprofile::ReadNumberedSections(L"RM ", 1, path, MAX_RM_MACRO))
    if (v <= MAX_RM_MACRO) present[static_cast<std::size_t>(v)] = true;
  int macros = 0;
  for (int v = 1; v <= MAX_RM_MACRO; ++v) {
    if (!present[v]) continue;
    ++macros;
    CString section;
    section.Format(L"RM %d", v);
    _rm_macro& macro = m_RMMacros[n - 1][v - 1];
    macro.bUsed = 1;
    const CString list = ReadString(section, L"ZONE", L"", path);
    const int count = kmodel::CountedListSize(list, section, L"Zone_cnt", path);
    macro.nZoneCnt = static_cast<BYTE>(std::min(count, 255));
    for (const CString& piece : kprofile::ListPieces(list)) {
      const int z = ToInt(piece);
      if (z >= 1 && z <= MAX_ZONE) macro.bZone[z - 1] = 1;
    }
  }
  m_nRMTotal[n - 1] = macros;
  kmodel::NoteCount(path, L"RM", L"Total", kprofile::ReadCount(L"RM", L"Total", path), macros, macros);
}

bool CSystemConfig::SaveRMMacros(int n) {
  const CString path = g_INIManager.GetFilePath(kRMFileBase + n);
  if (path.IsEmpty()) return false;
  const _rm_macro* macros = m_RMMacros[n - 1];
  std::vector<int> saved;
  for (int v = 1; v <= MAX_RM_MACRO; ++v) {
    if (macros[v - 1].nZoneCnt != 0) saved.push_back(v);
  }
  m_nRMTotal[n - 1] = static_cast<int>(saved.size());

  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"RM", L"");
  file.WriteString(L"RM", L"Total", Decimal(static_cast<long long>(saved.size())));
  file.WriteString(L"RM", L"Number", JoinDecimal(saved));
  for (int v : saved) {
    std::vector<int> zones;
    for (int i = 0; i < ZoneLimit(); ++i) {
      if (macros[v - 1].bZone[i]) zones.push_back(i + 1);
    }
    CString section;
    section.Format(L"RM %d", v);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
  if (file.Commit()) return true;
  g_EventLog.LogDebug(L" System : ", L"RM%d_Cfg could not be written", n);
  return false;
}

void CSystemConfig::LoadRM1Macros() { LoadRMMacros(1); }
void CSystemConfig::LoadRM2Macros() { LoadRMMacros(2); }
void CSystemConfig::LoadRM3Macros() { LoadRMMacros(3); }
void CSystemConfig::LoadRM4Macros() { LoadRMMacros(4); }
bool CSystemConfig::SaveRM1Macros() { return SaveRMMacros(1); }
bool CSystemConfig::SaveRM2Macros() { return SaveRMMacros(2); }
bool CSystemConfig::SaveRM3Macros() { return SaveRMMacros(3); }
bool CSystemConfig::SaveRM4Macros() { return SaveRMMacros(4); }

void CSystemConfig::BuildRMRouting() {
  // Block: [0] 6 present / 7 absent, [1] 1 when BGM is off, then per macro and Lumo unit the
  // unit (or 255) and the little-endian mask of its outputs that carry a zone of the macro.
  for (int r = 0; r < MAX_RM; ++r) {
    BYTE* block = m_RMRouting[r];
    block[0] = m_bRMUse[r] ? 6 : 7;
    block[1] = m_bBGMUse[r] == 0 ? 1 : 0;
    for (int m = 0; m < MAX_RM_MACRO; ++m) {
      WORD masks[MAX_LUMO] = {};
      bool used[MAX_LUMO] = {};
      for (int z = 0; z < ZoneLimit(); ++z) {
        if (!m_RMMacros[r][m].bZone[z]) continue;
        const int u = m_Zones[z].nLumo;
        const int o = m_Zones[z].nIndex;
        if (u < 0 || u >= MAX_LUMO || o < 0 || o >= MAX_LUMO_OUTPUT) continue;
        used[u] = true;
        masks[u] |= static_cast<WORD>(1u << o);
      }
      for (int u = 0; u < MAX_LUMO; ++u) {
        BYTE* entry = block + 2 + 3 * (MAX_LUMO * m + u);
        entry[0] = used[u] ? static_cast<BYTE>(u) : 255;
        entry[1] = static_cast<BYTE>(masks[u] & 0xFF);
        entry[2] = static_cast<BYTE>(masks[u] >> 8);
      }
    }
  }
}
