// The rubber band that reports every change to its page, and the name edit that reports Enter
// and the loss of the focus.
#include <gtest/gtest.h>

#include "console/shell/MyTracker.h"
#include "console/shell/NameEdit.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/dialog.h"

namespace {

// A page that runs the band on a press, as the output settings page does, and normalises
// every rectangle it is handed.
class CMatrixPage : public CWnd {
 public:
  CMyTracker* tracker = nullptr;
  bool notify = true;
  std::vector<CRect> handed;      // as received
  std::vector<CRect> normalised;  // after the page normalised them in place
  CRect taken;                    // the normalised band after a successful drag
  BOOL result = -1;

  BOOL Make() { return CreateEx(0, nullptr, L"page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0); }
  ~CMatrixPage() override { delete tracker; }

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint point) {
    delete tracker;
    tracker = new CMyTracker;
    if (notify) tracker->m_hWndNotify = m_hWnd;
    result = tracker->TrackRubberBand(this, point, TRUE);
    if (result) {
      taken = tracker->m_rect;
      taken.NormalizeRect();
    }
  }
  afx_msg LRESULT OnTrackerChanged(WPARAM wParam, LPARAM) {
    auto* r = reinterpret_cast<CRect*>(wParam);
    handed.push_back(*r);
    r->NormalizeRect();
    normalised.push_back(*r);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMatrixPage, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_TRACKER_CHANGED, &CMatrixPage::OnTrackerChanged)
END_MESSAGE_MAP()

class SmallControls : public ::testing::Test {
 protected:
  void SetUp() override { ksys::SetClock(&clock_); }
  void TearDown() override { ksys::SetClock(nullptr); }
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
};

// Queues a band from `from` through `moves` to a release at the last point; the loop takes them
// in order (a posted message after each move keeps queued moves apart).
void QueueBand(HWND page, CPoint from, const std::vector<CPoint>& moves) {
  auto screen = [&](CPoint p) { return ktest::UiDriver::ToScreen(page, p); };
  kui::InjectMouseMove(screen(from));
  kui::InjectMouseButton(screen(from), VK_LBUTTON, true);
  for (CPoint m : moves) {
    kui::InjectMouseMove(screen(m));
    ::PostMessage(page, WM_NULL, 0, 0);
  }
  kui::InjectMouseButton(screen(moves.back()), VK_LBUTTON, false);
}

TEST_F(SmallControls, TheBandHandsEveryChangeToThePageWhichNormalisesIt) {
  CMatrixPage page;
  ASSERT_TRUE(page.Make());
  ui_.Pump();
  // From bottom right to top left: the rectangles handed over are inverted.
  QueueBand(page.m_hWnd, CPoint(300, 200), {CPoint(250, 180), CPoint(100, 50)});
  ui_.Pump();
  ASSERT_EQ(page.result, TRUE);
  const std::vector<CRect> handed = {CRect(300, 200, 300, 200), CRect(300, 200, 250, 180)};
  EXPECT_EQ(page.handed, handed);
  EXPECT_EQ(page.normalised[1], CRect(250, 180, 300, 200));
  // Normalising what it was handed does not disturb the band.
  EXPECT_EQ(page.tracker->m_rect, CRect(300, 200, 100, 50));
  EXPECT_EQ(page.taken, CRect(100, 50, 300, 200));

  // Without a window to notify the band still tracks.
  page.notify = false;
  page.handed.clear();
  clock_.Advance(1000);
  QueueBand(page.m_hWnd, CPoint(10, 10), {CPoint(60, 40)});
  ui_.Pump();
  EXPECT_EQ(page.result, TRUE);
  EXPECT_TRUE(page.handed.empty());
  EXPECT_EQ(page.taken, CRect(10, 10, 60, 40));
}

// Owners of a name edit (control id 16386) and of a second edit (1001) to move to: a plain
// window, and a dialog whose manager moves the focus with Tab. Both record WM_NAMEEDIT_DONE
// with the name edit's text at that moment.
template <class Base>
class CNameOwner : public Base {
 public:
  std::vector<std::pair<int, CString>> done;
  CNameEdit* edit = nullptr;
  CEdit other;
  ~CNameOwner() override { delete edit; }

  void MakeEdits() {
    edit = new CNameEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_CENTER, CRect(10, 10, 150, 30), this, 16386);
    edit->m_nID = 16386;
    edit->SetLimitText(20);
    other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 50, 150, 70), this, 1001);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NAMEEDIT_DONE) {
      CString text;
      edit->GetWindowText(text);
      done.push_back({static_cast<int>(wParam), text});
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};

TEST_F(SmallControls, TheNameEditReportsEnterAndThenTheClickElsewhere) {
  CNameOwner<CWnd> owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
  owner.MakeEdits();
  ui_.Pump();
  ui_.Click(owner.edit->m_hWnd);
  ASSERT_EQ(::GetFocus(), owner.edit->m_hWnd);
  ui_.Type(L"Lobby");
  EXPECT_TRUE(owner.done.empty());
  ui_.Key(VK_RETURN);
  ASSERT_EQ(owner.done.size(), 1u);
  EXPECT_EQ(owner.done[0], std::make_pair(16386, CString(L"Lobby")));
  ui_.Click(owner.other.m_hWnd);
  ASSERT_EQ(owner.done.size(), 2u);
  EXPECT_EQ(owner.done[1], std::make_pair(16386, CString(L"Lobby")));
}

TEST_F(SmallControls, TabbingAwayFromAnUnchangedNameEditStillReports) {
  kui::DialogTemplate t;
  t.style = WS_POPUP | DS_SETFONT;
  t.cx = 200;
  t.cy = 100;
  CNameOwner<CDialog> dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t, nullptr));
  dlg.MakeEdits();
  dlg.ShowWindow(SW_SHOW);
  ui_.Pump();
  dlg.edit->SetFocus();
  ui_.Pump();
  ui_.Key(VK_TAB);
  EXPECT_EQ(::GetFocus(), dlg.other.m_hWnd);
  ASSERT_EQ(dlg.done.size(), 1u);
  EXPECT_EQ(dlg.done[0].first, 16386);
  dlg.DestroyWindow();
}

}  // namespace
