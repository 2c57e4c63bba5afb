#pragma once
// Window titles across processes, as the window layer uses them (private to platform/ui): every
// top-level window without an owner that has a title is published in the runtime folder
// (platform/sys/titles.h), so that FindWindow in another process finds it. A window of another
// process found that way is a proxy handle here; showing it, bringing it to the front, closing it
// and IsWindow reach the real window through the registry.
#include <cstdint>

#include "platform/sys/titles.h"
#include "platform/ui/winuser.h"

namespace kui::detail {

// Posted to a published window by the registry's thread: a request of another process, carried
// out on the window's own thread (wParam the request, lParam its argument).
constexpr UINT kTitleRequest = WM_REFLECT_BASE - 2;

// After a window was made and after each change of its title: publishes (or withdraws) it.
void PublishWindowTitle(HWND h);
// When the window goes.
void WithdrawWindowTitle(HWND h);
// Carries out a request for h on its thread.
LRESULT RunTitleRequest(HWND h, WPARAM request, LPARAM arg);

// Proxy handles never collide with the layer's own (which are multiples of 4).
inline bool IsRemoteWindow(HWND h) { return (reinterpret_cast<std::uintptr_t>(h) & 3) == 2; }
// A window of another process with this title (className must be null: classes of other
// processes are not known); null when none answers.
HWND FindRemoteWindow(const wchar_t* className, const wchar_t* title);
BOOL RemoteWindowAlive(HWND h);
BOOL RemoteWindowRequest(HWND h, ksys::TitleRequest request, int arg);

}  // namespace kui::detail
