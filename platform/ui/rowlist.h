#pragma once
// What the combo box's drop-down, the file dialog's folder list and the rich edit share: a
// vertical scroll bar drawn inside a control's client area (the window layer has no non-client
// scroll bars), and a list of equal rows with such a bar; and the helpers every control of this
// layer draws and notifies with. Private to platform/ui.
#include <functional>

#include "platform/gdi/gdi.h"
#include "platform/ui/scrollstrip.h"
#include "platform/ui/winuser.h"

namespace kui::detail {

// A vertical bar over `total` units of which `page` are in view, the first at `pos`. Its geometry
// and arrows are the list controls' (BarTrack, scrollstrip.h); it moves `pos` itself in place of
// sending scroll messages, and keeps its own simpler look.
struct VBar {
  static constexpr int kWidth = kScrollBarSize;
  CRect rect;  // client coordinates
  int total = 0, page = 1, pos = 0;
  int grab = -1;  // while the thumb is dragged: where in it the press was, else -1

  int MaxPos() const { return total > page ? total - page : 0; }
  void Clamp();
  CRect ThumbRect() const;
  void Draw(CDC& dc) const;
  // A press in the bar: an arrow moves one unit, the track a page, the thumb starts a drag.
  // False when the point is not in the bar.
  bool Press(CPoint p);
  // While dragging: the thumb follows the pointer. False when no drag is going on.
  bool Drag(CPoint p);
  void Release() { grab = -1; }
};

// Rows of one height in `area`, scrolled by whole rows, with a bar when they do not all fit.
struct RowList {
  CRect area;  // client coordinates
  int rowHeight = 16;
  int count = 0;
  int top = 0;  // the first row in view
  VBar bar;

  int Visible() const;  // rows that fit
  bool HasBar() const { return count > Visible(); }
  // Recomputes the bar after a change of area, count or top.
  void Layout();
  CRect RowsRect() const;
  CRect RowRect(int row) const;  // may lie outside the area
  // The row under a client point, -1 when none (the bar, outside, past the last row).
  int RowAt(CPoint p) const;
  void ScrollTo(int row);
  void EnsureVisible(int row);
  // Fills the rows' area with `background` (unless kNoFill), has drawRow paint each row in view (clipped to the
  // rows' area) and draws the bar.
  void Draw(CDC& dc, COLORREF background, const std::function<void(CDC&, int row, const CRect&)>& drawRow) const;
};

constexpr COLORREF kNoFill = 0xFFFFFFFF;

// The colours every control of this layer draws with.
constexpr COLORREF kFaceColor = RGB(240, 240, 240);
constexpr COLORREF kTextColor = RGB(0, 0, 0);
constexpr COLORREF kGrayTextColor = RGB(109, 109, 109);
constexpr COLORREF kHighlightColor = RGB(0, 120, 215);
constexpr COLORREF kHighlightTextColor = RGB(255, 255, 255);
constexpr COLORREF kWindowColor = RGB(255, 255, 255);

// A window's style bits (GWL_STYLE).
DWORD StyleOf(HWND h);
// The font a control draws with: its WM_SETFONT font, else the default GUI font.
CFont* ControlFont(HWND h);
// The line height (tmHeight) of a font.
int FontHeight(CFont* font);
// Paints through WM_PAINT (BeginPaint) or into the DC of WM_PRINTCLIENT.
LRESULT PaintControl(HWND h, UINT msg, WPARAM wp, const std::function<void(CDC&)>& draw);
// WM_COMMAND with the notification code to the control's parent.
void NotifyParent(HWND h, UINT code);
// Sets the text and background colours, asks the control's parent for its brush
// (WM_CTLCOLOR*, lParam the control) and fills the rectangle with it, or with `bk` when the
// parent gives none. A hollow brush fills nothing.
void FillCtlBackground(HWND control, CDC& dc, UINT ctlMsg, COLORREF bk, COLORREF text, const CRect& r);

}  // namespace kui::detail
