/*
 * Reads numbered lists from profile files by the entries that are there, and words a note when the
 * stored count disagrees. Both list readers work alike: ReadList fetches the whole listing,
 * ParseNumber picks the names that count, and the numbers are sorted, freed of duplicates, counted
 * into found and only then cut to limit. A caller passes that result, with what ReadCount gave, to
 * CountNote. The set of notes already given is the one state kept between calls, under its own
 * lock.
 */
#include "platform/profile/counted.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/profile/profile.h"

namespace kprofile {

namespace {

constexpr std::size_t kValueChars = 1023;  // what a value read through the 1024-character buffer keeps

// A list of NUL-ended items ended by a second NUL, read whole (a listing that filled the buffer
// may have been cut: it is read again into a larger one).
template <class Read>
std::vector<wchar_t> ReadList(Read read) {
  // A cut listing returns size - 2, so 4094 here means "perhaps cut" and the buffer grows to
  // 16384; 4093 or less is complete.
  std::vector<wchar_t> buf(4096);
  while (read(buf.data(), static_cast<DWORD>(buf.size())) + 2 >= buf.size()) buf.resize(buf.size() * 4);
  return buf;
}

// The number a key or the tail of a section name gives, as the writers write it.
bool ParseNumber(std::wstring_view text, long long& n) {
  // Ten digits at most keep n far from overflow. Refusing a leading zero keeps "01" from passing
  // as a second 1, while "0" itself is accepted.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == L'0')) return false;
  n = 0;
  for (wchar_t c : text) {
    // n may hold a partial number by now, so callers use it only after a true result.
    if (c < L'0' || c > L'9') return false;
    n = n * 10 + (c - L'0');
  }
  return true;
}

bool SameLetters(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::mutex g_notesLock;
std::set<std::wstring> g_notes;

}  // namespace

StoredCount ReadCount(const wchar_t* section, const wchar_t* key, const wchar_t* path) {
  StoredCount count;
  wchar_t buf[1024];
  GetPrivateProfileStringW(section, key, L"", buf, 1024, path);
  const wchar_t* p = buf;
  while (*p == L' ' || *p == L'\t') ++p;
  // A key with a blank value counts as missing, not as 0.
  if (*p == L'\0') return count;
  count.present = true;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  long long v = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    // Further digits are skipped once v reaches 10^12, so an overlong number stays below 10^13
    // instead of overflowing, and still compares as too large.
    if (v < 1'000'000'000'000LL) v = v * 10 + (*p - L'0');
  }
  count.value = negative ? -v : v;
  return count;
}

std::vector<NumberedValue> ReadNumberedKeys(const wchar_t* section, long long first, const wchar_t* path,
                                            std::size_t limit, std::size_t* found) {
  const std::vector<wchar_t> buf =
      ReadList([&](wchar_t* out, DWORD size) { return GetPrivateProfileSectionW(section, out, size, path); });
  // The views point into buf, which must stay alive and unresized until the values are copied out
  // below.
  std::vector<std::pair<long long, std::wstring_view>> keys;
  for (const wchar_t* item = buf.data(); *item; item += std::wcslen(item) + 1) {
    const std::wstring_view line(item);
    const std::size_t eq = line.find(L'=');
    long long k = 0;
    if (eq == std::wstring_view::npos || !ParseNumber(line.substr(0, eq), k) || k < first) continue;
    std::wstring_view value = line.substr(eq + 1);
    // The section listing keeps the quotes that a read of a single key strips, so they come off
    // here, before the cut to kValueChars.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
    keys.emplace_back(k, value.substr(0, kValueChars));
  }
  // Stability matters: 2=b, 1=a, 2=c sorts to 1=a, 2=b, 2=c, and unique then keeps 2=b, the first
  // in the file.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             keys.end());
  if (found) *found = keys.size();
  std::vector<NumberedValue> values;
  values.reserve(std::min(limit, keys.size()));
  for (std::size_t i = 0; i < keys.size() && i < limit; ++i)
    values.push_back({keys[i].first, CString(std::wstring(keys[i].second))});
  return values;
}

std::vector<long long> ReadNumberedSections(const wchar_t* prefix, long long first, const wchar_t* path,
                                            std::size_t limit, std::size_t* found) {
  const std::vector<wchar_t> buf = ReadList(
      [&](wchar_t* out, DWORD size) { return GetPrivateProfileStringW(nullptr, nullptr, L"", out, size, path); });
  const std::wstring_view head(prefix);
  std::vector<long long> numbers;
  for (const wchar_t* item = buf.data(); *item; item += std::wcslen(item) + 1) {
    const std::wstring_view name(item);
    long long n = 0;
    // The name must be longer than the prefix, so that something is left to parse as the number.
    if (name.size() <= head.size() || !SameLetters(name.substr(0, head.size()), head)) continue;
    if (!ParseNumber(name.substr(head.size()), n) || n < first) continue;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (found) *found = numbers.size();
  if (numbers.size() > limit) numbers.resize(limit);
  return numbers;
}

std::vector<CString> ListPieces(const CString& list) {
  std::vector<CString> pieces;
  const std::wstring& text = list.str();
  std::size_t start = 0;
  // start may equal the size: after a trailing comma one last empty piece is looked at and
  // dropped, then start passes the end.
  while (start <= text.size()) {
    std::size_t comma = text.find(L',', start);
    if (comma == std::wstring::npos) comma = text.size();
    std::wstring_view piece(text.data() + start, comma - start);
    while (!piece.empty() && std::iswspace(static_cast<wint_t>(piece.front()))) piece.remove_prefix(1);
    while (!piece.empty() && std::iswspace(static_cast<wint_t>(piece.back()))) piece.remove_suffix(1);
    if (!piece.empty()) pieces.emplace_back(std::wstring(piece));
    start = comma + 1;
  }
  return pieces;
}

CString CountNote(const wchar_t* path, const wchar_t* section, const wchar_t* key, const StoredCount& count,
                  std::size_t found, std::size_t kept) {
  const bool agrees = count.present ? count.value == static_cast<long long>(found) : found == 0;
  // A correct count still earns a note when the limit cut the list, as with 12 stored, 12 found
  // and 10 kept.
  if (agrees && kept == found) return CString();
  CString stored;
  if (count.present) stored.Format(L"%d", count.value);
  else stored = L"missing";
  CString line;
  if (kept == found) {
    line.Format(L"%s [%s] %s=%s but %d entries present: the %d entries are read and the next save writes %d",
                path, section, key, stored.GetString(), found, found, found);
  } else {
    line.Format(L"%s [%s] %s=%s, %d entries present: only the first %d are read", path, section, key,
                stored.GetString(), found, kept);
  }
  // Lookup and insertion are one step under the lock, so of two threads with the same line just
  // one gets it back.
  std::lock_guard<std::mutex> g(g_notesLock);
  if (!g_notes.insert(line.str()).second) return CString();
  return line;
}

void ForgetCountNotes() {
  std::lock_guard<std::mutex> g(g_notesLock);
  g_notes.clear();
}

}  // namespace kprofile
