// Audio-file lists: the PC player's list and the PC scheduler's files (Mp3List), the listing of
// the folder "MP3 Source", and the start-up compaction of the schedule play lists (Sch_mp3_Cfg).
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/ScheduleServices.h"
#include "console/config/SystemConfig.h"
#include "platform/fs/fs.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::ReadInt;
using kmodel::ReadString;

namespace {

constexpr int kSystemCfg = 0;
constexpr int kMp3List = 18;
constexpr int kSchMp3Cfg = 23;
constexpr int kSchMp3Tmp = 24;

kmodel::CompactionStopHook g_compactionStopHook = nullptr;

_mp3_list Entry(const CString& text) {
  _mp3_list entry{};
  CopyCut(entry.szText, text);
  return entry;
}

// One play list of Sch_mp3_Cfg: its "Count" and the keys "0" to Count - 1.
struct PlayList {
  int count = 0;
  std::vector<CString> files;
};

// Keys "0" to count - 1 of a section, each as GetPrivateProfileStringW reads it (default empty),
// taken from one listing of the section: a start-up reads 599 lists of many files. A listing
// that does not fit the buffer is read key by key.
std::vector<CString> ReadListFiles(const CString& path, const CString& section, int count, std::vector<wchar_t>& buf) {
  if (count <= 0) return {};
  std::vector<CString> files(static_cast<size_t>(count));
  const DWORD got = GetPrivateProfileSectionW(section, buf.data(), static_cast<DWORD>(buf.size()), path);
  if (got + 2 >= buf.size()) {
    for (int k = 0; k < count; ++k) files[k] = ReadString(section, Decimal(k), L"", path);
    return files;
  }
  std::vector<bool> found(static_cast<size_t>(count));
  for (const wchar_t* item = buf.data(); *item; item += std::wcslen(item) + 1) {
    const std::wstring_view line(item);
    const size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos) continue;
    // The key as a decimal number without leading zeros, compared as the profile functions
    // compare names.
    const std::wstring key = kfs::FoldCase(line.substr(0, eq));
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == L'0')) continue;
    int k = 0;
    bool digits = true;
    for (wchar_t c : key) {
      if (c < L'0' || c > L'9') digits = false;
      else k = k * 10 + (c - L'0');
    }
    if (!digits || k >= count || found[k]) continue;
    found[k] = true;
    std::wstring_view value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
    if (value.size() > kmodel::kValueBuffer - 1) value = value.substr(0, kmodel::kValueBuffer - 1);
    files[k] = CString(std::wstring(value));
  }
  return files;
}

void WritePlayLists(kprofile::ProfileRewrite& file, const std::vector<PlayList>& lists) {
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) {
    const CString section = Decimal(n);
    const PlayList& list = lists[n];
    file.WriteSection(section, L"");
    file.WriteString(section, L"Count", Decimal(list.count));
    for (int k = 0; k < static_cast<int>(list.files.size()); ++k) {
      file.WriteString(section, Decimal(k), list.files[k]);
    }
  }
}

}  // namespace

namespace kmodel {
void SetCompactionStopHook(CompactionStopHook hook) { g_compactionStopHook = hook; }
}  // namespace kmodel

void CSystemConfig::LoadPCScheduler() {
  m_bOutputMixing = ReadInt(L"ETC", L"Output_Mixing", 1, g_INIManager.GetFilePath(kSystemCfg)) != 0 ? 1 : 0;

  const CString path = g_INIManager.GetFilePath(kMp3List);
  const int count = ReadInt(L"Total", L"Count", 0, path);
  for (int i = 0; i < count; ++i) m_Mp3List.Add(Entry(ReadString(L"FILE", Decimal(i), L"", path)));
  const int scheduled = ReadInt(L"PC Scheduler", L"Count", 0, path);
  for (int i = 1; i <= scheduled; ++i) m_PCSchedulerList.Add(Entry(ReadString(L"PC Scheduler", Decimal(i), L"", path)));

  ListMp3SourceFolder();
}

void CSystemConfig::ListMp3SourceFolder() {
  m_Mp3SourceList.vec().clear();
  m_Mp3SourceList.vec().shrink_to_fit();
  CString folder;
  folder.Format(L"%s%s", g_szAppPath, L"\\MP3 Source\\");
  CFileFind finder;
  BOOL more = finder.FindFile(folder + L"*.*");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    m_Mp3SourceList.Add(Entry(folder + finder.GetFileName()));
  }
}

void CSystemConfig::SaveMp3List() {
  const CString path = g_INIManager.GetFilePath(kMp3List);
  if (path.IsEmpty()) return;
  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"Total", L"");
  file.WriteString(L"Total", L"Count", Decimal(m_Mp3List.GetSize()));
  // "FILE" counts its keys from 0, "PC Scheduler" from 1; every reader takes them so.
  file.WriteSection(L"FILE", L"");
  for (int i = 0; i < m_Mp3List.GetSize(); ++i) file.WriteString(L"FILE", Decimal(i), m_Mp3List[i].szText);
  file.WriteSection(L"PC Scheduler", L"");
  file.WriteString(L"PC Scheduler", L"Count", Decimal(m_PCSchedulerList.GetSize()));
  for (int i = 0; i < m_PCSchedulerList.GetSize(); ++i) {
    file.WriteString(L"PC Scheduler", Decimal(i + 1), m_PCSchedulerList[i].szText);
  }
  if (!file.Commit()) g_EventLog.LogDebug(L" System : ", L"Mp3List could not be written");
}

void CSystemConfig::CompactSchMp3Lists() {
  const CString cfgPath = g_INIManager.GetFilePath(kSchMp3Cfg);
  const CString tmpPath = g_INIManager.GetFilePath(kSchMp3Tmp);
  if (cfgPath.IsEmpty()) return;

  // Every list 1..599 with its "Count" and exactly the keys 0..Count-1; keys beyond the count
  // and sections outside 1..599 are left behind.
  std::vector<PlayList> lists(MAX_PLAY_LIST + 1);
  std::vector<wchar_t> buf(1 << 16);
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) {
    const CString section = Decimal(n);
    PlayList& list = lists[n];
    list.count = kmodel::ReadPlayListCount(section, cfgPath);
    list.files = ReadListFiles(cfgPath, section, list.count, buf);
  }

  // The compacted lists go to the scratch file in one rewrite; Sch_mp3_Cfg then becomes a copy of
  // it, replaced whole by the copy's rename. An interruption leaves the old play lists or the new
  // ones, never a part; a scratch file that could not be written leaves them as they are.
  if (tmpPath.IsEmpty()) return;
  kprofile::ProfileRewrite tmp(tmpPath);
  WritePlayLists(tmp, lists);
  // Lists compact already (every start after the first): nothing to replace; a scratch file
  // left by an interrupted start still goes.
  if (tmp.SameAs(cfgPath)) {
    DeleteFileW(tmpPath);
    return;
  }
  if (!tmp.Commit()) {
    g_EventLog.LogDebug(L" System : ", L"Sch_mp3_tmp could not be written; the play lists stay as they are");
    return;
  }
  if (g_compactionStopHook && g_compactionStopHook()) return;
  if (!CopyFileW(tmpPath, cfgPath, FALSE)) {
    g_EventLog.LogDebug(L" System : ", L"Sch_mp3_Cfg could not be replaced; the play lists stay as they are");
  }
  DeleteFileW(tmpPath);
}
