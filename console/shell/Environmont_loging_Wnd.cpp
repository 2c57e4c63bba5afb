/*
 * Shows one day's operation log and the running log side by side, and deletes log files past the
 * chosen retention. Init builds the controls, starts the first reading, registers the page as the
 * log's viewer and arms the delete timer. For a chosen day, a reader thread parses the file and
 * sends its entries to the day box, while live entries arrive as window messages and are copied
 * from g_EventLog under its lock. The stop flag shared with the reader must be raised, and the
 * reader waited for, before the day box is emptied for another day. The retention choice lives in
 * m_nDeleteTime and reaches the settings file only through SaveSettings.
 */
#include "console/shell/Environmont_loging_Wnd.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <map>
#include <thread>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kPageWidth = 1090, kPageHeight = 681;
constexpr int kTextSaved = 39;
// Upper limit for the wait in StopReader, so that a reader busy with a long file cannot hold up
// the page for more than about a second.
constexpr DWORD kStopWaitMs = 1000;
constexpr COLORREF kHeaderColour = RGB(50, 50, 50), kMessageColour = RGB(250, 0, 0), kBoxBack = RGB(211, 211, 211);
const wchar_t* const kLogFolder = L"./Log";
const wchar_t* const kEtc = L"ETC";
const wchar_t* const kDeleteTimeKey = L"Log delete time";
// Indexed by m_nDeleteTime, which is also the index of the marked box in m_rcDeleteTime. Choice 0
// means that nothing is deleted, so its 0 is not used as a day count.
constexpr int kRetentionDays[] = {0, 90, 180, 270, 365};

// The zero padding gives eight characters for a four-digit year, so comparing two such texts as
// strings also compares the days; DeleteOldLogs relies on this.
CString DateText(int year, int month, int day) {
  CString text;
  text.Format(L"%04d%02d%02d", year, month, day);
  return text;
}

// Appends the text at the end of the box in the colour and scrolls down by the lines it added.
// Every step is a message to the box, so any thread may append.
void AppendText(HWND box, const CString& text, COLORREF colour) {
  const LRESULT before = ::SendMessage(box, EM_GETLINECOUNT);
  // The caret must be at the end before the colour and the text are sent. SCF_SELECTION sets the
  // colour for what is inserted there, and EM_REPLACESEL would otherwise overwrite whatever the
  // operator has selected in the box.
  CHARRANGE end{-1, -1};
  ::SendMessage(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = colour;
  ::SendMessage(box, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  ::SendMessage(box, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.GetString()));
  const LRESULT after = ::SendMessage(box, EM_GETLINECOUNT);
  ::SendMessage(box, EM_LINESCROLL, 0, static_cast<LPARAM>(after - before));
}

// One entry: its header, then its message and a line feed; separator entries stay grey.
void AppendEntry(HWND box, const CString& header, const CString* message) {
  AppendText(box, header, kHeaderColour);
  if (!message) return;
  AppendText(box, *message + L"\n", message->Find(L"-------") >= 0 ? kHeaderColour : kMessageColour);
}

// SendMessage returns only after the window has handled the message, so a logging thread that
// calls this waits for the page.
void SendToViewer(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) { ::SendMessage(hWnd, msg, wParam, lParam); }

}  // namespace

BEGIN_MESSAGE_MAP(CEnvironmont_loging_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_EVENTLOG_UPDATE, &CEnvironmont_loging_Wnd::OnEventLogUpdate)
  ON_MESSAGE(WM_EVENTLOG_NEWDAY, &CEnvironmont_loging_Wnd::OnEventLogNewDay)
  ON_NOTIFY(MCN_SELECT, kCalendarId, &CEnvironmont_loging_Wnd::OnSelectDay)
  ON_NOTIFY(MCN_GETDAYSTATE, kCalendarId, &CEnvironmont_loging_Wnd::OnGetDayState)
END_MESSAGE_MAP()

CEnvironmont_loging_Wnd::CEnvironmont_loging_Wnd()
    : m_bPageVisible(0), m_pDayView(nullptr), m_pLiveView(nullptr), m_nDeleteTime(0) {}

// Stops the reader before the boxes it sends to are destroyed. Both pointers are still null if
// Init never ran, which the loop allows for.
CEnvironmont_loging_Wnd::~CEnvironmont_loging_Wnd() {
  StopReader();
  for (CRichEditCtrl* box : {m_pDayView, m_pLiveView}) {
    if (box && box->GetSafeHwnd()) box->DestroyWindow();
    delete box;
  }
}

// The length test comes first and makes the fixed positions valid: 6 characters of prefix, 8
// digits and 4 of extension give 18. Only digits are checked, not whether they form a real day, so
// callers that need one must test it themselves, as OnGetDayState does with its range check.
bool CEnvironmont_loging_Wnd::IsOperationLogName(const CString& name, CString* date) {
  const std::wstring n = name.GetString();
  if (n.size() != 18 || !kfs::EqualNoCase(n.substr(0, 6), L"VemoM_") || !kfs::EqualNoCase(n.substr(14), L".log"))
    return false;
  for (std::size_t i = 6; i < 14; ++i)
    if (n[i] < L'0' || n[i] > L'9') return false;
  if (date) *date = CString(n.substr(6, 8));
  return true;
}

// Needs the page's own window, since the controls are created as its children. The day box must
// exist before StartReader, which copies its window handle for the thread.
void CEnvironmont_loging_Wnd::Init() {
  // Left and right edges of the five choice boxes, which share the top 414 and the bottom 438.
  // Choice 1, for example, covers 767 to 790.
  const int marks[5][2] = {{699, 722}, {767, 790}, {843, 866}, {919, 943}, {1000, 1023}};
  for (int i = 0; i < 5; ++i) m_rcDeleteTime[i].SetRect(marks[i][0], 414, marks[i][1], 438);
  m_rcSave.SetRect(957, 464, 1030, 483);
  kenv::CreatePageFont(this, m_Font, 10, FW_NORMAL);

  m_nDeleteTime = g_INIManager.GetInt(kenv::kSystemCfg, kEtc, kDeleteTimeKey, 0);

  const DWORD boxStyle =
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY;
  m_pDayView = new CRichEditCtrl;
  m_pDayView->Create(boxStyle, CRect(15, 73, 673, 329), this, kDayViewId);
  m_pLiveView = new CRichEditCtrl;
  m_pLiveView->Create(boxStyle, CRect(15, 340, 673, 632), this, kLiveViewId);
  for (CRichEditCtrl* box : {m_pDayView, m_pLiveView}) {
    box->SetReadOnly(TRUE);
    box->SetBackgroundColor(FALSE, kBoxBack);
    box->SetFont(&m_Font);
    box->ShowWindow(SW_HIDE);
  }
  // MCS_DAYSTATE makes the calendar ask for its bold days through MCN_GETDAYSTATE, which
  // OnGetDayState answers; without the style no day would be marked.
  m_Calendar.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | MCS_DAYSTATE, CPoint(700, 73), this, kCalendarId);
  m_Calendar.SetColor(MCSC_MONTHBK, kBoxBack);
  m_Calendar.SetColor(MCSC_TEXT, RGB(20, 20, 20));
  m_Calendar.ShowWindow(SW_HIDE);

  StartReader(CString());

  {
    // The viewer handle is set under the same lock that OnDestroy takes to clear it.
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    g_EventLog.m_hWndViewer = GetSafeHwnd();
  }
  // A sender that is already installed is kept.
  if (!GetEventLogSender()) SetEventLogSender(&SendToViewer);

  if (m_nDeleteTime != 0) DeleteOldLogs();
  RestartDeleteTimer();
}

void CEnvironmont_loging_Wnd::LoadSettings() {
  m_nDeleteTime = g_INIManager.GetInt(kenv::kSystemCfg, kEtc, kDeleteTimeKey, 0);
  Invalidate(FALSE);
}

// Compares against the value read from the settings at this moment, not a remembered one. While
// m_bMessageSet is off, no change is reported.
BOOL CEnvironmont_loging_Wnd::IsModified() {
  if (!g_SystemConfig.m_bMessageSet) return FALSE;
  return g_INIManager.GetInt(kenv::kSystemCfg, kEtc, kDeleteTimeKey, 0) != m_nDeleteTime;
}

// Draws the normal button picture over the pressed one left by OnLButtonDown. The inner block
// releases the device context before the message box opens. A failed write shows no box: it is
// logged and FALSE is returned.
BOOL CEnvironmont_loging_Wnd::SaveSettings() {
  {
    CClientDC dc(this);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Preset_First_save[0], m_rcSave.left, m_rcSave.top);
  }
  CString value;
  value.Format(L"%d", m_nDeleteTime);
  // Only this page's key is written; the section's other keys belong to others.
  if (!WritePrivateProfileStringW(kEtc, kDeleteTimeKey, value, g_INIManager.GetFilePath(kenv::kSystemCfg))) {
    g_EventLog.LogEvent(kenv::kSystemCategory, L"Log Environmont Save failed!");
    return FALSE;
  }
  kenv::ShowMessage(0, GetLanguageText(kTextSaved));
  return TRUE;
}

void CEnvironmont_loging_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Environmont_background_environmont_logging_sub, x, y);
}

void CEnvironmont_loging_Wnd::ShowControls(BOOL show) {
  for (CWnd* wnd : std::initializer_list<CWnd*>{m_pDayView, m_pLiveView, &m_Calendar}) kenv::ShowIf(wnd, show != FALSE);
}

void CEnvironmont_loging_Wnd::ClearBox(CRichEditCtrl* box) {
  if (!box || !box->GetSafeHwnd()) return;
  box->SetSel(0, -1);
  box->ReplaceSel(L"");
  box->Clear();
}

void CEnvironmont_loging_Wnd::StopReader() {
  // The reader looks at this flag only between entries, so a stop raised while ReadLogFile is
  // still parsing takes effect once that call returns.
  if (m_pReader) m_pReader->stop = true;
  // The join handles what the reader sends meanwhile; one that does not end in time is left to
  // finish alone on its own state.
  if (m_hReader.Joinable()) ksys::StopThread(m_hReader, nullptr, nullptr, kStopWaitMs);
}

void CEnvironmont_loging_Wnd::StartReader(const CString& date) {
  StopReader();
  // An empty path marks the first reading, for which the argument is ignored and m_strShownDate is
  // set here. Later readings rely on OnSelectDay having set it already.
  if (m_strLogPath.IsEmpty()) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    m_strShownDate = DateText(today.wYear, today.wMonth, today.wDay);
    m_strLogPath = L"./log/VemoM_" + m_strShownDate + L".log";
  } else {
    m_strLogPath = L"./log/VemoM_" + date + L".log";
  }
  // A new state for each reading keeps the old reader's stop flag raised. Resetting a shared one
  // would let a reader that outlasted the wait carry on and mix its day into the box.
  auto state = std::make_shared<ReaderState>();
  // Set before the thread starts, so that IsReading is already true when this method returns; a
  // failed start takes it back below.
  state->reading = true;
  m_pReader = state;
  const HWND box = m_pDayView ? m_pDayView->GetSafeHwnd() : nullptr;
  const CString path = m_strLogPath;
  // The thread gets copies of the state pointer, the window handle and the path, and so reads no
  // member of the page while it runs.
  const bool started = m_hReader.Start(
      [state, box, path] {
        CStringArray headers, texts;
        CEventLog::ReadLogFile(headers, texts, path);
        // Headers and texts are matched by index; a header without a text is appended alone.
        for (int i = 0; i < headers.GetSize() && !state->stop; ++i) {
          AppendEntry(box, headers[i], i < texts.GetSize() ? &texts[i] : nullptr);
          std::this_thread::yield();
        }
        state->reading = false;
      },
      "log reader");
  if (!started) {
    state->reading = false;
    g_EventLog.LogEvent(kenv::kSystemCategory, L"Failed reading log data!");
  }
}

// The cut-off is today minus the chosen number of days, and only logs with an earlier date go.
// With choice 1 on 31 March 2024, 90 days back is 1 January: the log of 20231231 is deleted and
// that of 20240101 stays. The range test also keeps an out-of-range setting from indexing past
// kRetentionDays.
void CEnvironmont_loging_Wnd::DeleteOldLogs() {
  if (m_nDeleteTime < 1 || m_nDeleteTime > 4) return;
  using namespace std::chrono;
  SYSTEMTIME today;
  GetLocalTime(&today);
  const sys_days cut = sys_days(year_month_day(year(today.wYear), month(today.wMonth), day(today.wDay))) -
                       days(kRetentionDays[m_nDeleteTime]);
  const year_month_day c(cut);
  const CString cutoff = DateText(static_cast<int>(c.year()), static_cast<int>(static_cast<unsigned>(c.month())),
                                  static_cast<int>(static_cast<unsigned>(c.day())));
  // Only operation logs by their own name and date; any other entry of the folder stays.
  for (const std::wstring& name : kfs::ListFolder(kLogFolder)) {
    CString date;
    if (!IsOperationLogName(CString(name), &date) || !(cutoff > date)) continue;
    const std::wstring path = std::wstring(kLogFolder) + L"/" + name;
    if (!kfs::IsFile(path)) continue;
    // A file that cannot be deleted is logged as well, with the reason in the debug log; the
    // next run tries again.
    const bool deleted = kfs::Delete(path);
    // Must be saved right after the deletion, since the logging call below may change errno.
    const int error = errno;
    g_EventLog.LogEvent(kenv::kSystemCategory, L"Delete File [%s] by auto delete function..", CString(name));
    if (!deleted)
      g_EventLog.LogDebug(kenv::kSystemCategory, L"Delete File [%s] failed: %s", CString(name),
                          CString(kbase::Utf8ToWide(std::strerror(error))));
  }
}

// Starts a full period of 300000 ms anew, or leaves no timer at all for choice 0.
void CEnvironmont_loging_Wnd::RestartDeleteTimer() {
  KillTimer(kDeleteTimer);
  if (m_nDeleteTime != 0) SetTimer(kDeleteTimer, kDeletePeriodMs);
}

void CEnvironmont_loging_Wnd::DrawMarks(CDC* dc) {
  for (int i = 0; i < 5; ++i) kenv::DrawMark(dc, m_rcDeleteTime[i], i == m_nDeleteTime);
}

void CEnvironmont_loging_Wnd::OnPaint() {
  // Constructed even for a hidden page, because CPaintDC validates the window; returning without
  // it would make WM_PAINT come again and again.
  CPaintDC dc(this);
  if (!m_bPageVisible) return;
  kenv::DrawOffscreen(&dc, 0, 0, kPageWidth, kPageHeight, [this](CDC& mem) {
    DrawBackground(&mem, 0, 0);
    DrawMarks(&mem);
  });
}

// The reader is stopped while the day box still has its window. The viewer handle is cleared only
// if it is this page's, so another window that has registered since stays registered.
void CEnvironmont_loging_Wnd::OnDestroy() {
  StopReader();
  KillTimer(kDeleteTimer);
  {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    if (g_EventLog.m_hWndViewer == GetSafeHwnd()) g_EventLog.m_hWndViewer = nullptr;
  }
  CWnd::OnDestroy();
}

void CEnvironmont_loging_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kDeleteTimer) {
    DeleteOldLogs();
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

void CEnvironmont_loging_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  for (int i = 0; i < 5; ++i) {
    if (!m_rcDeleteTime[i].PtInRect(point)) continue;
    // The choice applies to the next timer run at once, even before it is saved; the file keeps
    // the old value until SaveSettings.
    m_nDeleteTime = i;
    if (m_bPageVisible) {
      CClientDC dc(this);
      DrawMarks(&dc);
    }
    RestartDeleteTimer();
    return;
  }
  if (m_rcSave.PtInRect(point)) {
    CClientDC dc(this);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Preset_First_save[1], m_rcSave.left, m_rcSave.top);
  }
}

void CEnvironmont_loging_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_rcSave.PtInRect(point)) SaveSettings();
}

// The lock is held throughout, so the arrays and m_nLastNotified stay in step. That member is the
// index of the last entry handed over: if it is 3 and there are 6 entries, entries 4 and 5 are
// appended and it becomes 5.
LRESULT CEnvironmont_loging_Wnd::OnEventLogUpdate(WPARAM, LPARAM) {
  CSingleLock lock(&g_EventLog.m_Lock, TRUE);
  // The log keeps only the day's latest entries in memory: what left it before this page took
  // it over comes back from the day's file, ahead of the entries still in memory.
  CStringArray missedHeaders, missedTexts;
  g_EventLog.TakeMissedEvents(missedHeaders, missedTexts);
  const int count = g_EventLog.m_arEventHeader.GetSize();
  if (m_pLiveView && m_pLiveView->GetSafeHwnd()) {
    for (int i = 0; i < missedHeaders.GetSize(); ++i)
      AppendEntry(m_pLiveView->GetSafeHwnd(), missedHeaders[i], i < missedTexts.GetSize() ? &missedTexts[i] : nullptr);
    for (int i = g_EventLog.m_nLastNotified + 1; i < count; ++i) {
      const CString* message = i < g_EventLog.m_arEventText.GetSize() ? &g_EventLog.m_arEventText[i] : nullptr;
      AppendEntry(m_pLiveView->GetSafeHwnd(), g_EventLog.m_arEventHeader[i], message);
    }
  }
  g_EventLog.m_nLastNotified = count - 1;
  return 0;
}

// Empties only the live box; the day box keeps the day the operator chose.
LRESULT CEnvironmont_loging_Wnd::OnEventLogNewDay(WPARAM, LPARAM) {
  ClearBox(m_pLiveView);
  return 0;
}

void CEnvironmont_loging_Wnd::OnSelectDay(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* select = reinterpret_cast<NMSELECT*>(pNMHDR);
  const CString date = DateText(select->stSelStart.wYear, select->stSelStart.wMonth, select->stSelStart.wDay);
  if (pResult) *pResult = 0;
  // Selecting the day already shown neither empties the box nor reads the file again.
  if (date == m_strShownDate) return;
  m_strShownDate = date;
  StopReader();  // nothing of the day shown before may arrive after the box is emptied
  ClearBox(m_pDayView);
  StartReader(date);
}

// Scans the folder anew on each request, so logs created or deleted since the last one are taken
// into account.
void CEnvironmont_loging_Wnd::OnGetDayState(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* request = reinterpret_cast<NMDAYSTATE*>(pNMHDR);
  // Each month of the request gets the days of its own operation logs.
  std::map<int, MONTHDAYSTATE> months;  // year * 100 + month
  for (const std::wstring& name : kfs::ListFolder(kLogFolder)) {
    CString date;
    if (!IsOperationLogName(CString(name), &date)) continue;
    const int value = static_cast<int>(std::wcstol(date.GetString(), nullptr, 10));
    const int dayOfMonth = value % 100;
    // Bit 0 stands for day 1. The name date 20240315 gives key 202403 and day 15, which sets bit
    // 14; the range test keeps the shift within the 32 bits.
    if (dayOfMonth >= 1 && dayOfMonth <= 31) months[value / 100] |= MONTHDAYSTATE(1) << (dayOfMonth - 1);
  }
  // Walks on from the first month asked for and carries into the next year: a request for 3 months
  // from December 2024 looks up 202412, 202501 and 202502. A month without logs gets 0, which
  // clears its marks.
  int year = request->stStart.wYear, month = request->stStart.wMonth;
  for (int i = 0; i < request->cDayState && request->prgDayState; ++i) {
    auto it = months.find(year * 100 + month);
    request->prgDayState[i] = it == months.end() ? 0 : it->second;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  if (pResult) *pResult = 0;
}
