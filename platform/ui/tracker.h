#pragma once
// The rectangle tracker's rubber band: the operator drags a rectangle from a press point while
// the tracker holds the mouse in a message loop of its own; every change of the rectangle is
// handed to OnChangedRect.
#include "platform/ui/wnd.h"

class CRectTracker {
 public:
  enum StyleFlags { solidLine = 1, dottedLine = 2 };

  CRectTracker() = default;
  CRectTracker(LPCRECT rect, UINT style);
  virtual ~CRectTracker();

  // Starts the band at `point` (client coordinates of pWnd) and follows the mouse until the
  // left button is released. The band's corner follows the pointer; without bAllowInvert it
  // never crosses to the left of or above the start. Returns TRUE when the band ends with a
  // rectangle of some width and height (m_rect holds it, as dragged: it may be inverted);
  // FALSE when Escape, a right-button press or the loss of the capture cancels it (m_rect goes
  // back to the start point). Messages that are not the band's are dispatched meanwhile.
  BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);

  // Called after each change of m_rect with the rectangle as it was before.
  virtual void OnChangedRect(const CRect& rectOld);
  // Draws the band (the rectangle may be inverted) on the window's client area.
  virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);

  CRect m_rect;
  UINT m_nStyle = 0;
};
