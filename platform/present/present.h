#pragma once
// How top-level windows reach a person. `headless` shows nothing (tests, servers, CI); `sdl`
// shows each visible top-level window as a borderless SDL2 window, copies its surface when it
// changes and feeds mouse, keyboard and text input back as window messages.
//
// The choice: KELDRA_PRESENT=sdl|headless; without it sdl when a display exists (DISPLAY or
// WAYLAND_DISPLAY), else headless. A program calls kpresent::Start() once before its first
// window and kpresent::Stop() at the end.
#include <cstdint>
#include <string>

#include "platform/base/types.h"

namespace kpresent {

enum class Kind { Headless, Sdl };

// What the environment asks for.
Kind ChooseKind();

// Starts the presenter of the kind asked for and installs it in the window layer. When sdl
// cannot start (no display, no video driver), headless is used and the reason is returned in
// *error. Returns the kind in use.
Kind Start(std::string* error = nullptr);
Kind Start(Kind kind, std::string* error = nullptr);
void Stop();
Kind Current();

// A program's main: starts the presenter, runs the application object (AfxWinMain), stops the
// presenter; returns the application's exit code.
int RunApp(int argc, char** argv);

// The native window showing a top-level window (the X11 window id under X11), 0 when none yet.
std::uint64_t NativeWindowOf(HWND top);
// Waits (real time, bounded) until every visible top-level window is shown with its latest
// surface; true when it is.
bool WaitShown(int timeoutMs);

}  // namespace kpresent
