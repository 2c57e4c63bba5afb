// Audio-file lists: the PC player's list and the PC scheduler's files (Mp3List), the listing of
// the folder "MP3 Source", and the start-up compaction of the schedule play lists (Sch_mp3_Cfg).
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

// One play list of Sch_mp3_Cfg: the files it holds, written back as keys "0" to their number - 1.
struct PlayList {
  std::vector<CString> files;
};

void WritePlayLists(kprofile::ProfileRewrite& file, const std::vector<PlayList>& lists) {
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) {
    const CString section = Decimal(n);
    const PlayList& list = lists[n];
    file.WriteSection(section, L"");
    file.WriteString(section, L"Count", Decimal(static_cast<long long>(list.files.size())));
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
  // The entries are the numbered keys the sections hold ("FILE" from 0, "PC Scheduler" from 1),
  // whatever "Count" of "Total" says.
  constexpr std::size_t kAll = static_cast<std::size_t>(-1);
  for (const CString& text : kmodel::ReadCountedKeys(L"Total", L"Count", L"FILE", 0, kAll, path))
    m_Mp3List.Add(Entry(text));
  // The scheduler's file dialogs write "Count" and keys 1..Count without emptying the section, so
  // keys above a count that is there and not negative are files the operator removed: only the
  // keys 1..Count are entries. A missing or negative count is damage: every key present is taken.
  const kprofile::StoredCount pcCount = kprofile::ReadCount(L"PC Scheduler", L"Count", path);
  std::size_t kept = 0;
  for (const kprofile::NumberedValue& key : kprofile::ReadNumberedKeys(L"PC Scheduler", 1, path, kAll)) {
    if (pcCount.present && pcCount.value >= 0 && key.number > pcCount.value) break;
    m_PCSchedulerList.Add(Entry(key.value));
    ++kept;
  }
  // Keys missing below the count, or a count missing or negative, are noted.
  kmodel::NoteCount(path, L"PC Scheduler", L"Count", pcCount, kept, kept);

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

  // Every list 1..599 with the files it holds, numbered anew from 0 with their number as "Count";
  // sections outside 1..599 are left behind.
  std::vector<PlayList> lists(MAX_PLAY_LIST + 1);
  for (int n = 1; n <= MAX_PLAY_LIST; ++n) lists[n].files = kmodel::ReadPlayListFiles(Decimal(n), cfgPath);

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
