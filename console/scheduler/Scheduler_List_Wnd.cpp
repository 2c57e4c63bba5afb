/*
 * Shows one weekday's entries as rows, with weekday buttons, a schedule-sets button and a banner
 * naming today's next entry. Each weekday has its own list, filled from the screen's week table.
 * Adding, deleting or modifying changes that list and the visible rows, then copies the day back
 * into the table; nothing here writes it to a file. Row number, position in the day list and index
 * in the table must agree, because a clicked row is used directly as the index of the entry to
 * edit. The row-filling and list-creating functions stand outside the window class and work on
 * whatever list or parent they are given.
 */
#include "console/scheduler/Scheduler_List_Wnd.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SharedFunctions.h"
#include "console/link/Network_Wnd.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/DlgSch_Save_Load.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/scheduler/Scheduler_Setup_Wnd.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "common/skin/SkinDraw.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/commonctrls.h"

namespace {

constexpr int kSchMp3Cfg = 23;
// Both banner texts must begin with exactly these 14 characters, because DrawNextSchedule cuts
// there to set the caption in bold.
constexpr int kCaptionLength = 14;  // "Next Schedule:"
// The top left corner of m_rcSets in SetLayout; the picture and its click area have to move
// together.
const CPoint kSetsAt{164, 27};
const COLORREF kBannerText = RGB(20, 22, 25);

struct Column {
  const wchar_t* english;
  const wchar_t* korean;
  int width;
  int format;
};
// The position in this table is the column number that FillScheduleRow writes to, so a reordering
// must be made in both places. The widths add up to 1066, which just fits the list's 1067 pixels.
const Column kColumns[] = {
    {L"Seq", L"순서", 40, LVCFMT_RIGHT},           {L"Name", L"이름", 100, LVCFMT_CENTER},
    {L"Start", L"시작시간", 85, LVCFMT_CENTER},     {L"End", L"종료시간", 85, LVCFMT_CENTER},
    {L"Type", L"타입", 80, LVCFMT_CENTER},          {L"File or Track", L"파일 또는 트랙", 150, LVCFMT_CENTER},
    {L"Output", L"출력", 80, LVCFMT_CENTER},        {L"Zones", L"지역", 446, LVCFMT_LEFT}};

// Two digits per part make text order equal time order: 09:05:00 gives "090500", which sorts
// before "100000". Without the leading zeros "9" would sort after "10".
CString TimeKey(BYTE h, BYTE m, BYTE s) {
  CString t;
  t.Format(L"%02d%02d%02d", h, m, s);
  return t;
}

CString TimeText(BYTE h, BYTE m, BYTE s) {
  CString t;
  t.Format(L"%02d:%02d:%02d", h, m, s);
  return t;
}

CString Decimal(int n) {
  CString t;
  t.Format(L"%d", n);
  return t;
}

}  // namespace

// Negative, zero or positive as a comes before, with or after b. The end time decides only between
// equal starts, so 08:00:00-08:10:00 comes before 08:00:00-09:00:00.
int CompareScheduleTime(const _scheduler_list2& a, const _scheduler_list2& b) {
  const int start = TimeKey(a.byStartHour, a.byStartMin, a.byStartSec).Compare(TimeKey(b.byStartHour, b.byStartMin, b.byStartSec));
  if (start != 0) return start;
  return TimeKey(a.byEndHour, a.byEndMin, a.byEndSec).Compare(TimeKey(b.byEndHour, b.byEndMin, b.byEndSec));
}

CString GetScheduleTypeText(int type) {
  CString text;
  return GetScheduleSourceTypeName(type, text);
}

// ---- CSSCombo ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSSCombo, CComboBox)
  ON_CONTROL_REFLECT_EX(CBN_SELENDOK, &CSSCombo::OnSelEndOk)
  ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, &CSSCombo::OnEditChange)
END_MESSAGE_MAP()

CSSCombo::CSSCombo() : m_nTag(-1), m_hOwner(nullptr) {}
CSSCombo::~CSSCombo() = default;

BOOL CSSCombo::OnSelEndOk() {
  const int selected = GetCurSel();
  CString text;
  GetWindowText(text);
  // Puts the caret behind the text with nothing selected, so that the next key typed is appended
  // and does not replace the text.
  SetEditSel(text.GetLength(), text.GetLength());
  if (m_hOwner) ::SendMessage(m_hOwner, WM_SSCOMBO_SELECTED, static_cast<WPARAM>(m_nTag), selected);
  // FALSE lets the parent window receive the notification as well.
  return FALSE;
}

// Turns typed text into a choice from 0 to 59: other characters are dropped, an empty field
// becomes 0 and larger numbers become 59. Typing "7a5" leaves "75" and so selects 59.
BOOL CSSCombo::OnEditChange() {
  CString text;
  GetWindowText(text);
  CString digits;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= L'0' && text[i] <= L'9') digits += text[i];
  SetWindowText(digits);
  SetEditSel(digits.GetLength(), digits.GetLength());
  // wcstol returns the largest long for a number too big to hold, so an endless row of digits also
  // ends at 59.
  long value = digits.IsEmpty() ? 0 : std::wcstol(digits.GetString(), nullptr, 10);
  if (value < 0 || value > 59) value = 59;
  // The value serves as the item index, so the box's items must stand in the order 0, 1, 2 and so
  // on.
  SetCurSel(static_cast<int>(value));
  // Typing is reported to the owner in the same way as picking an item.
  OnSelEndOk();
  return FALSE;
}

// ---- CScheduler_List_Wnd ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScheduler_List_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_SKINLIST_CLICK, &CScheduler_List_Wnd::OnSkinListClick)
  ON_MESSAGE(WM_SCHEDULE_LIST_RELOAD, &CScheduler_List_Wnd::OnListReload)
  ON_MESSAGE(WM_IMGSCROLL_POS, &CScheduler_List_Wnd::OnScrollPos)
END_MESSAGE_MAP()

CScheduler_List_Wnd::CScheduler_List_Wnd() : m_pScreen(nullptr), m_pList(nullptr), m_nPressed(0), m_bShown(0) {}

CScheduler_List_Wnd::~CScheduler_List_Wnd() {
  // The window goes before its object is deleted, and the font last, since the list control uses
  // it until then.
  if (m_pList && ::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
  delete m_pList;
  m_Font.DeleteObject();
}

void CScheduler_List_Wnd::SetLayout() {
  // Weekday buttons are 39 pixels high with 5 between them: day 0 spans 59 to 98 and day 1 spans
  // 103 to 142.
  for (int d = 0; d < WEEK_DAYS; ++d) m_rcDay[d] = CRect(38, 59 + 44 * d, 134, 98 + 44 * d);
  m_rcSets = CRect(164, 27, 264, 47);
  m_rcBanner = CRect(600, 27, 1088, 47);
}

// Replaces all seven day lists with the screen's week table; without a screen they end up empty.
// The rows on display don't change until ShowDay runs.
void CScheduler_List_Wnd::LoadDayLists() {
  for (int d = 0; d < WEEK_DAYS; ++d) {
    m_DayList[d].RemoveAll();
    if (!m_pScreen) continue;
    // The clamp keeps a damaged count from reading outside the table.
    const int count = std::clamp(m_pScreen->m_Week.nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    for (int i = 0; i < count; ++i) m_DayList[d].Add(m_pScreen->m_Week.List[i][d]);
  }
}

void CScheduler_List_Wnd::CreateList() {
  // A second call does nothing, so the columns, font and timer are set up once.
  if (m_pList) return;
  m_pList = CreateScheduleList(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(146, 54, 1213, 364), this,
                               kListId);
  // The day lists must be filled before ShowDayQuietly below draws rows from them.
  LoadDayLists();

  LOGFONT lf{};
  lf.lfHeight = 17;
  lf.lfWeight = FW_NORMAL;
  wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  m_Font.CreateFontIndirect(&lf);
  m_pList->SetFont(&m_Font, TRUE);

  const bool english = g_GrolbalControl.m_bEnglish != 0;
  // Columns come before the rows, because text set for a column that doesn't exist is lost.
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
    m_pList->InsertColumn(c, english ? kColumns[c].english : kColumns[c].korean, kColumns[c].format, kColumns[c].width);
  m_pList->SetColumnWidth(7, 446);
  ShowDayQuietly(m_pScreen ? m_pScreen->m_nDay : 0);
  m_pList->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // Redraws the banner every three seconds, so that it moves on as entries start.
  SetTimer(kBannerTimer, 3000, nullptr);
}

// Inserts one row and fills its eight columns. With net null the output and zone columns stay
// empty and only the entry's own file text is shown, without a read of the play-list file.
void FillScheduleRow(CListCtrl& list, int row, const _scheduler_list2& e, CNetwork_Wnd* net) {
  list.InsertItem(row, Decimal(row + 1));
  list.SetItemText(row, 1, e.szName);
  list.SetItemText(row, 2, TimeText(e.byStartHour, e.byStartMin, e.byStartSec));
  list.SetItemText(row, 3, TimeText(e.byEndHour, e.byEndMin, e.byEndSec));
  list.SetItemText(row, 4, GetScheduleTypeText(e.byType));

  CString files = e.szFile;
  if (net && HasPlayList(e)) {
    const std::vector<CString> list =
        kmodel::ReadPlayListFiles(Decimal(e.nListIndex), g_INIManager.GetFilePath(kSchMp3Cfg));
    // Starts at 1 because szFile already shows the first file. A list of a.mp3, b.mp3 and c.mp3
    // therefore reads "a.mp3, b.mp3, c.mp3".
    for (std::size_t n = 1; n < list.size(); ++n) {
      files += L", ";
      files += PathFileName(list[n]);
    }
  }
  list.SetItemText(row, 5, files);

  // The groups are expanded into the zones of a copy, so that the stored entry keeps the
  // operator's own choice of groups and zones.
  _scheduler_list2 copy = e;
  CString outputs, zones;
  if (net) {
    // Must run before the two formatters, which read the expanded zones.
    net->ExpandGroupsToZones(copy.bGroup, copy.bZone);
    net->FormatOutputList(copy.bZone, outputs);
    net->FormatZoneList(copy.bZone, copy.bGroup, zones);
  }
  list.SetItemText(row, 6, outputs);
  list.SetItemText(row, 7, zones);
}

// The caller owns the returned object and must destroy its window and delete it.
CSkinListCtrl* CreateScheduleList(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  auto* list = new CSkinListCtrl;
  list->Create(style, rect, parent, id);
  // The flat scroll bars have to be initialized before FlatSB_EnableScrollBar can act on them.
  InitializeFlatSB(list->m_hWnd);
  FlatSB_EnableScrollBar(list->m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
  // The header control exists only once the list window was created.
  list->m_wndHeader.SubclassWindow(list->GetHeaderCtrl()->GetSafeHwnd());
  return list;
}

void CScheduler_List_Wnd::FillRow(int row, const _scheduler_list2& e) {
  FillScheduleRow(*m_pList, row, e, m_pScreen ? m_pScreen->m_pNetwork : nullptr);
}

// Rebuilds all rows from the day list. For a day outside 0..6 the rows on display stay as they
// are.
void CScheduler_List_Wnd::ShowDay(int day) {
  if (!m_pList || day < 0 || day >= WEEK_DAYS) return;
  m_pList->DeleteAllItems();
  for (int i = 0; i < m_DayList[day].GetSize(); ++i) FillRow(i, m_DayList[day][i]);
}

void CScheduler_List_Wnd::ShowDayQuietly(int day) {
  if (!m_pList) return;
  // Redrawing is off while the rows are rebuilt, which avoids flicker; it must be turned on again,
  // or the list would stay frozen.
  m_pList->SetRedraw(FALSE);
  ShowDay(day);
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(FALSE);
}

void CScheduler_List_Wnd::RenumberRows() {
  if (!m_pList) return;
  for (int r = 0; r < m_pList->GetItemCount(); ++r) m_pList->SetItemText(r, 0, Decimal(r + 1));
}

void CScheduler_List_Wnd::DeleteEntry(int row) {
  if (!m_pList || !m_pScreen || row < 0 || row >= m_pList->GetItemCount()) return;
  const int day = m_pScreen->m_nDay;
  if (day < 0 || day >= WEEK_DAYS) return;
  m_pList->DeleteItem(row);
  // Removes the same position from the day list, which keeps rows and entries in step.
  if (row < m_DayList[day].GetSize()) m_DayList[day].RemoveAt(row);
  RenumberRows();
  // Writes the shortened day back to the week table; until then the table still holds the deleted
  // entry.
  StoreDay(day);
}

// The stable sort keeps entries with equal times in their old order, and the new one, appended
// last, lands behind them.
void CScheduler_List_Wnd::InsertSorted(int day, const _scheduler_list2& entry) {
  auto& list = m_DayList[day].vec();
  list.push_back(entry);
  std::stable_sort(list.begin(), list.end(),
                   [](const _scheduler_list2& a, const _scheduler_list2& b) { return CompareScheduleTime(a, b) < 0; });
}

void CScheduler_List_Wnd::AddEntry(_scheduler_list2 entry) {
  if (!m_pList || !m_pScreen) return;
  const int day = m_pScreen->m_nDay;
  if (day < 0 || day >= WEEK_DAYS) return;
  // The screen's table holds 80 entries a day.
  if (m_DayList[day].GetSize() >= MAX_SCHEDULE_ENTRY) return;
  InsertSorted(day, entry);
  // The new entry may land anywhere in the time order, so the whole day is redrawn and not just
  // one row added.
  ShowDayQuietly(day);
  RenumberRows();
  StoreDay(day);
}

// The entry is taken by value, so it survives even if the caller passed the very element that is
// deleted here. A changed time can move it to another row.
void CScheduler_List_Wnd::ModifyEntry(int row, _scheduler_list2 entry) {
  if (!m_pList || !m_pScreen) return;
  const int day = m_pScreen->m_nDay;
  if (day < 0 || day >= WEEK_DAYS) return;
  // Deleting first frees a place, so an entry of a full day with 80 entries can still be modified.
  // If the row doesn't exist nothing is deleted and the entry is simply added.
  DeleteEntry(row);
  AddEntry(entry);
}

// Copies the day into the screen's editable week only; the model and the files follow with the
// next save. Old entries behind the new count stay in the table, so readers must go by nListNum.
void CScheduler_List_Wnd::StoreDay(int day) {
  if (!m_pScreen || day < 0 || day >= WEEK_DAYS) return;
  const int count = std::min(m_DayList[day].GetSize(), MAX_SCHEDULE_ENTRY);
  m_pScreen->m_Week.nListNum[day] = count;
  for (int i = 0; i < count; ++i) m_pScreen->m_Week.List[i][day] = m_DayList[day][i];
}

// ---- banner -----------------------------------------------------------------------------------

CString CScheduler_List_Wnd::NextScheduleText() const {
  // Looks only at today's list, whatever weekday is displayed, and includes edits not yet saved.
  // After today's last start it says "None", even if tomorrow has entries.
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  _scheduler_list2 probe{};
  // Start and end are both set to the present moment, so that CompareScheduleTime can place "now"
  // among the entries.
  probe.byStartHour = probe.byEndHour = static_cast<BYTE>(now.wHour);
  probe.byStartMin = probe.byEndMin = static_cast<BYTE>(now.wMinute);
  probe.byStartSec = probe.byEndSec = static_cast<BYTE>(now.wSecond);
  const auto& day = m_DayList[now.wDayOfWeek % WEEK_DAYS];
  for (int i = 0; i < day.GetSize(); ++i) {
    const _scheduler_list2& e = day[i];
    // The first entry not before now is the next one, which relies on the list being in time
    // order. At 10:00:00 an entry 09:30:00-11:00:00 is skipped though it still runs, while
    // 10:00:00-10:05:00 is shown.
    if (CompareScheduleTime(probe, e) > 0) continue;
    CString text;
    text.Format(L"Next Schedule: [Start Time] %02d:%02d:%02d [End Time] %02d:%02d:%02d  [Type] %s", e.byStartHour,
                e.byStartMin, e.byStartSec, e.byEndHour, e.byEndMin, e.byEndSec, GetScheduleTypeText(e.byType));
    return text;
  }
  return L"Next Schedule: None.";
}

void CScheduler_List_Wnd::DrawNextSchedule(CDC* pDC) {
  if (!pDC) return;
  const CString text = NextScheduleText();
  LOGFONT lf{};
  // Before CreateList has made the font, lf stays zeroed apart from the weight and a default face
  // is used.
  if (m_Font.GetSafeHandle()) m_Font.GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kBannerText);
  // Drawing the background first wipes the previous text, which matters when the timer draws
  // straight onto the window.
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Scheduler_bg_nextschedule, m_rcBanner.left, m_rcBanner.top);
  const CString caption = text.Left(kCaptionLength), rest = text.Mid(kCaptionLength);
  CFont* old = pDC->SelectObject(&bold);
  const int first = pDC->GetTextExtent(caption).cx;
  if (m_Font.GetSafeHandle()) pDC->SelectObject(&m_Font);
  const int second = pDC->GetTextExtent(rest).cx;
  // Centres the two parts as one line. In the 488-pixel banner a caption of 120 and a rest of 300
  // pixels start 34 pixels from the left edge.
  const int offset = (m_rcBanner.Width() - first - second) / 2;
  constexpr UINT kFlags = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  CRect r = m_rcBanner;
  r.OffsetRect(offset, 0);
  pDC->SelectObject(&bold);
  pDC->DrawText(caption, &r, kFlags);
  // Moves on by the caption's bold width, so that the rest begins right where the caption ends.
  r.OffsetRect(first, 0);
  if (m_Font.GetSafeHandle()) pDC->SelectObject(&m_Font);
  pDC->DrawText(rest, &r, kFlags);
  // The bold font is local and must not be selected in the DC when it is destroyed.
  pDC->SelectObject(old);
}

// ---- painting and input -----------------------------------------------------------------------

void CScheduler_List_Wnd::OnPaint() {
  // Created before the test of m_bShown, because only this validates the window; otherwise a
  // hidden screen would get WM_PAINT again and again.
  CPaintDC dc(this);
  if (!m_bShown) return;
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_scheduler_list_bg, 0, 0);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_First_load_device[0], kSetsAt.x, kSetsAt.y);
    const int day = m_pScreen ? m_pScreen->m_nDay : -1;
    // Only the chosen weekday is drawn over the background.
    if (day >= 0 && day < WEEK_DAYS)
      kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_btn_day_on[day], m_rcDay[day].left, m_rcDay[day].top);
    DrawNextSchedule(&mem);
  });
}

void CScheduler_List_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kBannerTimer && m_bShown) {
    CClientDC dc(this);
    DrawNextSchedule(&dc);
  }
  CWnd::OnTimer(nIDEvent);
}

// Pressing a weekday switches the day and its button at once, but the rows follow on release. A
// press on the current weekday changes nothing.
void CScheduler_List_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CClientDC dc(this);
  if (m_rcSets.PtInRect(point)) {
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_First_load_device[1], kSetsAt.x, kSetsAt.y);
    m_nPressed = kPressedSets;
  } else if (m_pScreen) {
    const int current = m_pScreen->m_nDay;
    for (int d = 0; d < WEEK_DAYS; ++d) {
      if (!m_rcDay[d].PtInRect(point) || d == current) continue;
      if (current >= 0 && current < WEEK_DAYS)
        kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_btn_day_off[current], m_rcDay[current].left, m_rcDay[current].top);
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_btn_day_on[d], m_rcDay[d].left, m_rcDay[d].top);
      m_nPressed = d;
      m_pScreen->m_nDay = d;
      // A row of the day left is no choice on the new one: Delete and Modify must not reach the
      // entry of that number there.
      m_pScreen->ClearSelection();
      break;
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CScheduler_List_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // m_nPressed holds 0..6 for a weekday or kPressedSets for the sets button, so kPressedSets must
  // lie outside 0..6.
  if (m_nPressed >= 0 && m_nPressed < WEEK_DAYS) {
    ShowDayQuietly(m_pScreen ? m_pScreen->m_nDay : -1);
    m_nPressed = -1;
  } else if (m_nPressed == kPressedSets) {
    CClientDC dc(this);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_First_load_device[0], kSetsAt.x, kSetsAt.y);
    // Reset before the dialog opens, since the dialog runs its own message loop and a further
    // release must not open it again.
    m_nPressed = -1;
    OpenScheduleSets();
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CScheduler_List_Wnd::OpenScheduleSets() {
  if (!CheckNoTimerEvent()) return;
  CDlgSch_Save_Load sets(this);
  sets.m_hOwner = m_hWnd;
  // The sources are checked only after OK; leaving the dialog any other way skips this.
  if (sets.DoModal() == IDOK) g_SystemConfig.CheckScheduleSources();
}

LRESULT CScheduler_List_Wnd::OnSkinListClick(WPARAM wParam, LPARAM) {
  if (!m_pScreen) return 0;
  // The cast through INT_PTR keeps a negative row negative; below 0 means that no row was hit, and
  // the editor's form is cleared.
  const int row = static_cast<int>(static_cast<INT_PTR>(wParam));
  if (row < 0) {
    m_pScreen->m_nSelected = -1;
    ::SendMessage(m_pScreen->m_SetupWnd.m_hWnd, WM_SCHEDULE_SELECTION_CLEARED, 0, 0);
    return 0;
  }
  // Set before EditSelectedEntry, which reads the row from the screen.
  m_pScreen->m_nSelected = row;
  m_pScreen->EditSelectedEntry();
  return 0;
}

LRESULT CScheduler_List_Wnd::OnListReload(WPARAM, LPARAM) {
  // Passes the request on to the screen, which reloads the files and refills this window, and
  // returns its load result.
  return m_pScreen ? m_pScreen->OnReload(0, 0) : 0;
}

LRESULT CScheduler_List_Wnd::OnScrollPos(WPARAM, LPARAM) { return 0; }
