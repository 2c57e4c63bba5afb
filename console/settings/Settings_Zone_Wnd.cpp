/*
 * Edits a private copy of the zone table, in which zones change cells and names, and hands the
 * result to the model at the save. LoadPage fills the copy and gives each zone a cell; the mouse
 * handlers then change m_Cell, and TakeEditedName changes the names. A press selects a cell and
 * starts a timer, and the drag begins when that timer fires, so a quick click moves nothing.
 * m_nSelCell ties the steps together: it is the source of a drag and the cell whose name is
 * edited, so an open edit must be closed before the selection moves. SavePage writes the model
 * under a rollback.
 */
#include "console/config/ModelRollback.h"
#include "console/settings/Settings_Zone_Wnd.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/settings/SettingsDrag.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"

namespace {

enum Text { kTextSaved = 102, kTextTooWide = 123 };
constexpr int kNoEditLumo = 200;  // a zone whose name cannot be edited
constexpr COLORREF kNameColour = RGB(250, 250, 250);
constexpr UINT kNameFormat = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL;

// The zone has an entry in the unit-output name table.
bool HasNameEntry(const _zone_info& zone) {
  // Both bounds matter: SavePage computes its index into m_ZoneNames from these two numbers once
  // this test has passed.
  return zone.nLumo >= 0 && zone.nLumo < MAX_LUMO && zone.nIndex >= 0 && zone.nIndex < MAX_LUMO_OUTPUT;
}

// Guards nOut as an index into the pressed and on-air picture arrays.
bool HasIcon(const _zone_info& zone) { return zone.nOut >= 0 && zone.nOut < MAX_OUTPUT; }

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Zone_Wnd, CSettingsPage)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_CAPTURECHANGED()
  ON_MESSAGE(WM_NAMEEDIT_DONE, &CSettings_Zone_Wnd::OnNameEditDone)
END_MESSAGE_MAP()

CSettings_Zone_Wnd::CSettings_Zone_Wnd()
    : m_nZoneCount(0), m_Zones{}, m_nSelCell(-1), m_nPress(-1), m_bCtrl(0), m_bDragging(0), m_bMessageOpen(0),
      m_bEditOpen(0) {
  for (Cell& c : m_Cell) c = {0, -1};
  for (int i = 0; i < kCells; ++i) {
    const int c = i % kColumns, r = i / kColumns;
    // Cells are 73 x 55 with a pitch of 74 x 56, which leaves a one pixel gap that belongs to no
    // cell. Cell 17 is column 1, row 1: (120, 91) to (193, 146).
    m_rcCell[i].SetRect(46 + 74 * c, 35 + 56 * r, 119 + 74 * c, 90 + 56 * r);
  }
}

CSettings_Zone_Wnd::~CSettings_Zone_Wnd() {
  if (m_bDragging) ksettings::EndDrag(this);
  // The window goes before its C++ object, which the unique_ptr deletes after this body.
  if (m_pNameEdit && m_pNameEdit->GetSafeHwnd()) m_pNameEdit->DestroyWindow();
}

void CSettings_Zone_Wnd::InitPage() {
  kenv::CreatePageFont(this, m_font, 9, 600);
  m_pNameEdit = std::make_unique<CNameEdit>();
  // One hidden edit serves all cells; OnLButtonDblClk moves it over the cell to be renamed.
  m_pNameEdit->Create(WS_CHILD | ES_CENTER | ES_AUTOHSCROLL, CRect(0, 0, 1, 1), this, kNameEditId);
  m_pNameEdit->m_nID = kNameEditId;
  m_pNameEdit->SetFont(&m_font);
  // Limits what is typed, not what SetWindowText puts in, so a longer stored name still appears
  // whole.
  m_pNameEdit->SetLimitText(10);
  m_pNameEdit->ShowWindow(SW_HIDE);
}

void CSettings_Zone_Wnd::LoadPage() {
  const auto& model = g_SystemConfig;
  // The clamp keeps every later loop over the zones inside m_Zones, and the clamped count is what
  // the save stores.
  m_nZoneCount = std::clamp(model.m_nZoneCount, 0, MAX_ZONE);
  std::memcpy(static_cast<void*>(m_Zones), model.m_Zones, sizeof(m_Zones));
  for (Cell& c : m_Cell) c = {0, -1};
  // A name being typed belongs to the copy now dropped.
  if (m_bEditOpen) {
    // Cleared before the hide: losing the focus reports the edit done, and with the flag still set
    // the old text would go into the freshly loaded zone.
    m_bEditOpen = 0;
    m_pNameEdit->ShowWindow(SW_HIDE);
  }
  // A stored place outside the grid, or one that an earlier zone holds, cannot be shown there:
  // such zones go to the first free cells, and the save stores those places.
  std::vector<int> homeless;
  // Stored places are served first, so a displaced zone cannot take a cell that a later zone
  // rightly holds. If zones 0 and 1 both store 5 and zone 2 stores 0, zone 0 gets cell 5, zone 2
  // gets cell 0 and zone 1 ends in cell 1.
  for (int z = 0; z < m_nZoneCount; ++z) {
    const _zone_info& zone = m_Zones[z];
    const int slot = zone.nNewSlot;
    if (slot >= 0 && slot < kCells && !m_Cell[slot].bUsed) {
      m_Cell[slot] = {1, z};
    } else {
      homeless.push_back(z);
    }
    if (!HasIcon(zone))
      g_EventLog.LogDebug(L" System : ", L"Zone %d: output channel %d has no picture", z + 1, zone.nOut);
    if (!HasNameEntry(zone))
      g_EventLog.LogDebug(L" System : ", L"Zone %d: unit %d output %d has no entry in the name table", z + 1,
                          zone.nLumo, zone.nIndex);
  }
  int free = 0;
  for (int z : homeless) {
    while (free < kCells && m_Cell[free].bUsed) ++free;
    // A guard only: there are as many cells as the table has zones, so a free one is left for
    // each.
    if (free == kCells) break;
    m_Cell[free] = {1, z};
    g_EventLog.LogDebug(L" System : ", L"Zone %d: New Slot %d is outside the grid or taken; shown in cell %d", z + 1,
                        m_Zones[z].nNewSlot, free);
  }
}

void CSettings_Zone_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_zonename_sub, x, y);
}

// Returns -1 for the gaps and margins too; a drop there moves nothing.
int CSettings_Zone_Wnd::CellAt(CPoint point) const {
  for (int i = 0; i < kCells; ++i)
    if (m_rcCell[i].PtInRect(point)) return i;
  return -1;
}

void CSettings_Zone_Wnd::DrawCell(CDC* pDC, int cell) {
  auto& skin = g_ImgContainer;
  const CRect& rc = m_rcCell[cell];
  if (!m_Cell[cell].bUsed) {
    kskin::DrawPicture(pDC, skin.m_Bmp_Setting_area_area, rc.left, rc.top);
    return;
  }
  const _zone_info& zone = m_Zones[m_Cell[cell].nZone];
  COnlyBmp* picture = skin.m_Bmp_Setting_area_area;  // a zone without an output channel of its own
  if (HasIcon(zone))
    picture = cell == m_nSelCell ? skin.m_Bmp_Setting_area_press_bus[zone.nOut] : skin.m_Bmp_Setting_area_onair_bus[zone.nOut];
  kskin::DrawPicture(pDC, picture, rc.left, rc.top);
  // The previous font is selected back at the end, so that m_font is not left selected in the
  // caller's DC.
  CFont* old = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kNameColour);
  CRect text(rc.left + 2, rc.top + 10, rc.right - 2, rc.bottom - 10);
  pDC->DrawText(zone.szName, -1, &text, kNameFormat);
  pDC->SelectObject(old);
}

void CSettings_Zone_Wnd::DrawCells(CDC* pDC) {
  for (int i = 0; i < kCells; ++i) DrawCell(pDC, i);
}

// Draws at once instead of invalidating. Accepts -1, so callers can pass an old selection without
// testing it.
void CSettings_Zone_Wnd::RedrawCell(int cell) {
  if (cell < 0 || cell >= kCells || !m_bShown || !GetSafeHwnd()) return;
  CClientDC dc(this);
  DrawCell(&dc, cell);
}

void CSettings_Zone_Wnd::OnPaint() {
  // Made before the visibility test, because its constructor validates the update region;
  // otherwise WM_PAINT would keep coming back.
  CPaintDC dc(this);
  if (!m_bShown) return;
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    DrawBackground(&mem, 0, 0);
    DrawCells(&mem);
  });
}

void CSettings_Zone_Wnd::OnLButtonDown(UINT, CPoint point) {
  const int cell = CellAt(point);
  if (cell < 0 || !m_Cell[cell].bUsed) return;
  // Must run before m_nSelCell changes, since the typed name goes to the zone of the selected
  // cell.
  if (m_bEditOpen) TakeEditedName();
  m_nPress = cell + 2;
  if (cell != m_nSelCell) {
    const int old = m_nSelCell;
    m_nSelCell = cell;
    RedrawCell(old);
    RedrawCell(cell);
  }
  m_ptPress = point;
  // Holding the button for 200 ms turns the press into a drag; OnLButtonUp kills the timer if it
  // comes sooner.
  SetTimer(kDragTimer, 200);
}

void CSettings_Zone_Wnd::OnTimer(UINT_PTR nIDEvent) {
  // Makes both timers fire once. It comes before DoModal, whose message loop would otherwise
  // deliver the same timer again.
  KillTimer(nIDEvent);
  if (m_bMessageOpen) return;
  if (nIDEvent == kTooWideTimer) {
    m_bMessageOpen = 1;
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextTooWide);
    box.DoModal();
    m_bMessageOpen = 0;
    return;
  }
  // The selected cell can be empty, because a move to a free cell leaves the selection on the cell
  // it came from.
  if (nIDEvent != kDragTimer || m_nSelCell < 0 || !m_Cell[m_nSelCell].bUsed) return;
  // The picture of the zone's output channel; a zone without one cannot be dragged.
  const int out = g_SystemConfig.m_Zones[m_Cell[m_nSelCell].nZone].nOut;
  if (out < 0 || out >= MAX_OUTPUT) return;
  CImageList* images = ksettings::DragImages(m_pDragImages, ksettings::kZoneDragBitmap, ksettings::kZoneDragWidth);
  // If the drag cannot start, the flag stays 0 and the release counts as a plain click.
  if (ksettings::BeginDrag(this, images, out, m_ptPress)) m_bDragging = 1;
}

void CSettings_Zone_Wnd::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) ksettings::MoveDrag(point);
}

void CSettings_Zone_Wnd::StopDrag() {
  // Cleared first, so a capture change arriving while the drag is being ended finds no drag to
  // stop.
  m_bDragging = 0;
  ksettings::EndDrag(this);
}

void CSettings_Zone_Wnd::OnLButtonUp(UINT, CPoint point) {
  // Ignores a release whose press was not on an occupied cell, or whose drag was already cancelled
  // by OnCaptureChanged.
  if (m_nPress == -1) return;
  m_nPress = -1;
  if (!m_bDragging) {
    KillTimer(kDragTimer);  // a short click only selects
    return;
  }
  StopDrag();
  const int target = CellAt(point);
  const int source = m_nSelCell;
  // Ctrl held at the release cancels the drop, as does releasing outside the cells or on the
  // starting cell.
  if (target < 0 || m_bCtrl || source < 0 || target == source) return;
  if (m_Cell[target].bUsed) {
    // Only the cell entries change places; the zones keep their table index, and the model learns
    // of it at the save.
    std::swap(m_Cell[source], m_Cell[target]);
  } else {
    m_Cell[target] = m_Cell[source];
    m_Cell[source] = {0, -1};
  }
  RedrawCell(source);
  RedrawCell(target);
}

void CSettings_Zone_Wnd::OnCaptureChanged(CWnd* pWnd) {
  // The mouse was taken away in the middle of a drag: the drag ends and nothing moves.
  if (!m_bDragging || (pWnd && pWnd->GetSafeHwnd() == GetSafeHwnd())) return;
  // The button release still to come is then ignored.
  m_nPress = -1;
  StopDrag();
}

void CSettings_Zone_Wnd::OnLButtonDblClk(UINT, CPoint point) {
  const int cell = CellAt(point);
  if (cell < 0 || !m_Cell[cell].bUsed) return;
  const _zone_info& zone = m_Zones[m_Cell[cell].nZone];
  if (zone.nLumo == kNoEditLumo) return;
  if (cell != m_nSelCell) {
    const int old = m_nSelCell;
    m_nSelCell = cell;
    RedrawCell(old);
  }
  RedrawCell(cell);
  // The second press of a double click arrives here instead of in OnLButtonDown, so the press is
  // noted here for the release that follows.
  m_nPress = cell + 2;
  const CRect& rc = m_rcCell[cell];
  // In a 73 x 55 cell this gives an edit of 65 x 17, centred.
  m_pNameEdit->MoveWindow(rc.left + 4, rc.top + 19, rc.Width() - 8, rc.Height() - 38);
  m_pNameEdit->SetWindowText(zone.szName);
  m_pNameEdit->ShowWindow(SW_SHOW);
  m_bEditOpen = 1;
  m_pNameEdit->SetFocus();
  m_pNameEdit->SetSel(0, -1);
}

bool CSettings_Zone_Wnd::TakeEditedName() {
  // Closed first: hiding the edit takes its focus, which reports it done once more.
  m_bEditOpen = 0;
  CString text;
  m_pNameEdit->GetWindowText(text);
  int width = 0;
  {
    CClientDC dc(this);
    // Measured in the font a fresh window DC starts with, not in m_font, and kMaxNameWidth is
    // meant for that font: 97 pixels pass, 98 are refused.
    width = dc.GetTextExtent(text).cx;
  }
  m_pNameEdit->ShowWindow(SW_HIDE);
  const bool fits = width <= kMaxNameWidth;
  if (fits && m_nSelCell >= 0 && m_Cell[m_nSelCell].bUsed)
    kmodel::CopyCut(m_Zones[m_Cell[m_nSelCell].nZone].szName, text);
  RedrawCell(m_nSelCell);
  // The refusal box opens from OnTimer, after the mouse or focus message that led here has been
  // handled. The zone keeps its former name.
  if (!fits) SetTimer(kTooWideTimer, 100);
  return fits;
}

LRESULT CSettings_Zone_Wnd::OnNameEditDone(WPARAM wParam, LPARAM) {
  // A report that arrives after the edit was closed is dropped here, so the name is taken once.
  if (wParam != kNameEditId || !m_bEditOpen || m_nSelCell < 0) return 0;
  TakeEditedName();
  return 0;
}

BOOL CSettings_Zone_Wnd::PreTranslateMessage(MSG* pMsg) {
  // Tracks Ctrl for the drop test in OnLButtonUp; the message itself is passed on unchanged.
  if (pMsg->wParam == static_cast<WPARAM>(VK_CONTROL)) {
    if (pMsg->message == WM_KEYDOWN) m_bCtrl = 1;
    if (pMsg->message == WM_KEYUP) m_bCtrl = 0;
  }
  return CSettingsPage::PreTranslateMessage(pMsg);
}

bool CSettings_Zone_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  const auto& model = g_SystemConfig;
  for (int i = 0; i < kCells; ++i) {
    if (!m_Cell[i].bUsed) continue;
    const int z = m_Cell[i].nZone;
    // A zone that LoadPage had to place elsewhere counts as changed at once: stored slot 200 shown
    // in cell 3 differs. Text still in an open edit does not count.
    if (model.m_Zones[z].nNewSlot != i || std::wcscmp(model.m_Zones[z].szName, m_Zones[z].szName) != 0) return true;
  }
  return false;
}

void CSettings_Zone_Wnd::SavePage() {
  if (!GetParent()) {
    g_EventLog.LogEvent(L" System : ", L"Failed setting ZONE Information!!");
    return;
  }
  if (RefuseWhileBusy()) return;
  // A name that is too wide stops the save before the model is touched.
  if (m_bEditOpen && !TakeEditedName()) return;
  auto& model = g_SystemConfig;
  // The model takes the page's zones for the write and gives them back if it fails.
  kmodel::ModelRollback rollback;
  rollback.Keep(model.m_nZoneCount);
  rollback.Keep(model.m_Zones);
  rollback.Keep(model.m_ZoneAddr);
  // The table holds pointers, so each entry is kept as an array of ZONE_NAME_CHARS to save its
  // characters rather than its address. Anything the loop below writes must be kept before it.
  for (wchar_t* entry : model.m_ZoneNames)
    if (entry) rollback.Keep(*reinterpret_cast<wchar_t(*)[ZONE_NAME_CHARS]>(entry));
  model.m_nZoneCount = m_nZoneCount;
  for (int i = 0; i < kCells; ++i) {
    if (!m_Cell[i].bUsed) continue;
    const int z = m_Cell[i].nZone;
    _zone_info& zone = model.m_Zones[z];
    zone.nNewSlot = i;
    // The fourth address byte repeats the cell; the highest, 159, fits a BYTE.
    model.m_ZoneAddr[z][3] = static_cast<BYTE>(i);
    // Only place and name are taken from the page; the zone's other fields stay as the model has
    // them.
    kmodel::CopyCut(zone.szName, m_Zones[z].szName);
    // A zone outside the units' outputs keeps its name in the zone alone.
    if (HasNameEntry(zone)) {
      if (wchar_t* entry = model.m_ZoneNames[zone.nLumo * MAX_LUMO_OUTPUT + zone.nIndex])
        kmodel::CopyCut(entry, ZONE_NAME_CHARS, zone.szName, ZONE_NAME_CHARS - 1);
    }
  }
  if (!model.SaveZones()) {
    // The page keeps its own copy, so the user's changes survive a failed write and can be saved
    // again.
    rollback.Restore();
    ReportWriteFailed(L"Zone_Cfg");
    return;
  }
  ReportSaved(kTextSaved, L"ZONE Information success save !!", true, 12);
  // Sent after the successful write, when the model already holds the new places and names;
  // SendMessage returns once the panel has handled it.
  if (m_pNetwork && m_pNetwork->m_hWndGroup) ::SendMessage(m_pNetwork->m_hWndGroup, WM_ZONE_SETTINGS_CHANGED, 0, 0);
}
