// The group panel's side of the weekly schedule: an entry's zones on and off with their TIMER
// marks, its source started, stopped and given back, a file list prepared. The scheduler thread
// (and the schedule editor's stop button) send these messages synchronously, so they run here
// on the user-interface thread. The source devices an entry borrows (CD players, tuner) are
// lent and given back through the control page, which keeps their track and preset meanwhile; the
// control page's PC player makes way for an entry that plays on the PC and is resumed after it.
#include <algorithm>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/config/messages.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/devices/SourceKeys.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/operation/Manager_Group_Wnd.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"

namespace {

constexpr WORD kTimerBit = 0x800;
constexpr int kTimerKind = 4;
constexpr int kSourceChannel = 6;  // input channel of source slot 0
constexpr int kSourceTypePc = 7;
constexpr int kSourceTypeTuner = 4;
const wchar_t* const kScheduler = L" Scheduler : ";

bool ValidOutput(int o) { return o >= 0 && o < MAX_OUTPUT; }

// Entry i of weekday d, copied under the week lock; false when either is out of range.
bool ReadEntry(int day, int index, _scheduler_list2& out) {
  if (day < 0 || day >= WEEK_DAYS || index < 0 || index >= MAX_SCHEDULE_ENTRY) return false;
  CSystemConfig& sc = g_SystemConfig;
  CSingleLock lk(&sc.m_csWeekSchedule, TRUE);
  out = sc.m_WeekSchedule[index][day];
  return true;
}

int Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return now.wDayOfWeek % WEEK_DAYS;
}

// The weekday the sender named in bits 8..15 of lParam, else today's.
int DayOf(LPARAM lParam) {
  const int tag = static_cast<int>((lParam >> 8) & 0xFF);
  return tag >= 1 && tag <= WEEK_DAYS ? tag - 1 : Today();
}

// The source name of a device entry: FILE up to its first ':'.
CString DeviceName(const _scheduler_list2& e) {
  CString file(e.szFile);
  const int colon = file.Find(L':');
  return colon >= 0 ? file.Left(colon) : file;
}

int FirstSlotOfType(int type) {
  for (int j = 0; j < MAX_DEVICE_SOURCE; ++j)
    if (g_SystemConfig.m_Sources[j].bUse && g_SystemConfig.m_Sources[j].nType == type) return j;
  return -1;
}

bool IsFileList(const _scheduler_list2& e) { return e.byType == 0 || e.byType == 80; }
// Entries that play through the console PC's own source (file lists and spoken text).
bool PlaysOnPc(const _scheduler_list2& e) { return IsFileList(e) || e.byType == 99; }
bool IsCdEntry(const _scheduler_list2& e) { return !IsFileList(e) && e.byType != 1; }

// The used source slots named by a device entry, in table order.
std::vector<int> NamedSlots(const _scheduler_list2& e) {
  std::vector<int> slots;
  const CString name = DeviceName(e);
  for (int j = 0; j < MAX_DEVICE_SOURCE; ++j)
    if (g_SystemConfig.m_Sources[j].bUse && name == g_SystemConfig.m_Sources[j].szName) slots.push_back(j);
  return slots;
}

constexpr DWORD kCdLendPauseMs = 500;
constexpr DWORD kTunerNumeralPauseMs = 10;

}  // namespace

int CManager_Group_Wnd::ScheduleSourceSlot(const _scheduler_list2& e) {
  int t = -1;
  if (e.byType == 0 || e.byType == 80 || e.byType == 99) {
    // At its start and end type 99 takes the PC source; the IDLE handler takes it by name.
    t = FirstSlotOfType(kSourceTypePc);
  } else if (e.byType == 1) {
    t = FirstSlotOfType(kSourceTypeTuner);
  } else {
    const CString name = DeviceName(e);
    for (int j = 0; j < MAX_DEVICE_SOURCE; ++j)
      if (g_SystemConfig.m_Sources[j].bUse && name == g_SystemConfig.m_Sources[j].szName) t = j;
  }
  return t < 0 ? 0 : t;
}

LRESULT CManager_Group_Wnd::OnScheduleStart(WPARAM wParam, LPARAM lParam) {
  CSystemConfig& sc = g_SystemConfig;
  const bool start = (lParam & 0xFF) == 1;
  int index = static_cast<int>(wParam);
  int day = DayOf(lParam);
  if (start && !((lParam >> 8) & 0xFF)) {
    // Sent without a weekday (not by the scheduler thread): a start in the last seconds of the
    // day is tomorrow's first entry.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const int tomorrow = (day + 1) % WEEK_DAYS;
    _scheduler_list2 first;
    if (now.wHour == 23 && now.wMinute == 59 && now.wSecond >= 57 && sc.m_nListNum[tomorrow] > 0 &&
        ReadEntry(tomorrow, 0, first) && first.byStartHour == 0 && first.byStartMin == 0 && first.byStartSec <= 1) {
      day = tomorrow;
      index = 0;
    }
  }
  if (start) g_EventLog.LogDebug(kScheduler, L"iWeek : %d  nIndex : %d", day, index);
  _scheduler_list2 e;
  if (!ReadEntry(day, index, e) || !m_pManager) return 0;
  m_pManager->m_wndSource.SetSelection(e.wSource);

  BYTE touched[MAX_OUTPUT] = {};
  auto mark = [&](int z) {
    if (z < 0 || z >= ZoneCount()) return;
    _zone_info& zone = sc.m_Zones[z];
    if (start) {
      zone.wSources |= kTimerBit;
      zone.bEventOn[kTimerKind] = zone.bEventShown[kTimerKind] = 1;
    } else {
      zone.wSources &= static_cast<WORD>(~kTimerBit);
      zone.bEventOn[kTimerKind] = zone.bEventShown[kTimerKind] = 0;
    }
    if (!ValidOutput(zone.nOut)) return;
    _output_channel& out = sc.m_OutputChannels[zone.nOut];
    out.wState = start ? static_cast<WORD>(out.wState | kTimerBit) : static_cast<WORD>(out.wState & ~kTimerBit);
    touched[zone.nOut] = 1;
  };
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!e.bGroup[g]) continue;
    const CArray<int, int>& zones = sc.m_Groups[g].arZones;
    for (int k = 0; k < zones.GetSize(); ++k) mark(zones[k]);
  }
  for (int z = 0; z < MAX_ZONE; ++z)
    if (e.bZone[z]) mark(z);
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!touched[o] || out.bBrakServed) continue;
    out.wState = start ? static_cast<WORD>(out.wState | kTimerBit) : static_cast<WORD>(out.wState & ~kTimerBit);
    out.bKind[kTimerKind] = start ? 1 : 0;
  }
  if (::IsWindow(m_pManager->m_hWnd)) m_pManager->PostMessage(WM_EVENT_LAMPS_REFRESH, 0, 0);

  const int t = ScheduleSourceSlot(e);
  CManager_Control_PC* pc = m_pManager->m_wndControl.m_pPC;
  if (start && PlaysOnPc(e) && pc && pc->m_nState == CManager_Control_PC::kPlaying && !pc->m_bUserPaused) {
    // The operator's PC player makes way for the entry; its release resumes it.
    pc->DoCommand(3);
    pc->m_bSchedulePaused = 1;
  }
  if (start && IsCdEntry(e) && e.byType != 99) LendCdPlayers(e);
  SwitchScheduleZones(day, start, index, touched, t);

  // Outputs that play source t without being the entry's own are muted there for the entry,
  // and given their level back at its end.
  const int channel = t + kSourceChannel;
  if (start) {
    std::fill(std::begin(sc.m_bSchedLevelSaved), std::end(sc.m_bSchedLevelSaved), 0);
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      if (touched[o] || !(sc.m_OutputChannels[o].wState & (1u << t))) continue;
      sc.m_nSchedSavedLevel[o] = m_pNetwork ? LevelCodeToIndex(m_pNetwork->m_nMixLevel[o][channel]) : 0;
      sc.m_bSchedLevelSaved[o] = 1;
      OnMixVolume(static_cast<WPARAM>((o << 8) | channel), 0);
    }
  } else {
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      if (!sc.m_bSchedLevelSaved[o]) continue;
      sc.m_bSchedLevelSaved[o] = 0;
      if (sc.m_OutputChannels[o].wState & (1u << t))
        OnMixVolume(static_cast<WPARAM>((o << 8) | channel), sc.m_nSchedSavedLevel[o]);
    }
  }

  m_pManager->OutputPush();
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
  Redraw();
  m_pManager->ZonePush();
  if (start)
    m_pManager->PowerOn();
  else
    m_pManager->PowerRestore();
  return 0;
}

void CManager_Group_Wnd::LendCdPlayers(const _scheduler_list2& e) {
  // Each CD player of the entry's name keeps its track at the control page and is stopped for
  // the entry.
  for (int j : NamedSlots(e)) {
    const _source_info& s = g_SystemConfig.m_Sources[j];
    const BYTE port = kdev::PortCode(s.nPort);
    if (port == kdev::kNoPort) continue;
    m_pManager->m_wndControl.SendMessage(WM_CD_RESUME_TRACK, port, 0);
    ::Sleep(kCdLendPauseMs);
    if (!m_pNetwork) continue;
    constexpr int kStop = CManager_Control_CDP::kStop;
    if (s.nType == kdev::kModelK2 || s.nType == kdev::kModelK4) {
      const CManager_Control_CDP* cd = m_pManager->m_wndControl.m_pCDP;
      const int slot = cd ? cd->FindSlot(port) : -1;
      const int media = slot >= 0 ? cd->m_Player[slot].nMedia : kdev::kMediaCd;
      if (media == kdev::kMediaDrp)
        m_pNetwork->SendDrpKey(0, port, s.nType, kStop);
      else if (media == kdev::kMediaUsb)
        m_pNetwork->SendUsbKey(0, port, s.nType, kStop);
      else
        kdev::QueueSourceKey(m_pNetwork, port, 0x11, 0x21);
    } else {
      m_pNetwork->SendCdpKey(port, s.nType, kStop, 0);
    }
  }
}

LRESULT CManager_Group_Wnd::OnScheduleSource(WPARAM wParam, LPARAM lParam) {
  const bool play = (lParam & 0xFF) == 1;
  _scheduler_list2 e;
  if (!ReadEntry(DayOf(lParam), static_cast<int>(wParam), e) || !m_pManager) return 0;
  if (play) {
    CString path;
    if (IsFileList(e)) {
      wchar_t section[16], buf[1024] = {};
      swprintf(section, 16, L"%d", e.nListIndex);
      ::GetPrivateProfileStringW(section, L"0", L"", buf, 1024, g_INIManager.GetFilePath(23));
      path = buf;
    }
    g_EventLog.LogEvent(kScheduler, L"Play Source.  %s", static_cast<const wchar_t*>(path));
  } else {
    g_EventLog.LogEvent(kScheduler, L"Stop Source");
  }
  if (IsFileList(e)) {
    if (play) {
      m_pManager->PlayScheduleFile(e.nListIndex, 0, false);
      g_GrolbalControl.m_nSchedulerIndex = 1;
    } else {
      m_pManager->StopScheduleFile();
    }
  }
  if (play && e.byType == 1) {
    // The tuner takes the entry's preset; the control page keeps the one it had.
    for (int j : NamedSlots(e)) {
      const BYTE port = kdev::PortCode(g_SystemConfig.m_Sources[j].nPort);
      if (port == kdev::kNoPort) continue;
      m_pManager->m_wndControl.SendMessage(WM_TUNER_SET_PRESET, e.byTrack, 0);
      if (!m_pNetwork) continue;
      m_pNetwork->SendTunerKey(e.byTrack / 10, port);
      ::Sleep(kTunerNumeralPauseMs);
      m_pNetwork->SendTunerKey(e.byTrack % 10, port);
    }
  } else if (play && IsCdEntry(e)) {
    // The entry's track goes to the first CD player of its name, numeral by numeral.
    const std::vector<int> slots = NamedSlots(e);
    if (!slots.empty()) {
      const _source_info& s = g_SystemConfig.m_Sources[slots.front()];
      const BYTE port = kdev::PortCode(s.nPort);
      if (port != kdev::kNoPort) kdev::SendNumerals(m_pNetwork, port, kdev::CdClass(s.nType, kdev::kMediaCd), e.byTrack);
    }
  }
  return 0;
}

LRESULT CManager_Group_Wnd::OnScheduleSourceRelease(WPARAM wParam, LPARAM lParam) {
  _scheduler_list2 e;
  if (!ReadEntry(DayOf(lParam), static_cast<int>(wParam), e) || !m_pManager) return 0;
  if (IsFileList(e)) m_pManager->StopScheduleFile();
  // The tuner and the CD player go back to what they played before the entry.
  if (e.byType == 1) {
    for (int j : NamedSlots(e))
      if (kdev::PortCode(g_SystemConfig.m_Sources[j].nPort) != kdev::kNoPort)
        m_pManager->m_wndControl.SendMessage(WM_TUNER_RESTORE_PRESET, 0, 0);
  } else if (IsCdEntry(e)) {
    const std::vector<int> slots = NamedSlots(e);
    const BYTE port = slots.empty() ? kdev::kNoPort : kdev::PortCode(g_SystemConfig.m_Sources[slots.front()].nPort);
    if (port != kdev::kNoPort) m_pManager->m_wndControl.SendMessage(WM_CD_PLAY_TRACK, port, 0);
  }
  // The PC player is released after every entry, a spoken text's too: its start paused the player
  // like a file list's.
  ReleasePcPlayer();
  return 0;
}

void CManager_Group_Wnd::ReleasePcPlayer() {
  CManager_Control_PC* pc = m_pManager ? m_pManager->m_wndControl.m_pPC : nullptr;
  if (!pc) return;
  if (pc->m_bSchedulePlay) pc->EndSchedulePlay();
  if (pc->m_bSchedulePaused == 1 && pc->m_bUserPaused != 1 && pc->m_nState == CManager_Control_PC::kPaused)
    pc->DoCommand(7);
  // The mark holds for one entry: a later entry's release must not resume a player that an
  // operator or a remote client paused meanwhile.
  pc->m_bSchedulePaused = 0;
}

LRESULT CManager_Group_Wnd::OnScheduleIdle(WPARAM wParam, LPARAM lParam) {
  CSystemConfig& sc = g_SystemConfig;
  const int day = static_cast<int>(wParam), index = static_cast<int>(lParam);
  _scheduler_list2 e;
  if (!ReadEntry(day, index, e) || !m_pManager) return 0;
  m_pManager->m_wndSource.SetSelection(e.wSource);
  BYTE touched[MAX_OUTPUT] = {};
  auto clear = [&](int z) {
    if (z < 0 || z >= ZoneCount()) return;
    _zone_info& zone = sc.m_Zones[z];
    zone.wSources &= static_cast<WORD>(~kTimerBit);
    zone.bEventOn[kTimerKind] = zone.bEventShown[kTimerKind] = 0;
    if (!ValidOutput(zone.nOut)) return;
    sc.m_OutputChannels[zone.nOut].wState &= static_cast<WORD>(~kTimerBit);
    touched[zone.nOut] = 1;
  };
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!e.bGroup[g]) continue;
    const CArray<int, int>& zones = sc.m_Groups[g].arZones;
    for (int k = 0; k < zones.GetSize(); ++k) clear(zones[k]);
  }
  for (int z = 0; z < MAX_ZONE; ++z)
    if (e.bZone[z]) clear(z);
  for (_output_channel& out : sc.m_OutputChannels) {
    if (out.bBrakServed) continue;
    out.wState &= static_cast<WORD>(~kTimerBit);
    out.bKind[kTimerKind] = 0;
  }
  int t;
  if (IsFileList(e)) {
    t = FirstSlotOfType(kSourceTypePc);
  } else if (e.byType == 1) {
    t = FirstSlotOfType(kSourceTypeTuner);
  } else {
    t = -1;
    const CString name = DeviceName(e);
    for (int j = 0; j < MAX_DEVICE_SOURCE && t < 0; ++j)
      if (sc.m_Sources[j].bUse && name == sc.m_Sources[j].szName) t = j;
  }
  SwitchScheduleZones(day, false, index, touched, t < 0 ? 0 : t);
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
  Redraw();
  if (::IsWindow(m_pManager->m_hWnd)) m_pManager->PostMessage(WM_EVENT_LAMPS_REFRESH, 0, 0);
  m_pManager->OutputPush();
  ::Sleep(100);
  m_pManager->ZonePush();
  m_pManager->PowerRestore();
  return 0;
}

LRESULT CManager_Group_Wnd::OnSchedulePrepareList(WPARAM wParam, LPARAM) {
  const int* pair = reinterpret_cast<const int*>(wParam);
  _scheduler_list2 e;
  if (!pair || !ReadEntry(pair[0], pair[1], e) || !m_pManager) return 0;
  if (!IsFileList(e)) return 0;
  m_pManager->PrepareScheduleFile(e.nListIndex);
  return 0;
}
