// The drag-and-drop list boxes: reordering with the insertion mark, deferred selection of a
// click, auto-scroll near the edges, moving items into another list, Escape and drops away from
// any drag list.
#include <gtest/gtest.h>

#include <set>

#include "console/shell/DragListBoxEx.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/paintdc.h"

namespace {

// Drives drag list boxes with simulated mouse and keyboard input and checks item order, item data,
// selection and the pixels of the insertion mark. The fixture puts two multi-selection lists in
// one popup: a_ with ten items is the one dragged from, b_ with three can receive. Positions are
// given as a row plus an offset from its top and turned into screen points, so the same gestures
// work on a scrolled list. Time comes from a manual clock, so a test decides when an auto-scroll
// step falls due.
constexpr int kRowH = 20;
constexpr COLORREF kMark = RGB(255, 0, 0);

class DragList : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"dlg", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, 0));
    Make(a_, CRect(10, 10, 210, 170), 1000, L"a", 10);
    Make(b_, CRect(300, 10, 500, 170), 1001, L"b", 3);
    ui_.Pump();
  }
  // The clock is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { ksys::SetClock(nullptr); }

  // Eight rows of 20 pixels in view; items "<prefix><i>" with data 100 x list + i.
  void Make(CInterDragListBox& box, CRect r, UINT id, const wchar_t* prefix, int items, DWORD style = LBS_EXTENDEDSEL) {
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, r, &parent_, id));
    box.SetItemHeight(0, kRowH);
    for (int i = 0; i < items; ++i) {
      CString t;
      t.Format(L"%s%d", prefix, i);
      int at = box.AddString(t);
      box.SetItemData(at, static_cast<DWORD_PTR>((id - 999) * 100 + i));
    }
  }
  // The scroll position is subtracted from the row: with item 3 on top, row 5 at dy 2 gives client
  // y (5 - 3) * 20 + 2 = 42. The default dy aims at the middle of the row.
  static CPoint Row(CListBox& box, int row, int dy = kRowH / 2) {
    return ktest::UiDriver::ToScreen(box.m_hWnd, CPoint(60, (row - box.GetTopIndex()) * kRowH + dy));
  }
  // The modifier stays down until after the button is up, because a click on a selected item is
  // settled only at the release.
  void ClickRow(CListBox& box, int row, int modifier = 0) {
    if (modifier) ui_.KeyDown(modifier);
    ui_.Click(Row(box, row));
    if (modifier) ui_.KeyUp(modifier);
  }
  static std::vector<CString> Texts(CListBox& box) {
    std::vector<CString> v;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString t;
      box.GetText(i, t);
      v.push_back(t);
    }
    return v;
  }
  static std::vector<CString> Names(std::initializer_list<const wchar_t*> names) { return {names.begin(), names.end()}; }
  // GetSel returns a negative value on error, so only results above 0 count as selected.
  static std::set<int> Selected(CListBox& box) {
    std::set<int> s;
    for (int i = 0; i < box.GetCount(); ++i)
      if (box.GetSel(i) > 0) s.insert(i);
    return s;
  }
  // Samples a single pixel at x 100. Callers pass a y one pixel below a row's top edge, e.g. 4 *
  // 20 + 1 = 81 for the mark before item 4 of an unscrolled list.
  static bool MarkAt(CListBox& box, int clientY) {
    CClientDC dc(&box);
    return dc.GetPixel(100, clientY) == kMark;
  }

  // Declared ahead of ui_, which is given its address, so it is constructed first and destroyed
  // last.
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CWnd parent_;
  CInterDragListBox a_, b_;
};

TEST_F(DragList, DroppedItemsLandAtTheMarkWithTheirDataAndStaySelected) {
  ClickRow(a_, 0);
  ClickRow(a_, 1, VK_SHIFT);
  ASSERT_EQ(Selected(a_), (std::set<int>{0, 1}));
  // Pressing on an already selected item must leave both selected, otherwise a0 alone would be
  // dragged.
  ui_.Press(Row(a_, 0));
  ui_.MoveTo(Row(a_, 2));
  ui_.MoveTo(Row(a_, 4, 2));  // just below the top of item 4: the mark before it
  EXPECT_TRUE(MarkAt(a_, 4 * kRowH + 1));
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_DRAGLIST_DROP)));
  ui_.Release(Row(a_, 4, 2));
  // The mark stood before index 4, but both dragged items came from above it, so they land at 4 -
  // 2 = 2 and at 3.
  EXPECT_EQ(Texts(a_), Names({L"a2", L"a3", L"a0", L"a1", L"a4", L"a5", L"a6", L"a7", L"a8", L"a9"}));
  EXPECT_EQ(a_.GetItemData(2), 100u);
  EXPECT_EQ(a_.GetItemData(3), 101u);
  EXPECT_EQ(Selected(a_), (std::set<int>{2, 3}));
  EXPECT_EQ(a_.GetTopIndex(), 0);
  EXPECT_FALSE(MarkAt(a_, 4 * kRowH + 1));
  EXPECT_EQ(a_.m_nDragState, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DragList, AClickWithoutMovingSelectsOnlyTheClickedItemUnlessCtrlIsHeld) {
  struct Case {
    int modifier;
    std::set<int> selected;
  };
  for (Case c : {Case{0, {1}}, Case{VK_CONTROL, {0, 2}}}) {
    // The plain click on row 0 drops what the previous case left selected, so both cases start
    // from items 0 to 2. Clicking row 1 then leaves {1}, or with Ctrl takes 1 out and leaves {0,
    // 2}.
    ClickRow(a_, 0);
    ClickRow(a_, 2, VK_SHIFT);
    ASSERT_EQ(Selected(a_).size(), 3u);
    ClickRow(a_, 1, c.modifier);
    EXPECT_EQ(Selected(a_), c.selected) << c.modifier;
    EXPECT_EQ(a_.m_nDragState, 0);
    EXPECT_EQ(Texts(a_).front(), CString(L"a0"));
  }
}

TEST_F(DragList, ASortedListIgnoresDropsOnItsOwnItems) {
  CInterDragListBox sorted;
  // LBS_SORT replaces the default style argument, so this list is single-selection as well as
  // sorted.
  Make(sorted, CRect(10, 180, 210, 280), 1002, L"s", 4, LBS_SORT);
  ui_.Pump();
  ClickRow(sorted, 0);
  // The release at y 62 is just below the top of s3; an unsorted list would end as s1, s2, s0, s3.
  ui_.Drag(Row(sorted, 0), Row(sorted, 3, 2));
  EXPECT_EQ(Texts(sorted), Names({L"s0", L"s1", L"s2", L"s3"}));
}

TEST_F(DragList, APlainDragListDropsOnlyOnItself) {
  CDragListBoxEx plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(10, 180, 210, 280), &parent_, 1003));
  plain.SetItemHeight(0, kRowH);
  for (const wchar_t* s : {L"p0", L"p1", L"p2", L"p3"}) plain.AddString(s);
  ui_.Pump();
  ClickRow(plain, 0);
  // Released over the dialog beside it: nothing moves.
  ui_.Drag(Row(plain, 0), ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(250, 250)));
  EXPECT_EQ(Texts(plain), Names({L"p0", L"p1", L"p2", L"p3"}));
  // A second on the manual clock separates the next press from the earlier one on the same row.
  clock_.Advance(1000);
  ui_.Drag(Row(plain, 0), Row(plain, 2, 2));
  EXPECT_EQ(Texts(plain), Names({L"p1", L"p0", L"p2", L"p3"}));
  EXPECT_EQ(plain.GetCurSel(), 1);
}

TEST_F(DragList, NearTheBottomEdgeTheListScrollsEvery50msAndTheMarkFollows) {
  for (int i = 10; i < 20; ++i) {
    CString t;
    t.Format(L"a%d", i);
    a_.AddString(t);
  }
  ClickRow(a_, 2);
  ui_.Press(Row(a_, 2));
  // y 142 is 18 pixels above the bottom edge at 160. The stop 10 pixels higher, 28 from the edge,
  // starts the drag outside the scroll zone, so the 50 ms run from the second move.
  CPoint hold = ktest::UiDriver::ToScreen(a_.m_hWnd, CPoint(60, 142));  // within one row of the bottom
  ui_.MoveTo(CPoint(hold.x, hold.y - 10));
  ui_.MoveTo(hold);
  EXPECT_EQ(a_.GetTopIndex(), 0);
  EXPECT_TRUE(MarkAt(a_, 141));
  ui_.Advance(49);
  EXPECT_EQ(a_.GetTopIndex(), 0);
  for (int top = 1; top <= 12; ++top) {
    // 49 ms have already passed, so the first step needs 1 ms more and each later one a full 50.
    ui_.Advance(top == 1 ? 1 : 50);
    EXPECT_EQ(a_.GetTopIndex(), top);
    EXPECT_TRUE(MarkAt(a_, 141)) << top;  // the mark before the item now under the pointer
  }
  // Twelve is as far as twenty items in eight rows go; the mark stays.
  ui_.Advance(200);
  EXPECT_EQ(a_.GetTopIndex(), 12);
  EXPECT_TRUE(MarkAt(a_, 141));
  ui_.Release(hold);
  // Item a2 went before a19, the last but one place; the list stays where it was scrolled.
  std::vector<CString> t = Texts(a_);
  // With item 12 on top the pointer is over item 12 + 7 = 19; taking a2 out from above it makes
  // the final place 18.
  EXPECT_EQ(t[18], CString(L"a2"));
  EXPECT_EQ(t[19], CString(L"a19"));
  EXPECT_EQ(a_.GetTopIndex(), 12);
}

TEST_F(DragList, SelectedItemsMoveIntoTheOtherListAtItsMark) {
  ClickRow(a_, 0);
  ClickRow(a_, 1, VK_SHIFT);
  ui_.Press(Row(a_, 0));
  ui_.MoveTo(Row(a_, 3));
  // y 70 is the exact middle of row 3, so a mark before item 3 or before item 4 is accepted.
  EXPECT_TRUE(MarkAt(a_, 3 * kRowH + 1) || MarkAt(a_, 4 * kRowH + 1));
  ui_.MoveTo(Row(b_, 1, 2));
  // The other list shows the mark; this one's is gone.
  EXPECT_TRUE(MarkAt(b_, kRowH + 1));
  EXPECT_FALSE(MarkAt(a_, 3 * kRowH + 1));
  EXPECT_FALSE(MarkAt(a_, 4 * kRowH + 1));
  EXPECT_EQ(a_.m_hWndTarget, b_.m_hWnd);
  ui_.Release(Row(b_, 1, 2));
  // Nothing was taken out of b_, so the index needs no correction: the mark before index 1 puts
  // the items at 1 and 2.
  EXPECT_EQ(Texts(b_), Names({L"b0", L"a0", L"a1", L"b1", L"b2"}));
  EXPECT_EQ(b_.GetItemData(1), 100u);
  EXPECT_EQ(b_.GetItemData(2), 101u);
  EXPECT_EQ(Selected(b_), (std::set<int>{1, 2}));
  EXPECT_EQ(Texts(a_).front(), CString(L"a2"));
  EXPECT_EQ(a_.GetCount(), 8);
  EXPECT_FALSE(MarkAt(b_, kRowH + 1));
  EXPECT_EQ(a_.m_hWndTarget, nullptr);
}

TEST_F(DragList, EscapeOrADropAwayFromAnyDragListChangesNothing) {
  enum Ending { kEscapeOverOtherList, kEscapeOverOwnList, kReleaseOverParent };
  for (Ending e : {kEscapeOverOtherList, kEscapeOverOwnList, kReleaseOverParent}) {
    SCOPED_TRACE(static_cast<int>(e));
    clock_.Advance(1000);
    ClickRow(a_, 1);
    ui_.Press(Row(a_, 1));
    ui_.MoveTo(Row(a_, 3));
    CPoint over = e == kEscapeOverOtherList ? Row(b_, 1, 2) : e == kEscapeOverOwnList ? Row(a_, 4, 2)
                                                                                       : ktest::UiDriver::ToScreen(parent_.m_hWnd, CPoint(250, 250));
    ui_.MoveTo(over);
    if (e == kReleaseOverParent) {
      EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_NO));
    } else {
      ui_.Key(VK_ESCAPE);
      EXPECT_EQ(a_.m_nDragState, 0);
      EXPECT_EQ(::GetCapture(), nullptr);
      EXPECT_FALSE(MarkAt(b_, kRowH + 1));
      EXPECT_FALSE(MarkAt(a_, 4 * kRowH + 1));
    }
    // After Escape the button is still down, so this release reaches a list with no drag under way
    // and must not drop anything.
    ui_.Release(over);
    EXPECT_EQ(a_.GetCount(), 10);
    EXPECT_EQ(Texts(a_)[1], CString(L"a1"));
    EXPECT_EQ(b_.GetCount(), 3);
  }
}

}  // namespace
