/*
 * Lets the operator keep named copies of the weekly schedule, a folder for each under INI\SAVE,
 * and bring one back as the live week. Opening the dialog reads those folders into m_Sets; the
 * list shows them row for row, and m_nSelected is the index of the clicked row in both, or -1.
 * Add, delete and modify change the folder on disk first and m_Sets after it, then rebuild the
 * rows. Save and load work on the selected set, wait for a running save thread before they copy,
 * and close the dialog when done.
 */
#include "console/scheduler/DlgSch_Save_Load.h"

#include <time.h>


#include "console/config/AppPath.h"
#include "console/config/GrobalControl.h"
#include "console/config/ScheduleServices.h"
#include "console/config/ScheduleSets.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/SchedulePlayLists.h"
#include "console/scheduler/Scheduler_List_Wnd.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/ShellFiles.h"
#include "platform/fs/fs.h"
#include "platform/sys/clock.h"

namespace {

// Number of the schedule message shown when the list or a load is refused because the schedule is
// on air.
constexpr int kOnAirLoad = 182;
// In English, text 151 is the schedule viewer's delete question; the notice that no set is
// chosen for deleting has a number of its own there.
constexpr int kTextDeleteNoSetEnglish = 170;
constexpr int kFontSize = 10;

// Asked at each use, so a text follows the language set at that moment. Numbers belong to one
// language: 154 is the Korean notice for an empty new name in OnModify, but the English notice
// that no set is chosen there.
bool English() { return g_GrolbalControl.m_bEnglish != 0; }
// Language text by its number in the current language: Korean number k, English number e.
CString Text(int k, int e) { return GetLanguageText(English() ? e : k); }

// The format must hold exactly one %s. The name goes in as an argument, so a percent sign in it is
// printed as it stands: "[ %s ]" with Week1 gives "[ Week1 ]".
CString Bracketed(const wchar_t* format, const CString& name) {
  CString t;
  t.Format(format, name.GetString());
  return t;
}

using kmodel::IsPlainFile;
using kmodel::IsRealFolder;

CString LivePath(const wchar_t* file) { return kmodel::LiveScheduleFile(file); }

}  // namespace

// The first fault found wins: a name that is both too long and not plain comes back as kNotPlain.
// A name of exactly kMaxName characters still passes.
SetNameFault CheckSetName(const CString& name) {
  if (name.IsEmpty()) return SetNameFault::kEmpty;
  if (!kmodel::IsScheduleSetName(name)) return SetNameFault::kNotPlain;
  if (name.GetLength() > CDlgSch_Save_Load::kMaxName) return SetNameFault::kTooLong;
  return SetNameFault::kPlain;
}

namespace {

void RegisterTemplate() {
  kui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  t.cx = 278;
  t.cy = 204;
  t.title = L"Load / Save";
  using D = CDlgSch_Save_Load;
  // Texts are the Korean ones; OnInitDialog replaces them for English. The ids must match the
  // message map and the two SubclassDlgItem calls. The label has no id of its own, just -1.
  t.items = {
      {WC_LISTVIEW, L"", D::kListId, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 0, 7, 7, 264, 113},
      {L"STATIC", L"예약명", -1, SS_RIGHT, 0, 27, 130, 74, 8},
      {L"EDIT", L"", D::kNameId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 108, 128, 96, 14},
      {L"BUTTON", L"추가", D::kAddId, BS_PUSHBUTTON | WS_TABSTOP, 0, 53, 146, 50, 14},
      {L"BUTTON", L"삭제", D::kDeleteId, BS_PUSHBUTTON | WS_TABSTOP, 0, 112, 146, 50, 14},
      {L"BUTTON", L"수정", D::kModifyId, BS_PUSHBUTTON | WS_TABSTOP, 0, 170, 146, 50, 14},
      {L"BUTTON", L"저장하기", D::kSaveId, BS_PUSHBUTTON | WS_TABSTOP, 0, 7, 172, 50, 14},
      {L"BUTTON", L"불러오기", D::kLoadId, BS_PUSHBUTTON | WS_TABSTOP, 0, 63, 172, 50, 14},
      {L"BUTTON", L"창닫기", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 221, 172, 50, 14}};
  kui::RegisterDialogTemplate(CDlgSch_Save_Load::IDD, std::move(t));
}

}  // namespace

// The close button has no entry here: its IDCANCEL goes to the cancel handling of CDialog.
BEGIN_MESSAGE_MAP(CDlgSch_Save_Load, CDialog)
  ON_NOTIFY(NM_CLICK, CDlgSch_Save_Load::kListId, &CDlgSch_Save_Load::OnListClick)
  ON_BN_CLICKED(CDlgSch_Save_Load::kAddId, &CDlgSch_Save_Load::OnAdd)
  ON_BN_CLICKED(CDlgSch_Save_Load::kDeleteId, &CDlgSch_Save_Load::OnDelete)
  ON_BN_CLICKED(CDlgSch_Save_Load::kModifyId, &CDlgSch_Save_Load::OnModify)
  ON_BN_CLICKED(CDlgSch_Save_Load::kSaveId, &CDlgSch_Save_Load::OnSave)
  ON_BN_CLICKED(CDlgSch_Save_Load::kLoadId, &CDlgSch_Save_Load::OnLoad)
END_MESSAGE_MAP()

CDlgSch_Save_Load::CDlgSch_Save_Load(CWnd* pParent) : CDialog(IDD, pParent), m_nSelected(-1), m_hOwner(nullptr) {
  // The template has to be registered before the window is created from IDD, so the constructor
  // does it.
  RegisterTemplate();
}

CDlgSch_Save_Load::~CDlgSch_Save_Load() = default;

void CDlgSch_Save_Load::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The handle tests let this run more than once, since a control may be attached a single time.
  // OnInitDialog passes a null pDX, so nothing here may read through it.
  if (!m_List.m_hWnd) m_List.SubclassDlgItem(kListId, this);
  if (!m_Name.m_hWnd) m_Name.SubclassDlgItem(kNameId, this);
}

BOOL CDlgSch_Save_Load::OnInitDialog() {
  CDialog::OnInitDialog();
  // Both controls must be attached before the columns are inserted below.
  DoDataExchange(nullptr);
  const bool english = English();
  m_List.InsertColumn(0, english ? L"Subject" : L"제목", LVCFMT_LEFT, 150);
  m_List.InsertColumn(1, english ? L"Data" : L"날짜", LVCFMT_LEFT, 210);
  if (english) {
    const struct {
      UINT id;
      const wchar_t* text;
    } kEnglish[] = {{kAddId, L"ADD"},   {kDeleteId, L"DELETE"}, {kModifyId, L"MODIFY"},
                    {kSaveId, L"SAVE"}, {kLoadId, L"LOAD"},     {IDCANCEL, L"CLOSE"}};
    for (const auto& b : kEnglish)
      if (CWnd* w = GetDlgItem(b.id)) w->SetWindowText(b.text);
    // The label's id of -1 is no key to look it up by, so the children are walked. 0xFFFF is the
    // same id cut to 16 bits.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
      if (c->GetDlgCtrlID() == -1 || c->GetDlgCtrlID() == 0xFFFF) c->SetWindowText(L"Reservation Name");
  }
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  BuildSetList();
  return TRUE;
}

// ---- the list ---------------------------------------------------------------------------------

CString CDlgSch_Save_Load::SetFolder(const CString& name) {
  CString path;
  path.Format(L"%s\\INI\\SAVE\\%s", g_szAppPath, name.GetString());
  // An empty name gives the SAVE folder itself: "...\INI\SAVE\" loses its last separator. The name
  // is not checked here, which also lets BuildSetList pass the pattern *.* through.
  if (path.Right(1) == L"\\" || path.Right(1) == L"/") path = path.Left(path.GetLength() - 1);
  return path;
}

// Fills both the numbers and the text of the date column, for example "2024-03-05  09:07:02". A
// zeroed time gives "0000-00-00  00:00:00".
void CDlgSch_Save_Load::Stamp(str_DB_SCHE& set, const SYSTEMTIME& t) {
  set.year = t.wYear, set.month = t.wMonth, set.day = t.wDay;
  set.hour = t.wHour, set.minute = t.wMinute, set.second = t.wSecond;
  std::swprintf(set.text, std::size(set.text), L"%04d-%02d-%02d  %02d:%02d:%02d", set.year, set.month, set.day,
                set.hour, set.minute, set.second);
}

void CDlgSch_Save_Load::BuildSetList() {
  // On air, the message is shown and m_Sets and the rows stay as they were, so a dialog opened
  // then has an empty list.
  if (g_GrolbalControl.m_bScheduleOnAir) {
    CString text;
    AfxMessageBox(GetScheduleMessage(kOnAirLoad, text, English()), MB_OK);
    return;
  }
  CFileFind finder;
  BOOL more = finder.FindFile(SetFolder(L"*.*"));
  // Finding nothing normally means that INI\SAVE does not exist yet. Once it is created, the loop
  // is skipped and an empty list is shown; if it cannot be created, the list is left alone.
  if (!more && !CreateSetFolder(CString())) return;
  m_Sets.clear();
  while (more) {
    // The result tells whether another entry follows the one just reached, so the last entry is
    // still handled when more turns FALSE.
    more = finder.FindNextFile();
    const CString name = finder.GetFileName();
    // Only plain names are sets: a folder named otherwise (made outside the dialog) could lead a
    // path out of INI\SAVE.
    if (finder.IsDots() || !kmodel::IsScheduleSetName(name) || !IsRealFolder(SetFolder(name))) continue;
    auto set = std::make_unique<str_DB_SCHE>();
    set->name = name;
    SYSTEMTIME t{};
    // The folder's modification time serves as the set's date. Without one, t stays zero and the
    // set is listed all the same.
    if (auto stamp = kfs::Stamp(std::wstring_view(SetFolder(name).GetString()))) {
      const time_t seconds = static_cast<time_t>(stamp->mtimeNs / 1000000000);
      struct tm lt {};
      localtime_r(&seconds, &lt);
      // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3.
      t.wYear = static_cast<WORD>(lt.tm_year + 1900), t.wMonth = static_cast<WORD>(lt.tm_mon + 1);
      t.wDay = static_cast<WORD>(lt.tm_mday), t.wHour = static_cast<WORD>(lt.tm_hour);
      t.wMinute = static_cast<WORD>(lt.tm_min), t.wSecond = static_cast<WORD>(lt.tm_sec);
    }
    Stamp(*set, t);
    m_Sets.push_back(std::move(set));
  }
  RefreshList();
}

// Needed after a change to m_Sets, because row i must show m_Sets[i]. It also empties the name
// field and drops the selection, so callers must take what they need from both beforehand.
void CDlgSch_Save_Load::RefreshList() {
  m_List.DeleteAllItems();
  m_Name.SetWindowText(L"");
  for (int i = 0; i < static_cast<int>(m_Sets.size()); ++i) {
    m_List.InsertItem(i, m_Sets[i]->name);
    m_List.SetItemText(i, 1, m_Sets[i]->text);
  }
  m_nSelected = -1;
}

void CDlgSch_Save_Load::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  // A click beside the rows reports item -1, which clears the selection, so the buttons then
  // answer that no set is chosen.
  m_nSelected = item && item->iItem >= 0 && item->iItem < static_cast<int>(m_Sets.size()) ? item->iItem : -1;
  if (pResult) *pResult = 0;
}

bool CDlgSch_Save_Load::CreateSetFolder(const CString& name) {
  const CString path = SetFolder(name);
  // An existing entry counts as failure, so a caller that gets true knows the folder is new.
  if (kfs::Exists(std::wstring_view(path.GetString()))) return false;
  // INI\SAVE itself first, when the list could not be read at opening.
  if (!name.IsEmpty() && !kfs::Exists(std::wstring_view(SetFolder(CString()).GetString()))) CreateDirectoryW(SetFolder(CString()));
  // CreateDirectoryW makes one level at a time, which is why the parent had to come first.
  return CreateDirectoryW(path) != FALSE;
}

// ---- messages ---------------------------------------------------------------------------------

void CDlgSch_Save_Load::Inform(const CString& line1, const CString& line2) {
  CMessage_Dlg box;
  box.m_nFontSize = kFontSize;
  box.m_strLine1 = line1;
  box.m_strLine2 = line2;
  box.DoModal();
}

bool CDlgSch_Save_Load::Ask(const CString& line1, const CString& line2, bool altOk) {
  CMssage_Dlg box;
  box.m_nFontSize = kFontSize;
  box.m_strLine1 = line1;
  box.m_strLine2 = line2;
  box.m_bAltOkImage = altOk ? TRUE : FALSE;
  return box.DoModal() == IDOK;
}

CString CDlgSch_Save_Load::TypedName() {
  CString name;
  m_Name.GetWindowText(name);
  // Spaces go everywhere, not just at the ends: "Week 1" becomes "Week1", and a name of spaces
  // alone becomes empty.
  name.Remove(L' ');
  return name;
}

// Compares with the sets in memory, not with the disk, and upper and lower case differ.
bool CDlgSch_Save_Load::IsListed(const CString& name) const {
  for (const auto& set : m_Sets)
    if (set->name == name) return true;
  return false;
}

// The flag adding picks the wording; the tests are the same for both buttons. In OnModify the
// selected set's own name counts as listed too, so an unchanged name is refused.
bool CDlgSch_Save_Load::AcceptName(const CString& name, bool adding) {
  const SetNameFault fault = CheckSetName(name);
  if (fault == SetNameFault::kEmpty) {
    m_Name.SetFocus();
    Inform(adding ? GetLanguageText(147) : Text(154, 155));
    return false;
  }
  // Comes before the length and character faults, so a listed name gets the duplicate notice. The
  // typed text stays for correction here, while those two faults clear it.
  if (IsListed(name)) {
    m_Name.SetFocus();
    Inform(adding ? GetLanguageText(148) : Text(155, 156));
    return false;
  }
  if (fault == SetNameFault::kTooLong) {
    m_Name.SetFocus();
    m_Name.SetWindowText(L"");
    Inform(GetLanguageText(149), English() ? GetLanguageText(150) : CString());
    return false;
  }
  if (fault == SetNameFault::kNotPlain) {
    m_Name.SetFocus();
    m_Name.SetWindowText(L"");
    Inform(English() ? L"A set name may not use these:" : L"예약명에 쓸 수 없는 문자가 있습니다.",
           English() ? L"\\ / : * ? \" < > |  ..  or a dot first" : L"\\ / : * ? \" < > |  ..  맨 앞의 점");
    return false;
  }
  return true;
}

// ---- the buttons ------------------------------------------------------------------------------

void CDlgSch_Save_Load::OnAdd() {
  const CString name = TypedName();
  if (!AcceptName(name, true)) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The new folder starts empty. OnLoad refuses the set until OnSave has put the week's files into
  // it.
  if (CreateSetFolder(name)) {
    auto set = std::make_unique<str_DB_SCHE>();
    set->name = name;
    Stamp(*set, now);
    m_Sets.push_back(std::move(set));
  } else {
    m_Name.SetWindowText(L"");
    m_Name.SetFocus();
  }
  RefreshList();
}

void CDlgSch_Save_Load::OnDelete() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Sets.size())) {
    Inform(Text(150, kTextDeleteNoSetEnglish));
    return;
  }
  if (!Ask(Text(151, 152), CString(), true)) return;
  // The shell's delete removes the folder with everything in it; a symbolic link inside is
  // removed itself, never followed.
  if (!ShellDeleteFile(SetFolder(m_Sets[static_cast<size_t>(m_nSelected)]->name), this)) {
    Inform(Text(152, 153));
    return;
  }
  m_Sets.erase(m_Sets.begin() + m_nSelected);
  m_nSelected = -1;
  RefreshList();
}

void CDlgSch_Save_Load::OnModify() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Sets.size())) {
    Inform(Text(153, 154));
    return;
  }
  const CString name = TypedName();
  if (!AcceptName(name, false)) return;
  str_DB_SCHE& set = *m_Sets[static_cast<size_t>(m_nSelected)];
  // The folder is renamed before the entry, so after a failure the entry still names the folder on
  // disk. The date shown is not changed by a rename.
  if (!MoveFileW(SetFolder(set.name), SetFolder(name))) {
    Inform(Text(156, 157));
    return;
  }
  set.name = name;
  RefreshList();
}

bool CDlgSch_Save_Load::CopyIntoSet(const CString& name) {
  const CString folder = SetFolder(name);
  // The set's folder may have gone or been replaced since the list was built, so it is looked at
  // again before anything is written.
  if (!IsRealFolder(folder)) return false;
  // A week being written is finished first, so that the set takes whole files.
  if (g_hSaveThread) ::WaitForSingleObject(g_hSaveThread, INFINITE);
  // A week never saved yet has no day files: the saved week is written out first (what the files
  // would hold), so that the set takes all nine.
  bool missing = false;
  // The play list file is left out of this test because it has a step of its own after the day
  // files.
  for (const wchar_t* file : kScheduleSetFiles)
    if (std::wstring_view(file) != L"Sch_mp3_Cfg.QXF" && !kfs::Exists(std::wstring_view(LivePath(file).GetString())))
      missing = true;
  if (missing) g_SystemConfig.SaveScheduler();
  if (!kfs::Exists(std::wstring_view(LivePath(L"Sch_mp3_Cfg.QXF").GetString()))) FreeAllPlayLists();
  // Every live file must be there, and the set's nine files are replaced all or none: a set is
  // never left with a part of the week, not even by a kill.
  const kmodel::SetCopyResult copied = kmodel::SaveScheduleSetFiles(name);
  // Kept in the member because the return value carries just success or failure; OnSave shows
  // these names when the copy failed.
  m_NotRestored = copied.notRestored;
  return copied.ok;
}

void CDlgSch_Save_Load::OnSave() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Sets.size())) {
    Inform(Text(157, 158));
    return;
  }
  str_DB_SCHE& set = *m_Sets[static_cast<size_t>(m_nSelected)];
  // The two languages put the set's name in different places of the sentence, so the lines are
  // built separately.
  const bool asked = English() ? Ask(Bracketed(L"[ %s ]", set.name), GetLanguageText(159), false)
                               : Ask(Bracketed(L"[ %s]로", set.name), GetLanguageText(158), false);
  if (!asked) return;
  if (!CopyIntoSet(set.name)) {
    Inform(Text(159, 160));
    if (!m_NotRestored.empty()) ShowNotRestoredBox(m_NotRestored);
    return;
  }
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  Stamp(set, now);
  // Saving leaves the live week's content as it was, so the dialog ends with the same result as
  // the close button. A load ends with IDOK.
  EndDialog(IDCANCEL);
}

void CDlgSch_Save_Load::OnLoad() {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Sets.size())) {
    Inform(Text(160, 161));
    return;
  }
  CString note;
  // Asked again here, since the schedule can go on air while the dialog stands open.
  if (g_GrolbalControl.m_bScheduleOnAir) {
    AfxMessageBox(GetScheduleMessage(kOnAirLoad, note, English()), MB_OK);
    return;
  }
  const CString name = m_Sets[static_cast<size_t>(m_nSelected)]->name;
  const bool asked = English() ? Ask(GetLanguageText(162), Bracketed(L"of [ %s ]?", name), true)
                               : Ask(Bracketed(L"[ %s ]의 내용을", name), GetLanguageText(161), true);
  if (!asked) return;
  const CString folder = SetFolder(name);
  // The whole set is checked before the first live file is touched. An incomplete set is refused
  // with the name of the first file that fails, and the live week stays as it is.
  for (const wchar_t* file : kScheduleSetFiles) {
    const CString source = folder + L"\\" + file;
    if (!IsRealFolder(folder) || !IsPlainFile(source)) {
      Inform(Text(162, 163), Bracketed(L"[ %s ]", CString(file)));
      return;
    }
  }
  // Only the nine files go back, all or none, also against a kill; nothing else of the set's
  // folder reaches the configuration folder.
  if (g_hSaveThread) ::WaitForSingleObject(g_hSaveThread, INFINITE);
  // The dialog takes no mouse or keyboard input during the copy, and must be enabled again before
  // the notices below.
  EnableWindow(FALSE);
  const kmodel::SetCopyResult result = kmodel::LoadScheduleSetFiles(name);
  EnableWindow(TRUE);
  const bool copied = result.ok;
  // The week is read again from what is on disk now, whatever the copy achieved.
  if (m_hOwner) ::SendMessage(m_hOwner, WM_SCHEDULE_LIST_RELOAD, 0, 0);
  // SendMessage returns after the owner has handled the reload, so the notice appears when that is
  // over. Without an owner window no reload is sent.
  if (copied) {
    Inform(Bracketed(L"[ %s ]", name), Text(163, 164));
  } else {
    Inform(Bracketed(English() ? L"[ %s ] could not be loaded completely." : L"[ %s ]을(를) 모두 불러오지 못했습니다.", name),
           English() ? L"The schedule was read again from the files." : L"파일의 스케줄을 다시 읽었습니다.");
    if (!result.notRestored.empty()) ShowNotRestoredBox(result.notRestored);
  }
  // IDOK also after a failed copy.
  EndDialog(IDOK);
}
