// The answer dispatcher: runs on the receiver thread for every controller answer, every audio
// report of the audio server and every remote-client message; keeps the mirrors of the
// controller's state, feeds the link watchdog and turns each answer into window messages.
//
// Every answer is read at fixed places; an answer too short for the fields it must carry is
// dropped whole, like a frame that fails the frame check. Units, lamp groups and record sizes
// are bounded by their tables.
#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/sys/diag.h"
#include "platform/ui/winuser.h"

namespace {

const wchar_t* const kNetwork = L" Network : ";

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
// A narrow text of at most `max` bytes, ended by the first zero.
CString NarrowText(const BYTE* p, std::size_t max) {
  const char* s = reinterpret_cast<const char*>(p);
  return CString(std::string(s, strnlen(s, max)));
}
LPARAM Ptr(const void* p) { return reinterpret_cast<LPARAM>(p); }

// Payload lengths of the answers with a fixed layout.
constexpr int kTableKeysBytes = 134;
constexpr int kLumoStateBytes = 40;
constexpr int kTextBytes = 32;
constexpr int kLevelsBytes = 208;
constexpr int kScenarioKeysBytes = 644;
constexpr int kOutputFlagsBytes = 320;

}  // namespace

void CNetwork_Wnd::OnControllerPacket(BYTE code, const BYTE* data, int length, int client) {
  if (!data || length <= 0) return;
  if (code == '0') {
    OnRemoteRequest(data, length, client);
  } else if (code == FRAME_AUDIO_COMMAND) {
    OnAudioReport(data, length);
  } else if (length >= static_cast<int>(klink::kFrameOverhead)) {
    OnAnswer(code, data, length);
  }
}

void CNetwork_Wnd::OnControllerFrame(const BYTE* frame, int length) {
  if (!klink::IsControllerFrame(frame, static_cast<std::size_t>(std::max(length, 0)))) return;
  const BYTE code = frame[klink::kFrameCommand];
  if (code == 0x90) {
    // A unit's answer, carried by the controller.
    Alive();
    if (g_GrolbalControl.m_bPDPowerRepeat == 1) {
      if (m_hMonitorEvent) SetEvent(m_hMonitorEvent);
    } else {
      OnDeviceAnswer(frame, length);
    }
    return;
  }
  OnAnswer(code, frame, length);
}

void CNetwork_Wnd::OnAnswer(BYTE code, const BYTE* frame, int k) {
  const BYTE* p = frame + klink::kFramePayload;
  const int n = k - static_cast<int>(klink::kFrameOverhead);
  switch (code) {
    case 'S':
      OnSourceAnswer(p, n);
      break;
    case 'T':
      OnEventLamps(p, n);
      break;
    case 'V':
      OnLumoChange(p, n);
      break;
    case 'W':
      if (n < kTableKeysBytes) break;
      Alive();
      for (int i = 0; i < kTableKeys; ++i) m_wCtrlTableKey[i] = Le16(p + 2 * i);
      g_EventLog.LogDebug(kNetwork, L"Receive Table Key !! %x %x %x %x %x", m_wCtrlTableKey[0].load(),
                          m_wCtrlTableKey[43].load(), m_wCtrlTableKey[44].load(), m_wCtrlTableKey[45].load(),
                          m_wCtrlTableKey[46].load());
      TableKeysAnswered();
      break;
    case 'X':
      OnLumoState(p, n);
      break;
    case 'Y':
      if (n < 1) break;
      Alive();
      g_GrolbalControl.m_bPresetReady = 1;
      ::SendMessage(g_SystemConfig.g_hWndManager, WM_NET_PRESET_STATE, p[0], 0);
      SendPresetStateToClients(p[0] != 255, p[0]);
      break;
    case '\\':
      if (n < 1) break;
      Alive();
      ::SendMessage(g_SystemConfig.g_hWndManager, WM_NET_EPMIC_STATE, p[0] == 0 ? 1 : 0, 0);
      break;
    case ']': {
      if (n < 2) break;
      Alive();
      const int scenario = p[0], step = p[1];
      if (step == 255)
        g_EventLog.LogEvent(kNetwork, L"Fire Scenario event Off");
      else
        g_EventLog.LogEvent(kNetwork, L"Fire Scenario event %d-%d!! ", scenario, step);
      // The operation screen passes it over while the scenarios are bypassed (its setting).
      ::PostMessage(g_SystemConfig.g_hWndManager, WM_NET_FIRE_SCENARIO, scenario, step);
      break;
    }
    case 0x60: {
      // The controller took the frame with this sequence byte: the next one may go.
      Alive();
      if (m_hSendEvent) SetEvent(m_hSendEvent);
      const BYTE seq = frame[klink::kFrameSeq];
      OnAcknowledgePreset(seq);
      // The zone broadcast waits no more. The sequence is released first, and only while it is
      // still this one; then ready: the interface thread may arm the next broadcast as soon as it
      // sees ready, and nothing here may wipe that arming afterwards.
      int armed = seq;
      if (g_GrolbalControl.m_nZoneCmdSeq.compare_exchange_strong(armed, -1)) {
        g_GrolbalControl.m_bZoneCmdReady = 1;
        SendLockToClients();
      }
      OnAcknowledgeTables(seq);
      break;
    }
    case 'a':
      Alive();
      break;
    case 'b': {
      if (n < kTextBytes) break;
      Alive();
      BYTE text[kTextBytes];
      std::memcpy(text, p, kTextBytes);
      text[kTextBytes - 1] = 0;
      CString controller = NarrowText(text, kTextBytes);
      {
        CSingleLock lk(&m_csLock, TRUE);
        m_strControllerText = controller;
      }
      ::SendMessage(m_hWndManager, WM_NET_CONTROLLER_TEXT, 1, 0);
      break;
    }
    case 'i':
      OnLevels(p, n);
      break;
    case 'j':
      if (n < kScenarioKeysBytes) break;
      Alive();
      ScenarioKeysAnswered(p);
      break;
    case 'k':
      // The output flags keep no link alive.
      if (n < kOutputFlagsBytes) break;
      for (int i = 0; i < MAX_ZONE; ++i) g_SystemConfig.m_ZoneFlagWords[i] = Le16(p + 2 * i);
      ::PostMessage(g_SystemConfig.g_hWndManager, WM_NET_K_TABLE, 0, 0);
      break;
    default:
      break;  // 'P', '[' and codes the console does not know: nothing, not even a sign of life
  }
}

// 'S': a source device's answer, passed on through the controller. Only answers of device id
// 0xFE count; the record is cut to its size and the length passed on is what was copied.
void CNetwork_Wnd::OnSourceAnswer(const BYTE* p, int n) {
  if (n < 4) return;
  const bool device = p[1] == 0xFE;
  const BYTE cls = p[3];
  if (device && cls == 0xF1 && n < 11) return;
  Alive();
  if (!device) return;
  if (cls == 0xF1) {
    BYTE rec[8] = {p[0], p[4], p[5], p[6], p[7], p[8], p[9], p[10]};
    if (!m_hWndControl || !::IsWindow(m_hWndControl)) {
      ksys::LogLine(ksys::LogLevel::Debug, "Failed sendmessage to manager control..");
      return;
    }
    ::SendMessage(m_hWndControl, WM_NET_SOURCE_STATUS, 8, Ptr(rec));
    return;
  }
  int size = 0;
  UINT msg = WM_NET_SOURCE_ANSWER;
  switch (cls) {
    case 0x10: size = 9; break;
    case 0x11: size = 14; break;
    case 0x13: size = 8; break;
    case 0x3B: size = 8; break;
    case 0x0B: size = 7; msg = WM_NET_TUNER_ANSWER; break;
    default: return;
  }
  BYTE rec[14] = {};
  rec[0] = p[0];
  const int copied = std::min({static_cast<int>(p[2]), size - 1, n - 3});
  std::memcpy(rec + 1, p + 3, static_cast<std::size_t>(copied));
  if (m_hWndControl) ::SendMessage(m_hWndControl, msg, static_cast<WPARAM>(copied + 1), Ptr(rec));
}

// 'T': the event lamps of one lamp group (rows 0..3, 48 flags each).
void CNetwork_Wnd::OnEventLamps(const BYTE* p, int n) {
  if (n < 2 || (p[1] == 0 && n < 10)) return;
  Alive();
  if (!m_hWndManager) return;
  const int g = p[0];
  if (g >= kLampGroups) return;
  const bool set = p[1] == 0;
  if (set) {
    for (auto& flag : m_bEventLamp[g]) flag = 0;
    for (int j = 0; j < 4; ++j) {
      const unsigned v = (p[2 + 2 * j] | (p[3 + 2 * j] << 4)) & 0x0FFF;
      for (int b = 0; b < 12; ++b)
        if (v & (1u << b)) m_bEventLamp[g][12 * j + b] = 1;
    }
  }
  ::PostMessage(m_hWndManager, WM_NET_EVENT_STATE, static_cast<WPARAM>(g), set ? 1 : 0);
}

// 'V': a state change of one Lumo unit: the parts its flags name follow from p[3] on.
void CNetwork_Wnd::OnLumoChange(const BYTE* p, int n) {
  if (n < 3) return;
  const BYTE flags = p[2];
  const int need = 3 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 1 : 0) + ((flags & 4) ? 2 : 0);
  if (n < need) return;
  Alive();
  const int u = p[0];
  if (u >= kLumoUnits) return;
  int at = 3;
  if (flags & 1) {
    DWORD zones = Le32(p + at);
    at += 4;
    if (g_GrolbalControl.m_bLevelsReceived == 1) ::SendMessage(m_hWndGroup, WM_NET_ZONE_STATE, u, Ptr(&zones));
  }
  if (flags & 2) {
    const BYTE e = p[at++];
    auto& timer = g_GrolbalControl.m_nPwTimerEventState;
    auto& ext = g_GrolbalControl.m_nExtEventState;
    if (e == 0) {
      if (!g_SystemConfig.m_bScheduleEnable && timer == 2) {
        ::SendMessage(m_hWndManager, WM_NET_PWTIMER_EVENT, 0, 0);
        timer = 1;
      }
      if (ext == 2) {
        ::SendMessage(m_hWndManager, WM_NET_EXT_EVENT_OFF, 0, 0);
        ext = 1;
      }
    } else if (e == 1) {
      if (!g_SystemConfig.m_bScheduleEnable && (timer == 0 || timer == 1)) {
        ::SendMessage(m_hWndManager, WM_NET_PWTIMER_EVENT, 1, 0);
        timer = 2;
      }
    } else if (e & 2) {
      ::SendMessage(m_hWndManager, WM_NET_EXT_EVENT_ON, 0, 0);
      ext = 2;
    } else {
      ::SendMessage(m_hWndManager, WM_NET_EXT_EVENT_OFF, 0, 0);
      ext = 1;
    }
  }
  if (flags & 4) {
    const WORD now = Le16(p + at);
    WORD before = 0;
    {
      CSingleLock lk(&m_csLock, TRUE);
      before = m_LumoInput[u].wInput;
      m_LumoInput[u] = _lumo_input{static_cast<BYTE>(u), now};
    }
    // The inputs are sorted by the fire-input table, which the settings change: the operation
    // screen's thread does it.
    _lumo_inputs_change change{static_cast<BYTE>(u), before, now, false};
    ::SendMessage(m_hWndManager, WM_NET_LUMO_INPUTS, 0, Ptr(&change));
  }
}

void CNetwork_Wnd::SortLumoInputs(const _lumo_inputs_change& change) {
  const int u = change.byUnit;
  if (u >= kLumoUnits) return;
  if (!change.bFirst) LumoInputsOff(u, change.wNow, change.wBefore);
  LumoInputsOn(u, change.wNow, change.bFirst);
}

// The inputs of unit u that went off (in `before`, not in `now`).
void CNetwork_Wnd::LumoInputsOff(int u, WORD now, WORD before) {
  if (now == before) return;
  const WORD off = static_cast<WORD>(before & ~now);
  const bool scenario = g_SystemConfig.m_bScenarioUse != 0;
  const bool bypass = g_SystemConfig.m_bScenarioBypass != 0;
  bool fire = false, ep = false;
  for (int k = 0; k < 16; ++k) {
    if (!(off & (1u << k))) continue;
    switch (g_SystemConfig.m_FireInputs[u][k].byType) {
      case 0:
        if (!scenario)
          fire = true;
        else if (bypass)
          ::SendMessage(m_hWndManager, WM_NET_ZONE_PRIORITY_OFF, u, k);
        break;
      case 1:
        ::SendMessage(m_hWndManager, WM_NET_NORMAL_MACRO_OFF, u, k);
        break;
      case 2:
        ep = true;
        break;
      default:
        break;
    }
  }
  _lumo_input rec{static_cast<BYTE>(u), off};
  if (fire) ::SendMessage(m_hWndManager, WM_NET_FIRE_SENSOR, 0, Ptr(&rec));
  if (ep) ::SendMessage(m_hWndManager, WM_NET_EPMIC_SENSOR, 0, Ptr(&rec));
  ::SendMessage(m_hWndEmRouter, WM_NET_EM_ZONE_STATE, 0, Ptr(&rec));
}

// The inputs of unit u that are on. An input that stays on is announced again with every state
// change that carries the input word. On a unit's first state answer the emergency router hears
// of the inputs only when a fire input is on and scenarios are not in use.
void CNetwork_Wnd::LumoInputsOn(int u, WORD now, bool firstAnswer) {
  const bool scenario = g_SystemConfig.m_bScenarioUse != 0;
  const bool bypass = g_SystemConfig.m_bScenarioBypass != 0;
  bool fire = false, ep = false;
  for (int k = 0; k < 16; ++k) {
    if (!(now & (1u << k))) continue;
    const BYTE type = g_SystemConfig.m_FireInputs[u][k].byType;
    if (type == 0) {
      if (!scenario) {
        fire = true;
      } else if (bypass) {
        ::SendMessage(m_hWndManager, WM_NET_ZONE_PRIORITY, u, k);
        break;
      }
    } else if (type == 1) {
      ::SendMessage(m_hWndManager, WM_NET_NORMAL_MACRO_ON, u, k);
    } else if (type == 2) {
      ep = true;
    }
  }
  _lumo_input rec{static_cast<BYTE>(u), now};
  if (fire) ::SendMessage(m_hWndManager, WM_NET_FIRE_SENSOR, 1, Ptr(&rec));
  if (ep) ::SendMessage(m_hWndManager, WM_NET_EPMIC_SENSOR, 1, Ptr(&rec));
  if (!firstAnswer || fire) ::SendMessage(m_hWndEmRouter, WM_NET_EM_ZONE_STATE, 1, Ptr(&rec));
}

// 'X': the state of one Lumo unit: its name (empty when not connected) and its input word.
void CNetwork_Wnd::OnLumoState(const BYTE* p, int n) {
  if (n < kLumoStateBytes) return;
  Alive();
  const int u = p[0];
  if (u >= kLumoUnits) return;
  CString name = NarrowText(p + 1, 31);
  if (!name.IsEmpty()) {
    CString label;
    label.Format(L"%d. %s", u + 1, name);
    // The answer resets the counter in one step with the value it saw and with the label: the
    // view's poll and a layout save change the counter meanwhile, and neither their -1 nor their
    // report may be lost, nor the poll's label outlast this answer.
    if (LumoAnswered(u, label) > g_SystemConfig.m_nLumoFaultCount) {
      g_EventLog.LogEvent(L" System : ", L"%s ID:%d Connected.", L"Lumo", u + 1);
      ::SendMessage(g_SystemConfig.g_hWndView, WM_NET_LUMO_STATE, u, 0);
    }
  } else {
    CSingleLock lk(&m_csLock, TRUE);
    if (g_SystemConfig.m_nLumoFaultLeft[u] == g_SystemConfig.m_nLumoFaultCount)
      m_strLumoName[u].Format(L"%d. Disconnected..", u + 1);
  }
  const WORD now = Le16(p + 38);
  {
    CSingleLock lk(&m_csLock, TRUE);
    m_LumoInput[u] = _lumo_input{static_cast<BYTE>(u), now};
  }
  const bool first = !m_bLumoAnswered[u].exchange(true);
  if (first && now != 0) {
    _lumo_inputs_change change{static_cast<BYTE>(u), 0, now, true};
    ::SendMessage(m_hWndManager, WM_NET_LUMO_INPUTS, 0, Ptr(&change));
  }
}

// 'i': the controller's levels: 16 inputs by channel, 8 outputs, the 8 x 16 mixing levels and
// the 8 x 7 EQ values.
void CNetwork_Wnd::OnLevels(const BYTE* p, int n) {
  if (n < kLevelsBytes) return;
  Alive();
  for (int c = 0; c < kInputChannels; ++c) m_nInputLevel[c] = (c == 0 && p[c] == LEVEL_CODE_OFF) ? 24 : p[c];
  for (int o = 0; o < kOutputs; ++o) m_nOutputLevel[o] = p[16 + o];
  for (int o = 0; o < kOutputs; ++o)
    for (int c = 0; c < kInputChannels; ++c) m_nMixLevel[o][c] = p[24 + 16 * o + c];
  int fromFiles = 0;
  if (IsPresetOff()) {
    g_EventLog.LogDebug(kNetwork, L"volume is ini value(because of Preset off)");
    LoadLevelsFromIni();
    fromFiles = 1;
  }
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kEqBands; ++b) m_nEqLevel[o][b] = p[152 + kEqBands * o + b];
  ::PostMessage(m_hWndControl, WM_NET_LEVELS, static_cast<WPARAM>(fromFiles), 0);
  if (!g_GrolbalControl.m_bLevelsReceived) ::PostMessage(g_SystemConfig.g_hWndView, WM_NET_VOLUME_RECEIVED, 0, 0);
  g_EventLog.LogDebug(kNetwork, L"Receive Volume value !! ");
}

// Reports of the audio server's players (16-bit fields big-endian: a = p[2..3], b = p[4..5],
// c = p[6..7], except the CD's play time). None of them is a sign of the controller's life.
void CNetwork_Wnd::OnAudioReport(const BYTE* p, int n) {
  if (n < 2) return;
  const int group = p[0], code = p[1];
  if ((group == 0 && code == 166) || (group == 1 && code == 0x29)) {
    ::SendMessage(m_hWndControl, group == 0 ? WM_NET_PLAYER_FILE_END : WM_NET_PLAYER_EVENT_END, 0, 0);
    return;
  }
  if (group == 1 && code == 0x28) {
    // The CD's play time: the track in one byte, then the track's length and the position.
    if (n < 9 || Be16(p + 2) == 0) return;
    const int track = p[4], length = Be16(p + 5), position = Be16(p + 7);
    ::SendMessage(m_hWndControl, WM_NET_CD_TIME, static_cast<WPARAM>(track),
                  static_cast<LPARAM>(length) << 16 | position);
    return;
  }
  if (n < 8) return;
  const int a = Be16(p + 2), b = Be16(p + 4), c = Be16(p + 6);
  if (group == 0 && code == 21) {
    if (a != 0) ::PostMessage(m_hWndControl, WM_NET_PLAYER_EVENT, static_cast<WPARAM>(b), c + 1);
  } else if (group == 0 && code == 165) {
    if (a != 0) ::PostMessage(m_hWndControl, WM_NET_PLAYER_165, static_cast<WPARAM>(b), c);
  } else if (group == 3 && code == 'B') {
    m_nListCount = b;
    m_bListLoading = true;
  } else if (group == 3 && code == 'C') {
    // One file of the PC player's list: the name must lie inside the report; it is cut to the
    // list entry's field.
    if (8 + b > n) return;
    _mp3_list item{};
    item.byMark = 0;
    item.nValue = c;
    std::wstring name = CString(std::string(reinterpret_cast<const char*>(p + 8), static_cast<std::size_t>(b))).str();
    const std::size_t chars = std::min(name.size(), static_cast<std::size_t>(MP3_TEXT_CHARS - 1));
    std::copy_n(name.begin(), chars, item.szText);
    // The list belongs to the device control page, which shows and edits it.
    ::SendMessage(m_hWndControl, WM_NET_PLAYER_FILE, 0, Ptr(&item));
    if (a == m_nListCount - 1) m_bListLoading = false;
  }
}
