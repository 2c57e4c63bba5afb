/*
 * Holds the operation screen together: it creates the six panels, composes their pictures in one
 * bitmap and hands notices from the link, the settings and the monitor dialogs to the panel
 * concerned. The notices arrive as window messages, so their handlers run on this window's thread
 * and can touch panels and model directly. CreatePanels passes m_pNetwork on to the panels, so it
 * has to be set before that call. StorePreset gathers the state of panels, link and model into a
 * record, saves it and sends it; RunPreset puts such a record back on the panels and, in direct
 * mode, starts it on the controller.
 */
#include "console/operation/ManagerWnd.h"

#include "console/devices/Manager_Control_CDP.h"
#include "console/devices/Manager_Control_Tuner.h"

#include <cwchar>

#include "console/config/GrobalControl.h"
#include "console/config/ModelRollback.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/monitor/MonDlgFrame.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/audio/audio.h"
#include "platform/sys/handle.h"
#include "platform/sys/sync.h"
#include "platform/ui/paintdc.h"

namespace {

// The panels' places on the screen.
const CRect kGroupRect(368, 135, 1269, 672);
const CRect kSourceRect(368, 12, 1269, 122);
// This rectangle and kEventRect share the rows from 488 to 557, so the order in which the two
// panels are drawn matters.
const CRect kPresetRect(13, 374, 357, 557);
const CRect kControlRect(14, 12, 358, 371);
const CRect kEventRect(13, 488, 357, 558);
const CRect kEtcRect(12, 562, 360, 673);
// The origins repeat the top left corners of the rectangles above for drawing into the shared
// bitmap; a panel that moves needs both changed. Otherwise its picture and its window, which takes
// the clicks, come apart.
const CPoint kSourceOrigin(368, 12);
// This point is in screen coordinates too, 25 across and 65 down from the source panel's corner,
// so it has to move with that panel.
const CPoint kMacroRadio(393, 77);
const CPoint kPresetOrigin(13, 374);
const CPoint kEventOrigin(13, 488);
const CPoint kEtcOrigin(12, 562);

constexpr WORD kEventBits = 0x400;  // an event of kinds 0..2 on the output

}  // namespace

const CPoint CManagerWnd::kGroupOrigin(368, 135);

BEGIN_MESSAGE_MAP(CManagerWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_MESSAGE(WM_NET_LINK_ACTIVITY, &CManagerWnd::OnLinkActivity)
  ON_MESSAGE(WM_NET_CONTROLLER_TEXT, &CManagerWnd::OnControllerText)
  ON_MESSAGE(WM_SOURCE_MACRO_CHANGED, &CManagerWnd::OnSourceMacroChanged)
  ON_MESSAGE(WM_SOURCE_CONFIG_CHANGED, &CManagerWnd::OnSourceConfigChanged)
  ON_MESSAGE(WM_OUTPUT_LAYOUT_CHANGED, &CManagerWnd::OnOutputLayoutChanged)
  ON_MESSAGE(WM_USER_RIGHTS_CHANGED, &CManagerWnd::OnUserRightsChanged)
  ON_MESSAGE(WM_LAST_STATE_LOADED, &CManagerWnd::OnLastStateLoaded)
  ON_MESSAGE(WM_MONITOR_CONFIG_CHANGED, &CManagerWnd::OnMonitorConfigChanged)
  ON_MESSAGE(WM_NET_DEVICE_ERROR, &CManagerWnd::OnDeviceError)
  ON_MESSAGE(WM_MON_PD_POWER_STATE, &CManagerWnd::OnPdPowerState)
  ON_MESSAGE(WM_MON_UNIT_ERROR, &CManagerWnd::OnUnitError)
  ON_MESSAGE(WM_MON_PD_POWER_LAMP, &CManagerWnd::OnPdPowerLamp)
  ON_MESSAGE(WM_NET_REMOTE_ZONES, &CManagerWnd::OnRemoteZones)
  ON_MESSAGE(WM_NET_REMOTE_SOURCES, &CManagerWnd::OnRemoteSources)
  ON_MESSAGE(WM_NET_REMOTE_R, &CManagerWnd::OnRemoteR)
  ON_MESSAGE(WM_NET_REMOTE_POWER, &CManagerWnd::OnRemotePower)
  ON_MESSAGE(WM_NET_REMOTE_SOURCE_SELECT, &CManagerWnd::OnRemoteSourceSelect)
  ON_MESSAGE(WM_NET_REMOTE_USER, &CManagerWnd::OnRemoteUser)
  ON_MESSAGE(WM_NET_REMOTE_ZONE_MASK, &CManagerWnd::OnRemoteZoneMask)
  ON_MESSAGE(WM_NET_REMOTE_DEVICE_CMD, &CManagerWnd::OnRemoteDeviceCmd)
  ON_MESSAGE(WM_NET_REMOTE_INPUT_LEVEL, &CManagerWnd::OnRemoteInputLevel)
  ON_MESSAGE(WM_NET_REMOTE_OUTPUT_LEVEL, &CManagerWnd::OnRemoteOutputLevel)
  ON_MESSAGE(WM_NET_REMOTE_EQ, &CManagerWnd::OnRemoteEq)
  ON_MESSAGE(WM_NET_REMOTE_PCPLAY, &CManagerWnd::OnRemotePcPlay)
  ON_MESSAGE(WM_NET_REMOTE_Z, &CManagerWnd::OnRemoteZ)
  ON_MESSAGE(WM_EVENT_LAMPS_REFRESH, &CManagerWnd::OnEventLampsRefresh)
  ON_MESSAGE(WM_NET_PWTIMER_EVENT, &CManagerWnd::OnPwTimerEvent)
  ON_MESSAGE(WM_NET_EXT_EVENT_ON, &CManagerWnd::OnExtEventOn)
  ON_MESSAGE(WM_NET_EXT_EVENT_OFF, &CManagerWnd::OnExtEventOff)
  ON_MESSAGE(WM_NET_NORMAL_MACRO_ON, &CManagerWnd::OnNormalMacroOn)
  ON_MESSAGE(WM_NET_NORMAL_MACRO_OFF, &CManagerWnd::OnNormalMacroOff)
  ON_MESSAGE(WM_NET_FIRE_SENSOR, &CManagerWnd::OnFireSensor)
  ON_MESSAGE(WM_NET_LUMO_INPUTS, &CManagerWnd::OnLumoInputs)
  ON_MESSAGE(WM_NET_EPMIC_SENSOR, &CManagerWnd::OnEpMicSensor)
  ON_MESSAGE(WM_NET_ZONE_PRIORITY, &CManagerWnd::OnZonePriority)
  ON_MESSAGE(WM_NET_ZONE_PRIORITY_OFF, &CManagerWnd::OnZonePriorityOff)
  ON_MESSAGE(WM_NET_EPMIC_STATE, &CManagerWnd::OnEpMicState)
  ON_MESSAGE(WM_NET_PRESET_STATE, &CManagerWnd::OnPresetState)
  ON_MESSAGE(WM_NET_FIRE_SCENARIO, &CManagerWnd::OnFireScenario)
  ON_MESSAGE(WM_NET_EVENT_STATE, &CManagerWnd::OnEventState)
  ON_MESSAGE(WM_NET_K_TABLE, &CManagerWnd::OnKTable)
  ON_MESSAGE(WM_CHIME_PLAY, &CManagerWnd::OnChimePlay)
  ON_MESSAGE(WM_SCHEDULE_MESSAGE, &CManagerWnd::OnScheduleMessage)
  ON_MESSAGE(WM_SCHEDULER_PASS, &CManagerWnd::OnSchedulerPass)
END_MESSAGE_MAP()

CManagerWnd::CManagerWnd()
    : m_bShown(0),
      m_bSchedulerRun(1),
      m_pFilePlayer(nullptr),
      m_pChimePlayer(nullptr),
      m_hStopEvent(nullptr),
      m_hSchedulerThread(nullptr),
      m_hWndGroup(nullptr),
      m_hWndSource(nullptr),
      m_hWndPreset(nullptr),
      m_bKTableReceived(0),
      m_nPlayPosition(0),
      m_nPlayLength(0),
      m_nPlayIndex(0),
      m_nPlayCount(0),
      m_nPlayList(0),
      m_pNetwork(nullptr),
      m_wSourceMask(0),
      m_nOutputOrder{},
      m_nGroupPanelPage(0),
      m_pView(nullptr) {}

CManagerWnd::~CManagerWnd() {
  // The scheduler goes first: its passes use the panels and players that are taken down below.
  m_bSchedulerRun = 0;
  StopWeeklyScheduler();
  for (kaudio::Player** player : {&m_pFilePlayer, &m_pChimePlayer})
    if (*player) {
      (*player)->Stop();
      (*player)->Close();
      (*player)->Release();
      *player = nullptr;
    }
  if (m_pNetwork) {
    // The link holds plain window handles. Each is cleared only while it still names this screen's
    // panel, so a handle that another window has put there since is left alone.
    if (m_pNetwork->m_hWndGroup == m_hWndGroup) m_pNetwork->m_hWndGroup = nullptr;
    if (m_pNetwork->m_hWndControl == m_wndControl.m_hWnd) m_pNetwork->m_hWndControl = nullptr;
  }
  CWnd* panels[] = {&m_wndGroup, &m_wndControl, &m_wndSource, &m_wndPreset, &m_wndEvent, &m_wndEtc};
  // The windows are destroyed while their panel objects still exist. The IsWindow test covers a
  // screen whose CreatePanels never ran.
  for (CWnd* panel : panels)
    if (::IsWindow(panel->m_hWnd)) panel->DestroyWindow();
  // Closed only now, after the scheduler has been stopped.
  if (m_hStopEvent) ::CloseHandle(m_hStopEvent);
}

// A panel that needs the manager or the link gets the pointers before Create, so that they are
// there for its first messages and for the controls it makes. m_bCreated is set only once those
// controls exist.
void CManagerWnd::CreatePanels() {
  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE;
  m_wndGroup.m_pManager = this;
  m_wndGroup.m_pNetwork = m_pNetwork;
  m_wndGroup.Create(nullptr, nullptr, kStyle, kGroupRect, this, CManager_Group_Wnd::kControlId);
  m_wndGroup.CreateControls();
  m_wndGroup.m_bCreated = 1;
  m_wndGroup.ShowWindow(SW_SHOW);
  m_hWndGroup = m_wndGroup.m_hWnd;
  if (m_pNetwork) m_pNetwork->m_hWndGroup = m_hWndGroup;

  m_wndSource.m_pManager = this;
  m_wndSource.m_pNetwork = m_pNetwork;
  m_wndSource.Create(nullptr, nullptr, kStyle, kSourceRect, this, CManager_Source_Wnd::kControlId);
  m_wndSource.Init();
  m_wndSource.m_bCreated = 1;
  m_wndSource.ShowWindow(SW_SHOW);
  m_hWndSource = m_wndSource.m_hWnd;

  m_wndPreset.m_pManager = this;
  m_wndPreset.m_pNetwork = m_pNetwork;
  m_wndPreset.Create(nullptr, nullptr, kStyle, kPresetRect, this, CManager_Preset_Wnd::kControlId);
  m_wndPreset.CreatePanelFont();
  m_wndPreset.InitLayout();
  m_wndPreset.m_bCreated = 1;
  m_wndPreset.ShowWindow(SW_SHOW);
  m_hWndPreset = m_wndPreset.m_hWnd;

  // The page's EQ takes the link before it is made: it fills the link's EQ mirror.
  m_wndControl.m_pNetwork = m_pNetwork;
  m_wndControl.Create(nullptr, nullptr, kStyle, kControlRect, this, CManager_Control_Wnd::kControlId);
  m_wndControl.CreateControls();
  m_wndControl.m_bCreated = 1;
  m_wndControl.ShowWindow(SW_SHOW);
  if (m_pNetwork) m_pNetwork->m_hWndControl = m_wndControl.m_hWnd;

  m_wndEvent.Create(nullptr, nullptr, kStyle, kEventRect, this, CManager_Event_Wnd::kControlId);
  m_wndEvent.ResetLamps();
  m_wndEvent.m_bCreated = 1;
  m_wndEvent.ShowWindow(SW_SHOW);

  m_wndEtc.m_pNetwork = m_pNetwork;
  m_wndEtc.m_pManager = this;
  m_wndEtc.Create(nullptr, nullptr, kStyle, kEtcRect, this, CManager_ETC_Wnd::kControlId);
  m_wndEtc.CreateMonitorDialogs();
  m_wndEtc.m_bCreated = 1;
  m_wndEtc.ShowWindow(SW_SHOW);

  // A manual-reset event that starts unsignalled: once set, it stays set until it is reset,
  // however many waits it releases. It has to exist before the scheduler starts.
  if (!m_hStopEvent) m_hStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Started after all six panels are complete, because a scheduler pass works on them.
  StartWeeklyScheduler();
  SetTimer(kLinkLampTimer, kLinkLampPeriodMs);
  CreateFilePlayer();
}

void CManagerWnd::DrawScreen(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  // The bitmap is made from pDC, not from mem: a new memory DC holds a monochrome bitmap, and one
  // made to match it would lose the colours. It is kept for later calls, which paint over it
  // completely.
  if (!m_bmpScreen.GetSafeHandle()) m_bmpScreen.CreateCompatibleBitmap(pDC, kWidth, kHeight);
  CBitmap* old = mem.SelectObject(&m_bmpScreen);
  if (COnlyBmp* background = g_ImgContainer.m_Bmp_Manager_background_manager_new) background->Draw(&mem, 0, 0);
  // The page draws its point (u, v) at (x + u, y + 12 + v): its pictures meet its window.
  const int controlY = kControlRect.top - CManager_Control_Wnd::kDrawShift;
  m_wndControl.DrawTabs(&mem, kControlRect.left, controlY);
  m_wndControl.DrawPage(&mem, kControlRect.left, controlY);
  const int gx = kGroupOrigin.x, gy = kGroupOrigin.y;
  // The group panel is drawn in layers from one origin: the group buttons and macro label, then
  // either the Brak page or the zone grid, then the page and chime buttons.
  m_wndGroup.DrawGroupButtons(&mem, gx, gy);
  m_wndGroup.DrawNormalMacroLabel(&mem, g_GrolbalControl.m_bNormalMacroOn != 0);
  if (m_wndGroup.m_nZonePage == CManager_Group_Wnd::kBrakPage)
    m_wndGroup.DrawBrakPage(&mem, gx, gy);
  else
    m_wndGroup.DrawZoneGrid(&mem, gx, gy);
  m_wndGroup.DrawPageButtons(&mem, gx, gy);
  m_wndGroup.DrawChimeButtons(&mem, gx, gy);
  m_wndSource.DrawPanel(&mem, kSourceOrigin.x, kSourceOrigin.y);
  if (COnlyBmp* radio = g_ImgContainer.m_Bmp_Environmont_ip_radio[m_wndSource.m_bMacroMode ? 1 : 0])
    radio->Draw(&mem, kMacroRadio.x, kMacroRadio.y);
  m_wndPreset.DrawPanel(&mem, kPresetOrigin.x, kPresetOrigin.y);
  // Drawn after the preset panel, so that the lamps stay on top in the rows the two share.
  m_wndEvent.DrawLamps(&mem, kEventOrigin.x, kEventOrigin.y);
  m_wndEtc.DrawPowerButton(&mem, kEtcOrigin.x, kEtcOrigin.y);
  m_wndEtc.DrawPcemButton(&mem, kEtcOrigin.x, kEtcOrigin.y);
  for (int kind = 0; kind < CManager_ETC_Wnd::kMonitorKinds; ++kind)
    m_wndEtc.DrawMonitorLamp(&mem, kind, kEtcOrigin.x, kEtcOrigin.y);
  // The finished picture reaches the view in one copy, so half-drawn panels are never seen. Inside
  // the bitmap the screen starts at row 0; only this copy adds the 87 rows of the top bar.
  pDC->BitBlt(0, kTop, kWidth, kHeight, &mem, 0, 0, SRCCOPY);
  // The bitmap outlives this DC, and a bitmap can be selected into only one DC at a time, so it is
  // released for the next call.
  mem.SelectObject(old);
  mem.DeleteDC();
}

void CManagerWnd::OnPaint() {
  // All painting goes through DrawScreen and the panels' own redraws.
  CPaintDC dc(this);
}

// ---- timers -----------------------------------------------------------------------------------

void CManagerWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kLinkLampTimer) {
    // The lamp only goes off here; it comes on with the link's activity notices.
    if (!g_GrolbalControl.m_bLinkOK && m_pView) m_pView->DrawLinkLamp(0);
  } else if (nIDEvent == kDeviceKeysTimer) {
    // A window timer repeats until it is killed; stopping it at the first tick makes this a single
    // delayed notice to the control panel.
    KillTimer(kDeviceKeysTimer);
    m_wndControl.PostMessage(WM_DEVICE_INIT_KEYS, 0, 0);
  } else if (nIDEvent == kScheduleFileTimer || nIDEvent == kChimeTimer) {
    // The player timers are finished here and do not go on to the base class.
    OnPlayerTimer(nIDEvent);
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- notices of the link, the settings and the main view --------------------------------------

LRESULT CManagerWnd::OnLinkActivity(WPARAM wParam, LPARAM) {
  if (m_pView) m_pView->DrawLinkLamp(wParam != 0 ? 1 : 0);
  return 0;
}

LRESULT CManagerWnd::OnControllerText(WPARAM, LPARAM) {
  if (!m_pView) return 0;
  m_pView->DrawLinkLamp(1);
  // The texts belong to the view, outside this window, so they need a DC of the parent. While
  // startup is pending only the lamp is drawn.
  if (!g_GrolbalControl.m_bStartupPending && GetParent()) {
    CClientDC dc(GetParent());
    m_pView->DrawVersionText(&dc);
    m_pView->DrawSystemName(&dc);
  }
  return 0;
}

LRESULT CManagerWnd::OnSourceMacroChanged(WPARAM, LPARAM) {
  m_wndSource.ReloadMacros();
  return 0;
}

LRESULT CManagerWnd::OnSourceConfigChanged(WPARAM, LPARAM) {
  m_wndSource.ReloadSources();
  // The source names also appear on pages of the control panel, and each of those pages is
  // reloaded only if it exists.
  if (m_wndControl.m_pInput) m_wndControl.m_pInput->LoadSourceNames();
  if (m_wndControl.m_pCDP) m_wndControl.m_pCDP->LoadPlayers();
  if (m_wndControl.m_pTuner) m_wndControl.m_pTuner->LoadPort();
  return 0;
}

LRESULT CManagerWnd::OnOutputLayoutChanged(WPARAM, LPARAM) {
  // The zones were numbered anew in slot order: what the model held under the old numbers
  // belongs to other places now. Once the controller's state has been known, the zones show
  // idle at once and the controller is asked again; its answers put back what plays or alarms
  // where.
  const bool known = m_bKTableReceived != 0;
  // The idle display comes before the panel takes the new layout, and the state request after it,
  // so the answers are applied to the new numbering.
  if (known) m_wndGroup.ShowZonesIdle();
  m_wndGroup.OnOutputLayoutChanged();
  if (known && m_pNetwork) m_pNetwork->SendStateRequest();
  return 0;
}

LRESULT CManagerWnd::OnUserRightsChanged(WPARAM, LPARAM) {
  m_wndGroup.Redraw();
  return 0;
}

LRESULT CManagerWnd::OnLastStateLoaded(WPARAM, LPARAM) {
  if (!g_SystemConfig.m_Monitoring.bUse[0]) {
    // Without PD monitoring nothing else switches the system power on.
    m_wndEtc.SetPower(true, true);
    g_GrolbalControl.m_nLastPD = 1;
  }
  // Setting a timer that already runs restarts its wait, so a second notice within 500 ms still
  // leads to one WM_DEVICE_INIT_KEYS.
  SetTimer(kDeviceKeysTimer, kDeviceKeysDelayMs);
  return 0;
}

LRESULT CManagerWnd::OnMonitorConfigChanged(WPARAM, LPARAM) {
  // The monitor dialogs take the new unit counts, the link polls the units anew, and the lamps
  // of kinds no longer in use go out.
  for (int kind = 0; kind < CManager_ETC_Wnd::kMonitorKinds; ++kind)
    if (CMonDlgFrame* dialog = m_wndEtc.MonitorDialog(kind)) dialog->ResetUnits();
  m_wndEtc.PdFollowSystemPower();
  m_wndEtc.ResetMonitorLamps();
  // The polling restarts last, once the dialogs have their new units and the lamps are reset, so
  // that fresh reports do not meet the old setup.
  if (m_pNetwork) m_pNetwork->RestartDeviceMonitor();
  return 0;
}

LRESULT CManagerWnd::OnDeviceError(WPARAM wParam, LPARAM lParam) {
  // The order PD, PB, SC, AFD has to match the kind numbers sent in wParam, since the kind picks
  // the unit limit here.
  static constexpr int kUnits[CManager_ETC_Wnd::kMonitorKinds] = {
      CNetwork_Wnd::kPdUnits, CNetwork_Wnd::kPbUnits, CNetwork_Wnd::kScUnits, CNetwork_Wnd::kAfdUnits};
  const int kind = static_cast<int>(wParam);
  // Kind -1 names no unit, so it is passed on before the range checks that would drop it.
  if (kind == -1) {
    m_wndEtc.OnDeviceError(-1, 0);
    return 0;
  }
  if (kind < 0 || kind >= CManager_ETC_Wnd::kMonitorKinds) return 0;
  // The unit indexes the kind's tables.
  const int unit = static_cast<int>(lParam);
  if (unit < 0 || unit >= kUnits[kind]) return 0;
  m_wndEtc.OnDeviceError(kind, unit);
  return 0;
}

LRESULT CManagerWnd::OnPdPowerState(WPARAM wParam, LPARAM lParam) {
  m_wndEtc.SetPdPowerState(wParam != 0, lParam != 0);
  return 0;
}

LRESULT CManagerWnd::OnUnitError(WPARAM wParam, LPARAM lParam) {
  // This notice only raises an error: a zero lParam leaves state and lamp as they are.
  if (!lParam) return 0;
  const int kind = static_cast<int>(wParam);
  if (kind < 0 || kind >= CManager_ETC_Wnd::kMonitorKinds) return 0;
  m_wndEtc.m_nMonitorState[kind] = 2;
  m_wndEtc.SetMonitorError(1, kind);
  return 0;
}

LRESULT CManagerWnd::OnPdPowerLamp(WPARAM wParam, LPARAM lParam) {
  m_wndEtc.SetPdPowerLamp(wParam != 0, lParam != 0);
  return 0;
}

// ---- event lamps ------------------------------------------------------------------------------

void CManagerWnd::SetEventLamp(int output, int state) {
  if (output < 0 || output >= MAX_OUTPUT) return;
  // This DC starts at the screen's own corner, so the event origin is used without kTop, as in the
  // bitmap.
  CClientDC dc(this);
  m_wndEvent.SetLamp(&dc, output, state, kEventOrigin.x, kEventOrigin.y);
}

void CManagerWnd::RedrawLampsAfterPreset() {
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    _output_channel& out = g_SystemConfig.m_OutputChannels[o];
    if (!out.bInUse) {
      SetEventLamp(o, 0);
      continue;
    }
    if (out.bBrakServed) continue;  // the Brak page keeps its lamps
    int kind = -1;
    // The search stops at the lowest kind set: an output with kinds 2 and 5 is shown by kind 2.
    for (int k = 0; k < MAX_EVENT_KIND && kind < 0; ++k)
      if (out.bKind[k]) kind = k;
    if (kind < 0) continue;  // nothing on the output: the lamp stays as it is
    // The bit is added and the others stay: a state of 0x003 becomes 0x403. The model is changed
    // here, not only the lamp, and StorePreset later copies this state.
    if (kind < 3) out.wState = static_cast<WORD>(out.wState | kEventBits);
    // Kinds 0 to 8 show lamp states 1 to 9, so kind 2 gives 3. From kind 9 on the lamp shows 10 if
    // the output has any state bit, else 0.
    SetEventLamp(o, kind < 9 ? kind + 1 : (out.wState ? 10 : 0));
  }
}

// ---- presets ----------------------------------------------------------------------------------

bool CManagerWnd::StorePreset(int p) {
  if (p < 0 || p >= MAX_PRESET) return false;
  CSystemConfig& sc = g_SystemConfig;
  // The preset is built in the model for the write and taken back if Preset_Cfg cannot be written.
  kmodel::ModelRollback rollback;
  // All three values have to be kept before the first change below, or Restore would have nothing
  // older to go back to.
  rollback.Keep(sc.m_Presets[p]);
  rollback.Keep(sc.m_bPresetUsed[p]);
  rollback.Keep(sc.m_nPresetCount);
  _preset_info& preset = sc.m_Presets[p];
  std::fill(std::begin(preset.bZone), std::end(preset.bZone), 0);
  std::fill(std::begin(preset.wOutputSource), std::end(preset.wOutputSource), 0);
  int zones = 0;
  for (int z = 0; z < MAX_ZONE; ++z) {
    // Only zones carrying event kind 9 are stored; zones busy with other kinds alone are left out.
    // If none qualifies, the preset is still stored, with a zone count of 0.
    if (!sc.m_Zones[z].bEventOn[9]) continue;
    preset.bZone[z] = 1;
    ++zones;
  }
  preset.nZoneCnt = zones;
  int groups = 0;
  for (int g = 0; g < MAX_GROUP; ++g) {
    preset.bGroup[g] = m_wndGroup.m_bGroupSel[g] ? 1 : 0;
    if (preset.bGroup[g]) ++groups;
  }
  preset.nGroupCnt = groups;
  // A name already given is kept; an empty one becomes, for example, Preset 3 for index 2. This
  // has to come before the count below, which goes by names and would otherwise miss this preset.
  if (preset.szName[0] == 0) std::swprintf(preset.szName, std::size(preset.szName), L"Preset %d", p + 1);
  // A stored preset is in use, so that the next table synchronisation sends it as such.
  sc.m_bPresetUsed[p] = 1;
  int named = 0;
  for (const _preset_info& each : sc.m_Presets)
    if (each.szName[0] != 0) ++named;
  sc.m_nPresetCount = named;
  // Input channel c carries fader c + 10 below 6 (the other inputs), fader c - 6 from 6 on.
  for (int c = 0; c < MAX_INPUT_CH; ++c)
    preset.byInput[c] =
        static_cast<BYTE>(IndexToLevelCode(m_wndControl.InputFaderIndex(c < 6 ? c + 10 : c - 6)));
  for (int o = 0; o < MAX_OUTPUT; ++o)
    preset.byOutput[o] = static_cast<BYTE>(IndexToLevelCode(m_wndControl.OutputFaderIndex(o)));
  // Mixing and EQ levels are held by the link, one byte of each going into the record. Without a
  // link, the record keeps the values it had.
  if (m_pNetwork) {
    for (int o = 0; o < MAX_OUTPUT; ++o) {
      for (int j = 0; j < MAX_INPUT_CH; ++j)
        preset.byMixing[o][j] = static_cast<BYTE>(m_pNetwork->m_nMixLevel[o][j] & 0xFF);
      for (int b = 0; b < MAX_EQ_BAND; ++b) preset.byEq[o][b] = static_cast<BYTE>(m_pNetwork->m_nEqLevel[o][b] & 0xFF);
    }
  }
  // wSource is the union of all output states: outputs with 0x001 and 0x400 give 0x401. RunPreset
  // hands it to the source panel as the selection.
  WORD all = 0;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    preset.wOutputSource[o] = sc.m_OutputChannels[o].wState;
    all = static_cast<WORD>(all | preset.wOutputSource[o]);
  }
  preset.wSource = all;
  if (!sc.SavePresets()) {
    // The record, its used flag and the count go back together before the box opens, so the model
    // matches its earlier state while the operator reads the message.
    rollback.Restore();
    ShowWriteFailedBox(L"Preset_Cfg");
    return false;
  }
  // Sent only after the file is written, so the controller does not receive a preset that the
  // console failed to save.
  if (m_pNetwork) m_pNetwork->SendPresetTable(p, FALSE);
  return true;
}

void CManagerWnd::RunPreset(int p) {
  if (p < 0 || p >= MAX_PRESET) return;
  // The stored source selection is shown in every case, whether or not the preset then goes to the
  // controller.
  m_wndSource.SetSelection(g_SystemConfig.m_Presets[p].wSource);
  if (!g_SystemConfig.m_bDirectPreset) {
    // Shown only: nothing goes to the controller.
    m_wndGroup.ApplyPresetState(p);
    m_wndControl.LoadPresetVolumes(p);
    return;
  }
  // Direct mode needs a controller that answers. Without one, zones, volumes and lamps are left
  // untouched and the operator gets the message below.
  if (g_GrolbalControl.m_bLinkOK) {
    // The zones are reset before the preset is applied, a step the show-only path above leaves
    // out.
    m_wndGroup.ResetZoneStates();
    m_wndGroup.ApplyPresetState(p);
    m_wndControl.LoadPresetVolumes(p);
    if (m_pNetwork) m_pNetwork->SendPresetRun(p);
    // The lamps follow the event kinds held in the model, so they are redrawn after the preset has
    // been applied.
    RedrawLampsAfterPreset();
    return;
  }
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(kTextNoController);
  box.DoModal();
}
