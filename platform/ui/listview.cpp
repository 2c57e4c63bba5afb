// The report-mode list view: its class behaviour and the CListCtrl wrapper (the header control
// it holds is in headerctrl.cpp).
#include "platform/ui/listview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/listparts.h"
#include "platform/ui/rowlist.h"
#include "platform/ui/scrollstrip.h"

using namespace kui::detail;
using namespace kui::detail::lists;

namespace {

// Fills selected cells when the list lacks the keyboard focus but LVS_SHOWSELALWAYS keeps the
// selection on view; with the focus, DrawRow uses kHighlightColor instead.
constexpr COLORREF kInactiveHighlight = RGB(204, 204, 204);
constexpr COLORREF kGridLine = RGB(220, 220, 220);

// Measures on a memory DC with the control's font selected, so it works outside WM_PAINT. The
// result is in pixels without padding; FittingWidth adds that.
int TextWidth(HWND h, const std::wstring& s) {
  if (s.empty()) return 0;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(ControlFont(h));
  return dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx;
}

// ---- list view --------------------------------------------------------------------------------
class ListViewProc : public ClassProc {
 public:
  // Central dispatcher: a message changes rows_, the header or a setting, then calls Relayout when
  // geometry may have changed, or just Inv when only the looks did. Layout derives area_, the bars
  // and valid scroll positions from that state, and Draw paints from it. Since the state sits in
  // this object, the CListCtrl methods below are thin senders of these messages. Messages not
  // handled here go to DefProc.
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE:
        // A list in another view mode gets no header here; LVM_INSERTCOLUMN creates it on the
        // first column.
        if ((StyleOf(h) & LVS_TYPEMASK) == LVS_REPORT) EnsureHeader(h);
        return DefProc(h, msg, wp, lp);
      case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(header_);

      // Columns.
      case LVM_INSERTCOLUMN: {
        auto* col = reinterpret_cast<const LVCOLUMN*>(lp);
        if (!col) return -1;
        EnsureHeader(h);
        int n = ColumnCount();
        // Out-of-range positions are pulled in rather than refused: with 3 columns, 10 becomes 3
        // and appends. The header's answer then replaces this value, as it decides where the
        // column really went.
        int at = std::clamp(static_cast<int>(wp), 0, n);
        HDITEM hd;
        ToHeader(*col, hd);
        at = static_cast<int>(::SendMessage(header_, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hd)));
        // Leaves before columns_ and the rows are touched, so a refused column does not put them
        // out of step with the header.
        if (at < 0) return -1;
        // Subitem k is the text of column k: the texts of later columns move along.
        ++columns_;
        // A row with texts {a, b} becomes {a, "", b} when a column goes in at 1. Inserted at 2,
        // the row stays as it is, because Text reads a missing entry as empty.
        for (Row& r : rows_)
          if (r.texts.size() > static_cast<std::size_t>(at)) r.texts.insert(r.texts.begin() + at, std::wstring());
        Relayout(h);
        return at;
      }
      case LVM_DELETECOLUMN: {
        int c = static_cast<int>(wp);
        if (c < 0 || c >= ColumnCount()) return FALSE;
        ::SendMessage(header_, HDM_DELETEITEM, wp, 0);
        --columns_;
        // The counterpart of the insertion: without it, the texts of later columns would show one
        // column too far right. Rows too short to have a text for this column need no change.
        for (Row& r : rows_)
          if (r.texts.size() > static_cast<std::size_t>(c)) r.texts.erase(r.texts.begin() + c);
        Relayout(h);
        return TRUE;
      }
      case LVM_GETCOLUMN: {
        int c = static_cast<int>(wp);
        auto* col = reinterpret_cast<LVCOLUMN*>(lp);
        if (c < 0 || c >= ColumnCount() || !col) return FALSE;
        HDITEM hd;
        // Width and format are fetched in any case, as the header holds them. Text is asked for
        // only on request, because the header then writes into the caller's own buffer of
        // cchTextMax characters.
        hd.mask = HDI_WIDTH | HDI_FORMAT | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
        hd.pszText = col->pszText;
        hd.cchTextMax = col->cchTextMax;
        ::SendMessage(header_, HDM_GETITEM, wp, reinterpret_cast<LPARAM>(&hd));
        // Masks off the bits ToHeader added for the header, such as HDF_STRING, so the caller sees
        // only the alignment.
        if (col->mask & LVCF_FMT) col->fmt = hd.fmt & LVCFMT_JUSTIFYMASK;
        if (col->mask & LVCF_WIDTH) col->cx = hd.cxy;
        // Column index and subitem number are the same thing in this list, so the index is the
        // answer.
        if (col->mask & LVCF_SUBITEM) col->iSubItem = c;
        return TRUE;
      }
      case LVM_SETCOLUMN: {
        int c = static_cast<int>(wp);
        auto* col = reinterpret_cast<const LVCOLUMN*>(lp);
        if (c < 0 || c >= ColumnCount() || !col) return FALSE;
        HDITEM hd;
        ToHeader(*col, hd);
        ::SendMessage(header_, HDM_SETITEM, wp, reinterpret_cast<LPARAM>(&hd));
        Relayout(h);
        return TRUE;
      }
      case LVM_GETCOLUMNWIDTH: {
        int c = static_cast<int>(wp);
        if (c < 0 || c >= ColumnCount()) return 0;
        HDITEM hd;
        hd.mask = HDI_WIDTH;
        ::SendMessage(header_, HDM_GETITEM, wp, reinterpret_cast<LPARAM>(&hd));
        return hd.cxy;
      }
      case LVM_SETCOLUMNWIDTH: {
        int c = static_cast<int>(wp);
        if (c < 0 || c >= ColumnCount()) return FALSE;
        HDITEM hd;
        hd.mask = HDI_WIDTH;
        hd.cxy = static_cast<int>(lp);
        // A negative width asks for a fitted one: -2 takes the heading into account too, other
        // negative values just the texts of the rows.
        if (hd.cxy < 0) hd.cxy = FittingWidth(h, c, hd.cxy == -2);
        ::SendMessage(header_, HDM_SETITEM, wp, reinterpret_cast<LPARAM>(&hd));
        Relayout(h);
        return TRUE;
      }

      // Items.
      case LVM_GETITEMCOUNT:
        return Count();
      case LVM_INSERTITEM: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it) return -1;
        // An index past the end appends and a negative one inserts at the top, so callers must use
        // the returned index, not the one they passed.
        int at = std::clamp(it->iItem, 0, Count());
        Row r;
        // A new row holds at most its first text; the other subitems are added later by SetText,
        // which grows the row as needed.
        if (it->mask & LVIF_TEXT) r.texts.push_back(it->pszText ? it->pszText : L"");
        if (it->mask & LVIF_PARAM) r.lParam = it->lParam;
        rows_.insert(rows_.begin() + at, r);
        // Keeps the mark on the same item: with the mark at 2, an insertion at 1 moves it to 3. A
        // mark of -1 is below any position and stays.
        if (mark_ >= at) ++mark_;
        // Goes through SetState once the row is in place, so that a selected or focused newcomer
        // takes that state from its former holder. The parent gets no LVN_ITEMCHANGED for it.
        if (it->mask & LVIF_STATE) SetState(h, at, it->state, it->stateMask, false);
        Relayout(h);
        return at;
      }
      case LVM_DELETEITEM: {
        int i = static_cast<int>(wp);
        if (!Valid(i)) return FALSE;
        // Selection and focus are stored in the row and vanish with it; no neighbour inherits
        // them.
        rows_.erase(rows_.begin() + i);
        // The mark is an index, so it is dropped with its own item and moves down by one when an
        // earlier item goes.
        if (mark_ == i) mark_ = -1;
        else if (mark_ > i) --mark_;
        Relayout(h);
        return TRUE;
      }
      case LVM_DELETEALLITEMS:
        rows_.clear();
        mark_ = -1;
        top_ = 0;
        Relayout(h);
        return TRUE;
      case LVM_SETITEMTEXT: {
        int i = static_cast<int>(wp);
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        // There is no upper limit for the subitem: a text may be set before its column exists.
        if (!Valid(i) || !it || it->iSubItem < 0) return FALSE;
        SetText(i, it->iSubItem, it->pszText);
        Inv(h);
        return TRUE;
      }
      case LVM_GETITEMTEXT: {
        int i = static_cast<int>(wp);
        auto* it = reinterpret_cast<LVITEM*>(lp);
        if (!it || !it->pszText || it->cchTextMax <= 0) return 0;
        const std::wstring& t = Text(i, it->iSubItem);
        // One place is kept for the terminator: "hello" into a buffer of 4 gives "hel" and returns
        // 3. An invalid item reads as empty text and returns 0, with the buffer still terminated.
        std::size_t n = std::min(t.size(), static_cast<std::size_t>(it->cchTextMax - 1));
        std::copy_n(t.data(), n, it->pszText);
        it->pszText[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case LVM_SETITEM: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it || !Valid(it->iItem) || it->iSubItem < 0) return FALSE;
        if (it->mask & LVIF_TEXT) SetText(it->iItem, it->iSubItem, it->pszText);
        // Item data and state belong to the whole row, so they are taken only from a call for
        // subitem 0; for other subitems just the text counts.
        if (it->iSubItem == 0) {
          if (it->mask & LVIF_PARAM) rows_[static_cast<std::size_t>(it->iItem)].lParam = it->lParam;
          if (it->mask & LVIF_STATE) SetState(h, it->iItem, it->state, it->stateMask, true);
        }
        Inv(h);
        return TRUE;
      }
      case LVM_GETITEM: {
        auto* it = reinterpret_cast<LVITEM*>(lp);
        if (!it || !Valid(it->iItem)) return FALSE;
        const Row& r = rows_[static_cast<std::size_t>(it->iItem)];
        if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
          const std::wstring& t = Text(it->iItem, it->iSubItem);
          std::size_t n = std::min(t.size(), static_cast<std::size_t>(it->cchTextMax - 1));
          std::copy_n(t.data(), n, it->pszText);
          it->pszText[n] = 0;
        }
        if (it->mask & LVIF_PARAM) it->lParam = r.lParam;
        // Only the bits named in stateMask are reported; a caller that leaves the mask at 0 gets
        // 0.
        if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
        return TRUE;
      }
      case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        int i = static_cast<int>(static_cast<std::intptr_t>(wp));
        if (!it) return FALSE;
        // Index -1 addresses every item. In a single-selection list each newly selected item
        // deselects the one before, so selecting all leaves the last one selected. Count is read
        // again on each turn because the parent is notified in between and may change the list.
        if (i == -1) {
          for (int k = 0; k < Count(); ++k) SetState(h, k, it->state, it->stateMask, true);
          return TRUE;
        }
        if (!Valid(i)) return FALSE;
        SetState(h, i, it->state, it->stateMask, true);
        return TRUE;
      }
      case LVM_GETITEMSTATE: {
        int i = static_cast<int>(wp);
        return Valid(i) ? static_cast<LRESULT>(rows_[static_cast<std::size_t>(i)].state & static_cast<UINT>(lp)) : 0;
      }
      case LVM_GETNEXTITEM: {
        int start = static_cast<int>(static_cast<std::intptr_t>(wp));
        int flags = static_cast<int>(lp);
        // The search excludes the start item and does not wrap: start 2 begins at 3, and start -1
        // at 0. When both LVNI_SELECTED and LVNI_FOCUSED are given an item must have both; with
        // neither, the next index is returned.
        for (int i = std::max(start + 1, 0); i < Count(); ++i) {
          UINT s = rows_[static_cast<std::size_t>(i)].state;
          if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
          if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
          return i;
        }
        return -1;
      }
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
      case LVM_GETSELECTIONMARK:
        return mark_;
      case LVM_SETSELECTIONMARK: {
        int old = mark_;
        // Stored without a range check, which is why OnPress and OnKey test Valid(mark_) before
        // they use it as the start of a range.
        mark_ = static_cast<int>(lp);
        return old;
      }
      case LVM_HITTEST:
      case LVM_SUBITEMHITTEST: {
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!ht) return -1;
        HitTest(h, *ht);
        // The result is -1 unless the point counts as on the item, yet ht->iItem may still name
        // the row, which is what a subitem hit test needs.
        return (ht->flags & LVHT_ONITEM) ? ht->iItem : -1;
      }
      case LVM_GETITEMRECT: {
        int i = static_cast<int>(wp);
        auto* r = reinterpret_cast<RECT*>(lp);
        // On input r->left carries the LVIR_ code of the wanted part; the resulting rectangle then
        // overwrites it.
        if (!Valid(i) || !r) return FALSE;
        *r = ItemRect(h, i, r->left);
        return TRUE;
      }
      case LVM_ENSUREVISIBLE:
        if (!Valid(static_cast<int>(wp))) return FALSE;
        EnsureVisible(h, static_cast<int>(wp));
        return TRUE;
      case LVM_GETTOPINDEX:
        return top_;
      case LVM_GETCOUNTPERPAGE:
        // RowsPerPage reads area_, which holds the values of the last layout.
        Layout(h);
        return RowsPerPage(h);
      case LVM_SCROLL: {
        int dx = static_cast<int>(static_cast<std::intptr_t>(wp)), dy = static_cast<int>(lp);
        int rh = RowH(h);
        // dy is in pixels but the list scrolls by whole rows, so the amount is rounded away from
        // zero: with rows of 20 pixels, 1 gives 1 row, 21 gives 2 and -21 gives -2. dx stays in
        // pixels.
        int rows = dy == 0 ? 0 : (dy > 0 ? (dy + rh - 1) / rh : -((-dy + rh - 1) / rh));
        ScrollTo(h, top_ + rows, xoff_ + dx);
        return TRUE;
      }
      case LVM_REDRAWITEMS:
      case LVM_UPDATE:
        Inv(h);
        return TRUE;

      // Looks.
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = ex_;
        // A mask of 0 means all bits, so lp replaces the whole style. Otherwise bits outside the
        // mask survive: 0x21 with mask 0x20 and value 0 becomes 0x01.
        DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
        ex_ = (ex_ & ~mask) | (static_cast<DWORD>(lp) & mask);
        // Acts only when the LVS_EX_FLATSB bit changes, so that setting another style does not
        // undo what kMsgFlatScrollBars has set.
        if ((ex_ ^ old) & LVS_EX_FLATSB) vbar_.flat = hbar_.flat = (ex_ & LVS_EX_FLATSB) != 0;
        Inv(h);
        return old;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return ex_;
      case LVM_SETTEXTCOLOR:
        // The colour messages just store the value; it shows with the next paint, which the caller
        // has to bring about.
        text_ = static_cast<COLORREF>(lp);
        return TRUE;
      case LVM_GETTEXTCOLOR:
        return text_;
      case LVM_SETTEXTBKCOLOR:
        textBk_ = static_cast<COLORREF>(lp);
        return TRUE;
      case LVM_GETTEXTBKCOLOR:
        return textBk_;
      case LVM_SETBKCOLOR:
        bk_ = static_cast<COLORREF>(lp);
        return TRUE;
      case LVM_GETBKCOLOR:
        return bk_;
      case kMsgFlatScrollBars:
        vbar_.flat = hbar_.flat = wp != 0;
        Inv(h);
        return 0;
      case kMsgEnableScrollArrows:
        if (wp == static_cast<WPARAM>(SB_VERT) || wp == static_cast<WPARAM>(SB_BOTH)) vbar_.disabledArrows = static_cast<UINT>(lp);
        if (wp == static_cast<WPARAM>(SB_HORZ) || wp == static_cast<WPARAM>(SB_BOTH)) hbar_.disabledArrows = static_cast<UINT>(lp);
        Inv(h);
        return 0;

      // The header's notifications: to the parent, then acted on.
      case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        // Notifications from other child windows are answered with 0 and not passed on.
        if (!nm || nm->hwndFrom != header_) return 0;
        HWND parent = ::GetParent(h);
        // The parent hears the header's own notification first, and its answer goes back to the
        // header as the result of this message.
        LRESULT r = parent ? ::SendMessage(parent, WM_NOTIFY, wp, lp) : 0;
        // A dragged divider changes the total width, and with it the horizontal bar and the room
        // for rows.
        if (nm->code == HDN_ITEMCHANGED) Relayout(h);
        if (nm->code == HDN_ITEMCLICK) {
          NMLISTVIEW lv;
          // A heading belongs to no row, hence -1; the column number is in iSubItem.
          lv.iItem = -1;
          lv.iSubItem = reinterpret_cast<NMHEADER*>(lp)->iItem;
          NotifyParent(h, lv.hdr, LVN_COLUMNCLICK);
        }
        return r;
      }

      case WM_SETFONT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        // Forgets the cached height so that FontH measures the new font. This must happen before
        // Relayout, since row and header heights come from it.
        fontH_ = 0;
        if (header_) ::SendMessage(header_, WM_SETFONT, wp, lp);
        Relayout(h);
        return r;
      }
      case WM_SIZE:
        Relayout(h);
        return 0;
      case WM_ENABLE:
        Inv(h);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        // Set before the parent is notified and the repaint happens, because DrawRow chooses the
        // highlight colours and the focus frame by it.
        focused_ = msg == WM_SETFOCUS;
        Inv(h);
        NMHDR nm;
        NotifyParent(h, nm, focused_ ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
        OnPress(h, msg, static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_MOUSEMOVE: {
        CPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (!vbar_.MouseMove(h, p)) hbar_.MouseMove(h, p);
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        OnRelease(h, msg, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_CAPTURECHANGED:
        // Whoever takes the capture away also ends the gesture: the waiting press no longer
        // becomes a click, and neither bar is left dragging.
        pending_ = 0;
        vbar_.dragging = hbar_.dragging = false;
        return 0;
      case WM_MOUSEWHEEL:
        // A wheel notch is 120 units and moves three rows; the cast to short keeps the sign. A
        // value of -240 gives -2 notches, so top_ grows by 6.
        ScrollTo(h, top_ - static_cast<short>(HIWORD(wp)) / 120 * 3, xoff_);
        return 0;
      case WM_VSCROLL:
      case WM_HSCROLL: {
        // NewPos works from the bars' range and position, so these are brought up to date first. A
        // line step is one row vertically and 16 pixels horizontally.
        Layout(h);
        if (msg == WM_VSCROLL)
          ScrollTo(h, vbar_.NewPos(LOWORD(wp), HIWORD(wp), 1), xoff_);
        else
          ScrollTo(h, top_, hbar_.NewPos(LOWORD(wp), HIWORD(wp), 16));
        return 0;
      }
      case WM_KEYDOWN:
        OnKey(h, static_cast<int>(wp));
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        // The parent's custom-draw handler runs inside Draw and may change items. While this flag
        // is set, such changes neither invalidate the window nor send LVN_ITEMCHANGED; otherwise
        // each paint could trigger the next.
        painting_ = true;
        PaintWith(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
        painting_ = false;
        return 0;
      case WM_ERASEBKGND:
        // Reports the background as erased, since Draw fills it itself; erasing here as well would
        // flicker.
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  // One item. texts may be shorter than the number of columns, and missing entries read as empty.
  // SetState lets just the selected and focused bits into state.
  struct Row {
    std::vector<std::wstring> texts;  // by subitem
    UINT state = 0;
    LPARAM lParam = 0;
  };
  // A snapshot of a header column, built anew by Columns on each request, so it goes stale as soon
  // as the header or xoff_ changes.
  struct Column {
    int index = 0;
    int sub = 0;
    int fmt = 0;
    int left = 0, right = 0;  // list client coordinates
  };

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  int ColumnCount() const { return columns_; }
  bool Single(HWND h) const { return (StyleOf(h) & LVS_SINGLESEL) != 0; }

  // Accepts any index and answers with a shared empty string where there is no text, so callers
  // need no check. The reference may dangle once rows_ or the row's texts change.
  const std::wstring& Text(int i, int sub) const {
    static const std::wstring empty;
    if (!Valid(i) || sub < 0) return empty;
    const Row& r = rows_[static_cast<std::size_t>(i)];
    return static_cast<std::size_t>(sub) < r.texts.size() ? r.texts[static_cast<std::size_t>(sub)] : empty;
  }
  // The caller must have checked i and sub. Gaps are filled with empty strings: setting subitem 3
  // of a row with one text makes it four long. A null text is stored as empty.
  void SetText(int i, int sub, const wchar_t* text) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    if (r.texts.size() <= static_cast<std::size_t>(sub)) r.texts.resize(static_cast<std::size_t>(sub) + 1);
    r.texts[static_cast<std::size_t>(sub)] = text ? text : L"";
  }

  // Invalidates, except while the list paints (a custom-draw handler's state changes).
  void Inv(HWND h) {
    if (!painting_) ::InvalidateRect(h, nullptr, TRUE);
  }

  // Does nothing when the header exists, so it can be called before each column insertion. The
  // header is created even with LVS_NOCOLUMNHEADER, only hidden, because it is the one place where
  // column widths, formats and headings are kept. It starts with zero size; Relayout places it.
  void EnsureHeader(HWND h) {
    if (header_) return;
    DWORD st = WS_CHILD | HDS_HORZ;
    if (!(StyleOf(h) & LVS_NOCOLUMNHEADER)) st |= WS_VISIBLE;
    if (!(StyleOf(h) & LVS_NOSORTHEADER)) st |= HDS_BUTTONS;
    header_ = ::CreateWindowEx(0, WC_HEADER, L"", st, 0, 0, 0, 0, h, 0);
    // Covers a font set before the header existed; later changes reach it through WM_SETFONT.
    auto hf = ::SendMessage(h, WM_GETFONT, 0, 0);
    if (hf) ::SendMessage(header_, WM_SETFONT, static_cast<WPARAM>(hf), 0);
  }

  // Marks width and text in the mask only when the caller supplied them, so no value the caller
  // left out is passed to the header as if it were meant.
  static void ToHeader(const LVCOLUMN& col, HDITEM& hd) {
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_STRING | ((col.mask & LVCF_FMT) ? (col.fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT);
    if (col.mask & LVCF_WIDTH) {
      hd.mask |= HDI_WIDTH;
      hd.cxy = col.cx;
    }
    if (col.mask & LVCF_TEXT) {
      hd.mask |= HDI_TEXT;
      hd.pszText = col.pszText;
    }
  }

  // Measures once and keeps the result; 0 means not measured yet. WM_SETFONT resets it.
  int FontH(HWND h) {
    if (fontH_ <= 0) fontH_ = FontHeight(ControlFont(h));
    return fontH_;
  }
  // All vertical arithmetic builds on this height: a font height of 16 gives rows of 20 pixels and
  // a header of 24.
  int RowH(HWND h) { return FontH(h) + 4; }
  int HeaderH(HWND h) {
    if (!header_ || (StyleOf(h) & LVS_NOCOLUMNHEADER)) return 0;
    return FontH(h) + 8;
  }
  // At least 1, even in a window too low for a full row, so that paging and scrolling still
  // advance. Uses area_ as the last Layout left it.
  int RowsPerPage(HWND h) { return std::max(1, area_.Height() / RowH(h)); }

  // The columns from left to right, in list client coordinates.
  std::vector<Column> Columns() const {
    std::vector<Column> v;
    for (int c = 0; c < ColumnCount(); ++c) {
      HDITEM hd;
      hd.mask = HDI_FORMAT;
      ::SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hd));
      CRect r;
      ::SendMessage(header_, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r));
      // The header's rectangles start at its own left edge, which lies xoff_ pixels left of the
      // list's: a column at 100 to 180 with xoff_ 30 is at 70 to 150 in the list.
      v.push_back(Column{c, c, hd.fmt, r.left - xoff_, r.right - xoff_});
    }
    // Ordered by position, not number; after the sort, index still tells which column an entry is.
    std::sort(v.begin(), v.end(), [](const Column& a, const Column& b) { return a.left < b.left; });
    return v;
  }
  int TotalWidth() const {
    int w = 0;
    // Adds the scroll offset back, so the width is the same wherever the list is scrolled to. With
    // no columns it is 0.
    for (const Column& c : Columns()) w = std::max(w, c.right + xoff_);
    return w;
  }

  // Takes the widest text plus 4 pixels of padding on each side; a heading counts with 12 pixels
  // more. Texts of 50 and a heading of 45 give 57 + 8 = 65 with the heading and 58 without.
  int FittingWidth(HWND h, int col, bool withHeader) {
    int w = 0;
    for (int i = 0; i < Count(); ++i) w = std::max(w, TextWidth(h, Text(i, col)));
    if (withHeader) {
      wchar_t buf[1024] = {};
      HDITEM hd;
      hd.mask = HDI_TEXT;
      hd.pszText = buf;
      hd.cchTextMax = 1024;
      ::SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
      w = std::max(w, TextWidth(h, buf) + 2 * (kCellPad + 2));
    }
    return w + 2 * kCellPad;
  }

  // Where rows go, the bars, and the scroll positions kept in range.
  void Layout(HWND h) {
    CRect c;
    ::GetClientRect(h, &c);
    int hh = HeaderH(h), rh = RowH(h), total = TotalWidth();
    totalW_ = total;
    bool v = false, hz = false;
    CRect area;
    // Each bar takes room from the other, so the need is worked out twice and the third pass only
    // applies it. Take a 200 by 100 client without header, rows of 20, 5 items, columns 210 wide
    // and bars of, say, 16: pass 0 finds only the horizontal bar needed; pass 1 has 84 pixels of
    // height, room for 4 rows, and adds the vertical one; pass 2 leaves 184 by 84.
    for (int pass = 0; pass < 3; ++pass) {
      area = c;
      area.top = std::min(c.bottom, c.top + hh);
      if (v) area.right = std::max(area.left, area.right - kScrollBarSize);
      if (hz) area.bottom = std::max(area.top, area.bottom - kScrollBarSize);
      if (pass == 2) break;
      v = Count() > std::max(1, area.Height() / rh);
      hz = total > area.Width();
    }
    area_ = area;
    int rows = std::max(1, area.Height() / rh);
    vbar_.vertical = true;
    vbar_.shown = v;
    // When the bar is not needed, area.right equals c.right and this rectangle is empty.
    vbar_.rect = CRect(area.right, area.top, c.right, area.bottom);
    // The range is set before MaxPos is asked, and top_ is clamped to that: after deletions the
    // list thus scrolls back instead of showing empty space. top_ and xoff_ are the true
    // positions; the bars get copies.
    vbar_.SetRange(Count(), rows);
    top_ = std::clamp(top_, 0, vbar_.MaxPos());
    vbar_.pos = top_;
    hbar_.vertical = false;
    hbar_.shown = hz;
    hbar_.rect = CRect(c.left, area.bottom, area.right, c.bottom);
    hbar_.SetRange(total, area.Width());
    xoff_ = std::clamp(xoff_, 0, hbar_.MaxPos());
    hbar_.pos = xoff_;
  }

  // Layout, the header moved along with the horizontal scroll, and a repaint.
  void Relayout(HWND h) {
    Layout(h);
    if (header_) {
      CRect c;
      ::GetClientRect(h, &c);
      // The header slides left with the columns yet still reaches the right edge: a client 300
      // wide scrolled by 40 gives x -40 and width 340.
      CRect want(-xoff_, 0, c.right, HeaderH(h));
      if (want != headerAt_) {
        // Recorded before the move, so that a Relayout entered during MoveWindow would find the
        // place unchanged and not move the header again.
        headerAt_ = want;
        ::MoveWindow(header_, want.left, want.top, want.Width(), want.Height(), TRUE);
      }
    }
    Inv(h);
  }

  // The one way to change the scroll position from outside Layout. Callers may pass any value, as
  // it is clamped to the current range; when nothing moves there is no repaint.
  void ScrollTo(HWND h, int top, int x) {
    Layout(h);
    top = std::clamp(top, 0, vbar_.MaxPos());
    x = std::clamp(x, 0, hbar_.MaxPos());
    if (top == top_ && x == xoff_) return;
    top_ = top;
    xoff_ = x;
    Relayout(h);
  }

  // Scrolls no further than needed: an item above the view becomes the top row, one below it the
  // last full row. With 5 rows from 0 on view, item 7 makes the top 7 - 5 + 1 = 3.
  void EnsureVisible(HWND h, int i) {
    Layout(h);
    int rows = RowsPerPage(h);
    if (i < top_) ScrollTo(h, i, xoff_);
    else if (i >= top_ + rows) ScrollTo(h, i - rows + 1, xoff_);
  }

  // Relies on a current Layout. The rectangle spans the columns, not the client area, and for rows
  // scrolled out of view it lies outside area_. With area_.top 24, rows of 20 and top_ 3, row 5
  // starts at 24 + 2 * 20 = 64.
  CRect RowRect(HWND h, int i) {
    int rh = RowH(h);
    int y = area_.top + (i - top_) * rh;
    return CRect(-xoff_, y, totalW_ - xoff_, y + rh);
  }

  CRect ItemRect(HWND h, int i, LONG code) {
    Layout(h);
    CRect r = RowRect(h, i);
    if (code == LVIR_BOUNDS) return r;
    // The list draws no icons, so this part is an empty strip at the left edge of the row.
    if (code == LVIR_ICON) return CRect(r.left, r.top, r.left, r.bottom);
    if (code == LVIR_SELECTBOUNDS && (ex_ & LVS_EX_FULLROWSELECT)) return r;
    // The label, and the selection bounds without full-row select, are the cell of column 0,
    // wherever that column stands. Without columns the result is an empty rectangle.
    for (const Column& c : Columns())
      if (c.index == 0) return CRect(c.left, r.top, c.right, r.bottom);
    return CRect(r.left, r.top, r.left, r.bottom);
  }

  void HitTest(HWND h, LVHITTESTINFO& ht) {
    Layout(h);
    CRect c;
    ::GetClientRect(h, &c);
    CPoint p = ht.pt;
    ht.iItem = -1;
    ht.iSubItem = 0;
    ht.flags = 0;
    // A point outside the client area gets just its directions, which can combine, such as above
    // and to the left; no item is looked up for it.
    if (p.y < c.top) ht.flags |= LVHT_ABOVE;
    if (p.y >= c.bottom) ht.flags |= LVHT_BELOW;
    if (p.x < c.left) ht.flags |= LVHT_TOLEFT;
    if (p.x >= c.right) ht.flags |= LVHT_TORIGHT;
    if (ht.flags) return;
    // Inside the client area but on the header, a scroll bar or the corner between the bars.
    if (!area_.PtInRect(p)) {
      ht.flags = LVHT_NOWHERE;
      return;
    }
    // With area_.top 24, rows of 20 and top_ 3, a y of 70 gives 3 + 46 / 20 = 5. The index may lie
    // past the last item, so Valid is asked before use.
    int i = top_ + (p.y - area_.top) / RowH(h);
    const Column* hit = nullptr;
    auto cols = Columns();
    for (const Column& col : cols)
      if (p.x >= col.left && p.x < col.right) hit = &col;
    if (hit) ht.iSubItem = hit->index;
    // Without full-row select only the cell of column 0 counts as the item. To the right of the
    // last column nothing does, even with that style.
    bool onItem = Valid(i) && hit && ((ex_ & LVS_EX_FULLROWSELECT) || hit->index == 0);
    if (onItem) {
      ht.iItem = i;
      ht.flags = LVHT_ONITEMLABEL;
    } else {
      ht.flags = LVHT_NOWHERE;
      if (Valid(i)) ht.iItem = i;  // the row, for a subitem hit test
    }
  }

  // Changes an item's state; LVIS_SELECTED in a single-selection list and LVIS_FOCUSED are
  // held by one item at a time.
  void SetState(HWND h, int i, UINT state, UINT mask, bool notify) {
    // Other state bits are dropped here and never reach a row.
    mask &= LVIS_SELECTED | LVIS_FOCUSED;
    Row& r = rows_[static_cast<std::size_t>(i)];
    UINT old = r.state;
    UINT now = (old & ~mask) | (state & mask);
    // The former holder is cleared first, so the parent hears of the loss before the gain. The
    // nested call only removes a bit and therefore recurses no further.
    if (now & ~old & LVIS_SELECTED && Single(h))
      for (int k = 0; k < Count(); ++k)
        if (k != i && (rows_[static_cast<std::size_t>(k)].state & LVIS_SELECTED)) SetState(h, k, 0, LVIS_SELECTED, notify);
    if (now & ~old & LVIS_FOCUSED)
      for (int k = 0; k < Count(); ++k)
        if (k != i && (rows_[static_cast<std::size_t>(k)].state & LVIS_FOCUSED)) SetState(h, k, 0, LVIS_FOCUSED, notify);
    // An unchanged state ends here, without repaint or notification; SelectOnly and SelectRange
    // can therefore pass over every row and report just the real changes.
    if (now == old) return;
    rows_[static_cast<std::size_t>(i)].state = now;
    // During painting the new state is kept but not announced; DrawRow reads it again after the
    // handler returns.
    if (painting_) return;
    ::InvalidateRect(h, nullptr, TRUE);
    if (!notify) return;
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = rows_[static_cast<std::size_t>(i)].lParam;
    NotifyParent(h, nm.hdr, LVN_ITEMCHANGED);
  }

  // Deselects the others before selecting i; with -1 it clears the selection. Validity is tested
  // after the loop, because the notifications sent from it may have let the parent remove items.
  void SelectOnly(HWND h, int i) {
    for (int k = 0; k < Count(); ++k)
      if (k != i) SetState(h, k, 0, LVIS_SELECTED, true);
    if (Valid(i)) SetState(h, i, LVIS_SELECTED, LVIS_SELECTED, true);
  }
  // Also deselects what lies outside the range. The ends may come in either order: 5 and 2 select
  // items 2 to 5.
  void SelectRange(HWND h, int a, int b) {
    for (int k = 0; k < Count(); ++k)
      SetState(h, k, (k >= std::min(a, b) && k <= std::max(a, b)) ? LVIS_SELECTED : 0, LVIS_SELECTED, true);
  }
  int FocusItem() const {
    for (int k = 0; k < Count(); ++k)
      if (rows_[static_cast<std::size_t>(k)].state & LVIS_FOCUSED) return k;
    return -1;
  }

  static UINT KeyFlags() {
    return (::GetKeyState(VK_CONTROL) < 0 ? LVKF_CONTROL : 0) | (::GetKeyState(VK_SHIFT) < 0 ? LVKF_SHIFT : 0) |
           (::GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
  }

  // Reports the item recorded at the press, not the one under p. It is -1 for empty space, and the
  // item data is filled in only if that index is still valid, as items may have gone since.
  void SendActivate(HWND h, UINT code, CPoint p) {
    NMITEMACTIVATE nm;
    nm.iItem = downItem_;
    nm.iSubItem = downSub_;
    nm.ptAction = p;
    nm.uKeyFlags = KeyFlags();
    if (Valid(downItem_)) nm.lParam = rows_[static_cast<std::size_t>(downItem_)].lParam;
    NotifyParent(h, nm.hdr, code);
  }

  void OnPress(HWND h, UINT msg, UINT flags, CPoint p) {
    // Comes before the hit test because taking the focus notifies the parent, which may change the
    // list.
    if (::GetFocus() != h) ::SetFocus(h);
    Layout(h);
    bool left = msg != WM_RBUTTONDOWN;
    // A press on a bar is used up there: it neither changes the selection nor starts a click.
    if (left && (vbar_.MouseDown(h, p) || hbar_.MouseDown(h, p))) return;
    LVHITTESTINFO ht;
    ht.pt = p;
    HitTest(h, ht);
    int i = (ht.flags & LVHT_ONITEM) ? ht.iItem : -1;
    bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0, single = Single(h);
    if (i >= 0) {
      // A right press on a selected item leaves the selection alone, so a context menu can apply
      // to all selected items.
      bool keep = !left && (rows_[static_cast<std::size_t>(i)].state & LVIS_SELECTED);
      if (keep) {
      } else if (!single && ctrl) {
        bool on = (rows_[static_cast<std::size_t>(i)].state & LVIS_SELECTED) != 0;
        SetState(h, i, on ? 0 : LVIS_SELECTED, LVIS_SELECTED, true);
        mark_ = i;
      } else if (!single && shift && Valid(mark_)) {
        // The mark stays put, so a range can be adjusted: with the mark at 2, Shift and a click on
        // 6 select 2 to 6, and then on 4 select 2 to 4.
        SelectRange(h, mark_, i);
      } else {
        SelectOnly(h, i);
        mark_ = i;
      }
      // The index is checked again, since the notifications sent above may have let the parent
      // delete items.
      if (Valid(i)) SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED, true);
      if (Valid(i)) EnsureVisible(h, i);
    } else if (!ctrl && !shift) {
      // A plain click beside the items clears the selection, while one with Ctrl or Shift keeps
      // it.
      SelectOnly(h, -1);
    }
    downItem_ = Valid(i) ? i : -1;
    downSub_ = ht.iSubItem;
    // A double click is reported at the press. pending_ is not set, so the release that follows
    // sends no further click.
    if (msg == WM_LBUTTONDBLCLK) {
      SendActivate(h, NM_DBLCLK, p);
      return;
    }
    // Remembers which button went down until OnRelease sees it come up; the capture brings that
    // release here even from outside the window.
    pending_ = msg;
    ::SetCapture(h);
  }

  void OnRelease(HWND h, UINT msg, CPoint p) {
    if (msg == WM_LBUTTONUP && (vbar_.MouseUp(h) || hbar_.MouseUp(h))) return;
    UINT want = msg == WM_LBUTTONUP ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    // Drops a release whose press began elsewhere, was used by a bar or lost the capture.
    if (pending_ != want) return;
    // Cleared before the capture is released and the parent told, so the same press cannot be
    // reported twice. downItem_ survives WM_CAPTURECHANGED and is still right for SendActivate.
    pending_ = 0;
    if (::GetCapture() == h) ::ReleaseCapture();
    SendActivate(h, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, p);
  }

  void OnKey(HWND h, int vk) {
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    // The parent sees each key first. Count and focus are read only afterwards, so they reflect
    // whatever its handler did.
    NotifyParent(h, kd.hdr, LVN_KEYDOWN);
    if (vk == VK_RETURN) {
      NMHDR nm;
      NotifyParent(h, nm, NM_RETURN);
      return;
    }
    int n = Count();
    if (n == 0) return;
    Layout(h);
    bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0, single = Single(h);
    int f = FocusItem();
    int c = f < 0 ? 0 : f;
    // Paging leaves one row of the old view visible: 10 full rows move by 9. The minimum of 1
    // keeps the keys working in a very low window.
    int page = std::max(1, RowsPerPage(h) - 1);
    switch (vk) {
      // Without a focused item the first arrow key lands on item 0 rather than stepping past it.
      case VK_UP: c -= f < 0 ? 0 : 1; break;
      case VK_DOWN: c += f < 0 ? 0 : 1; break;
      case VK_HOME: c = 0; break;
      case VK_END: c = n - 1; break;
      case VK_PRIOR: c -= page; break;
      case VK_NEXT: c += page; break;
      case VK_SPACE:
        // Ctrl+Space toggles the focused item and moves the mark there. Plain Space adds it to the
        // selection; in a single-selection list SetState then deselects the other one.
        if (f >= 0 && ctrl && !single) {
          bool on = (rows_[static_cast<std::size_t>(f)].state & LVIS_SELECTED) != 0;
          SetState(h, f, on ? 0 : LVIS_SELECTED, LVIS_SELECTED, true);
          mark_ = f;
        } else if (f >= 0) {
          SetState(h, f, LVIS_SELECTED, LVIS_SELECTED, true);
        }
        return;
      default:
        return;
    }
    // Steps and pages beyond either end stop at the first or last item.
    c = std::clamp(c, 0, n - 1);
    // Shift selects from the mark, which stays, or just c when there is no mark. Ctrl alone in a
    // multiple-selection list fails both tests: the focus moves and the selection remains.
    if (!single && shift) {
      SelectRange(h, Valid(mark_) ? mark_ : c, c);
    } else if (single || !ctrl) {
      SelectOnly(h, c);
      mark_ = c;
    }
    SetState(h, c, LVIS_FOCUSED, LVIS_FOCUSED, true);
    EnsureVisible(h, c);
  }

  // Sends the same structure for every stage; colours the parent changes in cd come back to the
  // caller through it.
  LRESULT SendDraw(HWND h, NMLVCUSTOMDRAW& cd, DWORD stage) {
    cd.nmcd.dwDrawStage = stage;
    return NotifyParent(h, cd.nmcd.hdr, NM_CUSTOMDRAW);
  }

  void Draw(HWND h, CDC& dc) {
    Layout(h);
    CRect c;
    ::GetClientRect(h, &c);
    bool enabled = ::IsWindowEnabled(h);
    COLORREF bk = bk_ == CLR_NONE || bk_ == CLR_DEFAULT ? RGB(255, 255, 255) : bk_;
    NMLVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc.GetSafeHdc();
    cd.nmcd.rc = c;
    // The answer steers the rest of the paint: skip everything, announce each row, or announce the
    // end. It comes before anything is drawn, so with CDRF_SKIPDEFAULT the parent owns the whole
    // surface, bars included.
    LRESULT pre = SendDraw(h, cd, CDDS_PREPAINT);
    if (pre & CDRF_SKIPDEFAULT) return;
    dc.FillSolidRect(&area_, bk);
    CFont* font = ControlFont(h);
    dc.SetBkMode(TRANSPARENT);
    int saved = dc.SaveDC();
    // Keeps a partly visible last row and wide columns off the header and the bars. The clip is
    // undone before the bars are drawn, as they lie outside it.
    dc.IntersectClipRect(&area_);
    auto cols = Columns();
    int rh = RowH(h);
    // Count is read on each turn because a custom-draw handler runs inside DrawRow and may remove
    // items.
    for (int i = top_; i < Count(); ++i) {
      CRect row = RowRect(h, i);
      if (row.top >= area_.bottom) break;
      DrawRow(h, dc, cd, i, row, cols, font, enabled, bk, (pre & CDRF_NOTIFYITEMDRAW) != 0);
    }
    if (ex_ & LVS_EX_GRIDLINES) {
      // The lines take the last pixel row of each list row and go on below the last item down to
      // the bottom of the area.
      for (int y = area_.top + rh - 1; y < area_.bottom; y += rh) dc.FillSolidRect(area_.left, y, area_.Width(), 1, kGridLine);
      for (const Column& col : cols) dc.FillSolidRect(col.right - 1, area_.top, 1, area_.Height(), kGridLine);
    }
    dc.RestoreDC(saved);
    vbar_.Draw(dc);
    hbar_.Draw(dc);
    // With both bars on view neither covers the square where they meet.
    if (vbar_.shown && hbar_.shown)
      dc.FillSolidRect(vbar_.rect.left, hbar_.rect.top, kScrollBarSize, kScrollBarSize, kFaceColor);
    if (pre & CDRF_NOTIFYPOSTPAINT) {
      // Set back to the whole client area, since the rows have put their own values into cd.
      cd.nmcd.rc = c;
      cd.nmcd.dwItemSpec = 0;
      SendDraw(h, cd, CDDS_POSTPAINT);
    }
  }

  void DrawRow(HWND h, CDC& dc, NMLVCUSTOMDRAW& cd, int i, const CRect& row, const std::vector<Column>& cols, CFont* font,
               bool enabled, COLORREF bk, bool notifyItem) {
    COLORREF textDefault = enabled ? (text_ == CLR_DEFAULT ? RGB(0, 0, 0) : text_) : RGB(109, 109, 109);
    // CLR_DEFAULT makes cells follow the list's background.
    COLORREF textBkDefault = (textBk_ == CLR_DEFAULT) ? bk : textBk_;
    const Row& r0 = rows_[static_cast<std::size_t>(i)];
    cd.nmcd.rc = row;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
    cd.nmcd.uItemState = ((r0.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((focused_ && (r0.state & LVIS_FOCUSED)) ? CDIS_FOCUS : 0) |
                         (enabled ? 0 : CDIS_DISABLED);
    cd.nmcd.lItemlParam = r0.lParam;
    cd.clrText = textDefault;
    cd.clrTextBk = textBkDefault;
    cd.iSubItem = 0;
    LRESULT item = notifyItem ? SendDraw(h, cd, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
    // Besides a row the parent drew itself, this covers one it removed while being asked.
    if (item & CDRF_SKIPDEFAULT || !Valid(i)) return;
    // The handler may have changed the state (e.g. cleared LVIS_SELECTED): read it again.
    bool selected = (rows_[static_cast<std::size_t>(i)].state & LVIS_SELECTED) && (focused_ || (StyleOf(h) & LVS_SHOWSELALWAYS));
    COLORREF itemText = cd.clrText, itemBk = cd.clrTextBk;
    // With CDRF_NEWFONT the font the handler selected into the DC stays. In other cases the list's
    // font is selected again, so one row's special font does not carry over to the next.
    dc.SelectObject((item & CDRF_NEWFONT) && dc.GetCurrentFont() ? dc.GetCurrentFont() : font);
    for (const Column& col : cols) {
      CRect cell(col.left, row.top, col.right, row.bottom);
      if (cell.IsRectEmpty()) continue;
      // Each cell starts from the row's colours, so what the parent sets for one subitem does not
      // spill into its neighbours.
      COLORREF t = itemText, b = itemBk;
      if (item & CDRF_NOTIFYSUBITEMDRAW) {
        cd.nmcd.rc = cell;
        cd.clrText = itemText;
        cd.clrTextBk = itemBk;
        cd.iSubItem = col.sub;
        LRESULT sub = SendDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        if (sub & CDRF_SKIPDEFAULT || !Valid(i)) continue;
        t = cd.clrText;
        b = cd.clrTextBk;
      }
      // The selection colours win over those of the parent. Without full-row select only column 0
      // is highlighted.
      if (selected && ((ex_ & LVS_EX_FULLROWSELECT) || col.index == 0)) {
        dc.FillSolidRect(&cell, focused_ ? kHighlightColor : kInactiveHighlight);
        t = focused_ ? kHighlightTextColor : RGB(0, 0, 0);
      } else if (b != CLR_NONE) {
        // Reached with any colour but CLR_NONE, which leaves what is already painted behind the
        // text.
        dc.FillSolidRect(&cell, b == CLR_DEFAULT ? bk : b);
      }
      dc.SetTextColor(t == CLR_DEFAULT ? RGB(0, 0, 0) : t);
      CRect tr = cell;
      tr.DeflateRect(kCellPad, 0);
      dc.DrawText(CString(Text(i, col.sub)), &tr,
                  AlignOf(col.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // A subitem notification may have removed the row, and the focus test below would then read
    // past rows_.
    if (!Valid(i)) return;
    if (focused_ && (rows_[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)) dc.Draw3dRect(&row, RGB(96, 96, 96), RGB(96, 96, 96));
    if (item & CDRF_NOTIFYPOSTPAINT) {
      cd.nmcd.rc = row;
      cd.iSubItem = 0;
      SendDraw(h, cd, CDDS_ITEMPOSTPAINT);
    }
  }

  std::vector<Row> rows_;
  // Kept in step with the header by hand: it changes only where a column is inserted or deleted
  // through this list.
  int columns_ = 0;
  HWND header_ = nullptr;
  // Where Relayout last put the header, kept to avoid needless moves.
  CRect headerAt_;
  DWORD ex_ = 0;
  COLORREF text_ = RGB(0, 0, 0);
  COLORREF textBk_ = CLR_DEFAULT;
  COLORREF bk_ = RGB(255, 255, 255);
  // First visible row, horizontal offset in pixels, and the fixed end of Shift selections (-1:
  // none).
  int top_ = 0, xoff_ = 0, mark_ = -1;
  int totalW_ = 0;  // width of all columns, as of the last layout
  int fontH_ = 0;
  bool focused_ = false;
  bool painting_ = false;
  UINT pending_ = 0;  // the button press that waits for its release to report a click
  int downItem_ = -1, downSub_ = 0;
  // The part of the client area left for rows, without header and bars, as of the last Layout;
  // call that before reading it.
  CRect area_;
  ScrollStrip vbar_, hbar_;
};

}  // namespace

namespace kui::detail {
// The header class is registered along with the list's because EnsureHeader creates a WC_HEADER
// window. The factory gives out a fresh ListViewProc, so scroll position, rows and colours are not
// shared.
void RegisterListViewClasses() {
  RegisterHeaderClass();
  ClassInfo list;
  list.name = WC_LISTVIEW;
  list.make = [] { return std::make_unique<ListViewProc>(); };
  RegisterClass(std::move(list));
}
}  // namespace kui::detail

// ---- CListCtrl ---------------------------------------------------------------------------------
CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() {
  // The header window belongs to the list, not to the wrapper, which therefore gives up the handle
  // before it is destroyed.
  if (m_headerWrap) m_headerWrap->m_hWnd = nullptr;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, WC_LISTVIEW, L"", style | WS_CHILD, rect, parent, id);
}
BOOL CListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(exStyle, WC_LISTVIEW, L"", style | WS_CHILD, rect, parent, id);
}

// Prefers a CHeaderCtrl already bound to the header window; otherwise hands out a wrapper owned by
// this object, so the pointer must not outlive it. Null as long as the list has no header.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  auto h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  if (!h) return nullptr;
  if (auto* bound = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return bound;
  // An unbound wrapper: messages still go to the header's own behaviour, and a later
  // SubclassWindow by another object stays possible.
  if (!m_headerWrap) m_headerWrap = std::make_unique<CHeaderCtrl>();
  // Set on each call, as the list window, and so its header, may be another one than last time.
  m_headerWrap->m_hWnd = h;
  return m_headerWrap.get();
}

int CListCtrl::InsertColumn(int col, const LVCOLUMN* column) {
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}
// For width and subItem, -1 means not given: the matching mask bit stays off.
int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int subItem) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = const_cast<LPWSTR>(heading);
  c.fmt = format;
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(col, &c);
}
BOOL CListCtrl::DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(col))); }
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const {
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}
BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
}
int CListCtrl::GetColumnWidth(int col) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col))); }
BOOL CListCtrl::SetColumnWidth(int col, int width) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), width));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
int CListCtrl::InsertItem(const LVITEM* item) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item))); }
int CListCtrl::InsertItem(int index, LPCTSTR text) {
  LVITEM it;
  it.mask = LVIF_TEXT;
  it.iItem = index;
  // The cast only satisfies the structure's type: an insertion reads the text and copies it into
  // the row.
  it.pszText = const_cast<LPWSTR>(text);
  return InsertItem(&it);
}
// Values whose bit is missing from mask have no effect.
int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
  LVITEM it;
  it.mask = mask;
  it.iItem = index;
  it.pszText = const_cast<LPWSTR>(text);
  it.state = state;
  it.stateMask = stateMask;
  it.iImage = image;
  it.lParam = lParam;
  return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
BOOL CListCtrl::SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
  LVITEM it;
  it.iSubItem = subItem;
  it.pszText = const_cast<LPWSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}
// max includes the terminator; the result does not.
int CListCtrl::GetItemText(int index, int subItem, LPTSTR buffer, int max) const {
  LVITEM it;
  it.iSubItem = subItem;
  it.pszText = buffer;
  it.cchTextMax = max;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}
CString CListCtrl::GetItemText(int index, int subItem) const {
  // Grows the buffer until the text fits.
  for (int size = 256;; size *= 4) {
    std::wstring buf(static_cast<std::size_t>(size), L'\0');
    int n = GetItemText(index, subItem, buf.data(), size);
    // A result of size - 1 may be a cut text or an exact fit, so it is tried again: 254 characters
    // pass with 256, while 255 go on to 1024. An invalid index yields 0 and so an empty string.
    if (n < size - 1) {
      buf.resize(static_cast<std::size_t>(n));
      return CString(std::move(buf));
    }
  }
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEM it;
  it.mask = LVIF_PARAM;
  it.iItem = index;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}
// Returns 0 for an invalid index too, which cannot be told from stored data of 0.
DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM it;
  it.mask = LVIF_PARAM;
  it.iItem = index;
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}
// An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM it;
  it.state = state;
  it.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}

// Start with -1 and pass each result back in to walk through the matches; -1 ends the walk.
int CListCtrl::GetNextItem(int start, int flags) const {
  return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
int CListCtrl::SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO ht;
  ht.pt = pt;
  int r = HitTest(&ht);
  if (flags) *flags = ht.flags;
  return r;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
  return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The message has no other place for the code, so it travels in the field that later receives
  // the left edge.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
  return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
// Both parts are in pixels, but the vertical one is rounded to whole rows, away from zero.
BOOL CListCtrl::Scroll(CSize size) {
  return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(static_cast<std::intptr_t>(size.cx)), size.cy));
}
BOOL CListCtrl::RedrawItems(int first, int last) {
  return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
BOOL CListCtrl::Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }

// Sends a mask of 0, so exStyle replaces all extended styles; to add one, combine it with
// GetExtendedStyle first. Returns the former value.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
BOOL CListCtrl::SetTextColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextBkColor(COLORREF color) {
  return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
