#pragma once
// Files as the programs name them: paths written with '\' (mapped to '/'), wide text (stored
// as UTF-8 on disk), and names resolved without regard to case, since installations come from
// a case-insensitive file system ("Log" and "log" are one folder).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CString.h"

namespace kfs {

// The path with every '\' turned into '/', as UTF-8; no lookup.
std::string ToNative(std::wstring_view path);

// The native path of an existing file or folder found case-insensitively, component by
// component (an exact match wins over a case-insensitive one). For a path that does not exist
// the existing leading part is resolved and the rest kept as written, so that a new file lands
// in the existing folder of another case.
std::string Resolve(std::wstring_view path);
std::string Resolve(const std::string& nativePath);

bool Exists(std::wstring_view path);
bool IsFile(std::wstring_view path);
bool IsDirectory(std::wstring_view path);

struct FileStamp {
  std::int64_t mtimeNs = 0;
  std::int64_t size = -1;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};
// Identity of a file's current content as far as the file system tells; nullopt when missing.
std::optional<FileStamp> Stamp(std::wstring_view path);

std::optional<std::vector<std::uint8_t>> ReadAll(std::wstring_view path);
// Creates the file only when it does not exist yet and writes the bytes; false when it exists
// or cannot be written.
bool CreateNew(std::wstring_view path, const void* data, std::size_t size);
// Writes the whole file under a temporary name in the same folder, syncs it and renames it over
// the old one: readers see the old or the new file, never a part.
bool WriteWholeFile(std::wstring_view path, const void* data, std::size_t size);
// Renames; fails when the target exists.
bool RenameNoReplace(std::wstring_view from, std::wstring_view to);
// Renames, replacing the target.
bool Rename(std::wstring_view from, std::wstring_view to);
// Deletes a file; a missing file gives false.
bool Delete(std::wstring_view path);
bool MakeDirectory(std::wstring_view path);
// The names (not paths) in a folder, in name order, without "." and "..".
std::vector<std::wstring> ListFolder(std::wstring_view path);

// What stands at a path, the last name not followed when it is a symbolic link.
enum class Kind { kMissing, kFile, kFolder, kLink, kOther };
Kind KindOf(std::wstring_view path);
// Sets the modification time (nanoseconds since 1970) of a file or folder, not following a link.
bool SetModifiedTime(std::wstring_view path, std::int64_t mtimeNs);
// Removes the scratch files that WriteWholeFile and CopyFileW left in a folder for the files
// named (a write cut off by a kill), except those of programs still running; the names removed.
std::vector<std::wstring> RemoveLeftScratchFiles(std::wstring_view folder, const std::vector<std::wstring>& names);

// Letters with their case folded away, as names compare on the installations' file system and
// in profile files (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, full-width Latin).
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view s);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// Name order of folder listings: case folded first, then the exact names.
bool NameLess(std::wstring_view a, std::wstring_view b);

// The same calls on a native path that is already resolved (for callers that resolve once).
std::optional<FileStamp> Stamp(const std::string& nativePath);
// Also gives the stamp of the very file that was read.
std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& nativePath, FileStamp* stamp = nullptr);
// Also gives the stamp of the new file. The new file's modification time is later than the old
// one's even on a coarse clock, so that a stamp never repeats across rewrites.
bool WriteWholeFile(const std::string& nativePath, const void* data, std::size_t size, FileStamp* stamp = nullptr);

}  // namespace kfs

// The framework's file finder: FindFile with a pattern ("folder\*.*"; '*' and '?' match without
// regard to case, "*.*" matches every name), then FindNextFile before each entry. FindNextFile
// returns FALSE for the last entry, which is still valid. Entries come in name order, "." and
// ".." first where the pattern matches them.
class CFileFind {
 public:
  CFileFind();
  ~CFileFind();
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // A null pattern means "*.*" in the current folder. FALSE when nothing matches.
  BOOL FindFile(const wchar_t* pattern = nullptr, DWORD flags = 0);
  BOOL FindNextFile();
  CString GetFileName() const;
  // The pattern's folder as written (made absolute from the current folder) and the name.
  CString GetFilePath() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;
  void Close();

 private:
  struct Found {
    std::wstring name;
    bool directory = false;
  };
  std::wstring root_;
  std::vector<Found> found_;
  std::size_t next_ = 0;
  bool current_ = false;
};

// The platform calls the programs make by these names.
BOOL DeleteFileW(const wchar_t* path);
BOOL CopyFileW(const wchar_t* from, const wchar_t* to, BOOL failIfExists);
BOOL MoveFileW(const wchar_t* from, const wchar_t* to);
BOOL CreateDirectoryW(const wchar_t* path, void* security = nullptr);
DWORD GetCurrentDirectoryW(DWORD size, wchar_t* buf);
BOOL PathFileExistsW(const wchar_t* path);
