#pragma once
// The unit version window (template 371): the names of the ten Lumo units, the controller's text
// and the console's build date, with one list per monitored kind (PD, PB, SC, AFD) of the version
// texts the units answer. The main view creates it modeless and hidden at start-up, fills its
// lines and shows it; while it is shown the device monitor asks every unit for its version, and
// each unit's answer adds one line to its kind's list. The close button hides it and tells the
// main view (WM_CLEAR_DEVICE_FLAGS).
#include "console/shell/BmpButton.h"
#include "platform/ui/listbox.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CDlg_Version : public CDialog {
 public:
  enum { IDD = 371 };
  // The list boxes of PD, PB, SC and AFD.
  enum { IDC_LIST_PD = 1044, IDC_LIST_PB = 1045, IDC_LIST_SC = 1046, IDC_LIST_AFD = 1047 };
  static constexpr int kKinds = 4;
  CDlg_Version();
  ~CDlg_Version() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Empties the four unit lists.
  void ClearUnitLists();

  CNetwork_Wnd* m_pNetwork;
  // The twelve text lines: one per Lumo unit (lines 1..10), the controller's text (11) and the
  // console's build date (12), written by the main view before it shows the window.
  static constexpr int kLumoUnits = 10;
  CString m_strLumoLabel[kLumoUnits];
  CString m_strControllerText;
  CString m_strBuildDate;
  CListBox m_ListUnit[kKinds];  // PD, PB, SC, AFD
  CFont m_TextFont;             // 12 points, the text lines
  CFont m_ListFont;             // 10 points, the lists
  CBmpButton* m_pCloseButton;
  int m_nPressed;  // 0 the close button is pressed, -1 released

 protected:
  afx_msg LRESULT OnUnitVersion(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
