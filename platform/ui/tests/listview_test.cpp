// The report list view and its header: columns and items, selection by mouse and keys with the
// selection mark and NM_CLICK, custom drawing stages and colours, grid lines and full-row
// selection, header clicks and column resizing, scrolling.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/listview.h"
#include "platform/ui/paintdc.h"

namespace {

// The list's parent: records the notifications and lets a test answer them.
class CParentWnd : public CWnd {
 public:
  std::vector<UINT> codes;
  std::vector<NMITEMACTIVATE> clicks;
  std::vector<NMLISTVIEW> changes;
  std::function<LRESULT(NMHDR*)> answer;

  BOOL Make() { return CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0); }

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->code != NM_CUSTOMDRAW) codes.push_back(nm->code);
    if (nm->code == NM_CLICK || nm->code == NM_DBLCLK || nm->code == NM_RCLICK) clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(lParam));
    if (nm->code == LVN_ITEMCHANGED) changes.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
    *pResult = answer ? answer(nm) : 0;
    return TRUE;
  }
};

class ListView : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.Make());
  }
  void TearDown() override { ksys::SetClock(nullptr); }

  // A report list at (10,10) 300 x 200 with three columns and `rows` rows "r<i>" / "s<i>".
  void MakeList(DWORD style, DWORD ex, int rows) {
    ASSERT_TRUE(list_.Create(WS_VISIBLE | LVS_REPORT | style, CRect(10, 10, 310, 210), &parent_, 7));
    list_.SetExtendedStyle(ex);
    list_.InsertColumn(0, L"Num", LVCFMT_LEFT, 60);
    list_.InsertColumn(1, L"Name", LVCFMT_LEFT, 100);
    list_.InsertColumn(2, L"Note", LVCFMT_LEFT, 80);
    for (int i = 0; i < rows; ++i) {
      CString t;
      t.Format(L"r%d", i);
      list_.InsertItem(i, t);
      t.Format(L"s%d", i);
      list_.SetItemText(i, 1, t);
    }
    ui_.Pump();
  }
  CPoint RowPoint(int row, int x) {
    CRect r;
    list_.GetItemRect(row, &r, LVIR_BOUNDS);
    return CPoint(x, r.CenterPoint().y);
  }
  void ClickAt(CPoint client, int modifier = 0) {
    if (modifier) ui_.KeyDown(modifier);
    ui_.Click(list_.m_hWnd, client);
    if (modifier) ui_.KeyUp(modifier);
  }
  std::set<int> Selected() {
    std::set<int> s;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED)) s.insert(i);
    return s;
  }
  COLORREF Pixel(CPoint client) {
    CClientDC dc(&list_);
    return dc.GetPixel(client.x, client.y);
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CParentWnd parent_;
  CListCtrl list_;
};

TEST_F(ListView, ColumnsItemsAndTextsKeepTheirPlaces) {
  MakeList(0, 0, 0);
  // A column inserted in the middle takes its place in the header.
  EXPECT_EQ(list_.InsertColumn(1, L"Band", LVCFMT_RIGHT, 40), 1);
  CHeaderCtrl* header = list_.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 4);
  CRect r;
  header->GetItemRect(2, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 200);
  wchar_t buf[32] = {};
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  col.pszText = buf;
  col.cchTextMax = 32;
  ASSERT_TRUE(list_.GetColumn(1, &col));
  EXPECT_STREQ(buf, L"Band");
  EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(col.cx, 40);

  // Rows in insertion order, texts by column, item data.
  list_.InsertItem(0, L"a");
  list_.InsertItem(1, L"c");
  list_.InsertItem(1, L"b");
  list_.SetItemText(1, 2, L"x");
  list_.SetItemData(2, 77);
  EXPECT_EQ(list_.GetItemText(1, 0), CString(L"b"));
  EXPECT_EQ(list_.GetItemText(1, 2), CString(L"x"));
  EXPECT_EQ(list_.GetItemText(1, 3), CString(L""));
  EXPECT_EQ(list_.GetItemText(9, 0), CString(L""));
  // Inserting a column before column 2 moves its texts along; deleting it moves them back.
  list_.InsertColumn(2, L"New", LVCFMT_LEFT, 30);
  EXPECT_EQ(list_.GetItemText(1, 3), CString(L"x"));
  list_.DeleteColumn(2);
  EXPECT_EQ(list_.GetItemText(1, 2), CString(L"x"));
  // Deleting a row moves the later rows up with their data.
  ASSERT_TRUE(list_.DeleteItem(0));
  EXPECT_EQ(list_.GetItemCount(), 2);
  EXPECT_EQ(list_.GetItemText(0, 0), CString(L"b"));
  EXPECT_EQ(list_.GetItemData(1), 77u);
  EXPECT_FALSE(list_.DeleteItem(5));
  ASSERT_TRUE(list_.DeleteAllItems());
  EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(ListView, ClicksSelectRowsMoveTheMarkAndReportTheRow) {
  struct Step {
    int row;  // -1: below the last row
    int x;
    int modifier;
    std::set<int> selected;
    int mark;
    int clicked;  // NM_CLICK's item
  };
  struct Case {
    const char* name;
    DWORD style, ex;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"multiple, full row",
       0,
       LVS_EX_FULLROWSELECT,
       {{1, 150, 0, {1}, 1, 1},
        {3, 20, VK_CONTROL, {1, 3}, 3, 3},
        {0, 20, VK_SHIFT, {0, 1, 2, 3}, 3, 0},
        {2, 20, VK_CONTROL, {0, 1, 3}, 2, 2},
        {-1, 20, 0, {}, 2, -1}}},
      {"single", LVS_SINGLESEL, LVS_EX_FULLROWSELECT, {{1, 20, 0, {1}, 1, 1}, {3, 20, VK_CONTROL, {3}, 3, 3}, {0, 20, VK_SHIFT, {0}, 0, 0}}},
      // Without full-row selection only the first column holds the row.
      {"label only", LVS_SINGLESEL, 0, {{1, 20, 0, {1}, 1, 1}, {2, 150, 0, {}, 1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList(c.style, c.ex, 5);
    CPoint below = RowPoint(4, 20);
    below.y += 40;
    for (const Step& s : c.steps) {
      parent_.clicks.clear();
      ClickAt(s.row < 0 ? below : RowPoint(s.row, s.x), s.modifier);
      EXPECT_EQ(Selected(), s.selected) << s.row;
      EXPECT_EQ(list_.GetSelectionMark(), s.mark) << s.row;
      ASSERT_EQ(parent_.clicks.size(), 1u);
      EXPECT_EQ(parent_.clicks[0].iItem, s.clicked);
    }
    list_.DestroyWindow();
  }
}

TEST_F(ListView, SelectionChangesAreReportedAndDoubleClicksFollowTheClick) {
  MakeList(LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 3);
  list_.SetItemData(2, 9);
  ClickAt(RowPoint(1, 20));
  ClickAt(RowPoint(2, 20));
  // Row 1 loses the selection, row 2 gains it (and the focus).
  bool lost = false, gained = false;
  for (const NMLISTVIEW& n : parent_.changes) {
    if (n.iItem == 1 && (n.uOldState & LVIS_SELECTED) && !(n.uNewState & LVIS_SELECTED)) lost = true;
    if (n.iItem == 2 && (n.uNewState & LVIS_SELECTED) && n.lParam == 9) gained = true;
  }
  EXPECT_TRUE(lost);
  EXPECT_TRUE(gained);
  // Programmatic state changes report too; a double click gives NM_CLICK, then NM_DBLCLK.
  parent_.changes.clear();
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), std::set<int>{0});
  EXPECT_FALSE(parent_.changes.empty());
  parent_.codes.clear();
  ui_.DoubleClick(list_.m_hWnd, RowPoint(1, 20));
  std::vector<UINT> clicks;
  for (UINT code : parent_.codes)
    if (code == NM_CLICK || code == NM_DBLCLK) clicks.push_back(code);
  EXPECT_EQ(clicks, (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
}

TEST_F(ListView, KeysMoveTheSelectionAndShiftExtendsIt) {
  MakeList(0, LVS_EX_FULLROWSELECT, 6);
  ClickAt(RowPoint(1, 20));
  ui_.Key(VK_DOWN);
  EXPECT_EQ(Selected(), std::set<int>{2});
  EXPECT_EQ(list_.GetSelectionMark(), 2);
  ui_.KeyWith(VK_SHIFT, VK_DOWN);
  ui_.KeyWith(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(Selected(), (std::set<int>{2, 3, 4}));
  ui_.Key(VK_END);
  EXPECT_EQ(Selected(), std::set<int>{5});
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 5);
}

TEST_F(ListView, CustomDrawRunsItsStagesAndItsColoursAreUsed) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 3);
  // Without custom drawing, the list's text background colour fills the rows.
  list_.SetTextBkColor(RGB(1, 2, 3));
  list_.Invalidate();
  ui_.Pump();
  EXPECT_EQ(Pixel(RowPoint(0, 150)), RGB(1, 2, 3));
  list_.SetTextBkColor(RGB(255, 255, 255));
  std::vector<std::pair<DWORD, int>> stages;
  parent_.answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    DWORD st = cd->nmcd.dwDrawStage;
    int item = static_cast<int>(cd->nmcd.dwItemSpec);
    stages.push_back({st, (st & CDDS_SUBITEM) ? item * 10 + cd->iSubItem : item});
    if (st == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (st == CDDS_ITEMPREPAINT && item == 1) {
      cd->clrText = RGB(0, 0, 255);
      cd->clrTextBk = RGB(255, 0, 0);
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    }
    if (st == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 2) cd->clrTextBk = RGB(0, 255, 0);
    return CDRF_DODEFAULT;
  };
  list_.Invalidate();
  ui_.Pump();
  const std::vector<std::pair<DWORD, int>> want = {{CDDS_PREPAINT, 0},
                                                   {CDDS_ITEMPREPAINT, 0},
                                                   {CDDS_ITEMPREPAINT, 1},
                                                   {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 10},
                                                   {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 11},
                                                   {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 12},
                                                   {CDDS_ITEMPOSTPAINT, 1},
                                                   {CDDS_ITEMPREPAINT, 2},
                                                   {CDDS_POSTPAINT, 0}};
  EXPECT_EQ(stages, want);
  EXPECT_EQ(Pixel(RowPoint(1, 150)), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(RowPoint(1, 200)), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(RowPoint(0, 150)), RGB(255, 255, 255));

  // A handler that clears an item's selection for the paint and sets it again afterwards:
  // the row is drawn in the handler's colour, and the list neither reports the changes nor
  // paints again because of them.
  list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  ui_.Pump();
  bool wasSelected = false;
  parent_.answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    int item = static_cast<int>(cd->nmcd.dwItemSpec);
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT:
        wasSelected = list_.GetItemState(item, LVIS_SELECTED) != 0;
        if (wasSelected) {
          cd->clrTextBk = RGB(144, 238, 255);
          list_.SetItemState(item, 0, LVIS_SELECTED);
        }
        return CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPOSTPAINT:
        if (wasSelected) list_.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        return CDRF_DODEFAULT;
    }
    return CDRF_DODEFAULT;
  };
  parent_.changes.clear();
  list_.Invalidate();
  ui_.Pump();
  EXPECT_TRUE(kui::IsIdle());
  EXPECT_TRUE(parent_.changes.empty());
  EXPECT_EQ(list_.GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(Pixel(RowPoint(2, 150)), RGB(144, 238, 255));
}

TEST_F(ListView, GridLinesAndFullRowSelectionShowInThePicture) {
  struct Case {
    DWORD ex;
    COLORREF thirdColumnOfSelectedRow;
    bool grid;
  };
  for (Case c : {Case{LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, RGB(0, 120, 215), true}, Case{0, RGB(255, 255, 255), false}}) {
    MakeList(0, c.ex, 3);
    ClickAt(RowPoint(1, 20));  // selected and focused
    ui_.Pump();
    EXPECT_EQ(Pixel(RowPoint(1, 20)), RGB(0, 120, 215));
    EXPECT_EQ(Pixel(RowPoint(1, 200)), c.thirdColumnOfSelectedRow);
    CRect r0;
    list_.GetItemRect(0, &r0, LVIR_BOUNDS);
    bool line = Pixel(CPoint(200, r0.bottom - 1)) == RGB(220, 220, 220);
    EXPECT_EQ(line, c.grid);
    list_.DestroyWindow();
  }
}

TEST_F(ListView, HeaderClicksAndDividerDragsReachTheParent) {
  MakeList(0, 0, 2);
  CHeaderCtrl* header = list_.GetHeaderCtrl();
  CRect r;
  header->GetItemRect(1, &r);
  NMLISTVIEW columnClick;
  parent_.answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == LVN_COLUMNCLICK) columnClick = *reinterpret_cast<NMLISTVIEW*>(nm);
    return 0;
  };
  ui_.Click(header->m_hWnd, r.CenterPoint());
  EXPECT_EQ(columnClick.iSubItem, 1);

  // Dragging the divider after column 0 by 30 pixels widens it; the rows follow.
  CPoint from = ktest::UiDriver::ToScreen(header->m_hWnd, CPoint(60, 5));
  ui_.Drag(from, CPoint(from.x + 30, from.y));
  EXPECT_EQ(list_.GetColumnWidth(0), 90);
  CRect label;
  list_.GetItemRect(0, &label, LVIR_LABEL);
  EXPECT_EQ(label.Width(), 90);
  // A parent that answers TRUE to HDN_BEGINTRACK keeps the width.
  parent_.answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_BEGINTRACK ? TRUE : 0; };
  from = ktest::UiDriver::ToScreen(header->m_hWnd, CPoint(90, 5));
  ui_.Drag(from, CPoint(from.x + 30, from.y));
  EXPECT_EQ(list_.GetColumnWidth(0), 90);
}

TEST_F(ListView, ScrollsByBarWheelAndEnsureVisible) {
  MakeList(0, LVS_EX_FULLROWSELECT, 50);
  int page = list_.GetCountPerPage();
  ASSERT_GT(page, 3);
  ASSERT_LT(page, 50);
  EXPECT_TRUE(list_.EnsureVisible(40, FALSE));
  EXPECT_EQ(list_.GetTopIndex(), 40 - page + 1);
  EXPECT_TRUE(list_.EnsureVisible(2, FALSE));
  EXPECT_EQ(list_.GetTopIndex(), 2);
  ui_.Wheel(ktest::UiDriver::CenterOf(list_.m_hWnd), -120);
  EXPECT_EQ(list_.GetTopIndex(), 5);
  // The bar's down arrow at the bottom right corner of the rows.
  CRect c;
  list_.GetClientRect(&c);
  ui_.Click(list_.m_hWnd, CPoint(c.right - 8, c.bottom - 8));
  EXPECT_EQ(list_.GetTopIndex(), 6);
  // Hit tests follow the scroll; the last row stops the scrolling.
  EXPECT_EQ(list_.HitTest(RowPoint(6, 20)), 6);
  CRect r;
  list_.GetItemRect(6, &r, LVIR_BOUNDS);
  list_.Scroll(CSize(0, 1000 * r.Height()));
  EXPECT_EQ(list_.GetTopIndex(), 50 - page);

  // Flat bars with disabled arrows ignore the arrows until the list's range changes.
  list_.EnsureVisible(0, FALSE);
  ASSERT_TRUE(InitializeFlatSB(list_.m_hWnd));
  FlatSB_EnableScrollBar(list_.m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
  ui_.Click(list_.m_hWnd, CPoint(c.right - 8, c.bottom - 8));
  EXPECT_EQ(list_.GetTopIndex(), 0);
  list_.InsertItem(50, L"r50");
  ui_.Click(list_.m_hWnd, CPoint(c.right - 8, c.bottom - 8));
  EXPECT_EQ(list_.GetTopIndex(), 1);
}

}  // namespace
