/*
 * Holds the layout, drawing and lookup helpers for zone tiles and group cells on the settings
 * pages. The zones come straight from g_SystemConfig, and ZonesInUse is the common limit: DrawTile
 * and GroupZones check a zone number against it before using it. The functions keep no state of
 * their own; pages pass in the rectangles, fonts and page numbers.
 */
#include "console/settings/SettingsZones.h"

#include <algorithm>

#include "console/config/SystemConfig.h"
#include "console/shell/ImgContainer.h"
#include "common/skin/SkinDraw.h"

namespace ksetzone {

// The configured count is clamped, so a negative or oversized value cannot lead the callers past
// MAX_ZONE.
int ZonesInUse() { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

CRect TileRect(int x, int y, int i) {
  // Ten tiles a row, 73 x 55 each at a pitch of 74 x 56, which leaves one pixel between them. Tile
  // 23 is column 3, row 2, so its corner lies at x + 222, y + 112.
  const int c = i % 10, r = i / 10;
  return CRect(x + 74 * c, y + 56 * r, x + 73 + 74 * c, y + 55 + 56 * r);
}

namespace {
void DrawName(CDC* dc, const CRect& rc, const wchar_t* name, COLORREF colour, CFont* font, int padX, int padY) {
  if (!name || !*name) return;
  CRect text(rc.left + padX, rc.top + padY, rc.right - padX, rc.bottom - padY);
  // Without a font the one already in the DC is used, and then there is nothing to restore.
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  dc->DrawText(CString(name), &text, DT_CENTER | DT_WORDBREAK);
  if (old) dc->SelectObject(old);
}
}  // namespace

void DrawTile(CDC* dc, const CRect& rc, int z, bool selected, CFont* font, int padX, int padY) {
  auto& skin = g_ImgContainer;
  // A number beyond the zones in use gets the plain tile without a name, even when selected.
  if (z < 0 || z >= ZonesInUse()) {
    kskin::DrawPicture(dc, skin.m_Bmp_Setting_area_area, rc.left, rc.top);
    return;
  }
  const _zone_info& zone = g_SystemConfig.m_Zones[z];
  // The channel indexes the picture arrays, so it is checked first. A zone without a valid channel
  // gets the plain picture but still shows its name.
  const bool channel = zone.nOut >= 0 && zone.nOut < MAX_OUTPUT;
  COnlyBmp* picture = !channel ? skin.m_Bmp_Setting_area_area
                      : selected ? skin.m_Bmp_Setting_area_press_bus[zone.nOut]
                                 : skin.m_Bmp_Setting_area_onair_bus[zone.nOut];
  kskin::DrawPicture(dc, picture, rc.left, rc.top);
  DrawName(dc, rc, zone.szName, kNameLight, font, padX, padY);
}

void DrawGroup(CDC* dc, const CRect& rc, COnlyBmp* picture, const wchar_t* name, COLORREF colour, CFont* font,
               int padX, int padY) {
  kskin::DrawPicture(dc, picture, rc.left, rc.top);
  DrawName(dc, rc, name, colour, font, padX, padY);
}

// Keeps the stored order and any duplicates, and drops numbers not in use: with 40 zones, a list
// of 3, 40, 39 gives 3, 39. An invalid group gives an empty list.
std::vector<int> GroupZones(int g) {
  std::vector<int> out;
  if (g < 0 || g >= MAX_GROUP) return out;
  const auto& list = g_SystemConfig.m_Groups[g].arZones;
  const int zones = ZonesInUse();
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] >= 0 && list[i] < zones) out.push_back(list[i]);
  return out;
}

void DrawSwitchCell(CDC* dc, int x, int y, int cell) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_Preset_switch;
  // The strip's cells are 41 wide, so cell 2 is cut from columns 82 to 123.
  if (strip) strip->DrawPart(dc, CRect(x, y, x + 41, y + 21), CRect(41 * cell, 0, 41 * cell + 41, 21));
}

void CreateGroupBar(CImgScrollBar& bar, CWnd* parent, int x, int y, UINT id, UINT track, int trackHeight, bool shown) {
  constexpr UINT kUp = 314, kThumb = 316, kDown = 315, kUpPressed = 317, kDownPressed = 318;
  // The pictures are registered first because Create is given only their numbers.
  kskin::RegisterPlainBarPictures(kUp, kThumb, kDown, track, kUpPressed, kDownPressed, trackHeight);
  bar.Create(x, y, parent, id, kUp, kThumb, kDown, track, kUpPressed, kDownPressed);
  bar.SetRange(3);
  bar.SetSteps(1, 1);
  bar.m_bInputEnabled = 1;
  bar.m_bWheel = 1;
  if (bar.GetSafeHwnd()) bar.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

bool MoveGroupPage(int& groupPage, WPARAM position) {
  const int pos = static_cast<int>(position);
  // Positions 0 to 3 match the bar's range of 3. True is returned only for a real change of page;
  // otherwise groupPage stays as it was.
  if (pos == groupPage || pos < 0 || pos > 3) return false;
  groupPage = pos;
  return true;
}

// Turns flags into numbers counted from base: flags 0, 1, 1 with base 1 give 2 and 3.
std::vector<int> SetFlags(const BYTE* flags, int n, int base) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i)
    if (flags[i]) out.push_back(i + base);
  return out;
}

}  // namespace ksetzone
