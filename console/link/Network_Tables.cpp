// The configuration tables the controller keeps a copy of, each with its 16-bit key: a table is
// sent only when the key computed from the installation model differs from the key the
// controller reports (answer 'W'; the emergency-router scenarios in answer 'j'). Also the
// requests at link-up and the scenario download, one half per acknowledgement.
#include <algorithm>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"

namespace {

const wchar_t* const kNetwork = L" Network : ";

// Words of the controller's key table ('W').
constexpr int kKeySysMap = 0, kKeyGroup = 1, kKeyFireSensor = 33, kKeyRmMacro = 43, kKeyTimer = 48, kKeyEpMic = 49,
              kKeyCivil = 50, kKeySysConfig = 52, kKeyPreset = 53, kKeyFireFunction = 65, kKeyNormalMacro = 66;

constexpr int kHalfSteps = 16;
constexpr std::size_t kStepRecord = 24;

void PutLe16(std::vector<BYTE>& b, WORD v) {
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>(v >> 8));
}

bool InRange(int v, int count) { return v >= 0 && v < count; }
int ZonesInUse() { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

// Adds zone z to the ten output masks: its Lumo unit's mask gains its output's bit.
void AddZone(WORD (&masks)[MAX_LUMO], int z) {
  const _zone_info& zone = g_SystemConfig.m_Zones[z];
  if (!InRange(zone.nLumo, MAX_LUMO) || !InRange(zone.nIndex, MAX_LUMO_OUTPUT)) return;
  masks[zone.nLumo] = static_cast<WORD>(masks[zone.nLumo] | (1u << zone.nIndex));
}

void PutMasks(std::vector<BYTE>& b, const WORD (&masks)[MAX_LUMO]) {
  for (WORD m : masks) PutLe16(b, m);
}

// The masks of 160 zone flags: every flagged zone record (presets, normal macros, scenario
// steps), or only the zones in use (fire inputs, EP MIC, TIMER, CIVIL).
enum class Zones { All, InUse };
void PutZoneMasks(std::vector<BYTE>& b, const BYTE* flags, Zones which) {
  WORD masks[MAX_LUMO] = {};
  const int limit = which == Zones::All ? MAX_ZONE : ZonesInUse();
  for (int z = 0; z < limit; ++z)
    if (flags[z]) AddZone(masks, z);
  PutMasks(b, masks);
}

// The key of the bytes from `from` on.
WORD KeyFrom(const std::vector<BYTE>& p, std::size_t from, WORD start = 0) {
  return klink::TableKey(p.data() + from, p.size() - from, start);
}

// The skip rule: the controller holds the table when its key is not 0 and equals ours. A key of
// 0 never counts as equal, so an empty table is sent at every synchronisation that checks it.
bool Held(WORD ctrl, WORD key) { return ctrl != 0 && ctrl == key; }

// One half of a scenario: 16 step records of 24 bytes. A step in use: its duration (LE16), its
// track, 0, the masks of its zones; a step at or past the count: FF FF FF FF and 20 zeros.
std::vector<BYTE> ScenarioHalf(int s, int h) {
  const _scenario_info& sc = g_SystemConfig.m_ScenarioTable[s];
  std::vector<BYTE> b;
  b.reserve(kHalfSteps * kStepRecord);
  for (int k = kHalfSteps * h; k < kHalfSteps * (h + 1); ++k) {
    if (k < sc.byStepCnt) {
      const _scenario_step& step = sc.Steps[k];
      PutLe16(b, step.wDuration);
      b.push_back(step.byTrack);
      b.push_back(0);
      PutZoneMasks(b, step.bZone, Zones::All);
    } else {
      b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF});
      b.insert(b.end(), 20, 0);
    }
  }
  return b;
}

// The key of a scenario half as the controller keeps it: 0xFFFF for a scenario without steps
// and for the second half of one with 16 steps or fewer.
WORD ScenarioHalfKey(int s, int h) {
  const int count = g_SystemConfig.m_ScenarioTable[s].byStepCnt;
  if (count == 0 || (h == 1 && count <= kHalfSteps)) return 0xFFFF;
  const std::vector<BYTE> b = ScenarioHalf(s, h);
  return klink::TableKey(b.data(), b.size(), 0xFFFF);
}

}  // namespace

// ---- link-up and the synchronisation ----------------------------------------------------------

void CNetwork_Wnd::RequestControllerState() {
  SendVolumeRequest();
  for (int entry : {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13}) g_GrolbalControl.m_bSendTable[entry] = 1;
  SendTableKeyRequest();
  for (int u = 0; u < kLumoUnits; ++u)
    if (g_SystemConfig.m_bLumoUsed[u]) SendLumoStatusRequest(u);
  SendStateRequest();
  SendScenarioKeyRequest();
}

// ---- the tables -------------------------------------------------------------------------------

int CNetwork_Wnd::SendSysMapTable() {
  // One byte per zone slot (unit x 16 + output): the output channel of the zone placed there.
  std::vector<BYTE> p(MAX_ZONE, 0xFF);
  for (int z = 0; z < ZonesInUse(); ++z) {
    const _zone_info& zone = g_SystemConfig.m_Zones[z];
    if (!InRange(zone.nLumo, MAX_LUMO) || !InRange(zone.nIndex, MAX_LUMO_OUTPUT)) continue;
    p[static_cast<std::size_t>(MAX_LUMO_OUTPUT * zone.nLumo + zone.nIndex)] = static_cast<BYTE>(zone.nOut & 0xFF);
  }
  const WORD key = KeyFrom(p, 0);
  if (Held(m_wCtrlTableKey[kKeySysMap], key)) {
    g_EventLog.LogDebug(kNetwork, L"SYSMap Table Key is same! %x", key);
    return 0;
  }
  PutLe16(p, key);
  if (!QueueCommand(0x34, p, LengthField::LowByteFirst)) return 0;
  g_EventLog.LogDebug(kNetwork, L"Table Key Send to Zorn !! %x", key);
  return 1;
}

int CNetwork_Wnd::SendGroupTable(int row) {
  if (!InRange(row, MAX_GROUP)) return 0;
  // The group's zones in list order, up to the first index that is no zone in use.
  const _group_info& group = g_SystemConfig.m_Groups[row];
  WORD masks[MAX_LUMO] = {};
  for (int i = 0; i < group.arZones.GetSize(); ++i) {
    const int z = group.arZones[i];
    if (!InRange(z, ZonesInUse())) break;
    AddZone(masks, z);
  }
  std::vector<BYTE> p{static_cast<BYTE>(row)};
  PutMasks(p, masks);
  const WORD key = KeyFrom(p, 1);
  if (Held(m_wCtrlTableKey[kKeyGroup + row], key)) {
    g_EventLog.LogDebug(kNetwork, L"Group %d Table Key is same! %x", row + 1, key);
    return 0;
  }
  PutLe16(p, key);
  return QueueCommand(0x03, p);
}

int CNetwork_Wnd::SendRmMacroTable(int rm) {
  if (!InRange(rm, MAX_RM)) return 0;
  // The output masks of the 48 macros as the routing block holds them, then the BGM byte.
  const BYTE* block = g_SystemConfig.m_RMRouting[rm];
  std::vector<BYTE> p{static_cast<BYTE>(rm)};
  for (int m = 0; m < MAX_RM_MACRO; ++m)
    for (int u = 0; u < MAX_LUMO; ++u) {
      const BYTE* entry = block + 2 + 3 * (MAX_LUMO * m + u);
      p.push_back(entry[1]);
      p.push_back(entry[2]);
    }
  p.push_back(block[1] != 0 ? 1 : 0);
  const WORD key = KeyFrom(p, 1);
  if (Held(m_wCtrlTableKey[kKeyRmMacro + rm], key)) {
    g_EventLog.LogDebug(kNetwork, L"RM Macro %d Table Key is same! %x", rm + 1, key);
    m_nRmMacroSeq[rm] = -1;
    if (rm == MAX_RM - 1) g_GrolbalControl.m_bRMTableDone = 1;
    return 0;
  }
  PutLe16(p, key);
  g_EventLog.LogDebug(kNetwork, L"RM Macro %d (Key : %x) Set Command send! ", rm + 1, key);
  if (!QueueCommand(0x14, p, LengthField::LowByteFirst, false, nullptr,
                    [&](BYTE seq) { m_nRmMacroSeq[rm] = seq; })) {
    m_nRmMacroSeq[rm] = -1;
    return 0;
  }
  return 1;
}

int CNetwork_Wnd::SendFireSensorMacroTable(int unit) {
  if (!InRange(unit, MAX_LUMO)) return 0;
  std::vector<BYTE> p{static_cast<BYTE>(unit)};
  for (int i = 0; i < MAX_LUMO_OUTPUT; ++i) PutZoneMasks(p, g_SystemConfig.m_FireInputs[unit][i].bZone, Zones::InUse);
  const WORD key = KeyFrom(p, 1);
  // A unit whose inputs reach no zone has the key 0. It is sent when the controller still holds
  // routing for the unit (a key other than 0), so that removing the last zone takes effect; a
  // controller key of 0 then counts as equal.
  const WORD ctrl = m_wCtrlTableKey[kKeyFireSensor + unit];
  if (ctrl == key) {
    if (key == 0)
      g_EventLog.LogDebug(kNetwork, L"Fire Sensor Macro  %d Table Key is Zero! %x", unit, key);
    else
      g_EventLog.LogDebug(kNetwork, L"Fire Sensor Macro  %d Table Key is same! %x", unit, key);
    return 0;
  }
  PutLe16(p, key);
  if (!QueueCommand(0x10, p, LengthField::LowByteFirst)) return 0;
  g_EventLog.LogDebug(kNetwork, L"Fire Sensor Macro  %d Table Key Send! %x", unit, key);
  return 1;
}

int CNetwork_Wnd::SendFireFunctionTable() {
  // One byte per fire input: 0xFF a fire sensor, 0x80 | number a normal-macro input, 0x40 an EP
  // MIC sensor, the number alone a further function.
  std::vector<BYTE> p;
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i) {
      const _fire_input& in = g_SystemConfig.m_FireInputs[u][i];
      const BYTE number = static_cast<BYTE>(in.nNum & 0xFF);
      switch (in.byType) {
        case 1: p.push_back(static_cast<BYTE>(0x80 | number)); break;
        case 2: p.push_back(0x40); break;
        case 3: p.push_back(number); break;
        default: p.push_back(0xFF); break;
      }
    }
  const WORD key = KeyFrom(p, 0);
  if (Held(m_wCtrlTableKey[kKeyFireFunction], key)) {
    g_EventLog.LogDebug(kNetwork, L"Fire Function Table Key is same! %x", key);
    return 0;
  }
  PutLe16(p, key);
  return QueueCommand(0x3E, p);
}

// EP MIC, TIMER and CIVIL: the masks of the zones in use that the selection holds.
int CNetwork_Wnd::SendSelectionTable(BYTE command, int word, const BYTE* zoneFlags, const wchar_t* same,
                                     const wchar_t* sent) {
  std::vector<BYTE> p;
  PutZoneMasks(p, zoneFlags, Zones::InUse);
  const WORD key = KeyFrom(p, 0);
  if (Held(m_wCtrlTableKey[word], key)) {
    g_EventLog.LogDebug(kNetwork, same, key);
    return 0;
  }
  PutLe16(p, key);
  if (!QueueCommand(command, p)) return 0;
  g_EventLog.LogDebug(kNetwork, sent, key);
  return 1;
}

int CNetwork_Wnd::SendEpMicTable() {
  return SendSelectionTable(0x30, kKeyEpMic, g_SystemConfig.m_EPMicGroup.bZone, L"EP Mic Table Key is same! %x",
                            L"EP Mic Table Key Send to Zorn !! %x");
}

int CNetwork_Wnd::SendPwTimerTable() {
  return SendSelectionTable(0x31, kKeyTimer, g_SystemConfig.m_TimerGroup.bZone, L"PWTIMER Table Key is same! %x",
                            L"PWTIMER Table Key Send to Zorn !! %x");
}

int CNetwork_Wnd::SendCivilTable() {
  return SendSelectionTable(0x37, kKeyCivil, g_SystemConfig.m_CivilGroup.bZone, L"CIVIL Table Key is same! %x",
                            L"CIVIL Table Key Send to Zorn !! %x");
}

int CNetwork_Wnd::SendSysConfigTable() {
  const CSystemConfig& sc = g_SystemConfig;
  std::vector<BYTE> p(16, 0);
  for (int k = 0; k < 8; ++k)
    if (sc.m_Sources[k].nType == 8) p[0] = static_cast<BYTE>(p[0] | (1u << k));
  p[1] = sc.m_bScenarioUse == 0 ? 1 : 0;
  p[2] = sc.m_bScheduleEnable ? 1 : 0;
  p[3] = 1;
  for (int k = 0; k < MAX_DEVICE_SOURCE; ++k)
    if (sc.m_Sources[k].nPort == 4) p[3] = 0;
  for (int r = 0; r < MAX_RM; ++r)
    if (sc.m_bRMUse[r]) p[4] = static_cast<BYTE>(p[4] | (1u << r));
  const WORD key = KeyFrom(p, 0);
  if (Held(m_wCtrlTableKey[kKeySysConfig], key)) {
    g_EventLog.LogDebug(kNetwork, L"SYSCONFIG Table Key is same! %x", key);
    return 0;
  }
  PutLe16(p, key);
  if (!QueueCommand(0x3B, p)) return 0;
  g_EventLog.LogDebug(kNetwork, L"SYSCONFIG send to %s!!", L"Zorn");
  return 1;
}

int CNetwork_Wnd::SendPresetTable(int preset, BOOL notInUse) {
  if (!InRange(preset, MAX_PRESET)) return 0;
  const _preset_info& pr = g_SystemConfig.m_Presets[preset];
  std::vector<BYTE> p{static_cast<BYTE>(preset)};
  for (int c = 0; c < MAX_INPUT_CH; ++c) p.push_back(notInUse ? 0xFF : pr.byInput[c]);
  for (int o = 0; o < MAX_OUTPUT; ++o) p.push_back(pr.byOutput[o]);
  for (int o = 0; o < MAX_OUTPUT; ++o)
    for (int c = 0; c < MAX_INPUT_CH; ++c) p.push_back(pr.byMixing[o][c]);
  for (int o = 0; o < MAX_OUTPUT; ++o)
    for (int b = 0; b < MAX_EQ_BAND; ++b) p.push_back(pr.byEq[o][b]);
  PutZoneMasks(p, pr.bZone, Zones::All);
  const WORD key = notInUse ? 0xFFFF : KeyFrom(p, 1);
  const WORD ctrl = m_wCtrlTableKey[kKeyPreset + preset];
  if (Held(ctrl, key)) {
    g_EventLog.LogDebug(kNetwork, L"Preset Table Key is same! %x", key);
    return 0;
  }
  PutLe16(p, key);
  // Like a preset run: the preset panel waits for the acknowledgement, which asks for the keys
  // again.
  if (!QueuePresetCommand(0x3C, p, LengthField::LowByteFirst)) return 0;
  g_EventLog.LogDebug(kNetwork, L"Preset Table Key Send to Zorn !! %x", ctrl);
  return 1;
}

int CNetwork_Wnd::SendNormalMacroTable() {
  std::vector<BYTE> p;
  for (const _normal_macro& macro : g_SystemConfig.m_NormalMacros) {
    PutLe16(p, static_cast<WORD>(macro.wSource << 6));
    PutZoneMasks(p, macro.bZone, Zones::All);
  }
  const WORD key = KeyFrom(p, 0);
  if (Held(m_wCtrlTableKey[kKeyNormalMacro], key)) {
    g_EventLog.LogDebug(kNetwork, L"Normal Macro Table Key is same! %x", key);
    return 0;
  }
  PutLe16(p, key);
  if (!QueueCommand(0x3F, p, LengthField::LowByteFirst)) return 0;
  g_EventLog.LogDebug(kNetwork, L"Normal Macro send to zorn!!");
  return 1;
}

// ---- emergency-router scenarios ---------------------------------------------------------------

int CNetwork_Wnd::SendEmRouterTable(int scenario, int half) {
  if (!InRange(scenario, kScenarios) || !InRange(half, 2)) return -1;
  const int word = 2 * scenario + half;
  const WORD key = ScenarioHalfKey(scenario, half);
  m_wScenarioKeyCalc[word] = key;
  // Scenario keys are compared as they stand: 0xFFFF is what a controller holds for a half
  // without steps.
  if (m_wScenarioKey[word] == key) {
    g_EventLog.LogDebug(kNetwork, L"EMRouterKey is same! %x", key);
    return -1;
  }
  std::vector<BYTE> p{static_cast<BYTE>(scenario), static_cast<BYTE>(half)};
  const std::vector<BYTE> steps = ScenarioHalf(scenario, half);
  p.insert(p.end(), steps.begin(), steps.end());
  PutLe16(p, key);
  // The download's handshake is armed before the frame can leave.
  int seq = 0;
  QueueCommand(0x24, p, LengthField::LowByteFirst, false, &seq,
               [](BYTE used) { g_GrolbalControl.m_nScenarioSeq = used; });
  return seq;
}

void CNetwork_Wnd::ComputeScenarioKeys() {
  for (int s = 0; s < kScenarios; ++s)
    for (int h = 0; h < 2; ++h) m_wScenarioKeyCalc[2 * s + h] = ScenarioHalfKey(s, h);
}

void CNetwork_Wnd::WalkScenarios() {
  auto& gc = g_GrolbalControl;
  // The second half of the scenario whose first half went last.
  // Its mark was taken with the first half: a save meanwhile marked it again, and it goes again.
  const int pending = gc.m_nScenarioSending;
  if (InRange(pending, kScenarios)) {
    gc.m_nScenarioSending = -1;
    const int sent = SendEmRouterTable(pending, 1);
    if (sent != -1) {
      gc.m_nScenarioSeq = sent;
      return;
    }
    gc.m_nScenarioSeq = -1;
  }
  for (int s = 0; s < kScenarios; ++s) {
    if (!m_bScenarioChanged[s] || g_SystemConfig.m_ScenarioTable[s].byStepCnt > MAX_SCENARIO_STEP) continue;
    // Noted before the frame can leave: its acknowledgement sends the second half.
    gc.m_nScenarioSending = s;
    m_bScenarioChanged[s] = 0;
    int sent = SendEmRouterTable(s, 0);
    if (sent != -1) {
      gc.m_nScenarioSeq = sent;
      return;
    }
    gc.m_nScenarioSending = -1;
    gc.m_nScenarioSeq = -1;
    sent = SendEmRouterTable(s, 1);
    if (sent != -1) {
      gc.m_nScenarioSeq = sent;
      return;
    }
  }
  // Nothing left to send.
  gc.m_bSendTable[11] = 0;
  gc.m_bScenarioSendDone = 1;
  gc.m_nScenarioSeq = -1;
  gc.m_nScenarioSending = -1;
}
