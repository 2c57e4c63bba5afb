#include "console/config/SaveJournal.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ScheduleSets.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace kmodel {

namespace {

constexpr int kSystemCfg = 0, kLanguage = 22;
// Version 1 named its files by absolute paths; version 2 relative to the INI folder.
constexpr std::string_view kHeader1 = "KELDRA SAVE JOURNAL 1";
constexpr std::string_view kHeader2 = "KELDRA SAVE JOURNAL 2";
constexpr std::string_view kEnd = "END";
constexpr wchar_t kJournalName[] = L"Save_Journal.jnl";
const wchar_t* const kSystem = L" System : ";

std::wstring_view View(const CString& s) { return std::wstring_view(s.GetString()); }

CString FolderOf(const CString& path) {
  const std::wstring p(path.GetString());
  const std::size_t cut = p.find_last_of(L"\\/");
  return cut == std::wstring::npos ? CString(L".") : CString(p.substr(0, cut).c_str());
}

void Append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Reads one line (without its '\n') from `at`; false when there is none.
bool Line(const std::vector<std::uint8_t>& in, std::size_t& at, std::string& line) {
  std::size_t end = at;
  while (end < in.size() && in[end] != '\n') ++end;
  if (end >= in.size()) return false;
  line.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(end));
  at = end + 1;
  return true;
}

bool Number(const std::string& text, std::size_t digits, std::uint64_t& value) {
  if (text.empty() || text.size() > digits) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

std::vector<std::wstring> Parts(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t cut = path.find_first_of(L"\\/", at);
    parts.push_back(path.substr(at, cut == std::wstring::npos ? std::wstring::npos : cut - at));
    if (cut == std::wstring::npos) return parts;
    at = cut + 1;
  }
}

// The table's file of that name ("group_cfg.qxf" -> "Group_Cfg.QXF"); empty when none. The
// language file is never written by the console.
CString TableFile(const std::wstring& name) {
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    const wchar_t* table = CINIManager::GetFileName(id);
    if (!table || id == kLanguage) continue;
    const std::wstring file = std::wstring(table) + L".QXF";
    if (kfs::EqualNoCase(file, name)) return CString(file.c_str());
  }
  return CString();
}

CString SetFile(const std::wstring& name) {
  for (const wchar_t* file : kScheduleSetFiles)
    if (kfs::EqualNoCase(file, name)) return CString(file);
  return CString();
}

// The relative name as the console spells it, or empty when it is none a save writes: a file of
// the table, a set's file, or (folders) a set's folder.
CString Canonical(const std::wstring& relative, bool folder) {
  const std::vector<std::wstring> parts = Parts(relative);
  if (!folder && parts.size() == 1) return TableFile(parts[0]);
  const std::size_t size = folder ? 2 : 3;
  if (parts.size() != size || !kfs::EqualNoCase(parts[0], L"SAVE")) return CString();
  const CString set(parts[1].c_str());
  if (!IsScheduleSetName(set)) return CString();
  if (folder) return L"SAVE\\" + set;
  const CString file = SetFile(parts[2]);
  return file.IsEmpty() ? CString() : L"SAVE\\" + set + L"\\" + file;
}

// The name relative to the INI folder of an absolute path inside it; empty otherwise.
CString Relative(const CString& path, bool folder) {
  const std::wstring ini(JournalFolder().GetString()), p(path.GetString());
  if (ini.empty() || p.size() <= ini.size() + 1) return CString();
  auto same = [](wchar_t a, wchar_t b) {
    if ((a == L'\\' || a == L'/') && (b == L'\\' || b == L'/')) return true;
    return a == b || kfs::FoldCase(a) == kfs::FoldCase(b);
  };
  for (std::size_t i = 0; i < ini.size(); ++i)
    if (!same(ini[i], p[i])) return CString();
  if (p[ini.size()] != L'\\' && p[ini.size()] != L'/') return CString();
  return Canonical(p.substr(ini.size() + 1), folder);
}

CString InFolder(const CString& relative) { return JournalFolder() + L"\\" + relative; }

// What may stand at a named path for the undo to touch it: the file itself missing or a plain
// file, and for a set's file or folder the folders SAVE and the set's folder real folders.
bool Touchable(const CString& relative, bool folder) {
  if (relative.Left(5) == L"SAVE\\") {
    const int cut = relative.Find(L'\\', 5);
    const CString set = cut < 0 ? relative : relative.Left(cut);
    if (!IsRealFolder(InFolder(L"SAVE")) || !IsRealFolder(InFolder(set))) return false;
    if (folder) return true;
  }
  const kfs::Kind kind = kfs::KindOf(View(InFolder(relative)));
  return kind == kfs::Kind::kMissing || kind == kfs::Kind::kFile;
}

// The journal's entries with their names relative to the INI folder; nullopt when it is no whole
// journal or names anything a save does not write.
std::optional<Journal> Parse(const std::vector<std::uint8_t>& in) {
  std::size_t at = 0;
  std::uint64_t count = 0;
  std::string line;
  if (!Line(in, at, line) || (line != kHeader1 && line != kHeader2)) return std::nullopt;
  const bool absolute = line == kHeader1;
  if (!Line(in, at, line) || !Number(line, 6, count) || count > 10000) return std::nullopt;
  Journal journal;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!Line(in, at, line)) return std::nullopt;
    const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos || b + 1 >= line.size()) return std::nullopt;
    const std::string kind = line.substr(0, a);
    const bool time = kind == "T" && !absolute;
    if (kind != "0" && kind != "1" && !time) return std::nullopt;
    std::uint64_t size = 0;
    if (!Number(line.substr(a + 1, b - a - 1), time ? 19 : 12, size)) return std::nullopt;
    const std::wstring written = kbase::Utf8ToWide(line.substr(b + 1));
    const CString name = absolute ? Relative(CString(written.c_str()), false) : Canonical(written, time);
    if (name.IsEmpty()) return std::nullopt;
    const std::uint64_t payload = kind == "1" ? size : 0;
    if (payload > in.size() - at || in.size() - at - payload < 1 || in[at + payload] != '\n') return std::nullopt;
    if (time) {
      journal.folders.push_back({name, static_cast<std::int64_t>(size)});
    } else {
      JournalEntry e;
      e.path = name;
      if (kind == "1") e.bytes.emplace(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + payload));
      else if (size != 0) return std::nullopt;
      journal.entries.push_back(std::move(e));
    }
    at += payload + 1;
  }
  if (!Line(in, at, line) || line != kEnd || at != in.size()) return std::nullopt;
  return journal;
}

// The journal moved out of the way under a name no other journal has; empty when it could not be.
CString SetAside(const CString& journal) {
  for (int n = 1; n <= 1000; ++n) {
    CString aside = journal + L".bad";
    if (n > 1) aside.AppendFormat(L"%d", n);
    if (kfs::KindOf(View(aside)) != kfs::Kind::kMissing) continue;
    if (kfs::RenameNoReplace(View(journal), View(aside))) return aside;
    if (kfs::KindOf(View(aside)) == kfs::Kind::kMissing) break;  // the rename itself fails
  }
  return CString();
}

template <class... A>
void Log(const wchar_t* format, const A&... args) {
  g_EventLog.LogDebug(kSystem, format, args...);
  g_EventLog.LogEvent(kSystem, format, args...);
}

// The scratch files a write cut off by a kill left beside the files of the table (and the
// journal's own), and beside the set files a journal names.
void RemoveScratchFiles(const std::vector<JournalEntry>& entries) {
  std::vector<std::wstring> names = {kJournalName};
  for (int id = 0; id < CINIManager::kFileCount; ++id)
    if (const wchar_t* table = CINIManager::GetFileName(id)) names.push_back(std::wstring(table) + L".QXF");
  std::set<std::wstring> folders = {L""};
  for (const JournalEntry& e : entries) {
    const std::wstring name(e.path.GetString());
    const std::size_t cut = name.rfind(L'\\');
    if (cut != std::wstring::npos) folders.insert(name.substr(0, cut));
  }
  for (const std::wstring& folder : folders) {
    std::vector<std::wstring> files = names;
    if (!folder.empty()) files.assign(std::begin(kScheduleSetFiles), std::end(kScheduleSetFiles));
    const CString path = folder.empty() ? JournalFolder() : InFolder(CString(folder.c_str()));
    if (!IsRealFolder(path)) continue;
    for (const std::wstring& removed : kfs::RemoveLeftScratchFiles(View(path), files))
      g_EventLog.LogDebug(kSystem, L"The scratch file %s of a write cut off is removed", path + L"\\" + removed.c_str());
  }
}

}  // namespace

CString JournalFolder() {
  const CString systemCfg = g_INIManager.GetFilePath(kSystemCfg);
  if (!systemCfg.IsEmpty()) return FolderOf(systemCfg);
  CString folder;
  folder.Format(L"%s\\INI", g_szAppPath);
  return folder;
}

CString SaveJournalPath() { return JournalFolder() + L"\\" + kJournalName; }

CString JournalName(const CString& path) {
  CString name = Relative(path, false);
  return name.IsEmpty() ? Relative(path, true) : name;
}

// The form: the header line; the number of entries; per file a line "<1 kept | 0 missing> <byte
// count> <name>", the bytes and a '\n'; per set folder a line "T <time in ns> <name>" and a '\n';
// "END".
bool WriteSaveJournal(const CString& journal, const std::vector<JournalEntry>& entries,
                      const std::vector<JournalFolderTime>& folders) {
  std::vector<std::uint8_t> out;
  Append(out, std::string(kHeader2) + "\n" + std::to_string(entries.size() + folders.size()) + "\n");
  for (const JournalEntry& e : entries) {
    const CString name = Relative(e.path, false);
    if (name.IsEmpty()) {
      g_EventLog.LogDebug(kSystem, L"%s is no file a save writes: the save journal does not take it", e.path);
      return false;
    }
    const std::size_t size = e.bytes ? e.bytes->size() : 0;
    Append(out, std::string(e.bytes ? "1 " : "0 ") + std::to_string(size) + " " + name.ToUtf8() + "\n");
    if (e.bytes) out.insert(out.end(), e.bytes->begin(), e.bytes->end());
    out.push_back('\n');
  }
  for (const JournalFolderTime& f : folders) {
    const CString name = Relative(f.path, true);
    if (name.IsEmpty() || f.mtimeNs < 0) return false;
    Append(out, "T " + std::to_string(f.mtimeNs) + " " + name.ToUtf8() + "\n\n");
  }
  Append(out, std::string(kEnd) + "\n");
  return kfs::WriteWholeFile(View(journal), out.data(), out.size());
}

std::optional<Journal> ReadSaveJournal(const CString& journal) {
  if (kfs::KindOf(View(journal)) != kfs::Kind::kFile) return std::nullopt;
  const auto in = kfs::ReadAll(View(journal));
  if (!in) return std::nullopt;
  auto parsed = Parse(*in);
  if (!parsed) return std::nullopt;
  for (JournalEntry& e : parsed->entries) e.path = InFolder(e.path);
  for (JournalFolderTime& f : parsed->folders) f.path = InFolder(f.path);
  return parsed;
}

RecoveryReport RecoverInterruptedSave(const CString& journal) {
  RecoveryReport report;
  if (kfs::KindOf(View(journal)) == kfs::Kind::kMissing) {
    RemoveScratchFiles({});
    return report;
  }
  // The names first, every one checked before any file is touched.
  std::optional<Journal> read;
  if (kfs::KindOf(View(journal)) == kfs::Kind::kFile)
    if (const auto in = kfs::ReadAll(View(journal))) read = Parse(*in);
  bool usable = read.has_value();
  if (read) {
    for (const JournalEntry& e : read->entries) usable = usable && Touchable(e.path, false);
    for (const JournalFolderTime& f : read->folders) usable = usable && Touchable(f.path, true);
  }
  if (!usable) {
    report.outcome = RecoveryReport::Outcome::kDamaged;
    if (read)
      for (const JournalEntry& e : read->entries) report.files.push_back(e.path);
    report.keptAs = SetAside(journal);
    Log(L"The save journal %s cannot be used (damaged, or naming what no save writes); it is kept as %s and no "
        L"file is changed",
        journal, report.keptAs.IsEmpty() ? journal : report.keptAs);
    if (read) RemoveScratchFiles(read->entries);
    return report;
  }

  // Last first, so that a file listed twice ends with the bytes it had before the save.
  for (auto it = read->entries.rbegin(); it != read->entries.rend(); ++it) {
    const CString path = InFolder(it->path);
    const std::wstring_view native = View(path);
    const bool same = it->bytes ? kfs::ReadAll(native) == it->bytes : kfs::KindOf(native) == kfs::Kind::kMissing;
    if (same) continue;
    const bool back = it->bytes ? kfs::WriteWholeFile(native, it->bytes->data(), it->bytes->size())
                                : (kfs::Delete(native) || kfs::KindOf(native) == kfs::Kind::kMissing);
    if (back) {
      Log(L"A save cut off before its end is undone: %s is as before the save", path);
    } else {
      report.files.push_back(it->path);
      Log(L"A save cut off before its end: %s could not be put back", path);
    }
  }
  // The set folders keep the date the operator saved them on.
  for (const JournalFolderTime& f : read->folders)
    if (!kfs::SetModifiedTime(View(InFolder(f.path)), f.mtimeNs))
      g_EventLog.LogDebug(kSystem, L"The time of %s could not be put back", InFolder(f.path));
  RemoveScratchFiles(read->entries);
  if (!report.files.empty()) {
    report.outcome = RecoveryReport::Outcome::kNotUndone;
    std::reverse(report.files.begin(), report.files.end());
    return report;
  }
  report.outcome = RecoveryReport::Outcome::kUndone;
  if (!kfs::Delete(View(journal))) Log(L"The save journal %s could not be removed", journal);
  return report;
}

}  // namespace kmodel
