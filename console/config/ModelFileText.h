#pragma once
// Text helpers of the model's loaders and writers: profile strings through the 1024-character
// buffer, fields cut to their width, comma lists and decimal numbers.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <vector>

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
