// What the main view hands to the panels of the operation screen.
#include "remoteclient/NorrinMonitorView.h"
#include "remoteclient/SystemConfig.h"

// Timer 7910: the zone grid (RebuildAndDraw), the source panel (RebuildButtons), the preset panel
// (Redraw); the input and output strips, the CD player, deck and tuner panels.
void CNorrinMonitorView::RefreshPanelsFromMirror() {
  if (!m_bManagerCreated) return;
  m_ManagerWnd.m_wndGroup.RebuildAndDraw();
  m_ManagerWnd.m_wndSource.RebuildButtons();
  m_ManagerWnd.m_wndPreset.Redraw();
  CManager_Control_Wnd& page = m_ManagerWnd.m_wndControl;
  if (!page.m_pInput) return;
  page.m_pInput->LoadLevels();
  // The strip of the tab the page shows, with its faders (none on the device tab, whose panels
  // they would cover).
  page.ShowStripOfTab(page.m_nTab);
  page.m_pOutput->LoadLevels();
  page.m_pCD->LoadStatus();
  page.m_pDeck->SetRunning(g_SystemControl.m_nDeckState);
  // The tuner's state, which the console sends after the download's end: at the first download
  // it may come before this screen exists, and so only into the mirror.
  if (page.m_pTuner) page.m_pTuner->OnTunerText();
  // The EQ faders free again for this session (a role above 1 holds them right after).
  page.m_pEQ->EnableFaders(!g_SystemControl.m_bSystemLock);
}
// Timer 7910: ResetUnits of the PD, PB, SC and AFD monitor popups.
void CNorrinMonitorView::ResetMonitorPopups() {
  if (!m_bManagerCreated) return;
  for (int k = 0; k < 4; ++k)
    if (CMonPopup* popup = m_ManagerWnd.m_wndEtc.Monitor(k)) popup->ResetUnits();
}
// Timer 7910 and the lock change: EnableFaders on the input, output and output EQ strips. Roles
// above 1 keep every fader held, as the first download left them: the console would drop their
// level requests.
void CNorrinMonitorView::EnableStripFaders(BOOL bEnable) {
  CManager_Control_Wnd& page = m_ManagerWnd.m_wndControl;
  if (!m_bManagerCreated || !page.m_pInput) return;
  if (g_SystemConfig.m_nRole > 1) bEnable = FALSE;
  page.m_pInput->EnableFaders(bEnable);
  page.m_pOutput->EnableFaders(bEnable);
  page.m_pEQ->EnableFaders(bEnable);
}
// Timer 7910 for roles above 1: EnableFaders (FALSE) on the output EQ strip.
void CNorrinMonitorView::DisableEqFaders() {
  if (m_bManagerCreated && m_ManagerWnd.m_wndControl.m_pEQ) m_ManagerWnd.m_wndControl.m_pEQ->EnableFaders(FALSE);
}
// WM_CLIENT_GRID_SELECT: the zone grid's mark of the group, SelectGroupZones, RedrawGroups.
void CNorrinMonitorView::SelectGridGroup(int group, BOOL bMark) {
  if (!m_bManagerCreated) return;
  CManager_Group_Wnd& grid = m_ManagerWnd.m_wndGroup;
  grid.m_bGroupSel[group] = bMark ? 1 : 0;
  grid.SelectGroupZones(group, bMark);
  grid.RedrawGroups();
}
// WM_CLIENT_OUTPUT_STATE: RefreshOutputLamp for each of the 8 outputs, then RefreshBrakLamps.
void CNorrinMonitorView::RefreshOutputLamps() {
  if (!m_bManagerCreated) return;
  for (int o = 0; o < 8; ++o) m_ManagerWnd.RefreshOutputLamp(o);
  m_ManagerWnd.RefreshBrakLamps();
}
// WM_CLIENT_PANEL_VALUES: m_nSCChannelCount [0..11] into the SC monitor popup, when it exists.
void CNorrinMonitorView::CopySCChannelCounts() {
  CDlg_Mon_SC* popup = m_bManagerCreated ? m_ManagerWnd.m_wndEtc.m_pMonSC.get() : nullptr;
  if (!popup) return;
  std::lock_guard lk(g_csGrid);
  for (int i = 0; i < CDlg_Mon_SC::kUnits; ++i) popup->m_Panels[i].m_nChannelCount = g_SystemConfig.m_nSCChannelCount[i];
}
// WM_CLIENT_SOURCE_BITS: the source panel's ShowConsoleSources with m_wSourceBits.
void CNorrinMonitorView::ShowConsoleSources() {
  if (m_bManagerCreated) m_ManagerWnd.m_wndSource.ShowConsoleSources(g_SystemConfig.m_wSourceBits);
}
// End of a download: the system panel's power lamp shows the console's power state.
void CNorrinMonitorView::ShowPowerState(BOOL bPowerOn) {
  if (m_bManagerCreated) m_ManagerWnd.m_wndEtc.SetPower(bPowerOn);
}
// End of a download: the zone grid's drawing thread may draw again, and a zone request may go
// (a console answer lost before the download would otherwise block every ON and OFF).
void CNorrinMonitorView::ReleaseGridThread() {
  std::lock_guard lk(g_csGrid);
  g_SystemConfig.m_bZoneUpdatePending = 0;
  g_SystemConfig.m_bRemoteLock = 1;
}
// Session end with the operation screen shown: the strips as the tab shown wants them (the input
// strip with its faders on the input tab), the others hidden with theirs.
void CNorrinMonitorView::ResetStripsAtSessionEnd() {
  CManager_Control_Wnd& page = m_ManagerWnd.m_wndControl;
  if (page.m_pInput) page.ShowStripOfTab(page.m_nTab);
}
// Session end with the operation screen shown: the four monitor popups hidden.
void CNorrinMonitorView::HideMonitorPopups() {
  for (int k = 0; k < 4; ++k)
    if (CMonPopup* popup = m_ManagerWnd.m_wndEtc.Monitor(k); popup && popup->m_hWnd) popup->ShowWindow(SW_HIDE);
}
