// The bitmap scroll bar: its geometry and look, line steps on the arrows and page steps on the
// track with their 200 ms repeats, thumb drags with their limits, the notices its parent
// receives (console and remote-client numbers), a bar that ignores the mouse, and a thumb
// without room to travel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/skin/ImgScrollBar.h"
#include "platform/gdi/resources.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace {

constexpr UINT kUp = 9101, kThumb = 9102, kDown = 9103, kTrack = 9104, kUpPressed = 9105, kDownPressed = 9106,
               kShortTrack = 9107;
constexpr COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 200), kGrey = RGB(90, 90, 90),
                   kYellow = RGB(220, 220, 0), kCyan = RGB(0, 220, 220);

void Register(UINT id, int w, int h, COLORREF c) {
  kgdi::RegisterBitmapResource(id, [w, h, c] { return std::make_shared<kgdi::Surface>(w, h, kgdi::ToPixel(c)); });
}

const bool kRegistered = [] {
  Register(kUp, 17, 16, kRed);
  Register(kThumb, 17, 32, kGreen);
  Register(kDown, 17, 16, kBlue);
  Register(kTrack, 17, 200, kGrey);
  Register(kUpPressed, 17, 16, kYellow);
  Register(kDownPressed, 17, 16, kCyan);
  Register(kShortTrack, 17, 66, kGrey);  // 16 + 1 + 32 + 1 + 16: the thumb cannot travel
  return true;
}();

struct Notice {
  UINT msg;
  WPARAM pos;
  LPARAM id;
  bool operator==(const Notice&) const = default;
};

class CNoticeWnd : public CWnd {
 public:
  std::vector<Notice> got;
  std::vector<int> Positions() const {
    std::vector<int> v;
    for (auto& n : got) v.push_back(static_cast<int>(n.pos));
    return v;
  }

 protected:
  LRESULT OnPos4(WPARAM w, LPARAM l) { return Note(WM_USER + 4, w, l); }
  LRESULT OnPos5(WPARAM w, LPARAM l) { return Note(WM_USER + 5, w, l); }
  LRESULT OnPos6(WPARAM w, LPARAM l) { return Note(WM_USER + 6, w, l); }
  LRESULT Note(UINT m, WPARAM w, LPARAM l) {
    got.push_back({m, w, l});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoticeWnd, CWnd)
  ON_MESSAGE(WM_USER + 4, &CNoticeWnd::OnPos4)
  ON_MESSAGE(WM_USER + 5, &CNoticeWnd::OnPos5)
  ON_MESSAGE(WM_USER + 6, &CNoticeWnd::OnPos6)
END_MESSAGE_MAP()

class ImgScrollBarTest : public ::testing::Test {
 protected:
  static constexpr int kBarX = 10, kBarY = 20, kId = 77;

  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 120, 300, nullptr, 0));
  }
  void TearDown() override {
    bar_.reset();
    parent_.DestroyWindow();
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  CImgScrollBar& Make(CImgScrollBar::Notices notices = CImgScrollBar::kConsoleNotices, UINT track = kTrack) {
    bar_ = std::make_unique<CImgScrollBar>(notices);
    EXPECT_TRUE(bar_->Create(kBarX, kBarY, &parent_, kId, kUp, kThumb, kDown, track, kUpPressed, kDownPressed));
    ui_->Pump();
    return *bar_;
  }
  CPoint At(int y) const { return ktest::UiDriver::ToScreen(bar_->m_hWnd, CPoint(5, y)); }
  // The bar's pixel at (5, y) as shown in the owner's surface.
  COLORREF Shown(int y) const { return kui::GetWindowSurface(parent_.m_hWnd)->GetColor(kBarX + 5, kBarY + y); }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  CNoticeWnd parent_;
  std::unique_ptr<CImgScrollBar> bar_;
};

TEST_F(ImgScrollBarTest, TakesTheTracksSizeAndDrawsArrowsAndThumbWhereThePositionSays) {
  CImgScrollBar& bar = Make();
  CRect rc;
  bar.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(17, 200));
  EXPECT_EQ(bar.m_rcUp, CRect(0, 0, 17, 16));
  EXPECT_EQ(bar.m_rcDown, CRect(0, 184, 17, 200));
  EXPECT_EQ(bar.m_nThumbTopMin, 17);
  EXPECT_EQ(bar.m_nThumbTopMax, 151);
  EXPECT_EQ(bar.m_rcThumb, CRect(0, 17, 17, 183));  // no range: the whole travel
  EXPECT_EQ(bar.m_nLineStep, 1);
  EXPECT_EQ(bar.m_nPageStep, 10);
  EXPECT_FALSE(bar.m_bInputEnabled);
  EXPECT_EQ(Shown(5), kRed);
  EXPECT_EQ(Shown(16), kGrey);
  EXPECT_EQ(Shown(17), kGreen);
  EXPECT_EQ(Shown(190), kBlue);

  // SetPos places the thumb linearly, clamps, redraws at once and never tells the owner.
  bar.m_nMax = 100;
  struct Case {
    int pos, expectPos, top;
  } cases[] = {{50, 50, 84}, {100, 100, 151}, {250, 100, 151}, {-3, 0, 17}, {1, 1, 18}};
  for (const Case& c : cases) {
    bar.SetPos(c.pos);
    EXPECT_EQ(bar.m_nPos, c.expectPos) << c.pos;
    EXPECT_EQ(bar.m_rcThumb, CRect(0, c.top, 17, c.top + 32)) << c.pos;
    EXPECT_EQ(Shown(c.top), kGreen) << c.pos;
    EXPECT_EQ(Shown(c.top - 1), kGrey) << c.pos;
  }
  ui_->Pump();
  EXPECT_TRUE(parent_.got.empty());

  bar.SetRange(-5);
  EXPECT_EQ(bar.m_nMax, 0);
  bar.SetSteps(2, 7);
  EXPECT_EQ(bar.m_nLineStep, 2);
  EXPECT_EQ(bar.m_nPageStep, 7);
}

TEST_F(ImgScrollBarTest, ArrowsStepOnPressAndEvery200msUntilReleasedWithClampedNotices) {
  CImgScrollBar& bar = Make();
  bar.m_bInputEnabled = TRUE;
  bar.m_nMax = 10;
  bar.m_nLineStep = 3;

  ui_->Press(At(190));
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{3}));
  EXPECT_EQ(parent_.got[0], (Notice{WM_IMGSCROLL_POS, 3, kId}));
  EXPECT_EQ(Shown(190), kCyan);  // pressed look
  ui_->Advance(199);
  EXPECT_EQ(parent_.got.size(), 1u);
  ui_->Advance(1);
  ui_->Advance(600);  // passes the end: the notice still comes, with the clamped position
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{3, 6, 9, 10, 10}));
  ui_->Release(At(190));
  EXPECT_EQ(Shown(190), kBlue);
  ui_->Advance(1000);
  EXPECT_EQ(parent_.got.size(), 5u);

  // The up arrow repeats wherever the mouse goes while the button is held.
  parent_.got.clear();
  ui_->Press(At(5));
  ui_->MoveTo(ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(100, 280)));
  ui_->Advance(800);
  ui_->Release(ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(100, 280)));
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{7, 4, 1, 0, 0}));
  EXPECT_EQ(bar.m_nPos, 0);

  // Without a range the arrows report the unchanged position 0.
  parent_.got.clear();
  bar.m_nMax = 0;
  ui_->Click(At(190));
  ui_->Click(At(5));
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{0, 0}));
  EXPECT_EQ(bar.m_rcThumb, CRect(0, 17, 17, 183));
}

TEST_F(ImgScrollBarTest, HeldTrackPagesEvery200msUntilTheThumbReachesTheClickedRow) {
  CImgScrollBar& bar = Make();
  bar.m_bInputEnabled = TRUE;
  bar.m_nMax = 100;
  bar.SetPos(0);  // a new range shows once the thumb is placed

  ui_->Press(At(150));
  ui_->Advance(3000);
  ui_->Release(At(150));
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_GE(bar.m_rcThumb.bottom, 150);
  EXPECT_LT(bar.m_rcThumb.top, 150);

  // Above the thumb: pages up, the clamped position is reported, and the repeat stops at once
  // when the thumb is already past the row.
  parent_.got.clear();
  bar.SetPos(5);  // thumb at 23
  ui_->Press(At(20));
  ui_->Advance(1000);
  ui_->Release(At(20));
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{0, 0}));

  // Rows on the up arrow's bottom edge or the thumb's bottom edge start no page step.
  bar.SetPos(50);  // thumb 84..116
  parent_.got.clear();
  for (int y : {16, 116}) {
    ui_->Press(At(y));
    ui_->Advance(600);
    ui_->Release(At(y));
  }
  EXPECT_TRUE(parent_.got.empty());
  EXPECT_EQ(bar.m_nPos, 50);
}

TEST_F(ImgScrollBarTest, DraggedThumbReportsItsPositionAndStopsAtTheLimits) {
  CImgScrollBar& bar = Make();
  bar.m_bInputEnabled = TRUE;
  bar.m_nMax = 100;
  bar.SetPos(0);

  ui_->Press(At(30));  // on the thumb (17..49)
  EXPECT_TRUE(parent_.got.empty());
  ui_->MoveTo(At(97));  // top 84: half way
  ui_->MoveTo(At(400));  // far below: stops at the bottom limit
  EXPECT_EQ(bar.m_rcThumb.top, 151);
  ui_->MoveTo(At(150));  // back, but not past where the limit was reached: no move
  EXPECT_EQ(bar.m_rcThumb.top, 151);
  ui_->MoveTo(At(97));
  ui_->MoveTo(At(90));  // now it follows again
  ui_->Release(At(90));  // the driver moves to the release point first: one more step in place
  EXPECT_EQ(parent_.Positions(), (std::vector<int>{50, 100, 100, 100, 94, 94}));
  EXPECT_EQ(parent_.got[0].id, kId);
  EXPECT_EQ(bar.m_rcThumb.top, 144);  // dropped where it was
  EXPECT_EQ(Shown(144), kGreen);
  ui_->Advance(1000);
  EXPECT_EQ(parent_.got.size(), 6u);
}

TEST_F(ImgScrollBarTest, NoticeNumbersFollowTheBuild) {
  struct Case {
    CImgScrollBar::Notices notices;
    UINT step, drag;
  } cases[] = {{CImgScrollBar::kConsoleNotices, WM_IMGSCROLL_POS, WM_IMGSCROLL_POS},
               {CImgScrollBar::kRemoteNotices, WM_USER + 6, WM_USER + 5}};
  for (const Case& c : cases) {
    parent_.got.clear();
    CImgScrollBar& bar = Make(c.notices);
    bar.m_bInputEnabled = TRUE;
    bar.m_nMax = 100;
    ui_->Click(At(190));        // arrow
    ui_->Drag(At(30), At(40), 1);  // thumb: a step to 40, and one in place at the release
    ASSERT_EQ(parent_.got.size(), 3u);
    EXPECT_EQ(parent_.got[0], (Notice{c.step, 1, kId}));
    EXPECT_EQ(parent_.got[1].msg, c.drag);
    EXPECT_EQ(parent_.got[2].msg, c.drag);
  }
}

TEST_F(ImgScrollBarTest, BarWithoutInputIgnoresPressesButShowsAndForgetsTheHover) {
  CImgScrollBar& bar = Make();
  bar.m_nMax = 100;
  ui_->Press(At(190));
  ui_->Advance(600);
  ui_->Release(At(190));
  EXPECT_TRUE(parent_.got.empty());
  EXPECT_EQ(bar.m_nPos, 0);
  EXPECT_EQ(::GetCapture(), nullptr);

  ui_->MoveTo(At(5));
  ui_->MoveTo(At(6));  // each move draws the states of the move before
  EXPECT_EQ(bar.m_nUpState, 1);
  ui_->MoveTo(ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(100, 280)));  // off the bar
  EXPECT_EQ(bar.m_nUpState, 1);
  ui_->Advance(100);  // the hover timer sees the cursor gone
  EXPECT_EQ(bar.m_nUpState, 0);
}

TEST_F(ImgScrollBarTest, ThumbWithoutRoomToTravelIgnoresDrags) {
  CImgScrollBar& bar = Make(CImgScrollBar::kConsoleNotices, kShortTrack);
  ASSERT_EQ(bar.m_nThumbTopMin, bar.m_nThumbTopMax);
  bar.m_bInputEnabled = TRUE;
  bar.m_nMax = 10;
  bar.SetPos(5);
  EXPECT_EQ(bar.m_rcThumb.top, 17);
  ui_->Drag(At(20), At(60), 4);
  ui_->Drag(At(20), At(0), 4);
  EXPECT_TRUE(parent_.got.empty());
  EXPECT_EQ(bar.m_nPos, 5);
  EXPECT_EQ(bar.m_rcThumb.top, 17);
}

// A list's bar steps by a line for each notch of the wheel, over the bar itself or over the list
// its owner draws (the remote client's numbers too); a fader takes no wheel; nothing moves past
// the ends.
TEST_F(ImgScrollBarTest, AListsBarStepsByTheWheelOverItselfAndOverItsListAFaderDoesNot) {
  CImgScrollBar& bar = Make(CImgScrollBar::kRemoteNotices);
  bar.m_bInputEnabled = TRUE;
  bar.m_nMax = 3;
  ui_->Wheel(At(100), -120);
  EXPECT_TRUE(parent_.got.empty()) << "a fader moved by the wheel";
  bar.m_bWheel = TRUE;
  ui_->Wheel(At(100), -120);
  ui_->Wheel(At(100), -240);
  ui_->Wheel(At(100), -120);  // at the end: no notice
  EXPECT_EQ(parent_.got, (std::vector<Notice>{{WM_USER + 6, 1, kId}, {WM_USER + 6, 3, kId}}));
  EXPECT_EQ(bar.m_nPos, 3);
  // The owner's list beside the bar: the owner hands the wheel to the bar.
  const CRect list(40, 20, 110, 220);
  const CPoint overList = ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(60, 100));
  EXPECT_TRUE(kskin::WheelToList(&parent_, 0, 120, overList, {{list, &bar}}));
  ui_->Pump();
  EXPECT_EQ(bar.m_nPos, 2);
  EXPECT_FALSE(kskin::WheelToList(&parent_, 0, 120, ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(60, 250)), {{list, &bar}}));
  EXPECT_EQ(bar.m_nPos, 2);
}

}  // namespace
