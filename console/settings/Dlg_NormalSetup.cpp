/*
 * Edits the normal macros on working copies, so the model stays as it was until a save has reached
 * the file. OnInitDialog fills the copies from g_SystemConfig, mouse presses change the macro
 * shown, and Draw paints the screen from that state through a memory bitmap. A press on a button
 * only notes it in m_nPressed, and the release carries it out. SaveNormalMacros must write the
 * file first and update the model after it; the owner window is told only after a save that
 * succeeded. Closing compares the copies with the model to decide whether to ask about unsaved
 * changes.
 */
#include "console/settings/Dlg_NormalSetup.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsPage.h"
#include "console/settings/SettingsZones.h"
#include "console/shell/ConfirmUnsavedChanges.h"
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

// The number under which g_INIManager gives the path of the macro file.
constexpr int kNormalMacro = 20;
enum Text { kTextChannelBusy = 8, kTextBusy = 9, kTextFourSources = 10, kTextSaved = 11 };
constexpr UINT kBarTrack = 327;  // the group bar's track picture
constexpr int kWidth = 1280, kHeight = 701;

void RegisterTemplate() {
  // The static's initializer runs once, so later dialogs reuse the registered template instead of
  // registering it again.
  static const bool done = [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 853;
    t.cy = 467;
    kui::RegisterDialogTemplate(CDlg_NormalSetup::IDD, t);
    return true;
  }();
  (void)done;
}

// The normal and selected pictures of a source button by the source's type; none above 8.
COnlyBmp** SourcePictures(int type) {
  auto& skin = g_ImgContainer;
  switch (type) {
    case 0: case 1: case 2: case 3: return skin.m_Bmp_Manager_btn_source_1;
    case 4: return skin.m_Bmp_Manager_btn_source_7;
    case 5: return skin.m_Bmp_Manager_btn_source_3;
    case 6: return skin.m_Bmp_Manager_btn_source_4;
    case 7: return skin.m_Bmp_Manager_btn_source_0;
    case 8: return skin.m_Bmp_Manager_btn_source_6;
    default: return nullptr;
  }
}

bool InUse(int s) { return g_SystemConfig.m_Sources[s].bUse != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_NormalSetup, CDialog)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CDlg_NormalSetup::OnScrollPos)
END_MESSAGE_MAP()

CDlg_NormalSetup::CDlg_NormalSetup()
    : CDialog(IDD), m_hWndOwner(nullptr), m_nPressed(kNone), m_nMacro(0), m_nZonePage(0), m_nGroupPage(0),
      m_bZone{}, m_wSource{}, m_bSource{}, m_bGroup{}, m_pSourceButton{} {
  // The template has to be registered before the dialog is created, and the constructor is the
  // last place sure to run before DoModal.
  RegisterTemplate();
  for (int s = 0; s < kSources; ++s) m_rcSource[s].SetRect(220, 83 + 60 * s, 292, 142 + 60 * s);
  for (int i = 0; i < MAX_NORMAL_MACRO; ++i) {
    // Two columns filled row by row: macro 5 is column 1, row 2, so its button spans x 107 to 157
    // and y 203 to 251.
    const int c = i % 2, r = i / 2;
    m_rcMacro[i].SetRect(35 + 72 * c, 89 + 57 * r, 85 + 72 * c, 137 + 57 * r);
  }
  for (int g = 0; g < 8; ++g) m_rcGroup[g].SetRect(341, 77 + 56 * g, 427, 132 + 56 * g);
  for (int p = 0; p < ksetzone::kTilesPerPage; ++p) m_rcZone[p] = ksetzone::TileRect(475, 77, p);
  m_rcZonePage[0].SetRect(490, 50, 529, 69);
  m_rcZonePage[1].SetRect(538, 50, 577, 69);
  m_rcSelectAll.SetRect(1019, 49, 1019 + 92, 69);
  m_rcClearAll.SetRect(1119, 49, 1119 + 92, 69);
  m_rcSave.SetRect(717, 540, 826, 569);
  m_rcClose.SetRect(1131, 637, 1212, 663);
}

CDlg_NormalSetup::~CDlg_NormalSetup() {
  for (CBmpButton*& b : m_pSourceButton) {
    delete b;
    b = nullptr;
  }
}

BOOL CDlg_NormalSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  auto& sc = g_SystemConfig;
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    _normal_macro& macro = sc.m_NormalMacros[m];
    // The zone flags are copied whole, so a later comparison with the model can be a plain memory
    // compare.
    std::memcpy(m_bZone[m], macro.bZone, MAX_ZONE);
    // This goes to the model itself, not to a copy. A macro counts as used through its zones
    // alone: sources without a zone leave it unused.
    macro.bUsed = std::any_of(std::begin(macro.bZone), std::end(macro.bZone), [](BYTE f) { return f != 0; }) ? 1 : 0;
    // Sources not in use are dropped from every macro.
    m_wSource[m] = macro.wSource;
    for (int s = 0; s < kSources; ++s) {
      const WORD bit = static_cast<WORD>(1u << s);
      // The flag array and the bit mask hold the same choice twice and must agree. With wSource
      // 0x0005 and source 2 not in use, flag 2 becomes 0 and the mask becomes 0x0001.
      m_bSource[m][s] = InUse(s) && (macro.wSource & bit) ? 1 : 0;
      m_wSource[m] = static_cast<WORD>(m_bSource[m][s] ? m_wSource[m] | bit : m_wSource[m] & ~bit);
    }
  }
  // The template's size is in dialog units, so the pixel size of the background is set here. It
  // has to come before CenterWindow, which centres the window by its current size.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  CenterWindow();
  kskin::CreateTextFont(this, m_CaptionFont, L"Microsoft Sans Serif", 500, 8);
  kskin::CreateTextFont(this, m_NameFont, L"Microsoft Sans Serif", 600, 9);
  for (int s = 0; s < kSources; ++s) {
    COnlyBmp** pictures = InUse(s) ? SourcePictures(sc.m_Sources[s].nType) : nullptr;
    // Sources not in use get a button too, without pictures, so the caption below can be set
    // without a test; Draw passes over them.
    m_pSourceButton[s] = kskin::MakeButton(GetSafeHwnd(), m_rcSource[s], s, pictures ? pictures[0] : nullptr,
                                           pictures ? pictures[1] : nullptr);
    m_pSourceButton[s]->m_strCaption = sc.m_Sources[s].szName;
  }
  ksetzone::CreateGroupBar(m_ScrollBar, this, 437, 77, kScrollBarId, kBarTrack, 447, true);
  return TRUE;
}

int CDlg_NormalSetup::ChosenSources() const {
  // Counting the value 1 works because the flags are only ever set to 0 or 1.
  return static_cast<int>(std::count(std::begin(m_bSource[m_nMacro]), std::end(m_bSource[m_nMacro]), 1));
}

void CDlg_NormalSetup::Draw(CDC& dc) {
  auto& skin = g_ImgContainer;
  // The background covers the whole area, so it has to be painted before anything else.
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_background_normal, 0, 0);
  dc.SetBkMode(TRANSPARENT);
  for (int s = 0; s < kSources; ++s) {
    if (!InUse(s)) continue;
    const bool on = m_bSource[m_nMacro][s] != 0;
    CBmpButton* b = m_pSourceButton[s];
    kskin::DrawPicture(&dc, on ? b->m_pBmpPressed : b->m_pBmpNormal, m_rcSource[s].left, m_rcSource[s].top);
    // The name takes the part of the button below its symbol: for source 0 that is y 119 to 142.
    CRect caption(m_rcSource[s].left, m_rcSource[s].top + 36, m_rcSource[s].right, m_rcSource[s].bottom);
    CFont* old = dc.SelectObject(&m_CaptionFont);
    dc.SetTextColor(on ? ksetzone::kNameLight : ksetzone::kNameDark);
    dc.DrawText(b->m_strCaption, &caption, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(old);
  }
  for (int k = 0; k < 8; ++k) {
    // The eight rows are a window on the group list: row 3 on page 2 is group 19.
    const int g = 8 * m_nGroupPage + k;
    const bool on = m_bGroup[m_nMacro][g] != 0;
    ksetzone::DrawGroup(&dc, m_rcGroup[k], on ? skin.m_Bmp_Manager_group_press : skin.m_Bmp_Manager_group_normal,
                        g_SystemConfig.m_Groups[g].szName, on ? ksetzone::kNameLight : ksetzone::kNameDark,
                        &m_NameFont, 2, 8);
  }
  // Picture 1 of each switch is its look while its page is the one shown, picture 0 the look of
  // the other page.
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_swich_a[m_nZonePage == 0 ? 1 : 0], m_rcZonePage[0].left,
                     m_rcZonePage[0].top);
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_swich_b[m_nZonePage == 1 ? 1 : 0], m_rcZonePage[1].left,
                     m_rcZonePage[1].top);
  for (int p = 0; p < ksetzone::kTilesPerPage; ++p) {
    const int z = m_nZonePage * ksetzone::kTilesPerPage + p;
    // The bound is tested before the flag is read, because a page may have more tiles than there
    // are zones left.
    ksetzone::DrawTile(&dc, m_rcZone[p], z, z < MAX_ZONE && m_bZone[m_nMacro][z], &m_NameFont, 2, 10);
  }
  for (int i = 0; i < MAX_NORMAL_MACRO; ++i)
    kskin::DrawPicture(&dc, i == m_nMacro ? skin.m_Bmp_Setting_num_rm_on[i] : skin.m_Bmp_Setting_num_rm_off[i],
                       m_rcMacro[i].left, m_rcMacro[i].top);
  // The background holds the buttons' normal look; a held button shows its pressed picture.
  const struct {
    int button;
    COnlyBmp* picture;
    const CRect& at;
  } held[] = {{kSelectAll, skin.m_Bmp_Manager_btn_select_on[0], m_rcSelectAll},
              {kClearAll, skin.m_Bmp_Manager_btn_select_on[1], m_rcClearAll},
              {kSave, skin.m_Bmp_Setting_btn_setup_save[1], m_rcSave},
              {kClose, skin.m_Bmp_Popup_popup_btn_closed[1], m_rcClose}};
  for (const auto& h : held)
    if (m_nPressed == h.button) kskin::DrawPicture(&dc, h.picture, h.at.left, h.at.top);
}

void CDlg_NormalSetup::OnPaint() {
  CPaintDC dc(this);
  // Drawing to memory first keeps the background from flashing between the old and the new
  // picture.
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) { Draw(mem); });
}

void CDlg_NormalSetup::ToggleSource(int s) {
  BYTE& flag = m_bSource[m_nMacro][s];
  // The limit holds only for switching a source on. Switching off is allowed at any count, so a
  // macro loaded with more than four sources can still be reduced.
  if (!flag && ChosenSources() >= kMaxChosen) {
    kenv::ShowMessage(11, GetLanguageText(kTextFourSources));
    return;
  }
  flag = flag ? 0 : 1;
  const WORD bit = static_cast<WORD>(1u << s);
  // The mask follows the flag at once, since the mask is what is compared and saved: source 3 sets
  // or clears 0x0008.
  m_wSource[m_nMacro] = static_cast<WORD>(flag ? m_wSource[m_nMacro] | bit : m_wSource[m_nMacro] & ~bit);
}

void CDlg_NormalSetup::OnLButtonDown(UINT, CPoint point) {
  if (m_rcClose.PtInRect(point)) {
    m_nPressed = kClose;
  } else if (m_rcZonePage[0].PtInRect(point) || m_rcZonePage[1].PtInRect(point)) {
    // Page switches, like the lists further down, act on the press and leave m_nPressed alone, so
    // their release does nothing.
    m_nZonePage = m_rcZonePage[0].PtInRect(point) ? 0 : 1;
  } else if (m_rcSelectAll.PtInRect(point)) {
    m_nPressed = kSelectAll;
  } else if (m_rcClearAll.PtInRect(point)) {
    m_nPressed = kClearAll;
  } else if (m_rcSave.PtInRect(point)) {
    m_nPressed = kSave;
  } else {
    // Gives the index of the first rectangle under the pointer, or -1 when there is none.
    const auto hit = [point](const CRect* rects, int n) {
      for (int i = 0; i < n; ++i)
        if (rects[i].PtInRect(point)) return i;
      return -1;
    };
    const int s = hit(m_rcSource, kSources), m = hit(m_rcMacro, MAX_NORMAL_MACRO), k = hit(m_rcGroup, 8),
              p = hit(m_rcZone, ksetzone::kTilesPerPage);
    if (s >= 0) {
      if (!InUse(s)) return;
      ToggleSource(s);
    } else if (m >= 0) {
      m_nMacro = m;
    } else if (k >= 0) {
      const int g = 8 * m_nGroupPage + k;
      // The group flag only shows the last choice for this macro. It starts at 0 when the dialog
      // opens and is neither saved nor counted as a change.
      BYTE& flag = m_bGroup[m_nMacro][g];
      flag = flag ? 0 : 1;
      // Only the group's zones on the page shown follow it.
      const int first = m_nZonePage * ksetzone::kTilesPerPage;
      for (int z : ksetzone::GroupZones(g))
        if (z >= first && z < first + ksetzone::kTilesPerPage) m_bZone[m_nMacro][z] = flag;
    } else if (p >= 0) {
      const int z = m_nZonePage * ksetzone::kTilesPerPage + p;
      // A tile beyond the zones in use takes no choice, which keeps its flag out of the macro.
      if (z >= ZonesInUse()) return;
      m_bZone[m_nMacro][z] = m_bZone[m_nMacro][z] ? 0 : 1;
    } else {
      // The window has no caption to drag by, so a press on a free spot moves it. Nothing in the
      // picture changes, hence no repaint.
      kskin::DragByBody(this, point);
      return;
    }
  }
  // Reached by the presses that may have changed what is shown; the early returns above skip it.
  Invalidate(FALSE);
}

void CDlg_NormalSetup::OnLButtonUp(UINT, CPoint) {
  const int pressed = m_nPressed;
  // Cleared before the action, because the message boxes below run their own message loop and a
  // repaint during it must show the button released.
  m_nPressed = kNone;
  if (pressed == kNone) return;
  Invalidate(FALSE);
  switch (pressed) {
    case kSelectAll:
    case kClearAll:
      // Reaches the zones on both pages but only the macro shown. The group flags keep their
      // state.
      for (int z = 0; z < ZonesInUse(); ++z) m_bZone[m_nMacro][z] = pressed == kSelectAll ? 1 : 0;
      return;
    case kSave:
      // SaveNormalMacros has already told the operator why it failed. After a success the owner is
      // notified by SendMessage, so it has handled the notice before the success box opens.
      if (!SaveNormalMacros()) return;
      ::SendMessage(m_hWndOwner, WM_NORMAL_MACRO_SAVED, 0, 0);
      {
        CMessage_Dlg box;
        box.m_nFontSize = 11;
        box.m_strLine1 = GetLanguageText(kTextSaved);
        box.DoModal();
      }
      g_EventLog.LogDebug(L" System : ", L"Success save Normal Macro Information!!");
      g_EventLog.LogEvent(L" System : ", L"Success save Normal Macro Information!!");
      return;
    case kClose:
      // A save on the way out is sent to the controller too, without the success text.
      if (HasUnsavedChanges() && ConfirmUnsavedChanges() && SaveNormalMacros())
        ::SendMessage(m_hWndOwner, WM_NORMAL_MACRO_SAVED, 0, 0);
      // The dialog ends whatever came of the question or the save; changes not written by then go
      // with the working copies.
      EndDialog(IDOK);
      return;
    default: return;
  }
}

LRESULT CDlg_NormalSetup::OnScrollPos(WPARAM wParam, LPARAM) {
  // The repaint is needed only when the page really moved.
  if (ksetzone::MoveGroupPage(m_nGroupPage, wParam)) Invalidate(FALSE);
  return 1;
}

bool CDlg_NormalSetup::HasUnsavedChanges() const {
  // With the questions switched off nothing counts as unsaved, so closing neither asks nor saves.
  if (!CSettingsPage::QuestionsOn()) return false;
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    const _normal_macro& macro = g_SystemConfig.m_NormalMacros[m];
    // The mask was stripped of unused sources at opening, so a macro that lost one counts as
    // changed even if the operator touched nothing.
    if (macro.wSource != m_wSource[m] || std::memcmp(macro.bZone, m_bZone[m], MAX_ZONE) != 0) return true;
  }
  return false;
}

bool CDlg_NormalSetup::SaveNormalMacros() {
  auto& sc = g_SystemConfig;
  // The first busy channel stops the save before the file is opened. Channels are shown counted
  // from 1, so index 2 is reported as 3.
  for (int k = 0; k < MAX_OUTPUT; ++k) {
    if (sc.m_OutputChannels[k].wState == 0) continue;
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1.Format(L"%d%s", k + 1, GetLanguageText(kTextChannelBusy));
    box.m_strLine2 = GetLanguageText(kTextBusy);
    box.DoModal();
    return false;
  }
  // The whole file in one replacement; the model follows only a written file.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kNormalMacro), kprofile::ProfileRewrite::Start::Existing);
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    CString section;
    // Sections are counted from 1: macro 0 is stored as "Normal 1".
    section.Format(L"Normal %d", m + 1);
    // The count and the list written below come from this one vector, so they cannot disagree in
    // the file.
    const std::vector<int> zones = ksetzone::SetFlags(m_bZone[m], ZonesInUse());
    file.WriteString(section, L"Source", Decimal(m_wSource[m]));
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
  // A failed commit leaves both the model and the working copies alone, so the same changes can be
  // saved again.
  if (!file.Commit()) {
    CSettingsPage::ReportWriteFailed(L"Normal_Macro");
    return false;
  }
  // Once the copies and the model match, HasUnsavedChanges gives false until the next edit.
  for (int m = 0; m < MAX_NORMAL_MACRO; ++m) {
    _normal_macro& macro = sc.m_NormalMacros[m];
    std::memcpy(macro.bZone, m_bZone[m], MAX_ZONE);
    macro.wSource = m_wSource[m];
    macro.bUsed = std::any_of(std::begin(macro.bZone), std::end(macro.bZone), [](BYTE f) { return f != 0; }) ? 1 : 0;
  }
  return true;
}

// The wheel over a list pages it, as its bar does.
BOOL CDlg_NormalSetup::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The rectangle spans the eight group rows, y 77 to 524. A wheel turn that is not taken there
  // goes on to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(341, 77, 427, 132 + 56 * 7), &m_ScrollBar}}) ||
         CDialog::OnMouseWheel(nFlags, zDelta, pt);
}
