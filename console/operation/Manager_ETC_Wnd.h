#pragma once
// The system panel of the operation screen (control id 1542): the system power and PCEM buttons
// and the four monitor lamps (PD, PB, SC, AFD). It owns the four unit monitor dialogs, created
// hidden with the panel and shown from their lamps, and shows their summary state. The host
// draws the panel as part of the screen; the panel redraws a changed element itself.
#include <memory>

#include "platform/ui/ui.h"

class CNetwork_Wnd;
class CManagerWnd;
class CMonDlgFrame;

class CManager_ETC_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1542;
  static constexpr int kMonitorKinds = 4;  // PD, PB, SC, AFD
  // Language texts: the locked console, and the question before the power goes off under a
  // broadcast.
  static constexpr int kTextLocked1 = 3, kTextLocked2 = 4, kTextStopOnAir = 107;

  CManager_ETC_Wnd();
  ~CManager_ETC_Wnd() override;

  // Creates the PD, PB, SC and AFD dialogs hidden, with this panel as their parent and the
  // receiver of their state reports, and lets them load their names; the lamps start at 1 for
  // the kinds in use.
  void CreateMonitorDialogs();
  // The monitor dialog of kind 0..3 (null before CreateMonitorDialogs).
  CMonDlgFrame* MonitorDialog(int kind) const;

  // The elements at offset (x, y) of the DC.
  void DrawPowerButton(CDC* pDC, int x, int y);
  void DrawPcemButton(CDC* pDC, int x, int y);
  void DrawMonitorLamp(CDC* pDC, int kind, int x, int y);

  // System power on or off from the host (start-up, events, remote requests): the power
  // command and the remote clients' power state, and the PD units follow when they are
  // monitored. Asks nothing; the saved power state (m_nLastPD) stays; noRecord tells the PD
  // dialog not to record the state per unit. Only a redraw while a PD switch-over runs.
  void SetPower(bool on, bool noRecord);
  // The PD dialog's reports: a switch-over running, or whether some unit is on.
  void SetPdPowerLamp(bool switching, bool on);
  void SetPdPowerState(bool switching, bool on);
  // PD monitoring came into use: units that have not reported yet are switched to the system
  // power as it stands (the power set before could not reach them), so that their reports, which
  // the power button follows, agree with the controller's power.
  void PdFollowSystemPower();
  // Kinds no longer in use show no lamp.
  void ResetMonitorLamps();
  // The device monitor's report of a unit that stopped answering (kind -1: the whole poll).
  void OnDeviceError(int kind, int unit);
  // A unit fault of the kind raised by its dialog (flag 1).
  void SetMonitorError(int flag, int kind);

  BYTE m_bCreated = 0;
  CRect m_rcPower, m_rcPcem, m_rcMonitor[kMonitorKinds];
  int m_nMonitorState[kMonitorKinds];  // 0 kind not in use, 1 normal, 2 error
  BYTE m_bPower = 0;
  BYTE m_bPcem = 0;
  int m_nPressedLamp = -1;
  std::unique_ptr<CMonDlgFrame> m_pMonDlg[kMonitorKinds];
  CNetwork_Wnd* m_pNetwork = nullptr;
  CManagerWnd* m_pManager = nullptr;

 protected:
  void RedrawPower();
  void RedrawPcem();
  void RedrawLamp(int kind);
  // The lamp states as the remote clients' system information reports them.
  void CopyLampStates();
  void DestroyDialogs();
  void OnPowerPressed();
  void OnPcemPressed();
  LRESULT OnMonitorState(int kind, WPARAM fault);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPcemLamp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPdState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPbState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAfdState(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
