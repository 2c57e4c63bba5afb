/*
 * Shows start-up progress in a popup that draws itself completely. SetProgress stores the text and
 * percent and draws them at once; OnPaint draws the same stored values again when the window is
 * uncovered. Both go through Compose, so the two cannot differ.
 */
#include "console/shell/ProgressDlg.h"

#include <mutex>

#include "console/config/AppPath.h"
#include "console/shell/SkinDlgCommon.h"

namespace kskin {

void RegisterWaitTemplates() {
  static std::once_flag once;
  // Each dialog's constructor may call this; the once flag keeps the registration to a single run.
  std::call_once(once, [] {
    // Captionless popups that size themselves when they start.
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 100;
    t.cy = 40;
    for (UINT id : {311u, 363u, 375u, 382u}) kui::RegisterDialogTemplate(id, t);
  });
}

}  // namespace kskin

namespace {

COnlyBmp* LoadOwnPicture(const wchar_t* name) {
  auto* picture = new COnlyBmp();
  CString path;
  path.Format(L"%s\\ImageData\\%s", g_szAppPath, name);
  picture->LoadFile(path);  // a picture that did not load draws nothing
  return picture;
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_USER + 1, &CProgressDlg::OnUser1)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CDialog(IDD, nullptr), m_pBackground(nullptr), m_pBarCell(nullptr), m_nPercent(0) {
  kskin::RegisterWaitTemplates();
}

CProgressDlg::~CProgressDlg() {
  // Both pointers start null, so this also holds for a popup that was never opened.
  delete m_pBackground;
  delete m_pBarCell;
  m_Font.DeleteObject();
}

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The popup is shown before the skin store has loaded: its pictures are its own.
  m_pBackground = LoadOwnPicture(L"pop_progress.bmp");
  m_pBarCell = LoadOwnPicture(L"progress_bar.bmp");
  m_Font.CreatePointFont(97, L"Microsoft Sans Serif");
  MoveWindow(397, 314, kWidth, kHeight);
  // Centring replaces the position set just above; the size from MoveWindow stays.
  CenterWindow();
  return TRUE;
}

void CProgressDlg::Compose(CDC* target) {
  kskin::DrawProgressPicture(target, m_pBackground, m_pBarCell, m_Font, m_strStatus, m_nPercent);
}

void CProgressDlg::SetProgress(int percent, CString text) {
  m_strStatus = text;
  m_nPercent = percent;
  // The values are stored before this test, so progress reported before the window exists shows
  // with its first paint.
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  Compose(&dc);
}

void CProgressDlg::DrawBackground() {
  if (!::IsWindow(m_hWnd) || !m_pBackground) return;
  CClientDC dc(this);
  m_pBackground->Draw(&dc, 0, 0);
}

void CProgressDlg::OnPaint() {
  CPaintDC dc(this);
  Compose(&dc);
}

// TRUE tells Windows that the background is done. Compose covers it in one copy, and erasing first
// would flicker.
BOOL CProgressDlg::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CProgressDlg::OnUser1(WPARAM, LPARAM) { return 0; }

void CProgressDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  kskin::DragByBody(this, point);
  CDialog::OnLButtonDown(nFlags, point);
}
