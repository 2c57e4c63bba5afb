/*
 * Edits three selections of groups and zones (EP MIC, TIMER, CIVIL), one shown at a time. Clicks
 * change only the working copies in m_Sel. Save writes all three to one profile file and only then
 * copies them into g_SystemConfig, so the difference between copies and model is what IsChanged
 * reports. A click on a group also sets that group's zones, through a message the page posts to
 * itself. CreateControls must run first, since painting and mouse presses are ignored until it
 * has.
 */
#include "console/settings/Settings_EPTimer_Wnd.h"

#include <cstring>

#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsZones.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;
using kmodel::JoinDecimal;
using ksetzone::ZonesInUse;

namespace {

constexpr int kEPTimerCfg = 21;
constexpr int kTextSaved = 92;
constexpr UINT kBarTrack = 319;  // the group bar's track picture
const wchar_t* const kSections[] = {L"EP MIC", L"TIMER", L"CIVIL"};

// Returns a reference, so the same lookup serves loading, comparing and storing. The order of s
// must match kSections: 0 EP MIC, 1 TIMER, anything else CIVIL.
_eptimer_group& ModelSelection(int s) {
  auto& sc = g_SystemConfig;
  return s == 0 ? sc.m_EPMicGroup : s == 1 ? sc.m_TimerGroup : sc.m_CivilGroup;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_EPTimer_Wnd, CSettingsPage)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CSettings_EPTimer_Wnd::OnScrollPos)
  ON_MESSAGE(WM_GROUP_TOGGLED, &CSettings_EPTimer_Wnd::OnGroupToggled)
END_MESSAGE_MAP()

CSettings_EPTimer_Wnd::CSettings_EPTimer_Wnd()
    : m_bCreated(0), m_nSelection(0), m_nPressed(-1), m_nGroupPage(0), m_nZonePage(0), m_Sel{},
      m_pBtnAllOn(nullptr), m_pBtnAllOff(nullptr) {}

CSettings_EPTimer_Wnd::~CSettings_EPTimer_Wnd() {
  // Both pointers stay null until CreateControls runs, and deleting null does nothing.
  delete m_pBtnAllOn;
  delete m_pBtnAllOff;
}

void CSettings_EPTimer_Wnd::CreateControls() {
  m_bCreated = 1;
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) m_rcZone[i] = ksetzone::TileRect(203, 129, i);
  m_rcRadio[0].SetRect(195, 39, 218, 63);
  m_rcRadio[1].SetRect(312, 39, 335, 63);
  m_rcRadio[2].SetRect(412, 39, 452, 63);
  m_rcZonePage[0].SetRect(299, 103, 338, 122);
  m_rcZonePage[1].SetRect(347, 103, 386, 122);
  m_rcAll[0].SetRect(720, 98, 817, 122);
  m_rcAll[1].SetRect(831, 98, 928, 122);
  // Eight buttons, 53 pixels apart: the last one (g = 7) spans 517 to 556, which is also the
  // bottom of the wheel area in OnMouseWheel.
  for (int g = 0; g < 8; ++g) m_rcGroup[g].SetRect(52, 146 + 53 * g, 148, 185 + 53 * g);
  auto& skin = g_ImgContainer;
  // The numbers 1 and 2 given to the two buttons are the values m_nPressed takes while one of them
  // is held down.
  m_pBtnAllOn = kskin::MakeButton(GetSafeHwnd(), m_rcAll[0], 1, skin.m_Bmp_Manager_btn_select_off[0],
                                  skin.m_Bmp_Manager_btn_select_on[0]);
  m_pBtnAllOff = kskin::MakeButton(GetSafeHwnd(), m_rcAll[1], 2, skin.m_Bmp_Manager_btn_select_off[1],
                                   skin.m_Bmp_Manager_btn_select_on[1]);
  ksetzone::CreateGroupBar(m_ScrollBar, this, 151, 116, kScrollBarId, kBarTrack, 440, true);
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 9);
  kskin::CreateTextFont(this, m_NameFont, L"Microsoft Sans Serif", 600, 9);
  LoadSelections();
}

void CSettings_EPTimer_Wnd::LoadSelections() {
  // Whole structures are copied over the working ones, so edits not saved are dropped for all
  // three selections, not just the one shown.
  for (int s = 0; s < kSelections; ++s) m_Sel[s] = ModelSelection(s);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

bool CSettings_EPTimer_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  // Compares all bytes of each structure, so _eptimer_group has to stay plain data. Switching a
  // group on and off again can still count as a change, because its zones end up off even if some
  // were on before.
  for (int s = 0; s < kSelections; ++s)
    if (std::memcmp(&m_Sel[s], &ModelSelection(s), sizeof(_eptimer_group)) != 0) return true;
  return false;
}

void CSettings_EPTimer_Wnd::DrawScreen(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_EPTimer, x, y);
}

void CSettings_EPTimer_Wnd::Draw(CDC& dc) {
  auto& skin = g_ImgContainer;
  DrawScreen(&dc, 0, 0);
  for (int s = 0; s < kSelections; ++s)
    kskin::DrawPicture(&dc, skin.m_Bmp_Environmont_ip_radio[s == m_nSelection ? 1 : 0], m_rcRadio[s].left,
                       m_rcRadio[s].top);
  const _eptimer_group& sel = m_Sel[m_nSelection];
  for (int k = 0; k < 8; ++k) {
    // The eight buttons show one page of groups: page 1, button 2 is group index 10.
    const int g = 8 * m_nGroupPage + k;
    const bool on = sel.bGroup[g] != 0;
    ksetzone::DrawGroup(&dc, m_rcGroup[k], on ? skin.m_Bmp_Setting_btn_group_on : skin.m_Bmp_Setting_btn_group_off,
                        g_SystemConfig.m_Groups[g].szName, on ? ksetzone::kNameLight : ksetzone::kNameDark, &m_Font,
                        4, 1);
  }
  // Zones 1..80 show cells 1 and 2 of the switch strip, zones 81..160 cells 0 and 3.
  ksetzone::DrawSwitchCell(&dc, m_rcZonePage[0].left, m_rcZonePage[0].top, m_nZonePage == 0 ? 1 : 0);
  ksetzone::DrawSwitchCell(&dc, m_rcZonePage[1].left, m_rcZonePage[1].top, m_nZonePage == 0 ? 2 : 3);
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) {
    const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
    // The range test comes first so that bZone is not read at or beyond MAX_ZONE.
    ksetzone::DrawTile(&dc, m_rcZone[i], z, z < MAX_ZONE && sel.bZone[z], &m_NameFont, 2, 10);
  }
  for (CBmpButton* b : {m_pBtnAllOn, m_pBtnAllOff}) {
    if (!b) continue;
    // The pressed look is derived from m_nPressed at each draw, so the mouse handlers only set
    // that field and invalidate.
    b->m_nState = m_nPressed == b->m_nIndex ? 1 : 0;
    b->Draw(&dc);
  }
}

void CSettings_EPTimer_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_bCreated || !m_bShown) return;
  kenv::DrawOffscreen(&dc, 0, 0, 1280, 626, [this](CDC& mem) { Draw(mem); });
}

void CSettings_EPTimer_Wnd::OnLButtonDown(UINT, CPoint point) {
  if (!m_bCreated) return;
  _eptimer_group& sel = Current();
  for (int b = 0; b < 2; ++b) {
    if (!m_rcAll[b].PtInRect(point)) continue;
    // Only the press is recorded here; the zones change in OnLButtonUp.
    m_nPressed = b + 1;
    Invalidate(FALSE);
    return;
  }
  for (int p = 0; p < 2; ++p) {
    if (!m_rcZonePage[p].PtInRect(point)) continue;
    if (p != m_nZonePage) {
      m_nZonePage = p;
      Invalidate(FALSE);
    }
    return;
  }
  for (int s = 0; s < kSelections; ++s) {
    if (!m_rcRadio[s].PtInRect(point)) continue;
    if (s != m_nSelection) {
      m_nSelection = s;
      Invalidate(FALSE);
    }
    return;
  }
  for (int k = 0; k < 8; ++k) {
    if (!m_rcGroup[k].PtInRect(point)) continue;
    const int g = 8 * m_nGroupPage + k;
    // A group that is not in use ignores the click, though its button is still drawn.
    if (!g_SystemConfig.m_Groups[g].bUse) return;
    sel.bGroup[g] = sel.bGroup[g] ? 0 : 1;
    Invalidate(FALSE);
    // Posted, not sent: the group flag is already changed when OnGroupToggled later brings the
    // zones into line with it.
    PostMessage(WM_GROUP_TOGGLED, static_cast<WPARAM>(g), sel.bGroup[g]);
    return;
  }
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) {
    if (!m_rcZone[i].PtInRect(point)) continue;
    const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
    // Tiles past the zones in use are drawn but cannot be switched. With 80 tiles a page, tile 5
    // of page 1 is index 85, shown as zone 86.
    if (z >= ZonesInUse()) return;
    sel.bZone[z] = sel.bZone[z] ? 0 : 1;
    Invalidate(FALSE);
    return;
  }
}

void CSettings_EPTimer_Wnd::OnLButtonUp(UINT, CPoint) {
  // Releases that did not start on one of the two buttons leave here, as m_nPressed is then -1.
  if (m_nPressed != 1 && m_nPressed != 2) return;
  const BYTE flag = m_nPressed == 1 ? 1 : 0;
  _eptimer_group& sel = Current();
  // Affects the selection shown, on both zone pages; group flags and zones beyond those in use
  // keep their state.
  for (int z = 0; z < ZonesInUse(); ++z) sel.bZone[z] = flag;
  m_nPressed = -1;
  Invalidate(FALSE);
}

LRESULT CSettings_EPTimer_Wnd::OnGroupToggled(WPARAM wParam, LPARAM lParam) {
  _eptimer_group& sel = Current();
  // Zones are set to the group's new state, not flipped, so a zone switched on by hand goes off
  // with its group.
  for (int z : ksetzone::GroupZones(static_cast<int>(wParam))) sel.bZone[z] = lParam ? 1 : 0;
  Invalidate(FALSE);
  return 0;
}

LRESULT CSettings_EPTimer_Wnd::OnScrollPos(WPARAM wParam, LPARAM) {
  if (ksetzone::MoveGroupPage(m_nGroupPage, wParam)) Invalidate(FALSE);
  return 1;
}

void CSettings_EPTimer_Wnd::Save() {
  if (RefuseWhileBusy()) return;
  // The whole file in one replacement: a failed write keeps the old selections.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kEPTimerCfg));
  for (int s = 0; s < kSelections; ++s) {
    const wchar_t* section = kSections[s];
    // Turns the flag array into a list of numbers; the count and the list written below both come
    // from it, so they agree. For zones, flags at indexes 0 and 4 give the numbers 1 and 5 and a
    // Zone_cnt of 2.
    const std::vector<int> groups = ksetzone::SetFlags(m_Sel[s].bGroup, MAX_GROUP);
    // Zones are written from 1 and only while they are zones of the installation.
    const std::vector<int> zones = ksetzone::SetFlags(m_Sel[s].bZone, ZonesInUse(), 1);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Group_cnt", Decimal(static_cast<long long>(groups.size())));
    file.WriteString(section, L"GROUP", JoinDecimal(groups));
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
  // On failure the model is left alone and m_Sel keeps the edits, so the operator can save again.
  if (!file.Commit()) {
    ReportWriteFailed(L"EPTIMER_Cfg");
    return;
  }
  // Must follow the successful commit, and comes before the tables are requested so that the model
  // already holds the new selections by then.
  for (int s = 0; s < kSelections; ++s) ModelSelection(s) = m_Sel[s];
  RequestTables({kTimerTable, kEpMicTable, kCivilTable});
  Sleep(110);
  ReportSaved(kTextSaved, L"Success save EP and Timer Information!!", true);
}

// The wheel over a list pages it, as its bar does.
BOOL CSettings_EPTimer_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The area covers the eight group buttons; a wheel turn not taken there goes on to the base
  // page.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(52, 146, 148, 185 + 53 * 7), &m_ScrollBar}}) ||
         CSettingsPage::OnMouseWheel(nFlags, zDelta, pt);
}
