#pragma once
// The settings screen: a strip of seven tabs and a save button above one of seven pages. The
// screen switches pages (asking about unsaved changes of the page left, while the question is
// on), sends the save button to the page shown, and tells the connected remote clients after
// every save that the configuration changed.
#include <memory>

#include "console/settings/Settings_Device_Wnd.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CSettingWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1284;
  static constexpr int kPages = 7;
  static constexpr int kWidth = 1280, kHeight = 681, kTop = 87, kPageTop = 55;

  CSettingWnd();
  ~CSettingWnd() override;

  // Once, after the screen window was made (hidden): the pages and the tab buttons.
  void CreateControls();
  // Each time the main view shows the screen: pages may paint, the current page is reloaded.
  void ShowCurrentPage();
  // The screen into the main view's DC at (0, 87); nothing before the start-up ended.
  void DrawScreen(CDC* pDC);
  void DrawTabs(CDC* pDC, int x, int y);
  // The question on leaving a changed page; saves it on yes. Always 0.
  int SaveChangedPage(int page);
  // The save button.
  void SaveCurrentPage();
  // Page 0..6 (nullptr outside).
  CSettingsPage* Page(int page) const;

  int m_nCurPage;
  int m_nPrevPage;
  CRect m_rcTab[kPages];
  CRect m_rcSave;
  CBmpButton* m_pTab[kPages];
  CNetwork_Wnd* m_pNetwork;  // the main view's link object
  CRect m_rcDraw;            // where the main view draws the screen
  BYTE m_bDraw;              // nothing is drawn until the start-up ended
  CSettings_Device_Wnd m_DeviceWnd;
  // Pages 1..6 (a page whose editor is not there yet stores nothing and never differs).
  std::unique_ptr<CSettingsPage> m_pOtherPages[kPages - 1];

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnSourceConfigChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void BringUpCurrentPage();
  void TellClients();
  // The page's save, then the clients told unless a file could not be written.
  void SaveAndTellClients(CSettingsPage* page);
};
