#pragma once
// Page 5 of the settings screen: the zones and groups that the EP MIC, the TIMER and the CIVIL
// input reach. The page edits copies of the three selections; the save writes EPTIMER_Cfg in one
// replacement, brings the model to it and has the three tables sent to the controller.
#include "console/config/ScheduleFireRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"

class CSettings_EPTimer_Wnd : public CSettingsPage {
 public:
  static constexpr UINT kControlId = 1621, kScrollBarId = 29952;
  enum Selection { kEpMic = 0, kTimer = 1, kCivil = 2, kSelections = 3 };
  enum Table { kTimerTable = 5, kEpMicTable = 6, kCivilTable = 7 };

  CSettings_EPTimer_Wnd();
  ~CSettings_EPTimer_Wnd() override;

  void InitPage() override { CreateControls(); }
  void LoadPage() override { LoadSelections(); }
  void DrawBackground(CDC* pDC, int x, int y) override { DrawScreen(pDC, x, y); }
  void SavePage() override { Save(); }
  bool IsChanged() override;

  void CreateControls();
  void DrawScreen(CDC* pDC, int x, int y);
  // The three working selections from the model.
  void LoadSelections();
  void Save();

  BYTE m_bCreated;
  int m_nSelection;  // 0 EP MIC, 1 TIMER, 2 CIVIL
  int m_nPressed;    // -1 none, 1 all zones on, 2 all zones off
  CRect m_rcZone[80], m_rcRadio[kSelections], m_rcZonePage[2], m_rcAll[2], m_rcGroup[8];
  int m_nGroupPage, m_nZonePage;
  CFont m_Font, m_NameFont;
  _eptimer_group m_Sel[kSelections];
  CBmpButton* m_pBtnAllOn;
  CBmpButton* m_pBtnAllOff;
  CImgScrollBar m_ScrollBar;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupToggled(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);
  _eptimer_group& Current() { return m_Sel[m_nSelection]; }
};
