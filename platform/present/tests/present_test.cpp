// The presenters: the choice by environment, headless, and the SDL presenter showing a window
// on a private Xvfb display and taking a click there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/present/present.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/paintdc.h"

#ifdef KELDRA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif


namespace {

class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) {
    for (auto& n : names) {
      const char* v = std::getenv(n.c_str());
      saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~EnvGuard() {
    for (auto& [n, v] : saved_) {
      if (v)
        setenv(n.c_str(), v->c_str(), 1);
      else
        unsetenv(n.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void SetOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TEST(Present, TheEnvironmentChoosesThePresenter) {
  EnvGuard guard({"KELDRA_PRESENT", "DISPLAY", "WAYLAND_DISPLAY"});
  struct Case {
    const char* present;
    const char* display;
    const char* wayland;
    kpresent::Kind want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, kpresent::Kind::Headless},
      {nullptr, ":0", nullptr, kpresent::Kind::Sdl},
      {nullptr, nullptr, "wayland-0", kpresent::Kind::Sdl},
      {"headless", ":0", nullptr, kpresent::Kind::Headless},
      {"sdl", nullptr, nullptr, kpresent::Kind::Sdl},
      {"", "", nullptr, kpresent::Kind::Headless},
  };
  for (const auto& c : cases) {
    SetOrUnset("KELDRA_PRESENT", c.present);
    SetOrUnset("DISPLAY", c.display);
    SetOrUnset("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(kpresent::ChooseKind(), c.want) << (c.present ? c.present : "-") << " " << (c.display ? c.display : "-");
  }
}

TEST(Present, HeadlessShowsNothingAndWindowsStillWork) {
  EXPECT_EQ(kpresent::Start(kpresent::Kind::Headless), kpresent::Kind::Headless);
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"h", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, 0));
  kui::PumpUntilIdle();
  EXPECT_EQ(kpresent::NativeWindowOf(w.m_hWnd), 0u);
  EXPECT_TRUE(kpresent::WaitShown(10));
  kpresent::Stop();
}

#ifdef KELDRA_HAVE_X11

// A private X server for one test, on a display number nobody uses.
class Xvfb {
 public:
  static std::string Binary() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (access(p, X_OK) == 0) return p;
    return "";
  }

  bool Start() {
    std::string bin = Binary();
    int base = 300 + static_cast<int>(getpid() % 3000);
    for (int n = base; n < base + 40; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string disp = ":" + std::to_string(n);
      const char* argv[] = {bin.c_str(), disp.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr};
      // The server dies with the test process, whatever ends it.
      pid_t parent = getpid();
      pid_t pid = fork();
      if (pid < 0) return false;
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
          dup2(devnull, 1);
          dup2(devnull, 2);
        }
        execv(bin.c_str(), const_cast<char**>(argv));
        _exit(127);
      }
      // Bounded wait for the server's socket; a server that exits lost the number to another.
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool up = false, exited = false;
      while (std::chrono::steady_clock::now() < end) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          exited = true;
          break;
        }
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          if (Display* d = XOpenDisplay(disp.c_str())) {
            XCloseDisplay(d);
            up = true;
            break;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (up) {
        pid_ = pid;
        display_ = disp;
        return true;
      }
      if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
    return false;
  }

  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class CClickTarget : public CWnd {
 public:
  int clicks = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 0, 0));
  }
  afx_msg void OnClicked() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickTarget, CWnd)
  ON_WM_PAINT()
  ON_BN_CLICKED(7, &CClickTarget::OnClicked)
END_MESSAGE_MAP()

template <class P>
bool PumpUntil(P pred, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    kui::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void SendPointer(Display* d, Window w, int type, int x, int y) {
  XEvent e{};
  e.type = type;
  if (type == MotionNotify) {
    e.xmotion.window = w;
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    XSendEvent(d, w, True, PointerMotionMask, &e);
  } else if (type == EnterNotify) {
    e.xcrossing.window = w;
    e.xcrossing.root = DefaultRootWindow(d);
    e.xcrossing.x = x;
    e.xcrossing.y = y;
    e.xcrossing.mode = NotifyNormal;
    e.xcrossing.same_screen = True;
    XSendEvent(d, w, True, EnterWindowMask, &e);
  } else {
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    if (type == ButtonRelease) e.xbutton.state = Button1Mask;
    XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(d);
}

TEST(PresentSdl, ShowsAWindowUnderXvfbAndTakesAClick) {
  if (Xvfb::Binary().empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  EnvGuard guard({"DISPLAY", "SDL_VIDEODRIVER"});
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  ASSERT_EQ(kpresent::Start(kpresent::Kind::Sdl, &error), kpresent::Kind::Sdl) << error;
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), 800);

  CClickTarget w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, nullptr, 0));
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(50, 40, 150, 80), &w, 7));
  kui::PumpUntilIdle();
  ASSERT_TRUE(kpresent::WaitShown(10000));
  ASSERT_TRUE(PumpUntil([&] { return kpresent::NativeWindowOf(w.m_hWnd) != 0; }, 5000));
  auto native = static_cast<Window>(kpresent::NativeWindowOf(w.m_hWnd));

  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  // An X error fails the test instead of ending the process.
  static int xErrors = 0;
  xErrors = 0;
  XSetErrorHandler([](Display*, XErrorEvent*) -> int {
    ++xErrors;
    return 0;
  });
  // The window is mapped and shows what the window drew.
  bool viewable = false;
  unsigned long pixel = 0;
  for (int i = 0; i < 200 && !(viewable && pixel == 0xFF0000); ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, native, &a)) viewable = a.map_state == IsViewable;
    if (viewable) {
      if (XImage* img = XGetImage(d, native, 5, 5, 1, 1, AllPlanes, ZPixmap)) {
        pixel = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
      }
    }
    kui::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(viewable);
  EXPECT_EQ(pixel, 0xFF0000u);

  // A click on the button, through the X server, SDL and the window layer.
  SendPointer(d, native, EnterNotify, 100, 60);
  SendPointer(d, native, MotionNotify, 100, 60);
  SendPointer(d, native, ButtonPress, 100, 60);
  SendPointer(d, native, ButtonRelease, 100, 60);
  EXPECT_TRUE(PumpUntil([&] { return w.clicks == 1; }, 10000));
  EXPECT_EQ(xErrors, 0);
  XCloseDisplay(d);
  w.DestroyWindow();
  kpresent::Stop();
}

#endif

}  // namespace
