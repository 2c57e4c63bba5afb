#pragma once
// Flag tables filled from the comma lists of the configuration files ("ZONE", "GROUP").
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"

namespace kmodel {

// Calls fn with each of the first count pieces of a comma list converted as a decimal number. A
// count beyond the list stops at its end: missing and blank pieces name nothing.
template <class F>
void ForEachListNumber(const CString& list, int count, F&& fn) {
  if (count <= 0 || list.IsEmpty()) return;
  const std::vector<CString> pieces = kprofile::ListPieces(list);
  const int n = count < static_cast<int>(pieces.size()) ? count : static_cast<int>(pieces.size());
  for (int i = 0; i < n; ++i) fn(static_cast<long long>(ToInt(pieces[i])));
}

// The numbers a loader read from a list file but left out of the model (zone numbers at or past
// the zone count, or naming nothing): the file then differs from the model, and the loader notes
// them once for the whole file.
class DroppedNumbers {
 public:
  void Add(long long v) { m_numbers.push_back(v); }
  bool Empty() const { return m_numbers.empty(); }
  // One debug-log line naming the file and every number dropped; true when there were any.
  bool Log(const CString& file) const {
    if (m_numbers.empty()) return false;
    CString list;
    for (std::size_t i = 0; i < m_numbers.size(); ++i) list.AppendFormat(i ? L",%d" : L"%d", m_numbers[i]);
    g_EventLog.LogDebug(L" System : ", L"%s: zone numbers left out (no such zone): %s", file, list);
    return true;
  }

 private:
  std::vector<long long> m_numbers;
};

// Sets flags from the first count numbers of a comma list: number v names flag v - base, which
// becomes 1 below limit and 0 from limit on. A number that names no flag of the table (0..size-1)
// is skipped. Skipped numbers and those from limit on go to dropped when given; without it, a
// skipped number is noted in the debug log under where. Returns how many flags were set to 1.
inline int ReadListFlags(const CString& list, int count, int base, int limit, BYTE* flags, int size,
                         const CString& where, DroppedNumbers* dropped = nullptr) {
  int set = 0;
  ForEachListNumber(list, count, [&](long long v) {
    const long long index = v - base;
    if (index < 0 || index >= size) {
      if (dropped) dropped->Add(v);
      else g_EventLog.LogDebug(L" System : ", L"%s: entry %d names nothing, skipped", where, v);
      return;
    }
    const bool on = index < limit;
    flags[index] = on ? 1 : 0;
    if (on) ++set;
    else if (dropped) dropped->Add(v);
  });
  return set;
}

// Logs what a load of file `id` dropped and marks the file as differing from the model.
inline void NoteDropped(const DroppedNumbers& dropped, int id, bool* differs) {
  if (dropped.Log(CINIManager::GetFileName(id)) && id >= 0 && id < CINIManager::kFileCount) differs[id] = true;
}

}  // namespace kmodel
