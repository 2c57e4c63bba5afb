#pragma once
// The month calendar ("SysMonthCal32"): one month with the days of the neighbouring months
// that complete its six weeks (Sunday first), arrows to the previous and next month, and a line
// with today's date. A click or the keys choose a day: the parent gets MCN_SELCHANGE when the
// selected day changed and MCN_SELECT for every choice (on the mouse's release). With
// MCS_DAYSTATE the control asks its parent which days are bold (MCN_GETDAYSTATE) whenever the
// months it shows change: the request covers three months, the one before the displayed month,
// the displayed month and the one after it, and the parent fills one mask per month (bit d-1 for
// day d) or answers later with SetDayState. Selections made by the program send nothing. One
// day is selected at a time; today comes from the clock.
#include "platform/ui/wnd.h"

// Styles.
constexpr DWORD MCS_DAYSTATE = 0x0001;
constexpr DWORD MCS_NOTODAYCIRCLE = 0x0008;
constexpr DWORD MCS_NOTODAY = 0x0010;

// Messages.
constexpr UINT MCM_GETCURSEL = 0x1001;
constexpr UINT MCM_SETCURSEL = 0x1002;
constexpr UINT MCM_GETMONTHRANGE = 0x1007;
constexpr UINT MCM_SETDAYSTATE = 0x1008;
constexpr UINT MCM_GETMINREQRECT = 0x1009;
constexpr UINT MCM_SETCOLOR = 0x100A;
constexpr UINT MCM_GETCOLOR = 0x100B;

// Colours (SetColor / GetColor).
constexpr int MCSC_BACKGROUND = 0;    // around the month
constexpr int MCSC_TEXT = 1;          // the days of the month
constexpr int MCSC_TITLEBK = 2;       // the title band, the day names, the selected day
constexpr int MCSC_TITLETEXT = 3;     // the title's text and arrows, the selected day's number
constexpr int MCSC_MONTHBK = 4;       // behind the days
constexpr int MCSC_TRAILINGTEXT = 5;  // the days of the neighbouring months

// GetMonthRange: the displayed month, or every month with a day on show.
constexpr DWORD GMR_VISIBLE = 0;
constexpr DWORD GMR_DAYSTATE = 1;

// Notifications (WM_NOTIFY).
constexpr UINT MCN_SELECT = 0U - 746U;
constexpr UINT MCN_GETDAYSTATE = 0U - 747U;
constexpr UINT MCN_SELCHANGE = 0U - 749U;

using MONTHDAYSTATE = DWORD;
using LPMONTHDAYSTATE = MONTHDAYSTATE*;
using LPSYSTEMTIME = SYSTEMTIME*;

struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};
using LPNMSELCHANGE = NMSELCHANGE*;
using NMSELECT = NMSELCHANGE;
using LPNMSELECT = NMSELECT*;

struct NMDAYSTATE {
  NMHDR nmhdr;
  SYSTEMTIME stStart;  // the first day of the first month asked about
  int cDayState = 0;
  LPMONTHDAYSTATE prgDayState = nullptr;  // one mask per month, to be filled
};
using LPNMDAYSTATE = NMDAYSTATE*;

class CMonthCalCtrl : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The control's own size, its top-left corner at the point.
  BOOL Create(DWORD style, const POINT& pt, CWnd* parent, UINT id);

  BOOL GetCurSel(LPSYSTEMTIME pDateTime) const;
  // Selects the day (the time is ignored) and shows its month; FALSE for an invalid date.
  BOOL SetCurSel(const SYSTEMTIME* pDateTime);
  BOOL SetCurSel(const SYSTEMTIME& dateTime) { return SetCurSel(&dateTime); }
  // Returns the previous colour, or (COLORREF)-1 for an unknown region.
  COLORREF SetColor(int nRegion, COLORREF ref);
  COLORREF GetColor(int nRegion) const;
  // The bold days of the months GetMonthRange(GMR_DAYSTATE) counts (needs MCS_DAYSTATE).
  BOOL SetDayState(int nMonths, LPMONTHDAYSTATE pStates);
  int GetMonthRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange, DWORD dwFlags) const;
  // The client size one month needs.
  BOOL GetMinReqRect(RECT* pRect) const;
};

namespace kui::detail {
void RegisterMonthCalClass();
}
