#pragma once
// Text helpers of the model's loaders and writers: profile strings through the 1024-character
// buffer, fields cut to their width, comma lists and decimal numbers.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/config/EventLog.h"
#include "platform/base/CString.h"
#include "platform/profile/counted.h"
#include "platform/profile/profile.h"

namespace kmodel {

constexpr DWORD kValueBuffer = 1024;

inline CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* def, const CString& path) {
  wchar_t buf[kValueBuffer];  // always ended by the profile function
  GetPrivateProfileStringW(section, key, def, buf, kValueBuffer, path);
  return CString(buf);
}

inline int ReadInt(const wchar_t* section, const wchar_t* key, int def, const CString& path) {
  return static_cast<int>(GetPrivateProfileIntW(section, key, def, path));
}

// A number of an installation file checked against its range where it is read: a value outside
// lo..hi is named in the debug log and read as `otherwise`, so that no later use meets it.
inline int ReadIntIn(const wchar_t* section, const wchar_t* key, int def, int lo, int hi, int otherwise,
                     const CString& path) {
  const int v = ReadInt(section, key, def, path);
  if (v >= lo && v <= hi) return v;
  g_EventLog.LogDebug(L" System : ", L"%s [%s] %s=%d outside %d..%d, read as %d", path, section, key, v, lo, hi,
                      otherwise);
  return otherwise;
}

// Copies at most maxChars characters (and never more than the field holds) and terminates the
// field, which is left zero-filled behind the text.
inline void CopyCut(wchar_t* field, size_t fieldChars, const wchar_t* value, size_t maxChars) {
  if (maxChars > fieldChars - 1) maxChars = fieldChars - 1;
  std::wmemset(field, L'\0', fieldChars);
  std::wcsncpy(field, value ? value : L"", maxChars);
}
template <size_t N>
void CopyCut(wchar_t (&field)[N], const wchar_t* value, size_t maxChars = N - 1) {
  CopyCut(field, N, value, maxChars);
}

// A decimal number as the runtime's text-to-integer conversion reads it: leading blanks, an
// optional sign, digits up to the first other character; no digits give 0.
inline int ToInt(const wchar_t* text) {
  errno = 0;
  long long v = std::wcstoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The pieces of a comma list, empty pieces included; an empty text has no piece.
inline std::vector<CString> SplitAll(const CString& text) {
  std::vector<CString> pieces;
  if (text.IsEmpty()) return pieces;
  int start = 0;
  for (;;) {
    int comma = text.Find(L',', start);
    if (comma < 0) {
      pieces.push_back(text.Mid(start));
      return pieces;
    }
    pieces.push_back(text.Mid(start, comma - start));
    start = comma + 1;
  }
}

// The non-empty pieces of a comma list.
inline std::vector<CString> SplitNonEmpty(const CString& text) {
  std::vector<CString> pieces;
  for (CString& piece : SplitAll(text)) {
    if (!piece.IsEmpty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Logs, once per file and damage, a count of a counted list that disagrees with the entries
// present (found, of which kept were read).
inline void NoteCount(const CString& path, const wchar_t* section, const wchar_t* key,
                      const kprofile::StoredCount& count, std::size_t found, std::size_t kept) {
  const CString line = kprofile::CountNote(path, section, key, count, found, kept);
  if (!line.IsEmpty()) g_EventLog.LogDebug(L" System : ", L"%s", line);
}

// The values of a counted list of numbered keys (numbers from `first` on, in their order): the
// keys the section holds are the entries, whatever its count (countKey of countSection) says; a
// count that disagrees is logged. At most `limit` entries are kept.
inline std::vector<CString> ReadCountedKeys(const wchar_t* countSection, const wchar_t* countKey, const wchar_t* section,
                                            long long first, std::size_t limit, const CString& path) {
  std::size_t found = 0;
  std::vector<CString> values;
  for (kprofile::NumberedValue& entry : kprofile::ReadNumberedKeys(section, first, path, limit, &found))
    values.push_back(std::move(entry.value));
  NoteCount(path, countSection, countKey, kprofile::ReadCount(countSection, countKey, path), found, values.size());
  return values;
}

// The numbers of a counted list of numbered sections (prefix and a number from `first` on): the
// sections the file holds, whatever the count says; a count that disagrees is logged. At most
// `limit` are kept.
inline std::vector<long long> ReadCountedSections(const wchar_t* countSection, const wchar_t* countKey,
                                                  const wchar_t* prefix, long long first, std::size_t limit,
                                                  const CString& path) {
  std::size_t found = 0;
  std::vector<long long> numbers = kprofile::ReadNumberedSections(prefix, first, path, limit, &found);
  NoteCount(path, countSection, countKey, kprofile::ReadCount(countSection, countKey, path), found, numbers.size());
  return numbers;
}

// The number of entries of a comma list (a "ZONE" or "GROUP" value) stored with its count
// (countKey of section): the pieces the list holds, whatever the count says; a count that
// disagrees is logged. Readers then take every piece of the list.
inline int CountedListSize(const CString& list, const wchar_t* section, const wchar_t* countKey, const CString& path) {
  const std::size_t pieces = kprofile::ListPieces(list).size();
  NoteCount(path, section, countKey, kprofile::ReadCount(section, countKey, path), pieces, pieces);
  return static_cast<int>(pieces);
}

// The files of a play list of Sch_mp3_Cfg: the numbered keys from "0" its section holds, in key
// order, whatever its "Count" says, but for a "Count" of 0: that is how the schedule editor
// removes a list (earlier releases left its keys behind), so the list is free and its keys are
// no files. The writers and the start-up compaction write a list back as keys "0" to the number
// of files - 1 with that number as "Count".
inline std::vector<CString> ReadPlayListFiles(const wchar_t* section, const CString& path) {
  const kprofile::StoredCount count = kprofile::ReadCount(section, L"Count", path);
  if (count.present && count.value == 0) return {};
  return ReadCountedKeys(section, L"Count", section, 0, static_cast<std::size_t>(-1), path);
}

// The number of files of a play list, as ReadPlayListFiles gives them.
inline int ReadPlayListCount(const wchar_t* section, const CString& path) {
  return static_cast<int>(ReadPlayListFiles(section, path).size());
}

inline CString Decimal(long long v) {
  CString s;
  s.Format(L"%d", v);
  return s;
}

// Numbers joined with ",".
template <class Range>
CString JoinDecimal(const Range& numbers) {
  CString s;
  bool first = true;
  for (auto n : numbers) {
    if (!first) s += L',';
    s += Decimal(n);
    first = false;
  }
  return s;
}

}  // namespace kmodel
