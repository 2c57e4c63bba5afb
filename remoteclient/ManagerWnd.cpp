/*
 * Runs the operation screen as a hub: messages carrying the console's state come in, and each
 * handler passes them to the panel or monitor popup concerned, sometimes after updating the shared
 * tables. SetNetwork has to follow the creation of this window and precede CreatePanels, which
 * hands the link on and sets m_bPanelsReady last. DrawScreen composes the whole picture off
 * screen, while lamp changes between two pictures are drawn straight on the event panel. The
 * output, event and brak records belong to g_SystemConfig and are read and written under g_csGrid.
 */
#include "remoteclient/ManagerWnd.h"

#include <algorithm>
#include <iterator>

#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

using kclient::ValidOutput;

// Positions inside this screen, used both to place the child windows and as drawing offsets in
// DrawScreen's picture. The main view sees them 87 pixels lower: the grid's (368,135) appears
// there at (368,222).
const CPoint CManagerWnd::kGridOrigin(368, 135), CManagerWnd::kSourceOrigin(368, 12),
    CManagerWnd::kPresetOrigin(13, 374), CManagerWnd::kControlOrigin(14, 12), CManagerWnd::kLampOrigin(13, 488),
    CManagerWnd::kEtcOrigin(12, 562);

BEGIN_MESSAGE_MAP(CManagerWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CLIENT_ZONE_STATE, &CManagerWnd::OnZoneState)
  ON_MESSAGE(WM_CLIENT_PRESET_STATE, &CManagerWnd::OnPresetState)
  ON_MESSAGE(WM_CLIENT_SOURCE_STATE, &CManagerWnd::OnSourceState)
  ON_MESSAGE(WM_CLIENT_POWER_STATE, &CManagerWnd::OnPowerState)
  ON_MESSAGE(WM_CLIENT_PD_ALERT, &CManagerWnd::OnPDAlert)
  ON_MESSAGE(WM_CLIENT_UNIT_ALERT, &CManagerWnd::OnUnitAlert)
  ON_MESSAGE(WM_CLIENT_PD_STATUS, &CManagerWnd::OnPDStatus)
  ON_MESSAGE(WM_CLIENT_PB_STATUS, &CManagerWnd::OnPBStatus)
  ON_MESSAGE(WM_CLIENT_SC_STATUS, &CManagerWnd::OnSCStatus)
  ON_MESSAGE(WM_CLIENT_AFD_STATUS, &CManagerWnd::OnAFDStatus)
  ON_MESSAGE(WM_CLIENT_UNIT_SWITCH, &CManagerWnd::OnUnitSwitch)
  ON_MESSAGE(WM_CLIENT_INPUT_LEVEL, &CManagerWnd::OnInputLevel)
  ON_MESSAGE(WM_CLIENT_OUTPUT_LEVEL, &CManagerWnd::OnOutputLevel)
  ON_MESSAGE(WM_CLIENT_EQ_VALUE, &CManagerWnd::OnEQValue)
  ON_MESSAGE(WM_CLIENT_LEVELS, &CManagerWnd::OnLevels)
  ON_MESSAGE(WM_CLIENT_SOURCE_ANSWER, &CManagerWnd::OnSourceAnswer)
  ON_MESSAGE(WM_CLIENT_PC_LIST, &CManagerWnd::OnPCList)
  ON_MESSAGE(WM_CLIENT_TUNER_TEXT, &CManagerWnd::OnTunerText)
  ON_MESSAGE(WM_CLIENT_DECK_KEY, &CManagerWnd::OnDeckKey)
  ON_MESSAGE(WM_CLIENT_AUDIO_NOT_READY, &CManagerWnd::OnAudioNotReady)
END_MESSAGE_MAP()

CManagerWnd::CManagerWnd()
    : m_bPanelsReady(0),
      m_hWndGroup(nullptr),
      m_hWndSource(nullptr),
      m_hWndPreset(nullptr),
      m_nGridPage(0),
      m_pNetwork(nullptr),
      m_wSelSources(0) {
  std::fill(std::begin(m_nOutputPriority), std::end(m_nOutputPriority), 0);
}

CManagerWnd::~CManagerWnd() = default;

// Copies m_hWnd as it is at this moment, so the window must already exist or the link is given a
// null handle. A null link is accepted; the methods that send through it then do nothing.
void CManagerWnd::SetNetwork(CNetwork_Wnd* pNetwork) {
  m_pNetwork = pNetwork;
  if (m_pNetwork) m_pNetwork->m_hWndManager = m_hWnd;
}

namespace {
// right and bottom are edges on the screen, not a size: the grid's 1269 and 672 from origin
// (368,135) give a panel 901 wide and 537 high.
CRect PanelRect(CPoint origin, int right, int bottom) { return CRect(origin.x, origin.y, right, bottom); }
}  // namespace

// Each panel's window is created before its contents, which need it as their parent or drawing
// surface, and is shown once they are built.
void CManagerWnd::CreatePanels() {
  const DWORD style = WS_CHILD | WS_VISIBLE;
  m_wndGroup.Create(nullptr, L"", style, PanelRect(kGridOrigin, 1269, 672), this, CManager_Group_Wnd::kControlId);
  m_wndGroup.CreateGrid(this);
  m_wndGroup.m_bCreated = 1;
  m_wndGroup.ShowWindow(SW_SHOW);
  m_wndSource.Create(nullptr, L"", style, PanelRect(kSourceOrigin, 1269, 122), this, CManager_Source_Wnd::kControlId);
  m_wndSource.CreateButtons(this);
  m_wndSource.m_bCreated = 1;
  m_wndSource.ShowWindow(SW_SHOW);
  m_wndPreset.Create(nullptr, L"", style, PanelRect(kPresetOrigin, 357, 557), this, CManager_Preset_Wnd::kControlId);
  m_wndPreset.InitPanel(this);
  m_wndPreset.m_bCreated = 1;
  m_wndPreset.ShowWindow(SW_SHOW);
  m_wndControl.Create(nullptr, L"", style, PanelRect(kControlOrigin, 358, 371), this, CManager_Control_Wnd::kControlId);
  // The control panel takes the link that SetNetwork stored earlier, and takes it before its
  // controls are created. Nothing in this class hands it a link set later.
  m_wndControl.SetNetwork(m_pNetwork);
  m_wndControl.CreateControls();
  m_wndControl.m_bShown = 1;
  m_wndControl.ShowWindow(SW_SHOW);
  m_wndEvent.Create(nullptr, L"", style, PanelRect(kLampOrigin, 357, 558), this, CManager_Event_Wnd::kControlId);
  m_wndEvent.ClearLamps();
  m_wndEvent.ShowWindow(SW_SHOW);
  m_wndEtc.Create(nullptr, L"", style, PanelRect(kEtcOrigin, 357, 673), this, CManager_ETC_Wnd::kControlId);
  m_wndEtc.CreateMonitors(this);
  m_wndEtc.ShowWindow(SW_SHOW);
  m_hWndGroup = m_wndGroup.m_hWnd;
  m_hWndSource = m_wndSource.m_hWnd;
  m_hWndPreset = m_wndPreset.m_hWnd;
  // Set after the last panel is built, because DrawScreen uses all six of them and takes this flag
  // as its sole sign that they can be drawn.
  m_bPanelsReady = 1;
}

void CManagerWnd::OnDestroy() {
  // The grid's drawing thread ends before any window it draws on goes.
  m_wndGroup.StopDrawThread();
  // The window test covers a screen destroyed before CreatePanels ran, when the panels have no
  // windows yet.
  for (CWnd* panel : {static_cast<CWnd*>(&m_wndGroup), static_cast<CWnd*>(&m_wndControl),
                      static_cast<CWnd*>(&m_wndSource), static_cast<CWnd*>(&m_wndPreset),
                      static_cast<CWnd*>(&m_wndEvent), static_cast<CWnd*>(&m_wndEtc)})
    if (::IsWindow(panel->m_hWnd)) panel->DestroyWindow();
  CWnd::OnDestroy();
}

// ---- painting ---------------------------------------------------------------------------------

void CManagerWnd::OnPaint() { CPaintDC dc(this); }

// Draws nothing until the panels are built. Everything goes into a bitmap of the screen's size and
// reaches pDC in a single copy, so half-drawn panels don't flicker on the display.
void CManagerWnd::DrawScreen(CDC* pDC) {
  if (!m_bPanelsReady || !pDC) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, kWidth, kHeight);
  CBitmap* old = mem.SelectObject(&bmp);
  // The background goes first, as the panels paint over it.
  kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_background_manager_new, 0, 0);
  // The page's own drawing takes its origin 12 pixels above the page.
  m_wndControl.DrawPage(&mem, kControlOrigin.x, kControlOrigin.y - 12);
  // The tabs follow the page so that they lie on top of it. They take the real origin, y 12, where
  // the page just above was given y 0.
  m_wndControl.DrawTabs(&mem, kControlOrigin.x, kControlOrigin.y);
  m_wndGroup.DrawGroups(&mem, kGridOrigin.x, kGridOrigin.y);
  // The grid has one special page; any other value of m_nPage is drawn as a zone page.
  if (m_wndGroup.m_nPage == CManager_Group_Wnd::kBrakPage)
    m_wndGroup.DrawBrakPage(&mem, kGridOrigin.x, kGridOrigin.y);
  else
    m_wndGroup.DrawZonePage(&mem, kGridOrigin.x, kGridOrigin.y);
  m_wndGroup.DrawTabs(&mem, kGridOrigin.x, kGridOrigin.y);
  m_wndSource.DrawPanel(&mem, kSourceOrigin.x, kSourceOrigin.y);
  m_wndSource.DrawModeSwitch(&mem, kSourceOrigin.x, kSourceOrigin.y);
  m_wndPreset.DrawPresets(&mem, kPresetOrigin.x, kPresetOrigin.y);
  m_wndEvent.DrawLamps(&mem, kLampOrigin.x, kLampOrigin.y);
  m_wndEtc.DrawPower(&mem, kEtcOrigin.x, kEtcOrigin.y);
  m_wndEtc.DrawEM(&mem, kEtcOrigin.x, kEtcOrigin.y);
  m_wndEtc.DrawMic(&mem, kEtcOrigin.x, kEtcOrigin.y);
  m_wndEtc.DrawUnitLamps(&mem, kEtcOrigin.x, kEtcOrigin.y);
  // pDC is the main view's, hence the 87 pixels down to this screen's place in it.
  pDC->BitBlt(0, 87, kWidth, kHeight, &mem, 0, 0, SRCCOPY);
  // bmp is destroyed before mem, in reverse order of declaration, and a bitmap can't be deleted
  // while a DC still has it selected.
  mem.SelectObject(old);
}

// ---- for the panels ---------------------------------------------------------------------------

void CManagerWnd::SetLamp(int output, int state) {
  // Requests may come before the event panel exists or after it is gone; they are dropped, as are
  // output numbers that are not valid.
  if (!ValidOutput(output) || !::IsWindow(m_wndEvent.m_hWnd)) return;
  // This DC belongs to the event panel itself, so the offset is 0,0 and not kLampOrigin as in
  // DrawScreen.
  CClientDC dc(&m_wndEvent);
  m_wndEvent.SetLamp(&dc, 0, 0, output, state);
}

// Turns an output's ten event flags into one lamp state. The lowest set flag wins: with flags 3
// and 7 set the state is 4. Flag 9 stands for the output's own state word and gives 10 when that
// is non-zero, otherwise 0.
void CManagerWnd::RefreshOutputLamp(int output) {
  if (!ValidOutput(output)) return;
  int state;
  {
    // The lock covers the reading alone and is released before the lamp is drawn.
    std::lock_guard lk(g_csGrid);
    const _client_output& out = g_SystemConfig.m_Outputs[output];
    int k = 0;
    while (k < 10 && !out.m_bEvent[k]) ++k;
    if (k == 10) return;  // no event flag: the lamp keeps its state
    state = k < 9 ? 1 + k : out.m_wState != 0 ? 10 : 0;
  }
  SetLamp(output, state);
}

// Shows 11 on both outputs of an active record and 0 on those of an inactive one. If two records
// name the same output, the later one is applied last. g_csGrid stays held while the lamps are
// drawn, so whatever SetLamp calls runs under it.
void CManagerWnd::RefreshBrakLamps() {
  std::lock_guard lk(g_csGrid);
  for (const _client_brak& b : g_SystemConfig.m_Brak)
    for (int o : {b.m_nOutput1, b.m_nOutput2})
      if (ValidOutput(o)) SetLamp(o, b.m_bActive ? 11 : 0);
}

// Uses the same two values, 10 and 0, that flag 9 gives in RefreshOutputLamp.
void CManagerWnd::SetSourceLamp(BOOL bOn, int output) { SetLamp(output, bOn ? 10 : 0); }

// The flag goes to the link unchanged; without a link the request is dropped.
void CManagerWnd::StartAudioCapture(BOOL bStop) {
  if (m_pNetwork) m_pNetwork->SendAudioCapture(bStop);
}

// Brings the panels in line with a preset: source buttons first, then the output states, volumes
// and grid, and the lamps last because they are worked out from the new output states.
void CManagerWnd::ApplyPreset(int preset) {
  if (preset < 0 || preset >= 12) return;  // the console marks presets 0..11 only
  CSystemConfig& sc = g_SystemConfig;
  const _client_preset p = GridCopy(sc.m_Presets[preset]);
  m_wndSource.ShowPresetSources(p.m_wSources);
  // While the link lamp is 0 the preset reaches the source buttons and goes no further; outputs,
  // volumes, grid and lamps stay as they are.
  if (!g_SystemControl.m_nLinkLamp) return;
  {
    // Held just for the copy, so that the two panel calls below run without the lock; it is taken
    // again for the lamps.
    std::lock_guard lk(g_csGrid);
    for (int o = 0; o < kclient::kOutputs; ++o) sc.m_Outputs[o].m_wState = p.m_wOutputState[o];
  }
  m_wndControl.LoadPresetVolumes(preset);
  m_wndGroup.ShowPreset(preset);
  std::lock_guard lk(g_csGrid);
  for (int o = 0; o < kclient::kOutputs; ++o) {
    _client_output& out = sc.m_Outputs[o];
    // An overridden output keeps its lamp.
    if (out.m_bOverride) continue;
    int k = 0;
    while (k < 10 && !out.m_bEvent[k]) ++k;
    if (k == 10) continue;
    // The three lowest flags also mark the state word with bit 0x400. With flag 1 set and a state
    // of 0x0003, the word becomes 0x0403 and the lamp state is 2.
    if (k < 3) out.m_wState = static_cast<WORD>(out.m_wState | 0x400);
    SetLamp(o, k < 9 ? 1 + k : out.m_wState != 0 ? 10 : 0);
  }
}

// ---- the console's frames ---------------------------------------------------------------------

LRESULT CManagerWnd::OnZoneState(WPARAM, LPARAM) {
  // Just asks for a redraw; the message's parameters are not used, so the new state must already
  // be in the shared tables.
  m_wndGroup.RequestRedraw();
  return 0;
}

// A non-zero wParam selects the preset in lParam, zero releases the current one. m_nCurrent is set
// before Redraw so that the panel can draw the new choice; -1 means none.
LRESULT CManagerWnd::OnPresetState(WPARAM wParam, LPARAM lParam) {
  if (wParam) {
    m_wndPreset.m_nCurrent = static_cast<int>(lParam);
    m_wndPreset.Redraw();
    ApplyPreset(static_cast<int>(lParam));
  } else {
    m_wndPreset.m_nCurrent = -1;
    m_wndPreset.Redraw();
    m_wndGroup.ReleasePreset();
  }
  return 0;
}

LRESULT CManagerWnd::OnSourceState(WPARAM, LPARAM) {
  // The brak lamps are drawn at once, whereas the grid is merely asked to redraw.
  RefreshBrakLamps();
  m_wndGroup.RequestRedraw();
  return 0;
}

LRESULT CManagerWnd::OnPowerState(WPARAM wParam, LPARAM) {
  // Any non-zero value is stored as 1, and the panel is then given the stored value.
  g_SystemControl.m_bPowerOn = wParam != 0 ? 1 : 0;
  m_wndEtc.SetPower(g_SystemControl.m_bPowerOn);
  return 0;
}

LRESULT CManagerWnd::OnPDAlert(WPARAM wParam, LPARAM lParam) {
  m_wndEtc.OnPDAlert(wParam != 0, lParam != 0);
  return 0;
}

LRESULT CManagerWnd::OnUnitAlert(WPARAM wParam, LPARAM lParam) {
  // An alert of zero is ignored, so this handler sets a unit's mark but does not clear it. wParam
  // is unsigned, which makes the one comparison enough to keep the index within 0..3.
  if (lParam == 0 || wParam > 3) return 0;
  g_SystemControl.m_nUnitAlert[wParam] = 1;
  CClientDC dc(&m_wndEtc);
  m_wndEtc.DrawUnitLamps(&dc, 0, 0);
  return 0;
}

// A unit's status: one that was not valid shows the unit as not reporting; a valid one of a unit
// inside the popup's table asks the popup to update it.
void CManagerWnd::UnitStatus(CMonPopup* popup, UINT update, int bound, WPARAM wParam, LPARAM lParam) {
  // The unit is the low byte of wParam. With the SC popup's bound of 12, a valid status for unit
  // 11 is posted and one for unit 12 is dropped. The bound is not applied to a status that was not
  // valid. The update is posted, so the console's message doesn't wait for the popup to redraw.
  const int unit = static_cast<int>(wParam & 0xFF);
  if (lParam != 0) {
    if (popup) popup->SetUnitCommError(unit, TRUE);
  } else if (unit < bound && popup) {
    ::PostMessage(popup->GetSafeHwnd(), update, static_cast<WPARAM>(unit), 0);
  }
}

LRESULT CManagerWnd::OnPDStatus(WPARAM wParam, LPARAM lParam) {
  // The four status handlers differ in popup, update message and number of units: 12 for SC, 20
  // for the others.
  UnitStatus(m_wndEtc.m_pMonPD.get(), WM_CLIENT_PD_UPDATE, 20, wParam, lParam);
  return 0;
}
LRESULT CManagerWnd::OnPBStatus(WPARAM wParam, LPARAM lParam) {
  UnitStatus(m_wndEtc.m_pMonPB.get(), WM_CLIENT_PB_UPDATE, 20, wParam, lParam);
  return 0;
}
LRESULT CManagerWnd::OnSCStatus(WPARAM wParam, LPARAM lParam) {
  UnitStatus(m_wndEtc.m_pMonSC.get(), WM_CLIENT_SC_UPDATE, 12, wParam, lParam);
  return 0;
}
LRESULT CManagerWnd::OnAFDStatus(WPARAM wParam, LPARAM lParam) {
  UnitStatus(m_wndEtc.m_pMonAFD.get(), WM_CLIENT_AFD_UPDATE, 20, wParam, lParam);
  return 0;
}

// ---- the console's levels ---------------------------------------------------------------------

LRESULT CManagerWnd::OnInputLevel(WPARAM wParam, LPARAM lParam) {
  // The input panel may not exist yet; the level is then dropped. The handlers below treat their
  // panels the same way.
  if (m_wndControl.m_pInput) m_wndControl.m_pInput->SetLevel(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CManagerWnd::OnOutputLevel(WPARAM wParam, LPARAM lParam) {
  if (m_wndControl.m_pOutput) m_wndControl.m_pOutput->SetLevel(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CManagerWnd::OnEQValue(WPARAM wParam, LPARAM lParam) {
  // wParam packs two bytes: 0x0203 calls SetBand with 2 and 3, followed by the value in lParam.
  if (m_wndControl.m_pEQ)
    m_wndControl.m_pEQ->SetBand(static_cast<int>((wParam >> 8) & 0xFF), static_cast<int>(wParam & 0xFF),
                                static_cast<int>(lParam));
  return 0;
}

LRESULT CManagerWnd::OnLevels(WPARAM, LPARAM) {
  if (!m_wndControl.m_pInput) return 0;
  m_wndControl.m_pInput->LoadLevels();
  m_wndControl.m_pOutput->LoadLevels();
  return 0;
}

// ---- the console's source devices ---------------------------------------------------------------

// Sent by the receive thread: the record (player index, then the answer's bytes) lives only
// during this call.
LRESULT CManagerWnd::OnSourceAnswer(WPARAM, LPARAM lParam) {
  const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
  // The panel checks the player index itself. It must copy what it needs from the record and not
  // keep the pointer.
  if (record && m_wndControl.m_pCD) m_wndControl.m_pCD->OnSourceAnswer(record[0], record + 1);
  return 0;
}

LRESULT CManagerWnd::OnPCList(WPARAM wParam, LPARAM lParam) {
  if (!m_wndControl.m_pPC) return 0;
  // The arguments are crossed on purpose of the call's order: lParam goes first, wParam second.
  m_wndControl.m_pPC->OnPlayTime(static_cast<int>(lParam), static_cast<int>(wParam));
  m_wndControl.m_pPC->OnListState();
  return 0;
}

LRESULT CManagerWnd::OnTunerText(WPARAM, LPARAM) {
  if (m_wndControl.m_pTuner) m_wndControl.m_pTuner->OnTunerText();
  return 0;
}

LRESULT CManagerWnd::OnAudioNotReady(WPARAM, LPARAM) {
  m_wndEtc.AudioNotReady();
  return 0;
}

LRESULT CManagerWnd::OnDeckKey(WPARAM wParam, LPARAM) {
  if (m_wndControl.m_pDeck) m_wndControl.m_pDeck->OnDeckKey(static_cast<int>(wParam & 0xFF));
  return 0;
}

// The console's unit switch, carried in lParam (bytes 0..3: kind, unit, two flags).
LRESULT CManagerWnd::OnUnitSwitch(WPARAM, LPARAM lParam) {
  // For example, lParam 0x01010500 is kind 0, unit 5 with both flags 1, and posts power code 0x11
  // for unit 5; 0x00010500 posts 0x10. Kinds 2 and 3 act when the second flag is 1, and for kind 2
  // the first flag chooses between confirm (1) and test (2). Other combinations are ignored.
  const CSystemConfig& sc = g_SystemConfig;
  const int kind = static_cast<int>(lParam & 0xFF), unit = static_cast<int>((lParam >> 8) & 0xFF);
  const int a = static_cast<int>((lParam >> 16) & 0xFF), b = static_cast<int>((lParam >> 24) & 0xFF);
  if (kind == 0 && a == 1) {
    ::PostMessage(sc.m_hWndMonPD, WM_CLIENT_PD_POWER, static_cast<WPARAM>(unit), b == 1 ? 0x11 : 0x10);
  } else if (kind == 2 && b == 1 && (a == 1 || a == 2)) {
    ::PostMessage(sc.m_hWndMonSC, a == 1 ? WM_CLIENT_SC_CONFIRM : WM_CLIENT_SC_TEST, static_cast<WPARAM>(unit), 1);
  } else if (kind == 3 && b == 1 && a == 1) {
    ::PostMessage(sc.m_hWndMonAFD, WM_CLIENT_AFD_TEST, static_cast<WPARAM>(unit), 1);
  }
  return 0;
}
