// The zone and group panel's drawing: group buttons, zone cells with their event pictures,
// source icons and names, the Brak page, page and chime buttons. Each operation paints into the
// DC it is given at (x, y) plus the panel's own coordinates.
#include <algorithm>
#include <bit>

#include "console/config/SystemConfig.h"
#include "console/operation/Manager_Group_Wnd.h"
#include "common/skin/SkinDraw.h"
#include "console/shell/ImgContainer.h"
#include "platform/ui/paintdc.h"

namespace {

// The two name colours follow the button face: light text goes on the pressed picture of a
// selected group, dark text on the normal one.
constexpr COLORREF kNameSelected = RGB(250, 250, 250);
constexpr COLORREF kNameNormal = RGB(50, 50, 50);
constexpr COLORREF kShadow = RGB(0, 0, 0);
constexpr COLORREF kLight = RGB(250, 250, 250);
constexpr COLORREF kIconKey = RGB(255, 0, 255);
constexpr int kNameWidth = 100;  // a zone name this wide or wider is cut

// Guards each use of an output number as an index into the bus pictures or the output channels,
// since a zone or Brak unit may carry a number outside the table.
bool ValidOutput(int o) { return o >= 0 && o < MAX_OUTPUT; }

// Text drawn dark and then light one pixel lower and to the right.
void DrawEngraved(CDC* pDC, const CString& text, CRect r, UINT format) {
  // The rectangle is passed by value, so the shift for the light pass never moves the caller's
  // cell. The dark pass has to come first, or it would cover the light letters.
  pDC->SetTextColor(kShadow);
  pDC->DrawText(text, &r, format);
  r.OffsetRect(1, 1);
  pDC->SetTextColor(kLight);
  pDC->DrawText(text, &r, format);
}

}  // namespace

// Does nothing until m_bCreated is set. Empty button slots are skipped by DrawGroupButton itself.
void CManager_Group_Wnd::DrawGroupButtons(CDC* pDC, int x, int y) {
  if (!m_bCreated || !pDC) return;
  for (int r = 0; r < kGroupRows; ++r) DrawGroupButton(pDC, r, x, y);
}

// Maps a row of the current group page to a group number and paints its key. A group not in use
// still gets the normal picture, but no name.
void CManager_Group_Wnd::DrawGroupButton(CDC* pDC, int row, int x, int y) {
  // The row is tested before it indexes m_pGroupBtn, so a bad row ends as a null button.
  const CBmpButton* button = row >= 0 && row < kGroupRows ? m_pGroupBtn[row] : nullptr;
  if (!button || !pDC) return;
  // Pages follow each other without gaps: row 2 on page 1 is group kGroupRows + 2. The last page
  // may run past MAX_GROUP, hence the range test.
  const int g = kGroupRows * m_nGroupPage + row;
  if (g < 0 || g >= MAX_GROUP) return;
  const _group_info& group = g_SystemConfig.m_Groups[g];
  const CRect& r = button->m_rcButton;
  const bool selected = group.bUse && m_bGroupSel[g];
  if (COnlyBmp* picture = selected ? button->m_pBmpPressed : button->m_pBmpNormal)
    picture->Draw(pDC, r.left + x, r.top + y);
  if (!group.bUse) return;
  CFont* oldFont = pDC->SelectObject(&m_fontName);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(selected ? kNameSelected : kNameNormal);
  // The name sits in the middle of the key, on one line or wrapped on two.
  kskin::DrawTextMiddle(*pDC, CString(group.szName), CRect(r.left + x + 2, r.top + y + 8, r.right + x - 2, r.bottom + y - 8),
                        DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL);
  if (oldFont) pDC->SelectObject(oldFont);
}

// Composes the label in memory and copies it in one step, so the screen never shows a half-drawn
// state. The background goes in first, which is how a call with shown false erases the text. The
// position is fixed, as there is no x or y here.
void CManager_Group_Wnd::DrawNormalMacroLabel(CDC* pDC, bool shown) {
  if (!pDC) return;
  constexpr int kW = 140, kH = 24;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  // The bitmap is made from pDC and not from mem, because a new memory DC holds a monochrome
  // bitmap and would yield another one.
  bmp.CreateCompatibleBitmap(pDC, kW, kH);
  CBitmap* old = mem.SelectObject(&bmp);
  // The background's part behind the label (the picture's own, bottom-up coordinates).
  if (COnlyBmp* background = g_ImgContainer.m_Bmp_Manager_background_manager_new)
    background->DrawPart(&mem, CRect(0, 0, kW, kH), CRect(850, 508, 990, 532));
  if (shown) {
    CFont* oldFont = mem.SelectObject(&m_fontName);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 0, 0));
    CRect r(0, 0, kW, kH);
    mem.DrawText(CString(L"Normal Macro On"), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (oldFont) mem.SelectObject(oldFont);
  }
  pDC->BitBlt(840, 153, kW, kH, &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before it is destroyed, and bmp is destroyed before mem.
  mem.SelectObject(old);
}

// Walks the cells of the current page. The name comes after the picture because it is drawn
// transparently on top of it.
void CManager_Group_Wnd::DrawZoneGrid(CDC* pDC, int x, int y) {
  if (!pDC) return;
  COnlyBmp* empty = g_ImgContainer.m_Bmp_Manager_area_area_ex;
  for (int k = 0; k < kCells; ++k) {
    const int z = SlotZone(kCells * m_nZonePage + k);
    if (z < 0) {
      if (empty) empty->Draw(pDC, m_rcCell[k].left + x, m_rcCell[k].top + y);
      continue;
    }
    DrawZoneCell(pDC, z, x, y);
    DrawZoneName(pDC, z, x, y);
  }
}

// Picks one picture for the cell from the zone's lowest shown event kind. Kinds with a picture of
// their own end there, without icons. The others, and overridden ones, get the picture of their
// output bus and then the source icons.
void CManager_Group_Wnd::DrawZoneCell(CDC* pDC, int zone, int x, int y) {
  if (!pDC || zone < 0 || zone >= MAX_ZONE) return;
  const int slot = m_nZoneSlot[zone];
  if (slot < 0) return;
  CRect cell = m_rcCell[slot % kCells];
  cell.OffsetRect(x, y);
  const _zone_info& z = g_SystemConfig.m_Zones[zone];
  // The lowest index wins: with kinds 4 and 9 both shown, kind becomes 4.
  int kind = -1;
  for (int k = 0; k < MAX_EVENT_KIND && kind < 0; ++k)
    if (z.bEventShown[k]) kind = k;
  if (kind < 0) return;  // nothing shown: no background of its own
  CImgContainer& skin = g_ImgContainer;
  const int sel = z.bSelected ? 1 : 0;
  const bool output = ValidOutput(z.nOut);
  COnlyBmp* bus = output ? (sel ? skin.m_Bmp_Manager_area_press_bus_ex[z.nOut] : skin.m_Bmp_Manager_area_onair_bus_ex[z.nOut])
                         : nullptr;
  // An event of a higher kind on the zone's output overrides the kind's own picture.
  bool overridden = false;
  // A lower index ranks higher. A zone showing kind 4 while its output has kind 3 on falls back to
  // the bus picture.
  if (output)
    for (int k = 0; k < kind; ++k)
      if (g_SystemConfig.m_OutputChannels[z.nOut].bKind[k]) overridden = true;
  // Kinds 5 to 8 use routing rows 0 to 3, so kind 6 reads m_RMRouting[1][1]. Any other routing
  // value, or a kind from 9 up, leaves own null and leads to the bus picture.
  COnlyBmp* own = nullptr;
  if (kind <= 2)
    own = skin.m_Bmp_Manager_area_em[sel];
  else if (kind == 3)
    own = sel ? skin.m_Bmp_Manager_area_error_1 : skin.m_Bmp_Manager_area_error;
  else if (kind == 4)
    own = skin.m_Bmp_Manager_area_timesignal[sel];
  else if (kind <= 8 && g_SystemConfig.m_RMRouting[kind - 5][1] == 1)
    own = skin.m_Bmp_Manager_area_rm[sel];  // the microphone's background music is off
  if (own && !overridden) {
    own->Draw(pDC, cell.left, cell.top);
    return;
  }
  if (bus) bus->Draw(pDC, cell.left, cell.top);
  if (z.bEventOn[9] || z.wSources != 0) DrawSourceIcons(pDC, zone, x, y);
}

// Gives the icon's column group in the strips that DrawSourceIcon cuts from. Types 0 to 3 share
// one icon, and a bad slot or unlisted type gets 4.
int CManager_Group_Wnd::SourceIconIndex(int j) {
  if (j < 0 || j >= MAX_SOURCE) return 4;
  switch (g_SystemConfig.m_Sources[j].nType) {
    case 0:
    case 1:
    case 2:
    case 3: return 1;
    case 4: return 7;
    case 5: return 3;
    case 6: return 4;
    case 7: return 0;
    case 8: return 6;
    default: return 4;
  }
}

void CManager_Group_Wnd::DrawSourceIcons(CDC* pDC, int zone, int x, int y) {
  if (zone < 0 || zone >= MAX_ZONE || m_nZoneSlot[zone] < 0) return;
  const _zone_info& z = g_SystemConfig.m_Zones[zone];
  CRect cell = m_rcCell[m_nZoneSlot[zone] % kCells];
  cell.OffsetRect(x, y);
  // Four or more set bits switch to the small icons. Three large ones end 73 pixels from the
  // cell's left edge (7 + 3 * 22).
  const bool small = std::popcount(static_cast<unsigned>(z.wSources)) > 3;
  // p advances only for a drawn source, so the icons stay packed: bits 0 and 5 take places 0 and
  // 1.
  int p = 0;
  for (int j = 0; j < MAX_DEVICE_SOURCE; ++j)
    if (z.wSources & (1u << j)) DrawSourceIcon(pDC, SourceIconIndex(j), z.nOut, p++, small, cell);
}

// Cuts one icon from a strip where the column depends on the source and the row on the output,
// then places it at position p of the cell.
void CManager_Group_Wnd::DrawSourceIcon(CDC* pDC, int icon, int output, int p, bool small, const CRect& cell) {
  if (!pDC || !ValidOutput(output) || p < 0 || p >= MAX_DEVICE_SOURCE) return;
  COnlyBmp* strip = small ? g_ImgContainer.m_Bmp_Manager_zone_icon : g_ImgContainer.m_Bmp_Manager_zone_icon_ex;
  if (!strip) return;
  const int size = small ? 13 : 22;
  CRect src;
  CPoint at;
  if (small) {
    // Places 0 to 4 and places from 5 up use different columns of the same icon: icon 3 is cut at
    // 169 or at 195. Place 4 lands at left + 65, and place 5 starts the second row at left + 20.
    const int sx = 52 * icon + (p < 5 ? 13 : 39);
    src = CRect(sx, 13 * (7 - output), sx + 13, 13 * (7 - output) + 13);
    at = p < 5 ? CPoint(cell.left + 5 + 15 * p, cell.top + 10) : CPoint(cell.left + 20 + 15 * (p - 5), cell.top + 24);
  } else {
    // Icon 3 on output 2 is cut at (154, 110), and place 2 puts it at left + 51.
    const int sx = 44 * icon + 22;
    src = CRect(sx, 22 * (7 - output), sx + 22, 22 * (7 - output) + 22);
    at = CPoint(cell.left + 7 + 22 * p, cell.top + 7);
  }
  // The icon's part, then copied without its key colour.
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  // Created once and kept for later icons. At 22 by 22 it holds either size.
  if (!m_bmpIcon.GetSafeHandle()) m_bmpIcon.CreateCompatibleBitmap(pDC, 22, 22);
  CBitmap* old = mem.SelectObject(&m_bmpIcon);
  // The bitmap still holds the previous icon, so it is filled with the key colour first. Whatever
  // the strip does not cover then stays transparent.
  mem.FillSolidRect(0, 0, size, size, kIconKey);
  strip->DrawPart(&mem, CRect(0, 0, size, size), src);
  pDC->TransparentBlt(at.x, at.y, size, size, &mem, 0, 0, size, size, kIconKey);
  // A bitmap can be selected into one DC at a time, so it must be released for the next icon's DC.
  mem.SelectObject(old);
}

void CManager_Group_Wnd::DrawZoneName(CDC* pDC, int zone, int x, int y) {
  if (!pDC || zone < 0 || zone >= MAX_ZONE || m_nZoneSlot[zone] < 0) return;
  CRect cell = m_rcCell[m_nZoneSlot[zone] % kCells];
  cell.OffsetRect(x, y);
  // The zone font has to be selected before the name is measured, or the cut would be worked out
  // for another font.
  CFont* oldFont = pDC->SelectObject(&m_fontZone);
  CString name(g_SystemConfig.m_Zones[zone].szName);
  // A cell narrower than the cut width cuts at its own width, so the "..." shows and the name
  // is not cut at the cell's edges.
  const int width = std::min(kNameWidth, static_cast<int>(cell.Width()) - 8);
  if (pDC->GetTextExtent(name).cx >= width) {
    // The dots are measured together with the text. In a cell 90 wide the limit is 82, so letters
    // go until the whole is under 82. If nothing fits, only the dots remain.
    int n = name.GetLength();
    while (n > 0 && pDC->GetTextExtent(name.Left(n) + L"...").cx >= width) --n;
    name = name.Left(n) + L"...";
  }
  pDC->SetBkMode(TRANSPARENT);
  DrawEngraved(pDC, name, CRect(cell.left, cell.top + 32, cell.right, cell.top + 52), DT_CENTER | DT_SINGLELINE);
  if (oldFont) pDC->SelectObject(oldFont);
}

// Cells map straight to Brak units by index, without the slot lookup of the zone grid. A cell past
// MAX_BRAK, or a unit with no valid output, gets the empty picture and no name.
void CManager_Group_Wnd::DrawBrakPage(CDC* pDC, int x, int y) {
  if (!pDC) return;
  CImgContainer& skin = g_ImgContainer;
  for (int k = 0; k < kCells; ++k) {
    CRect cell = m_rcCell[k];
    cell.OffsetRect(x, y);
    const _brak_info* brak = k < MAX_BRAK ? &g_SystemConfig.m_BrakInfo[k] : nullptr;
    // The unit's colour is its first output channel's, else its second's.
    int channel = -1;
    if (brak) channel = ValidOutput(brak->nFirstOut) ? brak->nFirstOut : ValidOutput(brak->nSecondOut) ? brak->nSecondOut : -1;
    if (channel < 0) {
      if (skin.m_Bmp_Manager_area_area_ex) skin.m_Bmp_Manager_area_area_ex->Draw(pDC, cell.left, cell.top);
      continue;
    }
    // brak cannot be null from here on, since channel is set only when there is a unit.
    COnlyBmp* picture =
        brak->nBrakSel == 1 ? skin.m_Bmp_Manager_area_press_bus_ex[channel] : skin.m_Bmp_Manager_area_onair_bus_ex[channel];
    if (picture) picture->Draw(pDC, cell.left, cell.top);
    const bool small = std::popcount(static_cast<unsigned>(brak->wBrakSources)) > 3;
    int p = 0;
    for (int j = 0; j < MAX_DEVICE_SOURCE; ++j)
      if (brak->wBrakSources & (1u << j)) DrawSourceIcon(pDC, SourceIconIndex(j), channel, p++, small, cell);
    CFont* oldFont = pDC->SelectObject(&m_fontName);
    pDC->SetBkMode(TRANSPARENT);
    DrawEngraved(pDC, CString(brak->szName), CRect(cell.left, cell.top + 35, cell.right, cell.top + 55),
                 DT_CENTER | DT_SINGLELINE);
    if (oldFont) pDC->SelectObject(oldFont);
  }
}

// The current page's button shows its pressed picture and the rest their normal one, so this has
// to run again after m_nZonePage changes.
void CManager_Group_Wnd::DrawPageButtons(CDC* pDC, int x, int y) {
  if (!pDC) return;
  for (int k = 0; k < kPages; ++k) {
    CBmpButton* button = m_pPageBtn[k];
    if (!button) continue;
    if (COnlyBmp* picture = m_nZonePage == k ? button->m_pBmpPressed : button->m_pBmpNormal)
      picture->Draw(pDC, button->m_rcButton.left + x, button->m_rcButton.top + y);
  }
}

void CManager_Group_Wnd::DrawChimeButtons(CDC* pDC, int x, int y) {
  if (!pDC) return;
  for (CBmpButton* button : m_pChimeBtn)
    if (button) button->DrawAt(pDC, x, y);
}

// Paints the cells at once through a client DC instead of waiting for a paint message. Group, page
// and chime buttons are not included, so a caller that changed those must draw them itself.
void CManager_Group_Wnd::Redraw() {
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  if (m_nZonePage == kBrakPage)
    DrawBrakPage(&dc, 0, 0);
  else
    DrawZoneGrid(&dc, 0, 0);
}
