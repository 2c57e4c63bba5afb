// The month calendar: layout from the font, the day grid of six weeks, navigation by month,
// selection by mouse and keys with its notifications, bold days asked of the parent.
#include "platform/ui/monthcal.h"

#include <algorithm>
#include <array>

#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/rowlist.h"

using namespace kui::detail;

namespace {

// Days counted from 1 January 1970 (proleptic Gregorian calendar).
int DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before. For 1 January 1970 this gives year 1969, era 4, year of era 369 and
  // day of year 306, which add up to 719468, so the result is 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 to round down instead.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // The fraction gives the days before a month counted from March as 0: for April, (153 + 2) / 5 =
  // 31.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

SYSTEMTIME CivilFromDays(int z) {
  // Undoes DaysFromCivil step by step, starting by moving the origin back to the start of an era
  // of 146097 days.
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399, where the plain division would give 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  // Months 10 and 11 counted from March are January and February, which also move the year on by
  // one below.
  const int m = mp + (mp < 10 ? 3 : -9);
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(yoe + era * 400 + (m <= 2));
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  // The remainder lies between -6 and 6, so adding 11 keeps it positive for days before 1970 too:
  // day 0 gives 4, day -1 gives 3.
  st.wDayOfWeek = static_cast<WORD>(((z - 719468) % 7 + 11) % 7);  // 1 January 1970 was a Thursday
  return st;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month must be 1 to 12, as it indexes the table directly.
  return m == 2 && leap ? 29 : kDays[m - 1];
}

bool ValidDate(const SYSTEMTIME& st) {
  // The month is checked before DaysInMonth is called, since a bad month would index outside its
  // table.
  return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

int Days(const SYSTEMTIME& st) { return DaysFromCivil(st.wYear, st.wMonth, st.wDay); }

int Today() {
  SYSTEMTIME now = ksys::GetClock().LocalTime();
  return Days(now);
}

const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDayNames[] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};

// Holds the selection as a day number, apart from the month on show: the title arrows move only
// the month, while choosing a day moves both. Mouse and keys meet in Choose, which goes through
// ShowMonthOf, and a change of month there asks the parent for new bold days.
class MonthCalProc : public ClassProc {
 public:
  LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE:
        sel_ = Today();
        // Forced, so that the day states are requested even if today falls in the month the fields
        // start with.
        ShowMonthOf(h, sel_, true);
        return 0;
      case WM_GETDLGCODE:
        // Tells a dialog to leave the arrow keys to this control instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_SETFONT: {
        LRESULT r = DefProc(h, msg, wp, lp);
        ::InvalidateRect(h, nullptr, TRUE);
        return r;
      }
      case WM_ENABLE:
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnPress(h, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_LBUTTONUP:
        if (::GetCapture() == h) ::ReleaseCapture();
        // Only a press that hit a day or today's line ends in a selection; releasing after an
        // arrow press says nothing. The flag is cleared before the parent runs, so a nested
        // release cannot report the same press again.
        if (pressedDay_) {
          pressedDay_ = false;
          Notify(h, MCN_SELECT);
        }
        return 0;
      case WM_CAPTURECHANGED:
        return 0;
      case WM_KEYDOWN:
        OnKey(h, static_cast<int>(wp));
        return 0;
      case MCM_GETCURSEL: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lp);
        if (!st) return FALSE;
        *st = CivilFromDays(sel_);
        return TRUE;
      }
      case MCM_SETCURSEL: {
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lp);
        // A missing or invalid date leaves the selection as it was. A valid one is set without
        // MCN_SELCHANGE or MCN_SELECT, though a change of month can still ask the parent for day
        // states.
        if (!st || !ValidDate(*st)) return FALSE;
        sel_ = Days(*st);
        ShowMonthOf(h, sel_, false);
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
      }
      case MCM_GETMONTHRANGE: {
        auto* range = reinterpret_cast<SYSTEMTIME*>(lp);
        // With GMR_DAYSTATE the range is the whole grid of 42 cells, partial months included;
        // otherwise it runs from the first to the last day of the month shown. The count is
        // returned even when no range buffer is given.
        bool all = wp == GMR_DAYSTATE;
        int first = all ? FirstCell() : DaysFromCivil(year_, month_, 1);
        int last = all ? FirstCell() + 41 : DaysFromCivil(year_, month_, DaysInMonth(year_, month_));
        if (range) {
          range[0] = CivilFromDays(first);
          range[1] = CivilFromDays(last);
        }
        return all ? 3 : 1;
      }
      case MCM_SETDAYSTATE: {
        auto* states = reinterpret_cast<const MONTHDAYSTATE*>(lp);
        // Exactly three states are accepted, for the previous, shown and next month in that order,
        // and only with the day state style.
        if (!(StyleOf(h) & MCS_DAYSTATE) || static_cast<int>(wp) != 3 || !states) return FALSE;
        std::copy_n(states, 3, dayState_.begin());
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
      }
      case MCM_GETMINREQRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return FALSE;
        Layout l = Measure(h);
        *r = CRect(0, 0, l.width, l.height);
        return TRUE;
      }
      case MCM_SETCOLOR: {
        // An index past the color table is answered with all bits set and changes nothing.
        if (wp >= colors_.size()) return static_cast<LRESULT>(static_cast<COLORREF>(-1));
        COLORREF old = colors_[wp];
        colors_[wp] = static_cast<COLORREF>(lp);
        ::InvalidateRect(h, nullptr, FALSE);
        return static_cast<LRESULT>(old);
      }
      case MCM_GETCOLOR:
        if (wp >= colors_.size()) return static_cast<LRESULT>(static_cast<COLORREF>(-1));
        return static_cast<LRESULT>(colors_[wp]);
      case WM_PAINT:
      case WM_PRINTCLIENT:
        return PaintControl(h, msg, wp, [&](CDC& dc) { Draw(h, dc); });
      case WM_ERASEBKGND:
        // Draw fills the whole client area itself, so a separate erase would only add flicker.
        return 1;
    }
    return DefProc(h, msg, wp, lp);
  }

 private:
  // Where everything is, in client coordinates.
  struct Layout {
    CPoint org;  // the month's top-left corner
    int cellW = 24, cellH = 17, titleH = 23;
    int width = 0, height = 0;
    CRect Title() const { return CRect(org.x, org.y, org.x + width, org.y + titleH); }
    CRect Prev() const { return CRect(org.x + 4, org.y + 3, org.x + 4 + cellW, org.y + titleH - 3); }
    CRect Next() const { return CRect(org.x + width - 4 - cellW, org.y + 3, org.x + width - 4, org.y + titleH - 3); }
    int NamesTop() const { return org.y + titleH + 2; }
    int GridTop() const { return NamesTop() + cellH + 2; }
    // Cells run row by row from 0 to 41: with the default sizes, cell 9 is in column 2 of row 1, 4
    // + 48 pixels from the left and 17 below the grid's top.
    CRect Cell(int i) const {
      int x = org.x + 4 + (i % 7) * cellW, y = GridTop() + (i / 7) * cellH;
      return CRect(x, y, x + cellW, y + cellH);
    }
    CRect TodayLine() const {
      int y = GridTop() + 6 * cellH + 2;
      return CRect(org.x + 4, y, org.x + width - 4, y + cellH);
    }
  };

  // Worked out afresh on each call, so painting, hit testing and the minimum size agree and a new
  // font or window size takes effect without any cached layout to refresh.
  Layout Measure(HWND h) const {
    Layout l;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(ControlFont(h));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int widest = dc.GetTextExtent(CString(L"00")).cx;
    for (const wchar_t* n : kDayNames) widest = std::max(widest, static_cast<int>(dc.GetTextExtent(CString(n)).cx));
    dc.SelectObject(old);
    int fh = tm.tmHeight > 0 ? tm.tmHeight : 13;
    l.cellW = widest + 10;
    l.cellH = fh + 4;
    l.titleH = l.cellH + 6;
    l.width = 7 * l.cellW + 8;
    // For a font height of 13 the cells are 17 high and the title 23, so the sum is 23 + 2 + 17 +
    // 2 + 102 = 146, plus 23 with today's line or 4 without it.
    l.height = l.titleH + 2 + l.cellH + 2 + 6 * l.cellH + ((StyleOf(h) & MCS_NOTODAY) ? 4 : 2 + l.cellH + 4);
    CRect c;
    ::GetClientRect(h, &c);
    // Centers the month in a larger window; in a smaller one the clamp to 0 keeps the title and
    // first column in view and lets the far edges be cut off.
    l.org = CPoint(std::max(0, (c.Width() - l.width) / 2), std::max(0, (c.Height() - l.height) / 2));
    return l;
  }

  // The first day of the grid: the days of the previous month that complete the first week
  // (a whole week of them when the month begins on a Sunday).
  int FirstCell() const {
    int first = DaysFromCivil(year_, month_, 1);
    int lead = CivilFromDays(first).wDayOfWeek;
    // The lead is 1 to 7 days, so the grid always begins in the previous month. Lead and month
    // fill at most 7 + 31 = 38 of the 42 cells, so it always ends in the next one, and three day
    // states cover it.
    return first - (lead == 0 ? 7 : lead);
  }

  // Which of the three months of the day states a day belongs to: 0, 1 or 2; -1 outside.
  int MonthIndex(int day) const {
    SYSTEMTIME st = CivilFromDays(day);
    // Counting in months makes year ends work: with January 2024 shown, a day in December 2023
    // gives -12 + 11 = -1, hence index 0.
    int diff = (st.wYear - year_) * 12 + (st.wMonth - month_);
    return diff >= -1 && diff <= 1 ? diff + 1 : -1;
  }

  void ShowMonthOf(HWND h, int day, bool force) {
    SYSTEMTIME st = CivilFromDays(day);
    // Staying in the same month must not ask the parent again, as that would also clear states
    // given by MCM_SETDAYSTATE.
    if (!force && st.wYear == year_ && st.wMonth == month_) return;
    year_ = st.wYear;
    month_ = st.wMonth;
    ::InvalidateRect(h, nullptr, FALSE);
    AskDayState(h);
  }

  void AskDayState(HWND h) {
    // Cleared first, so bold days of the month shown before do not linger when the style is off or
    // there is no parent to ask.
    dayState_.fill(0);
    if (!(StyleOf(h) & MCS_DAYSTATE)) return;
    HWND parent = ::GetParent(h);
    if (!parent) return;
    std::array<MONTHDAYSTATE, 3> buf{};
    NMDAYSTATE nm;
    nm.nmhdr.hwndFrom = h;
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(h));
    nm.nmhdr.code = MCN_GETDAYSTATE;
    // The states start one month before the one shown, which for January is December of the year
    // before.
    int y = month_ == 1 ? year_ - 1 : year_, m = month_ == 1 ? 12 : month_ - 1;
    nm.stStart = CivilFromDays(DaysFromCivil(y, m, 1));
    nm.cDayState = 3;
    nm.prgDayState = buf.data();
    ::SendMessage(parent, WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    // Read through the pointer in the structure, not from buf, because the parent may have pointed
    // it at an array of its own. A null pointer leaves no day bold.
    if (nm.prgDayState) std::copy_n(nm.prgDayState, 3, dayState_.begin());
  }

  // The message is sent, not posted: the parent's handler finishes before this returns, and may
  // have destroyed the window by then. Callers that go on using the window check for that.
  void Notify(HWND h, UINT code) {
    HWND parent = ::GetParent(h);
    if (!parent) return;
    NMSELCHANGE nm;
    nm.nmhdr.hwndFrom = h;
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(h));
    nm.nmhdr.code = code;
    nm.stSelStart = nm.stSelEnd = CivilFromDays(sel_);
    ::SendMessage(parent, WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  }

  // The operator chose a day: it is selected and its month shown.
  void Choose(HWND h, int day) {
    int old = sel_;
    // Stored before any message goes out, so a handler that asks for the selection gets the new
    // day.
    sel_ = day;
    ShowMonthOf(h, day, false);
    ::InvalidateRect(h, nullptr, FALSE);
    // Choosing the selected day again is no change and sends nothing here. The window is checked
    // because the day state request above may have led the parent to destroy it.
    if (old != day && ::IsWindow(h)) Notify(h, MCN_SELCHANGE);
  }

  void OnPress(HWND h, CPoint p) {
    if (::GetFocus() != h) ::SetFocus(h);
    Layout l = Measure(h);
    if (l.Prev().PtInRect(p) || l.Next().PtInRect(p)) {
      int delta = l.Prev().PtInRect(p) ? -1 : 1;
      int m = month_ + delta, y = year_;
      // Stepping back from January gives month 0, which becomes December of the year before; the
      // next line does the same for month 13.
      if (m < 1) m = 12, --y;
      if (m > 12) m = 1, ++y;
      // Only the month shown moves; the selection stays put and may go out of view.
      ShowMonthOf(h, DaysFromCivil(y, m, 1), false);
      return;
    }
    int day = -1;
    for (int i = 0; i < 42 && day < 0; ++i)
      if (l.Cell(i).PtInRect(p)) day = FirstCell() + i;
    if (day < 0 && !(StyleOf(h) & MCS_NOTODAY) && l.TodayLine().PtInRect(p)) day = Today();
    if (day < 0) return;
    // Set before Choose, whose notifications run parent code. The capture brings the button
    // release here even if the pointer has left the window, and that release sends MCN_SELECT.
    pressedDay_ = true;
    ::SetCapture(h);
    Choose(h, day);
  }

  void OnKey(HWND h, int vk) {
    SYSTEMTIME st = CivilFromDays(sel_);
    int day = sel_;
    // Keeps the day of the month where it can and shortens it where it must: one month back from
    // 31 March 2023 is 28 February.
    auto monthMove = [&](int delta) {
      int m = st.wMonth + delta, y = st.wYear;
      if (m < 1) m = 12, --y;
      if (m > 12) m = 1, ++y;
      return DaysFromCivil(y, m, std::min<int>(st.wDay, DaysInMonth(y, m)));
    };
    switch (vk) {
      case VK_LEFT: day -= 1; break;
      case VK_RIGHT: day += 1; break;
      case VK_UP: day -= 7; break;
      case VK_DOWN: day += 7; break;
      case VK_PRIOR: day = monthMove(-1); break;
      case VK_NEXT: day = monthMove(1); break;
      case VK_HOME: day = DaysFromCivil(st.wYear, st.wMonth, 1); break;
      case VK_END: day = DaysFromCivil(st.wYear, st.wMonth, DaysInMonth(st.wYear, st.wMonth)); break;
      // Other keys leave before any notification is sent.
      default: return;
    }
    Choose(h, day);
    // A key has no release to wait for, so the selection is reported at once, even when the day
    // did not change.
    if (::IsWindow(h)) Notify(h, MCN_SELECT);
  }

  void Draw(HWND h, CDC& dc) {
    Layout l = Measure(h);
    CRect c;
    ::GetClientRect(h, &c);
    dc.FillSolidRect(&c, colors_[MCSC_BACKGROUND]);
    CFont* font = ControlFont(h);
    CFont* old = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    // Title band with the month, the year and the arrows.
    CRect title = l.Title();
    dc.FillSolidRect(&title, colors_[MCSC_TITLEBK]);
    dc.SetTextColor(colors_[MCSC_TITLETEXT]);
    CString caption;
    caption.Format(L"%s %d", kMonthNames[month_ - 1], year_);
    dc.DrawText(caption, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (int side = 0; side < 2; ++side) {
      CRect a = side == 0 ? l.Prev() : l.Next();
      int cx = a.left + a.Width() / 2, cy = a.top + a.Height() / 2;
      // Five one-pixel columns of heights 1, 3, 5, 7 and 9 make a triangle. The left arrow grows
      // rightward from its tip at cx - 2, the right arrow leftward from cx + 2.
      for (int i = 0; i < 5; ++i) {
        int x = side == 0 ? cx - 2 + i : cx + 2 - i;
        dc.FillSolidRect(x, cy - i, 1, 2 * i + 1, colors_[MCSC_TITLETEXT]);
      }
    }
    // The month: day names, a rule, the six weeks, today's line.
    CRect body(l.org.x, title.bottom, l.org.x + l.width, l.org.y + l.height);
    dc.FillSolidRect(&body, colors_[MCSC_MONTHBK]);
    dc.SetTextColor(colors_[MCSC_TITLEBK]);
    for (int i = 0; i < 7; ++i) {
      CRect n = l.Cell(i);
      // The names borrow the first row's cells, moved up to their own line, so they stay aligned
      // with the columns below.
      n.OffsetRect(0, l.NamesTop() - l.GridTop());
      dc.DrawText(CString(kDayNames[i]), &n, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.FillSolidRect(l.org.x + 4, l.GridTop() - 2, 7 * l.cellW, 1, colors_[MCSC_TRAILINGTEXT]);
    CFont bold;
    LOGFONT lf{};
    font->GetLogFont(&lf);
    // The bold font is the control's own font with only the weight changed, so its numbers keep
    // the same face and size.
    lf.lfWeight = 700;
    bold.CreateFontIndirect(&lf);
    int today = Today();
    bool circle = !(StyleOf(h) & MCS_NOTODAYCIRCLE);
    for (int i = 0; i < 42; ++i) {
      int day = FirstCell() + i;
      SYSTEMTIME st = CivilFromDays(day);
      CRect cell = l.Cell(i);
      int mi = MonthIndex(day);
      // Bit 0 stands for the first of the month, so the 15th tests bit 14.
      bool isBold = mi >= 0 && (dayState_[static_cast<std::size_t>(mi)] >> (st.wDay - 1)) & 1u;
      // Comparing the month without the year is enough, since the grid touches only three
      // neighboring months.
      COLORREF text = st.wMonth == month_ ? colors_[MCSC_TEXT] : colors_[MCSC_TRAILINGTEXT];
      if (day == sel_) {
        CRect s = cell;
        s.DeflateRect(1, 1);
        dc.FillSolidRect(&s, colors_[MCSC_TITLEBK]);
        text = colors_[MCSC_TITLETEXT];
        if (focused_) dc.Draw3dRect(&s, colors_[MCSC_TEXT], colors_[MCSC_TEXT]);
      }
      // Drawn after the selection fill, which would otherwise cover the frame when today is
      // selected.
      if (day == today && circle) dc.Draw3dRect(&cell, RGB(255, 0, 0), RGB(255, 0, 0));
      dc.SelectObject(isBold ? &bold : font);
      dc.SetTextColor(text);
      CString num;
      num.Format(L"%d", st.wDay);
      dc.DrawText(num, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Takes the bold font out of the device context before it is destroyed at the end of this
    // function.
    dc.SelectObject(font);
    if (!(StyleOf(h) & MCS_NOTODAY)) {
      CRect t = l.TodayLine();
      if (circle) {
        CRect mark(t.left, t.top + 2, t.left + l.cellW - 6, t.bottom - 2);
        dc.Draw3dRect(&mark, RGB(255, 0, 0), RGB(255, 0, 0));
      }
      // The text starts one cell in, leaving room for the mark; without the circle that space
      // stays empty.
      t.left += l.cellW;
      SYSTEMTIME st = CivilFromDays(today);
      CString line;
      line.Format(L"Today: %04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
      dc.SetTextColor(colors_[MCSC_TEXT]);
      dc.DrawText(line, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectObject(old);
  }

  int sel_ = 0;  // the selected day
  int year_ = 1970, month_ = 1;  // the month shown
  // Previous, shown and next month, in the order MonthIndex counts them.
  std::array<MONTHDAYSTATE, 3> dayState_{};
  // Indexed by the MCSC_ constants, so the order of these defaults must match their values.
  std::array<COLORREF, 6> colors_{kWindowColor, kTextColor, kHighlightColor, kHighlightTextColor, kWindowColor, kGrayTextColor};
  bool focused_ = false;
  bool pressedDay_ = false;
};

}  // namespace

namespace kui::detail {
// Has to run before a calendar is created, as Create finds the class by this name.
void RegisterMonthCalClass() {
  ClassInfo info;
  info.name = L"SysMonthCal32";
  info.make = [] { return std::make_unique<MonthCalProc>(); };
  RegisterClass(std::move(info));
}
}  // namespace kui::detail

// ---- CMonthCalCtrl ---------------------------------------------------------------------------------
BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, L"SysMonthCal32", L"", style | WS_CHILD, rect, parent, id);
}

BOOL CMonthCalCtrl::Create(DWORD style, const POINT& pt, CWnd* parent, UINT id) {
  // Created hidden and without size, because the needed size depends on the window's font and
  // style and can only be asked of an existing window. It is shown after sizing, so the empty
  // window never appears.
  if (!Create(style & ~WS_VISIBLE, CRect(pt.x, pt.y, pt.x, pt.y), parent, id)) return FALSE;
  // The window takes the month's size plus its frame.
  CRect need;
  GetMinReqRect(&need);
  // The required size covers the client area only, so the insets of border and frame are added on
  // every side.
  CRect frame = NonClientInsets(GetStyle(), GetExStyle());
  SetWindowPos(nullptr, 0, 0, need.Width() + frame.left + frame.right, need.Height() + frame.top + frame.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

// This and the wrappers below only pack their arguments into messages; the checks and the state
// are in the window's own procedure.
BOOL CMonthCalCtrl::GetCurSel(LPSYSTEMTIME pDateTime) const {
  return static_cast<BOOL>(SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
}
BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME* pDateTime) {
  return static_cast<BOOL>(SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(pDateTime)));
}
COLORREF CMonthCalCtrl::SetColor(int nRegion, COLORREF ref) {
  return static_cast<COLORREF>(SendMessage(MCM_SETCOLOR, static_cast<WPARAM>(nRegion), static_cast<LPARAM>(ref)));
}
COLORREF CMonthCalCtrl::GetColor(int nRegion) const {
  return static_cast<COLORREF>(SendMessage(MCM_GETCOLOR, static_cast<WPARAM>(nRegion)));
}
BOOL CMonthCalCtrl::SetDayState(int nMonths, LPMONTHDAYSTATE pStates) {
  return static_cast<BOOL>(SendMessage(MCM_SETDAYSTATE, static_cast<WPARAM>(nMonths), reinterpret_cast<LPARAM>(pStates)));
}
int CMonthCalCtrl::GetMonthRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange, DWORD dwFlags) const {
  SYSTEMTIME range[2];
  int n = static_cast<int>(SendMessage(MCM_GETMONTHRANGE, dwFlags, reinterpret_cast<LPARAM>(range)));
  // Both ends are always fetched together, and a caller may pass null for the one it does not
  // need.
  if (pMinRange) *pMinRange = range[0];
  if (pMaxRange) *pMaxRange = range[1];
  return n;
}
BOOL CMonthCalCtrl::GetMinReqRect(RECT* pRect) const {
  return static_cast<BOOL>(SendMessage(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(pRect)));
}
