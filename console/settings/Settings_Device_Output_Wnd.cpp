/*
 * Edits which output channel feeds each place of a grid of units and outputs, and turns the result
 * into numbered zones. The grid is m_nSlot[output][unit], where 0 is an empty place and another
 * value is the channel index plus one. ReadLayout rebuilds this form from the zone file for both
 * loading and the change check. Clicks and a rubber band alter only the page's members; a save
 * then runs PrepareSave, AddWrites and ApplySave in that order, renumbering the zones and moving
 * the lists that name them to the new numbers.
 */
#include "console/settings/Settings_Device_Output_Wnd.h"

#include <algorithm>
#include <cstring>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;
using kmodel::ReadInt;
using kmodel::ReadString;

namespace {

constexpr int kZoneCfg = 4;
constexpr UINT kBrakListId = 0x8800;
constexpr int kCell = 34;  // width of one cell of "setup_box.bmp"
const wchar_t* const kBrakNames[] = {L"1-L", L"1-R", L"2-L", L"2-R", L"3-L", L"3-R", L"4-L", L"4-R"};
enum Text { kTextBrakSlot = 86, kTextFix = 87, kTextOffSlot = 88 };

bool InRange(int v, int n) { return v >= 0 && v < n; }

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Device_Output_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_TRACKER_CHANGED, &CSettings_Device_Output_Wnd::OnTrackerChanged)
END_MESSAGE_MAP()

CSettings_Device_Output_Wnd::CSettings_Device_Output_Wnd()
    : m_bCreated(0), m_bChannelOn{}, m_bBrak{}, m_nSlot{}, m_nPreview{}, m_nSelected(-1), m_pBrakList{},
      m_nClearPressed(-1), m_nZoneTotal(0) {
  // Bytes of 0xFF make -1 in the signed number fields, the value that means no channel and no
  // unit.
  std::memset(static_cast<void*>(m_Zones), 0xFF, sizeof(m_Zones));
  std::fill(std::begin(m_nBrakIndex), std::end(m_nBrakIndex), -1);
}

CSettings_Device_Output_Wnd::~CSettings_Device_Output_Wnd() {
  for (CComboBox*& list : m_pBrakList) {
    delete list;
    list = nullptr;
  }
}

// Places are spaced by fixed steps: output index 3 of unit index 2 has its slot at x 616 + 36 * 3
// = 724 and y 111 + 27 * 2 = 165. The switches stand elsewhere when the English flag is set;
// changing the flag later does not move them until this runs again.
void CSettings_Device_Output_Wnd::InitRects() {
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  for (int k = 0; k < kChannels; ++k) {
    if (english) m_rcSwitch[k].SetRect(187, 21 + 49 * k, 222, 70 + 49 * k);
    else m_rcSwitch[k].SetRect(179, 23 + 49 * k, 219, 63 + 49 * k);
    m_rcBrakCheck[k].SetRect(248, 34 + 49 * k, 266, 54 + 49 * k);
    m_rcBrakList[k].SetRect(277, 34 + 49 * k, 329, 54 + 49 * k);
    m_rcChannel[k].SetRect(459, 68 + 42 * k, 526, 102 + 42 * k);
  }
  for (int u = 0; u < kUnits; ++u) m_rcUnit[u].SetRect(576, 111 + 27 * u, 606, 135 + 27 * u);
  for (int j = 0; j < kOutputs; ++j) {
    m_rcOutput[j].SetRect(616 + 36 * j, 72, 649 + 36 * j, 102);
    for (int u = 0; u < kUnits; ++u) m_rcSlot[j][u].SetRect(616 + 36 * j, 111 + 27 * u, 649 + 36 * j, 135 + 27 * u);
  }
  m_rcClearAll.SetRect(563, 83, 608, 102);
}

void CSettings_Device_Output_Wnd::CreateControls() {
  m_bCreated = 1;
  kenv::CreatePageFont(this, m_Font, 8, 800);
  InitRects();
  for (int k = 0; k < kChannels; ++k) {
    auto* list = new CComboBox;
    CRect rc = m_rcBrakList[k];
    rc.bottom += 160;  // room for the dropped list
    list->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL, rc, this, kBrakListId + k);
    list->SetFont(&m_Font);
    for (const wchar_t* name : kBrakNames) list->AddString(name);
    m_pBrakList[k] = list;
  }
  LoadLayout();
}

// LoadLayout and Differs share this reading, so both judge the file by the same rules. Sections up
// to MAX_ZONE are looked up whatever Total says; a missing one reads as out -1 and places nothing.
void CSettings_Device_Output_Wnd::ReadLayout(Layout& layout, int& total) {
  const CString path = g_INIManager.GetFilePath(kZoneCfg);
  layout = Layout{};
  total = ReadInt(L"ZONE", L"Total", 0, path);
  for (int n = 1; n <= MAX_ZONE; ++n) {
    CString section;
    section.Format(L"Zone %d", n);
    const int out = ReadInt(section, L"out", -1, path);
    const int lumo = ReadInt(section, L"Lumo", -1, path);
    const int index = ReadInt(section, L"index", 0, path);
    // Values outside the installation's ranges place no zone.
    if (!InRange(out, kChannels) || !InRange(lumo, kUnits) || !InRange(index, kOutputs)) continue;
    // No on flag is stored: a channel is on because a zone uses it. Out 2, Lumo 1 and index 5 set
    // bOn[2] and put 3 into nSlot[5][1]. If two sections name the same place, the later one stays.
    layout.bOn[out] = 1;
    layout.nSlot[index][lumo] = out + 1;
  }
  for (int n = 1; n <= kChannels; ++n) {
    CString section;
    section.Format(L"Brak Info %d", n);
    layout.bBrak[n - 1] = ReadInt(section, L"use", 0, path) == 1 ? 1 : 0;
    layout.nBrakIndex[n - 1] = ReadInt(section, L"index", -1, path);
  }
}

// Replaces the page's state by what the file holds, dropping unsaved edits. The zone records keep
// the numbers as read, including those ReadLayout passes over, while the grid gets the checked
// ones.
void CSettings_Device_Output_Wnd::LoadLayout() {
  const CString path = g_INIManager.GetFilePath(kZoneCfg);
  Layout layout;
  ReadLayout(layout, m_nZoneTotal);
  for (int n = 1; n <= MAX_ZONE; ++n) {
    CString section;
    section.Format(L"Zone %d", n);
    _zone_info& zone = m_Zones[n - 1];
    zone.nOut = ReadInt(section, L"out", -1, path);
    zone.nLumo = ReadInt(section, L"Lumo", -1, path);
    zone.nIndex = ReadInt(section, L"index", 0, path);
    // Both slots default to the zone's position counted from 0, and a missing name becomes the
    // section's name, such as Zone 7.
    zone.nNewSlot = ReadInt(section, L"New Slot", n - 1, path);
    zone.nFirstSlot = ReadInt(section, L"First Slot", n - 1, path);
    kmodel::CopyCut(zone.szName, ReadString(section, L"name", section, path));
  }
  std::copy(std::begin(layout.bOn), std::end(layout.bOn), m_bChannelOn);
  std::copy(std::begin(layout.bBrak), std::end(layout.bBrak), m_bBrak);
  std::copy(std::begin(layout.nBrakIndex), std::end(layout.nBrakIndex), m_nBrakIndex);
  std::memcpy(m_nSlot, layout.nSlot, sizeof(m_nSlot));
  for (int k = 0; k < kChannels; ++k) {
    if (!m_pBrakList[k]) continue;
    m_pBrakList[k]->EnableWindow(m_bBrak[k]);
    m_pBrakList[k]->SetCurSel(m_nBrakIndex[k]);
  }
  // Clicks paint with the selected channel, so it must be one that is still on after the reload.
  if (m_nSelected >= 0 && !m_bChannelOn[m_nSelected]) m_nSelected = -1;
  Redraw();
}

bool CSettings_Device_Output_Wnd::IsChanged() { return CSettingsPage::QuestionsOn() && Differs(); }

bool CSettings_Device_Output_Wnd::Differs() {
  Layout stored;
  int total = 0;
  ReadLayout(stored, total);
  for (int k = 0; k < kChannels; ++k) {
    if (stored.bOn[k] != m_bChannelOn[k] || stored.bBrak[k] != m_bBrak[k] || stored.nBrakIndex[k] != m_nBrakIndex[k])
      return true;
    // The channel chosen for a Brak-served output (its list is usable only then).
    const int shown = InRange(stored.nBrakIndex[k], kChannels) ? stored.nBrakIndex[k] : CB_ERR;
    // A stored index outside the channels is expected as CB_ERR, an empty selection, so a list
    // that shows nothing for it is not taken for an edit.
    if (m_bBrak[k] && m_pBrakList[k] && m_pBrakList[k]->GetCurSel() != shown) return true;
  }
  return std::memcmp(stored.nSlot, m_nSlot, sizeof(m_nSlot)) != 0;
}

// Looks for places fed by a channel that is Brak-served or switched off, and tells the operator
// about one of them, a Brak-served one if both kinds occur. True means the save must stop.
bool CSettings_Device_Output_Wnd::RefuseLayout() {
  int brakChannel = 0, offChannel = 0;
  for (int u = 0; u < kUnits; ++u) {
    for (int j = 0; j < kOutputs; ++j) {
      const int value = m_nSlot[j][u];
      if (value == 0) continue;
      // value counts channels from 1, so it can go into the message as it is, while value - 1
      // indexes the flags.
      if (m_bBrak[value - 1]) {
        brakChannel = value;
        break;
      }
      if (!m_bChannelOn[value - 1]) {
        offChannel = value;
        break;
      }
    }
  }
  if (!brakChannel && !offChannel) return false;
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1.Format(L"%d%s", brakChannel ? brakChannel : offChannel,
                        GetLanguageText(brakChannel ? kTextBrakSlot : kTextOffSlot));
  box.m_strLine2 = GetLanguageText(kTextFix);
  box.DoModal();
  return true;
}

// Returns false with save untouched when the layout is refused. Otherwise the new records and file
// are built in save, and the page and the model stay as they are until ApplySave. The mapping of
// old zones to new ones is also made here, while the model still holds the old layout.
bool CSettings_Device_Output_Wnd::PrepareSave(PendingSave& save) {
  if (RefuseLayout()) return false;
  auto& model = g_SystemConfig;
  // Slot order: unit 1 outputs 1..16, then unit 2, ...
  _zone_info* zones = save.zones;
  std::memcpy(static_cast<void*>(zones), m_Zones, sizeof(save.zones));
  int total = 0;
  int lumo[MAX_ZONE], index[MAX_ZONE];
  for (int u = 0; u < kUnits; ++u)
    for (int j = 0; j < kOutputs; ++j) {
      // A place's record sits at unit * kOutputs + output: with 16 outputs, unit index 1 and
      // output index 2 give 18. lumo and index list only the filled places, in the same order, so
      // a position in them is the new zone number counted from 0.
      _zone_info& record = zones[u * kOutputs + j];
      const int value = m_nSlot[j][u];
      record.nOut = value ? value - 1 : -1;
      record.nLumo = value ? u : -1;
      record.nIndex = j;
      if (!value) continue;
      lumo[total] = u;
      index[total] = j;
      ++total;
    }
  save.total = total;
  int* brakIndex = save.brakIndex;
  // GetCurSel gives CB_ERR, which is -1, when nothing is chosen; a channel without a list keeps
  // its loaded index.
  for (int k = 0; k < kChannels; ++k) brakIndex[k] = m_pBrakList[k] ? m_pBrakList[k]->GetCurSel() : m_nBrakIndex[k];

  // The whole file is replaced at once: zones above the new total no longer exist.
  save.file = std::make_shared<kprofile::ProfileRewrite>(g_INIManager.GetFilePath(kZoneCfg));
  kprofile::ProfileRewrite& file = *save.file;
  file.WriteSection(L"ZONE", L"");
  file.WriteString(L"ZONE", L"Total", Decimal(total));
  int n = 0;
  for (int slot = 0; slot < MAX_ZONE; ++slot) {
    const _zone_info& record = zones[slot];
    // Empty places get no section and no number, so the zones close up: filled slots 0, 1 and 18
    // become Zone 1, Zone 2 and Zone 3 with New Slot 0, 1 and 2.
    if (record.nLumo < 0) continue;
    ++n;
    CString section;
    section.Format(L"Zone %d", n);
    file.WriteSection(section, L"");
    file.WriteString(section, L"out", Decimal(record.nOut));
    file.WriteString(section, L"Lumo", Decimal(record.nLumo));
    const wchar_t* name = model.m_ZoneNames[slot] ? model.m_ZoneNames[slot] : L"";
    file.WriteString(section, L"name", name);
    file.WriteString(section, L"index", Decimal(record.nIndex));
    file.WriteString(section, L"New Slot", Decimal(n - 1));
    file.WriteString(section, L"First Slot", Decimal(n - 1));
  }
  for (int c = 1; c <= kChannels; ++c) {
    CString section;
    section.Format(L"Brak Info %d", c);
    file.WriteSection(section, L"");
    file.WriteString(section, L"use", Decimal(m_bBrak[c - 1] ? 1 : 0));
    file.WriteString(section, L"index", Decimal(brakIndex[c - 1] < 0 ? -1 : brakIndex[c - 1]));
  }
  // A zone is its place: every list naming zones by number follows its zones to their new numbers.
  save.carried = std::make_unique<kmodel::ZoneCarryOver>(model, kmodel::MapZonesByPlace(model, lumo, index, total));
  return true;
}

void CSettings_Device_Output_Wnd::AddWrites(PendingSave& save, kmodel::FileWrites& writes) {
  // The writer holds its own shared pointer, so the prepared file lives until it is written.
  std::shared_ptr<kprofile::ProfileRewrite> file = save.file;
  writes.Add(L"Zone_Cfg", g_INIManager.GetFilePath(kZoneCfg), [file] { return file->Commit(); });
  if (save.carried) save.carried->AddWrites(writes);
}

// The order matters: the unit flags are reset before LoadZones, the carried lists are applied over
// the reloaded zones, and the other windows are told last, when the model is complete.
void CSettings_Device_Output_Wnd::ApplySave(PendingSave& save) {
  auto& model = g_SystemConfig;
  std::memcpy(static_cast<void*>(m_Zones), save.zones, sizeof(m_Zones));
  m_nZoneTotal = save.total;
  for (int k = 0; k < kChannels; ++k) {
    m_nBrakIndex[k] = save.brakIndex[k] < 0 ? -1 : save.brakIndex[k];
    model.m_OutputChannels[k].bInUse = m_bChannelOn[k];
  }
  // The model follows the new layout: only the units that carry a zone are in use.
  for (int u = 0; u < MAX_LUMO; ++u) {
    model.m_bLumoUsed[u] = 0;
    model.m_nLumoFaultLeft[u] = -1;
  }
  model.LoadZones();
  model.LoadBrakInfo();
  // The lists under the new zone numbers (the remote-microphone routing from the new zones).
  if (save.carried) save.carried->Apply(model);

  // SendMessage returns only after the receiver has handled the message, so the first window is
  // done with the new layout before the second is told.
  if (model.g_hWndManager) ::SendMessage(model.g_hWndManager, WM_OUTPUT_LAYOUT_CHANGED, 0, 0);
  if (model.g_hWndEMRouter) ::SendMessage(model.g_hWndEMRouter, WM_LUMO_UNITS_CHANGED, 0, 0);
}

void CSettings_Device_Output_Wnd::ClearAllSlots() {
  std::memset(m_nSlot, 0, sizeof(m_nSlot));
  Redraw();
}

// ---- drawing ----------------------------------------------------------------------------------

void CSettings_Device_Output_Wnd::DrawSlot(CDC* dc, int output, int unit, int value) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Setting_setup_box;
  if (!strip) return;
  const CRect& rc = m_rcSlot[output][unit];
  // The strip holds one 34-pixel cell for each value in order, so channel 3 is cut from x 102 to
  // 136 and an empty place from 0 to 34.
  strip->DrawPart(dc, CRect(rc.left, rc.top, rc.left + kCell, rc.top + 26), CRect(value * kCell, 0, (value + 1) * kCell, 26));
}

void CSettings_Device_Output_Wnd::DrawChannels(CDC* dc) {
  auto& skin = g_ImgContainer;
  for (int k = 0; k < kChannels; ++k) {
    kskin::DrawPicture(dc, skin.m_Bmp_Setting_output_use[m_bChannelOn[k] ? 1 : 0], m_rcSwitch[k].left, m_rcSwitch[k].top);
    kskin::DrawPicture(dc, skin.m_Bmp_Setting_brak_check[m_bBrak[k] ? 1 : 0], m_rcBrakCheck[k].left,
                       m_rcBrakCheck[k].top);
    // Off outranks selected: a channel switched off by its Brak mark may still be named by
    // m_nSelected, yet it is drawn as not in use.
    COnlyBmp* look = !m_bChannelOn[k] ? skin.m_Bmp_Setting_amp_no_use
                     : k == m_nSelected ? skin.m_Bmp_Setting_amp_on[k]
                                        : skin.m_Bmp_Setting_amp_off[k];
    kskin::DrawPicture(dc, look, m_rcChannel[k].left, m_rcChannel[k].top);
  }
}

void CSettings_Device_Output_Wnd::Draw(CDC* dc) {
  kenv::DrawOffscreen(dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Setting_Setting_device_output, 0, 0);
    DrawChannels(&mem);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Setting_clear[m_nClearPressed == 0 ? 1 : 0], m_rcClearAll.left,
                       m_rcClearAll.top);
    for (int j = 0; j < kOutputs; ++j)
      for (int u = 0; u < kUnits; ++u) DrawSlot(&mem, j, u, m_nSlot[j][u]);
  });
}

void CSettings_Device_Output_Wnd::Redraw() {
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CSettings_Device_Output_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (m_bCreated) Draw(&dc);
}

// Reporting the background as erased avoids a flash before OnPaint draws the page's own picture
// over it.
BOOL CSettings_Device_Output_Wnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- the operator's edits ---------------------------------------------------------------------

void CSettings_Device_Output_Wnd::SetChannelOn(int k, bool on) {
  m_bChannelOn[k] = on ? 1 : 0;
  if (!on && k == m_nSelected) m_nSelected = -1;
}

void CSettings_Device_Output_Wnd::SetBrak(int k, bool on) {
  m_bBrak[k] = on ? 1 : 0;
  if (m_pBrakList[k]) m_pBrakList[k]->EnableWindow(on);
}

// The areas are tried from the clear button to the slots, and the first hit ends the search. The
// clear button acts on release, the others on the press.
void CSettings_Device_Output_Wnd::OnLButtonDown(UINT, CPoint point) {
  if (m_rcClearAll.PtInRect(point)) {
    m_nClearPressed = 0;
    Redraw();
    return;
  }
  for (int k = 0; k < kChannels; ++k) {
    if (!m_rcSwitch[k].PtInRect(point)) continue;
    const bool on = !m_bChannelOn[k];
    SetChannelOn(k, on);
    // The switch takes the Brak mark off in both directions, so a channel just switched on is not
    // Brak-served at the same time.
    SetBrak(k, false);
    Redraw();
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_OUTPUT_CHANNEL_SWITCHED, k, on ? 1 : 0);
    return;
  }
  for (int k = 0; k < kChannels; ++k) {
    if (!m_rcBrakCheck[k].PtInRect(point)) continue;
    // Taking the mark off again does not switch the channel back on; that needs a click on its
    // switch.
    const bool brak = !m_bBrak[k];
    SetBrak(k, brak);
    // A Brak-served channel is switched off; the device page is not told and the selection stays.
    if (brak && m_bChannelOn[k]) m_bChannelOn[k] = 0;
    Redraw();
    return;
  }
  for (int u = 0; u < kUnits; ++u) {
    if (!m_rcUnit[u].PtInRect(point)) continue;
    for (int j = 0; j < kOutputs; ++j) m_nSlot[j][u] = 0;
    Redraw();
    return;
  }
  for (int j = 0; j < kOutputs; ++j) {
    if (!m_rcOutput[j].PtInRect(point)) continue;
    for (int u = 0; u < kUnits; ++u) m_nSlot[j][u] = 0;
    Redraw();
    return;
  }
  for (int k = 0; k < kChannels; ++k) {
    if (!m_rcChannel[k].PtInRect(point)) continue;
    if (m_bChannelOn[k]) {
      m_nSelected = k;
      Redraw();
    }
    return;
  }
  if (m_nSelected < 0) return;
  for (int j = 0; j < kOutputs; ++j)
    for (int u = 0; u < kUnits; ++u) {
      if (!m_rcSlot[j][u].PtInRect(point)) continue;
      const int value = m_nSelected + 1;
      // A second click with the same channel empties the place: with channel 3 selected, 3 becomes
      // 0, while 0 or 5 becomes 3.
      m_nSlot[j][u] = m_nSlot[j][u] == value ? 0 : value;
      {
        CClientDC dc(this);
        DrawSlot(&dc, j, u, m_nSlot[j][u]);
      }
      // A rubber band from the click paints the selected channel over the slots it covers.
      m_pTracker = std::make_unique<CMyTracker>();
      // The tracker is a member so that OnTrackerChanged, which handles its notices, can read the
      // current rectangle.
      m_pTracker->m_nStyle = CRectTracker::dottedLine;
      m_pTracker->m_hWndNotify = GetSafeHwnd();
      // Starting from the current grid means that a band without any notice changes nothing.
      std::memcpy(m_nPreview, m_nSlot, sizeof(m_nPreview));
      // The tracker calls a band along one row or column (no height or no width) empty, yet it
      // crosses slots all the same: a band counts when it moved at all. A cancelled band is put
      // back on its starting point and changes nothing.
      m_pTracker->TrackRubberBand(this, point, TRUE);
      if (m_pTracker->m_rect != CRect(point.x, point.y, point.x, point.y)) {
        // The band only paints and never empties: a place cleared by the starting click gets the
        // channel again if the band covers it.
        for (int jj = 0; jj < kOutputs; ++jj)
          for (int uu = 0; uu < kUnits; ++uu)
            if (m_nPreview[jj][uu] && m_nPreview[jj][uu] != m_nSlot[jj][uu]) m_nSlot[jj][uu] = m_nPreview[jj][uu];
      }
      Redraw();
      return;
    }
}

LRESULT CSettings_Device_Output_Wnd::OnTrackerChanged(WPARAM wParam, LPARAM) {
  if (m_nSelected < 0 || !wParam) return 0;
  // The preview follows the band as it is now: the tracker hands over the rectangle before the
  // change, and a preview built from that lags one move behind, so the release would paint the
  // band before the last move (or nothing, when the moves came together).
  CRect band = m_pTracker ? m_pTracker->m_rect : *reinterpret_cast<const CRect*>(wParam);
  // Dragging up or left gives a rectangle with swapped sides, which IntersectRect would take for
  // empty.
  band.NormalizeRect();
  // The band's frame is drawn with its far edges, so it covers them too: a band along one row
  // (no height) or one column (no width) still crosses the slots under its line.
  band.right += 1;
  band.bottom += 1;
  CClientDC dc(this);
  // A level band drawn from x 620 to 700 at y 120 ends as 620..701 by 120..121. It hits the first
  // three outputs of the first unit, whose slots start at x 616, 652 and 688.
  for (int j = 0; j < kOutputs; ++j)
    for (int u = 0; u < kUnits; ++u) {
      CRect overlap;
      const bool hit = overlap.IntersectRect(band, m_rcSlot[j][u]) != 0;
      // Places the band has left go back to their value in m_nSlot, so a shrinking band undoes its
      // own preview. The grid itself takes the preview only when the tracking is over.
      m_nPreview[j][u] = hit ? m_nSelected + 1 : m_nSlot[j][u];
      DrawSlot(&dc, j, u, m_nPreview[j][u]);
    }
  return 0;
}

void CSettings_Device_Output_Wnd::OnLButtonUp(UINT, CPoint) {
  // Acts only if the press was on the clear button, which sets the mark to 0. The mark goes back
  // to -1 so that the redraw shows the button released.
  if (m_nClearPressed != 0) return;
  m_nClearPressed = -1;
  ClearAllSlots();
}
