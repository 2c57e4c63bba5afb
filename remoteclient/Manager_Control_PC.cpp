/*
 * Shows a player's title and times and sends its key codes. The same fields are fed from two
 * sides: OnPlayTime and OnListState bring in what was received, while RunKey changes the state at
 * once on a click. For one list frame OnPlayTime has to run before OnListState, because it tests
 * m_nState as it stood before that frame. The scroll timer starts in OnPlayTime, moves m_nScroll
 * in OnTimer and is ended by key 4 in RunKey.
 */
#include "remoteclient/Manager_Control_PC.h"

#include "common/panels/PanelCommon.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

namespace {

constexpr COLORREF kTitleColour = RGB(128, 128, 255), kElapsedColour = RGB(250, 250, 250),
                   kTotalColour = RGB(250, 250, 0);
// Each key's cell in "pc_control.bmp" (15 x 13; held row 0, released row 13) and the player key
// code it sends (0: none).
constexpr int kCellX[CManager_Control_PC::kKeys] = {0, 15, 30, 90, 45, 60, 75};
// Keys 0 and 6 have code 0, so they can be pressed and painted but send nothing. Cells do not
// follow key order: key 3 is cut from x 90 and sends 2.
constexpr int kCode[CManager_Control_PC::kKeys] = {0, 4, 1, 2, 3, 5, 0};

// Two digits are a minimum width, so 125 minutes and 5 seconds gives "125:05".
CString Clock(int minutes, int seconds) {
  CString s;
  s.Format(L"%02d:%02d", minutes, seconds);
  return s;
}

}  // namespace

const CRect CManager_Control_PC::kKeyRect[kKeys] = {{18, 24, 33, 37},   {219, 36, 234, 49}, {237, 36, 252, 49},
                                                    {255, 36, 270, 49}, {273, 36, 288, 49}, {291, 36, 306, 49},
                                                    {18, 42, 33, 55}};
const CRect CManager_Control_PC::kTitleRect(70, 10, 304, 25);
const CRect CManager_Control_PC::kElapsedRect(65, 25, 149, 52);
const CRect CManager_Control_PC::kTotalRect(150, 36, 200, 48);

BEGIN_MESSAGE_MAP(CManager_Control_PC, CDevicePanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManager_Control_PC::CManager_Control_PC()
    : m_nState(0),
      m_nLenHour(0),
      m_nLenMin(0),
      m_nLenSec(0),
      m_nPosHour(0),
      m_nPosMin(0),
      m_nPosSec(0),
      m_nScroll(0) {}

CManager_Control_PC::~CManager_Control_PC() {
  m_FontTitle.DeleteObject();
  m_FontSmall.DeleteObject();
  m_FontBig.DeleteObject();
}

// The paint methods pass these fonts on, so they must be made before the panel is first drawn.
void CManager_Control_PC::CreateFonts() {
  kdev::MakePanelFont(m_FontTitle, L"Microsoft Sans Serif", 14, 500);
  kdev::MakePanelFont(m_FontSmall, L"Verdana", 12, 500);
  kdev::MakePanelFont(m_FontBig, L"Arial Black", 30, 500);
}

// ---- the console's list frames ------------------------------------------------------------------

void CManager_Control_PC::OnPlayTime(int length, int elapsed) {
  // A stopped player or a zero time leaves the last figures on display instead of replacing them
  // with 00:00.
  if (length == 0 || m_nState == 0 || elapsed == 0) return;
  // Minutes are not reduced by the hours: an hour and two minutes shows 62.
  const int len[3] = {length / 3600, length / 60, length % 60}, pos[3] = {elapsed / 3600, elapsed / 60, elapsed % 60};
  // Compared before the fields are overwritten, so that figures which stay the same are not
  // painted again. A length of 3725 seconds is kept as 1, 62 and 5 and shown as "62:05"; the hour
  // is compared but not shown.
  const bool totalChanged = len[0] != m_nLenHour || len[1] != m_nLenMin || len[2] != m_nLenSec;
  const bool elapsedChanged = pos[0] != m_nPosHour || pos[1] != m_nPosMin || pos[2] != m_nPosSec;
  m_nLenHour = len[0], m_nLenMin = len[1], m_nLenSec = len[2];
  m_nPosHour = pos[0], m_nPosMin = pos[1], m_nPosSec = pos[2];
  // A long title stands still for the first five seconds of play. The test for m_nScroll == 0
  // stops later frames from setting the timer again once it has ticked, which would restart its
  // interval.
  if (elapsed >= 5 && m_strTitle.GetLength() > kLongTitle && m_nScroll == 0 && m_hWnd)
    SetTimer(kScrollTimer, kScrollMs, nullptr);
  Redraw([&](CDC* dc) {
    if (elapsedChanged) PaintElapsed(dc);
    if (totalChanged) PaintTotal(dc);
  });
}

void CManager_Control_PC::OnListState() {
  CString title;
  {
    // The lock covers just the copying out of the shared mirror; comparing and painting work on
    // the local title after it is released.
    std::lock_guard lk(g_csReceived);
    m_nState = g_SystemConfig.m_nPCListIndex;
    title = FieldText(g_SystemConfig.m_PCListNames);
  }
  // By now m_nState is already updated, so a frame with an unchanged title still brings in its new
  // state and saves the repaint.
  if (title == m_strTitle) return;
  m_strTitle = title;
  Redraw([&](CDC* dc) { PaintTitle(dc); });
}

void CManager_Control_PC::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScrollTimer) {
    // The offset grows by 5 at each tick, so it is 20 after four ticks, about 1.2 seconds.
    m_nScroll += kScrollStep;
    Redraw([&](CDC* dc) { PaintScrollingTitle(dc); });
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- keys ---------------------------------------------------------------------------------------

void CManager_Control_PC::OnLButtonDown(UINT nFlags, CPoint point) {
  PressKey(HitTest(kKeyRect, kKeys, point), [this](CDC* dc, int k, bool held) { PaintKey(dc, k, held); });
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_PC::OnLButtonUp(UINT nFlags, CPoint point) {
  ReleaseKey([this](CDC* dc, int k, bool held) { PaintKey(dc, k, held); }, [this](int k) { RunKey(k); });
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_PC::RunKey(int k) {
  // k indexes kCode directly and must be 0..6.
  if (kCode[k] == 0) return;
  if (m_pNetwork) m_pNetwork->SendRemotePCPlayerKey(kCode[k]);
  if (k == 2) {
    m_nState = 1;  // shown at once, before the console answers
  } else if (k == 3) {
    m_nState = 2;
  } else if (k == 4) {
    // State 0 makes OnPlayTime ignore further times, so the cleared clocks stay at 00:00 until a
    // key or a list frame sets another state. Putting m_nScroll back to 0 lets OnPlayTime start
    // the timer again for the next long title.
    m_nState = 0;
    if (m_hWnd) KillTimer(kScrollTimer);
    m_nScroll = 0;
    m_nLenHour = m_nLenMin = m_nLenSec = m_nPosHour = m_nPosMin = m_nPosSec = 0;
    Redraw([&](CDC* dc) {
      PaintElapsed(dc);
      PaintTotal(dc);
    });
  }
}

// ---- drawing ------------------------------------------------------------------------------------

void CManager_Control_PC::PaintKey(CDC* dc, int k, bool held) {
  kdev::DrawCell(dc, g_ImgContainer.m_Bmp_pc_control, kKeyRect[k], kCellX[k], held ? 0 : 13);
}

void CManager_Control_PC::PaintElapsed(CDC* dc) {
  PaintText(dc, kElapsedRect, m_FontBig, kElapsedColour, Clock(m_nPosMin, m_nPosSec), DT_CENTER);
}

void CManager_Control_PC::PaintTotal(CDC* dc) {
  PaintText(dc, kTotalRect, m_FontSmall, kTotalColour, Clock(m_nLenMin, m_nLenSec), DT_CENTER);
}

void CManager_Control_PC::PaintTitle(CDC* dc) { PaintText(dc, kTitleRect, m_FontTitle, kTitleColour, m_strTitle, DT_LEFT); }

void CManager_Control_PC::PaintScrollingTitle(CDC* dc) {
  // An empty title leaves the strip as it is.
  if (m_strTitle.IsEmpty()) return;
  kdev::DrawTitleStrip(dc, kScrollAt.x, kScrollAt.y, kScrollWindow, kScrollHeight, &m_FontTitle, kTitleColour, m_strTitle,
                       m_nScroll);
}

void CManager_Control_PC::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  // The title goes through the scrolling painter even when it is not moving; m_nScroll is then
  // simply 0.
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_PC_bk, kPcSlotY, [&](CDC* mem) {
    PaintTotal(mem);
    PaintElapsed(mem);
    PaintScrollingTitle(mem);
  });
}
