#pragma once
// The AFD dialog: the 20 amplifier fail detectors on four pages of five, each unit a CWndForAFD
// panel with its name, answer LED, nine channel cells (eight amplifier channels and the spare)
// and the button that starts a test on the unit.
#include "console/monitor/MonChannelDlg.h"

class CWndForAFD : public CMonChannelPanel {
 public:
  static constexpr int kWidth = 1170, kHeight = 104;
  static const CRect kTestRect;

  CWndForAFD();
  // The panel window; the channel names start as "CH 1".."CH 8" and "Spare".
  BOOL Create(CWnd* parent, const CRect& rc, int id);

  static CRect NameCellOf(int channel);
  static CRect StateCellOf(int channel);

 protected:
  CRect NameCell(int channel) const override { return NameCellOf(channel); }
  COnlyBmp* BoxImage(int image) const override;
  void PaintBody(CDC* dc) override;
  COnlyBmp* CoverText() const override;
  CPoint CoverTextAt() const override { return CPoint(500, 30); }

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_AFD : public CMonChannelDlg {
 public:
  enum { IDD = 324 };
  static constexpr UINT kTimerId = 7800;
  static constexpr int kUnits = 20, kPerPage = 5, kChannels = 9;
  // The status register the test writes.
  static constexpr WORD kTestRegister = 0x41A;

  CDlg_Mon_AFD();
  static CRect PanelRectOf(int unit);

  void ResetUnits() override;
  void SetUnitCommError(int unit) override;

  CWndForAFD m_Panels[kUnits];

 protected:
  CMonChannelPanel* ChannelPanel(int unit) override { return &m_Panels[unit]; }
  void CreatePanels() override;
  bool HasFaultyChannel(int unit) const override;
  CString DefaultChannelName(int channel) const override;
  BYTE* NameTableEntry(int unit, int channel, int& bytes) override;
  // Raises the AFD fault mark of the operation screen when some unit in use has a faulty channel.
  void CheckUnitError();

  afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChannelSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
