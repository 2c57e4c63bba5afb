/*
 * Runs a four-tab page: it creates the strips and device panels, paints the picture for the
 * current tab and forwards changes to the network. A tab click works in two halves: the press
 * switches m_nTab and the button looks, then the release repaints the page and brings up the
 * matching strip. Device panels are shown or hidden inside DrawPage instead. Levels travel both
 * ways, from a stored preset to the strips in LoadPresetVolumes and from strip messages to the
 * console in the OnSend handlers. CreateControls must run before the page can be drawn.
 */
#include "remoteclient/Manager_Control_Wnd.h"

#include <algorithm>
#include <iterator>

#include "common/panels/VolumeSteps.h"
#include "common/skin/SkinDraw.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

const CRect CManager_Control_Wnd::kTabRect[kTabs] = {{18, 44, 96, 69}, {96, 44, 174, 69}, {174, 44, 252, 69},
                                                     {252, 44, 330, 69}};
const CRect CManager_Control_Wnd::kPageButtonRect[2] = {{241, 14, 282, 33}, {290, 14, 331, 33}};
const CRect CManager_Control_Wnd::kStripRect(0, 65, 315, 346);
const CRect CManager_Control_Wnd::kEqStripRect(0, 65, 332, 346);
// The device panels are 65 high at a pitch of 68. The first starts at (14, 75), which is where the
// page picture lands in this window: kPictureAt (14, 87) moved by the origin (0, -12).
const CRect CManager_Control_Wnd::kCdRect(14, 75, 329, 140);
const CRect CManager_Control_Wnd::kTunerRect(14, 143, 329, 208);
const CRect CManager_Control_Wnd::kDeckRect(14, 211, 329, 276);
const CRect CManager_Control_Wnd::kPcRect(14, 279, 329, 344);

namespace {
constexpr int kSwitchCell = 41, kSwitchHeight = 21;
constexpr COLORREF kCaptionColour = RGB(250, 250, 250);

// Gives the images of a tab button, with the normal look at index 0 and the selected look at index
// 1. Any value outside 0..2 gets those of the last tab.
COnlyBmp* const* TabImages(int t) {
  switch (t) {
    case 0: return g_ImgContainer.m_Bmp_btn_vol1;
    case 1: return g_ImgContainer.m_Bmp_btn_vol2;
    case 2: return g_ImgContainer.m_Bmp_btn_vol3;
    default: return g_ImgContainer.m_Bmp_btn_vol4;
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(CManager_Control_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_CLIENT_SEND_INPUT_LEVEL, &CManager_Control_Wnd::OnSendInputLevel)
  ON_MESSAGE(WM_CLIENT_SEND_OUTPUT_LEVEL, &CManager_Control_Wnd::OnSendOutputLevel)
  ON_MESSAGE(WM_CLIENT_SEND_EQ, &CManager_Control_Wnd::OnSendEQ)
END_MESSAGE_MAP()

CManager_Control_Wnd::CManager_Control_Wnd() : m_nTab(0), m_nTabPressed(-1), m_bShown(0), m_pNetwork(nullptr) {
  std::fill(std::begin(m_nPanelCount), std::end(m_nPanelCount), 1);
  // Eight cells in two rows of four, 78 wide at a pitch of 79, which leaves a gap of one. Cell 5
  // is column 1 of the lower row: (79, 138, 157, 276).
  for (int i = 0; i < 8; ++i) {
    const int col = i % 4, top = i < 4 ? 0 : 138;
    m_rcCell[i] = CRect(79 * col, top, 79 * col + 78, top + 138);
  }
}

CManager_Control_Wnd::~CManager_Control_Wnd() { m_Font.DeleteObject(); }

// Needs this window to exist already, since everything made here is its child. SetNetwork has to
// come first: the device panels receive a copy of m_pNetwork here, and a later SetNetwork does not
// reach them.
void CManager_Control_Wnd::CreateControls() {
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 800, 8);
  for (int t = 0; t < kTabs; ++t) {
    COnlyBmp* const* images = TabImages(t);
    m_pTabButton[t].reset(kclient::MakeButton(m_hWnd, kTabRect[t], t, images[0], images[1]));
  }
  const DWORD style = WS_CHILD | WS_VISIBLE;
  m_pInput = std::make_unique<CInput_Control>();
  m_pInput->Create(nullptr, L"", style, kStripRect, this, kInputId);
  m_pInput->CreateControls();
  m_pOutput = std::make_unique<COutput_Control>();
  m_pOutput->Create(nullptr, L"", style, kStripRect, this, kOutputId);
  m_pOutput->CreateControls();
  m_pEQ = std::make_unique<COutputEQ_Control>();
  m_pEQ->Create(nullptr, L"", style, kEqStripRect, this, kEqId);
  m_pEQ->CreateControls();
  // This has to wait until all three strips exist, because ShowStripOfTab checks m_pInput alone
  // before using the other two.
  ShowStripOfTab(3);  // every strip hidden, its faders too
  // The device panels: the CD players are those of this first download's source table.
  m_pCD = std::make_unique<CManager_Control_CDP>();
  m_pCD->Create(nullptr, L"", style, kCdRect, this, CManager_Control_CDP::kControlId);
  m_pCD->m_pNetwork = m_pNetwork;
  m_pCD->m_bShown = 1;
  m_pCD->LoadPlayers();
  m_pTuner = std::make_unique<CManager_Control_Tuner>();
  m_pTuner->Create(nullptr, L"", style, kTunerRect, this, CManager_Control_Tuner::kControlId);
  m_pTuner->m_pNetwork = m_pNetwork;
  m_pTuner->CreateFonts();
  m_pTuner->m_bShown = 1;
  m_pDeck = std::make_unique<CManager_Control_Deck>();
  m_pDeck->Create(nullptr, L"", style, kDeckRect, this, CManager_Control_Deck::kControlId);
  m_pDeck->m_pNetwork = m_pNetwork;
  m_pDeck->m_bShown = 1;
  m_pPC = std::make_unique<CManager_Control_PC>();
  m_pPC->Create(nullptr, L"", style, kPcRect, this, CManager_Control_PC::kControlId);
  m_pPC->m_pNetwork = m_pNetwork;
  m_pPC->CreateFonts();
  m_pPC->m_bShown = 1;
  // The panels were created with WS_VISIBLE and would show over the first tab without this. Window
  // visibility follows the tab from here on, while m_bShown stays 1 and merely lets their Draw
  // run.
  ShowDevicePanels(m_nTab == 3);
}

void CManager_Control_Wnd::ShowDevicePanels(bool show) {
  // The casts give the list a single element type. Panels that are still null or have no window
  // are passed over.
  for (CWnd* panel : {static_cast<CWnd*>(m_pCD.get()), static_cast<CWnd*>(m_pTuner.get()),
                      static_cast<CWnd*>(m_pDeck.get()), static_cast<CWnd*>(m_pPC.get())})
    if (panel && panel->m_hWnd) panel->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CManager_Control_Wnd::ShowStripOfTab(int tab) {
  // m_pInput stands for all three strips, as CreateControls makes them together; before that there
  // is nothing to switch.
  if (!m_pInput) return;
  m_pInput->ShowWindow(tab == 0 ? SW_SHOW : SW_HIDE);
  m_pInput->ShowFaders(tab == 0);
  m_pOutput->ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
  m_pOutput->ShowFaders(tab == 1);
  m_pEQ->ShowWindow(tab == 2 ? SW_SHOW : SW_HIDE);
  m_pEQ->ShowFaders(tab == 2);
}

// ---- painting ---------------------------------------------------------------------------------

void CManager_Control_Wnd::DrawPage(CDC* pDC, int x, int y) {
  // The picture is put together in a memory bitmap and copied in one go, so the half-drawn stages
  // do not show on the target.
  if (!m_bShown || !pDC || !m_pInput) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, kPictureWidth, kPictureHeight);
  CBitmap* old = mem.SelectObject(&bmp);
  kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Control_bk, 0, 0);
  if (m_nTab == 0 || m_nTab == 1) {
    CFont* oldFont = mem.SelectObject(&m_Font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(kCaptionColour);
    for (int i = 0; i < 8; ++i) {
      const CRect& cell = m_rcCell[i];
      kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Manager_volume_bk, cell.left, cell.top);
      CString caption;
      if (m_nTab == 0)
        caption = m_pInput->m_strCaption[CInput_Control::kPerPage * m_pInput->m_nPage + i];
      else
        caption.Format(L"%s %d", GetLanguageText(8).GetString(), i + 1);
      CRect r(cell.left, cell.top + 5, cell.right, cell.top + 20);
      mem.DrawText(caption, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    // m_Font is a member that outlives this context, so it is taken out again before the context
    // goes.
    mem.SelectObject(oldFont);
  } else if (m_nTab == 2) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_eq_bk, 0, 18);
    for (int k = 0; k < COutputEQ_Control::kOutputs; ++k) m_pEQ->DrawOutputTab(&mem, k, k == m_pEQ->m_nOutput, 0, 0);
  }
  // A tab press changes just m_nTab, so this is where the device panels catch up with it, on the
  // way into the tab as well as out of it.
  ShowDevicePanels(m_nTab == 3);
  if (m_nTab == 3) {
    // At most m_nPanelCount panels of each kind and four in all: one of each.
    int drawn = 0;
    // The order of the tests matters: drawn is counted up only when the panel exists and its count
    // is above 0, so an absent panel uses none of the four places.
    if (m_pCD && m_nPanelCount[0] > 0 && drawn++ < 4) m_pCD->Draw(&mem);
    if (m_pTuner && m_nPanelCount[1] > 0 && drawn++ < 4) m_pTuner->Draw(&mem);
    if (m_pDeck && m_nPanelCount[2] > 0 && drawn++ < 4) m_pDeck->Draw(&mem);
    if (m_pPC && m_nPanelCount[3] > 0 && drawn++ < 4) m_pPC->Draw(&mem);
  }
  pDC->BitBlt(x + kPictureAt.x, y + kPictureAt.y, kPictureWidth, kPictureHeight, &mem, 0, 0, SRCCOPY);
  // bmp is destroyed before mem, and GDI does not delete a bitmap that is still selected into a
  // context, so the old one goes back first.
  mem.SelectObject(old);
  const int sx = x + kSwitchAt.x, sy = y + kSwitchAt.y;
  // The page switch lies above the picture, so it is drawn straight onto pDC. Tabs other than the
  // inputs have a single page and get a blank over that place.
  if (m_nTab != 0) {
    kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Blank_bk, sx + kPageButtonRect[0].left, sy + kPageButtonRect[0].top);
  } else if (COnlyBmp* strip = g_ImgContainer.m_Bmp_Preset_switch) {
    // Cells 0 and 1 belong to the first button, 2 and 3 to the second, and the odd one marks the
    // page shown. On page 1 the buttons take cells 0 and 3, the latter cut from x 123 to 164.
    const int cells[2][2] = {{1, 2}, {0, 3}};
    for (int b = 0; b < 2; ++b) {
      const int c = cells[m_pInput->m_nPage == 0 ? 0 : 1][b];
      const CRect& r = kPageButtonRect[b];
      // The drawn size comes from the cell, 21 high, while the rectangle, 19 high, gives the
      // position and the area that takes clicks.
      strip->DrawPart(pDC, CRect(sx + r.left, sy + r.top, sx + r.left + kSwitchCell, sy + r.top + kSwitchHeight),
                      CRect(kSwitchCell * c, 0, kSwitchCell * (c + 1), kSwitchHeight));
    }
  }
}

void CManager_Control_Wnd::DrawTabs(CDC* pDC, int x, int y) {
  for (int t = 0; t < kTabs; ++t)
    kskin::DrawPicture(pDC, TabImages(t)[t == m_nTab ? 1 : 0], x + kTabRect[t].left, y + kTabRect[t].top);
}

void CManager_Control_Wnd::Redraw() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  // With y at -12 the offset of kSwitchAt cancels out, so the page buttons appear exactly at
  // kPageButtonRect, the rectangles that OnLButtonDown tests.
  DrawPage(&dc, 0, -12);
}

// ---- the mouse --------------------------------------------------------------------------------

void CManager_Control_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nTab == 0 && m_pInput) {
    // The page buttons are live on the input tab alone, and a hit ends the handling here, with the
    // page switched on the press and not on the release.
    for (int page = 0; page < 2; ++page) {
      if (!kPageButtonRect[page].PtInRect(point)) continue;
      m_pInput->ShowPage(page);
      Redraw();
      CWnd::OnLButtonDown(nFlags, point);
      return;
    }
  }
  for (int t = 0; t < kTabs; ++t) {
    if (!kTabRect[t].PtInRect(point)) continue;
    // Pressing the tab already shown leaves m_nTabPressed at -1, so the release does nothing
    // either.
    if (t != m_nTab) {
      // The old button is drawn while m_nTab still names it; after the assignment below it could
      // no longer be found.
      kclient::DrawButtonNow(this, m_pTabButton[m_nTab].get(), false);
      kclient::DrawButtonNow(this, m_pTabButton[t].get(), true);
      m_nTab = t;
      m_nTabPressed = t;
    }
    break;
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nTabPressed >= 0 && m_nTabPressed < kTabs) {
    const int t = m_nTabPressed;
    // The page picture goes down first and the strip is shown after it, because the two cover the
    // same area. The release point does not matter: the tab was already chosen by the press.
    Redraw();
    m_nTabPressed = -1;
    ShowStripOfTab(t);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- levels -----------------------------------------------------------------------------------

void CManager_Control_Wnd::LoadPresetVolumes(int preset) {
  if (preset < 0 || preset >= 12 || !m_pInput) return;
  // The strips are filled from one copy of the preset.
  const _client_preset p = GridCopy(g_SystemConfig.m_Presets[preset]);
  // The console's channel order: EP, Timer, RM 1..4, then the ten sources.
  for (int e = 0; e < CInput_Control::kInputs; ++e)
    m_pInput->PutLevel(e < 6 ? CInput_Control::kSources + e : e - 6, LevelCodeToIndex(p.m_InputLevel[e]));
  for (int o = 0; o < COutput_Control::kOutputs; ++o) m_pOutput->PutLevel(o, LevelCodeToIndex(p.m_OutputLevel[o]));
  for (int o = 0; o < COutputEQ_Control::kOutputs; ++o)
    for (int b = 0; b < COutputEQ_Control::kBands; ++b)
      m_pEQ->m_nEQ[o][b] = p.m_OutputEQ[COutputEQ_Control::kBands * o + b];
  // The selected output is shown again once all values are stored; the selection itself does not
  // change.
  m_pEQ->ShowOutput(m_pEQ->m_nOutput);
  m_pInput->UpdateTips();
  m_pOutput->UpdateTips();
}

LRESULT CManager_Control_Wnd::OnSendInputLevel(WPARAM wParam, LPARAM lParam) {
  // The first argument tells the kinds apart: 1 for input, 2 for output, 3 for EQ. Without a
  // network the change is dropped and the message still counts as handled.
  if (m_pNetwork) m_pNetwork->SendRemoteLevel(1, static_cast<int>(wParam), 0, static_cast<int>(lParam));
  return 0;
}

LRESULT CManager_Control_Wnd::OnSendOutputLevel(WPARAM wParam, LPARAM lParam) {
  if (m_pNetwork) m_pNetwork->SendRemoteLevel(2, static_cast<int>(wParam), 0, static_cast<int>(lParam));
  return 0;
}

LRESULT CManager_Control_Wnd::OnSendEQ(WPARAM wParam, LPARAM lParam) {
  if (m_pNetwork)
    m_pNetwork->SendRemoteLevel(3, static_cast<int>((wParam >> 8) & 0xFF), static_cast<int>(wParam & 0xFF),
                                static_cast<int>(lParam));
  return 0;
}
