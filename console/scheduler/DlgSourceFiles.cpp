/*
 * Runs three dialogs that show a list of audio files page by page and let the user check, add and
 * delete entries. A shared base does the painting, paging, buttons and file choosing, and ListOf
 * picks the list it works on: the dialog's own, or one of two in g_SystemConfig, where an edit
 * changes the shared settings at once. A button is remembered when pressed and acted on at
 * release, while a click on a row goes to the ClickRow of the dialog's class. OnInitDialog copies
 * the list so that Close can put the check marks back; files added or deleted meanwhile stay so.
 */
#include "console/scheduler/DlgSourceFiles.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/SharedFunctions.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/shell/BmpButton.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/ShellFiles.h"
#include "console/shell/SkinDlgCommon.h"
#include "common/skin/SkinDraw.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kSchedulerWidth = 1050, kSmallWidth = 450, kHeight = 404;
const CRect kCheckAllRect(6, 36, 278, 60);
const CRect kAddRect(21, 352, 107, 384), kDeleteRect(120, 352, 206, 384), kConfirmRect(233, 352, 319, 384),
    kCloseRect(343, 352, 429, 384);
const CRect kPlayListRect(454, 62, 1042, 410);
constexpr CPoint kBarAt{427, 61};
constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318,
               kBarTrack = 346;
constexpr UINT kSchedulerBarId = 2500, kTimerBarId = 2501;
// A COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is red: a file whose length is 0 shows its
// time in red, others in black.
constexpr COLORREF kNameColour = 0x494949, kZeroLength = 0x0000FF, kLength = 0x000000;
// Sizes in characters of the buffer ChooseFiles hands to the file dialog; all names of one
// multiple selection must fit in it.
constexpr int kPcBuffer = 26101, kTimerBuffer = 2611;
const wchar_t* const kFilter = L"MP3 File(*.MP3)|*.MP3|WAV File(*.WAV)|*.WAV|";
const wchar_t* const kSystem = L" System : ";

std::shared_ptr<kgdi::Surface> Plain(int width, int height, COLORREF fill) {
  auto s = std::make_shared<kgdi::Surface>(width, height, kgdi::ToPixel(fill));
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = s->Row(y);
    for (int x = 0; x < width; ++x)
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) row[x] = kgdi::ToPixel(RGB(120, 120, 120));
  }
  return s;
}

void RegisterOnce() {
  // Each dialog's constructor comes through here, so the templates are registered before DoModal
  // can look them up, and only the first call does the work.
  static std::once_flag once;
  std::call_once(once, [] {
    const struct {
      UINT id;
      int width;
    } templates[] = {{CDlgPCSchedulerSource::IDD, kSchedulerWidth},
                     {CDlgPCSource::IDD, kSmallWidth},
                     {CDlgTimerSource::IDD, kSmallWidth}};
    for (const auto& t : templates) {
      kui::DialogTemplate d;
      d.style = WS_POPUP | DS_SETFONT;
      // Template sizes are in dialog units, so these halves (1050 gives 525, 404 gives 202) are
      // only a first size; OnInitDialog sets the real one in pixels with MoveWindow.
      d.cx = static_cast<short>(t.width / 2);
      d.cy = kHeight / 2;
      kui::RegisterDialogTemplate(t.id, d);
    }
    // The bar's pictures, drawn here where no picture of that number is registered.
    const struct {
      UINT id;
      int height;
      COLORREF fill;
    } bar[] = {{kBarUp, 17, RGB(200, 200, 200)},        {kBarDown, 17, RGB(200, 200, 200)},
               {kBarThumb, 40, RGB(170, 170, 170)},     {kBarUpPressed, 17, RGB(140, 140, 140)},
               {kBarDownPressed, 17, RGB(140, 140, 140)}, {kBarTrack, 285, RGB(235, 235, 235)}};
    for (const auto& p : bar) {
      // A picture already registered under the number wins over the plain drawn one.
      if (kgdi::LoadBitmapResource(p.id)) continue;
      const int height = p.height;
      const COLORREF fill = p.fill;
      // Height and fill are captured by value, so the function does not depend on the loop's
      // table, which is gone once this block ends.
      kgdi::RegisterBitmapResource(p.id, [height, fill] { return Plain(17, height, fill); });
    }
  });
}

CString FileNameOf(const CString& path) { return PathFileName(path); }

_mp3_list Record(const CString& path) {
  _mp3_list r{};
  // The record starts zeroed and at most MP3_TEXT_CHARS - 1 characters are copied, so the text
  // stays terminated; a longer path is cut, which is why callers check the length first.
  wcsncpy(r.szText, path.GetString(), MP3_TEXT_CHARS - 1);
  return r;
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgSourceListBase, CDialog)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CDlgSourceListBase::OnScrollPos)
END_MESSAGE_MAP()

CDlgSourceListBase::CDlgSourceListBase(UINT nIDTemplate, int nListType, CWnd* pParent)
    : CDialog(nIDTemplate, pParent),
      m_nListType(nListType),
      m_nPressed(-1),
      m_nPage(0),
      m_nPageCount(0),
      m_nLastRow(-1),
      m_bCheckAll(false),
      m_pBtnClose(nullptr),
      m_pBtnAdd(nullptr),
      m_pBtnDelete(nullptr),
      m_pBtnConfirm(nullptr),
      m_pPlayer(nullptr) {
  RegisterOnce();
}

// The buttons are made in OnInitDialog, so they are still null if the dialog was never opened, and
// delete accepts that.
CDlgSourceListBase::~CDlgSourceListBase() {
  delete m_pBtnClose;
  delete m_pBtnAdd;
  delete m_pBtnDelete;
  delete m_pBtnConfirm;
  m_Font.DeleteObject();
  if (m_pPlayer) {
    m_pPlayer->Close();
    m_pPlayer->Release();
    m_pPlayer = nullptr;
  }
}

// Any type other than the first two falls to the timer list. The pointers for the two shared lists
// lead straight into g_SystemConfig, so writing through them changes the settings in memory, not a
// copy.
Mp3Array* CDlgSourceListBase::ListOf(int nListType) {
  switch (nListType) {
    case SOURCE_LIST_OWN: return &m_FileList;
    case SOURCE_LIST_PC_SCHEDULER: return &g_SystemConfig.m_PCSchedulerList;
    default: return &g_SystemConfig.m_Mp3SourceList;
  }
}

const Mp3Array* CDlgSourceListBase::ListOf(int nListType) const {
  // The cast only reuses the switch above, which changes nothing; the const result keeps callers
  // from writing.
  return const_cast<CDlgSourceListBase*>(this)->ListOf(nListType);
}

int CDlgSourceListBase::GetListCount(int nListType) const { return static_cast<int>(ListOf(nListType)->GetSize()); }

// The item is cleared before the index is checked, so a bad index gives a message and an empty
// record, never what the caller's item held before. The returned reference is the caller's own
// item.
_mp3_list& CDlgSourceListBase::GetListItem(int nIndex, int nListType, _mp3_list& item) {
  item = _mp3_list{};
  const Mp3Array* list = ListOf(nListType);
  if (nIndex < 0 || nIndex >= list->GetSize()) {
    ::MessageBox(m_hWnd, L"Invalid argument.\r\n", nullptr, MB_OK);
    return item;
  }
  item = (*list)[nIndex];
  return item;
}

// Precondition: nIndex is an existing row. Row clicks are checked against the count in
// OnLButtonDown before they get here.
void CDlgSourceListBase::SetListItem(int nIndex, int nListType, _mp3_list item) { ListOf(nListType)->SetAt(nIndex, item); }

void CDlgSourceListBase::AddListItem(int nListType, _mp3_list item) {
  // ListOf sends an unknown type to the timer list, so without this test a wrong type would add
  // the file there.
  if (nListType < SOURCE_LIST_OWN || nListType > SOURCE_LIST_MP3_SOURCE) return;
  ListOf(nListType)->Add(item);
}

void CDlgSourceListBase::MeasurePlayLength(_mp3_list& item) {
  kaudio::StreamTime time;
  MeasureStreamTime(time, item);
  // Only whole seconds are kept, so a file shorter than one second counts as 0, like one that
  // could not be opened.
  item.nValue = static_cast<int>(time.sec);
}

void CDlgSourceListBase::MeasureStreamTime(kaudio::StreamTime& time, const _mp3_list& item) {
  time = MeasureFileTime(item.szText);
}

// Opens the file just to read its stream length. With no player, or a file that does not open, the
// zeroed time is returned, and the row then shows 00:00:00 in the zero-length colour.
kaudio::StreamTime MeasureFileTime(const wchar_t* path) {
  kaudio::StreamTime time{};
  // The player object lives only for this measurement, whatever the outcome.
  kaudio::Player* player = kaudio::CreatePlayer();
  if (!player) return time;
  if (player->OpenFile(path, kaudio::kFormatAutodetect)) {
    kaudio::StreamInfo info{};
    player->GetStreamInfo(&info);
    player->Close();
    time = info.length;
  }
  player->Release();
  return time;
}

void CDlgSourceListBase::SavePCSchedulerList() { g_SystemConfig.SaveMp3List(); }

// Clears every mark, then copies back the saved record of each file that was checked at opening,
// matched by its path and not by its index, since rows may have moved. Files added since stay
// unchecked, and deleted ones do not come back.
void CDlgSourceListBase::RestoreChecks() {
  Mp3Array& list = *ListOf(m_nListType);
  for (int i = 0; i < list.GetSize(); ++i) list[i].byMark = 0;
  for (int s = 0; s < m_SavedList.GetSize(); ++s) {
    if (!m_SavedList[s].byMark) continue;
    for (int i = 0; i < list.GetSize(); ++i)
      if (std::wcscmp(list[i].szText, m_SavedList[s].szText) == 0) list[i] = m_SavedList[s];
  }
}

bool CDlgSourceListBase::IsNewFile(const CString& path) const {
  // '/' and '\\' name the same separator: the file dialog may start in a folder written either way.
  const std::string wanted = kfs::ToNative(path.GetString());
  const Mp3Array& list = *ListOf(m_nListType);
  for (int i = 0; i < list.GetSize(); ++i)
    if (wanted == kfs::ToNative(list[i].szText)) return false;
  return true;
}

BOOL CDlgSourceListBase::PreTranslateMessage(MSG* pMsg) {
  // Escape skips CDialog's handling, which in MFC turns the key into a cancel; closing that way
  // would miss the RestoreChecks that the Close button runs.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgSourceListBase::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, m_nListType == SOURCE_LIST_PC_SCHEDULER ? kSchedulerWidth : kSmallWidth, kHeight);
  CenterWindow();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 8);
  // Rows are 25 pixels high and start 26 apart, so row 0 covers 63 to 87 and row 1 starts at 89.
  // PtInRect leaves out the bottom edge, so a click at 88 hits no row.
  for (int i = 0; i < kRows; ++i) m_rcRow[i].SetRect(8, 63 + 26 * i, 424, 88 + 26 * i);
  CImgContainer& skin = g_ImgContainer;
  m_pBtnAdd = kskin::MakeButton(m_hWnd, kAddRect, kButtonAdd, skin.m_Bmp_Popup_popup_btn_add[0],
                                skin.m_Bmp_Popup_popup_btn_add[1]);
  m_pBtnDelete = kskin::MakeButton(m_hWnd, kDeleteRect, kButtonDelete, skin.m_Bmp_Popup_popup_btn_delete[0],
                                   skin.m_Bmp_Popup_popup_btn_delete[1]);
  m_pBtnConfirm = kskin::MakeButton(m_hWnd, kConfirmRect, kButtonConfirm, skin.m_Bmp_Popup_popup_btn_setup[0],
                                    skin.m_Bmp_Popup_popup_btn_setup[1]);
  m_pBtnClose = kskin::MakeButton(m_hWnd, kCloseRect, kButtonClose, skin.m_Bmp_Popup_popup_btn_closed[0],
                                  skin.m_Bmp_Popup_popup_btn_closed[1]);
  m_ScrollBar.Create(kBarAt.x, kBarAt.y, this, BarId(), kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                     kBarDownPressed);
  // Despite the name this is the zero-based number of the last page, which is what the bar's range
  // takes: a list shorter than kRows gives 0.
  m_nPageCount = GetListCount(m_nListType) / kRows;
  // The check marks as they were at opening, for Close.
  m_SavedList.Copy(*ListOf(m_nListType));
  m_ScrollBar.SetRange(m_nPageCount);
  m_nPage = 0;
  m_ScrollBar.SetPos(0);
  m_ScrollBar.m_bInputEnabled = m_ScrollBar.m_bWheel = TRUE;
  m_ScrollBar.ShowWindow(SW_SHOW);
  return TRUE;
}

// The player's dialog shares the scheduler's bar id. OnScrollPos compares against this value, so
// the bar must be created with it too.
UINT CDlgSourceListBase::BarId() const { return m_nListType == SOURCE_LIST_MP3_SOURCE ? kTimerBarId : kSchedulerBarId; }

void CDlgSourceListBase::OnPaint() {
  CPaintDC dc(this);
  CImgContainer& skin = g_ImgContainer;
  kskin::DrawPicture(&dc, m_nListType == SOURCE_LIST_PC_SCHEDULER ? skin.m_Bmp_Popup_mp3_bg_pcschedule : skin.m_Bmp_Popup_mp3_bg,
                     0, 0);
  kskin::DrawPicture(&dc, skin.m_Bmp_Popup_popup_btn_setup[0], kConfirmRect.left, kConfirmRect.top);
  kskin::DrawPicture(&dc, skin.m_Bmp_Popup_popup_btn_closed[0], kCloseRect.left, kCloseRect.top);
  DrawRows(&dc);
}

// slot is the place on the page, n the index in the list. A slot past the end of the list is
// painted with the empty picture, which wipes what another page left there.
void CDlgSourceListBase::DrawOneRow(CDC* dc, int slot, int n) {
  CImgContainer& skin = g_ImgContainer;
  const CRect& r = m_rcRow[slot];
  if (n >= GetListCount(m_nListType)) {
    kskin::DrawPicture(dc, skin.m_Bmp_Popup_mp3_bg_off, r.left, r.top);
    return;
  }
  const _mp3_list& item = (*ListOf(m_nListType))[n];
  kskin::DrawPicture(dc, item.byMark ? skin.m_Bmp_Popup_mp3_bg_on : skin.m_Bmp_Popup_mp3_bg_off, r.left, r.top);
  CRect name(r.left + 2, r.top, r.left + 269, r.bottom);
  dc->SetTextColor(kNameColour);
  dc->DrawText(FileNameOf(item.szText), &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  CString length;
  // 3725 seconds give 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2 and 3725 % 60 = 5, shown as
  // 01:02:05.
  length.Format(L"%02d:%02d:%02d", item.nValue / 3600, item.nValue / 60 % 60, item.nValue % 60);
  CRect time(r.left + 276, r.top, r.right - 2, r.bottom);
  dc->SetTextColor(item.nValue == 0 ? kZeroLength : kLength);
  dc->DrawText(length, &time, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void CDlgSourceListBase::DrawRows(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(&m_Font);
  for (int i = 0; i < kRows; ++i) DrawOneRow(dc, i, m_nPage * kRows + i);
  // The old font goes back before the DC is released, so m_Font is not left selected when the
  // destructor deletes it.
  dc->SelectObject(old);
}

// Redraws one list entry if it is on the shown page. An entry on another page is skipped: its
// record has already changed, and DrawRows shows that when its page comes up.
void CDlgSourceListBase::DrawRow(int n) {
  const int slot = n - m_nPage * kRows;
  if (slot < 0 || slot >= kRows || !m_hWnd) return;
  CClientDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_Font);
  DrawOneRow(&dc, slot, n);
  dc.SelectObject(old);
}

LRESULT CDlgSourceListBase::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  // lParam carries the bar's id and wParam the new page; a message for the page already shown is
  // dropped, which avoids a needless redraw.
  if (static_cast<UINT>(lParam) != BarId() || static_cast<int>(wParam) == m_nPage) return 0;
  m_nPage = static_cast<int>(wParam);
  CClientDC dc(this);
  DrawRows(&dc);
  return 0;
}

// Takes the count again, so it belongs after files are added. It paints no rows; callers redraw
// them afterwards. m_nPage is set before SetPos, so a position message for that page would find
// nothing to do.
void CDlgSourceListBase::ShowLastPage() {
  m_nPage = GetListCount(m_nListType) / kRows;
  m_ScrollBar.SetRange(m_nPage);
  m_ScrollBar.SetPos(m_nPage);
}

CBmpButton* CDlgSourceListBase::ButtonOf(int id) const {
  switch (id) {
    case kButtonAdd: return m_pBtnAdd;
    case kButtonDelete: return m_pBtnDelete;
    case kButtonConfirm: return m_pBtnConfirm;
    case kButtonClose: return m_pBtnClose;
    default: return nullptr;
  }
}

bool CDlgSourceListBase::PressButton(CPoint point) {
  // The loop relies on the button ids running without a break from kButtonAdd to kButtonClose; a
  // button not created yet is null and is passed over.
  for (int id = kButtonAdd; id <= kButtonClose; ++id) {
    CBmpButton* b = ButtonOf(id);
    if (b && b->m_rcButton.PtInRect(point)) {
      kskin::DrawButtonNow(this, b, true);
      m_nPressed = id;
      return true;
    }
  }
  return false;
}

int CDlgSourceListBase::ReleaseButton() {
  const int id = m_nPressed;
  if (id < 0) return -1;
  kskin::DrawButtonNow(this, ButtonOf(id), false);
  // The pressed id is cleared before the caller runs the action, so another release without a
  // press returns -1 and does nothing.
  m_nPressed = -1;
  return id;
}

// Shows a language text in a message box and waits for the answer; true means it was closed with
// OK, which AddChosenFiles takes as a wish to stop.
bool CDlgSourceListBase::ShowText(int text, int fontSize) {
  CMessage_Dlg box;
  box.m_nFontSize = fontSize;
  box.m_strLine1 = GetLanguageText(text);
  return box.DoModal() == IDOK;
}

// The files chosen in the open-file dialog, measured and appended to the shown list (a file
// already listed is refused with its message); false when nothing was chosen.
bool CDlgSourceListBase::AddChosenFiles() {
  CStringArray paths;
  if (!ChooseFiles(kPcBuffer, paths)) return false;
  for (int i = 0; i < paths.GetSize(); ++i) {
    if (paths[i].GetLength() > kMaxPath) continue;
    CString path = paths[i];
    // Paths are stored in upper case, so the same file chosen again in other letter case compares
    // equal in IsNewFile.
    path.MakeUpper();
    _mp3_list item = Record(path);
    // The check runs against the growing list, so it also sees files added earlier in this same
    // loop.
    if (IsNewFile(path)) {
      MeasurePlayLength(item);
      item.byMark = 0;
      AddListItem(m_nListType, item);
      ShowLastPage();
    } else if (ShowText(kTextDuplicate)) {
      // OK on the message ends the whole selection, keeping the files already added; any other
      // answer goes on with the next file.
      break;
    }
  }
  CClientDC dc(this);
  DrawRows(&dc);
  return true;
}

bool CDlgSourceListBase::ChooseFiles(int bufferChars, CStringArray& paths) {
  CFileDialog dlg(TRUE, L"MP3", nullptr,
                  OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kFilter,
                  nullptr);
  // The dialog writes the chosen names into this buffer and GetNextPathName reads them from it, so
  // it must outlive both DoModal and the loop below.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(bufferChars), L'\0');
  dlg.m_ofn.lpstrFile = buffer.data();
  dlg.m_ofn.nMaxFile = static_cast<DWORD>(bufferChars);
  // An empty list starts in "Scheduler Source"; otherwise in the first file's folder.
  CString start;
  const Mp3Array& list = *ListOf(m_nListType);
  if (list.GetSize() == 0) {
    start.Format(L"%s\\Scheduler Source", g_szAppPath);
  } else {
    // The first file's folder, found whatever its letter case (paths added are upper-cased).
    const CString first = list[0].szText;
    // ReverseFind gives -1 for a separator that is absent, so the larger result is the last
    // separator of either kind. For C:\A/B.MP3 these are 2 and 4, and Left(4) gives C:\A.
    const int slash = std::max(first.ReverseFind(L'\\'), first.ReverseFind(L'/'));
    const CString folder = slash > 0 ? first.Left(slash) : CString();
    // A first entry without a folder, or whose folder no longer exists, falls back to the same
    // start as an empty list.
    if (!folder.IsEmpty() && kfs::IsDirectory(folder.GetString()))
      start = kbase::Utf8ToWide(kfs::Resolve(folder.GetString())).c_str();
    else
      start.Format(L"%s\\Scheduler Source", g_szAppPath);
  }
  dlg.m_ofn.lpstrInitialDir = start.GetString();
  if (dlg.DoModal() != IDOK) return false;
  POSITION pos = dlg.GetStartPosition();
  while (pos) paths.Add(dlg.GetNextPathName(pos));
  return true;
}

// A press on a button draws it pressed; a click on the column heads checks or clears every file;
// a click on a row is the class's own.
void CDlgSourceListBase::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kAddRect.PtInRect(point) || kDeleteRect.PtInRect(point) || kConfirmRect.PtInRect(point)) {
    PressButton(point);
  } else if (kCheckAllRect.PtInRect(point)) {
    CheckAll();
    // The flag flips only after CheckAll, which reads its old value: false checks every file, true
    // clears them. It follows the clicks on the heads, not the marks of single rows.
    m_bCheckAll = !m_bCheckAll;
    CClientDC dc(this);
    DrawRows(&dc);
  } else if (kCloseRect.PtInRect(point)) {
    PressButton(point);
    return;
  } else {
    for (int r = 0; r < kRows; ++r) {
      if (!m_rcRow[r].PtInRect(point)) continue;
      const int n = m_nPage * kRows + r;
      // An empty slot below the last file is no row to click.
      if (n >= GetListCount(m_nListType)) break;
      _mp3_list item;
      GetListItem(n, m_nListType, item);
      // ClickRow gets a copy and must store it with SetListItem; DrawRow then reads the list
      // again, so a change left in the copy would not show.
      ClickRow(n, r, item);
      DrawRow(n);
      break;
    }
  }
  CDialog::OnLButtonDown(nFlags, point);
}

// The release, wherever it is, runs the pressed button's action.
void CDlgSourceListBase::OnLButtonUp(UINT nFlags, CPoint point) {
  switch (ReleaseButton()) {
    case kButtonAdd: AddFiles(); break;
    case kButtonDelete: DeleteChecked(); break;
    case kButtonConfirm: Confirm(); break;
    case kButtonClose:
      RestoreChecks();
      EndDialog(IDCANCEL);
      break;
    default: break;
  }
  CDialog::OnLButtonUp(nFlags, point);
}

void CDlgSourceListBase::CheckAll() {
  Mp3Array& list = *ListOf(m_nListType);
  for (int i = 0; i < list.GetSize(); ++i) list[i].byMark = m_bCheckAll ? 0 : 1;
}

void CDlgSourceListBase::AddFiles() {
  if (!AddChosenFiles()) return;
  // Only the scheduler's pool is written out here, and at once, so a later Close does not take the
  // added files back.
  if (m_nListType == SOURCE_LIST_PC_SCHEDULER) SavePCSchedulerList();
  g_EventLog.LogDebug(kSystem, L"Mp3 Source file saved.");
}

void CDlgSourceListBase::DeleteChecked() {
  Mp3Array& list = *ListOf(m_nListType);
  // Going from the end keeps the indexes still to visit valid: with rows 1 and 2 of three checked,
  // removing 2 first leaves 1 in place.
  for (int i = static_cast<int>(list.GetSize()) - 1; i >= 0; --i) {
    if (!list[i].byMark) continue;
    // The path is copied because the record may be gone by the time it is logged.
    const CString path = list[i].szText;
    // ForgetFile does what the dialog's class needs before a row may go, and false keeps the row
    // in the list.
    if (ForgetFile(path)) list.RemoveAt(i);
    g_EventLog.LogDebug(kSystem, L"Mp3 Source file deleted (%s).", path);
    g_EventLog.LogEvent(kSystem, L"Mp3 Source file deleted (%s).", path);
  }
  CClientDC dc(this);
  DrawRows(&dc);
  if (m_nListType == SOURCE_LIST_PC_SCHEDULER) SavePCSchedulerList();
}

bool CDlgSourceListBase::AnyChecked() const {
  const Mp3Array& list = *ListOf(m_nListType);
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i].byMark) return true;
  return false;
}

// Closes with IDOK only if at least one file is checked; otherwise the user gets a message and the
// dialog stays open.
void CDlgSourceListBase::Confirm() {
  if (AnyChecked()) {
    EndDialog(IDOK);
    return;
  }
  ShowText(kTextNothingChecked);
}

// ---- PC scheduler pool -------------------------------------------------------------------------

CDlgPCSchedulerSource::CDlgPCSchedulerSource(CWnd* pParent) : CDlgSourceListBase(IDD, SOURCE_LIST_PC_SCHEDULER, pParent) {}

BOOL CDlgPCSchedulerSource::OnInitDialog() {
  // The base must run first: it creates m_Font, which the play list box uses.
  CDlgSourceListBase::OnInitDialog();
  m_PlayListBox.CreateEx(WS_EX_DLGMODALFRAME, L"LISTBOX", nullptr,
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY,
                         kPlayListRect, this, kPlayListId);
  m_PlayListBox.SetFont(&m_Font);
  m_PlayListBox.SetItemHeight(0, static_cast<UINT>(m_PlayListBox.GetItemHeight(0) + 3));
  for (int i = 0; i < m_PlayList.GetSize(); ++i) m_PlayListBox.AddString(m_PlayList[i].szText);
  UpdateHorizontalExtent();
  return TRUE;
}

// A list box does not work out its own scroll width, so the widest entry is measured, in m_Font
// because a fresh DC has another font selected. The extent only grows; removing a long entry
// leaves it as it was.
void CDlgPCSchedulerSource::UpdateHorizontalExtent() {
  CClientDC dc(&m_PlayListBox);
  CFont* old = dc.SelectObject(&m_Font);
  int widest = 0;
  for (int i = 0; i < m_PlayListBox.GetCount(); ++i) {
    CString text;
    m_PlayListBox.GetText(i, text);
    const int w = dc.GetTextExtent(text).cx + 1;
    if (w > widest) widest = w;
  }
  dc.SelectObject(old);
  if (widest > m_PlayListBox.GetHorizontalExtent()) m_PlayListBox.SetHorizontalExtent(widest);
}

void CDlgPCSchedulerSource::RemovePlayListItem(const CString& path) {
  const int at = m_PlayListBox.FindString(0, path);
  if (at >= 0) m_PlayListBox.DeleteString(static_cast<UINT>(at));
}

void CDlgPCSchedulerSource::CheckAll() {
  // Every file checked goes into the play list (once), every file cleared leaves it.
  Mp3Array& list = g_SystemConfig.m_PCSchedulerList;
  for (int i = 0; i < list.GetSize(); ++i) {
    const CString path = list[i].szText;
    // The flag still holds its value from before this click: true means the files are being
    // cleared now. The base call at the end reads the same value, so marks and play list go the
    // same way.
    if (m_bCheckAll) {
      RemovePlayListItem(path);
    } else {
      // A file checked by a single click is already in the box, so it is looked up by its full
      // text before being added.
      bool present = false;
      for (int k = 0; k < m_PlayListBox.GetCount() && !present; ++k) {
        CString text;
        m_PlayListBox.GetText(k, text);
        present = text == path;
      }
      if (!present) m_PlayListBox.AddString(path);
    }
  }
  CDlgSourceListBase::CheckAll();
}

void CDlgPCSchedulerSource::ClickRow(int n, int row, _mp3_list& item) {
  if (item.byMark) {
    item.byMark = 0;
    RemovePlayListItem(item.szText);
    m_nLastRow = -1;
  } else {
    item.byMark = 1;
    m_PlayListBox.AddString(item.szText);
    // Here m_nLastRow holds the slot on the page, while the other two dialogs keep the list index
    // in it.
    m_nLastRow = row;
  }
  UpdateHorizontalExtent();
  SetListItem(n, m_nListType, item);
}

// Only the play list entry goes; the file on disk is left alone, and the answer is always true, so
// the pool's row is removed too.
bool CDlgPCSchedulerSource::ForgetFile(const CString& path) {
  RemovePlayListItem(path);
  return true;
}

// The box decides the order and the pool supplies the full records with their lengths: a box of B,
// A over a pool of A, B, C gives B, A. A text the pool no longer has is left out.
void CDlgPCSchedulerSource::BuildPlayList() {
  m_PlayList.RemoveAll();
  const Mp3Array& pool = g_SystemConfig.m_PCSchedulerList;
  for (int k = 0; k < m_PlayListBox.GetCount(); ++k) {
    CString text;
    m_PlayListBox.GetText(k, text);
    for (int i = 0; i < pool.GetSize(); ++i)
      if (text == pool[i].szText) {
        m_PlayList.Add(pool[i]);
        break;
      }
  }
}

void CDlgPCSchedulerSource::Confirm() {
  // The pool is saved with its marks even if nothing is checked and the dialog stays open. The
  // play list is built before the base call, so it is ready when EndDialog closes the dialog.
  SavePCSchedulerList();
  if (AnyChecked()) BuildPlayList();
  CDlgSourceListBase::Confirm();
}

// ---- PC player's files ------------------------------------------------------------------------

CDlgPCSource::CDlgPCSource(CWnd* pParent) : CDlgSourceListBase(IDD, SOURCE_LIST_OWN, pParent) {}

// Appends copies of the player's files without clearing, so call it once, and before opening:
// OnInitDialog takes the page count and the saved marks from this list.
void CDlgPCSource::LoadPlayerList() {
  if (m_nListType != SOURCE_LIST_OWN) return;
  const Mp3Array& player = g_SystemConfig.m_Mp3List;
  for (int i = 0; i < player.GetSize(); ++i) m_FileList.Add(player[i]);
}

void CDlgPCSource::ClickRow(int n, int, _mp3_list& item) {
  // Marks change only in the dialog's own list here; the player's list in g_SystemConfig is not
  // touched.
  item.byMark = item.byMark ? 0 : 1;
  m_nLastRow = item.byMark ? n : -1;
  SetListItem(n, m_nListType, item);
}

// Confirmed with nothing checked too: the player then stops.
void CDlgPCSource::Confirm() { EndDialog(IDOK); }

// ---- timer files of "MP3 Source" ------------------------------------------------------------------

CDlgTimerSource::CDlgTimerSource(CWnd* pParent) : CDlgSourceListBase(IDD, SOURCE_LIST_MP3_SOURCE, pParent) {}

// One file is chosen at a time: checking a row clears the one checked before.
void CDlgTimerSource::ClickRow(int n, int, _mp3_list& item) {
  if (item.byMark) {
    item.byMark = 0;
    SetListItem(n, m_nListType, item);
    m_nLastRow = -1;
    return;
  }
  // The remembered index may be -1 or lie past the end of the list, so it is checked before the
  // old mark is cleared.
  if (m_nLastRow >= 0 && m_nLastRow < GetListCount(m_nListType)) {
    _mp3_list last;
    GetListItem(m_nLastRow, m_nListType, last);
    last.byMark = 0;
    SetListItem(m_nLastRow, m_nListType, last);
    DrawRow(m_nLastRow);
  }
  item.byMark = 1;
  SetListItem(n, m_nListType, item);
  m_nLastRow = n;
}

// Sorts the chosen files into accepted ones and four kinds of refusal, copies the accepted ones in
// one shell call, then lists what arrived. Refusals are only flagged in the loop, so each message
// appears once, however many files it concerns.
void CDlgTimerSource::CopyFilesToSourceFolder() {
  CStringArray paths;
  if (!ChooseFiles(kTimerBuffer, paths)) return;
  CString folder;
  folder.Format(L"%s%s", g_szAppPath, L"\\MP3 Source\\");
  CStringArray sources, targets;
  std::vector<int> lengths;
  bool duplicate = false, refused = false, pathTooLong = false, targetTooLong = false;
  for (int i = 0; i < paths.GetSize(); ++i) {
    const CString& path = paths[i];
    if (path.GetLength() > kMaxPath) {
      pathTooLong = true;
      continue;
    }
    // Only the file's own name is joined to the folder: a typed path never leads out of it nor
    // into a tree below it, and a name that is no file's name (blanks only among them) is refused.
    const CString name = FileNameOf(path);
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty() || name == L"." || name == L"..") {
      refused = true;
      continue;
    }
    // The listing's records hold 259 characters: a longer target would name a file that is not
    // there.
    const CString target = folder + name;
    if (target.GetLength() > kMaxPath) {
      targetTooLong = true;
      continue;
    }
    // The list holds paths inside the target folder, so the target is compared, not the path
    // chosen.
    if (!IsNewFile(target)) {
      duplicate = true;
      continue;
    }
    // sources, targets and lengths grow together, so one index means the same file in all three; a
    // refused file must be in none of them.
    sources.Add(path);
    targets.Add(target);
    // The length is measured on the source, as the copy has not been made yet.
    _mp3_list measured = Record(path);
    MeasurePlayLength(measured);
    lengths.push_back(measured.nValue);
  }
  if (pathTooLong) ShowText(kTextPathTooLong);
  if (targetTooLong) ShowText(kTextTargetTooLong);
  if (refused) ShowText(kTextNotAFileName);
  // With nothing accepted the shell copy is not called at all; a duplicate is still reported.
  if (sources.GetSize() == 0) {
    if (duplicate) ShowText(kTextDuplicate);
    return;
  }
  const BOOL copied = ShellCopyFiles(this, sources, targets);
  if (duplicate) ShowText(kTextDuplicate);
  // The listing names only files the folder holds: a copy may have failed after others were made.
  for (int i = 0; i < targets.GetSize(); ++i) {
    if (!kfs::IsFile(targets[i].GetString())) continue;
    _mp3_list item = Record(targets[i]);
    item.nValue = lengths[static_cast<std::size_t>(i)];
    AddListItem(m_nListType, item);
  }
  ShowLastPage();
  CClientDC dc(this);
  DrawRows(&dc);
  // A failed copy is reported only after the files that did arrive are listed and drawn.
  if (!copied) {
    CMessage_Dlg box;
    box.m_nFontSize = 12;
    box.m_strLine1 = L"The files could not be copied.";
    box.DoModal();
    return;
  }
  g_EventLog.LogDebug(kSystem, L"Mp3 Source file saved.");
}

// A file leaves the list only when it left the folder.
bool CDlgTimerSource::ForgetFile(const CString& path) {
  if (!ShellDeleteFile(path, this)) return false;
  // Removing a row shifts the indexes after it, so the remembered one could name another file.
  m_nLastRow = -1;
  return true;
}

// The wheel over a list pages it, as its bar does.
BOOL CDlgSourceListBase::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The area runs from the first row's top left to the last row's bottom right, gaps included. A
  // wheel turn not taken there goes on to CDialog.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(m_rcRow[0].left, m_rcRow[0].top, m_rcRow[kRows - 1].right, m_rcRow[kRows - 1].bottom), &m_ScrollBar}}) ||
         CDialog::OnMouseWheel(nFlags, zDelta, pt);
}
