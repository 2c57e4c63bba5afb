/*
 * Turns mouse presses on four keys into device key requests and animates a tape picture from
 * reported state. A click paints the key and sends a code through SendKey, but leaves m_nState,
 * m_nRoll and m_bForward alone. Those change in OnDeckKey, SetRunning and the timer, so the tape
 * follows the reports and not the mouse. PaintTape reads the same fields for the immediate redraws
 * and for Draw.
 */
#include "remoteclient/Manager_Control_Deck.h"

#include "common/panels/PanelCommon.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"

using kdev::DrawCell;

namespace {
// The strip holds ten turning frames of 57, and the still picture follows them at 10 * 57 = 570.
constexpr int kTapeWidth = 57, kStillTapeX = 570;
constexpr int kLabelX[4] = {102, 68, 34, 0};  // "Deck_lcd.bmp" by state
}  // namespace

const CRect CManager_Control_Deck::kKeyRect[kKeys] = {
    {152, 41, 167, 54}, {171, 41, 186, 54}, {190, 41, 205, 54}, {152, 7, 205, 37}};
const CRect CManager_Control_Deck::kTapeRect(74, 14, 131, 33);
const CRect CManager_Control_Deck::kLabelRect(87, 19, 120, 28);

BEGIN_MESSAGE_MAP(CManager_Control_Deck, CDevicePanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManager_Control_Deck::CManager_Control_Deck() : m_nState(0), m_nRoll(-1), m_bForward(1) {}

CManager_Control_Deck::~CManager_Control_Deck() = default;

void CManager_Control_Deck::RunTape(bool run) { kdev::RunTimer(this, kTapeTimer, kTapeMs, run); }

void CManager_Control_Deck::SetRunning(int flag) {
  if (flag != 0 && flag != 1) return;
  // Nothing is painted here: the next tick or Draw shows the new state.
  m_nState = flag;
  RunTape(flag == 1);
}

void CManager_Control_Deck::OnDeckKey(int key) {
  switch (key) {
    case 0:
      m_bForward = 1;
      m_nState = 0;
      RunTape(false);
      m_nRoll = -1;
      break;
    case 1:
      if (m_nState != 1) {
        // The tape starts turning; the first tick draws it.
        m_nState = 1;
        RunTape(true);
        return;
      }
      break;
    // Keys 2 and 3 leave the timer as it is, so a turning tape carries on in the new direction.
    case 2:
      m_bForward = 1;
      m_nState = 2;
      break;
    case 3:
      m_nState = 3;
      m_bForward = 0;
      break;
    default:
      return;
  }
  Redraw([&](CDC* dc) { PaintTape(dc); });
}

void CManager_Control_Deck::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTapeTimer) {
    if (m_bForward) {
      // Both directions also lead out of the still value -1: forward gives 0, and backward gives
      // -2, which wraps to 9.
      if (++m_nRoll > 9) m_nRoll = 0;
    } else if (--m_nRoll < 0) {
      m_nRoll = 9;
    }
    Redraw([&](CDC* dc) { PaintTape(dc); });
  }
  CWnd::OnTimer(nIDEvent);
}

void CManager_Control_Deck::SendKey(int key) {
  static constexpr int kCode[3] = {0x85, 0x83, 0x86};
  if (key < 0 || key >= kKeys || !m_pNetwork) return;
  // Key 3 has two codes, chosen by the last known state: 0x84 while m_nState is 1, otherwise 0x82.
  const int code = key < 3 ? kCode[key] : m_nState == 1 ? 0x84 : 0x82;
  m_pNetwork->SendRemoteDeviceKey(kDeviceKind, code, 0, 0);
}

void CManager_Control_Deck::OnLButtonDown(UINT nFlags, CPoint point) {
  PressKey(HitTest(kKeyRect, kKeys, point), [this](CDC* dc, int k, bool held) { PaintKey(dc, k, held); });
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Deck::OnLButtonUp(UINT nFlags, CPoint point) {
  ReleaseKey([this](CDC* dc, int k, bool held) { PaintKey(dc, k, held); }, [this](int k) { SendKey(k); });
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_Deck::PaintKey(CDC* dc, int k, bool held) {
  // Key 3 has its own bitmap with the held look to the right. The others share one with the held
  // look on top, so key 2 held is cut from (30, 0).
  if (k == 3)
    DrawCell(dc, g_ImgContainer.m_Bmp_deck_play, kKeyRect[k], held ? 53 : 0, 0);
  else
    DrawCell(dc, g_ImgContainer.m_Bmp_Deck_Control, kKeyRect[k], 15 * k, held ? 0 : 13);
}

void CManager_Control_Deck::PaintTape(CDC* dc) {
  DrawCell(dc, g_ImgContainer.m_Bmp_Deck_rolling, kTapeRect,
           m_nRoll >= 0 && m_nRoll <= 9 ? kTapeWidth * m_nRoll : kStillTapeX, 0);
  if (m_nState >= 0 && m_nState <= 3) DrawCell(dc, g_ImgContainer.m_Bmp_Deck_lcd, kLabelRect, kLabelX[m_nState], 0);
}

void CManager_Control_Deck::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_DECK_bk, kDeckSlotY, [&](CDC* mem) {
    PaintTape(mem);
    PaintChannelLabels(mem);
  });
}
