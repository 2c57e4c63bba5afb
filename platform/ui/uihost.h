#pragma once
// What stands outside the window layer and drives it: the presenter that shows top-level windows
// to a person (and feeds their mouse and keyboard back in), and the test kit's UI driver. Also
// the hooks for modal dialogs.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/winuser.h"

class CDialog;
namespace kgdi {
class Surface;
}

namespace kui {

// Told about top-level windows. Called on whatever thread made the change, without any lock of
// the window layer held; implementations note the change and return quickly.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void WindowShown(HWND top) {}
  virtual void WindowHidden(HWND top) {}
  virtual void WindowMoved(HWND top) {}  // position or size
  virtual void WindowDestroyed(HWND top) {}
  virtual void SurfaceChanged(HWND top) {}
  virtual void TitleChanged(HWND top) {}
  virtual void WindowActivated(HWND top) {}  // the active window (GetActiveWindow) is now `top`
};
// Installs the presenter (null: none, which behaves as headless). The caller keeps ownership:
// once this returns, no call into the presenter it replaced is running or starts, so that one
// may be deleted, also while other threads still draw. Never called from inside a notification.
void SetPresenter(Presenter* p);
Presenter* GetPresenter();

// The screen the windows live on (GetSystemMetrics): 1280 x 768 unless a presenter says otherwise.
void SetScreenSize(int cx, int cy);
CSize GetScreenSize();

// A window's text read directly (no message; safe from any thread, also while its thread is busy).
CString WindowTitle(HWND h);

// Top-level windows, bottom to top.
std::vector<HWND> TopLevelWindows();
// The retained surface of a top-level window (null for a child or a missing window).
std::shared_ptr<kgdi::Surface> GetWindowSurface(HWND top);

// Input as a person gives it, in screen coordinates. The window under the point (or the one that
// captured the mouse) gets it on its own thread, as client or non-client messages after hit
// testing; keys go to the focus window. Any thread may call these.
void InjectMouseMove(POINT screen);
void InjectMouseButton(POINT screen, int vkButton, bool down);  // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
void InjectMouseWheel(POINT screen, int delta);
void InjectKey(int vk, bool down);
void InjectChar(wchar_t ch);
// Forgets the last click, so that the next press is never taken as the second of a double click.
void ResetDoubleClick();

// The earliest time (on the clock in force) at which a timer of the calling thread is due;
// -1 when it has none.
std::int64_t NextTimerDue();
// Handles everything the calling thread has to do now (sent, posted, paint, due timers) through
// the standard pump; returns when nothing is left. Returns how many messages were handled.
int PumpUntilIdle();
// True when the calling thread has nothing queued (sent, posted, paint or due timers).
bool IsIdle();

// The system ends the program (SIGTERM, SIGINT, SIGHUP): any thread. No question is asked from
// then on: every modal dialog and message box ends as cancelled (IDCANCEL) and a new one returns
// IDCANCEL at once; then the application's loop sends WM_ENDSESSION (wParam TRUE) to the main
// window, once, where the program runs its orderly end without questions (a frame that does not
// handle it is destroyed).
void RequestEndSession();
bool EndSessionRequested();

// Modal dialogs and message boxes. The hook runs once a modal dialog is created and initialised,
// before its loop starts; it may end the dialog (EndDialog) or let the loop run.
struct ModalInfo {
  HWND hwnd = nullptr;
  CDialog* dialog = nullptr;
  bool messageBox = false;
  CString title;
  CString text;                  // a message box's text, else the texts of the static controls, one per line
  std::vector<CString> buttons;  // push-button captions in creation order
  UINT type = 0;                 // a message box's MB_* flags
};
using ModalHook = std::function<void(const ModalInfo&)>;
ModalHook SetModalHook(ModalHook hook);  // for the calling thread; returns the previous one

}  // namespace kui
