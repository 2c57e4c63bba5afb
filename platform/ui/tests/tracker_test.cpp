// The rubber-band tracker: its own capture loop follows the mouse, hands every change to
// OnChangedRect with the rectangle before the change, and ends on release (TRUE for a band
// with width and height) or is cancelled by Escape, the right button or the loss of capture.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/tracker.h"

namespace {

class CRecordingTracker : public CRectTracker {
 public:
  std::vector<CRect> changes;
  void OnChangedRect(const CRect& rectOld) override { changes.push_back(rectOld); }
};

// Runs the band from its button-down handler, as owners do.
class COwnerWnd : public CWnd {
 public:
  CRecordingTracker tracker;
  BOOL allowInvert = TRUE;
  int result = -1;
  std::function<void()> whileTracking;  // run by a message dispatched inside the loop

  BOOL Make() { return CreateEx(0, nullptr, L"o", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0); }

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint point) { result = tracker.TrackRubberBand(this, point, allowInvert); }
  afx_msg LRESULT OnRun(WPARAM, LPARAM) {
    if (whileTracking) whileTracking();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
constexpr UINT WM_RUN = WM_USER + 1;
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_RUN, &COwnerWnd::OnRun)
END_MESSAGE_MAP()

class Tracker : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(owner_.Make());
    ui_.Pump();
    ::SetFocus(owner_.m_hWnd);
  }
  void TearDown() override { ksys::SetClock(nullptr); }

  CPoint Screen(int x, int y) { return ktest::UiDriver::ToScreen(owner_.m_hWnd, CPoint(x, y)); }
  // Queues the press, the moves and the ending for the loop to take in order; each move is
  // followed by a posted message so that queued moves are not merged into one.
  void Queue(CPoint from, const std::vector<CPoint>& moves) {
    kui::InjectMouseMove(Screen(from.x, from.y));
    kui::InjectMouseButton(Screen(from.x, from.y), VK_LBUTTON, true);
    for (CPoint m : moves) {
      kui::InjectMouseMove(Screen(m.x, m.y));
      ::PostMessage(owner_.m_hWnd, WM_NULL, 0, 0);
    }
  }
  void Release(CPoint at) { kui::InjectMouseButton(Screen(at.x, at.y), VK_LBUTTON, false); }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  COwnerWnd owner_;
};

TEST_F(Tracker, EveryChangeIsHandedOverWithTheRectangleBeforeIt) {
  Queue(CPoint(200, 150), {CPoint(150, 120), CPoint(150, 120), CPoint(40, 30)});
  Release(CPoint(40, 30));
  ui_.Pump();
  EXPECT_EQ(owner_.result, TRUE);
  // Dragged from bottom right to top left: the band is inverted, as dragged.
  const std::vector<CRect> want = {CRect(200, 150, 200, 150), CRect(200, 150, 150, 120)};
  EXPECT_EQ(owner_.tracker.changes, want);
  EXPECT_EQ(owner_.tracker.m_rect, CRect(200, 150, 40, 30));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Tracker, WithoutInversionTheBandStaysRightAndBelowTheStart) {
  owner_.allowInvert = FALSE;
  Queue(CPoint(100, 100), {CPoint(50, 160)});
  Release(CPoint(50, 160));
  ui_.Pump();
  EXPECT_EQ(owner_.result, FALSE);  // no width
  EXPECT_EQ(owner_.tracker.m_rect, CRect(100, 100, 100, 160));
}

TEST_F(Tracker, EscapeRightButtonAndLostCaptureCancel) {
  enum Cause { kEscape, kRightButton, kCaptureLost };
  for (Cause cause : {kEscape, kRightButton, kCaptureLost}) {
    SCOPED_TRACE(static_cast<int>(cause));
    owner_.result = -1;
    owner_.tracker.changes.clear();
    clock_.Advance(1000);
    Queue(CPoint(10, 10), {CPoint(60, 60)});
    switch (cause) {
      case kEscape:
        kui::InjectKey(VK_ESCAPE, true);
        kui::InjectKey(VK_ESCAPE, false);
        break;
      case kRightButton:
        kui::InjectMouseButton(Screen(60, 60), VK_RBUTTON, true);
        kui::InjectMouseButton(Screen(60, 60), VK_RBUTTON, false);
        break;
      case kCaptureLost:
        owner_.whileTracking = [] { ::ReleaseCapture(); };
        ::PostMessage(owner_.m_hWnd, WM_RUN, 0, 0);
        break;
    }
    Release(CPoint(60, 60));
    ui_.Pump();
    EXPECT_EQ(owner_.result, FALSE);
    EXPECT_EQ(owner_.tracker.changes.size(), 1u);
    EXPECT_EQ(owner_.tracker.m_rect, CRect(10, 10, 10, 10));
    EXPECT_EQ(::GetCapture(), nullptr);
    owner_.whileTracking = nullptr;
  }
}

}  // namespace
