// Message semantics: sends across threads, posts, destroyed targets, timers on the manual clock,
// a join that keeps answering sends, message maps and reflection, destruction order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/sync.h"
#include "platform/sys/thread.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"

namespace {

constexpr UINT WM_TEST_ASK = WM_USER + 1;
constexpr UINT WM_TEST_POSTED = WM_USER + 2;
constexpr UINT WM_TEST_CALLBACK = WM_USER + 3;

// Pumps the calling thread until pred holds (bounded in real time).
template <class P>
bool PumpUntil(P pred, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    kui::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CProbeWnd : public CWnd {
 public:
  std::vector<UINT> seen;
  std::vector<UINT_PTR> timers;
  std::vector<DWORD> timerThreads;
  std::atomic<int> asks{0};
  std::atomic<int> posted{0};
  DWORD handledOn = 0;
  HWND callbackTarget = nullptr;
  std::vector<std::string>* log = nullptr;
  std::string name;

  BOOL CreateTop(const wchar_t* title = L"probe") {
    return CreateEx(0, nullptr, title, WS_POPUP, 10, 10, 100, 80, nullptr, 0);
  }
  BOOL CreateChild(CWnd* parent, int id, CRect r = CRect(0, 0, 20, 20)) {
    return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, r, parent, static_cast<UINT>(id));
  }

 protected:
  afx_msg LRESULT OnAsk(WPARAM w, LPARAM l) {
    ++asks;
    handledOn = GetCurrentThreadId();
    // A handler that itself sends back to the asking thread's window.
    if (callbackTarget) ::SendMessage(callbackTarget, WM_TEST_CALLBACK, 0, 0);
    return static_cast<LRESULT>(w + l);
  }
  afx_msg LRESULT OnPosted(WPARAM, LPARAM) {
    ++posted;
    return 0;
  }
  afx_msg LRESULT OnCallback(WPARAM, LPARAM) {
    seen.push_back(WM_TEST_CALLBACK);
    return 7;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    timers.push_back(id);
    timerThreads.push_back(GetCurrentThreadId());
  }
  afx_msg void OnDestroy() {
    if (log) log->push_back("destroy " + name);
    CWnd::OnDestroy();
  }
  afx_msg void OnNcDestroy() {
    if (log) log->push_back("ncdestroy " + name);
    CWnd::OnNcDestroy();
  }
  void PostNcDestroy() override {
    if (log) log->push_back("post " + name);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_MESSAGE(WM_TEST_ASK, &CProbeWnd::OnAsk)
  ON_MESSAGE(WM_TEST_POSTED, &CProbeWnd::OnPosted)
  ON_MESSAGE(WM_TEST_CALLBACK, &CProbeWnd::OnCallback)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

class UiTimers : public ::testing::Test {
 protected:
  void SetUp() override { ksys::SetClock(&clock_); }
  void TearDown() override { ksys::SetClock(nullptr); }
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
};

TEST(UiMessages, CrossThreadSendBlocksUntilHandledOnTheWindowsThread) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] { result = ::SendMessage(w.m_hWnd, WM_TEST_ASK, 40, 2); });
  ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(w.handledOn, GetCurrentThreadId());
}

TEST(UiMessages, AThreadWaitingInItsOwnSendKeepsAnsweringSendsToItself) {
  // The main thread sends to a window of a worker; the worker's handler sends back to a window
  // of the main thread while the main thread is still waiting for its answer.
  CProbeWnd mine;
  ASSERT_TRUE(mine.CreateTop());
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    CProbeWnd w;
    w.CreateTop();
    w.callbackTarget = mine.m_hWnd;
    theirs = w.m_hWnd;
    while (!stop) {
      kui::PumpUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w.DestroyWindow();
  });
  while (!theirs) std::this_thread::yield();
  EXPECT_EQ(::SendMessage(theirs, WM_TEST_ASK, 1, 2), 3);
  ASSERT_EQ(mine.seen.size(), 1u);
  stop = true;
  worker.join();
}

TEST(UiMessages, SendAndPostToMissingOrDestroyedWindowsDoNothing) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  HWND h = w.m_hWnd;
  ASSERT_TRUE(::PostMessage(h, WM_TEST_POSTED, 0, 0));
  w.DestroyWindow();
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(::SendMessage(h, WM_TEST_ASK, 1, 1), 0);
  EXPECT_FALSE(::PostMessage(h, WM_TEST_POSTED, 0, 0));
  EXPECT_FALSE(::PostMessage(nullptr, WM_TEST_POSTED, 0, 0));
  EXPECT_EQ(::SendMessage(nullptr, WM_TEST_ASK, 1, 1), 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(w.posted, 0);  // the post queued before the destruction is dropped too
  EXPECT_EQ(w.asks, 0);

  // From another thread the answer is 0 at once as well.
  std::atomic<LRESULT> r{-1};
  std::thread t([&] { r = ::SendMessage(h, WM_TEST_ASK, 1, 1); });
  t.join();
  EXPECT_EQ(r.load(), 0);
}

TEST(UiMessages, SendToAWindowWhoseThreadEndedReturnsZero) {
  HWND h = nullptr;
  std::thread t([&] {
    auto* w = new CProbeWnd;
    w->CreateTop();
    h = w->m_hWnd;
    // The thread ends without destroying the window (and leaks nothing the test cares about).
    w->Detach();
    delete w;
  });
  t.join();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(::SendMessage(h, WM_TEST_ASK, 1, 1), 0);
}

TEST(UiMessages, PostedMessagesArriveInOrderThroughTheLoop) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  for (int i = 0; i < 5; ++i) ::PostMessage(w.m_hWnd, WM_TEST_POSTED, static_cast<WPARAM>(i), 0);
  EXPECT_EQ(w.posted, 0);  // nothing before the loop runs
  kui::PumpUntilIdle();
  EXPECT_EQ(w.posted, 5);
}

TEST_F(UiTimers, PeekMessageTakesOnlyWhatItsFilterNames) {
  CProbeWnd a, b;
  ASSERT_TRUE(a.CreateTop());
  ASSERT_TRUE(b.CreateTop());
  ::PostMessage(b.m_hWnd, WM_TEST_POSTED, 0, 0);
  ::PostMessage(a.m_hWnd, WM_TEST_POSTED, 0, 0);
  a.SetTimer(1, 100);
  clock_.Advance(100);
  MSG m;
  // Only a's timer; b's post and a's post stay queued.
  ASSERT_TRUE(::PeekMessage(&m, a.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_FALSE(::PeekMessage(&m, a.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE));
  ASSERT_TRUE(::PeekMessage(&m, a.m_hWnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a.m_hWnd);
  EXPECT_EQ(m.message, WM_TEST_POSTED);
  ASSERT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b.m_hWnd);
  ::PostQuitMessage(0);
  EXPECT_FALSE(::PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // the quit is outside the range
  EXPECT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST(UiMessages, QuitEndsGetMessage) {
  ::PostQuitMessage(3);
  MSG m;
  EXPECT_FALSE(::GetMessage(&m));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(UiTimers, TimersFireOnTheWindowThreadDrivenByTheClock) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  w.SetTimer(7, 1000);
  kui::PumpUntilIdle();
  EXPECT_TRUE(w.timers.empty());
  clock_.Advance(999);
  kui::PumpUntilIdle();
  EXPECT_TRUE(w.timers.empty());
  clock_.Advance(1);
  kui::PumpUntilIdle();
  EXPECT_EQ(w.timers, std::vector<UINT_PTR>{7});
  // Ten minutes of a one-second timer in steps.
  for (int i = 0; i < 600; ++i) {
    clock_.Advance(1000);
    kui::PumpUntilIdle();
  }
  EXPECT_EQ(w.timers.size(), 601u);
  // The same id again restarts the timer from now.
  clock_.Advance(600);
  w.SetTimer(7, 1000);
  clock_.Advance(600);
  kui::PumpUntilIdle();
  EXPECT_EQ(w.timers.size(), 601u);
  clock_.Advance(400);
  kui::PumpUntilIdle();
  EXPECT_EQ(w.timers.size(), 602u);
  EXPECT_TRUE(w.KillTimer(7));
  EXPECT_FALSE(w.KillTimer(7));
  clock_.Advance(5000);
  kui::PumpUntilIdle();
  EXPECT_EQ(w.timers.size(), 602u);
}

TEST_F(UiTimers, ATimerSetFromAnotherThreadFiresOnTheWindowsThread) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  std::thread t([&] { ::SetTimer(w.m_hWnd, 3, 250, nullptr); });
  t.join();
  EXPECT_EQ(kui::NextTimerDue(), clock_.NowMs() + 250);
  clock_.Advance(250);
  kui::PumpUntilIdle();
  ASSERT_EQ(w.timers, std::vector<UINT_PTR>{3});
  EXPECT_EQ(w.timerThreads[0], GetCurrentThreadId());
}

TEST_F(UiTimers, ABlockedGetMessageWakesWhenTheManualClockPassesATimer) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  w.SetTimer(1, 100);
  std::thread mover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock_.Advance(100);
  });
  MSG m;
  ASSERT_TRUE(::GetMessage(&m));
  mover.join();
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.hwnd, w.m_hWnd);
}

TEST(UiMessages, AJoinKeepsAnsweringSendsFromTheJoinedWorker) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  kui::PumpUntilIdle();
  std::atomic<LRESULT> r{-1};
  ksys::Thread worker;
  ASSERT_TRUE(worker.Start([&] { r = ::SendMessage(w.m_hWnd, WM_TEST_ASK, 5, 6); }));
  // The UI thread joins without pumping; the worker's send is answered from inside the join.
  EXPECT_TRUE(worker.JoinFor(5000));
  EXPECT_EQ(r.load(), 11);
  EXPECT_EQ(w.asks, 1);
}

TEST(UiMessages, DestructionOrderAndObjectRelease) {
  std::vector<std::string> log;
  CProbeWnd parent, child, grandchild;
  parent.log = child.log = grandchild.log = &log;
  parent.name = "parent";
  child.name = "child";
  grandchild.name = "grandchild";
  ASSERT_TRUE(parent.CreateTop());
  ASSERT_TRUE(child.CreateChild(&parent, 10));
  ASSERT_TRUE(grandchild.CreateChild(&child, 11));
  EXPECT_EQ(parent.GetDlgItem(10), &child);
  EXPECT_EQ(CWnd::FromHandle(grandchild.m_hWnd)->GetParent(), &child);
  parent.DestroyWindow();
  std::vector<std::string> want = {"destroy parent",       "destroy child", "destroy grandchild",
                                   "ncdestroy grandchild", "post grandchild", "ncdestroy child",
                                   "post child",           "ncdestroy parent", "post parent"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_EQ(grandchild.m_hWnd, nullptr);
}

TEST(UiMessages, DestroyWindowFromAnotherThreadIsDoneByTheOwner) {
  CProbeWnd w;
  ASSERT_TRUE(w.CreateTop());
  HWND h = w.m_hWnd;
  std::atomic<bool> done{false};
  std::thread t([&] {
    ::DestroyWindow(h);
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  t.join();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(w.m_hWnd, nullptr);
}

// Asks a window of another thread each time it becomes active.
class CAskOnActivate : public CProbeWnd {
 public:
  HWND askee = nullptr;
  int answers = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_ACTIVATE && wp != 0 && askee) answers += ::SendMessage(askee, WM_TEST_ASK, 1, 0) == 1;
    return CProbeWnd::WindowProc(msg, wp, lp);
  }
};

// Destroying the active popup activates its owner; the owner's WM_ACTIVATE sends to a worker's
// window, and the worker needs the window layer to answer while the main thread waits for it.
TEST(UiMessages, TheWindowActivatedWhenTheActiveOneGoesMaySendToAnotherThread) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<DWORD> theirThread{0};
  std::thread worker([&] {
    CProbeWnd w;
    w.CreateTop(L"worker");
    theirThread = GetCurrentThreadId();
    theirs = w.m_hWnd;
    MSG m;
    while (::GetMessage(&m, nullptr, 0, 0)) ::DispatchMessage(&m);
    w.DestroyWindow();
  });
  while (!theirs) std::this_thread::yield();
  CAskOnActivate owner;
  ASSERT_TRUE(owner.CreateTop(L"owner"));
  owner.ShowWindow(SW_SHOW);
  owner.askee = theirs;
  constexpr int kRounds = 50;
  for (int i = 0; i < kRounds; ++i) {
    CProbeWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, L"popup", WS_POPUP | WS_VISIBLE, 20, 20, 50, 40, owner.m_hWnd, 0));
    ASSERT_EQ(::GetActiveWindow(), popup.m_hWnd);
    popup.DestroyWindow();
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  }
  EXPECT_EQ(owner.answers, kRounds);
  ::PostThreadMessage(theirThread, WM_QUIT, 0, 0);
  worker.join();
}

// Message maps: commands by id and range, notifications reflected to the control that sent them.
class CNotifyChild : public CWnd {
 public:
  int changes = 0;
  BOOL keepFromParent = FALSE;
  int exCalls = 0;

 protected:
  afx_msg void OnReflectedChange() { ++changes; }
  afx_msg BOOL OnReflectedKill() {
    ++exCalls;
    return keepFromParent;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotifyChild, CWnd)
  ON_CONTROL_REFLECT(EN_CHANGE, &CNotifyChild::OnReflectedChange)
  ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, &CNotifyChild::OnReflectedKill)
END_MESSAGE_MAP()

class CCommandParent : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> got;  // (code, id)

 protected:
  afx_msg void OnOne() { got.push_back({BN_CLICKED, 1}); }
  afx_msg void OnRange(UINT id) { got.push_back({BN_CLICKED, id}); }
  afx_msg void OnChange() { got.push_back({EN_CHANGE, 20}); }
  afx_msg void OnKill() { got.push_back({EN_KILLFOCUS, 20}); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCommandParent, CWnd)
  ON_BN_CLICKED(1, &CCommandParent::OnOne)
  ON_COMMAND_RANGE(100, 110, &CCommandParent::OnRange)
  ON_EN_CHANGE(20, &CCommandParent::OnChange)
  ON_EN_KILLFOCUS(20, &CCommandParent::OnKill)
END_MESSAGE_MAP()

TEST(UiMessages, CommandsAndReflectedNotifications) {
  CCommandParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
  CNotifyChild child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 20));
  auto notify = [&](UINT code) {
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(20, code), reinterpret_cast<LPARAM>(child.m_hWnd));
  };
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(105, BN_CLICKED), 0);
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(111, BN_CLICKED), 0);  // outside the range: nobody
  notify(EN_CHANGE);      // the child handles it; the parent never sees it
  notify(EN_KILLFOCUS);   // the child's _EX handler lets it through
  child.keepFromParent = TRUE;
  notify(EN_KILLFOCUS);   // now the child keeps it
  std::vector<std::pair<UINT, UINT>> want = {{BN_CLICKED, 1}, {BN_CLICKED, 105}, {EN_KILLFOCUS, 20}};
  EXPECT_EQ(parent.got, want);
  EXPECT_EQ(child.changes, 1);
  EXPECT_EQ(child.exCalls, 2);
}

TEST(UiMessages, WindowRelationsAndGeometry) {
  CProbeWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_POPUP | WS_BORDER, 100, 50, 202, 102, nullptr, 0));
  CRect cr;
  top.GetClientRect(&cr);
  EXPECT_EQ(cr, CRect(0, 0, 200, 100));  // one pixel of border each side
  CProbeWnd a, b;
  ASSERT_TRUE(a.CreateChild(&top, 1, CRect(10, 10, 60, 60)));
  ASSERT_TRUE(b.CreateChild(&top, 2, CRect(40, 40, 90, 90)));
  top.ShowWindow(SW_SHOW);
  CPoint p(5, 6);
  a.ClientToScreen(&p);
  EXPECT_EQ(p, CPoint(100 + 1 + 10 + 5, 50 + 1 + 10 + 6));
  // b was created last and lies on top where the two overlap.
  EXPECT_EQ(::WindowFromPoint(CPoint(101 + 50, 51 + 50)), b.m_hWnd);
  a.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // HWND_TOP
  EXPECT_EQ(::WindowFromPoint(CPoint(101 + 50, 51 + 50)), a.m_hWnd);
  a.EnableWindow(FALSE);  // a disabled child is passed over: its parent gets the point
  EXPECT_EQ(::WindowFromPoint(CPoint(101 + 20, 51 + 20)), top.m_hWnd);
  b.ShowWindow(SW_HIDE);
  EXPECT_FALSE(b.IsWindowVisible());
  EXPECT_EQ(::WindowFromPoint(CPoint(101 + 80, 51 + 80)), top.m_hWnd);
  EXPECT_EQ(::WindowFromPoint(CPoint(10, 10)), nullptr);
  top.CenterWindow();
  CRect wr;
  top.GetWindowRect(&wr);
  EXPECT_EQ(wr, CRect((1280 - 202) / 2, (768 - 102) / 2, (1280 - 202) / 2 + 202, (768 - 102) / 2 + 102));
  top.SetWindowText(L"Keldra");
  CString t;
  top.GetWindowText(t);
  EXPECT_EQ(t, L"Keldra");
  EXPECT_EQ(::FindWindow(nullptr, L"Keldra"), top.m_hWnd);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), 768);
}

}  // namespace
