// The installation model as a whole: construction, destruction and the load order.
#include <algorithm>
#include <cstring>

#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"

using kmodel::CopyCut;

CSystemConfig::CSystemConfig() {
  // Every member not named here starts at 0 (member initialisers).
  for (_zone_info& zone : m_Zones) zone.bLastFlag = 1;
  std::memset(m_ZoneAddr, 0xFF, sizeof(m_ZoneAddr));
  ResetBrakInfo();
  for (_output_channel& channel : m_OutputChannels) channel.byValue = 16;
  std::memset(m_nSchedSavedLevel, 0xA1, sizeof(m_nSchedSavedLevel));
  for (int& channels : m_Monitoring.nSCChannel) channels = 24;
  ResetFireInputs();
  for (int i = 0; i < MAX_ZONE; ++i) {
    m_ZoneNames[i] = new wchar_t[ZONE_NAME_CHARS];
    CString name;
    name.Format(L"Zone %d", i + 1);
    CopyCut(m_ZoneNames[i], ZONE_NAME_CHARS, name, ZONE_NAME_CHARS - 1);
  }
}

CSystemConfig::~CSystemConfig() {
  for (wchar_t*& name : m_ZoneNames) {
    delete[] name;
    name = nullptr;
  }
}

void CSystemConfig::ResetBrakInfo() {
  for (int i = 0; i < MAX_BRAK; ++i) {
    _brak_info& brak = m_BrakInfo[i];
    brak.nFirstOut = BRAK_NO_CHANNEL;
    brak.nSecondOut = BRAK_NO_CHANNEL;
    brak.wBrakSources = 0;
    CString name;
    name.Format(L"Brak %d", i + 1);
    CopyCut(brak.szName, name);
    brak.nBrakSel = 0;
  }
}

int CSystemConfig::ZoneLimit() const { return std::clamp(m_nZoneCount, 0, MAX_ZONE); }

void CSystemConfig::LoadAll() {
  // Zones first: the Brak units, groups, presets, macros, scenarios and fire inputs are checked
  // against the zone count, and the scenarios use the Lumo units in use.
  LoadSources();
  LoadZones();
  LoadBrakInfo();
  LoadGroups();
  LoadPresets();
  LoadRM1Macros();
  LoadRM2Macros();
  LoadRM3Macros();
  LoadRM4Macros();
  BuildRMRouting();
  LoadScheduler();
  LoadScenarios();
  LoadPCScheduler();
  SaveMp3List();
  LoadEPMicGroup();
  LoadCivilGroup();
  LoadTimerGroup();
  LoadFireInputs();
  LoadNormalMacros();
  LoadMonitoring();
  CompactSchMp3Lists();
}
