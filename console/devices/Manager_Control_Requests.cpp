// The control page's handling of the requests that concern the source devices: the players'
// answers, the CD players' start-up keys, the weekly schedule borrowing and returning a CD
// player or the tuner, the next file of a schedule play list and the remote clients' device
// keys. The state lives in the panels; the page only routes and sends.
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/devices/Manager_Control_Deck.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/devices/Manager_Control_Tuner.h"
#include "console/devices/Manager_Control_Wnd.h"
#include "console/devices/SourceKeys.h"
#include "console/devices/TunerCfg.h"
#include "console/link/Network_Wnd.h"
#include "platform/sys/clock.h"

using namespace kdev;

namespace {

constexpr DWORD kStartupKeyPauseMs = 100;
constexpr DWORD kTunerNumeralPauseMs = 10;
const wchar_t* const kScheduler = L" Scheduler : ";
const wchar_t* const kSystem = L" System : ";

// REMOTE_DEVICE_KEY: [0] kind, [1] command, [2] CD player slot, [3..4] value, low byte first.
enum RemoteKind { kRemoteCd = 1, kRemoteTuner = 2, kRemoteDeck = 3 };

}  // namespace

// ---- answers ---------------------------------------------------------------------------------------

LRESULT CManager_Control_Wnd::OnSourceAnswer(WPARAM wParam, LPARAM lParam) {
  // The record comes as a pointer in lParam with its byte count in wParam. Its first byte is the
  // port code by which FindSlot finds the player, so a record of length 0 is turned away before
  // that byte is read.
  const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
  const int length = static_cast<int>(wParam);
  if (!record || length < 1 || !m_pCDP) return 0;
  const int slot = m_pCDP->FindSlot(record[0]);
  if (slot < 0) return 0;
  m_pCDP->OnSourceAnswer(slot, record, length);
  // The panel takes in the answer first, then the same bytes go on to the remote clients together
  // with the slot. A port that belongs to no slot has already returned above, so neither the panel
  // nor the clients hear of it.
  if (m_pNetwork) m_pNetwork->SendSourceAnswerToClients(record, length, static_cast<BYTE>(slot));
  return 0;
}

LRESULT CManager_Control_Wnd::OnSourceStatus(WPARAM wParam, LPARAM lParam) {
  const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
  const int length = static_cast<int>(wParam);
  if (!record || length < 1 || !m_pCDP) return 0;
  const int slot = m_pCDP->FindSlot(record[0]);
  if (slot < 0) return 0;
  // Takes the same path as OnSourceAnswer and uses the same client message; only the panel's own
  // handler differs.
  m_pCDP->OnSourceStatus(slot, record, length);
  if (m_pNetwork) m_pNetwork->SendSourceAnswerToClients(record, length, static_cast<BYTE>(slot));
  return 0;
}

// ---- start-up keys ---------------------------------------------------------------------------------

LRESULT CManager_Control_Wnd::OnDeviceInitKeys(WPARAM, LPARAM) {
  // The panel pointer is tested in the loop condition, so without a CD panel no key is sent but
  // the start-up message below still goes out.
  for (int s = 0; m_pCDP && s < CManager_Control_CDP::kSlots; ++s) {
    const CManager_Control_CDP::_cdp_player& p = m_pCDP->m_Player[s];
    if (p.byPort == kNoPort) continue;
    if (p.nModel == kModelK4) {
      // A K4 player gets exactly two keys, 1F and then 0F after the pause, and skips the repeated
      // key used for the other models.
      if (m_pNetwork) m_pNetwork->SendCdpKey1F(p.byPort);
      ::Sleep(kStartupKeyPauseMs);
      if (m_pNetwork) m_pNetwork->SendCdpKey0F(p.byPort);
      continue;
    }
    // By default key 0x29 is sent three times. K3 gets 0x49 five times, which with a pause after
    // each key holds this handler for about half a second; K2 gets 0xEA or 0xC9 three times when
    // its medium is DRP or USB.
    BYTE key = 0x29;
    int count = 3;
    if (p.nModel == kModelK3) {
      key = 0x49;
      count = 5;
    } else if (p.nModel == kModelK2 && p.nMedia == kMediaDrp) {
      key = 0xEA;
    } else if (p.nModel == kModelK2 && p.nMedia == kMediaUsb) {
      key = 0xC9;
    }
    // K2 uses class 0x11 whatever its medium, since the medium is already expressed by the key.
    // The other models get their CD class here, even if nMedia says something else.
    const BYTE cls = p.nModel == kModelK2 ? 0x11 : CdClass(p.nModel, kMediaCd);
    for (int i = 0; i < count; ++i) {
      QueueSourceKey(m_pNetwork, p.byPort, cls, key);
      ::Sleep(kStartupKeyPauseMs);
    }
  }
  // The link's view window is preferred and the configured one is the fallback. SendMessage
  // returns only after the view has handled the message, so this comes after the last key of the
  // last player.
  HWND view = m_pNetwork && m_pNetwork->m_hWndView ? m_pNetwork->m_hWndView : g_SystemConfig.g_hWndView;
  ::SendMessage(view, WM_STARTUP_DONE, 0, 0);
  return 0;
}

// ---- the weekly schedule borrows a CD player or the tuner -------------------------------------------

LRESULT CManager_Control_Wnd::OnCdResumeTrack(WPARAM wParam, LPARAM) {
  if (!m_pCDP) return 0;
  const int s = m_pCDP->FindSlot(static_cast<BYTE>(wParam & 0xFF));
  if (s < 0) return 0;
  CManager_Control_CDP::_cdp_player& p = m_pCDP->m_Player[s];
  // A stopped player saves its track count instead of its track: with 12 tracks it saves 12, while
  // one playing track 5 saves 5. OnCdPlayTrack reads both saved values when the schedule gives the
  // player back.
  p.nSavedTrack = p.nState == CManager_Control_CDP::kStopped ? p.nTrackCount : p.nTrack;
  p.nSavedState = p.nState;
  return 0;
}

LRESULT CManager_Control_Wnd::OnCdPlayTrack(WPARAM wParam, LPARAM) {
  if (!m_pCDP) return 0;
  const BYTE port = static_cast<BYTE>(wParam & 0xFF);
  for (int s = 0; s < CManager_Control_CDP::kSlots; ++s) {
    CManager_Control_CDP::_cdp_player& p = m_pCDP->m_Player[s];
    // Slots without a player carry kNoPort themselves, so a request for kNoPort must be refused
    // here or it would match all of them.
    if (p.byPort != port || port == kNoPort) continue;
    p.nTrack = p.nSavedTrack;
    // With no usable saved track the handler ends before any key is sent, although the panel's
    // track has already been set to the saved value.
    if (p.nSavedTrack == 0 || p.nSavedTrack == 999) return 0;
    // Stop always goes out first, to end what the schedule was playing. K2 and K4 need the key set
    // of their medium for DRP and USB; everything else takes the CD key.
    if (m_pNetwork) {
      const bool k2k4 = p.nModel == kModelK2 || p.nModel == kModelK4;
      if (k2k4 && p.nMedia == kMediaDrp)
        m_pNetwork->SendDrpKey(0, p.byPort, p.nModel, CManager_Control_CDP::kStop);
      else if (k2k4 && p.nMedia == kMediaUsb)
        m_pNetwork->SendUsbKey(0, p.byPort, p.nModel, CManager_Control_CDP::kStop);
      else
        m_pNetwork->SendCdpKey(p.byPort, p.nModel, CManager_Control_CDP::kStop, 0);
    }
    // A player that was stopped or paused before the schedule is left stopped. One that was
    // playing track 5 of 12 passes this test and is started again by the numerals for 5.
    if (p.nTrack == p.nTrackCount || p.nSavedState == CManager_Control_CDP::kStopped ||
        p.nSavedState == CManager_Control_CDP::kPaused)
      continue;
    SendNumerals(m_pNetwork, p.byPort, CdClass(p.nModel, p.nMedia), p.nTrack);
  }
  return 0;
}

LRESULT CManager_Control_Wnd::OnTunerSetPreset(WPARAM wParam, LPARAM) {
  if (!m_pTuner) return 0;
  // The old preset has to be kept before it is overwritten, because OnTunerRestorePreset goes back
  // to it. This handler changes only the panel and its texts; it sends no key to the tuner.
  m_pTuner->m_nPrevPreset = m_pTuner->m_nPreset;
  m_pTuner->m_nPreset = static_cast<int>(wParam);
  m_pTuner->LoadPreset();
  m_pTuner->StartRedraw();
  return 0;
}

LRESULT CManager_Control_Wnd::OnTunerRestorePreset(WPARAM, LPARAM) {
  if (!m_pTuner || m_pTuner->m_byPort == kNoPort) return 0;
  m_pTuner->m_nPreset = m_pTuner->m_nPrevPreset;
  m_pTuner->LoadPreset();
  m_pTuner->StartRedraw();
  if (!m_pNetwork) return 0;
  // Always two numerals: a preset below 10 with a leading 0.
  m_pNetwork->SendTunerKey(m_pTuner->m_nPreset / 10, m_pTuner->m_byPort);
  ::Sleep(kTunerNumeralPauseMs);
  m_pNetwork->SendTunerKey(m_pTuner->m_nPreset % 10, m_pTuner->m_byPort);
  return 0;
}

// One file of the PC player's list as the link received it; the list is this page's.
LRESULT CManager_Control_Wnd::OnPlayerFile(WPARAM, LPARAM lParam) {
  if (const auto* item = reinterpret_cast<const _mp3_list*>(lParam)) g_SystemConfig.m_Mp3List.Add(*item);
  return 0;
}

// ---- the next file of a schedule play list ----------------------------------------------------------

LRESULT CManager_Control_Wnd::OnPlayerFileEnd(WPARAM, LPARAM) {
  CSystemConfig& sc = g_SystemConfig;
  // Both values index m_WeekSchedule, so they are checked against its bounds as well as for -1. If
  // either is out of range, a schedule play still shown on the PC panel is ended.
  const int day = sc.m_nWeek, index = sc.m_nListInWeek;
  if (day < 0 || index < 0 || day >= WEEK_DAYS || index >= MAX_SCHEDULE_ENTRY) {
    if (m_pPC && m_pPC->m_bSchedulePlay) m_pPC->EndSchedulePlay();
    g_EventLog.LogDebug(kScheduler, L"scheduler error by nWeek == -1 or nListInWeek == -1");
    return 0;
  }
  int list;
  {
    // The lock covers only the copying of the list number, so the calls to the link below run
    // without holding it. The entry comes first in the table's index and the day second.
    CSingleLock lk(&sc.m_csWeekSchedule, TRUE);
    list = sc.m_WeekSchedule[index][day].nListIndex;
  }
  const int count = m_pNetwork ? m_pNetwork->GetPlayListCount(list) : 0;
  // The files are keys 0..Count-1: the list starts again after its last file. A position
  // beyond that is an error of its own.
  if (g_GrolbalControl.m_nSchedulerIndex >= count) {
    // Reaching the count is the normal end of a list: with three files, index 3 goes back to 0
    // silently, while 4 is logged before it is reset.
    if (g_GrolbalControl.m_nSchedulerIndex > count)
      g_EventLog.LogDebug(kScheduler, L"scheduler error by g_GrolbalControl.m_nSchedulerIndex > nMax");
    g_GrolbalControl.m_nSchedulerIndex = 0;
  }
  // List and index are noted before the increment below, so they name the file being sent now and
  // not the one that follows.
  m_nScheduleFileList = list;
  m_nScheduleFileIndex = g_GrolbalControl.m_nSchedulerIndex;
  if (m_pNetwork) m_pNetwork->SendSchedulePlayFile(list, g_GrolbalControl.m_nSchedulerIndex);
  ++g_GrolbalControl.m_nSchedulerIndex;
  if (m_pPC) m_pPC->m_bSchedulePlay = 1;
  return 0;
}

// ---- remote clients' device keys --------------------------------------------------------------------

void CManager_Control_Wnd::RemoteCdKey(int slot, int command, int value) {
  // The slot comes from a remote client, so its range must be tested before it is used as an index
  // for the port.
  if (!m_pCDP || slot < 0 || slot >= CManager_Control_CDP::kSlots || m_pCDP->m_Player[slot].byPort == kNoPort) {
    g_EventLog.LogDebug(kSystem, L"Remote CD key 0x%x: no CD player in slot %d", command, slot);
    return;
  }
  CManager_Control_CDP::_cdp_player& p = m_pCDP->m_Player[slot];
  switch (command) {
    case 0x82: SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, CManager_Control_CDP::kPlay); break;
    case 0x83: SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, CManager_Control_CDP::kStop); break;
    case 0x84: SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, CManager_Control_CDP::kPause); break;
    case 0x85:
    case 0x86: {
      // The track wraps at both ends: with 12 tracks, back from 1 gives 12 and next from 12 gives
      // 1.
      const bool back = command == 0x85;
      if (back) {
        if (--p.nTrack < 1) p.nTrack = p.nTrackCount;
      } else if (++p.nTrack > p.nTrackCount) {
        p.nTrack = 1;
      }
      // K4 is sent the previous or next key itself, so the track counted above serves only the
      // panel's state. The other models are sent the new track number as numerals.
      if (p.nModel == kModelK4)
        SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia,
                      back ? CManager_Control_CDP::kPrevious : CManager_Control_CDP::kNext);
      else
        SendNumerals(m_pNetwork, p.byPort, CdClass(p.nModel, p.nMedia), p.nTrack, true);
      break;
    }
    case 0x87: SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, CManager_Control_CDP::kRepeat); break;
    case 0x88: {
      // 0 means there is nothing to select. K3 always gets 4, K2 and K4 get a value that depends
      // on their present medium, and other models are sent nothing.
      int next = 0;
      if (p.nModel == kModelK3) {
        next = 4;
      } else if (p.nModel == kModelK2 || p.nModel == kModelK4) {
        if (p.nMedia == kMediaDrp) next = 3;
        else if (p.nMedia == kMediaCd) next = 7;
        else if (p.nMedia == kMediaUsb) next = 8;
      }
      if (next && m_pNetwork) m_pNetwork->SendCdpKey(p.byPort, p.nModel, CManager_Control_CDP::kMediaSelect, next);
      break;
    }
    case 0x89:
      p.nTrack = value;
      SendNumerals(m_pNetwork, p.byPort, CdClass(p.nModel, p.nMedia), value);
      break;
    default:
      break;
  }
}

LRESULT CManager_Control_Wnd::OnRemoteTransport(WPARAM wParam, LPARAM lParam) {
  // The link hands the request's five bytes by pointer in wParam; lParam is taken when it
  // comes there instead.
  const BYTE* d = reinterpret_cast<const BYTE*>(wParam ? wParam : static_cast<WPARAM>(lParam));
  if (!d) return 0;
  // The shift binds tighter than the OR, so bytes 0x2C and 0x01 give 0x012C, which is 300.
  const int command = d[1], slot = d[2], value = d[3] | d[4] << 8;
  switch (d[0]) {
    case kRemoteCd:
      RemoteCdKey(slot, command, value);
      break;
    case kRemoteTuner:
      if (!m_pTuner) break;
      // A preset outside 1 to the count in Tuner_Cfg is logged and dropped before the panel is
      // touched, so the panel keeps its present preset.
      if (value < 1 || value > ktuner::ReadCount()) {
        g_EventLog.LogDebug(kSystem, L"Remote tuner preset %d is not in Tuner_Cfg", value);
        break;
      }
      m_pTuner->m_nPreset = value;
      m_pTuner->LoadPreset();
      m_pTuner->StartRedraw();
      // Must follow LoadPreset, because it sends the texts that LoadPreset has just stored.
      m_pTuner->SendPreset();
      break;
    case kRemoteDeck: {
      // Stays -1 for a command the deck does not know, and then nothing is pressed. Commands 0x82
      // and 0x84 both press the play button.
      int button = -1;
      switch (command) {
        case 0x83: button = CManager_Control_Deck::kStop; break;
        case 0x82:
        case 0x84: button = CManager_Control_Deck::kPlay; break;
        case 0x85: button = CManager_Control_Deck::kRewind; break;
        case 0x86: button = CManager_Control_Deck::kForward; break;
        default: break;
      }
      if (button >= 0 && m_pDeck) m_pDeck->DoCommand(button);
      break;
    }
    default:
      break;
  }
  return 0;
}
