/*
 * Runs a screen of seven page windows that are created once and afterwards only hidden or shown. A
 * press on a tab just records the new and the left page and redraws the strip; the release offers
 * to save the left page, then reloads and shows the new one. Saves from the button and from the
 * question meet in SaveAndTellClients, which decides by the shared count of failed writes whether
 * the remote clients are told. CreateControls has to run before a page can be brought up, because
 * the pages have no window until then.
 */
#include "console/settings/SettingWnd.h"

#include "console/settings/Settings_Group_Wnd.h"
#include "console/settings/Settings_Source_Wnd.h"
#include "console/settings/Settings_Zone_Wnd.h"

#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/settings/Settings_EPTimer_Wnd.h"
#include "console/settings/Settings_Fire_Wnd.h"
#include "console/settings/Settings_RMMacro_Wnd.h"
#include "console/shell/ConfirmUnsavedChanges.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

// The last two values are the right and bottom edges, not sizes: a page runs from y 55 to 681 and
// is 626 high.
const CRect kPageRect(0, CSettingWnd::kPageTop, CSettingWnd::kWidth, CSettingWnd::kHeight);
// Indexed by page number, and the ids do not rise with it: page 3 has 1618, page 4 has 1620 and
// page 6 has 1619.
constexpr UINT kPageIds[CSettingWnd::kPages] = {1623, 1616, 1617, 1618, 1620, 1621, 1619};

// A page whose editor is not there yet: nothing to load, draw, save or lose.
class CSettingsBlankPage : public CSettingsPage {
 public:
  void InitPage() override {}
  void LoadPage() override {}
  void DrawBackground(CDC*, int, int) override {}
  void SavePage() override {}
  bool IsChanged() override { return false; }
};

}  // namespace

BEGIN_MESSAGE_MAP(CSettingWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_SOURCE_CONFIG_CHANGED, &CSettingWnd::OnSourceConfigChanged)
END_MESSAGE_MAP()

CSettingWnd::CSettingWnd()
    : m_nCurPage(0), m_nPrevPage(0), m_rcSave(1153, 15, 1262, 44), m_pTab{}, m_pNetwork(nullptr), m_bDraw(0) {
  // Tabs are 147 wide at a pitch of 150, so 3 pixels stay free between them: tab 0 spans 14 to
  // 161, tab 6 spans 914 to 1061.
  for (int i = 0; i < kPages; ++i) m_rcTab[i].SetRect(14 + 150 * i, 12, 161 + 150 * i, 65);
  // Filling each slot first means Page(0..6) is never null, which the loops below rely on when
  // they use it untested. A slot is the page number minus one, as page 0 is the member
  // m_DeviceWnd.
  for (auto& page : m_pOtherPages) page = std::make_unique<CSettingsBlankPage>();
  m_pOtherPages[1 - 1] = std::make_unique<CSettings_Zone_Wnd>();
  m_pOtherPages[2 - 1] = std::make_unique<CSettings_Group_Wnd>();
  m_pOtherPages[6 - 1] = std::make_unique<CSettings_Source_Wnd>();
  m_pOtherPages[3 - 1] = std::make_unique<CSettings_RMMacro_Wnd>();
  m_pOtherPages[4 - 1] = std::make_unique<CSettings_Fire_Wnd>();
  m_pOtherPages[5 - 1] = std::make_unique<CSettings_EPTimer_Wnd>();
}

// The page windows are destroyed while the page objects still exist; the objects themselves go
// afterwards, with the members. The handle test covers a screen whose CreateControls never ran.
CSettingWnd::~CSettingWnd() {
  for (CBmpButton*& tab : m_pTab) {
    delete tab;
    tab = nullptr;
  }
  // Creation order: zone, group, remote microphone, source, fire, EP/timer, device.
  for (int page : {1, 2, 3, 6, 4, 5, 0})
    if (CSettingsPage* p = Page(page); p && p->GetSafeHwnd()) p->DestroyWindow();
}

CSettingsPage* CSettingWnd::Page(int page) const {
  // The cast is needed because a direct member is const inside a const method, while the
  // unique_ptr slots hand out non-const pointers anyway.
  if (page == 0) return const_cast<CSettings_Device_Wnd*>(&m_DeviceWnd);
  if (page > 0 && page < kPages) return m_pOtherPages[page - 1].get();
  return nullptr;
}

void CSettingWnd::CreateControls() {
  for (int page : {1, 2, 3, 6, 4, 5, 0}) {
    CSettingsPage* p = Page(page);
    // The pointer is copied, so the screen's own m_pNetwork must be set before CreateControls; a
    // later change would not reach the pages.
    p->m_pNetwork = m_pNetwork;
    p->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kPageRect, this, kPageIds[page]);
    p->InitPage();
    // The page windows are created visible, so this flag is what keeps them from painting until
    // ShowCurrentPage sets it.
    p->m_bShown = 0;
    if (page == 1 || page == 2) p->LoadPage();
  }
  auto& skin = g_ImgContainer;
  COnlyBmp** tabs[kPages] = {skin.m_Bmp_Setting_tap_0, skin.m_Bmp_Setting_tap_1, skin.m_Bmp_Setting_tap_2,
                             skin.m_Bmp_Setting_tap_3, skin.m_Bmp_Setting_tap_4, skin.m_Bmp_Setting_tap_5,
                             skin.m_Bmp_Setting_tap_6};
  for (int i = 0; i < kPages; ++i)
    m_pTab[i] = kskin::MakeButton(GetSafeHwnd(), m_rcTab[i], i, tabs[i][0], tabs[i][1]);
}

void CSettingWnd::DrawTabs(CDC* pDC, int x, int y) {
  for (int i = 0; i < kPages; ++i) {
    const CBmpButton* tab = m_pTab[i];
    if (!tab) continue;
    kskin::DrawPicture(pDC, i == m_nCurPage ? tab->m_pBmpPressed : tab->m_pBmpNormal, m_rcTab[i].left + x,
                       m_rcTab[i].top + y);
  }
}

void CSettingWnd::DrawScreen(CDC* pDC) {
  if (!m_bDraw || !pDC) return;
  kenv::DrawOffscreen(pDC, 0, kTop, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Setting_Setting_Menu_bk, 0, 0);
    DrawTabs(&mem, 0, 0);
    if (CSettingsPage* page = Page(m_nCurPage)) page->DrawBackground(&mem, 0, kPageTop);
  });
}

void CSettingWnd::ShowCurrentPage() {
  // Set on all pages and not just the current one, so a later tab switch only has to hide and show
  // windows.
  for (int i = 0; i < kPages; ++i) Page(i)->m_bShown = 1;
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    DrawTabs(&dc, 0, 0);
  }
  BringUpCurrentPage();
}

// Makes the current page the only visible one. The reload replaces the page's working copy, so
// edits not saved before this call are gone. Without a window for the current page nothing is
// hidden either.
void CSettingWnd::BringUpCurrentPage() {
  CSettingsPage* shown = Page(m_nCurPage);
  if (!shown || !shown->GetSafeHwnd()) return;
  for (int i = 0; i < kPages; ++i) {
    if (i == m_nCurPage) continue;
    CSettingsPage* other = Page(i);
    if (other->GetSafeHwnd()) other->ShowWindow(SW_HIDE);
    other->ShowExtraWindows(false);
  }
  // Loaded before it is shown, so that the page does not appear with old values.
  shown->LoadPage();
  shown->ShowWindow(SW_SHOW);
  shown->ShowExtraWindows(true);
  shown->Invalidate(FALSE);
}

void CSettingWnd::TellClients() {
  if (m_pNetwork) m_pNetwork->SendConfigChangedToClients();
}

// With the question switched off, or answered with no, nothing is written and the edits stay in
// that page's working copy until its next LoadPage.
int CSettingWnd::SaveChangedPage(int page) {
  CSettingsPage* p = Page(page);
  if (!CSettingsPage::QuestionsOn() || !p) return 0;
  if (!p->IsChanged()) return 0;
  if (!ConfirmUnsavedChanges()) return 0;
  SaveAndTellClients(p);
  return 0;
}

void CSettingWnd::SaveCurrentPage() { SaveAndTellClients(Page(m_nCurPage)); }

void CSettingWnd::SaveAndTellClients(CSettingsPage* page) {
  // The counter only grows, so a failure shows as a difference: with 2 before the save and 3 after
  // it, the clients are not told.
  const int failures = CSettingsPage::WriteFailures();
  if (page) page->SavePage();
  // A save whose file could not be written changed nothing the clients would have to reload.
  if (CSettingsPage::WriteFailures() == failures) TellClients();
}

// The picture comes from DrawScreen, called with the main view's DC. The window must still be
// validated here, or Windows would keep sending WM_PAINT.
void CSettingWnd::OnPaint() { ValidateRect(nullptr); }

void CSettingWnd::OnLButtonDown(UINT, CPoint point) {
  for (int i = 0; i < kPages; ++i) {
    if (!m_rcTab[i].PtInRect(point)) continue;
    if (i == m_nCurPage) return;
    m_nPrevPage = m_nCurPage;
    m_nCurPage = i;
    CClientDC dc(this);
    DrawTabs(&dc, 0, 0);
    return;
  }
  if (m_rcSave.PtInRect(point)) {
    CClientDC dc(this);
    DrawTabs(&dc, 0, 0);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Setting_btn_setup_save[1], m_rcSave.left, m_rcSave.top);
  }
}

void CSettingWnd::OnLButtonUp(UINT, CPoint point) {
  if (m_rcSave.PtInRect(point)) {
    {
      // The inner block releases the DC before the save starts, since a save can keep a message
      // box open.
      CClientDC dc(this);
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Setting_btn_setup_save[0], m_rcSave.left, m_rcSave.top);
    }
    SaveCurrentPage();
    return;
  }
  // Has to precede the switch: the question appears while the left page is still on screen, and
  // the new page then loads what this save may have changed.
  SaveChangedPage(m_nPrevPage);
  BringUpCurrentPage();
}

LRESULT CSettingWnd::OnSourceConfigChanged(WPARAM, LPARAM) {
  // The cast is unchecked and relies on the constructor putting the source page in slot 6;
  // renumbering the pages would break it without a compiler error.
  static_cast<CSettings_Source_Wnd*>(Page(6))->OnSourceTableChanged();
  return 0;
}
