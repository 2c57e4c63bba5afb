// Monitored units (Monitoring_Cfg), input sources (Device_Cfg), zones and Brak units (Zone_Cfg).
#include <cwchar>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "platform/sys/clock.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::ReadInt;
using kmodel::ReadString;

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kZoneCfg = 4;
constexpr int kMonitoringCfg = 25;
const wchar_t* const kMonitorKinds[MONITOR_KINDS] = {L"PD", L"PB", L"SC", L"AFD"};

}  // namespace

void CSystemConfig::LoadMonitoring() {
  const CString path = g_INIManager.GetFilePath(kMonitoringCfg);
  _monitoring_info monitoring{};
  for (int k = 0; k < MONITOR_KINDS; ++k) {
    monitoring.bUse[k] = ReadInt(kMonitorKinds[k], L"Use", 0, path) != 0 ? 1 : 0;
  }
  for (int k = 0; k < MONITOR_KINDS; ++k) {
    const int units = std::wcscmp(kMonitorKinds[k], L"SC") == 0 ? MAX_SC : MAX_MONITOR_UNIT;
    monitoring.nCount[k] = kmodel::ReadIntIn(kMonitorKinds[k], L"Count", 0, 0, units, 0, path);
  }
  for (int n = 1; n <= MAX_SC; ++n) {
    CString section;
    section.Format(L"SC %d", n);
    monitoring.nSCChannel[n - 1] = kmodel::ReadIntIn(section, L"ChannelCnt", 24, 0, 24, 24, path);
  }
  SetMonitoring(monitoring);
}

_monitoring_info CSystemConfig::GetMonitoring() const {
  CSingleLock lk(&m_csMonitoring, TRUE);
  return m_Monitoring;
}

void CSystemConfig::SetMonitoring(const _monitoring_info& monitoring) {
  CSingleLock lk(&m_csMonitoring, TRUE);
  m_Monitoring = monitoring;
}

bool CSystemConfig::SaveMonitoring() { return SaveMonitoring(m_Monitoring); }

bool CSystemConfig::SaveMonitoring(const _monitoring_info& monitoring) {
  // The keys are overwritten in place; everything else of the file stays.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kMonitoringCfg), kprofile::ProfileRewrite::Start::Existing);
  for (int k = 0; k < MONITOR_KINDS; ++k) file.WriteString(kMonitorKinds[k], L"Use", Decimal(monitoring.bUse[k]));
  for (int k = 0; k < MONITOR_KINDS; ++k) file.WriteString(kMonitorKinds[k], L"Count", Decimal(monitoring.nCount[k]));
  for (int n = 1; n <= MAX_SC; ++n) {
    CString section;
    section.Format(L"SC %d", n);
    file.WriteString(section, L"ChannelCnt", Decimal(monitoring.nSCChannel[n - 1]));
  }
  return file.Commit();
}

void CSystemConfig::LoadSources() {
  const CString path = g_INIManager.GetFilePath(kDeviceCfg);
  for (int n = 1; n <= MAX_DEVICE_SOURCE; ++n) {
    CString section;
    section.Format(L"SOURCE %d", n);
    _source_info& source = m_Sources[n - 1];
    source.bUse = ReadInt(section, L"Use", 0, path) != 0 ? 1 : 0;
    CopyCut(source.szName, ReadString(section, L"Name", L"No Name", path));
    source.nType = ReadInt(section, L"Type", 0, path);
    source.nPort = ReadInt(section, L"Port", 0, path);
    for (int o = 1; o <= MAX_OUTPUT; ++o) {
      CString key;
      key.Format(L"Order%d", o);
      source.byOrder[o - 1] = static_cast<BYTE>(ReadInt(section, key, 1, path));
    }
  }
}

void CSystemConfig::LoadZones() {
  const CString path = g_INIManager.GetFilePath(kZoneCfg);
  if (path.IsEmpty()) return;
  // The zones are the sections "Zone 1" to "Zone 160" that hold one, whatever "Total" says (a
  // total that disagrees is logged, and the next save writes the right one). Sections whose
  // "out" is -1 (or missing) hold no zone: the zones are numbered by their order in the file,
  // without gaps.
  int j = 0;
  for (int n = 1; n <= MAX_ZONE; ++n) {
    CString section;
    section.Format(L"Zone %d", n);
    // Every number is checked here, once: an "out" that names no output channel holds no zone.
    const int out = kmodel::ReadIntIn(section, L"out", -1, -1, MAX_OUTPUT - 1, -1, path);
    if (out == -1) continue;
    _zone_info& zone = m_Zones[j];
    zone.nOut = out;
    zone.nLumo = ReadInt(section, L"Lumo", -1, path);
    if (zone.nLumo != LUMO_NONE && (zone.nLumo < -1 || zone.nLumo >= MAX_LUMO)) {
      g_EventLog.LogDebug(L" System : ", L"%s [%s] Lumo=%d names no unit, read as %d", path, section, zone.nLumo,
                          LUMO_NONE);
      zone.nLumo = LUMO_NONE;
    }
    CopyCut(zone.szName, ReadString(section, L"name", section, path));
    zone.nIndex = kmodel::ReadIntIn(section, L"index", 0, 0, MAX_LUMO_OUTPUT - 1, 0, path);
    zone.nNewSlot = kmodel::ReadIntIn(section, L"New Slot", n - 1, 0, MAX_ZONE - 1, n - 1, path);
    zone.nFirstSlot = kmodel::ReadIntIn(section, L"First Slot", n - 1, 0, MAX_ZONE - 1, n - 1, path);
    zone.bEnabled = 1;
    if (zone.nLumo >= 0 && zone.nLumo < MAX_LUMO) {
      m_bLumoUsed[zone.nLumo] = 1;
      m_nLumoFaultLeft[zone.nLumo] = m_nLumoFaultCount + 1;
    }
    m_ZoneAddr[j][0] = static_cast<BYTE>(zone.nLumo);
    m_ZoneAddr[j][1] = static_cast<BYTE>(zone.nIndex);
    m_ZoneAddr[j][2] = static_cast<BYTE>(zone.nOut);
    m_ZoneAddr[j][3] = static_cast<BYTE>(zone.nNewSlot);
    ++j;
    Sleep(1);
  }
  m_nZoneCount = j;
  kmodel::NoteCount(path, L"ZONE", L"Total", kprofile::ReadCount(L"ZONE", L"Total", path), j, j);

  for (int z = 0; z < m_nZoneCount; ++z) {
    const _zone_info& zone = m_Zones[z];
    if (zone.nLumo < 0 || zone.nLumo >= MAX_LUMO || zone.nIndex < 0 || zone.nIndex >= MAX_LUMO_OUTPUT) continue;
    CopyCut(m_ZoneNames[zone.nLumo * MAX_LUMO_OUTPUT + zone.nIndex], ZONE_NAME_CHARS, zone.szName, ZONE_NAME_CHARS - 1);
  }
}

bool CSystemConfig::SaveZones() {
  const CString path = g_INIManager.GetFilePath(kZoneCfg);
  if (path.IsEmpty()) return false;
  // One rewrite of the existing file: the Brak sections stay as they are; zone sections above
  // the count, whatever their number, go, since the next load would read them as zones again.
  kprofile::ProfileRewrite file(path, kprofile::ProfileRewrite::Start::Existing);
  for (long long n : kprofile::ReadNumberedSections(L"Zone ", ZoneLimit() + 1, path, static_cast<std::size_t>(-1)))
    file.WriteString(L"Zone " + Decimal(n), nullptr, nullptr);
  file.WriteSection(L"ZONE", L"");
  file.WriteString(L"ZONE", L"Total", Decimal(m_nZoneCount));
  for (int z = 1; z <= ZoneLimit(); ++z) {
    _zone_info& zone = m_Zones[z - 1];
    CString section;
    section.Format(L"Zone %d", z);
    file.WriteSection(section, L"");
    file.WriteString(section, L"out", Decimal(zone.nOut));
    file.WriteString(section, L"Lumo", Decimal(zone.nLumo));
    // Names are edited in m_ZoneNames; a zone outside the units' outputs has no entry there and
    // keeps its own name.
    if (zone.nLumo >= 0 && zone.nLumo < MAX_LUMO && zone.nIndex >= 0 && zone.nIndex < MAX_LUMO_OUTPUT) {
      CopyCut(zone.szName, m_ZoneNames[zone.nLumo * MAX_LUMO_OUTPUT + zone.nIndex]);
    }
    file.WriteString(section, L"name", zone.szName);
    file.WriteString(section, L"index", Decimal(zone.nIndex));
    file.WriteString(section, L"New Slot", Decimal(zone.nNewSlot));
    file.WriteString(section, L"First Slot", Decimal(zone.nFirstSlot));
  }
  return file.Commit();
}

void CSystemConfig::LoadBrakInfo() {
  const CString path = g_INIManager.GetFilePath(kZoneCfg);
  ResetBrakInfo();
  for (int n = 1; n <= MAX_OUTPUT; ++n) {
    CString section;
    section.Format(L"Brak Info %d", n);
    _output_channel& channel = m_OutputChannels[n - 1];
    channel.bBrakServed = 0;
    if (ReadInt(section, L"use", 0, path) != 1) continue;
    const int index = ReadInt(section, L"index", 255, path);
    if (index >= 0 && index < 2 * MAX_BRAK) {
      _brak_info& brak = m_BrakInfo[index / 2];
      if (index % 2 == 0) {
        brak.nFirstOut = n - 1;
      } else {
        brak.nSecondOut = n - 1;
      }
    }
    // The channel is marked as Brak-served even when its index names no unit.
    channel.bBrakServed = 1;
  }
}
