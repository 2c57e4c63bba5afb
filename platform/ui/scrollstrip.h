#pragma once
// The scroll bars of the list controls. The window layer has no non-client scroll bars, so a
// list draws its bars inside its own client area: this record keeps one bar's geometry and
// position, hit-tests and paints it, and turns a press, a thumb drag and a release into the
// WM_VSCROLL / WM_HSCROLL codes the control handles like any other scroll request. Private to
// platform/ui.
#include "platform/gdi/gdi.h"
#include "platform/ui/commonctrls.h"
#include "platform/ui/winuser.h"

namespace kui::detail {

// Framework-private messages the flat scroll-bar functions send to a list control.
constexpr UINT kMsgFlatScrollBars = WM_REFLECT_BASE - 0x40;     // wParam: TRUE flat look
constexpr UINT kMsgEnableScrollArrows = WM_REFLECT_BASE - 0x41;  // wParam: SB_*, lParam: ESB_*

constexpr int kScrollBarSize = 17;

// The geometry along one bar, shared by every bar drawn inside a control: an arrow button at each
// end, the track between them, and the thumb in the track, sized by page / total and placed by
// pos / maxPos.
struct BarTrack {
  int start = 0, len = 0;  // the track along the bar, between the arrows
  int arrow = 0;           // length of each arrow button

  // The thumb's length; 0 when there is nothing to scroll.
  int ThumbLength(int total, int page) const;
  // The thumb's leading edge for a position.
  int ThumbLead(int thumbLen, int pos, int maxPos) const;
  // The room the thumb travels in.
  int Room(int thumbLen) const { return len - thumbLen; }
  // The position whose thumb leads at `lead`, rounded to the nearest and clamped; needs Room > 0.
  int PosAt(int lead, int thumbLen, int maxPos) const;
};

// A small filled triangle pointing up, down, left or right, centred in r.
void DrawBarArrow(CDC& dc, const CRect& r, bool vertical, bool towardsStart, COLORREF c);

struct ScrollStrip {
  bool vertical = true;
  bool shown = false;
  CRect rect;       // client coordinates of the control
  int total = 0;    // units of the whole content (items, or pixels)
  int page = 1;     // units in view
  int pos = 0;      // first unit in view, 0 .. MaxPos()
  bool flat = false;
  UINT disabledArrows = 0;  // ESB_DISABLE_LTUP | ESB_DISABLE_RTDN, until the range changes
  bool dragging = false;
  int dragGrab = 0;  // where in the thumb it was grabbed (pixels from its leading edge)

  enum Part { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

  int MaxPos() const { return total > page ? total - page : 0; }
  // Sets the range; a change of range gives the arrows back.
  void SetRange(int newTotal, int newPage);
  Part HitTest(CPoint p) const;
  CRect ThumbRect() const;
  void Draw(CDC& dc) const;

  // Mouse handling for the control h; each returns true when the bar took the event. A press
  // scrolls (line or page) or starts a thumb drag with the mouse captured.
  bool MouseDown(HWND h, CPoint p);
  bool MouseMove(HWND h, CPoint p);
  bool MouseUp(HWND h);

  // The new first unit for a scroll code (SB_*), `line` units per line.
  int NewPos(UINT code, int thumbPos, int line) const;
};

}  // namespace kui::detail
