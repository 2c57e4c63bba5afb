// The application shell: a single-document template creating the document, a caption-less
// frame and its view, the view's first update, the loop, and the end when the frame closes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sys/clock.h"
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
    cs.style = WS_BORDER;
    return CFrameWnd::PreCreateWindow(cs);
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    SetWindowText(L"Keldra");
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
    seen = m_hWnd;
    SetScrollSizes(MM_TEXT, CSize(1278, 766));
    SetTimer(1, 100);
  }
  void OnDraw(CDC* dc) override {
    ++draws;
    dc->FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
  }

 protected:
  CTestView() = default;
  afx_msg void OnTimer(UINT_PTR) {
    KillTimer(1);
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
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    frame = m_pMainWnd->m_hWnd;
    return TRUE;
  }
  int ExitInstance() override {
    exited = true;
    return CWinAppEx::ExitInstance();
  }
  HWND frame = nullptr;
  std::atomic<bool> exited{false};
};

TEST(UiApp, DocumentTemplateBuildsFrameAndViewAndTheLoopEndsWithTheFrame) {
  ksys::ManualClock clock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  ksys::SetClock(&clock);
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
  mover.join();
  ksys::SetClock(nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(CTestDoc::news, 1);
  EXPECT_EQ(CTestView::initialUpdates, 1);
  EXPECT_GE(CTestView::draws, 1);
  EXPECT_FALSE(::IsWindow(app.frame));
  EXPECT_FALSE(::IsWindow(CTestView::seen));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(kui::AppTitle(), L"Keldra Server");
}

TEST(UiApp, FrameGeometryAndViewLayout) {
  CTestApp app;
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
  EXPECT_EQ(s->GetColor(1, 1), RGB(1, 2, 3));  // the view draws inside the frame's border
  ::DestroyWindow(frame);
  kui::PumpUntilIdle();
  MSG m;
  EXPECT_TRUE(::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // the quit the main frame left
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

}  // namespace
