#include "console/config/SaveJournal.h"

#include <string>
#include <string_view>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace kmodel {

namespace {

constexpr int kSystemCfg = 0;
constexpr std::string_view kHeader = "KELDRA SAVE JOURNAL 1\n";
constexpr std::string_view kEnd = "END\n";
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

bool Number(const std::string& text, std::size_t& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

}  // namespace

CString SaveJournalPath(const CString& fallback) {
  const CString systemCfg = g_INIManager.GetFilePath(kSystemCfg);
  const CString folder = !systemCfg.IsEmpty() ? FolderOf(systemCfg) : FolderOf(fallback);
  return folder + L"\\Save_Journal.jnl";
}

// The form: the header line; the number of files; per file a line "<1 kept | 0 missing> <byte
// count> <path in UTF-8>", the bytes and a '\n'; "END".
bool WriteSaveJournal(const CString& journal, const std::vector<JournalEntry>& entries) {
  std::vector<std::uint8_t> out;
  Append(out, kHeader);
  Append(out, std::to_string(entries.size()) + "\n");
  for (const JournalEntry& e : entries) {
    const std::size_t size = e.bytes ? e.bytes->size() : 0;
    Append(out, std::string(e.bytes ? "1 " : "0 ") + std::to_string(size) + " " + e.path.ToUtf8() + "\n");
    if (e.bytes) out.insert(out.end(), e.bytes->begin(), e.bytes->end());
    out.push_back('\n');
  }
  Append(out, kEnd);
  return kfs::WriteWholeFile(View(journal), out.data(), out.size());
}

std::optional<std::vector<JournalEntry>> ReadSaveJournal(const CString& journal) {
  const auto in = kfs::ReadAll(View(journal));
  if (!in) return std::nullopt;
  std::size_t at = 0, count = 0;
  std::string line;
  if (!Line(*in, at, line) || line + "\n" != kHeader) return std::nullopt;
  if (!Line(*in, at, line) || !Number(line, count) || count > 10000) return std::nullopt;
  std::vector<JournalEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (!Line(*in, at, line)) return std::nullopt;
    const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    std::size_t size = 0;
    if (b == std::string::npos || !Number(line.substr(a + 1, b - a - 1), size) || b + 1 >= line.size())
      return std::nullopt;
    const std::string kept = line.substr(0, a);
    if (kept != "0" && kept != "1") return std::nullopt;
    if (size > in->size() - at || in->size() - at - size < 1 || (*in)[at + size] != '\n') return std::nullopt;
    JournalEntry e;
    e.path = CString(kbase::Utf8ToWide(line.substr(b + 1)).c_str());
    if (kept == "1") e.bytes.emplace(in->begin() + static_cast<long>(at), in->begin() + static_cast<long>(at + size));
    at += size + 1;
    entries.push_back(std::move(e));
  }
  if (!Line(*in, at, line) || line + "\n" != kEnd) return std::nullopt;
  return entries;
}

bool RecoverInterruptedSave(const CString& journal) {
  if (!kfs::Exists(View(journal))) return true;
  const auto entries = ReadSaveJournal(journal);
  if (!entries) {
    const CString aside = journal + L".bad";
    kfs::Rename(View(journal), View(aside));
    g_EventLog.LogDebug(kSystem, L"The save journal %s cannot be read; it is kept as %s", journal, aside);
    g_EventLog.LogEvent(kSystem, L"The save journal %s cannot be read; it is kept as %s", journal, aside);
    return false;
  }
  // Last first, so that a file listed twice ends with the bytes it had before the save.
  bool whole = true;
  for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
    const std::wstring_view path = View(it->path);
    const bool same = it->bytes ? kfs::ReadAll(path) == it->bytes : !kfs::Exists(path);
    if (same) continue;
    const bool back = it->bytes ? kfs::WriteWholeFile(path, it->bytes->data(), it->bytes->size())
                                : (kfs::Delete(path) || !kfs::Exists(path));
    if (back) {
      g_EventLog.LogDebug(kSystem, L"A save cut off before its end is undone: %s is as before the save", it->path);
      g_EventLog.LogEvent(kSystem, L"A save cut off before its end is undone: %s is as before the save", it->path);
    } else {
      whole = false;
      g_EventLog.LogDebug(kSystem, L"A save cut off before its end: %s could not be put back", it->path);
      g_EventLog.LogEvent(kSystem, L"A save cut off before its end: %s could not be put back", it->path);
    }
  }
  if (whole) kfs::Delete(View(journal));
  return whole;
}

}  // namespace kmodel
