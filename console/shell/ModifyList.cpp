/*
 * Keeps the log-in accounts in m_Users and shows kRows of them at a time, starting at m_nTopIndex.
 * Pressing the mouse selects a row and releasing it copies that account into the fields of
 * m_pPage, from which ModifySelected later takes the changes back. The scroll bar reports its
 * position through WM_IMGSCROLL_POS, which moves m_nTopIndex and redraws. Adding, deleting and
 * modifying change only m_Users; SaveUsers must be called to write them to the file.
 */
#include "console/shell/ModifyList.h"

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/Environmont_idpwd_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kTextNothingSelected = 57;
constexpr COLORREF kRowText = RGB(50, 50, 50);
constexpr UINT kRowFormat = DT_CENTER | DT_SINGLELINE | DT_VCENTER;

// The list's scroll bar pictures: up, thumb, down, track, pressed up, pressed down.
constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318,
               kBarTrack = 338;
constexpr int kBarHeight = 461;

}  // namespace

BEGIN_MESSAGE_MAP(CModifyList, CWnd)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CModifyList::OnScrollPos)
END_MESSAGE_MAP()

CModifyList::CModifyList()
    : m_bVisible(0), m_nSelected(0), m_nUserTotal(0), m_nTopIndex(0), m_pPage(nullptr) {}

CModifyList::~CModifyList() = default;

// The accounts are loaded before UpdateScrollRange, which derives the range from their number, and
// the bar pictures are registered before Create refers to them by ID.
void CModifyList::Init() {
  kenv::CreatePageFont(this, m_Font, 9, 600);
  // Rows are 25 pixels high with a gap of 2: row 2 runs from 57 to 82, and row 3 starts at 84.
  for (int k = 0; k < kRows; ++k) m_rcRows[k].SetRect(3, 3 + 27 * k, 347, 28 + 27 * k);
  LoadUsers();
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed, kBarHeight);
  m_ScrollBar.Create(350, 0, this, kScrollBarId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                     kBarDownPressed);
  m_ScrollBar.SetSteps(1, kRows);
  m_ScrollBar.m_bInputEnabled = 1;
  m_ScrollBar.m_bWheel = 1;
  UpdateScrollRange();
  // The bar starts hidden and appears through ShowScrollBar.
  if (m_ScrollBar.GetSafeHwnd()) m_ScrollBar.ShowWindow(SW_HIDE);
}

// Replaces the list only; a caller that reloads later has to call UpdateScrollRange and DrawRows
// itself.
void CModifyList::LoadUsers() {
  const CString defaultPassword =
      ReadDefaultPassword(g_INIManager.GetFilePath(kenv::kSystemCfg), kConsoleDefaultPasswordKey);
  CString note;
  m_nUserTotal =
      LoadLoginUsers(g_INIManager.GetFilePath(kenv::kLoginCfg), kAccountListReader, defaultPassword, m_Users, &note);
  if (!note.IsEmpty()) g_EventLog.LogDebug(L" System : ", L"%s", note);
}

// Has to follow each change in the number of accounts. With kRows + 3 accounts the top index may
// run from 0 to 3; with kRows or fewer it is held at 0. The clamp pulls the view back when a
// deletion shortens the list beneath it.
void CModifyList::UpdateScrollRange() {
  const int max = std::max(0, static_cast<int>(m_Users.GetSize()) - kRows);
  m_ScrollBar.SetRange(max);
  m_nTopIndex = std::clamp(m_nTopIndex, 0, max);
  if (m_ScrollBar.GetSafeHwnd()) m_ScrollBar.SetPos(m_nTopIndex);
}

void CModifyList::ShowScrollBar(BOOL show) { kenv::ShowIf(&m_ScrollBar, show != FALSE); }

void CModifyList::AddUser(const _listmember& user) {
  m_Users.Add(user);
  UpdateScrollRange();
  DrawRows();
}

// m_nSelected keeps its value, so after a deletion it refers to the account that moved up into the
// gap, if there is one.
BOOL CModifyList::DeleteSelected() {
  if (!IsAccount(m_nSelected)) {
    kenv::ShowPlatformMessage(this, kTextNothingSelected);
    return FALSE;
  }
  m_Users.RemoveAt(m_nSelected);
  UpdateScrollRange();
  DrawRows();
  return TRUE;
}

BOOL CModifyList::ModifySelected() {
  if (!IsAccount(m_nSelected) || !m_pPage) return FALSE;
  // All changes go to a copy that is stored at the end, so a password refused by SetPassword
  // leaves the account untouched. An empty password box skips that step and keeps the present
  // password. The ID is not changed here.
  _listmember user = m_Users[m_nSelected];
  CString password;
  m_pPage->m_pEditPassword->GetWindowText(password);
  if (!password.IsEmpty() && !SetPassword(user, password)) return FALSE;
  user.role = m_pPage->m_cbRole.GetCurSel();
  // Only ROLE_USER is tied to one source and output; for other roles both are reset to 0, so no
  // old assignment survives a change of role.
  if (user.role == ROLE_USER) {
    user.source = m_pPage->ChosenSource();
    user.output = m_pPage->m_cbOutput.GetCurSel();
  } else {
    user.source = 0;
    user.output = 0;
  }
  m_Users[m_nSelected] = user;
  DrawRows();
  return TRUE;
}

BOOL CModifyList::SaveUsers() {
  // Read again at each save, so the accounts are written against the default password now in the
  // system file.
  const CString defaultPassword =
      ReadDefaultPassword(g_INIManager.GetFilePath(kenv::kSystemCfg), kConsoleDefaultPasswordKey);
  return SaveLoginUsers(g_INIManager.GetFilePath(kenv::kLoginCfg), m_Users, defaultPassword);
}

bool CModifyList::HasAllSourcesAndOutputs(int role) {
  return role == ROLE_ADMIN || role == ROLE_MANAGER || role == ROLE_GUEST;
}

CString CModifyList::SourceText(const _listmember& user) const {
  if (HasAllSourcesAndOutputs(user.role)) return L"All";
  CString text;
  const int n = user.source;
  // Sources count from 1 and the array from 0: source 3 reads m_Sources[2] and shows as "ch3 : "
  // and its name. The range test comes first to guard the index; 0, a number above 10 or a source
  // not in use gives an empty text.
  if (n >= 1 && n <= 10 && g_SystemConfig.m_Sources[n - 1].bUse) {
    text.Format(L"ch%d : %s", n, CString(g_SystemConfig.m_Sources[n - 1].szName));
  }
  return text;
}

CString CModifyList::OutputText(const _listmember& user) const {
  if (HasAllSourcesAndOutputs(user.role)) return L"All";
  CString text;
  text.Format(g_GrolbalControl.m_bEnglish ? L"%d Output" : L"%d출력", user.output);
  return text;
}

// Draws the background for every row, then text only if an account lies behind it, so rows past
// the end of the list erase what was there before. The highlight depends on the index alone, so an
// empty row can be shown as selected.
void CModifyList::DrawRow(CDC* dc, int row, int dx, int dy) {
  CRect rc = m_rcRows[row];
  rc.OffsetRect(dx, dy);
  const int index = AccountOfRow(row);
  COnlyBmp* picture = index == m_nSelected ? g_ImgContainer.m_Bmp_Popup_id_boardlist_bg_3_1
                                           : g_ImgContainer.m_Bmp_Popup_id_boardlist_bg_3_0;
  kskin::DrawPicture(dc, picture, rc.left, rc.top);
  if (!IsAccount(index)) return;
  const _listmember& user = m_Users[index];
  CFont* old = dc->SelectObject(&m_Font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kRowText);
  CRect id(rc.left, rc.top + 4, rc.left + 184, rc.top + 24);
  CRect source(rc.left + 187, rc.top + 4, rc.left + 286, rc.top + 24);
  CRect output(rc.left + 288, rc.top + 4, rc.left + 343, rc.top + 24);
  dc->DrawText(CString(user.id), &id, kRowFormat);
  dc->DrawText(SourceText(user), &source, kRowFormat);
  dc->DrawText(OutputText(user), &output, kRowFormat);
  // The old font goes back into the DC so that m_Font is not left selected in it.
  if (old) dc->SelectObject(old);
}

// Used when the page paints itself: the rows are composed in memory and copied to the page's DC at
// (15, 98). DrawRows instead updates this window directly after a change.
void CModifyList::Draw(CDC* pDC) {
  if (!m_bVisible || !pDC) return;
  kenv::DrawOffscreen(pDC, 15, 98, kWidth, kHeight, [this](CDC& mem) {
    mem.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    for (int k = 0; k < kRows; ++k) DrawRow(&mem, k, 0, 0);
  });
}

void CModifyList::DrawRows() {
  if (!m_bVisible || !GetSafeHwnd()) return;
  CClientDC dc(this);
  for (int k = 0; k < kRows; ++k) DrawRow(&dc, k, 0, 0);
}

// Paints nothing, as the content comes from Draw and DrawRows; validating the area stops Windows
// from sending WM_PAINT again and again.
void CModifyList::OnPaint() { ValidateRect(nullptr); }

void CModifyList::OnLButtonDown(UINT nFlags, CPoint point) {
  int row = -1;
  for (int k = 0; k < kRows && row < 0; ++k)
    if (m_rcRows[k].PtInRect(point)) row = k;
  // A press in the gap between two rows keeps the present selection.
  if (row < 0) return;
  const int previous = m_nSelected;
  m_nSelected = AccountOfRow(row);
  if (!m_bVisible) return;
  CClientDC dc(this);
  // The old row is redrawn only if still in view: with top index 5, account 7 is row 2, while
  // account 3 gives -2 and is skipped.
  if (previous - m_nTopIndex >= 0 && previous - m_nTopIndex < kRows) DrawRow(&dc, previous - m_nTopIndex, 0, 0);
  DrawRow(&dc, row, 0, 0);
}

void CModifyList::OnLButtonUp(UINT nFlags, CPoint point) {
  CEnvironmont_idpwd_Wnd* page = m_pPage;
  if (!page || !page->m_pEditID) return;
  if (IsAccount(m_nSelected)) {
    const _listmember& user = m_Users[m_nSelected];
    page->m_pEditID->SetWindowText(user.id);
    // No stored password is shown: an empty box leaves it as it is.
    page->m_pEditPassword->SetWindowText(L"");
    page->m_pEditConfirm->SetWindowText(L"");
    // A stored role outside this range leaves the three combo boxes as they were.
    if (user.role >= ROLE_ADMIN && user.role <= ROLE_GUEST) {
      page->m_cbRole.SetCurSel(user.role);
      if (user.role == ROLE_USER) {
        // The source is found by item data, because its position in the combo box need not equal
        // its number. If no entry matches, -1 clears the selection.
        int entry = -1;
        for (int i = 0; i < page->m_cbSource.GetCount() && entry < 0; ++i)
          if (static_cast<int>(page->m_cbSource.GetItemData(i)) == user.source) entry = i;
        page->m_cbSource.SetCurSel(entry);
        page->m_cbOutput.SetCurSel(user.output);
      } else {
        page->m_cbSource.SetCurSel(0);
        page->m_cbOutput.SetCurSel(0);
      }
    }
  } else {
    // An empty row clears the fields and enables the combo boxes, leaving the page ready for a new
    // account.
    page->m_pEditID->SetWindowText(L"");
    page->m_pEditPassword->SetWindowText(L"");
    page->m_pEditConfirm->SetWindowText(L"");
    page->m_cbRole.EnableWindow(TRUE);
    page->m_cbSource.EnableWindow(TRUE);
    page->m_cbOutput.EnableWindow(TRUE);
    page->m_cbSource.SetCurSel(0);
    page->m_cbOutput.SetCurSel(0);
  }
}

LRESULT CModifyList::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  // Positions from a bar with another ID are ignored.
  if (static_cast<UINT>(lParam) != kScrollBarId) return 0;
  const int max = std::max(0, static_cast<int>(m_Users.GetSize()) - kRows);
  m_nTopIndex = std::clamp(static_cast<int>(wParam), 0, max);
  DrawRows();
  return 0;
}

// The wheel over a list pages it, as its bar does.
BOOL CModifyList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The wheel area spans from the first row's top left to the last row's bottom right, gaps
  // included; whatever WheelToList does not take goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(m_rcRows[0].left, m_rcRows[0].top, m_rcRows[kRows - 1].right, m_rcRows[kRows - 1].bottom), &m_ScrollBar}}) ||
         CWnd::OnMouseWheel(nFlags, zDelta, pt);
}
