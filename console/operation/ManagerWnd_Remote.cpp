// The requests of remote clients as the operation screen carries them out. The link turns each
// request into one message; the handlers run the console's own operations for it. Every value a
// request carries is checked before it selects a table entry.
#include "common/accounts/Accounts.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/ui/paintdc.h"

// The zone selection the link queued with a request's message becomes the zones' selection.
void CManagerWnd::TakeRemoteSelection() {
  CNetwork_Wnd::ZoneSelection flags{};
  if (!m_pNetwork || !m_pNetwork->TakeRemoteSelection(flags)) return;
  for (int z = 0; z < MAX_ZONE; ++z) g_SystemConfig.m_Zones[z].bSelected = flags[static_cast<std::size_t>(z)];
}

LRESULT CManagerWnd::OnRemoteZones(WPARAM wParam, LPARAM lParam) {
  const bool all = (lParam & 1) != 0;
  if (!all) TakeRemoteSelection();  // the request's masks, when its value byte is 0
  // An ON brings its source value; an OFF uses the last ON's.
  if (lParam & 2) g_SystemConfig.m_wRemoteZoneValue = static_cast<WORD>((lParam >> 16) & 0xFFFF);
  m_wSourceMask = g_SystemConfig.m_wRemoteZoneValue;
  m_wndGroup.m_bAllSelected = all ? 1 : 0;
  std::fill(std::begin(m_wndGroup.m_bGroupSel), std::end(m_wndGroup.m_bGroupSel), 0);
  if (wParam)
    m_wndGroup.OnRemoteOn();
  else
    m_wndGroup.OnRemoteOff();
  return 0;
}

LRESULT CManagerWnd::OnRemoteSources(WPARAM wParam, LPARAM lParam) {
  // The value lives on the link's stack during this call only.
  const WORD mask = lParam ? *reinterpret_cast<const WORD*>(lParam) : 0;
  for (int i = 0; i < MAX_BRAK; ++i) g_SystemConfig.m_BrakInfo[i].nBrakSel = (wParam >> (8 + i)) & 1;
  if (wParam & 1)
    m_wndGroup.BrakBroadcastOn(FALSE, mask);
  else
    m_wndGroup.BrakBroadcastOff(FALSE);
  return 0;
}

LRESULT CManagerWnd::OnRemoteR(WPARAM wParam, LPARAM) {
  TakeRemoteSelection();
  SetPcemState(wParam != 0, false);
  m_wndEtc.PostMessage(WM_PCEM_LAMP, wParam != 0 ? 1 : 0, 0);
  return 0;
}

LRESULT CManagerWnd::OnRemotePower(WPARAM wParam, LPARAM) {
  m_wndEtc.SetPower(wParam != 0, false);
  return 0;
}

LRESULT CManagerWnd::OnRemoteSourceSelect(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  m_wSourceMask = *reinterpret_cast<const WORD*>(lParam);
  m_wndSource.SetSelection(m_wSourceMask);
  return 0;
}

// A remote client selects or deselects a group. What it may select comes from the account of
// its own session (its slot in the client list), never from the user number in the request: a
// user of role 2 with an output 1..8 selects only the group's zones of that output.
LRESULT CManagerWnd::OnRemoteUser(WPARAM wParam, LPARAM lParam) {
  const bool select = wParam != 0;
  const int group = static_cast<int>((lParam >> 8) & 0xFF);
  const int client = static_cast<int>((lParam >> 16) & 0xFF);
  if (group >= MAX_GROUP) return 0;
  _listmember account{};
  if (!m_pNetwork || !m_pNetwork->SessionAccount(client, account)) {
    g_EventLog.LogDebug(L" Network : ", L"Group request of client %d without a known account ignored", client);
    return 0;
  }
  int output = -1;  // every zone of the group
  if (account.role == ROLE_USER && account.output != 0)
    // An output outside 1..8 feeds none of the zones: the user selects nothing.
    output = account.output >= 1 && account.output <= MAX_OUTPUT ? account.output - 1 : MAX_OUTPUT;
  m_wndGroup.m_bGroupSel[group] = select ? 1 : 0;
  if (::IsWindow(m_wndGroup.m_hWnd)) {
    CClientDC dc(&m_wndGroup);
    m_wndGroup.DrawGroupButtons(&dc, 0, 0);
  }
  m_wndGroup.SelectGroupZones(group, select ? TRUE : FALSE, output);
  return 0;
}

LRESULT CManagerWnd::OnRemoteZoneMask(WPARAM wParam, LPARAM) {
  TakeRemoteSelection();
  if (wParam) {
    std::fill(std::begin(m_wndGroup.m_bGroupSel), std::end(m_wndGroup.m_bGroupSel), 0);
    if (::IsWindow(m_wndGroup.m_hWnd)) {
      CClientDC dc(&m_wndGroup);
      m_wndGroup.DrawGroupButtons(&dc, 0, 0);
    }
  }
  m_wndGroup.Redraw();
  return 0;
}

// A remote client's unit command, carried in the message (kind, unit, switch, value), goes to the
// monitor dialog of its kind; the unit must be one of the kind's units.
LRESULT CManagerWnd::OnRemoteDeviceCmd(WPARAM, LPARAM lParam) {
  const int kind = static_cast<int>(lParam & 0xFF);
  const int unit = static_cast<int>((lParam >> 8) & 0xFF);
  const int sw = static_cast<int>((lParam >> 16) & 0xFF);
  const int value = static_cast<int>((lParam >> 24) & 0xFF);
  switch (kind) {
    case 0:
      if (unit < CNetwork_Wnd::kPdUnits && sw == 1)
        ::PostMessage(g_SystemConfig.g_hWndMonPD, WM_MON_PD_POWER_SWITCH, unit, value == 1 ? 1 : 0);
      break;
    case 2:
      if (unit >= CNetwork_Wnd::kScUnits || value != 1) break;
      if (sw == 1) ::PostMessage(g_SystemConfig.g_hWndMonSC, WM_MON_SC_CONFIRM, unit, 0);
      if (sw == 2) ::PostMessage(g_SystemConfig.g_hWndMonSC, WM_MON_SC_TEST, unit, 0);
      break;
    case 3:
      if (unit < CNetwork_Wnd::kAfdUnits && value == 1 && sw == 1)
        ::PostMessage(g_SystemConfig.g_hWndMonAFD, WM_MON_AFD_TEST, unit, 0);
      break;
    default:
      break;  // PB units take no remote command
  }
  return 0;
}

// Levels and EQ: taken by the control page's controls, then sent. A request is sent only when
// the control took it: strip, output, band, level and position are checked there, the console's
// operator must be the administrator for levels, and the EP input keeps its floor.
LRESULT CManagerWnd::OnRemoteInputLevel(WPARAM wParam, LPARAM lParam) {
  CInput_Control* strips = m_wndControl.m_pInput.get();
  if (!strips) return 0;
  const int strip = static_cast<int>(wParam);
  const int level = strips->SetRemoteLevel(static_cast<int>(lParam), strip);
  if (level >= 0 && m_pNetwork) m_pNetwork->SendInputLevel(strip, level);
  return 0;
}

LRESULT CManagerWnd::OnRemoteOutputLevel(WPARAM wParam, LPARAM lParam) {
  COutput_Control* faders = m_wndControl.m_pOutput.get();
  if (!faders) return 0;
  const int output = static_cast<int>(wParam);
  const int level = faders->SetRemoteLevel(static_cast<int>(lParam), output);
  if (level >= 0 && m_pNetwork) m_pNetwork->SendOutputLevel(output, level);
  return 0;
}

LRESULT CManagerWnd::OnRemoteEq(WPARAM wParam, LPARAM lParam) {
  COutputEQ_Control* eq = m_wndControl.m_pEQ.get();
  if (!eq) return 0;
  const int band = static_cast<int>(wParam & 0xFF);
  const int output = static_cast<int>((wParam >> 8) & 0xFF);
  const int position = static_cast<int>(lParam);
  if (eq->SetRemoteBand(band, position, output) && m_pNetwork)
    m_pNetwork->SendOutputEq(output, COutputEQ_Control::kMaxPosition - position, band);
  return 0;
}

LRESULT CManagerWnd::OnRemotePcPlay(WPARAM wParam, LPARAM) {
  // Keys 1 play, 2 pause, 3 stop, 4 previous file, 5 next file.
  static constexpr int kCommand[] = {0, 2, 3, 4, 1, 5};
  if (wParam >= 1 && wParam <= 5) m_wndControl.DoPcPlayerCommand(kCommand[wParam]);
  return 0;
}

LRESULT CManagerWnd::OnRemoteZ(WPARAM wParam, LPARAM) {
  if (wParam)
    m_wndGroup.OnRemoteOn();
  else
    m_wndGroup.OnRemoteOff();
  return 0;
}
