/*
 * Shows the entries of g_SystemConfig.m_OnAirList as rows in a popup and lets the operator stop
 * one of them. The list is shared and may change while the popup is open, so it is read and edited
 * only under m_csClients, and drawing works from copies. A press on a filled row sets m_nSelRow;
 * releasing over the stop button runs Stop() on that row. Stop() asks first, then stores the entry
 * in g_GrolbalControl, removes it from the list and notifies the other windows.
 */
#include "console/operation/ConnectDlg.h"

#include <mutex>

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kWidth = 450, kHeight = 404;
constexpr COLORREF kText = RGB(0x49, 0x49, 0x49);
constexpr int kTextAskStop = 6;

void RegisterOnce() {
  // All instances share one template, so the first constructor registers it and later ones skip
  // this.
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 300;
    t.cy = 270;
    kui::RegisterDialogTemplate(CConnectDlg::IDD, t);
  });
}

// Entry r of the list as it is now; false when the list has become shorter.
bool Entry(int r, _connect_info& entry) {
  // The range check and the copy happen under one lock, so the index cannot go stale between them.
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  const CArray<_connect_info>& list = g_SystemConfig.m_OnAirList;
  if (r < 0 || r >= list.GetSize()) return false;
  entry = list[r];
  return true;
}

int Rows() {
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  return g_SystemConfig.m_OnAirList.GetSize();
}

}  // namespace

BEGIN_MESSAGE_MAP(CConnectDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CConnectDlg::CConnectDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_rcStop(236, 352, 317, 378), m_rcOk(343, 352, 424, 378), m_nSelRow(-1), m_hWndOwner(nullptr) {
  RegisterOnce();
}

CConnectDlg::~CConnectDlg() = default;

BOOL CConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 8);
  // Replaces the template's size, and has to come before CenterWindow, which centres the window by
  // its current size.
  MoveWindow(0, 0, kWidth, kHeight);
  // Rows are 25 high at a pitch of 26: row 0 covers y 63 to 87 and row 1 starts at 89. A press on
  // y 88 hits no row and reaches DragByBody.
  for (int r = 0; r < kRows; ++r) m_rcRow[r] = CRect(8, 63 + 26 * r, 424, 88 + 26 * r);
  CenterWindow();
  return TRUE;
}

BOOL CConnectDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter does not close the list; Esc closes it as a cancel.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Reports the background as erased, which avoids flicker before OnPaint draws the picture.
BOOL CConnectDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CConnectDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_pc_source_bg, 0, 0);
  DrawRows(&dc);
}

void CConnectDlg::DrawRows(CDC* pDC) {
  for (int r = 0; r < kRows; ++r) {
    // Drawn first because DrawRow returns early for a row without an entry; this also wipes rows
    // left over after a removal.
    kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Popup_mp3_bg_off, m_rcRow[r].left, m_rcRow[r].top);
    DrawRow(r, pDC, FALSE);
  }
}

void CConnectDlg::DrawRow(int r, CDC* pDC, BOOL selected) {
  _connect_info entry{};
  if (r < 0 || r >= kRows || !Entry(r, entry)) return;
  const CRect& row = m_rcRow[r];
  kskin::DrawPicture(pDC, selected ? g_ImgContainer.m_Bmp_Popup_mp3_bg_on : g_ImgContainer.m_Bmp_Popup_mp3_bg_off,
                     row.left, row.top);
  pDC->SetTextColor(kText);
  pDC->SetBkMode(TRANSPARENT);
  CFont* old = pDC->SelectObject(&m_Font);
  CRect id(row.left + 4, row.top, row.left + 269, row.bottom);
  pDC->DrawText(CString(entry.szUserID), &id, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  CRect address(row.left + 278, row.top, row.right - 4, row.bottom);
  pDC->DrawText(CString(entry.szAddress), &address, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  pDC->SelectObject(old);
}

void CConnectDlg::DrawButton(const CRect& rect, COnlyBmp* picture) {
  CClientDC dc(this);
  kskin::DrawPicture(&dc, picture, rect.left, rect.top);
}

void CConnectDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CDialog::OnLButtonDown(nFlags, point);
  if (m_rcOk.PtInRect(point)) {
    DrawButton(m_rcOk, g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
    return;
  }
  if (m_rcStop.PtInRect(point)) {
    DrawButton(m_rcStop, g_ImgContainer.m_Bmp_Popup_disconnect[1]);
    return;
  }
  for (int r = 0; r < kRows; ++r) {
    if (!m_rcRow[r].PtInRect(point)) continue;
    // A press on an empty row leaves the current selection as it is.
    if (r >= Rows()) return;
    CClientDC dc(this);
    if (m_nSelRow >= 0) DrawRow(m_nSelRow, &dc, FALSE);
    m_nSelRow = r;
    DrawRow(r, &dc, TRUE);
    return;
  }
  kskin::DragByBody(this, point);
}

void CConnectDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  CDialog::OnLButtonUp(nFlags, point);
  if (m_rcOk.PtInRect(point)) {
    DrawButton(m_rcOk, g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0]);
    EndDialog(IDOK);
    return;
  }
  if (m_rcStop.PtInRect(point)) {
    DrawButton(m_rcStop, g_ImgContainer.m_Bmp_Popup_disconnect[0]);
    Stop();
  }
}

void CConnectDlg::Stop() {
  _connect_info entry{};
  if (m_nSelRow < 0 || !Entry(m_nSelRow, entry)) return;
  CDlg_StopOnAir ask;
  ask.m_nLineMode = 2;
  ask.m_strText[0].Format(L"[%s]%s", entry.szAddress, entry.szUserID);
  ask.m_strText[1] = GetLanguageText(kTextAskStop);
  if (ask.DoModal() != IDOK) return;
  // WM_STOP_ONAIR_REQUEST carries no parameters, so the entry must be stored here before that
  // message is sent.
  g_GrolbalControl.m_StopOnAirRequest = entry;
  // The list may have changed while the question was open: remove the asked-about entry where
  // it is now, if it is still there.
  int left = 0;
  {
    // The inner block releases the lock before the repaint, which locks again through Entry(), and
    // before SendMessage, which waits for its handler.
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    CArray<_connect_info>& list = g_SystemConfig.m_OnAirList;
    for (int i = 0; i < list.GetSize(); ++i) {
      // Both the client number and the user ID must match. If row 2 was asked about and row 0 has
      // since gone, the entry is found at index 1.
      if (list[i].nClient != entry.nClient || CString(list[i].szUserID) != CString(entry.szUserID)) continue;
      list.RemoveAt(i);
      break;
    }
    // Counted under the same lock as the removal, and also when no entry matched.
    left = list.GetSize();
  }
  {
    CClientDC dc(this);
    DrawRows(&dc);
  }
  // Later entries have moved up, so the old index could now name a different client.
  m_nSelRow = -1;
  if (m_hWndOwner) ::SendMessage(m_hWndOwner, WM_STOP_ONAIR_REQUEST, 0, 0);
  if (left == 0 && g_SystemConfig.g_hWndView)
    ::SendMessage(g_SystemConfig.g_hWndView, WM_NET_CONNECT_LIST, 0, 0);
}
