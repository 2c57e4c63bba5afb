// The zone and group grid: creation, layout, selection by the mouse and drawing.
#include "remoteclient/Manager_Group_Wnd.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "common/skin/SkinDraw.h"
#include "platform/sys/sync.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Network_Wnd.h"

using kclient::ValidOutput;

namespace {

// The group page bar's built-in pictures: up, thumb, down, track, pressed up, pressed down (numbers
// clear of the level faders' and the unit veil's).
constexpr UINT kBarUp = 390, kBarDown = 391, kBarThumb = 392, kBarUpPressed = 393, kBarDownPressed = 394,
               kBarTrack = 395;
// From the top of button 0 at 46 to the bottom of button 7 at 100 + 56 * 7 = 492.
constexpr int kBarHeight = 446;  // as tall as the eight group buttons

// Select all and clear; the next pair is ON and OFF. The order gives the buttons' indexes in
// CreateGrid.
const CRect kSelectRect[2] = {{651, 15, 748, 39}, {751, 15, 848, 39}};
const CRect kOnAirRect[2] = {{428, 498, 544, 533}, {564, 498, 680, 533}};
// Page t belongs to tab t; kBrakPage is the page of the Brak units, the others show zones.
const CRect kTabRect[4] = {{156, 496, 191, 528}, {195, 496, 230, 528}, {235, 496, 270, 528}, {275, 496, 310, 528}};
constexpr COLORREF kNameShadow = RGB(0, 0, 0), kNameText = RGB(250, 250, 250);

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Group_Wnd, CWnd)
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_TRACK, &CManager_Group_Wnd::OnScrollTrack)
  // The bar's arrows, track and the wheel page the groups as a drag of its thumb does.
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_POS, &CManager_Group_Wnd::OnScrollTrack)
END_MESSAGE_MAP()

CManager_Group_Wnd::CManager_Group_Wnd()
    : m_pScreen(nullptr),
      m_nPage(0),
      m_nGroupPage(0),
      m_bAllSelected(0),
      m_bZonesOn(0),
      m_bPriorityConflict(0),
      m_bCreated(0),
      m_nPressed(kNone),
      m_nPreset(-1),
      m_ScrollBar(CImgScrollBar::kRemoteNotices),
      m_nThreadRedraws(0) {
  std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
  // -1 stands for a zone without a position and, in the reverse table, a position without a zone.
  std::fill(std::begin(m_nZonePos), std::end(m_nZonePos), -1);
  std::fill(std::begin(m_nPosZone), std::end(m_nPosZone), -1);
  std::fill(std::begin(m_bPosUsed), std::end(m_bPosUsed), 0);
  std::fill(std::begin(m_pButton), std::end(m_pButton), nullptr);
}

// The thread is stopped before anything is freed, since its drawing uses the fonts. The buttons
// are raw pointers owned by this class.
CManager_Group_Wnd::~CManager_Group_Wnd() {
  StopDrawThread();
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
  m_fontGroup.DeleteObject();
  m_fontZone.DeleteObject();
}

BOOL CManager_Group_Wnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// Keeps a configured count within the zone array, so loops up to it need no further test.
int CManager_Group_Wnd::ZoneCount() const { return std::clamp(g_SystemConfig.m_nZoneCount, 0, kClientZones); }

// ---- creation and layout ----------------------------------------------------------------------

void CManager_Group_Wnd::CreateGrid(CManagerWnd* pScreen) {
  // Creates fonts, cells, buttons, bar, layout and drawing thread in that order. The window must
  // exist already, as the buttons and the bar are created on it.
  m_pScreen = pScreen;
  kskin::CreateTextFont(this, m_fontGroup, L"Microsoft Sans Serif", 800, 11);
  kskin::CreateTextFont(this, m_fontZone, L"Microsoft Sans Serif", 600, 9);
  for (int i = 0; i < kCells; ++i) {
    // Eight cells to a row, at a pitch of 91 x 56. Cell 10 is column 2 of row 1, which gives the
    // rectangle 338, 99, 428, 154.
    const int c = i % 8, r = i / 8;
    m_rcCell[i] = CRect(156 + 91 * c, 43 + 56 * r, 246 + 91 * c, 98 + 56 * r);
  }
  std::copy(std::begin(kTabRect), std::end(kTabRect), m_rcTab);
  CImgContainer& skin = g_ImgContainer;
  for (int k = 0; k < 8; ++k)
    m_pButton[k] = kclient::MakeButton(m_hWnd, CRect(21, 46 + 56 * k, 108, 100 + 56 * k), k, skin.m_Bmp_group_normal,
                                       skin.m_Bmp_group_press);
  for (int i = 0; i < 2; ++i) {
    // The indexes are fixed: 0 to 7 groups, 8 select all, 9 clear, 10 ON, 11 OFF, 12 to 15 tabs.
    // OnLButtonDown makes its action code from the index plus one, so the order has to match the
    // codes in ButtonAction.
    m_pButton[8 + i] =
        kclient::MakeButton(m_hWnd, kSelectRect[i], 8 + i, skin.m_Bmp_btn_select_off[i], skin.m_Bmp_btn_select_on[i]);
    m_pButton[10 + i] =
        kclient::MakeButton(m_hWnd, kOnAirRect[i], 10 + i, skin.m_Bmp_btn_onair_off[i], skin.m_Bmp_btn_onair_on[i]);
  }
  for (int t = 0; t < 4; ++t)
    m_pButton[12 + t] =
        kclient::MakeButton(m_hWnd, m_rcTab[t], 12 + t, skin.m_Bmp_zone_page_off[t], skin.m_Bmp_zone_page_on[t]);
  // Registered first, because the bar's Create is handed the picture numbers.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed, kBarHeight);
  if (m_ScrollBar.Create(117, 46, this, kScrollId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                         kBarDownPressed)) {
    // Positions 0 to 3, four pages of eight groups. OnScrollTrack accepts the same range.
    m_ScrollBar.SetRange(3);
    m_ScrollBar.SetSteps(1, 1);
    m_ScrollBar.m_bInputEnabled = m_ScrollBar.m_bWheel = TRUE;
    m_ScrollBar.ShowWindow(SW_SHOW);
  }
  // The thread reads the zone positions, so they are built before it starts.
  BuildLayout();
  // Ends the thread of an earlier call, so two do not draw on one grid.
  StopDrawThread();
  auto p = std::make_shared<DrawShared>();
  {
    std::lock_guard lk(g_csGrid);
    p->grid = this;
  }
  // Set before the start; a thread that finds it false leaves its loop at once.
  p->run = true;
  m_pDraw = p;
  // The lambda keeps a copy of p, so the shared record outlives the grid if the thread is late to
  // end.
  if (!m_hDrawThread.Start([p] { DrawThread(p); }, "client grid drawing")) {
    p->run = false;
    ::AfxMessageBox(L"Draw Thread failed!");
  }
}

// Rebuilds positions, outputs and permissions from the zone table. Columns 0 and 1 are copied,
// column 2 is the output and column 3 the position.
void CManager_Group_Wnd::BuildLayout() {
  std::lock_guard lk(g_csGrid);
  CSystemConfig& sc = g_SystemConfig;
  std::fill(std::begin(m_bPosUsed), std::end(m_bPosUsed), 0);
  std::fill(std::begin(m_nZonePos), std::end(m_nZonePos), -1);
  std::fill(std::begin(m_nPosZone), std::end(m_nPosZone), -1);
  // Emptied first because the loop below appends; a second call would otherwise list zones twice.
  for (_client_output& out : sc.m_Outputs) out.m_Zones.clear();
  for (int z = 0; z < ZoneCount(); ++z) {
    _client_zone& zone = sc.m_Zones[z];
    zone.m_Table[0] = sc.m_ZoneTable[z][0];
    zone.m_Table[1] = sc.m_ZoneTable[z][1];
    zone.m_nOutput = sc.m_ZoneTable[z][2];
    // The flag of the normal look: CellPicture ends its search here when no event comes first.
    // ZonesOn also requires the same flag on the output.
    zone.m_bEvent[9] = 1;
    const int p = sc.m_ZoneTable[z][3];
    // A position outside the pages shows the zone nowhere.
    if (p < kPositions) {
      // The two tables are each other's reverse. If two zones name one position, the later zone
      // owns the cell.
      m_nZonePos[z] = p;
      m_nPosZone[p] = z;
      m_bPosUsed[p] = 1;
    }
    const int o = zone.m_nOutput;
    // A user of role 2 has only the zones of its own output (a zone without one is not among them).
    zone.m_bPermitted = sc.m_nRole == ROLE_USER && o != sc.m_nUserOutput ? 0 : 1;
    // A zone without an output keeps its position and is still shown by name, but cannot play.
    if (!ValidOutput(o)) continue;
    _client_output& out = sc.m_Outputs[o];
    out.m_bInUse = 1;
    // What the output played is dropped from the mirror. Repeating the reset for each of its zones
    // changes nothing further.
    out.m_wState = 0;
    std::fill(std::begin(out.m_bEvent), std::end(out.m_bEvent), 0);
    out.m_bOverride = 0;
    out.m_bEvent[9] = 1;
    out.m_Zones.push_back(z);
  }
}

void CManager_Group_Wnd::RebuildAndDraw() {
  BuildLayout();
  CClientDC dc(this);
  std::lock_guard lk(g_csGrid);
  if (m_nPage == kBrakPage) {
    // On the Brak page the cells are painted empty; the units appear with the next DrawBrakPage.
    for (int i = 0; i < kCells; ++i) kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_area_area_ex, m_rcCell[i].left, m_rcCell[i].top);
  } else {
    DrawZonePage(&dc, 0, 0);
  }
}

// ---- the mouse --------------------------------------------------------------------------------

void CManager_Group_Wnd::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

// Buttons 8 to 15 act on release, group buttons and cells at once. A double click arrives here
// too, so quick clicks toggle a cell each time.
void CManager_Group_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (g_SystemConfig.m_nRole == ROLE_GUEST) return;
  if (g_SystemControl.m_bSystemLock) {
    kclient::ShowLockedText();
    return;
  }
  for (int b = 8; b < 16; ++b) {
    if (m_pButton[b] && m_pButton[b]->m_rect.PtInRect(point)) {
      m_nPressed = b + 1;
      DrawButtonPressed(m_nPressed, true);
      SetCapture();  // the release anywhere runs the action
      return;
    }
  }
  for (int k = 0; k < 8; ++k) {
    if (m_pButton[k] && m_pButton[k]->m_rect.PtInRect(point)) {
      OnGroupButton(k);
      return;
    }
  }
  for (int i = 0; i < kCells; ++i) {
    if (m_rcCell[i].PtInRect(point)) {
      OnCell(i);
      return;
    }
  }
  // A click beside all buttons and cells clears the selection.
  ClearSelection();
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Group_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressed;
  if (pressed != kNone) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    // Reset before the action, which can show a message, so that a further release does not run it
    // again.
    m_nPressed = kNone;
    // A tab is not drawn released: DrawTabs below paints all four from m_nPage, which leaves the
    // chosen one pressed.
    if (pressed < kTab0) DrawButtonPressed(pressed, false);
    ButtonAction(pressed);
    if (pressed >= kTab0) {
      CClientDC dc(this);
      DrawTabs(&dc, 0, 0);
    }
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// The code is the button index plus one; codes outside buttons 8 to 15 draw nothing.
void CManager_Group_Wnd::DrawButtonPressed(int pressed, bool down) {
  const int b = pressed - 1;
  if (b >= 8 && b < 16) kclient::DrawButtonNow(this, m_pButton[b], down);
}

void CManager_Group_Wnd::ButtonAction(int pressed) {
  CSystemConfig& sc = g_SystemConfig;
  switch (pressed) {
    case kSelectAll:
    case kClear: {
      {
        std::lock_guard lk(g_csGrid);
        // Select all is ignored while it is in force; clear runs each time.
        if (pressed == kSelectAll && m_bAllSelected) return;
        // ON and OFF later pass this flag on as bAll, so select all changes their meaning and not
        // just the marks.
        m_bAllSelected = pressed == kSelectAll ? 1 : 0;
        if (m_nPage == kBrakPage) {
          for (_client_brak& b : sc.m_Brak) b.m_nMode = m_bAllSelected;
        } else {
          for (int z = 0; z < ZoneCount(); ++z)
            sc.m_Zones[z].m_bSelected = m_bAllSelected ? sc.m_Zones[z].m_bPermitted : 0;
          // Group marks go in both cases, since the zones now carry the selection.
          std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
        }
        CClientDC dc(this);
        if (m_nPage == kBrakPage) {
          DrawBrakPage(&dc, 0, 0);
        } else {
          DrawZonePage(&dc, 0, 0);
          DrawGroups(&dc, 0, 0);
        }
        // Sent with 1 after a change to the whole selection, here and in ClearSelection; a click
        // on one cell sends 0.
        if (m_pScreen && m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemoteZoneFlags(1);
      }
      return;
    }
    case kOn:
    case kOff: {
      // Without the link neither ON nor OFF is tried, and a text says so.
      if (!g_SystemControl.m_nLinkLamp) {
        kclient::ShowText(15);
        return;
      }
      const WORD s = m_pScreen ? m_pScreen->m_wSelSources : 0;
      if (pressed == kOn) {
        // ON needs a source; OFF goes on without one.
        if (s == 0) return;
        if (m_nPage == kBrakPage) {
          BrakOn();
        } else {
          ZonesOn(m_bAllSelected);
          // Remembers that the selection has been used, so the next click on a group or cell
          // starts a new one.
          m_bZonesOn = 1;
        }
      } else if (m_nPage == kBrakPage) {
        BrakOff();
      } else {
        ZonesOff(m_bAllSelected);
        m_bZonesOn = 0;
      }
      return;
    }
    default:
      break;
  }
  if (pressed >= kTab0 && pressed < kTab0 + 4) {
    const int t = pressed - kTab0;
    // The page is read by the drawing thread under g_csGrid.
    std::lock_guard lk(g_csGrid);
    // A click on the zone page already shown does nothing; the Brak page is drawn again.
    if (t < kBrakPage && m_nPage == t) return;
    m_nPage = t;
    CClientDC dc(this);
    if (t == kBrakPage)
      DrawBrakPage(&dc, 0, 0);
    else
      DrawZonePage(&dc, 0, 0);
    if (m_pScreen) m_pScreen->m_nGridPage = t;
  }
}

// Toggles a group and gives its zones the same selection. g_csGrid is held throughout, and the
// methods called here take it again.
void CManager_Group_Wnd::OnGroupButton(int k) {
  std::lock_guard lk(g_csGrid);
  m_bAllSelected = 0;
  // After ON the old selection is dropped first, so this group ends up marked and not toggled off.
  if (m_bZonesOn) {
    ClearSelection();
    m_bZonesOn = 0;
  }
  // Button 3 on group page 2 is group 19.
  const int g = 8 * m_nGroupPage + k;
  m_bGroupSel[g] = m_bGroupSel[g] ? 0 : 1;
  RedrawGroups();
  SelectGroupZones(g, m_bGroupSel[g]);
  if (m_pScreen && m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemoteGroupSelect(g, m_bGroupSel[g]);
}

void CManager_Group_Wnd::OnCell(int cell) {
  CSystemConfig& sc = g_SystemConfig;
  if (m_nPage == kBrakPage) {
    // The four Brak units use cells 0 to 3.
    if (cell >= 4) return;
    std::lock_guard lk(g_csGrid);
    // Mode 1 is selected; BrakOn and BrakOff look for it. Nothing is sent for this click.
    sc.m_Brak[cell].m_nMode = sc.m_Brak[cell].m_nMode == 1 ? 0 : 1;
    CClientDC dc(this);
    DrawBrakPage(&dc, 0, 0);
    return;
  }
  std::lock_guard lk(g_csGrid);
  // Positions run on across the pages, kCells to a page.
  const int p = kCells * m_nPage + cell;
  if (p >= kPositions) return;
  const int z = m_nPosZone[p];
  // A zone that is not permitted ignores the click. An empty cell goes further: it still ends
  // select all and clears a selection used by ON.
  if (z >= 0 && !sc.m_Zones[z].m_bPermitted) return;
  // Clicking a zone with state 0 set lights the system panel's lamp. The message is posted, so the
  // panel handles it later and not under g_csGrid.
  if (z >= 0 && sc.m_Zones[z].m_bState[0] && m_pScreen)
    ::PostMessage(m_pScreen->m_wndEtc.m_hWnd, WM_CLIENT_EM_LAMP, 1, 0);
  m_bAllSelected = 0;
  if (m_bZonesOn) {
    ClearSelection();
    m_bZonesOn = 0;
  }
  if (z < 0) return;
  _client_zone& zone = sc.m_Zones[z];
  zone.m_bSelected = zone.m_bSelected ? 0 : 1;
  {
    CClientDC dc(this);
    DrawZoneCell(&dc, 0, 0, z);
  }
  CNetwork_Wnd* net = m_pScreen ? m_pScreen->m_pNetwork : nullptr;
  // A zone changed on its own no longer follows its groups, so each group that contains it loses
  // its mark. The network hears about those that were marked.
  for (int g = 0; g < kClientGroups; ++g) {
    const std::vector<int>& zones = sc.m_Groups[g].m_Zones;
    if (std::find(zones.begin(), zones.end(), z) == zones.end()) continue;
    const bool was = m_bGroupSel[g] != 0;
    m_bGroupSel[g] = 0;
    if (was && net) net->SendRemoteGroupSelect(g, 0);
  }
  RedrawGroups();
  if (net) net->SendRemoteZoneFlags(0);
}

void CManager_Group_Wnd::SelectGroupZones(int group, BOOL bOn) {
  if (group < 0 || group >= kClientGroups) return;
  std::lock_guard lk(g_csGrid);
  CSystemConfig& sc = g_SystemConfig;
  CClientDC dc(this);
  for (int z : sc.m_Groups[group].m_Zones) {
    if (z < 0 || z >= kClientZones) continue;
    _client_zone& zone = sc.m_Zones[z];
    if (!zone.m_bPermitted) {
      // Cleared even when the group is switched on, so a zone that is not permitted cannot be left
      // selected.
      zone.m_bSelected = 0;
      continue;
    }
    zone.m_bSelected = bOn ? 1 : 0;
    const int p = m_nZonePos[z];
    // Tested here because DrawZoneCell does not look at the page being shown.
    if (m_nPage != kBrakPage && p >= 0 && p / kCells == m_nPage) DrawZoneCell(&dc, 0, 0, z);
  }
}

// Clears what the current page selects: Brak modes on the Brak page, zones and groups on the
// others.
void CManager_Group_Wnd::ClearSelection() {
  std::lock_guard lk(g_csGrid);
  CSystemConfig& sc = g_SystemConfig;
  m_bAllSelected = 0;
  CClientDC dc(this);
  if (m_nPage == kBrakPage) {
    for (_client_brak& b : sc.m_Brak) b.m_nMode = 0;
    DrawBrakPage(&dc, 0, 0);
  } else {
    for (_client_zone& zone : sc.m_Zones) zone.m_bSelected = 0;
    std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
    DrawZonePage(&dc, 0, 0);
    DrawGroups(&dc, 0, 0);
  }
  if (m_pScreen && m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemoteZoneFlags(1);
}

LRESULT CManager_Group_Wnd::OnScrollTrack(WPARAM wParam, LPARAM lParam) {
  const int pos = static_cast<int>(wParam);
  // Messages of other bars are ignored. An unchanged position is too, so a drag followed by its
  // final position redraws once.
  if (static_cast<UINT>(lParam) != kScrollId || pos == m_nGroupPage || pos < 0 || pos > 3) return 0;
  m_nGroupPage = pos;
  RedrawGroups();
  return 0;
}

// ---- drawing ----------------------------------------------------------------------------------

void CManager_Group_Wnd::RedrawGroups() {
  CClientDC dc(this);
  DrawGroups(&dc, 0, 0);
}

void CManager_Group_Wnd::DrawGroups(CDC* pDC, int x, int y) {
  // Nothing is drawn until m_bCreated is set. The buttons are used below without a null test, so
  // CreateGrid must have made them by then.
  if (!m_bCreated || !pDC) return;
  std::lock_guard lk(g_csGrid);
  CFont* old = pDC->SelectObject(&m_fontGroup);
  pDC->SetBkMode(TRANSPARENT);
  for (int k = 0; k < 8; ++k) {
    const int g = 8 * m_nGroupPage + k;
    const bool marked = m_bGroupSel[g] != 0;
    CRect r = m_pButton[k]->m_rect;
    r.OffsetRect(x, y);
    kskin::DrawPicture(pDC, marked ? g_ImgContainer.m_Bmp_group_press : g_ImgContainer.m_Bmp_group_normal, r.left,
                       r.top);
    pDC->SetTextColor(marked ? kNameText : RGB(50, 50, 50));
    CRect text(r.left + 2, r.top + 8, r.right - 2, r.bottom - 8);
    pDC->DrawText(FieldText(g_SystemConfig.m_Groups[g].m_szName), &text, DT_CENTER | DT_WORDBREAK);
  }
  // The old font goes back because a GDI font should not be deleted while a DC still has it
  // selected.
  if (old) pDC->SelectObject(old);
}

void CManager_Group_Wnd::DrawTabs(CDC* pDC, int x, int y) {
  for (int t = 0; t < 4; ++t) {
    const CBmpButton* b = m_pButton[12 + t];
    if (!b) continue;
    kskin::DrawPicture(pDC, t == m_nPage ? b->m_pPressedImage : b->m_pNormalImage, b->m_rect.left + x,
                       b->m_rect.top + y);
  }
}

void CManager_Group_Wnd::DrawZonePage(CDC* pDC, int x, int y) {
  std::lock_guard lk(g_csGrid);
  g_SystemConfig.m_bZoneUpdatePending = 1;
  for (int i = 0; i < kCells; ++i) {
    const int p = kCells * m_nPage + i;
    const int z = p < kPositions ? m_nPosZone[p] : -1;
    // A position without a zone and one whose zone is not permitted look the same, so hidden zones
    // do not show.
    if (z >= 0 && g_SystemConfig.m_Zones[z].m_bPermitted) {
      DrawZoneCell(pDC, x, y, z);
    } else {
      kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_area_area_ex, m_rcCell[i].left + x, m_rcCell[i].top + y);
    }
  }
  g_SystemConfig.m_bZoneUpdatePending = 0;
}

// Returns the cell's background and sets *plain when source icons belong on it. Null means that no
// background is drawn.
COnlyBmp* CManager_Group_Wnd::CellPicture(int z, bool* plain) const {
  const CSystemConfig& sc = g_SystemConfig;
  CImgContainer& skin = g_ImgContainer;
  const _client_zone& zone = sc.m_Zones[z];
  *plain = false;
  const int o = zone.m_nOutput;
  if (!ValidOutput(o)) return skin.m_Bmp_area_area_ex;  // no output channel: an empty cell with the name
  const int sel = zone.m_bSelected ? 1 : 0;
  COnlyBmp* bus = sel ? skin.m_Bmp_area_press_bus_ex[o] : skin.m_Bmp_area_onair_bus_ex[o];
  const BYTE* outEvents = sc.m_Outputs[o].m_bEvent;
  // An event of a higher kind on the zone's output overrides the zone's own picture with the bus
  // look; what the zone plays keeps its marks on it, as the console shows them (an entry's TIMER
  // on the output does not hide the sources of a zone that goes on playing).
  auto outputBefore = [&](int k) {
    const bool before = std::any_of(outEvents, outEvents + k, [](BYTE f) { return f != 0; });
    if (before) *plain = true;
    return before;
  };
  // The lowest set flag decides. With flags 4 and 9 set on the zone, k is 4. If the output has
  // flag 1 set, the bus picture is used with icons; if the output has no flag below 4, the time
  // signal picture is used.
  int k = 0;
  while (k < 10 && !zone.m_bEvent[k]) ++k;
  switch (k) {
    case 0:
      return skin.m_Bmp_area_em[sel];
    case 1:
    case 2:
      return outputBefore(k) ? bus : skin.m_Bmp_area_em[sel];
    case 3:
      return outputBefore(3) ? bus : sel ? skin.m_Bmp_area_error_1 : skin.m_Bmp_area_error;
    case 4:
      return outputBefore(4) ? bus : skin.m_Bmp_area_timesignal[sel];
    case 5: case 6: case 7: case 8:
      if (outputBefore(k)) return bus;
      // Rows 0 to 3 belong to events 5 to 8; a set flag shows the bus look in place of the event's
      // picture.
      if (sc.m_PairFlags[k - 5][0]) {
        *plain = true;
        return bus;
      }
      return skin.m_Bmp_area_rm[sel];
    case 9:
      *plain = true;
      return bus;
    default:
      return nullptr;
  }
}

void CManager_Group_Wnd::DrawCellIcons(CDC* pDC, const CRect& cell, WORD sources, int output, bool brak) {
  const CSystemConfig& sc = g_SystemConfig;
  // The count that picks the icon size is limited to the ten source bits for a Brak unit.
  const WORD shown = brak ? static_cast<WORD>(sources & 0x3FF) : sources;
  const bool small = std::popcount(static_cast<unsigned>(shown)) >= 4;
  int n = 0;
  auto icon = [&](int column) {
    if (small) {
      const bool firstRow = n <= 3;
      // Icons 0 to 3 start at 10, 25, 40 and 55 from the cell's left edge. Icon 4 gives 15 * 4 -
      // 50 = 10, so the second row begins below the first.
      const CPoint at = firstRow ? CPoint(cell.left + 10 + 15 * n, cell.top + 10) : CPoint(cell.left + 15 * n - 50, cell.top + 24);
      kclient::DrawIcon(pDC, g_ImgContainer.m_Bmp_zone_icon, 13, 52 * column + (firstRow ? 13 : 39), 91 - 13 * output,
                        at.x, at.y);
    } else {
      // Up to three large icons, at 7, 29 and 51. The strip's rows run upwards with the output:
      // output 0 is at 154 and output 7 at 0.
      kclient::DrawIcon(pDC, g_ImgContainer.m_Bmp_zone_icon_ex, 22, 44 * column + 22, 154 - 22 * output,
                        cell.left + 7 + 22 * n, cell.top + 7);
    }
    ++n;
  };
  for (int j = 0; j < kclient::kSourceBits; ++j)
    if (sources & (1u << j)) icon(kclient::SourceIconColumn(sc.m_Sources[j].m_nType));
  // Bits 12 to 15 share one icon, however many are set.
  if (!brak && (sources & 0xF000)) icon(5);
}

void CManager_Group_Wnd::DrawCellName(CDC* pDC, const CRect& cell, const CString& name, int top, int bottom,
                                      CFont* font) {
  CFont* old = pDC->SelectObject(font);
  pDC->SetBkMode(TRANSPARENT);
  // The font is selected before this, as the name is fitted with the DC's current font.
  const CString shown = kclient::FitName(pDC, name);
  CRect r(cell.left, cell.top + top, cell.right, cell.top + bottom);
  pDC->SetTextColor(kNameShadow);
  pDC->DrawText(shown, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  // The light text is drawn one pixel right of and below the dark one, so the dark copy shows as
  // an edge.
  r.OffsetRect(1, 1);
  pDC->SetTextColor(kNameText);
  pDC->DrawText(shown, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  if (old) pDC->SelectObject(old);
}

// The caller must pass a zone of the page being shown: the cell comes from the position modulo
// kCells, so a zone of another page would be painted over the wrong cell.
void CManager_Group_Wnd::DrawZoneCell(CDC* pDC, int x, int y, int z) {
  if (!pDC || z < 0 || z >= kClientZones) return;
  std::lock_guard lk(g_csGrid);
  const int p = m_nZonePos[z];
  if (p < 0 || p >= kPositions) return;
  CRect cell = m_rcCell[p % kCells];
  cell.OffsetRect(x, y);
  const _client_zone& zone = g_SystemConfig.m_Zones[z];
  if (!zone.m_bPermitted) {
    kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_area_area_ex, cell.left, cell.top);
    return;
  }
  bool plain = false;
  if (COnlyBmp* picture = CellPicture(z, &plain)) kskin::DrawPicture(pDC, picture, cell.left, cell.top);
  // Event pictures stand without source icons; the name is drawn on both kinds.
  if (plain) DrawCellIcons(pDC, cell, zone.m_wSources, zone.m_nOutput, false);
  DrawCellName(pDC, cell, FieldText(zone.m_szName), 32, 52, &m_fontZone);
}

void CManager_Group_Wnd::DrawBrakPage(CDC* pDC, int x, int y) {
  if (!pDC) return;
  std::lock_guard lk(g_csGrid);
  for (int i = 0; i < kCells; ++i) {
    CRect cell = m_rcCell[i];
    cell.OffsetRect(x, y);
    const _client_brak* b = i < 4 ? &g_SystemConfig.m_Brak[i] : nullptr;
    // Cells past the fourth and units without an output are drawn empty.
    if (!b || (b->m_nOutput1 == kclient::kNoOutput && b->m_nOutput2 == kclient::kNoOutput)) {
      kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_area_area_ex, cell.left, cell.top);
      continue;
    }
    // The look follows the first output; a record without one shows as bus 0.
    const int o = ValidOutput(b->m_nOutput1) ? b->m_nOutput1 : 0;
    kskin::DrawPicture(pDC, b->m_nMode == 1 ? g_ImgContainer.m_Bmp_area_press_bus_ex[o] : g_ImgContainer.m_Bmp_area_onair_bus_ex[o],
                       cell.left, cell.top);
    // The icons show the unit's whole source word, which may hold more sources than its two
    // outputs play.
    if (b->m_wSources) DrawCellIcons(pDC, cell, b->m_wSources, o, true);
    DrawCellName(pDC, cell, FieldText(b->m_szName), 35, 55, &m_fontGroup);
  }
}

// The wheel over a list pages it, as its bar does.
BOOL CManager_Group_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The rectangle spans the eight group buttons, down to 492. A wheel turn that WheelToList does
  // not take goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(21, 46, 108, 100 + 56 * 7), &m_ScrollBar}}) ||
         CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
