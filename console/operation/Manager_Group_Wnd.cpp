// The zone and group panel: creation, zone layout, paging and selection by the mouse.
#include "console/operation/Manager_Group_Wnd.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <utility>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "platform/ui/menu.h"
#include "platform/ui/paintdc.h"

namespace {

// Bitmap resources of the group page scroll bar.
constexpr UINT kScrollUp = 314, kScrollThumb = 316, kScrollDown = 315, kScrollTrack = 327;
constexpr UINT kScrollUpPressed = 317, kScrollDownPressed = 318;
constexpr int kTextMixing = 44;

const CRect kSelectRect[2] = {{651, 15, 748, 39}, {751, 15, 848, 39}};
const CRect kOnAirRect[2] = {{428, 498, 544, 533}, {564, 498, 680, 533}};
const CRect kChimeRect[2] = {{156, 496, 256, 528}, {276, 496, 376, 528}};
const wchar_t* const kChimeCaption[2] = {L"Start Chime", L"End Chime"};

// The buttons are plain objects drawn by the panel, not child windows. The caller owns the result,
// and the panel's destructor deletes it.
CBmpButton* NewButton(HWND owner, int id, const CRect& r, COnlyBmp* normal, COnlyBmp* pressed) {
  auto* b = new CBmpButton();
  b->m_hWndOwner = owner;
  b->m_nIndex = id;
  b->m_rcButton = r;
  b->m_pBmpNormal = normal;
  b->m_pBmpPressed = pressed;
  return b;
}

}  // namespace

// Besides mouse and menu input, the map receives private messages from the scroll bar, the network
// link and the schedule, so their handlers run on the thread that owns this window.
BEGIN_MESSAGE_MAP(CManager_Group_Wnd, CWnd)
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_TIMER()
  ON_COMMAND(CManager_Group_Wnd::kMixingCommand, &CManager_Group_Wnd::OnMixingVolume)
  ON_COMMAND(CManager_Group_Wnd::kRemoteOnCommand, &CManager_Group_Wnd::OnRemoteOn)
  ON_COMMAND(CManager_Group_Wnd::kRemoteOffCommand, &CManager_Group_Wnd::OnRemoteOff)
  ON_MESSAGE(WM_IMGSCROLL_POS, &CManager_Group_Wnd::OnScrollPos)
  ON_MESSAGE(WM_ZONE_SETTINGS_CHANGED, &CManager_Group_Wnd::OnZoneSettingsChanged)
  ON_MESSAGE(WM_MIX_VOLUME, &CManager_Group_Wnd::OnMixVolume)
  ON_MESSAGE(WM_NET_ZONE_STATE, &CManager_Group_Wnd::OnNetZoneState)
  ON_MESSAGE(WM_SCHEDULE_START, &CManager_Group_Wnd::OnScheduleStart)
  ON_MESSAGE(WM_SCHEDULE_SOURCE, &CManager_Group_Wnd::OnScheduleSource)
  ON_MESSAGE(WM_SCHEDULE_IDLE, &CManager_Group_Wnd::OnScheduleIdle)
  ON_MESSAGE(WM_SCHEDULE_SOURCE_RELEASE, &CManager_Group_Wnd::OnScheduleSourceRelease)
  ON_MESSAGE(WM_SCHEDULE_PREPARE_LIST, &CManager_Group_Wnd::OnSchedulePrepareList)
END_MESSAGE_MAP()

CManager_Group_Wnd::CManager_Group_Wnd()
    : m_nPressed(kPressNone),
      m_bGroupSel{},
      m_bCreated(0),
      m_bAllSelected(0),
      m_bBroadcastOn(0),
      m_nZonePage(0),
      m_nGroupPage(0),
      m_nCurPreset(-1),
      m_bPriorityDropped(0),
      m_bSourceLimit(0),
      m_pGroupBtn{},
      m_pSelectBtn{},
      m_pOnAirBtn{},
      m_pPageBtn{},
      m_pChimeBtn{},
      m_nZoneSlot{},
      m_nSlotZone{},
      m_bSlotUsed{},
      m_nOutputZones{},
      m_pManager(nullptr),
      m_pNetwork(nullptr) {
  // Zero is a valid zone and a valid slot, so the zeroed arrays must be filled with -1 to mean
  // that nothing is assigned.
  std::fill(std::begin(m_nZoneSlot), std::end(m_nZoneSlot), -1);
  std::fill(std::begin(m_nSlotZone), std::end(m_nSlotZone), -1);
}

CManager_Group_Wnd::~CManager_Group_Wnd() {
  // Each pointer is set to null before its button is deleted, and deleting a null pointer is
  // harmless, so this also works when CreateControls never ran.
  for (CBmpButton*& b : m_pGroupBtn) delete std::exchange(b, nullptr);
  for (CBmpButton*& b : m_pSelectBtn) delete std::exchange(b, nullptr);
  for (CBmpButton*& b : m_pOnAirBtn) delete std::exchange(b, nullptr);
  for (CBmpButton*& b : m_pPageBtn) delete std::exchange(b, nullptr);
  for (CBmpButton*& b : m_pChimeBtn) delete std::exchange(b, nullptr);
}

// One body for the panels that pre-translate: everything goes to the base class.
BOOL CManager_Group_Wnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// ---- creation and layout ----------------------------------------------------------------------

void CManager_Group_Wnd::CreateFonts() {
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading. At 96 dots per inch,
  // 11 points give -15 and the 9 points below give -12.
  lf.lfHeight = -MulDiv(11, 96, 72);
  lf.lfWeight = 800;
  lf.lfCharSet = 1;
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // stays terminated.
  std::wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
  // The old font is released first, which lets the method be called again without leaking it.
  m_fontName.DeleteObject();
  m_fontName.CreateFontIndirect(&lf);
  lf.lfHeight = -MulDiv(9, 96, 72);
  lf.lfWeight = 600;
  m_fontZone.DeleteObject();
  m_fontZone.CreateFontIndirect(&lf);
}

// Lays out an 8 by 8 grid, numbered row by row. Cell 10 is row 1, column 2, so its rectangle is
// (338, 99, 428, 154). Cells are 90 wide at a pitch of 91, which leaves a one-pixel gap that
// CellAt assigns to no cell.
void CManager_Group_Wnd::BuildCellRects() {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) m_rcCell[8 * r + c] = CRect(156 + 91 * c, 43 + 56 * r, 246 + 91 * c, 98 + 56 * r);
  m_rcPage[0] = CRect(266, 10, 301, 42);
  m_rcPage[1] = CRect(305, 10, 340, 42);
  m_rcPage[2] = CRect(345, 10, 380, 42);
  m_rcPage[3] = CRect(385, 10, 420, 42);
}

// Needs the panel's window, since the buttons and the scroll bar take it as owner or parent.
// BuildCellRects must run before the page buttons, which copy their rectangles from m_rcPage.
// Existing buttons are deleted before being replaced, so only one set exists at a time.
void CManager_Group_Wnd::CreateControls() {
  CreateFonts();
  BuildCellRects();
  CImgContainer& skin = g_ImgContainer;
  const HWND owner = m_hWnd;
  for (int r = 0; r < kGroupRows; ++r) {
    delete m_pGroupBtn[r];
    m_pGroupBtn[r] = NewButton(owner, r, CRect(21, 46 + 56 * r, 108, 100 + 56 * r), skin.m_Bmp_Manager_group_normal,
                               skin.m_Bmp_Manager_group_press);
  }
  for (int k = 0; k < kPages; ++k) {
    delete m_pPageBtn[k];
    m_pPageBtn[k] = NewButton(owner, 13 + k, m_rcPage[k], skin.m_Bmp_Manager_zone_page_off[k],
                              skin.m_Bmp_Manager_zone_page_on[k]);
  }
  for (int i = 0; i < 2; ++i) {
    delete m_pSelectBtn[i];
    m_pSelectBtn[i] = NewButton(owner, 8 + i, kSelectRect[i], skin.m_Bmp_Manager_btn_select_off[i],
                                skin.m_Bmp_Manager_btn_select_on[i]);
    delete m_pOnAirBtn[i];
    m_pOnAirBtn[i] = NewButton(owner, 10 + i, kOnAirRect[i], skin.m_Bmp_Manager_btn_onair_off[i],
                               skin.m_Bmp_Manager_btn_onair_on[i]);
    delete m_pChimeBtn[i];
    m_pChimeBtn[i] = NewButton(owner, 20 + i, kChimeRect[i], skin.m_Bmp_Manager_btn_chime_off,
                               skin.m_Bmp_Manager_btn_chime_on);
    m_pChimeBtn[i]->m_pBmpThird = skin.m_Bmp_Manager_btn_chime_red;
    m_pChimeBtn[i]->m_strCaption = kChimeCaption[i];
    m_pChimeBtn[i]->CreateCaptionFont();
  }
  // The group page bar beside the eight group buttons: groups 9..32 are on its later pages.
  kskin::RegisterPlainBarPictures(kScrollUp, kScrollThumb, kScrollDown, kScrollTrack, kScrollUpPressed, kScrollDownPressed,
                                  56 * kGroupRows - 2);
  if (m_GroupScroll.Create(117, 46, this, kGroupScrollId, kScrollUp, kScrollThumb, kScrollDown, kScrollTrack,
                           kScrollUpPressed, kScrollDownPressed)) {
    // Positions run from 0 to kGroupPages - 1, the same range that OnScrollPos accepts.
    m_GroupScroll.SetRange(kGroupPages - 1);
    m_GroupScroll.SetSteps(1, 1);
    m_GroupScroll.m_bInputEnabled = m_GroupScroll.m_bWheel = TRUE;
    m_GroupScroll.ShowWindow(SW_SHOW);
  }
  RebuildZoneLayout();
}

// The count comes from the configuration and is limited to the array size, so loops up to
// ZoneCount() never index past m_Zones.
int CManager_Group_Wnd::ZoneCount() const { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

// Builds the lookups between zones, slots and outputs from the zone records. Everything is emptied
// first, because zones may have moved or gone since the last call and arZones would otherwise
// collect duplicates.
void CManager_Group_Wnd::RebuildZoneLayout() {
  CSystemConfig& sc = g_SystemConfig;
  std::fill(std::begin(m_bSlotUsed), std::end(m_bSlotUsed), SlotRecord{});
  std::fill(std::begin(m_nZoneSlot), std::end(m_nZoneSlot), -1);
  std::fill(std::begin(m_nSlotZone), std::end(m_nSlotZone), -1);
  std::fill(std::begin(m_nOutputZones), std::end(m_nOutputZones), 0);
  for (_output_channel& out : sc.m_OutputChannels) out.arZones.RemoveAll();
  for (int z = 0; z < ZoneCount(); ++z) {
    const _zone_info& zone = sc.m_Zones[z];
    // A slot from the zone file outside the pages shows the zone nowhere.
    const int slot = zone.nNewSlot;
    if (slot >= 0 && slot < kSlots) {
      m_nZoneSlot[z] = slot;
      // If two zones claim one slot, the later zone gets the cell. The earlier one keeps its entry
      // in m_nZoneSlot, which is why CellOfZone checks the reverse direction too.
      m_nSlotZone[slot] = z;
      m_bSlotUsed[slot].bUsed = 1;
    }
    // A zone without a valid output can still have a cell, but it appears in no output's list.
    if (zone.nOut < 0 || zone.nOut >= MAX_OUTPUT) continue;
    ++m_nOutputZones[zone.nOut];
    _output_channel& out = sc.m_OutputChannels[zone.nOut];
    out.bInUse = 1;
    out.bKind[9] = 1;
    // A rebuild also drops the source state of each output that has zones.
    out.wState = 0;
    out.arZones.Add(z);
  }
}

void CManager_Group_Wnd::OnOutputLayoutChanged() {
  RebuildZoneLayout();
  Redraw();
}

// Returns the zones to the idle picture without drawing it. Records past the loaded count have
// flag 9 cleared as well, so only loaded zones are shown as idle.
void CManager_Group_Wnd::ShowZonesIdle() {
  for (int z = 0; z < MAX_ZONE; ++z) {
    _zone_info& zone = g_SystemConfig.m_Zones[z];
    std::fill(std::begin(zone.bEventOn), std::end(zone.bEventOn), 0);
    std::fill(std::begin(zone.bEventShown), std::end(zone.bEventShown), 0);
    zone.bEventShown[9] = z < ZoneCount() ? 1 : 0;
    zone.wSources = 0;
    zone.bSelected = 0;
  }
  m_bAllSelected = 0;
  m_bBroadcastOn = 0;
  std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
}

LRESULT CManager_Group_Wnd::OnZoneSettingsChanged(WPARAM, LPARAM) {
  RebuildZoneLayout();
  Redraw();
  return 0;
}

// ---- lookups ----------------------------------------------------------------------------------

int CManager_Group_Wnd::SlotZone(int slot) const {
  // An empty slot, an unused one and a number out of range all give -1, so callers need only one
  // test.
  if (slot < 0 || slot >= kSlots || !m_bSlotUsed[slot].bUsed) return -1;
  const int z = m_nSlotZone[slot];
  return z >= 0 && z < MAX_ZONE ? z : -1;
}

int CManager_Group_Wnd::CellAt(CPoint point) const {
  for (int k = 0; k < kCells; ++k)
    if (m_rcCell[k].PtInRect(point)) return k;
  return -1;
}

// Gives the cell only if the zone is visible on the current page. On the 64-cell grid, slot 70 is
// cell 6 of page 1 and gives -1 on the other pages. The Brak page shows no zones at all.
int CManager_Group_Wnd::CellOfZone(int zone) const {
  if (zone < 0 || zone >= MAX_ZONE || m_nZonePage == kBrakPage) return -1;
  const int slot = m_nZoneSlot[zone];
  if (slot < 0 || slot / kCells != m_nZonePage || m_nSlotZone[slot] != zone) return -1;
  return slot % kCells;
}

// With no zones loaded the answer is false, the same as when all of them are selected.
bool CManager_Group_Wnd::AnyZoneUnselected() const {
  for (int z = 0; z < ZoneCount(); ++z)
    if (!g_SystemConfig.m_Zones[z].bSelected) return true;
  return false;
}

// ---- selection --------------------------------------------------------------------------------

void CManager_Group_Wnd::RedrawZone(CDC* pDC, int zone) {
  // Zones on other pages are skipped here, so callers can pass any zone without checking the page.
  if (CellOfZone(zone) < 0) return;
  DrawZoneCell(pDC, zone, 0, 0);
  DrawZoneName(pDC, zone, 0, 0);
}

// Sets the selection of a group's zones, where output -1 stands for any output. With a given
// output, the group's zones on other outputs are deselected rather than left alone.
void CManager_Group_Wnd::SelectGroupZones(int g, BOOL select, int output) {
  if (g < 0 || g >= MAX_GROUP) return;
  const bool window = ::IsWindow(m_hWnd) != FALSE;
  // Without a window the context is created for no window and never drawn on, so the selection can
  // change before the panel exists.
  CClientDC dc(window ? this : nullptr);
  const CArray<int, int>& zones = g_SystemConfig.m_Groups[g].arZones;
  for (int i = 0; i < zones.GetSize(); ++i) {
    const int z = zones[i];
    // A group list from the file may name zones that are not loaded.
    if (z < 0 || z >= ZoneCount()) continue;
    _zone_info& zone = g_SystemConfig.m_Zones[z];
    zone.bSelected = select && (output == -1 || zone.nOut == output) ? 1 : 0;
    if (window) RedrawZone(&dc, z);
  }
}

// On the Brak page only the Brak selection is cleared, and zones and groups keep theirs.
// m_bBroadcastOn is left to the callers, which reset it themselves.
void CManager_Group_Wnd::ClearSelection() {
  m_bAllSelected = 0;
  if (m_nZonePage == kBrakPage) {
    for (_brak_info& brak : g_SystemConfig.m_BrakInfo) brak.nBrakSel = 0;
    Redraw();
    return;
  }
  for (_zone_info& zone : g_SystemConfig.m_Zones) zone.bSelected = 0;
  std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
  Redraw();
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
}

// A group counts as selected only while its zones are untouched by hand. Toggling one zone, in
// either direction, removes the mark from each selected group that lists it, while the group's
// other zones stay selected.
void CManager_Group_Wnd::ClearGroupsHolding(int zone) {
  bool changed = false;
  for (int g = 0; g < MAX_GROUP; ++g) {
    const _group_info& group = g_SystemConfig.m_Groups[g];
    if (!group.bUse || !m_bGroupSel[g]) continue;
    for (int i = 0; i < group.arZones.GetSize(); ++i) {
      if (group.arZones[i] != zone) continue;
      m_bGroupSel[g] = 0;
      changed = true;
      break;
    }
  }
  if (changed && ::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
}

// ---- mouse ------------------------------------------------------------------------------------

void CManager_Group_Wnd::PressButton(CBmpButton* button, bool pressed) {
  if (!button) return;
  button->m_nState = pressed ? 1 : 0;
  CClientDC dc(this);
  button->Draw(&dc);
}

// Group rows and unknown codes are not handled here and give null, which PressButton ignores.
CBmpButton* CManager_Group_Wnd::ButtonOfPress(int pressed) const {
  switch (pressed) {
    case kPressSelectAll: return m_pSelectBtn[0];
    case kPressClear: return m_pSelectBtn[1];
    case kPressOn: return m_pOnAirBtn[0];
    case kPressOff: return m_pOnAirBtn[1];
    case kPressStartChime: return m_pChimeBtn[0];
    case kPressEndChime: return m_pChimeBtn[1];
    default:
      if (pressed >= kPressPage1 && pressed < kPressPage1 + kPages) return m_pPageBtn[pressed - kPressPage1];
      return nullptr;
  }
}

// Tries the buttons, then the group rows, then the zone cells, and stops at the first hit. Buttons
// only light up here and act in OnLButtonUp, while groups and cells act at once.
void CManager_Group_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // Select all, clear, on, off; the page buttons; the chime buttons.
  static constexpr int kButtons[] = {kPressSelectAll, kPressClear, kPressOn, kPressOff, kPressPage1, kPressPage1 + 1,
                                     kPressPage1 + 2, kPressPage1 + 3, kPressStartChime, kPressEndChime};
  for (int pressed : kButtons) {
    CBmpButton* button = ButtonOfPress(pressed);
    if (!button || !button->m_rcButton.PtInRect(point)) continue;
    PressButton(button, true);
    m_nPressed = pressed;
    CWnd::OnLButtonDown(nFlags, point);
    return;
  }
  // A group row.
  for (int r = 0; r < kGroupRows; ++r) {
    if (!m_pGroupBtn[r] || !m_pGroupBtn[r]->m_rcButton.PtInRect(point)) continue;
    if (m_bAllSelected) m_bAllSelected = 0;
    // The first choice after a broadcast starts a new selection. Since the old marks are cleared
    // first, the toggle below selects the clicked group even if it was part of that broadcast.
    if (m_bBroadcastOn) {
      ClearSelection();
      m_bBroadcastOn = 0;
    }
    // Turns the visible row into a group number. With eight rows, row 3 on group page 2 is group
    // 19.
    const int g = kGroupRows * m_nGroupPage + r;
    if (g >= MAX_GROUP || !g_SystemConfig.m_Groups[g].bUse) return;  // a group not in use: nothing
    m_nPressed = r;
    const BYTE selected = m_bGroupSel[g] ? 0 : 1;
    m_bGroupSel[g] = selected;
    {
      CClientDC dc(this);
      DrawGroupButton(&dc, r, 0, 0);
    }
    if (m_pNetwork) m_pNetwork->SendGridSelectToClients(selected, g);
    SelectGroupZones(g, selected, -1);
    if (AnyZoneUnselected()) m_bAllSelected = 0;
    // This comes last, when the group and its zones are already selected. Deselecting a group
    // starts nothing.
    if (selected && g_SystemConfig.m_bDirectGroup) StartDirectGroupBroadcast();
    CWnd::OnLButtonDown(nFlags, point);
    return;
  }
  // A zone cell (on page 4 a Brak unit).
  const int k = CellAt(point);
  if (k >= 0) {
    if (m_nZonePage == kBrakPage) {
      // Cells past the last Brak unit have no record behind them and do nothing.
      if (k < MAX_BRAK) {
        int& sel = g_SystemConfig.m_BrakInfo[k].nBrakSel;
        sel = sel == 0 ? 1 : 0;
        Redraw();
      }
    } else if (const int z = SlotZone(kCells * m_nZonePage + k); z >= 0) {
      _zone_info& zone = g_SystemConfig.m_Zones[z];
      // The lamp message is posted before the enabled test, so a disabled zone with event 0 on
      // sends it too.
      if (zone.bEventOn[0] && m_pManager) m_pManager->m_wndEtc.PostMessage(WM_PCEM_LAMP, 1, 0);
      // A disabled zone cannot be selected by hand, and clicking it leaves the current selection
      // as it is.
      if (zone.bEnabled) {
        m_bAllSelected = 0;
        if (m_bBroadcastOn) {
          ClearSelection();
          m_bBroadcastOn = 0;
        }
        zone.bSelected = zone.bSelected ? 0 : 1;
        {
          CClientDC dc(this);
          RedrawZone(&dc, z);
        }
        ClearGroupsHolding(z);
        if (AnyZoneUnselected()) m_bAllSelected = 0;
      }
    }
    // An empty cell does nothing.
    CWnd::OnLButtonDown(nFlags, point);
    return;
  }
  // A click on none of the controls, including the gaps between cells, clears the selection.
  ClearSelection();
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Group_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // The code is taken and reset before anything runs, so a release without a new press finds
  // kPressNone and triggers no action.
  const int pressed = m_nPressed;
  m_nPressed = kPressNone;
  // The range test relies on the codes from kPressSelectAll to kPressOff following each other
  // without a gap. The release point is not tested, so the action runs wherever the button is let
  // go.
  if (pressed >= kPressSelectAll && pressed <= kPressOff) {
    PressButton(ButtonOfPress(pressed), false);
    DoButtonAction(pressed);
  } else if (pressed >= kPressPage1 && pressed < kPressPage1 + kPages) {
    // The pressed page stays lit.
    for (int k = 0; k < kPages; ++k)
      if (kPressPage1 + k != pressed) PressButton(m_pPageBtn[k], false);
    DoButtonAction(pressed);
  } else if (pressed == kPressStartChime || pressed == kPressEndChime) {
    PressButton(ButtonOfPress(pressed), false);
    DoButtonAction(pressed);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// Windows reports the second of two quick presses as a double click. Treating it as a normal press
// makes fast clicking toggle a zone each time.
void CManager_Group_Wnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  OnLButtonDown(nFlags, point);
  CWnd::OnLButtonDblClk(nFlags, point);
}

void CManager_Group_Wnd::SelectPage(int page) {
  // Choosing the current page again does nothing, except on the Brak page, which is redrawn each
  // time.
  if (page != kBrakPage && m_nZonePage == page) return;
  m_nZonePage = page;
  Redraw();
  if (m_pManager) m_pManager->m_nGroupPanelPage = page;
}

void CManager_Group_Wnd::OnContextMenu(CWnd*, CPoint point) {
  // The message carries screen coordinates. The cell test needs client coordinates, while
  // TrackPopupMenu below takes the original point.
  CPoint client = point;
  ScreenToClient(&client);
  const int k = CellAt(client);
  if (k < 0 || m_nZonePage == kBrakPage || SlotZone(kCells * m_nZonePage + k) < 0) return;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kMixingCommand, GetLanguageText(kTextMixing));
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

LRESULT CManager_Group_Wnd::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  const int pos = static_cast<int>(wParam);
  // Ignores other scroll bars, a repeated position and pages out of range, so the group buttons
  // are redrawn only on a real change.
  if (static_cast<UINT>(lParam) != kGroupScrollId || pos == m_nGroupPage || pos < 0 || pos >= kGroupPages) return 0;
  m_nGroupPage = pos;
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    DrawGroupButtons(&dc, 0, 0);
  }
  return 0;
}

// The zone command timer works as a one-shot: it is stopped on its first tick. Commands are
// enabled again in any case, but the log entry is written only if an acknowledgement was still
// awaited.
void CManager_Group_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kZoneCmdTimer) {
    // No acknowledgement came (a lost link empties the send queue): take commands again.
    KillTimer(kZoneCmdTimer);
    if (g_GrolbalControl.m_bZoneCmdReady == 0)
      g_EventLog.LogDebug(L" System : ", L"Zone command: no acknowledgement in time, commands taken again");
    g_GrolbalControl.m_bZoneCmdReady = 1;
    g_GrolbalControl.m_nZoneCmdSeq = -1;
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

// The wheel over a list pages it, as its bar does.
BOOL CManager_Group_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The rectangle covers the whole column of group buttons, down to 492 with eight rows. A wheel
  // turn that the list does not take goes on to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(21, 46, 108, 100 + 56 * (kGroupRows - 1)), &m_GroupScroll}}) ||
         CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
