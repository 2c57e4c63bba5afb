#pragma once
// The installation model: every table of the installation, loaded from and saved to the
// configuration files.
#include <atomic>

#include "console/config/ModelRecords.h"
#include "console/config/ScheduleFireRecords.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/sys/sync.h"

namespace kmodel {
class DroppedNumbers;
}

class CSystemConfig {
 public:
  static constexpr int kListFileIds = 33;  // the configuration files' ids
  CSystemConfig();
  virtual ~CSystemConfig();
  CSystemConfig(const CSystemConfig&) = delete;
  CSystemConfig& operator=(const CSystemConfig&) = delete;

  // Loads every table from its file, in the order the tables depend on one another.
  void LoadAll();

  // Monitored units, sources, Brak units and zones.
  void LoadMonitoring();
  // The monitoring configuration as the device monitor thread reads it: the interface thread,
  // which owns m_Monitoring, replaces it under m_csMonitoring; another thread reads it here.
  _monitoring_info GetMonitoring() const;
  void SetMonitoring(const _monitoring_info& monitoring);
  // False when Monitoring_Cfg could not be written; the second form writes the given values.
  bool SaveMonitoring();
  bool SaveMonitoring(const _monitoring_info& monitoring);
  void LoadSources();
  void LoadZones();
  // False when Zone_Cfg could not be written.
  bool SaveZones();
  void LoadBrakInfo();

  // Groups and presets.
  void LoadGroups();
  // False when Group_Cfg could not be written.
  bool SaveGroups();
  void LoadPresets();
  // False when Preset_Cfg could not be written.
  bool SavePresets();

  // Remote-microphone macros and the routing blocks built from them; a save answers false when
  // its file could not be written.
  void LoadRM1Macros();
  void LoadRM2Macros();
  void LoadRM3Macros();
  void LoadRM4Macros();
  bool SaveRM1Macros();
  bool SaveRM2Macros();
  bool SaveRM3Macros();
  bool SaveRM4Macros();
  void BuildRMRouting();
  // RMn_Cfg (n = 1..4) from the model's macros; false when it could not be written.
  bool SaveRMMacros(int n);

  // Schedule, scenarios, play lists, EP/timer/civil groups, fire inputs and normal macros.
  int LoadScheduler();
  void LoadScenarios();
  void LoadPCScheduler();
  void SaveMp3List();
  void LoadEPMicGroup();
  void LoadCivilGroup();
  void LoadTimerGroup();
  void LoadFireInputs();
  void LoadNormalMacros();
  // EPTIMER_Cfg, FIRE_Cfg and Normal_Macro from the model's tables, as the settings screen writes
  // them; false when the file could not be written.
  bool SaveEPTimerGroups();
  bool SaveFireInputs();
  bool SaveNormalMacros();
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
  // Read by the weekly scheduler's thread and the link's receiver.
  std::atomic<BYTE> m_bScheduleEnable{0};
  std::atomic<BYTE> m_bSchedulePause{0};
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
  // Written on the interface thread (load, save of the device page) under m_csMonitoring, which
  // the link's threads take to read it (the units the monitor polls); that thread reads it freely.
  _monitoring_info m_Monitoring = {};
  mutable CCriticalSection m_csMonitoring;
  // The monitor dialogs and the unit version list come and go while the link's threads post to
  // them.
  std::atomic<HWND> g_hWndMonPD{nullptr};
  std::atomic<HWND> g_hWndMonPB{nullptr};
  std::atomic<HWND> g_hWndMonSC{nullptr};
  std::atomic<HWND> g_hWndMonAFD{nullptr};
  std::atomic<HWND> g_hWndVersion{nullptr};
  std::atomic<int> m_nUnitMissCount[MONITOR_KINDS][MAX_MONITOR_UNIT] = {};
  int m_nSaveDay = 0;
  // The week the week-save thread writes (the model's own when null): a screen's edits reach
  // m_WeekSchedule only after they were written. Set before the thread starts, read by it alone.
  const _week_schedule* m_pSaveWeek = nullptr;
  // The zones the week-save thread writes (ZoneLimit when the save was asked for; the zone page
  // changes the count meanwhile). Set before the thread starts, read by it alone.
  int m_nSaveZoneLimit = MAX_ZONE;
  // By file id: the list file names zones that its loader left out of the model (numbers at or
  // past the zone count). Such a file differs from the model: the next layout save writes it, so
  // that the numbers never come to name the zones a new layout adds.
  bool m_bZonesDropped[kListFileIds] = {};
  std::atomic<int> m_nLumoFaultLeft[MAX_LUMO] = {};
  int m_nLumoFaultCount = 0;
  int m_nLumoFaultCheckTime = 0;
  BYTE m_bErrorBeep = 0;
  CString m_strStartChime;
  CString m_strEndChime;
  // The audio server's client list and the on-air list: replaced by the link's receiver, read
  // and edited by the on-air dialog and the link's senders, always under m_csClients.
  mutable CCriticalSection m_csClients;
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

  // ---- Weekly schedule, play lists, fire scenarios, EP/timer/civil selections, fire inputs,
  // normal macros ----

  // The week: entry n of weekday d (0 = Sunday) is m_WeekSchedule[n][d], in use below
  // m_nListNum[d]. The weekly scheduler thread and the week-save thread read the week table, the
  // day counts and the holidays while the user-interface thread replaces them: every reader and
  // writer of these three takes m_csWeekSchedule, or uses the block copies below, so that no one
  // meets a half-changed table.
  _scheduler_list2 m_WeekSchedule[MAX_SCHEDULE_ENTRY][WEEK_DAYS] = {};
  mutable CCriticalSection m_csWeekSchedule;
  // Fire scenarios: 160 sensor scenarios and the extra one (SCENARIO_EXTRA).
  _scenario_info m_ScenarioTable[MAX_SCENARIO] = {};
  // Audio-file lists: the PC player's, the PC scheduler's, the folder "MP3 Source".
  CArray<_mp3_list, _mp3_list> m_Mp3List;
  CArray<_mp3_list, _mp3_list> m_PCSchedulerList;
  CArray<_mp3_list, _mp3_list> m_Mp3SourceList;
  // EP MIC, TIMER and CIVIL; fire inputs (group flags in m_FireGroupMatrix, row unit x 16 +
  // input); normal macros.
  _eptimer_group m_EPMicGroup = {};
  _eptimer_group m_TimerGroup = {};
  _eptimer_group m_CivilGroup = {};
  _fire_input m_FireInputs[MAX_LUMO][MAX_LUMO_OUTPUT] = {};
  _normal_macro m_NormalMacros[MAX_NORMAL_MACRO] = {};

  // Scheduler_Cfg and then all seven day files from `week` (the model's week when null); false
  // when a file could not be written (each file is either replaced whole or left as it was).
  // Zones from zoneLimit on are left out (ZoneLimit when negative). A failure after some files
  // were replaced puts them back; *filesRestored (when given) is false when that failed too.
  bool SaveScheduler(const _week_schedule* week = nullptr, int zoneLimit = -1, bool* filesRestored = nullptr);
  // Section "Holiday" of Scheduler_Cfg rewritten from the holidays; the rest of the file stays.
  bool SaveHolidays();
  // Section "Holiday" written from `holidays`, which become the model's list only once the file
  // was written; false (the model as it was) when it could not be.
  bool SaveHolidays(const CArray<SYSTEMTIME>& holidays);
  // One weekday's file (0 = Sunday); the named forms are the same for each day.
  void LoadSchedulerDay(int day);
  bool SaveSchedulerDay(int day, const _week_schedule* week = nullptr, int zoneLimit = -1);
  // Weekday d of the day file at path (the live week's or a named schedule set's) into column d
  // of week, zeroed by the caller; zone numbers from zoneLimit on are left out and go to dropped.
  static void ReadScheduleDay(const CString& path, int d, int zoneLimit, _week_schedule& week,
                              kmodel::DroppedNumbers* dropped);
  // The day file at path written anew from column d of week; false when it could not be.
  static bool WriteScheduleDay(const CString& path, int d, int zoneLimit, const _week_schedule& week);
  void LoadSchedulerSUN();
  void LoadSchedulerMON();
  void LoadSchedulerTUE();
  void LoadSchedulerWED();
  void LoadSchedulerTHU();
  void LoadSchedulerFRI();
  void LoadSchedulerSAT();
  void SaveSchedulerSUN();
  void SaveSchedulerMON();
  void SaveSchedulerTUE();
  void SaveSchedulerWED();
  void SaveSchedulerTHU();
  void SaveSchedulerFRI();
  void SaveSchedulerSAT();
  // The week table with the counts, and the holidays, as whole blocks under m_csWeekSchedule.
  void GetWeekSchedule(_week_schedule& week) const;
  void SetWeekSchedule(const _week_schedule& week);
  // Weekday d (count and entries) of week into the model, under the same lock.
  void SetWeekScheduleDay(const _week_schedule& week, int d);
  void GetHolidays(CArray<SYSTEMTIME>& holidays) const;
  void SetHolidays(const CArray<SYSTEMTIME>& holidays);
  BOOL IsHoliday(int month, int day) const;
  // Reports, in one message box, the entries whose play list is empty, does not match the entry
  // or names missing files; 1 when nothing was found, else 0.
  int CheckScheduleSources();

  // Writes Scenario_Cfg over the file as it stands, or with `anew` as a whole new file (no
  // section of the old one stays); either way the old file stays whole until the new one is
  // complete. False when it could not be written.
  bool SaveScenarios(bool anew = false);
  // Lists the folder "MP3 Source" into m_Mp3SourceList anew.
  void ListMp3SourceFolder();
  // Sets every fire input's unit and input to its own place, everything else to 0.
  void ResetFireInputs();
  // The zone count, kept to 0..MAX_ZONE.
  int ZoneLimit() const;

 private:
  void LoadRMMacros(int n);
  void ResetBrakInfo();
};

extern CSystemConfig g_SystemConfig;
