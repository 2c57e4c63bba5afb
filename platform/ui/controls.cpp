// The standard controls' behaviour: edit, button and static. Each is the class behaviour of its
// window class; the C++ classes only send it messages.
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/rowlist.h"

namespace kui::detail {
void RegisterDialogClass();  // dialog.cpp
void RegisterMonthCalClass();  // monthcal.cpp
void RegisterRichEditClasses();  // richedit.cpp
void RegisterListBoxClass();  // listbox.cpp
void RegisterListViewClasses();  // listview.cpp
void RegisterComboBoxClasses();  // combobox.cpp
void RegisterToolTipClass();  // tooltip.cpp
}

using namespace kui::detail;

namespace kui {

// The font is made on the first call and kept for the life of the process, so callers share one
// object and must not delete it. CreatePointFont counts in tenths of a point, so 80 is 8 points.
CFont* DefaultGuiFont() {
  static CFont* font = [] {
    auto* f = new CFont;
    f->CreatePointFont(80, L"MS Shell Dlg");
    return f;
  }();
  return font;
}

void PrintClient(HWND h, CDC* dc) { ::SendMessage(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), PRF_CLIENT); }

}  // namespace kui

namespace {

// ---- edit -------------------------------------------------------------------------------------
class EditProc : public ClassProc {
 public:
  // Typing, deleting and EM_REPLACESEL all change text_ through Replace, which ends in Changed for
  // scrolling, repainting and notifying. WM_SETTEXT goes round both: it applies no length limit,
  // clears the modified flag and does its own repaint and notification.
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        // The initial text is taken straight from the creation data, so it raises no EN_CHANGE and
        // leaves modified_ false.
        if (cs && cs->lpszName) text_ = cs->lpszName;
        if (StyleOf(h) & ES_PASSWORD) password_ = L'*';
        return 0;
      }
      case WM_SETTEXT: {
        text_ = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
        // Both ends of the selection must go back to a valid index together with the text. Old
        // positions could lie past the end of a shorter text, and substr in Replace throws for a
        // start beyond the size.
        anchor_ = caret_ = 0;
        scroll_ = 0;
        modified_ = false;
        // The default procedure gets the text as well, before the parent is notified, so an
        // EN_CHANGE handler runs when both have been given the new text.
        DefProc(h, msg, wp, lp);
        ::InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_UPDATE);
        NotifyParent(h, EN_CHANGE);
        return TRUE;
      }
      case WM_GETTEXT: {
        // A size of zero has to be refused here, because wp - 1 is unsigned and would wrap to a
        // huge count.
        if (wp == 0 || !lp) return 0;
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        // wp counts the terminator too. With "hello" and wp = 4, three characters are copied,
        // buf[3] becomes the terminator and the result is 3.
        std::size_t n = std::min<std::size_t>(text_.size(), wp - 1);
        std::copy_n(text_.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
      case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((StyleOf(h) & ES_MULTILINE) && (StyleOf(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
      }
      case WM_CHAR:
        OnChar(h, static_cast<wchar_t>(wp));
        return 0;
      case WM_KEYDOWN:
        OnKey(h, static_cast<int>(wp));
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (::GetFocus() != h) ::SetFocus(h);
        int pos = PosFromX(h, GET_X_LPARAM(lp));
        // A double click selects the whole text, not one word. It takes no capture, so the mouse
        // moves that follow leave the selection alone.
        if (msg == WM_LBUTTONDBLCLK) {
          anchor_ = 0;
          caret_ = static_cast<int>(text_.size());
        } else {
          caret_ = pos;
          // With Shift held the anchor stays where it was, so the click extends the selection from
          // there to the new caret.
          if (!(wp & MK_SHIFT)) anchor_ = pos;
          ::SetCapture(h);
        }
        Changed(h, false);
        return 0;
      }
      case WM_MOUSEMOVE:
        // Capture marks a drag that began in this control. The anchor stays fixed and the caret
        // follows the mouse; moves without capture change nothing.
        if (::GetCapture() == h) {
          caret_ = PosFromX(h, GET_X_LPARAM(lp));
          Changed(h, false);
        }
        return 0;
      case WM_LBUTTONUP:
        if (::GetCapture() == h) ::ReleaseCapture();
        return 0;
      case WM_SETFOCUS:
        focused_ = true;
        ::InvalidateRect(h, nullptr, FALSE);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        ::InvalidateRect(h, nullptr, FALSE);
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
      case WM_ENABLE:
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case EM_SETSEL: {
        // The start travels in an unsigned WPARAM, so it is read back as signed to recognise -1.
        int s = static_cast<int>(static_cast<std::intptr_t>(wp)), e = static_cast<int>(lp);
        int len = static_cast<int>(text_.size());
        // A negative start drops the selection and leaves the caret where it is. Otherwise a
        // negative or too large end means the end of the text, so (0, -1) selects everything.
        if (s < 0) {
          anchor_ = caret_ = Clamp(caret_);
        } else {
          if (e < 0 || e > len) e = len;
          // The order of the ends is kept: (5, 2) puts the anchor at 5 and the caret at 2.
          // EM_GETSEL and Replace sort them before use.
          anchor_ = Clamp(s);
          caret_ = Clamp(e);
        }
        Changed(h, false);
        return 0;
      }
      case EM_GETSEL: {
        int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e);
        // The packed result has 16 bits for each end. The two optional DWORD outputs carry
        // positions above 65535 in full.
        return MAKELRESULT(s, e);
      }
      case EM_REPLACESEL:
        // True marks a change made by the program. It skips the EN_MAXTEXT notice and the width
        // check that apply to typing, and it works on a read-only control too.
        Replace(h, lp ? reinterpret_cast<const wchar_t*>(lp) : L"", true);
        return 0;
      case EM_LIMITTEXT:
        // Zero asks for the largest limit. A text already longer than the new limit is not cut.
        limit_ = wp ? static_cast<int>(wp) : 0x7FFFFFFE;
        return 0;
      case EM_GETLIMITTEXT:
        return limit_;
      case EM_SETPASSWORDCHAR:
        password_ = static_cast<wchar_t>(wp);
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case EM_GETPASSWORDCHAR:
        return password_;
      case EM_SETREADONLY: {
        // Read-only is kept in the window style alone. OnChar, OnKey and Draw read the bit each
        // time, so there is no second copy to keep in step.
        DWORD s = StyleOf(h);
        ::SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG>(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      case EM_SETMARGINS:
        // The left margin is in the low word and the right one in the high word. A side whose flag
        // is absent keeps its value.
        if (wp & EC_LEFTMARGIN) marginL_ = LOWORD(static_cast<std::uintptr_t>(lp));
        if (wp & EC_RIGHTMARGIN) marginR_ = HIWORD(static_cast<std::uintptr_t>(lp));
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      case EM_GETMARGINS:
        return MAKELRESULT(marginL_, marginR_);
      case EM_GETMODIFY:
        return modified_;
      case EM_SETMODIFY:
        modified_ = wp != 0;
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        // Screen painting and printing share Draw, so whatever is drawn there must work in either
        // DC and depend on no earlier contents.
        return PaintControl(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
      case WM_ERASEBKGND:
        return 1;  // the paint fills the whole client area
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  // Brings a position into 0..size. The upper end is valid, as it stands for the place after the
  // last character.
  int Clamp(int p) const { return std::max(0, std::min(p, static_cast<int>(text_.size()))); }

  // The masked text has as many characters as text_, so an index into one is valid in the other.
  // Measuring, hit testing and drawing use this form, which keeps the caret in line with what is
  // visible.
  std::wstring Shown() const { return password_ ? std::wstring(text_.size(), password_) : text_; }

  CRect TextArea(HWND h) const {
    CRect c;
    ::GetClientRect(h, &c);
    c.left += marginL_;
    c.right -= marginR_;
    // Margins wider than the control give an empty area, not one with a negative width.
    if (c.right < c.left) c.right = c.left;
    return c;
  }

  // Measures in a temporary memory DC with the control's font, so it can be called outside
  // painting. The old font is selected back before the DC goes away. Each call makes a DC, which
  // matters to callers that measure in a loop.
  int Extent(HWND h, const std::wstring& s) const {
    if (s.empty()) return 0;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(ControlFont(h));
    int w = dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx;
    dc.SelectObject(old);
    return w;
  }

  // Where the text starts (client x) for the current alignment and scroll.
  int TextLeft(HWND h) const {
    CRect a = TextArea(h);
    DWORD st = StyleOf(h);
    int w = Extent(h, Shown());
    // Alignment counts while the text fits. An area from 1 to 101 with a text 40 wide puts centred
    // text at 1 + 60 / 2 = 31 and right-aligned text at 61. A wider text starts at the left edge,
    // moved by scroll_, whatever its alignment.
    if (w <= a.Width()) {
      if (st & ES_CENTER) return a.left + (a.Width() - w) / 2;
      if (st & ES_RIGHT) return a.right - w;
    }
    return a.left - scroll_;
  }

  // Returns the character boundary nearest to x by comparing it with the middle of each character.
  // For widths 10 and 6, offsets below 5 give 0, those below 13 give 1 and the rest give 2.
  // Growing prefixes are measured, as in Draw, so the two agree on where a character stands.
  int PosFromX(HWND h, int x) const {
    std::wstring s = Shown();
    int left = TextLeft(h);
    int prev = 0;
    for (std::size_t i = 1; i <= s.size(); ++i) {
      int cur = Extent(h, s.substr(0, i));
      if (x < left + (prev + cur) / 2) return static_cast<int>(i - 1);
      prev = cur;
    }
    return static_cast<int>(s.size());
  }

  // Keeps the caret in view (auto-scroll).
  void ScrollToCaret(HWND h) {
    CRect a = TextArea(h);
    std::wstring s = Shown();
    int w = Extent(h, s);
    // A text that fits needs no scroll. Resetting it here also undoes a scroll left from when the
    // text was longer.
    if (w <= a.Width()) {
      scroll_ = 0;
      return;
    }
    int cx = Extent(h, s.substr(0, static_cast<std::size_t>(caret_)));
    // The scroll moves as little as needed: with an area of 100 and the caret at 130, a scroll of
    // 0 becomes 30. A caret left of the view becomes the new left edge.
    if (cx - scroll_ > a.Width()) scroll_ = cx - a.Width();
    if (cx - scroll_ < 0) scroll_ = cx;
    // The upper bound follows the text as it shrinks. In an area of 100, a scroll of 50 left from
    // a longer text is cut to 21 once the text is 120 wide.
    scroll_ = std::max(0, std::min(scroll_, w - a.Width() + 1));
  }

  // The common end of every caret move and edit. Pass false for a move of the caret or selection,
  // so that the modified flag stays as it was and the parent hears nothing.
  void Changed(HWND h, bool textChanged) {
    ScrollToCaret(h);
    ::InvalidateRect(h, nullptr, FALSE);
    if (textChanged) {
      modified_ = true;
      std::wstring t = text_;
      // DefProc is called directly because sending WM_SETTEXT would run this class's own handler,
      // which resets the caret, the scroll and the modified flag. The local copy keeps the passed
      // pointer valid even if text_ changes during the call.
      DefProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
      // The notices come last, when text, caret and flag already agree, so a handler that queries
      // the control gets the new state.
      NotifyParent(h, EN_UPDATE);
      NotifyParent(h, EN_CHANGE);
    }
  }

  // Replaces the selection, keeping to the length limit (and, without auto-scroll, to the width).
  bool Replace(HWND h, std::wstring ins, bool fromMessage) {
    int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    // The selected characters are about to go, so they count as free space: a limit of 10, a text
    // of 8 and a selection of 3 leave 10 - 5 = 5. The result is negative when the text was set
    // longer than the limit.
    int room = limit_ - (static_cast<int>(text_.size()) - (e - s));
    if (room < static_cast<int>(ins.size())) {
      if (!fromMessage && room <= 0) {
        NotifyParent(h, EN_MAXTEXT);
        return false;
      }
      // What fits is still inserted: with room for 5, a string of 8 loses its last 3 characters. A
      // negative room becomes 0 before the cast, which would otherwise give a huge size.
      ins.resize(static_cast<std::size_t>(std::max(room, 0)));
      if (!fromMessage) NotifyParent(h, EN_MAXTEXT);
    }
    std::wstring next = text_.substr(0, static_cast<std::size_t>(s)) + ins + text_.substr(static_cast<std::size_t>(e));
    DWORD st = StyleOf(h);
    // A single-line control without ES_AUTOHSCROLL takes typed text up to the width of its area.
    // Deleting inserts nothing and so skips this test.
    if (!fromMessage && !(st & ES_AUTOHSCROLL) && !(st & ES_MULTILINE) && !ins.empty()) {
      // The width is that of the text as it would be displayed, so a password is measured by its
      // mask characters. Shown cannot serve here because text_ still holds the old text.
      std::wstring shown = password_ ? std::wstring(next.size(), password_) : next;
      if (Extent(h, shown) > TextArea(h).Width()) return false;  // no room to type beyond the width
    }
    // Inserting nothing at a bare caret changes nothing, so it must not set the modified flag or
    // raise EN_CHANGE.
    if (next == text_ && ins.empty() && s == e) return false;
    text_ = std::move(next);
    anchor_ = caret_ = s + static_cast<int>(ins.size());
    Changed(h, true);
    return true;
  }

  void OnChar(HWND h, wchar_t ch) {
    DWORD st = StyleOf(h);
    // This stands before the read-only test because selecting does not alter the text.
    if (ch == 1) {  // Ctrl+A
      anchor_ = 0;
      caret_ = static_cast<int>(text_.size());
      Changed(h, false);
      return;
    }
    if (st & ES_READONLY) return;
    if (ch == 8) {
      if (anchor_ == caret_) {
        if (caret_ == 0) return;
        // Backspace without a selection selects the character before the caret and lets Replace
        // delete it. The Delete key does the same with the character after it.
        anchor_ = caret_ - 1;
      }
      Replace(h, L"", false);
      return;
    }
    if (ch < 0x20 || ch == 0x7F) return;
    if ((st & ES_NUMBER) && (ch < L'0' || ch > L'9')) return;  // digits only
    if (st & ES_UPPERCASE) ch = static_cast<wchar_t>(std::towupper(ch));
    if (st & ES_LOWERCASE) ch = static_cast<wchar_t>(std::towlower(ch));
    Replace(h, std::wstring(1, ch), false);
  }

  void OnKey(HWND h, int vk) {
    bool shift = ::GetKeyState(VK_SHIFT) < 0;
    int len = static_cast<int>(text_.size());
    switch (vk) {
      case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the edge on its side: with 2
        // to 5 selected, Left goes to 2 and Right to 5. With Shift the caret moves by one and the
        // anchor stays.
        if (!shift && anchor_ != caret_)
          caret_ = std::min(anchor_, caret_);
        else
          caret_ = Clamp(caret_ - 1);
        break;
      case VK_RIGHT:
        if (!shift && anchor_ != caret_)
          caret_ = std::max(anchor_, caret_);
        else
          caret_ = Clamp(caret_ + 1);
        break;
      case VK_HOME:
        caret_ = 0;
        break;
      case VK_END:
        caret_ = len;
        break;
      case VK_DELETE:
        if (StyleOf(h) & ES_READONLY) return;
        if (anchor_ == caret_) {
          if (caret_ >= len) return;
          anchor_ = caret_ + 1;
        }
        Replace(h, L"", false);
        return;
      default:
        return;
    }
    // Letting the anchor follow the caret is what clears the selection. It has to come after the
    // switch, since the arrow cases compare the two old positions.
    if (!shift) anchor_ = caret_;
    Changed(h, false);
  }

  void Draw(HWND h, CDC& dc) {
    DWORD st = StyleOf(h);
    bool enabled = ::IsWindowEnabled(h);
    bool ro = (st & ES_READONLY) != 0;
    CRect c;
    ::GetClientRect(h, &c);
    // A read-only or disabled edit asks its parent for colours with the message of a static
    // control, as Windows does, and has the face colour as its default background.
    const bool grey = ro || !enabled;
    FillCtlBackground(h, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, grey ? kFaceColor : RGB(255, 255, 255),
                      enabled ? kTextColor : kGrayTextColor, c);
    CFont* old = dc.SelectObject(ControlFont(h));
    dc.SetBkMode(TRANSPARENT);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int lineH = tm.tmHeight > 0 ? tm.tmHeight : 13;
    CRect a = TextArea(h);
    // One pixel is left above the text when there is height for it: with a line of 13, a client
    // height of 15 gives 1 and 14 gives 0.
    int top = c.Height() > lineH + 1 ? 1 : 0;
    dc.IntersectClipRect(&a);
    std::wstring s = Shown();
    int left = TextLeft(h);
    int ss = std::min(anchor_, caret_), se = std::max(anchor_, caret_);
    bool showSel = ss != se && (focused_ || (st & ES_NOHIDESEL));
    // Read after the background is filled and before the first run, so it is the colour to which
    // unselected runs return once a selected run has changed it.
    COLORREF textColor = dc.GetTextColor();
    // Draws the characters from one index up to another, and nothing when the range is empty. The
    // start is found by measuring everything before the run, so splitting the text at the
    // selection does not shift its parts.
    auto run = [&](int from, int to, bool sel) {
      if (from >= to) return;
      int x = left + Extent(h, s.substr(0, static_cast<std::size_t>(from)));
      std::wstring piece = s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
      if (sel) {
        dc.FillSolidRect(x, top, Extent(h, piece), lineH, kHighlightColor);
        dc.SetTextColor(kHighlightTextColor);
      } else {
        dc.SetTextColor(textColor);
      }
      dc.TextOut(x, top, piece.c_str(), static_cast<int>(piece.size()));
    };
    if (showSel) {
      run(0, ss, false);
      run(ss, se, true);
      run(se, static_cast<int>(s.size()), false);
    } else {
      run(0, static_cast<int>(s.size()), false);
    }
    // The caret is a plain bar one pixel wide, drawn by the control itself, so each caret move
    // needs a repaint to show.
    if (focused_ && enabled) {
      int x = left + Extent(h, s.substr(0, static_cast<std::size_t>(caret_)));
      dc.FillSolidRect(x, top, 1, lineH, RGB(0, 0, 0));
    }
    dc.SelectObject(old);
  }

  std::wstring text_;
  // Indexes into text_, both within 0..size. The caret is the end that moves, the anchor the end
  // that stays, and equal values mean no selection. Code that assigns text_ must set both.
  int anchor_ = 0, caret_ = 0;
  int limit_ = 30000;
  // Zero means the text is displayed as it is.
  wchar_t password_ = 0;
  int marginL_ = 1, marginR_ = 1;
  int scroll_ = 0;
  bool focused_ = false;
  bool modified_ = false;
};

// ---- button -----------------------------------------------------------------------------------
class ButtonProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    // Taken from the style for every message, because BM_SETSTYLE can turn one kind of button into
    // another while it exists.
    UINT type = StyleOf(h) & BS_TYPEMASK;
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
    switch (msg) {
      case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (push) return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return DLGC_BUTTON;
      case WM_NCHITTEST:
        // A group box lies over the controls it frames, so it must not claim the mouse for itself.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (::GetFocus() != h) ::SetFocus(h);
        ::SetCapture(h);
        SetPushed(h, true);
        return 0;
      case WM_MOUSEMOVE:
        if (::GetCapture() == h) {
          CRect c;
          ::GetClientRect(h, &c);
          // While the mouse is held, the button looks pressed just when the pointer is over it,
          // which shows whether letting go would click.
          SetPushed(h, c.PtInRect(CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))));
        }
        return 0;
      case WM_LBUTTONUP:
        if (::GetCapture() == h) {
          ::ReleaseCapture();
          CRect c;
          ::GetClientRect(h, &c);
          // Whether this is a click depends on where the button is released. Click comes last
          // because it notifies the parent; the button already looks released then and no state is
          // touched afterwards.
          bool inside = c.PtInRect(CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
          SetPushed(h, false);
          if (inside) Click(h);
        }
        return 0;
      case WM_CAPTURECHANGED:
        // Losing the capture in the middle of a press ends the press without a click.
        if (pushed_) SetPushed(h, false);
        return 0;
      case WM_KEYDOWN:
        if (wp == VK_SPACE) SetPushed(h, true);
        return 0;
      case WM_KEYUP:
        // Space clicks when it is released. The pushed_ test drops a release whose press was
        // cancelled meanwhile, for example by loss of focus.
        if (wp == VK_SPACE && pushed_) {
          SetPushed(h, false);
          Click(h);
        }
        return 0;
      case WM_SETFOCUS:
        focused_ = true;
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        if (pushed_) SetPushed(h, false);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_ENABLE:
      case WM_SETTEXT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        ::InvalidateRect(h, nullptr, TRUE);
        return r;
      }
      case BM_CLICK:
        Click(h);
        return 0;
      case BM_GETCHECK:
        return check_;
      case BM_SETCHECK:
        // Sets this button's mark and nothing else: no notice to the parent and no change to the
        // rest of the group. Click relies on that when it clears the other radio buttons.
        check_ = static_cast<int>(wp);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case BM_GETSTATE:
        return check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
      case BM_SETSTATE:
        SetPushed(h, wp != 0);
        return 0;
      case BM_SETSTYLE: {
        DWORD s = StyleOf(h);
        ::SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG>((s & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK)));
        if (lp) ::InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      case WM_PAINT:
      case WM_PRINTCLIENT:
        return PaintControl(h, msg, wp, [&](CDC& dc) { Draw(h, dc, type); });
      case WM_ERASEBKGND:
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  void SetPushed(HWND h, bool p) {
    // Repeated mouse moves ask for the same state over and over; returning early spares a repaint
    // for each.
    if (p == pushed_) return;
    pushed_ = p;
    ::InvalidateRect(h, nullptr, FALSE);
  }

  // Updates the automatic kinds and then notifies. Plain check boxes and radio buttons keep their
  // mark, so the parent has to set it with BM_SETCHECK.
  void Click(HWND h) {
    UINT type = StyleOf(h) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
      check_ = check_ ? BST_UNCHECKED : BST_CHECKED;
      ::InvalidateRect(h, nullptr, FALSE);
    } else if (type == BS_AUTORADIOBUTTON) {
      // The other auto radio buttons of its group go off. In creation order (the dialog order;
      // newer siblings lie above in this layer's z-order) the group runs from the sibling marked
      // WS_GROUP at or before it (else the first sibling) up to the next one marked WS_GROUP.
      HWND first = h;
      // Take A (WS_GROUP), B and C (WS_GROUP), all auto radio buttons. A click on B walks back to
      // A and stops there; the second loop clears A, passes over B and ends at C, which starts the
      // next group.
      while (!(StyleOf(first) & WS_GROUP)) {
        HWND earlier = ::GetWindow(first, GW_HWNDNEXT);
        if (!earlier) break;
        first = earlier;
      }
      for (HWND s = first; s; s = ::GetWindow(s, GW_HWNDPREV)) {
        // The first button normally carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (s != first && (StyleOf(s) & WS_GROUP)) break;
        if (s != h && (StyleOf(s) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          ::SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      check_ = BST_CHECKED;
      ::InvalidateRect(h, nullptr, FALSE);
    }
    // The notice follows the change of check_, so a handler that asks for the state gets the new
    // one.
    NotifyParent(h, BN_CLICKED);
  }

  void Draw(HWND h, CDC& dc, UINT type) {
    CRect c;
    ::GetClientRect(h, &c);
    bool enabled = ::IsWindowEnabled(h);
    wchar_t buf[512];
    ::GetWindowText(h, buf, 512);
    CString text(buf);
    // The parent draws the whole button, background included. The structure lives on this stack
    // frame, so its pointer is good for the duration of the message.
    if (type == BS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_BUTTON;
      dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(h));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = h;
      dis.hDC = dc.GetSafeHdc();
      dis.rcItem = c;
      if (HWND parent = ::GetParent(h)) ::SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
      return;
    }
    // A group box is a frame and a caption only: what its parent drew inside it stays.
    if (type != BS_GROUPBOX) FillCtlBackground(h, dc, WM_CTLCOLORBTN, kFaceColor, enabled ? kTextColor : kGrayTextColor, c);
    CFont* old = dc.SelectObject(ControlFont(h));
    dc.SetBkMode(TRANSPARENT);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      CRect r = c;
      bool def = type == BS_DEFPUSHBUTTON;
      if (def) {
        dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
        // The black frame of a default button takes one pixel from each side, and the face, edges
        // and focus mark are laid out in what remains.
        r.DeflateRect(1, 1);
      }
      dc.FillSolidRect(&r, RGB(225, 225, 225));
      if (pushed_) {
        dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(160, 160, 160));
      } else {
        dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(105, 105, 105));
        CRect in = r;
        in.DeflateRect(1, 1);
        dc.Draw3dRect(&in, RGB(227, 227, 227), RGB(160, 160, 160));
      }
      CRect tr = r;
      // The caption moves one pixel right and down with the pressed face.
      if (pushed_) tr.OffsetRect(1, 1);
      dc.DrawText(text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (focused_) {
        CRect f = r;
        f.DeflateRect(3, 3);
        dc.Draw3dRect(&f, RGB(120, 120, 120), RGB(120, 120, 120));
      }
    } else if (type == BS_GROUPBOX) {
      CSize ext = dc.GetTextExtent(text);
      CRect frame = c;
      // The frame's top edge runs through the middle of the caption: with text 14 high it starts 7
      // pixels down.
      frame.top += ext.cy / 2;
      dc.Draw3dRect(&frame, RGB(160, 160, 160), RGB(255, 255, 255));
      if (!text.IsEmpty()) {
        // The filled strip interrupts the frame behind the caption with 2 spare pixels on each
        // side. For text 50 wide at left 0 it runs from 8 to 62 and the text from 10 to 60.
        CRect tr(c.left + 8, c.top, c.left + 8 + ext.cx + 4, c.top + ext.cy);
        FillCtlBackground(h, dc, WM_CTLCOLORSTATIC, kFaceColor, enabled ? kTextColor : kGrayTextColor, tr);
        tr.left += 2;
        dc.DrawText(text, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE);
      }
    } else {
      // Check box and radio button: a 13-pixel box, the text after it.
      int box = 13;
      // The box is centred in the height: 20 pixels put it from 3 to 16.
      CRect b(c.left, c.top + (c.Height() - box) / 2, c.left + box, c.top + (c.Height() - box) / 2 + box);
      dc.FillSolidRect(&b, enabled ? RGB(255, 255, 255) : kFaceColor);
      dc.Draw3dRect(&b, RGB(51, 51, 51), RGB(51, 51, 51));
      // Any value other than zero gets the same mark, a filled square of 7 pixels, for check boxes
      // and radio buttons alike.
      if (check_) {
        CRect m = b;
        m.DeflateRect(3, 3);
        dc.FillSolidRect(&m, enabled ? RGB(0, 0, 0) : kGrayTextColor);
      }
      CRect tr(b.right + 4, c.top, c.right, c.bottom);
      dc.DrawText(text, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(old);
  }

  bool pushed_ = false;
  bool focused_ = false;
  int check_ = BST_UNCHECKED;
};

// ---- static -----------------------------------------------------------------------------------
class StaticProc : public ClassProc {
 public:
  // A static has no fields of its own. Its text stays with the default procedure and is fetched
  // again for each paint, so a new text needs just the repaint below.
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_NCHITTEST:
        // Without SS_NOTIFY a static lets the mouse through to what lies under it.
        if (!(StyleOf(h) & SS_NOTIFY)) return HTTRANSPARENT;
        break;
      case WM_LBUTTONDOWN:
        if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      case WM_SETTEXT:
      case WM_ENABLE: {
        LRESULT r = DefProc(h, msg, wp, lp);
        ::InvalidateRect(h, nullptr, TRUE);
        return r;
      }
      case WM_PAINT:
      case WM_PRINTCLIENT:
        return PaintControl(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
      case WM_ERASEBKGND:
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  void Draw(HWND h, CDC& dc) {
    DWORD st = StyleOf(h);
    UINT kind = st & SS_TYPEMASK;
    CRect c;
    ::GetClientRect(h, &c);
    // The two rectangle kinds are pure fills and leave before any text or parent colour is
    // involved.
    if (kind == SS_BLACKRECT) {
      dc.FillSolidRect(&c, RGB(0, 0, 0));
      return;
    }
    if (kind == SS_WHITERECT) {
      dc.FillSolidRect(&c, RGB(255, 255, 255));
      return;
    }
    bool enabled = ::IsWindowEnabled(h);
    FillCtlBackground(h, dc, WM_CTLCOLORSTATIC, kFaceColor, enabled ? kTextColor : kGrayTextColor, c);
    wchar_t buf[2048];
    ::GetWindowText(h, buf, 2048);
    CFont* old = dc.SelectObject(ControlFont(h));
    dc.SetBkMode(TRANSPARENT);
    // An ampersand is displayed as it stands. The captions of buttons are drawn without this flag.
    UINT fmt = DT_NOPREFIX | DT_EXPANDTABS;
    if (kind == SS_CENTER)
      fmt |= DT_CENTER | DT_WORDBREAK;
    else if (kind == SS_RIGHT)
      fmt |= DT_RIGHT | DT_WORDBREAK;
    else if (kind == SS_LEFTNOWORDWRAP)
      fmt |= DT_LEFT | DT_SINGLELINE;
    else
      fmt |= DT_LEFT | DT_WORDBREAK;
    // Vertical centring works for single lines in DrawText, so word wrapping has to go while the
    // horizontal alignment stays.
    if (st & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
    CRect tr = c;
    dc.DrawText(CString(buf), &tr, fmt);
    dc.SelectObject(old);
  }
};

}  // namespace

namespace kui::detail {

// Runs inside the one-time setup of FindClass, so nothing called here may look up a class: that
// would enter the same std::call_once again. Each factory returns a new object because the fields
// of a behaviour belong to one window.
void RegisterBuiltinClasses() {
  ClassInfo edit;
  edit.name = L"EDIT";
  edit.make = [] { return std::make_unique<EditProc>(); };
  RegisterClass(std::move(edit));
  ClassInfo button;
  button.name = L"BUTTON";
  button.make = [] { return std::make_unique<ButtonProc>(); };
  RegisterClass(std::move(button));
  ClassInfo stat;
  stat.name = L"STATIC";
  stat.make = [] { return std::make_unique<StaticProc>(); };
  RegisterClass(std::move(stat));
  RegisterDialogClass();
  RegisterMonthCalClass();
  RegisterRichEditClasses();
  RegisterListBoxClass();
  RegisterListViewClasses();
  RegisterComboBoxClasses();
  RegisterToolTipClass();
}

}  // namespace kui::detail

// ---- the classes ----------------------------------------------------------------------------------
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CHILD is added whatever the caller passes; WS_VISIBLE is not, so it must be in the style
  // for the control to show at once.
  return CreateEx(0, L"EDIT", L"", style | WS_CHILD, rect, parent, id);
}
// The cast by way of intptr_t keeps -1 intact in the WPARAM. The last argument is not used: the
// edit brings the caret into view each time.
void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), end); }
void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}
// Both ends share one DWORD, start in the low word. Use the two-argument form for positions above
// 65535.
DWORD CEdit::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL, 0, 0)); }
// The edit keeps no undo history and does not read canUndo. A null text deletes the selection.
void CEdit::ReplaceSel(const wchar_t* text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
void CEdit::SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max, 0); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT, 0, 0)); }
void CEdit::SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, ch, 0); }
wchar_t CEdit::GetPasswordChar() const { return static_cast<wchar_t>(SendMessage(EM_GETPASSWORDCHAR, 0, 0)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly, 0)); }
// Each margin travels as 16 bits, and both are set together.
void CEdit::SetMargins(UINT left, UINT right) {
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(static_cast<int>(left), static_cast<int>(right)));
}
DWORD CEdit::GetMargins() const { return static_cast<DWORD>(SendMessage(EM_GETMARGINS, 0, 0)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY, 0, 0)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified, 0); }

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"BUTTON", caption, style | WS_CHILD, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE, 0, 0)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight, 0); }
// The low word holds the button's own style bits, the type and its flags; the general window
// styles are above it.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
// Draws nothing, so an owner-drawn button stays blank unless a derived class or the parent draws
// it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    // lParam is the structure filled in ButtonProc::Draw. The button is drawn when this returns,
    // and TRUE in pResult reports the message as handled.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"STATIC", text, style | WS_CHILD, rect, parent, id);
}
