// Activation, the keyboard focus and the mouse capture.
#include "platform/ui/corestate.h"
#include "platform/ui/titles_ui.h"

// ---- the flat functions -------------------------------------------------------------------------
using namespace kui::detail;

// Keeps the active window, the focus window and the capture window in globals guarded by the tree
// lock. Each setter swaps its global under the lock and sends the messages about it after letting
// go, so a handler already finds the new state. SetFocus activates the top-level window first.
// Remote windows are not handled here: raising one becomes a request.
HWND GetActiveWindow() {
  std::lock_guard lk(TreeMutex());
  return g_active;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND h) {
  if (IsRemoteWindow(h)) return RemoteWindowRequest(h, ksys::TitleRequest::Front, 0);
  // SetActiveWindow also gives null when nothing was active before, so the second test recognises
  // that case as success.
  return SetActiveWindow(TopLevelOf(h)) || GetActiveWindow() == TopLevelOf(h);
}
BOOL BringWindowToTop(HWND h) {
  if (IsRemoteWindow(h)) return RemoteWindowRequest(h, ksys::TitleRequest::Front, 0);
  return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND SetActiveWindow(HWND h) {
  h = TopLevelOf(h);
  auto w = Find(h);
  if (!w) return nullptr;
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_active;
    if (old == h) return old;
    g_active = h;
  }
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TellPresenter(&kui::Presenter::WindowActivated, h);
  if (old) SendTo(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(h));
  SendTo(h, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
  return old;
}

HWND SetCapture(HWND h) {
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_capture;
    if (!Find(h)) return old;
    g_capture = h;
  }
  if (old && old != h) SendTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_capture;
    g_capture = nullptr;
  }
  if (old) SendTo(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lk(TreeMutex());
  return g_capture;
}

HWND SetFocus(HWND h) {
  if (h) {
    auto w = Find(h);
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    HWND top = TopLevelOf(h);
    if (!IsWindowEnabled(top)) return nullptr;
    if (GetActiveWindow() != top) SetActiveWindow(top);
    // Activation sends messages, and a handler may have destroyed h meanwhile.
    if (!Find(h)) return nullptr;
  }
  HWND old;
  {
    std::lock_guard lk(TreeMutex());
    old = g_focus;
    if (old == h) return old;
    g_focus = h;
  }
  if (old) SendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  // If the WM_KILLFOCUS handler moved the focus elsewhere, h no longer has it and must not be told
  // that it does.
  if (h && GetFocus() == h) SendTo(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard lk(TreeMutex());
  return g_focus;
}
