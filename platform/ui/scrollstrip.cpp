// One scroll bar drawn inside a list control's client area.
#include "platform/ui/scrollstrip.h"

#include <algorithm>

namespace kui::detail {

namespace {

// Each arrow is a square as long as the bar is thick, unless the bar is too short for two of them.
// A vertical bar 17 wide and 200 high gets arrows of 17 and a track of 166; at 20 high the arrows
// shrink to 10 each and the track is 0.
BarTrack TrackOf(const ScrollStrip& s) {
  int along = s.vertical ? s.rect.Height() : s.rect.Width();
  int across = s.vertical ? s.rect.Width() : s.rect.Height();
  BarTrack t;
  t.arrow = std::min(across, along / 2);
  t.start = (s.vertical ? s.rect.top : s.rect.left) + t.arrow;
  t.len = std::max(0, along - 2 * t.arrow);
  return t;
}

int Along(const ScrollStrip& s, CPoint p) { return s.vertical ? p.y : p.x; }

// The message is sent, not posted, so the control has handled the code by the time this returns.
void Send(HWND h, const ScrollStrip& s, UINT code, int pos = 0) {
  ::SendMessage(h, s.vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<int>(code), pos), 0);
}

}  // namespace

int BarTrack::ThumbLength(int total, int page) const {
  if (total <= 0 || total <= page) return 0;
  // The product is taken in 64 bits, as a track length times a page counted in pixels can exceed
  // an int. With len 166, page 20 and total 100 the thumb is 33 long; with total 1000 it would be
  // 3 and the next line raises it to 8.
  int thumb = static_cast<int>(static_cast<long long>(len) * page / total);
  thumb = std::max(thumb, std::min(8, len));
  return std::min(thumb, len);
}

// Scales pos onto the room left by the thumb, rounding down. With start 17, room 133, pos 40 and
// maxPos 80 the thumb leads at 17 + 66 = 83.
int BarTrack::ThumbLead(int thumbLen, int pos, int maxPos) const {
  return start + (maxPos > 0 ? static_cast<int>(static_cast<long long>(Room(thumbLen)) * pos / maxPos) : 0);
}

int BarTrack::PosAt(int lead, int thumbLen, int maxPos) const {
  const int room = Room(thumbLen);
  // Adding half the room rounds to the nearest position, which undoes the rounding in ThumbLead.
  // For lead 83, room 133 and maxPos 80 this gives 5346 / 133 = 40; without the half it would give
  // 39, and a thumb merely held would slip back.
  const int target = static_cast<int>((static_cast<long long>(lead - start) * maxPos + room / 2) / room);
  // During a drag the pointer may be beyond either end of the track.
  return std::clamp(target, 0, maxPos);
}

void DrawBarArrow(CDC& dc, const CRect& r, bool vertical, bool towardsStart, COLORREF c) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    // The four lines are 1, 3, 5 and 7 pixels long towards the start, and the reverse towards the
    // end, so the tip points outwards.
    int half = towardsStart ? i : 3 - i;
    if (vertical)
      dc.FillSolidRect(cx - half, cy - 2 + i, 2 * half + 1, 1, c);
    else
      dc.FillSolidRect(cx - 2 + i, cy - half, 1, 2 * half + 1, c);
  }
}

void ScrollStrip::SetRange(int newTotal, int newPage) {
  // Raised before the comparison, so that repeating a page of 0 matches the stored 1 and does not
  // count as a change.
  newPage = std::max(newPage, 1);
  if (newTotal != total || newPage != page) disabledArrows = 0;
  total = std::max(newTotal, 0);
  page = newPage;
  // Must come after total and page are stored, since MaxPos() reads both. At pos 80 of 100 with
  // page 20, a new total of 50 moves pos to 30.
  pos = std::clamp(pos, 0, MaxPos());
}

CRect ScrollStrip::ThumbRect() const {
  BarTrack t = TrackOf(*this);
  int len = t.ThumbLength(total, page);
  if (len <= 0) return CRect();
  int lead = t.ThumbLead(len, pos, MaxPos());
  return vertical ? CRect(rect.left, lead, rect.right, lead + len) : CRect(lead, rect.top, lead + len, rect.bottom);
}

ScrollStrip::Part ScrollStrip::HitTest(CPoint p) const {
  if (!shown || !rect.PtInRect(p)) return kNone;
  BarTrack t = TrackOf(*this);
  int a = Along(*this, p);
  if (a < t.start) return kLineUp;
  if (a >= t.start + t.len) return kLineDown;
  CRect th = ThumbRect();
  // With nothing to scroll the track belongs to no part, though the arrows above are still
  // reported.
  if (th.IsRectEmpty()) return kNone;
  int lead = vertical ? th.top : th.left, trail = vertical ? th.bottom : th.right;
  if (a < lead) return kPageUp;
  if (a >= trail) return kPageDown;
  return kThumb;
}

// Only computes: pos is left for the caller to store. A code without a case, such as SB_ENDSCROLL,
// yields the present position.
int ScrollStrip::NewPos(UINT code, int thumbPos, int line) const {
  int p = pos;
  switch (code) {
    case SB_LINEUP: p -= line; break;
    case SB_LINEDOWN: p += line; break;
    case SB_PAGEUP: p -= page; break;
    case SB_PAGEDOWN: p += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = thumbPos; break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = MaxPos(); break;
    default: break;
  }
  return std::clamp(p, 0, MaxPos());
}

bool ScrollStrip::MouseDown(HWND h, CPoint p) {
  switch (HitTest(p)) {
    case kNone:
      // A press on a track without a thumb is still taken, so that it does not reach the list
      // content under the bar.
      return shown && rect.PtInRect(p);
    case kLineUp:
      if (!(disabledArrows & ESB_DISABLE_LTUP)) Send(h, *this, SB_LINEUP);
      return true;
    case kLineDown:
      if (!(disabledArrows & ESB_DISABLE_RTDN)) Send(h, *this, SB_LINEDOWN);
      return true;
    case kPageUp:
      Send(h, *this, SB_PAGEUP);
      return true;
    case kPageDown:
      Send(h, *this, SB_PAGEDOWN);
      return true;
    case kThumb: {
      CRect th = ThumbRect();
      dragging = true;
      // Remembered so that the same pixel of the thumb stays under the pointer; without it the
      // thumb would jump to lead at the pointer.
      dragGrab = Along(*this, p) - (vertical ? th.top : th.left);
      ::SetCapture(h);
      return true;
    }
  }
  return false;
}

bool ScrollStrip::MouseMove(HWND h, CPoint p) {
  if (!dragging) return false;
  BarTrack t = TrackOf(*this);
  int len = t.ThumbLength(total, page);
  // PosAt divides by the room, so a thumb that fills the whole track is answered with 0 here.
  int target = t.Room(len) > 0 ? t.PosAt(Along(*this, p) - dragGrab, len, MaxPos()) : 0;
  // The strip does not move its own pos; the thumb follows only when the control acts on the code.
  Send(h, *this, SB_THUMBTRACK, target);
  return true;
}

bool ScrollStrip::MouseUp(HWND h) {
  if (!dragging) return false;
  // Cleared before the message goes out, so a handler that looks at the bar finds the drag over.
  dragging = false;
  // The capture may have passed to another window meanwhile, and that one must keep it.
  if (::GetCapture() == h) ::ReleaseCapture();
  Send(h, *this, SB_ENDSCROLL);
  return true;
}

void ScrollStrip::Draw(CDC& dc) const {
  if (!shown || rect.IsRectEmpty()) return;
  BarTrack t = TrackOf(*this);
  bool usable = MaxPos() > 0;
  dc.FillSolidRect(&rect, flat ? RGB(240, 240, 240) : RGB(230, 230, 230));
  CRect up = vertical ? CRect(rect.left, rect.top, rect.right, t.start) : CRect(rect.left, rect.top, t.start, rect.bottom);
  CRect down = vertical ? CRect(rect.left, t.start + t.len, rect.right, rect.bottom)
                        : CRect(t.start + t.len, rect.top, rect.right, rect.bottom);
  for (int i = 0; i < 2; ++i) {
    const CRect& r = i == 0 ? up : down;
    // An arrow is greyed when there is nothing to scroll or when its own flag disables it.
    bool off = !usable || (disabledArrows & (i == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN));
    dc.FillSolidRect(&r, flat ? RGB(240, 240, 240) : RGB(225, 225, 225));
    if (!flat) dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(160, 160, 160));
    DrawBarArrow(dc, r, vertical, i == 0, off ? RGB(180, 180, 180) : RGB(96, 96, 96));
  }
  CRect th = ThumbRect();
  if (!th.IsRectEmpty()) {
    dc.FillSolidRect(&th, flat ? RGB(205, 205, 205) : RGB(225, 225, 225));
    if (!flat) dc.Draw3dRect(&th, RGB(255, 255, 255), RGB(160, 160, 160));
  }
}

}  // namespace kui::detail

BOOL InitializeFlatSB(HWND hWnd) {
  if (!::IsWindow(hWnd)) return FALSE;
  ::SendMessage(hWnd, kui::detail::kMsgFlatScrollBars, TRUE, 0);
  return TRUE;
}

BOOL UninitializeFlatSB(HWND hWnd) {
  if (!::IsWindow(hWnd)) return FALSE;
  ::SendMessage(hWnd, kui::detail::kMsgFlatScrollBars, FALSE, 0);
  return TRUE;
}

// TRUE means only that the window exists and the message was sent; the control's reply is not
// looked at.
BOOL FlatSB_EnableScrollBar(HWND hWnd, int wSBflags, UINT wArrows) {
  if (!::IsWindow(hWnd)) return FALSE;
  ::SendMessage(hWnd, kui::detail::kMsgEnableScrollArrows, static_cast<WPARAM>(wSBflags), static_cast<LPARAM>(wArrows));
  return TRUE;
}
