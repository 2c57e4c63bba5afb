// The presenters: the choice by environment, headless, and the SDL presenter showing a window
// on a private Xvfb display and taking a click there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/present/present.h"
#include "platform/sys/diag.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"

#ifdef KELDRA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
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

// A window at (x, y) with the button the clicks of the tests go to, at (50,40)-(150,80).
void MakeClickTarget(CClickTarget& w, CButton& button, int x, int y) {
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, x, y, 200, 120, nullptr, 0));
  ASSERT_TRUE(button.Create(L"Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(50, 40, 150, 80), &w, 7));
  kui::PumpUntilIdle();
}

// A click at a point of a window as the pointer makes it: in, over, press, release.
void ClickAt(Display* d, Window w, int x, int y) {
  for (int type : {EnterNotify, MotionNotify, ButtonPress, ButtonRelease}) SendPointer(d, w, type, x, y);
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
  CButton button;
  ASSERT_NO_FATAL_FAILURE(MakeClickTarget(w, button, 100, 100));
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
  ClickAt(d, native, 100, 60);
  EXPECT_TRUE(PumpUntil([&] { return w.clicks == 1; }, 10000));
  EXPECT_EQ(xErrors, 0);
  XCloseDisplay(d);
  w.DestroyWindow();
  kpresent::Stop();
}

// KELDRA_SCREEN_AREA gives the program a part of the display: the program's screen has the
// area's size (so it centres its windows there), each window is shown shifted by the area's
// origin (counted from the right and bottom edges when negative), and clicks reach it all the
// same.
TEST(PresentSdl, TheScreenAreaPlacesTheProgramsWindowsInItsPartOfTheDisplay) {
  if (Xvfb::Binary().empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  EnvGuard guard({"DISPLAY", "SDL_VIDEODRIVER", "KELDRA_SCREEN_AREA"});
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("KELDRA_SCREEN_AREA", "-400,-300,400,300", 1);  // the bottom right corner of 1280 x 800
  std::string error;
  ASSERT_EQ(kpresent::Start(kpresent::Kind::Sdl, &error), kpresent::Kind::Sdl) << error;
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 400);
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), 300);

  CClickTarget w;
  CButton button;
  ASSERT_NO_FATAL_FAILURE(MakeClickTarget(w, button, 10, 20));
  ASSERT_TRUE(PumpUntil([&] { return kpresent::NativeWindowOf(w.m_hWnd) != 0; }, 5000));
  auto native = static_cast<Window>(kpresent::NativeWindowOf(w.m_hWnd));
  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  int x = -1, y = -1;
  ASSERT_TRUE(PumpUntil([&] {
    Window child;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, native, &a) || a.map_state != IsViewable) return false;
    XTranslateCoordinates(d, native, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return x == 880 + 10 && y == 500 + 20;
  }, 10000)) << x << "," << y;

  ClickAt(d, native, 100, 60);
  EXPECT_TRUE(PumpUntil([&] { return w.clicks == 1; }, 10000));
  XCloseDisplay(d);
  w.DestroyWindow();
  kpresent::Stop();
}

// Counts the X errors the presenter logs while it lives.
class XErrorLines {
 public:
  XErrorLines() {
    old_ = ksys::SetLogSink([this](ksys::LogLevel, const std::string& line) {
      if (line.find("X error") != std::string::npos) ++count_;
    });
  }
  ~XErrorLines() { ksys::SetLogSink(std::move(old_)); }
  int count() const { return count_; }

 private:
  std::atomic<int> count_{0};
  ksys::LogSink old_;
};

// The SDL presenter on a private Xvfb, for one test.
class SdlOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Xvfb::Binary().empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
    setenv("DISPLAY", server_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    ASSERT_EQ(kpresent::Start(kpresent::Kind::Sdl, &error), kpresent::Kind::Sdl) << error;
    started_ = true;
  }
  void TearDown() override {
    if (started_) kpresent::Stop();
  }
  // The native window of a top-level window once the presenter shows it; 0 after 5 s.
  static Window NativeShown(HWND h) {
    Window w = 0;
    PumpUntil([&] { return (w = static_cast<Window>(kpresent::NativeWindowOf(h))) != 0; }, 5000);
    return w;
  }

  EnvGuard env_{{"DISPLAY", "SDL_VIDEODRIVER"}};
  XErrorLines xErrors_;
  Xvfb server_;
  bool started_ = false;
};

// The display as a person sees it: stacking, the keyboard focus, keys typed.
class XView {
 public:
  explicit XView(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
  ~XView() {
    if (d_) XCloseDisplay(d_);
  }
  bool ok() const { return d_ != nullptr; }
  // Position of the window among the root's children, bottom to top; -1 when it is not one.
  int StackIndex(Window w) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    int at = -1;
    if (XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i)
        if (kids[i] == w) at = static_cast<int>(i);
      if (kids) XFree(kids);
    }
    return at;
  }
  Window Focus() {
    Window f = 0;
    int revert;
    XGetInputFocus(d_, &f, &revert);
    return f;
  }
  unsigned long ScreenPixel(int x, int y) {
    unsigned long p = ~0ul;
    if (XImage* img = XGetImage(d_, DefaultRootWindow(d_), x, y, 1, 1, AllPlanes, ZPixmap)) {
      p = XGetPixel(img, 0, 0) & 0xFFFFFF;
      XDestroyImage(img);
    }
    return p;
  }
  // A click of the first button at a point of a window: the pointer moves there, then the button.
  void Click(Window w, int x, int y) {
    XWarpPointer(d_, None, w, 0, 0, 0, 0, x, y);
    XSync(d_, False);
    for (int type : {ButtonPress, ButtonRelease}) SendPointer(d_, w, type, x, y);
  }
  // A key typed as the keyboard types it: to the window with the keyboard focus, none without.
  bool Type(KeySym sym) {
    Window f = Focus();
    if (f == None || f == PointerRoot) return false;
    XEvent e{};
    e.xkey.window = f;
    e.xkey.root = DefaultRootWindow(d_);
    e.xkey.keycode = XKeysymToKeycode(d_, sym);
    e.xkey.same_screen = True;
    e.type = KeyPress;
    XSendEvent(d_, f, True, KeyPressMask, &e);
    e.type = KeyRelease;
    XSendEvent(d_, f, True, KeyReleaseMask, &e);
    XFlush(d_);
    return true;
  }

 private:
  Display* d_;
};

// Opening and closing a drop-down list hundreds of times, with the mouse and Escape through the X
// server, while other threads draw into its window (each drawing wakes the presenter), never makes
// an X error: Xlib's own handler would end the process, and the presenter's logs every one. (A
// wake-up sent to the list's native window while the presenter destroyed it did both.)
TEST_F(SdlOnXvfb, DropDownListsOpenAndCloseHundredsOfTimesWhileOtherThreadsDraw) {
  XView x(server_.display());
  ASSERT_TRUE(x.ok());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, CRect(545, 200, 750, 400), &frame, 70));
  for (const wchar_t* s : {L"Administrator", L"Manager", L"User", L"Guest"}) combo.AddString(s);
  combo.SetFocus();
  kui::PumpUntilIdle();
  Window main = NativeShown(frame.m_hWnd);
  ASSERT_NE(main, 0u);
  CRect field;
  combo.GetWindowRect(&field);
  ASSERT_TRUE(kpresent::WaitShown(5000));

  std::atomic<bool> stop{false};
  std::vector<std::thread> painters;
  for (int t = 0; t < 6; ++t)
    painters.emplace_back([&, t] {
      unsigned seed = 1234u + t;
      for (int i = 0; !stop; ++i) {
        HDC hdc = ::GetDC(frame.m_hWnd);
        CDC::FromHandle(hdc)->FillSolidRect(250 + t * 40, 20, 30, 30, RGB(i & 0xFF, t * 40, 0));
        ::ReleaseDC(frame.m_hWnd, hdc);
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((seed >> 8) % 25000));
      }
    });

  // Three hundred rounds, or as many as 12 s allow on a loaded machine (at least 100).
  const int kRounds = 300;
  int rounds = 0;
  bool stuck = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  for (; rounds < kRounds && std::chrono::steady_clock::now() < end; ++rounds) {
    // Opened by a click on the field and closed by Escape, both through the X server.
    x.Click(main, field.CenterPoint().x, field.CenterPoint().y);
    if ((stuck = !PumpUntil([&] { return combo.GetDroppedState(); }, 5000))) break;
    CRect r;
    combo.GetDroppedControlRect(&r);
    HWND list = ::WindowFromPoint(r.CenterPoint());
    ASSERT_NE(list, frame.m_hWnd);
    if ((stuck = !NativeShown(list) || !x.Type(XK_Escape))) break;
    if ((stuck = !PumpUntil([&] { return !combo.GetDroppedState(); }, 5000))) break;
  }
  stop = true;
  for (auto& p : painters) p.join();
  EXPECT_FALSE(stuck) << "round " << rounds;
  EXPECT_GE(rounds, 100);
  EXPECT_TRUE(kpresent::WaitShown(5000));
  EXPECT_EQ(xErrors_.count(), 0);
  combo.DestroyWindow();
  frame.DestroyWindow();
}

// A window filled with one colour.
class CSolid : public CWnd {
 public:
  COLORREF color = RGB(255, 0, 0);

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, color);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSolid, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// Without a window manager: a drop-down list shows above its window, the keyboard of the display
// stays with the active window, and when the list or a message box closes the window that is
// active again has it, so typing reaches the focused box.
TEST_F(SdlOnXvfb, PopupsShowAboveTheirOwnerAndTheKeyboardFollowsTheActiveWindow) {
  XView x(server_.display());
  ASSERT_TRUE(x.ok());
  CSolid frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 220, 220), &frame, 70));
  for (const wchar_t* s : {L"Admin", L"Operator", L"Guest"}) combo.AddString(s);
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(250, 20, 380, 44), &frame, 71));
  combo.SetFocus();
  kui::PumpUntilIdle();
  Window main = NativeShown(frame.m_hWnd);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PumpUntil([&] { return x.Focus() == main; }, 5000)) << "the active window has no keyboard";

  // The list, shown without activation, lies over the window, in the X stacking and on screen.
  ASSERT_TRUE(x.Type(XK_F4));
  ASSERT_TRUE(PumpUntil([&] { return combo.GetDroppedState(); }, 5000));
  CRect r;
  combo.GetDroppedControlRect(&r);
  HWND list = ::WindowFromPoint(r.CenterPoint());
  Window popup = NativeShown(list);
  ASSERT_NE(popup, 0u);
  ASSERT_TRUE(kpresent::WaitShown(5000));
  EXPECT_TRUE(PumpUntil([&] { return x.StackIndex(popup) > x.StackIndex(main); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return x.ScreenPixel(r.CenterPoint().x, r.bottom - 3) != 0xFF0000; }, 5000))
      << "the list is hidden under its window";
  EXPECT_TRUE(PumpUntil([&] { return x.Focus() == main; }, 5000));
  // Escape typed on the keyboard closes it; the window keeps the keyboard.
  ASSERT_TRUE(x.Type(XK_Escape));
  EXPECT_TRUE(PumpUntil([&] { return !combo.GetDroppedState(); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return kpresent::NativeWindowOf(list) == 0 && x.Focus() == main; }, 5000));

  // A message box: above the window with the keyboard while it is open; Enter typed closes it.
  edit.SetFocus();
  Window boxNative = 0;
  bool boxOnTop = false, boxHasKeyboard = false, typed = false;
  auto old = kui::SetModalHook([&](const kui::ModalInfo& info) {
    boxNative = NativeShown(info.hwnd);
    boxOnTop = PumpUntil([&] { return x.StackIndex(boxNative) > x.StackIndex(main); }, 5000);
    boxHasKeyboard = PumpUntil([&] { return x.Focus() == boxNative; }, 5000);
    typed = x.Type(XK_Return);
  });
  EXPECT_EQ(::MessageBox(frame.m_hWnd, L"Saved.", L"Keldra", MB_OK), IDOK);
  kui::SetModalHook(old);
  EXPECT_NE(boxNative, 0u);
  EXPECT_TRUE(boxOnTop);
  EXPECT_TRUE(boxHasKeyboard);
  EXPECT_TRUE(typed);
  // The window is active again, with the keyboard of the window layer and of the display.
  EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
  HWND f = ::GetFocus();
  EXPECT_TRUE(f == frame.m_hWnd || ::IsChild(frame.m_hWnd, f)) << f << " frame " << frame.m_hWnd << " box " << ::GetActiveWindow();
  EXPECT_TRUE(PumpUntil([&] { return x.Focus() == main; }, 5000));
  edit.SetFocus();
  ASSERT_TRUE(x.Type(XK_a));
  ASSERT_TRUE(x.Type(XK_b));
  CString text;
  EXPECT_TRUE(PumpUntil([&] {
    edit.GetWindowText(text);
    return text == L"ab";
  }, 5000)) << text.ToUtf8();
  EXPECT_EQ(xErrors_.count(), 0);
  frame.DestroyWindow();
}

// Without a window manager: a press on a window gives it the display's keyboard back from another
// program that took it, and the minimise of a window takes it off the screen to a tile at the foot
// of the screen, a click on which brings it back active, with the keyboard.
TEST_F(SdlOnXvfb, APressTakesTheKeyboardBackAndAMinimisedWindowComesBackFromItsTile) {
  XView x(server_.display());
  ASSERT_TRUE(x.ok());
  Display* d = XOpenDisplay(server_.display().c_str());
  ASSERT_NE(d, nullptr);
  CSolid frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  kui::PumpUntilIdle();
  const Window main = NativeShown(frame.m_hWnd);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(PumpUntil([&] { return x.Focus() == main; }, 5000));
  auto viewable = [&](Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  };

  // Another program's window takes the keyboard; a press on ours takes it back.
  Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 600, 0, 100, 100, 0, 0, 0);
  XMapRaised(d, other);
  XSync(d, False);
  ASSERT_TRUE(PumpUntil([&] { return viewable(other); }, 5000));
  XSetInputFocus(d, other, RevertToNone, CurrentTime);
  XSync(d, False);
  ASSERT_EQ(x.Focus(), other);
  x.Click(main, 50, 50);
  EXPECT_TRUE(PumpUntil([&] { return x.Focus() == main; }, 5000)) << "the keyboard stayed with the other program";

  // Minimised: still a visible window of the program, off the screen, no longer active.
  frame.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(frame.IsIconic());
  EXPECT_TRUE(frame.IsWindowVisible());
  EXPECT_NE(::GetActiveWindow(), frame.m_hWnd);
  EXPECT_EQ(::WindowFromPoint(CPoint(50, 50)), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !viewable(main); }, 5000));
  // Its tile lies at the foot of the screen.
  Window tile = 0;
  ASSERT_TRUE(PumpUntil([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (kids[i] != other && XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.y > 700)
          tile = kids[i];
      }
      if (kids) XFree(kids);
    }
    return tile != 0;
  }, 5000));
  x.Click(tile, 20, 10);
  EXPECT_TRUE(PumpUntil([&] { return !frame.IsIconic() && viewable(main) && x.Focus() == main; }, 5000));
  EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
  // The tile is gone (asked for by the list of the screen's windows: the tile's own id may
  // already name nothing).
  EXPECT_TRUE(PumpUntil([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    bool there = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n; ++i) there |= kids[i] == tile;
      if (kids) XFree(kids);
    }
    return !there;
  }, 5000));
  EXPECT_EQ(xErrors_.count(), 0);
  XDestroyWindow(d, other);
  XCloseDisplay(d);
  frame.DestroyWindow();
}

// Notes the close requests it gets; closes its own way (not at all) when asked to.
class CCloseTarget : public CWnd {
 public:
  bool ownClose = false;
  int closeRequests = 0, closes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
      ++closeRequests;
      if (ownClose) return 0;
    }
    if (message == WM_CLOSE) ++closes;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void SendKey(Display* d, Window w, KeySym sym, bool press, unsigned state) {
  XEvent e{};
  e.type = press ? KeyPress : KeyRelease;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.keycode = XKeysymToKeycode(d, sym);
  e.xkey.state = state;
  e.xkey.same_screen = True;
  XSendEvent(d, w, True, press ? KeyPressMask : KeyReleaseMask, &e);
  XFlush(d);
}

// The window manager's close, as a window manager sends it.
void SendDeleteWindow(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

TEST_F(SdlOnXvfb, TheWindowManagersCloseAndAltF4AskTheWindowAndNeverDestroyItDirectly) {
  Display* d = XOpenDisplay(server_.display().c_str());
  ASSERT_NE(d, nullptr);

  // A window that closes its own way (as the console, which asks first) stays.
  CCloseTarget own;
  own.ownClose = true;
  ASSERT_TRUE(own.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, 0));
  own.SetActiveWindow();
  own.SetFocus();
  kui::PumpUntilIdle();
  ASSERT_TRUE(PumpUntil([&] { return kpresent::NativeWindowOf(own.m_hWnd) != 0; }, 5000));
  const auto native = static_cast<Window>(kpresent::NativeWindowOf(own.m_hWnd));
  SendDeleteWindow(d, native);
  EXPECT_TRUE(PumpUntil([&] { return own.closeRequests == 1; }, 10000));
  SendKey(d, native, XK_Alt_L, true, 0);
  SendKey(d, native, XK_F4, true, Mod1Mask);
  SendKey(d, native, XK_F4, false, Mod1Mask);
  SendKey(d, native, XK_Alt_L, false, Mod1Mask);
  EXPECT_TRUE(PumpUntil([&] { return own.closeRequests == 2; }, 10000));
  EXPECT_EQ(own.closes, 0);
  EXPECT_TRUE(::IsWindow(own.m_hWnd));

  // A window with the default close closes at the request; the presenter and the other window
  // go on (the last window's quit event of the library ends nothing).
  CCloseTarget plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, L"Plain", WS_POPUP | WS_VISIBLE, 300, 0, 200, 120, nullptr, 0));
  const HWND plainHwnd = plain.m_hWnd;
  kui::PumpUntilIdle();
  ASSERT_TRUE(PumpUntil([&] { return kpresent::NativeWindowOf(plainHwnd) != 0; }, 5000));
  SendDeleteWindow(d, static_cast<Window>(kpresent::NativeWindowOf(plainHwnd)));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(plainHwnd); }, 10000));
  EXPECT_EQ(plain.closes, 1);
  SendDeleteWindow(d, native);
  EXPECT_TRUE(PumpUntil([&] { return own.closeRequests == 3; }, 10000));

  XCloseDisplay(d);
  own.DestroyWindow();
  EXPECT_EQ(xErrors_.count(), 0);
}

#endif

}  // namespace
