// The month calendar: the month it shows, the bold days it asks its parent for, choosing days
// with the mouse and the keys, and its colours and size.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/monthcal.h"
#include "platform/ui/uihost.h"

namespace {

constexpr UINT kId = 2603;

struct Date {
  int y, m, d;
  bool operator==(const Date&) const = default;
};
Date Of(const SYSTEMTIME& st) { return {st.wYear, st.wMonth, st.wDay}; }
std::ostream& operator<<(std::ostream& os, const Date& d) { return os << d.y << "-" << d.m << "-" << d.d; }

// A parent as the log viewer is: it marks day 5 of every month asked about.
class CParent : public CWnd {
 public:
  std::vector<Date> asked;  // stStart of each day-state request
  std::vector<std::pair<UINT, Date>> chosen;
  MONTHDAYSTATE mask = 1u << 4;
  BOOL Make() { return CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, 0); }

 protected:
  afx_msg void OnDayState(NMHDR* nm, LRESULT* result) {
    auto* ds = reinterpret_cast<NMDAYSTATE*>(nm);
    asked.push_back(Of(ds->stStart));
    for (int i = 0; i < ds->cDayState; ++i) ds->prgDayState[i] = mask;
    *result = 0;
  }
  afx_msg void OnSelChange(NMHDR* nm, LRESULT*) { chosen.push_back({MCN_SELCHANGE, Of(reinterpret_cast<NMSELCHANGE*>(nm)->stSelStart)}); }
  afx_msg void OnSelect(NMHDR* nm, LRESULT*) { chosen.push_back({MCN_SELECT, Of(reinterpret_cast<NMSELECT*>(nm)->stSelStart)}); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParent, CWnd)
  ON_NOTIFY(MCN_GETDAYSTATE, kId, &CParent::OnDayState)
  ON_NOTIFY(MCN_SELCHANGE, kId, &CParent::OnSelChange)
  ON_NOTIFY(MCN_SELECT, kId, &CParent::OnSelect)
END_MESSAGE_MAP()

class UiMonthCal : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.Make());
    ASSERT_TRUE(cal_.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | MCS_DAYSTATE, CPoint(100, 50), &parent_, kId));
    cal_.SetColor(MCSC_MONTHBK, RGB(211, 211, 211));
    cal_.SetColor(MCSC_TEXT, RGB(20, 20, 20));
    ui_.Pump();
  }
  void TearDown() override {
    cal_.DestroyWindow();
    parent_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  // The grid as the control lays it out from its font: a title band, a line of day names and
  // six weeks of cells, all cellH high (the title six more), a 4-pixel margin at the sides.
  CRect Cell(int index) {
    CRect r;
    cal_.GetMinReqRect(&r);
    int cellW = (r.Width() - 8) / 7, cellH = (r.Height() - 16) / 9;
    int top = (cellH + 6) + 2 + cellH + 2;
    int x = 4 + (index % 7) * cellW, y = top + (index / 7) * cellH;
    return CRect(x, y, x + cellW, y + cellH);
  }
  // Index of a day in the grid of the shown month.
  int IndexOf(Date d) {
    SYSTEMTIME first;
    cal_.GetMonthRange(&first, nullptr, GMR_DAYSTATE);
    int i = 0;
    SYSTEMTIME probe = first;
    // Walk the grid: at most 42 cells, days counted through month ends.
    int y = probe.wYear, m = probe.wMonth, day = probe.wDay;
    static const int kLen[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // 2024 is a leap year
    while (i < 42 && !(y == d.y && m == d.m && day == d.d)) {
      ++i;
      if (++day > kLen[m - 1]) {
        day = 1;
        if (++m > 12) m = 1, ++y;
      }
    }
    return i;
  }
  void ClickDay(Date d) { ui_.Click(cal_.m_hWnd, Cell(IndexOf(d)).CenterPoint()); }
  int Ink(const CRect& cell) {
    ::UpdateWindow(parent_.m_hWnd);
    auto s = kui::GetWindowSurface(parent_.m_hWnd);
    int n = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        CPoint p = ktest::UiDriver::ToScreen(cal_.m_hWnd, CPoint(x, y));
        n += s->GetColor(p.x, p.y) != RGB(211, 211, 211);
      }
    return n;
  }
  COLORREF Pixel(CPoint client) {
    ::UpdateWindow(parent_.m_hWnd);
    CPoint p = ktest::UiDriver::ToScreen(cal_.m_hWnd, client);
    return kui::GetWindowSurface(parent_.m_hWnd)->GetColor(p.x, p.y);
  }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 0, 31, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CParent parent_;
  CMonthCalCtrl cal_;
};

TEST_F(UiMonthCal, ShowsTodaysMonthAndAsksForItsBoldDays) {
  SYSTEMTIME st;
  ASSERT_TRUE(cal_.GetCurSel(&st));
  EXPECT_EQ(Of(st), (Date{2024, 3, 31}));
  // Asked at creation about February to April: the month before, the month, the month after.
  EXPECT_EQ(parent_.asked, std::vector<Date>{(Date{2024, 2, 1})});
  SYSTEMTIME lo, hi;
  EXPECT_EQ(cal_.GetMonthRange(&lo, &hi, GMR_VISIBLE), 1);
  EXPECT_EQ(Of(lo), (Date{2024, 3, 1}));
  EXPECT_EQ(Of(hi), (Date{2024, 3, 31}));
  // 1 March 2024 is a Friday: the grid starts on Sunday 25 February and ends on 6 April.
  EXPECT_EQ(cal_.GetMonthRange(&lo, &hi, GMR_DAYSTATE), 3);
  EXPECT_EQ(Of(lo), (Date{2024, 2, 25}));
  EXPECT_EQ(Of(hi), (Date{2024, 4, 6}));
  // Day 5 is bold in March and in the shown days of April; the same figure without the state
  // has less ink.
  int march5 = Ink(Cell(IndexOf({2024, 3, 5})));
  MONTHDAYSTATE none[3] = {0, 0, 0};
  EXPECT_TRUE(cal_.SetDayState(3, none));
  EXPECT_GT(march5, Ink(Cell(IndexOf({2024, 3, 5}))));
  MONTHDAYSTATE two[2] = {1, 1};
  EXPECT_FALSE(cal_.SetDayState(2, two));  // the count must be that of the months on show
  // A month whose first day is a Sunday still shows a week of the month before.
  SYSTEMTIME sep{2024, 9, 0, 10, 0, 0, 0, 0};
  ASSERT_TRUE(cal_.SetCurSel(&sep));
  EXPECT_EQ(cal_.GetMonthRange(&lo, &hi, GMR_DAYSTATE), 3);
  EXPECT_EQ(Of(lo), (Date{2024, 8, 25}));
  EXPECT_EQ(parent_.asked.back(), (Date{2024, 8, 1}));
  // Without MCS_DAYSTATE nobody is asked and no state is taken.
  CMonthCalCtrl plain;
  parent_.asked.clear();
  ASSERT_TRUE(plain.Create(WS_VISIBLE, CPoint(0, 0), &parent_, kId + 1));
  EXPECT_TRUE(parent_.asked.empty());
  EXPECT_FALSE(plain.SetDayState(3, none));
  EXPECT_TRUE(parent_.chosen.empty());
}

TEST_F(UiMonthCal, TheMouseAndTheKeysChooseADay) {
  using Ev = std::pair<UINT, Date>;
  ClickDay({2024, 3, 10});
  EXPECT_EQ(parent_.chosen, (std::vector<Ev>{{MCN_SELCHANGE, {2024, 3, 10}}, {MCN_SELECT, {2024, 3, 10}}}));
  EXPECT_EQ(::GetFocus(), cal_.m_hWnd);
  // The same day again: chosen, not changed.
  parent_.chosen.clear();
  ClickDay({2024, 3, 10});
  EXPECT_EQ(parent_.chosen, (std::vector<Ev>{{MCN_SELECT, {2024, 3, 10}}}));
  // A day of the next month shows that month, which asks for its bold days first.
  parent_.chosen.clear();
  parent_.asked.clear();
  ClickDay({2024, 4, 2});
  EXPECT_EQ(parent_.asked, std::vector<Date>{(Date{2024, 3, 1})});
  EXPECT_EQ(parent_.chosen, (std::vector<Ev>{{MCN_SELCHANGE, {2024, 4, 2}}, {MCN_SELECT, {2024, 4, 2}}}));
  // The arrows change the month shown, not the selection.
  parent_.chosen.clear();
  CRect r;
  cal_.GetMinReqRect(&r);
  ui_.Click(cal_.m_hWnd, CPoint(r.right - 10, 8));
  EXPECT_EQ(parent_.asked.back(), (Date{2024, 4, 1}));
  SYSTEMTIME lo, st;
  cal_.GetMonthRange(&lo, nullptr, GMR_VISIBLE);
  EXPECT_EQ(Of(lo), (Date{2024, 5, 1}));
  cal_.GetCurSel(&st);
  EXPECT_EQ(Of(st), (Date{2024, 4, 2}));
  ui_.Click(cal_.m_hWnd, CPoint(10, 8));
  ui_.Click(cal_.m_hWnd, CPoint(10, 8));
  cal_.GetMonthRange(&lo, nullptr, GMR_VISIBLE);
  EXPECT_EQ(Of(lo), (Date{2024, 3, 1}));
  EXPECT_TRUE(parent_.chosen.empty());
  // Keys move the selection by a day, a week, a month, to the month's ends.
  struct Case {
    int vk;
    Date want;
  };
  for (Case c : {Case{VK_RIGHT, {2024, 4, 3}}, Case{VK_NEXT, {2024, 5, 3}}, Case{VK_UP, {2024, 4, 26}},
                 Case{VK_END, {2024, 4, 30}}, Case{VK_DOWN, {2024, 5, 7}}, Case{VK_HOME, {2024, 5, 1}},
                 Case{VK_LEFT, {2024, 4, 30}}, Case{VK_PRIOR, {2024, 3, 30}}}) {
    parent_.chosen.clear();
    ui_.Key(c.vk);
    EXPECT_EQ(parent_.chosen, (std::vector<Ev>{{MCN_SELCHANGE, c.want}, {MCN_SELECT, c.want}})) << c.vk;
  }
  cal_.GetMonthRange(&lo, nullptr, GMR_VISIBLE);
  EXPECT_EQ(Of(lo), (Date{2024, 3, 1}));
  // The line with today's date chooses today.
  parent_.chosen.clear();
  cal_.GetMinReqRect(&r);
  ui_.Click(cal_.m_hWnd, CPoint(r.Width() / 2, r.bottom - 10));
  EXPECT_EQ(parent_.chosen, (std::vector<Ev>{{MCN_SELCHANGE, {2024, 3, 31}}, {MCN_SELECT, {2024, 3, 31}}}));
  // The program's own selection notifies nobody; an impossible date is refused.
  parent_.chosen.clear();
  SYSTEMTIME feb29{2024, 2, 0, 29, 0, 0, 0, 0}, feb30{2024, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_TRUE(cal_.SetCurSel(&feb29));
  EXPECT_FALSE(cal_.SetCurSel(&feb30));
  cal_.GetCurSel(&st);
  EXPECT_EQ(Of(st), (Date{2024, 2, 29}));
  EXPECT_TRUE(parent_.chosen.empty());
}

TEST_F(UiMonthCal, TakesItsOwnSizeAndTheColoursItIsGiven) {
  CRect need, client, window;
  cal_.GetMinReqRect(&need);
  cal_.GetClientRect(&client);
  cal_.GetWindowRect(&window);
  EXPECT_EQ(client.Size(), need.Size());
  EXPECT_EQ(window.TopLeft(), CPoint(100, 50));
  EXPECT_GT(need.Width(), 7 * 14);
  EXPECT_EQ(cal_.GetColor(MCSC_MONTHBK), RGB(211, 211, 211));
  EXPECT_EQ(cal_.SetColor(MCSC_TITLEBK, RGB(0, 0, 128)), RGB(0, 120, 215));
  EXPECT_EQ(cal_.SetColor(9, 0), static_cast<COLORREF>(-1));
  // Behind the days the month colour, the title band in its colour, the selected day (today)
  // filled with the title colour.
  CRect day = Cell(IndexOf({2024, 3, 12}));
  EXPECT_EQ(Pixel(CPoint(day.left + 1, day.top + 1)), RGB(211, 211, 211));
  EXPECT_EQ(Pixel(CPoint(need.Width() / 2 - 40, 2)), RGB(0, 0, 128));
  CRect today = Cell(IndexOf({2024, 3, 31}));
  EXPECT_EQ(Pixel(CPoint(today.left + 2, today.top + 2)), RGB(0, 0, 128));
  EXPECT_GT(Ink(day), 0);
}

}  // namespace
