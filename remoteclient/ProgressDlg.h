#pragma once
// The download's progress popup (template 311, 450 x 129): its own background and bar pictures
// from "Monitor_img", one status text and a bar of one cell per percent. The main view creates
// it when the log-in is accepted, drives it with the download's progress and deletes it when the
// download ends (or the session does).
// Not the console's start-up popup: the client's own skin store and lifetime; the picture itself
// is the shared kskin::DrawProgressPicture.
#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"

class CProgressDlg : public CDialog {
 public:
  enum { IDD = 311 };
  CProgressDlg();
  ~CProgressDlg() override;

  BOOL Create(CWnd* pParent);
  BOOL OnInitDialog() override;
  // Draws the background, the text and `percent` cells at once, and keeps both.
  void SetProgress(int percent, CString text);
  // The background picture alone, at once.
  void DrawBackground();

  COnlyBmp* m_pBackground;
  COnlyBmp* m_pBarCell;
  int m_nPercent;
  CString m_strText;
  CFont m_Font;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
