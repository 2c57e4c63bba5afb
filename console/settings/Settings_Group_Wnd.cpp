/*
 * Edits the names and zones of the groups on page copies and writes them through the model.
 * LoadPage fills, for each group, a zone list and a row of membership flags; clicks change both,
 * the cells are drawn from the flags, and SavePage rebuilds the lists from the flags. The save
 * puts the groups and their bit masks into the model before the file is written, and takes them
 * back if the write fails. IsChanged compares the page with the stored file, not with the model.
 * Clicks redraw just the part they affect, while OnPaint draws the whole page.
 */
#include "console/config/ModelRollback.h"
#include "console/settings/Settings_Group_Wnd.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {

enum Text { kTextDelete = 36, kTextNoName = 96, kTextSaved = 97, kTextDeleteGroup = 129 };
constexpr const wchar_t* kSystem = L" System : ";
// Index under which g_INIManager returns the path of the group file.
constexpr int kGroupCfg = 5;
using kmodel::ReadInt;
using kmodel::ReadString;
// The list's scroll bar: up, thumb, down, track, pressed up, pressed down.
constexpr UINT kBarUp = 314, kBarThumb = 316, kBarDown = 315, kBarTrack = 312, kBarUpPressed = 317,
               kBarDownPressed = 318;
constexpr int kBarHeight = 360;
// Cell 5 on the second page is zone 5 + 80 * 1 = 85, counted from 0.
constexpr int kZonePages = 2, kZonePageCells = 80;
// Long names wrap inside their box, and DT_EDITCONTROL leaves out a last line that would be only
// partly visible.
constexpr UINT kNameFormat = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL;

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Group_Wnd, CSettingsPage)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CSettings_Group_Wnd::OnScrollPos)
END_MESSAGE_MAP()

CSettings_Group_Wnd::CSettings_Group_Wnd()
    : m_nGroupPage(0), m_nZonePage(0), m_nSelGroup(0), m_nPressBtn(-1), m_Groups{}, m_bMember{}, m_pBtn{} {
  // Ten cells to a row, 73 x 55 with a gap of one pixel. Cell 23 is column 3, row 2, so it starts
  // at x = 562, y = 188.
  for (int i = 0; i < kCells; ++i) {
    const int c = i % 10, r = i / 10;
    m_rcZone[i].SetRect(340 + 74 * c, 76 + 56 * r, 413 + 74 * c, 131 + 56 * r);
  }
  m_rcZonePage[0].SetRect(344, 48, 386, 68);
  m_rcZonePage[1].SetRect(392, 48, 433, 68);
}

// Child windows are destroyed in the body, while the font members they use still exist. The handle
// tests cover a page that was never initialised.
CSettings_Group_Wnd::~CSettings_Group_Wnd() {
  for (CBmpButton*& b : m_pBtn) {
    delete b;
    b = nullptr;
  }
  if (m_pNameEdit && m_pNameEdit->GetSafeHwnd()) m_pNameEdit->DestroyWindow();
  if (m_ScrollBar.GetSafeHwnd()) m_ScrollBar.DestroyWindow();
}

// Drawing, click test and wheel area all use this rectangle, so they cannot drift apart. Row 2
// runs from y = 165 to 204.
CRect CSettings_Group_Wnd::RowRect(int row) const { return CRect(45, 77 + 44 * row, 141, 116 + 44 * row); }

// The count serves as a bound for arrays of MAX_ZONE entries, hence the clamp on both sides.
int CSettings_Group_Wnd::ZoneCount() const { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

// Fonts come first because the name box is given one of them. The name box and the scroll bar are
// created hidden and appear through ShowExtraWindows.
void CSettings_Group_Wnd::InitPage() {
  kenv::CreatePageFont(this, m_fontRow, 9, 700);
  kskin::CreateTextFont(this, m_fontEdit, L"arial", 800, 10);
  kenv::CreatePageFont(this, m_fontZone, 9, 600);
  auto& skin = g_ImgContainer;
  const HWND self = GetSafeHwnd();
  m_pBtn[kNameButton] = kskin::MakeButton(self, CRect(53, 508, 139, 539), kNameButton, skin.m_Bmp_Preset_btn_input[0],
                                          skin.m_Bmp_Preset_btn_input[1]);
  m_pBtn[kDeleteButton] = kskin::MakeButton(self, CRect(53, 546, 139, 577), kDeleteButton,
                                            skin.m_Bmp_Setting_btn_group_delete[0], skin.m_Bmp_Setting_btn_group_delete[1]);
  m_pBtn[kAllButton] = kskin::MakeButton(self, CRect(870, 49, 967, 73), kAllButton, skin.m_Bmp_Manager_btn_select_off[0],
                                         skin.m_Bmp_Manager_btn_select_on[0]);
  m_pBtn[kNoneButton] = kskin::MakeButton(self, CRect(981, 49, 1078, 73), kNoneButton,
                                          skin.m_Bmp_Manager_btn_select_off[1], skin.m_Bmp_Manager_btn_select_on[1]);
  m_pNameEdit = std::make_unique<CEdit>();
  m_pNameEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(42, 474, 150, 494), this, kNameEditId);
  m_pNameEdit->SetFont(&m_fontEdit);
  m_pNameEdit->SetMargins(2, 2);
  // Limits what can be typed. Text set by the program is not cut, so a longer stored name still
  // appears whole.
  m_pNameEdit->SetLimitText(7);
  // The pictures are registered before the bar is created, since the bar is given the same picture
  // numbers.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed, kBarHeight);
  if (m_ScrollBar.Create(144, 70, this, kScrollBarId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                         kBarDownPressed)) {
    // A position of the bar is a page of kRows groups, so the last position is the number of pages
    // less one.
    m_ScrollBar.SetRange(kGroups / kRows - 1);
    m_ScrollBar.SetSteps(1, 1);
    m_ScrollBar.m_bInputEnabled = m_ScrollBar.m_bWheel = TRUE;
    m_ScrollBar.ShowWindow(SW_HIDE);
  }
}

// These two are windows of their own and not part of what OnPaint draws, so they must be shown and
// hidden separately.
void CSettings_Group_Wnd::ShowExtraWindows(bool show) {
  kenv::ShowIf(m_pNameEdit.get(), show);
  kenv::ShowIf(&m_ScrollBar, show);
}

// Rebuilds the working copies from the model and drops any edits not yet saved.
void CSettings_Group_Wnd::LoadPage() {
  const auto& model = g_SystemConfig;
  const int count = ZoneCount();
  for (int g = 0; g < kGroups; ++g) {
    Group& group = m_Groups[g];
    // Clears the whole row, not just the zones in use, so no flag from an earlier load can reach
    // the save, which looks at all MAX_ZONE entries.
    std::fill(std::begin(m_bMember[g]), std::end(m_bMember[g]), BYTE{0});
    group.bUse = 0;
    group.szName[0] = 0;
    group.Zones.clear();
    const _group_info& stored = model.m_Groups[g];
    // A group not in use stays empty and nameless on the page, even if the model still holds a
    // name for it.
    if (!stored.bUse) continue;
    group.bUse = stored.bUse;
    for (int z : stored.arZones) {
      // In an ascending list, the order SavePage stores, all later zones are past the count too,
      // so the loop can end here.
      if (z >= count) break;
      if (z < 0) continue;  // no zone: no membership
      group.Zones.push_back(z);
      m_bMember[g][z] = 1;
    }
    kmodel::CopyCut(group.szName, stored.szName);
  }
  ShowSelectedName();
}

// Overwrites text that was typed but not yet taken over with the name button.
void CSettings_Group_Wnd::ShowSelectedName() {
  // The name box shows the selected group's name, which the operator edits; empty for a group
  // not in use.
  if (!m_pNameEdit || !m_pNameEdit->GetSafeHwnd() || m_nSelGroup < 0 || m_nSelGroup >= kGroups) return;
  const Group& group = m_Groups[m_nSelGroup];
  m_pNameEdit->SetWindowText(group.bUse ? CString(group.szName) : CString());
}

void CSettings_Group_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_groupname_sub, x, y);
}

// Draws the cells of the shown zone page, lit by the membership flags of the selected group.
void CSettings_Group_Wnd::DrawCells(CDC* pDC) {
  auto& skin = g_ImgContainer;
  const auto& model = g_SystemConfig;
  const int count = ZoneCount();
  // The previous font is selected again at the end, so that m_fontZone is not left selected in a
  // context that is about to go away.
  CFont* old = pDC->SelectObject(&m_fontZone);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(250, 250, 250));
  for (int i = 0; i < kCells; ++i) {
    const CRect& rc = m_rcZone[i];
    const int z = i + kZonePageCells * m_nZonePage;
    // Starting value for cells past the last zone and for zones without a valid output channel.
    COnlyBmp* picture = skin.m_Bmp_Setting_area_area;
    if (z < count) {
      // The channel picks the picture, so its range is checked before it is used as an index.
      const int out = model.m_Zones[z].nOut;
      // A zone without an output channel of its own shows the empty cell under its name.
      if (out >= 0 && out < MAX_OUTPUT)
        picture = m_bMember[m_nSelGroup][z] ? skin.m_Bmp_Setting_area_press_bus[out] : skin.m_Bmp_Setting_area_onair_bus[out];
    }
    // Drawn for empty cells as well: a page change redraws without the background, and this
    // picture wipes the names of the page shown before.
    kskin::DrawPicture(pDC, picture, rc.left, rc.top);
    if (z >= count) continue;
    CRect text(rc.left + 2, rc.top + 10, rc.right - 2, rc.bottom - 10);
    pDC->DrawText(model.m_Zones[z].szName, -1, &text, kNameFormat);
  }
  pDC->SelectObject(old);
}

// The selection does not move with the list. When the selected group is on another page, no row
// here is lit.
void CSettings_Group_Wnd::DrawRows(CDC* pDC) {
  auto& skin = g_ImgContainer;
  CFont* old = pDC->SelectObject(&m_fontRow);
  pDC->SetBkMode(TRANSPARENT);
  for (int r = 0; r < kRows; ++r) {
    const int g = r + kRows * m_nGroupPage;
    const CRect rc = RowRect(r);
    const bool selected = g == m_nSelGroup;
    // The picture covers the old name, which is how a deleted group loses its text without a full
    // repaint.
    kskin::DrawPicture(pDC, selected ? skin.m_Bmp_Setting_btn_group_on : skin.m_Bmp_Setting_btn_group_off, rc.left, rc.top);
    if (!m_Groups[g].bUse) continue;
    pDC->SetTextColor(selected ? RGB(250, 250, 250) : RGB(50, 50, 150));
    CRect text(rc.left + 4, rc.top + 1, rc.right - 4, rc.bottom - 1);
    pDC->DrawText(m_Groups[g].szName, -1, &text, kNameFormat);
  }
  pDC->SelectObject(old);
}

void CSettings_Group_Wnd::DrawZonePageButtons(CDC* pDC) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_Preset_switch;
  if (!strip) return;
  // Four 41 x 21 looks side by side: page 0 shown lights the first button (look 1) and leaves
  // the second dark (look 2); page 1 the other way round (looks 0 and 3).
  const int looks[kZonePages][2] = {{1, 2}, {0, 3}};
  for (int b = 0; b < kZonePages; ++b) {
    const int look = looks[m_nZonePage][b];
    const CRect& rc = m_rcZonePage[b];
    // Look 3, for example, is cut from x = 123 to 164 of the strip.
    strip->DrawPart(pDC, CRect(rc.left, rc.top, rc.left + 41, rc.top + 21), CRect(41 * look, 0, 41 * look + 41, 21));
  }
}

// Runs one drawing method straight on the window, without waiting for WM_PAINT. The background is
// not redrawn, so the method has to cover its whole area itself. Does nothing while the page is
// not shown.
void CSettings_Group_Wnd::Redraw(void (CSettings_Group_Wnd::*draw)(CDC*)) {
  if (!m_bShown || !GetSafeHwnd()) return;
  CClientDC dc(this);
  (this->*draw)(&dc);
}

void CSettings_Group_Wnd::OnPaint() {
  // Must exist even when nothing is drawn, because it marks the window as painted; otherwise
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_bShown) return;
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    // The background goes first, as the other parts are drawn over it.
    DrawBackground(&mem, 0, 0);
    DrawCells(&mem);
    DrawRows(&mem);
    DrawZonePageButtons(&mem);
  });
}

// Tests buttons, zone page switches, group rows and zone cells in this order and stops at the
// first hit.
void CSettings_Group_Wnd::OnLButtonDown(UINT, CPoint point) {
  for (int b = 0; b < kButtons; ++b) {
    if (!m_pBtn[b] || !m_pBtn[b]->m_rcButton.PtInRect(point)) continue;
    m_nPressBtn = b;
    // Shows the button pressed; its action waits for OnLButtonUp.
    kskin::DrawButtonNow(this, m_pBtn[b], true);
    return;
  }
  for (int p = 0; p < kZonePages; ++p) {
    if (!m_rcZonePage[p].PtInRect(point)) continue;
    m_nZonePage = p;
    Redraw(&CSettings_Group_Wnd::DrawZonePageButtons);
    Redraw(&CSettings_Group_Wnd::DrawCells);
    return;
  }
  for (int r = 0; r < kRows; ++r) {
    if (!RowRect(r).PtInRect(point)) continue;
    const int g = r + kRows * m_nGroupPage;
    // Leaves before ShowSelectedName, so a click on the group already selected does not wipe a
    // name being typed.
    if (g == m_nSelGroup) return;
    // Edits of the group left behind are kept, since the groups have separate copies on the page.
    m_nSelGroup = g;
    ShowSelectedName();
    Redraw(&CSettings_Group_Wnd::DrawRows);
    Redraw(&CSettings_Group_Wnd::DrawCells);
    return;
  }
  for (int i = 0; i < kCells; ++i) {
    if (!m_rcZone[i].PtInRect(point)) continue;
    const int z = i + kZonePageCells * m_nZonePage;
    // A cell past the last zone stands for nothing and takes no click.
    if (z >= ZoneCount()) return;
    Group& group = m_Groups[m_nSelGroup];
    BYTE& member = m_bMember[m_nSelGroup][z];
    if (std::find(group.Zones.begin(), group.Zones.end(), z) != group.Zones.end()) {
      // Removes all copies of the zone, which matters after the all button has added doubles; one
      // left over would make the next click remove the zone again instead of adding it.
      std::erase(group.Zones, z);
      member = 0;
    } else {
      // The list grows in click order; the save puts it in ascending order.
      group.Zones.push_back(z);
      member = 1;
    }
    Redraw(&CSettings_Group_Wnd::DrawCells);
    return;
  }
}

// Carries out the button noted on the press. The state is cleared and the button drawn released
// before the action, because naming and deleting can open a modal box.
void CSettings_Group_Wnd::OnLButtonUp(UINT, CPoint) {
  const int pressed = m_nPressBtn;
  if (pressed < 0 || pressed >= kButtons) return;
  m_nPressBtn = -1;
  kskin::DrawButtonNow(this, m_pBtn[pressed], false);
  Group& group = m_Groups[m_nSelGroup];
  switch (pressed) {
    case kNameButton:
      NameGroup();
      break;
    case kDeleteButton:
      DeleteGroup();
      break;
    case kAllButton:
      // Zones already in the list come again; the save drops the doubles.
      for (int z = 0; z < ZoneCount(); ++z) {
        group.Zones.push_back(z);
        m_bMember[m_nSelGroup][z] = 1;
      }
      Redraw(&CSettings_Group_Wnd::DrawCells);
      break;
    case kNoneButton:
      group.Zones.clear();
      // Flags at or above the count are not set by the load or by clicks, so clearing up to the
      // count is enough.
      std::fill(m_bMember[m_nSelGroup], m_bMember[m_nSelGroup] + ZoneCount(), BYTE{0});
      Redraw(&CSettings_Group_Wnd::DrawCells);
      break;
    default:
      break;
  }
}

// Takes the typed name over into the page copy; the file changes with the save.
void CSettings_Group_Wnd::NameGroup() {
  CString text;
  m_pNameEdit->GetWindowText(text);
  text.Trim();
  // A name of blanks counts as none: the box is emptied, a message appears and the group keeps its
  // former name.
  if (text.IsEmpty()) {
    m_pNameEdit->SetWindowText(L"");
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextNoName);
    box.DoModal();
    return;
  }
  Group& group = m_Groups[m_nSelGroup];
  kmodel::CopyCut(group.szName, text);
  // Makes DrawRows show the name at once. The save sets this flag anew from the zones, so a group
  // counts as in use there when it has at least one.
  group.bUse = 1;
  Redraw(&CSettings_Group_Wnd::DrawRows);
  // Logged when the name is taken over, not when it is saved. Groups are numbered from 1 for the
  // operator.
  g_EventLog.LogEvent(kSystem, L"[ Group %d ] name changed -> [ %s ]!!", m_nSelGroup + 1, CString(group.szName));
}

// Empties the selected group after a confirmation. Its place in the table remains, so the numbers
// of the other groups do not shift.
void CSettings_Group_Wnd::DeleteGroup() {
  Group& group = m_Groups[m_nSelGroup];
  CDlg_StopOnAir ask;
  // The word order differs: in English the name stands inside the question on the second line,
  // otherwise it comes first and the text follows on the same line.
  if (g_GrolbalControl.m_bEnglish) {
    ask.m_nLineMode = 2;
    ask.m_strText[0] = GetLanguageText(kTextDelete);
    ask.m_strText[1] = GetLanguageText(kTextDeleteGroup) + CString(group.szName) + L"?";
  } else {
    ask.m_nLineMode = 1;
    ask.m_strText[0] = CString(group.szName) + GetLanguageText(kTextDelete);
  }
  // Anything but OK leaves the group untouched.
  if (ask.DoModal() != IDOK) return;
  // Just the page copy is emptied here, so the stored group remains until the save.
  group.bUse = 0;
  group.szName[0] = 0;
  group.Zones.clear();
  std::fill(std::begin(m_bMember[m_nSelGroup]), std::end(m_bMember[m_nSelGroup]), BYTE{0});
  ShowSelectedName();
  Redraw(&CSettings_Group_Wnd::DrawRows);
  Redraw(&CSettings_Group_Wnd::DrawCells);
}

LRESULT CSettings_Group_Wnd::OnScrollPos(WPARAM wParam, LPARAM) {
  const int position = static_cast<int>(wParam);
  // Refuses positions outside the pages, since DrawRows turns the page into a group index without
  // checking it. An unchanged position needs no redraw.
  if (position == m_nGroupPage || position < 0 || position >= kGroups / kRows) return 0;
  m_nGroupPage = position;
  Redraw(&CSettings_Group_Wnd::DrawRows);
  return 0;
}

// Answers false while the questions are switched off, whatever has been edited.
bool CSettings_Group_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  // What the save would write against what Group_Cfg holds, group by group: the zones as sets
  // (the save writes them in ascending order), whether the group is in use and its name.
  const CString path = g_INIManager.GetFilePath(kGroupCfg);
  const int zones = std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE);
  for (int g = 0; g < kGroups; ++g) {
    const Group& group = m_Groups[g];
    std::vector<int> written;
    // Collects the zones in ascending order, so the result can be compared directly with the
    // sorted list from the file.
    for (int z = 0; z < zones; ++z)
      if (m_bMember[g][z]) written.push_back(z);
    CString section;
    section.Format(L"Group %d", g + 1);
    const bool storedUse = ReadInt(section, L"use", 0, path) != 0;
    // The save marks a group as in use when it has a zone, so a filled list against a stored 0, or
    // an empty one against a stored 1, is already a change.
    if (!written.empty() != storedUse) return true;
    // A group not in use is loaded without its stored name; that alone is no change.
    wchar_t storedName[33];
    kmodel::CopyCut(storedName, ReadString(section, L"name", L"", path));
    // With a stored name HALL and use 0, the page name is empty and nothing has changed; once a
    // name is given on the page, the two are compared.
    if ((storedUse || group.szName[0]) && std::wcscmp(group.szName, storedName) != 0) return true;
    std::vector<int> stored;
    const CString list = ReadString(section, L"Zone", L"", path);
    // As the loader reads it: every piece of the list, whatever "count" says.
    for (const CString& piece : kprofile::ListPieces(list)) {
      const int z = static_cast<int>(std::wcstol(piece.GetString(), nullptr, 10));
      // Zones outside the installation are left out on both sides, so they do not count as an
      // edit.
      if (z >= 0 && z < zones) stored.push_back(z);
    }
    // Sorting has to come first, because unique removes only neighbouring doubles: 5, 2, 5 becomes
    // 2, 5, 5 and then 2, 5.
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    if (stored != written) return true;
  }
  return false;
}

// Turns the membership flags into lists, in-use flags and masks, and has the model write them.
void CSettings_Group_Wnd::SavePage() {
  if (!GetParent()) {
    g_EventLog.LogEvent(kSystem, L"Failed setting Group Information!!");
    return;
  }
  if (RefuseWhileBusy()) return;
  auto& model = g_SystemConfig;
  // The model takes the page's groups for the write and gives them back if it fails.
  kmodel::ModelRollback rollback;
  // Both tables are kept before the loop starts to overwrite them; a later call would keep the new
  // values.
  rollback.Keep(model.m_Groups);
  rollback.Keep(model.m_GroupMasks);
  for (int g = 0; g < kGroups; ++g) {
    Group& group = m_Groups[g];
    _group_info& stored = model.m_Groups[g];
    _group_mask& mask = model.m_GroupMasks[g];
    // Rebuilding from the flags sorts the list and drops doubles: 7, 2, 7 becomes 2, 7.
    group.Zones.clear();
    group.bUse = 0;
    stored.arZones.RemoveAll();
    stored.bUse = 0;
    stored.szName[0] = 0;
    std::fill(std::begin(mask.wZoneMask), std::end(mask.wZoneMask), WORD{0});
    for (int z = 0; z < MAX_ZONE; ++z) {
      if (!m_bMember[g][z]) continue;
      group.Zones.push_back(z);
      stored.arZones.Add(z);
      // A group is in use exactly when it has a zone; one without zones keeps the 0 set above.
      group.bUse = stored.bUse = 1;
      // Sixteen zones to a word: zone 37 is bit 5 of word 2, which sets 0x0020.
      mask.wZoneMask[z / 16] |= static_cast<WORD>(1u << (z % 16));
    }
    // The in-use word goes with the zones, as a fresh load of the file would set it.
    mask.wUse = stored.bUse;
    // Copied for groups without zones too, so their name goes into the model along with use 0.
    kmodel::CopyCut(stored.szName, group.szName);
  }
  if (!model.SaveGroups()) {
    // Gives the model its former groups and masks back, while the page keeps the edits for another
    // attempt.
    rollback.Restore();
    ReportWriteFailed(L"Group_Cfg");
    return;
  }
  // The loop may have changed in-use flags, and the rows show names just for groups in use, so the
  // page is painted anew.
  Invalidate(FALSE);
  ReportSaved(kTextSaved, L"Success save Group Information!!", true);
}

// The wheel over a list pages it, as its bar does.
BOOL CSettings_Group_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The area runs from the top left of the first row to the bottom right of the last. A wheel turn
  // that is not taken there goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(RowRect(0).left, RowRect(0).top, RowRect(kRows - 1).right, RowRect(kRows - 1).bottom), &m_ScrollBar}}) ||
         CSettingsPage::OnMouseWheel(nFlags, zDelta, pt);
}
