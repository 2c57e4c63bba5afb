#pragma once
// The profile (INI) functions. Sections and keys match without regard to case; values are cut
// to the caller's buffer; files in UTF-16LE with a byte-order mark and narrow files (in the
// installation's code page) are both read. A file created here is UTF-16LE with the mark; an
// existing file keeps its encoding. Parsed files are cached (checked against the file's
// modification time, size and inode, so changes by other processes are seen) behind one lock:
// any thread may call. Every write lands on disk as a whole new file renamed over the old one;
// a write that would leave the file's bytes as they are writes nothing.
#include <memory>

#include "platform/base/CString.h"

// Copies the key's value (or def when the file, section or key is missing) into buf, cut to
// size-1 characters; returns the number of characters copied. A null key lists the keys of the
// section, a null section the section names, each ended by a NUL and the list by a second NUL.
DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def, wchar_t* buf,
                               DWORD size, const wchar_t* file);
// The key's value as a decimal integer with optional sign (leading blanks and zeros allowed,
// reading stops at the first non-digit; a value with no digits is 0); def when missing.
UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int def, const wchar_t* file);
// Writes key=value, appending a new key to its section and a new section to the file. A null
// value removes the key, a null key removes the whole section.
BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file);
// Replaces the keys of a section with the given "key=value\0...\0\0" list; an empty list leaves
// the section in place with no key.
BOOL WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* data, const wchar_t* file);
// Copies the section's "key=value\0...\0\0" list into buf.
DWORD GetPrivateProfileSectionW(const wchar_t* section, wchar_t* buf, DWORD size, const wchar_t* file);

namespace kprofile {

// A whole-file rewrite: in place of "delete the file, create it with the byte-order mark, write
// key after key", collect the writes and replace the file once at Commit. Until then the old
// file stays intact; an object destroyed without Commit changes nothing.
class ProfileRewrite {
 public:
  enum class Start { Empty, Existing };
  explicit ProfileRewrite(const CString& path, Start start = Start::Empty);
  ~ProfileRewrite();
  ProfileRewrite(const ProfileRewrite&) = delete;
  ProfileRewrite& operator=(const ProfileRewrite&) = delete;

  void WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  // Empties a section (it stays, with no key); a null data or "" as with WritePrivateProfileSectionW.
  void WriteSection(const wchar_t* section, const wchar_t* data);
  // The file as UTF-16LE with the byte-order mark, written and renamed over the old one; a file
  // that holds exactly these bytes already is left as it is.
  bool Commit();
  // Whether the file at other holds exactly what Commit would write now (a copy of the result
  // over it would change nothing).
  bool SameAs(const CString& other) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Drops every cached file (tests).
void FlushCache();

}  // namespace kprofile
