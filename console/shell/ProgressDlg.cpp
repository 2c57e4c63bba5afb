#include "console/shell/ProgressDlg.h"

#include <mutex>

#include "console/config/AppPath.h"
#include "console/shell/SkinDlgCommon.h"

namespace kskin {

void RegisterWaitTemplates() {
  static std::once_flag once;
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

const CRect kStatusRect(25, 54, 345, 74);
constexpr int kCellLeft = 24, kCellStep = 4, kCellTop = 82;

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
  CenterWindow();
  return TRUE;
}

void CProgressDlg::Compose(CDC* target) {
  CDC mem;
  mem.CreateCompatibleDC(target);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(target, kWidth, kHeight);
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  if (m_pBackground) m_pBackground->Draw(&mem, 0, 0);
  mem.SetBkMode(TRANSPARENT);
  CFont* oldFont = mem.SelectObject(&m_Font);
  mem.SetTextColor(RGB(50, 50, 50));
  CRect r = kStatusRect;
  mem.DrawText(m_strStatus, &r, 0);
  mem.SelectObject(oldFont);
  if (m_pBarCell)
    for (int i = 0; i < m_nPercent; ++i) m_pBarCell->Draw(&mem, kCellLeft + kCellStep * i, kCellTop);
  target->BitBlt(0, 0, kWidth, kHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBmp);
}

void CProgressDlg::SetProgress(int percent, CString text) {
  m_strStatus = text;
  m_nPercent = percent;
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

BOOL CProgressDlg::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CProgressDlg::OnUser1(WPARAM, LPARAM) { return 0; }

void CProgressDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  kskin::DragByBody(this, point);
  CDialog::OnLButtonDown(nFlags, point);
}
