#pragma once
// The four unit monitor popups (PD, PB, SC, AFD): modeless 1240 x 711 windows, created hidden
// with the operation screen, that show the monitored units as the console reports them. They keep
// no unit data of their own: counts, names and the latest status of every unit are the mirror's.
// Once a second each tells the system panel whether a unit in use is in trouble; the PD popup
// switches units' power through the console; the SC and AFD popups cannot start the console's
// line tests and say so.
#include "platform/ui/ui.h"
#include "remoteclient/UnitPanels.h"

class CNetwork_Wnd;

// What the four popups share: background, kind title, close button, drag bar, Enter and Escape
// dropped, the page tabs of SC and AFD and the once-a-second report.
class CMonPopup : public CDialog {
 public:
  static constexpr int kWidth = 1240, kHeight = 711;
  static constexpr UINT kStatePeriodMs = 1000;
  enum Kind { kPD = 0, kPB = 1, kSC = 2, kAFD = 3 };

  ~CMonPopup() override;

  void SetNetwork(CNetwork_Wnd* pNetwork) { m_pNetwork = pNetwork; }
  // The unit count and the name table anew (after every download).
  virtual void ResetUnits() = 0;
  // A unit that does not report (bError) or reports again.
  virtual void SetUnitCommError(int unit, BOOL bError) = 0;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The units of the kind in use, held to the popup's panels.
  int UnitCount() const;

  CRect m_rcClose;
  int m_nPressed;  // 0 while the close button is held
  HWND m_hNotify;
  CNetwork_Wnd* m_pNetwork;
  // SC and AFD.
  CRect m_rcTab[4];
  int m_nPage, m_nPrevPage, m_nTabPressed;
  int m_nSelUnit, m_nSelChannel, m_nPrevSelUnit;

 protected:
  CMonPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, int panels, int tabs, int perPage);

  virtual CUnitPanel* Panel(int unit) = 0;
  virtual void CreatePanels() = 0;
  // A unit in use that the system panel's lamp shows as in trouble.
  virtual bool InTrouble(int unit) = 0;

  // The panel redrawn when the popup is visible.
  void Redraw(CWnd* panel);
  // The panels of a page marked shown (brought to the top and redrawn) or not shown.
  void ShowPage(int page, bool show);
  // Page 0 shown, the others not.
  void ShowFirstPage();
  // The operation screen's window, which takes the alerts.
  HWND ScreenWindow() const;
  // Another panel's selection cleared when a channel of a new unit is chosen.
  void SelectChannel(int unit, int channel);

  int m_nKind;
  UINT_PTR m_nTimerId;
  UINT m_nStateMessage;
  int m_nPanels;
  int m_nTabs;
  int m_nPerPage;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawTab(CDC* dc, int tab, int look);
};

// What the PD and PB popups share: 20 panels in a grid of 5 x 4.
class CMonUnitPopup : public CMonPopup {
 public:
  static constexpr int kUnits = 20;
  void ResetUnits() override;
  void SetUnitCommError(int unit, BOOL bError) override;
  CWndForPDPB m_Panels[kUnits];

 protected:
  CMonUnitPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, UINT firstId);
  CUnitPanel* Panel(int unit) override { return &m_Panels[unit]; }
  void CreatePanels() override;
  bool InTrouble(int unit) override { return m_Panels[unit].m_nLed == 0; }
  // The kind's backgrounds: in use, not reporting, not in use.
  COnlyBmp* InUseBackground() const;
  COnlyBmp* SilentBackground() const;
  UINT m_nFirstId;
};

class CDlg_Mon_PD : public CMonUnitPopup {
 public:
  enum { IDD = 328 };
  static constexpr UINT_PTR kTimerId = 7797;
  CDlg_Mon_PD();

 protected:
  afx_msg LRESULT OnUnitStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPower(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPowerAll(WPARAM wParam, LPARAM lParam);
  // WM_CLIENT_PD_ALERT over the units in use: all held, some switched on.
  void PowerSummary();
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_PB : public CMonUnitPopup {
 public:
  enum { IDD = 329 };
  static constexpr UINT_PTR kTimerId = 7798;
  CDlg_Mon_PB();
  void ResetUnits() override;

 protected:
  afx_msg LRESULT OnUnitStatus(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// What the SC and AFD popups share: panels of named channels in pages, names from the mirror's
// channel name table, a channel chosen across the popup, the fault alert and the console's tests.
class CMonChannelPopup : public CMonPopup {
 public:
  void ResetUnits() override;
  void SetUnitCommError(int unit, BOOL bError) override;

 protected:
  struct Channels {
    int count;                  // channels of a unit
    int nameBytes;              // a name's entry in the name table
    const wchar_t* title;       // the unit's title before the first reset, "%d" its number
    const wchar_t* name;        // a channel's name before the first reset, "%d" its number
    UINT firstId;               // control id of panel 0
    CSize size;                 // a panel
    int pitch;                  // panels of a page lie this far apart, from y 85
    WPARAM alertKind;           // WM_CLIENT_UNIT_ALERT's unit kind
  };
  CMonChannelPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, int panels, int tabs, int perPage,
                   const Channels& channels);

  virtual CChannelPanel* ChannelPanel(int unit) = 0;
  CUnitPanel* Panel(int unit) override { return ChannelPanel(unit); }
  virtual const BYTE* NameTable(int unit) const = 0;
  virtual COnlyBmp* Background(bool inUse) const = 0;
  virtual bool IsFault(BYTE state) const = 0;
  // The kind's own pictures and fields of panel i.
  virtual void SetUpPanel(int i) = 0;
  void CreatePanels() override;
  bool InTrouble(int unit) override;
  // A status taken into panel u: LED on, the fault alert when a unit in use has a faulty channel,
  // the panel redrawn.
  void StatusTaken(int unit);
  // A test or confirmation: a panel's button (lParam 0) only shows that the client starts none; the
  // console's start (lParam 1) returns the unit's panel, whose veil the caller sets.
  CChannelPanel* ConsoleStarted(WPARAM unit, LPARAM lParam);
  afx_msg LRESULT OnChannelSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTest(WPARAM wParam, LPARAM lParam);

  const Channels m_channels;

 private:
  bool HasFault(int unit);
};

class CDlg_Mon_SC : public CMonChannelPopup {
 public:
  enum { IDD = 330 };
  static constexpr UINT_PTR kTimerId = 7799;
  static constexpr int kUnits = 12;
  static constexpr UINT kFirstId = 1792;
  CDlg_Mon_SC();

  CWndForSC m_Panels[kUnits];

 protected:
  CChannelPanel* ChannelPanel(int unit) override { return &m_Panels[unit]; }
  const BYTE* NameTable(int unit) const override;
  COnlyBmp* Background(bool inUse) const override;
  bool IsFault(BYTE state) const override { return state > 1; }
  void SetUpPanel(int i) override;
  afx_msg LRESULT OnUnitStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConfirm(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CDlg_Mon_AFD : public CMonChannelPopup {
 public:
  enum { IDD = 331 };
  static constexpr UINT_PTR kTimerId = 7800;
  static constexpr int kUnits = 20;
  CDlg_Mon_AFD();

  CWndForAFD m_Panels[kUnits];

 protected:
  CChannelPanel* ChannelPanel(int unit) override { return &m_Panels[unit]; }
  const BYTE* NameTable(int unit) const override;
  COnlyBmp* Background(bool inUse) const override;
  bool IsFault(BYTE state) const override { return state == 1; }
  void SetUpPanel(int i) override;
  afx_msg LRESULT OnUnitStatus(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
