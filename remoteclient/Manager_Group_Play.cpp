// The zone and group grid: ON and OFF on zones and Brak units, the drawing thread that follows the
// console's zone states, presets shown and released.
#include <algorithm>
#include <bit>
#include <iterator>

#include "platform/sys/sync.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Manager_Group_Wnd.h"
#include "remoteclient/Network_Wnd.h"

using kclient::ValidOutput;

namespace {

// Bits 0 to 9 of a state word are sources; the bits above mark other activity.
constexpr WORD kSourceMask = 0x3FF;
constexpr DWORD kEventWaitMs = 100, kSettleMs = 200, kStopWaitMs = 1000;
// The delay between switching zones off, or a redraw by the thread, and the look at whether the PC
// source still plays.
constexpr UINT kMicCheckMs = 50;

// upTo is exclusive: callers pass 9 to test flags 0 to 8 and leave out flag 9, which BuildLayout
// sets on zones and outputs in use.
bool AnyEvent(const BYTE* events, int upTo) {
  return std::any_of(events, events + upTo, [](BYTE f) { return f != 0; });
}

}  // namespace

// A zone counts as busy through its own events or those of its output, and ZonesOn and ZonesOff
// pass over it. A zone without a valid output is judged by its own flags alone.
bool CManager_Group_Wnd::ZoneBusy(int z) const {
  const _client_zone& zone = g_SystemConfig.m_Zones[z];
  if (AnyEvent(zone.m_bEvent, 9)) return true;
  return ValidOutput(zone.m_nOutput) && AnyEvent(g_SystemConfig.m_Outputs[zone.m_nOutput].m_bEvent, 9);
}

void CManager_Group_Wnd::SetLamp(int o, int state) {
  if (m_pScreen) m_pScreen->SetLamp(o, state);
}

// What an output plays when the sources s are started on it, by the sources' order for that
// output (a lower number wins); a lower priority than the output's own leaves it unchanged.
WORD CManager_Group_Wnd::MergePriority(WORD s, int o) {
  CSystemConfig& sc = g_SystemConfig;
  // A single source needs no comparison and is taken as it is, with its own order number.
  const int n = std::popcount(static_cast<unsigned>(s & kSourceMask));
  int best = 0;
  WORD bits = 0;
  for (int j = 0; j < kclient::kSourceBits; ++j) {
    if (!(s & (1u << j))) continue;
    const int order = sc.m_Sources[j].m_nOrder[o];
    if (n == 1) {
      best = order;
      bits = s;
      break;
    }
    // The first source sets the mark to beat and then joins through the equality branch. With
    // sources 0 and 2 of order 2 and 1, bit 0 is taken first, then source 2 beats it and bits
    // becomes 4.
    if (best == 0) best = order;
    if (order < best) {
      best = order;
      bits = static_cast<WORD>(1u << j);
    } else if (order == best) {
      bits = static_cast<WORD>(bits | (1u << j));
    }
  }
  // A reference into the screen's table, so the assignment below is remembered for the next
  // request. m_pScreen must not be null here; ZonesOn tests it.
  int& priority = m_pScreen->m_nOutputPriority[o];
  const WORD state = sc.m_Outputs[o].m_wState;
  // An idle output takes the sources whatever priority is stored for it. Take an output playing
  // with priority 3: order 2 replaces what plays, order 3 joins it, and order 5 leaves it alone
  // and raises the conflict flag.
  if (state == 0 || best < priority) {
    priority = best;
    return bits;
  }
  if (best == priority) return static_cast<WORD>(bits | state);
  m_bPriorityConflict = 1;
  return state;
}

// With m_bOutputInfoFlag set the sources are simply added to what plays; otherwise the priorities
// decide.
WORD CManager_Group_Wnd::PlayRule(WORD s, int o) {
  const WORD state = g_SystemConfig.m_Outputs[o].m_wState;
  if (g_SystemConfig.m_bOutputInfoFlag) return state == 0 ? s : static_cast<WORD>(state | s);
  return MergePriority(s, o);
}

// Starts the selected sources on all permitted zones or on the selected ones. The local mirror is
// changed first, then one request with a bit per zone is sent, then lamps and cells are drawn.
void CManager_Group_Wnd::ZonesOn(BOOL bAll) {
  CSystemConfig& sc = g_SystemConfig;
  bool refused = false, conflict = false;
  {
    // DrawZonePage takes g_csGrid again further down, so the lock has to be a recursive one.
    std::lock_guard lk(g_csGrid);
    if (!m_pScreen || !m_pScreen->m_pNetwork) return;
    const WORD s = m_pScreen->m_wSelSources;
    // m_bRemoteLock must be nonzero for a request to go out; the drawing thread sets it after its
    // pass.
    if (!sc.m_bRemoteLock || s == 0) return;
    // Counted before any zone is changed, so all zones of one output are judged by the same
    // number.
    int count[kclient::kOutputs];
    for (int o = 0; o < kclient::kOutputs; ++o)
      count[o] = std::popcount(static_cast<unsigned>(sc.m_Outputs[o].m_wState & kSourceMask));
    m_bPriorityConflict = 0;
    WORD words[10] = {};
    bool touched[kclient::kOutputs] = {};
    if (!bAll) {
      // Marked groups are turned into zone selections, limited to permitted zones, and then
      // unmarked.
      for (int g = 0; g < kClientGroups; ++g) {
        if (!m_bGroupSel[g]) continue;
        for (int z : sc.m_Groups[g].m_Zones)
          if (z >= 0 && z < kClientZones) sc.m_Zones[z].m_bSelected = sc.m_Zones[z].m_bPermitted;
      }
      std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
    }
    for (int z = 0; z < ZoneCount(); ++z) {
      _client_zone& zone = sc.m_Zones[z];
      if (!(bAll ? zone.m_bPermitted : zone.m_bSelected)) continue;
      const int o = zone.m_nOutput;
      if (!ValidOutput(o) || ZoneBusy(z) || !sc.m_Outputs[o].m_bEvent[9]) continue;
      _client_output& out = sc.m_Outputs[o];
      // The limit looks at what played before this request. An output with four sources refuses a
      // fifth, but takes a request whose sources it already plays.
      if (count[o] < 4 || (out.m_wState & s) == s) {
        zone.m_bState[9] = 1;
        // Several zones may share an output. The first sets the output's state and priority; the
        // next finds its sources there with equal priority, and joining them changes nothing.
        zone.m_wSources = PlayRule(s, o);
        out.m_wState = zone.m_wSources;
        // One bit per zone in words of 16: zone 37 is bit 5 of word 2.
        words[z / 16] = static_cast<WORD>(words[z / 16] | (1u << (z % 16)));
        touched[o] = true;
      } else {
        refused = true;
      }
    }
    m_pScreen->m_pNetwork->SendRemoteZoneSelect(1, 0, words, s);
    for (int o = 0; o < kclient::kOutputs; ++o) {
      const _client_output& out = sc.m_Outputs[o];
      if (!out.m_bOverride && !AnyEvent(out.m_bEvent, 9) && out.m_wState != 0) SetLamp(o, 10);
    }
    // Zones that were already playing on a changed output, but were not selected, take over the
    // output's new sources so that their icons match it.
    if (!bAll) {
      for (int o = 0; o < kclient::kOutputs; ++o) {
        const _client_output& out = sc.m_Outputs[o];
        if (!touched[o] || out.m_bOverride) continue;
        for (int z : out.m_Zones) {
          _client_zone& zone = sc.m_Zones[z];
          if (zone.m_bState[9] && !zone.m_bSelected && !ZoneBusy(z)) zone.m_wSources = out.m_wState;
        }
      }
    }
    CClientDC dc(this);
    DrawZonePage(&dc, 0, 0);
    // Copied to a local while the lock is held, because the message is shown after its release.
    conflict = m_bPriorityConflict != 0;
    m_bPriorityConflict = 0;
  }
  // The messages come after the lock: the receive and drawing threads go on meanwhile.
  if (conflict) kclient::ShowText(13, bAll ? 12 : 11);
  if (refused) kclient::ShowText(14, 11);
}

// Stops all permitted zones, or those of the marked groups and the selected ones. Busy zones keep
// playing. An output becomes idle according to the zones freed on it.
void CManager_Group_Wnd::ZonesOff(BOOL bAll) {
  CSystemConfig& sc = g_SystemConfig;
  std::lock_guard lk(g_csGrid);
  if (!sc.m_bRemoteLock || !m_pScreen || !m_pScreen->m_pNetwork) return;
  const WORD s = m_pScreen->m_wSelSources;
  WORD words[10] = {};
  bool touched[kclient::kOutputs] = {};
  // Clears the zone in the mirror and records it twice: as a bit for the request and as a touched
  // output for the clean-up afterwards.
  auto freeZone = [&](int z) {
    _client_zone& zone = sc.m_Zones[z];
    zone.m_bState[9] = 0;
    zone.m_wSources = 0;
    words[z / 16] = static_cast<WORD>(words[z / 16] | (1u << (z % 16)));
    if (ValidOutput(zone.m_nOutput)) touched[zone.m_nOutput] = true;
  };
  // State and priority are cleared together, so no old priority stays behind for an output that
  // plays nothing.
  auto idle = [&](int o) {
    sc.m_Outputs[o].m_wState = 0;
    m_pScreen->m_nOutputPriority[o] = 0;
  };
  CNetwork_Wnd* net = m_pScreen->m_pNetwork;
  CClientDC dc(this);
  if (bAll) {
    for (int z = 0; z < ZoneCount(); ++z)
      if (sc.m_Zones[z].m_bPermitted && !ZoneBusy(z)) freeZone(z);
    // A ROLE_USER client names just the zones it freed; other roles send all bits set, with the
    // second argument 1.
    if (sc.m_nRole == ROLE_USER) {
      net->SendRemoteZoneSelect(0, 0, words, 0);
    } else {
      WORD all[10];
      std::fill(std::begin(all), std::end(all), static_cast<WORD>(0xFFFF));
      net->SendRemoteZoneSelect(0, 1, all, 0);
    }
    DrawZonePage(&dc, 0, 0);
    for (int o = 0; o < kclient::kOutputs; ++o)
      if (touched[o] && !sc.m_Outputs[o].m_bOverride && !AnyEvent(sc.m_Outputs[o].m_bEvent, 9)) idle(o);
  } else {
    for (int g = 0; g < kClientGroups; ++g) {
      if (!m_bGroupSel[g]) continue;
      for (int z : sc.m_Groups[g].m_Zones)
        if (z >= 0 && z < kClientZones && !ZoneBusy(z)) freeZone(z);
    }
    // True when no zone is unselected, which includes a count of zero zones.
    bool everySelected = true;
    for (int z = 0; z < ZoneCount(); ++z) everySelected = everySelected && sc.m_Zones[z].m_bSelected;
    for (int z = 0; z < ZoneCount(); ++z) {
      const _client_zone& zone = sc.m_Zones[z];
      // Zones freed through their group have state 9 cleared already and are not taken twice.
      if (zone.m_bState[9] && (zone.m_bSelected || everySelected) && !ZoneBusy(z)) freeZone(z);
    }
    net->SendRemoteZoneSelect(0, 0, words, s);
    // With all zones selected each output is cleared, whether or not one of its zones was freed
    // above.
    if (everySelected)
      for (int o = 0; o < kclient::kOutputs; ++o) idle(o);
    DrawZonePage(&dc, 0, 0);
    for (int o = 0; o < kclient::kOutputs; ++o) {
      const _client_output& out = sc.m_Outputs[o];
      if (!touched[o] || out.m_bOverride) continue;
      // An output shared by several zones stays active while one of them still plays.
      const bool plays = std::any_of(out.m_Zones.begin(), out.m_Zones.end(),
                                     [&](int z) { return sc.m_Zones[z].m_bState[9] != 0; });
      if (!plays) idle(o);
    }
  }
  for (int o = 0; o < kclient::kOutputs; ++o) {
    const _client_output& out = sc.m_Outputs[o];
    // Lamps of overridden outputs and of outputs with an event are left alone, as are those with
    // bits 12 to 15 set: state 0x1001 changes no lamp, 0x0001 gives lamp state 10.
    if (out.m_bOverride || AnyEvent(out.m_bEvent, 9)) continue;
    if (out.m_wState == 0)
      SetLamp(o, 0);
    else if (!(out.m_wState & 0xF000))
      SetLamp(o, 10);
  }
  SetTimer(kMicCheckTimer, kMicCheckMs, nullptr);
}

// Plays the selected sources on the Brak units in mode 1. Each unit has two outputs and each
// output gets one source.
void CManager_Group_Wnd::BrakOn() {
  CSystemConfig& sc = g_SystemConfig;
  if (!m_pScreen || !m_pScreen->m_pNetwork) return;
  std::lock_guard lk(g_csGrid);
  const WORD s = m_pScreen->m_wSelSources;
  // The two lowest selected sources are used. Selection 10110 in binary gives first 1 and second
  // 2, so the outputs get the words 2 and 4; source 4 stays in the unit's own word but reaches no
  // output.
  int first = -1, second = -1;
  for (int j = 0; j < kclient::kSourceBits; ++j) {
    if (!(s & (1u << j))) continue;
    if (first < 0)
      first = j;
    else if (second < 0)
      second = j;
  }
  // With one source selected both outputs play it.
  if (second < 0) second = first;
  for (_client_brak& b : sc.m_Brak) {
    if (b.m_nMode != 1) continue;
    b.m_bActive = 1;
    b.m_wSources = s;
    const int outputs[2] = {b.m_nOutput1, b.m_nOutput2};
    const int bits[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
      if (!ValidOutput(outputs[i]) || bits[i] < 0) continue;
      sc.m_Outputs[outputs[i]].m_wState = static_cast<WORD>(1u << bits[i]);
      // The override keeps ReleasePreset and the touched-output clean-up in ZonesOff from clearing
      // this output.
      sc.m_Outputs[outputs[i]].m_bOverride = 1;
      SetLamp(outputs[i], 10);
    }
  }
  m_pScreen->m_pNetwork->SendRemoteSourceMask(1, s);
  CClientDC dc(this);
  DrawBrakPage(&dc, 0, 0);
}

void CManager_Group_Wnd::BrakOff() {
  CSystemConfig& sc = g_SystemConfig;
  if (!m_pScreen || !m_pScreen->m_pNetwork) return;
  {
    std::lock_guard lk(g_csGrid);
    m_pScreen->m_pNetwork->SendRemoteSourceMask(0, m_pScreen->m_wSelSources);
    for (_client_brak& b : sc.m_Brak) {
      // Units that are selected but not active are passed over, so outputs they do not hold are
      // not cleared.
      if (b.m_nMode != 1 || !b.m_bActive) continue;
      b.m_bActive = 0;
      b.m_wSources = 0;
      for (int o : {b.m_nOutput1, b.m_nOutput2}) {
        if (!ValidOutput(o)) continue;
        sc.m_Outputs[o].m_wState = 0;
        sc.m_Outputs[o].m_bOverride = 0;
      }
    }
    CClientDC dc(this);
    DrawBrakPage(&dc, 0, 0);
  }
  m_pScreen->RefreshBrakLamps();
}

// ---- presets ----------------------------------------------------------------------------------

void CManager_Group_Wnd::ShowPreset(int preset) {
  // Shows a preset in the local mirror: selection, zones and Brak units. It sends nothing to the
  // network itself.
  if (preset < 0 || preset >= 12 || !m_pScreen) return;  // no such preset: nothing shown
  CSystemConfig& sc = g_SystemConfig;
  std::lock_guard lk(g_csGrid);
  const _client_preset& p = sc.m_Presets[preset];
  m_nPreset = preset;
  m_pScreen->m_wSelSources = p.m_wSources;
  // Runs over the whole array and not just ZoneCount(), so no entry keeps a mark from before.
  for (int z = 0; z < kClientZones; ++z) {
    _client_zone& zone = sc.m_Zones[z];
    if (!p.m_bZone[z]) {
      // Other activity (bits 10..15) is the console's to clear, as on a preset's release.
      zone.m_bState[9] = 0;
      zone.m_wSources = static_cast<WORD>(zone.m_wSources & ~kSourceMask);
      zone.m_bSelected = 0;
    } else if (zone.m_bPermitted) {
      // The zone shows what its output plays in the mirror, not the preset's own source word. A
      // preset zone that is not permitted is left as it was.
      zone.m_bState[9] = 1;
      if (ValidOutput(zone.m_nOutput)) zone.m_wSources = sc.m_Outputs[zone.m_nOutput].m_wState;
      zone.m_bSelected = 1;
    }
  }
  for (_client_brak& b : sc.m_Brak) {
    b.m_bActive = 0;
    b.m_nMode = 0;
    b.m_wSources = 0;
  }
  RedrawGroups();
  CClientDC dc(this);
  if (m_nPage == kBrakPage)
    DrawBrakPage(&dc, 0, 0);
  else
    DrawZonePage(&dc, 0, 0);
  // The next ON or OFF then works on the preset's selected zones and not on all.
  m_bAllSelected = 0;
}

// Takes the sources off permitted zones and off outputs no Brak unit overrides, keeping other
// activity: 0x1003 becomes 0x1000.
void CManager_Group_Wnd::ReleasePreset() {
  CSystemConfig& sc = g_SystemConfig;
  std::lock_guard lk(g_csGrid);
  for (int z = 0; z < ZoneCount(); ++z) {
    _client_zone& zone = sc.m_Zones[z];
    if (!zone.m_bPermitted) continue;
    zone.m_wSources = static_cast<WORD>(zone.m_wSources & ~kSourceMask);
    std::fill(std::begin(zone.m_bState), std::end(zone.m_bState), 0);
  }
  for (_client_output& out : sc.m_Outputs)
    if (!out.m_bOverride) out.m_wState = static_cast<WORD>(out.m_wState & ~kSourceMask);
  for (_client_brak& b : sc.m_Brak) {
    b.m_bActive = 0;
    b.m_nMode = 0;
    b.m_wSources = 0;
  }
  CClientDC dc(this);
  if (m_nPage == kBrakPage)
    DrawBrakPage(&dc, 0, 0);
  else
    DrawZonePage(&dc, 0, 0);
}

// ---- the drawing thread -----------------------------------------------------------------------

CManager_Group_Wnd::DrawShared::DrawShared()
    : drawEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// Runs when the last owner lets go. The thread holds its own shared_ptr, so the handles stay open
// while it waits on them.
CManager_Group_Wnd::DrawShared::~DrawShared() {
  ::CloseHandle(drawEvent);
  ::CloseHandle(stopEvent);
}

// The event is a manual-reset one: it stays set until the thread resets it, so several calls
// before that lead to one redraw.
void CManager_Group_Wnd::RequestRedraw() {
  if (m_pDraw) ::SetEvent(m_pDraw->drawEvent);
}

bool CManager_Group_Wnd::RedrawPage(DrawShared& p) {
  std::lock_guard lk(g_csGrid);
  CManager_Group_Wnd* grid = p.grid;
  // StopDrawThread has let go of the grid; false ends the thread's loop.
  if (!grid) return false;
  {
    CClientDC dc(grid);
    if (grid->m_nPage == kBrakPage)
      grid->DrawBrakPage(&dc, 0, 0);
    else
      grid->DrawZonePage(&dc, 0, 0);
  }
  grid->SetTimer(kMicCheckTimer, kMicCheckMs, nullptr);
  ++grid->m_nThreadRedraws;
  return true;
}

// Waits for the console's states and redraws once for every burst that comes within 200 ms; the
// redraw allows the next zone request. Touches the grid and the mirror only under g_csGrid while
// the grid is still drawn.
void CManager_Group_Wnd::DrawThread(const std::shared_ptr<DrawShared>& p) {
  while (p->run) {
    // A wait that runs out leaves the event alone: a request set just then is still taken.
    if (::WaitForSingleObject(p->drawEvent, kEventWaitMs) != WAIT_OBJECT_0) continue;
    // StopDrawThread sets the same event to wake the thread, so a wake-up is not necessarily a
    // redraw request.
    if (!p->run) break;
    ::WaitForSingleObject(p->stopEvent, kSettleMs);  // the 200 ms that gather a burst
    if (!p->run) break;
    // Taken before the mirror is read: a state stored from here on asks for the next redraw.
    ::ResetEvent(p->drawEvent);
    bool draw;
    {
      std::lock_guard lk(g_csGrid);
      if (!p->grid) break;
      // While the flag is set the pass skips the drawing but still sets m_bRemoteLock below.
      draw = !g_SystemConfig.m_bZoneUpdatePending;
    }
    if (draw && !RedrawPage(*p)) break;
    std::lock_guard lk(g_csGrid);
    if (!p->grid) break;
    g_SystemConfig.m_bRemoteLock = 1;
  }
}

// Can be called repeatedly: without a thread it returns true at once. CreateGrid uses it before
// starting a new thread, the destructor before freeing what the thread draws with.
bool CManager_Group_Wnd::StopDrawThread() {
  // Moved out first, so RequestRedraw finds nothing to signal from here on.
  std::shared_ptr<DrawShared> p = std::move(m_pDraw);
  m_pDraw.reset();
  if (!p) return true;
  {
    // After this the thread leaves the grid alone, whether it ends in time or not.
    std::lock_guard lk(g_csGrid);
    p->grid = nullptr;
  }
  ::SetEvent(p->drawEvent);
  // Called after g_csGrid is released. The thread needs that lock to get through its loop, so
  // waiting with it held would stall both.
  return ksys::StopThread(m_hDrawThread, &p->run, p->stopEvent, kStopWaitMs);
}

// Timer 7911: the PC microphone goes off once the PC source plays on no output.
void CManager_Group_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kMicCheckTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // One check per request; ZonesOff or a redraw starts the next.
  KillTimer(kMicCheckTimer);
  // Set by the system panel when the microphone is switched on; outside the source range there is
  // nothing to check.
  const int pc = g_SystemConfig.m_nPCSourceIndex;
  if (pc < 0 || pc >= kclient::kSourceBits || !m_pScreen) return;
  bool plays = false;
  {
    // Held for the scan alone and released before MicOff. PC source 3 is looked for as bit value 8
    // in each output's state.
    std::lock_guard lk(g_csGrid);
    for (const _client_output& out : g_SystemConfig.m_Outputs) plays = plays || (out.m_wState & (1u << pc));
  }
  if (!plays && m_pScreen->m_wndEtc.m_bMic) m_pScreen->m_wndEtc.MicOff();
}
