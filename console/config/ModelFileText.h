#pragma once
// Text helpers of the model's loaders and writers: profile strings through the 1024-character
// buffer, fields cut to their width, comma lists and decimal numbers.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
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

// A play list's "Count" (in Sch_mp3_Cfg), bounded by the keys its section holds: at most one
// more than its highest file key ("0", "1", ...), so that a damaged count never makes a reader
// walk keys that are not there. A negative count is 0.
inline int ReadPlayListCount(const wchar_t* section, const CString& path) {
  const int count = ReadInt(section, L"Count", 0, path);
  if (count <= 0) return 0;
  std::vector<wchar_t> keys(4096);
  // A list that filled the buffer may have been cut: read it again into a larger one.
  while (GetPrivateProfileStringW(section, nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()), path) + 2 >=
         keys.size())
    keys.resize(keys.size() * 4);
  long long held = 0;
  for (const wchar_t* key = keys.data(); *key; key += std::wcslen(key) + 1) {
    const std::size_t length = std::wcslen(key);
    if (length > 9 || (length > 1 && key[0] == L'0')) continue;  // no file key of a play list
    long long k = 0;
    const wchar_t* c = key;
    for (; *c >= L'0' && *c <= L'9'; ++c) k = k * 10 + (*c - L'0');
    if (*c == L'\0' && k + 1 > held) held = k + 1;
  }
  return count < held ? count : static_cast<int>(held);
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
