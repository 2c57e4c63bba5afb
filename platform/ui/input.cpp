// Input: the keyboard and mouse state, raw input turned into window messages (hit testing,
// double clicks, the caption drag), the host's injection of input, the cursor and the system's
// measures.
#include <cstdlib>

#include "platform/ui/corestate.h"

namespace kui {
namespace detail {

namespace {

// Input goes through two stages. The Inject functions record the async key state, choose a target
// window and queue a raw entry on that window's queue; Cook later turns the entry into the message
// the window gets, or drops it. Cook also updates g_keys, so GetKeyState follows the messages as
// they are taken, while GetAsyncKeyState follows the input as it arrives. Characters skip the raw
// stage and are posted as WM_CHAR. The tree lock guards the shared state, and Cook lets go of it
// before sending a window anything.
UINT MkFlags() {
  UINT f = 0;
  if (g_keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Gives 0 for moves and the wheel, which tells Cook to leave the key state alone.
int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return VK_MBUTTON;
  }
  return 0;
}
bool IsDown(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

void SetKey(BYTE* keys, int vk, bool down) {
  if (down) {
    // The low bit is the toggle and flips on a fresh press only, not on repeats: from 0x00 a press
    // gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
    if (!(keys[vk] & 0x80)) keys[vk] ^= 1;
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= static_cast<BYTE>(~0x80);
  }
}

void SetKeyWithSides(BYTE* keys, int vk, bool down) {
  SetKey(keys, vk, down);
  // The left and right keys also drive the general code, which is the one MkFlags reads.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKey(keys, VK_SHIFT, down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKey(keys, VK_CONTROL, down);
}

}  // namespace

// Turns raw input into the message the window gets; false when it goes nowhere.
bool Cook(QMsg& qm, MSG* out) {
  MSG m = qm.m;
  if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    {
      std::lock_guard lk(TreeMu());
      int vk = static_cast<int>(m.wParam & 0xFF);
      // Must be tested before the state is updated below, or every press would look like a repeat.
      if (down && (g_keys[vk] & 0x80)) m.lParam |= 0x40000000;  // repeat
      SetKeyWithSides(g_keys, vk, down);
    }
    // Checked after the key state is updated, so a release counts even when its window is gone.
    if (!Find(m.hwnd)) return false;
    *out = m;
    return true;
  }
  // Mouse.
  HWND h = m.hwnd;
  CPoint pt = m.pt;
  int button = ButtonOf(m.message);
  bool viaCapture = false;
  bool moving = false;
  HWND moveWnd = nullptr;
  CRect moveTo;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = pt;
    if (button) SetKey(g_keys, button, IsDown(m.message));
    // Dragging a window by its caption.
    if (g_move.h && g_move.h == h) {
      moving = true;
      if (m.message == WM_MOUSEMOVE) {
        // Offset from the rectangle at the start of the drag: from (100,100) to a mouse at
        // (130,90) the window moves 30 right and 10 up, with no error building up over many moves.
        moveTo = g_move.startRect;
        moveTo.OffsetRect(pt.x - g_move.start.x, pt.y - g_move.start.y);
        moveWnd = g_move.h;
      } else if (m.message == WM_LBUTTONUP) {
        g_move.h = nullptr;
      }
    }
    viaCapture = g_capture == h;
  }
  if (moving) {
    if (moveWnd) ::SetWindowPos(moveWnd, nullptr, moveTo.left, moveTo.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // While its caption is dragged, the window gets none of these mouse messages.
    return false;
  }
  if (!Find(h)) return false;
  if (m.message == WM_MOUSEWHEEL) {
    out->hwnd = h;
    out->message = WM_MOUSEWHEEL;
    // The raw wParam holds the delta as 16 bits, which go into the high word: -120 travels as
    // 0xFF88.
    out->wParam = MAKEWPARAM(MkFlags(), static_cast<int>(m.wParam));
    out->lParam = MAKELPARAM(pt.x, pt.y);
    out->time = m.time;
    out->pt = pt;
    return true;
  }
  LRESULT hit = HTCLIENT;
  // A window with the capture skips the hit test and gets client messages even for points outside
  // it.
  if (!viaCapture) {
    for (;;) {
      hit = SendTo(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      if (hit != HTTRANSPARENT) break;
      // A window transparent to the mouse hands the point to the one under it, its parent.
      HWND parent = ::GetParent(h);
      auto pw = Find(h);
      // Only a child window has a parent to pass the point to; from any other transparent window
      // the input is dropped.
      if (!pw || !pw->IsChild() || !parent) return false;
      h = parent;
    }
  }
  if (hit == HTNOWHERE || hit == HTERROR) return false;
  // The hit test ran window code, which may have destroyed h. The same check follows the
  // activation below.
  if (!Find(h)) return false;
  UINT msg = m.message;
  if (IsDown(msg)) {
    // A press activates the window's top-level window.
    HWND top = TopLevelOf(h);
    bool activate;
    {
      std::lock_guard lk(TreeMu());
      activate = top && g_active != top;
    }
    if (activate) ::SetActiveWindow(top);
    if (!Find(h)) return false;
    // The second press on the same spot within the double-click time.
    auto w = Find(h);
    bool dbl = false;
    {
      std::lock_guard lk(TreeMu());
      // Half the size on each side, so with a measure of 4 the second press may be up to 2 pixels
      // away.
      int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      if (w->cls && (w->cls->style & CS_DBLCLKS) && g_lastClick.h == h && g_lastClick.msg == msg &&
          m.time - g_lastClick.time <= GetDoubleClickTime() && std::abs(pt.x - g_lastClick.pt.x) <= cx &&
          std::abs(pt.y - g_lastClick.pt.y) <= cy) {
        dbl = true;
        // Forgotten after a double click, so a quick third press counts as a first one again.
        g_lastClick = LastClick{};
      } else {
        g_lastClick = LastClick{h, msg, m.time, pt};
      }
    }
    if (dbl) msg += 2;  // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
  }
  out->hwnd = h;
  out->time = m.time;
  out->pt = pt;
  if (hit == HTCLIENT) {
    CPoint org = ClientOriginScreen(h);
    out->message = msg;
    out->wParam = MkFlags();
    // Relative to the client area: with its origin at (200,100), the screen point (250,130)
    // becomes (50,30).
    out->lParam = MAKELPARAM(pt.x - org.x, pt.y - org.y);
  } else {
    // The non-client messages run parallel to the client ones at a fixed distance: WM_LBUTTONDOWN,
    // 0x201, becomes 0xA1. They carry the hit code and screen coordinates.
    out->message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    out->wParam = static_cast<WPARAM>(hit);
    out->lParam = MAKELPARAM(pt.x, pt.y);
  }
  return true;
}

namespace {

void PostRaw(HWND h, UINT msg, WPARAM wp, CPoint pt, LPARAM lp = 0) {
  auto w = Find(h);
  if (!w) return;
  auto q = w->queue;
  std::lock_guard lk(q->m);
  if (!q->alive) return;
  QMsg qm;
  qm.raw = true;
  qm.m.hwnd = h;
  qm.m.message = msg;
  qm.m.wParam = wp;
  qm.m.lParam = lp;
  qm.m.time = static_cast<DWORD>(Now());
  qm.m.pt = pt;
  // Mouse moves are merged: only the latest position matters.
  if (msg == WM_MOUSEMOVE && !q->posted.empty()) {
    // Only the newest entry is replaced, and only for the same window, so a move never jumps over
    // a press queued before it.
    QMsg& last = q->posted.back();
    if (last.raw && last.m.message == WM_MOUSEMOVE && last.m.hwnd == h) {
      last = qm;
      q->Wake();
      return;
    }
  }
  q->posted.push_back(qm);
  q->Wake();
}

}  // namespace

}  // namespace detail

void InjectMouseMove(POINT screen) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = screen;
    // A caption drag comes first, then the capture, then the window under the point. Only the last
    // of these is refused when its top-level window is disabled.
    target = g_move.h ? g_move.h : g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_move.h && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, WM_MOUSEMOVE, 0, screen);
}

void InjectMouseButton(POINT screen, int vkButton, bool down) {
  using namespace detail;
  UINT msg = vkButton == VK_RBUTTON ? WM_RBUTTONDOWN : vkButton == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  // Each button's up message is its down message plus one.
  if (!down) msg += 1;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    g_cursor = screen;
    SetKey(g_asyncKeys, vkButton, down);
    target = g_move.h ? g_move.h : g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_move.h && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, msg, 0, screen);
}

void InjectMouseWheel(POINT screen, int delta) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    target = g_capture ? g_capture : ::WindowFromPoint(screen);
    if (target && !g_capture && !::IsWindowEnabled(TopLevelOf(target))) target = nullptr;
  }
  if (target) PostRaw(target, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)), screen);
}

void InjectKey(int vk, bool down) {
  using namespace detail;
  HWND target;
  bool alt;
  CPoint cursor;
  {
    std::lock_guard lk(TreeMu());
    SetKeyWithSides(g_asyncKeys, vk & 0xFF, down);
    target = g_focus ? g_focus : g_active;
    // While Alt is held, other keys become WM_SYSKEY messages; Alt itself goes out as a plain key.
    alt = (g_asyncKeys[VK_MENU] & 0x80) != 0 && vk != VK_MENU;
    cursor = g_cursor;
  }
  if (!target) return;
  UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1; a release also sets bits 30 and 31, for a key that was down and is now going
  // up. For a press, Cook adds bit 30 on a repeat.
  LPARAM lp = 1 | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  PostRaw(target, msg, static_cast<WPARAM>(vk & 0xFF), cursor, lp);
}

void InjectChar(wchar_t ch) {
  using namespace detail;
  HWND target;
  {
    std::lock_guard lk(TreeMu());
    target = g_focus ? g_focus : g_active;
  }
  if (target) ::PostMessage(target, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

void ResetDoubleClick() {
  std::lock_guard lk(detail::TreeMu());
  detail::g_lastClick = {};
}

}  // namespace kui

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

SHORT GetKeyState(int vk) {
  std::lock_guard lk(TreeMutex());
  BYTE k = g_keys[vk & 0xFF];
  // 0x8000 stands for held and 1 for toggled, so a held key gives a negative value.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  std::lock_guard lk(TreeMutex());
  return (g_asyncKeys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  std::lock_guard lk(TreeMutex());
  *pt = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard lk(TreeMutex());
  // Only the recorded position changes; no mouse move is queued.
  g_cursor = CPoint(x, y);
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

int GetSystemMetrics(int index) {
  CSize s = kui::GetScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return s.cx;
    case SM_CYSCREEN:
      return s.cy;
    case SM_CYFULLSCREEN:
      return s.cy - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
  }
  // Measures not listed above read as 0.
  return 0;
}

void MessageBeep(UINT) {}

// A cursor handle is the number of the cursor it stands for (never 0).
HCURSOR LoadCursor(HINSTANCE, const wchar_t* name) {
  // The pointer's value is taken as the number and never read as text; null gives the same cursor
  // the program starts with.
  auto id = reinterpret_cast<std::uintptr_t>(name);
  return reinterpret_cast<HCURSOR>(id ? id : 32512);
}

namespace {
std::atomic<HCURSOR> g_cursorShape{reinterpret_cast<HCURSOR>(std::uintptr_t{32512})};
}
// Swaps in one atomic step and gives back the previous cursor, without the tree lock.
HCURSOR SetCursor(HCURSOR cursor) { return g_cursorShape.exchange(cursor); }
HCURSOR GetCursor() { return g_cursorShape.load(); }
