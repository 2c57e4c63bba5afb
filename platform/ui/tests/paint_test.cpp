// Painting: the retained surface of a top-level window, children over parents, invalid areas,
// window DCs from any thread, clipping to the visible rectangle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"
#include "platform/testkit/ui_driver.h"

namespace {

class CFillWnd : public CWnd {
 public:
  COLORREF color = RGB(255, 0, 0);
  int paints = 0;
  CRect lastPaint;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    lastPaint = dc.m_ps.rcPaint;
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, color);  // the whole client area; the DC keeps it to the invalid part
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFillWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COLORREF At(HWND top, int x, int y) { return kui::GetWindowSurface(top)->GetColor(x, y); }

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

struct Scene {
  CFillWnd top, child, inner;
  Scene() {
    top.CreateEx(0, nullptr, L"t", WS_POPUP, 0, 0, 40, 30, nullptr, 0);
    child.color = kBlue;
    child.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &top, 1);
    inner.color = kGreen;
    // Partly outside its parent: only the part inside may ever be drawn.
    inner.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 15, 15), &child, 2);
    top.ShowWindow(SW_SHOW);
    kui::PumpUntilIdle();
  }
};

TEST(UiPaint, ChildrenArePaintedOverTheirParents) {
  Scene s;
  HWND h = s.top.m_hWnd;
  EXPECT_EQ(At(h, 0, 0), kRed);
  EXPECT_EQ(At(h, 39, 29), kRed);
  EXPECT_EQ(At(h, 10, 10), kBlue);
  EXPECT_EQ(At(h, 14, 14), kBlue);
  EXPECT_EQ(At(h, 15, 15), kGreen);
  EXPECT_EQ(At(h, 19, 19), kGreen);
  EXPECT_EQ(At(h, 20, 20), kRed);  // the grandchild is clipped to its parent
  EXPECT_EQ(At(h, 24, 24), kRed);

  // Repainting the parent paints the children over it again.
  s.top.color = RGB(1, 2, 3);
  s.top.Invalidate();
  kui::PumpUntilIdle();
  EXPECT_EQ(At(h, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(At(h, 12, 12), kBlue);
  EXPECT_EQ(At(h, 16, 16), kGreen);
}

// A group box draws its frame and caption only; what its parent drew inside it stays (a dialog
// draws pictures inside one).
TEST(UiPaint, AGroupBoxLeavesItsParentsDrawingInside) {
  CFillWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
  CButton box;
  ASSERT_TRUE(box.Create(L"Box", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 90, 90), &top, 5));
  kui::PumpUntilIdle();
  EXPECT_EQ(At(top.m_hWnd, 50, 50), top.color);
  EXPECT_NE(At(top.m_hWnd, 10, 50), top.color);  // its frame
  top.DestroyWindow();
}

TEST(UiPaint, OnlyTheInvalidAreaIsRepainted) {
  Scene s;
  HWND h = s.top.m_hWnd;
  int before = s.top.paints;
  s.top.color = kGreen;
  CRect part(30, 0, 40, 5);
  s.top.InvalidateRect(&part);
  s.top.InvalidateRect(&part);  // twice is one paint
  kui::PumpUntilIdle();
  EXPECT_EQ(s.top.paints, before + 1);
  EXPECT_EQ(s.top.lastPaint, part);
  EXPECT_EQ(At(h, 30, 0), kGreen);
  EXPECT_EQ(At(h, 39, 4), kGreen);
  EXPECT_EQ(At(h, 29, 0), kRed);
  EXPECT_EQ(At(h, 30, 5), kRed);
  // Validated: nothing more to paint.
  EXPECT_TRUE(kui::IsIdle());
  // UpdateWindow paints at once, without the loop.
  s.child.color = kRed;
  s.child.Invalidate();
  s.child.UpdateWindow();
  EXPECT_EQ(At(h, 10, 10), kRed);
}

TEST(UiPaint, HiddenWindowsAreNotPaintedAndUncoverTheirParent) {
  Scene s;
  HWND h = s.top.m_hWnd;
  s.child.ShowWindow(SW_HIDE);
  kui::PumpUntilIdle();
  EXPECT_EQ(At(h, 12, 12), kRed);
  EXPECT_EQ(At(h, 16, 16), kRed);
  int paints = s.child.paints;
  s.child.Invalidate();
  kui::PumpUntilIdle();
  EXPECT_EQ(s.child.paints, paints);
  // A DC of a hidden window draws nothing.
  CClientDC dc(&s.child);
  dc.FillSolidRect(0, 0, 10, 10, kBlue);
  EXPECT_EQ(At(h, 12, 12), kRed);
}

TEST(UiPaint, AWindowDcDrawsFromAWorkerThreadClippedToTheVisibleRectangle) {
  Scene s;
  HWND h = s.top.m_hWnd;
  std::thread worker([&] {
    CClientDC dc(&s.inner);
    dc.FillSolidRect(-100, -100, 300, 300, RGB(9, 9, 9));
  });
  worker.join();
  EXPECT_EQ(At(h, 15, 15), RGB(9, 9, 9));
  EXPECT_EQ(At(h, 19, 19), RGB(9, 9, 9));
  EXPECT_EQ(At(h, 14, 14), kBlue);  // outside the grandchild
  EXPECT_EQ(At(h, 20, 20), kRed);   // outside its parent
  // The whole-window DC of a bordered window includes the frame.
  CFillWnd framed;
  framed.CreateEx(0, nullptr, L"f", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 12, 12, nullptr, 0);
  kui::PumpUntilIdle();
  HWND fh = framed.m_hWnd;
  EXPECT_EQ(At(fh, 0, 0), RGB(100, 100, 100));  // the border
  EXPECT_EQ(At(fh, 1, 1), kRed);                // the client area starts inside it
  CWindowDC wdc(&framed);
  wdc.SetPixel(0, 0, kGreen);
  EXPECT_EQ(At(fh, 0, 0), kGreen);
}

TEST(UiPaint, AChildsFrameIsRedrawnWhenItsParentRepaintsUnderIt) {
  CFillWnd top;
  top.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0);
  CFillWnd framed;
  framed.color = kBlue;
  framed.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 20, 20), &top, 1);
  kui::PumpUntilIdle();
  HWND h = top.m_hWnd;
  EXPECT_EQ(At(h, 10, 10), RGB(100, 100, 100));
  EXPECT_EQ(At(h, 11, 11), kBlue);
  // Only the border lies in the invalid part: the frame is drawn again, the client area is not.
  int paints = framed.paints;
  CRect edge(0, 0, 11, 40);
  top.InvalidateRect(&edge);
  kui::PumpUntilIdle();
  EXPECT_EQ(At(h, 10, 12), RGB(100, 100, 100));
  EXPECT_EQ(At(h, 9, 12), kRed);
  EXPECT_EQ(framed.paints, paints + 1);
  EXPECT_EQ(framed.lastPaint, CRect());
  top.Invalidate();
  kui::PumpUntilIdle();
  EXPECT_EQ(At(h, 19, 19), RGB(100, 100, 100));
  EXPECT_EQ(At(h, 15, 15), kBlue);
}

TEST(UiPaint, TheSurfaceFollowsTheWindowSize) {
  Scene s;
  HWND h = s.top.m_hWnd;
  s.top.SetWindowPos(nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
  kui::PumpUntilIdle();
  auto surf = kui::GetWindowSurface(h);
  EXPECT_EQ(surf->width(), 60);
  EXPECT_EQ(surf->height(), 50);
  EXPECT_EQ(At(h, 59, 49), kRed);
  EXPECT_EQ(kui::GetWindowSurface(s.child.m_hWnd), nullptr);
}

// A window that opens a message box from its paint handler (a first-time notice): the box
// disables and enables the owner, which invalidates the whole owner again while the handler
// runs. That area is still painted afterwards, the child over its parent.
class CNoticeOnPaintWnd : public CFillWnd {
 public:
  bool noticeDue = true;

 protected:
  afx_msg void OnPaint() {
    {
      CPaintDC dc(this);
      ++paints;
      CRect r;
      GetClientRect(&r);
      dc.FillSolidRect(&r, color);
    }
    if (noticeDue) {
      noticeDue = false;
      ::MessageBox(GetTopLevelParent()->m_hWnd, L"First notice", L"T", MB_OK);
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoticeOnPaintWnd, CFillWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(UiPaint, WhatIsInvalidatedWhileAPaintHandlerRunsIsPaintedAfterIt) {
  ktest::UiDriver ui;  // answers the box
  CFillWnd top;
  top.CreateEx(0, nullptr, L"t", WS_POPUP, 0, 0, 40, 30, nullptr, 0);
  CNoticeOnPaintWnd child;
  child.color = kBlue;
  child.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), &top, 1);
  top.ShowWindow(SW_SHOW);
  ui.Pump();
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(At(top.m_hWnd, 5, 5), kBlue);
  EXPECT_EQ(At(top.m_hWnd, 39, 29), kBlue);
  EXPECT_GE(child.paints, 2);
  EXPECT_TRUE(kui::IsIdle());
}

// A child brought to the top and redrawn at once, before its parent had its turn to paint the
// area the move uncovered: the parent's later paint must not leave it covered.
TEST(UiPaint, AChildBroughtToTheTopAndRedrawnAtOnceStaysOverItsParent) {
  CFillWnd top;
  top.color = RGB(0, 0, 0);
  top.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30, nullptr, 0);
  CFillWnd lower, upper;
  lower.color = kGreen;
  upper.color = kBlue;
  upper.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 5, 40, 25), &top, 1);
  lower.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 5, 50, 25), &top, 2);
  kui::PumpUntilIdle();
  EXPECT_EQ(At(top.m_hWnd, 30, 10), kGreen);
  upper.BringWindowToTop();
  upper.RedrawWindow();
  kui::PumpUntilIdle();
  EXPECT_EQ(At(top.m_hWnd, 15, 10), kBlue);
  EXPECT_EQ(At(top.m_hWnd, 30, 10), kBlue);
  EXPECT_EQ(At(top.m_hWnd, 45, 10), kGreen);
  EXPECT_EQ(At(top.m_hWnd, 5, 10), RGB(0, 0, 0));
}

// Counts the calls that reach it after it was taken out of force.
class WatchedPresenter : public kui::Presenter {
 public:
  std::atomic<bool> out{true};
  std::atomic<int> calls{0};
  std::atomic<int> late{0};
  void SurfaceChanged(HWND) override {
    if (out) ++late;
    ++calls;
  }
};

// A program's end takes its presenter out and deletes it while a worker that did not stop in time
// may still draw: once SetPresenter has replaced it, no drawing thread may reach it.
TEST(UiPaint, APresenterTakenOutOfForceIsNeverCalledByAThreadStillDrawing) {
  CFillWnd top;
  top.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0);
  kui::PumpUntilIdle();
  const HWND h = top.m_hWnd;
  WatchedPresenter presenter;
  std::atomic<bool> stop{false};
  std::thread drawer([&] {
    while (!stop) ::ReleaseDC(h, ::GetDC(h));
  });
  for (int i = 0; i < 500; ++i) {
    presenter.out = false;
    kui::SetPresenter(&presenter);
    // Stays in force until the drawer has reached it at least once.
    for (const int seen = presenter.calls; presenter.calls == seen;) std::this_thread::yield();
    kui::SetPresenter(nullptr);
    presenter.out = true;
  }
  stop = true;
  drawer.join();
  EXPECT_EQ(presenter.late.load(), 0);
}

// The presenter reads a top-level window's surface and layering on its own thread while the
// window's thread changes the window's styles (a dialog made translucent as it opens).
TEST(UiPaint, ThePresenterReadsAWindowWhileItsThreadChangesItsStyles) {
  CFillWnd top;
  top.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0);
  const HWND h = top.m_hWnd;
  const auto surface = kui::GetWindowSurface(h);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> wrong{0};
  std::thread presenter([&] {
    while (!stop) {
      if (kui::GetWindowSurface(h) != surface) ++wrong;
      BYTE alpha = 0;
      ::GetLayeredWindowAttributes(h, nullptr, &alpha, nullptr);
      ++reads;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    for (const int seen = reads; reads == seen;) std::this_thread::yield();  // one read per change
    const bool on = i % 2 == 0;
    top.ModifyStyle(on ? 0 : WS_CAPTION, on ? WS_CAPTION : 0);
    top.ModifyStyleEx(on ? 0 : WS_EX_LAYERED, on ? WS_EX_LAYERED : 0);
  }
  stop = true;
  presenter.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
