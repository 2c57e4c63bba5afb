#pragma once
// The SC dialog: the 12 speaker-line checkers on three pages of four, each unit a WndForSC panel
// with its name, answer LED, up to 24 checked channels (name and state) and the buttons that
// start a line test or a confirmation on the unit.
#include "console/monitor/MonChannelDlg.h"

class WndForSC : public CMonChannelPanel {
 public:
  static constexpr int kWidth = 1170, kHeight = 130;
  // Channel states: 0 not checked, 1 normal, 2 short, 3 open, 4 not good.
  static constexpr int kStates = 5;
  static const CRect kConfirmRect, kTestRect;

  WndForSC();
  // The panel window with the unit's channel count (held to 0..24).
  BOOL Create(int channelCount, CWnd* parent, const CRect& rc, int id);

  static CRect NameCellOf(int channel);
  static CRect StateCellOf(int channel);

  int m_bConfirming = 0;

 protected:
  CRect NameCell(int channel) const override { return NameCellOf(channel); }
  COnlyBmp* BoxImage(int image) const override;
  void PaintBody(CDC* dc) override;
  bool Covered() const override { return m_bConfirming || m_bTesting; }
  COnlyBmp* CoverText() const override;
  CPoint CoverTextAt() const override { return CPoint(500, 60); }

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_SC : public CMonChannelDlg {
 public:
  enum { IDD = 326 };
  static constexpr UINT kTimerId = 7799;
  static constexpr int kUnits = 12, kPerPage = 4, kChannels = 24;
  static constexpr int kFirstId = 0x700;
  // The status registers the two commands write.
  static constexpr WORD kTestRegister = 0x40D, kConfirmRegister = 0x40E;

  CDlg_Mon_SC();
  static CRect PanelRectOf(int unit);

  void ResetUnits() override;
  void SetUnitCommError(int unit) override;

  WndForSC m_Panels[kUnits];

 protected:
  CMonChannelPanel* ChannelPanel(int unit) override { return &m_Panels[unit]; }
  void CreatePanels() override;
  bool HasFaultyChannel(int unit) const override;
  CString DefaultChannelName(int channel) const override;
  BYTE* NameTableEntry(int unit, int channel, int& bytes) override;
  // Raises the SC fault mark of the operation screen when some unit in use has a faulty channel.
  void CheckUnitError();
  void Command(int unit, bool confirm, bool own);

  afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChannelSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConfirm(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
