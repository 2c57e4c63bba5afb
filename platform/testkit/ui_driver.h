#pragma once
// The UI driver: plays a person at the screen for component tests. It moves the manual clock
// (running the timers due on the way), clicks, drags, double-clicks, presses keys, types text,
// pumps the calling thread until it is idle, answers modal dialogs and message boxes while
// recording what they showed, and writes a top-level window's surface to a PNG file.
//
// Everything runs on the calling thread, which should be the thread that owns the windows.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"

namespace ktest {

// What a modal dialog or message box showed, and how it was answered.
struct ModalRecord {
  bool messageBox = false;
  CString title;
  CString text;
  std::vector<CString> buttons;
  UINT type = 0;
  int answer = 0;  // kLetRun when the dialog was left to run
};

class UiDriver {
 public:
  // A handler's answer that leaves the dialog running (its own loop goes on).
  static constexpr int kLetRun = -100000;

  // With a manual clock, Advance moves it; without one, Advance is not available.
  explicit UiDriver(ksys::ManualClock* clock = nullptr);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // Handles everything the thread has to do now; returns how many messages ran.
  int Pump();
  // Moves the manual clock by ms, stopping at every timer due on the way so that each fires.
  void Advance(std::int64_t ms);

  // Mouse, in screen coordinates or in a window's client coordinates.
  static CPoint ToScreen(HWND h, CPoint client);
  static CPoint CenterOf(HWND h);  // screen centre of the window
  void MoveTo(CPoint screen);
  void Press(CPoint screen, int button = VK_LBUTTON);
  void Release(CPoint screen, int button = VK_LBUTTON);
  void Click(CPoint screen, int button = VK_LBUTTON);
  void Click(HWND h, CPoint client, int button = VK_LBUTTON) { Click(ToScreen(h, client), button); }
  void Click(HWND h) { Click(CenterOf(h)); }
  void DoubleClick(CPoint screen);
  void DoubleClick(HWND h, CPoint client) { DoubleClick(ToScreen(h, client)); }
  // Press at from, move in steps, release at to.
  void Drag(CPoint fromScreen, CPoint toScreen, int steps = 4);
  void Wheel(CPoint screen, int delta);

  // Keys: to the focus window.
  void KeyDown(int vk);
  void KeyUp(int vk);
  void Key(int vk);                 // down and up
  void KeyWith(int modifier, int vk);  // e.g. VK_CONTROL + 'A', VK_SHIFT + VK_TAB
  void Type(const CString& text);   // one character after another

  // Modal dialogs. Answers queued here are given in order; when none is queued the handler
  // decides (it may drive the dialog with this driver and return kLetRun); without either, the
  // default button (IDOK when there is none) answers.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  void OnModal(std::function<int(const kui::ModalInfo&)> handler) { handler_ = std::move(handler); }
  const std::vector<ModalRecord>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

  // Writes the surface of the top-level window that holds h to a PNG file, after painting what
  // waits to be painted.
  bool Snapshot(HWND h, const std::string& pngPath);

 private:
  void OnModalShown(const kui::ModalInfo& info);
  ksys::ManualClock* clock_;
  std::deque<int> answers_;
  std::function<int(const kui::ModalInfo&)> handler_;
  std::vector<ModalRecord> shown_;
  kui::ModalHook previous_;
};

// Real-clock waits of system tests: pumps the calling thread until done() answers true or ms
// milliseconds passed; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, int ms);
// Waits (pumping) up to ms for a child process to end: its exit status (128 + the signal that
// ended it); -1 when it had not ended, after which it is killed and collected.
int WaitChildExit(int pid, int ms);
// The first and last rows of rect (counted from its top) where two drawings differ, each drawn by
// its function into a memory DC made like wnd's; {-1, -1} where they do not differ.
std::pair<int, int> RowsThatDiffer(CWnd& wnd, const CRect& rect, const std::function<void(CDC*)>& one,
                                   const std::function<void(CDC*)>& other);

}  // namespace ktest
