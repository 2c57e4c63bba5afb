/*
 * Turns a press on one of four tape keys into a deck command, a shared state value and a message
 * to the remote clients, and animates a tape picture. The mouse handlers mark the key, and its
 * release passes the index to DoCommand, which sets the state, the direction and the timer.
 * OnTimer then steps the frame, and PaintTape draws frame and label from those fields, on the
 * window or in the composed page. InitLayout has to run first, since hit tests and drawing use its
 * rectangles.
 */
#include "console/devices/Manager_Control_Deck.h"

#include "console/config/GrobalControl.h"
#include "common/panels/PanelCommon.h"
#include "console/shell/Message_Dlg.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"

namespace {

// The deck key's command id by button, and the shared deck state it leaves (its own numbering:
// 3 rewind, 4 fast forward).
constexpr int kCommandId[4] = {1047, 1046, 1048, 1045};
// Differs from the panel's State in one value: fast forward is 2 in m_nState but 4 here, so the
// two cannot be interchanged.
constexpr BYTE kSharedState[4] = {3, 0, 4, 1};
// The state label's cell of "Deck_lcd.bmp" by the panel's state.
constexpr int kLabelX[4] = {102, 68, 34, 0};

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Control_Deck, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManager_Control_Deck::CManager_Control_Deck()
    : m_nPort(0),
      m_nTape(-1),
      m_nState(kStopped),
      m_nPressed(-1),
      m_bForward(1),
      m_pNetwork(nullptr),
      m_pChannelBmp(nullptr),
      m_pTapeBmp(nullptr),
      m_pPlayBmp(nullptr),
      m_pControlBmp(nullptr),
      m_pLcdBmp(nullptr),
      m_bShown(0) {}

CManager_Control_Deck::~CManager_Control_Deck() = default;

void CManager_Control_Deck::InitLayout() {
  m_rcButton[kRewind].SetRect(152, 41, 167, 54);
  m_rcButton[kStop].SetRect(171, 41, 186, 54);
  m_rcButton[kForward].SetRect(190, 41, 205, 54);
  m_rcButton[kPlay].SetRect(152, 7, 205, 37);
  m_rcTape.SetRect(74, 14, 131, 33);
  m_rcLabel.SetRect(87, 19, 120, 28);
}

void CManager_Control_Deck::PaintButton(CDC* dc, int b, bool pressed) {
  if (b == kPlay) {
    if (m_pPlayBmp) m_pPlayBmp->DrawPart(dc, m_rcButton[b], pressed ? CRect(53, 0, 106, 30) : CRect(0, 0, 53, 30));
    return;
  }
  if (!m_pControlBmp) return;
  const int x = 15 * b, top = pressed ? 0 : 13;
  m_pControlBmp->DrawPart(dc, m_rcButton[b], CRect(x, top, x + 15, top + 13));
}

void CManager_Control_Deck::PaintTape(CDC* dc) {
  if (m_pTapeBmp) {
    // Frame 3 starts at x 171; -1 or a frame out of range takes the cell at 570, just after the
    // ten frames.
    const int x = m_nTape >= 0 && m_nTape <= 9 ? 57 * m_nTape : 570;
    m_pTapeBmp->DrawPart(dc, m_rcTape, CRect(x, 0, x + 57, 19));
  }
  if (m_pLcdBmp && m_nState >= 0 && m_nState <= 3)
    m_pLcdBmp->DrawPart(dc, m_rcLabel, CRect(kLabelX[m_nState], 0, kLabelX[m_nState] + 33, 8));
}

void CManager_Control_Deck::RedrawButton(int b, bool pressed) {
  if (!m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  PaintButton(&dc, b, pressed);
}

void CManager_Control_Deck::RedrawTape() {
  if (!m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  PaintTape(&dc);
}

void CManager_Control_Deck::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_Control_DECK_bk, kDrawY, [&](CDC* mem) { PaintTape(mem); });
}

void CManager_Control_Deck::OnLButtonDown(UINT nFlags, CPoint point) {
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  for (int b = 0; b < kButtons; ++b) {
    if (!m_rcButton[b].PtInRect(point)) continue;
    RedrawButton(b, true);
    m_nPressed = b;
    // With the capture the release arrives here even when the mouse has left the panel, so the key
    // cannot stay drawn pressed.
    SetCapture();
    break;
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Deck::OnLButtonUp(UINT nFlags, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The release point is not tested again: a key once pressed fires wherever the button is let go.
  if (m_nPressed >= 0) {
    const int b = m_nPressed;
    RedrawButton(b, false);
    m_nPressed = -1;
    DoCommand(b);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_Deck::DoCommand(int button) {
  if (button < 0 || button >= kButtons) return;
  bool send = true;
  switch (button) {
    case kRewind:
      m_nState = kRewinding;
      // The direction counts only while the tape timer runs; play starts it and stop ends it.
      m_bForward = 0;
      RedrawTape();
      break;
    case kStop:
      m_bForward = 1;
      m_nState = kStopped;
      // Without this a later tick would step the frame from -1 to 0 and the still picture would be
      // lost.
      if (m_hWnd) KillTimer(kTapeTimer);
      m_nTape = -1;
      RedrawTape();
      break;
    case kForward:
      m_bForward = 1;
      m_nState = kFastForward;
      RedrawTape();
      break;
    case kPlay:
      if (m_nState == kPlaying) {
        RedrawTape();
        // A repeated play sends no second key to the deck, but the clients still get the state
        // below.
        send = false;
      } else {
        m_nState = kPlaying;
        if (m_hWnd) SetTimer(kTapeTimer, kTapeMs, nullptr);
      }
      break;
  }
  if (send) {
    if (m_pNetwork) m_pNetwork->SendDeckKey(kCommandId[button], static_cast<BYTE>(m_nPort));
    g_GrolbalControl.m_byDeckState = kSharedState[button];
  }
  if (m_pNetwork) m_pNetwork->SendDeckKeyToClients(static_cast<BYTE>(m_nState));
}

void CManager_Control_Deck::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTapeTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Forward wraps 9 to 0 and backward 0 to 9; from the still picture (-1) the first frame is 0 or
  // 9.
  if (m_bForward) {
    if (++m_nTape > 9) m_nTape = 0;
  } else if (--m_nTape < 0) {
    m_nTape = 9;
  }
  RedrawTape();
}
