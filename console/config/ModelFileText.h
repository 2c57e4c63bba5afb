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

// The values of the numbered keys first .. first + count - 1 that a section holds, in the order
// of their numbers, each as GetPrivateProfileStringW reads it through the 1024-character buffer.
// A number missing on the way is no entry: what is read and kept is bounded by the keys the
// section holds, whatever a damaged count says; a negative count is damage too, and then every
// numbered key from `first` on is taken (the keys are the data). Keys are numbers as the writers
// write them (decimal digits, no sign, no leading zero); of a number written twice the first one
// counts.
inline std::vector<CString> ReadNumberedKeys(const wchar_t* section, long long first, long long count,
                                             const CString& path) {
  std::vector<CString> values;
  if (count == 0) return values;
  const bool anyCount = count < 0;
  std::vector<wchar_t> buf(4096);
  // A listing that filled the buffer may have been cut: read it again into a larger one.
  while (GetPrivateProfileSectionW(section, buf.data(), static_cast<DWORD>(buf.size()), path) + 2 >= buf.size())
    buf.resize(buf.size() * 4);
  std::vector<std::pair<long long, std::wstring_view>> found;
  for (const wchar_t* item = buf.data(); *item; item += std::wcslen(item) + 1) {
    const std::wstring_view line(item);
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos) continue;
    const std::wstring_view key = line.substr(0, eq);
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == L'0')) continue;
    long long k = 0;
    bool digits = true;
    for (wchar_t c : key) {
      if (c < L'0' || c > L'9') {
        digits = false;
        break;
      }
      k = k * 10 + (c - L'0');
    }
    if (!digits || k < first || (!anyCount && k - first >= count)) continue;
    std::wstring_view value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
    if (value.size() > kValueBuffer - 1) value = value.substr(0, kValueBuffer - 1);
    found.emplace_back(k, value);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  values.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0 && found[i].first == found[i - 1].first) continue;
    values.emplace_back(std::wstring(found[i].second));
  }
  return values;
}

// The files of a play list of Sch_mp3_Cfg: the keys "0" to Count - 1 its section holds, in key
// order. Every reader takes a list so, and the start-up compaction writes it back so (keys "0"
// to the number of files - 1), so that a damaged count costs no more than the keys present.
inline std::vector<CString> ReadPlayListFiles(const wchar_t* section, const CString& path) {
  return ReadNumberedKeys(section, 0, ReadInt(section, L"Count", 0, path), path);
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
