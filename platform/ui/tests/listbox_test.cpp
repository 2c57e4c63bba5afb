// The list box: sorted insertion and string search, item data, selection by mouse and keys in
// the three selection modes, item from point and the drag-list helper, scrolling and drawing.
#include <gtest/gtest.h>

#include <set>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/listbox.h"
#include "platform/ui/paintdc.h"

namespace {

class CParentWnd : public CWnd {
 public:
  std::vector<UINT> codes;
  BOOL Make() { return CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    codes.push_back(HIWORD(wParam));
    return TRUE;
  }
};

class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.Make());
  }
  void TearDown() override { ksys::SetClock(nullptr); }

  // A 200 x 100 list box at (10,10) with items of 20 pixels: five rows in view.
  void MakeBox(DWORD style, int items) {
    ASSERT_TRUE(box_.Create(WS_VISIBLE | LBS_NOTIFY | style, CRect(10, 10, 210, 110), &parent_, 3));
    box_.SetItemHeight(0, 20);
    for (int i = 0; i < items; ++i) {
      CString t;
      t.Format(L"item %d", i);
      box_.AddString(t);
    }
    ui_.Pump();
  }
  CPoint Row(int i) { return CPoint(30, (i - box_.GetTopIndex()) * 20 + 10); }
  void ClickRow(int i, int modifier = 0) {
    if (modifier) ui_.KeyDown(modifier);
    ui_.Click(box_.m_hWnd, Row(i));
    if (modifier) ui_.KeyUp(modifier);
  }
  std::set<int> Selected() {
    std::set<int> s;
    for (int i = 0; i < box_.GetCount(); ++i)
      if (box_.GetSel(i) > 0) s.insert(i);
    return s;
  }
  int SelChanges() { return static_cast<int>(std::count(parent_.codes.begin(), parent_.codes.end(), LBN_SELCHANGE)); }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CParentWnd parent_;
  CListBox box_;
};

TEST_F(ListBox, SortedInsertionSearchAndItemData) {
  MakeBox(LBS_SORT, 0);
  for (const wchar_t* s : {L"banana", L"Apple", L"cherry", L"apricot"}) {
    int at = box_.AddString(s);
    box_.SetItemData(at, static_cast<DWORD_PTR>(s[1]));
  }
  CString t;
  box_.GetText(0, t);
  EXPECT_EQ(t, CString(L"Apple"));
  box_.GetText(1, t);
  EXPECT_EQ(t, CString(L"apricot"));
  EXPECT_EQ(box_.GetItemData(3), static_cast<DWORD_PTR>(L'h'));  // cherry kept its data
  // InsertString keeps the place it is given, even in a sorted list.
  EXPECT_EQ(box_.InsertString(0, L"zebra"), 0);

  struct Find {
    int after;
    const wchar_t* text;
    bool exact;
    int want;
  };
  for (Find f : {Find{-1, L"AP", false, 1}, Find{1, L"ap", false, 2}, Find{2, L"ap", false, 1}, Find{-1, L"CHERRY", true, 4},
                 Find{-1, L"cher", true, LB_ERR}, Find{-1, L"kiwi", false, LB_ERR}, Find{4, L"", false, 0}}) {
    int got = f.exact ? box_.FindStringExact(f.after, f.text) : box_.FindString(f.after, f.text);
    EXPECT_EQ(got, f.want) << f.after << " " << CString(f.text).ToUtf8();
  }
  EXPECT_EQ(box_.DeleteString(0), 4);
  EXPECT_EQ(box_.DeleteString(9), LB_ERR);
  EXPECT_EQ(box_.GetTextLen(3), 6);
}

TEST_F(ListBox, MouseSelectsByTheListsMode) {
  struct Click {
    int row;
    int modifier;
    std::set<int> selected;
  };
  struct Case {
    const char* name;
    DWORD style;
    std::vector<Click> clicks;
  };
  const std::vector<Case> cases = {
      {"single", 0, {{1, 0, {1}}, {3, VK_CONTROL, {3}}}},
      {"multiple", LBS_MULTIPLESEL, {{1, 0, {1}}, {3, 0, {1, 3}}, {1, 0, {3}}}},
      {"extended",
       LBS_EXTENDEDSEL,
       {{1, 0, {1}}, {3, VK_SHIFT, {1, 2, 3}}, {0, VK_CONTROL, {0, 1, 2, 3}}, {2, VK_CONTROL, {0, 1, 3}}, {4, 0, {4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBox(c.style, 5);
    parent_.codes.clear();
    for (const Click& k : c.clicks) {
      ClickRow(k.row, k.modifier);
      EXPECT_EQ(Selected(), k.selected) << k.row;
    }
    EXPECT_EQ(SelChanges(), static_cast<int>(c.clicks.size()));
    if (c.style == 0) {
      EXPECT_EQ(box_.GetCurSel(), 3);
    } else {
      std::vector<int> items(8, -1);
      int n = box_.GetSelItems(8, items.data());
      EXPECT_EQ(n, static_cast<int>(c.clicks.back().selected.size()));
      EXPECT_EQ(box_.GetSelCount(), n);
    }
    box_.DestroyWindow();
  }
}

TEST_F(ListBox, KeysMoveTheSelectionAndScrollIntoView) {
  MakeBox(LBS_EXTENDEDSEL, 10);
  ClickRow(3);
  ui_.Key(VK_DOWN);
  EXPECT_EQ(Selected(), std::set<int>{4});
  ui_.KeyWith(VK_SHIFT, VK_DOWN);
  ui_.KeyWith(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(Selected(), (std::set<int>{4, 5, 6}));
  EXPECT_EQ(box_.GetTopIndex(), 2);  // row 6 came into view at the bottom
  ui_.Key(VK_HOME);
  EXPECT_EQ(Selected(), std::set<int>{0});
  EXPECT_EQ(box_.GetTopIndex(), 0);
  EXPECT_EQ(box_.GetCaretIndex(), 0);
}

TEST_F(ListBox, ItemFromPointAndTheDragListHelper) {
  MakeBox(WS_VSCROLL, 8);
  BOOL outside = TRUE;
  EXPECT_EQ(box_.ItemFromPoint(CPoint(20, 45), outside), 2u);
  EXPECT_FALSE(outside);
  // Beyond the last item of a short list, and outside the client area: the nearest item.
  CListBox small;
  ASSERT_TRUE(small.Create(WS_VISIBLE, CRect(220, 10, 320, 110), &parent_, 4));
  small.SetItemHeight(0, 20);
  small.AddString(L"a");
  small.AddString(L"b");
  EXPECT_EQ(small.ItemFromPoint(CPoint(20, 70), outside), 1u);
  EXPECT_TRUE(outside);
  EXPECT_EQ(small.ItemFromPoint(CPoint(20, -5), outside), 0u);
  EXPECT_TRUE(outside);
  CRect r;
  ASSERT_NE(box_.GetItemRect(2, &r), LB_ERR);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.bottom, 60);

  // LBItemFromPt takes screen points; with auto-scroll a point below the list scrolls it by one
  // item at most every 100 ms.
  EXPECT_EQ(LBItemFromPt(box_.m_hWnd, ktest::UiDriver::ToScreen(box_.m_hWnd, CPoint(20, 45)), FALSE), 2);
  CPoint below = ktest::UiDriver::ToScreen(box_.m_hWnd, CPoint(20, 130));
  EXPECT_EQ(LBItemFromPt(box_.m_hWnd, below, FALSE), -1);
  EXPECT_EQ(box_.GetTopIndex(), 0);
  clock_.Advance(1000);
  EXPECT_EQ(LBItemFromPt(box_.m_hWnd, below, TRUE), -1);
  EXPECT_EQ(box_.GetTopIndex(), 1);
  EXPECT_EQ(LBItemFromPt(box_.m_hWnd, below, TRUE), -1);
  EXPECT_EQ(box_.GetTopIndex(), 1);
  clock_.Advance(100);
  LBItemFromPt(box_.m_hWnd, below, TRUE);
  EXPECT_EQ(box_.GetTopIndex(), 2);
}

TEST_F(ListBox, ScrollRangeBarWheelAndHorizontalExtent) {
  MakeBox(WS_VSCROLL | WS_HSCROLL, 12);
  // Twelve items, the view holds five (four once the horizontal bar shows).
  EXPECT_EQ(box_.SetTopIndex(11), 0);
  EXPECT_EQ(box_.GetTopIndex(), 7);
  EXPECT_EQ(box_.SetTopIndex(12), LB_ERR);
  box_.SetTopIndex(0);
  ui_.Wheel(ktest::UiDriver::CenterOf(box_.m_hWnd), -120);
  EXPECT_EQ(box_.GetTopIndex(), 3);
  // The vertical bar's arrows at the top and bottom of the right edge.
  ui_.Click(box_.m_hWnd, CPoint(192, 5));
  EXPECT_EQ(box_.GetTopIndex(), 2);
  box_.SetHorizontalExtent(500);
  EXPECT_EQ(box_.GetHorizontalExtent(), 500);
  EXPECT_EQ(box_.SetTopIndex(11), 0);
  EXPECT_EQ(box_.GetTopIndex(), 8);
  // A click on the horizontal bar selects nothing.
  ui_.Click(box_.m_hWnd, CPoint(60, 92));
  EXPECT_EQ(box_.GetCurSel(), LB_ERR);
}

TEST_F(ListBox, SelectedItemsAreDrawnHighlighted) {
  MakeBox(0, 3);
  box_.SetCurSel(1);
  ui_.Pump();
  CClientDC dc(&box_);
  EXPECT_EQ(dc.GetPixel(150, 30), RGB(0, 120, 215));
  EXPECT_EQ(dc.GetPixel(150, 10), RGB(255, 255, 255));
}

}  // namespace
