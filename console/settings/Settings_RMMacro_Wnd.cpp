/*
 * Edits a working copy of the remote-microphone macros and puts it into the model on save.
 * LoadPage fills the copy from g_SystemConfig, the mouse handlers change it and invalidate the
 * window, and Draw paints from it. CurrentMacro joins the selector's microphone with m_nMacro, so
 * without a chosen microphone no zone flag changes. SavePage writes files and model, requests the
 * tables and starts a timer; OnTimer then watches m_bRMTableDone until EndWait closes the wait.
 * InitPage must come first, because painting and clicking need the buttons it makes.
 */
#include "console/settings/Settings_RMMacro_Wnd.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/ModelRollback.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsZones.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;
using ksetzone::ZonesInUse;

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kRMFileBase = 7;  // RMn_Cfg is file id 7 + n
constexpr int kTextSaved = 100;
constexpr UINT kBarTrack = 319;  // the group bar's track picture
// A COLORREF holds blue in its high byte, so this is RGB(50, 50, 150), a dark blue.
constexpr COLORREF kGroupOff = 0x963232;
// OnLButtonDown tests these areas before the single cells. The page switches and the two zone
// buttons lie outside all three, which is why they have branches of their own after them.
const CRect kLeftArea(41, 70, 268, 507), kGroupArea(300, 70, 403, 540), kZoneArea(457, 80, 1203, 530);
constexpr const wchar_t* kSystem = L" System : ";

// Counts flags that are not zero instead of adding them up, so a flag stored with a value other
// than 1 still counts as one zone.
int CountZones(const _rm_macro& macro) {
  return static_cast<int>(std::count_if(std::begin(macro.bZone), std::end(macro.bZone), [](BYTE f) { return f != 0; }));
}

}  // namespace

// ---- the microphone selector ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyComboBox, CComboBox)
  ON_CONTROL_REFLECT(CBN_SELENDOK, &CMyComboBox::OnSelEndOk)
END_MESSAGE_MAP()

CMyComboBox::CMyComboBox() : m_hOwner(nullptr), m_bAltMessage(0) {}

// SendMessage returns only after the owner has handled the choice. Until m_hOwner is set, a choice
// is dropped without a message.
void CMyComboBox::OnSelEndOk() {
  const int n = GetCurSel();
  if (m_hOwner)
    ::SendMessage(m_hOwner, m_bAltMessage ? WM_COMBOBOX_SELECTED_ALT : WM_COMBOBOX_SELECTED, static_cast<WPARAM>(n), 0);
}

// ---- the page ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSettings_RMMacro_Wnd, CSettingsPage)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CSettings_RMMacro_Wnd::OnScrollPos)
  ON_MESSAGE(WM_COMBOBOX_SELECTED, &CSettings_RMMacro_Wnd::OnMicrophoneChosen)
  ON_MESSAGE(WM_COMBOBOX_SELECTED_ALT, &CSettings_RMMacro_Wnd::OnMicrophoneChosen)
END_MESSAGE_MAP()

CSettings_RMMacro_Wnd::CSettings_RMMacro_Wnd()
    : m_RMMacros{}, m_bRMFlag{}, m_bBGMFlag{}, m_bGroupSel{}, m_nMacro(0), m_nMacroPage(0), m_nZonePage(0),
      m_nGroupPage(0), m_nPressed(kNone), m_nAckTicks(0), m_pBtnAllZones(nullptr), m_pBtnNoZones(nullptr) {}

// The page owns both buttons through plain pointers. The popup's window is destroyed here while
// its object still exists; the unique_ptr frees the object afterwards.
CSettings_RMMacro_Wnd::~CSettings_RMMacro_Wnd() {
  delete m_pBtnAllZones;
  delete m_pBtnNoZones;
  if (m_pDownload && m_pDownload->GetSafeHwnd()) m_pDownload->DestroyWindow();
}

void CSettings_RMMacro_Wnd::InitPage() {
  kskin::CreateTextFont(this, m_ZoneFont, L"Microsoft Sans Serif", 700, 9);
  kskin::CreateTextFont(this, m_GroupFont, L"Microsoft Sans Serif", 700, 9);
  const int columns[MAX_RM][2] = {{74, 118}, {123, 168}, {172, 216}, {222, 266}};
  for (int n = 0; n < MAX_RM; ++n) {
    m_rcRM[n].SetRect(columns[n][0], 76, columns[n][1], 96);
    m_rcBGM[n].SetRect(columns[n][0], 103, columns[n][1], 123);
  }
  // Four columns and six rows, filled row by row. Tile 6 is column 2, row 1, which gives the
  // rectangle (158, 233, 213, 285).
  for (int k = 0; k < 24; ++k) {
    const int c = k % 4, r = k / 4;
    m_rcMacro[k].SetRect(44 + 57 * c, 178 + 55 * r, 99 + 57 * c, 230 + 55 * r);
  }
  m_rcMacroPage[0].SetRect(147, 515, 207, 536);
  m_rcMacroPage[1].SetRect(212, 515, 272, 536);
  for (int k = 0; k < 8; ++k) m_rcGroup[k].SetRect(307, 92 + 53 * k, 403, 131 + 53 * k);
  m_rcZonePage[0].SetRect(552, 55, 593, 76);
  m_rcZonePage[1].SetRect(600, 55, 641, 76);
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) m_rcZone[i] = ksetzone::TileRect(457, 82, i);
  ksetzone::CreateGroupBar(m_ScrollBar, this, 405, 70, kScrollBarId, kBarTrack, 470, false);
  // The list index is used directly as the microphone index. The sort style keeps that true,
  // because the texts #1 to #4 sort in the order they are added.
  m_RMCombo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, CRect(170, 145, 218, 163), this, kComboId);
  m_RMCombo.SetFont(&m_GroupFont);
  for (const wchar_t* item : {L"#1", L"#2", L"#3", L"#4"}) m_RMCombo.AddString(item);
  m_RMCombo.SetCurSel(0);
  // The owner must be set for OnMicrophoneChosen to be called; without it the tiles would keep
  // showing the previous microphone's zones after a choice.
  m_RMCombo.m_hOwner = GetSafeHwnd();
  auto& skin = g_ImgContainer;
  m_pBtnAllZones = kskin::MakeButton(GetSafeHwnd(), CRect(974, 51, 1071, 75), kAllZones,
                                     skin.m_Bmp_Manager_btn_select_off[0], skin.m_Bmp_Manager_btn_select_on[0]);
  m_pBtnNoZones = kskin::MakeButton(GetSafeHwnd(), CRect(1085, 51, 1182, 75), kNoZones,
                                    skin.m_Bmp_Manager_btn_select_off[1], skin.m_Bmp_Manager_btn_select_on[1]);
  LoadPage();
}

void CSettings_RMMacro_Wnd::ShowExtraWindows(bool show) {
  kenv::ShowIf(&m_ScrollBar, show);
  kenv::ShowIf(&m_RMCombo, show);
}

// Overwrites edits that were not saved. The chosen macro, the pages and the group highlights stay
// as they are. The window test allows a call before the window exists.
void CSettings_RMMacro_Wnd::LoadPage() {
  auto& sc = g_SystemConfig;
  std::copy(std::begin(sc.m_bRMUse), std::end(sc.m_bRMUse), m_bRMFlag);
  std::copy(std::begin(sc.m_bBGMUse), std::end(sc.m_bBGMUse), m_bBGMFlag);
  std::memcpy(m_RMMacros, sc.m_RMMacros, sizeof(m_RMMacros));
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// CB_ERR, an index outside the table and a selector that has no window yet all come back as -1, so
// callers need just one test.
int CSettings_RMMacro_Wnd::Microphone() const {
  const int t = m_RMCombo.GetSafeHwnd() ? m_RMCombo.GetCurSel() : -1;
  return t >= 0 && t < MAX_RM ? t : -1;
}

// The pointer leads into the page's copy, not into the model. It is null when no microphone is
// chosen, and it stands for another macro once the selector or m_nMacro changes, so fetch it anew
// for each action.
_rm_macro* CSettings_RMMacro_Wnd::CurrentMacro() {
  const int t = Microphone();
  return t < 0 ? nullptr : &m_RMMacros[t][m_nMacro];
}

// The flags are compared in their routing form: 6 means microphone on and 7 off, 0 means BGM on
// and 1 off. The macros are compared byte by byte, so nZoneCnt counts as well as the zone flags,
// and each edit has to keep it right or an undone change would still look like one.
bool CSettings_RMMacro_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  const auto& sc = g_SystemConfig;
  for (int n = 0; n < MAX_RM; ++n) {
    if (sc.m_RMRouting[n][0] != (m_bRMFlag[n] ? 6 : 7)) return true;
    if (sc.m_RMRouting[n][1] != (m_bBGMFlag[n] ? 0 : 1)) return true;
  }
  return std::memcmp(m_RMMacros, sc.m_RMMacros, sizeof(m_RMMacros)) != 0;
}

void CSettings_RMMacro_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_rmmacro_sub, x, y);
}

void CSettings_RMMacro_Wnd::Draw(CDC& dc) {
  auto& skin = g_ImgContainer;
  DrawBackground(&dc, 0, 0);
  for (int n = 0; n < MAX_RM; ++n) {
    kskin::DrawPicture(&dc, m_bRMFlag[n] ? skin.m_Bmp_Setting_btn_rm_on[n] : skin.m_Bmp_Setting_btn_rm_off[n],
                       m_rcRM[n].left, m_rcRM[n].top);
    kskin::DrawPicture(&dc, skin.m_Bmp_Setting_rm_bgm[m_bBGMFlag[n] ? 1 : 0], m_rcBGM[n].left, m_rcBGM[n].top);
  }
  for (int k = 0; k < 24; ++k) {
    // m_nMacro runs over both pages, while k is the place on the visible one. Macro 30 is lit as
    // tile 6 on page 1 and no tile is lit on page 0. The pictures go by k, so both pages show the
    // same 24.
    const bool current = m_nMacro == k + 24 * m_nMacroPage;
    kskin::DrawPicture(&dc, current ? skin.m_Bmp_Setting_num_rm_on[k] : skin.m_Bmp_Setting_num_rm_off[k],
                       m_rcMacro[k].left, m_rcMacro[k].top);
  }
  for (int k = 0; k < 8; ++k) {
    const int g = 8 * m_nGroupPage + k;
    const bool on = m_bGroupSel[g] != 0;
    ksetzone::DrawGroup(&dc, m_rcGroup[k], on ? skin.m_Bmp_Setting_btn_group_on : skin.m_Bmp_Setting_btn_group_off,
                        g_SystemConfig.m_Groups[g].szName, on ? ksetzone::kNameLight : kGroupOff, &m_GroupFont, 4, 1);
  }
  const _rm_macro* macro = CurrentMacro();
  // With no microphone chosen the tiles are drawn as not selected. Zone page 1 begins at zone 80,
  // so its tile 5 is zone 85; the limit test comes before the flag is read.
  for (int i = 0; i < ksetzone::kTilesPerPage; ++i) {
    const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
    ksetzone::DrawTile(&dc, m_rcZone[i], z, macro && z < MAX_ZONE && macro->bZone[z], &m_ZoneFont, 2, 10);
  }
  const bool basic = m_nMacroPage == 0;
  kskin::DrawPicture(&dc, basic ? skin.m_Bmp_Setting_basic_on : skin.m_Bmp_Setting_basic_off, m_rcMacroPage[0].left,
                     m_rcMacroPage[0].top);
  kskin::DrawPicture(&dc, basic ? skin.m_Bmp_Setting_Extend_off : skin.m_Bmp_Setting_Extend_on,
                     m_rcMacroPage[1].left, m_rcMacroPage[1].top);
  ksetzone::DrawSwitchCell(&dc, m_rcZonePage[0].left, m_rcZonePage[0].top, m_nZonePage == 0 ? 1 : 0);
  ksetzone::DrawSwitchCell(&dc, m_rcZonePage[1].left, m_rcZonePage[1].top, m_nZonePage == 0 ? 2 : 3);
  for (CBmpButton* b : {m_pBtnAllZones, m_pBtnNoZones}) {
    // The pressed look follows from m_nPressed at each paint, so the handlers only set that field
    // and invalidate.
    b->m_nState = m_nPressed == b->m_nIndex ? 1 : 0;
    b->Draw(&dc);
  }
}

// The CPaintDC is made before the early return because it validates the window; returning without
// it would bring WM_PAINT back again and again.
void CSettings_RMMacro_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_bShown || !m_pBtnAllZones) return;
  kenv::DrawOffscreen(&dc, 0, 0, 1280, 626, [this](CDC& mem) { Draw(mem); });
}

// Gives each zone of the group the same state. Switching a group off therefore also clears zones
// that another highlighted group shares with it. The count is taken afresh because some zones may
// already have had that state: with zones 3, 4 and 5 in the group and 4 already on, the count
// rises by two, not three.
void CSettings_RMMacro_Wnd::ApplyGroup(int g, BYTE state) {
  _rm_macro* macro = CurrentMacro();
  if (!macro) return;
  for (int z : ksetzone::GroupZones(g)) macro->bZone[z] = state;
  macro->nZoneCnt = static_cast<BYTE>(CountZones(*macro));
}

// Each branch either changes something and reaches the Invalidate at the end, or returns without a
// repaint. The all and none buttons are only marked here; OnLButtonUp carries them out.
void CSettings_RMMacro_Wnd::OnLButtonDown(UINT, CPoint point) {
  if (!m_pBtnAllZones) return;
  const auto hit = [point](const CRect* rects, int n) {
    for (int i = 0; i < n; ++i)
      if (rects[i].PtInRect(point)) return i;
    return -1;
  };
  if (kLeftArea.PtInRect(point)) {
    if (const int n = hit(m_rcRM, MAX_RM); n >= 0) {
      m_bRMFlag[n] = m_bRMFlag[n] ? 0 : 1;
      // BGM needs its microphone in use. Switching the microphone off clears BGM too, and the next
      // branch ignores a BGM click while the microphone is off.
      if (!m_bRMFlag[n]) m_bBGMFlag[n] = 0;
    } else if (const int b = hit(m_rcBGM, MAX_RM); b >= 0) {
      if (m_bRMFlag[b]) m_bBGMFlag[b] = m_bBGMFlag[b] ? 0 : 1;
    } else if (const int k = hit(m_rcMacro, 24); k >= 0) {
      const int macro = k + 24 * m_nMacroPage;
      if (macro == m_nMacro) return;
      // The highlights record which groups were applied to the macro that was open, so they do not
      // carry over to another one. Clicking the current macro returns earlier and keeps them.
      std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
      m_nMacro = macro;
    } else {
      return;
    }
  } else if (kGroupArea.PtInRect(point)) {
    const int k = hit(m_rcGroup, 8);
    if (k < 0) return;
    const int g = 8 * m_nGroupPage + k;
    // An unused group cannot be switched on, but one that is already highlighted can still be
    // switched off.
    if (!m_bGroupSel[g] && !g_SystemConfig.m_Groups[g].bUse) return;
    m_bGroupSel[g] = m_bGroupSel[g] ? 0 : 1;
    ApplyGroup(g, m_bGroupSel[g]);
  } else if (kZoneArea.PtInRect(point)) {
    const int i = hit(m_rcZone, ksetzone::kTilesPerPage);
    _rm_macro* macro = CurrentMacro();
    if (i < 0 || !macro) return;
    // A place without a zone flips all the same; the save drops such flags.
    const int z = m_nZonePage * ksetzone::kTilesPerPage + i;
    macro->bZone[z] = macro->bZone[z] ? 0 : 1;
    // A single flip moves the count by exactly one, so no recount is needed. This relies on the
    // count matching the flags beforehand.
    macro->nZoneCnt = static_cast<BYTE>(macro->nZoneCnt + (macro->bZone[z] ? 1 : -1));
  } else if (const int p = hit(m_rcMacroPage, 2); p >= 0) {
    m_nMacroPage = p;
  } else if (const int q = hit(m_rcZonePage, 2); q >= 0) {
    m_nZonePage = q;
  } else if (m_pBtnAllZones->m_rcButton.PtInRect(point)) {
    m_nPressed = kAllZones;
  } else if (m_pBtnNoZones->m_rcButton.PtInRect(point)) {
    m_nPressed = kNoZones;
  } else {
    return;
  }
  Invalidate(FALSE);
}

// The button acts wherever the mouse is released, since the point is not looked at. m_nPressed is
// cleared first, so a later release without a new press does nothing.
void CSettings_RMMacro_Wnd::OnLButtonUp(UINT, CPoint) {
  const int pressed = m_nPressed;
  m_nPressed = kNone;
  if (pressed == kNone) return;
  if (_rm_macro* macro = CurrentMacro()) {
    // All flags are cleared before the zones in use are set, so flags beyond the last zone do not
    // survive a press of the all button and the count equals ZonesInUse.
    std::fill(std::begin(macro->bZone), std::end(macro->bZone), 0);
    if (pressed == kAllZones) std::fill(macro->bZone, macro->bZone + ZonesInUse(), 1);
    macro->nZoneCnt = static_cast<BYTE>(pressed == kAllZones ? ZonesInUse() : 0);
  }
  Invalidate(FALSE);
}

LRESULT CSettings_RMMacro_Wnd::OnScrollPos(WPARAM wParam, LPARAM) {
  if (ksetzone::MoveGroupPage(m_nGroupPage, wParam)) Invalidate(FALSE);
  return 1;
}

LRESULT CSettings_RMMacro_Wnd::OnMicrophoneChosen(WPARAM, LPARAM) {
  std::fill(std::begin(m_bGroupSel), std::end(m_bGroupSel), 0);
  Invalidate(FALSE);
  return 0;
}

// Works on all microphones and macros, not just the open one. With 100 zones in use, flags from
// index 100 on are cleared and a macro that had zones 98, 99 and 100 ends with a count of 2.
void CSettings_RMMacro_Wnd::RecountZones() {
  const int zones = ZonesInUse();
  for (auto& table : m_RMMacros)
    for (_rm_macro& macro : table) {
      std::fill(macro.bZone + zones, std::end(macro.bZone), 0);
      macro.nZoneCnt = static_cast<BYTE>(CountZones(macro));
    }
}

// Runs in a fixed order: Device_Cfg, then the model, then the macro files, then the request to the
// controller. A failure at any file returns before the request.
void CSettings_RMMacro_Wnd::SavePage() {
  if (RefuseWhileBusy()) return;
  auto& sc = g_SystemConfig;
  // Device_Cfg's flags and the four macro files are written before anything else happens; when
  // one of them cannot be written, the files written before it and the model go back as they
  // were, and nothing goes to the controller.
  kmodel::FileRollback files;
  kmodel::ModelRollback model;
  const CString devicePath = g_INIManager.GetFilePath(kDeviceCfg);
  kprofile::ProfileRewrite device(devicePath, kprofile::ProfileRewrite::Start::Existing);
  for (int n = 1; n <= MAX_RM; ++n) {
    CString key;
    key.Format(L"RM %d", n);
    device.WriteString(L"SYSTEM", key, Decimal(m_bRMFlag[n - 1] ? 1 : 0));
  }
  for (int n = 1; n <= MAX_RM; ++n) {
    CString key;
    key.Format(L"BGM %d", n);
    device.WriteString(L"SYSTEM", key, Decimal(m_bBGMFlag[n - 1] ? 1 : 0));
  }
  // The old file is kept before Commit replaces it. If keeping it fails, Commit is not called, so
  // a file that could not be put back is not overwritten.
  if (!files.Keep(devicePath) || !device.Commit()) {
    ReportWriteFailed(L"Device_Cfg");
    return;
  }
  // The old values have to be kept before the assignments below change them; model.Restore has
  // nothing else to go back to.
  model.Keep(sc.m_bBGMUse);
  model.Keep(sc.m_bRMUse);
  model.Keep(sc.m_RMMacros);
  model.Keep(sc.m_nRMTotal);
  for (int n = 0; n < MAX_RM; ++n) {
    sc.m_bBGMUse[n] = m_bBGMFlag[n];
    sc.m_bRMUse[n] = m_bRMFlag[n];
  }
  // Must come before the copy, so that the model and the files written from here on hold no flags
  // beyond the zones in use.
  RecountZones();
  std::memcpy(sc.m_RMMacros, m_RMMacros, sizeof(m_RMMacros));
  for (int n = 1; n <= MAX_RM; ++n) {
    CString name;
    name.Format(L"RM%d_Cfg", n);
    // A file that cannot be read stops the save before it is written.
    if (files.Keep(g_INIManager.GetFilePath(kRMFileBase + n)) && sc.SaveRMMacros(n)) continue;
    // The result is held because the failed write is reported first and the files that could not
    // be put back are named after it. The page's own copy is not rolled back, so the user's edits
    // stay on screen for another try.
    const bool restored = files.Restore();
    model.Restore();
    ReportWriteFailed(name);
    if (!restored) ShowNotRestoredBox(files.NotRestored());
    return;
  }
  // Done once all files are written, as the routing is not among the values kept for a rollback.
  // IsChanged compares against this routing.
  sc.BuildRMRouting();
  // Cleared before the request goes out; a confirmation left over from an earlier send would
  // otherwise end this wait at its first tick.
  g_GrolbalControl.m_bRMTableDone = 0;
  // A save while an earlier one still waits starts the wait over with the same popup.
  if (!m_pDownload) {
    m_pDownload = std::make_unique<CDlg_Download>();
    m_pDownload->Create(CDlg_Download::IDD, this);
  }
  m_pDownload->ShowWindow(SW_SHOW);
  m_pDownload->DrawBackground();
  m_nAckTicks = 0;
  SetTimer(kAckTimer, 1000, nullptr);
  RequestTables({kRmMacroTables, kSysConfigTable});
}

// At one tick a second the wait gives up after about eight seconds. The limit is tested before the
// flag, so a confirmation that arrives after the seventh tick is not seen.
void CSettings_RMMacro_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kAckTimer) return;
  if (m_nAckTicks >= kAckTicks) {
    EndWait(false);
    return;
  }
  ++m_nAckTicks;
  if (g_GrolbalControl.m_bRMTableDone) EndWait(true);
}

// Ends the wait for both outcomes. The timer is stopped and the popup destroyed before the message
// box opens, because the box runs its own message loop and further ticks would enter this method
// again.
void CSettings_RMMacro_Wnd::EndWait(bool confirmed) {
  m_nAckTicks = 0;
  g_GrolbalControl.m_bRMTableDone = 0;
  KillTimer(kAckTimer);
  if (m_pDownload) {
    if (m_pDownload->m_pAnimation && m_pDownload->m_pAnimation->GetSafeHwnd()) {
      m_pDownload->m_pAnimation->Stop();
      m_pDownload->m_pAnimation->ShowWindow(SW_HIDE);
    }
    if (m_pDownload->GetSafeHwnd()) m_pDownload->DestroyWindow();
    m_pDownload.reset();
  }
  CMessage_Dlg box;
  box.m_nFontSize = 10;
  if (confirmed) {
    box.m_strLine1 = GetLanguageText(kTextSaved);
  } else {
    // The files are written, but the controller did not say it took the tables.
    const bool english = g_GrolbalControl.m_bEnglish != 0;
    box.m_strLine1 = english ? L"The controller did not confirm" : L"컨트롤러가 리모트 마이크 매크로의";
    box.m_strLine2 = english ? L"the remote-microphone macros." : L"수신을 확인하지 않았습니다.";
  }
  if (box.DoModal() == IDOK) Sleep(100);
  // Written after the box is closed, whichever way it was closed, so the log tells a confirmed
  // save from one without an answer.
  g_EventLog.LogEvent(kSystem, L"%s", confirmed ? L"Success save RM Macro Information!!"
                                               : L"RM Macro Information saved, not confirmed by the controller!!");
}

// The wheel over a list pages it, as its bar does.
BOOL CSettings_RMMacro_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The rectangle spans the eight group rows, from 92 down to 131 + 371 = 502. Elsewhere the wheel
  // goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(307, 92, 403, 131 + 53 * 7), &m_ScrollBar}}) ||
         CSettingsPage::OnMouseWheel(nFlags, zDelta, pt);
}
