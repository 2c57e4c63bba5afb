#pragma once
// What the zone and group editors of the settings screen share: the grid of 80 zone tiles (ten
// columns of eight rows, 74 x 56 apart), a tile drawn by the output channel that feeds its zone,
// a group button with its name, the zone indexes a group names, and the comma lists written for
// a set of flags.
#include <vector>

#include "common/skin/ImgScrollBar.h"
#include "common/skin/OnlyBmp.h"
#include "platform/base/CString.h"
#include "platform/gdi/gdi.h"

namespace ksetzone {

constexpr int kTilesPerPage = 80;
constexpr COLORREF kNameLight = RGB(250, 250, 250), kNameDark = RGB(50, 50, 50);

// The zones of the installation (the model's zone count held to 0..160).
int ZonesInUse();
// Tile i (0..79) of a grid whose first tile's top-left corner is at (x, y): 73 x 55 pixels.
CRect TileRect(int x, int y, int i);
// The tile of zone z: below the zone count the picture of its output channel (selected or not)
// with its name in the font, centred and word-wrapped inside the tile less padX at the sides and
// padY at the top and bottom; otherwise the picture of a place without a zone. A zone whose
// output channel is none of the eight has no channel picture: it shows the empty picture with its
// name.
void DrawTile(CDC* dc, const CRect& rc, int z, bool selected, CFont* font, int padX, int padY);
// A group button: the picture, then the name (when it is not empty) in the colour, centred and
// word-wrapped inside the button less padX and padY.
void DrawGroup(CDC* dc, const CRect& rc, COnlyBmp* picture, const wchar_t* name, COLORREF colour, CFont* font,
               int padX, int padY);
// The zone indexes of group g that are zones of the installation (others are passed over).
std::vector<int> GroupZones(int g);
// The picture at (x, y) of cell `cell` of the four 41 x 21 cells of "Preset_switch.bmp".
void DrawSwitchCell(CDC* dc, int x, int y, int cell);

// The group scroll bar of four pages of eight groups at (x, y) of the parent: the plain bar
// pictures with a track of the given resource and height, positions 0..3 a step each.
void CreateGroupBar(CImgScrollBar& bar, CWnd* parent, int x, int y, UINT id, UINT track, int trackHeight, bool shown);
// The bar's notice: the group page becomes the position (0..3); true when it changed.
bool MoveGroupPage(int& groupPage, WPARAM position);

// Indexes (plus base) of the set flags among the first n, and their comma list.
std::vector<int> SetFlags(const BYTE* flags, int n, int base = 0);

}  // namespace ksetzone
