/*
 * Runs the level faders and the seven-band EQ faders of eight outputs. Both classes load the kept
 * values into their arrays and into g_SystemConfig in CreateFaders, and their destructors write
 * the arrays back. The level class leaves fader handling to CLevelFaders and supplies places,
 * levels and model entries. In the EQ class one set of band faders serves all outputs:
 * m_nShownOutput picks the row of m_nPosition that a moved fader changes. OnFaderPosition stores
 * the step and starts two timers; OnTimer then sends the client notice and releases the unit poll.
 */
#include "console/devices/Output_Control.h"

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/KeptLevels.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"

namespace {
constexpr CLevelFaders::Setup kSetup{COutput_Control::kOutputs,      COutput_Control::kOutputs,
                                     COutput_Control::kFaderIdBase,  kdevices::kOutputArrow,
                                     COutput_Control::kLevelTimer,   COutput_Control::kAllLevelsTimer,
                                     WM_OUTPUT_LEVEL_CHANGED,        WM_OUTPUT_LEVELS_SEND};
// The selector cells of "EQ_output.bmp": output n normal at x 76n, selected at 76n + 38.
constexpr int kCellWidth = 38, kCellHeight = 17;
// The EQ window's selectors lie at their rectangles moved by these.
constexpr int kSelectorHitX = 14, kSelectorHitY = 11, kSelectorDrawX = 14, kSelectorDrawY = 10;
}  // namespace

// ---- COutput_Control -----------------------------------------------------------------------------

COutput_Control::COutput_Control() : CLevelFaders(kSetup) {
  for (int i = 0; i < kOutputs; ++i) {
    // Two rows of four: output 5 gets x = 59 + 79 = 138 and y = 172.
    const int x = 59 + 79 * (i % 4), y = i < 4 ? 34 : 172;
    m_rcFader[i].SetRect(x, y, x + 9, y + 108);
  }
}

COutput_Control::~COutput_Control() {
  // Without this check, an object whose levels were never read would overwrite the kept ones.
  if (m_bMade)
    for (int o = 0; o < kOutputs; ++o) WriteKeptOutputLevel(o, m_nLevel[o]);
}

std::atomic<int>& COutput_Control::ModelEntry(int output) { return g_SystemConfig.m_nOutputLevel[output]; }

void COutput_Control::CreateFaders(HWND hWndPage, const BYTE* pLinkFlag) {
  CPoint places[kOutputs];
  for (int o = 0; o < kOutputs; ++o) {
    m_nLevel[o] = ReadKeptOutputLevel(o);
    g_SystemConfig.m_nOutputLevel[o] = m_nLevel[o];
    places[o] = m_rcFader[o].TopLeft();
  }
  CLevelFaders::CreateFaders(hWndPage, pLinkFlag, places);
}

// ---- COutputEQ_Control ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COutputEQ_Control, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_IMGSCROLL_POS, &COutputEQ_Control::OnFaderPosition)
  ON_WM_TIMER()
END_MESSAGE_MAP()

COutputEQ_Control::COutputEQ_Control()
    : m_nSelectedOutput(0), m_nShownOutput(0), m_nPosition{}, m_nLastBand(0), m_nNoticeTimer(0), m_nBusyTimer(0),
      m_hWndPage(nullptr), m_pNetwork(nullptr) {
  static constexpr int kBandX[] = {50, 132, 212, 292};
  for (int b = 0; b < kBands; ++b) {
    const int x = kBandX[b % 4];
    m_rcFader[b] = b < 4 ? CRect(x, 50, x + 10, 146) : CRect(x, 181, x + 10, 279);
  }
  // The 40 pixel pitch leaves 2 pixels between selectors that hit none of them, as PtInRect
  // excludes the right edge.
  for (int n = 0; n < kOutputs; ++n) m_rcSelector[n].SetRect(40 * n, 0, 40 * n + 38, 18);
}

COutputEQ_Control::~COutputEQ_Control() {
  if (!m_bMade) return;
  for (int o = 0; o < kOutputs; ++o) WriteKeptEqPositions(o, m_nPosition[o]);
}

void COutputEQ_Control::CreateFaders(HWND hWndPage, CNetwork_Wnd* pNetwork) {
  m_hWndPage = hWndPage;
  m_pNetwork = pNetwork;
  m_bMade = true;
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kBands; ++b) {
      m_nPosition[o][b] = ReadKeptEqPosition(o, b);
      g_SystemConfig.m_nOutputEq[o][b] = m_nPosition[o][b];
    }
  kdevices::RegisterFaderBitmaps();
  // The faders start with row 0, which matches the m_nShownOutput of 0 set by the constructor.
  for (int b = 0; b < kBands; ++b)
    kdevices::CreateFader(m_Fader[b], this, m_rcFader[b].TopLeft(), kFaderIdBase + static_cast<UINT>(b),
                          kdevices::kEqArrow, kdevices::kEqTrack, kMaxPosition, m_nPosition[0][b]);
}

void COutputEQ_Control::ApplyLockState() {
  const BOOL enabled = g_GrolbalControl.m_bLocked ? FALSE : TRUE;
  for (CImgScrollBar& fader : m_Fader) {
    if (!fader.m_hWnd) continue;
    fader.m_bInputEnabled = enabled;
    fader.EnableWindow(enabled);
  }
}

// Moves the faders only. A later fader step is stored under m_nShownOutput, so OnLButtonDown sets
// that before it calls this.
void COutputEQ_Control::ShowOutput(int output) {
  if (output < 0 || output >= kOutputs) return;
  for (int b = 0; b < kBands; ++b)
    if (m_Fader[b].m_hWnd) m_Fader[b].SetPos(m_nPosition[output][b]);
}

void COutputEQ_Control::ShowFaders(bool show) {
  for (CImgScrollBar& fader : m_Fader)
    if (fader.m_hWnd) fader.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void COutputEQ_Control::DrawSelectors(CDC* pDC, int x, int y) const {
  COnlyBmp* cells = g_ImgContainer.m_Bmp_Control_EQ_output;
  if (!pDC || !cells) return;
  for (int n = 0; n < kOutputs; ++n) {
    const CRect& r = m_rcSelector[n];
    // Each output takes two cells: output 2 starts at 152 when normal and at 190 when selected.
    const int cell = 2 * kCellWidth * n + (n == m_nSelectedOutput ? kCellWidth : 0);
    cells->DrawPart(pDC, CRect(x + r.left, y + r.top, x + r.left + kCellWidth, y + r.top + kCellHeight),
                    CRect(cell, 0, cell + kCellWidth, kCellHeight));
  }
}

void COutputEQ_Control::OnLButtonDown(UINT nFlags, CPoint point) {
  // A click at (60, 15) becomes (46, 4), inside selector 1 (40 to 78). With no hit, n ends at
  // kOutputs and the base class gets the click.
  int n = 0;
  while (n < kOutputs && !m_rcSelector[n].PtInRect(CPoint(point.x - kSelectorHitX, point.y - kSelectorHitY))) ++n;
  if (n == kOutputs) {
    CWnd::OnLButtonDown(nFlags, point);
    return;
  }
  m_nSelectedOutput = n;
  m_nShownOutput = n;
  {
    // Draws at once, so the new selection shows without waiting for a repaint.
    CClientDC dc(this);
    DrawSelectors(&dc, kSelectorDrawX, kSelectorDrawY);
  }
  ShowOutput(n);
}

// The unit poll pauses until 500 ms after the last EQ step.
void COutputEQ_Control::Busy() {
  g_GrolbalControl.m_bRemoteEqActive = 1;
  // Setting a running timer again restarts it, so the 500 ms count from the latest step.
  m_nBusyTimer = SetTimer(kBusyTimer, kBusyMs);
}

// wParam is the position and lParam the fader's id: 5890 is band 2. The page gets the band in the
// low byte and the output above it, so band 3 of output 2 goes out as 0x203.
LRESULT COutputEQ_Control::OnFaderPosition(WPARAM wParam, LPARAM lParam) {
  const int b = static_cast<int>(lParam) - static_cast<int>(kFaderIdBase);
  if (b < 0 || b >= kBands) return 0;
  const int p = std::clamp(static_cast<int>(wParam), 0, kMaxPosition);
  const int o = m_nShownOutput;
  if (p == m_nPosition[o][b]) return 0;
  m_nPosition[o][b] = p;
  m_nLastBand = b;
  ::PostMessage(m_hWndPage, WM_EQ_LEVEL_CHANGED, static_cast<WPARAM>(b | o << 8), p);
  g_SystemConfig.m_nOutputEq[o][b] = p;
  // Unlike the busy timer, a running notice timer is not restarted; a long drag therefore still
  // sends notices on the way instead of only at its end.
  if (!m_nNoticeTimer) m_nNoticeTimer = SetTimer(kNoticeTimer, kNoticeDelayMs);
  Busy();
  return 0;
}

// Stores the position for any valid output but moves a fader only when that output is shown. The
// entry in g_SystemConfig is not written here.
bool COutputEQ_Control::SetRemoteBand(int band, int position, int output) {
  if (band < 0 || band >= kBands || output < 0 || output >= kOutputs || position < 0 || position > kMaxPosition) {
    g_EventLog.LogDebug(L" Network : ", L"Remote EQ %d of band %d, output %d refused", position, band, output);
    return false;
  }
  // An unchanged position counts as accepted and does not extend the poll's pause.
  if (position == m_nPosition[output][band]) return true;
  m_nPosition[output][band] = position;
  Busy();
  if (output == m_nShownOutput && m_Fader[band].m_hWnd) m_Fader[band].SetPos(position);
  return true;
}

void COutputEQ_Control::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kNoticeTimer) {
    const int o = m_nShownOutput, b = m_nLastBand;
    // The position is read when the timer fires, so steps of one band within the delay merge into
    // one notice. Clients get the scale reversed: position 5 is sent as 19.
    if (m_pNetwork)
      m_pNetwork->SendEqChangeToClients(static_cast<BYTE>(o), static_cast<BYTE>(b),
                                        static_cast<BYTE>(kMaxPosition - m_nPosition[o][b]));
    // Windows timers repeat until killed; clearing the id lets the next step start a new delay.
    KillTimer(kNoticeTimer);
    m_nNoticeTimer = 0;
  } else if (nIDEvent == kBusyTimer) {
    KillTimer(kBusyTimer);
    m_nBusyTimer = 0;
    g_GrolbalControl.m_bRemoteEqActive = 0;
  } else {
    CWnd::OnTimer(nIDEvent);
  }
}
