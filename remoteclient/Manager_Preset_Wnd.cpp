/*
 * Draws the preset buttons of one page and runs the marked preset on a double click. InitPanel
 * must come first, because it supplies the font, the rectangles and the screen that drawing and
 * running need. The page shown and the mark are independent: m_nPage picks the six names drawn,
 * while m_nCurrent counts over both pages and no click changes it. A run goes first to the
 * screen's ApplyPreset, then out through the network window.
 */
#include "remoteclient/Manager_Preset_Wnd.h"

#include <algorithm>
#include <iterator>

#include "common/skin/SkinDraw.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

const CRect CManager_Preset_Wnd::kCellRect[6] = {{14, 42, 113, 68},  {122, 42, 221, 68}, {230, 42, 329, 68},
                                                 {14, 74, 113, 100}, {122, 74, 221, 100}, {230, 74, 329, 100}};
const CRect CManager_Preset_Wnd::kPageRect[2] = {{241, 12, 282, 33}, {290, 12, 331, 33}};

BEGIN_MESSAGE_MAP(CManager_Preset_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CManager_Preset_Wnd::CManager_Preset_Wnd() : m_pScreen(nullptr), m_bCreated(0), m_nCurrent(-1), m_nPage(0) {}

CManager_Preset_Wnd::~CManager_Preset_Wnd() { m_font.DeleteObject(); }

void CManager_Preset_Wnd::InitPanel(CManagerWnd* pScreen) {
  m_pScreen = pScreen;
  kskin::CreateTextFont(this, m_font, L"Microsoft Sans Serif", 600, 10);
  std::copy(std::begin(kCellRect), std::end(kCellRect), m_rcCell);
  std::copy(std::begin(kPageRect), std::end(kPageRect), m_rcPage);
}

void CManager_Preset_Wnd::DrawPresets(CDC* pDC, int x, int y) {
  if (!pDC) return;
  CFont* old = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  for (int k = 0; k < 6; ++k) {
    // Presets are numbered across the pages: with m_nPage 1 and k 2 the button shows preset 8.
    const int i = 6 * m_nPage + k;
    const bool marked = i == m_nCurrent;
    CRect r = m_rcCell[k];
    r.OffsetRect(x, y);
    kskin::DrawPicture(pDC, marked ? g_ImgContainer.m_Bmp_btn_preset_select : g_ImgContainer.m_Bmp_btn_preset_normal,
                       r.left, r.top);
    pDC->SetTextColor(marked ? RGB(250, 250, 250) : RGB(88, 88, 88));
    CRect text(r.left, r.top + 4, r.right, r.bottom);
    CString name;
    {
      // The lock covers only the copy of the name, so fitting and drawing the text do not hold up
      // other threads that need g_csGrid.
      std::lock_guard lk(g_csGrid);
      name = FieldText(g_SystemConfig.m_Presets[i].m_szName);
    }
    pDC->DrawText(kclient::FitName(pDC, name), &text,
                  DT_CENTER | DT_SINGLELINE | DT_TOP);
  }
  if (COnlyBmp* strip = g_ImgContainer.m_Bmp_Preset_switch) {
    for (int page = 0; page < 2; ++page) {
      // Each tab owns two 41-pixel frames, plain then selected. With page 1 shown, tab 0 takes its
      // frame from x 0 and tab 1 from 82 + 41 = 123.
      const int sx = 82 * page + (page == m_nPage ? 41 : 0);
      CRect r = m_rcPage[page];
      r.OffsetRect(x, y);
      strip->DrawPart(pDC, CRect(r.left, r.top, r.left + 41, r.top + 21), CRect(sx, 0, sx + 41, 21));
    }
  }
  if (old) pDC->SelectObject(old);
}

void CManager_Preset_Wnd::Redraw() {
  CClientDC dc(this);
  DrawPresets(&dc, 0, 0);
}

void CManager_Preset_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  for (const CRect& r : m_rcCell) {
    if (r.PtInRect(point)) {
      // A single click never selects a preset.
      if (g_SystemControl.m_bSystemLock) kclient::ShowLockedText();
      return;
    }
  }
  for (int page = 0; page < 2; ++page) {
    if (m_rcPage[page].PtInRect(point) && m_nPage != page) {
      m_nPage = page;
      Redraw();
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Preset_Wnd::OnLButtonDblClk(UINT /*nFlags*/, CPoint point) {
  // The hit cell only admits the click; the preset to run is m_nCurrent, whichever cell was hit.
  if (!std::any_of(std::begin(m_rcCell), std::end(m_rcCell), [&](const CRect& r) { return r.PtInRect(point) != FALSE; }))
    return;
  // m_nCurrent starts at -1, meaning no mark, so the range is checked before it indexes m_Presets.
  // RunCurrentPreset has no check of its own and relies on its caller.
  if (m_nCurrent < 0 || m_nCurrent >= 12) return;
  {
    std::lock_guard lk(g_csGrid);
    if (g_SystemConfig.m_Presets[m_nCurrent].m_szName[0] == 0) return;
    for (const _client_output& out : g_SystemConfig.m_Outputs)
      if (out.m_wState & 0xFC00) return;  // an event holds an output
  }
  RunCurrentPreset();
}

void CManager_Preset_Wnd::RunCurrentPreset() {
  if (!m_pScreen) return;
  m_pScreen->ApplyPreset(m_nCurrent);
  if (m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemotePresetRun(m_nCurrent);
}
