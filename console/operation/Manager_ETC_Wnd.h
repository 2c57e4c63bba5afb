#pragma once
// The system panel of the operation screen (control id 1542): power and PCEM buttons and the
// monitor lamps. A stand-in until the panel is built: it keeps the PCEM state and the lamp
// states it is told and draws nothing; the system power it is given goes to the controller.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CManager_ETC_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1542;
  static constexpr int kMonitorKinds = 4;  // PD, PB, SC, AFD

  void CreateMonitorDialogs() {}
  void DrawPowerButton(CDC*, int, int) {}
  void DrawPcemButton(CDC*, int, int) {}
  void DrawMonitorLamp(CDC*, int /*kind*/, int, int) {}
  // System power on or off: the power command to the controller, and the PD units' request
  // to follow it when they are monitored. The saved power state (m_nLastPD) stays; noRecord
  // tells the PD monitor not to record the state per unit. Nothing while a PD switch-over runs.
  void SetPower(bool on, bool noRecord);
  void ResetMonitorLamps() {}
  void OnDeviceError(int /*kind*/, int /*unit*/) {}
  void SetPdPowerState(bool, bool) {}
  void SetPdPowerLamp(bool, bool) {}
  void SetMonitorError(int /*on*/, int /*kind*/) {}

  BYTE m_bCreated = 0;
  BYTE m_bPcem = 0;
  BYTE m_bPower = 0;
  CNetwork_Wnd* m_pNetwork = nullptr;
  int m_nMonitorState[kMonitorKinds] = {};

 protected:
  afx_msg LRESULT OnPcemLamp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
