/*
 * Plays user input into the window layer on the calling thread: mouse, key and character events
 * are injected and the queue is pumped after them, so a call returns once their effects have been
 * handled. Larger gestures are built from the small ones, a click from a press and a release. A
 * modal hook, installed while the driver lives, answers dialogs inside the call that opened them,
 * so an answer has to be queued or a handler set beforehand. The free functions wait on the real
 * clock or compare two drawings pixel by pixel.
 */
#include "platform/testkit/ui_driver.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/gdi/png.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paintdc.h"

namespace ktest {

UiDriver::UiDriver(ksys::ManualClock* clock) : clock_(clock) {
  // The hook captures this and replaces the one kept in previous_, which the destructor puts back.
  // Drivers whose lifetimes overlap must therefore end in reverse order of their creation.
  previous_ = kui::SetModalHook([this](const kui::ModalInfo& info) { OnModalShown(info); });
  kui::ResetDoubleClick();
}

UiDriver::~UiDriver() { kui::SetModalHook(std::move(previous_)); }

int UiDriver::Pump() { return kui::PumpUntilIdle(); }

void UiDriver::Advance(std::int64_t ms) {
  if (!clock_) throw std::logic_error("UiDriver::Advance needs the manual clock");
  std::int64_t target = clock_->NowMs() + ms;
  Pump();
  // From 100, Advance(50) with a timer every 20 ms from 120 stops at 120 and 140, sees 160 beyond
  // the target of 150 and leaves the last 10 ms to the step after the loop.
  for (int guard = 0; guard < 10'000'000; ++guard) {
    std::int64_t next = kui::NextTimerDue();
    std::int64_t now = clock_->NowMs();
    if (next < 0 || next > target) break;
    if (next > now) clock_->Advance(next - now);
    Pump();
    // A due timer that the pump left in place would be found again without the clock moving, so
    // the loop gives up here.
    if (kui::NextTimerDue() == next && next <= clock_->NowMs()) break;  // nothing took it
  }
  if (clock_->NowMs() < target) clock_->Advance(target - clock_->NowMs());
  Pump();
}

CPoint UiDriver::ToScreen(HWND h, CPoint client) {
  ::ClientToScreen(h, &client);
  return client;
}

CPoint UiDriver::CenterOf(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  return r.CenterPoint();
}

void UiDriver::MoveTo(CPoint screen) {
  kui::InjectMouseMove(screen);
  Pump();
}

void UiDriver::Press(CPoint screen, int button) {
  kui::InjectMouseMove(screen);
  kui::InjectMouseButton(screen, button, true);
  Pump();
}

void UiDriver::Release(CPoint screen, int button) {
  kui::InjectMouseMove(screen);
  kui::InjectMouseButton(screen, button, false);
  Pump();
}

void UiDriver::Click(CPoint screen, int button) {
  // Separate clicks are never taken for a double click.
  kui::ResetDoubleClick();
  Press(screen, button);
  Release(screen, button);
  // Forgets this click too, so that a press following it directly is not paired with it.
  kui::ResetDoubleClick();
}

void UiDriver::DoubleClick(CPoint screen) {
  kui::ResetDoubleClick();
  Press(screen);
  Release(screen);
  Press(screen);
  Release(screen);
  kui::ResetDoubleClick();
}

void UiDriver::Drag(CPoint from, CPoint to, int steps) {
  kui::ResetDoubleClick();
  Press(from);
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // Integer steps that end exactly on the target: from x 10 to 20 in 4 steps gives 12, 15, 17
    // and 20.
    CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    MoveTo(p);
  }
  Release(to);
  kui::ResetDoubleClick();
}

void UiDriver::Wheel(CPoint screen, int delta) {
  kui::InjectMouseWheel(screen, delta);
  Pump();
}

void UiDriver::KeyDown(int vk) {
  kui::InjectKey(vk, true);
  Pump();
}

void UiDriver::KeyUp(int vk) {
  kui::InjectKey(vk, false);
  Pump();
}

void UiDriver::Key(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void UiDriver::KeyWith(int modifier, int vk) {
  KeyDown(modifier);
  Key(vk);
  KeyUp(modifier);
}

void UiDriver::Type(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    kui::InjectChar(text[i]);
    Pump();
  }
}

void UiDriver::OnModalShown(const kui::ModalInfo& info) {
  ModalRecord rec;
  rec.messageBox = info.messageBox;
  rec.title = info.title;
  rec.text = info.text;
  rec.buttons = info.buttons;
  rec.type = info.type;
  int answer;
  // A queued answer goes before the handler, and each one is used up by a single dialog.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (handler_) {
    answer = handler_(info);
  } else {
    LRESULT def = ::SendMessage(info.hwnd, DM_GETDEFID, 0, 0);
    answer = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
  }
  rec.answer = answer;
  // Recorded after the handler returned, so a dialog that the handler itself brought up stands
  // earlier in the list.
  shown_.push_back(rec);
  // The handler may already have closed the window, hence the test before ending the dialog.
  if (answer != kLetRun && info.dialog && ::IsWindow(info.hwnd)) info.dialog->EndDialog(answer);
}

bool UiDriver::Snapshot(HWND h, const std::string& pngPath) {
  HWND top = ::GetAncestorTop(h);
  ::UpdateWindow(top);  // what is waiting to be painted is painted first
  auto s = kui::GetWindowSurface(top);
  if (!s) return false;
  // The surface stays locked until the file is written, so its pixels cannot change halfway.
  std::lock_guard lk(s->mutex);
  return kgdi::WritePng(*s, pngPath);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    kui::PumpUntilIdle();
    // Tested before the deadline, so done() is asked at least once even when ms is 0.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int WaitChildExit(int pid, int ms) {
  int status = -1;
  const bool ended = PumpUntil(
      [&] {
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) != pid) return false;
        // An exit code of 3 gives 3; an end by SIGKILL (9) gives 137.
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
      },
      ms);
  if (ended) return status;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

std::pair<int, int> RowsThatDiffer(CWnd& wnd, const CRect& rect, const std::function<void(CDC*)>& one,
                                   const std::function<void(CDC*)>& other) {
  CClientDC dc(&wnd);
  auto pixels = [&](const std::function<void(CDC*)>& paint) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    // The bitmap starts at 0,0 and reaches past rect's right and bottom, so both functions draw at
    // rect's own coordinates.
    bmp.CreateCompatibleBitmap(&dc, rect.right + 4, rect.bottom + 4);
    CBitmap* old = mem.SelectObject(&bmp);
    paint(&mem);
    std::vector<COLORREF> all;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) all.push_back(mem.GetPixel(x, y));
    // The bitmap has to leave the DC before it is destroyed, which happens ahead of the DC's own
    // end.
    mem.SelectObject(old);
    return all;
  };
  const std::vector<COLORREF> a = pixels(one), b = pixels(other);
  int first = -1, last = -1;
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 0; x < rect.Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y * rect.Width() + x);
      if (a[i] == b[i]) continue;
      // Differences in rows 3 and 7 alone give {3, 7}; the rows between may be equal.
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

}  // namespace ktest
