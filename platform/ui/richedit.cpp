// The rich edit control: text with a colour per character, laid out in lines (wrapped or not),
// drawn on its own background with a selection and a caret, scrolled by lines.
//
// The layout is kept incrementally: a change relays out only from the paragraph where it
// starts, so appending to a long log costs the appended text, not the whole log.
#include "platform/ui/richedit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/rowlist.h"

using namespace kui::detail;

namespace {

// Keeps the text as one string with a colour for each character, and derives from it the list of
// lines to draw. Messages arrive in Proc; edits go through Replace, which updates text, colours
// and mark count together and then lays out from the changed paragraph on. Positions are character
// indexes in which a paragraph mark counts as one, while WM_GETTEXT hands out CR LF pairs.
// Drawing, hit testing and caret movement share Advance, so they agree on where each character
// stands. CRichEditCtrl reaches all of this by sending messages.
constexpr COLORREF kAuto = 0xFF000000;  // CFE_AUTOCOLOR: the window text colour
constexpr int kTabStop = 48;            // half an inch at 96 dots per inch
constexpr int kMarginLeft = 2;
constexpr int kMarginTop = 1;

// Line breaks become one paragraph mark ('\r').
std::wstring Normalize(const wchar_t* s) {
  std::wstring out;
  // Null counts as empty text, so callers can pass message parameters on unchecked.
  if (!s) return out;
  for (; *s; ++s) {
    if (*s == L'\r') {
      out.push_back(L'\r');
      // Skips the second half of a CR LF pair: "a\r\nb\nc" becomes "a\rb\rc".
      if (s[1] == L'\n') ++s;
    } else if (*s == L'\n') {
      out.push_back(L'\r');
    } else {
      out.push_back(*s);
    }
  }
  return out;
}

// Rules that hold between messages once WM_CREATE has run: colors_ is as long as text_, marks_
// equals the number of '\r' in it, and lines_ is sorted by start and has at least one entry, even
// for empty text. OnKey and the hit testing index lines_ on the strength of that.
class RichEditProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        // Has to come before Replace, whose layout needs the character widths and the wrapping
        // width.
        Measure(h);
        Replace(0, 0, Normalize(cs ? cs->lpszName : nullptr), default_);
        return 0;
      }
      case WM_SETTEXT:
        Replace(0, Length(), Normalize(reinterpret_cast<const wchar_t*>(lp)), default_);
        // Old positions may lie past the end of the new text, so the selection and scroll position
        // start afresh.
        anchor_ = caret_ = 0;
        first_ = 0;
        insert_.reset();
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
      case WM_GETTEXT: {
        if (wp == 0 || !lp) return 0;
        std::wstring t = WithCrLf();
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        // wp counts the closing zero: with wp 4, "hello" is copied as "hel".
        std::size_t n = std::min<std::size_t>(t.size(), wp - 1);
        std::copy_n(t.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        // Agrees with WithCrLf, where each mark takes two characters: "a\rb" has three characters
        // and one mark, so 4.
        return static_cast<LRESULT>(text_.size() + marks_);
      case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Enter is claimed from the dialog only by a multi-line control that asks for it.
        if ((StyleOf(h) & ES_MULTILINE) && (StyleOf(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
      }
      case WM_SETFOCUS:
        // The caret, and without ES_NOHIDESEL the selection, show only while focused, hence the
        // repaint.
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
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_SIZE:
        // A change of height alone needs no new layout, but it changes how many lines fit, so the
        // scroll position is checked either way.
        if (Measure(h)) Relayout(0);
        ClampScroll(h);
        return 0;
      case WM_SETFONT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        if (Measure(h)) Relayout(0);
        ClampScroll(h);
        ::InvalidateRect(h, nullptr, FALSE);
        return r;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (::GetFocus() != h) ::SetFocus(h);
        CPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        SyncBar(h);
        // The scroll bar is offered the click before the text. SyncBar has just given it the
        // current size and position to test against.
        if ((StyleOf(h) & WS_VSCROLL) && bar_.Press(p)) {
          first_ = bar_.pos;
          if (bar_.grab >= 0) ::SetCapture(h);
          ::InvalidateRect(h, nullptr, FALSE);
          return 0;
        }
        caret_ = PosFromPoint(h, p);
        // With Shift the anchor stays, so the click extends the selection.
        if (!(wp & MK_SHIFT)) anchor_ = caret_;
        insert_.reset();
        selecting_ = true;
        ::SetCapture(h);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      }
      case WM_MOUSEMOVE: {
        CPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        // A scroll bar drag goes first; otherwise the move extends a selection begun in the text.
        if (bar_.Drag(p)) {
          first_ = bar_.pos;
          ::InvalidateRect(h, nullptr, FALSE);
        } else if (selecting_ && ::GetCapture() == h) {
          caret_ = PosFromPoint(h, p);
          ::InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
      }
      case WM_LBUTTONUP:
        if (::GetCapture() == h) ::ReleaseCapture();
        selecting_ = false;
        bar_.Release();
        return 0;
      // Capture can be lost without a button-up, so both kinds of drag end here too.
      case WM_CAPTURECHANGED:
        selecting_ = false;
        bar_.Release();
        return 0;
      case WM_MOUSEWHEEL:
        // The cast restores the sign: 0xFF88 is -120, which gives -3 and moves the view three
        // lines further down.
        first_ -= static_cast<short>(HIWORD(wp)) / 40;  // three lines a notch
        ClampScroll(h);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_KEYDOWN:
        OnKey(h, static_cast<int>(wp));
        return 0;
      case WM_CHAR:
        // TranslateMessage makes this value from the key: 'A' - 'A' + 1.
        if (wp == 1) {  // Ctrl+A
          anchor_ = 0;
          caret_ = Length();
          ::InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
      case EM_SETSEL:
        SetSelection(h, static_cast<int>(static_cast<std::intptr_t>(wp)), static_cast<int>(lp));
        return 0;
      case EM_EXSETSEL: {
        auto* cr = reinterpret_cast<const CHARRANGE*>(lp);
        if (cr) SetSelection(h, cr->cpMin, cr->cpMax);
        return std::max(anchor_, caret_);
      }
      case EM_GETSEL:
      case EM_EXGETSEL: {
        int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
        if (msg == EM_EXGETSEL) {
          if (auto* cr = reinterpret_cast<CHARRANGE*>(lp)) *cr = CHARRANGE{s, e};
          return 0;
        }
        if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s);
        if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(e);
        // Each half holds 16 bits, so positions above 65535 arrive whole only through the pointers
        // or EM_EXGETSEL.
        return MAKELRESULT(s, e);
      }
      case EM_REPLACESEL:
        ReplaceSelection(h, Normalize(reinterpret_cast<const wchar_t*>(lp)));
        return 0;
      case WM_CLEAR:
        // ES_READONLY stops this message but not EM_REPLACESEL, so a program can still write to a
        // read-only control.
        if (!(StyleOf(h) & ES_READONLY) && anchor_ != caret_) ReplaceSelection(h, std::wstring());
        return 0;
      case EM_SETCHARFORMAT:
        return SetFormat(h, wp, reinterpret_cast<const CHARFORMAT*>(lp));
      case EM_GETCHARFORMAT:
        return GetFormat(wp, reinterpret_cast<CHARFORMAT*>(lp));
      case EM_SETBKGNDCOLOR: {
        COLORREF old = background_;
        // A nonzero wp selects the window colour and lp is ignored.
        background_ = wp ? kWindowColor : static_cast<COLORREF>(lp);
        ::InvalidateRect(h, nullptr, FALSE);
        return static_cast<LRESULT>(old);
      }
      case EM_GETLINECOUNT:
        return static_cast<LRESULT>(lines_.size());
      case EM_GETFIRSTVISIBLELINE:
        return first_;
      case EM_LINESCROLL:
        first_ += static_cast<int>(lp);
        ClampScroll(h);
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
      case EM_LINEINDEX: {
        int line = static_cast<int>(static_cast<std::intptr_t>(wp));
        // A negative number asks for the caret's line; one past the last line gives -1.
        if (line < 0) line = LineOf(caret_);
        if (line >= static_cast<int>(lines_.size())) return -1;
        return lines_[static_cast<std::size_t>(line)].start;
      }
      case EM_LINEFROMCHAR:
      case EM_EXLINEFROMCHAR: {
        // The two messages carry the position in different parameters. A negative one means the
        // start of the selection, and one past the end gives the last line.
        int cp = static_cast<int>(msg == EM_LINEFROMCHAR ? static_cast<std::intptr_t>(wp) : lp);
        if (cp < 0) cp = std::min(anchor_, caret_);
        return LineOf(std::min(cp, Length()));
      }
      case EM_SETREADONLY: {
        DWORD s = StyleOf(h);
        ::SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG>(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        return TRUE;
      }
      case WM_PAINT:
      case WM_PRINTCLIENT:
        return PaintControl(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
      case WM_ERASEBKGND:
        // Draw fills the whole client area itself, so erasing is reported as already done.
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  // One row of text. Within a wrapped paragraph the next line starts at start + len; after a
  // paragraph mark it starts one further on.
  struct Line {
    int start;
    int len;  // without the paragraph mark
  };

  int Length() const { return static_cast<int>(text_.size()); }
  int Clamp(int p) const { return std::max(0, std::min(p, Length())); }

  std::wstring WithCrLf() const {
    std::wstring t;
    t.reserve(text_.size() + marks_);
    for (wchar_t c : text_) {
      t.push_back(c);
      if (c == L'\r') t.push_back(L'\n');
    }
    return t;
  }

  // ---- measuring and layout ----
  CRect TextArea(HWND h) const {
    CRect c;
    ::GetClientRect(h, &c);
    if (StyleOf(h) & WS_VSCROLL) c.right -= VBar::kWidth;
    c.left += kMarginLeft;
    c.top += kMarginTop;
    // A window smaller than its margins and scroll bar gives an empty area, never a negative one.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
  }

  // Takes the font and the wrapping width; true when the layout must be redone.
  bool Measure(HWND h) {
    CFont* font = ControlFont(h);
    HGDIOBJ handle = font->GetSafeHandle();
    bool changed = false;
    if (handle != fontHandle_ || !measure_.GetSafeHdc()) {
      if (!measure_.GetSafeHdc()) measure_.CreateCompatibleDC(nullptr);
      font_.DeleteObject();
      font_.Attach(handle);  // keeps the font alive while it is measured with
      measure_.SelectObject(&font_);
      fontHandle_ = handle;
      // Cached widths belong to the old font and would misplace text in the new one.
      widths_.clear();
      TEXTMETRIC tm{};
      measure_.GetTextMetrics(&tm);
      lineHeight_ = tm.tmHeight > 0 ? tm.tmHeight : 13;
      changed = true;
    }
    DWORD st = StyleOf(h);
    bool wrap = (st & ES_MULTILINE) && !(st & ES_AUTOHSCROLL) && !(st & WS_HSCROLL);
    // Width 0 stands for no wrapping, so a very narrow window is held at 1 or it would stop
    // wrapping altogether.
    int width = wrap ? std::max(1, TextArea(h).Width()) : 0;
    if (width != wrapWidth_) {
      wrapWidth_ = width;
      changed = true;
    }
    return changed;
  }

  int Advance(wchar_t c, int x) {
    // A tab's width depends on where it starts, so it is not cached: from x 50 the next stop is
    // 96, giving 46; from x 48 it is a full 48.
    if (c == L'\t') return (x / kTabStop + 1) * kTabStop - x;
    auto it = widths_.find(c);
    if (it != widths_.end()) return it->second;
    const wchar_t one[2] = {c, L'\0'};
    int w = measure_.GetSafeHdc() ? measure_.GetTextExtent(one, 1).cx : 7;
    widths_.emplace(c, w);
    return w;
  }

  // Lays out again from the paragraph that holds position `from` to the end.
  void Relayout(int from) {
    int ps = 0;
    if (from > 0) {
      // Starts at from - 1, because a mark at `from` itself ends the paragraph being changed. For
      // "a\rbc" and from 3 the mark at 1 is found, and layout starts at 2.
      std::size_t r = text_.rfind(L'\r', static_cast<std::size_t>(from - 1));
      ps = r == std::wstring::npos ? 0 : static_cast<int>(r) + 1;
    }
    // Lines before the paragraph start cover unchanged text and are kept; the rest are dropped and
    // built again.
    auto cut = std::lower_bound(lines_.begin(), lines_.end(), ps, [](const Line& l, int p) { return l.start < p; });
    lines_.erase(cut, lines_.end());
    int pos = ps;
    for (;;) {
      std::size_t e = text_.find(L'\r', static_cast<std::size_t>(pos));
      int pend = e == std::wstring::npos ? Length() : static_cast<int>(e);
      LayoutParagraph(pos, pend);
      // Tested after the layout, so text ending in a mark gets an empty last line: "ab\r" gives
      // {0, 2} and {3, 0}.
      if (e == std::wstring::npos) break;
      pos = pend + 1;
    }
  }

  void LayoutParagraph(int a, int b) {
    if (wrapWidth_ <= 0) {
      lines_.push_back({a, b - a});
      return;
    }
    // Fills each line greedily and goes back to the last blank on overflow. With characters 10
    // wide and a width of 50, "ab cdef" overflows at 'e' and is cut after the space, giving {0, 3}
    // and {3, 4}.
    int lineStart = a, x = 0, lastBreak = -1;
    for (int i = a; i < b; ++i) {
      wchar_t c = text_[static_cast<std::size_t>(i)];
      int w = Advance(c, x);
      // Requiring i > lineStart puts at least one character on each line, so a narrow window
      // cannot loop for ever. A space that overflows stays at the end of its line.
      if (x + w > wrapWidth_ && i > lineStart && c != L' ') {
        // A word longer than the line has no blank to break at and is cut where it overflows.
        int brk = lastBreak > lineStart ? lastBreak : i;
        lines_.push_back({lineStart, brk - lineStart});
        lineStart = brk;
        // The loop's ++i brings it back to brk. The carried characters are measured again, since x
        // restarts at 0 and tabs depend on it.
        i = brk - 1;
        x = 0;
        lastBreak = -1;
        continue;
      }
      x += w;
      if (c == L' ' || c == L'\t') lastBreak = i + 1;
    }
    lines_.push_back({lineStart, b - lineStart});
  }

  int LineOf(int p) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), p, [](int v, const Line& l) { return v < l.start; });
    return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
  }

  int XOf(int line, int p) {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    int x = 0;
    // Adds up from the line start, because tab widths depend on x. A position on the paragraph
    // mark gives the line's right end.
    for (int i = l.start; i < p && i < l.start + l.len; ++i) x += Advance(text_[static_cast<std::size_t>(i)], x);
    return x;
  }

  int PosAtX(int line, int x) {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    int cx = 0;
    for (int i = l.start; i < l.start + l.len; ++i) {
      int w = Advance(text_[static_cast<std::size_t>(i)], cx);
      // The nearer edge wins: for a first character 10 wide, x 4 falls before it and x 5 after it.
      if (x < cx + w / 2) return i;
      cx += w;
    }
    return l.start + l.len;
  }

  // Counts whole lines, at least one, so that the page keys move even in a very low window.
  int Visible(HWND h) const { return std::max(1, TextArea(h).Height() / std::max(lineHeight_, 1)); }

  void ClampScroll(HWND h) {
    // Keeps the last page full: 100 lines with 20 in view allow first_ up to 80.
    int maxFirst = std::max(0, static_cast<int>(lines_.size()) - Visible(h));
    first_ = std::max(0, std::min(first_, maxFirst));
  }

  int PosFromPoint(HWND h, CPoint p) {
    CRect a = TextArea(h);
    int dy = p.y - a.top;
    // Division rounds towards zero, so -5 / 13 would give the first visible line; the explicit -1
    // lets a drag above the top reach the line before it.
    int line = first_ + (dy < 0 ? -1 : dy / std::max(lineHeight_, 1));
    line = std::max(0, std::min(line, static_cast<int>(lines_.size()) - 1));
    return PosAtX(line, p.x - a.left);
  }

  void ScrollToCaret(HWND h) {
    int line = LineOf(caret_);
    if (line < first_) first_ = line;
    if (line >= first_ + Visible(h)) first_ = line - Visible(h) + 1;
    ClampScroll(h);
  }

  // ---- changes ----
  void Replace(int from, int to, const std::wstring& ins, COLORREF color) {
    // Marks are counted off while the old text is still there. Callers must pass 0 <= from <= to
    // <= Length(), and move anchor_ and caret_ themselves.
    for (int i = from; i < to; ++i)
      if (text_[static_cast<std::size_t>(i)] == L'\r') --marks_;
    marks_ += static_cast<std::size_t>(std::count(ins.begin(), ins.end(), L'\r'));
    text_.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), ins);
    // The same range is cut and filled here as in the text, which keeps one colour for each
    // character.
    colors_.erase(colors_.begin() + from, colors_.begin() + to);
    colors_.insert(colors_.begin() + from, ins.size(), color);
    Relayout(from);
  }

  void ReplaceSelection(HWND h, const std::wstring& ins) {
    int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    COLORREF color = default_;
    // A colour set for the empty selection wins, then that of the first replaced character, then
    // that of the character before the caret. Appended text thus continues in the last colour.
    if (insert_)
      color = *insert_;
    else if (s < e)
      color = colors_[static_cast<std::size_t>(s)];
    else if (s > 0)
      color = colors_[static_cast<std::size_t>(s - 1)];
    else if (!colors_.empty())
      color = colors_[0];
    Replace(s, e, ins, color);
    anchor_ = caret_ = s + static_cast<int>(ins.size());
    insert_.reset();
    ClampScroll(h);
    ::InvalidateRect(h, nullptr, FALSE);
  }

  void SetSelection(HWND h, int s, int e) {
    if (s < 0 && e < 0) {
      anchor_ = caret_ = Length();  // (-1, -1): the caret at the end of the text
    } else if (s < 0) {
      // A negative start with a real end collapses the selection to its right edge.
      anchor_ = caret_ = std::max(anchor_, caret_);
    } else {
      // A negative end means the end of the text, so (0, -1) selects everything. A start beyond
      // the end is allowed and leaves the caret before the anchor.
      if (e < 0 || e > Length()) e = Length();
      anchor_ = Clamp(s);
      caret_ = Clamp(e);
    }
    insert_.reset();
    ::InvalidateRect(h, nullptr, FALSE);
  }

  LRESULT SetFormat(HWND h, WPARAM which, const CHARFORMAT* cf) {
    if (!cf) return 0;
    if (!(cf->dwMask & CFM_COLOR)) return TRUE;  // nothing this control keeps
    COLORREF color = (cf->dwEffects & CFE_AUTOCOLOR) ? kAuto : cf->crTextColor;
    // Colour has no effect on widths, so all these cases need a repaint but no new layout.
    if (which & SCF_ALL) {
      std::fill(colors_.begin(), colors_.end(), color);
    } else if (which & SCF_SELECTION) {
      int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
      // An empty selection has no characters to colour; the colour waits in insert_ for the next
      // insertion and is dropped if the caret is moved first.
      if (s == e)
        insert_ = color;
      else
        std::fill(colors_.begin() + s, colors_.begin() + e, color);
    } else {
      // Characters already present keep their colours; the default applies to text set later.
      default_ = color;
    }
    ::InvalidateRect(h, nullptr, FALSE);
    return TRUE;
  }

  LRESULT GetFormat(WPARAM which, CHARFORMAT* cf) const {
    if (!cf) return 0;
    COLORREF color = default_;
    bool same = true;
    if (which & SCF_SELECTION) {
      int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
      if (s < e) {
        color = colors_[static_cast<std::size_t>(s)];
        for (int i = s; i < e; ++i) same = same && colors_[static_cast<std::size_t>(i)] == color;
      } else if (insert_) {
        color = *insert_;
      } else if (s > 0) {
        color = colors_[static_cast<std::size_t>(s - 1)];
      }
    }
    // A selection of mixed colours is reported by an empty mask, though the first character's
    // colour is still filled in.
    cf->dwMask = same ? CFM_COLOR : 0;
    cf->dwEffects = color == kAuto ? CFE_AUTOCOLOR : 0;
    // kAuto is an internal marker: callers see the flag together with the real text colour.
    cf->crTextColor = color == kAuto ? kTextColor : color;
    return cf->dwMask;
  }

  // ---- keys ----
  void OnKey(HWND h, int vk) {
    bool shift = ::GetKeyState(VK_SHIFT) < 0;
    bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    int line = LineOf(caret_);
    int lastLine = static_cast<int>(lines_.size()) - 1;
    const Line& l = lines_[static_cast<std::size_t>(line)];
    switch (vk) {
      case VK_LEFT:
        // Without Shift a selection collapses instead of moving: for 3 to 7, Left gives 3 and
        // Right gives 7.
        caret_ = !shift && anchor_ != caret_ ? std::min(anchor_, caret_) : Clamp(caret_ - 1);
        break;
      case VK_RIGHT:
        caret_ = !shift && anchor_ != caret_ ? std::max(anchor_, caret_) : Clamp(caret_ + 1);
        break;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: {
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : Visible(h);
        int to = std::max(0, std::min(lastLine, line + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step)));
        // Page keys move the view by as many lines as the caret, which keeps its row;
        // ScrollToCaret corrects the ends.
        if (vk == VK_PRIOR || vk == VK_NEXT) first_ += to - line;
        // Keeps the horizontal place in pixels, not the character count, so the caret goes
        // straight up or down.
        caret_ = PosAtX(to, XOf(line, caret_));
        break;
      }
      case VK_HOME:
        caret_ = ctrl ? 0 : l.start;
        break;
      case VK_END:
        caret_ = ctrl ? Length() : l.start + l.len;
        break;
      default:
        // Other keys leave the selection, the pending colour and the view untouched.
        return;
    }
    if (!shift) anchor_ = caret_;
    insert_.reset();
    ScrollToCaret(h);
    ::InvalidateRect(h, nullptr, FALSE);
  }

  // ---- drawing ----
  void Draw(HWND h, CDC& dc) {
    // Font and style are read afresh, so a change that came without WM_SIZE or WM_SETFONT is
    // caught before drawing.
    if (Measure(h)) Relayout(0);
    CRect c;
    ::GetClientRect(h, &c);
    dc.FillSolidRect(&c, background_);
    CRect a = TextArea(h);
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&a);
    dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    int ss = std::min(anchor_, caret_), se = std::max(anchor_, caret_);
    bool showSel = ss != se && (focused_ || (StyleOf(h) & ES_NOHIDESEL));
    int y = a.top;
    for (int li = first_; li < static_cast<int>(lines_.size()) && y < a.bottom; ++li, y += lineHeight_) {
      const Line& l = lines_[static_cast<std::size_t>(li)];
      int x = 0;
      int i = l.start;
      const int end = l.start + l.len;
      while (i < end) {
        // A run of characters of one colour and one selection state, up to a tab.
        bool sel = showSel && i >= ss && i < se;
        COLORREF color = colors_[static_cast<std::size_t>(i)];
        if (text_[static_cast<std::size_t>(i)] == L'\t') {
          // Tabs are not sent to TextOut; their width comes from Advance, as in the layout, and
          // only the highlight is painted.
          int w = Advance(L'\t', x);
          if (sel) dc.FillSolidRect(a.left + x, y, w, lineHeight_, kHighlightColor);
          x += w;
          ++i;
          continue;
        }
        int j = i, w = 0;
        // A run also ends at the selection's edge: one-coloured "abcd" with 1 to 3 selected is
        // drawn as "a", "bc" and "d".
        while (j < end && text_[static_cast<std::size_t>(j)] != L'\t' && colors_[static_cast<std::size_t>(j)] == color &&
               (showSel && j >= ss && j < se) == sel) {
          w += Advance(text_[static_cast<std::size_t>(j)], x + w);
          ++j;
        }
        if (sel) dc.FillSolidRect(a.left + x, y, w, lineHeight_, kHighlightColor);
        dc.SetTextColor(sel ? kHighlightTextColor : color == kAuto ? kTextColor : color);
        dc.TextOut(a.left + x, y, CString(text_.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)).c_str()));
        x += w;
        i = j;
      }
    }
    if (focused_) {
      int line = LineOf(caret_);
      // The extra line lets the caret show in a partly visible last row, where the clipping cuts
      // it.
      if (line >= first_ && line < first_ + Visible(h) + 1)
        dc.FillSolidRect(a.left + XOf(line, caret_), a.top + (line - first_) * lineHeight_, 1, lineHeight_, kTextColor);
    }
    // Lifts the clipping to the text area; the scroll bar lies outside it and would not be drawn.
    dc.RestoreDC(saved);
    if (StyleOf(h) & WS_VSCROLL) {
      SyncBar(h);
      bar_.Draw(dc);
    }
  }

  void SyncBar(HWND h) {
    CRect c;
    ::GetClientRect(h, &c);
    // The bar keeps copies of the line count, page and position, so this must run before it is
    // pressed or drawn.
    bar_.rect = CRect(c.right - VBar::kWidth, c.top, c.right, c.bottom);
    bar_.total = static_cast<int>(lines_.size());
    bar_.page = Visible(h);
    bar_.pos = first_;
  }

  std::wstring text_;
  std::vector<COLORREF> colors_;  // one per character of text_
  std::size_t marks_ = 0;         // paragraph marks in text_
  std::vector<Line> lines_;
  // The anchor is the fixed end of the selection and the caret the moving one, so either may be
  // smaller; equal means nothing is selected.
  int anchor_ = 0, caret_ = 0;
  std::optional<COLORREF> insert_;  // the colour set for the empty selection
  COLORREF default_ = kAuto;
  COLORREF background_ = kWindowColor;
  int first_ = 0;  // the first line in view
  bool focused_ = false;
  bool selecting_ = false;
  VBar bar_;
  CDC measure_;
  CFont font_;
  HGDIOBJ fontHandle_ = nullptr;
  std::unordered_map<wchar_t, int> widths_;
  int lineHeight_ = 13;
  // Starts at -1, which no computed width equals, so the first Measure reports a change.
  int wrapWidth_ = -1;  // 0: no wrapping
};

}  // namespace

namespace kui::detail {
void RegisterRichEditClasses() {
  // Both class names get the same behaviour; CRichEditCtrl::Create uses the first.
  for (const wchar_t* name : {L"RICHEDIT50W", L"RichEdit20W"}) {
    ClassInfo info;
    info.name = name;
    info.make = [] { return std::make_unique<RichEditProc>(); };
    RegisterClass(std::move(info));
  }
}
}  // namespace kui::detail

// ---- CRichEditCtrl ---------------------------------------------------------------------------------
BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"RICHEDIT50W", L"", style | WS_CHILD, rect, parent, id);
}
void CRichEditCtrl::SetSel(long start, long end) {
  CHARRANGE cr{static_cast<LONG>(start), static_cast<LONG>(end)};
  SetSel(cr);
}
void CRichEditCtrl::SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  start = cr.cpMin;
  end = cr.cpMax;
}
void CRichEditCtrl::GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
void CRichEditCtrl::Clear() { SendMessage(WM_CLEAR); }
long CRichEditCtrl::GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}
// The result is the mask: CFM_COLOR when the selection has one colour, 0 when it is mixed.
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  // SCF_DEFAULT carries neither the SCF_ALL nor the SCF_SELECTION bit, so SetFormat takes its last
  // branch and changes default_.
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
  return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, bSysColor, static_cast<LPARAM>(cr)));
}
int CRichEditCtrl::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
int CRichEditCtrl::GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
BOOL CRichEditCtrl::LineScroll(int nLines, int nChars) {
  return static_cast<BOOL>(SendMessage(EM_LINESCROLL, static_cast<WPARAM>(static_cast<std::intptr_t>(nChars)), nLines));
}
int CRichEditCtrl::LineIndex(int nLine) const {
  // Widening through intptr_t keeps -1 negative after the handler casts it back, so it still means
  // the caret's line.
  return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<std::intptr_t>(nLine))));
}
long CRichEditCtrl::LineFromChar(long nIndex) const { return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, nIndex)); }
BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
