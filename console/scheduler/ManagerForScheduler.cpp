/*
 * Shows one day of the weekly schedule at a time and edits the week by deleting, copying and
 * pasting entries. OnInitDialog copies the saved week into m_DayList, the working copy that the
 * actions change. A mouse press records a day or a button in m_nPressed, and the release shows
 * that day or passes the button to RunAction. Actions that change entries call StartSaveWatch and
 * then SaveWeek, which copies m_DayList into the screen's week and posts the save request. A timer
 * then waits for the save worker to finish and hides the saving box. Entries can refer to numbered
 * play lists, which are freed or duplicated along with them.
 */
#include "console/scheduler/ManagerForScheduler.h"

#include <algorithm>
#include <mutex>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ScheduleServices.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/shell/BmpButton.h"
#include "console/shell/Dlg_Download.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/fs/fs.h"
#include "platform/ui/commonctrls.h"

namespace {

constexpr int kSchMp3Tmp = 24;
constexpr int kTextDayFull = 73, kTextSameDay1 = 113, kTextSameDay2 = 114, kTextConfirmPaste = 145,
              kTextConfirmDelete = 151;
// These two go through ScheduleText; the numbers above go to GetLanguageText. The two sets are
// looked up separately and cannot be swapped.
constexpr int kStopBroadcast = 186, kDuplicates = 187;
const CRect kCaption(0, 0, 1073, 30);
const CRect kListRect(122, 41, 1069, 342);

struct Column {
  const wchar_t* english;
  const wchar_t* korean;
  int width;
  int format;
};
// The number column has to stay first, because RenumberRows writes its text into column 0.
const Column kColumns[] = {{L"Seq", L"순서", 50, LVCFMT_CENTER},         {L"Name", L"이름", 120, LVCFMT_CENTER},
                           {L"Start", L"시작시간", 100, LVCFMT_CENTER},   {L"End", L"종료시간", 100, LVCFMT_CENTER},
                           {L"Type", L"타입", 50, LVCFMT_CENTER},         {L"File or Track", L"파일 or 트랙", 100, LVCFMT_CENTER},
                           {L"Output", L"출력", 80, LVCFMT_CENTER},       {L"Zones", L"지역", 340, LVCFMT_LEFT}};

// Indexed by button number, like the sets in ButtonPictures, m_rcButton and the cases of
// RunAction. Moving or adding a button means changing all of them in step.
const int kButtonLeft[CManagerForScheduler::kButtons] = {14, 104, 194, 320, 410, 537, 627, 717, 852, 951};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 717;
    t.cy = 350;
    kui::RegisterDialogTemplate(CManagerForScheduler::IDD, t);
  });
}

// Returns a button's picture pair: [0] is the normal look, [1] the pressed one. The index is not
// checked, so it must lie between 0 and kButtons - 1.
COnlyBmp* const* ButtonPictures(int index) {
  auto& s = g_ImgContainer;
  COnlyBmp* const* sets[CManagerForScheduler::kButtons] = {
      s.m_Bmp_Scheduler_btn_manager_00, s.m_Bmp_Scheduler_btn_manager_01, s.m_Bmp_Scheduler_btn_manager_02,
      s.m_Bmp_Scheduler_btn_manager_03, s.m_Bmp_Scheduler_btn_manager_04, s.m_Bmp_Scheduler_btn_manager_05,
      s.m_Bmp_Scheduler_btn_manager_06, s.m_Bmp_Scheduler_btn_manager_07, s.m_Bmp_Scheduler_btn_manager_save,
      s.m_Bmp_Scheduler_btn_manager_08};
  return sets[index];
}

// Seconds of the day of an entry's start or end.
int StartOf(const _scheduler_list2& e) { return e.byStartHour * 3600 + e.byStartMin * 60 + e.byStartSec; }
int EndOf(const _scheduler_list2& e) { return e.byEndHour * 3600 + e.byEndMin * 60 + e.byEndSec; }

CString ScheduleText(int number) {
  CString text;
  return GetScheduleMessage(number, text, g_GrolbalControl.m_bEnglish);
}

}  // namespace

BEGIN_MESSAGE_MAP(CManagerForScheduler, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_SKINLIST_CLICK, &CManagerForScheduler::OnSkinListClick)
END_MESSAGE_MAP()

CManagerForScheduler::CManagerForScheduler(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pScreen(nullptr),
      m_hSaveTarget(nullptr),
      m_pList(nullptr),
      m_pSaveDlg(nullptr),
      m_pButton{},
      m_nPressed(-1),
      m_nDay(0),
      m_nCopiedDay(0),
      m_nClipCount(0) {
  RegisterTemplate();
}

// The list and the save box may have lost their windows already when the dialog closed, so each is
// tested with IsWindow before DestroyWindow. The objects are owned here and are deleted in any
// case.
CManagerForScheduler::~CManagerForScheduler() {
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
  if (m_pList && ::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
  delete m_pList;
  if (m_pSaveDlg && ::IsWindow(m_pSaveDlg->m_hWnd)) m_pSaveDlg->DestroyWindow();
  delete m_pSaveDlg;
}

BOOL CManagerForScheduler::OnInitDialog() {
  CDialog::OnInitDialog();
  // The viewer starts from the saved week, not from the screen's unsaved edits.
  auto week = std::make_unique<_week_schedule>();
  g_SystemConfig.GetWeekSchedule(*week);
  for (int d = 0; d < WEEK_DAYS; ++d) {
    m_DayList[d].RemoveAll();
    // The stored count is limited to the size of the array, so that a value out of range cannot
    // make the loop read past List.
    const int count = std::clamp(week->nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    for (int i = 0; i < count; ++i) m_DayList[d].Add(week->List[i][d]);
  }

  // Each day button is 96 by 39 pixels with a step of 44: day 2 runs from 42 + 88 = 130 to 81 + 88
  // = 169. The action buttons below are all 86 by 32.
  for (int d = 0; d < WEEK_DAYS; ++d) m_rcDay[d] = CRect(14, 42 + 44 * d, 110, 81 + 44 * d);
  for (int b = 0; b < kButtons; ++b) m_rcButton[b] = CRect(kButtonLeft[b], 372, kButtonLeft[b] + 86, 404);

  m_pList = CreateScheduleList(WS_CHILD | WS_VISIBLE | LVS_REPORT, kListRect, this, kListId);
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FW_NORMAL;
  wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  m_Font.CreateFontIndirect(&lf);
  m_pList->SetFont(&m_Font, TRUE);
  m_pList->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
    m_pList->InsertColumn(c, english ? kColumns[c].english : kColumns[c].korean, kColumns[c].format, kColumns[c].width);

  // This has to wait until the dialog window exists, since each button keeps m_hWnd as its owner.
  // The ids run on from kFirstButtonId in button order, and OnLButtonUp subtracts that base to get
  // the index back.
  for (int b = 0; b < kButtons; ++b) {
    m_pButton[b] = new CBmpButton;
    m_pButton[b]->m_rcButton = m_rcButton[b];
    m_pButton[b]->m_nIndex = static_cast<int>(kFirstButtonId) + b;
    m_pButton[b]->m_hWndOwner = m_hWnd;
    m_pButton[b]->m_pBmpNormal = ButtonPictures(b)[0];
    m_pButton[b]->m_pBmpPressed = ButtonPictures(b)[1];
  }

  // Created once and kept hidden, so that StartSaveWatch only has to show it.
  m_pSaveDlg = new CDlg_Save;
  m_pSaveDlg->Create(CDlg_Save::IDD, this);
  m_pSaveDlg->ShowWindow(SW_HIDE);

  ShowDay(m_nDay);
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  return TRUE;
}

// Refills the list from m_DayList, with row i showing entry i. Copying and deleting rows depend on
// that match. Without a screen the rows are filled with a null network window.
void CManagerForScheduler::ShowDay(int day) {
  if (!m_pList || day < 0 || day >= WEEK_DAYS) return;
  m_pList->DeleteAllItems();
  CNetwork_Wnd* net = m_pScreen ? m_pScreen->m_pNetwork : nullptr;
  for (int i = 0; i < m_DayList[day].GetSize(); ++i) FillScheduleRow(*m_pList, i, m_DayList[day][i], net);
}

// Writes the numbers from 1 again after rows were deleted, as the remaining rows keep their old
// text: deleting row 2 of 1, 2, 3 would otherwise leave 1, 3.
void CManagerForScheduler::RenumberRows() {
  if (!m_pList) return;
  for (int r = 0; r < m_pList->GetItemCount(); ++r) {
    CString t;
    t.Format(L"%d", r + 1);
    m_pList->SetItemText(r, 0, t);
  }
}

// ---- painting and the mouse -------------------------------------------------------------------

void CManagerForScheduler::DrawButton(CDC* dc, int index, int state) {
  kskin::DrawPicture(dc, ButtonPictures(index)[state ? 1 : 0], m_rcButton[index].left, m_rcButton[index].top);
}

// Draws the background and the lit picture of the shown day. The pictures of the action buttons
// are not drawn here but by DrawButton on press and release.
void CManagerForScheduler::OnPaint() {
  CPaintDC dc(this);
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_Scheduler_manager_bg, 0, 0);
    if (m_nDay >= 0 && m_nDay < WEEK_DAYS)
      kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Scheduler_btn_day_on[m_nDay], m_rcDay[m_nDay].left, m_rcDay[m_nDay].top);
  });
}

// Reports the background as erased, which avoids flicker; OnPaint covers the area itself.
BOOL CManagerForScheduler::OnEraseBkgnd(CDC*) { return TRUE; }

// m_nPressed holds either a day number from 0 or kFirstButtonId plus a button index, with -1 for
// nothing. The two ranges must not overlap, as OnLButtonUp tells them apart by value alone.
void CManagerForScheduler::OnLButtonDown(UINT nFlags, CPoint point) {
  CClientDC dc(this);
  bool handled = false;
  for (int b = 0; b < kButtons && !handled; ++b) {
    if (!m_rcButton[b].PtInRect(point)) continue;
    handled = true;
    // A click here is used up without a pressed picture and without setting m_nPressed, so the
    // release does nothing.
    if (b == kNoFunction) break;
    DrawButton(&dc, b, 1);
    m_nPressed = static_cast<int>(kFirstButtonId) + b;
  }
  for (int d = 0; d < WEEK_DAYS && !handled; ++d) {
    if (!m_rcDay[d].PtInRect(point)) continue;
    handled = true;
    if (d == m_nDay) break;
    // The old day has to be drawn unlit before m_nDay changes, because its number is needed to
    // find its picture and place. The rows of the new day follow only on release.
    if (m_nDay >= 0 && m_nDay < WEEK_DAYS)
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_btn_day_off[m_nDay], m_rcDay[m_nDay].left, m_rcDay[m_nDay].top);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Scheduler_btn_day_on[d], m_rcDay[d].left, m_rcDay[d].top);
    m_nDay = m_nPressed = d;
  }
  if (kCaption.PtInRect(point)) kskin::DragByBody(this, point);
  CDialog::OnLButtonDown(nFlags, point);
}

void CManagerForScheduler::OnLButtonUp(UINT nFlags, CPoint point) {
  // Taken and cleared at once, so that one press leads to one action at most. What was pressed
  // counts, not where the mouse is released.
  const int pressed = m_nPressed;
  m_nPressed = -1;
  if (m_nDay < 0) {
  } else if (pressed >= 0 && pressed < WEEK_DAYS) {
    if (m_pList) m_pList->DeleteAllItems();
    ShowDay(m_nDay);
  } else if (pressed >= static_cast<int>(kFirstButtonId) && pressed < static_cast<int>(kFirstButtonId) + kButtons) {
    const int index = pressed - static_cast<int>(kFirstButtonId);
    {
      CClientDC dc(this);
      DrawButton(&dc, index, 0);
    }
    RunAction(index);
    return;  // the close button ends the dialog
  }
  CDialog::OnLButtonUp(nFlags, point);
}

LRESULT CManagerForScheduler::OnSkinListClick(WPARAM, LPARAM) { return 0; }

// ---- actions ----------------------------------------------------------------------------------

bool CManagerForScheduler::Confirm(int text) {
  // Only the box's IDOK counts as consent; any other way of closing it means no.
  CMssage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(text);
  return box.DoModal() == IDOK;
}

void CManagerForScheduler::RunAction(int index) {
  // Closing is handled ahead of the on-air test, so the dialog can be left during a broadcast. All
  // other actions, even selecting and copying, are refused while one runs.
  if (index == kClose) {
    const CString tmp = g_INIManager.GetFilePath(kSchMp3Tmp);
    if (!tmp.IsEmpty()) DeleteFileW(tmp);
    for (int r = 0; m_pList && r < m_pList->GetItemCount(); ++r) m_pList->SetItemState(r, 0, LVIS_SELECTED);
    EndDialog(IDOK);
    return;
  }
  if (g_GrolbalControl.m_bScheduleOnAir == 1) {
    AfxMessageBox(ScheduleText(kStopBroadcast));
    return;
  }
  const bool day = m_nDay >= 0 && m_nDay < WEEK_DAYS;
  switch (index) {
    case kDeleteWeek: {
      // A timer event refuses before anything changes, so that the play lists are never emptied
      // for a week that is not saved.
      if (!Confirm(kTextConfirmDelete) || !CheckNoTimerEvent()) return;
      FreeAllPlayLists();
      if (m_pList) m_pList->DeleteAllItems();
      for (auto& list : m_DayList) list.RemoveAll();
      StartSaveWatch();
      // SaveWeek copies all the days whatever it is given; this value only tells the receiver of
      // the message what to save.
      SaveWeek(CSchedulerWnd::kWholeWeek);
      break;
    }
    case kDeleteDay: {
      if (!Confirm(kTextConfirmDelete) || !CheckNoTimerEvent()) return;
      if (day) {
        // The entries are kept aside and removed from the day before FreeListsOf runs. It searches
        // m_DayList for remaining users, so entries still in there would keep their own lists from
        // being freed.
        const std::vector<_scheduler_list2> removed(m_DayList[m_nDay].begin(), m_DayList[m_nDay].end());
        m_DayList[m_nDay].RemoveAll();
        FreeListsOf(removed);
      }
      if (m_pList) m_pList->DeleteAllItems();
      StartSaveWatch();
      SaveWeek(m_nDay);
      break;
    }
    case kDeleteRows:
      if (!Confirm(kTextConfirmDelete) || !CheckNoTimerEvent()) return;
      DeleteSelectedRows();
      break;
    case kSelectAll:
      for (int r = 0; day && m_pList && r < m_pList->GetItemCount(); ++r)
        m_pList->SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      break;
    case kClearSelection:
      for (int r = 0; day && m_pList && r < m_pList->GetItemCount(); ++r) m_pList->SetItemState(r, 0, LVIS_SELECTED);
      break;
    case kCopyDay:
      if (day) {
        std::vector<int> rows;
        for (int i = 0; i < m_DayList[m_nDay].GetSize(); ++i) rows.push_back(i);
        // The day number goes along so that Paste can refuse to put a whole day back onto itself.
        CopyToClipboard(rows, m_nDay);
      }
      break;
    case kCopyRows:
      if (day && m_pList) {
        std::vector<int> rows;
        for (int r = 0; r < m_pList->GetItemCount(); ++r)
          if (m_pList->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(r);
        // With -1 as the day, Paste may target the same day too; entries whose times are taken
        // there are then turned away one by one by Fits.
        CopyToClipboard(rows, -1);
      }
      break;
    case kPaste: Paste(); break;
    default: break;
  }
}

// Takes copies of the given rows of the shown day, so m_nDay must be valid, which the callers
// check. The play list files are read now, not at paste time, so later edits or deletions of the
// original do not affect the clipboard.
void CManagerForScheduler::CopyToClipboard(const std::vector<int>& rows, int copiedDay) {
  m_Clipboard.RemoveAll();
  m_ClipFiles.clear();
  for (int r : rows) {
    if (r < 0 || r >= m_DayList[m_nDay].GetSize()) continue;
    const _scheduler_list2& e = m_DayList[m_nDay][r];
    m_Clipboard.Add(e);
    // An entry without a play list gets an empty file list, which keeps m_ClipFiles[i] in step
    // with m_Clipboard[i].
    m_ClipFiles.push_back(HasPlayList(e) ? ReadPlayListFiles(e.nListIndex) : std::vector<CString>());
  }
  m_nCopiedDay = copiedDay;
  m_nClipCount = m_Clipboard.GetSize();
}

void CManagerForScheduler::DeleteSelectedRows() {
  std::vector<_scheduler_list2> removed;
  if (m_nDay >= 0 && m_nDay < WEEK_DAYS && m_pList) {
    // Runs from the last row up, because a deletion shifts everything below it. With rows 1 and 3
    // selected, removing 1 first would move row 3 to 2 and the wrong entry would be taken next.
    for (int n = m_pList->GetItemCount() - 1; n >= 0; --n) {
      if (!(m_pList->GetItemState(n, LVIS_SELECTED) & LVIS_SELECTED)) continue;
      m_pList->DeleteItem(n);
      if (n < m_DayList[m_nDay].GetSize()) {
        removed.push_back(m_DayList[m_nDay][n]);
        m_DayList[m_nDay].RemoveAt(n);
      }
    }
  }
  // Called after the loop, when none of the deleted entries is left in m_DayList to count as a
  // user of its list.
  FreeListsOf(removed);
  RenumberRows();
  StartSaveWatch();
  SaveWeek(m_nDay);
}

// Frees the play lists of entries already taken out of m_DayList. A list that an entry on any day
// still names is kept, or that entry would lose its files.
void CManagerForScheduler::FreeListsOf(const std::vector<_scheduler_list2>& removed) {
  for (const _scheduler_list2& gone : removed) {
    if (!HasPlayList(gone) || !IsPlayListNumber(gone.nListIndex)) continue;
    bool named = false;
    for (const auto& list : m_DayList)
      for (const _scheduler_list2& e : list)
        if (HasPlayList(e) && e.nListIndex == gone.nListIndex) named = true;
    if (!named) FreePlayList(gone.nListIndex);
  }
}

// Tells whether the entry's start falls outside the times already taken, both ends included. With
// 09:00:00 to 09:10:00 listed (32400 to 33000 seconds), a start of 33000 is refused and 33001 is
// accepted, unless the next entry begins right then. The early return looks only at the following
// entry, so the day must be sorted by start.
bool CManagerForScheduler::Fits(const _scheduler_list2& entry) const {
  const auto& day = m_DayList[m_nDay];
  const int s = StartOf(entry);
  for (int i = 0; i < day.GetSize(); ++i) {
    const int si = StartOf(day[i]), ei = EndOf(day[i]);
    if (s >= si && s <= ei) return false;
    if (s > ei && (i + 1 == day.GetSize() || StartOf(day[i + 1]) > s)) return true;
  }
  return true;
}

void CManagerForScheduler::Paste() {
  if (!Confirm(kTextConfirmPaste)) return;
  const int c = m_Clipboard.GetSize();
  if (c == 0) {
    StartSaveWatch();
    SaveWeek(m_nDay);
    return;
  }
  // A whole day was copied from here, so all its times are taken. Copied rows carry -1 and never
  // match.
  if (m_nDay == m_nCopiedDay) {
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextSameDay1);
    box.m_strLine2 = GetLanguageText(kTextSameDay2);
    box.DoModal();
    return;
  }
  if (m_nDay < 0 || m_nDay >= WEEK_DAYS) return;
  const int n = m_DayList[m_nDay].GetSize();
  // The room is checked for the whole clipboard before anything is pasted, counting also the
  // entries that Fits would later turn away. With 3 entries on the clipboard, the day may hold at
  // most MAX_SCHEDULE_ENTRY - 3.
  if (n >= MAX_SCHEDULE_ENTRY || n + m_nClipCount > MAX_SCHEDULE_ENTRY) {
    AfxMessageBox(GetLanguageText(kTextDayFull));
    return;
  }
  // Asked before the loop, so that a refusal leaves neither new play lists nor unsaved entries
  // behind.
  if (!CheckNoTimerEvent()) return;

  m_Rejected.RemoveAll();
  auto& list = m_DayList[m_nDay].vec();
  for (int i = 0; i < c; ++i) {
    _scheduler_list2 copy = m_Clipboard[i];
    // Tested before a play list is stored, so a rejected entry uses up no list number. Its name is
    // reported after the loop.
    if (!Fits(copy)) {
      m_Rejected.Add(copy);
      continue;
    }
    if (HasPlayList(copy)) {
      // The copy plays its own list: the files the entry had when it was copied.
      const int number = StorePlayListCopy(static_cast<size_t>(i) < m_ClipFiles.size() ? m_ClipFiles[i]
                                                                                         : std::vector<CString>());
      if (number < 0) {
        CString text;
        text.Format(L"nNewMp3List(%d) : -1 ", copy.nListIndex);
        AfxMessageBox(text);
        continue;  // left out: it must not share or overwrite another entry's list
      }
      copy.nListIndex = number;
    }
    list.push_back(copy);
    // Sorted after each insertion and not once at the end, because Fits needs the order for the
    // next entry. The pasted entries are thereby also checked against each other.
    std::stable_sort(list.begin(), list.end(),
                     [](const _scheduler_list2& a, const _scheduler_list2& b) { return CompareScheduleTime(a, b) < 0; });
  }
  ShowDay(m_nDay);
  if (m_Rejected.GetSize() > 0) {
    CString text;
    for (const _scheduler_list2& e : m_Rejected) text.AppendFormat(L" \"%s \" \r\n", e.szName);
    text += ScheduleText(kDuplicates);
    AfxMessageBox(text);
  }
  StartSaveWatch();
  SaveWeek(m_nDay);
}

// ---- saving -----------------------------------------------------------------------------------

void CManagerForScheduler::SaveWeek(int day) {
  if (!m_pScreen) return;
  // All days are copied, not just the given one, so the screen's week matches this dialog's lists
  // completely and unsaved edits on the screen are replaced.
  _week_schedule& week = m_pScreen->m_Week;
  for (int d = 0; d < WEEK_DAYS; ++d) {
    const int old = std::clamp(week.nListNum[d], 0, MAX_SCHEDULE_ENTRY);
    // Clears the old records first, so that a day that became shorter leaves nothing behind its
    // new count: going from 5 entries to 3, records 3 and 4 end up empty.
    for (int i = 0; i < old; ++i) week.List[i][d] = _scheduler_list2{};
    const int count = std::min(m_DayList[d].GetSize(), MAX_SCHEDULE_ENTRY);
    week.nListNum[d] = count;
    for (int i = 0; i < count; ++i) week.List[i][d] = m_DayList[d][i];
  }
  // The message is posted, not sent, so this returns before the save is done. The week has to be
  // complete by now, since the message carries only the day.
  if (m_hSaveTarget) ::PostMessage(m_hSaveTarget, WM_SCHEDULER_SAVE, 0, day);
}

// Shows the saving box and checks for the end of the save every 200 ms. Calling it again while the
// timer runs just restarts the same timer.
void CManagerForScheduler::StartSaveWatch() {
  if (m_pSaveDlg) m_pSaveDlg->ShowSaving();
  SetTimer(kSaveEndTimer, 200, nullptr);
}

void CManagerForScheduler::OnTimer(UINT_PTR nIDEvent) {
  // Ticks that find the worker still running do nothing. The first one that finds it stopped ends
  // the timer before the follow-up work, and the schedule sources are checked only then, after the
  // save.
  if (nIDEvent == kSaveEndTimer && !IsSaveWorkerRunning()) {
    KillTimer(kSaveEndTimer);
    if (m_pSaveDlg) m_pSaveDlg->HideSaving();
    g_SystemConfig.CheckScheduleSources();
  }
  CDialog::OnTimer(nIDEvent);
}
