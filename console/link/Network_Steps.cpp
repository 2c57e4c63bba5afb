// Steps the dispatcher and the link threads call into, whose work belongs to the remote-client
// messages, the controller commands and the configuration tables.
#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/KeptLevels.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/link/Network_Wnd.h"
#include "platform/sys/thread.h"
#include "platform/ui/winuser.h"

// The levels answer asks whether every device input is muted (no preset running), in which
// case the stored levels replace the controller's.
bool CNetwork_Wnd::IsPresetOff() {
  for (int c = 6; c < kInputChannels; ++c)
    if (m_nInputLevel[c] != LEVEL_CODE_OFF) {
      g_EventLog.LogEvent(L" System : ", L"m_nInputVol %d", c);
      return false;
    }
  return true;
}

// The levels kept in Device_Cfg: inputs 1..16 (each on its channel), outputs, and the EQ
// positions (the EQ value is 24 minus the position).
void CNetwork_Wnd::LoadLevelsFromIni() {
  for (int input = 0; input < kInputChannels; ++input)
    m_nInputLevel[InputToChannel(input)] = IndexToLevelCode(ReadKeptInputLevel(input));
  for (int o = 0; o < kOutputs; ++o) m_nOutputLevel[o] = IndexToLevelCode(ReadKeptOutputLevel(o));
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kEqBands; ++b) m_nEqLevel[o][b] = kKeptMaxEqPosition - ReadKeptEqPosition(o, b);
}

void CNetwork_Wnd::HandToView(UINT msg, WPARAM wParam, const std::function<void()>& work, const wchar_t* what) {
  if (m_hWndView && ::GetWindowThreadProcessId(m_hWndView) == ::GetCurrentThreadId()) {
    work();
    return;
  }
  if (m_hWndView && ::PostMessage(m_hWndView, msg, wParam, 0)) return;
  g_EventLog.LogDebug(L" Network : ", L"%s: no view to take it, dropped", what);
}

// The table keys answered: the tables are built from the configuration, which the
// user-interface thread owns and changes when a page is saved, so the work is the view's. Without
// a view it waits: the flags stay set for the next key answer.
void CNetwork_Wnd::TableKeysAnswered() {
  HandToView(WM_NET_TABLE_KEYS, 0, [this] { SynchroniseTables(); }, L"Table keys");
}

// On the table keys: each flagged table, in this order, is sent when its key differs from the
// controller's. A flag is taken before its tables go, so that one set meanwhile waits for the
// next key answer.
void CNetwork_Wnd::SynchroniseTables() {
  auto take = [](int entry) { return g_GrolbalControl.m_bSendTable[entry].exchange(0) != 0; };
  if (take(0)) SendSysMapTable();
  if (take(1))
    for (int row = 0; row < MAX_GROUP; ++row) SendGroupTable(row);
  if (take(3)) {
    for (auto& seq : m_nRmMacroSeq) seq = -1;
    for (int rm = 0; rm < MAX_RM; ++rm)
      if (g_SystemConfig.m_RMRouting[rm][0] == 6) SendRmMacroTable(rm);  // the microphone is present
    // Nothing to wait for (no microphone present, or the controller holds every table): the
    // remote-microphone macros are confirmed at once.
    if (std::all_of(std::begin(m_nRmMacroSeq), std::end(m_nRmMacroSeq), [](const auto& seq) { return seq == -1; }))
      g_GrolbalControl.m_bRMTableDone = 1;
  }
  if (take(6)) SendEpMicTable();
  if (take(5)) SendPwTimerTable();
  if (take(2)) {
    bool named[MAX_LUMO] = {};
    for (const _zone_info& zone : g_SystemConfig.m_Zones)
      if (zone.nLumo >= 0 && zone.nLumo < MAX_LUMO) named[zone.nLumo] = true;
    for (int u = 0; u < MAX_LUMO; ++u)
      if (named[u]) SendFireSensorMacroTable(u);
  }
  if (take(13)) SendFireFunctionTable();
  if (take(7)) SendCivilTable();
  if (take(9)) SendSysConfigTable();
  if (take(10))
    for (int p = 0; p < MAX_PRESET; ++p) SendPresetTable(p, g_SystemConfig.m_bPresetUsed[p] ? FALSE : TRUE);
  if (take(12)) SendNormalMacroTable();
}

void CNetwork_Wnd::ScenarioKeysAnswered(const BYTE* keys) {
  auto taken = std::make_unique<std::array<WORD, kScenarioKeys>>();
  for (int i = 0; i < kScenarioKeys; ++i) (*taken)[i] = static_cast<WORD>(keys[2 * i] | (keys[2 * i + 1] << 8));
  {
    std::lock_guard lk(m_csScenarioKeys);
    m_pPendingScenarioKeys = std::move(taken);
  }
  HandToView(WM_NET_SCENARIO_ANSWER, 0, [this] { OnScenarioKeys(); }, L"Scenario keys");
}

// On the scenario keys: the scenario download starts over from scenario 0, or the main view
// hears of the keys.
void CNetwork_Wnd::OnScenarioKeys() {
  std::unique_ptr<std::array<WORD, kScenarioKeys>> keys;
  {
    std::lock_guard lk(m_csScenarioKeys);
    keys = std::move(m_pPendingScenarioKeys);
  }
  if (!keys) return;  // an earlier message took these keys with its own
  for (int i = 0; i < kScenarioKeys; ++i) m_wScenarioKey[i] = (*keys)[i];
  auto& gc = g_GrolbalControl;
  gc.m_nScenarioSeq = -1;
  if (gc.m_bScenarioKeysDiffer == 1) {
    for (auto& changed : m_bScenarioChanged) changed = 1;
    gc.m_bScenarioKeysDiffer = 0;
  }
  if (!gc.m_bSendTable[11]) {
    ::PostMessage(m_hWndView, WM_NET_SCENARIO_KEYS, 0, 0);
    return;
  }
  // A scenario whose second half was still awaited goes again, whole.
  const int pending = gc.m_nScenarioSending;
  if (pending >= 0 && pending < kScenarios) m_bScenarioChanged[pending] = 1;
  gc.m_nScenarioSending = -1;
  WalkScenarios();
}

// The acknowledgement of a frame: the preset-run check (before the zone broadcast's check), then
// the remote-microphone macro and scenario download checks (after it).
void CNetwork_Wnd::OnAcknowledgePreset(BYTE seq) {
  auto& gc = g_GrolbalControl;
  // The sequence first, and only while it is still this one; then ready (the preset panel may
  // arm the next command at once, and that arming must stay).
  int armed = seq;
  if (!gc.m_nPresetSeq.compare_exchange_strong(armed, -1)) return;
  gc.m_bPresetReady = 1;
  SendTableKeyRequest();  // the tables a preset changed are checked again
}

void CNetwork_Wnd::OnAcknowledgeTables(BYTE seq) {
  auto& gc = g_GrolbalControl;
  // The acknowledgement of the last remote-microphone table sent (the highest microphone present,
  // not only RM 4) confirms them all: the controller takes frames in order.
  int last = -1;
  for (int rm = 0; rm < MAX_RM; ++rm)
    if (m_nRmMacroSeq[rm] != -1) last = rm;
  if (last >= 0 && seq == m_nRmMacroSeq[last]) {
    gc.m_bRMTableDone = 1;
    for (auto& pending : m_nRmMacroSeq) pending = -1;
  }
  // The download's next step reads the scenarios: the view's thread takes it.
  if (gc.m_bSendTable[11] && seq == gc.m_nScenarioSeq)
    HandToView(WM_NET_SCENARIO_ACK, seq, [this, seq] { OnScenarioAcknowledged(seq); }, L"Scenario acknowledgement");
}

void CNetwork_Wnd::OnScenarioAcknowledged(BYTE seq) {
  auto& gc = g_GrolbalControl;
  if (gc.m_bSendTable[11] && seq == gc.m_nScenarioSeq) WalkScenarios();
}
