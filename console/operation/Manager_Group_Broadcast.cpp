// Broadcasts of the zone and group panel: the select-all, clear, on, off and chime buttons, the
// Brak units of page 4, the remote clients' zone commands and the weekly schedule's zone switch.
// Each broadcast ends in a zone command (0x05) for the Lumo units and mixing commands that put
// the chosen sources on the output channels feeding those zones.
//
// The zone-command handshake: after a broadcast that queued a mixing frame the on and off buttons
// wait for the controller's acknowledgement of that frame (m_bZoneCmdReady 0, m_nZoneCmdSeq its
// sequence byte). A lost link empties the send queue, so the acknowledgement may never come:
// timer 3026 releases the wait after 4 s, as the preset panel gives up on its own wait.
#include <algorithm>
#include <bit>
#include <iterator>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Debugger.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/operation/Manager_Group_Wnd.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/ui/paintdc.h"

namespace {

// Source k is bit k of a state word, in bits 0..9; the bits above are not sources.
constexpr WORD kSourceBits = 0x03FF;
constexpr WORD kRmBits = 0xF000;
constexpr int kMuted = LEVEL_CODE_OFF;
constexpr int kSourceChannel = 6;  // source k travels on input channel k + 6
constexpr int kLampOnAir = 10;
constexpr int kTextNoController = 42;
constexpr int kTextLocked1 = 3, kTextLocked2 = 4;
constexpr int kTextPriority1 = 43, kTextPriority2 = 146;
constexpr int kTextSourceLimit = 109;
constexpr int kTextChimeLimited = 188;
constexpr int kMaxSourcesOnOutput = 4;
const wchar_t* const kSystem = L" System : ";

bool ValidOutput(int o) { return o >= 0 && o < MAX_OUTPUT; }
// Bits above the sources do not count: 0x0413 gives 3, for sources 0, 1 and 4, and bit 10 is
// masked away.
int SourceCount(WORD w) { return std::popcount(static_cast<unsigned>(w & kSourceBits)); }
// Every requested source already plays on the output.
bool IsSourceSubset(WORD requested, WORD state) { return (requested & kSourceBits & ~state) == 0; }
// Any of the event kinds 0..last held on the output.
bool AnyKind(const _output_channel& out, int last) {
  // `last` is included. With 8 the test leaves out kind 9, which the zone broadcasts of this panel
  // use themselves; with 7 it leaves out kind 8 as well.
  for (int k = 0; k <= last; ++k)
    if (out.bKind[k]) return true;
  return false;
}
// An output the broadcasts may mix: not driven through a Brak unit and held by no event.
bool Mixable(const _output_channel& out) { return !out.bBrakServed && !AnyKind(out, 8); }
// A selection without zones: every mask is 0, and a unit keeps unitByte until AddZone writes the
// unit's own number over it.
_zone_select EmptySelect(BYTE unitByte) {
  _zone_select zs{};
  for (_zone_select_unit& u : zs.Unit) u = {unitByte, 0};
  return zs;
}
// The muted mirror entries of the sources in `sources` come up to full level on output o.
void UnmuteSources(CNetwork_Wnd* net, int o, WORD sources) {
  if (!net) return;
  // The mirror is indexed by input channel, so source 2 is column 8. Only muted entries are
  // raised; a level set to something else stays as it is.
  for (int k = 0; k < MAX_DEVICE_SOURCE; ++k)
    if ((sources & (1u << k)) && net->m_nMixLevel[o][k + kSourceChannel] == kMuted)
      net->m_nMixLevel[o][k + kSourceChannel] = 0;
}

}  // namespace

// ---- checks and the handshake -----------------------------------------------------------------

void CManager_Group_Wnd::MessageBox2(int text1, int text2, int points) {
  CMessage_Dlg box;
  box.m_nFontSize = points;
  box.m_strLine1 = GetLanguageText(text1);
  // A negative text2 leaves the second line as it is in a new box, for messages of one line.
  // DoModal holds the caller until the box is closed.
  if (text2 >= 0) box.m_strLine2 = GetLanguageText(text2);
  box.DoModal();
}

// The link is tested before the lock, and a refusal has already shown its box, so callers simply
// return on false. Remote requests pass false for `lock`: a locked console still carries them out.
bool CManager_Group_Wnd::BroadcastChecks(bool lock) {
  if (!g_GrolbalControl.m_bLinkOK) {
    MessageBox2(kTextNoController, -1, 11);
    return false;
  }
  if (lock && g_GrolbalControl.m_bLocked) {
    MessageBox2(kTextLocked1, kTextLocked2, 12);
    return false;
  }
  return true;
}

// `zone` must be a valid index. Besides the zone's own flags its output is tested, because an
// event holding the output also holds the other zones fed from it. An output number out of range
// does not block by itself; code that indexes by it tests ValidOutput separately.
bool CManager_Group_Wnd::IsBlocked(int zone) {
  const _zone_info& z = g_SystemConfig.m_Zones[zone];
  if (!z.bEnabled) return true;
  for (int k = 0; k <= 8; ++k)
    if (z.bEventShown[k]) return true;
  return ValidOutput(z.nOut) && AnyKind(g_SystemConfig.m_OutputChannels[z.nOut], 8);
}

// Puts a zone into the command by Lumo unit and bit: nLumo 2 with nIndex 5 sets Unit[2].byUnit to
// 2 and adds 0x0020 to its mask. The bits are or-ed, so adding a zone twice changes nothing. On
// false the zone has no place in a unit, and BroadcastOn and BroadcastOff then leave its state
// alone too.
bool CManager_Group_Wnd::AddZone(_zone_select& zones, int z) {
  const _zone_info& zone = g_SystemConfig.m_Zones[z];
  if (zone.nLumo < 0 || zone.nLumo >= MAX_LUMO || zone.nIndex < 0 || zone.nIndex >= MAX_LUMO_OUTPUT) {
    g_EventLog.LogDebug(kSystem, L"Zone %d left out: Lumo %d output %d", z + 1, zone.nLumo, zone.nIndex);
    return false;
  }
  _zone_select_unit& unit = zones.Unit[zone.nLumo];
  unit.byUnit = static_cast<BYTE>(zone.nLumo);
  unit.wMask = static_cast<WORD>(unit.wMask | (1u << zone.nIndex));
  return true;
}

// Runs `send` with a hook that receives the sequence byte of the frame and arms the wait for it. A
// later frame overwrites the number: after rows with bytes 20, 21 and 22 the buttons wait for 22
// only. Without a network it returns 0 and does not run `send`, since the callers' lambdas use
// m_pNetwork unchecked.
template <class Send>
int CManager_Group_Wnd::MixingSend(Send send) {
  if (!m_pNetwork) return 0;
  auto& gc = g_GrolbalControl;
  // Armed with the sequence byte of this send's own frame, before the frame can leave: its
  // acknowledgement may come back at once.
  int armed = -1;
  const int sent = send([&armed](BYTE used) {
    armed = used;
    g_GrolbalControl.m_nZoneCmdSeq = used;
    g_GrolbalControl.m_bZoneCmdReady = 0;
  });
  // A refused frame takes back only its own arming, as an acknowledgement would: what was armed
  // before may have been acknowledged meanwhile, and must not be waited for again.
  if (!sent && armed >= 0 && gc.m_nZoneCmdSeq.compare_exchange_strong(armed, -1)) gc.m_bZoneCmdReady = 1;
  return sent;
}

// Ends BroadcastOn and BroadcastOff. When no frame was queued there is no acknowledgement to wait
// for, so the buttons are released at once; this also undoes the clearing that OnRemoteOn and
// OnRemoteOff do beforehand.
void CManager_Group_Wnd::FinishZoneCmd(bool queued) {
  auto& gc = g_GrolbalControl;
  if (!queued) {
    gc.m_bZoneCmdReady = 1;
    gc.m_nZoneCmdSeq = -1;
    return;
  }
  // The acknowledgement may already have come, in which case the flag is 1 again and no timer is
  // needed.
  if (!gc.m_bZoneCmdReady && ::IsWindow(m_hWnd)) SetTimer(kZoneCmdTimer, kZoneCmdWaitMs);
}

void CManager_Group_Wnd::SetOutputLamp(int o, int state) {
  if (m_pManager) m_pManager->SetEventLamp(o, state);
}

// Brings the lamps into line with wState after an off, so it must run after the states are
// cleared. Outputs served by a Brak unit or held by a kind up to lastKind are passed over.
void CManager_Group_Wnd::OffLamps(int lastKind) {
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    const _output_channel& out = g_SystemConfig.m_OutputChannels[o];
    if (out.bBrakServed || AnyKind(out, lastKind)) continue;
    // An empty output goes dark. One that still carries something shows lamp 10, unless one of
    // bits 12..15 is set: then its lamp stays as it was.
    if (out.wState == 0)
      SetOutputLamp(o, 0);
    else if (!(out.wState & kRmBits))
      SetOutputLamp(o, kLampOnAir);
  }
}

// ---- buttons ----------------------------------------------------------------------------------

void CManager_Group_Wnd::DoButtonAction(int pressed) {
  if (pressed >= kPressPage1 && pressed < kPressPage1 + kPages) {
    SelectPage(pressed - kPressPage1);
    return;
  }
  CSystemConfig& sc = g_SystemConfig;
  switch (pressed) {
    case kPressSelectAll:
      m_bAllSelected = 1;
      // On the Brak page the button selects the Brak units instead; the zones' selection is not
      // touched and no direct broadcast starts.
      if (m_nZonePage == kBrakPage) {
        for (_brak_info& brak : sc.m_BrakInfo) brak.nBrakSel = 1;
        Redraw();
        return;
      }
      for (int z = 0; z < ZoneCount(); ++z) sc.m_Zones[z].bSelected = 1;
      std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
      Redraw();
      if (::IsWindow(m_hWnd)) {
        CClientDC dc(this);
        DrawGroupButtons(&dc, 0, 0);
      }
      // With m_bDirectAllSelect set, selecting everything starts the broadcast without a press on
      // the on button.
      if (sc.m_bDirectAllSelect && BroadcastChecks(true)) BroadcastOn(m_bAllSelected, TRUE);
      return;
    case kPressClear:
      ClearSelection();
      return;
    case kPressOn:
      if (!BroadcastChecks(true)) return;
      if (m_nZonePage == kBrakPage) {
        const WORD sources = m_pManager ? m_pManager->m_wSourceMask : 0;
        // Without a chosen source the press does nothing. Brak broadcasts take no part in the
        // handshake, so m_bZoneCmdReady is not asked here.
        if (sources) BrakBroadcastOn(TRUE, sources);
      } else if (g_GrolbalControl.m_bZoneCmdReady) {
        // A press while an earlier frame still waits for its acknowledgement is dropped, not kept
        // for later.
        BroadcastOn(m_bAllSelected, TRUE);
        m_bBroadcastOn = 1;
      }
      return;
    case kPressOff:
      if (!BroadcastChecks(true)) return;
      if (m_nZonePage == kBrakPage) {
        BrakBroadcastOff(TRUE);
      } else if (g_GrolbalControl.m_bZoneCmdReady) {
        BroadcastOff(m_bAllSelected);
        m_bBroadcastOn = 0;
      }
      return;
    case kPressStartChime:
    case kPressEndChime:
      if (m_pManager && m_pManager->IsAllOutputsIdle()) {
        // SendMessage returns only when the chime handler has; lParam 0 asks for the start chime,
        // 1 for the end chime.
        m_pManager->SendMessage(WM_CHIME_PLAY, 1, pressed == kPressEndChime ? 1 : 0);
      } else {
        CString text;
        GetScheduleMessage(kTextChimeLimited, text, g_GrolbalControl.m_bEnglish);
        AfxMessageBox(text);
      }
      return;
    default:
      return;
  }
}

void CManager_Group_Wnd::StartDirectGroupBroadcast() {
  if (!BroadcastChecks(true)) return;
  if (m_pManager && m_pManager->m_wSourceMask) BroadcastOn(m_bAllSelected, TRUE);
}

void CManager_Group_Wnd::OnRemoteOn() {
  if (!BroadcastChecks(false) || !g_GrolbalControl.m_bZoneCmdReady) return;
  // Cleared ahead of the broadcast, so further on and off commands are refused meanwhile. Both
  // ways out of BroadcastOn go through FinishZoneCmd, which frees the flag or leaves it to the
  // acknowledgement and the timer.
  g_GrolbalControl.m_bZoneCmdReady = 0;
  BroadcastOn(m_bAllSelected, FALSE);
  m_bBroadcastOn = 1;
}

void CManager_Group_Wnd::OnRemoteOff() {
  if (!BroadcastChecks(false)) return;
  // The page the panel shows decides what ends: on the Brak page the selected Brak units,
  // otherwise the zone broadcast. The Brak way returns before the handshake flag is touched.
  if (m_nZonePage == kBrakPage) {
    BrakBroadcastOff(TRUE);
    return;
  }
  if (!g_GrolbalControl.m_bZoneCmdReady) return;
  g_GrolbalControl.m_bZoneCmdReady = 0;
  BroadcastOff(m_bAllSelected);
  m_bBroadcastOn = 0;
}

LRESULT CManager_Group_Wnd::OnMixVolume(WPARAM wParam, LPARAM lParam) {
  // wParam packs channel and output: 0x0307 is channel 7 on output 3. lParam is the level.
  const int channel = static_cast<int>(wParam & 0xFF);
  const int output = static_cast<int>((wParam >> 8) & 0xFF);
  if (m_pNetwork) m_pNetwork->SendMixingLevel(channel, output, static_cast<int>(lParam));
  return 0;
}

// ---- on ---------------------------------------------------------------------------------------

WORD CManager_Group_Wnd::ResolveSourcePriority(WORD requested, int o) {
  // Returns the state word output o is to carry; a lower byOrder number is the stronger one. The
  // loop first reduces the request to its strongest sources, then the result is weighed against
  // what already plays. m_bPriorityDropped records that sources lost, for the message BroadcastOn
  // shows at its end.
  CSystemConfig& sc = g_SystemConfig;
  const int n = SourceCount(requested);
  WORD result = 0;
  int m = 0;
  for (int k = 0; k < MAX_DEVICE_SOURCE; ++k) {
    if (!(requested & (1u << k))) continue;
    const int order = sc.m_Sources[k].byOrder[o];
    // A single source has no rival within the request and is taken with whatever order it has.
    if (n == 1) {
      result = requested;
      m = order;
      continue;
    }
    // 0 means that no source has been seen yet. With orders 2, 1 and 1 for sources 0, 1 and 3 the
    // result goes 0x0001, 0x0002, 0x000A and m ends at 1: source 0 is dropped, the two equal ones
    // play together.
    if (m == 0) m = order;
    if (order < m) {
      result = static_cast<WORD>(1u << k);
      m = order;
    } else if (order == m) {
      result = static_cast<WORD>(result | (1u << k));
    }
  }
  const WORD state = sc.m_OutputChannels[o].wState;
  int* orders = m_pManager ? m_pManager->m_nOutputOrder : nullptr;
  // On an idle output the strongest of the request play, and their order becomes the output's
  // running order.
  if (state == 0) {
    if (result != requested) m_bPriorityDropped = 1;
    if (orders) orders[o] = m;
    return result;
  }
  const int running = orders ? orders[o] : 0;
  // The request is stronger, for example order 1 against a running 2: it replaces the playing
  // sources entirely and does not join them.
  if (running > m) {
    if (orders) orders[o] = m;
    m_bPriorityDropped = 1;
    return result;
  }
  // Equal orders share the output.
  if (running == m) return static_cast<WORD>(state | result);
  m_bPriorityDropped = 1;
  // What plays is stronger, so the request changes nothing on this output.
  return state;
}

// Runs in a fixed order: the selection is completed, each zone's output gets its new state, the
// zone command and the mixing frames go out, and the message boxes come near the end, since they
// are modal and would hold back the commands. `all` takes the zones without looking at their
// selection.
void CManager_Group_Wnd::BroadcastOn(BOOL all, BOOL notify) {
  CSystemConfig& sc = g_SystemConfig;
  const WORD mask = m_pManager ? m_pManager->m_wSourceMask : 0;
  int carried[MAX_OUTPUT];
  // Counted before the zone loop, which rewrites wState, so the limit is measured by what an
  // output carried when the broadcast began.
  for (int o = 0; o < MAX_OUTPUT; ++o) carried[o] = SourceCount(sc.m_OutputChannels[o].wState);
  if (mask == 0) {
    // Nothing to send, so nothing to wait for (a remote 'p' without sources cleared the flag).
    FinishZoneCmd(false);
    return;
  }
  if (!all)
    for (int g = 0; g < MAX_GROUP; ++g) {
      // The zones of selected groups are marked as selected, so the loop below has a single
      // selection to follow. Zone numbers beyond the configured count are skipped.
      if (!m_bGroupSel[g]) continue;
      const CArray<int, int>& zones = sc.m_Groups[g].arZones;
      for (int i = 0; i < zones.GetSize(); ++i)
        if (zones[i] >= 0 && zones[i] < ZoneCount()) sc.m_Zones[zones[i]].bSelected = 1;
    }
  m_bPriorityDropped = 0;
  _zone_select zs = EmptySelect(0xFF);
  BYTE touched[MAX_OUTPUT] = {};
  for (int z = 0; z < ZoneCount(); ++z) {
    _zone_info& zone = sc.m_Zones[z];
    if (!all && !zone.bSelected) continue;
    if (IsBlocked(z) || !ValidOutput(zone.nOut)) continue;
    const int o = zone.nOut;
    _output_channel& out = sc.m_OutputChannels[o];
    if (!out.bKind[9]) continue;
    // A full output still accepts a request that adds nothing, so another zone can join what it
    // plays: with 0x000F on the output, 0x0003 passes and 0x0010 is refused.
    if (carried[o] >= kMaxSourcesOnOutput && !IsSourceSubset(mask, out.wState)) {
      m_bSourceLimit = 1;
      continue;
    }
    // Before any state changes, so a zone that no command can reach is not shown as on air.
    if (!AddZone(zs, z)) continue;
    zone.bEventOn[9] = 1;
    touched[o] = 1;
    // A broadcast to chosen zones is reported to the clients even when the caller passed FALSE, as
    // OnRemoteOn does.
    if (!all) notify = TRUE;
    // Without output mixing the priorities decide; with it the requested sources join those
    // already on the output.
    if (!sc.m_bOutputMixing)
      zone.wSources = ResolveSourcePriority(mask, o);
    else
      zone.wSources = out.wState ? static_cast<WORD>(mask | out.wState) : mask;
    // Written back at once because the next zone of the same output is resolved against it. If the
    // first zone made it 0x000A and set the running order, the second meets an equal order and
    // gets 0x000A | 0x000A, the same word.
    out.wState = zone.wSources;
  }
  if (m_pNetwork) m_pNetwork->SendZoneCommand(0, zs, 0);

  bool queued = false;
  // For all zones one matrix frame covers each mixable output that carries something, including
  // outputs this call did not change; chosen zones get one row for each touched output.
  if (all) {
    WORD masks[MAX_OUTPUT] = {};
    BYTE flags[MAX_OUTPUT] = {};
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      const _output_channel& out = sc.m_OutputChannels[o];
      if (!Mixable(out) || out.wState == 0) continue;
      UnmuteSources(m_pNetwork, o, out.wState);
      flags[o] = 1;
      masks[o] = out.wState;
      SetOutputLamp(o, kLampOnAir);
    }
    queued = MixingSend([&](const CNetwork_Wnd::SeqHook& arm) { return m_pNetwork->SendMixingMatrix(masks, flags, FALSE, arm); }) != 0;
  } else {
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      const _output_channel& out = sc.m_OutputChannels[o];
      if (!touched[o] || !Mixable(out) || out.wState == 0) continue;
      UnmuteSources(m_pNetwork, o, out.wState);
      // `queued` is only ever set here, so a later row that is refused does not hide that an
      // earlier one is on its way.
      if (MixingSend([&](const CNetwork_Wnd::SeqHook& arm) { return m_pNetwork->SendMixingRow(o, out.wState, FALSE, FALSE, arm); })) queued = true;
      SetOutputLamp(o, kLampOnAir);
    }
    // Every zone of an output hears the same mix.
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      const _output_channel& out = sc.m_OutputChannels[o];
      if (!touched[o] || out.bBrakServed) continue;
      for (int i = 0; i < out.arZones.GetSize(); ++i) {
        const int z = out.arZones[i];
        if (z < 0 || z >= MAX_ZONE) continue;
        _zone_info& zone = sc.m_Zones[z];
        // Zones selected now got their sources above. This reaches the unselected ones still on
        // air from an earlier broadcast, whose output has just changed under them.
        if (zone.bEventOn[9] && !zone.bSelected && !IsBlocked(z)) zone.wSources = out.wState;
      }
    }
  }
  if (notify && m_pNetwork) m_pNetwork->SendOutputStateToClients();
  // Before the boxes below, so the release timer does not wait for the operator to close them.
  FinishZoneCmd(queued);
  Redraw();
  if (m_bPriorityDropped) {
    MessageBox2(kTextPriority1, kTextPriority2, all ? 10 : 12);
    m_bPriorityDropped = 0;
  }
  if (m_bSourceLimit) {
    MessageBox2(kTextSourceLimit, -1, all ? 10 : 11);
    m_bSourceLimit = 0;
  }
  if (notify && m_pNetwork) m_pNetwork->SendZoneStateToClients();
}

// ---- off --------------------------------------------------------------------------------------

void CManager_Group_Wnd::BroadcastOff(BOOL all) {
  CSystemConfig& sc = g_SystemConfig;
  BYTE touched[MAX_OUTPUT] = {};
  // Takes one zone off the air and marks its output in `touched`, which later limits the mixing
  // commands to outputs that lost a zone. A zone AddZone refuses keeps its state.
  auto off = [&](_zone_select& zs, int z) {
    _zone_info& zone = sc.m_Zones[z];
    if (!AddZone(zs, z)) return;
    zone.wSources = 0;
    zone.bEventOn[9] = 0;
    if (ValidOutput(zone.nOut)) touched[zone.nOut] = 1;
  };

  if (all) {
    _zone_select zs = EmptySelect(0);
    for (int z = 0; z < ZoneCount(); ++z)
      if (!IsBlocked(z)) off(zs, z);
    if (m_pNetwork) m_pNetwork->SendZoneStateToClients();
    Redraw();
    if (m_pNetwork) m_pNetwork->SendZoneCommand(1, zs, kSourceBits);
    WORD masks[MAX_OUTPUT] = {};
    BYTE flags[MAX_OUTPUT] = {};
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      _output_channel& out = sc.m_OutputChannels[o];
      // An output held by an event or served by a Brak unit keeps both its mix and its state, even
      // when zones on it went off.
      if (!touched[o] || !Mixable(out)) continue;
      flags[o] = 1;
      // All ten source bits, so nothing has to be known about which sources were playing.
      masks[o] = kSourceBits;
      out.wState = 0;
      if (m_pManager) m_pManager->m_nOutputOrder[o] = 0;
      sc.m_bSchedLevelSaved[o] = 0;
    }
    FinishZoneCmd(MixingSend([&](const CNetwork_Wnd::SeqHook& arm) { return m_pNetwork->SendMixingMatrix(masks, flags, TRUE, arm); }) != 0);
    OffLamps(8);
    if (m_pNetwork) m_pNetwork->SendOutputStateToClients();
    return;
  }

  _zone_select zs = EmptySelect(0xFF);
  // Zones of selected groups go off whether on air or not. The loop after this one takes the
  // selected zones still on air; those a group has already switched off have bEventOn[9] at 0 and
  // are passed over.
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!m_bGroupSel[g]) continue;
    const CArray<int, int>& zones = sc.m_Groups[g].arZones;
    for (int i = 0; i < zones.GetSize(); ++i)
      if (zones[i] >= 0 && zones[i] < ZoneCount() && !IsBlocked(zones[i])) off(zs, zones[i]);
  }
  // Stays true only if every configured zone is selected, which is then treated as an off for the
  // whole system; with no zones at all it is false.
  bool complete = ZoneCount() > 0;
  for (int z = 0; z < ZoneCount(); ++z) {
    const _zone_info& zone = sc.m_Zones[z];
    if (!zone.bSelected) complete = false;
    if (zone.bEventOn[9] && zone.bSelected && !IsBlocked(z)) off(zs, z);
  }
  if (complete) {
    // Collected before the states are cleared, as the command has to name the sources it stops:
    // outputs with 0x0001 and 0x0006 give 0x0007.
    WORD playing = 0;
    for (const _output_channel& out : sc.m_OutputChannels)
      if (Mixable(out)) playing = static_cast<WORD>(playing | out.wState);
    if (m_pNetwork) m_pNetwork->SendZoneCommand(1, zs, playing);
    // The outputs whose sources that command stopped; an output held by an event or driven
    // through a Brak unit keeps its state for its own producer to end.
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      _output_channel& out = sc.m_OutputChannels[o];
      if (!Mixable(out)) continue;
      out.wState = 0;
      if (m_pManager) m_pManager->m_nOutputOrder[o] = 0;
    }
    const _output_channel* oc = sc.m_OutputChannels;
    CNetwork_Debugger::SendDebugText(9600, L"stop onair : %02x %02x %02x %02x %02x %02x %02x %02x", oc[0].wState,
                                     oc[1].wState, oc[2].wState, oc[3].wState, oc[4].wState, oc[5].wState,
                                     oc[6].wState, oc[7].wState);
    for (int o = 0; o < MAX_OUTPUT; ++o)
      if (!oc[o].bBrakServed && !AnyKind(oc[o], 7)) sc.m_bSchedLevelSaved[o] = 0;
    OffLamps(7);
  }
  Redraw();
  if (m_pNetwork) {
    m_pNetwork->SendZoneStateToClients();
    m_pNetwork->SendZoneCommand(1, zs, 0);
  }
  bool queued = false;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = sc.m_OutputChannels[o];
    if (!touched[o] || out.bBrakServed) continue;
    // A zone off is not yet an output off: other zones fed from the output may still be on air,
    // and clearing its row would silence them too. The row goes only with the last of them.
    bool onAir = false;
    for (int i = 0; i < out.arZones.GetSize() && !onAir; ++i) {
      const int z = out.arZones[i];
      if (z >= 0 && z < MAX_ZONE && sc.m_Zones[z].bEventOn[9]) onAir = true;
    }
    if (onAir) continue;
    if (MixingSend([&](const CNetwork_Wnd::SeqHook& arm) { return m_pNetwork->SendMixingRow(o, out.wState, TRUE, FALSE, arm); })) queued = true;
    // Cleared after the send, which needs the old value to say which sources leave the output.
    out.wState = 0;
    if (m_pManager) m_pManager->m_nOutputOrder[o] = 0;
  }
  FinishZoneCmd(queued);
  OffLamps(8);
  if (m_pNetwork) m_pNetwork->SendOutputStateToClients();
}

// ---- Brak units -------------------------------------------------------------------------------

void CManager_Group_Wnd::BrakBroadcastOn(BOOL notify, WORD sources) {
  // Works on the selected Brak units and their two output channels, without any zone command. The
  // mixing rows are sent without a sequence hook, so the on and off buttons do not wait for them.
  CSystemConfig& sc = g_SystemConfig;
  for (_brak_info& brak : sc.m_BrakInfo) {
    if (brak.nBrakSel != 1) continue;
    brak.wBrakSources = sources;
    brak.bActive = 1;
    // The first source to the first channel, the second to the second; one source feeds both.
    const WORD first = static_cast<WORD>(sources & (~sources + 1u));
    const WORD rest = static_cast<WORD>(sources & ~first);
    // A value and-ed with its two's complement leaves its lowest set bit. For 0x0016 first is
    // 0x0002, rest 0x0014 and second 0x0004; the third source, 0x0010, goes to neither channel.
    const WORD second = static_cast<WORD>(rest & (~rest + 1u));
    const int channels[2] = {brak.nFirstOut, brak.nSecondOut};
    const WORD bits[2] = {first, second ? second : first};
    for (int c = 0; c < 2; ++c) {
      if (!ValidOutput(channels[c])) continue;
      _output_channel& out = sc.m_OutputChannels[channels[c]];
      out.wState = bits[c];
      if (m_pNetwork) m_pNetwork->SendMixingRow(channels[c], bits[c], FALSE, TRUE);
      SetOutputLamp(channels[c], kLampOnAir);
      // From here the output is closed to zone broadcasts, since Mixable refuses it, until
      // BrakBroadcastOff clears the mark.
      out.bBrakServed = 1;
    }
  }
  if (notify && m_pNetwork) m_pNetwork->SendSourceStateToClients();
  Redraw();
  if (notify && m_pNetwork) m_pNetwork->SendOutputStateToClients();
}

void CManager_Group_Wnd::BrakBroadcastOff(BOOL notify) {
  CSystemConfig& sc = g_SystemConfig;
  for (_brak_info& brak : sc.m_BrakInfo) {
    // A selected unit that was never started is skipped: its outputs may be carrying a zone
    // broadcast that must not be cut.
    if (brak.nBrakSel != 1 || !brak.bActive) continue;
    brak.bActive = 0;
    for (int channel : {brak.nFirstOut, brak.nSecondOut}) {
      if (!ValidOutput(channel)) continue;
      _output_channel& out = sc.m_OutputChannels[channel];
      out.wState = 0;
      // Names all sources of the broadcast, not just the one this channel got; wBrakSources is
      // therefore cleared only after both channels.
      if (m_pNetwork) m_pNetwork->SendMixingRow(channel, brak.wBrakSources, TRUE, TRUE);
      SetOutputLamp(channel, 0);
      out.bBrakServed = 0;
    }
    brak.wBrakSources = 0;
  }
  if (notify && m_pNetwork) m_pNetwork->SendSourceStateToClients();
  Redraw();
  if (notify && m_pNetwork) m_pNetwork->SendOutputStateToClients();
}

// ---- weekly schedule --------------------------------------------------------------------------

void CManager_Group_Wnd::SwitchScheduleZones(int day, bool on, int entry, const BYTE outputs[MAX_OUTPUT],
                                             int source) {
  // Entry and day select a table cell, and the source must stay below 16 because its bit has to
  // fit the 16-bit mask. Otherwise, or without a network, nothing is sent.
  if (day < 0 || day >= WEEK_DAYS || entry < 0 || entry >= MAX_SCHEDULE_ENTRY || !outputs || source < 0 ||
      source >= 16 || !m_pNetwork)
    return;
  CSystemConfig& sc = g_SystemConfig;
  BYTE zoneFlags[MAX_ZONE], groupFlags[MAX_GROUP];
  {
    // The flags are copied and the lock ends with this block, so the sends below do not hold up
    // other users of the schedule.
    CSingleLock lk(&sc.m_csWeekSchedule, TRUE);
    const _scheduler_list2& e = sc.m_WeekSchedule[entry][day];
    std::copy(std::begin(e.bZone), std::end(e.bZone), zoneFlags);
    std::copy(std::begin(e.bGroup), std::end(e.bGroup), groupFlags);
  }
  _zone_select zs = EmptySelect(0xFF);
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!groupFlags[g]) continue;
    const CArray<int, int>& zones = sc.m_Groups[g].arZones;
    for (int i = 0; i < zones.GetSize(); ++i)
      if (zones[i] >= 0 && zones[i] < ZoneCount()) AddZone(zs, zones[i]);
  }
  // A zone chosen both by its group and by itself sets the same bit twice, which changes nothing.
  for (int z = 0; z < ZoneCount(); ++z)
    if (zoneFlags[z]) AddZone(zs, z);
  // A Brak-served output keeps its own row.
  BYTE flags[MAX_OUTPUT] = {};
  WORD masks[MAX_OUTPUT] = {};
  for (int o = 0; o < MAX_OUTPUT; ++o) flags[o] = outputs[o] && !sc.m_OutputChannels[o].bBrakServed ? 1 : 0;
  const WORD bit = static_cast<WORD>(1u << source);
  if (on) {
    for (int o = 0; o < MAX_OUTPUT; ++o)
      if (flags[o]) masks[o] = bit;
    // The source is put on the outputs before the zones are switched. No hook is passed, so the
    // schedule leaves the on and off buttons' handshake alone.
    m_pNetwork->SendMixingMatrix(masks, flags, FALSE);
    m_pNetwork->SendZoneCommandA(zs, TRUE, bit);
    return;
  }
  m_pNetwork->SendMixingMatrix(masks, flags, TRUE);
  m_pNetwork->SendZoneCommandA(zs, FALSE, 0);
  // This method does not write wState, so it still holds what the outputs carried apart from the
  // schedule. The last frame puts that back: an output with 0x0004 gets source 2 again. Outputs
  // whose flag is 0 are not marked in the frame.
  for (int o = 0; o < MAX_OUTPUT; ++o) masks[o] = sc.m_OutputChannels[o].wState;
  m_pNetwork->SendMixingMatrix(masks, flags, FALSE);
}
