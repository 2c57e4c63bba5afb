// Zone state tracking of the group panel: the controller's zone-state reports and the operation
// screen's events turned into the run-time fields of the zone, output and Brak records, which
// the drawing, the event lamps and the remote clients read.
#include <algorithm>
#include <iterator>

#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/operation/Manager_Group_Wnd.h"

namespace {

// The zone and output state words share one bit layout: device sources in bits 0 to 9, 0x400 and
// 0x800 as event flags, and one bit per remote microphone from 0x1000 up. Masking with
// ~kSourceBits therefore drops the sources and keeps the flags, so 0x405 becomes 0x400.
constexpr WORD kEventBit = 0x400;
constexpr WORD kTimerBit = 0x800;
constexpr WORD kSourceBits = 0x3FF;
constexpr int kMuted = LEVEL_CODE_OFF;
constexpr int kSourceChannel = 6;  // source k travels on input channel k + 6

bool ValidOutput(int o) { return o >= 0 && o < MAX_OUTPUT; }
bool AnyEventOn(const _zone_info& z) {
  return std::any_of(std::begin(z.bEventOn), std::end(z.bEventOn), [](BYTE b) { return b != 0; });
}
// The remote microphone's background music is on (byte 1 of its routing block is 0).
bool BgmOn(int rm) { return g_SystemConfig.m_RMRouting[rm][1] == 0; }

}  // namespace

LRESULT CManager_Group_Wnd::OnNetZoneState(WPARAM wParam, LPARAM lParam) {
  // The word lives on the link's stack during this call only.
  if (!lParam) return 0;
  // The word is copied by value here, so nothing later in the call chain depends on the sender's
  // memory.
  const DWORD word = *reinterpret_cast<const DWORD*>(lParam);
  ApplyZoneState(static_cast<int>(wParam), word);
  return 0;
}

// Decodes one unit's report into its zones, then settles the outputs those zones use. The order
// matters: MuteIdleOutputs reads the event flags this loop sets, and the clients are told only
// after the records are final.
void CManager_Group_Wnd::ApplyZoneState(int unit, DWORD word) {
  if (unit < 0 || unit >= MAX_LUMO) return;
  CSystemConfig& sc = g_SystemConfig;
  BYTE touched[MAX_OUTPUT] = {};
  for (int i = 0; i < ZoneCount(); ++i) {
    _zone_info& z = sc.m_Zones[i];
    // Zones whose unit or output position cannot be in the word are not this unit's.
    if (z.nLumo != unit || z.nIndex < 0 || z.nIndex >= MAX_LUMO_OUTPUT) continue;
    // Each output position takes two bits, lowest position first. For nIndex 3 the shift is 6, so
    // a word of 0x40 gives code 1 for that zone and 0 for positions 0 to 2.
    const unsigned code = (word >> (2 * z.nIndex)) & 3u;
    const bool output = ValidOutput(z.nOut);
    _output_channel* out = output ? &sc.m_OutputChannels[z.nOut] : nullptr;
    // Rebuilds the zone's source bits from the mixing levels of its output. Without a network
    // object or a valid output each level counts as muted, so the bits are cleared and the null
    // out pointer is never followed.
    auto sources = [&] {
      for (int k = 0; k < MAX_DEVICE_SOURCE; ++k) {
        const int level = m_pNetwork && out ? m_pNetwork->m_nMixLevel[z.nOut][k + kSourceChannel].load() : kMuted;
        if (level == kMuted) {
          z.wSources = static_cast<WORD>(z.wSources & ~(1u << k));
          continue;
        }
        z.bEventOn[9] = 1;
        out->bKind[9] = 1;
        z.wSources = static_cast<WORD>(z.wSources | (1u << k));
        // The output only gains bits here, because several zones can share it. Its word is cleared
        // as a whole in MuteIdleOutputs, once no zone needs it.
        out->wState = static_cast<WORD>(out->wState | z.wSources);
      }
    };
    // Only the low bit is tested, so codes 1 and 3 both land here.
    if (code & 1u) {
      sources();
      z.bEventShown[9] = 1;
      z.bSelected = 1;
    } else if (code == kZoneTaken) {
      z.wSources = static_cast<WORD>(z.wSources | kEventBit);
      // Flags 1 and 2 take precedence over flag 0. When either is on, flag 0 is not raised, and
      // the output's kind follows whichever of the two is shown, with 1 tried before 2.
      if (!z.bEventOn[1] && !z.bEventOn[2]) {
        z.bEventShown[0] = 1;
        z.bEventOn[0] = 1;
        if (out) out->bKind[0] = 1;
      } else if (z.bEventShown[1]) {
        if (out) out->bKind[1] = 1;
      } else if (z.bEventShown[2]) {
        if (out) out->bKind[2] = 1;
      }
      z.bSelected = 1;
      sources();
    } else {
      // Only flag 9 is switched off. Flags 0 to 8 stay as they are, so a zone still held by
      // another event keeps its output from being muted below.
      z.wSources = 0;
      z.bEventShown[9] = 1;
      z.bEventOn[9] = 0;
      z.bSelected = 0;
    }
    if (output) touched[z.nOut] = 1;
  }
  MuteIdleOutputs(touched);
  if (m_pNetwork) {
    m_pNetwork->m_dwLumoZoneState[unit] = word;
    m_pNetwork->SendZoneStateToClients();
  }
  Redraw();
  if (m_pNetwork) m_pNetwork->SendOutputStateToClients();
  if (m_pManager) m_pManager->PostMessage(WM_EVENT_LAMPS_REFRESH, 0, 0);
}

// Each touched output that is not Brak-served and none of whose zones carries an event any more
// has its mixing row muted, its state cleared and its lamp off.
void CManager_Group_Wnd::MuteIdleOutputs(const BYTE touched[MAX_OUTPUT]) {
  // Relies on arZones, which RebuildZoneLayout fills. One zone with any event flag set is enough
  // to keep the whole output open.
  CSystemConfig& sc = g_SystemConfig;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!touched[o] || out.bBrakServed) continue;
    bool busy = false;
    for (int i = 0; i < out.arZones.GetSize() && !busy; ++i) {
      const int z = out.arZones[i];
      if (z >= 0 && z < MAX_ZONE && AnyEventOn(sc.m_Zones[z])) busy = true;
    }
    if (busy) continue;
    // The row is sent before wState is cleared, because the call needs the sources that were on.
    if (m_pNetwork) m_pNetwork->SendMixingRow(o, out.wState, TRUE, FALSE);
    out.wState = 0;
    if (m_pManager) m_pManager->SetEventLamp(o, 0);
  }
}

// Sets or clears event 4 on the zones of the timer group, then on their outputs. The flag has a
// bit of its own, so it can be removed without asking about other events: 0x805 becomes 0x005.
void CManager_Group_Wnd::ApplyTimerEvent(bool on) {
  CSystemConfig& sc = g_SystemConfig;
  BYTE touched[MAX_OUTPUT] = {};
  for (int i = 0; i < MAX_ZONE; ++i) {
    if (!sc.m_TimerGroup.bZone[i]) continue;
    _zone_info& z = sc.m_Zones[i];
    if (ValidOutput(z.nOut)) touched[z.nOut] = 1;
    const BYTE v = on ? 1 : 0;
    z.wSources = static_cast<WORD>(on ? (z.wSources | kTimerBit) : (z.wSources & ~kTimerBit));
    z.bSelected = v;
    z.bEventShown[4] = v;
    z.bEventOn[4] = v;
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    // Outputs served by a Brak unit keep their state, although their zones have already been
    // marked.
    if (!touched[o] || out.bBrakServed) continue;
    out.wState = static_cast<WORD>(on ? (out.wState | kTimerBit) : (out.wState & ~kTimerBit));
    out.bKind[4] = on ? 1 : 0;
  }
  Redraw();
}

// Works like ApplyTimerEvent with event 3, but the flag goes into the output word only. The zones'
// wSources are left alone.
void CManager_Group_Wnd::ApplyCivilEvent(bool on) {
  CSystemConfig& sc = g_SystemConfig;
  BYTE touched[MAX_OUTPUT] = {};
  for (int i = 0; i < MAX_ZONE; ++i) {
    if (!sc.m_CivilGroup.bZone[i]) continue;
    _zone_info& z = sc.m_Zones[i];
    if (ValidOutput(z.nOut)) touched[z.nOut] = 1;
    const BYTE v = on ? 1 : 0;
    z.bSelected = v;
    z.bEventShown[3] = v;
    z.bEventOn[3] = v;
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!touched[o] || out.bBrakServed) continue;
    if (on) {
      out.wState = static_cast<WORD>(out.wState | kEventBit);
      out.bKind[3] = 1;
    } else {
      out.bKind[3] = 0;
      // kEventBit is shared with kinds 0, 1 and 2, so it goes only when none of them is still set
      // on this output.
      if (!out.bKind[0] && !out.bKind[1] && !out.bKind[2]) out.wState = static_cast<WORD>(out.wState & ~kEventBit);
    }
  }
  Redraw();
}

// The caller owns touched, and this method only adds to it. The output loop below handles every
// entry marked on return, including those set before the call.
void CManager_Group_Wnd::ApplyRmEvent(int macro, bool on, int rm, BYTE touched[MAX_OUTPUT]) {
  if (macro < 0 || macro >= MAX_RM_MACRO || rm < 0 || rm >= MAX_RM || !touched) return;
  CSystemConfig& sc = g_SystemConfig;
  // Microphone 0 uses 0x1000, microphone 1 uses 0x2000, and so on. The same number picks event
  // slot 5 + rm.
  const WORD bit = static_cast<WORD>(0x1000u << rm);
  const _rm_macro& m = sc.m_RMMacros[rm][macro];
  for (int i = 0; i < MAX_ZONE; ++i) {
    if (!m.bZone[i]) continue;
    _zone_info& z = sc.m_Zones[i];
    const bool output = ValidOutput(z.nOut);
    if (output) touched[z.nOut] = 1;
    if (on) {
      z.bEventShown[5 + rm] = 1;
      z.bEventOn[5 + rm] = 1;
      z.bSelected = 1;
      // With background music on, the zone first takes over what its output is playing, and the
      // microphone's bit is added after that. The reverse order would overwrite the bit.
      if (BgmOn(rm) && output) z.wSources = sc.m_OutputChannels[z.nOut].wState;
      z.wSources = static_cast<WORD>(z.wSources | bit);
    } else {
      z.bEventShown[5 + rm] = 0;
      z.bEventOn[5 + rm] = 0;
      z.wSources = static_cast<WORD>(z.wSources & ~bit);
      z.bSelected = 0;
      // Without flag 9 no ordinary broadcast remains in the zone, so the sources copied from the
      // output at the start go as well.
      if (!z.bEventOn[9]) z.wSources = 0;
    }
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    if (!touched[o]) continue;
    _output_channel& out = sc.m_OutputChannels[o];
    out.wState = static_cast<WORD>(on ? (out.wState | bit) : (out.wState & ~bit));
    out.bKind[5 + rm] = on ? 1 : 0;
  }
  Redraw();
}

// Switching on adds the macro's sources to whatever the outputs already play. Switching off clears
// the macro's zones and then each output that no zone with flag 9 uses any longer.
void CManager_Group_Wnd::ApplyNormalMacro(int macro, bool on) {
  if (macro < 0 || macro >= MAX_NORMAL_MACRO) return;
  CSystemConfig& sc = g_SystemConfig;
  const _normal_macro& m = sc.m_NormalMacros[macro];
  BYTE touched[MAX_OUTPUT] = {};
  if (on) {
    if (m.bUsed) {
      for (int i = 0; i < MAX_ZONE; ++i) {
        if (!m.bZone[i]) continue;
        _zone_info& z = sc.m_Zones[i];
        z.bEventOn[9] = 1;
        z.bSelected = 1;
        z.wSources = m.wSource;
        if (!ValidOutput(z.nOut)) continue;
        touched[z.nOut] = 1;
        _output_channel& out = sc.m_OutputChannels[z.nOut];
        if (out.wState != 0) z.wSources = static_cast<WORD>(z.wSources | out.wState);
        // With an output at 0x001 and a macro source of 0x004, both the zone and the output end at
        // 0x005.
        out.wState = static_cast<WORD>(out.wState | m.wSource);
      }
    }
    // A second pass is needed because other zones on the same output, outside the macro, must also
    // show the sources just added.
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      if (!touched[o]) continue;
      const _output_channel& out = sc.m_OutputChannels[o];
      for (int i = 0; i < out.arZones.GetSize(); ++i) {
        const int z = out.arZones[i];
        if (z >= 0 && z < MAX_ZONE && sc.m_Zones[z].bEventOn[9]) sc.m_Zones[z].wSources = out.wState;
      }
    }
  } else {
    for (int i = 0; i < MAX_ZONE; ++i) {
      if (!m.bZone[i]) continue;
      _zone_info& z = sc.m_Zones[i];
      z.wSources = 0;
      z.bEventOn[9] = 0;
      if (ValidOutput(z.nOut)) touched[z.nOut] = 1;
    }
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      if (!touched[o]) continue;
      _output_channel& out = sc.m_OutputChannels[o];
      bool onAir = false;
      // The macro's own zones have lost flag 9 by now, so a hit means that a zone outside the
      // macro still uses the output.
      for (int i = 0; i < out.arZones.GetSize() && !onAir; ++i) {
        const int z = out.arZones[i];
        if (z >= 0 && z < MAX_ZONE && sc.m_Zones[z].bEventOn[9]) onAir = true;
      }
      if (!onAir) out.wState = 0;
    }
  }
  Redraw();
}

// Loads a preset into the screen state: group marks, source mask, zone selection and zone sources.
// Zones held by a remote microphone with background music keep their broadcast flag even when the
// preset leaves them out.
void CManager_Group_Wnd::ApplyPresetState(int p) {
  if (p < 0 || p >= MAX_PRESET) return;
  CSystemConfig& sc = g_SystemConfig;
  const _preset_info& preset = sc.m_Presets[p];
  m_nCurPreset = p;
  std::copy(std::begin(preset.bGroup), std::end(preset.bGroup), std::begin(m_bGroupSel));
  if (m_pManager) m_pManager->m_wSourceMask = preset.wSource;
  for (int i = 0; i < MAX_ZONE; ++i) {
    _zone_info& z = sc.m_Zones[i];
    const bool output = ValidOutput(z.nOut);
    const WORD outputSources = output ? preset.wOutputSource[z.nOut] : 0;
    // A zone held by a remote microphone whose background music is on.
    bool held = false;
    for (int r = 0; r < MAX_RM; ++r)
      if (z.bEventShown[5 + r] && BgmOn(r)) held = true;
    if (preset.bZone[i]) {
      z.bEventOn[9] = 1;
      // The preset's sources replace the old ones, so a held zone needs its microphone bits put
      // back. With sources 0x003 and microphone 1 shown, the result is 0x2003.
      WORD sources = outputSources;
      if (held)
        for (int r = 0; r < MAX_RM; ++r)
          if (z.bEventShown[5 + r]) sources = static_cast<WORD>(sources | (0x1000u << r));
      z.wSources = sources;
      z.bSelected = 1;
    } else {
      z.bEventOn[9] = held ? 1 : 0;
      // Slots 5 to 8 take the preset's sources together with the output's present state, while
      // slots 0 to 4 only lose their device sources. The loop runs upwards, so a microphone slot
      // has the last word.
      for (int k = 0; k <= 8; ++k) {
        if (!z.bEventShown[k]) continue;
        if (k >= 5)
          z.wSources = static_cast<WORD>(outputSources | (output ? sc.m_OutputChannels[z.nOut].wState : 0));
        else
          z.wSources = static_cast<WORD>(z.wSources & ~kSourceBits);
      }
      z.bSelected = 0;
    }
  }
  for (_brak_info& brak : sc.m_BrakInfo) {
    brak.bActive = 0;
    brak.nBrakSel = 0;
    brak.wBrakSources = 0;
  }
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
  Redraw();
  m_bAllSelected = 0;
}

// Drops the device sources and all event flags but keeps the higher bits of the state words. The
// bEventShown flags are not touched, and outputs served by a Brak unit keep their sources.
void CManager_Group_Wnd::ResetZoneStates() {
  CSystemConfig& sc = g_SystemConfig;
  for (int i = 0; i < ZoneCount(); ++i) {
    _zone_info& z = sc.m_Zones[i];
    z.wSources = static_cast<WORD>(z.wSources & ~kSourceBits);
    std::fill(std::begin(z.bEventOn), std::end(z.bEventOn), 0);
  }
  for (_output_channel& out : sc.m_OutputChannels)
    if (!out.bBrakServed) out.wState = static_cast<WORD>(out.wState & ~kSourceBits);
  for (_brak_info& brak : sc.m_BrakInfo) {
    brak.bActive = 0;
    brak.nBrakSel = 0;
    brak.wBrakSources = 0;
  }
  Redraw();
}
