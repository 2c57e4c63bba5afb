// What the main view hands to the windows of later parts of the client. Each is an empty step
// until its window exists: the log-in and session (log-in dialog), the configuration download
// (progress dialog), and the panels of the operation screen (zone grid, source and preset panels,
// level strips, CD player and deck panels, monitor popups).
#include "remoteclient/NorrinMonitorView.h"

// Log-in and session: the log-in dialog's answers and the session's end.
LRESULT CNorrinMonitorView::OnLoginResult(WPARAM, LPARAM) { return 0; }
LRESULT CNorrinMonitorView::OnSendLogin(WPARAM, LPARAM) { return 0; }
LRESULT CNorrinMonitorView::OnSessionEnd(WPARAM, LPARAM) { return 0; }
LRESULT CNorrinMonitorView::OnBusyClear(WPARAM, LPARAM) { return 0; }
// Configuration download: progress and its end (which creates the operation screen and starts
// timer 7910).
LRESULT CNorrinMonitorView::OnConfigProgress(WPARAM, LPARAM) { return 0; }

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
