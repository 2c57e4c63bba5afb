/*
 * Keeps the last text and percentage and paints them by two routes. SetProgress draws straight
 * into the window, so a step shows without waiting for a paint message, and OnPaint draws the same
 * kept state again when the window needs it. The pictures and the font are loaded in OnInitDialog,
 * so Create has to run before anything can be drawn; until then SetProgress only stores its
 * values.
 */
#include "remoteclient/ProgressDlg.h"

#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/uihost.h"
#include "remoteclient/Message_Dlg.h"
#include "remoteclient/SystemConfig.h"

namespace {

// A picture of the popup's own, from "Monitor_img" of the current folder (one that does not
// load draws nothing).
COnlyBmp* LoadOwnPicture(const wchar_t* name) {
  auto* picture = new COnlyBmp();
  CString path;
  path.Format(L"%s\\Monitor_img\\%s", kclient::CurrentFolder().GetString(), name);
  picture->LoadFile(path);
  return picture;
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CDialog(IDD, nullptr), m_pBackground(nullptr), m_pBarCell(nullptr), m_nPercent(0) {
  kclient::RegisterDialogTemplates();
}

CProgressDlg::~CProgressDlg() {
  // The window goes first, while the pictures and the font its painting uses still exist.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pBackground;
  delete m_pBarCell;
  m_Font.DeleteObject();
}

BOOL CProgressDlg::Create(CWnd* pParent) { return CDialog::Create(IDD, pParent); }

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pBackground = LoadOwnPicture(L"pop_progress.bmp");
  m_pBarCell = LoadOwnPicture(L"progress_bar.bmp");
  m_Font.CreatePointFont(97, L"Microsoft Sans Serif");
  // This pixel size replaces the template's; centring has to follow, since it depends on the final
  // size.
  MoveWindow(0, 0, kskin::kProgressWidth, kskin::kProgressHeight);
  CenterWindow();
  return TRUE;
}

void CProgressDlg::SetProgress(int percent, CString text) {
  m_strText = text;
  m_nPercent = percent;
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  kskin::DrawProgressPicture(&dc, m_pBackground, m_pBarCell, m_Font, m_strText, m_nPercent);
}

void CProgressDlg::DrawBackground() {
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  kskin::DrawPicture(&dc, m_pBackground, 0, 0);
}

void CProgressDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, m_pBackground, 0, 0);
  kskin::DrawProgressPicture(&dc, m_pBackground, m_pBarCell, m_Font, m_strText, m_nPercent);
}

// TRUE reports the background as erased; OnPaint draws the background picture itself, so a
// separate erase would only flicker.
BOOL CProgressDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CProgressDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  kskin::DragByBody(this, point);
  CDialog::OnLButtonDown(nFlags, point);
}
