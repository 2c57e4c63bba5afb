/*
 * Edits a working copy of the presets, each with a name, sources, zones and groups, and hands it
 * to the model only when it is saved. CPresetWnd holds the copy and the current index. Its two
 * child panels reach it through their parent window and take their marks from the current preset.
 * Choosing another preset changes the index first and then sends each panel a refresh message, on
 * which it takes the preset and redraws itself. DrawScreen paints the same content in one
 * off-screen pass, calling the panels' drawing methods with their offsets. WM_PRESETS_CHANGED
 * copies the model's presets over the working copy.
 */
#include "console/config/ModelRollback.h"
#include "console/settings/PresetWnd.h"

#include <algorithm>
#include <iterator>

#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

constexpr int kTextSaved = 58;
constexpr COLORREF kLight = RGB(250, 250, 250), kDark = RGB(50, 50, 50);
// These must equal the upper left corners given to the panel windows in CreateControls. DrawScreen
// paints the panels at these offsets, and the panels repaint themselves in their own windows; if
// the two differed, the content would jump.
constexpr int kSourceX = 194, kSourceY = 12, kZoneX = 324, kZoneY = 12;
constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318,
               kBarTrack = 327;
constexpr int kGroupBarHeight = 448;

// With middle set, the text goes through DrawTextMiddle, because DT_VCENTER works on single lines
// only and group names wrap. The rectangle is passed by value, so the caller's stays as it was.
void DrawLabel(CDC* dc, CFont& font, const CString& text, CRect rc, COLORREF colour, UINT format, bool middle = false) {
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  if (middle)
    kskin::DrawTextMiddle(*dc, text, rc, format);
  else
    dc->DrawText(text, &rc, format);
  // The earlier font goes back so that the DC does not keep hold of a font the panel owns.
  dc->SelectObject(old);
}

// The normal and selected picture of a source button by the source's Type; none for a Type
// outside the table (such a button shows its caption alone).
COnlyBmp** SourcePictures(int type) {
  auto& s = g_ImgContainer;
  switch (type) {
    case 0: case 1: case 2: case 3: return s.m_Bmp_Manager_btn_source_1;
    case 4: return s.m_Bmp_Manager_btn_source_7;
    case 5: return s.m_Bmp_Manager_btn_source_3;
    case 6: return s.m_Bmp_Manager_btn_source_4;
    case 7: return s.m_Bmp_Manager_btn_source_0;
    case 8: return s.m_Bmp_Manager_btn_source_6;
    default: return nullptr;
  }
}

// The zone count kept within the table. It bounds the accesses to m_Zones and the zone numbers
// taken from groups; a negative count gives 0, and every cell is then drawn empty.
int ZoneTotal() { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

}  // namespace

// ---- source panel -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreset_Source_Wnd, CWnd)
  ON_MESSAGE(WM_PRESET_SOURCES_REFRESH, &CPreset_Source_Wnd::OnRefresh)
END_MESSAGE_MAP()

CPreset_Source_Wnd::CPreset_Source_Wnd() : m_bShown(0), m_bSelected{}, m_pButton{}, m_wSource(0) {
  // Buttons are 59 pixels high and start every 60, so slot 2 spans y 169 to 228.
  for (int i = 0; i < kButtons; ++i) m_rcButton[i].SetRect(26, 49 + 60 * i, 98, 108 + 60 * i);
}

CPreset_Source_Wnd::~CPreset_Source_Wnd() { DeleteButtons(); }

void CPreset_Source_Wnd::DeleteButtons() {
  // The pointers are set to null as well, since Draw tests them and RebuildButtons calls this
  // before it makes new buttons.
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
}

// Null when the parent is no CPresetWnd, for which the callers check.
CPresetWnd* CPreset_Source_Wnd::Screen() const { return dynamic_cast<CPresetWnd*>(GetParent()); }

void CPreset_Source_Wnd::CreateButtons() {
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 500, 8);
  RebuildButtons();
}

void CPreset_Source_Wnd::RebuildButtons() {
  // The old buttons must go first, as their pointers are overwritten below.
  DeleteButtons();
  for (int i = 0; i < kButtons; ++i) {
    const _source_info& source = g_SystemConfig.m_Sources[i];
    // Unused slots get a button too, without pictures. The button index thus stays equal to the
    // source slot and to the bit in wSource.
    COnlyBmp** pictures = source.bUse ? SourcePictures(source.nType) : nullptr;
    m_pButton[i] = kskin::MakeButton(GetSafeHwnd(), m_rcButton[i], i, pictures ? pictures[0] : nullptr,
                                     pictures ? pictures[1] : nullptr);
    // The caption is a copy of the source's name, so a renamed source shows its new name only
    // after the next rebuild.
    m_pButton[i]->m_strCaption.Format(L"%s", source.szName);
  }
}

// The offsets are 0 when the panel paints its own window, and the panel's position when it is
// painted into the whole screen. The buttons are made and deleted together, so the test of the
// first stands for all.
void CPreset_Source_Wnd::Draw(CDC* pDC, int dx, int dy) {
  if (!m_bShown || !m_pButton[0] || !pDC) return;
  for (int i = 0; i < kButtons; ++i) {
    if (!g_SystemConfig.m_Sources[i].bUse) continue;  // an unused slot leaves a gap
    const CBmpButton* b = m_pButton[i];
    const CRect& rc = m_rcButton[i];
    kskin::DrawPicture(pDC, m_bSelected[i] ? b->m_pBmpPressed : b->m_pBmpNormal, dx + rc.left, dy + rc.top);
    DrawLabel(pDC, m_Font, b->m_strCaption, CRect(dx + rc.left, dy + rc.top + 36, dx + rc.right, dy + rc.bottom),
              m_bSelected[i] ? kLight : kDark, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CPreset_Source_Wnd::TakeCurrent() {
  CPresetWnd* screen = Screen();
  if (!screen) return;
  m_wSource = screen->Current().wSource;
  // Bit i of wSource stands for source slot i: the value 5, binary 101, marks slots 0 and 2.
  for (int i = 0; i < kButtons; ++i) m_bSelected[i] = (m_wSource >> i) & 1;
}

LRESULT CPreset_Source_Wnd::OnRefresh(WPARAM, LPARAM) {
  if (!Screen()) return 0;
  // The marks are taken before the drawing, which reads m_bSelected and not the preset itself.
  TakeCurrent();
  CClientDC dc(this);
  Draw(&dc, 0, 0);
  return 0;
}

// ---- zone panel -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreset_Zone_Wnd, CWnd)
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_PRESET_ZONES_REFRESH, &CPreset_Zone_Wnd::OnRefresh)
  ON_MESSAGE(WM_IMGSCROLL_POS, &CPreset_Zone_Wnd::OnScrollPos)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPreset_Zone_Wnd::CPreset_Zone_Wnd()
    : m_bGroup{}, m_bShown(0), m_nZonePage(0), m_nGroupPage(0), m_rcAll(695, 15, 787, 35),
      m_rcNone(795, 15, 887, 35), m_rcSave(393, 506, 509, 541), m_rcPage1(166, 16, 206, 37),
      m_rcPage2(214, 16, 254, 37), m_nPressed(-1), m_pButton{} {
  // Cells fill rows of ten, 74 pixels apart across and 56 down: slot 37 is row 3, column 7, with
  // its corner at x 669, y 211.
  for (int s = 0; s < kZoneSlots; ++s) {
    const int r = s / 10, c = s % 10;
    m_rcZone[s].SetRect(151 + 74 * c, 43 + 56 * r, 224 + 74 * c, 98 + 56 * r);
  }
  for (int i = 0; i < kGroupSlots; ++i) m_rcGroup[i].SetRect(17, 43 + 56 * i, 104, 98 + 56 * i);
}

CPreset_Zone_Wnd::~CPreset_Zone_Wnd() {
  // The panel owns its buttons; the scroll bar is a member and is not deleted here.
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
}

CPresetWnd* CPreset_Zone_Wnd::Screen() const { return dynamic_cast<CPresetWnd*>(GetParent()); }

void CPreset_Zone_Wnd::CreateControls() {
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 9);
  auto& s = g_ImgContainer;
  const HWND owner = GetSafeHwnd();
  for (int i = 0; i < kGroupSlots; ++i)
    m_pButton[i] = kskin::MakeButton(owner, m_rcGroup[i], i, s.m_Bmp_Manager_group_normal, s.m_Bmp_Manager_group_press);
  m_pButton[kAll] = kskin::MakeButton(owner, m_rcAll, kAll, s.m_Bmp_Manager_btn_select_off[0],
                                      s.m_Bmp_Manager_btn_select_on[0]);
  m_pButton[kNone] = kskin::MakeButton(owner, m_rcNone, kNone, s.m_Bmp_Manager_btn_select_off[1],
                                       s.m_Bmp_Manager_btn_select_on[1]);
  m_pButton[kSave] = kskin::MakeButton(owner, m_rcSave, kSave, s.m_Bmp_Preset_btn_preset_save[0],
                                       s.m_Bmp_Preset_btn_preset_save[1]);
  // The bar is created from these picture numbers, so they are registered first.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed,
                                  kGroupBarHeight);
  if (m_GroupScroll.Create(113, 43, this, kScrollId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                           kBarDownPressed)) {
    // The bar's position is the page number itself, from 0 to kGroupPages - 1, and OnScrollPos
    // takes it as such.
    m_GroupScroll.SetRange(kGroupPages - 1);
    m_GroupScroll.SetSteps(1, 1);
    m_GroupScroll.m_bInputEnabled = m_GroupScroll.m_bWheel = TRUE;
    // The bar stays hidden until ShowExtraControls shows it together with the name box.
    m_GroupScroll.ShowWindow(SW_HIDE);
  }
}

void CPreset_Zone_Wnd::DrawGroups(CDC* pDC, int dx, int dy) {
  if (!m_bShown || !pDC) return;
  auto& s = g_ImgContainer;
  for (int i = 0; i < kGroupSlots; ++i) {
    // Slot i of page p is group kGroupSlots * p + i, so m_nGroupPage must stay below kGroupPages
    // for the index to fit the table.
    const int g = kGroupSlots * m_nGroupPage + i;
    kskin::DrawPicture(pDC, m_bGroup[g] ? s.m_Bmp_Manager_group_press : s.m_Bmp_Manager_group_normal,
                       dx + m_rcGroup[i].left, dy + m_rcGroup[i].top);
  }
  // The names are drawn in a second pass, after all the key pictures, so no picture can cover a
  // name.
  for (int i = 0; i < kGroupSlots; ++i) {
    const int g = kGroupSlots * m_nGroupPage + i;
    const CRect& rc = m_rcGroup[i];
    DrawLabel(pDC, m_Font, g_SystemConfig.m_Groups[g].szName,
              CRect(dx + rc.left + 2, dy + rc.top + 8, dx + rc.right - 2, dy + rc.bottom - 8), m_bGroup[g] ? kLight : kDark,
              DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL, true);  // in the middle of the key
  }
}

void CPreset_Zone_Wnd::DrawPageTabs(CDC* pDC, int dx, int dy) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_Preset_switch;
  if (!strip || !pDC) return;
  // Cells of 41 x 21: page-1 tab off/on, page-2 tab off/on.
  const int first = m_nZonePage == 0 ? 1 : 0, second = m_nZonePage == 0 ? 2 : 3;
  // On the first page the tabs take cells 1 and 2, on the second cells 0 and 3. Cell 3 lies at x
  // 123 to 164 of the strip.
  auto cell = [](int n) { return CRect(41 * n, 0, 41 * n + 41, 21); };
  CRect tab1 = m_rcPage1, tab2 = m_rcPage2;
  tab1.OffsetRect(dx, dy);
  tab2.OffsetRect(dx, dy);
  strip->DrawPart(pDC, tab1, cell(first));
  strip->DrawPart(pDC, tab2, cell(second));
}

// slot says where the cell is on the panel, zone which record fills it; they differ on the second
// page.
void CPreset_Zone_Wnd::DrawZone(CDC* pDC, int dx, int dy, int slot, int zone, bool selected) {
  auto& s = g_ImgContainer;
  const CRect& rc = m_rcZone[slot];
  // This must come before the record is read: the pages can show more cells than there are zones,
  // and those beyond the total get the empty picture and no name.
  if (zone >= ZoneTotal()) {
    kskin::DrawPicture(pDC, s.m_Bmp_Setting_area_area, dx + rc.left, dy + rc.top);
    return;
  }
  const _zone_info& info = g_SystemConfig.m_Zones[zone];
  // A zone without an output channel shows on the empty cell.
  COnlyBmp* picture = s.m_Bmp_Setting_area_area;
  if (info.nOut >= 0 && info.nOut < MAX_OUTPUT)
    picture = selected ? s.m_Bmp_Setting_area_press_bus[info.nOut] : s.m_Bmp_Setting_area_onair_bus[info.nOut];
  kskin::DrawPicture(pDC, picture, dx + rc.left, dy + rc.top);
  // The name keeps off the cell's frame: its lines wrap a margin inside the text box, and a word
  // wider than that ends in "...".
  constexpr int kFrameMargin = 2;
  // The cell is 73 pixels wide and the text keeps 4 off each side, which leaves 65 for a line of
  // the name.
  DrawLabel(pDC, m_Font, info.szName,
            CRect(dx + rc.left + 2 + kFrameMargin, dy + rc.top + 10, dx + rc.right - 2 - kFrameMargin,
                  dy + rc.bottom - 10),
            kLight, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
}

void CPreset_Zone_Wnd::DrawZones(CDC* pDC, int dx, int dy) {
  CPresetWnd* screen = Screen();
  if (!screen || !pDC) return;
  // The marks come straight from the screen's working copy, so zones added there by TakeCurrent
  // show before any save.
  const _preset_info& preset = screen->Current();
  for (int slot = 0; slot < kZoneSlots; ++slot) {
    // The second page starts at zone kZoneSlots, so bZone needs room for both pages.
    const int z = kZoneSlots * m_nZonePage + slot;
    DrawZone(pDC, dx, dy, slot, z, preset.bZone[z] != 0);
  }
}

void CPreset_Zone_Wnd::TakeCurrent() {
  CPresetWnd* screen = Screen();
  if (!screen) return;
  // This has to be a reference: the group zones set below are meant for the screen's working copy,
  // which Save stores.
  _preset_info& preset = screen->Current();
  // DrawGroups paints from this copy of the group flags, so it must be taken anew whenever the
  // current preset changes.
  std::copy(std::begin(preset.bGroup), std::end(preset.bGroup), std::begin(m_bGroup));
  // The zones of the preset's groups belong to the preset: they are taken into the working copy,
  // on both zone pages, so that a save stores them whichever page was shown.
  for (int g = 0; g < MAX_GROUP; ++g) {
    // Zones are only added here. A group that is not in the preset clears nothing, because its
    // zones may have been chosen singly or through another group.
    if (!m_bGroup[g]) continue;
    const CArray<int, int>& zones = g_SystemConfig.m_Groups[g].arZones;
    // Zone numbers outside the configured zones are passed over, which keeps the index within
    // bZone.
    for (int k = 0; k < zones.GetSize(); ++k)
      if (zones[k] >= 0 && zones[k] < ZoneTotal()) preset.bZone[zones[k]] = 1;
  }
}

LRESULT CPreset_Zone_Wnd::OnRefresh(WPARAM, LPARAM) {
  if (!Screen()) return 0;
  // Comes first, because it adds the groups' zones to the preset and DrawZones then shows them as
  // selected.
  TakeCurrent();
  CClientDC dc(this);
  DrawZones(&dc, 0, 0);
  DrawGroups(&dc, 0, 0);
  return 0;
}

LRESULT CPreset_Zone_Wnd::OnScrollPos(WPARAM wParam, LPARAM) {
  const int page = static_cast<int>(wParam);
  // A position that is already shown needs no redraw, and one outside the pages would index past
  // the groups.
  if (page == m_nGroupPage || page < 0 || page >= kGroupPages) return 0;
  m_nGroupPage = page;
  CClientDC dc(this);
  DrawGroups(&dc, 0, 0);
  return 0;
}

void CPreset_Zone_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // Saving waits for the release of the button, while the page tabs below switch at the press.
  if (m_rcSave.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pButton[kSave], true);
    m_nPressed = kSave;
    return;
  }
  if (m_rcPage1.PtInRect(point) || m_rcPage2.PtInRect(point)) {
    // The test above lets only the two tabs through, so what is not the first is the second.
    m_nZonePage = m_rcPage1.PtInRect(point) ? 0 : 1;
    CClientDC dc(this);
    DrawPageTabs(&dc, 0, 0);
    // Only the tabs and cells are redrawn; the preset has not changed, so it need not be taken
    // again.
    DrawZones(&dc, 0, 0);
    return;
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CPreset_Zone_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // Only a press that began on the save button leads to a save. Where the mouse is released does
  // not matter.
  if (m_nPressed != kSave) {
    CWnd::OnLButtonUp(nFlags, point);
    return;
  }
  kskin::DrawButtonNow(this, m_pButton[kSave], false);
  // Cleared before the save, so that a further release while the result is being reported cannot
  // start another one.
  m_nPressed = -1;
  if (CPresetWnd* screen = Screen()) screen->Save();
}

// ---- the screen -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPresetWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_SOURCE_CONFIG_CHANGED, &CPresetWnd::OnSourceConfigChanged)
  ON_MESSAGE(WM_PRESETS_CHANGED, &CPresetWnd::OnPresetsChanged)
END_MESSAGE_MAP()

CPresetWnd::CPresetWnd()
    : m_pNetwork(nullptr), m_bDraw(0), m_nPressed(-1), m_nCurPreset(0), m_pNameEdit(nullptr),
      m_pInputButton(nullptr), m_Presets{} {}

CPresetWnd::~CPresetWnd() {
  // The child windows are ended here in the body, while the screen's members still exist. The name
  // box's window goes before its object is deleted.
  delete m_pInputButton;
  m_pInputButton = nullptr;
  if (m_pNameEdit && m_pNameEdit->GetSafeHwnd()) m_pNameEdit->DestroyWindow();
  delete m_pNameEdit;
  m_pNameEdit = nullptr;
  if (m_SourceWnd.GetSafeHwnd()) m_SourceWnd.DestroyWindow();
  if (m_ZoneWnd.GetSafeHwnd()) m_ZoneWnd.DestroyWindow();
}

void CPresetWnd::CreateControls() {
  // Preset keys are 30 pixels high and start every 32: preset 3 spans y 150 to 180.
  for (int i = 0; i < MAX_PRESET; ++i) m_rcPreset[i].SetRect(28, 54 + 32 * i, 165, 84 + 32 * i);
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 800, 8);
  auto& s = g_ImgContainer;
  m_pInputButton = kskin::MakeButton(GetSafeHwnd(), CRect(54, 634, 140, 665), 0, s.m_Bmp_Preset_btn_input[0],
                                     s.m_Bmp_Preset_btn_input[1]);

  // The corner is that of kSourceX and kSourceY, and the zone panel's below that of kZoneX and
  // kZoneY; they have to be changed together.
  m_SourceWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(194, 12, 309, 672), this,
                     CPreset_Source_Wnd::kControlId);
  m_SourceWnd.CreateButtons();
  // Set once the buttons exist, and before the refresh at the end, since Draw does nothing without
  // it.
  m_SourceWnd.m_bShown = 1;
  m_SourceWnd.ShowWindow(SW_SHOW);
  m_ZoneWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(324, 12, 1229, 566), this,
                   CPreset_Zone_Wnd::kControlId);
  m_ZoneWnd.CreateControls();
  m_ZoneWnd.m_bShown = 1;
  m_ZoneWnd.ShowWindow(SW_SHOW);
  // As long as m_bDraw is 0 the screen is not drawn, so the bar, and the name box below, must not
  // show by themselves. ShowExtraControls brings them up later.
  if (!m_bDraw && m_ZoneWnd.m_GroupScroll.GetSafeHwnd()) m_ZoneWnd.m_GroupScroll.ShowWindow(SW_HIDE);

  m_pNameEdit = new CEdit();
  m_pNameEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(30, 603, 163, 623), this, kEditId);
  m_pNameEdit->SetMargins(2, 2);
  // The same limit of 20 characters that ApplyPresetName keeps to.
  m_pNameEdit->SetLimitText(20);
  m_pNameEdit->SetFont(&m_Font, TRUE);
  if (!m_bDraw) m_pNameEdit->ShowWindow(SW_HIDE);
  CString name;
  name.Format(L"%s", Current().szName);
  m_pNameEdit->SetWindowText(name);
  // Gives the panels the marks of the current preset from the start; otherwise they would wait for
  // the first change of preset. SendMessage returns only when the panel has handled it.
  m_SourceWnd.SendMessage(WM_PRESET_SOURCES_REFRESH, 0, 0);
  m_ZoneWnd.SendMessage(WM_PRESET_ZONES_REFRESH, 0, 0);
}

void CPresetWnd::ShowExtraControls() {
  if (m_pNameEdit && m_pNameEdit->GetSafeHwnd()) m_pNameEdit->ShowWindow(SW_SHOW);
  if (m_ZoneWnd.m_GroupScroll.GetSafeHwnd()) m_ZoneWnd.m_GroupScroll.ShowWindow(SW_SHOW);
}

void CPresetWnd::DrawPresetButton(CDC* pDC, int i, int dy) {
  auto& s = g_ImgContainer;
  // The index decides the highlight, so m_nCurPreset must be changed before the keys are redrawn.
  const bool current = i == m_nCurPreset;
  const CRect& rc = m_rcPreset[i];
  kskin::DrawPicture(pDC, current ? s.m_Bmp_Preset_btn_preset_on : s.m_Bmp_Preset_btn_preset_off, rc.left,
                     rc.top + dy);
  DrawLabel(pDC, m_Font, m_Presets[i].szName, CRect(rc.left + 3, rc.top + 5 + dy, rc.right - 3, rc.bottom - 3 + dy),
            current ? kLight : kDark, DT_CENTER | DT_SINGLELINE);
}

void CPresetWnd::DrawScreen(CDC* pDC) {
  if (!m_bDraw || !pDC) return;
  // Within the off-screen picture the coordinates start at the screen's own corner, so kTop
  // appears only in this call. The background goes first, then the keys and panels over it.
  kenv::DrawOffscreen(pDC, 0, kTop, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Preset_background_preset, 0, 0);
    for (int i = 0; i < MAX_PRESET; ++i) DrawPresetButton(&mem, i, 0);
    m_SourceWnd.Draw(&mem, kSourceX, kSourceY);
    m_ZoneWnd.DrawGroups(&mem, kZoneX, kZoneY);
    m_ZoneWnd.DrawPageTabs(&mem, kZoneX, kZoneY);
    m_ZoneWnd.DrawZones(&mem, kZoneX, kZoneY);
  });
}

// The window draws nothing by itself; its picture comes from DrawScreen. The area still has to be
// marked as valid, or Windows would keep sending WM_PAINT.
void CPresetWnd::OnPaint() { ValidateRect(nullptr); }

void CPresetWnd::OnLButtonDown(UINT, CPoint point) {
  for (int i = 0; i < MAX_PRESET; ++i) {
    if (!m_rcPreset[i].PtInRect(point)) continue;
    // Pressing the current preset again leaves everything as it is, including a name typed but not
    // yet applied.
    if (i == m_nCurPreset) return;
    // Two keys change their look, so the earlier index is kept to draw that key without its
    // highlight.
    const int before = m_nCurPreset;
    m_nCurPreset = i;
    {
      CClientDC dc(this);
      DrawPresetButton(&dc, before, 0);
      DrawPresetButton(&dc, i, 0);
    }
    CString name;
    name.Format(L"%s", Current().szName);
    // A name typed for the earlier preset but not applied with the input button is replaced here.
    if (m_pNameEdit) m_pNameEdit->SetWindowText(name);
    // Both panels read Current(), so the messages must follow the change of m_nCurPreset.
    m_ZoneWnd.SendMessage(WM_PRESET_ZONES_REFRESH, 0, 0);
    m_SourceWnd.SendMessage(WM_PRESET_SOURCES_REFRESH, 0, 0);
    return;
  }
  if (m_pInputButton && m_pInputButton->m_rcButton.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pInputButton, true);
    m_nPressed = 0;
  }
}

void CPresetWnd::OnLButtonUp(UINT, CPoint) {
  if (m_nPressed != 0) return;
  kskin::DrawButtonNow(this, m_pInputButton, false);
  ApplyPresetName();
  m_nPressed = -1;
}

// Puts the typed name into the working copy and redraws its key; the model gets it with the next
// Save. Blanks at both ends are dropped, so a name of blanks alone counts as empty.
void CPresetWnd::ApplyPresetName() {
  if (!m_pNameEdit) return;
  CString name;
  m_pNameEdit->GetWindowText(name);
  name.Trim();
  if (name.IsEmpty()) return;  // a name cannot be cleared here
  wchar_t(&target)[32] = Current().szName;
  // At most 20 characters are copied, so the closing zero lands at index 20 at the latest, well
  // inside the 32 of the field.
  const int n = std::min(name.GetLength(), 20);
  std::copy_n(name.GetString(), n, target);
  target[n] = L'\0';
  CClientDC dc(this);
  DrawPresetButton(&dc, m_nCurPreset, 0);
}

void CPresetWnd::Save() {
  auto& sc = g_SystemConfig;
  // The model takes the editor's presets for the write and gives them back if it fails.
  kmodel::ModelRollback rollback;
  // The values must be kept before they are overwritten below, or Restore would have nothing
  // earlier to give back.
  rollback.Keep(sc.m_nPresetCount);
  rollback.Keep(sc.m_Presets);
  rollback.Keep(sc.m_bPresetUsed);
  sc.m_nPresetCount = MAX_PRESET;
  std::copy(std::begin(m_Presets), std::end(m_Presets), std::begin(sc.m_Presets));
  // A preset counts as used when it has a name: an empty first character gives 0, whatever zones
  // or sources are set.
  for (int i = 0; i < MAX_PRESET; ++i) sc.m_bPresetUsed[i] = m_Presets[i].szName[0] != L'\0' ? 1 : 0;
  if (!sc.SavePresets()) {
    // Only the model goes back. The working copy keeps the edits, so the operator can save again.
    rollback.Restore();
    CSettingsPage::ReportWriteFailed(L"Preset_Cfg");
    return;
  }
  CSettingsPage::ReportSaved(kTextSaved, L"Success save Preset Information!!", true);
}

LRESULT CPresetWnd::OnSourceConfigChanged(WPARAM, LPARAM) {
  // The marks of the sources are kept by slot and not in the buttons, so they outlast the rebuild.
  // Nothing is drawn here.
  m_SourceWnd.RebuildButtons();
  return 0;
}

LRESULT CPresetWnd::OnPresetsChanged(WPARAM, LPARAM) {
  // Replaces the whole working copy, so unsaved edits are lost; the current index stays.
  std::copy(std::begin(g_SystemConfig.m_Presets), std::end(g_SystemConfig.m_Presets), std::begin(m_Presets));
  // The name box and the panels show the current preset as it now is (a preset just stored on
  // the operation screen is most often the current one); the panels are drawn with the screen.
  if (m_pNameEdit && m_pNameEdit->GetSafeHwnd()) {
    CString name;
    name.Format(L"%s", Current().szName);
    m_pNameEdit->SetWindowText(name);
  }
  // TakeCurrent is called directly instead of sending the refresh messages, which would also draw
  // the panels at once.
  m_SourceWnd.TakeCurrent();
  m_ZoneWnd.TakeCurrent();
  return 0;
}

// The wheel over a list pages it, as its bar does.
BOOL CPreset_Zone_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The area runs from the first group key's upper left corner to the last one's lower right. A
  // wheel turn that WheelToList does not take, such as one over the zones, goes on to the base
  // class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(m_rcGroup[0].left, m_rcGroup[0].top, m_rcGroup[kGroupSlots - 1].right, m_rcGroup[kGroupSlots - 1].bottom), &m_GroupScroll}}) ||
         CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
