#pragma once
// A zone is its place: output `index` of Lumo unit `Lumo`. A new layout numbers the zones anew in
// slot order, so every list of the installation that names zones by number (groups, presets,
// remote-microphone macros, fire scenarios, EP/timer/civil selections, fire inputs, normal macros,
// the schedule entries) is carried to the new numbers; a zone whose place has no zone any more
// leaves them. The carried lists are built apart from the model, written, and only then put into
// the model.
#include <functional>
#include <memory>
#include <vector>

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
  // `name` is the file's name as the operator is told it.
  void Add(const CString& name, const CString& path, std::function<bool()> write);
  // False when a file could not be kept or written, or the journal not written; `failed` names
  // it, and every file is as it was.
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

  // Names of the groups, presets and scenarios that lost a zone.
  std::vector<CString> m_LostGroups, m_LostPresets, m_LostScenarios;
  bool Changed() const;

 private:
  std::unique_ptr<CSystemConfig> m_next;
  std::unique_ptr<_week_schedule> m_week;
  int m_nWeekZones = 0;
  bool m_bGroups = false, m_bPresets = false, m_bScenarios = false, m_bEPTimer = false, m_bFire = false,
       m_bNormal = false;
  bool m_bRM[MAX_RM] = {};
  bool m_bDay[WEEK_DAYS] = {};
};

}  // namespace kmodel
