// The rubber-band tracker and its capture loop.
#include "platform/ui/tracker.h"

#include "platform/ui/paintdc.h"

namespace {

// Repaints what lies under the band's frame (there is no inverting draw to undo it with).
void EraseBand(HWND h, const CRect& band) {
  CRect n = band;
  n.NormalizeRect();
  // One pixel outwards centres the two-pixel strips on the drawn frame. A band from (10,10) to
  // (50,40) has its right edge drawn at x = 50; inflated, right is 51 and the strip covers x = 49
  // and 50.
  n.InflateRect(1, 1);
  const CRect edges[4] = {CRect(n.left, n.top, n.right, n.top + 2), CRect(n.left, n.bottom - 2, n.right, n.bottom),
                          CRect(n.left, n.top, n.left + 2, n.bottom), CRect(n.right - 2, n.top, n.right, n.bottom)};
  for (const CRect& e : edges) ::RedrawWindow(h, &e, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  ::UpdateWindow(h);
}

}  // namespace

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : m_nStyle(style) {
  if (rect) m_rect = *rect;
}

CRectTracker::~CRectTracker() = default;

void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd*, CDC* pDC, CWnd*) {
  if (!lpRect || !pDC) return;
  CRect r = *lpRect;
  r.NormalizeRect();
  r.right += 1;  // the frame includes its far edges
  r.bottom += 1;
  pDC->Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
}

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert) {
  if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return FALSE;
  HWND h = pWnd->m_hWnd;
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  const CRect start = m_rect;
  ::SetCapture(h);
  // Without the capture, moves and the release outside the window would not arrive and the loop
  // could miss its end.
  if (::GetCapture() != h) return FALSE;

  bool shown = false;
  CRect shownRect;
  auto erase = [&] {
    if (shown && ::IsWindow(h)) EraseBand(h, shownRect);
    shown = false;
  };
  auto draw = [&] {
    CClientDC dc(pWnd);
    DrawTrackerRect(&m_rect, pWnd, &dc, pWnd);
    shownRect = m_rect;
    shown = true;
  };

  bool cancelled = false;
  for (bool done = false; !done;) {
    MSG msg;
    // GetMessage returns FALSE for WM_QUIT. This loop has consumed it, so it is posted again with
    // its exit code for the loop outside to end on.
    if (!::GetMessage(&msg)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      cancelled = true;
      break;
    }
    if (!::IsWindow(h) || ::GetCapture() != h) {
      cancelled = true;
      break;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP: {
        // msg.pt is in screen coordinates for client and non-client messages alike, so one
        // conversion serves the four cases, whereas their lParam values differ in meaning.
        CPoint p = msg.pt;
        ::ScreenToClient(h, &p);
        CRect old = m_rect;
        m_rect.right = p.x;
        m_rect.bottom = p.y;
        if (!bAllowInvert) {
          if (m_rect.right < m_rect.left) m_rect.right = m_rect.left;
          if (m_rect.bottom < m_rect.top) m_rect.bottom = m_rect.top;
        }
        bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
        if (m_rect != old) {
          // The old band goes before the receiver runs, so that whatever OnChangedRect paints is
          // not overdrawn by a late erase of the old frame.
          erase();
          CRect before = old;  // the receiver may change this copy (e.g. normalise it)
          OnChangedRect(before);
        }
        if (up) done = true;
        else if (!shown || shownRect != m_rect) draw();
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) cancelled = done = true;
        break;
      case WM_RBUTTONDOWN:
        cancelled = done = true;
        break;
      default:
        ::DispatchMessage(&msg);
        // The dispatched handler may have destroyed the window or taken the capture, so both are
        // tested again before the next wait for a message.
        if (!::IsWindow(h) || ::GetCapture() != h) cancelled = done = true;
        break;
    }
  }
  erase();
  if (::GetCapture() == h) ::ReleaseCapture();
  if (cancelled) {
    m_rect = start;
    return FALSE;
  }
  // Normalising a copy lets a drag from (50,40) to (10,10) count as 40 by 30. A plain click or a
  // purely horizontal drag is empty and gives FALSE.
  CRect n = m_rect;
  n.NormalizeRect();
  return n.IsRectEmpty() ? FALSE : TRUE;
}
