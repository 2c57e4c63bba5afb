#pragma once
// The tool-tip control ("tooltips_class32"): a small borderless popup that shows a tool's text
// when the mouse rests on the tool. Tools are windows (TTF_IDISHWND, the id is the tool's
// handle) or rectangles of a window. The control learns where the mouse is only from the
// messages its owner relays to it (TTM_RELAYEVENT, usually from PreTranslateMessage): after the
// initial delay over a tool the tip appears below the cursor, a button press hides it until the
// mouse leaves the tool, and it goes after the auto-pop delay, when the mouse leaves or when
// the tool is hidden. With a
// maximum tip width the text breaks between words to stay within it. Timers run on the clock, so
// tests drive it with the manual clock.
#include "platform/ui/wnd.h"

// Styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;

// Delays of TTM_SETDELAYTIME.
constexpr int TTDT_AUTOMATIC = 0;
constexpr int TTDT_RESHOW = 1;
constexpr int TTDT_AUTOPOP = 2;
constexpr int TTDT_INITIAL = 3;

// Messages.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLW;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLW;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTW;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTW;

struct TOOLINFOW {
  UINT cbSize = sizeof(TOOLINFOW);
  UINT uFlags = 0;
  HWND hwnd = nullptr;   // the window whose client area holds the rectangle (or the tool's parent)
  UINT_PTR uId = 0;      // the tool's handle with TTF_IDISHWND, else the caller's id
  RECT rect{};           // the tool's rectangle in hwnd's client coordinates (without TTF_IDISHWND)
  void* hinst = nullptr;
  LPWSTR lpszText = nullptr;
  LPARAM lParam = 0;
};
using TOOLINFO = TOOLINFOW;
using LPTOOLINFO = TOOLINFOW*;

class CToolTipCtrl : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  // A popup owned by the parent's window, hidden until a tip is due.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

  // A window tool (no rectangle, no id) or a rectangle of pWnd's client area with an id.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = nullptr, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  int GetToolCount() const;

  // The mouse and button messages of the tools, as the owner sees them.
  void RelayEvent(LPMSG lpMsg);
  void Activate(BOOL bActivate);
  void Pop();

  int SetMaxTipWidth(int iWidth);
  int GetMaxTipWidth() const;
  void SetTipBkColor(COLORREF clr);
  void SetTipTextColor(COLORREF clr);
  COLORREF GetTipBkColor() const;
  COLORREF GetTipTextColor() const;
  void SetDelayTime(DWORD dwDuration, int iTime);
};

namespace kui::detail {
void RegisterToolTipClass();
}
