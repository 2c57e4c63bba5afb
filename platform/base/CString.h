/*
 * Wraps a std::wstring so that it can be used wherever a const wchar_t* is expected, and adds
 * formatting, searching and editing on top. Format and AppendFormat pass their arguments to
 * kbase::FormatW as FmtArg values; the constructor at the end lets a CString be one of them, and
 * stands here because it needs the complete class. Pointers handed out refer to the string's own
 * storage, so a change to the string can invalidate them.
 */
#pragma once
// The framework's wide string, over std::wstring, with the members the programs use.
#include <compare>
#include <string>
#include <string_view>

#include "platform/base/format.h"
#include "platform/base/types.h"

// Wide text converts implicitly, while narrow text needs an explicit constructor because it must
// be decoded through a code page. The length is the size of s_, so embedded nulls count as
// characters.
class CString {
 public:
  CString() = default;
  CString(const wchar_t* s) : s_(s ? s : L"") {}
  // Takes exactly n characters, nulls included, so s must have that many readable. A negative n
  // gives an empty string.
  CString(const wchar_t* s, int n) : s_(s ? std::wstring(s, static_cast<size_t>(n < 0 ? 0 : n)) : std::wstring()) {}
  // Being implicit, this lets a single wchar_t stand for a CString; a negative repeat gives an
  // empty one.
  CString(wchar_t ch, int repeat = 1) : s_(static_cast<size_t>(repeat < 0 ? 0 : repeat), ch) {}
  CString(std::wstring s) : s_(std::move(s)) {}
  CString(std::wstring_view s) : s_(s) {}
  // A narrow text is taken in the installation's narrow code page.
  explicit CString(const char* s);
  explicit CString(const std::string& s);

  // Access
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // at() throws std::out_of_range for a bad index. A negative i becomes a huge size_t and throws
  // too, as does an index equal to the length.
  wchar_t GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
  void SetAt(int i, wchar_t ch) { s_.at(static_cast<size_t>(i)) = ch; }
  wchar_t operator[](int i) const { return GetAt(i); }
  const wchar_t* GetString() const { return s_.c_str(); }
  // The pointer is valid until the string is changed or destroyed, so don't keep one taken from a
  // temporary.
  operator const wchar_t*() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  // Edits through this reference act directly on the string; no length is cached elsewhere that
  // would need updating.
  std::wstring& str() { return s_; }
  std::string ToUtf8() const;
  std::string ToNarrow() const;  // in the narrow code page

  // Buffer access as the framework has it: write into the buffer, then release.
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Building
  CString& operator=(const wchar_t* s) { s_ = s ? s : L""; return *this; }
  CString& operator=(wchar_t ch) { s_.assign(1, ch); return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const wchar_t* s) { if (s) s_ += s; return *this; }
  CString& operator+=(wchar_t ch) { s_ += ch; return *this; }
  void Append(const wchar_t* s) { *this += s; }
  // A zero ch is stored as a real character and lengthens the string, unlike in Insert.
  void AppendChar(wchar_t ch) { s_ += ch; }

  // The result is complete before s_ is assigned, so the string may be its own argument, as in
  // s.Format(L"%s!", s).
  template <class... A>
  void Format(const wchar_t* fmt, const A&... a) { s_ = kbase::FormatW(fmt ? fmt : L"", a...); }
  template <class... A>
  void AppendFormat(const wchar_t* fmt, const A&... a) { s_ += kbase::FormatW(fmt ? fmt : L"", a...); }

  // Comparison
  int Compare(const wchar_t* s) const;
  int CompareNoCase(const wchar_t* s) const;
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  // Compares with a plain wide text without building a CString; a null b equals an empty string.
  friend bool operator==(const CString& a, const wchar_t* b) { return a.s_ == (b ? b : L""); }
  // A hand-written <=> does not supply ==, so the equality operators above are needed as well.
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.s_ <=> b.s_; }

  // Pieces
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const wchar_t* set) const;
  CString SpanExcluding(const wchar_t* set) const;
  CString Tokenize(const wchar_t* delims, int& start) const;

  // Search: -1 when not found
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* set) const;

  // Changes
  int Replace(wchar_t from, wchar_t to);
  int Replace(const wchar_t* from, const wchar_t* to);
  int Remove(wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(const wchar_t* set);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(const wchar_t* set);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(const wchar_t* set);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

 private:
  std::wstring s_;
};

// Each overload copies the left operand and appends the right. A null wide pointer on either side
// adds nothing.
inline CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
inline CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }
inline CString operator+(wchar_t a, const CString& b) { CString r(a); r += b; return r; }

using CStringW = CString;
using LPCTSTR = const wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPWSTR = wchar_t*;

// Borrows the text instead of copying it, so the CString must outlive the formatting call. The
// text is read as null-terminated, so %s stops at an embedded null.
inline kbase::FmtArg::FmtArg(const CString& s) : kind(WStr), ws(s.GetString()) {}
