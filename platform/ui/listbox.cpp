// The list box: its class behaviour (items, selection, scrolling, painting, mouse and keys) and
// the CListBox wrapper.
#include "platform/ui/listbox.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/rowlist.h"
#include "platform/ui/scrollstrip.h"

using namespace kui::detail;

namespace {

// Implements the list box as a message-driven class object, plus a thin wrapper that turns method
// calls into those messages. Messages change the items, the marks, the caret and the scroll
// position. Layout then derives the view rectangle and both scroll bars from that state, and it
// has to run before view_ or top_ is relied on. Mouse and key handlers compare the selection
// before and after, and notify the parent only of a real change. Programmatic changes made through
// messages send no selection notice.
bool LowerEqual(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

// Case-insensitive order of two item texts (sorted lists).
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal beginnings the shorter text sorts first, so "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

class ListBoxProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        std::wstring text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
        int n = Count();
        int at;
        if (msg == LB_ADDSTRING) {
          at = n;
          if (StyleOf(h) & LBS_SORT) {
            // Walks past smaller and equal texts, so a new item lands after its equals: adding "b"
            // to "a", "B", "c" gives index 2.
            at = 0;
            while (at < n && CompareNoCase(items_[static_cast<std::size_t>(at)].text, text) <= 0) ++at;
          }
        } else {
          // The signed cast brings back a -1 passed through the unsigned wParam; it means append.
          // An explicit position is used as given, even in a sorted list.
          at = static_cast<int>(static_cast<std::intptr_t>(wp));
          if (at == -1) at = n;
          if (at < 0 || at > n) return LB_ERR;
        }
        items_.insert(items_.begin() + at, Item{std::move(text), 0, false});
        // Caret and anchor follow their items when one is inserted at or before them. With n = 0
        // there was no item under the caret, so it stays at 0 for the first one.
        if (caret_ >= at && n > 0) ++caret_;
        if (anchor_ >= at) ++anchor_;
        Changed(h);
        return at;
      }
      case LB_DELETESTRING: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return LB_ERR;
        items_.erase(items_.begin() + i);
        // A caret behind the removed item moves down with its own item; a caret on it stays and so
        // lands on the next one. If the last of three items goes while the caret is at 2, Count()
        // is now 2 and the caret becomes 1. In an emptied list it rests at 0.
        if (caret_ > i || caret_ >= Count()) caret_ = std::max(0, caret_ - 1);
        // The anchor has no substitute when its item goes: it is unset, and the next range starts
        // afresh.
        if (anchor_ == i) anchor_ = -1;
        else if (anchor_ > i) --anchor_;
        Changed(h);
        return Count();
      }
      // Only the state tied to items is reset; the row height and the horizontal extent stay as
      // set.
      case LB_RESETCONTENT:
        items_.clear();
        caret_ = 0;
        anchor_ = -1;
        top_ = 0;
        xoff_ = 0;
        Changed(h);
        return 0;
      case LB_GETCOUNT:
        return Count();
      case LB_GETTEXT: {
        int i = static_cast<int>(wp);
        if (!Valid(i) || !lp) return LB_ERR;
        const std::wstring& t = items_[static_cast<std::size_t>(i)].text;
        // The caller's buffer must hold the text and its terminator, one more than LB_GETTEXTLEN
        // reports; no size is passed that could be checked here.
        std::copy(t.begin(), t.end(), reinterpret_cast<wchar_t*>(lp));
        reinterpret_cast<wchar_t*>(lp)[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
      }
      case LB_GETTEXTLEN: {
        int i = static_cast<int>(wp);
        return Valid(i) ? static_cast<LRESULT>(items_[static_cast<std::size_t>(i)].text.size()) : LB_ERR;
      }
      case LB_GETITEMDATA: {
        int i = static_cast<int>(wp);
        return Valid(i) ? items_[static_cast<std::size_t>(i)].data : LB_ERR;
      }
      case LB_SETITEMDATA: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return LB_ERR;
        items_[static_cast<std::size_t>(i)].data = lp;
        return 0;
      }
      case LB_GETSEL: {
        int i = static_cast<int>(wp);
        return Valid(i) ? (items_[static_cast<std::size_t>(i)].sel ? 1 : 0) : LB_ERR;
      }
      case LB_SETSEL: {
        // Here wParam is the new state and lParam the index, with -1 standing for all items. Caret
        // and anchor do not move.
        if (!Multi(h)) return LB_ERR;
        int i = static_cast<int>(lp);
        if (i == -1) {
          for (auto& it : items_) it.sel = wp != 0;
        } else {
          if (!Valid(i)) return LB_ERR;
          items_[static_cast<std::size_t>(i)].sel = wp != 0;
        }
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      case LB_SELITEMRANGE: {
        if (!Multi(h)) return LB_ERR;
        // The ends may come in either order, and indexes past the list are skipped: 5 and 2 in a
        // list of four items mark 2 and 3. Each end has only 16 bits.
        int a = LOWORD(static_cast<std::uintptr_t>(lp)), b = HIWORD(static_cast<std::uintptr_t>(lp));
        for (int i = std::min(a, b); i <= std::max(a, b) && i < Count(); ++i) items_[static_cast<std::size_t>(i)].sel = wp != 0;
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      case LB_GETCURSEL:
        // With multiple selection this reports the caret, whether or not that item is selected.
        if (Multi(h)) return Count() ? caret_ : LB_ERR;
        return CurSel();
      case LB_SETCURSEL: {
        if (Multi(h)) return LB_ERR;
        int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        // An invalid index, -1 included, clears the selection. The answer is then LB_ERR although
        // the clearing has been done.
        SelectOnly(Valid(i) ? i : -1);
        if (!Valid(i)) {
          ::InvalidateRect(h, nullptr, TRUE);
          return LB_ERR;
        }
        caret_ = i;
        EnsureVisible(h, i);
        ::InvalidateRect(h, nullptr, TRUE);
        return i;
      }
      case LB_GETSELCOUNT:
      case LB_GETSELITEMS: {
        if (!Multi(h)) return LB_ERR;
        // Counting and listing share the loop. Listing stops when the caller's array is full and
        // returns the number written, in ascending order; counting ignores both parameters.
        int max = static_cast<int>(wp), got = 0;
        auto* out = reinterpret_cast<int*>(lp);
        for (int i = 0; i < Count(); ++i) {
          if (!items_[static_cast<std::size_t>(i)].sel) continue;
          if (msg == LB_GETSELITEMS) {
            if (got >= max || !out) break;
            out[got] = i;
          }
          ++got;
        }
        return got;
      }
      case LB_GETCARETINDEX:
        return caret_;
      case LB_SETCARETINDEX: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return LB_ERR;
        caret_ = i;
        EnsureVisible(h, i);
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      case LB_GETANCHORINDEX:
        return anchor_;
      case LB_SETANCHORINDEX: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return LB_ERR;
        anchor_ = i;
        return 0;
      }
      case LB_GETTOPINDEX:
        return top_;
      case LB_SETTOPINDEX: {
        int i = static_cast<int>(wp);
        // An empty list accepts any index that is not negative, and ScrollTo then clamps it to 0.
        if (i < 0 || (i >= Count() && Count() > 0)) return LB_ERR;
        ScrollTo(h, i);
        return 0;
      }
      case LB_GETITEMHEIGHT:
        return ItemH(h);
      case LB_SETITEMHEIGHT: {
        int v = static_cast<int>(lp);
        // One height serves all rows, so the index in wParam is not looked at.
        if (v <= 0 || v > 255) return LB_ERR;
        itemH_ = v;
        Changed(h);
        return 0;
      }
      case LB_GETITEMRECT: {
        int i = static_cast<int>(wp);
        // Item 0 of an empty list is accepted too, which gives the place where a first item would
        // appear.
        if (!lp || (!Valid(i) && !(i == 0 && Count() == 0))) return LB_ERR;
        Layout(h);
        // Rows scrolled out of view still get a rectangle. With the view's top at 0, height 16 and
        // top_ = 3, item 5 spans 32 to 48 and item 1 spans -32 to -16.
        int ih = ItemH(h);
        *reinterpret_cast<RECT*>(lp) = CRect(view_.left, view_.top + (i - top_) * ih, view_.right, view_.top + (i - top_ + 1) * ih);
        return 1;
      }
      case LB_ITEMFROMPOINT:
        return ItemFromPoint(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
      case LB_SELECTSTRING: {
        int found = Find(static_cast<int>(static_cast<std::intptr_t>(wp)), lp ? reinterpret_cast<const wchar_t*>(lp) : L"",
                         msg == LB_FINDSTRINGEXACT);
        if (msg == LB_SELECTSTRING && found >= 0) {
          // A multiple-selection list adds the found item to its marks; a single-selection list
          // replaces its mark.
          if (Multi(h)) {
            items_[static_cast<std::size_t>(found)].sel = true;
          } else {
            SelectOnly(found);
          }
          caret_ = found;
          EnsureVisible(h, found);
          ::InvalidateRect(h, nullptr, TRUE);
        }
        return found;
      }
      case LB_GETHORIZONTALEXTENT:
        return extent_;
      case LB_SETHORIZONTALEXTENT:
        extent_ = std::max(0, static_cast<int>(wp));
        Changed(h);
        return 0;

      case kMsgFlatScrollBars:
        vbar_.flat = hbar_.flat = wp != 0;
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case kMsgEnableScrollArrows:
        if (wp == static_cast<WPARAM>(SB_VERT) || wp == static_cast<WPARAM>(SB_BOTH)) vbar_.disabledArrows = static_cast<UINT>(lp);
        if (wp == static_cast<WPARAM>(SB_HORZ) || wp == static_cast<WPARAM>(SB_BOTH)) hbar_.disabledArrows = static_cast<UINT>(lp);
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;

      case WM_SETFONT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        // Drops the cached height so that ItemH measures the new font. A height set by
        // LB_SETITEMHEIGHT still takes precedence.
        fontH_ = 0;
        if (lp) ::InvalidateRect(h, nullptr, TRUE);
        return r;
      }
      case WM_SIZE:
      case WM_ENABLE:
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        ::InvalidateRect(h, nullptr, FALSE);
        Notify(h, focused_ ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
      // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so
      // it has to select as well.
      case WM_LBUTTONDBLCLK:
        OnPress(h, static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), msg == WM_LBUTTONDBLCLK);
        return 0;
      case WM_MOUSEMOVE:
        OnMove(h, static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_LBUTTONUP:
        // The bars come first, so that a release ending a thumb drag is not taken for the end of a
        // selection drag.
        if (vbar_.MouseUp(h) || hbar_.MouseUp(h)) return 0;
        if (tracking_) {
          tracking_ = false;
          if (::GetCapture() == h) ::ReleaseCapture();
        }
        return 0;
      case WM_CAPTURECHANGED:
        // The capture may be taken away without a button release, so every drag ends here too.
        tracking_ = false;
        vbar_.dragging = hbar_.dragging = false;
        return 0;
      case WM_MOUSEWHEEL: {
        // The high word is signed: positive turns move towards the top. One notch of 120 scrolls
        // three rows, so -240 goes six rows down.
        int delta = static_cast<short>(HIWORD(wp));
        ScrollTo(h, top_ - delta / 120 * 3);
        return 0;
      }
      case WM_VSCROLL:
      case WM_HSCROLL: {
        Layout(h);
        ScrollStrip& bar = msg == WM_VSCROLL ? vbar_ : hbar_;
        // A line step is one row vertically but 8 pixels horizontally, since the vertical bar
        // counts items and the horizontal one pixels.
        int p = bar.NewPos(LOWORD(wp), HIWORD(wp), msg == WM_VSCROLL ? 1 : 8);
        if (msg == WM_VSCROLL)
          ScrollTo(h, p);
        else if (p != xoff_) {
          xoff_ = p;
          ::InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
      }
      case WM_KEYDOWN:
        OnKey(h, static_cast<int>(wp));
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        Paint(h, msg, wp);
        return 0;
      case WM_ERASEBKGND:
        // Reported as done without drawing, because Draw fills the view itself; erasing first
        // would flicker.
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  struct Item {
    std::wstring text;
    LPARAM data = 0;
    bool sel = false;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  static bool Multi(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  static bool Extended(HWND h) { return (StyleOf(h) & LBS_EXTENDEDSEL) != 0; }

  // Finds the first marked item. Single-selection lists change their marks through SelectOnly, so
  // there is at most one to find.
  int CurSel() const {
    for (int i = 0; i < Count(); ++i)
      if (items_[static_cast<std::size_t>(i)].sel) return i;
    return LB_ERR;
  }
  // An invalid index leaves nothing selected, which LB_SETCURSEL uses to clear the list.
  void SelectOnly(int i) {
    for (auto& it : items_) it.sel = false;
    if (Valid(i)) items_[static_cast<std::size_t>(i)].sel = true;
  }
  // Rewrites every mark, so a range that shrinks during a drag also unmarks the items it leaves.
  void SelectRange(int a, int b) {
    for (int i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)].sel = i >= std::min(a, b) && i <= std::max(a, b);
  }
  // A snapshot of the marks, compared after a user action to decide whether LBN_SELCHANGE is due.
  std::vector<bool> Selection() const {
    std::vector<bool> v;
    for (auto& it : items_) v.push_back(it.sel);
    return v;
  }

  // Sent synchronously and only with LBS_NOTIFY. The parent may query the list from its handler,
  // so callers update caret and marks first.
  void Notify(HWND h, UINT code) {
    if (!(StyleOf(h) & LBS_NOTIFY)) return;
    if (HWND parent = ::GetParent(h)) ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(h), static_cast<int>(code)), reinterpret_cast<LPARAM>(h));
  }

  int ItemH(HWND h) {
    // An explicit height wins; otherwise the font's height is measured once and kept until
    // WM_SETFONT resets it.
    if (itemH_ > 0) return itemH_;
    if (fontH_ <= 0) fontH_ = FontHeight(ControlFont(h));
    return fontH_;
  }

  int RowsInView(HWND h) {
    Layout(h);
    // Counts whole rows only, so 100 pixels with rows of 16 give 6. The minimum of 1 keeps paging
    // and scrolling working in a tiny window.
    return std::max(1, view_.Height() / ItemH(h));
  }
  // The highest top index that still fills the view: 20 items with 6 rows give 14.
  int MaxTop(HWND h) { return std::max(0, Count() - RowsInView(h)); }

  // The view (client area less the bars) and the bars' places and ranges.
  void Layout(HWND h) {
    CRect c;
    ::GetClientRect(h, &c);
    DWORD st = StyleOf(h);
    int ih = ItemH(h);
    bool always = (st & LBS_DISABLENOSCROLL) != 0;
    bool v = false, hz = false;
    CRect view = c;
    // Each bar takes room that may make the other one necessary, hence two passes. Six rows of 16
    // just fit a height of 96, but if the extent needs a horizontal bar, the second pass finds
    // fewer than six rows and adds the vertical bar. The view only shrinks between passes, so a
    // bar once needed stays.
    for (int pass = 0; pass < 2; ++pass) {
      int rows = std::max(1, view.Height() / ih);
      v = (st & WS_VSCROLL) && (always || Count() > rows);
      hz = (st & WS_HSCROLL) && (always || extent_ > view.Width());
      view = c;
      if (v) view.right = std::max(view.left, view.right - kScrollBarSize);
      if (hz) view.bottom = std::max(view.top, view.bottom - kScrollBarSize);
    }
    view_ = view;
    int rows = std::max(1, view.Height() / ih);
    vbar_.vertical = true;
    vbar_.shown = v;
    vbar_.rect = CRect(view.right, c.top, c.right, view.bottom);
    vbar_.SetRange(Count(), rows);
    // Pulls the position back after items were removed or the window grew: 10 items with 6 rows
    // allow at most 4.
    top_ = std::clamp(top_, 0, std::max(0, Count() - rows));
    vbar_.pos = top_;
    hbar_.vertical = false;
    hbar_.shown = hz;
    hbar_.rect = CRect(c.left, view.bottom, view.right, c.bottom);
    hbar_.SetRange(extent_, view.Width());
    // Content that fits the width again returns to its left edge.
    if (extent_ <= view.Width()) xoff_ = 0;
    xoff_ = std::clamp(xoff_, 0, hbar_.MaxPos());
    hbar_.pos = xoff_;
  }

  // For changes that affect the number or size of rows: the layout is settled first, so the
  // repaint uses a valid top_.
  void Changed(HWND h) {
    Layout(h);
    ::InvalidateRect(h, nullptr, TRUE);
  }

  // Scrolling repaints at once, so that what a drag draws over the list afterwards (an
  // insertion mark) stays on top.
  void ScrollTo(HWND h, int top) {
    // MaxTop runs Layout, which may itself correct top_, so the comparison has to come after it.
    // An unchanged position causes no repaint.
    int t = std::clamp(top, 0, MaxTop(h));
    if (t == top_) return;
    top_ = t;
    Changed(h);
    ::UpdateWindow(h);
  }

  void EnsureVisible(HWND h, int i) {
    // Scrolls no further than needed: with 5 rows and top_ = 2, item 9 moves the top to 5, so that
    // 5 to 9 are shown.
    int rows = RowsInView(h);
    if (i < top_) ScrollTo(h, i);
    else if (i >= top_ + rows) ScrollTo(h, i - rows + 1);
  }

  // The item under a client point, -1 when none.
  int ItemAt(HWND h, CPoint p) {
    Layout(h);
    // Points on the bars lie outside view_ and hit no item, and neither does the blank space below
    // the last row. With top_ = 3, rows of 16 and a point 40 pixels down, the result is 3 + 2 = 5.
    if (!view_.PtInRect(p)) return -1;
    int i = top_ + (p.y - view_.top) / ItemH(h);
    return Valid(i) ? i : -1;
  }

  LRESULT ItemFromPoint(HWND h, CPoint p) {
    Layout(h);
    // The low word is the nearest item and the high word tells whether the point lay outside. An
    // empty list answers item 0, outside.
    if (Count() == 0) return MAKELRESULT(0, 1);
    int ih = ItemH(h);
    int dy = p.y - view_.top;
    // A point above the view needs its own case, because -5 / 16 truncates to 0 and would name the
    // top row. With top_ = 3 it gives 2, flagged as outside.
    int i = top_ + (dy >= 0 ? dy / ih : -1);
    bool outside = !view_.PtInRect(p) || !Valid(i);
    i = std::clamp(i, 0, Count() - 1);
    return MAKELRESULT(i, outside ? 1 : 0);
  }

  int Find(int startAfter, const std::wstring& s, bool exact) const {
    int n = Count();
    if (n == 0) return LB_ERR;
    // A start that is no valid index means searching from item 0.
    int start = (startAfter < 0 || startAfter >= n) ? -1 : startAfter;
    for (int k = 1; k <= n; ++k) {
      // The search wraps round and tries the starting item last. With n = 4 and start = 2 the
      // order is 3, 0, 1, 2; with start = -1 it is 0 to 3.
      const std::wstring& t = items_[static_cast<std::size_t>((start + k + n) % n)].text;
      // The sizes are compared first because std::equal reads as many characters from the second
      // text as the first range has.
      bool match = exact ? (t.size() == s.size() && std::equal(t.begin(), t.end(), s.begin(), LowerEqual))
                         : (t.size() >= s.size() && std::equal(s.begin(), s.end(), t.begin(), LowerEqual));
      if (match) return (start + k + n) % n;
    }
    return LB_ERR;
  }

  void OnPress(HWND h, UINT flags, CPoint p, bool dbl) {
    // Focus comes before the layout and hit test, since its notification runs the parent's code,
    // which may change the list.
    if (::GetFocus() != h) ::SetFocus(h);
    Layout(h);
    if (vbar_.MouseDown(h, p) || hbar_.MouseDown(h, p)) return;
    int i = ItemAt(h, p);
    if (i < 0) return;
    auto before = Selection();
    DWORD st = StyleOf(h);
    if (!(st & LBS_NOSEL)) {
      if (st & LBS_EXTENDEDSEL) {
        // The anchor stays put while Shift is held, so later clicks pivot on it: with anchor 2,
        // item 5 selects 2 to 5 and then item 1 selects 1 to 2. Ctrl toggles one item, and a plain
        // click selects only that one; both move the anchor.
        if (flags & MK_SHIFT) {
          if (anchor_ < 0) anchor_ = i;
          SelectRange(anchor_, i);
        } else if (flags & MK_CONTROL) {
          items_[static_cast<std::size_t>(i)].sel = !items_[static_cast<std::size_t>(i)].sel;
          anchor_ = i;
        } else {
          SelectOnly(i);
          anchor_ = i;
        }
      } else if (st & LBS_MULTIPLESEL) {
        items_[static_cast<std::size_t>(i)].sel = !items_[static_cast<std::size_t>(i)].sel;
      } else {
        SelectOnly(i);
      }
    }
    // The caret moves even with LBS_NOSEL, where the marks stay untouched.
    caret_ = i;
    tracking_ = true;
    ::SetCapture(h);
    ::InvalidateRect(h, nullptr, TRUE);
    if (Selection() != before) Notify(h, LBN_SELCHANGE);
    // Sent after any selection change, so the parent already knows the item when it handles the
    // double click.
    if (dbl) Notify(h, LBN_DBLCLK);
  }

  void OnMove(HWND h, UINT flags, CPoint p) {
    if (vbar_.MouseMove(h, p) || hbar_.MouseMove(h, p)) return;
    // Only a drag that began on an item, and still holds the capture, selects.
    if (!tracking_ || ::GetCapture() != h || Count() == 0) return;
    Layout(h);
    DWORD st = StyleOf(h);
    // Beyond the top or bottom edge the list scrolls by one item per move.
    if (p.y < view_.top) ScrollTo(h, top_ - 1);
    if (p.y >= view_.bottom) ScrollTo(h, top_ + 1);
    int rows = std::max(1, view_.Height() / ItemH(h));
    // Past an edge the drag selects the outermost whole row after scrolling: top_ = 5 with 6 rows
    // gives item 10 at the bottom, or the last item if the list ends sooner.
    int i = p.y < view_.top ? top_
            : p.y >= view_.bottom ? std::min(Count() - 1, top_ + rows - 1)
                                  : std::min(Count() - 1, top_ + (p.y - view_.top) / ItemH(h));
    // Moves within the same item do nothing. In an LBS_MULTIPLESEL list a drag selects nothing, as
    // each press toggles a single item.
    if (i == caret_ || (st & (LBS_NOSEL | LBS_MULTIPLESEL))) return;
    auto before = Selection();
    if (st & LBS_EXTENDEDSEL) {
      // A Ctrl drag leaves alone what the press toggled.
      if (flags & MK_CONTROL) return;
      SelectRange(anchor_ < 0 ? i : anchor_, i);
    } else {
      SelectOnly(i);
    }
    caret_ = i;
    ::InvalidateRect(h, nullptr, TRUE);
    if (Selection() != before) Notify(h, LBN_SELCHANGE);
  }

  void OnKey(HWND h, int vk) {
    int n = Count();
    if (n == 0) return;
    DWORD st = StyleOf(h);
    bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
    int rows = RowsInView(h);
    // Keeps the starting point a valid index for the marks changed below.
    int c = std::clamp(caret_, 0, n - 1);
    auto before = Selection();
    switch (vk) {
      case VK_UP: c -= 1; break;
      case VK_DOWN: c += 1; break;
      case VK_HOME: c = 0; break;
      case VK_END: c = n - 1; break;
      // A page is one row less than the view, so one row of context remains: with 6 rows the caret
      // goes from 10 to 5.
      case VK_PRIOR: c -= std::max(1, rows - 1); break;
      case VK_NEXT: c += std::max(1, rows - 1); break;
      case VK_SPACE:
        // Space toggles the caret's item, in an extended list only with Ctrl; otherwise the key is
        // ignored.
        if ((st & LBS_MULTIPLESEL) || ((st & LBS_EXTENDEDSEL) && ctrl)) {
          items_[static_cast<std::size_t>(c)].sel = !items_[static_cast<std::size_t>(c)].sel;
          anchor_ = c;
          break;
        }
        return;
      default:
        return;
    }
    // Steps past an end stop there: Page Up from item 3 with 6 rows gives -2, which becomes 0.
    c = std::clamp(c, 0, n - 1);
    caret_ = c;
    // With LBS_NOSEL or LBS_MULTIPLESEL the keys move just the caret. In an extended list Shift
    // selects from the anchor, Ctrl moves the caret alone, and a bare key selects one item and
    // sets the anchor.
    if (vk != VK_SPACE && !(st & (LBS_NOSEL | LBS_MULTIPLESEL))) {
      if ((st & LBS_EXTENDEDSEL) && shift) {
        SelectRange(anchor_ < 0 ? c : anchor_, c);
      } else if (!((st & LBS_EXTENDEDSEL) && ctrl)) {
        SelectOnly(c);
        anchor_ = c;
      }
    }
    EnsureVisible(h, c);
    ::InvalidateRect(h, nullptr, TRUE);
    if (Selection() != before) Notify(h, LBN_SELCHANGE);
  }

  void Paint(HWND h, UINT msg, WPARAM wp) {
    PAINTSTRUCT ps{};
    CDC* dc;
    // A device context in wParam belongs to the caller and is drawn on directly. BeginPaint and
    // EndPaint are used only for the window's own painting, and the condition must match at both
    // ends.
    if (msg == WM_PAINT && !wp) {
      BeginPaint(h, &ps);
      dc = CDC::FromHandle(ps.hdc);
    } else {
      dc = CDC::FromHandle(reinterpret_cast<HDC>(wp));
    }
    if (dc && dc->GetSafeHdc()) {
      // Draw changes colours, font and clipping; saving hands the context back as it was.
      int saved = dc->SaveDC();
      Draw(h, *dc);
      dc->RestoreDC(saved);
    }
    if (msg == WM_PAINT && !wp) EndPaint(h, &ps);
  }

  void Draw(HWND h, CDC& dc) {
    Layout(h);
    CRect c;
    ::GetClientRect(h, &c);
    bool enabled = ::IsWindowEnabled(h);
    // Set before the parent is asked, so that its WM_CTLCOLORLISTBOX handler can replace these
    // colours in the same context.
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetTextColor(enabled ? RGB(0, 0, 0) : kGrayTextColor);
    HBRUSH brush = nullptr;
    if (HWND parent = ::GetParent(h))
      brush = reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(h)));
    if (brush) {
      CBrush b;
      if (b.Attach(brush)) {
        auto data = b.Brush();
        // A hollow brush means no fill, which leaves the present background in place.
        if (data && !data->hollow) dc.FillRect(&view_, &b);
        // The brush belongs to the parent; without the detach, the local CBrush would delete it on
        // leaving the block.
        b.Detach();
      }
    } else {
      // With no brush given, the background colour the parent may have set still applies.
      dc.FillSolidRect(&view_, dc.GetBkColor());
    }
    // Read after the parent's answer, to pick up its choice of colour.
    COLORREF text = dc.GetTextColor();
    auto hf = reinterpret_cast<HFONT>(::SendMessage(h, WM_GETFONT, 0, 0));
    CFont* font = hf ? CFont::FromHandle(hf) : nullptr;
    dc.SelectObject(font ? font : kui::DefaultGuiFont());
    dc.SetBkMode(TRANSPARENT);
    // Limits the clipping to the rows; it is undone below because the bars lie outside view_.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&view_);
    int ih = ItemH(h);
    UINT fmt = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((StyleOf(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
    for (int i = top_; i < Count(); ++i) {
      int y = view_.top + (i - top_) * ih;
      // A last row that is only partly visible is still drawn and clipped, although RowsInView
      // does not count it.
      if (y >= view_.bottom) break;
      CRect r(view_.left, y, view_.right, y + ih);
      const Item& it = items_[static_cast<std::size_t>(i)];
      if (it.sel) dc.FillSolidRect(&r, enabled ? kHighlightColor : RGB(204, 204, 204));
      dc.SetTextColor(it.sel && enabled ? kHighlightTextColor : text);
      // Scrolling sideways moves the text's left edge while the rectangle stays wide enough for
      // the whole extent. For a row from 0 to 100 with xoff_ = 30 and extent_ = 300 it runs from
      // -28 to 272.
      CRect tr(r.left + 2 - xoff_, r.top, std::max(r.right, r.left + 2 - xoff_ + extent_), r.bottom);
      dc.DrawText(CString(it.text), &tr, fmt);
      if (focused_ && i == caret_) dc.Draw3dRect(&r, RGB(96, 96, 96), RGB(96, 96, 96));
    }
    dc.RestoreDC(saved);
    vbar_.Draw(dc);
    hbar_.Draw(dc);
    // Neither bar covers the corner where they meet, so it is filled here.
    if (vbar_.shown && hbar_.shown) dc.FillSolidRect(vbar_.rect.left, hbar_.rect.top, kScrollBarSize, kScrollBarSize, RGB(240, 240, 240));
  }

  std::vector<Item> items_;
  // The item the keyboard acts on; 0 in an empty list as well, so check Count() before using it as
  // an index.
  int caret_ = 0;
  // The fixed end of a Shift or drag range; -1 when there is none.
  int anchor_ = -1;
  int top_ = 0;
  // 0 means no height was set and the font decides.
  int itemH_ = 0;
  int fontH_ = 0;
  // Width of the content in pixels as told by the owner; it is not measured from the texts.
  int extent_ = 0;
  int xoff_ = 0;
  bool focused_ = false;
  bool tracking_ = false;
  // Derived by Layout and out of date after a resize until Layout runs again.
  CRect view_;
  ScrollStrip vbar_, hbar_;
};

}  // namespace

namespace kui::detail {
void RegisterListBoxClass() {
  ClassInfo info;
  info.name = L"LISTBOX";
  // Each window gets an object of its own, since items and scroll state live in it.
  info.make = [] { return std::make_unique<ListBoxProc>(); };
  RegisterClass(std::move(info));
}
}  // namespace kui::detail

int LBItemFromPt(HWND hLB, POINT ptScreen, BOOL bAutoScroll) {
  if (!::IsWindow(hLB)) return -1;
  CPoint p = ptScreen;
  ::ScreenToClient(hLB, &p);
  CRect c;
  ::GetClientRect(hLB, &c);
  if (c.PtInRect(p)) {
    LRESULT r = ::SendMessage(hLB, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    // Inside the client area the point can still miss the items, on a scroll bar or below the last
    // row; the high word reports that.
    return HIWORD(static_cast<std::uintptr_t>(r)) ? -1 : LOWORD(static_cast<std::uintptr_t>(r));
  }
  // Above or below the list, but within its width, each call may scroll one row. The result is
  // still -1, so a caller repeats the call during a drag.
  if (bAutoScroll && p.x >= c.left && p.x < c.right) {
    // Shared by all list boxes: at most one step per 100 ms however often the mouse moves. The
    // very low start value lets the first call through.
    static std::atomic<std::int64_t> last{-1000000};
    std::int64_t now = ksys::GetClock().NowMs();
    if (now - last.load() >= 100) {
      last = now;
      int top = static_cast<int>(::SendMessage(hLB, LB_GETTOPINDEX, 0, 0));
      int to = p.y < c.top ? top - 1 : top + 1;
      if (to >= 0) ::SendMessage(hLB, LB_SETTOPINDEX, static_cast<WPARAM>(to), 0);
    }
  }
  return -1;
}

// ---- CListBox ----------------------------------------------------------------------------------
BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"LISTBOX", L"", style | WS_CHILD, rect, parent, id);
}
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
int CListBox::GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
  return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  auto r = static_cast<std::uintptr_t>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
  bOutside = HIWORD(r) ? TRUE : FALSE;
  return LOWORD(r);
}
DWORD_PTR CListBox::GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
// State and index are swapped compared with the other item messages; index -1 applies to all
// items.
int CListBox::SetSel(int index, BOOL select) { return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
// Passing -1 clears the selection and returns LB_ERR.
int CListBox::SetCurSel(int select) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(select))); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int maxItems, LPINT items) const {
  return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items)));
}
int CListBox::SelItemRange(BOOL select, int first, int last) {
  return static_cast<int>(SendMessage(LB_SELITEMRANGE, static_cast<WPARAM>(select), MAKELPARAM(first, last)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int index, BOOL scroll) {
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll));
}
int CListBox::GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }
void CListBox::SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(index)); }
int CListBox::GetText(int index, LPTSTR buffer) const {
  return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
void CListBox::GetText(int index, CString& text) const {
  int n = GetTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  // One extra character for the terminator that LB_GETTEXT writes; the resize below removes it
  // again.
  std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
  GetText(index, buf.data());
  buf.resize(static_cast<std::size_t>(n));
  text = CString(std::move(buf));
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
int CListBox::AddString(LPCTSTR item) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item))); }
int CListBox::InsertString(int index, LPCTSTR item) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
// Returns the number of items left, or LB_ERR for an invalid index.
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int startAfter, LPCTSTR prefix) const {
  return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const {
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int startAfter, LPCTSTR prefix) {
  return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
void CListBox::SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
int CListBox::GetHorizontalExtent() const { return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)); }
