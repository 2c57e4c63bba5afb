/*
 * Lets the operator set the response of the fire inputs on working copies, and passes them to the
 * file and the model on a save. InitPage builds the controls and calls LoadPage, which fills
 * arrays indexed by unit * kRows + input; the click handlers change those arrays and Draw reads
 * them. Zone edits stay in m_ZoneMatrix until SavePage folds them into the records. A group click
 * comes back as a posted message that spreads the new state over the group's zones, and a number
 * selector reports its choice by a sent message. The model changes only after the file has been
 * committed.
 */
#include "console/settings/Settings_Fire_Wnd.h"

#include <algorithm>
#include <cstring>

#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/Dlg_NormalSetup.h"
#include "console/settings/SettingsZones.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;
using kmodel::JoinDecimal;
using ksetzone::ZonesInUse;

namespace {

// Index under which g_INIManager returns the path of the fire file.
constexpr int kFireCfg = 17;
enum Text {
  kTextSaved = 93,
  kTextMacroUnusable = 94,
  kTextMacroUnusable2 = 121,
  kTextScenarioUse = 119,
  kTextScenarioUse2 = 120,
  kTextPresetUnnamed = 122
};
constexpr UINT kBarTrack = 312;  // the group bar's track picture
// Left edges of the four type boxes. The column number is also the type, so box 2 stands for type
// 2 both in Draw and in the click test.
constexpr int kBoxX[4] = {140, 162, 186, 208};
// Encloses the type boxes of all rows: the last box ends at 208 + 16 = 224 and row 15 ends at 185
// + 23 * 15 = 530. Geometry changes here must be matched in Draw and OnLButtonDown.
const CRect kTypeArea(140, 170, 224, 530);

// Modal, so the caller goes on once the operator has closed the box. A line2 of 0 means there is
// no second line.
void ShowTexts(int line1, int line2 = 0) {
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(line1);
  if (line2) box.m_strLine2 = GetLanguageText(line2);
  box.DoModal();
}

// Flattens the model's two-dimensional table so that one index serves page and model alike: unit
// 2, input 5 is 2 * 16 + 5 = 37.
_fire_input* ModelInputs() { return &g_SystemConfig.m_FireInputs[0][0]; }

// Compares field by field, so bytes outside these fields cannot make two equal inputs look
// changed. A field added to the record has to be added here too, or IsChanged will not notice its
// edits.
bool SameInput(const _fire_input& a, const _fire_input& b) {
  return a.bConfigured == b.bConfigured && a.nLumo == b.nLumo && a.nOffset == b.nOffset && a.byType == b.byType &&
         a.nNum == b.nNum && std::memcmp(a.bZone, b.bZone, sizeof(a.bZone)) == 0;
}

}  // namespace

// ---- the number selector ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyCombo, CComboBox)
  ON_CONTROL_REFLECT(CBN_SELENDOK, &CMyCombo::OnSelEndOk)
END_MESSAGE_MAP()

CMyCombo::CMyCombo() : m_nIndex(-1), m_hOwner(nullptr) {}

// SendMessage returns after the page has handled the choice, so a refused number is already set
// back by then. Setting a selection from code raises no CBN_SELENDOK, so that correction does not
// come round again.
void CMyCombo::OnSelEndOk() {
  const int n = GetCurSel();
  if (m_hOwner) ::SendMessage(m_hOwner, WM_COMBO_SELECTED, static_cast<WPARAM>(m_nIndex), n);
}

// ---- the page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSettings_Fire_Wnd, CSettingsPage)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CSettings_Fire_Wnd::OnScrollPos)
  ON_MESSAGE(WM_GROUP_TOGGLED, &CSettings_Fire_Wnd::OnGroupToggled)
  ON_MESSAGE(WM_COMBO_SELECTED, &CSettings_Fire_Wnd::OnComboSelected)
  ON_MESSAGE(WM_NORMAL_MACRO_SAVED, &CSettings_Fire_Wnd::OnNormalMacroSaved)
END_MESSAGE_MAP()

CSettings_Fire_Wnd::CSettings_Fire_Wnd()
    : m_nUnit(0), m_nInput(0), m_nPressed(kNone), m_nZonePage(0), m_nGroupPage(0), m_FireInputs{}, m_ZoneMatrix{},
      m_GroupMatrix{}, m_nType{}, m_nNumber{}, m_pCombo{}, m_pBtnAllZones(nullptr), m_pBtnNoZones(nullptr) {}

// The page owns the buttons and selectors it made with new. The constructor sets these pointers to
// null, so destroying a page that was never initialised deletes nothing.
CSettings_Fire_Wnd::~CSettings_Fire_Wnd() {
  delete m_pBtnAllZones;
  delete m_pBtnNoZones;
  for (CMyCombo*& combo : m_pCombo) {
    delete combo;
    combo = nullptr;
  }
}

// Sets the geometry that Draw and the click tests share, creates the controls and ends by loading
// the data into them.
void CSettings_Fire_Wnd::InitPage() {
  // Unit buttons are 50 wide and 61 apart; unit 3 runs from 152 + 183 = 335 to 385.
  for (int u = 0; u < MAX_LUMO; ++u) m_rcUnit[u].SetRect(152 + 61 * u, 37, 202 + 61 * u, 86);
  m_rcNormalMacro.SetRect(831, 60, 912, 86);
  for (int i = 0; i < kRows; ++i) m_rcInput[i].SetRect(94, 167 + 23 * i, 121, 191 + 23 * i);
  m_rcZonePage[0].SetRect(342, 149, 381, 169);
  m_rcZonePage[1].SetRect(390, 149, 429, 169);
  for (int k = 0; k < 8; ++k) m_rcGroup[k].SetRect(334, 198 + 44 * k, 430, 237 + 44 * k);
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) m_rcZone[i] = ksetzone::TileRect(470, 113, i);
  auto& skin = g_ImgContainer;
  m_pBtnAllZones = kskin::MakeButton(GetSafeHwnd(), CRect(1003, 86, 1100, 110), 0,
                                     skin.m_Bmp_Manager_btn_select_off[0], skin.m_Bmp_Manager_btn_select_on[0]);
  m_pBtnNoZones = kskin::MakeButton(GetSafeHwnd(), CRect(1114, 86, 1211, 110), 1,
                                    skin.m_Bmp_Manager_btn_select_off[1], skin.m_Bmp_Manager_btn_select_on[1]);
  ksetzone::CreateGroupBar(m_ScrollBar, this, 433, 191, kScrollBarId, kBarTrack, 360, true);
  kskin::CreateTextFont(this, m_GroupFont, L"Microsoft Sans Serif", 700, 9);
  kskin::CreateTextFont(this, m_ZoneFont, L"Microsoft Sans Serif", 700, 9);
  kskin::CreateTextFont(this, m_SmallFont, L"Microsoft Sans Serif", 600, 7);
  for (int i = 0; i < kRows; ++i) {
    auto* combo = new CMyCombo;
    combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(236, 169 + 23 * i, 276, 186 + 23 * i),
                  this, kComboId + i);
    combo->SetFont(&m_SmallFont);
    // Without an owner the selector drops its choices silently, see OnSelEndOk.
    combo->m_hOwner = GetSafeHwnd();
    // The 100 is taken off again in OnComboSelected, so the two places must agree.
    combo->m_nIndex = 100 + i;
    combo->SetCurSel(0);
    m_pCombo[i] = combo;
  }
  // Has to follow the loop above: FillNumberCombo skips a selector that is still null, and an
  // earlier load would leave the number lists empty.
  LoadPage();
}

// Replaces the working copies with the model's state, so edits not yet saved are lost.
void CSettings_Fire_Wnd::LoadPage() {
  const _fire_input* model = ModelInputs();
  std::copy(model, model + kInputs, m_FireInputs);
  for (int r = 0; r < kInputs; ++r) {
    // From here on clicks edit this matrix, while the zones inside m_FireInputs keep their loaded
    // state until the save.
    std::memcpy(m_ZoneMatrix[r], model[r].bZone, MAX_ZONE);
    const int type = m_FireInputs[r].byType;
    // Types above 2 share the fourth box. The record keeps its own byType, so a stored 5 is shown
    // as 3 and stays 5 unless a type box is clicked.
    m_nType[r] = type <= 2 ? type : 3;
    // The record counts from 0, the selector from 1, since item 0 of the list is the "--" entry.
    m_nNumber[r] = m_FireInputs[r].nNum + 1;
  }
  std::memcpy(m_GroupMatrix, g_SystemConfig.m_FireGroupMatrix, sizeof(m_GroupMatrix));
  for (int row = 0; row < kRows; ++row) FillNumberCombo(row);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Fits the selector of one row to the input it stands for on the shown unit. It reads the type,
// the number and the configured flag, so these must be set before the call.
void CSettings_Fire_Wnd::FillNumberCombo(int row) {
  CMyCombo* combo = m_pCombo[row];
  if (!combo) return;
  const int r = m_nUnit * kRows + row;
  // Types 0 and 2 take no number. The selector is disabled and its old items stay until a type
  // with a number refills it.
  if (m_nType[r] == 0 || m_nType[r] == 2) {
    combo->EnableWindow(FALSE);
    return;
  }
  combo->ResetContent();
  combo->AddString(L"--");
  const int last = m_nType[r] == 1 ? MAX_NORMAL_MACRO : MAX_PRESET;
  for (int n = 1; n <= last; ++n) combo->AddString(Decimal(n));
  // "--" takes index 0, so number n sits at index n. An input that is not configured shows "--"
  // whatever number it holds.
  combo->SetCurSel(m_FireInputs[r].bConfigured ? m_nNumber[r] : 0);
  combo->EnableWindow(TRUE);
}

// Looks at the macros in the model. The range test comes first because the number may stem from a
// loaded record and n - 1 is used as an index.
bool CSettings_Fire_Wnd::IsNormalMacroUsable(int n) {
  if (n < 1 || n > MAX_NORMAL_MACRO) return false;
  const _normal_macro& macro = g_SystemConfig.m_NormalMacros[n - 1];
  return macro.wSource != 0 && std::any_of(std::begin(macro.bZone), std::end(macro.bZone), [](BYTE f) { return f; });
}

bool CSettings_Fire_Wnd::AnyZone(int r) const {
  return std::any_of(std::begin(m_ZoneMatrix[r]), std::end(m_ZoneMatrix[r]), [](BYTE f) { return f != 0; });
}

// With the questions switched off this answers false even when there are edits. Otherwise the page
// is compared with the model, which matches the last successful load or save.
bool CSettings_Fire_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  const _fire_input* model = ModelInputs();
  // The matrix is compared apart from the record because clicks on zones do not reach the record's
  // own zone flags before a save.
  for (int r = 0; r < kInputs; ++r)
    if (std::memcmp(m_ZoneMatrix[r], model[r].bZone, MAX_ZONE) != 0 || !SameInput(m_FireInputs[r], model[r]))
      return true;
  return std::memcmp(m_GroupMatrix, g_SystemConfig.m_FireGroupMatrix, sizeof(m_GroupMatrix)) != 0;
}

void CSettings_Fire_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_Fire_sub, x, y);
}

void CSettings_Fire_Wnd::Draw(CDC& dc) {
  auto& skin = g_ImgContainer;
  DrawBackground(&dc, 0, 0);
  for (int i = 0; i < kRows; ++i) {
    // LoadPage and ClickTypeBox keep this within 0 to 3, so exactly one of the four boxes in a row
    // is ticked.
    const int type = m_nType[m_nUnit * kRows + i];
    for (int b = 0; b < 4; ++b)
      kskin::DrawPicture(&dc, skin.m_Bmp_Setting_fire_check[b == type ? 1 : 0], kBoxX[b], 170 + 23 * i);
  }
  // The type boxes show all rows of the unit, but the groups and zones below belong to the
  // selected input alone.
  const int r = Current();
  for (int k = 0; k < 8; ++k) {
    // Eight groups to a page: button 3 on page 2 is group 8 * 2 + 3 = 19, counted from 0.
    const int g = 8 * m_nGroupPage + k;
    const bool on = m_GroupMatrix[r][g] != 0;
    ksetzone::DrawGroup(&dc, m_rcGroup[k], on ? skin.m_Bmp_Setting_btn_group_on : skin.m_Bmp_Setting_btn_group_off,
                        g_SystemConfig.m_Groups[g].szName, on ? ksetzone::kNameLight : ksetzone::kNameDark,
                        &m_GroupFont, 4, 1);
  }
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_swich_a[m_nZonePage == 0 ? 1 : 0], m_rcZonePage[0].left,
                     m_rcZonePage[0].top);
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_swich_b[m_nZonePage == 1 ? 1 : 0], m_rcZonePage[1].left,
                     m_rcZonePage[1].top);
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) {
    const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
    // The bound is tested before the matrix is read, so a tile past MAX_ZONE does not read beyond
    // the row.
    ksetzone::DrawTile(&dc, m_rcZone[i], z, z < MAX_ZONE && m_ZoneMatrix[r][z], &m_ZoneFont, 2, 10);
  }
  for (int i = 0; i < kRows; ++i)
    kskin::DrawPicture(&dc, skin.m_Bmp_Environmont_ip_radio[i == m_nInput ? 1 : 0], m_rcInput[i].left,
                       m_rcInput[i].top);
  for (int u = 0; u < MAX_LUMO; ++u)
    kskin::DrawPicture(&dc, u == m_nUnit ? skin.m_Bmp_Setting_num_rm_on[u] : skin.m_Bmp_Setting_num_rm_off[u],
                       m_rcUnit[u].left, m_rcUnit[u].top);
  kskin::DrawPicture(&dc, skin.m_Bmp_Popup_popup_btn_setup[m_nPressed == kNormalMacro ? 1 : 0],
                     m_rcNormalMacro.left, m_rcNormalMacro.top);
  for (CBmpButton* b : {m_pBtnAllZones, m_pBtnNoZones}) {
    // Index 0 gives kAllZones (2) and index 1 gives kNoZones (3), so the values in Pressed must
    // stay next to each other.
    b->m_nState = m_nPressed == b->m_nIndex + kAllZones ? 1 : 0;
    b->Draw(&dc);
  }
}

void CSettings_Fire_Wnd::OnPaint() {
  // Constructed before the early return, because it marks the window as painted; without it
  // Windows would send WM_PAINT again and again.
  CPaintDC dc(this);
  if (!m_bShown || !m_pBtnAllZones) return;
  kenv::DrawOffscreen(&dc, 0, 0, 1280, 626, [this](CDC& mem) { Draw(mem); });
}

// Makes the clicked box the type of the input and keeps m_nType and byType in step.
void CSettings_Fire_Wnd::ClickTypeBox(int row, int box) {
  const int r = m_nUnit * kRows + row;
  _fire_input& in = m_FireInputs[r];
  const int old = m_nType[r];
  const bool scenarios = g_SystemConfig.m_bScenarioUse != 0;
  switch (box) {
    case 0:
      m_nType[r] = 0;
      in.byType = 0;
      in.bConfigured = 1;
      break;
    case 1:
      if (scenarios) ShowTexts(kTextScenarioUse, kTextScenarioUse2);
      // Tested before anything is changed, so a refusal leaves the old type, number and configured
      // flag in place.
      if (!IsNormalMacroUsable(m_nNumber[r])) {
        ShowTexts(kTextMacroUnusable, kTextMacroUnusable2);
        return;
      }
      m_nType[r] = 1;
      in.byType = 1;
      in.bConfigured = m_pCombo[row]->GetCurSel() != 0 ? 1 : 0;
      break;
    default:
      if (scenarios) ShowTexts(kTextScenarioUse, kTextScenarioUse2);
      m_nType[r] = box;
      in.byType = static_cast<BYTE>(box);
      in.bConfigured = 1;
      break;
  }
  // Types 1 and 3 list different numbers, so a new type needs a new list. It comes after the
  // switch because the refill reads the type and flag set there.
  if (m_nType[r] != old) FillNumberCombo(row);
  Invalidate(FALSE);
}

// Button presses are noted here and carried out in OnLButtonUp; the other clicks take effect at
// once.
void CSettings_Fire_Wnd::OnLButtonDown(UINT, CPoint point) {
  if (!m_pBtnAllZones) return;
  const int r = Current();
  // Zones and groups can be picked by hand for these two types. Types 1 and 3 take a macro or
  // preset number instead.
  const bool editable = m_nType[r] == 0 || m_nType[r] == 2;
  if (m_rcNormalMacro.PtInRect(point)) {
    m_nPressed = kNormalMacro;
  } else if (m_pBtnAllZones->m_rcButton.PtInRect(point)) {
    m_nPressed = kAllZones;
  } else if (m_pBtnNoZones->m_rcButton.PtInRect(point)) {
    m_nPressed = kNoZones;
  } else if (kTypeArea.PtInRect(point)) {
    for (int i = 0; i < kRows; ++i) {
      // A box is 15 high in a row pitch of 23, so clicks in the gap do nothing. Row 2 answers from
      // y = 216 to 230.
      if (point.y < 170 + 23 * i || point.y >= 185 + 23 * i) continue;
      for (int b = 0; b < 4; ++b)
        if (point.x >= kBoxX[b] && point.x < kBoxX[b] + 16) ClickTypeBox(i, b);
      break;
    }
    // No repaint is needed here, since ClickTypeBox asks for its own when it changes something.
    return;
  } else {
    for (int p = 0; p < 2; ++p)
      if (m_rcZonePage[p].PtInRect(point)) {
        m_nZonePage = p;
        break;
      }
    for (int u = 0; u < MAX_LUMO; ++u)
      if (m_rcUnit[u].PtInRect(point)) {
        m_nUnit = u;
        // The same 16 selectors serve all units, so they are refilled when the unit changes.
        for (int row = 0; row < kRows; ++row) FillNumberCombo(row);
      }
    // Rows are 24 high at a pitch of 23 and share one pixel line. The loop runs on after a hit, so
    // y = 190 selects row 1, not row 0.
    for (int i = 0; i < kRows; ++i)
      if (m_rcInput[i].PtInRect(point)) m_nInput = i;
    for (int k = 0; k < 8 && editable; ++k) {
      if (!m_rcGroup[k].PtInRect(point)) continue;
      const int g = 8 * m_nGroupPage + k;
      // A group that is not in use cannot be switched.
      if (!g_SystemConfig.m_Groups[g].bUse) break;
      m_GroupMatrix[r][g] = m_GroupMatrix[r][g] ? 0 : 1;
      // Posted, so OnGroupToggled sets the group's zones after this handler has returned.
      PostMessage(WM_GROUP_TOGGLED, static_cast<WPARAM>(g), m_GroupMatrix[r][g]);
    }
    for (int i = 0; i < ksetzone::kTilesPerPage && editable; ++i) {
      const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
      if (!m_rcZone[i].PtInRect(point) || z >= ZonesInUse()) continue;
      m_ZoneMatrix[r][z] = m_ZoneMatrix[r][z] ? 0 : 1;
      _fire_input& in = m_FireInputs[r];
      // A click on a zone ties the configured flag to the zones: clearing the last one makes the
      // input unconfigured, and the save then writes no section for it.
      in.bConfigured = 0;
      if (AnyZone(r)) {
        in.nLumo = m_nUnit;
        in.nOffset = m_nInput;
        in.bConfigured = 1;
      }
    }
  }
  Invalidate(FALSE);
}

// Clears the pressed state first, so that the button is no longer drawn as pressed while the modal
// editor is open.
void CSettings_Fire_Wnd::OnLButtonUp(UINT, CPoint) {
  const int pressed = m_nPressed;
  m_nPressed = kNone;
  if (pressed == kNone) return;
  Invalidate(FALSE);
  if (pressed == kNormalMacro) {
    CDlg_NormalSetup editor;
    editor.m_hWndOwner = GetSafeHwnd();
    editor.DoModal();
    return;
  }
  const int r = Current();
  // Types 1 and 3 have no zones picked by hand, so both zone buttons leave them as they are.
  if (m_nType[r] != 0 && m_nType[r] != 2) return;
  const BYTE flag = pressed == kAllZones ? 1 : 0;
  // Stops at the zones in use; the group flags of the input are not touched.
  for (int z = 0; z < ZonesInUse(); ++z) m_ZoneMatrix[r][z] = flag;
  m_FireInputs[r].bConfigured = flag;
}

// wParam is the group counted from 0, lParam its new state. The group's zones take that state
// whatever they were before.
LRESULT CSettings_Fire_Wnd::OnGroupToggled(WPARAM wParam, LPARAM lParam) {
  const int r = Current();
  for (int z : ksetzone::GroupZones(static_cast<int>(wParam))) m_ZoneMatrix[r][z] = lParam ? 1 : 0;
  if (m_nType[r] == 0) m_FireInputs[r].bConfigured = AnyZone(r) ? 1 : 0;
  Invalidate(FALSE);
  return 0;
}

LRESULT CSettings_Fire_Wnd::OnComboSelected(WPARAM wParam, LPARAM lParam) {
  // Undoes the offset given in InitPage: 100 to 115 become rows 0 to 15.
  const int row = static_cast<int>(wParam) - 100;
  const int n = static_cast<int>(lParam);
  if (row < 0 || row >= kRows) return 0;
  const int r = m_nUnit * kRows + row;
  const int type = m_nType[r];
  // Ignores "--" (0) and no selection (-1); the stored number stays as it was.
  if (type == 0 || type == 2 || n <= 0) return 0;
  // A preset counts as usable once it has a name. The bound on n is tested before it serves as an
  // index.
  const bool usable = type == 1 ? IsNormalMacroUsable(n)
                                : n <= MAX_PRESET && g_SystemConfig.m_Presets[n - 1].szName[0] != 0;
  if (usable) {
    m_nNumber[r] = n;
    // Item 7 is stored as 6; LoadPage adds the 1 again.
    m_FireInputs[r].nNum = n - 1;
    m_FireInputs[r].bConfigured = 1;
  } else {
    if (type == 1) ShowTexts(kTextMacroUnusable, kTextMacroUnusable2);
    else ShowTexts(kTextPresetUnnamed);
    // Puts the last accepted number back in view after a refusal.
    m_pCombo[row]->SetCurSel(m_nNumber[r]);
  }
  return 0;
}

LRESULT CSettings_Fire_Wnd::OnScrollPos(WPARAM wParam, LPARAM) {
  if (ksetzone::MoveGroupPage(m_nGroupPage, wParam)) Invalidate(FALSE);
  return 1;
}

LRESULT CSettings_Fire_Wnd::OnNormalMacroSaved(WPARAM, LPARAM) {
  RequestTables({kNormalMacroTable});
  return 0;
}

void CSettings_Fire_Wnd::SavePage() {
  if (RefuseWhileBusy()) return;
  int count = 0;
  // Counted in advance because Count is written ahead of the sections. It uses the same test as
  // the loop below, so it equals the number of sections written.
  for (const _fire_input& in : m_FireInputs) count += in.bConfigured ? 1 : 0;
  // The whole file in one replacement: a failed write keeps the old fire inputs.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kFireCfg));
  file.WriteSection(L"FIRE", L"");
  file.WriteString(L"FIRE", L"Count", Decimal(count));
  int n = 0;
  for (int r = 0; r < kInputs; ++r) {
    _fire_input& in = m_FireInputs[r];
    // Stands before the test for configured inputs, so that the records copied to the model carry
    // the page's zones for unconfigured inputs as well.
    std::memcpy(in.bZone, m_ZoneMatrix[r], MAX_ZONE);
    if (!in.bConfigured) continue;
    CString section;
    // Sections are numbered without gaps, so the number does not tell the input. With inputs 0 and
    // 37 configured, input 37 becomes "FIRE 2".
    section.Format(L"FIRE %d", ++n);
    const std::vector<int> groups = ksetzone::SetFlags(m_GroupMatrix[r], MAX_GROUP);
    // Only zones of the installation are written.
    const std::vector<int> zones = ksetzone::SetFlags(m_ZoneMatrix[r], ZonesInUse());
    file.WriteSection(section, L"");
    // The place comes from the index, not from the record: 37 gives Lumo 2 and Offset 5.
    file.WriteString(section, L"Lumo", Decimal(r / kRows));
    file.WriteString(section, L"Offset", Decimal(r % kRows));
    file.WriteString(section, L"Type", Decimal(in.byType));
    file.WriteString(section, L"Num", Decimal(in.nNum));
    file.WriteString(section, L"Group_cnt", Decimal(static_cast<long long>(groups.size())));
    file.WriteString(section, L"GROUP", JoinDecimal(groups));
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
  // The model has not been touched yet, and the page keeps its edits for another attempt.
  if (!file.Commit()) {
    ReportWriteFailed(L"FIRE_Cfg");
    return;
  }
  // Once the model equals the page, IsChanged has no difference left to report.
  std::copy(m_FireInputs, m_FireInputs + kInputs, ModelInputs());
  std::memcpy(g_SystemConfig.m_FireGroupMatrix, m_GroupMatrix, sizeof(m_GroupMatrix));
  RequestTables({kFireSensorTables, kFireFunctionTable});
  ReportSaved(kTextSaved, L"Success save Fire sensor Information!!", true);
}

// The wheel over a list pages it, as its bar does.
BOOL CSettings_Fire_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The rectangle spans the eight group buttons, from 198 down to 237 + 308 = 545. A wheel turn
  // that is not taken there goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(334, 198, 430, 237 + 44 * 7), &m_ScrollBar}}) ||
         CSettingsPage::OnMouseWheel(nFlags, zDelta, pt);
}
