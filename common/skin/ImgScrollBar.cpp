/*
 * Runs a vertical bar from mouse, wheel and timer messages. Create loads the six pictures, sizes
 * the window by the track and resets range and steps, so owners set those afterwards. Clicks,
 * repeats and wheel notches go through ScrollBy, which clamps m_nPos and derives m_rcThumb from
 * it; a drag goes the other way, from thumb to position. Moves made with the mouse are posted to
 * the parent, and Draw composes the bar from m_rcThumb and the arrow states. Mouse capture marks a
 * held button throughout.
 */
#include "common/skin/ImgScrollBar.h"

#include <cstdint>
#include <memory>

#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"

namespace {
// Timers: 1 / 2 repeat the up / down arrow, 3 / 4 page up / down, 5 watches the cursor leave.
constexpr UINT_PTR kTimerLineUp = 1, kTimerLineDown = 2, kTimerPageUp = 3, kTimerPageDown = 4, kTimerHover = 5;
constexpr UINT kRepeatMs = 200;
constexpr UINT kHoverMs = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CImgScrollBar, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETFOCUS()
  ON_WM_TIMER()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CImgScrollBar::CImgScrollBar(Notices notices)
    : m_bKeepEnabledLook(FALSE),
      m_bWheel(FALSE),
      m_nUpWidth(0),
      m_nThumbWidth(0),
      m_nDownWidth(0),
      m_nTrackWidth(0),
      m_nUpHeight(0),
      m_nThumbHeight(0),
      m_nDownHeight(0),
      m_nTrackHeight(0),
      m_nUpState(0),
      m_nThumbState(0),
      m_nDownState(0),
      m_pOldFocus(nullptr),
      m_nMax(0),
      m_nPos(0),
      m_nThumbTopMin(0),
      m_nThumbTopMax(0),
      m_nLineStep(1),
      m_nPageStep(10),
      m_bInputEnabled(FALSE),
      m_notices(notices),
      m_nSavedImageDC{},
      m_nSavedBackDC(0),
      m_hOldFocus(nullptr) {}

CImgScrollBar::~CImgScrollBar() {
  CBitmap* images[6] = {&m_bmUp, &m_bmThumb, &m_bmDown, &m_bmTrack, &m_bmUpPressed, &m_bmDownPressed};
  // Each DC gets its original bitmap back before its picture is deleted, because a bitmap still
  // selected into a DC cannot be deleted. A saved state of 0 means Create stopped before that DC
  // was set up.
  for (int i = 0; i < 6; ++i) {
    if (m_nSavedImageDC[i]) m_dcImages[i].RestoreDC(m_nSavedImageDC[i]);
    m_dcImages[i].DeleteDC();
    images[i]->DeleteObject();
  }
  if (m_nSavedBackDC) m_dcBack.RestoreDC(m_nSavedBackDC);
  m_dcBack.DeleteDC();
  m_bmBack.DeleteObject();
  if (m_hWnd) DestroyWindow();
}

BOOL CImgScrollBar::Create(int x, int y, CWnd* pParent, UINT nID, UINT nUp, UINT nThumb, UINT nDown, UINT nTrack,
                           UINT nUpPressed, UINT nDownPressed) {
  CBitmap* images[6] = {&m_bmUp, &m_bmThumb, &m_bmDown, &m_bmTrack, &m_bmUpPressed, &m_bmDownPressed};
  const UINT ids[6] = {nUp, nThumb, nDown, nTrack, nUpPressed, nDownPressed};
  for (int i = 0; i < 6; ++i)
    if (!images[i]->LoadBitmap(ids[i])) return FALSE;
  BITMAP bm{};
  m_bmUp.GetBitmap(&bm);
  m_nUpWidth = bm.bmWidth;
  m_nUpHeight = bm.bmHeight;
  m_bmThumb.GetBitmap(&bm);
  m_nThumbWidth = bm.bmWidth;
  m_nThumbHeight = bm.bmHeight;
  m_bmDown.GetBitmap(&bm);
  m_nDownWidth = bm.bmWidth;
  m_nDownHeight = bm.bmHeight;
  m_bmTrack.GetBitmap(&bm);
  m_nTrackWidth = bm.bmWidth;
  m_nTrackHeight = bm.bmHeight;

  for (int i = 0; i < 6; ++i) {
    m_dcImages[i].CreateCompatibleDC(nullptr);
    m_nSavedImageDC[i] = m_dcImages[i].SaveDC();
    m_dcImages[i].SelectObject(images[i]);
  }

  const wchar_t* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  CRect rc(x, y, x + m_nTrackWidth, y + m_nTrackHeight);
  if (!CWnd::Create(cls, L"", WS_CHILD | WS_VISIBLE, rc, pParent, nID)) return FALSE;

  CClientDC dc(this);
  m_bmBack.CreateCompatibleBitmap(&dc, m_nTrackWidth, m_nTrackHeight);
  m_dcBack.CreateCompatibleDC(&dc);
  m_nSavedBackDC = m_dcBack.SaveDC();
  m_dcBack.SelectObject(&m_bmBack);

  m_nUpState = m_nThumbState = m_nDownState = 0;
  m_rcUp.SetRect(0, 0, m_nUpWidth, m_nUpHeight);
  m_rcDown.SetRect(0, m_nTrackHeight - m_nDownHeight, m_nDownWidth, m_nTrackHeight);
  // The thumb keeps one pixel clear of either arrow. With arrows 1 high, a thumb of 15 and a track
  // of 108 its top runs from 2 to 91.
  m_nThumbTopMin = m_nUpHeight + 1;
  m_nThumbTopMax = m_nTrackHeight - m_nThumbHeight - m_nDownHeight - 1;
  m_nMax = 0;
  m_nPos = 0;
  m_rcThumb = WholeTravel();
  m_nLineStep = 1;
  m_nPageStep = 10;
  return TRUE;
}

// The thumb's hit area for a bar without a range: it fills the space between the arrows, so no
// click there counts as a page. Draw still paints the thumb at its usual height from the top of
// this rectangle.
CRect CImgScrollBar::WholeTravel() const {
  return CRect(0, m_nThumbTopMin, m_nThumbWidth, m_nThumbTopMax + m_nThumbHeight);
}

// Capture is taken on button down and released on button up, so it tells whether the bar's own
// press is in progress.
bool CImgScrollBar::HoldsCapture() const { return m_hWnd && ::GetCapture() == m_hWnd; }

void CImgScrollBar::Notify(UINT message) {
  HWND parent = ::GetParent(m_hWnd);
  ::PostMessage(parent, message, static_cast<WPARAM>(m_nPos), static_cast<LPARAM>(::GetWindowLong(m_hWnd, GWL_ID)));
}

void CImgScrollBar::RedrawNow() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  Draw(&dc);
}

void CImgScrollBar::SetPos(int nPos) {
  ScrollBy(nPos - m_nPos, FALSE);
  RedrawNow();
}

void CImgScrollBar::ScrollBy(int nDelta, BOOL bNotify) {
  if (m_nMax == 0) {
    m_rcThumb = WholeTravel();
  } else {
    m_nPos += nDelta;
    if (m_nPos < 0) m_nPos = 0;
    if (m_nPos > m_nMax) m_nPos = m_nMax;
    int top = m_nThumbTopMin;
    if (m_nPos != 0) {
      // With a range of 50 and thumb tops 2..91, position 25 gives r = 2 and top 2 + 44 = 46;
      // position 50 gives r = 1 and top 91. Position 0 is kept out, as it would divide by zero.
      float r = static_cast<float>(static_cast<double>(m_nMax) / m_nPos);
      if (r == 0.0f) return;
      top = m_nThumbTopMin + static_cast<int>(static_cast<float>(m_nThumbTopMax - m_nThumbTopMin) / r);
    }
    m_rcThumb.SetRect(0, top, m_nThumbWidth, top + m_nThumbHeight);
  }
  // Posted also when clamping left the position as it was, so the parent can get the same value
  // again.
  if (bNotify) Notify(m_notices.scrollBy);
}

void CImgScrollBar::Draw(CDC* pDC) {
  // A paint that arrives while Create has not yet made the back DC draws nothing.
  if (!pDC || !m_dcBack.GetSafeHdc()) return;
  bool disabled = (GetStyle() & WS_DISABLED) && !m_bKeepEnabledLook;
  // The track images hold one cell, so a disabled bar shows the same track as an enabled one;
  // only the pressed arrows are never shown.
  m_dcBack.BitBlt(0, 0, m_nTrackWidth, m_nTrackHeight, &m_dcImages[kTrack], 0, 0, SRCCOPY);
  m_dcBack.BitBlt(0, 0, m_nUpWidth, m_nUpHeight, &m_dcImages[m_nUpState == 2 && !disabled ? kUpPressed : kUp], 0, 0,
                  SRCCOPY);
  m_dcBack.BitBlt(0, m_rcDown.top, m_nDownWidth, m_nDownHeight,
                  &m_dcImages[m_nDownState == 2 && !disabled ? kDownPressed : kDown], 0, 0, SRCCOPY);
  m_dcBack.BitBlt(0, m_rcThumb.top, m_nThumbWidth, m_nThumbHeight, &m_dcImages[kThumb], 0, 0, SRCCOPY);
  pDC->BitBlt(0, 0, m_nTrackWidth, m_nTrackHeight, &m_dcBack, 0, 0, SRCCOPY);
}

void CImgScrollBar::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

void CImgScrollBar::OnDestroy() { CWnd::OnDestroy(); }

// A notch of the wheel (120) is one step of an arrow; the position goes to the parent as an
// arrow's does.
BOOL CImgScrollBar::OnMouseWheel(UINT, short zDelta, CPoint) {
  // A held button blocks the wheel, so that a notch cannot move the thumb during a drag.
  if (!m_bWheel || !m_bInputEnabled || m_nMax == 0 || HoldsCapture()) return FALSE;
  int notches = -zDelta / 120;
  // A wheel that reports less than 120 still moves one step: zDelta 40 divides to 0 and becomes
  // -1, towards position 0.
  if (notches == 0) notches = zDelta > 0 ? -1 : 1;
  const int before = m_nPos;
  ScrollBy(notches * m_nLineStep, FALSE);
  // Unlike an arrow press, a notch at the end of the range posts nothing.
  if (m_nPos != before) {
    Notify(m_notices.scrollBy);
    RedrawNow();
  }
  return TRUE;
}

void CImgScrollBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (HoldsCapture() || !m_bInputEnabled) return;
  // The hover timer would clear the pressed states once the cursor leaves the bar, so it is
  // stopped while the button is held.
  KillTimer(kTimerHover);
  SetCapture();
  if (m_rcUp.PtInRect(point)) {
    m_nUpState = 2;
    ScrollBy(-m_nLineStep, TRUE);
    SetTimer(kTimerLineUp, kRepeatMs);
  } else {
    m_nUpState = 0;
  }
  if (m_rcDown.PtInRect(point)) {
    m_nDownState = 2;
    ScrollBy(m_nLineStep, TRUE);
    SetTimer(kTimerLineDown, kRepeatMs);
  } else {
    m_nDownState = 0;
  }
  if (m_rcThumb.PtInRect(point)) {
    m_nThumbState = 2;
    m_ptDrag = point;
  } else {
    m_nThumbState = 0;
  }
  if (point.y > m_rcUp.bottom && point.y < m_rcThumb.top) {
    ScrollBy(-m_nPageStep, TRUE);
    m_ptPageClick = point;
    SetTimer(kTimerPageUp, kRepeatMs);
  } else if (point.y > m_rcThumb.bottom && point.y < m_rcDown.top) {
    ScrollBy(m_nPageStep, TRUE);
    m_ptPageClick = point;
    SetTimer(kTimerPageDown, kRepeatMs);
  }
  RedrawNow();
  CWnd::OnLButtonDown(nFlags, point);
}

void CImgScrollBar::OnMouseMove(UINT nFlags, CPoint point) {
  RedrawNow();
  if (!HoldsCapture()) SetTimer(kTimerHover, kHoverMs);
  if (m_nThumbState == 2) {
    // A thumb without room to travel cannot be dragged: there is no position to take from it.
    if (m_nThumbTopMax > m_nThumbTopMin) {
      int top = m_rcThumb.top + (point.y - m_ptDrag.y);
      bool limited = false;
      if (top < m_nThumbTopMin) {
        top = m_nThumbTopMin;
        limited = true;
      }
      if (top > m_nThumbTopMax) {
        top = m_nThumbTopMax;
        limited = true;
      }
      m_rcThumb.SetRect(0, top, m_nThumbWidth, top + m_nThumbHeight);
      // At a limit m_ptDrag stays put, so the thumb leaves the end only when the cursor comes back
      // past it. From m_ptDrag.y 50 and top 80 with maximum 91, the cursor at 70 gives 91 and at
      // 49 gives 90.
      if (!limited) m_ptDrag = point;
      if (top == m_nThumbTopMin) {
        m_nPos = 0;
      } else {
        // The inverse of ScrollBy's formula; top is greater than the minimum here, so nothing
        // divides by zero. For tops 2..91 and range 50, top 47 gives 50 / 1.98, truncated to 25.
        float r = static_cast<float>(static_cast<double>(m_nThumbTopMax - m_nThumbTopMin) / (top - m_nThumbTopMin));
        m_nPos = static_cast<int>(static_cast<float>(m_nMax) / r);
      }
      Notify(m_notices.dragStep);
    }
  } else {
    m_nUpState = m_rcUp.PtInRect(point) ? 1 : 0;
    m_nDownState = m_rcDown.PtInRect(point) ? 1 : 0;
    m_nThumbState = 0;
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CImgScrollBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (HoldsCapture()) {
    ::ReleaseCapture();
    SetTimer(kTimerHover, kHoverMs);
    // Hands the focus back to the window that had it before, or to the parent when that window is
    // gone or unknown.
    if (::GetFocus() == m_hWnd) {
      // The handle kept beside m_pOldFocus: the object may be gone with its window.
      if (m_hOldFocus && ::IsWindow(m_hOldFocus) && m_hOldFocus != m_hWnd)
        ::SetFocus(m_hOldFocus);
      else
        ::SetFocus(::GetParent(m_hWnd));
    }
    // Relies on the four repeat timers having the consecutive numbers 1..4; the hover timer
    // started above keeps running.
    for (UINT_PTR id = kTimerLineUp; id <= kTimerPageDown; ++id) KillTimer(id);
    m_nUpState = m_nThumbState = m_nDownState = 0;
    // A drag without a range shrinks the thumb rectangle to the picture's height; this restores
    // the full area.
    if (m_nMax == 0) m_rcThumb = WholeTravel();
    RedrawNow();
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CImgScrollBar::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  m_pOldFocus = pOldWnd;
  m_hOldFocus = pOldWnd ? pOldWnd->m_hWnd : nullptr;
}

void CImgScrollBar::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerLineUp:
      ScrollBy(-m_nLineStep, TRUE);
      break;
    case kTimerLineDown:
      ScrollBy(m_nLineStep, TRUE);
      break;
    case kTimerPageUp:
      ScrollBy(-m_nPageStep, TRUE);
      // Stops once the thumb's top has reached or passed the click; without this the pages would
      // run on beyond that point.
      if (m_ptPageClick.y >= m_rcThumb.top) KillTimer(kTimerPageUp);
      break;
    case kTimerPageDown:
      ScrollBy(m_nPageStep, TRUE);
      if (m_rcThumb.bottom >= m_ptPageClick.y) KillTimer(kTimerPageDown);
      break;
    // Cursor and window rectangle are both in screen coordinates. While the cursor is inside, the
    // timer keeps running; outside, it ends itself and clears the hover states.
    case kTimerHover: {
      POINT cursor;
      ::GetCursorPos(&cursor);
      CRect rc;
      GetWindowRect(&rc);
      if (rc.PtInRect(cursor)) return;
      KillTimer(kTimerHover);
      m_nUpState = m_nThumbState = m_nDownState = 0;
      RedrawNow();
      return;
    }
    default:
      break;
  }
  InvalidateRect(nullptr, FALSE);
  CWnd::OnTimer(nIDEvent);
}

namespace kskin {

namespace {
constexpr int kPlainBarWidth = 17;
}  // namespace

BOOL WheelToList(CWnd* owner, UINT nFlags, short zDelta, CPoint screenPt, std::initializer_list<WheelList> lists) {
  if (!owner) return FALSE;
  CPoint at = screenPt;
  owner->ScreenToClient(&at);
  for (const WheelList& l : lists) {
    // The first visible bar whose area holds the point decides: if it refuses the wheel, its FALSE
    // is returned and later lists are not tried.
    if (!l.bar || !::IsWindow(l.bar->m_hWnd) || !l.bar->IsWindowVisible() || !l.area.PtInRect(at)) continue;
    return static_cast<BOOL>(
        l.bar->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, static_cast<WORD>(zDelta)), MAKELPARAM(screenPt.x, screenPt.y)));
  }
  return FALSE;
}

void RegisterPlainBarPictures(UINT nUp, UINT nThumb, UINT nDown, UINT nTrack, UINT nUpPressed, UINT nDownPressed,
                              int trackHeight) {
  constexpr int kWidth = kPlainBarWidth;
  struct Picture {
    UINT id;
    int height;
    COLORREF fill;
  };
  const Picture pictures[] = {{nUp, kWidth, RGB(200, 200, 200)},         {nDown, kWidth, RGB(200, 200, 200)},
                              {nThumb, 40, RGB(170, 170, 170)},           {nUpPressed, kWidth, RGB(140, 140, 140)},
                              {nDownPressed, kWidth, RGB(140, 140, 140)}, {nTrack, trackHeight, RGB(235, 235, 235)}};
  for (const Picture& p : pictures) {
    if (kgdi::LoadBitmapResource(p.id)) continue;
    // Copied for the lambda, which must not refer to the local table after this function returns.
    const int height = p.height;
    const COLORREF fill = p.fill;
    kgdi::RegisterBitmapResource(p.id, [height, fill] {
      auto s = std::make_shared<kgdi::Surface>(kPlainBarWidth, height, kgdi::ToPixel(fill));
      const std::uint32_t edge = kgdi::ToPixel(RGB(120, 120, 120));
      for (int y = 0; y < height; ++y) {
        std::uint32_t* row = s->Row(y);
        for (int x = 0; x < kPlainBarWidth; ++x)
          if (x == 0 || y == 0 || x == kPlainBarWidth - 1 || y == height - 1) row[x] = edge;
      }
      return s;
    });
  }
}

}  // namespace kskin
