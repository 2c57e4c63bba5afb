#pragma once
// The PD dialog (20 power units with a power switch each) and the PB dialog (20 units without a
// switch): one CWndForPDPB panel per unit with its name, answer LED and two measured values.
#include "console/monitor/MonDlgFrame.h"

class CWndForPDPB : public CMonUnitPanel {
 public:
  static constexpr int kWidth = 226, kHeight = 120;
  // Where unit i sits in its dialog.
  static CRect RectOf(int unit);

  void SetValue1(double v);
  void SetValue2(double v);

  int m_nKind = 0;  // 0 PD, 1 PB
  double m_dValue1 = 0, m_dValue2 = 0;
  CString m_strValue1, m_strValue2;
  BYTE m_nPowerState = 0;  // 0 off, 1 busy, 2 on, 4 PB panel
  int m_bPowerPressed = 0;
  int m_bNoAnswerYet = 1;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_PD : public CMonDlgFrame {
 public:
  enum { IDD = 369 };
  static constexpr UINT kTimerId = 7797;
  CDlg_Mon_PD();

  void LoadNames() override;
  void SaveNames() override;
  void ResetUnits() override;
  void SetUnitCommError(int unit) override;

  CWndForPDPB m_Panels[20];

 protected:
  CMonUnitPanel* Panel(int unit) override { return &m_Panels[unit]; }
  void CreatePanels() override;
  void ApplyName(const CString& text) override;
  void StoreTypedName(const CString& text) override;
  void UpdatePowerLamp();

  afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnitSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPowerSwitch(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSystemPower(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_PB : public CMonDlgFrame {
 public:
  enum { IDD = 313 };
  static constexpr UINT kTimerId = 7798;
  static constexpr int kFirstId = 0x600;
  CDlg_Mon_PB();

  void LoadNames() override;
  void SaveNames() override;
  void ResetUnits() override;
  void SetUnitCommError(int unit) override;

  CWndForPDPB m_Panels[20];

 protected:
  CMonUnitPanel* Panel(int unit) override { return &m_Panels[unit]; }
  void CreatePanels() override;
  void ApplyName(const CString& text) override;
  void StoreTypedName(const CString& text) override;

  afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnitSelect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
