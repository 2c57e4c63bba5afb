/*
 * Runs the form in which the operator edits one schedule entry: it creates the controls, paints
 * marks, lists and clock, and turns clicks into form state or actions. LoadEntry puts an entry
 * into m_Entry and the tick arrays, and the selection message then brings the controls in line.
 * The click methods keep m_Entry, the zone ticks and the output marks in step. Buttons show the
 * press and act on release through RunAction, except Pause, which acts at once. Changes to the
 * week leave through RequestSave, whose timer watches the save worker until it ends.
 */
#include "console/scheduler/Scheduler_Setup_Wnd.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "console/scheduler/Dlg_Holiday.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/shell/BmpButton.h"
#include "console/shell/ConfirmUnsavedChanges.h"
#include "console/shell/Dlg_Download.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/combobox.h"

namespace {

constexpr int kSchedulerCfg = 12;
constexpr int kTextTimerEvent = 9, kTextHolidaysSaved = 21;
constexpr int kNoteTrell = 183, kNoteFirstShow = 185;
constexpr int kTimerEventKind = 4;  // the event kind of a timer event on an output channel
constexpr UINT kStopPause = 500;
const COLORREF kRowText = RGB(50, 50, 50);
// Both areas hold eleven rows of 20 pixels from y = 56 to 276, with two more pixels above. The row
// rectangles in InitControls and the row calculation in OnLButtonDown rest on the same figures.
const CRect kGroupArea(534, 54, 626, 276), kZoneArea(662, 54, 754, 276);
const CPoint kGroupBarAt{628, 56}, kZoneBarAt{756, 56};
constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318,
               kBarTrack = 349;           // the track beside the eleven rows of the group and zone lists
constexpr int kBarHeight = 220;

// The order is that of the button constants: the index found by the hit test goes to DrawButton
// and RunAction as the button's number, so a rectangle moved here would trigger another action.
const CRect kButtonRects[CScheduler_Setup_Wnd::kButtons] = {
    {941, 50, 1028, 82},   {1031, 50, 1118, 82},  {1121, 50, 1208, 82},  {945, 132, 1026, 164},
    {1041, 132, 1120, 164}, {374, 183, 409, 209},  {1005, 238, 1134, 267}, {1134, 132, 1215, 164},
    {1134, 165, 1215, 197}, {1041, 165, 1140, 197}};

// The result is a pair of pictures, [0] for the released and [1] for the pressed button, as
// InitControls takes them.
COnlyBmp* const* ButtonPictures(int index) {
  auto& s = g_ImgContainer;
  switch (index) {
    case CScheduler_Setup_Wnd::kModify: return s.m_Bmp_Scheduler_btn_reservation_modify;
    case CScheduler_Setup_Wnd::kAdd: return s.m_Bmp_Scheduler_btn_reservation_add;
    case CScheduler_Setup_Wnd::kDelete: return s.m_Bmp_Scheduler_btn_reservation_delete;
    case CScheduler_Setup_Wnd::kList: return s.m_Bmp_Scheduler_btn_setup_list;
    case CScheduler_Setup_Wnd::kHolidays: return s.m_Bmp_Scheduler_btn_load_save;
    case CScheduler_Setup_Wnd::kFindFile: return s.m_Bmp_Scheduler_btn_find_file;
    case CScheduler_Setup_Wnd::kSave: return s.m_Bmp_Scheduler_btn_sch_save;
    case CScheduler_Setup_Wnd::kStop: return s.m_Bmp_Scheduler_btn_finish;
    case CScheduler_Setup_Wnd::kPause: return s.m_Bmp_Scheduler_btn_setup_pause;
    default: return s.m_Bmp_Scheduler_btn_setup_errordetect;
  }
}

// The table is indexed without a check, so o has to be 0 to 7, as in DrawOutputs.
COnlyBmp* OutputPicture(int o, bool on) {
  auto& s = g_ImgContainer;
  COnlyBmp* const* sets[8] = {s.m_Bmp_Scheduler_sch_bus_0, s.m_Bmp_Scheduler_sch_bus_1, s.m_Bmp_Scheduler_sch_bus_2,
                              s.m_Bmp_Scheduler_sch_bus_3, s.m_Bmp_Scheduler_sch_bus_4, s.m_Bmp_Scheduler_sch_bus_5,
                              s.m_Bmp_Scheduler_sch_bus_6, s.m_Bmp_Scheduler_sch_bus_7};
  return sets[o][on ? 1 : 0];
}

CString Decimal(int n) {
  CString t;
  t.Format(L"%d", n);
  return t;
}

// Item i reads i without a leading zero, so a list's index is its value; SelectTimes, SetEndTime
// and GetFormTimes depend on this. The lists must not be created with CBS_SORT, which would put 10
// before 2.
void FillTimeList(CComboBox& list, int last) {
  for (int i = 0; i <= last; ++i) list.AddString(Decimal(i));
  list.SetCurSel(0);
}

CString SchedulerCfgPath() { return g_INIManager.GetFilePath(kSchedulerCfg); }

}  // namespace

// ---- shared helpers ---------------------------------------------------------------------------

bool CheckNoTimerEvent() {
  // The first channel with a timer event decides: one box is shown and its result returned,
  // however many channels are in that state. Without such a channel the answer is true and no box
  // appears.
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels) {
    if (!out.bKind[kTimerEventKind]) continue;
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextTimerEvent);
    return box.DoModal() != IDOK;
  }
  return true;
}

// A number whose text is empty shows no box, so a caller's refusal can then pass without a word.
void ShowLanguageMessage(int n) {
  const CString text = GetLanguageText(n);
  if (!text.IsEmpty()) AfxMessageBox(text);
}

// An index outside the week gives "Sun" instead of reading past the table.
CString GetWeekdayText(int day) {
  static const wchar_t* const kDays[WEEK_DAYS] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
  return day >= 0 && day < WEEK_DAYS ? kDays[day] : kDays[0];
}

// n counts the first file too: three files starting with intro.mp3 give "intro.mp3 other 2". A
// name of 13 characters stays whole; one of 14 is cut to 12 and two dots.
CString PlayListSuffix(int n, const CString& firstName) {
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  CString text = firstName.GetLength() <= 13 ? firstName : firstName.Left(12) + L"..";
  text.AppendFormat(english ? L" other %d" : L" 외 %d곡", n - 1);
  return text;
}

// ---- CScheduler_Setup_Wnd ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScheduler_Setup_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_SCHEDULE_ENTRY_SELECTED, &CScheduler_Setup_Wnd::OnEntrySelected)
  ON_MESSAGE(WM_SCHEDULE_SELECTION_CLEARED, &CScheduler_Setup_Wnd::OnSelectionCleared)
  ON_MESSAGE(WM_SSCOMBO_SELECTED, &CScheduler_Setup_Wnd::OnStartTimeSelected)
  ON_MESSAGE(WM_IMGSCROLL_POS, &CScheduler_Setup_Wnd::OnScrollPos)
END_MESSAGE_MAP()

CScheduler_Setup_Wnd::CScheduler_Setup_Wnd()
    : m_pScreen(nullptr),
      m_nPressed(-1),
      m_nType(SCHEDULE_TYPE_PC),
      m_nGroupPage(0),
      m_nZonePage(0),
      m_bClockOn(0),
      m_bEnable(1),
      m_bPause(0),
      m_GroupSel{},
      m_ZoneSel{},
      m_OutputSel{},
      m_bNote185(1),
      m_bNote183(1),
      m_pNameEdit(nullptr),
      m_pSourceEdit(nullptr),
      m_pButtons{},
      m_bShown(0),
      m_Entry{},
      m_nTrack(0),
      m_pSaveDlg(nullptr) {}

// Also works if InitControls did not run, as the pointers start out null. The edits and the save
// dialog lose their windows before their objects are deleted.
CScheduler_Setup_Wnd::~CScheduler_Setup_Wnd() {
  for (CBmpButton*& b : m_pButtons) {
    delete b;
    b = nullptr;
  }
  for (CEdit** edit : {&m_pNameEdit, &m_pSourceEdit}) {
    if (*edit && ::IsWindow((*edit)->m_hWnd)) (*edit)->DestroyWindow();
    delete *edit;
    *edit = nullptr;
  }
  if (m_pSaveDlg && ::IsWindow(m_pSaveDlg->m_hWnd)) m_pSaveDlg->DestroyWindow();
  delete m_pSaveDlg;
}

// The bound for loops over the zone ticks and the zone table; the clamp keeps an odd configured
// number from leading past them.
int CScheduler_Setup_Wnd::ZoneCount() const { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

// Rounds up: with eleven rows, 25 zones need (25 + 10) / 11 = 3 pages. Without zones there is
// still one page, so the bar's maximum of pages - 1 does not fall below 0.
int CScheduler_Setup_Wnd::ZonePages() const { return std::max(1, (ZoneCount() + kRows - 1) / kRows); }

bool CScheduler_Setup_Wnd::WorkerRunning() const { return IsSaveWorkerRunning(); }

// Needs an existing window, since the controls become its children and the buttons and start lists
// are given its handle. It must run once: another call would replace the pointers to the edits,
// buttons and save dialog without freeing the old ones. The edits, lists and bars stay hidden
// until ShowEditor.
void CScheduler_Setup_Wnd::InitControls() {
  m_rcKind[kKindTrell] = CRect(206, 148, 229, 173);
  m_rcKind[kKindPC] = CRect(268, 148, 291, 173);
  m_rcKind[kKindTimer] = CRect(309, 148, 332, 173);
  m_rcEnableOff = CRect(1042, 209, 1065, 233);
  m_rcEnableOn = CRect(1134, 209, 1157, 233);
  const int clockX[6] = {224, 245, 286, 307, 348, 368};
  for (int i = 0; i < 6; ++i) m_rcClock[i] = CRect(clockX[i], 232, clockX[i] + 14, 257);
  for (int k = 0; k < kRows; ++k) {
    m_rcGroup[k] = CRect(536, 56 + 20 * k, 625, 75 + 20 * k);
    m_rcZone[k] = CRect(664, 56 + 20 * k, 753, 75 + 20 * k);
  }
  for (int o = 0; o < 8; ++o) {
    // Two columns and four rows: output 5 is odd, so x = 486, and y = 126 + 39 * 2 = 204.
    const int x = o % 2 ? 486 : 442, y = 126 + 39 * (o / 2);
    m_rcOutput[o] = CRect(x, y, x + 31, y + 35);
  }

  LOGFONT lf{};
  // Size and weight come from the window's own font, and the face is then replaced. The fonts are
  // members because the controls and the row drawing need them for as long as the window lives.
  if (CFont* font = GetFont()) font->GetLogFont(&lf);
  wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  m_ListFont.CreateFontIndirect(&lf);
  m_EditFont.CreateFontIndirect(&lf);

  m_pNameEdit = new CEdit;
  m_pNameEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(211, 41, 370, 62), this, kNameId);
  m_pNameEdit->SetLimitText(kNameChars);
  m_pNameEdit->SetFont(&m_EditFont);
  m_pSourceEdit = new CEdit;
  // Read-only, so its text comes from the source choice and the loaded entry. AddEntry takes an
  // empty field as a missing source.
  m_pSourceEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, CRect(211, 185, 370, 206), this, kSourceId);
  m_pSourceEdit->SetLimitText(260);
  m_pSourceEdit->SetFont(&m_EditFont);

  struct TimeList {
    CComboBox* list;
    UINT id;
    CRect rect;
    int last;
  };
  const TimeList lists[6] = {{&m_StartHour, kStartHourId, {211, 77, 253, 96}, 23},
                             {&m_StartMinute, kStartMinuteId, {279, 77, 322, 96}, 59},
                             {&m_StartSecond, kStartSecondId, {348, 77, 390, 96}, 59},
                             {&m_EndHour, kEndHourId, {211, 113, 253, 131}, 23},
                             {&m_EndMinute, kEndMinuteId, {279, 113, 322, 131}, 59},
                             {&m_EndSecond, kEndSecondId, {348, 113, 390, 131}, 59}};
  for (const TimeList& t : lists) {
    t.list->Create(CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, t.rect, this, t.id);
    FillTimeList(*t.list, t.last);
  }
  CSSCombo* starts[3] = {&m_StartHour, &m_StartMinute, &m_StartSecond};
  for (int i = 0; i < 3; ++i) {
    // OnStartTimeSelected subtracts the 100 again to find the end list that belongs to the start
    // list.
    starts[i]->m_nTag = 100 + i;
    starts[i]->m_hOwner = m_hWnd;
  }

  for (int i = 0; i < kButtons; ++i) {
    m_pButtons[i] = new CBmpButton;
    m_pButtons[i]->m_rcButton = kButtonRects[i];
    m_pButtons[i]->m_nIndex = i;
    m_pButtons[i]->m_hWndOwner = m_hWnd;
    m_pButtons[i]->m_pBmpNormal = ButtonPictures(i)[0];
    m_pButtons[i]->m_pBmpPressed = ButtonPictures(i)[1];
  }

  // The lists' bars: the arrows step a page of eleven rows, as does a notch of the wheel.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed, kBarHeight);
  m_GroupBar.Create(kGroupBarAt.x, kGroupBarAt.y, this, kGroupBarId, kBarUp, kBarThumb, kBarDown, kBarTrack,
                    kBarUpPressed, kBarDownPressed);
  // Positions 0 to 2 are pages of eleven groups. A page may reach past the last group, so drawing
  // and clicks check against MAX_GROUP.
  m_GroupBar.m_nMax = 2;
  m_GroupBar.SetPos(0);
  m_ZoneBar.Create(kZoneBarAt.x, kZoneBarAt.y, this, kZoneBarId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                   kBarDownPressed);
  m_ZoneBar.m_nMax = ZonePages() - 1;
  m_ZoneBar.SetPos(0);
  for (CImgScrollBar* bar : {&m_GroupBar, &m_ZoneBar}) {
    bar->m_bInputEnabled = bar->m_bWheel = TRUE;
    if (bar->m_hWnd) bar->ShowWindow(SW_HIDE);
  }

  m_bEnable = g_SystemConfig.m_bScheduleEnable;
  m_bPause = g_SystemConfig.m_bSchedulePause;
  const CString path = SchedulerCfgPath();
  if (!path.IsEmpty()) {
    // The file overrides the configuration in memory. A missing key leaves the schedule enabled
    // and not paused; a value other than 1 counts as 0.
    m_bEnable = GetPrivateProfileIntW(L"Schedule", L"Enable", 1, path) == 1 ? 1 : 0;
    m_bPause = GetPrivateProfileIntW(L"Schedule", L"Pause", 0, path) == 1 ? 1 : 0;
  }

  // Made hidden in advance, so RequestSave merely has to show it.
  m_pSaveDlg = new CDlg_Save;
  m_pSaveDlg->Create(CDlg_Save::IDD, this);
  m_pSaveDlg->ShowWindow(SW_HIDE);
}

void CScheduler_Setup_Wnd::ShowEditor() {
  // DrawClock leaves the clock out until this is set.
  m_bClockOn = 1;
  // The zones may have changed on the settings screen since the bar was made.
  m_ZoneBar.m_nMax = ZonePages() - 1;
  // With 25 zones page 2 is valid; if ten are left, the maximum is 0 and the page goes back to 0,
  // since page 2 would show nothing but blank rows.
  if (m_nZonePage > m_ZoneBar.m_nMax) m_nZonePage = 0;
  if (::IsWindow(m_ZoneBar.m_hWnd)) m_ZoneBar.SetPos(m_nZonePage);
  for (CWnd* w : std::initializer_list<CWnd*>{&m_GroupBar, &m_ZoneBar, m_pNameEdit, m_pSourceEdit, &m_StartHour,
                                              &m_StartMinute, &m_StartSecond, &m_EndHour, &m_EndMinute, &m_EndSecond})
    if (w && ::IsWindow(w->m_hWnd)) w->ShowWindow(SW_SHOW);
  KillTimer(kClockTimer);
  SetTimer(kClockTimer, 1000, nullptr);
}

// Fills the form's state but touches no control. WM_SCHEDULE_ENTRY_SELECTED has to follow, as its
// handler shows what stands in m_Entry.
void CScheduler_Setup_Wnd::LoadEntry(const _scheduler_list2& entry) {
  m_Entry = entry;
  std::memcpy(m_GroupSel, entry.bGroup, sizeof(m_GroupSel));
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!m_GroupSel[g]) continue;
    // A ticked group is stored without its zones, so they are set here in m_Entry, from which
    // m_ZoneSel is then copied. Copying entry.bZone directly would show the group ticked and its
    // zones blank.
    const CArray<int, int>& zones = g_SystemConfig.m_Groups[g].arZones;
    for (int k = 0; k < zones.GetSize(); ++k)
      if (zones[k] >= 0 && zones[k] < MAX_ZONE) m_Entry.bZone[zones[k]] = 1;
  }
  std::memcpy(m_ZoneSel, m_Entry.bZone, sizeof(m_ZoneSel));
  m_nTrack = entry.byTrack;
}

void CScheduler_Setup_Wnd::GetFormTimes(_scheduler_list2& e) const {
  // GetCurSel gives -1 without a selection, which would become 255 as a byte; it is taken as 0.
  auto sel = [](const CComboBox& c) { return static_cast<BYTE>(std::max(0, c.GetCurSel())); };
  e.byStartHour = sel(m_StartHour), e.byStartMin = sel(m_StartMinute), e.byStartSec = sel(m_StartSecond);
  e.byEndHour = sel(m_EndHour), e.byEndMin = sel(m_EndMinute), e.byEndSec = sel(m_EndSecond);
}

// ---- drawing ----------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::DrawButton(CDC* dc, int index, int state) {
  CBmpButton* b = index >= 0 && index < kButtons ? m_pButtons[index] : nullptr;
  // An index out of range or a button not yet made draws nothing.
  if (!b || !dc) return;
  b->m_nState = state;
  b->Draw(dc);
}

void CScheduler_Setup_Wnd::DrawKindMarks(CDC* dc) {
  // PC and timer have marks of their own; the remaining types, TTS among them, light the Trell
  // mark.
  const int current = m_nType == SCHEDULE_TYPE_PC ? kKindPC : m_nType == SCHEDULE_TYPE_TIMER ? kKindTimer : kKindTrell;
  for (int k = 0; k < 3; ++k)
    kskin::DrawPicture(dc, k == current ? g_ImgContainer.m_Bmp_Scheduler_radio_on : g_ImgContainer.m_Bmp_Scheduler_radio_off,
                       m_rcKind[k].left, m_rcKind[k].top);
}

void CScheduler_Setup_Wnd::DrawEnableMarks(CDC* dc) {
  auto& s = g_ImgContainer;
  kskin::DrawPicture(dc, m_bEnable ? s.m_Bmp_Scheduler_radio_off : s.m_Bmp_Scheduler_radio_on, m_rcEnableOff.left,
                     m_rcEnableOff.top);
  kskin::DrawPicture(dc, m_bEnable ? s.m_Bmp_Scheduler_radio_on : s.m_Bmp_Scheduler_radio_off, m_rcEnableOn.left,
                     m_rcEnableOn.top);
}

void CScheduler_Setup_Wnd::DrawGroupRows(CDC* dc) {
  CFont* old = dc->SelectObject(&m_ListFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kRowText);
  for (int k = 0; k < kRows; ++k) {
    const int g = m_nGroupPage * kRows + k;
    const CRect& r = m_rcGroup[k];
    // The index is tested before the table is read. Unused rows still get the empty background,
    // which wipes a name left there by the page shown before.
    const bool used = g < MAX_GROUP && g_SystemConfig.m_Groups[g].bUse;
    kskin::DrawPicture(dc, used && m_GroupSel[g] ? g_ImgContainer.m_Bmp_Scheduler_secret_list_select
                                                 : g_ImgContainer.m_Bmp_Scheduler_secret_list_bg,
                       r.left, r.top);
    if (!used) continue;
    // A name wider than its row ends in "..." so its start shows.
    CRect t = r;
    t.DeflateRect(2, 0);
    dc->DrawText(g_SystemConfig.m_Groups[g].szName, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The old font goes back in, so the device context does not go on holding the member font.
  dc->SelectObject(old);
}

void CScheduler_Setup_Wnd::DrawZoneRows(CDC* dc) {
  CFont* old = dc->SelectObject(&m_ListFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kRowText);
  for (int k = 0; k < kRows; ++k) {
    const int z = m_nZonePage * kRows + k;
    const CRect& r = m_rcZone[k];
    // On the last page z can run past the last zone; such rows are drawn blank.
    const bool used = z < ZoneCount();
    kskin::DrawPicture(dc, used && m_ZoneSel[z] ? g_ImgContainer.m_Bmp_Scheduler_secret_list_select
                                                : g_ImgContainer.m_Bmp_Scheduler_secret_list_bg,
                       r.left, r.top);
    if (!used) continue;
    // A name wider than its row ends in "..." so its start shows.
    CRect t = r;
    t.DeflateRect(2, 0);
    dc->DrawText(g_SystemConfig.m_Zones[z].szName, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  dc->SelectObject(old);
}

void CScheduler_Setup_Wnd::DrawOutputs(CDC* dc) {
  for (int o = 0; o < 8; ++o) kskin::DrawPicture(dc, OutputPicture(o, m_OutputSel[o] != 0), m_rcOutput[o].left, m_rcOutput[o].top);
}

void CScheduler_Setup_Wnd::DrawClock(CDC* dc) {
  if (!m_bClockOn || !dc) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // One picture for each digit: 14:05:09 becomes 1, 4, 0, 5, 0, 9.
  const int figures[6] = {now.wHour / 10, now.wHour % 10, now.wMinute / 10, now.wMinute % 10, now.wSecond / 10,
                          now.wSecond % 10};
  for (int i = 0; i < 6; ++i)
    kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Scheduler_time[figures[i]], m_rcClock[i].left, m_rcClock[i].top);
}

void CScheduler_Setup_Wnd::DrawAll(CDC* dc) {
  // The background goes first because the marks, rows and buttons lie on top of it.
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Scheduler_scheduler_setup_bg, 0, 0);
  DrawKindMarks(dc);
  DrawEnableMarks(dc);
  if (m_bPause) DrawButton(dc, kPause, 1);
  DrawGroupRows(dc);
  DrawZoneRows(dc);
  DrawButton(dc, kStop, 0);
  DrawOutputs(dc);
}

// Draws one part straight to the window without waiting for WM_PAINT, so the state has to be
// changed before the call. While the window is not shown nothing is drawn; a later OnPaint picks
// up the state from the same members.
void CScheduler_Setup_Wnd::Redraw(void (CScheduler_Setup_Wnd::*part)(CDC*)) {
  if (!m_bShown || !::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  (this->*part)(&dc);
}

void CScheduler_Setup_Wnd::OnPaint() {
  {
    // Created even when nothing gets drawn: it validates the window, and without that Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bShown) return;
    kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) { DrawAll(&mem); });
    DrawClock(&dc);
  }
  if (m_bNote185) {
    // Cleared before the box opens, because the box's message loop can deliver another WM_PAINT,
    // which would show the note a second time. The paint context is already closed by the block
    // above.
    m_bNote185 = 0;
    ShowFirstNote();
  }
}

void CScheduler_Setup_Wnd::ShowFirstNote() {
  CString note;
  AfxMessageBox(GetScheduleMessage(kNoteFirstShow, note, g_GrolbalControl.m_bEnglish));
  // The pool's lengths are measured anew each time the screen is first shown.
  for (_mp3_list& item : g_SystemConfig.m_PCSchedulerList) {
    // Cast to whole seconds; ChoosePcFiles and ComputeEndTime add up this value. The ticks are
    // removed as well, so no pool file starts out chosen.
    item.nValue = static_cast<int>(MeasureFileTime(item.szText).sec);
    item.byMark = 0;
  }
}

void CScheduler_Setup_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kClockTimer) {
    Redraw(&CScheduler_Setup_Wnd::DrawClock);
  } else if (nIDEvent == kSaveEndTimer && !WorkerRunning()) {
    // RequestSave starts this timer with a period of 200 ms. It polls the worker and stops itself
    // once the worker is done, which also takes the saving dialog away.
    KillTimer(kSaveEndTimer);
    if (m_pSaveDlg) m_pSaveDlg->HideSaving();
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- the form ---------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::EnableEndTimes(bool enable) {
  // Locked for timer entries, whose end follows from the length of their files, and open for the
  // other types.
  for (CComboBox* c : {&m_EndHour, &m_EndMinute, &m_EndSecond})
    if (::IsWindow(c->m_hWnd)) c->EnableWindow(enable);
}

void CScheduler_Setup_Wnd::SelectTimes(int sh, int sm, int ss, int eh, int em, int es) {
  // Selecting by code sends no selection notice, so a loaded entry keeps its stored end and
  // ComputeEndTime is not started.
  m_StartHour.SetCurSel(sh), m_StartMinute.SetCurSel(sm), m_StartSecond.SetCurSel(ss);
  m_EndHour.SetCurSel(eh), m_EndMinute.SetCurSel(em), m_EndSecond.SetCurSel(es);
}

void CScheduler_Setup_Wnd::RebuildOutputs() {
  // The marks are derived from the zones: an output is lit as soon as one ticked zone belongs to
  // it. Without the clearing, an output would stay lit after its last zone was unticked. Zones
  // with an output number outside 0 to 7 light none.
  std::fill(std::begin(m_OutputSel), std::end(m_OutputSel), 0);
  for (int z = 0; z < ZoneCount(); ++z) {
    const int out = g_SystemConfig.m_Zones[z].nOut;
    if (m_ZoneSel[z] && out >= 0 && out < 8) m_OutputSel[out] = 1;
  }
}

void CScheduler_Setup_Wnd::TickListFiles(CArray<_mp3_list, _mp3_list>& list, int playList) {
  // The ticks live in the shared list, so the old ones go first or they would add up from entry to
  // entry. A stored path that the list lacks ticks nothing.
  for (_mp3_list& item : list) item.byMark = 0;
  for (const CString& path : ReadPlayListFiles(playList))
    for (_mp3_list& item : list)
      if (path == item.szText) item.byMark = 1;
}

// Expects LoadEntry to have filled m_Entry and the group and zone ticks. The file ticks set here
// matter beyond the display, as CheckFilesTicked and ComputeEndTime read them later.
LRESULT CScheduler_Setup_Wnd::OnEntrySelected(WPARAM, LPARAM) {
  const _scheduler_list2& e = m_Entry;
  if (m_pNameEdit) m_pNameEdit->SetWindowText(e.szName);
  SelectTimes(e.byStartHour, e.byStartMin, e.byStartSec, e.byEndHour, e.byEndMin, e.byEndSec);
  CString source = e.szFile;
  m_nType = e.byType;
  m_EntryFiles.RemoveAll();
  EnableEndTimes(m_nType != SCHEDULE_TYPE_TIMER);
  if (m_nType == SCHEDULE_TYPE_PC) TickListFiles(g_SystemConfig.m_PCSchedulerList, e.nListIndex);
  if (m_nType == SCHEDULE_TYPE_TIMER) TickListFiles(g_SystemConfig.m_Mp3SourceList, e.nListIndex);
  // Without a network window the count is 0 and the name stands alone, as it does for a single
  // file.
  const int files = m_pScreen && m_pScreen->m_pNetwork ? m_pScreen->m_pNetwork->GetPlayListCount(e.nListIndex) : 0;
  if ((m_nType == SCHEDULE_TYPE_PC || m_nType == SCHEDULE_TYPE_TIMER) && files > 1) source = PlayListSuffix(files, source);
  if (m_pSourceEdit) m_pSourceEdit->SetWindowText(source);
  RebuildOutputs();
  Redraw(&CScheduler_Setup_Wnd::DrawKindMarks);
  Redraw(&CScheduler_Setup_Wnd::DrawGroupRows);
  Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  Redraw(&CScheduler_Setup_Wnd::DrawOutputs);
  return 0;
}

LRESULT CScheduler_Setup_Wnd::OnSelectionCleared(WPARAM, LPARAM) {
  if (m_pNameEdit) m_pNameEdit->SetWindowText(L"");
  if (m_pSourceEdit) m_pSourceEdit->SetWindowText(L"");
  SelectTimes(0, 0, 0, 0, 0, 0);
  m_nType = SCHEDULE_TYPE_PC;
  // ComposeEntry starts from m_Entry, so it is wiped together with the fields; otherwise the next
  // entry would inherit members of the old one.
  m_Entry = _scheduler_list2{};
  std::fill(std::begin(m_GroupSel), std::end(m_GroupSel), 0);
  std::fill(std::begin(m_ZoneSel), std::end(m_ZoneSel), 0);
  std::fill(std::begin(m_OutputSel), std::end(m_OutputSel), 0);
  for (_mp3_list& item : g_SystemConfig.m_PCSchedulerList) item.byMark = 0;
  for (_mp3_list& item : g_SystemConfig.m_Mp3SourceList) item.byMark = 0;
  m_EntryFiles.RemoveAll();
  Redraw(&CScheduler_Setup_Wnd::DrawKindMarks);
  Redraw(&CScheduler_Setup_Wnd::DrawGroupRows);
  Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  Redraw(&CScheduler_Setup_Wnd::DrawOutputs);
  EnableEndTimes(true);
  return 0;
}

LRESULT CScheduler_Setup_Wnd::OnStartTimeSelected(WPARAM wParam, LPARAM lParam) {
  CComboBox* ends[3] = {&m_EndHour, &m_EndMinute, &m_EndSecond};
  const int tag = static_cast<int>(wParam) - 100;
  // The end first takes the hour, minute or second just chosen for the start. For a Trell entry
  // that stands, while the other types set all three end lists anew below.
  if (tag >= 0 && tag < 3) ends[tag]->SetCurSel(static_cast<int>(lParam));
  // File and TTS entries end when their files have played; a Trell entry's end is the operator's.
  if (m_nType == SCHEDULE_TYPE_PC || m_nType == SCHEDULE_TYPE_TIMER || m_nType == SCHEDULE_TYPE_TTS)
    ComputeEndTime(m_nType);
  return 0;
}

LRESULT CScheduler_Setup_Wnd::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  // A bar's position is the page number, and lParam tells which bar moved. An unchanged position
  // costs no redraw.
  const int pos = static_cast<int>(wParam);
  if (static_cast<UINT>(lParam) == kGroupBarId && pos != m_nGroupPage) {
    m_nGroupPage = pos;
    Redraw(&CScheduler_Setup_Wnd::DrawGroupRows);
  } else if (static_cast<UINT>(lParam) == kZoneBarId && pos != m_nZonePage) {
    m_nZonePage = pos;
    Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  }
  return 0;
}

// ---- clicks -----------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::ClickGroup(int g) {
  CSystemConfig& sc = g_SystemConfig;
  // Zone ticks are kept twice and must be set together: the rows are drawn from m_ZoneSel, while
  // ClickZone decides by m_Entry.bZone.
  auto setZones = [&](int group, BYTE on) {
    const CArray<int, int>& zones = sc.m_Groups[group].arZones;
    for (int k = 0; k < zones.GetSize(); ++k) {
      const int z = zones[k];
      if (z < 0 || z >= MAX_ZONE) continue;
      m_ZoneSel[z] = on;
      m_Entry.bZone[z] = on;
    }
  };
  if (!m_GroupSel[g]) {
    m_GroupSel[g] = 1;
    m_Entry.bGroup[g] = 1;
    setZones(g, 1);
  } else {
    m_GroupSel[g] = 0;
    m_Entry.bGroup[g] = 0;
    // With group A on zones 1 and 2 and group B on zones 2 and 3, both ticked, clearing A takes 1
    // and 2 away, and the loop below gives zone 2 back through B.
    setZones(g, 0);
    // Zones shared with another ticked group stay ticked.
    for (int other = 0; other < MAX_GROUP; ++other)
      if (m_GroupSel[other]) setZones(other, 1);
  }
  RebuildOutputs();
  Redraw(&CScheduler_Setup_Wnd::DrawGroupRows);
  Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  Redraw(&CScheduler_Setup_Wnd::DrawOutputs);
}

void CScheduler_Setup_Wnd::ClickZone(int z) {
  const BYTE on = m_Entry.bZone[z] ? 0 : 1;
  m_Entry.bZone[z] = on;
  m_ZoneSel[z] = on;
  RebuildOutputs();
  // A group stays ticked only while all its zones are.
  CSystemConfig& sc = g_SystemConfig;
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!sc.m_Groups[g].bUse || !m_GroupSel[g]) continue;
    const CArray<int, int>& zones = sc.m_Groups[g].arZones;
    for (int k = 0; k < zones.GetSize(); ++k) {
      if (zones[k] < 0 || zones[k] >= MAX_ZONE || m_ZoneSel[zones[k]]) continue;
      // Unticking zone 5 of a ticked group with zones 4, 5 and 6 clears the group, while 4 and 6
      // stay ticked and are stored as single zones from then on. The reverse does not happen:
      // ticking the missing zone leaves the group unticked, because groups without a tick are
      // passed over above.
      m_GroupSel[g] = 0;
      m_Entry.bGroup[g] = 0;
      break;
    }
  }
  Redraw(&CScheduler_Setup_Wnd::DrawGroupRows);
  Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  Redraw(&CScheduler_Setup_Wnd::DrawOutputs);
}

void CScheduler_Setup_Wnd::ClickOutput(int o) {
  // The new state goes to the zones of this output, whatever each had before; zones of other
  // outputs keep theirs.
  m_OutputSel[o] = m_OutputSel[o] ? 0 : 1;
  for (int z = 0; z < ZoneCount(); ++z) {
    if (g_SystemConfig.m_Zones[z].nOut != o) continue;
    m_ZoneSel[z] = m_OutputSel[o];
    m_Entry.bZone[z] = m_OutputSel[o];
  }
  Redraw(&CScheduler_Setup_Wnd::DrawZoneRows);
  Redraw(&CScheduler_Setup_Wnd::DrawOutputs);
}

void CScheduler_Setup_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CClientDC dc(this);
  if (m_rcKind[kKindTrell].PtInRect(point)) {
    EnableEndTimes(true);
    // Stands for Trell until ChooseTrellSource sets the type of the chosen source. The source
    // field is emptied below, so AddEntry refuses the entry until a source has been chosen.
    m_nType = SCHEDULE_TYPE_TUNER;
    for (_mp3_list& item : g_SystemConfig.m_PCSchedulerList) item.byMark = 0;
    if (m_pSourceEdit) m_pSourceEdit->SetWindowText(L"");
    DrawKindMarks(&dc);
    if (m_bNote183) {
      m_bNote183 = 0;
      CString note;
      AfxMessageBox(GetScheduleMessage(kNoteTrell, note, g_GrolbalControl.m_bEnglish));
    }
  } else if (m_rcKind[kKindPC].PtInRect(point)) {
    EnableEndTimes(true);
    m_nType = SCHEDULE_TYPE_PC;
    // Without a selected entry the end that stands in the lists is kept.
    if (EntrySelected()) ComputeEndTime(SCHEDULE_TYPE_PC);
    DrawKindMarks(&dc);
  } else if (m_rcKind[kKindTimer].PtInRect(point)) {
    EnableEndTimes(false);
    m_nType = SCHEDULE_TYPE_TIMER;
    if (EntrySelected()) ComputeEndTime(SCHEDULE_TYPE_TIMER);
    DrawKindMarks(&dc);
  } else if (m_rcEnableOff.PtInRect(point) || m_rcEnableOn.PtInRect(point)) {
    // Changes the form's flag and its marks; nothing is written to the configuration here.
    const BYTE want = m_rcEnableOn.PtInRect(point) ? 1 : 0;
    if (m_bEnable != want) {
      m_bEnable = want;
      DrawEnableMarks(&dc);
    }
  } else if (kGroupArea.PtInRect(point)) {
    // y = 97 gives 41 / 20 = row 2, and on page 1 that is group 11 + 2 = 13. The clamp keeps
    // points at the edge of the area on a valid row.
    const int k = std::clamp((point.y - 56) / 20, 0, kRows - 1);
    const int g = m_nGroupPage * kRows + k;
    if (g < MAX_GROUP && g_SystemConfig.m_Groups[g].szName[0]) ClickGroup(g);
  } else if (kZoneArea.PtInRect(point)) {
    const int k = std::clamp((point.y - 56) / 20, 0, kRows - 1);
    const int z = m_nZonePage * kRows + k;
    // A row that shows no zone does nothing.
    if (z < ZoneCount()) ClickZone(z);
  } else {
    int hit = -1;
    for (int i = 0; i < kButtons && hit < 0; ++i)
      if (kButtonRects[i].PtInRect(point)) hit = i;
    // The press is remembered and the action waits for OnLButtonUp. Pause is a switch whose
    // picture shows its state, so it is handled right here.
    if (hit >= 0 && hit != kPause) {
      DrawButton(&dc, hit, 1);
      m_nPressed = hit;
    } else if (hit == kPause) {
      if (ConfirmUnsavedChanges()) {
        // Flipped before the call of SavePause, which writes the value of this member.
        m_bPause = m_bPause ? 0 : 1;
        // A pause that could not be written is no pause: the button goes back and says so.
        if (!SavePause()) {
          m_bPause = m_bPause ? 0 : 1;
          CSchedulerWnd::ShowSaveFailed();
        }
        CClientDC again(this);
        // A question or an error box may have been open in between, so a fresh context is used and
        // the shown flag is looked at before drawing.
        if (m_bShown) DrawButton(&again, kPause, m_bPause);
      }
    } else {
      for (int o = 0; o < 8; ++o)
        if (m_rcOutput[o].PtInRect(point)) {
          ClickOutput(o);
          break;
        }
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// The wheel over the group or zone list pages that list, as over its bar.
BOOL CScheduler_Setup_Wnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{kGroupArea, &m_GroupBar}, {kZoneArea, &m_ZoneBar}}) ||
         CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CScheduler_Setup_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressed;
  if (pressed >= 0 && pressed < kButtons) {
    // The action belongs to the button that was pressed, not to the point of release. The press is
    // forgotten first, so a dialog opened by the action does not leave it pending.
    m_nPressed = -1;
    {
      CClientDC dc(this);
      // The context is released with this block, before an action that may stay in a dialog for a
      // long time.
      DrawButton(&dc, pressed, 0);
    }
    // The viewer and the holidays ask about timer events here; adding, changing and deleting ask
    // for themselves after their first checks.
    if ((pressed != kList && pressed != kHolidays) || CheckNoTimerEvent()) RunAction(pressed);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- actions ----------------------------------------------------------------------------------

void CScheduler_Setup_Wnd::RunAction(int index) {
  // While a save is running, a click has no effect and shows no message, which keeps these actions
  // from changing the week under the worker.
  if (WorkerRunning()) return;
  switch (index) {
    case kModify: ModifyEntry(); break;
    case kAdd: AddEntry(); break;
    case kDelete: DeleteEntry(); break;
    case kList:
      if (m_pScreen) m_pScreen->OpenScheduleViewer();
      break;
    case kHolidays: EditHolidays(); break;
    case kFindFile: ChooseSource(); break;
    // Adding, changing and deleting request a save of their own day; this button requests the
    // whole week.
    case kSave: RequestSave(CSchedulerWnd::kWholeWeek); break;
    case kStop: StopRunningEntry(); break;
    case kSourceCheck: g_SystemConfig.CheckScheduleSources(); break;
    default: break;
  }
}

// The dialog writes each change as it is made (a running week save, which rewrites the same
// file, ends first); its close confirms only when something was written.
void CScheduler_Setup_Wnd::EditHolidays() {
  if (m_pScreen) m_pScreen->FinishRunningSave();
  CDlg_Holiday dlg(this);
  dlg.DoModal();
  if (!dlg.m_bWritten) return;
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(kTextHolidaysSaved);
  box.DoModal();
}

bool CScheduler_Setup_Wnd::SavePause() {
  // A week save that is still running ends first, so the two writers do not meet.
  if (m_pScreen) m_pScreen->FinishRunningSave();
  const CString path = SchedulerCfgPath();
  // Written as "0" or "1", which InitControls reads back. The shared configuration takes the new
  // state only after a successful write, so a failure leaves it as it was.
  if (path.IsEmpty() || !WritePrivateProfileStringW(L"Schedule", L"Pause", Decimal(m_bPause), path)) return false;
  g_SystemConfig.m_bSchedulePause = m_bPause;
  return true;
}

void CScheduler_Setup_Wnd::RequestSave(int day) {
  // The dialog and the timer come before the message, because SendMessage returns only after the
  // screen has handled it. day is a weekday or kWholeWeek.
  if (m_pSaveDlg) m_pSaveDlg->ShowSaving();
  SetTimer(kSaveEndTimer, 200, nullptr);
  if (m_pScreen && ::IsWindow(m_pScreen->m_hWnd)) m_pScreen->SendMessage(WM_SCHEDULER_SAVE, 0, day);
}

void CScheduler_Setup_Wnd::StopRunningEntry() {
  CSystemConfig& sc = g_SystemConfig;
  const HWND group = m_pScreen && m_pScreen->m_pNetwork ? m_pScreen->m_pNetwork->m_hWndGroup : nullptr;
  // Copied first, because both values are reset at the end. The weekday travels one higher in the
  // second byte: Wednesday, 3, becomes 4 << 8 = 1024. Sunday becomes 256 and so stays apart from
  // 0, which is sent when no valid weekday is set.
  const int week = sc.m_nWeek, entry = sc.m_nListInWeek;
  // The entry's weekday goes with the messages: around midnight the running entry is not
  // always one of today's.
  const LPARAM day = week >= 0 && week < WEEK_DAYS ? static_cast<LPARAM>((week + 1) << 8) : 0;
  g_GrolbalControl.m_bScheduleOnAir = 0;
  ::SendMessage(group, WM_SCHEDULE_IDLE, static_cast<WPARAM>(week), entry);
  // Each sent message has been handled before its pause of half a second begins; the release is
  // posted, so this method does not wait for it. The two pauses hold up the calling thread for a
  // second in all.
  Sleep(kStopPause);
  ::SendMessage(group, WM_SCHEDULE_SOURCE, static_cast<WPARAM>(entry), day);
  Sleep(kStopPause);
  ::PostMessage(group, WM_SCHEDULE_SOURCE_RELEASE, static_cast<WPARAM>(entry), day);
  // Reset after the messages; a further stop then sends 0 as the day, since -1 lies outside the
  // week.
  sc.m_nWeek = -1;
  sc.m_nListInWeek = -1;
}
