#pragma once
// The on-air list: the remote clients connected to the console (g_SystemConfig.m_OnAirList, at
// most ten rows of user ID and address). Its stop button asks before it hands the chosen entry
// to the owner (the main view) as m_StopOnAirRequest with WM_STOP_ONAIR_REQUEST; the view asks
// the audio server to end that user's sessions. The OK button closes the dialog, and Esc as a
// cancel; Enter does not.
//
// The list is rewritten by the link's receiver: every read and the removal take
// g_SystemConfig.m_csClients, and rows and selection are checked against its size whenever they
// are used.
#include "platform/ui/ui.h"

class COnlyBmp;

class CConnectDlg : public CDialog {
 public:
  enum { IDD = 365 };
  static constexpr int kRows = 10;

  explicit CConnectDlg(CWnd* pParent = nullptr);
  ~CConnectDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void DrawRows(CDC* pDC);
  void DrawRow(int row, CDC* pDC, BOOL selected);

  CRect m_rcRow[kRows];
  CRect m_rcStop;
  CRect m_rcOk;
  CFont m_Font;
  int m_nSelRow;
  HWND m_hWndOwner;  // receives WM_STOP_ONAIR_REQUEST

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawButton(const CRect& rect, COnlyBmp* picture);
  void Stop();
};
