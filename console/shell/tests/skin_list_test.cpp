// The skinned report list: rows in alternating colours with the list's own selection colour,
// clicks posted as WM_SKINLIST_CLICK with the selection mark or -1, the header painted from its
// pictures and never painted over by the list, the off-screen DC's copy.
#include <gtest/gtest.h>

#include "console/shell/SkinListCtrl.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/paintdc.h"

namespace {

class CPageWnd : public CWnd {
 public:
  std::vector<std::pair<int, int>> clicks;  // (wParam, lParam) of WM_SKINLIST_CLICK
  BOOL Make() { return CreateEx(0, nullptr, L"page", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, 0); }

 protected:
  afx_msg LRESULT OnSkinListClick(WPARAM wParam, LPARAM lParam) {
    clicks.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPageWnd, CWnd)
  ON_MESSAGE(WM_SKINLIST_CLICK, &CPageWnd::OnSkinListClick)
END_MESSAGE_MAP()

class SkinList : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(page_.Make());
    // As the scheduler's day list is made: created, header subclassed, columns, rows.
    list_ = new CSkinListCtrl;
    ASSERT_TRUE(list_->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(20, 20, 420, 260), &page_, 1890));
    InitializeFlatSB(list_->m_hWnd);
    FlatSB_EnableScrollBar(list_->m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
    list_->m_wndHeader.SubclassWindow(list_->GetHeaderCtrl()->GetSafeHwnd());
    list_->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list_->m_nTag = 5;
    list_->InsertColumn(0, L"No", LVCFMT_CENTER, 40);
    list_->InsertColumn(1, L"Start & end of a long title", LVCFMT_LEFT, 90);
    list_->InsertColumn(2, L"Zone", LVCFMT_LEFT, 120);
    for (int i = 0; i < 4; ++i) {
      CString t;
      t.Format(L"%d", i + 1);
      list_->InsertItem(i, t);
    }
    ui_.Pump();
  }
  void TearDown() override {
    delete list_;
    ksys::SetClock(nullptr);
  }
  CPoint RowPoint(int row, int x = 200) {
    CRect r;
    list_->GetItemRect(row, &r, LVIR_BOUNDS);
    return CPoint(x, r.CenterPoint().y);
  }
  COLORREF Pixel(CWnd* w, CPoint p) {
    CClientDC dc(w);
    return dc.GetPixel(p.x, p.y);
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CPageWnd page_;
  CSkinListCtrl* list_ = nullptr;
};

TEST_F(SkinList, ClicksPostTheSelectionMarkOrMinusOneWithTheTag) {
  ui_.Click(list_->m_hWnd, RowPoint(2));
  ui_.Click(list_->m_hWnd, RowPoint(1, 10));
  // Below the last row: no row.
  CPoint below = RowPoint(3);
  below.y += 60;
  ui_.Click(list_->m_hWnd, below);
  const std::vector<std::pair<int, int>> want = {{2, 5}, {1, 5}, {-1, 5}};
  EXPECT_EQ(page_.clicks, want);
  EXPECT_EQ(list_->GetSelectionMark(), 1);
}

TEST_F(SkinList, RowsAlternateAndTheSelectionHasTheListsOwnColour) {
  ui_.Click(list_->m_hWnd, RowPoint(2));
  // Focused or not, the selected row has the list's selection colour, not the highlight.
  ASSERT_EQ(::GetFocus(), list_->m_hWnd);
  EXPECT_EQ(Pixel(list_, RowPoint(2, 120)), RGB(144, 238, 255));
  page_.SetFocus();
  ui_.Pump();
  struct Row {
    int row;
    COLORREF colour;
  };
  for (Row r : {Row{0, RGB(255, 255, 255)}, Row{1, RGB(247, 247, 247)}, Row{2, RGB(144, 238, 255)}, Row{3, RGB(247, 247, 247)}})
    EXPECT_EQ(Pixel(list_, RowPoint(r.row, 120)), r.colour) << r.row;
  // The selection survives the painting, and the painting leaves the list at rest.
  EXPECT_EQ(list_->GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_TRUE(kui::IsIdle());
  // Changed colours are used at the next paint.
  list_->m_clrSelect = RGB(10, 20, 30);
  list_->m_clrEvenRow = RGB(200, 250, 200);
  list_->Invalidate();
  ui_.Pump();
  EXPECT_EQ(Pixel(list_, RowPoint(2, 120)), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(list_, RowPoint(0, 120)), RGB(200, 250, 200));
}

TEST_F(SkinList, TheHeaderIsPaintedFromItsPicturesAndTheListLeavesItAlone) {
  CHeaderCtrl* header = list_->GetHeaderCtrl();
  EXPECT_EQ(header, &list_->m_wndHeader);
  CRect item;
  header->GetItemRect(1, &item);
  // The right edge picture of a column, the dark divider left of the next one.
  EXPECT_EQ(Pixel(header, CPoint(item.right - 2, 5)), RGB(186, 188, 192));
  EXPECT_EQ(Pixel(header, CPoint(item.right - 1, 5)), RGB(0, 0, 0));
  // The left edge picture of the first column.
  EXPECT_EQ(Pixel(header, CPoint(0, 5)), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(header, CPoint(1, 5)), RGB(236, 236, 236));

  // Repainting the list alone keeps the header's pixels.
  std::vector<COLORREF> before;
  for (int x = 0; x < 300; x += 7) before.push_back(Pixel(header, CPoint(x, 10)));
  list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  std::vector<COLORREF> after;
  for (int x = 0; x < 300; x += 7) after.push_back(Pixel(header, CPoint(x, 10)));
  EXPECT_EQ(after, before);
}

TEST_F(SkinList, HeaderTitlesAreCentredAndShowAnAmpersand) {
  // A title of one ampersand shows it (no mnemonic prefix); titles are centred whatever the
  // column's own alignment.
  list_->InsertColumn(3, L"&", LVCFMT_RIGHT, 60);
  ui_.Pump();
  CHeaderCtrl* header = list_->GetHeaderCtrl();
  auto darkColumns = [&](int column) {
    CRect r;
    header->GetItemRect(column, &r);
    std::vector<int> xs;
    for (int x = r.left + 2; x < r.right - 3; ++x)
      for (int y = 2; y < 19; ++y)
        if (GetRValue(Pixel(header, CPoint(x, y))) < 100) {
          xs.push_back(x);
          break;
        }
    return std::make_pair(xs, r);
  };
  for (int column : {0, 3}) {
    auto [xs, r] = darkColumns(column);
    ASSERT_FALSE(xs.empty()) << column;
    EXPECT_NEAR((xs.front() + xs.back()) / 2, (r.left + r.right) / 2, 3) << column;
  }
  // A title longer than its column stays inside it.
  auto [xs, r] = darkColumns(1);
  ASSERT_FALSE(xs.empty());
  EXPECT_LT(xs.back(), r.right - 2);
}

TEST_F(SkinList, TheMemoryDCCopiesItsRectangleToTheTarget) {
  CDC target;
  target.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&target, 40, 30);
  target.SelectObject(&bmp);
  target.FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
  {
    CSkinMemDC mem(CRect(0, 0, 20, 10), &target);
    mem.FillSolidRect(0, 0, 20, 10, RGB(200, 100, 50));
    EXPECT_EQ(target.GetPixel(5, 5), RGB(1, 2, 3));  // nothing reaches the target before the end
  }
  EXPECT_EQ(target.GetPixel(5, 5), RGB(200, 100, 50));
  EXPECT_EQ(target.GetPixel(19, 9), RGB(200, 100, 50));
  EXPECT_EQ(target.GetPixel(25, 5), RGB(1, 2, 3));
  EXPECT_EQ(target.GetPixel(5, 15), RGB(1, 2, 3));
}

}  // namespace
