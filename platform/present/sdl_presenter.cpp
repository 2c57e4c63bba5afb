// The SDL2 presenter: one borderless SDL window per visible top-level window, on a thread of its
// own that owns every SDL call. The window layer tells it what changed (any thread); it copies
// changed surfaces, keeps the native windows stacked as the window layer stacks them, gives the
// keyboard to the active window and turns SDL's input into injected input.
//
// Other threads wake the presenter through an eventfd of its own, never through SDL: SDL's wake-up
// of a waiting thread sends an X event to one of its windows from the pushing thread, and that
// window may be the very popup the presenter is destroying at that moment (BadWindow on
// X_SendEvent, which Xlib's default handler answers by ending the process). So the presenter
// never blocks inside SDL: it polls SDL's events and sleeps in poll() on its eventfd and the X
// connection.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "platform/sys/diag.h"
#include "platform/ui/uihost.h"
#include "platform/ui/winuser.h"

#if defined(KELDRA_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define KELDRA_PRESENT_X11 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace kpresent::detail {

namespace {

// Longest sleep without a wake or an X event: SDL has some timed work of its own (key repeat,
// delayed focus events), and displays without a connection to wait on are polled.
constexpr int kIdleWaitMs = 50;

struct Shown {
  SDL_Window* win = nullptr;
  std::uint64_t native = 0;
  std::uint64_t copied = ~0ull;  // change count of the surface last copied
  CRect rect;
  bool visible = false;
  bool minimised = false;  // handed to the window manager as minimised
};

// Where a minimised window waits without a window manager: a small captioned tile at the foot of
// the screen; a click on it restores the window.
struct Tile {
  SDL_Window* win = nullptr;
  std::string title;
};
constexpr int kTileWidth = 180, kTileHeight = 26, kTileGap = 4;

// A top-level window minimised, or owned by one: not on the screen.
bool OffScreen(HWND h) {
  for (HWND w = h; w; w = ::GetWindow(w, GW_OWNER))
    if (::IsIconic(w)) return true;
  return false;
}

// The part of the display this program's windows live in: KELDRA_SCREEN_AREA="x,y,w,h" in
// display pixels (x or y below 0 counts from the right or bottom edge; w or h 0 or missing: to
// the edge). The program sees a screen of that size and centres its windows in it, and each
// window is shown shifted by the area's origin, so two programs on one display (a console and a
// remote client) can each be given a side. Without the variable: the whole display.
SDL_Rect ScreenArea(const SDL_Rect& display) {
  const char* v = std::getenv("KELDRA_SCREEN_AREA");
  int x = 0, y = 0, w = 0, h = 0;
  if (!v || std::sscanf(v, "%d,%d,%d,%d", &x, &y, &w, &h) < 2) return display;
  if (x < 0) x += display.w;
  if (y < 0) y += display.h;
  x = std::clamp(x, 0, std::max(display.w - 1, 0));
  y = std::clamp(y, 0, std::max(display.h - 1, 0));
  if (w <= 0 || w > display.w - x) w = display.w - x;
  if (h <= 0 || h > display.h - y) h = display.h - y;
  return SDL_Rect{display.x + x, display.y + y, w, h};
}

#ifdef KELDRA_PRESENT_X11
// An X error is logged and the program goes on; Xlib's default handler would end the process
// with nothing in the program's log.
int LogXError(Display* d, XErrorEvent* e) {
  char text[160] = {};
  XGetErrorText(d, e->error_code, text, sizeof text);
  char line[320];
  std::snprintf(line, sizeof line, "X error: %s (code %d), request %d.%d, resource 0x%lx, serial %lu", text,
                e->error_code, e->request_code, e->minor_code, e->resourceid, e->serial);
  ksys::LogLine(ksys::LogLevel::Warning, line);
  return 0;
}
#endif

class SdlPresenter : public kui::Presenter {
 public:
  ~SdlPresenter() override {
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }

  bool Start(std::string* error) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
      if (error) *error = "no eventfd for the presenter";
      return false;
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lk(mu_);
    cv_.wait(lk, [this] { return ready_ || failed_; });
    if (failed_) {
      if (error) *error = error_;
      lk.unlock();
      thread_.join();
      return false;
    }
    return true;
  }

  void Stop() {
    running_ = false;
    Wake();
    if (thread_.joinable()) thread_.join();
  }

  // Window layer side: note and wake.
  void WindowShown(HWND top) override { Dirty(top); }
  void WindowHidden(HWND top) override { Dirty(top); }
  void WindowMoved(HWND top) override { Dirty(top); }
  void WindowDestroyed(HWND top) override { Dirty(top); }
  void SurfaceChanged(HWND top) override { Dirty(top); }
  void TitleChanged(HWND top) override { Dirty(top); }
  void WindowActivated(HWND) override {
    arrange_ = true;
    Wake();
  }

  std::uint64_t NativeOf(HWND top) {
    std::lock_guard lk(mu_);
    auto it = nativeOf_.find(top);
    return it == nativeOf_.end() ? 0 : it->second;
  }

  bool WaitShown(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      bool all = true;
      for (HWND t : kui::TopLevelWindows()) {
        if (!::IsWindowVisible(t)) continue;
        auto s = kui::GetWindowSurface(t);
        std::lock_guard lk(mu_);
        auto it = copiedOf_.find(t);
        if (it == copiedOf_.end() || !s || it->second != s->ChangeCount()) all = false;
      }
      if (all) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      Wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  void Dirty(HWND top) {
    {
      std::lock_guard lk(mu_);
      dirty_.insert(top);
    }
    Wake();
  }

  // Any thread: one write to the eventfd, no SDL or X call.
  void Wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    ssize_t n = ::write(wakeFd_, &one, sizeof one);
    (void)n;  // a full counter already wakes the presenter
  }

  bool HasDirty() {
    std::lock_guard lk(mu_);
    return !dirty_.empty();
  }

  // Sleeps until woken, an X event arrives or the idle time passes. SDL's queue and Xlib's are
  // empty when this is called (the last SDL_PollEvent pumped both).
  void WaitForWork() {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {xfd_, POLLIN, 0}};
    int n = xfd_ >= 0 ? 2 : 1;
    if (::poll(fds, n, kIdleWaitMs) > 0 && (fds[0].revents & POLLIN)) {
      std::uint64_t count;
      ssize_t r = ::read(wakeFd_, &count, sizeof count);
      (void)r;
    }
  }

  void Run() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Plain window surfaces: no renderer, which would also recreate the native window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The program handles SIGTERM, SIGINT and SIGHUP itself (kpresent::RunApp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::lock_guard lk(mu_);
      error_ = SDL_GetError();
      failed_ = true;
      cv_.notify_all();
      return;
    }
#ifdef KELDRA_PRESENT_X11
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string(driver) == "x11") XSetErrorHandler(LogXError);
#endif
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      const SDL_Rect area = ScreenArea(bounds);
      origin_ = CPoint(area.x, area.y);
      kui::SetScreenSize(area.w, area.h);
    }
    SDL_StartTextInput();
    kui::SetPresenter(this);
    {
      std::lock_guard lk(mu_);
      for (HWND t : kui::TopLevelWindows()) dirty_.insert(t);
      ready_ = true;
      cv_.notify_all();
    }
    while (running_) {
      bool changed = Sync();
      if (changed || arrange_.exchange(false)) Arrange(changed);
      SDL_Event e;
      while (SDL_PollEvent(&e)) Handle(e);
      if (!running_ || HasDirty() || arrange_) continue;
      WaitForWork();
    }
    kui::SetPresenter(nullptr);
    for (auto& [h, s] : shown_)
      if (s.win) SDL_DestroyWindow(s.win);
    shown_.clear();
    for (auto& [h, t] : tiles_)
      if (t.win) SDL_DestroyWindow(t.win);
    tiles_.clear();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Brings the SDL windows in line with the top-level windows that changed. True when a native
  // window was created, shown, hidden or destroyed (the stacking and the keyboard focus of the
  // display changed with it).
  bool Sync() {
    std::set<HWND> dirty;
    {
      std::lock_guard lk(mu_);
      dirty.swap(dirty_);
    }
    bool changed = false;
    for (HWND h : dirty) {
      bool alive = ::IsWindow(h);
      auto surface = alive ? kui::GetWindowSurface(h) : nullptr;
      bool visible = alive && surface && ::IsWindowVisible(h);
      // A minimised window goes to the window manager as minimised; without one it leaves the
      // screen for its tile. The windows it owns leave the screen with it.
      const bool iconic = visible && ::IsIconic(h);
      const bool managed = iconic && HasWindowManager();
      if (visible && OffScreen(h) && !managed) visible = false;
      changed |= SyncTile(h, iconic && !managed);
      auto it = shown_.find(h);
      if (!alive || !surface) {
        if (it != shown_.end()) {
          if (it->second.win) SDL_DestroyWindow(it->second.win);
          shown_.erase(it);
          changed = true;
          std::lock_guard lk(mu_);
          nativeOf_.erase(h);
          copiedOf_.erase(h);
        }
        continue;
      }
      CRect r;
      ::GetWindowRect(h, &r);
      if (it == shown_.end()) {
        if (!visible) continue;
        Shown s;
        std::string t = kui::WindowTitle(h).ToUtf8();
        s.win = SDL_CreateWindow(t.c_str(), origin_.x + r.left, origin_.y + r.top, std::max<int>(r.Width(), 1),
                                 std::max<int>(r.Height(), 1), SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!s.win) continue;
        s.rect = r;
        s.visible = true;
        it = shown_.emplace(h, s).first;
        changed = true;
      }
      Shown& s = it->second;
      if (managed != s.minimised) {
        if (managed)
          SDL_MinimizeWindow(s.win);
        else
          SDL_RestoreWindow(s.win);
        s.minimised = managed;
        changed = true;
      }
      if (visible != s.visible) {
        if (visible)
          SDL_ShowWindow(s.win);
        else
          SDL_HideWindow(s.win);
        s.visible = visible;
        changed = true;
      }
      if (!visible) continue;
      if (r.TopLeft() != s.rect.TopLeft()) SDL_SetWindowPosition(s.win, origin_.x + r.left, origin_.y + r.top);
      if (r.Size() != s.rect.Size()) SDL_SetWindowSize(s.win, std::max<int>(r.Width(), 1), std::max<int>(r.Height(), 1));
      s.rect = r;
      SDL_SetWindowTitle(s.win, kui::WindowTitle(h).ToUtf8().c_str());
      BYTE alpha = 255;
      DWORD lwa = 0;
      if (::GetLayeredWindowAttributes(h, nullptr, &alpha, &lwa) && (lwa & LWA_ALPHA))
        SDL_SetWindowOpacity(s.win, static_cast<float>(alpha) / 255.0f);
      Copy(h, s, *surface);
      if (!s.native) {
        // Known once the window has its surface (the native window is final then).
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(s.win, &info)) {
#ifdef KELDRA_PRESENT_X11
          if (info.subsystem == SDL_SYSWM_X11) {
            s.native = static_cast<std::uint64_t>(info.info.x11.window);
            display_ = info.info.x11.display;
            xfd_ = ConnectionNumber(display_);
          }
#endif
        }
        if (!s.native) s.native = SDL_GetWindowID(s.win);
        std::lock_guard lk(mu_);
        nativeOf_[h] = s.native;
      }
    }
    if (!dirty.empty()) arrange_ = true;  // a change of the window layer's order comes as a move
    return changed;
  }

  // Stacks the native windows as the window layer stacks the top-level windows (a popup over its
  // owner; without a window manager nobody else does), and gives the keyboard focus of the
  // display to the active window (a window being shown takes it, one being destroyed leaves the
  // display with none).
  void Arrange(bool changed) {
    std::vector<HWND> order;  // bottom to top
    for (HWND t : kui::TopLevelWindows())
      if (auto it = shown_.find(t); it != shown_.end() && it->second.visible && !it->second.minimised) order.push_back(t);
    HWND active = ::GetActiveWindow();
    auto act = shown_.find(active);
    bool activeShown = act != shown_.end() && act->second.visible && !act->second.minimised;
    if (activeShown && active != focused_) SDL_RaiseWindow(act->second.win);  // a window manager activates it
    if (changed || order != stacked_ || (activeShown && active != focused_)) {
      for (HWND t : order) Raise(shown_[t]);
      stacked_ = order;
    }
    if (!activeShown) {
      focused_ = nullptr;
      return;
    }
    if (changed || active != focused_) {
      SDL_SetWindowInputFocus(act->second.win);
      focused_ = active;
    }
  }

  void Raise(Shown& s) {
#ifdef KELDRA_PRESENT_X11
    if (display_ && s.native) {
      XRaiseWindow(display_, static_cast<Window>(s.native));
      XFlush(display_);
      return;
    }
#endif
    SDL_RaiseWindow(s.win);
  }

  // True when a window manager runs on the display (it then minimises and restores windows and
  // keeps them in its task list). Without X11 a compositor always manages the windows.
  bool HasWindowManager() {
#ifdef KELDRA_PRESENT_X11
    if (!display_) return true;
    Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
#else
    return true;
#endif
  }

  // Shows or removes the tile of a minimised window; true when a native window came or went.
  bool SyncTile(HWND h, bool want) {
    auto it = tiles_.find(h);
    if (!want) {
      if (it == tiles_.end()) return false;
      if (it->second.win) SDL_DestroyWindow(it->second.win);
      tiles_.erase(it);
      PlaceTiles();
      return true;
    }
    std::string title = kui::WindowTitle(h).ToUtf8();
    if (it != tiles_.end() && it->second.title == title) return false;
    bool created = it == tiles_.end();
    if (created) {
      Tile t;
      t.win = SDL_CreateWindow(title.c_str(), 0, 0, kTileWidth, kTileHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
      if (!t.win) return false;
      it = tiles_.emplace(h, t).first;
    }
    it->second.title = title;
    DrawTile(it->second, kui::WindowTitle(h));
    PlaceTiles();
    return created;
  }

  void PlaceTiles() {
    const CSize screen = kui::GetScreenSize();
    int x = kTileGap;
    for (auto& [h, t] : tiles_) {
      SDL_SetWindowPosition(t.win, origin_.x + x, origin_.y + screen.cy - kTileHeight - kTileGap);
      x += kTileWidth + kTileGap;
    }
  }

  void DrawTile(Tile& t, const CString& title) {
    auto surface = std::make_shared<kgdi::Surface>(kTileWidth, kTileHeight, kgdi::ToPixel(RGB(0, 84, 166)));
    {
      CDC dc;
      dc.AttachToSurface(surface, CPoint(), CRect(0, 0, kTileWidth, kTileHeight));
      CRect r(0, 0, kTileWidth, kTileHeight);
      dc.Draw3dRect(&r, RGB(227, 227, 227), RGB(64, 64, 64));
      CFont font;
      font.CreatePointFont(90, L"MS Shell Dlg");
      CFont* old = dc.SelectObject(&font);
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(RGB(255, 255, 255));
      r.DeflateRect(8, 0);
      dc.DrawText(title, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      dc.SelectObject(old);
      dc.DetachSurface();
    }
    Blit(t.win, *surface);
  }

  // Copies a surface into a native window; false when the window has no surface.
  static bool Blit(SDL_Window* win, kgdi::Surface& surface) {
    SDL_Surface* dst = SDL_GetWindowSurface(win);
    if (!dst) return false;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(surface.data(), surface.width(), surface.height(), 32,
                                                          surface.stride() * 4, SDL_PIXELFORMAT_RGB888);
    if (!src) return false;
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(win);
    return true;
  }

  HWND TileOwner(Uint32 windowId) {
    for (auto& [h, t] : tiles_)
      if (t.win && SDL_GetWindowID(t.win) == windowId) return h;
    return nullptr;
  }

  void Copy(HWND h, Shown& s, kgdi::Surface& surface) {
    SDL_Surface* dst = SDL_GetWindowSurface(s.win);
    if (!dst) return;
    std::uint64_t count;
    {
      std::lock_guard lk(surface.mutex);
      count = surface.ChangeCount();
      surface.TakeChanged();
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(surface.data(), surface.width(), surface.height(), 32,
                                                            surface.stride() * 4, SDL_PIXELFORMAT_RGB888);
      if (!src) return;
      SDL_BlitSurface(src, nullptr, dst, nullptr);
      SDL_FreeSurface(src);
    }
    SDL_UpdateWindowSurface(s.win);
    s.copied = count;
    std::lock_guard lk(mu_);
    copiedOf_[h] = count;
  }

  HWND Owner(Uint32 windowId, CPoint* origin) {
    for (auto& [h, s] : shown_) {
      if (s.win && SDL_GetWindowID(s.win) == windowId) {
        if (origin) *origin = s.rect.TopLeft();
        return h;
      }
    }
    return nullptr;
  }

  static int ToVk(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
      case SDLK_KP_0:
        return VK_NUMPAD0;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        return VK_RETURN;
      case SDLK_ESCAPE:
        return VK_ESCAPE;
      case SDLK_BACKSPACE:
        return VK_BACK;
      case SDLK_TAB:
        return VK_TAB;
      case SDLK_SPACE:
        return VK_SPACE;
      case SDLK_LEFT:
        return VK_LEFT;
      case SDLK_RIGHT:
        return VK_RIGHT;
      case SDLK_UP:
        return VK_UP;
      case SDLK_DOWN:
        return VK_DOWN;
      case SDLK_HOME:
        return VK_HOME;
      case SDLK_END:
        return VK_END;
      case SDLK_PAGEUP:
        return VK_PRIOR;
      case SDLK_PAGEDOWN:
        return VK_NEXT;
      case SDLK_DELETE:
        return VK_DELETE;
      case SDLK_INSERT:
        return VK_INSERT;
      case SDLK_LSHIFT:
        return VK_LSHIFT;
      case SDLK_RSHIFT:
        return VK_RSHIFT;
      case SDLK_LCTRL:
        return VK_LCONTROL;
      case SDLK_RCTRL:
        return VK_RCONTROL;
      case SDLK_LALT:
      case SDLK_RALT:
        return VK_MENU;
    }
    return 0;
  }

  void Handle(const SDL_Event& e) {
    CPoint org;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        if (Owner(e.motion.windowID, &org)) kui::InjectMouseMove(CPoint(org.x + e.motion.x, org.y + e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (HWND h = TileOwner(e.button.windowID)) {
          // A click on a minimised window's tile brings the window back.
          if (e.type == SDL_MOUSEBUTTONUP) ::PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
          break;
        }
        if (Owner(e.button.windowID, &org)) {
          // A press gives the display's keyboard to this program's active window and raises its
          // windows, as a window manager would: another program may have taken the keyboard.
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            focused_ = nullptr;
            arrange_ = true;
          }
          int vk = e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON : VK_LBUTTON;
          kui::InjectMouseButton(CPoint(org.x + e.button.x, org.y + e.button.y), vk, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (Owner(e.wheel.windowID, &org)) {
          POINT p;
          ::GetCursorPos(&p);
          kui::InjectMouseWheel(p, e.wheel.y * 120);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (int vk = ToVk(e.key.keysym.sym)) kui::InjectKey(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT: {
        std::wstring w = kbase::Utf8ToWide(e.text.text);
        for (wchar_t c : w) kui::InjectChar(c);
        break;
      }
      case SDL_QUIT:
        // Follows the close of the last window, which went to that window above; signals are
        // the program's own business. Nothing ends here.
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          // The window manager's close is a person's request, as Alt+F4: the window's own close
          // path runs (the console asks its questions first).
          if (HWND h = Owner(e.window.windowID, nullptr)) ::PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (HWND h = Owner(e.window.windowID, nullptr)) {
            auto s = kui::GetWindowSurface(h);
            if (s) Copy(h, shown_[h], *s);
          } else if (HWND t = TileOwner(e.window.windowID)) {
            DrawTile(tiles_[t], kui::WindowTitle(t));
          }
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          // The window manager's minimise and restore (its task list): the window's own path.
          const bool minimised = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
          if (HWND h = Owner(e.window.windowID, nullptr); h && (::IsIconic(h) != FALSE) != minimised)
            ::PostMessage(h, WM_SYSCOMMAND, minimised ? SC_MINIMIZE : SC_RESTORE, 0);
        }
        break;
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> arrange_{false};  // the active window changed
  bool failed_ = false;
  std::string error_;
  CPoint origin_{0, 0};  // of the screen area on the display (presenter thread only)
  int wakeFd_ = -1;
  std::set<HWND> dirty_;
  std::map<HWND, std::uint64_t> nativeOf_;
  std::map<HWND, std::uint64_t> copiedOf_;
  // Presenter thread only.
  std::map<HWND, Shown> shown_;
  std::map<HWND, Tile> tiles_;
  std::vector<HWND> stacked_;  // the order last given to the native windows, bottom to top
  HWND focused_ = nullptr;     // the window last given the keyboard focus of the display
  int xfd_ = -1;               // SDL's X connection, once known
#ifdef KELDRA_PRESENT_X11
  Display* display_ = nullptr;
#endif
};

SdlPresenter* g_sdl = nullptr;

}  // namespace

bool StartSdl(std::string* error) {
  auto* p = new SdlPresenter;
  if (!p->Start(error)) {
    delete p;
    return false;
  }
  g_sdl = p;
  return true;
}

void StopSdl() {
  if (!g_sdl) return;
  g_sdl->Stop();
  delete g_sdl;
  g_sdl = nullptr;
}

std::uint64_t SdlNativeWindowOf(HWND top) { return g_sdl ? g_sdl->NativeOf(top) : 0; }
bool SdlWaitShown(int timeoutMs) { return g_sdl ? g_sdl->WaitShown(timeoutMs) : true; }

}  // namespace kpresent::detail
