#pragma once
// The environment screen: four tabs on its left strip and four pages (ports, IDs and passwords,
// log viewer, system settings), one shown at a time. Leaving a page with unsaved changes asks
// whether to save them, while the save question switch "MESSAGE_SET" is on.
#include "console/shell/BmpButton.h"
#include "console/shell/Environmont_Port_Wnd.h"
#include "console/shell/Environmont_etc_Wnd.h"
#include "console/shell/Environmont_idpwd_Wnd.h"
#include "console/shell/Environmont_loging_Wnd.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CEnvironmontWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1285;
  static constexpr int kPages = 4;
  static constexpr int kWidth = 1280, kHeight = 681, kTop = 87;

  CEnvironmontWnd();
  ~CEnvironmontWnd() override;

  // Creates the pages (each set up, none painting yet) and the tab buttons; called right after
  // the screen window is created, with m_pNetwork set.
  void CreatePages();
  // The screen into the main view's DC at (0, 87), while m_bDraw.
  void DrawScreen(CDC* pDC);
  void DrawTabs(CDC* pDC);
  // Each time the main view shows the screen: pages may paint, the current page comes up.
  void OnShowScreen();
  // The unsaved-changes question for the page (0..3).
  void ConfirmPageSave(int nPage);
  // Shows page p reloaded from its file and hides the others.
  void BringUpPage(int nPage);

  CRect m_rcTab[kPages];
  int m_nPage;
  int m_nPrevPage;
  BYTE m_bDraw;
  CEnvironmont_Port_Wnd m_PortWnd;
  CEnvironmont_idpwd_Wnd m_IdPwdWnd;
  CEnvironmont_loging_Wnd m_LogWnd;
  CEnvironmont_etc_Wnd m_EtcWnd;
  CNetwork_Wnd* m_pNetwork;
  CBmpButton* m_pTabButton[kPages];
  CRect m_rcDraw;  // where the main view draws the screen

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* Page(int nPage);
  COnlyBmp* PageBackground(int nPage) const;
};
