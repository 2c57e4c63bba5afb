#include "console/config/ZoneCarryOver.h"

#include <algorithm>
#include <cstring>

#include "console/config/AppPath.h"
#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/ModelRollback.h"
#include "console/config/SaveJournal.h"
#include "platform/fs/fs.h"

namespace kmodel {

static_assert(CSystemConfig::kListFileIds == CINIManager::kFileCount);

const wchar_t* const kScheduleSetDayFiles[WEEK_DAYS] = {L"Scheduler_SUN.QXF", L"Scheduler_MON.QXF",
                                                        L"Scheduler_TUE.QXF", L"Scheduler_WED.QXF",
                                                        L"Scheduler_THU.QXF", L"Scheduler_FRI.QXF",
                                                        L"Scheduler_SAT.QXF"};

namespace {

constexpr int kGroupCfg = 5, kPresetCfg = 7, kRMFileBase = 7, kScenarioCfg = 13, kFireCfg = 17, kNormalMacro = 20,
              kEPTimerCfg = 21, kSchedulerSUN = 26;

// Zone flags by old zone index carried to the new numbers (flags past the old zone count name no
// zone and are dropped). Answers whether a flagged zone went; `changed` is set when the flags did.
bool CarryFlags(const ZoneMap& map, BYTE* flags, bool& changed) {
  BYTE next[MAX_ZONE] = {};
  bool lost = false;
  for (int z = 0; z < map.oldCount; ++z) {
    if (!flags[z]) continue;
    if (map.to[z] < 0) lost = true;
    else next[map.to[z]] = 1;
  }
  if (std::memcmp(next, flags, MAX_ZONE) != 0) {
    std::memcpy(flags, next, MAX_ZONE);
    changed = true;
  }
  return lost;
}

int CountFlags(const BYTE* flags) {
  return static_cast<int>(std::count_if(flags, flags + MAX_ZONE, [](BYTE f) { return f != 0; }));
}

CString FileName(int id) { return CINIManager::GetFileName(id); }

}  // namespace

ZoneMap MapZonesByPlace(const CSystemConfig& model, const int* lumo, const int* index, int newCount) {
  ZoneMap map;
  map.oldCount = std::clamp(model.m_nZoneCount, 0, MAX_ZONE);
  map.newCount = std::clamp(newCount, 0, MAX_ZONE);
  for (int z = 0; z < map.oldCount; ++z) {
    map.to[z] = -1;
    const _zone_info& zone = model.m_Zones[z];
    for (int n = 0; n < map.newCount; ++n) {
      if (lumo[n] == zone.nLumo && index[n] == zone.nIndex) {
        map.to[z] = n;
        break;
      }
    }
  }
  for (int z = map.oldCount; z < MAX_ZONE; ++z) map.to[z] = -1;
  return map;
}

void FileWrites::Add(const CString& name, const CString& path, std::function<bool()> write) {
  m_writes.push_back({name, path, std::move(write)});
}

void FileWrites::KeepFolderTime(const CString& folder) { m_folders.push_back(folder); }

std::function<void(int)> FileWrites::s_afterStepForTests;

bool FileWrites::Commit(CString& failed) {
  m_notRestored.clear();
  if (m_writes.empty()) return true;
  auto step = [](int k) {
    if (s_afterStepForTests) s_afterStepForTests(k);
  };
  const CString journal = SaveJournalPath();
  const std::wstring_view journalPath(journal.GetString());
  // The journal undoes only the files a save writes: a save of any other path writes nothing.
  for (const Write& w : m_writes) {
    if (!JournalName(w.path).IsEmpty()) continue;
    g_EventLog.LogDebug(L" System : ", L"%s is no file the save journal takes; nothing is saved", w.path);
    failed = w.name;
    return false;
  }
  // A journal still there is a save cut off that the start could not undo: it is kept for the
  // next start, never replaced.
  if (kfs::KindOf(journalPath) != kfs::Kind::kMissing) {
    g_EventLog.LogDebug(L" System : ", L"The save journal %s of a save not undone is kept; nothing is saved", journal);
    g_EventLog.LogEvent(L" System : ", L"The save journal %s of a save not undone is kept; nothing is saved", journal);
    failed = L"Save_Journal";
    return false;
  }
  // Every file is kept before the first is written, and the journal names them all: a save cut
  // off anywhere after it is written is undone at the next start.
  FileRollback files;
  for (const Write& w : m_writes) {
    if (files.Keep(w.path)) continue;
    failed = w.name;
    return false;
  }
  std::vector<JournalEntry> entries;
  for (const FileRollback::Kept& kept : files.KeptFiles()) entries.push_back({kept.path, kept.bytes});
  std::vector<JournalFolderTime> folders;
  for (const CString& folder : m_folders)
    if (auto stamp = IsRealFolder(folder) ? kfs::Stamp(std::wstring_view(folder.GetString())) : std::nullopt)
      folders.push_back({folder, stamp->mtimeNs});
  // The set folders' times as they were, after the writes or their undoing.
  auto keepTimes = [&folders] {
    for (const JournalFolderTime& f : folders) kfs::SetModifiedTime(std::wstring_view(f.path.GetString()), f.mtimeNs);
  };
  if (!WriteSaveJournal(journal, entries, folders)) {
    g_EventLog.LogDebug(L" System : ", L"The save journal %s could not be written; nothing is saved", journal);
    failed = L"Save_Journal";
    return false;
  }
  step(0);
  int k = 0;
  for (const Write& w : m_writes) {
    if (!w.write()) {
      if (!files.Restore()) m_notRestored = files.NotRestored();
      keepTimes();
      // What could not be put back now stays as the operator is told; the journal is not kept to
      // undo files that later saves may write.
      kfs::Delete(journalPath);
      failed = w.name;
      return false;
    }
    step(++k);
  }
  keepTimes();
  if (!kfs::Delete(journalPath))
    g_EventLog.LogEvent(L" System : ", L"The save journal %s could not be removed", journal);
  step(k + 1);
  return true;
}

ZoneCarryOver::ZoneCarryOver(const CSystemConfig& model, const ZoneMap& map)
    : m_next(std::make_unique<CSystemConfig>()), m_week(std::make_unique<_week_schedule>()) {
  CSystemConfig& next = *m_next;
  next.m_nZoneCount = map.newCount;
  for (int z = 0; z < map.oldCount; ++z) m_bRenumbered = m_bRenumbered || map.to[z] != z;

  const bool* dropped = model.m_bZonesDropped;
  m_bGroups = dropped[kGroupCfg];
  m_bScenarios = dropped[kScenarioCfg];
  m_bEPTimer = dropped[kEPTimerCfg];
  m_bFire = dropped[kFireCfg];
  m_bNormal = dropped[kNormalMacro];
  for (int d = 0; d < WEEK_DAYS; ++d) m_bDay[d] = dropped[kSchedulerSUN + d];

  // Groups: their lists in order, without the zones that went; a group left without zones is no
  // longer in use (as the group page keeps it), its name stays.
  next.m_nGroupCount = model.m_nGroupCount;
  for (int g = 0; g < MAX_GROUP; ++g) {
    const _group_info& old = model.m_Groups[g];
    _group_info& group = next.m_Groups[g];
    group.bUse = old.bUse;
    std::memcpy(group.szName, old.szName, sizeof(group.szName));
    group.arZones.RemoveAll();
    _group_mask& mask = next.m_GroupMasks[g];
    mask = model.m_GroupMasks[g];
    std::memset(mask.wZoneMask, 0, sizeof(mask.wZoneMask));
    bool lost = false;
    for (int z : old.arZones) {
      const int to = z >= 0 && z < map.oldCount ? map.to[z] : -1;
      if (to < 0) {
        lost = lost || (z >= 0 && z < map.oldCount);
        continue;
      }
      if (to != z) m_bGroups = true;
      group.arZones.Add(to);
      mask.wZoneMask[to / 16] |= static_cast<WORD>(1u << (to % 16));
    }
    if (group.arZones.GetSize() != old.arZones.GetSize()) m_bGroups = true;
    if (lost && group.arZones.GetSize() == 0 && group.bUse) {
      group.bUse = 0;
      mask.wUse = 0;
    }
    if (lost && old.bUse) m_LostGroups.push_back(old.szName);
  }

  next.m_nPresetCount = model.m_nPresetCount;
  std::copy(std::begin(model.m_bPresetUsed), std::end(model.m_bPresetUsed), std::begin(next.m_bPresetUsed));
  for (int p = 0; p < MAX_PRESET; ++p) {
    _preset_info& preset = next.m_Presets[p];
    preset = model.m_Presets[p];
    if (CarryFlags(map, preset.bZone, m_bPresets) && preset.szName[0]) m_LostPresets.push_back(preset.szName);
  }

  for (int rm = 0; rm < MAX_RM; ++rm) {
    next.m_nRMTotal[rm] = model.m_nRMTotal[rm];
    for (int m = 0; m < MAX_RM_MACRO; ++m) {
      _rm_macro& macro = next.m_RMMacros[rm][m];
      macro = model.m_RMMacros[rm][m];
      bool changed = false;
      if (CarryFlags(map, macro.bZone, changed) && (macro.bUsed || macro.nZoneCnt))
        m_LostRMMacros.push_back({rm, m});
      if (!changed) continue;
      macro.nZoneCnt = static_cast<BYTE>(CountFlags(macro.bZone));
      m_bRM[rm] = true;
    }
  }

  next.m_nScenarioNumber = model.m_nScenarioNumber;
  next.m_bScenarioUse = model.m_bScenarioUse;
  next.m_bScenarioBypass = model.m_bScenarioBypass;
  for (int s = 0; s < MAX_SCENARIO; ++s) {
    _scenario_info& scenario = next.m_ScenarioTable[s];
    scenario = model.m_ScenarioTable[s];
    bool lost = false;
    for (int k = 0; k < MAX_SCENARIO_STEP; ++k) {
      const bool gone = CarryFlags(map, scenario.Steps[k].bZone, m_bScenarios);
      lost = lost || (gone && k < scenario.byStepCnt);
    }
    if (lost) m_LostScenarios.push_back(s == SCENARIO_EXTRA ? CString(L"sensor ex") : CString(scenario.szName));
  }

  next.m_EPMicGroup = model.m_EPMicGroup;
  next.m_TimerGroup = model.m_TimerGroup;
  next.m_CivilGroup = model.m_CivilGroup;
  _eptimer_group* selections[] = {&next.m_EPMicGroup, &next.m_TimerGroup, &next.m_CivilGroup};
  for (int s = 0; s < 3; ++s)
    if (CarryFlags(map, selections[s]->bZone, m_bEPTimer)) m_LostSelections.push_back(s);

  std::memcpy(next.m_FireGroupMatrix, model.m_FireGroupMatrix, sizeof(next.m_FireGroupMatrix));
  std::memcpy(next.m_FireZoneMatrix, model.m_FireZoneMatrix, sizeof(next.m_FireZoneMatrix));
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i) {
      _fire_input& in = next.m_FireInputs[u][i];
      in = model.m_FireInputs[u][i];
      if (CarryFlags(map, in.bZone, m_bFire) && in.bConfigured) m_LostFireInputs.push_back({u, i});
    }
  bool matrix = false;  // the fire page's copy, kept in no file
  for (auto& row : next.m_FireZoneMatrix) CarryFlags(map, row, matrix);

  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    _normal_macro& macro = next.m_NormalMacros[m];
    macro = model.m_NormalMacros[m];
    if (CarryFlags(map, macro.bZone, m_bNormal)) m_LostNormalMacros.push_back(m);
    macro.bUsed = CountFlags(macro.bZone) ? 1 : 0;
  }

  // The schedule entries: the zone flags of the entries in use of each day.
  model.GetWeekSchedule(*m_week);
  m_nWeekZones = map.newCount;
  for (int d = 0; d < WEEK_DAYS; ++d) {
    const int entries = std::clamp(m_week->nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    for (int n = 0; n < entries; ++n) {
      const _scheduler_list2& entry = m_week->List[n][d];
      if (CarryFlags(map, m_week->List[n][d].bZone, m_bDay[d])) m_LostEntries.push_back({CString(), d, entry.szName});
    }
  }
  CarrySets(map);
}

void ZoneCarryOver::CarrySets(const ZoneMap& map) {
  // Exactly the sets the sets dialog lists: a link to a folder elsewhere, or a name the dialog
  // refuses, is no set, and a day file that is a link is not followed.
  for (const CString& name : ListScheduleSets()) {
    ScheduleSet set;
    set.name = name;
    set.folder = ScheduleSetFolder(name);
    set.week = std::make_unique<_week_schedule>();
    bool any = false;
    for (int d = 0; d < WEEK_DAYS; ++d) {
      const CString path = set.folder + L"\\" + kScheduleSetDayFiles[d];
      if (!IsPlainFile(path)) continue;
      // The set was saved under the numbers of the layout in use: numbers past its zone count
      // name no zone, and the file is written without them.
      DroppedNumbers dropped;
      CSystemConfig::ReadScheduleDay(path, d, map.oldCount, *set.week, &dropped);
      set.changed[d] = dropped.Log(CString(L"SAVE\\") + set.name + L"\\" + kScheduleSetDayFiles[d]);
      const int entries = std::clamp(set.week->nListNum[d], 0, MAX_SCHEDULE_ENTRY);
      for (int n = 0; n < entries; ++n) {
        _scheduler_list2& entry = set.week->List[n][d];
        if (CarryFlags(map, entry.bZone, set.changed[d])) m_LostEntries.push_back({set.name, d, entry.szName});
      }
      any = any || set.changed[d];
    }
    if (any) m_Sets.push_back(std::move(set));
  }
}

ZoneCarryOver::~ZoneCarryOver() = default;

bool ZoneCarryOver::Changed() const {
  bool any = m_bGroups || m_bPresets || m_bScenarios || m_bEPTimer || m_bFire || m_bNormal;
  for (bool rm : m_bRM) any = any || rm;
  for (bool day : m_bDay) any = any || day;
  return any || !m_Sets.empty();
}

bool ZoneCarryOver::AnyLost() const {
  return !m_LostGroups.empty() || !m_LostPresets.empty() || !m_LostScenarios.empty() || !m_LostSelections.empty() ||
         !m_LostNormalMacros.empty() || !m_LostFireInputs.empty() || !m_LostRMMacros.empty() ||
         !m_LostEntries.empty();
}

bool ZoneCarryOver::CarriesWeek() const {
  return m_bRenumbered || std::any_of(std::begin(m_bDay), std::end(m_bDay), [](bool day) { return day; });
}

void ZoneCarryOver::AddWrites(FileWrites& writes) {
  CSystemConfig* next = m_next.get();
  auto add = [&](int id, std::function<bool()> write) {
    writes.Add(FileName(id), g_INIManager.GetFilePath(id), std::move(write));
  };
  if (m_bGroups) add(kGroupCfg, [next] { return next->SaveGroups(); });
  if (m_bPresets) add(kPresetCfg, [next] { return next->SavePresets(); });
  for (int rm = 1; rm <= MAX_RM; ++rm)
    if (m_bRM[rm - 1]) add(kRMFileBase + rm, [next, rm] { return next->SaveRMMacros(rm); });
  if (m_bScenarios) add(kScenarioCfg, [next] { return next->SaveScenarios(); });
  if (m_bEPTimer) add(kEPTimerCfg, [next] { return next->SaveEPTimerGroups(); });
  if (m_bFire) add(kFireCfg, [next] { return next->SaveFireInputs(); });
  if (m_bNormal) add(kNormalMacro, [next] { return next->SaveNormalMacros(); });
  const _week_schedule* week = m_week.get();
  const int zones = m_nWeekZones;
  for (int d = 0; d < WEEK_DAYS; ++d)
    if (m_bDay[d]) add(kSchedulerSUN + d, [next, week, zones, d] { return next->SaveSchedulerDay(d, week, zones); });
  for (const ScheduleSet& set : m_Sets) {
    writes.KeepFolderTime(set.folder);
    for (int d = 0; d < WEEK_DAYS; ++d) {
      if (!set.changed[d]) continue;
      const CString path = set.folder + L"\\" + kScheduleSetDayFiles[d];
      const _week_schedule* days = set.week.get();
      CString name = CString(L"SAVE\\") + set.name + L"\\" + kScheduleSetDayFiles[d];
      writes.Add(name.Left(name.GetLength() - 4), path,
                 [path, days, zones, d] { return CSystemConfig::WriteScheduleDay(path, d, zones, *days); });
    }
  }
}

void ZoneCarryOver::Apply(CSystemConfig& model) const {
  const CSystemConfig& next = *m_next;
  for (int g = 0; g < MAX_GROUP; ++g) {
    model.m_Groups[g].bUse = next.m_Groups[g].bUse;
    model.m_Groups[g].arZones.Copy(next.m_Groups[g].arZones);
    model.m_GroupMasks[g] = next.m_GroupMasks[g];
  }
  std::copy(std::begin(next.m_Presets), std::end(next.m_Presets), std::begin(model.m_Presets));
  std::memcpy(model.m_RMMacros, next.m_RMMacros, sizeof(model.m_RMMacros));
  std::copy(std::begin(next.m_nRMTotal), std::end(next.m_nRMTotal), std::begin(model.m_nRMTotal));
  model.BuildRMRouting();
  std::copy(std::begin(next.m_ScenarioTable), std::end(next.m_ScenarioTable), std::begin(model.m_ScenarioTable));
  model.m_EPMicGroup = next.m_EPMicGroup;
  model.m_TimerGroup = next.m_TimerGroup;
  model.m_CivilGroup = next.m_CivilGroup;
  std::memcpy(model.m_FireInputs, next.m_FireInputs, sizeof(model.m_FireInputs));
  std::memcpy(model.m_FireZoneMatrix, next.m_FireZoneMatrix, sizeof(model.m_FireZoneMatrix));
  std::copy(std::begin(next.m_NormalMacros), std::end(next.m_NormalMacros), std::begin(model.m_NormalMacros));
  for (int d = 0; d < WEEK_DAYS; ++d)
    if (m_bDay[d]) model.SetWeekScheduleDay(*m_week, d);
  // The files were written from the model's lists: none names a zone the model left out.
  std::fill(std::begin(model.m_bZonesDropped), std::end(model.m_bZonesDropped), false);
}

}  // namespace kmodel
