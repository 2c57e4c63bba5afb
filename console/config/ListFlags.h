#pragma once
// Flag tables filled from the comma lists of the configuration files ("ZONE", "GROUP").
#include <vector>

#include "console/config/EventLog.h"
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

// Sets flags from the first count numbers of a comma list: number v names flag v - base, which
// becomes 1 below limit and 0 from limit on. A number that names no flag of the table (0..size-1)
// is skipped and noted in the debug log under where. Returns how many flags were set to 1.
inline int ReadListFlags(const CString& list, int count, int base, int limit, BYTE* flags, int size,
                         const CString& where) {
  int set = 0;
  ForEachListNumber(list, count, [&](long long v) {
    const long long index = v - base;
    if (index < 0 || index >= size) {
      g_EventLog.LogDebug(L" System : ", L"%s: entry %d names nothing, skipped", where, v);
      return;
    }
    const bool on = index < limit;
    flags[index] = on ? 1 : 0;
    if (on) ++set;
  });
  return set;
}

}  // namespace kmodel
