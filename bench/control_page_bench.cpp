// A fader of the control page dragged across its whole range in 200 mouse moves over 2 s of the
// manual clock (10 ms between moves), as an operator drags it: an input strip, an output fader
// and an EQ band. Counters: the controller frames the drag sent ("frames", counted from the link's
// queue after the 500 ms report has fired) and the user-interface thread's real time per mouse
// move ("move_us", the move handled with everything it posts, the tool tip relay included).
// Expected: 4 or 5 frames for a level fader (one report every 500 ms, the last value always
// sent), 24 frames for one EQ band's travel (one command per step).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "bench/bench_util.h"
#include "bench/no_view.h"
#include "common/accounts/Accounts.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 200;
constexpr int kMoveMs = 10;

using kbench::NoView;

struct Installation {
  kbench::TempFolder folder;
  ksys::ManualClock clock{SYSTEMTIME{2024, 5, 3, 1, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui;
  CWnd frame;
  NoView view;
  CNetwork_Wnd link;
  CManagerWnd screen;

  Installation() {
    setenv("KELDRA_PRESENT", "headless", 0);
    kmodeltest::EnterInstallation(folder.path());
    ksys::SetClock(&clock);
    ui = std::make_unique<ktest::UiDriver>(&clock);
    g_GrolbalControl.m_bLocked = 0;
    g_GrolbalControl.m_CurrentUser.role = ROLE_ADMIN;
    frame.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    screen.m_pView = &view;
    screen.m_pNetwork = &link;
    screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), &frame, CManagerWnd::kControlId);
    link.m_strServerAddress = L"127.0.0.1";
    link.CreateSocket();  // no threads: the frames stay in the queue, where they are counted
    screen.CreatePanels();
    screen.m_bShown = 1;
    screen.m_wndControl.m_pInput->ShowPage(0);
  }
  ~Installation() {
    screen.DestroyWindow();
    frame.DestroyWindow();
    kui::PumpUntilIdle();
    ui.reset();
    ksys::SetClock(nullptr);
  }

  void Tab(int tab) {
    CManager_Control_Wnd& page = screen.m_wndControl;
    ui->Click(page.m_hWnd, page.m_rcTab[tab].CenterPoint());
  }

  int TakeFrames() {
    std::vector<BYTE> buf(4096);
    int length = 0, frames = 0;
    BYTE type = 0;
    while (link.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type)) ++frames;
    return frames;
  }

  // One drag from the thumb to the far end of the track and back the next time; the real time
  // of the moves in microseconds.
  double Drag(CImgScrollBar& fader) {
    const CPoint from = ktest::UiDriver::ToScreen(fader.m_hWnd, fader.m_rcThumb.CenterPoint());
    const int travel = fader.m_nThumbTopMax - fader.m_nThumbTopMin;
    const int toY = from.y + (fader.m_nPos == 0 ? travel : -travel);
    ui->Press(from);
    double us = 0;
    for (int i = 1; i <= kMoves; ++i) {
      const CPoint at(from.x, from.y + (toY - from.y) * i / kMoves);
      const auto start = Clock::now();
      ui->MoveTo(at);
      us += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      ui->Advance(kMoveMs);
    }
    ui->Release(CPoint(from.x, toY));
    ui->Advance(600);  // the last report fires
    return us;
  }
};

void RunDrags(benchmark::State& state, int tab, CImgScrollBar& (*fader)(Installation&)) {
  Installation inst;
  inst.Tab(tab);
  inst.Drag(fader(inst));  // to one end of the range: every timed drag is a whole travel
  inst.TakeFrames();
  double us = 0;
  int frames = 0, drags = 0;
  for (auto _ : state) {
    us += inst.Drag(fader(inst));
    frames += inst.TakeFrames();
    ++drags;
  }
  state.counters["frames"] = static_cast<double>(frames) / drags;
  state.counters["move_us"] = us / (static_cast<double>(drags) * kMoves);
}

void BM_InputStripDrag(benchmark::State& state) {
  RunDrags(state, 0, [](Installation& i) -> CImgScrollBar& { return i.screen.m_wndControl.m_pInput->m_Fader[2]; });
}
void BM_OutputFaderDrag(benchmark::State& state) {
  RunDrags(state, 1, [](Installation& i) -> CImgScrollBar& { return i.screen.m_wndControl.m_pOutput->m_Fader[5]; });
}
void BM_EqBandDrag(benchmark::State& state) {
  RunDrags(state, 2, [](Installation& i) -> CImgScrollBar& { return i.screen.m_wndControl.m_pEQ->m_Fader[3]; });
}
BENCHMARK(BM_InputStripDrag)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputFaderDrag)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqBandDrag)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
