#pragma once
// The start-up progress popup: its own background picture, one status line and a bar of one
// cell per percent. The main view creates it modeless when start-up begins, hands it each
// stage's percent and text, and closes it when the operation screen is shown.
#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"

class CProgressDlg : public CDialog {
 public:
  enum { IDD = 311 };
  static constexpr int kWidth = 450, kHeight = 129;

  CProgressDlg();
  ~CProgressDlg() override;

  BOOL OnInitDialog() override;
  // Draws the background, the text and `percent` cells, and remembers both.
  void SetProgress(int percent, CString text);
  // The background picture at (0,0) of the window, at once.
  void DrawBackground();

  COnlyBmp* m_pBackground;
  COnlyBmp* m_pBarCell;
  int m_nPercent;
  CString m_strStatus;
  CFont m_Font;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnUser1(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void Compose(CDC* target);
};

namespace kskin {
// The templates of the progress (311), download (363), error (375) and save (382) popups.
void RegisterWaitTemplates();
}  // namespace kskin
