/*
 * Copies the nine schedule files between the live INI folder and a named set's folder under
 * INI\SAVE, in either direction. Saving and loading share one path: the name and folders are
 * checked, two path lists in the same order are built, and every source is read into memory before
 * the first write is queued. The set's folder must already exist, as nothing here creates it. The
 * name and folder checks also serve the save journal, so loosening them widens what a recovery
 * accepts.
 */
#include "console/config/ScheduleSets.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/ZoneCarryOver.h"
#include "platform/fs/fs.h"

namespace kmodel {

// The journal recognises a set's files by this table, so a journal that names a file no longer
// listed here is rejected as damaged.
const wchar_t* const kScheduleSetFiles[9] = {L"Scheduler_SUN.QXF", L"Scheduler_MON.QXF", L"Scheduler_TUE.QXF",
                                             L"Scheduler_WED.QXF", L"Scheduler_THU.QXF", L"Scheduler_FRI.QXF",
                                             L"Scheduler_SAT.QXF", L"Sch_mp3_Cfg.QXF",   L"Scheduler_Cfg.QXF"};

namespace {

std::wstring_view View(const CString& s) { return std::wstring_view(s.GetString()); }

bool HasForbiddenCharacter(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    // The range test comes first and also catches a zero character, which wcschr would report as
    // found because it matches the terminator.
    if (c < 0x20 || c == 0x7F || std::wcschr(L"\\/:*?\"<>|", c)) return true;
  }
  return false;
}

using Bytes = std::vector<std::uint8_t>;

// Copies `from[i]` over `to[i]` for the nine files: every source read first, then the writes in
// one journalled save.
SetCopyResult CopyNine(const std::vector<CString>& from, const std::vector<CString>& to) {
  SetCopyResult result;
  std::vector<std::shared_ptr<const Bytes>> bytes;
  for (std::size_t i = 0; i < from.size(); ++i) {
    // Anything but a plain file counts as unreadable, and returning here leaves all targets
    // untouched because no write has been queued yet.
    std::optional<Bytes> read = IsPlainFile(from[i]) ? kfs::ReadAll(View(from[i])) : std::nullopt;
    if (!read) {
      result.failed = from[i];
      g_EventLog.LogDebug(L" Scheduler : ", L"%s cannot be read; no file of the set is copied", from[i]);
      return result;
    }
    bytes.push_back(std::make_shared<const Bytes>(std::move(*read)));
  }
  FileWrites writes;
  for (std::size_t i = 0; i < to.size(); ++i) {
    const CString path = to[i];
    std::shared_ptr<const Bytes> data = bytes[i];
    // The label is the part after the last separator of either kind; with none, both searches give
    // -1 and Mid(0) keeps the whole path. The lambda holds its own path and a share of the bytes,
    // so it stays valid after this iteration.
    writes.Add(path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1), path,
               [path, data] { return kfs::WriteWholeFile(View(path), data->data(), data->size()); });
  }
  result.ok = writes.Commit(result.failed);
  result.notRestored = writes.NotRestored();
  return result;
}

}  // namespace

// "Week.1" passes, while ".old", "a..b" and "a\b" fail, so a name is always one folder directly
// below SAVE.
bool IsScheduleSetName(const CString& name) {
  return !name.IsEmpty() && name[0] != L'.' && name.Find(L"..") < 0 && !HasForbiddenCharacter(name);
}

bool IsRealFolder(const CString& path) { return kfs::KindOf(View(path)) == kfs::Kind::kFolder; }
bool IsPlainFile(const CString& path) { return kfs::KindOf(View(path)) == kfs::Kind::kFile; }

// This must lie inside JournalFolder(), because WriteSaveJournal refuses any path outside it.
CString ScheduleSetsFolder() {
  CString path;
  path.Format(L"%s\\INI\\SAVE", g_szAppPath);
  return path;
}

CString ScheduleSetFolder(const CString& name) { return ScheduleSetsFolder() + L"\\" + name; }

CString LiveScheduleFile(const wchar_t* file) {
  CString p;
  p.Format(L"%s\\INI\\%s", g_szAppPath, file);
  return p;
}

std::vector<CString> ListScheduleSets() {
  std::vector<CString> sets;
  // With an empty program path the folder would become "\INI\SAVE" at the root of the drive.
  if (g_szAppPath[0] == L'\0' || !IsRealFolder(ScheduleSetsFolder())) return sets;
  for (const std::wstring& entry : kfs::ListFolder(View(ScheduleSetsFolder()))) {
    const CString name(entry.c_str());
    if (IsScheduleSetName(name) && IsRealFolder(ScheduleSetFolder(name))) sets.push_back(name);
  }
  return sets;
}

namespace {

// The nine files between the live week and a named set, one way or the other, all or none.
SetCopyResult CopySetFiles(const CString& name, bool intoSet) {
  const CString folder = ScheduleSetFolder(name);
  // The name is tested first, so a name with separators is never looked up on disk.
  if (!IsScheduleSetName(name) || !IsRealFolder(ScheduleSetsFolder()) || !IsRealFolder(folder)) {
    SetCopyResult result;
    result.failed = folder;
    return result;
  }
  std::vector<CString> live, set;
  for (const wchar_t* file : kScheduleSetFiles) {
    live.push_back(LiveScheduleFile(file));
    set.push_back(folder + L"\\" + file);
  }
  return intoSet ? CopyNine(live, set) : CopyNine(set, live);
}

}  // namespace

SetCopyResult SaveScheduleSetFiles(const CString& name) { return CopySetFiles(name, true); }

// Only files on disk change; the week held in memory is not reloaded here.
SetCopyResult LoadScheduleSetFiles(const CString& name) { return CopySetFiles(name, false); }

}  // namespace kmodel
