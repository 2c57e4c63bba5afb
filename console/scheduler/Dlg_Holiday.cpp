/*
 * Lets the operator add and delete holidays in a month-and-day list. OnInitDialog loads the
 * model's list into m_Holidays, builds the two combo boxes and the list control, and fills the
 * rows. Releasing the mouse over a button does the work: adding goes through the date checks in
 * AddHoliday, deleting uses the selected row, and both build a changed copy that Store must accept
 * before the display follows. List row i stands for m_Holidays[i], so the two have to change
 * together.
 */
#include "console/scheduler/Dlg_Holiday.h"

#include <cmath>
#include <mutex>

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/Scheduler_List_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/combobox.h"
#include "platform/ui/commonctrls.h"

namespace {

constexpr int kTextListFull = 7;
constexpr int kTextHolidaysNotSaved = 192;
constexpr int kWidth = 270, kHeight = 450;
constexpr UINT_PTR kStrayTimer = 9;

// The constructor calls this, so the template is registered before a dialog can be opened. The
// once_flag keeps later instances from registering it again.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 180;
    t.cy = 280;
    kui::RegisterDialogTemplate(CDlg_Holiday::IDD, t);
  });
}

// The days of a month, February with its 29th (a holiday has no year).
int DaysIn(int month) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gives 0, so that no day from 1 up can pass the comparison in
  // AddHoliday.
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

void Refuse(const wchar_t* english, const wchar_t* korean) {
  AfxMessageBox(g_GrolbalControl.m_bEnglish ? english : korean);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Holiday, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CDlg_Holiday::CDlg_Holiday(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_rcClose(159, 398, 240, 424),
      m_rcAdd(159, 341, 240, 367),
      m_rcDelete(52, 398, 133, 424),
      m_pList(nullptr),
      m_bWritten(false) {
  RegisterTemplate();
}

// The list window may already have gone down with the dialog, hence the IsWindow test before it is
// destroyed. The object itself is owned here and is deleted either way.
CDlg_Holiday::~CDlg_Holiday() {
  if (m_pList && ::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
  delete m_pList;
}

BOOL CDlg_Holiday::OnInitDialog() {
  CDialog::OnInitDialog();
  g_SystemConfig.GetHolidays(m_Holidays);
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER;
  m_cbMonth.Create(comboStyle, CRect(28, 340, 70, 356), this, kMonthId);
  // The items are added in ascending order from 1, so item index + 1 is the month. The day box
  // below works the same way, and OnLButtonUp relies on both.
  for (int m = 1; m <= 12; ++m) {
    CString t;
    t.Format(L"%d", m);
    m_cbMonth.AddString(t);
  }
  m_cbDay.Create(comboStyle, CRect(93, 340, 135, 356), this, kDayId);
  for (int d = 1; d <= 31; ++d) {
    CString t;
    t.Format(L"%d", d);
    m_cbDay.AddString(t);
  }

  LOGFONT lf{};
  // 8 points at 96 dpi: 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for character
  // height instead of cell height.
  lf.lfHeight = -static_cast<LONG>(std::lround(8.0 * 96 / 72));
  lf.lfWeight = 600;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  m_Font.CreateFontIndirect(&lf);
  // The choices show a date from the start, in the list's font: empty fields read as broken.
  for (CComboBox* combo : {&m_cbMonth, &m_cbDay}) {
    combo->SetFont(&m_Font);
    combo->SetCurSel(0);
  }

  m_pList = CreateScheduleList(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(5, 35, 264, 325), this, kListId);
  m_pList->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_pList->SetFont(&m_Font, TRUE);
  m_pList->InsertColumn(0, g_GrolbalControl.m_bEnglish ? L"Date" : L"날 짜", LVCFMT_CENTER, 242);
  m_pList->SetRedraw(FALSE);
  ShowHolidays();
  m_pList->SetRedraw(TRUE);

  // The template's size is in dialog units; this sets the outer size in pixels, which the fixed
  // button rectangles count on.
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  return TRUE;
}

// Rebuilds all rows in the order of m_Holidays without sorting, since the delete button uses a row
// number as an index into that array.
void CDlg_Holiday::ShowHolidays() {
  if (!m_pList) return;
  m_pList->DeleteAllItems();
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  for (int i = 0; i < m_Holidays.GetSize(); ++i) {
    CString row;
    row.Format(english ? L"   %d - %d" : L"   %d월 %d일", m_Holidays[i].wMonth, m_Holidays[i].wDay);
    m_pList->InsertItem(i, row);
  }
}

// The limit is checked first, then that both parts are chosen, then that the day exists, then
// duplicates. February 30 fails because DaysIn(2) is 29, while February 29 is accepted.
bool CDlg_Holiday::AddHoliday(int month, int day) {
  if (m_Holidays.GetSize() >= kMaxHolidays) {
    AfxMessageBox(GetLanguageText(kTextListFull));
    return false;
  }
  if (month < 1 || day < 1) {
    Refuse(L"Choose a month and a day first.", L"월과 일을 먼저 선택하십시오.");
    return false;
  }
  if (day > DaysIn(month)) {
    Refuse(L"This month has no such day.", L"해당 월에 없는 날짜입니다.");
    return false;
  }
  for (const SYSTEMTIME& h : m_Holidays) {
    if (h.wMonth == month && h.wDay == day) {
      Refuse(L"This date is a holiday already.", L"이미 등록된 휴일입니다.");
      return false;
    }
  }
  SYSTEMTIME date{};
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  // The change is made on a copy, so a failed Store leaves m_Holidays and the rows in agreement.
  CArray<SYSTEMTIME> next;
  next.Copy(m_Holidays);
  next.Add(date);
  if (!Store(next)) return false;
  ShowHolidays();
  return true;
}

// The list reaches the file and then the model; when the file cannot be written, both and the
// dialog stay as they were, and the operator is told.
bool CDlg_Holiday::Store(const CArray<SYSTEMTIME>& holidays) {
  if (!g_SystemConfig.SaveHolidays(holidays)) {
    AfxMessageBox(GetLanguageText(kTextHolidaysNotSaved));
    return false;
  }
  m_Holidays.Copy(holidays);
  m_bWritten = true;
  return true;
}

void CDlg_Holiday::DrawButtonAt(const CRect& rc, COnlyBmp* const* pictures, int state) {
  CClientDC dc(this);
  kskin::DrawPicture(&dc, pictures[state ? 1 : 0], rc.left, rc.top);
}

void CDlg_Holiday::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_holiday_bg, 0, 0);
}

BOOL CDlg_Holiday::OnEraseBkgnd(CDC*) { return TRUE; }

// Pressing only draws the pressed picture. No button is remembered; OnLButtonUp decides by the
// place of the release.
void CDlg_Holiday::OnLButtonDown(UINT nFlags, CPoint point) {
  auto& s = g_ImgContainer;
  if (m_rcClose.PtInRect(point)) DrawButtonAt(m_rcClose, s.m_Bmp_Scheduler_btn_manager_08, 1);
  else if (m_rcDelete.PtInRect(point)) DrawButtonAt(m_rcDelete, s.m_Bmp_Popup_popup_btn_delete, 1);
  else if (m_rcAdd.PtInRect(point)) DrawButtonAt(m_rcAdd, s.m_Bmp_Popup_popup_btn_add, 1);
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlg_Holiday::OnLButtonUp(UINT nFlags, CPoint point) {
  auto& s = g_ImgContainer;
  if (m_rcClose.PtInRect(point)) {
    DrawButtonAt(m_rcClose, s.m_Bmp_Scheduler_btn_manager_08, 0);
    EndDialog(IDOK);
    return;
  }
  if (m_rcDelete.PtInRect(point)) {
    DrawButtonAt(m_rcDelete, s.m_Bmp_Popup_popup_btn_delete, 0);
    int selected = -1;
    for (int i = m_pList ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1; i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED))
      selected = i;
    // Without a selection the index stays -1 and nothing is deleted. The row is removed only after
    // Store succeeds.
    if (selected >= 0 && selected < m_Holidays.GetSize()) {
      CArray<SYSTEMTIME> next;
      next.Copy(m_Holidays);
      next.RemoveAt(selected);
      if (Store(next)) {
        m_pList->DeleteItem(selected);
        Invalidate(FALSE);
      }
    }
  } else if (m_rcAdd.PtInRect(point)) {
    DrawButtonAt(m_rcAdd, s.m_Bmp_Popup_popup_btn_add, 0);
    // With nothing chosen GetCurSel gives -1, which becomes 0 here and is refused by AddHoliday.
    AddHoliday(m_cbMonth.GetCurSel() + 1, m_cbDay.GetCurSel() + 1);
  }
  CDialog::OnLButtonUp(nFlags, point);
}

void CDlg_Holiday::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kStrayTimer) KillTimer(kStrayTimer);
  CDialog::OnTimer(nIDEvent);
}
