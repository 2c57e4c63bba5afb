#pragma once
// Counted lists: a "Total"/"Count" key beside numbered keys or numbered sections. The one rule
// of every reader: the entries present are the entries, whatever the count says. A count that
// disagrees (negative, zero, missing, above or below the entries) is damage: the reader takes
// the entries, the caller logs the note below once and the next save writes the right count.
#include <cstddef>
#include <vector>

#include "platform/base/CString.h"

namespace kprofile {

// A count key as the file holds it.
struct StoredCount {
  bool present = false;  // the key is there with a value
  long long value = 0;   // read as a decimal number (sign, digits up to the first other character)
};
StoredCount ReadCount(const wchar_t* section, const wchar_t* key, const wchar_t* path);

// One numbered key of a section and its value (through the 1024-character buffer).
struct NumberedValue {
  long long number = 0;
  CString value;
};

// The keys of a section named by a number from `first` on (decimal digits as the writers write
// them: no sign, no leading zero), in the order of their numbers; of a number written twice the
// first one counts. At most `limit` are returned (the lowest numbers); `found`, when given, gets
// how many the section holds.
std::vector<NumberedValue> ReadNumberedKeys(const wchar_t* section, long long first, const wchar_t* path,
                                            std::size_t limit, std::size_t* found = nullptr);

// The numbers of the sections named `prefix` followed by a number from `first` on (case as the
// profile functions match it: without regard to case), ascending; at most `limit` (the lowest),
// `found` as above. "User " finds "User 1", "User 7", not "User 1a" nor "User".
std::vector<long long> ReadNumberedSections(const wchar_t* prefix, long long first, const wchar_t* path,
                                            std::size_t limit, std::size_t* found = nullptr);

// The pieces of a comma list (a "ZONE" or "GROUP" value) that name something: the non-blank ones.
std::vector<CString> ListPieces(const CString& list);

// The line to log for a count that disagrees with the entries present (found, of which kept were
// read); empty when they agree, or when this same disagreement of this file was noted before in
// this process, so that a file read again and again is logged once.
CString CountNote(const wchar_t* path, const wchar_t* section, const wchar_t* key, const StoredCount& count,
                  std::size_t found, std::size_t kept);

// Forgets the notes given so far (tests).
void ForgetCountNotes();

}  // namespace kprofile
