// The console's frames as the client reads them: the configuration download chain, driven by
// the answers (each stored, reported as progress to the view and answered at once, on the receive
// thread, by the request of the next step), and the state frames that update the mirror and
// tell the windows.
//
// Every frame is checked before anything of it is stored: the fields it names must lie inside
// the datagram, and its counts, lengths and units inside the mirror's tables. A frame that fails
// is dropped whole (for a download answer as if it were lost: the chain waits and the user's
// log-out ends it).
#include <algorithm>
#include <cstring>

#include "common/panels/VolumeSteps.h"
#include "common/wire/LinkFrame.h"
#include "platform/base/codepage.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

int g_nProgressFrame = 0;

namespace {

constexpr int kNameBytes = 64;
constexpr int kNameEntry = 1 + kNameBytes;  // index byte and name of a name-list entry
constexpr int kPresetRecord = 118;
constexpr int kBrakRecord = 72;
constexpr int kGroupRecord = 22;
constexpr int kScBlock = 576, kAfdBlock = 360;
constexpr int kPdUnits = 20, kPbUnits = 20, kScUnits = 12, kAfdUnits = 20;
constexpr int kScChannels = 24;
constexpr int kDeviceAnswerBytes = 39;
constexpr int kTunerText1Bytes = 20, kTunerText2Bytes = 64;
constexpr int kPcTitleChars = 260;

WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

void Post(HWND h, UINT msg, WPARAM w, LPARAM l) { ::PostMessage(h, msg, w, l); }

// A unit status ([12] unit, the values from [13]): a valid one of a unit inside the table is kept
// byte for byte; every one is told to the operation screen (lParam 1 when invalid).
template <std::size_t Units, std::size_t Bytes>
void UnitStatus(BYTE (&table)[Units][Bytes], const BYTE* d, bool invalid, HWND manager, UINT msg) {
  const int unit = d[12];
  if (!invalid && unit < static_cast<int>(Units)) {
    std::lock_guard lk(g_csReceived);
    std::memcpy(table[unit], d + 13, Bytes);
  }
  Post(manager, msg, static_cast<WPARAM>(unit), invalid ? 1 : 0);
}

// The step of a download answer's opcode; -1 for an opcode that answers no step.
int StepOfAnswer(BYTE opcode) {
  for (int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 255})
    if (CNetwork_Wnd::ConfigOpcode(step) == opcode) return step;
  return -1;
}

// The datagram length a download answer needs for the fields the client reads (name lists and
// the table frames check the rest themselves).
int AnswerLength(int step) {
  switch (step) {
    case 0: return 11 + 4 * kClientZones;
    case 1: case 3: case 5: return 10;
    case 2: return 9 + kGroupRecord * kClientGroups;
    case 4: return 17 + 16 * static_cast<int>(sizeof(_client_source));
    case 6: return 9 + kPresetRecord * 12;
    case 7: return 9 + kBrakRecord * 4;
    case 8: return 10;
    case 9: return 33 + 8 * 7;
    case 10: return 17;
    case 11: return 19;
    case 13: return 34;
    case 14: case 15: return 11 + 40 * kPdUnits;
    case 16: return 10 + 2 * kScBlock;
    case 17: return 10 + 4 * kAfdBlock;
    case 20: return 9 + kScUnits;
    default: return 9;
  }
}

}  // namespace

void CNetwork_Wnd::Receiver::ParseRemoteFrame(const BYTE* data, int length) {
  if (!data || length < 9 || data[0] != FRAME_REMOTE) return;
  const BYTE opcode = data[8];
  if (opcode == 0x11) {
    OnUserRecord(data, length);
    return;
  }
  const int step = StepOfAnswer(opcode);
  if (step < 0) {
    OnConsoleFrame(opcode, data, length);
    return;
  }
  std::lock_guard lk(m_csSession);
  // Only the answer of the step awaited moves the chain: a duplicate of a step already taken,
  // an answer outside a download or one of another step is dropped.
  if (step != m_nAwaitedStep || length < AnswerLength(step)) return;
  OnDownloadAnswer(step, data, length);
}

int CNetwork_Wnd::Receiver::AwaitedStep() {
  std::lock_guard lk(m_csSession);
  return m_nAwaitedStep;
}

void CNetwork_Wnd::Receiver::ResetSession() {
  std::lock_guard lk(m_csSession);
  m_nAwaitedStep = kNoDownload;
  g_nProgressFrame = 0;
  g_SystemConfig.m_nUnitNumber = 0;
  g_SystemConfig.m_nUserOutput = 0;
  g_SystemConfig.m_nUserSource = 0;
  g_SystemConfig.m_nUserNumber = 0;
  g_SystemConfig.m_nRole = ROLE_GUEST;
}

void CNetwork_Wnd::Receiver::RequestStep(int nStep) {
  m_nAwaitedStep = ConfigOpcode(nStep) ? nStep : kNoDownload;
  RequestConfig(nStep);
}

// REMOTE_USER_RECORD: the slot always; the user block and the download only for the ID sent with
// the log-in, letter for letter (the log-in dialog's copy belongs to the interface thread).
void CNetwork_Wnd::Receiver::OnUserRecord(const BYTE* d, int n) {
  if (n < 18) return;
  const int idBytes = Be16(d + 16);
  if (idBytes % 2 != 0 || n < 18 + idBytes) return;
  const CString id(kbase::Utf16LeToWide(d + 18, static_cast<std::size_t>(idBytes)));
  std::lock_guard lk(m_csSession);
  g_SystemConfig.m_nUnitNumber = d[1];
  if (id != m_strLoginID) return;
  g_SystemConfig.m_nRole = d[12];
  g_SystemConfig.m_nUserOutput = d[13] - 1;
  g_SystemConfig.m_nUserSource = d[14] - 1;
  g_SystemConfig.m_nUserNumber = d[15];
  g_nProgressFrame = 0;
  RequestStep(0);
}

// Zone names (step 1) and group names (step 3): frames of entries until a frame with none or an
// entry whose index is not below the list's bound.
void CNetwork_Wnd::Receiver::NameList(int nStep, const BYTE* d, int n) {
  const bool zones = nStep == 1;
  const int count = d[9];
  if (n < 10 + kNameEntry * count) return;
  const BYTE opcode = ConfigOpcode(nStep);
  Post(m_hWndView, WM_CLIENT_CONFIG_PROGRESS, opcode, (zones ? 10 : 20) + g_nProgressFrame);
  ++g_nProgressFrame;
  const int bound = zones ? g_SystemConfig.m_nZoneCount : g_SystemConfig.m_nGroupCount;
  bool ended = count == 0;
  for (int j = 0; j < count && !ended; ++j) {
    const BYTE* entry = d + 10 + kNameEntry * j;
    if (entry[0] >= bound) {
      ended = true;
      break;
    }
    char16_t* name = zones ? g_SystemConfig.m_Zones[entry[0]].m_szName : g_SystemConfig.m_Groups[entry[0]].m_szName;
    std::memcpy(name, entry + 1, kNameBytes);
  }
  if (!ended) return;  // the list goes on in the next frame
  g_nProgressFrame = 0;
  RequestStep(zones ? 2 : 4);
}

void CNetwork_Wnd::Receiver::OnDownloadAnswer(int nStep, const BYTE* d, int n) {
  std::lock_guard grid(g_csGrid);  // the zone table, names, groups and Brak records the grid draws
  CSystemConfig& sc = g_SystemConfig;
  CSystemControl& ctl = g_SystemControl;
  const HWND view = m_hWndView;
  const WPARAM opcode = ConfigOpcode(nStep);
  switch (nStep) {
    case 0: {
      const int zones = Be16(d + 9);
      if (zones > kClientZones) return;
      sc.m_nZoneCount = zones;
      std::memcpy(sc.m_ZoneTable, d + 11, sizeof sc.m_ZoneTable);
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 10);
      RequestStep(1);
      return;
    }
    case 1:
    case 3:
      NameList(nStep, d, n);
      return;
    case 2:
      sc.m_nGroupCount = kClientGroups;
      for (int g = 0; g < kClientGroups; ++g) {
        // Each download gives the whole list: the group's zones are replaced, not added to.
        std::vector<int>& zones = sc.m_Groups[g].m_Zones;
        zones.clear();
        const BYTE* words = d + 9 + kGroupRecord * g + 2;
        for (int w = 0; w < 10; ++w)
          for (int b = 0; b < 16; ++b)
            if ((Le16(words + 2 * w) >> b) & 1) zones.push_back(16 * w + b);
      }
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 20);
      RequestStep(3);
      return;
    case 4:
      for (int m = 0; m < 4; ++m) sc.m_nSourceMacro[m] = Be16(d + 9 + 2 * m);
      std::memcpy(sc.m_Sources, d + 17, sizeof sc.m_Sources);
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 30);
      RequestStep(5);
      return;
    case 5: {
      const int count = d[9];
      if (n < 10 + kNameEntry * count) return;
      for (int j = 0; j < count; ++j) {
        const BYTE* entry = d + 10 + kNameEntry * j;
        if (entry[0] < 12) std::memcpy(sc.m_Presets[entry[0]].m_szName, entry + 1, kNameBytes);
      }
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 40);
      RequestStep(6);
      return;
    }
    case 6:
      for (int p = 0; p < 12; ++p) {
        const BYTE* r = d + 9 + kPresetRecord * p;
        _client_preset& preset = sc.m_Presets[p];
        std::memset(preset.m_bZone, 0, sizeof preset.m_bZone);
        std::memcpy(&preset.m_wSources, r, 2);
        for (int w = 0; w < 10; ++w) {
          for (int b = 0; b < 16; ++b)
            if ((Le16(r + 2 + 2 * w) >> b) & 1) preset.m_bZone[16 * w + b] = 1;
          Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 50 + w);
        }
        std::memcpy(preset.m_OutputLevel, r + 22, sizeof preset.m_OutputLevel);
        std::memcpy(preset.m_InputLevel, r + 30, sizeof preset.m_InputLevel);
        std::memcpy(preset.m_OutputEQ, r + 46, sizeof preset.m_OutputEQ);
        std::memcpy(preset.m_wOutputState, r + 102, sizeof preset.m_wOutputState);
      }
      RequestStep(7);
      return;
    case 7:
      for (int i = 0; i < 4; ++i) {
        const BYTE* r = d + 9 + kBrakRecord * i;
        _client_brak& brak = sc.m_Brak[i];
        brak.m_nOutput1 = static_cast<int>(Le32(r));
        brak.m_nOutput2 = static_cast<int>(Le32(r + 4));
        std::memcpy(brak.m_szName, r + 8, kNameBytes);
        Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 60 + i);
      }
      RequestStep(8);
      return;
    case 8:
      sc.m_bOutputInfoFlag = d[9] != 0 ? 1 : 0;
      for (int i = 0; i < 8; ++i) Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 70 + i);
      RequestStep(9);
      return;
    case 9:
      std::memcpy(sc.m_OutputLevel, d + 9, sizeof sc.m_OutputLevel);
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 82);
      std::memcpy(sc.m_InputLevel, d + 17, sizeof sc.m_InputLevel);
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 83);
      for (int b = 0; b < 7; ++b)
        for (int o = 0; o < 8; ++o) sc.m_OutputEQ[o][b] = d[33 + 8 * b + o];
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 84);
      RequestStep(10);
      return;
    case 10:
      for (int i = 0; i < 4; ++i) {
        sc.m_PairFlags[i][0] = d[9 + 2 * i] != 0 ? 1 : 0;
        sc.m_PairFlags[i][1] = d[10 + 2 * i] != 0 ? 1 : 0;
      }
      RequestStep(11);
      return;
    case 11:
      if (d[11] > kPdUnits || d[12] > kPbUnits || d[13] > kScUnits || d[14] > kAfdUnits) return;
      ctl.m_bPowerOn = d[9] != 0 ? 1 : 0;
      ctl.m_bSystemLock = d[10] != 0 ? 1 : 0;
      sc.m_nPDCount = d[11];
      sc.m_nPBCount = d[12];
      sc.m_nSCCount = d[13];
      sc.m_nAFDCount = d[14];
      for (int k = 0; k < 4; ++k) ctl.m_nUnitAlert[k] = d[15 + k];
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 86);
      RequestStep(13);
      return;
    case 13:
      ctl.m_nDeckState = d[9];
      std::memcpy(ctl.m_CDPStatus, d + 10, sizeof ctl.m_CDPStatus);
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 90);
      RequestStep(14);
      return;
    case 14:
      std::memcpy(sc.m_PDTable, d + 11, sizeof sc.m_PDTable);
      RequestStep(15);
      return;
    case 15:
      std::memcpy(sc.m_PBTable, d + 11, sizeof sc.m_PBTable);
      RequestStep(16);
      return;
    case 16: {
      const int u = d[9];
      for (int k = 0; k < 2; ++k)
        if (u + k < kScUnits) std::memcpy(sc.m_SCBlocks[u + k], d + 10 + kScBlock * k, kScBlock);
      if (u == 10) RequestStep(17);
      return;
    }
    case 17: {
      const int u = d[9];
      for (int k = 0; k < 4; ++k)
        if (u + k < kAfdUnits) std::memcpy(sc.m_AFDBlocks[u + k], d + 10 + kAfdBlock * k, kAfdBlock);
      if (u == 16) RequestStep(20);
      return;
    }
    case 20:
      for (int s = 0; s < kScUnits; ++s)
        if (d[9 + s] > kScChannels) return;
      for (int s = 0; s < kScUnits; ++s) sc.m_nSCChannelCount[s] = d[9 + s];
      Post(view, WM_CLIENT_PANEL_VALUES, 0, 0);
      RequestStep(255);
      return;
    case 255:
      m_nAwaitedStep = kNoDownload;
      Post(view, WM_CLIENT_CONFIG_PROGRESS, opcode, 99);
      return;
    default:
      return;
  }
}

// The console's state frames, taken in every state of the session.
void CNetwork_Wnd::Receiver::OnConsoleFrame(BYTE opcode, const BYTE* d, int n) {
  CSystemConfig& sc = g_SystemConfig;
  CSystemControl& ctl = g_SystemControl;
  const HWND view = m_hWndView, manager = m_hWndManager;
  auto need = [n](int bytes) { return n >= bytes; };
  switch (opcode) {
    case 0x12:
      if (!need(13)) return;
      ctl.m_bSystemLock = d[12] != 0 ? 1 : 0;
      Post(view, WM_CLIENT_SYSTEM_LOCK, ctl.m_bSystemLock, 0);
      return;
    case 0x13: {
      std::lock_guard lk(m_csSession);
      if (sc.m_nUnitNumber != 0) Post(view, WM_CLIENT_SESSION_END, 1, 0);
      return;
    }
    case 0x2A:
    case 0x2B: {
      // PD and PB: invalid when either half of the first value is all ones.
      if (!need(opcode == 0x2A ? 21 : 20)) return;
      const DWORD first = Le32(d + 13);
      const bool invalid = (first & 0xFFFF) == 0xFFFF || (first >> 16) == 0xFFFF;
      if (opcode == 0x2A)
        UnitStatus(ctl.m_PDStatus, d, invalid, manager, WM_CLIENT_PD_STATUS);
      else
        UnitStatus(ctl.m_PBStatus, d, invalid, manager, WM_CLIENT_PB_STATUS);
      return;
    }
    case 0x2C:
      if (!need(25)) return;
      UnitStatus(ctl.m_SCStatus, d, Le32(d + 13) == 0xFFFFFFFFu || d[23] == 0xFF, manager, WM_CLIENT_SC_STATUS);
      return;
    case 0x2D:
      if (!need(24)) return;
      UnitStatus(ctl.m_AFDStatus, d, d[23] == 0xFF, manager, WM_CLIENT_AFD_STATUS);
      return;
    case 0x2E:
      if (!need(16)) return;
      // Carried in the message: two switches back to back each keep their own bytes.
      Post(manager, WM_CLIENT_UNIT_SWITCH, 0, static_cast<LPARAM>(Le32(d + 12)));
      return;
    case 0x40: {
      if (!need(12 + 8 * 13)) return;
      std::lock_guard grid(g_csGrid);
      for (int i = 0; i < 8; ++i) {
        const BYTE* r = d + 12 + 13 * i;
        _client_output& out = sc.m_Outputs[i];
        std::memcpy(out.m_bEvent, r, sizeof out.m_bEvent);
        out.m_bOverride = r[10];
        out.m_wState = Be16(r + 11);
      }
      Post(view, WM_CLIENT_OUTPUT_STATE, 0, 0);
      return;
    }
    case 0x41: {
      if (!need(12)) return;
      const int zones = Be16(d + 10);
      if (zones > kClientZones || !need(12 + 6 * zones)) return;
      std::lock_guard grid(g_csGrid);
      for (int z = 0; z < zones; ++z) {
        const BYTE* r = d + 12 + 6 * z;
        const WORD events = Le16(r), states = Le16(r + 2);
        _client_zone& zone = sc.m_Zones[z];
        zone.m_wSources = Le16(r + 4);
        for (int i = 0; i < 10; ++i) {
          zone.m_bState[i] = (states >> i) & 1;
          zone.m_bEvent[i] = (events >> i) & 1;
        }
      }
      Post(manager, WM_CLIENT_ZONE_STATE, 0, 0);
      return;
    }
    case 0x42: {
      if (!need(15)) return;
      static constexpr UINT kByKind[] = {0, WM_CLIENT_INPUT_LEVEL, WM_CLIENT_OUTPUT_LEVEL, WM_CLIENT_LEVEL_OTHER};
      if (d[12] >= 1 && d[12] <= 3) Post(manager, kByKind[d[12]], d[13], d[14]);
      return;
    }
    case 0x43:
      if (!need(15)) return;
      Post(manager, WM_CLIENT_EQ_VALUE, d[12] * 256 + d[13], d[14]);
      return;
    case 0x44: {
      if (!need(24)) return;
      std::lock_guard grid(g_csGrid);
      for (int i = 0; i < 4; ++i) {
        sc.m_Brak[i].m_bActive = d[12 + 3 * i] != 0 ? 1 : 0;
        sc.m_Brak[i].m_wSources = Be16(d + 13 + 3 * i);
      }
      Post(manager, WM_CLIENT_SOURCE_STATE, 0, 0);
      return;
    }
    case 0x45:
      if (!need(14)) return;
      ::SendMessage(manager, WM_CLIENT_PRESET_STATE, d[12] != 0 ? 1 : 0, d[13]);
      return;
    case 0x46:
      if (!need(13)) return;
      ::SendMessage(manager, WM_CLIENT_POWER_STATE, d[12] != 0 ? 1 : 0, 0);
      return;
    case 0x47: {
      if (!need(30)) return;
      const int inputs = Be16(d + 10), outputs = Be16(d + 28);
      if (inputs > 16 || outputs > 8 || !need(30 + outputs)) return;
      std::lock_guard grid(g_csGrid);  // as the download stores them
      for (int i = 0; i < inputs; ++i)
        sc.m_InputLevel[i] = static_cast<BYTE>(IndexToLevelCode(i < 6 ? d[22 + i] : d[6 + i]));
      for (int i = 0; i < outputs; ++i) sc.m_OutputLevel[i] = static_cast<BYTE>(IndexToLevelCode(d[30 + i]));
      Post(manager, WM_CLIENT_LEVELS, 0, 0);
      return;
    }
    case 0x48: {
      if (!need(14)) return;
      const int bytes = d[13];
      if (bytes > kDeviceAnswerBytes || !need(14 + bytes)) return;
      BYTE record[kDeviceAnswerBytes + 1] = {};
      record[0] = d[12];
      std::memcpy(record + 1, d + 14, static_cast<std::size_t>(bytes));
      ::SendMessage(manager, WM_CLIENT_SOURCE_ANSWER, bytes, reinterpret_cast<LPARAM>(record));
      return;
    }
    case 0x49: {
      if (!need(16)) return;
      const int first = Be16(d + 14);
      if (first > kTunerText1Bytes || !need(18 + first)) return;
      const int second = Be16(d + 16 + first);
      if (second > kTunerText2Bytes || !need(18 + first + second)) return;
      {
        std::lock_guard lk(g_csReceived);
        sc.m_nTunerValue = d[12];
        sc.m_bTunerFlag = d[13] != 0 ? 1 : 0;
        std::memset(sc.m_TunerText1, 0, sizeof sc.m_TunerText1);
        std::memset(sc.m_TunerText2, 0, sizeof sc.m_TunerText2);
        std::memcpy(sc.m_TunerText1, d + 16, static_cast<std::size_t>(first));
        std::memcpy(sc.m_TunerText2, d + 18 + first, static_cast<std::size_t>(second));
      }
      Post(manager, WM_CLIENT_TUNER_TEXT, 0, 0);
      return;
    }
    case 0x4A: {
      if (!need(19)) return;
      const int chars = Be16(d + 17);
      if (chars > kPcTitleChars || !need(19 + 2 * chars)) return;
      {
        std::lock_guard lk(g_csReceived);
        sc.m_nPCListIndex = d[16];
        std::memset(sc.m_PCListNames, 0, sizeof sc.m_PCListNames);
        std::memcpy(sc.m_PCListNames, d + 19, static_cast<std::size_t>(2 * chars));
      }
      Post(manager, WM_CLIENT_PC_LIST, Be16(d + 12), Be16(d + 14));
      return;
    }
    case 0x4B:
      if (!need(13)) return;
      Post(manager, WM_CLIENT_DECK_KEY, d[12], 0);
      return;
    case 0x4C: {
      if (!need(13)) return;
      std::lock_guard grid(g_csGrid);
      sc.m_bRemoteLock = d[12] != 0 ? 1 : 0;
      return;
    }
    case 0x50:
      if (!need(14)) return;
      // Carried in the message: the view keeps them.
      Post(view, WM_CLIENT_SOURCE_BITS, Be16(d + 12), 0);
      return;
    case 0x51:
      if (!need(14)) return;
      Post(view, WM_CLIENT_GRID_SELECT, d[12] != 0 ? 1 : 0, d[13]);
      return;
    default:
      return;  // not a frame of the client's
  }
}
