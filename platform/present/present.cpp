// Choosing and starting the presenter.
#include "platform/present/present.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/sys/diag.h"
#include "platform/sys/signals.h"
#include "platform/ui/app.h"
#include "platform/ui/uihost.h"

namespace kpresent {

namespace detail {
// sdl_presenter.cpp
bool StartSdl(std::string* error);
void StopSdl();
std::uint64_t SdlNativeWindowOf(HWND top);
bool SdlWaitShown(int timeoutMs);
}  // namespace detail

namespace {

std::mutex g_mu;
Kind g_current = Kind::Headless;
bool g_started = false;

// Shows nothing; the windows keep their surfaces all the same.
class HeadlessPresenter : public kui::Presenter {};
HeadlessPresenter g_headless;

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

Kind ChooseKind() {
  if (const char* v = std::getenv("KELDRA_PRESENT"); v && *v) {
    if (std::strcmp(v, "sdl") == 0) return Kind::Sdl;
    if (std::strcmp(v, "headless") == 0) return Kind::Headless;
  }
  return (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) ? Kind::Sdl : Kind::Headless;
}

Kind Start(std::string* error) { return Start(ChooseKind(), error); }

Kind Start(Kind kind, std::string* error) {
  std::lock_guard lk(g_mu);
  if (g_started) return g_current;
  g_started = true;
  if (kind == Kind::Sdl && detail::StartSdl(error)) {
    g_current = Kind::Sdl;
    return g_current;
  }
  kui::SetPresenter(&g_headless);
  g_current = Kind::Headless;
  return g_current;
}

void Stop() {
  std::lock_guard lk(g_mu);
  if (!g_started) return;
  if (g_current == Kind::Sdl) detail::StopSdl();
  kui::SetPresenter(nullptr);
  g_started = false;
  g_current = Kind::Headless;
}

Kind Current() {
  std::lock_guard lk(g_mu);
  return g_current;
}

std::uint64_t NativeWindowOf(HWND top) { return Current() == Kind::Sdl ? detail::SdlNativeWindowOf(top) : 0; }

int RunApp(int argc, char** argv) {
  // A closed standard stream (the reader of a pipe gone) loses the lines written to it, and no
  // more: the end below must still run when its own log line cannot be written.
  ksys::IgnoreBrokenPipes();
  // The system's end requests run the program's orderly end, without questions.
  std::string name = argc > 0 && argv[0] ? argv[0] : "program";
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  ksys::WatchShutdownSignals([name](int sig) {
    ksys::LogLine(ksys::LogLevel::Debug, name + ": " + ksys::ShutdownSignalName(sig) + " received: shutting down");
    kui::RequestEndSession();
  });
  Start();
  int rc = AfxWinMain(argc, argv);
  Stop();
  return rc;
}

bool WaitShown(int timeoutMs) { return Current() == Kind::Sdl ? detail::SdlWaitShown(timeoutMs) : true; }

}  // namespace kpresent
