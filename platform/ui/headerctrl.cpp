// The header control: its class behaviour (the columns, a click on one, dragging a divider) and the
// CHeaderCtrl wrapper.
#include "platform/ui/listview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/listparts.h"
#include "platform/ui/rowlist.h"

using namespace kui::detail;
using namespace kui::detail::lists;

namespace {

// Lays columns out side by side over the full client height and answers the HDM_ messages about
// them. Columns are stored by index in cols_, while order_ holds the same indexes in display
// order, so inserting, deleting and reordering must keep the two in step. A press starts a divider
// drag or, with HDS_BUTTONS, a column press; both capture the mouse and end on release or when the
// capture is lost. The parent is told through Notify and can refuse a resize. CHeaderCtrl just
// wraps the messages.
constexpr int kDividerSlop = 3;

// ---- header -----------------------------------------------------------------------------------
class HeaderProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case HDM_GETITEMCOUNT:
        return Count();
      case HDM_INSERTITEM: {
        auto* it = reinterpret_cast<const HDITEM*>(lp);
        if (!it) return -1;
        // A position past the end appends and a negative one inserts at the front.
        int pos = std::clamp(static_cast<int>(wp), 0, Count());
        Col c;
        Apply(c, *it);
        cols_.insert(cols_.begin() + pos, c);
        // Columns from pos on have moved up by one in cols_, so their entries in order_ follow.
        // With {0,1,2} and pos 1 this gives {0,2,3}, and the insert below makes it {0,1,2,3}.
        for (int& o : order_)
          if (o >= pos) ++o;
        // Count() already includes the new column, so Count() - 1 is the present size of order_
        // and the largest valid insert position.
        int shown = (it->mask & HDI_ORDER) ? std::clamp(it->iOrder, 0, Count() - 1) : pos;
        order_.insert(order_.begin() + shown, pos);
        ::InvalidateRect(h, nullptr, TRUE);
        return pos;
      }
      case HDM_DELETEITEM: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return FALSE;
        cols_.erase(cols_.begin() + i);
        // The entry itself goes first, then the higher indexes close the gap: deleting column 0
        // from {2,0,1} leaves {2,1}, which becomes {1,0}.
        std::erase(order_, i);
        for (int& o : order_)
          if (o > i) --o;
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      case HDM_GETITEM: {
        int i = static_cast<int>(wp);
        auto* it = reinterpret_cast<HDITEM*>(lp);
        if (!Valid(i) || !it) return FALSE;
        const Col& c = cols_[static_cast<std::size_t>(i)];
        if (it->mask & HDI_WIDTH) it->cxy = c.width;
        if (it->mask & HDI_FORMAT) it->fmt = c.fmt;
        if (it->mask & HDI_LPARAM) it->lParam = c.lParam;
        if (it->mask & HDI_ORDER) it->iOrder = DisplayPos(i);
        if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0) {
          // One character is kept for the ending zero: with cchTextMax 4, "Width" comes back as
          // "Wid".
          std::size_t n = std::min(c.text.size(), static_cast<std::size_t>(it->cchTextMax - 1));
          std::copy_n(c.text.data(), n, it->pszText);
          it->pszText[n] = 0;
        }
        return TRUE;
      }
      case HDM_SETITEM: {
        int i = static_cast<int>(wp);
        auto* it = reinterpret_cast<const HDITEM*>(lp);
        if (!Valid(i) || !it) return FALSE;
        Apply(cols_[static_cast<std::size_t>(i)], *it);
        if (it->mask & HDI_ORDER) {
          // The column is taken out before it is put back, so iOrder is its final place: moving
          // column 0 of {0,1,2} to 2 gives {1,2} and then {1,2,0}.
          std::erase(order_, i);
          order_.insert(order_.begin() + std::clamp(it->iOrder, 0, static_cast<int>(order_.size())), i);
        }
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      case HDM_GETITEMRECT: {
        int i = static_cast<int>(wp);
        if (!Valid(i) || !lp) return FALSE;
        *reinterpret_cast<RECT*>(lp) = ItemRect(h, i);
        return TRUE;
      }
      case WM_SETFONT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        if (lp) ::InvalidateRect(h, nullptr, TRUE);
        return r;
      }
      case WM_LBUTTONDOWN:
        OnPress(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_MOUSEMOVE:
        OnMove(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_LBUTTONUP:
        OnRelease(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_CAPTURECHANGED:
        if (pressed_ >= 0) ::InvalidateRect(h, nullptr, TRUE);
        // Losing the capture drops a press without a click notice and a drag without HDN_ENDTRACK;
        // the width reached so far stays.
        pressed_ = tracking_ = -1;
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        PaintWith(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
        return 0;
      // Draw fills the whole client area itself, so the background needs no erasing.
      case WM_ERASEBKGND:
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  struct Col {
    std::wstring text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
  };

  int Count() const { return static_cast<int>(cols_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  int DisplayPos(int i) const {
    auto it = std::find(order_.begin(), order_.end(), i);
    return it == order_.end() ? i : static_cast<int>(it - order_.begin());
  }

  // Changes just the fields named in the mask. A negative width becomes 0 and a null text empties
  // the title. HDI_ORDER is left to the callers, because the display order is not part of a Col.
  static void Apply(Col& c, const HDITEM& it) {
    if (it.mask & HDI_WIDTH) c.width = std::max(0, it.cxy);
    if (it.mask & HDI_FORMAT) c.fmt = it.fmt;
    if (it.mask & HDI_LPARAM) c.lParam = it.lParam;
    if (it.mask & HDI_TEXT) c.text = it.pszText ? it.pszText : L"";
  }

  // Adds up the widths of the columns shown before i. With widths 100, 50, 80 and order {2,0,1},
  // column 0 runs from 80 to 180. An index that is not in order_ gives an empty rectangle.
  CRect ItemRect(HWND h, int i) const {
    CRect c;
    ::GetClientRect(h, &c);
    int x = 0;
    for (int k : order_) {
      int w = cols_[static_cast<std::size_t>(k)].width;
      if (k == i) return CRect(x, c.top, x + w, c.bottom);
      x += w;
    }
    return CRect();
  }

  // Returns the parent's answer; OnPress and OnMove read nonzero as a refusal. The item data is a
  // local, so the parent can use pitem during the call only.
  LRESULT Notify(HWND h, UINT code, int item) {
    HDITEM hd;
    if (Valid(item)) {
      hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
      hd.cxy = cols_[static_cast<std::size_t>(item)].width;
      hd.fmt = cols_[static_cast<std::size_t>(item)].fmt;
      hd.lParam = cols_[static_cast<std::size_t>(item)].lParam;
    }
    NMHEADER nm;
    nm.iItem = item;
    nm.pitem = &hd;
    return NotifyParent(h, nm.hdr, code);
  }

  // The column whose right edge lies under x (the last one shown when several do), -1 none.
  int DividerAt(HWND h, int x) const {
    int found = -1;
    for (int k : order_) {
      CRect r = ItemRect(h, k);
      // A right edge at 100 is caught from 97 to 103. Since the last match wins, a column of width
      // 0, whose edge coincides with its left neighbour's, can be pulled open again.
      if (std::abs(x - r.right) <= kDividerSlop) found = k;
    }
    return found;
  }

  int ItemAt(HWND h, CPoint p) const {
    for (int k : order_)
      if (ItemRect(h, k).PtInRect(p)) return k;
    return -1;
  }

  void OnPress(HWND h, CPoint p) {
    // Dividers are tested before columns, as the strip around an edge also lies inside a column.
    // They work without HDS_BUTTONS too.
    int d = DividerAt(h, p.x);
    if (d >= 0) {
      if (Notify(h, HDN_BEGINTRACK, d)) return;  // the parent forbids resizing
      tracking_ = d;
      trackX_ = p.x;
      trackW_ = cols_[static_cast<std::size_t>(d)].width;
      ::SetCapture(h);
      return;
    }
    if (!(StyleOf(h) & HDS_BUTTONS)) return;
    pressed_ = ItemAt(h, p);
    if (pressed_ < 0) return;
    pressedIn_ = true;
    ::SetCapture(h);
    ::InvalidateRect(h, nullptr, TRUE);
  }

  void OnMove(HWND h, CPoint p) {
    if (tracking_ >= 0) {
      // Reckoned from the press rather than from the last move, so refused or clamped steps add no
      // drift. Pressed at x 100 with width 80, a mouse at 130 gives 110 and one at 10 gives 0.
      int w = std::max(0, trackW_ + p.x - trackX_);
      Col& c = cols_[static_cast<std::size_t>(tracking_)];
      if (w == c.width) return;
      int before = c.width;
      // The new width is stored before the notice because Notify reads it from cols_; the parent
      // thus sees the proposed width, and a refusal brings the old one back.
      c.width = w;
      if (Notify(h, HDN_ITEMCHANGING, tracking_)) {
        cols_[static_cast<std::size_t>(tracking_)].width = before;
        return;
      }
      ::InvalidateRect(h, nullptr, TRUE);
      Notify(h, HDN_ITEMCHANGED, tracking_);
    } else if (pressed_ >= 0) {
      // The capture brings moves from outside the column as well, so the button rises when the
      // mouse slides off and sinks again when it returns.
      bool in = ItemRect(h, pressed_).PtInRect(p);
      if (in != pressedIn_) {
        pressedIn_ = in;
        ::InvalidateRect(h, nullptr, TRUE);
      }
    }
  }

  void OnRelease(HWND h, CPoint p) {
    if (tracking_ >= 0) {
      // Kept in a local because tracking_ is cleared before the notice; ReleaseCapture also sends
      // WM_CAPTURECHANGED, which resets it.
      int t = tracking_;
      tracking_ = -1;
      if (::GetCapture() == h) ::ReleaseCapture();
      Notify(h, HDN_ENDTRACK, t);
    } else if (pressed_ >= 0) {
      int i = pressed_;
      bool in = ItemRect(h, i).PtInRect(p);
      pressed_ = -1;
      if (::GetCapture() == h) ::ReleaseCapture();
      ::InvalidateRect(h, nullptr, TRUE);
      // Letting go away from the pressed column cancels the click.
      if (in) Notify(h, HDN_ITEMCLICK, i);
    }
  }

  void Draw(HWND h, CDC& dc) {
    CRect c;
    ::GetClientRect(h, &c);
    dc.FillSolidRect(&c, kFaceColor);
    dc.SelectObject(ControlFont(h));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    for (int k : order_) {
      CRect r = ItemRect(h, k);
      // Columns of width 0 stay in the order but have nothing to draw.
      if (r.IsRectEmpty()) continue;
      bool down = k == pressed_ && pressedIn_;
      if (down) dc.FillSolidRect(&r, RGB(215, 215, 215));
      dc.Draw3dRect(&r, down ? RGB(160, 160, 160) : RGB(255, 255, 255), RGB(160, 160, 160));
      const Col& col = cols_[static_cast<std::size_t>(k)];
      CRect t = r;
      t.DeflateRect(kCellPad + 2, 0);
      if (down) t.OffsetRect(1, 1);
      dc.DrawText(CString(col.text), &t, AlignOf(col.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }

  // Indexed by column number, which does not change when a column is merely shown elsewhere.
  std::vector<Col> cols_;
  std::vector<int> order_;  // column indexes from left to right
  // The column held down, -1 for none; pressedIn_ tells whether the mouse is still over it.
  int pressed_ = -1;
  bool pressedIn_ = false;
  // The column whose divider is being dragged, -1 for none; trackX_ and trackW_ are the mouse
  // position and the width at the press.
  int tracking_ = -1;
  int trackX_ = 0, trackW_ = 0;
};

}  // namespace

namespace kui::detail {
void RegisterHeaderClass() {
  ClassInfo header;
  header.name = WC_HEADER;
  header.make = [] { return std::make_unique<HeaderProc>(); };
  RegisterClass(std::move(header));
}
}  // namespace kui::detail

// ---- CHeaderCtrl -------------------------------------------------------------------------------
BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, WC_HEADER, L"", style | WS_CHILD, rect, parent, id);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
// Gives the index really used, which differs from pos when pos was out of range, or -1 for a null
// item.
int CHeaderCtrl::InsertItem(int pos, HDITEM* item) {
  return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::DeleteItem(int pos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(pos))); }
BOOL CHeaderCtrl::GetItem(int pos, HDITEM* item) const {
  return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::SetItem(int pos, HDITEM* item) {
  return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
