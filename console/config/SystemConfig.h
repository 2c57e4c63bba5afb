#pragma once
// The installation model: every table of the installation, loaded from and saved to the
// configuration files.
#include <atomic>

#include "console/config/ModelRecords.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"

class CSystemConfig {
 public:
  CSystemConfig();
  virtual ~CSystemConfig();
  CSystemConfig(const CSystemConfig&) = delete;
  CSystemConfig& operator=(const CSystemConfig&) = delete;

  // Loads every table from its file, in the order the tables depend on one another.
  void LoadAll();

  // Monitored units, sources, Brak units and zones.
  void LoadMonitoring();
  void SaveMonitoring();
  void LoadSources();
  void LoadZones();
  void SaveZones();
  void LoadBrakInfo();

  // Groups and presets.
  void LoadGroups();
  void SaveGroups();
  void LoadPresets();
  void SavePresets();

  // Remote-microphone macros and the routing blocks built from them.
  void LoadRM1Macros();
  void LoadRM2Macros();
  void LoadRM3Macros();
  void LoadRM4Macros();
  void SaveRM1Macros();
  void SaveRM2Macros();
  void SaveRM3Macros();
  void SaveRM4Macros();
  void BuildRMRouting();

  // Schedule, scenarios, play lists, EP/timer/civil groups, fire inputs and normal macros.
  void LoadScheduler();
  void LoadScenarios();
  void LoadPCScheduler();
  void SaveMp3List();
  void LoadEPMicGroup();
  void LoadCivilGroup();
  void LoadTimerGroup();
  void LoadFireInputs();
  void LoadNormalMacros();
  void CompactSchMp3Lists();

  int m_nZoneCount = 0;
  int m_nGroupCount = 0;
  int m_nPresetCount = 0;
  int m_nRMTotal[MAX_RM] = {};
  int m_nListNum[7] = {};
  int m_nScenarioNumber = 0;
  int m_nPDOnTime = 10;
  int m_bMessageSet = 1;
  std::atomic<BYTE> m_bLinkUp{0};
  BYTE m_bDirectGroup = 0;
  BYTE m_bDirectAllSelect = 0;
  BYTE m_bDirectPreset = 1;
  BYTE m_bScheduleEnable = 0;
  BYTE m_bSchedulePause = 0;
  BYTE m_bScenarioUse = 0;
  BYTE m_bOutputMixing = 0;
  BYTE m_bScenarioBypass = 0;
  BYTE m_bLumoUsed[MAX_LUMO] = {};
  BYTE m_bRMUse[MAX_RM] = {};
  BYTE m_bBGMUse[MAX_RM] = {};
  BYTE m_bPresetUsed[MAX_PRESET] = {};
  BYTE m_FireZoneMatrix[MAX_ZONE][MAX_ZONE] = {};
  BYTE m_FireGroupMatrix[MAX_ZONE][MAX_GROUP] = {};
  _zone_info m_Zones[MAX_ZONE] = {};
  BYTE m_ZoneAddr[MAX_ZONE][4] = {};
  _brak_info m_BrakInfo[MAX_BRAK] = {};
  _group_info m_Groups[MAX_GROUP] = {};
  _group_mask m_GroupMasks[MAX_GROUP] = {};
  _preset_info m_Presets[MAX_PRESET] = {};
  std::atomic<int> m_nOutputLevel[MAX_OUTPUT] = {};
  std::atomic<int> m_nInputLevel[MAX_INPUT_CH] = {};
  std::atomic<int> m_nOutputEq[MAX_OUTPUT][MAX_EQ_BAND] = {};
  std::atomic<WORD> m_wRemoteZoneValue{0};
  _rm_macro m_RMMacros[MAX_RM][MAX_RM_MACRO] = {};
  BYTE m_RMRouting[MAX_RM][RM_ROUTING_SIZE] = {};
  _output_channel m_OutputChannels[MAX_OUTPUT] = {};
  std::atomic<int> m_nWeek{-1};
  std::atomic<int> m_nListInWeek{-1};
  _source_info m_Sources[MAX_SOURCE] = {};
  wchar_t* m_ZoneNames[MAX_ZONE] = {};
  int m_nCdpTrackCount[7] = {};
  BYTE m_bSchedLevelSaved[MAX_OUTPUT] = {};
  int m_nSchedSavedLevel[MAX_OUTPUT] = {};
  std::atomic<WORD> m_ZoneFlagWords[MAX_ZONE] = {};
  _monitoring_info m_Monitoring = {};
  HWND g_hWndMonPD = nullptr;
  HWND g_hWndMonPB = nullptr;
  HWND g_hWndMonSC = nullptr;
  HWND g_hWndMonAFD = nullptr;
  HWND g_hWndVersion = nullptr;
  std::atomic<int> m_nUnitMissCount[MONITOR_KINDS][MAX_MONITOR_UNIT] = {};
  int m_nSaveDay = 0;
  std::atomic<int> m_nLumoFaultLeft[MAX_LUMO] = {};
  int m_nLumoFaultCount = 0;
  int m_nLumoFaultCheckTime = 0;
  BYTE m_bErrorBeep = 0;
  CString m_strStartChime;
  CString m_strEndChime;
  CArray<_connect_info> m_OnAirList;
  CArray<_connect_info> m_ConnectList;
  CArray<SYSTEMTIME> m_Holidays;
  HWND g_hWndManager = nullptr;
  HWND g_hWndSetting = nullptr;
  HWND g_hWndPreset = nullptr;
  HWND g_hWndView = nullptr;
  HWND g_hWndEMRouter = nullptr;

  // Converts the "ZONE" comma lists of the schedule entries kept in Scheduler_Cfg to zone
  // bitmap texts, once: "Version" of section "Schedule" becomes 1 first.
  void MigrateSchedulerZones();

  // The model's tables and their loaders and writers follow here.

 private:
  void LoadRMMacros(int n);
  void SaveRMMacros(int n);
  void ResetBrakInfo();
  int ZoneLimit() const;
};

extern CSystemConfig g_SystemConfig;
