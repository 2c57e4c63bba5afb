// The tool-tip control: the tip appears after the initial delay over a tool and goes when the
// mouse leaves, on a click, with its tool and after the auto-pop delay; the text, its width
// limit and the colours are what the tip shows.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/uihost.h"

namespace {

// An owner that relays every message to its tool tip, as the programs' windows do.
class COwner : public CWnd {
 public:
  CToolTipCtrl* tip = nullptr;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (tip && tip->m_hWnd) tip->RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
  }
};

class UiToolTip : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0));
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(tool_[i].Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20 + 100 * i, 20, 60 + 100 * i, 120),
                                  &owner_, 10 + i));
    ASSERT_TRUE(tip_.Create(&owner_));
    owner_.tip = &tip_;
    ASSERT_TRUE(tip_.AddTool(&tool_[0], L"-0.50db"));
    ASSERT_TRUE(tip_.AddTool(&tool_[1], L"Mute"));
    EXPECT_FALSE(tip_.AddTool(&tool_[1], L"again"));  // one entry per tool
    ui_.Pump();
  }
  void TearDown() override {
    owner_.tip = nullptr;
    tip_.DestroyWindow();
    owner_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  void Over(int i, CPoint at = CPoint(10, 10)) { ui_.MoveTo(ktest::UiDriver::ToScreen(tool_[i].m_hWnd, at)); }
  void Outside() { ui_.MoveTo(ktest::UiDriver::ToScreen(owner_.m_hWnd, CPoint(350, 250))); }
  bool Shown() const { return tip_.IsWindowVisible() != FALSE; }
  CString Text(int i) {
    CString s;
    tip_.GetText(s, &tool_[i]);
    return s;
  }
  CRect TipRect() {
    CRect r;
    tip_.GetWindowRect(&r);
    return r;
  }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 5, 3, 1, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  COwner owner_;
  CWnd tool_[2];
  CToolTipCtrl tip_;
};

TEST_F(UiToolTip, TheTipComesAfterTheInitialDelayBelowTheCursorAndGoesWhenTheMouseLeaves) {
  EXPECT_EQ(tip_.GetToolCount(), 2);
  Over(0);
  ui_.Advance(490);
  EXPECT_FALSE(Shown());
  ui_.Advance(20);
  ASSERT_TRUE(Shown());
  const CPoint cursor = ktest::UiDriver::ToScreen(tool_[0].m_hWnd, CPoint(10, 10));
  EXPECT_EQ(TipRect().left, cursor.x);
  EXPECT_GT(TipRect().top, cursor.y);
  Over(0, CPoint(12, 40));  // moving on the same tool keeps it
  EXPECT_TRUE(Shown());
  Outside();
  EXPECT_FALSE(Shown());
  ui_.Advance(1000);
  EXPECT_FALSE(Shown());

  // From one tip to the next tool the next tip follows after the short delay; it pops after 5 s.
  Over(0);
  ui_.Advance(500);
  ASSERT_TRUE(Shown());
  Over(1);
  EXPECT_FALSE(Shown());
  ui_.Advance(100);
  EXPECT_TRUE(Shown());
  ui_.Advance(4990);
  EXPECT_TRUE(Shown());
  ui_.Advance(20);
  EXPECT_FALSE(Shown());

  // A tool hidden under the tip takes its tip with it.
  Outside();
  Over(0);
  ui_.Advance(500);
  ASSERT_TRUE(Shown());
  tool_[0].ShowWindow(SW_HIDE);
  ui_.Advance(100);
  EXPECT_FALSE(Shown());
}

TEST_F(UiToolTip, AClickPutsTheTipAwayUntilTheMouseLeavesTheToolAndAnInactiveControlShowsNone) {
  Over(0);
  ui_.Advance(500);
  ASSERT_TRUE(Shown());
  ui_.Click(ktest::UiDriver::ToScreen(tool_[0].m_hWnd, CPoint(10, 10)));
  EXPECT_FALSE(Shown());
  Over(0, CPoint(11, 30));
  ui_.Advance(1000);
  EXPECT_FALSE(Shown());
  Outside();
  Over(0);
  ui_.Advance(500);
  EXPECT_TRUE(Shown());

  tip_.Activate(FALSE);
  EXPECT_FALSE(Shown());
  Outside();
  Over(1);
  ui_.Advance(1000);
  EXPECT_FALSE(Shown());
  tip_.Activate(TRUE);
  Outside();
  Over(1);
  ui_.Advance(500);
  EXPECT_TRUE(Shown());
}

TEST_F(UiToolTip, TheTipShowsItsTextInItsColoursWithinTheMaximumWidth) {
  tip_.SetMaxTipWidth(50);
  EXPECT_EQ(tip_.GetMaxTipWidth(), 50);
  tip_.SetTipBkColor(RGB(250, 250, 0));
  tip_.SetTipTextColor(RGB(0, 0, 0));
  EXPECT_EQ(tip_.GetTipBkColor(), RGB(250, 250, 0));
  EXPECT_EQ(Text(0), L"-0.50db");
  Over(0);
  ui_.Advance(500);
  ASSERT_TRUE(Shown());
  const CRect one = TipRect();
  ::UpdateWindow(tip_.m_hWnd);
  auto surface = kui::GetWindowSurface(tip_.m_hWnd);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->GetColor(0, 0), RGB(0, 0, 0));      // the frame in the text colour
  EXPECT_EQ(surface->GetColor(2, 2), RGB(250, 250, 0));  // the background
  int ink = 0;
  for (int y = 0; y < one.Height(); ++y)
    for (int x = 1; x < one.Width() - 1; ++x) ink += surface->GetColor(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 2 * one.Height());  // the text is drawn, not only the frame

  // A new text while the tip is up: the tip takes its size; words break within the width.
  tip_.UpdateTipText(L"Level of the first input", &tool_[0]);
  EXPECT_EQ(Text(0), L"Level of the first input");
  const CRect two = TipRect();
  EXPECT_GT(two.Height(), one.Height() * 2);
  EXPECT_LE(two.Width(), 50 + 8 + 20);  // the longest word may still stand out a little
  tip_.DelTool(&tool_[0]);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tip_.GetToolCount(), 1);
  EXPECT_EQ(Text(0), L"");
}

}  // namespace
