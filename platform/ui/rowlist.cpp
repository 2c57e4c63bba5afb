/*
 * Keeps a list of equal rows with its own scroll bar, and gives controls their painting and
 * notification helpers. The list's top row is the scroll position that counts: Layout limits it
 * and copies it into the bar. Press and Drag change only the bar's pos, so the rows stay put until
 * that value is handed back, for instance through ScrollTo. After a direct change of area, count
 * or row height, Layout must run before drawing or hit testing, or the bar works with old numbers.
 */
#include "platform/ui/rowlist.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/paintdc.h"

namespace kui::detail {

namespace {

// The bar's geometry along its height: arrow buttons of a fixed size at both ends.
BarTrack TrackOf(const VBar& b) {
  BarTrack t;
  t.arrow = VBar::kWidth;
  t.start = b.rect.top + VBar::kWidth;
  // A bar shorter than its two arrows gets a track of length 0, not a negative one.
  t.len = std::max(0, b.rect.Height() - 2 * VBar::kWidth);
  return t;
}

}  // namespace

// ---- VBar ---------------------------------------------------------------------------------------
void VBar::Clamp() { pos = std::max(0, std::min(pos, MaxPos())); }

CRect VBar::ThumbRect() const {
  BarTrack t = TrackOf(*this);
  int len = t.ThumbLength(total, page);
  // Without a thumb this is an empty rectangle at the track's start, so Press takes the whole
  // track as below the thumb and pages down.
  if (len <= 0) return CRect(rect.left, t.start, rect.right, t.start);
  int y = t.ThumbLead(len, pos, MaxPos());
  return CRect(rect.left, y, rect.right, y + len);
}

void VBar::Draw(CDC& dc) const {
  if (rect.IsRectEmpty()) return;
  dc.FillSolidRect(&rect, RGB(240, 240, 240));
  bool active = total > page;
  COLORREF arrow = active ? RGB(96, 96, 96) : RGB(191, 191, 191);
  CRect upBox(rect.left, rect.top, rect.right, rect.top + kWidth);
  CRect downBox(rect.left, rect.bottom - kWidth, rect.right, rect.bottom);
  DrawBarArrow(dc, upBox, true, true, arrow);
  DrawBarArrow(dc, downBox, true, false, arrow);
  if (active) {
    CRect t = ThumbRect();
    t.DeflateRect(2, 0);
    dc.FillSolidRect(&t, RGB(205, 205, 205));
  }
}

bool VBar::Press(CPoint p) {
  if (!rect.PtInRect(p)) return false;
  // With nothing to scroll the press is still consumed.
  if (total <= page) return true;
  CRect t = ThumbRect();
  if (p.y < rect.top + kWidth)
    --pos;
  else if (p.y >= rect.bottom - kWidth)
    ++pos;
  else if (p.y < t.top)
    pos -= page;
  else if (p.y >= t.bottom)
    pos += page;
  else
    grab = p.y - t.top;
  // Steps may overshoot: with total 10, page 4 and pos 5, a page down gives 9, cut back to 6.
  Clamp();
  return true;
}

bool VBar::Drag(CPoint p) {
  if (grab < 0) return false;
  BarTrack t = TrackOf(*this);
  int len = t.ThumbLength(total, page);
  // Subtracting grab keeps the pressed spot of the thumb under the pointer. Without room to move,
  // pos stays and the drag still counts as handled.
  if (t.Room(len) > 0) pos = t.PosAt(p.y - grab, len, MaxPos());
  return true;
}

// ---- RowList ------------------------------------------------------------------------------------
int RowList::Visible() const { return std::max(1, area.Height() / std::max(rowHeight, 1)); }

void RowList::Layout() {
  // An area 100 high with rows of 16 shows 6 whole rows, so with 20 rows top ends at 14 at most.
  top = std::max(0, std::min(top, std::max(0, count - Visible())));
  if (HasBar()) {
    bar.rect = CRect(area.right - VBar::kWidth, area.top, area.right, area.bottom);
    bar.total = count;
    bar.page = Visible();
    bar.pos = top;
  } else {
    // The empty rectangle makes Press refuse every point and Draw return at once.
    bar.rect = CRect();
    bar.total = 0;
    bar.pos = 0;
  }
}

CRect RowList::RowsRect() const {
  CRect r = area;
  if (HasBar()) r.right -= VBar::kWidth;
  return r;
}

CRect RowList::RowRect(int row) const {
  CRect r = RowsRect();
  int y = area.top + (row - top) * rowHeight;
  return CRect(r.left, y, r.right, y + rowHeight);
}

int RowList::RowAt(CPoint p) const {
  CRect r = RowsRect();
  if (!r.PtInRect(p)) return -1;
  // With top 3 and rows of 16, a point 40 below the area's top gives 3 + 2 = row 5.
  int row = top + (p.y - area.top) / std::max(rowHeight, 1);
  return row >= 0 && row < count ? row : -1;
}

void RowList::ScrollTo(int row) {
  top = row;
  Layout();
}

void RowList::EnsureVisible(int row) {
  if (row < 0) return;
  if (row < top)
    top = row;
  else if (row >= top + Visible())
    top = row - Visible() + 1;
  // Scrolls no further than needed: with 6 rows in view from 0, row 9 moves top to 4.
  Layout();
}

void RowList::Draw(CDC& dc, COLORREF background, const std::function<void(CDC&, int, const CRect&)>& drawRow) const {
  CRect rows = RowsRect();
  if (background != kNoFill) dc.FillSolidRect(&rows, background);
  int saved = dc.SaveDC();
  dc.IntersectClipRect(&rows);
  // Goes one row past the whole ones, so that a partly visible last row is painted too; the clip
  // cuts it off.
  for (int i = top; i < count && i <= top + Visible(); ++i) drawRow(dc, i, RowRect(i));
  // Must come before the bar is drawn, as the clip leaves the bar's strip out.
  dc.RestoreDC(saved);
  if (HasBar()) bar.Draw(dc);
}

// ---- shared helpers -------------------------------------------------------------------------------
DWORD StyleOf(HWND h) { return static_cast<DWORD>(::GetWindowLongPtr(h, GWL_STYLE)); }

CFont* ControlFont(HWND h) {
  auto hf = reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0));
  CFont* f = hf ? CFont::FromHandle(hf) : nullptr;
  return f ? f : kui::DefaultGuiFont();
}

int FontHeight(CFont* font) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont* old = dc.SelectObject(font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  // The caller's font must not stay selected in a DC that is about to go.
  dc.SelectObject(old);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

LRESULT PaintControl(HWND h, UINT msg, WPARAM wp, const std::function<void(CDC&)>& draw) {
  if (msg == WM_PRINTCLIENT) {
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wp));
    if (!dc) return 0;
    // This DC belongs to the sender, so whatever draw selects or sets is undone afterwards.
    int saved = dc->SaveDC();
    draw(*dc);
    dc->RestoreDC(saved);
    return 0;
  }
  PAINTSTRUCT ps;
  ::BeginPaint(h, &ps);
  if (CDC* dc = CDC::FromHandle(ps.hdc); dc && dc->GetSafeHdc()) draw(*dc);
  ::EndPaint(h, &ps);
  return 0;
}

void NotifyParent(HWND h, UINT code) {
  HWND parent = ::GetParent(h);
  if (!parent) return;
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(h), static_cast<int>(code)), reinterpret_cast<LPARAM>(h));
}

void FillCtlBackground(HWND control, CDC& dc, UINT ctlMsg, COLORREF bk, COLORREF text, const CRect& r) {
  // Set before the parent is asked, so its handler can replace both colours.
  dc.SetTextColor(text);
  dc.SetBkColor(bk);
  HWND parent = ::GetParent(control);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(parent, ctlMsg, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(control)));
  if (brush) {
    CBrush b;
    if (b.Attach(brush)) {
      auto data = b.Brush();
      if (data && !data->hollow) dc.FillRect(&r, &b);
      // The brush stays the parent's; without the detach, b would delete it on leaving.
      b.Detach();
      return;
    }
  }
  // Reads the colour back from the DC, since the parent may have changed it without returning a
  // brush.
  dc.FillSolidRect(&r, dc.GetBkColor());
}

}  // namespace kui::detail
