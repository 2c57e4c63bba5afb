/*
 * Keeps one std::wstring behind an interface of int positions and counts. Positions and counts are
 * clamped or refused before they become size_t, a null text pointer counts as empty text, and npos
 * from the standard searches becomes -1. Functions that cut pieces return new strings; trimming
 * and case changes edit in place and return the string itself, so calls can be chained. Narrow
 * text goes through the kbase conversions in both directions.
 */
#include "platform/base/CString.h"

#include <algorithm>
#include <cwctype>

#include "platform/base/codepage.h"

CString::CString(const char* s) : s_(s ? kbase::NarrowToWide(s) : std::wstring()) {}
CString::CString(const std::string& s) : s_(kbase::NarrowToWide(s)) {}

std::string CString::ToUtf8() const { return kbase::WideToUtf8(s_); }
std::string CString::ToNarrow() const { return kbase::WideToNarrow(s_); }

wchar_t* CString::GetBuffer(int minLength) {
  // Only grows, so a small minLength never cuts text. The added characters are zeros and count in
  // GetLength() until ReleaseBuffer trims them: "ab" with GetBuffer(10) has length 10 meanwhile.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(length < 0 ? 0 : length));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // The search for the terminator is bounded by the size, so a buffer filled to its last
    // character without a null keeps its whole length.
    newLength = static_cast<int>(wcsnlen(s_.c_str(), s_.size()));
  }
  // Releasing can shorten the string but not lengthen it; a newLength beyond the buffer is cut to
  // the buffer's size.
  s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
}

int CString::Compare(const wchar_t* s) const {
  int r = s_.compare(s ? s : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* s) const {
  std::wstring_view a(s_), b(s ? s : L"");
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding follows the C locale in force. The first differing pair decides; if there is none,
    // the shorter string comes first, so "abc" against "ABCD" gives -1.
    wint_t x = std::towlower(static_cast<wint_t>(a[i])), y = std::towlower(static_cast<wint_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The full length is a large enough count, since substr clips it to what remains after first.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative first moves to 0 without shortening count, so Mid(-2, 3) gives the first three
  // characters.
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  // Returning here also keeps the subtraction below from wrapping when count exceeds the length.
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const wchar_t* set) const {
  // npos means every character is in the set, and substr then returns the whole string.
  size_t n = s_.find_first_not_of(set ? set : L"");
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* set) const {
  size_t n = s_.find_first_of(set ? set : L"");
  return CString(s_.substr(0, n));
}

// Call repeatedly with the same start variable until it becomes -1. With "a,,b" and ",", start 0
// gives "a" and start 2; the next call skips the second comma, gives "b" and sets start to 4; the
// third sets -1.
CString CString::Tokenize(const wchar_t* delims, int& start) const {
  const wchar_t* d = delims ? delims : L"";
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  size_t b = s_.find_first_not_of(d, static_cast<size_t>(start));
  if (b == std::wstring::npos) {
    start = -1;
    return CString();
  }
  size_t e = s_.find_first_of(d, b);
  if (e == std::wstring::npos) e = s_.size();
  // After the last token start stays at the length rather than -1, so a loop testing for -1 still
  // handles that token.
  start = static_cast<int>(e < s_.size() ? e + 1 : e);
  return CString(s_.substr(b, e - b));
}

int CString::Find(wchar_t ch, int start) const {
  // A start equal to the length is allowed: an empty sub is found there, anything else gives -1.
  if (start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(ch, static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(sub ? sub : L"", static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t p = s_.rfind(ch);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const wchar_t* set) const {
  size_t p = s_.find_first_of(set ? set : L"");
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(wchar_t from, wchar_t to) {
  int n = 0;
  for (auto& c : s_) {
    if (c == from) {
      c = to;
      ++n;
    }
  }
  return n;
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
  std::wstring_view f(from ? from : L""), t(to ? to : L"");
  // An empty pattern matches without advancing i, so the loop below would never end.
  if (f.empty()) return 0;
  int n = 0;
  std::wstring out;
  size_t i = 0;
  for (;;) {
    size_t p = s_.find(f, i);
    if (p == std::wstring::npos) break;
    out.append(s_, i, p - i);
    out.append(t);
    // The search resumes after the match in the old text, so replacements are not searched again:
    // "a" to "aa" in "aa" gives "aaaa" and returns 2.
    i = p + f.size();
    ++n;
  }
  if (n) {
    out.append(s_, i, std::wstring::npos);
    // s_ stays untouched until here, so from and to may point into this string.
    s_ = std::move(out);
  }
  return n;
}

int CString::Remove(wchar_t ch) {
  auto old = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(old - s_.size());
}

int CString::Insert(int index, wchar_t ch) {
  // A zero ch makes an empty text, so nothing is inserted.
  wchar_t s[2] = {ch, 0};
  return Insert(index, s);
}

int CString::Insert(int index, const wchar_t* s) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<size_t>(index), s ? s : L"");
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // The index test keeps erase from throwing on a position past the end; a count that runs past it
  // is clipped.
  if (count > 0 && index < GetLength()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

namespace {
// The default trim set; other Unicode spaces, such as U+3000, are kept.
const wchar_t* kSpace = L" \t\r\n\v\f";
}

// The right side goes first, so the erase at the front shifts only characters that stay.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeft(kSpace); }
CString& CString::TrimLeft(wchar_t ch) {
  wchar_t s[2] = {ch, 0};
  return TrimLeft(s);
}
CString& CString::TrimLeft(const wchar_t* set) {
  // If every character is in the set the search gives npos, and the whole string is erased.
  s_.erase(0, std::min(s_.find_first_not_of(set ? set : L""), s_.size()));
  return *this;
}
CString& CString::TrimRight() { return TrimRight(kSpace); }
CString& CString::TrimRight(wchar_t ch) {
  wchar_t s[2] = {ch, 0};
  return TrimRight(s);
}
CString& CString::TrimRight(const wchar_t* set) {
  size_t p = s_.find_last_not_of(set ? set : L"");
  s_.erase(p == std::wstring::npos ? 0 : p + 1);
  return *this;
}
CString& CString::MakeUpper() {
  // Maps one character to one character by the C locale, so the length cannot change.
  for (auto& c : s_) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return *this;
}
CString& CString::MakeLower() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return *this;
}
CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}
