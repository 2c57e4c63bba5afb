/*
 * Operator clicks, calls from the host and the dialogs' state messages all end in a few state
 * members here; a path sets the state first and then repaints the element concerned. The system
 * power fans out from m_bPower: a command and a client report through the network object, and,
 * with PD monitoring in use, a request left in g_GrolbalControl for the device monitor. While
 * m_bPDPowerSwitching is 1, new power commands are refused. The dialogs' window handles are
 * published in g_SystemConfig once the windows exist and withdrawn before they are destroyed.
 */
#include "console/operation/Manager_ETC_Wnd.h"

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/monitor/Dlg_Mon_AFD.h"
#include "console/monitor/Dlg_Mon_PDPB.h"
#include "console/monitor/Dlg_Mon_SC.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"

namespace {

const wchar_t* const kSystem = L" System : ";
const wchar_t* const kKindText[CManager_ETC_Wnd::kMonitorKinds] = {L"PD", L"PB", L"SC", L"AFD"};
// An event of kinds 0..8 on an output (PCEM, EP MIC, fire, TIMER, remote microphones).
constexpr WORD kAnyEventBits = 0xFC00;

bool InUse(int kind) { return g_SystemConfig.m_Monitoring.bUse[kind] != 0; }
bool PdMonitored() { return InUse(0); }

// The published handle that messages for the dialog of this kind are posted to. Returning a
// reference lets one switch serve comparing, setting and clearing. Anything but 0..2 falls to AFD,
// so callers keep to 0..3.
std::atomic<HWND>& DialogHandle(int kind) {
  CSystemConfig& sc = g_SystemConfig;
  switch (kind) {
    case 0: return sc.g_hWndMonPD;
    case 1: return sc.g_hWndMonPB;
    case 2: return sc.g_hWndMonSC;
    default: return sc.g_hWndMonAFD;
  }
}

// True as soon as one output has one of the bits set. With 0xFFFF, as OnPowerPressed passes it, a
// single source or event bit on a single output is enough.
bool AnyOutputCarries(WORD bits) {
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels)
    if (out.wState & bits) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CManager_ETC_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_PCEM_LAMP, &CManager_ETC_Wnd::OnPcemLamp)
  ON_MESSAGE(WM_MON_PD_STATE, &CManager_ETC_Wnd::OnPdState)
  ON_MESSAGE(WM_MON_PB_STATE, &CManager_ETC_Wnd::OnPbState)
  ON_MESSAGE(WM_MON_SC_STATE, &CManager_ETC_Wnd::OnScState)
  ON_MESSAGE(WM_MON_AFD_STATE, &CManager_ETC_Wnd::OnAfdState)
END_MESSAGE_MAP()

CManager_ETC_Wnd::CManager_ETC_Wnd()
    : m_rcPower(16, 52, 103, 84),
      m_rcPcem(129, 44, 201, 101),
      m_rcMonitor{CRect(228, 35, 278, 56), CRect(283, 35, 333, 56), CRect(228, 72, 278, 93), CRect(283, 72, 333, 93)},
      m_nMonitorState{1, 1, 1, 1} {}

// Covers a panel that goes without OnDestroy; after OnDestroy the pointers are empty and the call
// does nothing.
CManager_ETC_Wnd::~CManager_ETC_Wnd() { DestroyDialogs(); }

void CManager_ETC_Wnd::OnDestroy() {
  DestroyDialogs();
  CWnd::OnDestroy();
}

void CManager_ETC_Wnd::DestroyDialogs() {
  // The dialogs go with the panel; the device monitor posts to them no more.
  for (int k = 0; k < kMonitorKinds; ++k) {
    if (!m_pMonDlg[k]) continue;
    // The handle is withdrawn before the window goes, and only if it is still this dialog's own; a
    // handle put there since by another dialog stays. The comparison needs m_hWnd, so it has to
    // come before DestroyWindow.
    if (DialogHandle(k) == m_pMonDlg[k]->m_hWnd) DialogHandle(k) = nullptr;
    if (::IsWindow(m_pMonDlg[k]->m_hWnd)) m_pMonDlg[k]->DestroyWindow();
    m_pMonDlg[k].reset();
  }
}

CMonDlgFrame* CManager_ETC_Wnd::MonitorDialog(int kind) const {
  return kind >= 0 && kind < kMonitorKinds ? m_pMonDlg[kind].get() : nullptr;
}

void CManager_ETC_Wnd::CreateMonitorDialogs() {
  static const UINT templates[kMonitorKinds] = {CDlg_Mon_PD::IDD, CDlg_Mon_PB::IDD, CDlg_Mon_SC::IDD,
                                                CDlg_Mon_AFD::IDD};
  for (int k = 0; k < kMonitorKinds; ++k) {
    switch (k) {
      case 0: m_pMonDlg[k] = std::make_unique<CDlg_Mon_PD>(); break;
      case 1: m_pMonDlg[k] = std::make_unique<CDlg_Mon_PB>(); break;
      case 2: m_pMonDlg[k] = std::make_unique<CDlg_Mon_SC>(); break;
      default: m_pMonDlg[k] = std::make_unique<CDlg_Mon_AFD>(); break;
    }
    CMonDlgFrame& dlg = *m_pMonDlg[k];
    dlg.Create(templates[k], this);
    dlg.ShowWindow(SW_HIDE);
    // Published only now because Create has to give the window first.
    DialogHandle(k) = dlg.m_hWnd;
    dlg.m_pNetwork = m_pNetwork;
    dlg.m_hWndSystemPanel = m_hWnd;
    dlg.LoadNames();
  }
  for (int k = 0; k < kMonitorKinds; ++k) m_nMonitorState[k] = InUse(k) ? 1 : 0;
  CopyLampStates();
}

// ---- drawing ----

void CManager_ETC_Wnd::DrawPowerButton(CDC* pDC, int x, int y) {
  // A running switch-over outranks the plain state: picture 2 while it runs, otherwise 1 for on
  // and 0 for off.
  const int image = g_GrolbalControl.m_bPDPowerSwitching == 1 ? 2 : m_bPower ? 1 : 0;
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Manager_btn_power[image], x + m_rcPower.left, y + m_rcPower.top);
}

void CManager_ETC_Wnd::DrawPcemButton(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Manager_btn_source_em[m_bPcem ? 1 : 0], x + m_rcPcem.left,
                     y + m_rcPcem.top);
}

void CManager_ETC_Wnd::DrawMonitorLamp(CDC* pDC, int kind, int x, int y) {
  if (kind < 0 || kind >= kMonitorKinds || !pDC) return;
  const int state = m_nMonitorState[kind];
  CRect r = m_rcMonitor[kind];
  r.OffsetRect(x, y);
  if (state >= 0 && state <= 2) kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Monitor_btn_mon[state], r.left, r.top);
  // DT_SINGLELINE without DT_VCENTER puts the text at the top edge, so the rectangle moves down
  // first: for PD at offset 0 from y 35 to y 39.
  r.OffsetRect(0, 4);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(kKindText[kind], &r, DT_CENTER | DT_SINGLELINE);
}

void CManager_ETC_Wnd::RedrawPower() {
  // Without a window there is nothing to paint on; the state is already stored and shows when the
  // host next draws the panel.
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawPowerButton(&dc, 0, 0);
}

void CManager_ETC_Wnd::RedrawPcem() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawPcemButton(&dc, 0, 0);
}

void CManager_ETC_Wnd::RedrawLamp(int kind) {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawMonitorLamp(&dc, kind, 0, 0);
}

void CManager_ETC_Wnd::CopyLampStates() {
  for (int k = 0; k < kMonitorKinds; ++k) g_GrolbalControl.m_nMonitorLamp[k] = m_nMonitorState[k];
}

// ---- the operator's clicks ----

void CManager_ETC_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // On a locked console a press brings the box and nothing else; no lamp is noted, so the release
  // that follows opens no dialog.
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  if (m_rcPower.PtInRect(point)) {
    OnPowerPressed();
  } else if (m_rcPcem.PtInRect(point)) {
    OnPcemPressed();
  } else {
    // A lamp press is only noted here; OnLButtonUp opens the dialog.
    for (int k = 0; k < kMonitorKinds; ++k)
      if (m_rcMonitor[k].PtInRect(point)) m_nPressedLamp = k;
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// The operator's own switch. Unlike SetPower it asks before cutting a broadcast, saves the new
// state in m_nLastPD and writes it to the event log.
void CManager_ETC_Wnd::OnPowerPressed() {
  auto& gc = g_GrolbalControl;
  if (gc.m_bPDPowerSwitching == 1) return;
  if (m_bPower && AnyOutputCarries(0xFFFF)) {
    CDlg_StopOnAir ask;
    ask.m_strText[0] = GetLanguageText(kTextStopOnAir);
    // The question comes before the flip of m_bPower, so a refusal leaves button, controller and
    // units as they were.
    if (ask.DoModal() != IDOK) return;
  }
  m_bPower = m_bPower ? 0 : 1;
  const bool on = m_bPower != 0;
  gc.m_nLastPD = on ? 1 : 0;
  RedrawPower();
  if (m_pNetwork) m_pNetwork->SendPowerOnOff(on ? TRUE : FALSE);
  if (PdMonitored()) {
    // The device monitor writes the PD power register of every unit on its next turns.
    gc.m_byPDPowerValue = on ? 1 : 0;
    gc.m_bPDPowerRepeat = 1;
    // The pending flag is raised last, after the value and the repeat flag that belong to it;
    // SetPower and PdFollowSystemPower keep the same order.
    gc.m_bPDPowerPending = 1;
  }
  g_EventLog.LogEvent(kSystem, on ? L"Power is On!" : L"Power is Off!");
  if (m_pNetwork) m_pNetwork->SendPowerStateToClients(on ? 1 : 0);
  if (PdMonitored()) ::PostMessage(g_SystemConfig.g_hWndMonPD, WM_MON_PD_SYSTEM_POWER, on ? 1 : 0, 0);
}

void CManager_ETC_Wnd::OnPcemPressed() {
  const CSystemConfig& sc = g_SystemConfig;
  // The clamp keeps the loop inside m_Zones whatever count the configuration holds.
  const int zones = std::clamp(sc.m_nZoneCount, 0, MAX_ZONE);
  bool selected = false;
  for (int z = 0; z < zones && !selected; ++z) selected = sc.m_Zones[z].bSelected != 0;
  // Without a selected zone the press does nothing, whether PCEM would go on or off.
  if (!selected) return;
  m_bPcem = m_bPcem ? 0 : 1;
  const bool on = m_bPcem != 0;
  if (m_pManager) {
    // The manager takes the new PCEM state first and the power follows: on forces it on with
    // noRecord set, off leaves the decision to PowerRestore.
    m_pManager->SetPcemState(on, true);
    if (on)
      SetPower(true, true);
    else
      m_pManager->PowerRestore();  // unless an event still holds some output
  }
  RedrawPcem();
  g_EventLog.LogEvent(kSystem, on ? L"PCEM is On!" : L"PCEM is Off!");
}

void CManager_ETC_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  const int k = m_nPressedLamp;
  // Forgotten at once, so that a later release without a press on a lamp opens nothing. The
  // release point is not tested: the lamp that was pressed decides, even if the pointer has left
  // it.
  m_nPressedLamp = -1;
  if (k >= 0 && k < kMonitorKinds && InUse(k) && m_pMonDlg[k]) m_pMonDlg[k]->ShowWindow(SW_SHOW);
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- system power ----

void CManager_ETC_Wnd::SetPower(bool on, bool noRecord) {
  auto& gc = g_GrolbalControl;
  // A request during a switch-over is dropped, not kept for later; the redraw shows the
  // switch-over picture again.
  if (gc.m_bPDPowerSwitching == 1) {
    RedrawPower();
    return;
  }
  m_bPower = on ? 1 : 0;
  if (m_pNetwork) {
    m_pNetwork->SendPowerOnOff(on ? TRUE : FALSE);
    m_pNetwork->SendPowerStateToClients(on ? 1 : 0);
  }
  // SetPower commands the PD units once m_nPDPower[0] is no longer -1. While it is still -1 they
  // are left to PdFollowSystemPower, which tests for exactly the opposite.
  if (PdMonitored() && gc.m_nPDPower[0] != -1) {
    gc.m_byPDPowerValue = on ? 1 : 0;
    gc.m_bPDPowerRepeat = 1;
    gc.m_bPDPowerPending = 1;
    ::PostMessage(g_SystemConfig.g_hWndMonPD, WM_MON_PD_SYSTEM_POWER, on ? 1 : 0, noRecord ? 1 : 0);
  }
  RedrawPower();
}

// During a switch-over the button counts as on and m_nLastPD becomes 1, whatever `on` says. The
// call that ends it takes the state from `on` and lets power commands through again, but leaves
// m_nLastPD alone.
void CManager_ETC_Wnd::SetPdPowerLamp(bool switching, bool on) {
  auto& gc = g_GrolbalControl;
  if (switching) {
    gc.m_bPDPowerSwitching = 1;
    m_bPower = 1;
    gc.m_nLastPD = 1;
  } else {
    m_bPower = on ? 1 : 0;
    gc.m_bPDPowerSwitching = 0;
  }
  RedrawPower();
}

void CManager_ETC_Wnd::PdFollowSystemPower() {
  auto& gc = g_GrolbalControl;
  if (!PdMonitored() || gc.m_bPDPowerSwitching == 1 || gc.m_nPDPower[0] != -1) return;
  gc.m_byPDPowerValue = m_bPower ? 1 : 0;
  gc.m_bPDPowerRepeat = 1;
  gc.m_bPDPowerPending = 1;
}

// Adds the saved state at the end of a switch-over: (false, false) leaves m_nLastPD at 0, where
// SetPdPowerLamp alone would leave the 1 set while switching.
void CManager_ETC_Wnd::SetPdPowerState(bool switching, bool on) {
  SetPdPowerLamp(switching, on);
  if (!switching) g_GrolbalControl.m_nLastPD = on ? 1 : 0;
}

// Changes the button only. OnRemoteR has already given the PCEM state to the host when it posts
// this message.
LRESULT CManager_ETC_Wnd::OnPcemLamp(WPARAM wParam, LPARAM) {
  m_bPcem = wParam != 0 ? 1 : 0;
  RedrawPcem();
  return 0;
}

// ---- monitor lamps ----

LRESULT CManager_ETC_Wnd::OnMonitorState(int kind, WPARAM fault) {
  // A fault outranks use: state 2 even for a kind that is not in use, otherwise 1 or 0 by the
  // monitoring setting.
  m_nMonitorState[kind] = fault ? 2 : InUse(kind) ? 1 : 0;
  RedrawLamp(kind);
  return 0;
}

LRESULT CManager_ETC_Wnd::OnPdState(WPARAM wParam, LPARAM) { return OnMonitorState(0, wParam); }
LRESULT CManager_ETC_Wnd::OnPbState(WPARAM wParam, LPARAM) { return OnMonitorState(1, wParam); }
LRESULT CManager_ETC_Wnd::OnScState(WPARAM wParam, LPARAM) { return OnMonitorState(2, wParam); }
LRESULT CManager_ETC_Wnd::OnAfdState(WPARAM wParam, LPARAM) { return OnMonitorState(3, wParam); }

void CManager_ETC_Wnd::SetMonitorError(int flag, int kind) {
  if (kind < 0 || kind >= kMonitorKinds) return;
  // Another flag value does not clear an error; it only redraws the lamp as it stands.
  if (flag == 1) m_nMonitorState[kind] = 2;
  RedrawLamp(kind);
  CopyLampStates();
}

void CManager_ETC_Wnd::ResetMonitorLamps() {
  for (int k = 0; k < kMonitorKinds; ++k)
    if (!InUse(k)) {
      // Kinds in use keep their state, an error included.
      m_nMonitorState[k] = 0;
      RedrawLamp(k);
    }
  CopyLampStates();
}

void CManager_ETC_Wnd::OnDeviceError(int kind, int unit) {
  if (kind >= 0 && kind < kMonitorKinds) {
    // The error table is flat with kPdUnits entries for each kind, whatever number of units the
    // kind has: unit 2 of kind 3 is entry 3 * kPdUnits + 2. The unit is therefore checked against
    // that row length.
    const bool silent = m_pNetwork && unit >= 0 && unit < CNetwork_Wnd::kPdUnits &&
                        m_pNetwork->m_bUnitCommError[kind * CNetwork_Wnd::kPdUnits + unit] != 0;
    // The dialog hears of the unit only if the table confirms the error. The lamp is not set here
    // for a single unit.
    if (silent && m_pMonDlg[kind]) m_pMonDlg[kind]->SetUnitCommError(unit);
  } else if (kind == -1) {
    static const int units[kMonitorKinds] = {CNetwork_Wnd::kPdUnits, CNetwork_Wnd::kPbUnits, CNetwork_Wnd::kScUnits,
                                             CNetwork_Wnd::kAfdUnits};
    for (int k = 0; k < kMonitorKinds; ++k) {
      // When the whole poll failed the table is not asked: all units of each existing dialog are
      // marked, while the lamp turns to 2 only for kinds in use.
      if (m_pMonDlg[k])
        for (int u = 0; u < units[k]; ++u) m_pMonDlg[k]->SetUnitCommError(u);
      m_nMonitorState[k] = InUse(k) ? 2 : 0;
      RedrawLamp(k);
    }
  }
  CopyLampStates();
}
