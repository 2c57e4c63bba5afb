// The operation screen's own players: the schedule file player, which plays a file-list entry's
// play list on this PC while the entry's source is on, and the chime player of the group panel's
// chime buttons. Both run on the user-interface thread; only the list check runs on the
// scheduler thread.
#include <mutex>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/operation/ManagerWnd.h"
#include "platform/audio/audio.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kSchMp3Cfg = 23;  // the play lists' file
// Slept on the user-interface thread between opening a file and playing it, so the screen handles
// no messages for that half second. The prepared start of a schedule list does without it.
constexpr DWORD kStartDelayMs = 500;
constexpr int kFullVolume = 90;
const wchar_t* const kScheduler = L" Scheduler : ";

// The refused list's message is written on the scheduler thread and shown on this one.
std::mutex g_scheduleMessageLock;

CString ListPath() { return g_INIManager.GetFilePath(kSchMp3Cfg); }

// The section name is the list number in decimal, so list 12 is read from section "12". The file
// is read again on each call.
int ListCount(int list) {
  wchar_t section[16];
  swprintf(section, 16, L"%d", list);
  return kmodel::ReadPlayListCount(section, ListPath());
}

// An index outside the list gives an empty string, which the callers take as "no file to play".
CString ListFile(int list, int index) {
  wchar_t section[16];
  swprintf(section, 16, L"%d", list);
  const std::vector<CString> files = kmodel::ReadPlayListFiles(section, ListPath());
  return index >= 0 && index < static_cast<int>(files.size()) ? files[static_cast<std::size_t>(index)] : CString();
}

bool FileExists(const CString& path) {
  CFileFind finder;
  const BOOL found = finder.FindFile(path);
  finder.Close();
  return found != FALSE;
}

// The PC player of the control page names a schedule file that could not be played.
void ShowScheduleFailed(CManager_Control_PC* pc, const CString& path) {
  if (pc && pc->m_hWnd) pc->ShowScheduleFailed(path);
}

// Takes the pointer by reference so that the member itself becomes null; the null tests in
// PlayScheduleFile and OnPlayerTimer depend on that.
void StopAndRelease(kaudio::Player*& player) {
  if (!player) return;
  player->Stop();
  player->Close();
  player->Release();
  player = nullptr;
}

}  // namespace

void CManagerWnd::CreateFilePlayer() {
  if (!m_pFilePlayer) m_pFilePlayer = kaudio::CreatePlayer();
}

// Opens the first file ahead of the entry's start and leaves it paused, so that PlayScheduleFile
// with next false only has to resume it. An empty list or path returns before a player is created,
// and PlayScheduleFile then opens the file itself.
void CManagerWnd::PrepareScheduleFile(int list) {
  m_nPlayList = list;
  m_nPlayIndex = 0;
  m_nPlayCount = ListCount(list);
  if (m_nPlayCount == 0) return;
  const CString path = ListFile(list, 0);
  if (path.IsEmpty()) return;
  CreateFilePlayer();
  if (!m_pFilePlayer) return;
  m_nPlayPosition = 0;
  if (!m_pFilePlayer->OpenFile(static_cast<const wchar_t*>(path), kaudio::kFormatAutodetect)) return;
  // Must come before Play: the moment between Play and Pause would otherwise be heard.
  m_pFilePlayer->SetPlayerVolume(0, 0);
  kaudio::StreamInfo info;
  if (m_pFilePlayer->GetStreamInfo(&info)) m_nPlayLength = static_cast<int>(info.length.sec);
  m_pFilePlayer->Play();
  m_pFilePlayer->Pause();
}

// With next true, opens and plays file index of the list. With next false, index is not used: the
// player made ready by PrepareScheduleFile is resumed, or, if there is none, the first file is
// opened and played at once.
void CManagerWnd::PlayScheduleFile(int list, int index, bool next) {
  if (next) {
    m_nPlayList = list;
    m_nPlayIndex = index;
    m_nPlayCount = ListCount(list);
    if (m_nPlayCount == 0) {
      g_EventLog.LogEvent(kScheduler, L"count is 0 [%d]fileIndex, [%d]SubIndex ", list, index);
      return;
    }
    const CString path = ListFile(list, index);
    if (path.IsEmpty()) {
      g_EventLog.LogEvent(kScheduler, L"file path is empty :  [%d]fileIndex, [%d]SubIndex ", list, index);
      // No timer is set on this path. OnPlayerTimer has killed its own before calling, so an index
      // past the end of a list shortened meanwhile ends the playing.
      return;
    }
    CreateFilePlayer();
    if (!m_pFilePlayer) return;
    m_nPlayPosition = 0;
    if (!m_pFilePlayer->OpenFile(static_cast<const wchar_t*>(path), kaudio::kFormatAutodetect)) {
      g_EventLog.LogEvent(kScheduler, L"file open error [%s] :  [%d]fileIndex, [%d]SubIndex ",
                          static_cast<const wchar_t*>(path), list, index);
      ShowScheduleFailed(m_wndControl.m_pPC, path);
      return;
    }
    kaudio::StreamInfo info;
    if (m_pFilePlayer->GetStreamInfo(&info)) m_nPlayLength = static_cast<int>(info.length.sec);
    ::Sleep(kStartDelayMs);
    m_pFilePlayer->Play();
    SetTimer(kScheduleFileTimer, kScheduleFilePeriodMs);
    return;
  }
  if (m_pFilePlayer) {
    // Prepared at the entry's start minus 3 s: from the beginning, now audible.
    kaudio::StreamTime zero;
    // The short Play in PrepareScheduleFile may have moved the position, hence the return to zero.
    m_pFilePlayer->Seek(kaudio::kTimeFormatSeconds, zero, kaudio::kSeekFromBeginning);
    m_pFilePlayer->Resume();
    // Undoes the zero volume set by PrepareScheduleFile; without it the list would run silently.
    m_pFilePlayer->SetPlayerVolume(kFullVolume, kFullVolume);
    SetTimer(kScheduleFileTimer, kScheduleFilePeriodMs);
    return;
  }
  m_pFilePlayer = kaudio::CreatePlayer();
  if (!m_pFilePlayer) return;
  m_nPlayCount = ListCount(list);
  if (m_nPlayCount == 0) return;
  const CString path = ListFile(list, 0);
  if (path.IsEmpty()) return;
  if (!m_pFilePlayer->OpenFile(static_cast<const wchar_t*>(path), kaudio::kFormatAutodetect)) {
    g_EventLog.LogEvent(kScheduler, L"file open error [%s] :  [%d]fileIndex, [%d]SubIndex ",
                        static_cast<const wchar_t*>(path), list, 0);
    ShowScheduleFailed(m_wndControl.m_pPC, path);
    return;
  }
  m_pFilePlayer->SetPlayerVolume(kFullVolume, kFullVolume);
  m_pFilePlayer->Play();
  SetTimer(kScheduleFileTimer, kScheduleFilePeriodMs);
}

// Leaves m_nPlayIndex as it is; PrepareScheduleFile sets it again for the next list.
void CManagerWnd::StopScheduleFile() {
  if (m_hWnd) KillTimer(kScheduleFileTimer);
  StopAndRelease(m_pFilePlayer);
  m_nPlayLength = 0;
  m_nPlayPosition = 0;
  m_nPlayCount = 0;
  m_nPlayList = 0;
}

// Returns 100 if the entry may start, 0 for an empty list and 2 if a file is missing.
// ProcessScheduleSecond calls it three seconds before the start and, on any value but 100, posts
// WM_SCHEDULE_MESSAGE instead of starting the entry.
int CManagerWnd::CheckScheduleList(int list) {
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  const CString prefix = english ? CString(L"Schedule file could not be found. Please check and correct.")
                                 : CString(L"스케줄에 사용될 파일을 찾을 수 없습니다. 확인하시고 수정해 주시기 바랍니다.");
  CString message;
  const int count = ListCount(list);
  if (count == 0) {
    g_EventLog.LogEvent(kScheduler, L"count is 0 [%d]fileIndex, [%d]SubIndex ", list, 0);
    std::lock_guard<std::mutex> lk(g_scheduleMessageLock);
    m_strScheduleMessage = prefix;
    m_strScheduleMissing.Empty();
    return 0;
  }
  std::vector<CString> lines;
  CString missing;
  for (int i = 0; i < count; ++i) {
    const CString path = ListFile(list, i);
    if (path.IsEmpty()) {
      g_EventLog.LogEvent(kScheduler, L"file path is empty :  [%d]fileIndex, [%d]SubIndex ", list, 0);
      // An empty path is logged but does not refuse the entry; only a named file that is not found
      // does.
      continue;
    }
    if (!FileExists(path)) {
      g_EventLog.LogEvent(kScheduler, L"Schedule file could not found.");
      lines.push_back(prefix + L"\n\r " + path);
      // The message names every missing file, the PC player only the first.
      if (missing.IsEmpty()) missing = path;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) message += L"\r\n";
    message += lines[i];
  }
  std::lock_guard<std::mutex> lk(g_scheduleMessageLock);
  // When nothing is missing both strings are empty, which clears the text of an earlier refusal.
  m_strScheduleMessage = message;
  m_strScheduleMissing = missing;
  return lines.empty() ? 100 : 2;
}

LRESULT CManagerWnd::OnScheduleMessage(WPARAM, LPARAM) {
  CString text, missing;
  {
    // Copied so that the lock is free before MessageBox, whose own message loop can run a
    // scheduler pass on this thread; CheckScheduleList would then lock the same mutex a second
    // time.
    std::lock_guard<std::mutex> lk(g_scheduleMessageLock);
    text = m_strScheduleMessage;
    missing = m_strScheduleMissing;
  }
  // The entry does not start: the PC player names the file that is not there.
  if (!missing.IsEmpty()) ShowScheduleFailed(m_wndControl.m_pPC, missing);
  MessageBox(text, nullptr, MB_OK);
  return 0;
}

void CManagerWnd::OnPlayerTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScheduleFileTimer) {
    // A timer message already queued can still arrive after StopScheduleFile has released the
    // player.
    if (!m_pFilePlayer) {
      KillTimer(kScheduleFileTimer);
      return;
    }
    kaudio::StreamTime pos;
    if (m_pFilePlayer->GetPosition(&pos)) m_nPlayPosition = static_cast<int>(pos.sec);
    kaudio::PlayerStatus status;
    m_pFilePlayer->GetStatus(&status);
    if (status.playing) {
      // The control page's PC player shows the schedule's progress while it plays.
      if (CManager_Control_PC* pc = m_wndControl.m_pPC) {
        pc->ShowSchedulePlay(m_nPlayLength, m_nPlayPosition, 1);
        pc->m_bSchedulePlay = 1;
      }
      return;
    }
    // Killed before the next file is opened; PlayScheduleFile sets it again only once that file
    // plays.
    KillTimer(kScheduleFileTimer);
    m_pFilePlayer->Stop();
    // A Timer list plays once, a PC list starts again from its first file. Without an entry on
    // the air there is no type to go by: the list stops.
    CSystemConfig& sc = g_SystemConfig;
    const int day = sc.m_nWeek, entry = sc.m_nListInWeek;
    // Both are -1 once the scheduler has ended the entry, and they index the week table below.
    if (day < 0 || day >= WEEK_DAYS || entry < 0 || entry >= MAX_SCHEDULE_ENTRY) return;
    BYTE type;
    {
      CSingleLock lk(&sc.m_csWeekSchedule, TRUE);
      type = sc.m_WeekSchedule[entry][day].byType;
    }
    // With three files and index 2, type 80 stops because 3 < 3 is false; another type goes on
    // with (2 + 1) % 3 = 0, the first file.
    if (type != 80 || m_nPlayIndex + 1 < m_nPlayCount) {
      m_nPlayIndex = m_nPlayCount > 0 ? (m_nPlayIndex + 1) % m_nPlayCount : 0;
      m_nPlayPosition = 0;
      PlayScheduleFile(m_nPlayList, m_nPlayIndex, true);
    }
  } else if (nIDEvent == kChimeTimer) {
    kaudio::PlayerStatus status;
    if (m_pChimePlayer && m_pChimePlayer->GetStatus(&status) && status.playing) return;
    KillTimer(kChimeTimer);
    // The player is stopped but kept, and the next chime reuses it.
    if (m_pChimePlayer) m_pChimePlayer->Stop();
  }
}

// A wParam of 1 plays a chime, the end chime if lParam is not zero, else the start chime. Any
// other wParam stops the chime and releases the player.
LRESULT CManagerWnd::OnChimePlay(WPARAM wParam, LPARAM lParam) {
  if (wParam != 1) {
    if (m_pChimePlayer) {
      KillTimer(kChimeTimer);
      m_pChimePlayer->Stop();
      m_pChimePlayer->Release();
      m_pChimePlayer = nullptr;
    }
    return 0;
  }
  const CString file = lParam != 0 ? g_SystemConfig.m_strEndChime : g_SystemConfig.m_strStartChime;
  if (!m_pChimePlayer) m_pChimePlayer = kaudio::CreatePlayer();
  if (!m_pChimePlayer) return 0;
  if (!m_pChimePlayer->OpenFile(static_cast<const wchar_t*>(file), kaudio::kFormatAutodetect)) {
    g_EventLog.LogEvent(L" Chime : ", L"file open error [%s]", static_cast<const wchar_t*>(file));
    return 0;
  }
  kaudio::StreamInfo info;
  m_pChimePlayer->GetStreamInfo(&info);
  ::Sleep(kStartDelayMs);
  m_pChimePlayer->Play();
  SetTimer(kChimeTimer, kChimePeriodMs);
  return 0;
}
