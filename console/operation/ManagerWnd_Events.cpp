// The output event state of the operation screen: the controller's events (EP MIC, fire, CIVIL,
// TIMER, remote microphones, normal macros, presets, fire scenarios, the full state table) turned
// into the output and zone records, the event lamps and the remote clients' pushes, and the
// system power switched on while events run and back to its saved state after the last one.
//
// Every value of the controller that selects a table entry (unit, input, scenario, step, preset,
// zone position) is checked before it is used.
#include <algorithm>
#include <iterator>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/ui/paintdc.h"

namespace {

// Bit 10 of the source words is shared by PCEM, EP MIC and fire (kinds 0 to 2), so clearing it for
// one of them is right only when the other two are off as well.
constexpr WORD kEventBit = 0x400;
// Covers bits 10 to 15: 0x400 for kinds 0 to 2, 0x800 for TIMER and 0x1000 to 0x8000 for the four
// remote microphones. The lower bits carry background sources, which alone do not count as an
// event for the power.
constexpr WORD kAnyEventBits = 0xFC00;
constexpr int kMuted = LEVEL_CODE_OFF;
// Offset of the first device source in a row of the link's mix levels: source 0 is read at index
// 6, source 3 at index 9.
constexpr int kSourceChannel = 6;
constexpr int kLampOnAir = 10;
constexpr int kKindBgm = 9;
constexpr int kPresetOff = 12;  // above this: the controller's "no preset" (255)
const wchar_t* const kSYSTEM = L" SYSTEM : ";
const wchar_t* const kSystem = L" System : ";

bool ValidOutput(int o) { return o >= 0 && o < MAX_OUTPUT; }
// The configured count is clamped, so loops bounded by it stay inside the zone array even when the
// configuration holds a negative or oversized number.
int ZoneCount() { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }
// Returns null for a zone with no valid output, so callers have to test the pointer before they
// touch the output record.
_output_channel* OutputOf(const _zone_info& z) {
  return ValidOutput(z.nOut) ? &g_SystemConfig.m_OutputChannels[z.nOut] : nullptr;
}
// A zone of output o (other than `except`) still shows event kind k.
bool OutputZonesHold(int o, int k, int except = -1) {
  const _output_channel& out = g_SystemConfig.m_OutputChannels[o];
  for (int i = 0; i < out.arZones.GetSize(); ++i) {
    const int z = out.arZones[i];
    if (z >= 0 && z < MAX_ZONE && z != except && g_SystemConfig.m_Zones[z].bEventOn[k]) return true;
  }
  return false;
}
// Looks at the output words, not at bKind. A handler must bring wState up to date before it asks
// whether the power can be restored.
bool AnyOutputEvent() {
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels)
    if (out.wState & kAnyEventBits) return true;
  return false;
}
// Keeps the two flag arrays in step. OutputZonesHold and the busy test in OnKTable read bEventOn,
// while SetPcemState decides from bEventShown whether an output stays marked.
void SetFlags(_zone_info& z, int k, bool on) {
  z.bEventShown[k] = on ? 1 : 0;
  z.bEventOn[k] = on ? 1 : 0;
}

}  // namespace

// ---- shared steps -----------------------------------------------------------------------------

bool CManagerWnd::IsAllOutputsIdle() const {
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels)
    for (int k = 0; k <= 7; ++k)
      if (out.bKind[k]) return false;
  return true;
}

// The lowest active kind wins the lamp: with kinds 2 and 5 both set, kind 2 is chosen and lamp
// code 3 is shown. Kind 9 gives code 10 while the output word is non-zero, otherwise 0. Returns
// the chosen kind, or -1 for a Brak-served output or one with no kind set; in both of those cases
// lamp and word are left as they are.
int CManagerWnd::ApplyLampRule(int o, LampForm form) {
  _output_channel& out = g_SystemConfig.m_OutputChannels[o];
  if (out.bBrakServed) return -1;
  int kind = -1;
  for (int k = 0; k < MAX_EVENT_KIND && kind < 0; ++k)
    if (out.bKind[k]) kind = k;
  if (kind < 0) return -1;
  // Forms A and B set the shared event bit for kinds 0 to 2, and B also clears it when the winning
  // kind is 3 or higher. Form C leaves the word alone, for callers that have already worked the
  // bit out themselves.
  if (form != LampForm::C) {
    if (kind < 3)
      out.wState = static_cast<WORD>(out.wState | kEventBit);
    else if (form == LampForm::B)
      out.wState = static_cast<WORD>(out.wState & ~kEventBit);
  }
  // This has to follow the change to wState above, because for kind 9 the lamp depends on what is
  // left in the word.
  SetEventLamp(o, kind < kKindBgm ? kind + 1 : (out.wState ? kLampOnAir : 0));
  return kind;
}

void CManagerWnd::ZonePush() {
  if (m_pNetwork) m_pNetwork->SendZoneStateToClients();
}

void CManagerWnd::OutputPush() {
  if (m_pNetwork) m_pNetwork->SendOutputStateToClients();
}

void CManagerWnd::PowerOn() { m_wndEtc.SetPower(true, true); }

// Does nothing without a link. The table index is zero-based but the unit address on the wire
// starts at 1, so entry 0 is written to unit 1.
void CManagerWnd::RestorePdUnits() {
  if (!m_pNetwork) return;
  // Each monitored PD unit that is off gets its power register written (one byte 0).
  const int units = CNetwork_Wnd::UnitsInUse(0);
  for (int j = 0; j < units; ++j) {
    if (g_GrolbalControl.m_nPDPower[j] != 0) continue;
    const BYTE off = 0;
    m_pNetwork->SendDeviceRequest(CNetwork_Wnd::kPdPowerRegister, &off, DEVICE_ADDRESS_PD, static_cast<WORD>(j + 1),
                                  CNetwork_Wnd::kDeviceWrite, DEVICE_ADDRESS_PD, 1);
  }
}

// Callers update the output words first, since the early return rests on them. The main power then
// goes back to the state held in m_nLastPD, which may be on or off.
void CManagerWnd::PowerRestore() {
  // Overlapping events keep the power on until the last one has ended.
  if (AnyOutputEvent()) return;
  if (g_SystemConfig.m_Monitoring.bUse[0]) RestorePdUnits();
  m_wndEtc.SetPower(g_GrolbalControl.m_nLastPD != 0, true);
}

// ---- the full lamp refresh --------------------------------------------------------------------

LRESULT CManagerWnd::OnEventLampsRefresh(WPARAM, LPARAM) {
  CSystemConfig& sc = g_SystemConfig;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    // Brak-served outputs are handled here because ApplyLampRule refuses them. Their lamp only
    // tells whether the word is non-zero, and every Brak record that names the output as first or
    // second is marked active and collects its sources.
    if (out.bBrakServed) {
      SetEventLamp(o, out.wState ? kLampOnAir : 0);
      if (!out.wState) continue;
      for (_brak_info& brak : sc.m_BrakInfo) {
        if (brak.nFirstOut != o && brak.nSecondOut != o) continue;
        brak.bActive = 1;
        brak.nBrakSel = 2;
        // The sources are OR-ed in because one record can serve two outputs; a plain assignment
        // would lose the bits added for the other one.
        brak.wBrakSources = static_cast<WORD>(brak.wBrakSources | out.wState);
      }
      continue;
    }
    // Only outputs whose winning kind is background music go on to the order search; a
    // higher-ranking event leaves m_nOutputOrder unchanged.
    if (ApplyLampRule(o, LampForm::B) != kKindBgm) continue;
    int order = -1;
    for (int j = 0; j < MAX_DEVICE_SOURCE; ++j) {
      if (!(out.wState & (1u << j))) continue;
      // Takes the smallest order among the sources in the word and ignores values of 10 and above.
      // Sources with orders 3, 12 and 1 give 1; if none is below 10, the previous order is kept.
      const int value = sc.m_Sources[j].byOrder[o];
      if (value < 10 && (order < 0 || value < order)) order = value;
    }
    if (order >= 0) m_nOutputOrder[o] = order;
  }
  return 0;
}

// ---- TIMER and CIVIL --------------------------------------------------------------------------

LRESULT CManagerWnd::OnPwTimerEvent(WPARAM wParam, LPARAM) {
  const bool on = wParam != 0;
  CSystemConfig& sc = g_SystemConfig;
  m_wndGroup.ApplyTimerEvent(on);
  ZonePush();
  // Collects each output once, however many of the group's zones it feeds, so the lamp rule runs a
  // single time per output.
  BYTE affected[MAX_OUTPUT] = {};
  for (int z = 0; z < MAX_ZONE; ++z)
    if (sc.m_TimerGroup.bZone[z] && ValidOutput(sc.m_Zones[z].nOut)) affected[sc.m_Zones[z].nOut] = 1;
  // Kind 4 is written for all outputs, so one that no zone of the timer group uses gets 0 even
  // when the event goes on.
  for (int o = 0; o < MAX_OUTPUT; ++o) sc.m_OutputChannels[o].bKind[4] = affected[o] && on ? 1 : 0;
  for (int o = 0; o < MAX_OUTPUT; ++o)
    if (affected[o]) ApplyLampRule(o, LampForm::A);
  OutputPush();
  if (on) {
    PowerOn();
    g_EventLog.LogEvent(kSYSTEM, L"PW Timer event on ");
  } else {
    PowerRestore();
    g_EventLog.LogEvent(kSYSTEM, L"PW Timer event off ");
  }
  return 0;
}

LRESULT CManagerWnd::OnExtEventOn(WPARAM, LPARAM) { return CivilEvent(true); }

LRESULT CManagerWnd::OnExtEventOff(WPARAM, LPARAM) { return CivilEvent(false); }

// The civil (external) event: its group's zones switched, their outputs' lamps, the power.
LRESULT CManagerWnd::CivilEvent(bool on) {
  CSystemConfig& sc = g_SystemConfig;
  m_wndGroup.ApplyCivilEvent(on);
  ZonePush();
  BYTE affected[MAX_OUTPUT] = {};
  for (int z = 0; z < MAX_ZONE; ++z)
    if (sc.m_CivilGroup.bZone[z] && ValidOutput(sc.m_Zones[z].nOut)) affected[sc.m_Zones[z].nOut] = 1;
  for (int o = 0; o < MAX_OUTPUT; ++o)
    if (affected[o]) ApplyLampRule(o, LampForm::A);
  OutputPush();
  if (on) {
    PowerOn();
    g_EventLog.LogEvent(kSYSTEM, L"Extar event On ");
  } else {
    PowerRestore();
    g_EventLog.LogEvent(kSYSTEM, L"Extar event Off ");
  }
  return 0;
}

// ---- normal macros ----------------------------------------------------------------------------

LRESULT CManagerWnd::OnNormalMacroOn(WPARAM wParam, LPARAM lParam) { return NormalMacro(true, wParam, lParam); }

LRESULT CManagerWnd::OnNormalMacroOff(WPARAM wParam, LPARAM lParam) { return NormalMacro(false, wParam, lParam); }

// A normal macro's fire input (unit wParam, input lParam) going on or off.
LRESULT CManagerWnd::NormalMacro(bool on, WPARAM wParam, LPARAM lParam) {
  const int u = static_cast<int>(wParam), i = static_cast<int>(lParam);
  // The message parameters index the fire-input table directly, so both are checked before the
  // reference below is formed.
  if (u < 0 || u >= MAX_LUMO || i < 0 || i >= MAX_LUMO_OUTPUT) return 0;
  const _fire_input& input = g_SystemConfig.m_FireInputs[u][i];
  if (input.byType == 1) m_wndGroup.ApplyNormalMacro(input.nNum, on);
  ZonePush();
  {
    // The inner block limits the lifetime of the device context, which its destructor releases as
    // soon as the label is drawn.
    CClientDC dc(this);
    m_wndGroup.DrawNormalMacroLabel(&dc, on);
  }
  g_GrolbalControl.m_bNormalMacroOn = on ? 1 : 0;
  // The lamp rule runs over all outputs, as nothing here records which ones the macro touched.
  for (int o = 0; o < MAX_OUTPUT; ++o) ApplyLampRule(o, LampForm::A);
  OutputPush();
  if (on) {
    PowerOn();
  } else {
    PowerRestore();
  }
  g_EventLog.LogEvent(kSYSTEM, on ? L"Normal Macro on %s:%d Zone:%d!! " : L"Normal Macro off %s:%d Zone:%d!! ", L"Lumo",
                      u + 1, i + 1);
  return 0;
}

// ---- fire and EP MIC sensors ------------------------------------------------------------------

// A Lumo unit's inputs changed: the link sorts them by the fire-input table on this thread, which
// owns that table (the record lives on the link's stack during this call only).
LRESULT CManagerWnd::OnLumoInputs(WPARAM, LPARAM lParam) {
  const auto* change = reinterpret_cast<const _lumo_inputs_change*>(lParam);
  if (change && m_pNetwork) m_pNetwork->SortLumoInputs(*change);
  return 0;
}

// Fire is passed on as kind 2, which OnSensor matches to inputs of type 0.
LRESULT CManagerWnd::OnFireSensor(WPARAM wParam, LPARAM lParam) {
  OnSensor(wParam != 0, reinterpret_cast<const void*>(lParam), 2);
  return 0;
}

// EP MIC is passed on as kind 1, which OnSensor matches to inputs of type 2.
LRESULT CManagerWnd::OnEpMicSensor(WPARAM wParam, LPARAM lParam) {
  OnSensor(wParam != 0, reinterpret_cast<const void*>(lParam), 1);
  return 0;
}

// Turns one unit's input bits into zone flags, then output state, then lamps, pushes and power.
// The zone flags must be written before the output loop, because OutputZonesHold reads them to
// decide whether an output may drop the event.
void CManagerWnd::OnSensor(bool on, const void* record, int kind) {
  // The record lives on the link's stack during this call only.
  if (!record) return;
  // Works on a copy, so nothing later in the method depends on the sender's memory.
  const _lumo_input rec = *static_cast<const _lumo_input*>(record);
  const int u = rec.byUnit;
  if (u >= MAX_LUMO) return;
  CSystemConfig& sc = g_SystemConfig;
  const BYTE type = kind == 2 ? 0 : 2;
  CString list;
  BYTE affected[MAX_OUTPUT] = {};
  for (int i = 0; i < MAX_LUMO_OUTPUT; ++i) {
    const _fire_input& input = sc.m_FireInputs[u][i];
    // Bit i of wInput stands for input i. With wInput 0x0005, inputs 0 and 2 are taken if their
    // type matches, and the log lists them as "1 3 ".
    if (!(rec.wInput & (1u << i)) || input.byType != type) continue;
    CString number;
    number.Format(L"%d ", i + 1);
    list += number;
    for (int z = 0; z < ZoneCount(); ++z) {
      if (!input.bZone[z]) continue;
      _zone_info& zone = sc.m_Zones[z];
      // A zone without a valid output still gets its flags; it just marks no output.
      if (ValidOutput(zone.nOut)) affected[zone.nOut] = 1;
      zone.bSelected = 0;
      SetFlags(zone, kind, on);
    }
  }
  if (kind == 2)
    g_EventLog.LogEvent(kSYSTEM, on ? L"Fire Sensor on %s%d zone:%s!! " : L"Fire Sensor off %s:%d zone:%s!! ",
                        L"Lumo", u + 1, list);
  else if (on)
    g_EventLog.LogEvent(kSystem, L"EP Mic by Sensor on %s:%d zone:%s!! ", L"Lumo", u + 1, list);
  else
    g_EventLog.LogEvent(kSYSTEM, L"EP Mic by Sensor off %s%d zone:%s!! ", L"Lumo", u + 1, list);
  ZonePush();
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!affected[o] || out.bBrakServed) continue;
    if (on) {
      out.wState = static_cast<WORD>(out.wState | kEventBit);
      // On the way off, the kind is dropped only when no zone of the output holds it. If zones 4
      // and 7 share an output and only zone 4 was released, zone 7 keeps both the kind and the
      // event bit.
      out.bKind[kind] = 1;
    } else if (!OutputZonesHold(o, kind)) {
      // Another sensor's zones on this output still hold the event: it stays.
      out.bKind[kind] = 0;
      // Tests the two other kinds that share the event bit: PCEM and fire when EP MIC ends, PCEM
      // and EP MIC when fire ends. The bit is cleared only if both are off.
      const bool other = kind == 1 ? (out.bKind[0] || out.bKind[2]) : (out.bKind[0] || out.bKind[1]);
      if (!other) out.wState = static_cast<WORD>(out.wState & ~kEventBit);
    }
    // Form C, because the event bit has just been settled above and must not be changed again.
    ApplyLampRule(o, LampForm::C);
  }
  m_wndGroup.Redraw();
  OutputPush();
  if (on)
    PowerOn();
  else
    PowerRestore();
}

// ---- zone priority (fire inputs while scenarios are bypassed) ---------------------------------

LRESULT CManagerWnd::OnZonePriority(WPARAM wParam, LPARAM lParam) {
  OnZonePriorityChange(static_cast<int>(wParam), static_cast<int>(lParam), true);
  return 0;
}

LRESULT CManagerWnd::OnZonePriorityOff(WPARAM wParam, LPARAM lParam) {
  OnZonePriorityChange(static_cast<int>(wParam), static_cast<int>(lParam), false);
  return 0;
}

void CManagerWnd::OnZonePriorityChange(int unit, int index, bool on) {
  CSystemConfig& sc = g_SystemConfig;
  int zone = -1;
  // The first zone with this unit and index is taken; when there is none, the call changes
  // nothing.
  for (int z = 0; z < ZoneCount() && zone < 0; ++z)
    if (sc.m_Zones[z].nLumo == unit && sc.m_Zones[z].nIndex == index) zone = z;
  if (zone < 0) return;
  _zone_info& z = sc.m_Zones[zone];
  if (_output_channel* out = OutputOf(z); out && !out->bBrakServed) {
    if (on) {
      out->wState = static_cast<WORD>(out->wState | kEventBit);
      out->bKind[2] = 1;
    } else if (!OutputZonesHold(z.nOut, 2, zone)) {
      // Another zone of the output still held by fire keeps the output's fire state.
      out->wState = static_cast<WORD>(out->wState & ~kEventBit);
      out->bKind[2] = 0;
      // The bit was cleared for fire, but PCEM or EP MIC on the same output needs it too, so it is
      // put back while either is active.
      if (out->bKind[0] || out->bKind[1]) out->wState = static_cast<WORD>(out->wState | kEventBit);
    }
    ApplyLampRule(z.nOut, LampForm::C);
  }
  SetFlags(z, 2, on);
  z.bSelected = on ? 1 : 0;
  m_wndGroup.Redraw();
}

// ---- EP MIC -----------------------------------------------------------------------------------

LRESULT CManagerWnd::OnEpMicState(WPARAM wParam, LPARAM) {
  const bool on = wParam != 0;
  CSystemConfig& sc = g_SystemConfig;
  BYTE affected[MAX_OUTPUT] = {};
  ::EnterCriticalSection(&g_GrolbalControl.m_csLock);
  for (int z = 0; z < ZoneCount(); ++z) {
    if (!sc.m_EPMicGroup.bZone[z]) continue;
    _zone_info& zone = sc.m_Zones[z];
    if (ValidOutput(zone.nOut)) affected[zone.nOut] = 1;
    zone.bSelected = 0;
    // Only the event bit changes, so the zone's background sources survive the announcement:
    // 0x0403 becomes 0x0003 when it ends.
    zone.wSources = static_cast<WORD>(on ? (zone.wSources | kEventBit) : (zone.wSources & ~kEventBit));
    SetFlags(zone, 1, on);
  }
  ::LeaveCriticalSection(&g_GrolbalControl.m_csLock);
  ZonePush();
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!affected[o] || out.bBrakServed) continue;
    out.bKind[1] = on ? 1 : 0;
    // Form B settles the shared bit from the kinds that remain. After EP MIC ends, an output still
    // in PCEM (kind 0) keeps 0x400, while one left with only background music (kind 9) loses it
    // and shows lamp 10 if sources remain.
    ApplyLampRule(o, LampForm::B);
  }
  m_wndGroup.Redraw();
  OutputPush();
  if (on) {
    PowerOn();
    g_EventLog.LogEvent(kSystem, L"EP Mic on ");
  } else {
    PowerRestore();
    g_EventLog.LogEvent(kSystem, L"EP Mic off ");
  }
  return 0;
}

// ---- presets ----------------------------------------------------------------------------------

LRESULT CManagerWnd::OnPresetState(WPARAM wParam, LPARAM lParam) {
  // Going through the signed pointer-sized type keeps a negative number negative, so the next test
  // can reject it.
  const int p = static_cast<int>(static_cast<INT_PTR>(wParam));
  if (p < 0) return 0;
  // A remote client's preset request goes to the controller from this thread, which owns the
  // preset panel's handshake.
  if (lParam == CNetwork_Wnd::kPresetRunRequest && m_pNetwork) m_pNetwork->SendPresetRun(p);
  CSystemConfig& sc = g_SystemConfig;
  if (p < MAX_PRESET) {
    const _preset_info& preset = sc.m_Presets[p];
    // The whole word is replaced, event bits included. The lamp pass below uses form A, which sets
    // the shared bit again on outputs where PCEM, EP MIC or fire is still the winning kind.
    for (int o = 0; o < MAX_OUTPUT; ++o) sc.m_OutputChannels[o].wState = preset.wOutputSource[o];
    m_wndPreset.m_nSelPreset = p;
    m_wndPreset.DrawPanel(nullptr, 0, 0);
    m_wndSource.SetSelection(preset.wSource);
    m_wndGroup.ApplyPresetState(p);
    m_wndControl.LoadPresetVolumes(p);
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      // Outputs that are not in use or are served by a Brak get their lamp switched off directly;
      // for the latter the lamp rule would return without touching it.
      const _output_channel& out = sc.m_OutputChannels[o];
      if (!out.bInUse || out.bBrakServed)
        SetEventLamp(o, 0);
      else
        ApplyLampRule(o, LampForm::A);
    }
    OutputPush();
    PowerOn();
    g_EventLog.LogEvent(kSYSTEM, L"Preset on %d ", p);
    return 0;
  }
  if (p <= kPresetOff) {
    // 12 names no preset of the table (0..11), and is not the controller's "none" either.
    g_EventLog.LogDebug(kSystem, L"Preset state %d ignored", p);
    return 0;
  }
  // Both the selected and the running preset are reset to -1 before the panel is drawn, so that it
  // is redrawn with no preset chosen.
  m_wndPreset.m_nSelPreset = -1;
  m_wndPreset.m_nRunPreset = -1;
  m_wndPreset.DrawPanel(nullptr, 0, 0);
  m_wndControl.RestoreIniVolumes();
  m_wndGroup.ResetZoneStates();
  m_wndSource.SetSelection(0);
  m_wSourceMask = 0;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    if (sc.m_OutputChannels[o].bBrakServed)
      SetEventLamp(o, 0);
    else
      ApplyLampRule(o, LampForm::A);
  }
  OutputPush();
  // Comes after the lamp pass, and takes effect only if no output word still carries an event bit.
  PowerRestore();
  g_EventLog.LogEvent(kSYSTEM, L"Preset off %d ", p);
  return 0;
}

// ---- fire scenarios ---------------------------------------------------------------------------

LRESULT CManagerWnd::OnFireScenario(WPARAM wParam, LPARAM lParam) {
  const int n = static_cast<int>(wParam), s = static_cast<int>(lParam);
  constexpr int kOff = 255;
  CSystemConfig& sc = g_SystemConfig;
  if (sc.m_bScenarioBypass) return 0;  // the emergency router bypasses the scenarios
  const bool off = s == kOff;
  // The scenario and step select the scenario table; a step the scenario does not hold is not read.
  if (!off && (n < 0 || n >= MAX_SCENARIO || s < 0 || s >= MAX_SCENARIO_STEP || s >= sc.m_ScenarioTable[n].byStepCnt)) {
    g_EventLog.LogDebug(kSystem, L"Fire scenario %d step %d ignored", n, s);
    return 0;
  }
  // Sets or clears fire for the zones of one step and for their outputs.
  auto step = [&](int k, bool set) {
    const _scenario_step& st = sc.m_ScenarioTable[n].Steps[k];
    for (int z = 0; z < ZoneCount(); ++z) {
      if (!st.bZone[z]) continue;
      SetFlags(sc.m_Zones[z], 2, set);
      if (_output_channel* out = OutputOf(sc.m_Zones[z])) out->bKind[2] = set ? 1 : 0;
    }
  };
  if (off) {
    // Ending the scenario clears fire on all zones, not only those of the last step, so it does
    // not depend on which steps were run.
    for (_zone_info& z : sc.m_Zones) SetFlags(z, 2, false);
    for (int z = 0; z < ZoneCount(); ++z)
      if (_output_channel* out = OutputOf(sc.m_Zones[z])) out->bKind[2] = 0;
  } else {
    // The previous step is cleared before the new one is set. With zones 2 and 3 in step 0 and
    // zones 3 and 4 in step 1, moving to step 1 leaves 3 and 4 on; in the reverse order, zone 3
    // would end up off. The first step has no predecessor to clear.
    if (s > 0) step(s - 1, false);
    step(s, true);
  }
  ZonePush();
  for (int o = 0; o < MAX_OUTPUT; ++o) ApplyLampRule(o, LampForm::B);
  m_wndGroup.Redraw();
  // The power is decided only after the lamp pass, because AnyOutputEvent reads the words which
  // that pass may change.
  if (!off) {
    PowerOn();
  } else if (!AnyOutputEvent()) {
    if (sc.m_Monitoring.bUse[0]) RestorePdUnits();
    m_wndEtc.SetPower(g_GrolbalControl.m_nLastPD != 0, true);
  }
  OutputPush();
  return 0;
}

// ---- remote microphones -----------------------------------------------------------------------

LRESULT CManagerWnd::OnEventState(WPARAM wParam, LPARAM lParam) {
  const int r = static_cast<int>(wParam);
  const bool on = lParam != 0;
  if (r < 0 || r >= MAX_RM) return 0;
  BYTE affected[MAX_OUTPUT] = {};
  if (m_pNetwork)
    for (int m = 0; m < MAX_RM_MACRO; ++m)
      if (m_pNetwork->m_bEventLamp[r][m]) m_wndGroup.ApplyRmEvent(m, on, r, affected);
  for (int o = 0; o < MAX_OUTPUT; ++o)
    if (affected[o]) ApplyLampRule(o, LampForm::A);
  OutputPush();
  g_EventLog.LogEvent(kSystem, on ? L"%s %d Event : On " : L"%s %d Event : off ", L"RM", r + 1);
  m_wndGroup.Redraw();
  ZonePush();
  // A microphone that is not configured for use still updates zones, lamps and clients, but has no
  // say over the system power.
  if (!g_SystemConfig.m_bRMUse[r]) return 0;
  if (on)
    PowerOn();
  else
    PowerRestore();
  return 0;
}

// ---- the controller's full state --------------------------------------------------------------

LRESULT CManagerWnd::OnKTable(WPARAM, LPARAM) {
  CSystemConfig& sc = g_SystemConfig;
  struct Bit {
    WORD bit;
    int kind;
  };
  // Remote microphones 4..1, TIMER (two bits), CIVIL, fire, EP MIC, PCEM.
  static constexpr Bit kEvents[] = {{0x0002, 8}, {0x0004, 7}, {0x0008, 6}, {0x0010, 5}, {0x0020, 4}, {0x0040, 4},
                                    {0x0080, 3}, {0x0100, 2}, {0x0800, 1}, {0x2000, 0}};
  for (int zi = 0; zi < ZoneCount(); ++zi) {
    _zone_info& z = sc.m_Zones[zi];
    if (z.nLumo < 0 || z.nLumo >= MAX_LUMO || z.nIndex < 0 || z.nIndex >= MAX_LUMO_OUTPUT) continue;
    // The words lie in one flat table, unit by unit: unit 2, index 3 is found at 2 *
    // MAX_LUMO_OUTPUT + 3. The check above keeps this index in range.
    const WORD w = sc.m_ZoneFlagWords[z.nLumo * MAX_LUMO_OUTPUT + z.nIndex];
    _output_channel* out = OutputOf(z);
    // A word of zero means the zone has nothing active: all flags and sources are cleared, and
    // only the background-music entry is marked as shown, not as on.
    if (w == 0) {
      std::fill(std::begin(z.bEventOn), std::end(z.bEventOn), 0);
      std::fill(std::begin(z.bEventShown), std::end(z.bEventShown), 0);
      z.bEventShown[kKindBgm] = 1;
      z.wSources = 0;
      continue;
    }
    // Bit 0 is background music. The word does not say which sources play, so they are taken from
    // the mix levels of the zone's output: a muted level removes the source from the zone, any
    // other adds it.
    if (w & 0x0001) {
      for (int j = 0; j < MAX_DEVICE_SOURCE && out; ++j) {
        // Without a link each level counts as muted, so the source bits are cleared.
        const int level = m_pNetwork ? m_pNetwork->m_nMixLevel[z.nOut][j + kSourceChannel].load() : kMuted;
        if (level == kMuted) {
          z.wSources = static_cast<WORD>(z.wSources & ~(1u << j));
        } else {
          z.wSources = static_cast<WORD>(z.wSources | (1u << j));
          out->wState = static_cast<WORD>(out->wState | z.wSources);
        }
      }
      if (out) out->bKind[kKindBgm] = 1;
      SetFlags(z, kKindBgm, true);
    }
    for (const Bit& b : kEvents) {
      if (!(w & b.bit)) continue;
      SetFlags(z, b.kind, true);
      WORD bit = kEventBit;
      // Kinds 5 to 8 map to 0x1000, 0x2000, 0x4000 and 0x8000, kind 4 to 0x800 and the rest to
      // 0x400. CIVIL, kind 3, therefore uses the shared bit here.
      if (b.kind >= 5) bit = static_cast<WORD>(0x1000u << (b.kind - 5));
      if (b.kind == 4) bit = 0x800;
      if (out) {
        out->bKind[b.kind] = 1;
        out->wState = static_cast<WORD>(out->wState | bit);
      }
      z.wSources = static_cast<WORD>(z.wSources | bit);
      // A remote microphone with its background music on: the zone hears the output's mix.
      if (b.kind >= 5 && sc.m_RMRouting[b.kind - 5][1] == 0 && out) z.wSources = out->wState;
    }
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (out.bBrakServed) continue;
    // An output counts as busy if any of its zones has an event flag on, background music
    // included. The words were only added to above, so this is where an idle output loses its old
    // bits.
    bool busy = false;
    for (int i = 0; i < out.arZones.GetSize() && !busy; ++i) {
      const int z = out.arZones[i];
      if (z < 0 || z >= MAX_ZONE) continue;
      const _zone_info& zone = sc.m_Zones[z];
      busy = std::any_of(std::begin(zone.bEventOn), std::end(zone.bEventOn), [](BYTE b) { return b != 0; });
    }
    if (!busy) out.wState = 0;
  }
  // Posted rather than sent, so the lamps are recomputed after this handler has finished with the
  // records.
  PostMessage(WM_EVENT_LAMPS_REFRESH, 0, 0);
  m_wndGroup.Redraw();
  m_bKTableReceived = 1;
  return 0;
}

// ---- PCEM -------------------------------------------------------------------------------------

void CManagerWnd::SetPcemState(bool on, bool notify) {
  CSystemConfig& sc = g_SystemConfig;
  _zone_select zs{};
  // Units start with 0xFF and an empty mask, and only those with a selected zone receive their
  // real number.
  for (_zone_select_unit& unit : zs.Unit) unit = {0xFF, 0};
  BYTE marked[MAX_OUTPUT] = {};
  ::EnterCriticalSection(&g_GrolbalControl.m_csLock);
  for (int zi = 0; zi < ZoneCount(); ++zi) {
    _zone_info& z = sc.m_Zones[zi];
    if (!z.bSelected) continue;
    if (z.nLumo >= 0 && z.nLumo < MAX_LUMO && z.nIndex >= 0 && z.nIndex < MAX_LUMO_OUTPUT) {
      zs.Unit[z.nLumo].byUnit = static_cast<BYTE>(z.nLumo);
      // Gathers a unit's zones in one mask: indexes 0 and 3 of unit 2 give byUnit 2 and wMask
      // 0x0009.
      zs.Unit[z.nLumo].wMask = static_cast<WORD>(zs.Unit[z.nLumo].wMask | (1u << z.nIndex));
    }
    if (ValidOutput(z.nOut)) marked[z.nOut] = 1;
    z.wSources = static_cast<WORD>(on ? (z.wSources | kEventBit) : (z.wSources & ~kEventBit));
    SetFlags(z, 0, on);
  }
  ::LeaveCriticalSection(&g_GrolbalControl.m_csLock);
  // Holds the bit of the first source of type 7, or stays 0 if there is none; a match at index 4
  // gives 0x0010.
  WORD pc = 0;
  for (int j = 0; j < MAX_DEVICE_SOURCE && !pc; ++j)
    if (sc.m_Sources[j].nType == 7) pc = static_cast<WORD>(1u << j);
  if (m_pNetwork) m_pNetwork->SendZoneCommandB(zs, on ? TRUE : FALSE, pc);
  if (notify) ZonePush();
  // Runs after the selected zones were cleared. If zones 1 and 2 share an output and only zone 1
  // is selected, zone 2 still shows PCEM, so the output is unmarked and keeps its kind, word and
  // lamp.
  if (!on)
    for (int zi = 0; zi < ZoneCount(); ++zi) {
      const _zone_info& z = sc.m_Zones[zi];
      // An output keeps its PCEM state while a zone that is not selected still shows it.
      if (!z.bSelected && z.bEventShown[0] && ValidOutput(z.nOut)) marked[z.nOut] = 0;
    }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!marked[o] || out.bBrakServed) continue;
    if (on) {
      out.wState = static_cast<WORD>(out.wState | kEventBit);
      out.bKind[0] = 1;
      // PCEM is kind 0, the highest rank, so lamp code 1 can be set without going through the lamp
      // rule.
      SetEventLamp(o, 1);
      continue;
    }
    out.bKind[0] = 0;
    if (std::none_of(std::begin(out.bKind), std::end(out.bKind), [](BYTE b) { return b != 0; })) continue;
    // EP MIC and fire share the event bit with PCEM, so it stays set while either of them is
    // active on this output.
    if (out.bKind[1] || out.bKind[2])
      out.wState = static_cast<WORD>(out.wState | kEventBit);
    else
      out.wState = static_cast<WORD>(out.wState & ~kEventBit);
    ApplyLampRule(o, LampForm::C);
  }
  m_wndGroup.Redraw();
  if (notify) OutputPush();
}
