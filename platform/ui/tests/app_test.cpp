// The application shell: a single-document template creating the document, a caption-less
// frame and its view, the view's first update, the loop, and the end when the frame closes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/ui.h"
#include "platform/ui/uihost.h"

namespace {

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  BOOL OnNewDocument() override {
    ++news;
    return CDocument::OnNewDocument();
  }
  static int news;

 protected:
  CTestDoc() = default;
};
int CTestDoc::news = 0;
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)
 protected:
  CTestFrame() = default;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // Replaces the style passed in, which is what leaves the frame without a caption or sizing
    // border. The geometry test checks for this.
    cs.style = WS_BORDER;
    return CFrameWnd::PreCreateWindow(cs);
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    SetWindowText(L"Keldra");
    // SWP_NOMOVE makes the two zeros ignored, so only the size is set. Centring comes afterwards
    // because it depends on the final size.
    SetWindowPos(nullptr, 0, 0, 1280, 768, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

class CTestView : public CScrollView {
  DECLARE_DYNCREATE(CTestView)
 public:
  static int initialUpdates;
  static int draws;
  static HWND seen;
  void OnInitialUpdate() override {
    CScrollView::OnInitialUpdate();
    ++initialUpdates;
    // Kept in a static because the view object is deleted along with its window, and the test
    // still has to ask about the handle afterwards.
    seen = m_hWnd;
    // The frame's 1280 by 768 less a one-pixel border on each side, so the content just fits the
    // view.
    SetScrollSizes(MM_TEXT, CSize(1278, 766));
    SetTimer(1, 100);
  }
  void OnDraw(CDC* dc) override {
    ++draws;
    // A patch of an unusual colour in the corner, which the geometry test looks for in the frame's
    // surface.
    dc->FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
  }

 protected:
  CTestView() = default;
  afx_msg void OnTimer(UINT_PTR) {
    // Stopped at once, so that only one close request is posted.
    KillTimer(1);
    // Posted rather than sent, so this handler has returned before the view's window is destroyed.
    AfxGetMainWnd()->PostMessage(WM_CLOSE);
  }
  DECLARE_MESSAGE_MAP()
};
int CTestView::initialUpdates = 0;
int CTestView::draws = 0;
HWND CTestView::seen = nullptr;
IMPLEMENT_DYNCREATE(CTestView, CScrollView)
BEGIN_MESSAGE_MAP(CTestView, CScrollView)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CTestApp : public CWinAppEx {
 public:
  CTestApp() : CWinAppEx(L"Keldra Server") {}
  BOOL InitInstance() override {
    CWinAppEx::InitInstance();
    // The template has to be registered before the shell command is processed, since an empty
    // command line asks for a new document and that is built from the template.
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // Noted here because m_pMainWnd is null once the frame has closed.
    frame = m_pMainWnd->m_hWnd;
    return TRUE;
  }
  int ExitInstance() override {
    exited = true;
    return CWinAppEx::ExitInstance();
  }
  HWND frame = nullptr;
  // Atomic because the first test's clock thread reads it while the application's thread sets it.
  std::atomic<bool> exited{false};
};

TEST(UiApp, DocumentTemplateBuildsFrameAndViewAndTheLoopEndsWithTheFrame) {
  ksys::ManualClock clock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  ksys::SetClock(&clock);
  // The counters are statics shared by the tests in this process, so they start again from 0.
  CTestDoc::news = CTestView::initialUpdates = CTestView::draws = 0;
  CTestApp app;
  std::thread mover([&] {
    // Moves the clock once the loop waits, so that the view's timer closes the frame.
    for (int i = 0; i < 2000 && !app.exited; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      clock.Advance(50);
    }
  });
  char arg0[] = "Keldra";
  char* argv[] = {arg0, nullptr};
  int rc = AfxWinMain(1, argv);
  // The thread uses the local clock and app, so it must end before either goes; the clock is then
  // taken out of use while it still exists.
  mover.join();
  ksys::SetClock(nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(CTestDoc::news, 1);
  EXPECT_EQ(CTestView::initialUpdates, 1);
  // The number of paints depends on how the loop merges them, so only a lower bound is tested.
  EXPECT_GE(CTestView::draws, 1);
  EXPECT_FALSE(::IsWindow(app.frame));
  EXPECT_FALSE(::IsWindow(CTestView::seen));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(kui::AppTitle(), L"Keldra Server");
}

TEST(UiApp, FrameGeometryAndViewLayout) {
  // The view's closing timer must not fire while the layout is looked at: the clock stands still.
  ksys::ManualClock clock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  // Restores the clock in a destructor because a failed ASSERT returns from the test early. Being
  // declared before app, it is destroyed after it.
  struct InUse {
    explicit InUse(ksys::Clock* c) { ksys::SetClock(c); }
    ~InUse() { ksys::SetClock(nullptr); }
  } inUse(&clock);
  CTestApp app;
  // Called directly and not through AfxWinMain, so no loop is running and the test pumps messages
  // itself.
  ASSERT_TRUE(app.InitInstance());
  HWND frame = app.frame;
  CRect r;
  ::GetWindowRect(frame, &r);
  EXPECT_EQ(r, CRect(0, 0, 1280, 768));
  EXPECT_EQ(kui::WindowTitle(frame), L"Keldra");
  EXPECT_EQ(::GetWindowLong(frame, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), static_cast<LONG>(WS_BORDER));
  HWND view = ::GetDlgItem(frame, static_cast<int>(AFX_IDW_PANE_FIRST));
  ASSERT_NE(view, nullptr);
  CRect vr;
  ::GetClientRect(view, &vr);
  EXPECT_EQ(vr, CRect(0, 0, 1278, 766));
  kui::PumpUntilIdle();
  auto s = kui::GetWindowSurface(frame);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetColor(1, 1), RGB(1, 2, 3));  // the view draws inside the frame's border
  ::DestroyWindow(frame);
  kui::PumpUntilIdle();
  MSG m;
  // Taking the quit message out of the queue matters beyond the check: left there, it would end
  // the loop of a later test on this thread.
  EXPECT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // the quit the main frame left
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// ---- the ends of a program: a person's close request and the system's end ----------------------

// Notes what it is asked; swallows the close request when it closes in its own way.
class CClosingWnd : public CWnd {
 public:
  bool ownClose = false;
  std::vector<UINT> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) got.push_back(message);
    if (message == WM_SYSCOMMAND) {
      // Stores the command itself, so got mixes commands and messages and shows their order:
      // SC_CLOSE first, then the WM_CLOSE that default handling makes of it.
      got.push_back(static_cast<UINT>(wParam));
      // Without the base class the command goes no further, so no WM_CLOSE follows and the window
      // stays.
      if (ownClose) return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(UiApp, AltF4AndTheWindowManagersCloseAskTheWindowWhichClosesItsOwnWay) {
  ktest::UiDriver ui;
  struct Case {
    const char* name;
    bool altF4;  // else the request as the presenter posts it
    bool ownClose, disabled;
    std::vector<UINT> got;
    bool closed;
  } cases[] = {
      {"Alt+F4, default close", true, false, false, {SC_CLOSE, WM_CLOSE}, true},
      {"close request, default close", false, false, false, {SC_CLOSE, WM_CLOSE}, true},
      {"Alt+F4, the window's own close", true, true, false, {SC_CLOSE}, false},
      {"close request, the window's own close", false, true, false, {SC_CLOSE}, false},
      {"close request, disabled under a modal dialog", false, false, true, {SC_CLOSE}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CClosingWnd w;
    w.ownClose = c.ownClose;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
    HWND h = w.m_hWnd;
    // Keys go to the window with the focus, so the Alt+F4 cases depend on this.
    w.SetActiveWindow();
    w.SetFocus();
    // The disabled window still receives the command, but default handling does not turn it into
    // WM_CLOSE.
    if (c.disabled) w.EnableWindow(FALSE);
    if (c.altF4)
      ui.KeyWith(VK_MENU, VK_F4);
    else
      ::PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    ui.Pump();
    EXPECT_EQ(w.got, c.got);
    EXPECT_EQ(!::IsWindow(h), c.closed);
    // A window that outlived its case is removed here, so the next case starts without it.
    if (::IsWindow(h)) w.DestroyWindow();
  }
}

// A main frame that asks two questions once it runs; notes the answers and the system's end.
class CQuestionFrame : public CFrameWnd {
 public:
  // Points into the application object, which outlives the frame, so the notes can be read after
  // the frame is gone. It must be set before OnAsk can run.
  std::vector<std::string>* order = nullptr;

 protected:
  afx_msg LRESULT OnAsk(WPARAM, LPARAM) {
    const int first = ::MessageBox(m_hWnd, L"Save the changes?", L"", MB_YESNO);
    order->push_back("first " + std::to_string(first));
    // Asked whatever the first answer was, which lets the test see what becomes of a question
    // raised after the system's end was requested.
    const int second = ::MessageBox(m_hWnd, L"Really?", L"", MB_YESNO);
    order->push_back("second " + std::to_string(second));
    return 0;
  }
  afx_msg void OnEndSession(BOOL ending) {
    order->push_back(ending ? "end session" : "end session cancelled");
    CFrameWnd::OnEndSession(ending);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CQuestionFrame, CFrameWnd)
  ON_MESSAGE(WM_USER + 1, &CQuestionFrame::OnAsk)
  ON_WM_ENDSESSION()
END_MESSAGE_MAP()

class CQuestionApp : public CWinApp {
 public:
  std::vector<std::string> order;
  BOOL InitInstance() override {
    auto* frame = new CQuestionFrame;
    frame->order = &order;
    if (!frame->Create(nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200))) return FALSE;
    m_pMainWnd = frame;
    // Posted, so the questions start from the running loop and not inside InitInstance.
    frame->PostMessage(WM_USER + 1);
    return TRUE;
  }
};

TEST(UiApp, TheSystemsEndCancelsEveryQuestionThenReachesTheMainWindowOnce) {
  CQuestionApp app;
  std::thread requester;
  int boxes = 0;
  // The hook is called for each box that is really shown, so boxes counts those and not the calls
  // to MessageBox.
  kui::ModalHook previous = kui::SetModalHook([&](const kui::ModalInfo&) {
    // The first question is up: the system asks the program to end, from another thread.
    if (++boxes == 1) requester = std::thread([] { kui::RequestEndSession(); });
  });
  char arg0[] = "Keldra";
  char* argv[] = {arg0, nullptr};
  const int rc = AfxWinMain(1, argv);
  // If no box came up the thread was never started, and joining it would throw.
  if (requester.joinable()) requester.join();
  // The hook refers to local variables and must not stay installed after the test.
  kui::SetModalHook(previous);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(boxes, 1);  // the second question was never shown
  // Both calls return IDCANCEL, the second without showing a box, and the end of the session is
  // noted only after both have returned.
  EXPECT_EQ(app.order, (std::vector<std::string>{"first " + std::to_string(IDCANCEL),
                                                 "second " + std::to_string(IDCANCEL), "end session"}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_FALSE(kui::EndSessionRequested());  // over with the loop
}

}  // namespace
