// Image lists: pictures cut from a resource strip and drawn without their transparent colour;
// the drag image drawn over the window it is locked to, clipped to it, following DragMove and
// leaving the window as it was (keeping what the window painted meanwhile).
#include "platform/ui/imagelist.h"

#include <gtest/gtest.h>

#include "platform/gdi/resources.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"

namespace {

constexpr UINT kStrip = 60991;
constexpr COLORREF kMagenta = RGB(255, 0, 255), kRed = RGB(200, 0, 0), kBlue = RGB(0, 0, 200);
constexpr COLORREF kBack = RGB(10, 20, 30), kChildBack = RGB(40, 50, 60);

// Two 10 x 8 pictures: red and blue, each with a transparent top-left pixel.
const bool kRegistered = kgdi::RegisterBitmapResource(kStrip, [] {
  auto s = std::make_shared<kgdi::Surface>(20, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 20; ++x) s->Row(y)[x] = kgdi::ToPixel(x < 10 ? kRed : kBlue);
  s->Row(0)[0] = s->Row(0)[10] = kgdi::ToPixel(kMagenta);
  return s;
});

class CFilledWnd : public CWnd {
 public:
  COLORREF fill = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, fill);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFilledWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class ImageList : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    top_.fill = kBack;
    child_.fill = kChildBack;
    ASSERT_TRUE(top_.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, 0));
    ASSERT_TRUE(child_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 70), &top_, 1));
    ui_.Pump();
    ASSERT_TRUE(list_.Create(kStrip, 10, 0, kMagenta));
  }
  void TearDown() override {
    CImageList::EndDrag();
    top_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  COLORREF At(int x, int y) { return kui::GetWindowSurface(top_.m_hWnd)->GetColor(x, y); }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 0, 1, 10, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CFilledWnd top_, child_;
  CImageList list_;
};

TEST_F(ImageList, PicturesAreCutFromTheStripAndDrawnWithoutTheirMaskColour) {
  EXPECT_EQ(list_.GetImageCount(), 2);
  EXPECT_EQ(list_.GetImageSize(), CSize(10, 8));
  {
    CClientDC dc(&top_);
    EXPECT_TRUE(list_.Draw(&dc, 1, CPoint(150, 5)));
    EXPECT_FALSE(list_.Draw(&dc, 2, CPoint(150, 5)));
  }
  EXPECT_EQ(At(150, 5), kBack) << "transparent pixel";
  EXPECT_EQ(At(151, 5), kBlue);
  EXPECT_EQ(At(159, 12), kBlue);
  EXPECT_EQ(At(160, 12), kBack);
}

TEST_F(ImageList, TheDragImageFollowsTheMouseOverItsWindowAndLeavesItAsItWas) {
  EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1))) << "no drag yet";
  ASSERT_TRUE(list_.BeginDrag(0, CPoint(5, 4)));
  ASSERT_TRUE(CImageList::DragEnter(&child_, CPoint(30, 20)));
  // The picture's corner is at (25, 16) of the child, (45, 36) of the top-level window.
  EXPECT_EQ(At(45, 36), kChildBack) << "transparent pixel";
  EXPECT_EQ(At(46, 36), kRed);
  EXPECT_EQ(At(54, 43), kRed);
  EXPECT_EQ(At(55, 43), kChildBack);
  kui::DragImageState state = kui::GetDragImageState();
  EXPECT_TRUE(state.dragging);
  EXPECT_TRUE(state.shown);
  EXPECT_EQ(state.lock, child_.m_hWnd);
  EXPECT_EQ(state.rect, CRect(145, 136, 155, 144));

  // A paint under the picture while it is shown stays when the picture moves on.
  {
    CClientDC dc(&child_);
    dc.SetPixel(30, 20, RGB(1, 2, 3));
  }
  ASSERT_TRUE(CImageList::DragMove(CPoint(60, 30)));
  EXPECT_EQ(At(50, 40), RGB(1, 2, 3));
  EXPECT_EQ(At(46, 37), kChildBack);
  EXPECT_EQ(At(76, 47), kRed);

  ASSERT_TRUE(CImageList::DragShowNolock(FALSE));
  EXPECT_EQ(At(76, 47), kChildBack);
  EXPECT_FALSE(kui::GetDragImageState().shown);
  ASSERT_TRUE(CImageList::DragShowNolock(TRUE));
  EXPECT_EQ(At(76, 47), kRed);

  ASSERT_TRUE(CImageList::DragLeave(&child_));
  EXPECT_EQ(At(76, 47), kChildBack);
  CImageList::EndDrag();
  EXPECT_FALSE(kui::GetDragImageState().dragging);
  EXPECT_FALSE(CImageList::DragEnter(&child_, CPoint(1, 1)));
}

TEST_F(ImageList, TheDragImageIsClippedToItsWindow) {
  ASSERT_TRUE(list_.BeginDrag(1, CPoint(0, 0)));
  ASSERT_TRUE(CImageList::DragEnter(&child_, CPoint(95, 45)));  // 5 x 5 of it lies inside
  EXPECT_EQ(At(119, 69), kBlue);
  EXPECT_EQ(At(120, 69), kBack) << "beside the child: the parent's own pixels";
  EXPECT_EQ(At(119, 70), kBack);
  CImageList::DragMove(CPoint(-20, -20));  // wholly outside
  EXPECT_FALSE(kui::GetDragImageState().shown);
  EXPECT_EQ(At(119, 69), kChildBack);
  EXPECT_EQ(At(15, 15), kBack);
}

}  // namespace
