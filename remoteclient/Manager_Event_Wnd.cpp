/*
 * Keeps one state number per lamp and paints a lamp by copying that state's cell from a strip;
 * SetLamp stores before it draws, so a later DrawLamps repaints the same picture.
 */
#include "remoteclient/Manager_Event_Wnd.h"

#include <algorithm>
#include <iterator>

#include "remoteclient/ImgContainer.h"

const CRect CManager_Event_Wnd::kLampRect[kLamps] = {{75, 11, 125, 29},  {142, 11, 192, 29}, {209, 11, 259, 29},
                                                     {275, 11, 325, 29}, {75, 39, 125, 57},  {142, 39, 192, 57},
                                                     {209, 39, 259, 57}, {275, 39, 325, 57}};

BEGIN_MESSAGE_MAP(CManager_Event_Wnd, CWnd)
END_MESSAGE_MAP()

CManager_Event_Wnd::CManager_Event_Wnd() { ClearLamps(); }

CManager_Event_Wnd::~CManager_Event_Wnd() = default;

void CManager_Event_Wnd::ClearLamps() { std::fill(std::begin(m_nState), std::end(m_nState), 0); }

// Does not check the lamp index; SetLamp and DrawLamps keep it in range.
void CManager_Event_Wnd::DrawLamp(CDC* pDC, int x, int y, int lamp) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_event_bg;
  if (!pDC || !strip) return;
  CRect r = kLampRect[lamp];
  r.OffsetRect(x, y);
  // State 10 gives sx 490, so columns 490 to 539 of the strip are copied.
  const int sx = 49 * m_nState[lamp];
  strip->DrawPart(pDC, CRect(r.left, r.top, r.left + 49, r.top + 18), CRect(sx, 0, sx + 49, 18));
}

void CManager_Event_Wnd::DrawLamps(CDC* pDC, int x, int y) {
  for (int i = 0; i < kLamps; ++i) DrawLamp(pDC, x, y, i);
}

void CManager_Event_Wnd::SetLamp(CDC* pDC, int x, int y, int lamp, int state) {
  if (lamp < 0 || lamp >= kLamps) return;
  m_nState[lamp] = state;
  DrawLamp(pDC, x, y, lamp);
}
