// The drop-down list combo box: the field, the dropped list (a popup window of its own class)
// and the messages of the combo box. While the list is dropped the combo box holds the mouse
// capture, so that every press and release comes to it wherever it lands (on the list, on the
// field, anywhere else), the keyboard focus stays on it and the list never takes activation.
#include "platform/ui/combobox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/rowlist.h"
#include "platform/ui/uihost.h"

using namespace kui::detail;

namespace {

constexpr int kMaxVisible = 30;  // entries the dropped list shows before it scrolls
constexpr int kButtonWidth = 17;

// Case-insensitive comparison as the list's sorting and searching use it.
bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix) {
  // The length test comes first so that the compared piece has the prefix's full length. An empty
  // prefix matches every entry.
  return s.size() >= prefix.size() && kfs::EqualNoCase(std::wstring_view(s).substr(0, prefix.size()), prefix);
}

class ComboProc;

// The dropped list: a popup that only paints; the combo box handles all input.
class DropListProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override;
  // Set from the creation parameter in WM_CREATE; not owned.
  ComboProc* combo = nullptr;
};

// Holds the state of one combo box. The highlight hot_ moves apart from the selection sel_ while
// the list is down and becomes the selection only when CloseList is told to choose. Notifications
// run the parent's code, which may destroy this window, so the code tests IsWindow before it goes
// on using the window after one.
class ComboProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE:
        // DrawList is given only the popup's handle and needs the combo box for its font and
        // colours.
        self_ = h;
        Measure(h);
        return 0;
      case WM_SETFONT: {
        // The default handling goes first so that Measure finds the new font.
        LRESULT r = DefProc(h, msg, wp, lp);
        Measure(h);
        return r;
      }
      case WM_DESTROY:
        // No notifications here: the window is already on its way out.
        CloseList(h, false, false);
        return DefProc(h, msg, wp, lp);
      case WM_SIZE:
        FitHeight(h);
        return 0;
      case WM_SHOWWINDOW:
        if (!wp) CloseList(h, false, true);
        return DefProc(h, msg, wp, lp);
      case WM_GETDLGCODE: {
        UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While dropped, Enter and Escape choose and cancel here instead of in the dialog.
        auto* m = reinterpret_cast<const MSG*>(lp);
        // The query may come without a message, so lp is tested before it is read.
        if (list_ && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
          code |= DLGC_WANTALLKEYS;
        return code;
      }
      case WM_SETFOCUS:
        focused_ = true;
        ::InvalidateRect(h, nullptr, FALSE);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        // Closing the list notifies the parent, which may destroy the control; hence the test that
        // follows.
        CloseList(h, false, true);
        if (::IsWindow(h)) {
          ::InvalidateRect(h, nullptr, FALSE);
          NotifyParent(h, CBN_KILLFOCUS);
        }
        return 0;
      case WM_ENABLE:
        if (!wp) CloseList(h, false, true);
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnPress(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_MOUSEMOVE:
        OnMove(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_LBUTTONUP:
        OnRelease(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_MOUSEWHEEL:
        if (list_) {
          // One notch of 120 gives 3. Turning the wheel up is positive and lowers the top row;
          // movements under 40 give 0.
          int steps = static_cast<short>(HIWORD(wp)) / 40;  // three entries a notch
          rows_.ScrollTo(rows_.top - steps);
          ::InvalidateRect(list_, nullptr, FALSE);
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Someone else took the mouse: the list cannot stay.
        if (list_ && !closing_) CloseList(h, false, true);
        return 0;
      case WM_KEYDOWN:
        // With the list closed, the editable kind gets the first look at a key; those it declines
        // go on to the list handling.
        if (!list_ && Editable(h) && EditKey(h, static_cast<int>(wp))) return 0;
        OnKey(h, static_cast<int>(wp), false);
        return 0;
      case WM_SYSKEYDOWN:
        if (wp == VK_DOWN || wp == VK_UP) {
          // Alt with an arrow acts as F4: it opens a closed list, and on an open one it takes the
          // highlighted entry.
          OnKey(h, VK_F4, true);
          return 0;
        }
        return DefProc(h, msg, wp, lp);
      case WM_CHAR:
        if (Editable(h)) EditChar(h, static_cast<wchar_t>(wp));
        return 0;
      case WM_GETTEXT: {
        if (wp == 0 || !lp) return 0;
        std::wstring t = FieldText(h);
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        // wp counts the terminator: a buffer of 4 receives "Hel" from "Hello" and the result is 3.
        std::size_t n = std::min<std::size_t>(t.size(), wp - 1);
        std::copy_n(t.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FieldText(h).size());
      case WM_SETTEXT: {
        if (Editable(h)) {
          edit_ = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
          // The caret goes behind the new text. Neither the selected entry nor the parent hears of
          // the change.
          selStart_ = selEnd_ = static_cast<int>(edit_.size());
          ::InvalidateRect(h, nullptr, FALSE);
          return TRUE;
        }
        // A drop-down list shows only its entries: the text selects the entry that equals it.
        int i = Find(-1, lp ? reinterpret_cast<const wchar_t*>(lp) : L"", true);
        // Text that no entry equals leaves the selection as it was.
        if (i < 0) return CB_ERR;
        Select(h, i);
        return TRUE;
      }
      case WM_PAINT:
      case WM_PRINTCLIENT:
        return PaintControl(h, msg, wp, [&](CDC& dc) { DrawField(h, dc); });
      case WM_ERASEBKGND:
        return 1;

      case CB_GETCOUNT:
        return static_cast<LRESULT>(items_.size());
      case CB_GETCURSEL:
        return sel_;
      case CB_SETCURSEL: {
        int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        // An index outside the list, -1 included, clears the selection, and the answer is CB_ERR
        // even then.
        if (i < 0 || i >= Count()) {
          Select(h, -1);
          return CB_ERR;
        }
        Select(h, i);
        return i;
      }
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        std::wstring text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
        int at;
        // Goes before the first entry that sorts after it, so an equal name lands behind those
        // already there: "b" into a, b, c goes to index 2. This counts on the entries being in
        // order, which CB_INSERTSTRING does not ensure.
        if (msg == CB_ADDSTRING && (StyleOf(h) & CBS_SORT)) {
          at = 0;
          while (at < Count() && !kfs::NameLess(text, items_[static_cast<std::size_t>(at)].text)) ++at;
        } else if (msg == CB_ADDSTRING) {
          at = Count();
        } else {
          at = static_cast<int>(static_cast<std::intptr_t>(wp));
          // A negative index appends; an index equal to the count does the same.
          if (at < 0) at = Count();
          if (at > Count()) return CB_ERR;
        }
        items_.insert(items_.begin() + at, Item{std::move(text), 0});
        // Selection and highlight stay on their entries: with entry 2 selected, inserting at 2
        // makes it 3. The value -1 is below every index and stays.
        if (sel_ >= at) ++sel_;
        if (hot_ >= at) ++hot_;
        ListChanged(h);
        return at;
      }
      case CB_DELETESTRING: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= Count()) return CB_ERR;
        items_.erase(items_.begin() + i);
        // Deleting the selected entry leaves no selection; a selection behind the deleted entry
        // moves down by one.
        if (sel_ == i)
          sel_ = -1;
        else if (sel_ > i)
          --sel_;
        // Keeps the highlight inside the list; it becomes -1 when the last entry is gone.
        if (hot_ >= Count()) hot_ = Count() - 1;
        ListChanged(h);
        return Count();
      }
      case CB_RESETCONTENT:
        items_.clear();
        sel_ = hot_ = -1;
        ListChanged(h);
        return CB_OKAY;
      case CB_GETLBTEXT: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= Count() || !lp) return CB_ERR;
        const std::wstring& t = items_[static_cast<std::size_t>(i)].text;
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        // No buffer size comes with this message: the caller provides room for CB_GETLBTEXTLEN
        // characters and the terminator.
        std::copy(t.begin(), t.end(), buf);
        buf[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
      }
      case CB_GETLBTEXTLEN: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= Count()) return CB_ERR;
        return static_cast<LRESULT>(items_[static_cast<std::size_t>(i)].text.size());
      }
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return Find(static_cast<int>(static_cast<std::intptr_t>(wp)), lp ? reinterpret_cast<const wchar_t*>(lp) : L"",
                    msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        int i = Find(static_cast<int>(static_cast<std::intptr_t>(wp)), lp ? reinterpret_cast<const wchar_t*>(lp) : L"", false);
        // Selects without notifying the parent; without a match the selection stays.
        if (i >= 0) Select(h, i);
        return i;
      }
      case CB_GETITEMDATA: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= Count()) return CB_ERR;
        return static_cast<LRESULT>(items_[static_cast<std::size_t>(i)].data);
      }
      case CB_SETITEMDATA: {
        int i = static_cast<int>(wp);
        if (i < 0 || i >= Count()) return CB_ERR;
        items_[static_cast<std::size_t>(i)].data = static_cast<DWORD_PTR>(lp);
        return CB_OKAY;
      }
      case CB_SHOWDROPDOWN:
        if (wp)
          OpenList(h);
        else
          CloseList(h, false, true);
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return list_ != nullptr;
      case CB_GETDROPPEDCONTROLRECT: {
        if (!lp) return CB_ERR;
        *reinterpret_cast<RECT*>(lp) = ListRectOnScreen(h);
        return CB_OKAY;
      }
      case CB_GETITEMHEIGHT:
        // Index -1 asks for the field: with entries 15 high it is 21.
        return static_cast<int>(wp) == -1 ? FieldHeight() : itemHeight_;
      case CB_GETEDITSEL:
        if (!Editable(h)) return CB_ERR;
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(selStart_);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(selEnd_);
        // The packed result has 16 bits for each end, while the two pointers receive the full
        // values.
        return static_cast<LRESULT>(MAKELONG(selStart_, selEnd_));
      case CB_SETEDITSEL: {
        if (!Editable(h)) return CB_ERR;
        const int len = static_cast<int>(edit_.size());
        // The halves are signed. In a text of 5 characters, (0, -1) selects 0 to 5, a start of -1
        // puts the caret at 5, and (4, 2) becomes 2 to 4.
        int start = static_cast<short>(LOWORD(lp)), end = static_cast<short>(HIWORD(lp));
        if (start < 0) {
          start = end = len;
        } else {
          if (end < 0 || end > len) end = len;
          start = std::min(start, len);
          if (start > end) std::swap(start, end);
        }
        selStart_ = start;
        selEnd_ = end;
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
      }
    }
    return DefProc(h, msg, wp, lp);
  }

  // Paints the dropped list into its popup.
  void DrawList(HWND list, CDC& dc) {
    CRect c;
    ::GetClientRect(list, &c);
    // The list asks the combo box's parent for its colours, as the field does.
    FillCtlBackground(self_, dc, WM_CTLCOLORLISTBOX, kWindowColor, kTextColor, c);
    // Read after the background call, because the parent may have set another text colour in the
    // DC.
    COLORREF text = dc.GetTextColor();
    CFont* old = dc.SelectObject(ControlFont(self_));
    dc.SetBkMode(TRANSPARENT);
    // Row numbers are indexes into items_, so rows_.count must not exceed the number of entries
    // when this runs.
    rows_.Draw(dc, kNoFill, [&](CDC& d, int row, const CRect& r) {
      bool hot = row == hot_;
      if (hot) d.FillSolidRect(&r, kHighlightColor);
      d.SetTextColor(hot ? kHighlightTextColor : text);
      CRect tr = r;
      tr.left += 2;
      d.DrawText(CString(items_[static_cast<std::size_t>(row)].text.c_str()), &tr,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    });
    dc.SelectObject(old);
  }

 private:
  struct Item {
    std::wstring text;
    // The caller's value, stored and handed back without being interpreted.
    DWORD_PTR data = 0;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  int FieldHeight() const { return itemHeight_ + 6; }

  void Measure(HWND h) {
    // Set before FitHeight runs, since FieldHeight is derived from it.
    itemHeight_ = FontHeight(ControlFont(h)) + 2;
    rows_.rowHeight = itemHeight_;
    FitHeight(h);
    ::InvalidateRect(h, nullptr, TRUE);
  }

  // The field takes the height of its font, whatever height the control is made or moved with.
  void FitHeight(HWND h) {
    CRect r;
    ::GetWindowRect(h, &r);
    // SetWindowPos below sends WM_SIZE, which leads back here; fitting_ ends that inner call.
    if (r.Height() == FieldHeight() || fitting_) return;
    fitting_ = true;
    ::SetWindowPos(h, nullptr, 0, 0, r.Width(), FieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    fitting_ = false;
  }

  int Find(int startAfter, const std::wstring& text, bool exact) const {
    int n = Count();
    // Also keeps the remainder below from dividing by zero.
    if (n == 0) return CB_ERR;
    // The search wraps round and tests the starting entry last: among 5 entries, starting after 3
    // looks at 4, 0, 1, 2, 3. An index outside the list starts at the first entry.
    int start = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
      int i = (start + k) % n;
      const std::wstring& t = items_[static_cast<std::size_t>(i)].text;
      if (exact ? kfs::EqualNoCase(t, text) : StartsWithNoCase(t, text)) return i;
    }
    return CB_ERR;
  }

  // Used for changes made by the program: it updates the display and sends no notification. The
  // index must be valid or -1.
  void Select(HWND h, int i) {
    sel_ = i;
    ShowSelectionText(h);
    ::InvalidateRect(h, nullptr, FALSE);
  }

  // The two lowest style bits hold the kind of combo box.
  static bool Editable(HWND h) { return (StyleOf(h) & 0x3) == CBS_DROPDOWN; }

  // What the field shows: the editable kind's own text, else the selected entry.
  std::wstring FieldText(HWND h) const {
    if (Editable(h)) return edit_;
    return sel_ >= 0 ? items_[static_cast<std::size_t>(sel_)].text : std::wstring();
  }

  // The editable kind takes the selected entry's text, all of it selected.
  void ShowSelectionText(HWND h) {
    // Without a selected entry the editable text stays as it is.
    if (!Editable(h) || sel_ < 0) return;
    edit_ = items_[static_cast<std::size_t>(sel_)].text;
    selStart_ = 0;
    selEnd_ = static_cast<int>(edit_.size());
  }

  void EditChanged(HWND h) {
    ::InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, CBN_EDITUPDATE);
    // The first notification may have destroyed the control.
    if (::IsWindow(h)) NotifyParent(h, CBN_EDITCHANGE);
  }

  // A typed character replaces the selected text (Backspace: the selection or the character
  // before the caret).
  void EditChar(HWND h, wchar_t c) {
    // Control characters other than Backspace, such as Tab, Enter and Escape, are not text.
    if (c != 0x08 && c < 0x20) return;
    if (c == 0x08 && selStart_ == selEnd_) {
      if (selStart_ == 0) return;
      // Widens the empty selection over the character before the caret, so the erase below serves
      // both cases.
      --selStart_;
    }
    edit_.erase(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_));
    // The caret moves past the new character: typing X with the caret at 2 in "abcd" gives "abXcd"
    // and caret 3.
    if (c != 0x08) edit_.insert(edit_.begin() + selStart_++, c);
    selEnd_ = selStart_;
    EditChanged(h);
  }

  // Caret keys and Delete of the editable kind; false for keys it leaves to the list.
  bool EditKey(HWND h, int vk) {
    const int len = static_cast<int>(edit_.size());
    switch (vk) {
      // A selection collapses to the end the key points to: 2 to 5 becomes 2 with Left and 5 with
      // Right. A bare caret at 3 moves to 2 or 4, within the text.
      case VK_LEFT: selStart_ = selEnd_ = std::max(0, selStart_ == selEnd_ ? selStart_ - 1 : selStart_); break;
      case VK_RIGHT: selStart_ = selEnd_ = std::min(len, selStart_ == selEnd_ ? selEnd_ + 1 : selEnd_); break;
      case VK_HOME: selStart_ = selEnd_ = 0; break;
      case VK_END: selStart_ = selEnd_ = len; break;
      case VK_DELETE:
        if (selStart_ == selEnd_) {
          // Nothing stands behind the caret: the key is used up, but no change is reported.
          if (selEnd_ >= len) return true;
          ++selEnd_;
        }
        edit_.erase(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_));
        selEnd_ = selStart_;
        EditChanged(h);
        return true;
      default: return false;
    }
    ::InvalidateRect(h, nullptr, FALSE);
    return true;
  }

  void ListChanged(HWND h) {
    ::InvalidateRect(h, nullptr, FALSE);
    if (list_) {
      // The row count has to follow items_ before the next paint, which looks entries up by row.
      // The popup keeps the size it was opened with.
      rows_.count = Count();
      rows_.Layout();
      ::InvalidateRect(list_, nullptr, FALSE);
    }
  }

  CRect ListRectOnScreen(HWND h) const {
    CRect wr;
    ::GetWindowRect(h, &wr);
    // An empty list still gets the height of one row.
    int rows = std::max(1, std::min(Count(), kMaxVisible));
    // The extra 2 are for the border: 3 entries of 15 give 47, and 100 entries show 30 rows in
    // 452.
    int height = rows * itemHeight_ + 2;
    CRect r(wr.left, wr.bottom, wr.right, wr.bottom + height);
    // Above the field when there is no room below it.
    if (r.bottom > kui::GetScreenSize().cy && wr.top - height >= 0) r = CRect(wr.left, wr.top - height, wr.right, wr.top);
    return r;
  }

  void OpenList(HWND h) {
    if (list_ || !::IsWindowEnabled(h)) return;
    // Sent before the list is measured, so the parent may still fill it in its handler.
    NotifyParent(h, CBN_DROPDOWN);
    // That handler may have destroyed the control or opened the list itself.
    if (!::IsWindow(h) || list_) return;
    CRect r = ListRectOnScreen(h);
    // Passing this is how the popup's WM_CREATE learns which combo box to paint for.
    list_ = ::CreateWindowEx(0, L"ComboLBox", L"", WS_POPUP | WS_BORDER, r.left, r.top, r.Width(), r.Height(), h, 0,
                             nullptr, this);
    if (!list_) return;
    CRect c;
    ::GetClientRect(list_, &c);
    rows_.area = c;
    rows_.count = Count();
    rows_.top = 0;
    // The highlight starts on the current selection. The rows are laid out before that entry is
    // scrolled into view.
    hot_ = sel_;
    rows_.Layout();
    rows_.EnsureVisible(hot_);
    tracking_ = false;
    ::ShowWindow(list_, SW_SHOWNA);
    ::SetCapture(h);
    ::InvalidateRect(h, nullptr, FALSE);
  }

  // Closes the list; with `choose` the highlighted entry becomes the selection. `notify` is
  // false only while the control is being destroyed.
  void CloseList(HWND h, bool choose, bool notify) {
    if (!list_) return;
    closing_ = true;
    int chosen = choose ? hot_ : -1;
    bool changed = choose && chosen >= 0 && chosen != sel_;
    // Stored before any notification goes out, so a handler that asks for the selection gets the
    // new one.
    if (changed) sel_ = chosen;
    if (choose && chosen >= 0) ShowSelectionText(h);
    HWND list = list_;
    // Cleared before the capture is released and the popup destroyed, so a call that comes back
    // here in between returns at once.
    list_ = nullptr;
    tracking_ = false;
    // Ends a scroll bar drag that may still be going on.
    rows_.bar.Release();
    if (::GetCapture() == h) ::ReleaseCapture();
    ::DestroyWindow(list);
    closing_ = false;
    if (!notify) return;
    ::InvalidateRect(h, nullptr, FALSE);
    // The order is the end of the selection, then the close, then the change. Choosing the entry
    // that was selected already sends no CBN_SELCHANGE.
    NotifyParent(h, choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!::IsWindow(h)) return;
    NotifyParent(h, CBN_CLOSEUP);
    if (changed && ::IsWindow(h)) NotifyParent(h, CBN_SELCHANGE);
  }

  // A choice made with the keys while the list is closed.
  void ChooseClosed(HWND h, int i) {
    // Steps past an end stop there: with 5 entries, Page Down from 3 asks for 32 and gets 4, while
    // Up on entry 0 comes back to 0 and notifies nobody.
    i = std::max(0, std::min(i, Count() - 1));
    if (Count() == 0 || i == sel_) return;
    sel_ = i;
    ShowSelectionText(h);
    ::InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, CBN_SELENDOK);
    if (::IsWindow(h)) NotifyParent(h, CBN_SELCHANGE);
  }

  // The point (client coordinates of the combo box) in the list's client coordinates.
  CPoint ToList(HWND h, CPoint p) const {
    ::ClientToScreen(h, &p);
    ::ScreenToClient(list_, &p);
    return p;
  }

  // Tests the whole popup with its border, so a point can be in the list and yet on no row.
  bool InList(HWND h, CPoint p) const {
    CPoint q = p;
    ::ClientToScreen(h, &q);
    CRect r;
    ::GetWindowRect(list_, &r);
    return r.PtInRect(q) != FALSE;
  }

  void SetHot(int i) {
    // Mouse moves within one row cause no repaint.
    if (i == hot_) return;
    hot_ = i;
    ::InvalidateRect(list_, nullptr, FALSE);
  }

  void OnPress(HWND h, CPoint p) {
    if (!list_) {
      if (::GetFocus() != h) ::SetFocus(h);
      // Taking the focus notifies the parent, which may destroy the control or move the focus
      // elsewhere; then the list stays closed.
      if (!::IsWindow(h) || ::GetFocus() != h) return;
      // The editable kind's text takes the caret; only its button drops the list.
      if (Editable(h) && !ButtonRect(h).PtInRect(p)) {
        // The caret goes to the end of the text wherever in it the press lands.
        selStart_ = selEnd_ = static_cast<int>(edit_.size());
        ::InvalidateRect(h, nullptr, FALSE);
        return;
      }
      OpenList(h);
      // Lets one gesture press the field, move into the list and release on an entry to choose it.
      tracking_ = list_ != nullptr;
      return;
    }
    if (InList(h, p)) {
      CPoint q = ToList(h, p);
      // The scroll bar gets the press first. When it takes it, the rows follow its position and
      // tracking_ stays off, so the release chooses nothing.
      if (rows_.bar.Press(q)) {
        rows_.top = rows_.bar.pos;
        rows_.Layout();
        ::InvalidateRect(list_, nullptr, FALSE);
        return;
      }
      tracking_ = true;
      int row = rows_.RowAt(q);
      if (row >= 0) SetHot(row);
      return;
    }
    // On the field or anywhere else: the list closes without a choice.
    CloseList(h, false, true);
  }

  void OnMove(HWND h, CPoint p) {
    if (!list_) return;
    CPoint q = ToList(h, p);
    // Tested before the bounds, so a scroll bar drag goes on when the mouse leaves the list.
    if (rows_.bar.Drag(q)) {
      rows_.top = rows_.bar.pos;
      rows_.Layout();
      ::InvalidateRect(list_, nullptr, FALSE);
      return;
    }
    // Outside the list the highlight stays on the last row it had.
    if (!InList(h, p)) return;
    int row = rows_.RowAt(q);
    if (row >= 0) SetHot(row);
  }

  void OnRelease(HWND h, CPoint p) {
    if (!list_) return;
    // The end of a scroll bar drag is not a choice.
    if (rows_.bar.grab >= 0) {
      rows_.bar.Release();
      return;
    }
    bool wasTracking = tracking_;
    tracking_ = false;
    if (!wasTracking || !InList(h, p)) return;  // released on the field: the list stays
    int row = rows_.RowAt(ToList(h, p));
    // Released on the list but on no row: it stays open.
    if (row < 0) return;
    hot_ = row;
    CloseList(h, true, true);
  }

  void OnKey(HWND h, int vk, bool alt) {
    // A page is one less than the most rows shown, so one entry stays in view.
    int page = kMaxVisible - 1;
    if (list_) {
      int i = hot_;
      switch (vk) {
        // With nothing highlighted, Up and Down both go to the first entry.
        case VK_UP: i = i < 0 ? 0 : i - 1; break;
        case VK_DOWN: i = i < 0 ? 0 : i + 1; break;
        case VK_HOME: i = 0; break;
        case VK_END: i = Count() - 1; break;
        case VK_PRIOR: i -= page; break;
        case VK_NEXT: i += page; break;
        case VK_RETURN:
        case VK_F4:
          // Enter and F4 take the highlighted entry, while Escape below closes without a choice.
          CloseList(h, true, true);
          return;
        case VK_ESCAPE:
          CloseList(h, false, true);
          return;
        default:
          return;
      }
      if (Count() == 0) return;
      // Brings every step back into the list: Page Up from 10 gives -19 and lands on 0.
      i = std::max(0, std::min(i, Count() - 1));
      SetHot(i);
      rows_.EnsureVisible(i);
      ::InvalidateRect(list_, nullptr, FALSE);
      return;
    }
    (void)alt;
    switch (vk) {
      case VK_F4:
        OpenList(h);
        return;
      // With the list closed the keys change the selection itself and notify at once; Up and Down
      // without a selection choose the first entry.
      case VK_UP: ChooseClosed(h, sel_ < 0 ? 0 : sel_ - 1); return;
      case VK_DOWN: ChooseClosed(h, sel_ < 0 ? 0 : sel_ + 1); return;
      case VK_HOME: ChooseClosed(h, 0); return;
      case VK_END: ChooseClosed(h, Count() - 1); return;
      case VK_PRIOR: ChooseClosed(h, sel_ - page); return;
      case VK_NEXT: ChooseClosed(h, sel_ < 0 ? page : sel_ + page); return;
    }
  }

  // Serves both painting and the press test, so the area that reacts is the one drawn. In a field
  // 100 wide it spans 82 to 99, inside the frame line.
  static CRect ButtonRect(HWND h) {
    CRect c;
    ::GetClientRect(h, &c);
    return CRect(c.right - 1 - kButtonWidth, c.top + 1, c.right - 1, c.bottom - 1);
  }

  void DrawField(HWND h, CDC& dc) {
    CRect c;
    ::GetClientRect(h, &c);
    bool enabled = ::IsWindowEnabled(h);
    FillCtlBackground(h, dc, enabled ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC, enabled ? kWindowColor : kFaceColor,
                      enabled ? kTextColor : kGrayTextColor, c);
    // Taken after the parent had its chance to set colours.
    COLORREF text = dc.GetTextColor();
    dc.Draw3dRect(&c, RGB(122, 122, 122), RGB(122, 122, 122));
    // The button with its arrow.
    CRect b = ButtonRect(h);
    dc.FillSolidRect(&b, list_ ? RGB(204, 228, 247) : RGB(225, 225, 225));
    COLORREF arrow = enabled ? RGB(64, 64, 64) : kGrayTextColor;
    int ax = b.left + b.Width() / 2, ay = b.top + b.Height() / 2 - 1;
    // Four lines, 7, 5, 3 and 1 wide, each starting one pixel further right, form a triangle
    // pointing down.
    for (int i = 0; i < 4; ++i) dc.FillSolidRect(ax - 3 + i, ay + i, 7 - 2 * i, 1, arrow);
    // The selected entry, highlighted while the control has the focus.
    CRect tr(c.left + 2, c.top + 2, b.left - 1, c.bottom - 2);
    if (Editable(h)) {
      DrawEditText(h, dc, tr, text, enabled);
      return;
    }
    // While the list is down it shows the highlight, so the field goes without.
    if (focused_ && !list_ && enabled) {
      dc.FillSolidRect(&tr, kHighlightColor);
      text = kHighlightTextColor;
    }
    if (sel_ >= 0) {
      CFont* old = dc.SelectObject(ControlFont(h));
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(text);
      CRect t2 = tr;
      t2.left += 2;
      // An entry wider than the field ends in "..." instead of being cut at the button.
      dc.DrawText(CString(items_[static_cast<std::size_t>(sel_)].text.c_str()), &t2,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      dc.SelectObject(old);
    }
  }

  // The editable kind's text with its selected characters (the caret while the flags match)
  // drawn while the control has the focus.
  void DrawEditText(HWND h, CDC& dc, const CRect& box, COLORREF text, bool enabled) {
    CFont* old = dc.SelectObject(ControlFont(h));
    dc.SetBkMode(TRANSPARENT);
    const CString all(edit_.c_str());
    // The x offset of a character position is the width of the text before it; position 0 needs no
    // measuring.
    auto widthOf = [&](int n) { return n > 0 ? dc.GetTextExtent(all.Left(n)).cx : 0; };
    const int x0 = box.left + 2;
    const bool showSel = focused_ && !list_ && enabled;
    if (showSel && selStart_ != selEnd_) {
      CRect band(x0 + widthOf(selStart_), box.top, x0 + widthOf(selEnd_), box.bottom);
      dc.FillSolidRect(&band, kHighlightColor);
    }
    CRect t2 = box;
    t2.left = x0;
    dc.SetTextColor(text);
    // The whole text is drawn in the plain colour, then the selected part again over the band in
    // the highlight colour, starting at the same offset.
    dc.DrawText(all, &t2, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (showSel && selStart_ != selEnd_) {
      CRect s2(x0 + widthOf(selStart_), box.top, box.right, box.bottom);
      dc.SetTextColor(kHighlightTextColor);
      dc.DrawText(all.Mid(selStart_, selEnd_ - selStart_), &s2, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else if (showSel) {
      // An empty selection shows as a caret one pixel wide.
      dc.FillSolidRect(x0 + widthOf(selStart_), box.top + 1, 1, box.Height() - 2, text);
    }
    dc.SelectObject(old);
  }

  std::vector<Item> items_;
  std::wstring edit_;  // the editable kind's text
  // The selected range of edit_, equal when there is only a caret. Start never exceeds end and end
  // never exceeds the text length; the erase and insert calls count on that.
  int selStart_ = 0, selEnd_ = 0;
  // Index of the selected entry, -1 for none. Whatever inserts or removes entries has to adjust
  // it.
  int sel_ = -1;
  // Index of the highlighted row of the dropped list, -1 for none.
  int hot_ = -1;
  int itemHeight_ = 15;
  HWND self_ = nullptr;
  HWND list_ = nullptr;  // the dropped list's popup, null while closed
  RowList rows_;          // the rows of the dropped list (its client coordinates)
  bool tracking_ = false;  // the button went down on the field or the list and is still down
  bool focused_ = false;
  // Set while CloseList takes the popup down.
  bool closing_ = false;
  bool fitting_ = false;
};

// Defined after ComboProc because it calls DrawList, which needs the complete class.
LRESULT DropListProc::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      combo = static_cast<ComboProc*>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(h, msg, wp, [&](CDC& dc) {
        if (combo) combo->DrawList(h, dc);
      });
    case WM_ERASEBKGND:
      // Reported as done, because painting fills the whole client area anyway.
      return 1;
  }
  return DefProc(h, msg, wp, lp);
}

}  // namespace

namespace kui::detail {
// Has to run before a combo box is created. The names must match those that CComboBox::Create and
// OpenList ask for.
void RegisterComboBoxClasses() {
  ClassInfo combo;
  combo.name = L"COMBOBOX";
  combo.make = [] { return std::make_unique<ComboProc>(); };
  RegisterClass(std::move(combo));
  ClassInfo list;
  list.name = L"ComboLBox";
  list.style = 0;
  list.make = [] { return std::make_unique<DropListProc>(); };
  RegisterClass(std::move(list));
}
}  // namespace kui::detail

// ---- CComboBox ------------------------------------------------------------------------------------
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"COMBOBOX", L"", style | WS_CHILD, rect, parent, id);
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int select) {
  // Widened with its sign, so that -1 arrives as -1 and clears the selection.
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(select))));
}
int CComboBox::AddString(LPCTSTR item) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item))); }
int CComboBox::InsertString(int index, LPCTSTR item) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(index)), reinterpret_cast<LPARAM>(item)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  // An index outside the list gives an empty text.
  if (n < 0) {
    text.Empty();
    return;
  }
  // One more than the length, for the terminator that CB_GETLBTEXT writes.
  std::vector<wchar_t> buf(static_cast<std::size_t>(n) + 1);
  GetLBText(index, buf.data());
  text = buf.data();
}
int CComboBox::GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
int CComboBox::FindString(int startAfter, LPCTSTR prefix) const {
  return static_cast<int>(
      SendMessage(CB_FINDSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(startAfter)), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
  return static_cast<int>(
      SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<std::intptr_t>(startAfter)), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCTSTR prefix) {
  return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(startAfter)), reinterpret_cast<LPARAM>(prefix)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
BOOL CComboBox::SetEditSel(int start, int end) {
  // Each position travels in 16 bits and is read back signed, so -1 survives but values above
  // 32767 do not. A combo box without an editable field answers CB_ERR, which gives FALSE here.
  return SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end))) == TRUE;
}
// Start in the low half, end in the high half.
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(LPRECT rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect)); }
int CComboBox::GetItemHeight(int index) const {
  // Index -1 asks for the height of the field instead of an entry.
  return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(static_cast<std::intptr_t>(index))));
}
