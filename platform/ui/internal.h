#pragma once
// The window layer's own records: windows, per-thread queues, timers, the input state. Private to
// platform/ui (the public side is winuser.h, wnd.h and uihost.h).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/ui/uihost.h"
#include "platform/ui/winuser.h"

class CWnd;

namespace kui::detail {

struct Queue;

// The window layer's own messages, numbered just under the reflected ones (each number once:
// WM_REFLECT_BASE - 2 is the title request of titles_ui.h).
// Asks the owning thread to destroy a window (DestroyWindow from another thread).
constexpr UINT kDestroyRequest = WM_REFLECT_BASE - 1;
// Tells a dialog which control has its focus (wParam), to give it back when it is active again.
constexpr UINT kNoteDialogFocus = WM_REFLECT_BASE - 3;

// The built-in behaviour of a window class (edit, button, static, dialog): what DefWindowProc
// does for a window of that class. One object per window; it may keep the window's state.
class ClassProc {
 public:
  virtual ~ClassProc() = default;
  virtual LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) = 0;
};

struct ClassInfo {
  std::wstring name;
  UINT style = CS_DBLCLKS;
  bool hasBackground = false;
  COLORREF background = 0;
  std::function<std::unique_ptr<ClassProc>()> make;  // may be empty: plain DefWindowProc
};


struct Wnd {
  HWND h = nullptr;
  std::shared_ptr<Queue> queue;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // top-level windows
  std::vector<HWND> children;  // bottom to top
  DWORD style = 0, exStyle = 0;
  int ctrlId = 0;
  CRect rect;  // window rectangle: in the parent's client coordinates for a child, screen for a top-level
  std::wstring text;
  const ClassInfo* cls = nullptr;
  CWnd* obj = nullptr;              // the C++ object bound to the window, if any
  std::unique_ptr<CWnd> temp;       // wrapper handed out by FromHandle when no object is bound
  std::unique_ptr<ClassProc> proc;  // class behaviour
  bool destroying = false;
  bool dead = false;
  bool iconic = false;  // a minimised top-level window: visible, but not on the screen
  CRect invalid;  // client coordinates; empty when valid
  std::uint64_t validations = 0;  // counts every taking of the invalid area (painting, ValidateRect)
  bool erase = false;
  bool redraw = true;
  LONG_PTR userData = 0;
  void* font = nullptr;
  bool ncDirty = false;
  BYTE alpha = 255;  // layered windows
  COLORREF colorKey = 0;
  DWORD layeredFlags = 0;  // the frame (border, caption) needs drawing
  std::shared_ptr<kgdi::Surface> surface;  // top-level windows only
  bool IsChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};
using WndPtr = std::shared_ptr<Wnd>;

struct SendRec {
  HWND h = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> from;
};

// A queued message. Raw input carries screen coordinates and is turned into client or
// non-client messages on the receiving thread, when it is taken from the queue.
struct QMsg {
  MSG m;
  bool raw = false;
};

struct Timer {
  HWND h = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  std::int64_t due = 0;
  TIMERPROC proc = nullptr;
};

struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::uintptr_t threadId = 0;
  std::deque<QMsg> posted;
  std::deque<std::shared_ptr<SendRec>> sends;
  std::vector<Timer> timers;
  std::vector<HWND> paints;  // windows with an invalid area
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  std::uint64_t wakeCount = 0;  // bumped on every change, so waiters notice
  void Wake() {
    ++wakeCount;
    cv.notify_all();
  }
};

// The one lock over the window table and tree. Never held while a window procedure runs, and
// never taken while a queue's lock is held (the order is tree, then queue).
std::recursive_mutex& TreeMutex();
WndPtr Find(HWND h);  // null when missing or destroyed
// Tells the presenter in force (if any) about a top-level window, e.g.
// TellPresenter(&kui::Presenter::SurfaceChanged, top); any thread. Never call it from a presenter.
void TellPresenter(void (Presenter::*note)(HWND), HWND top);
std::shared_ptr<Queue> CurrentQueue();
std::shared_ptr<Queue> QueueOf(HWND h);

// Calls the window procedure (the bound object, or the class behaviour) on the current thread.
LRESULT CallWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The class behaviour for DefWindowProc of a bound object.
LRESULT CallClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

void RegisterClass(ClassInfo info);
const ClassInfo* FindClass(const wchar_t* name);

// Handles every message sent to the current thread by other threads; returns how many.
int HandlePendingSends();

// Rectangles.
CRect NonClientInsets(DWORD style, DWORD exStyle);  // widths of the frame on each side
CRect ClientRectLocal(const Wnd& w);   // client area in window coordinates (origin at the window's corner)
CPoint ClientOriginScreen(HWND h);     // the client area's top-left corner on the screen
CPoint WindowOriginScreen(HWND h);
// The part of the window's client area (client coordinates) not hidden by its ancestors' edges.
CRect VisibleClientRect(HWND h);
bool IsVisibleChain(HWND h);  // the window and all its ancestors are visible
bool IsIconicChain(HWND top);  // a top-level window minimised, or owned by one (neither on the screen)
HWND TopLevelOf(HWND h);

// Painting hooks (paint.cpp).
void OnTopLevelResized(Wnd& w);
void MarkSurfaceChanged(HWND top);
void InvalidateInternal(HWND h, const CRect* clientRect, bool erase, bool children);

// Per-thread current message (for CWnd::Default and GetMessageTime).
struct CurrentMsg {
  HWND h;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<CurrentMsg>& MsgStack();

// The PreTranslateMessage chain: the window's object and each parent's up to the top-level
// window, then the application. True when someone used the message.
bool PreTranslate(MSG* m);

// Modal loop support. A modal loop also ends once the session ends (RequestEndSession).
int RunModalLoop(HWND dlg, const std::function<bool()>& keepGoing);
// The end of the session: the application's thread (woken by a request) and the reset once the
// application's loop is over.
void SetEndSessionThread(DWORD threadId);
void ClearEndSession();
// One pass of the standard pump: get, pre-translate, translate, dispatch. False on WM_QUIT.
bool PumpOne(bool wait);

}  // namespace kui::detail
