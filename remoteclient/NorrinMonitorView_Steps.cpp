// What the main view hands to the panels of the operation screen. Each is an empty step until its
// panel exists: zone grid, source and preset panels, level strips, CD player and deck panels,
// system panel, monitor popups.
#include "remoteclient/NorrinMonitorView.h"

// Timer 7910: the zone grid (RebuildAndDraw), the source panel (RebuildButtons), the preset panel
// (Redraw), the input strip (LoadLevels, shown, ShowFaders TRUE), the output strip (LoadLevels),
// the CD player panel (LoadStatus) and the deck panel (SetRunning with m_nDeckState).
void CNorrinMonitorView::RefreshPanelsFromMirror() {}
// Timer 7910: ResetUnits of the PD, PB, SC and AFD monitor popups.
void CNorrinMonitorView::ResetMonitorPopups() {}
// Timer 7910 and the lock change: EnableFaders on the input, output and output EQ strips.
void CNorrinMonitorView::EnableStripFaders(BOOL /*bEnable*/) {}
// Timer 7910 for roles above 1: EnableFaders (FALSE) on the output EQ strip.
void CNorrinMonitorView::DisableEqFaders() {}
// WM_CLIENT_GRID_SELECT: the zone grid's mark of the group, SelectGroupZones, RedrawGroups.
void CNorrinMonitorView::SelectGridGroup(int /*group*/, BOOL /*bMark*/) {}
// WM_CLIENT_OUTPUT_STATE: RefreshOutputLamp for each of the 8 outputs, then RefreshBrakLamps.
void CNorrinMonitorView::RefreshOutputLamps() {}
// WM_CLIENT_PANEL_VALUES: m_nSCChannelCount [0..11] into the SC monitor popup, when it exists.
void CNorrinMonitorView::CopySCChannelCounts() {}
// WM_CLIENT_SOURCE_BITS: the source panel's ShowConsoleSources with m_wSourceBits.
void CNorrinMonitorView::ShowConsoleSources() {}
// End of a download: the system panel's power lamp shows the console's power state.
void CNorrinMonitorView::ShowPowerState(BOOL /*bPowerOn*/) {}
// End of a download: the zone grid's drawing thread may draw again.
void CNorrinMonitorView::ReleaseGridThread() {}
// Session end with the operation screen shown: the input strip shown with its faders, the output
// and EQ strips with theirs hidden.
void CNorrinMonitorView::ResetStripsAtSessionEnd() {}
// Session end with the operation screen shown: the four monitor popups hidden.
void CNorrinMonitorView::HideMonitorPopups() {}
