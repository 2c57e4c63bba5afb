/*
 * Runs a parent window with four child pages, of which BringUpPage leaves one visible. A press on
 * a tab only moves m_nPrevPage and m_nPage and redraws the strip; the release then offers to save
 * the page being left and brings up the new one. The strip and the backgrounds reach the display
 * through DrawScreen, called with another window's DC, not through this window's own paint
 * message. CreatePages has to run before OnShowScreen, because it makes the page windows and the
 * tab buttons.
 */
#include "console/shell/EnvironmontScreen.h"

#include "console/config/SystemConfig.h"
#include "console/shell/ConfirmUnsavedChanges.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {
const CRect kPageRect(190, 0, 1280, 981);
}

BEGIN_MESSAGE_MAP(CEnvironmontWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CEnvironmontWnd::CEnvironmontWnd()
    : m_nPage(0), m_nPrevPage(0), m_bDraw(0), m_pNetwork(nullptr), m_pTabButton{} {
  // Tabs are 47 high at a step of 50, so the 3 pixels between neighbours belong to none: tab 0
  // spans y 32 to 79, tab 1 82 to 129, tab 3 182 to 229.
  for (int i = 0; i < kPages; ++i) m_rcTab[i].SetRect(14, 32 + 50 * i, 182, 79 + 50 * i);
}

CEnvironmontWnd::~CEnvironmontWnd() {
  for (CBmpButton*& button : m_pTabButton) {
    delete button;
    button = nullptr;
  }
  // The pages are members, so their windows are destroyed here, while the page objects are still
  // whole and can handle the last messages.
  for (CWnd* page : std::initializer_list<CWnd*>{&m_PortWnd, &m_IdPwdWnd, &m_LogWnd, &m_EtcWnd})
    if (page->GetSafeHwnd()) page->DestroyWindow();
}

CWnd* CEnvironmontWnd::Page(int nPage) {
  switch (nPage) {
    case 0: return &m_PortWnd;
    case 1: return &m_IdPwdWnd;
    case 2: return &m_LogWnd;
    case 3: return &m_EtcWnd;
    default: return nullptr;
  }
}

COnlyBmp* CEnvironmontWnd::PageBackground(int nPage) const {
  auto& skin = g_ImgContainer;
  switch (nPage) {
    case 0: return skin.m_Bmp_Environmont_background_environmont_port_sub;
    case 1: return skin.m_Bmp_Environmont_background_environmont_idpw_sub;
    case 2: return skin.m_Bmp_Environmont_background_environmont_logging_sub;
    case 3: return skin.m_Bmp_Environmont_background_environmont_etc_sub;
    default: return nullptr;
  }
}

void CEnvironmontWnd::CreatePages() {
  // The pointer is copied, so a later change of m_pNetwork does not reach the pages. The log page
  // takes none.
  m_PortWnd.m_pNetwork = m_IdPwdWnd.m_pNetwork = m_EtcWnd.m_pNetwork = m_pNetwork;

  m_PortWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kPageRect, this, CEnvironmont_Port_Wnd::kControlId);
  m_PortWnd.Init();
  m_PortWnd.m_bPageVisible = 0;
  m_IdPwdWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kPageRect, this, CEnvironmont_idpwd_Wnd::kControlId);
  m_IdPwdWnd.CreateControls();
  m_IdPwdWnd.m_bPageVisible = 0;
  m_LogWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kPageRect, this, CEnvironmont_loging_Wnd::kControlId);
  m_LogWnd.Init();
  m_LogWnd.m_bPageVisible = 0;
  m_EtcWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kPageRect, this, CEnvironmont_etc_Wnd::kControlId);
  m_EtcWnd.Init();
  m_EtcWnd.m_bPageVisible = 0;

  auto& skin = g_ImgContainer;
  COnlyBmp** tabs[kPages] = {skin.m_Bmp_Environmont_left_tap_0, skin.m_Bmp_Environmont_left_tap_1,
                             skin.m_Bmp_Environmont_left_tap_2, skin.m_Bmp_Environmont_left_tap_3};
  for (int i = 0; i < kPages; ++i)
    m_pTabButton[i] = kskin::MakeButton(GetSafeHwnd(), m_rcTab[i], i, tabs[i][0], tabs[i][1]);
}

void CEnvironmontWnd::DrawTabs(CDC* pDC) {
  for (int i = 0; i < kPages; ++i) {
    CBmpButton* tab = m_pTabButton[i];
    // Before CreatePages the buttons are null and the strip is drawn without them.
    if (!tab) continue;
    kskin::DrawPicture(pDC, i == m_nPage ? tab->m_pBmpPressed : tab->m_pBmpNormal, tab->m_rcButton.left,
                       tab->m_rcButton.top);
  }
}

void CEnvironmontWnd::DrawScreen(CDC* pDC) {
  if (!m_bDraw || !pDC) return;
  // Inside the drawing function y counts from the top of the bitmap, so 0 there is row 87 of the
  // target.
  kenv::DrawOffscreen(pDC, 0, kTop, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Environmont_background_environmont_menu_bk, 0, 0);
    DrawTabs(&mem);
    kskin::DrawPicture(&mem, PageBackground(m_nPage), 190, 0);
  });
}

void CEnvironmontWnd::OnShowScreen() {
  m_PortWnd.m_bPageVisible = 1;
  m_IdPwdWnd.m_bPageVisible = 1;
  m_IdPwdWnd.m_List.m_bVisible = 1;
  m_LogWnd.m_bPageVisible = 1;
  m_EtcWnd.m_bPageVisible = 1;
  {
    // The inner scope releases the client DC before the page is loaded and shown.
    CClientDC dc(this);
    DrawTabs(&dc);
  }
  BringUpPage(m_nPage);
}

void CEnvironmontWnd::BringUpPage(int nPage) {
  CWnd* shown = Page(nPage);
  if (!shown || !shown->GetSafeHwnd()) return;
  // Reloading replaces whatever the page's fields held, so edits that were not saved are gone once
  // their page comes up again. The ID and password page is not reloaded here.
  switch (nPage) {
    case 0: m_PortWnd.LoadSettings(); break;
    case 2: m_LogWnd.LoadSettings(); break;
    case 3: m_EtcWnd.LoadSettings(); break;
    default: break;
  }
  shown->ShowWindow(SW_SHOW);
  // The new page is shown before the others are hidden, so the area is not left without a page in
  // between.
  for (int i = 0; i < kPages; ++i)
    if (i != nPage && Page(i)->GetSafeHwnd()) Page(i)->ShowWindow(SW_HIDE);
  switch (nPage) {
    case 0: m_PortWnd.ShowControls(); break;
    case 1: m_IdPwdWnd.ShowControls(TRUE); break;
    case 2: m_LogWnd.ShowControls(TRUE); break;
    case 3: m_EtcWnd.ShowControls(TRUE); break;
    default: break;
  }
  shown->Invalidate(FALSE);
}

void CEnvironmontWnd::ConfirmPageSave(int nPage) {
  // With the switch off nothing is asked and nothing is saved.
  if (!g_SystemConfig.m_bMessageSet) return;
  BOOL modified = FALSE;
  switch (nPage) {
    case 0: modified = m_PortWnd.IsModified(); break;
    case 1: modified = m_IdPwdWnd.IsModified(); break;
    case 2: modified = m_LogWnd.IsModified(); break;
    case 3: modified = m_EtcWnd.IsModified(); break;
    default: return;
  }
  if (!modified || !ConfirmUnsavedChanges()) return;
  switch (nPage) {
    case 0: m_PortWnd.SaveSettings(); break;
    case 1: m_IdPwdWnd.DoButtonAction(CEnvironmont_idpwd_Wnd::kSave); break;
    case 2: m_LogWnd.SaveSettings(); break;
    case 3: m_EtcWnd.SaveSettings(); break;
    default: break;
  }
}

// Validating the whole window ends the paint request; as no paint DC is made here, Windows would
// otherwise send WM_PAINT again and again.
void CEnvironmontWnd::OnPaint() { ValidateRect(nullptr); }

void CEnvironmontWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  for (int i = 0; i < kPages; ++i) {
    // Skipping the current tab keeps m_nPrevPage from being overwritten with the page already
    // shown. From page 0, a press on tab 2 gives m_nPrevPage 0 and m_nPage 2.
    if (!m_rcTab[i].PtInRect(point) || i == m_nPage) continue;
    m_nPrevPage = m_nPage;
    m_nPage = i;
    CClientDC dc(this);
    DrawTabs(&dc);
    return;
  }
}

void CEnvironmontWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // The press has already moved m_nPage on, so the question concerns m_nPrevPage, and it comes
  // while that page is still the visible one.
  ConfirmPageSave(m_nPrevPage);
  BringUpPage(m_nPage);
}
