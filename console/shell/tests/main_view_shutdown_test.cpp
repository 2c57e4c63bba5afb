// The console's shut-down on the real clock, with the link's threads running against the audio
// server's end of the local link: the log-in and the question first, then the system switched off
// only when no output is busy and no PD unit is in use, the setup tool's window closed, the audio
// server told to quit, the link's threads stopped, and the main frame closed, whose end saves
// the operating state and writes "System close!". A person's close request (Alt+F4, the window
// manager's close) takes the same path through the console's own main frame.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "console/shell/MyVemo_Multi.h"
#include "console/shell/tests/main_view_fixture.h"

namespace {

using namespace viewtest;
using Clock = std::chrono::steady_clock;

// What the shut-down says on the local link, in order: the power command and the quit request.
// The link's own traffic (the watchdog's port requests after 5 s of silence) is left out.
std::vector<std::string> ShutDownTraffic(const std::vector<std::vector<BYTE>>& sent) {
  std::vector<std::string> seen;
  for (const std::vector<BYTE>& d : sent) {
    if (d.size() > 16 && d[0] == 0x20 && d[14] == 0x38) seen.push_back(d[16] == 1 ? "power off" : "power on");
    if (d.size() == 9 && d[0] == 0x16 && d[8] == 1) seen.push_back("quit");
  }
  return seen;
}

class ConsoleShutDown : public MainViewTest {
 protected:
  ConsoleShutDown() : MainViewTest(false) {}

  CTestView* RunningView() {
    if (!::IsWindow(frame_.m_hWnd)) {
      EXPECT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
    }
    frame_.got.clear();
    order_.clear();
    LinkedView(true);
    view_->SetTimer(CMyVemo_MultiView::TIMER_CLOCK, 500);
    server_->Drain(20);
    return view_;
  }
  bool ThreadsRunning() {
    CNetwork_Wnd& link = view_->g_Network;
    return link.m_hSenderThread.Joinable() || link.m_hReceiverThread.Joinable() || link.m_hWatchdogThread.Joinable() ||
           link.m_hMonitorThread.Joinable();
  }
  static int DebugCount() {
    CSingleLock lk(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arDebugText.GetSize();
  }
  // Debug lines since the mark that tell of a thread that did not stop in time.
  static int StopTimeouts(int mark) {
    CSingleLock lk(&g_EventLog.m_Lock, TRUE);
    int n = 0;
    for (int i = mark; i < g_EventLog.m_arDebugText.GetSize(); ++i)
      n += g_EventLog.m_arDebugText[i].Find(L"did not stop in time") >= 0;
    return n;
  }
  // The frame's close request handled: the view is gone.
  void LetTheFrameClose() {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (::IsWindow(viewHwnd_) && Clock::now() < end) {
      ui_->Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    view_ = nullptr;
  }
};

TEST_F(ConsoleShutDown, ACancelledLogInOrANoLeavesTheConsoleRunning) {
  RunningView();
  struct Case {
    std::vector<std::string> tries;
    INT_PTR answer;
    int english;
    std::vector<CString> questions;  // as shown: in English its first 21 characters on line 1
  } cases[] = {{{}, IDOK, 1, {}},
               {{"wrong"}, IDOK, 1, {}},
               {{kAdminPassword}, IDCANCEL, 1, {L"Do you want to close \nKeldra now?"}},
               {{kAdminPassword}, IDCANCEL, 0, {L"K5"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tries.empty() ? "cancelled" : c.tries[0]);
    logins_ = {c.tries};
    questionAnswer_ = c.answer;
    g_GrolbalControl.m_bEnglish = c.english;
    ui_->ClearShown();
    view_->ShutDown();
    ui_->Pump();
    std::vector<CString> questions;
    for (const ktest::ModalRecord& r : ui_->Shown())
      if (r.buttons.size() == 2 && r.buttons[0] == L"Yes") questions.push_back(r.text);
    EXPECT_EQ(questions, c.questions);
    EXPECT_TRUE(ShutDownTraffic(server_->Drain(200)).empty());
    EXPECT_TRUE(ThreadsRunning());
    EXPECT_TRUE(::IsWindow(viewHwnd_));
    EXPECT_FALSE(frame_.Got(WM_CLOSE));
  }
  TakeBoxes();
}

TEST_F(ConsoleShutDown, RunsInOrderAndSwitchesTheSystemOffOnlyWhenNothingIsInUse) {
  struct Case {
    const char* name;
    bool outputBusy, pdInUse, setupToolOpen;
    bool powerOff;
  } cases[] = {
      {"idle, setup tool open", false, false, true, true},
      {"an output busy", true, false, false, false},
      {"PD units in use", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShared();
    g_SystemConfig.m_OutputChannels[5].wState = c.outputBusy ? 0x0004 : 0;
    g_SystemConfig.m_Monitoring.bUse[0] = c.pdInUse ? 1 : 0;
    g_GrolbalControl.m_nLastPD = 0;
    std::filesystem::remove(app_ / "Last.cfg");
    RunningView();
    CNotingWnd setupTool;
    setupTool.name = L"Kov";
    setupTool.order = &order_;
    if (c.setupToolOpen) {
      ASSERT_TRUE(setupTool.CreateEx(0, nullptr, L"Kov", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
    }
    markEvents_ = EventCount();
    const int debugMark = DebugCount();

    logins_ = {{kAdminPassword}};
    questionAnswer_ = IDOK;
    const auto start = Clock::now();
    view_->ShutDown();
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(600));  // 100 ms before and 500 ms after the quit request
    // Every link thread ended when told, none after its stop wait ran out (which a slow build's
    // timing cannot tell apart).
    EXPECT_FALSE(ThreadsRunning());
    EXPECT_EQ(StopTimeouts(debugMark), 0);

    // On the local link: the power command (off) when allowed, then the quit request.
    const std::vector<std::string> seen = ShutDownTraffic(server_->Drain(200));
    const std::vector<std::string> expected =
        c.powerOff ? std::vector<std::string>{"power off", "quit"} : std::vector<std::string>{"quit"};
    EXPECT_EQ(seen, expected);

    // The setup tool's window and then the main frame are asked to close.
    LetTheFrameClose();
    std::vector<CString> closed;
    for (const auto& [who, msg] : order_)
      if (msg == WM_CLOSE) closed.push_back(who);
    const std::vector<CString> closing =
        c.setupToolOpen ? std::vector<CString>{L"Kov", L"frame"} : std::vector<CString>{L"frame"};
    EXPECT_EQ(closed, closing);
    EXPECT_FALSE(::IsWindow(viewHwnd_));

    // The view's end: the operating state saved, the close and the separator logged.
    EXPECT_EQ(ktest::ReadFile(app_ / "Last.cfg").size(), 306u);
    kprofile::FlushCache();
    EXPECT_EQ(g_INIManager.GetString(0, L"ETC", L"LAST PD", L"none"), CString(L"0"));
    const std::vector<CString> logged = Logged();
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2], CString(L"System close!"));
    EXPECT_EQ(logged.back(), CString(L'-', 113));
    if (::IsWindow(setupTool.m_hWnd)) setupTool.DestroyWindow();
  }
}

// The system's end while the emergency router holds a bypass with its box open: the bypass is
// ended on the link before the link's threads stop, and the box ends with the screen.
TEST_F(ConsoleShutDown, TheEndWhileTheBypassBoxIsOpenEndsTheBypassWhileTheLinkStillRuns) {
  RunningView();
  CEMRouterWnd& router = view_->m_EMRouterWnd;
  ASSERT_TRUE(router.Create(nullptr, nullptr, WS_CHILD, CMyVemo_MultiView::kScreenRect, view_,
                            CEMRouterWnd::kControlId));
  router.m_pNetwork = &view_->g_Network;
  router.m_bScenarioUse = 1;
  // The router's frames in the order they were queued: those sent, then those still waiting.
  std::vector<std::pair<int, int>> frames;
  bool threadsStopped = false;
  ui_->OnModal([&](const kui::ModalInfo&) {
    view_->CloseSystem();
    threadsStopped = !ThreadsRunning();
    for (const std::vector<BYTE>& d : server_->Drain(200))
      if (d.size() > 16 && d[0] == 0x20) frames.emplace_back(d[14], d[16]);
    std::vector<BYTE> buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (view_->g_Network.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      if (length > 16) frames.emplace_back(buf[14], buf[16]);
    return ktest::UiDriver::kLetRun;
  });
  router.OnButton(CEMRouterWnd::kBypass);  // returns when the screen's end has ended the box
  EXPECT_TRUE(threadsStopped);
  std::vector<std::pair<int, int>> bypass;
  for (const auto& f : frames)
    if (f.first == 0x2F) bypass.push_back(f);
  EXPECT_EQ(bypass, (std::vector<std::pair<int, int>>{{0x2F, 0x00}, {0x2F, 0xFF}}));
  LetTheFrameClose();
  const std::vector<CString> logged = Logged();
  const auto on = std::find(logged.begin(), logged.end(), CString(L"EM Router bypass on"));
  const auto off = std::find(logged.begin(), logged.end(), CString(L"EM Router bypass off"));
  EXPECT_TRUE(on < off && off < std::find(logged.begin(), logged.end(), CString(L"System close!")));
}

// The real setup tool, started in a folder of its own, is found by its window title and closed
// by the console's shut-down; it leaves its Config.csv as it was.
TEST_F(ConsoleShutDown, ClosesTheRealSetupToolByItsWindowTitle) {
  const std::filesystem::path tool = app_ / "kovex";
  const std::string config = "Kov,1\r\n";
  ktest::WriteFile(tool / "Config.csv", config);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(tool.c_str()) != 0) ::_exit(126);
    ::execl(KOVEX_PROGRAM, KOVEX_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(ktest::PumpUntil([] { return ::FindWindow(nullptr, L"Kov") != nullptr; }, 10000));
  RunningView();
  logins_ = {{kAdminPassword}};
  questionAnswer_ = IDOK;
  view_->ShutDown();
  LetTheFrameClose();
  EXPECT_EQ(ktest::WaitChildExit(pid, 10000), 0);
  EXPECT_EQ(ktest::ReadFile(tool / "Config.csv"), config);
}

// The console's own main frame around the view, which the close requests reach.
class ConsoleCloseRequest : public ConsoleShutDown {
 protected:
  void TearDown() override {
    if (frame_hwnd_ && ::IsWindow(frame_hwnd_)) ::DestroyWindow(frame_hwnd_);
    ConsoleShutDown::TearDown();
  }
  CFrameWnd* MainFrame() {
    auto* frame = static_cast<CFrameWnd*>(RUNTIME_CLASS(CMainFrame)->m_pfnCreateWnd());
    EXPECT_TRUE(frame->Create(nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 768)));
    frame_hwnd_ = frame->m_hWnd;
    LinkedView(true, frame);
    frame->SetActiveView(view_);
    server_->Drain(20);
    frame->SetActiveWindow();
    view_->SetFocus();
    return frame;
  }
  HWND frame_hwnd_ = nullptr;
};

TEST_F(ConsoleCloseRequest, AltF4AndTheWindowManagersCloseAskAsTheCloseButtonDoesEvenWhileLocked) {
  struct Case {
    const char* name;
    bool altF4;  // else the window manager's close, as the presenter posts it
    std::vector<std::string> tries;
    INT_PTR answer;
    int questions;
    bool closes;
  } cases[] = {
      {"Alt+F4, log-in cancelled", true, {}, IDOK, 0, false},
      {"window manager's close, the question answered no", false, {kAdminPassword}, IDCANCEL, 1, false},
      {"Alt+F4, log-in and yes", true, {kAdminPassword}, IDOK, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrameWnd* frame = MainFrame();
    const HWND frameHwnd = frame->m_hWnd;
    g_GrolbalControl.m_bLocked = 1;
    logins_ = {c.tries};
    questionAnswer_ = c.answer;
    loginPrompts_ = 0;
    int questions = 0;
    const int debugMark = DebugCount();
    // A second request while the log-in prompt is up (the frame is disabled under it) is dropped.
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (dynamic_cast<CLoginDlg*>(info.dialog)) ::SendMessage(frameHwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (dynamic_cast<CDlg_StopOnAir*>(info.dialog)) ++questions;
      return Answer(info);
    });
    if (c.altF4) {
      // Pressed and let go before the prompt is answered, as a person does.
      for (auto [vk, down] : {std::pair{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}})
        kui::InjectKey(vk, down);
    } else
      ::PostMessage(frameHwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    ui_->Pump();
    EXPECT_EQ(loginPrompts_, 1);
    EXPECT_EQ(questions, c.questions);
    const std::vector<std::string> traffic = ShutDownTraffic(server_->Drain(200));
    const bool quit = std::find(traffic.begin(), traffic.end(), "quit") != traffic.end();
    EXPECT_EQ(quit, c.closes);  // the audio server is told to quit only by the shut-down
    if (c.closes) {
      // The shut-down posts the frame's close, which the pump may already have handled: the view
      // and its link are then gone, and the stop is told by the log alone.
      if (::IsWindow(viewHwnd_)) {
        EXPECT_FALSE(ThreadsRunning());
      }
      EXPECT_EQ(StopTimeouts(debugMark), 0);
      LetTheFrameClose();
      EXPECT_FALSE(::IsWindow(frameHwnd));
    } else {
      EXPECT_TRUE(::IsWindow(viewHwnd_));
      EXPECT_TRUE(::IsWindow(frameHwnd));
      EXPECT_TRUE(ThreadsRunning());
      ::DestroyWindow(frameHwnd);
      ui_->Pump();
    }
    view_ = nullptr;
  }
}

}  // namespace
