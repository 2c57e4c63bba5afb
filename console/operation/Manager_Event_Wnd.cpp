/*
 * Lays out eight lamps in two rows of four and paints each from one shared strip, with a cell for
 * each state; SetLamp stores and paints one state, DrawLamps repaints them all from the stored
 * states.
 */
#include "console/operation/Manager_Event_Wnd.h"

#include "console/shell/ImgContainer.h"
#include "common/skin/OnlyBmp.h"

CManager_Event_Wnd::CManager_Event_Wnd() {
  static const int columns[4] = {75, 142, 209, 275};
  for (int i = 0; i < kLamps; ++i) {
    // Lamp 5 is in the lower row at columns[1], so its rectangle starts at (142, 39).
    const int top = i < 4 ? 11 : 39;
    m_rcLamp[i] = CRect(columns[i % 4], top, columns[i % 4] + 50, top + kCellHeight);
  }
}

void CManager_Event_Wnd::DrawLamp(CDC* pDC, int lamp, int x, int y) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_event_bg;
  const int state = m_nLampState[lamp];
  if (!pDC || !strip || state < 0 || state >= kStates) return;
  CRect dest = m_rcLamp[lamp];
  dest.OffsetRect(x, y);
  strip->DrawPart(pDC, dest, CRect(kCellWidth * state, 0, kCellWidth * state + kCellWidth, kCellHeight));
}

void CManager_Event_Wnd::DrawLamps(CDC* pDC, int x, int y) {
  for (int i = 0; i < kLamps; ++i) DrawLamp(pDC, i, x, y);
}

void CManager_Event_Wnd::SetLamp(CDC* pDC, int lamp, int state, int x, int y) {
  if (lamp < 0 || lamp >= kLamps || state < 0 || state >= kStates) return;
  // Stored before drawing, so without a DC or strip the state still shows at the next DrawLamps.
  m_nLampState[lamp] = state;
  DrawLamp(pDC, lamp, x, y);
}
