#pragma once
// What the skin stores of the programs share: walking the pictures of a store's list, whose
// lines each name one file or a numbered family of files, and the path of each file.
#include <span>

#include "common/skin/OnlyBmp.h"
#include "platform/base/CString.h"

namespace kskin {

// The pictures a list line stands for: one file (first < 0), or the numbers first..last.
inline int SkinCount(int first, int last) { return first < 0 ? 1 : last - first + 1; }

// Calls fn(line, i, slot) for every picture slot of every line, in list order; a line's slots
// are found by its `slots(store)` (the member, or the family's first element).
template <class Entry, class Store, class Fn>
void ForEachSkinSlot(std::span<const Entry> list, Store& store, Fn&& fn) {
  for (const Entry& e : list) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < SkinCount(e.first, e.last); ++i) fn(e, i, slot[i]);
  }
}

// The folder (ending in its separator) and the file name of picture i of the line: the name
// itself, or the pattern with the number first + i written in.
inline CString SkinFilePath(const CString& folder, const wchar_t* pattern, int first, int i) {
  CString path = folder;
  if (first < 0) {
    path += pattern;
  } else {
    path.AppendFormat(pattern, first + i);
  }
  return path;
}

}  // namespace kskin
