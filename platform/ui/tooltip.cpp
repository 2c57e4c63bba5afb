// The tool-tip control: its tools, the relayed mouse, the delays and the drawn tip.
#include "platform/ui/tooltip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"

using namespace kui::detail;

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kCheckTimer = 3;  // while a tip is up: is the mouse still on a visible tool?
constexpr UINT kCheckMs = 100;
constexpr int kPadX = 3, kPadY = 2;  // between the frame and the text
constexpr int kCursorHeight = 20;    // the tip sits below the cursor

// Holds one tip's state and moves it along: a relayed mouse move sets hot_ and starts the show
// timer, Show puts the tip up and starts the pop and check timers, and Hide stops all three. hot_
// outlives the visible tip, which is how a popped or clicked tip stays away while the mouse
// remains on the same tool.
class ToolTipProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_NCHITTEST:
        // Hit tests pass through the tip, so it doesn't take the mouse from the window below.
        return HTTRANSPARENT;
      case WM_PAINT:
        Paint(h);
        return 0;
      case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
      case WM_TIMER:
        // Window timers repeat, so the show timer is stopped by hand to fire just once.
        if (wp == kShowTimer) {
          ::KillTimer(h, kShowTimer);
          Show(h);
        } else if (wp == kPopTimer) {
          // hot_ is kept: further moves on this tool change nothing in Relay, and the tip returns
          // only after the mouse has left.
          Hide(h);
        } else if (wp == kCheckTimer) {
          POINT cursor;
          ::GetCursorPos(&cursor);
          if (ToolAt(cursor) != hot_) {
            // The tool went away (hidden, moved) or the mouse left it unseen by the owner.
            Hide(h);
            // With no hot tool, the next move onto any tool counts as a fresh arrival.
            hot_ = -1;
          }
        }
        return 0;
      case TTM_ACTIVATE:
        active_ = wp != 0;
        if (!active_) Hide(h);
        return 0;
      case TTM_SETDELAYTIME:
        // The time travels in the low word and is read back as signed: -1 is sent as 0xFFFF and
        // becomes -1 again, which SetDelay takes as a request for the default. Times up to 32767
        // ms arrive unchanged.
        SetDelay(static_cast<int>(wp), static_cast<int>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp)))));
        return 0;
      case TTM_RELAYEVENT:
        if (lp) Relay(h, *reinterpret_cast<const MSG*>(lp));
        return 0;
      case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tools_.size());
      case TTM_SETTIPBKCOLOR:
        back_ = static_cast<COLORREF>(wp);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case TTM_SETTIPTEXTCOLOR:
        text_ = static_cast<COLORREF>(wp);
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case TTM_GETTIPBKCOLOR:
        return static_cast<LRESULT>(back_);
      case TTM_GETTIPTEXTCOLOR:
        return static_cast<LRESULT>(text_);
      case TTM_SETMAXTIPWIDTH: {
        const int previous = maxWidth_;
        maxWidth_ = static_cast<int>(lp);
        return previous;
      }
      case TTM_GETMAXTIPWIDTH:
        return maxWidth_;
      case TTM_POP:
        Hide(h);
        return 0;
      case TTM_ADDTOOLW:
        return AddTool(reinterpret_cast<const TOOLINFOW*>(lp));
      case TTM_DELTOOLW:
        if (const auto* ti = reinterpret_cast<const TOOLINFOW*>(lp)) {
          const int i = FindTool(*ti);
          if (i < 0) return 0;
          // hot_ is an index into tools_, so it must follow the erase. Removing the hot tool hides
          // the tip first; removing an earlier one shifts the index, so with hot_ 2 and tool 0
          // removed, hot_ becomes 1.
          if (i == hot_) {
            Hide(h);
            hot_ = -1;
          } else if (hot_ > i) {
            --hot_;
          }
          tools_.erase(tools_.begin() + i);
        }
        return 0;
      case TTM_UPDATETIPTEXTW:
        if (const auto* ti = reinterpret_cast<const TOOLINFOW*>(lp)) {
          const int i = FindTool(*ti);
          if (i < 0) return 0;
          tools_[static_cast<std::size_t>(i)].text = ti->lpszText ? ti->lpszText : L"";
          // A visible tip is measured and placed again from the same anchor, since the new text
          // may need another size.
          if (i == hot_ && shown_) Place(h, anchor_);
        }
        return 0;
      case TTM_GETTEXTW:
        // wParam: the buffer's size in characters; the text is cut to it.
        if (auto* ti = reinterpret_cast<TOOLINFOW*>(lp); ti && ti->lpszText && wp > 0) {
          const int i = FindTool(*ti);
          const std::wstring text = i >= 0 ? tools_[static_cast<std::size_t>(i)].text : std::wstring();
          // One place is kept for the terminator: a buffer of 256 takes at most 255 characters. An
          // unknown tool yields an empty string.
          const std::size_t n = std::min(text.size(), static_cast<std::size_t>(wp) - 1);
          std::copy_n(text.data(), n, ti->lpszText);
          ti->lpszText[n] = 0;
        }
        return 0;
      default:
        return DefProc(h, msg, wp, lp);
    }
  }

 private:
  // For a window tool (TTF_IDISHWND) id holds the window's handle and rect is not used; otherwise
  // rect is in client coordinates of hwnd. The text is an own copy, so the caller's buffer may go
  // after the message returns.
  struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    CRect rect;
    std::wstring text;
  };

  LRESULT AddTool(const TOOLINFOW* ti) {
    if (!ti) return FALSE;
    if (FindTool(*ti) >= 0) return FALSE;
    tools_.push_back(Tool{ti->uFlags, ti->hwnd, ti->uId, CRect(ti->rect), ti->lpszText ? ti->lpszText : L""});
    return TRUE;
  }

  int FindTool(const TOOLINFOW& ti) const {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
      const Tool& t = tools_[i];
      if (t.id != ti.uId) continue;
      // A window tool is known by its handle alone; a rectangle by its window and id.
      if ((t.flags & TTF_IDISHWND) || t.hwnd == ti.hwnd) return static_cast<int>(i);
    }
    return -1;
  }

  // The tool under the screen point: a visible tool window that holds it, or a rectangle of a
  // visible window.
  int ToolAt(POINT screen) const {
    // Tools are tried in the order they were added, so the first one wins where two overlap.
    for (std::size_t i = 0; i < tools_.size(); ++i) {
      const Tool& t = tools_[i];
      if (t.flags & TTF_IDISHWND) {
        const HWND tool = reinterpret_cast<HWND>(t.id);
        if (!::IsWindow(tool) || !::IsWindowVisible(tool)) continue;
        CRect r;
        ::GetWindowRect(tool, &r);
        if (r.PtInRect(screen)) return static_cast<int>(i);
      } else {
        if (!::IsWindow(t.hwnd) || !::IsWindowVisible(t.hwnd)) continue;
        POINT p = screen;
        ::ScreenToClient(t.hwnd, &p);
        if (t.rect.PtInRect(p)) return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Only a change of tool has an effect on a move. Moving within the hot tool neither restarts the
  // delay nor shifts the anchor, so the tip appears where the mouse first came in.
  void Relay(HWND h, const MSG& m) {
    switch (m.message) {
      case WM_MOUSEMOVE: {
        // An inactive control sees no tool at all, so the first move after Activate(FALSE) also
        // clears hot_.
        const int at = active_ ? ToolAt(m.pt) : -1;
        if (at == hot_) return;  // still on the same tool (or on none)
        // Read before Hide, which clears shown_; the choice between the two delays below depends
        // on it.
        const bool wasShown = shown_;
        Hide(h);
        hot_ = at;
        pressed_ = false;
        if (at < 0) return;
        anchor_ = m.pt;
        // From one tip straight to the next tool, the next one comes after the short delay.
        ::SetTimer(h, kShowTimer, static_cast<UINT>(wasShown ? reshow_ : initial_), nullptr);
        return;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
        // A click puts the tip away until the mouse has left the tool.
        Hide(h);
        // A click away from all tools blocks nothing. The flag is cleared in the move branch once
        // the hot tool changes.
        pressed_ = hot_ >= 0;
        return;
      default:
        return;
    }
  }

  void Show(HWND h) {
    // Place indexes tools_ with hot_, so a missing tool must be turned away here.
    if (!active_ || hot_ < 0 || pressed_) return;
    Place(h, anchor_);
    ::ShowWindow(h, SW_SHOWNOACTIVATE);
    ::SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    shown_ = true;
    ::SetTimer(h, kPopTimer, static_cast<UINT>(autopop_), nullptr);
    ::SetTimer(h, kCheckTimer, kCheckMs, nullptr);
  }

  // The timers are stopped even when no tip is up, because a show timer may still be pending and
  // would bring the tip up later.
  void Hide(HWND h) {
    ::KillTimer(h, kShowTimer);
    ::KillTimer(h, kPopTimer);
    ::KillTimer(h, kCheckTimer);
    if (!shown_) return;
    shown_ = false;
    ::ShowWindow(h, SW_HIDE);
  }

  // The text's rectangle: one line, or broken between words within the maximum width.
  CRect Measure(const std::wstring& text) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(kui::DefaultGuiFont());
    // The width given is the breaking limit, or 32767 for practically no limit. DT_CALCRECT draws
    // nothing and only adjusts the rectangle; a single word longer than the limit can still make
    // it wider.
    CRect r(0, 0, maxWidth_ > 0 ? maxWidth_ : 32767, 0);
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), &r, Format() | DT_CALCRECT);
    // The font is deselected before dc goes out of scope, as GDI expects.
    dc.SelectObject(old);
    return r;
  }

  // Shared by Measure and Paint, so that the text breaks when drawn exactly where it broke when
  // measured.
  UINT Format() const { return DT_NOPREFIX | DT_LEFT | (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE); }

  // Sized to the hot tool's text, below the point, kept on the screen.
  void Place(HWND h, POINT at) {
    const CRect text = Measure(tools_[static_cast<std::size_t>(hot_)].text);
    // One pixel of frame plus the padding on each side: text of 40 by 13 gives a tip of 48 by 19.
    const int cx = text.Width() + 2 * (kPadX + 1), cy = text.Height() + 2 * (kPadY + 1);
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    int x = at.x, y = at.y + kCursorHeight;
    // Pushed left to fit, but never past the left edge: on a screen 1024 wide, a tip 48 wide asked
    // for at 1000 lands at 976.
    if (sw > 0) x = std::max(0, std::min(x, sw - cx));
    // When it doesn't fit below, the tip goes above the point instead of sliding up over the
    // cursor: with a height of 768, cy 19 and at.y 740, the bottom would be 779, so y becomes 721.
    if (sh > 0 && y + cy > sh) y = std::max(0, at.y - cy);
    ::SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(h, nullptr, FALSE);
  }

  void Paint(HWND h) {
    CWnd* wnd = CWnd::FromHandle(h);
    CPaintDC dc(wnd);
    CRect client;
    wnd->GetClientRect(&client);
    dc.FillSolidRect(&client, back_);
    dc.Draw3dRect(&client, text_, text_);
    if (hot_ < 0) return;
    CFont* old = dc.SelectObject(kui::DefaultGuiFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text_);
    CRect r = client;
    // The same margins that Place added, which leaves just the measured text area.
    r.DeflateRect(kPadX + 1, kPadY + 1);
    const std::wstring& text = tools_[static_cast<std::size_t>(hot_)].text;
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), &r, Format());
    dc.SelectObject(old);
  }

  void SetDelay(int which, int ms) {
    // The automatic setting derives all three delays from one value: 1000 gives 1000 initial,
    // 10000 auto-pop and 200 reshow. A negative value restores the defaults 500, 5000 and 100. The
    // other cases change one delay and leave the rest. A timer already running keeps its old time.
    if (which == TTDT_AUTOMATIC) {
      initial_ = ms < 0 ? 500 : ms;
      autopop_ = initial_ * 10;
      reshow_ = initial_ / 5;
    } else if (which == TTDT_INITIAL) {
      initial_ = ms < 0 ? 500 : ms;
    } else if (which == TTDT_AUTOPOP) {
      autopop_ = ms < 0 ? 5000 : ms;
    } else if (which == TTDT_RESHOW) {
      reshow_ = ms < 0 ? 100 : ms;
    }
  }

  std::vector<Tool> tools_;
  int hot_ = -1;           // the tool the mouse is on
  bool shown_ = false;
  bool pressed_ = false;   // clicked on the hot tool: no tip until the mouse leaves it
  bool active_ = true;
  POINT anchor_{};         // where the mouse came onto the hot tool
  // Zero or less means no limit and a single line.
  int maxWidth_ = -1;
  int initial_ = 500, autopop_ = 5000, reshow_ = 100;
  COLORREF back_ = RGB(255, 255, 225);
  COLORREF text_ = RGB(0, 0, 0);
};

// Builds the key FindTool matches on. Without an id the window itself is the tool, identified by
// its handle; with an id the tool is an area inside pWnd. Adding, updating, reading and deleting
// must therefore pass the same window and id.
TOOLINFOW ToolOf(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOW ti;
  if (nIDTool == 0) {
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = pWnd ? ::GetParent(pWnd->m_hWnd) : nullptr;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd ? pWnd->m_hWnd : nullptr);
  } else {
    ti.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
    ti.uId = nIDTool;
  }
  return ti;
}

}  // namespace

namespace kui::detail {
void RegisterToolTipClass() {
  ClassInfo info;
  info.name = L"tooltips_class32";
  info.style = 0;
  // Each call makes a new object, so tools, colours and delays are not shared between the objects
  // made.
  info.make = [] { return std::make_unique<ToolTipProc>(); };
  RegisterClass(std::move(info));
}
}  // namespace kui::detail

// ---- CToolTipCtrl ------------------------------------------------------------------------------
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // WS_VISIBLE is stripped and the size starts at zero, because Show and Place decide when the tip
  // appears and how large it is.
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"tooltips_class32", L"", WS_POPUP | (dwStyle & ~WS_VISIBLE), 0, 0,
                  0, 0, pParentWnd ? pParentWnd->m_hWnd : nullptr, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd) return FALSE;
  TOOLINFOW ti = ToolOf(pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  // TOOLINFOW wants a writable pointer, so the text goes through a local copy. It need only live
  // until SendMessage returns, as the control stores its own.
  std::wstring text = lpszText ? lpszText : L"";
  ti.lpszText = text.data();
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOW ti = ToolOf(pWnd, nIDTool);
  SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOW ti = ToolOf(pWnd, nIDTool);
  std::wstring text = lpszText ? lpszText : L"";
  ti.lpszText = text.data();
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFOW ti = ToolOf(pWnd, nIDTool);
  // Zeroed beforehand, so str ends up empty if the control writes nothing. Longer texts are cut to
  // 255 characters.
  wchar_t buffer[256] = {};
  ti.lpszText = buffer;
  SendMessage(TTM_GETTEXTW, static_cast<WPARAM>(std::size(buffer)), reinterpret_cast<LPARAM>(&ti));
  str = buffer;
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
// The owner must pass its messages on here, since the control learns of mouse moves and clicks
// only this way.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
void CToolTipCtrl::SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, static_cast<WPARAM>(clr)); }
void CToolTipCtrl::SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, static_cast<WPARAM>(clr)); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR)); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPTEXTCOLOR)); }
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  // Only the low 16 bits are sent; the control restores the sign, so -1 still selects the default.
  SendMessage(TTM_SETDELAYTIME, dwDuration, static_cast<LPARAM>(iTime & 0xFFFF));
}
