#pragma once
// A zone is its place: output `index` of Lumo unit `Lumo`. A new layout numbers the zones anew in
// slot order, so every list of the installation that names zones by number (groups, presets,
// remote-microphone macros, fire scenarios, EP/timer/civil selections, fire inputs, normal macros,
// the schedule entries of the live week and of every named schedule set) is carried to the new
// numbers; a zone whose place has no zone any more leaves them. The carried lists are built apart
// from the model, written, and only then put into the model. A list file that names zones its
// loader left out (numbers at or past the zone count) is written too, so that those numbers never
// come to name the zones the new layout adds.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "console/config/ScheduleSets.h"
#include "console/config/SystemConfig.h"
#include "platform/base/CString.h"

namespace kmodel {

// Old zone index z -> its index in the new layout (-1: its place has no zone any more).
struct ZoneMap {
  int to[MAX_ZONE] = {};
  int oldCount = 0;
  int newCount = 0;
};

// The map from the model's zones to a layout whose zone n (0-based) sits on output index[n] of
// unit lumo[n].
ZoneMap MapZonesByPlace(const CSystemConfig& model, const int* lumo, const int* index, int newCount);

// Files replaced all or none, also when the program is cut off half-way: every file is kept
// before the first write, in memory and in the save journal (SaveJournal.h); when one cannot be
// written, the ones written before it get their old bytes back, and a save cut off by a kill is
// undone from the journal at the next start.
class FileWrites {
 public:
  // `name` is the file's name as the operator is told it. Only files a save journal names are
  // taken (the table's files, a named set's files): Commit refuses any other.
  void Add(const CString& name, const CString& path, std::function<bool()> write);
  // A named set's folder whose time (the set's date in the sets dialog) the save keeps.
  void KeepFolderTime(const CString& folder);
  // False when a file could not be kept or written, or the journal not written (or a journal of a
  // save not undone stands in its place); `failed` names it, and every file is as it was.
  bool Commit(CString& failed);
  bool Empty() const { return m_writes.empty(); }
  // After a failed Commit: the files that could not be put back as they were.
  const std::vector<CString>& NotRestored() const { return m_notRestored; }

  // Tests: called after each step of a commit (0: the journal written, k: the k-th file written,
  // file count + 1: the journal removed), so that a test can cut the save off there.
  static std::function<void(int step)> s_afterStepForTests;

 private:
  struct Write {
    CString name;
    CString path;
    std::function<bool()> write;
  };
  std::vector<Write> m_writes;
  std::vector<CString> m_folders;
  std::vector<CString> m_notRestored;
};

class ZoneCarryOver {
 public:
  ZoneCarryOver(const CSystemConfig& model, const ZoneMap& map);
  ~ZoneCarryOver();
  ZoneCarryOver(const ZoneCarryOver&) = delete;
  ZoneCarryOver& operator=(const ZoneCarryOver&) = delete;

  // The writes of the files whose lists changed.
  void AddWrites(FileWrites& writes);
  // Puts the carried lists into the model; after the files were written and the new zones loaded.
  void Apply(CSystemConfig& model) const;

  // What lost a zone: the groups, presets and scenarios by name; the selections by kind (0 EP MIC,
  // 1 TIMER, 2 CIVIL); the normal macros by number; the fire inputs by unit and input; the
  // remote-microphone macros by microphone and macro (numbers 0-based).
  std::vector<CString> m_LostGroups, m_LostPresets, m_LostScenarios;
  std::vector<int> m_LostSelections, m_LostNormalMacros;
  std::vector<std::pair<int, int>> m_LostFireInputs, m_LostRMMacros;
  // A schedule entry that lost a zone: its named set (empty: the live week), weekday and name.
  struct LostEntry {
    CString set;
    int day = 0;
    CString name;
  };
  std::vector<LostEntry> m_LostEntries;
  bool Changed() const;
  // Whether anything lost a zone.
  bool AnyLost() const;
  // Whether the scheduler screen's copy of the week is out of date after the save: a day file of
  // the live week is written, or zones change their numbers.
  bool CarriesWeek() const;

 private:
  // One named schedule set: its day files as read and carried.
  struct ScheduleSet {
    CString name;
    CString folder;
    std::unique_ptr<_week_schedule> week;
    bool changed[WEEK_DAYS] = {};
  };
  void CarrySets(const ZoneMap& map);

  std::unique_ptr<CSystemConfig> m_next;
  std::unique_ptr<_week_schedule> m_week;
  int m_nWeekZones = 0;
  bool m_bGroups = false, m_bPresets = false, m_bScenarios = false, m_bEPTimer = false, m_bFire = false,
       m_bNormal = false;
  bool m_bRM[MAX_RM] = {};
  bool m_bDay[WEEK_DAYS] = {};
  bool m_bRenumbered = false;
  std::vector<ScheduleSet> m_Sets;
};

// The day file names of a named schedule set, Sunday first.
extern const wchar_t* const kScheduleSetDayFiles[WEEK_DAYS];

}  // namespace kmodel
