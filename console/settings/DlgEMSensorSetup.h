#pragma once
// The sensor setup dialog of the emergency router: edits the scenario of one sensor area, an
// ordered list of at most 32 steps, each a time, an EM track (1..99) and a set of zones picked one
// by one or through groups. It works on a copy of the area's record that the router takes back
// only when the dialog ends with OK; it writes no file and sends nothing.
#include "console/config/ScheduleFireRecords.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/combobox.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CDlgEMSensorSetup : public CDialog {
 public:
  enum { IDD = 331 };
  static constexpr int kWidth = 900, kHeight = 444;
  static constexpr int kExtraArea = MAX_SCENARIO;  // the area number of the extraordinary area
  static constexpr int kStepRows = 12, kGroupRows = 8, kZoneRows = 8;
  static constexpr UINT kTrackId = 29280, kFirstTimeId = 29281, kSecondTimeId = 29282;
  static constexpr UINT kStepBarId = 29283, kGroupBarId = 29284, kZoneBarId = 29285;
  enum Button { kAdd = 0, kDelete = 1, kModify = 2, kOk = 3, kCancel = 4, kButtons = 5 };

  CDlgEMSensorSetup();
  ~CDlgEMSensorSetup() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnButton(int index);
  // The whole dialog through a memory bitmap onto the DC.
  void DrawScreen(CDC* pDC);

  _scenario_info m_Scenario;
  CNetwork_Wnd* m_pNetwork;
  CImgScrollBar m_StepBar, m_GroupBar, m_ZoneBar;
  int m_nPressed;
  int m_nStepPage, m_nGroupPage, m_nZonePage;
  BYTE m_bDraw;
  BYTE m_bGroup[MAX_GROUP];
  BYTE m_bZone[MAX_ZONE];
  int m_nSelectedStep;
  int m_nArea;  // 1..160, 161 the extraordinary area
  CRect m_rcStepList;
  CRect m_rcStep[kStepRows];
  CRect m_rcGroup[kGroupRows];
  CRect m_rcZone[kZoneRows];
  CFont m_Font;
  CComboBox m_cbTrack, m_cbFirstTime, m_cbSecondTime;
  CBmpButton* m_pButton[kButtons];

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawSteps(CDC* pDC);
  void DrawGroups(CDC* pDC);
  void DrawZones(CDC* pDC);
  void Redraw();
  // The time of the two time fields in seconds.
  int FieldTime() const;
  void SetStepBarRange();
};
