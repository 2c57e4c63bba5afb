#pragma once
// The system panel of the operation screen (control id 1542): power and PCEM buttons and the
// monitor lamps. A stand-in until the panel is built: it keeps the PCEM state and the lamp
// states it is told and draws nothing.
#include "platform/ui/ui.h"

class CManager_ETC_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1542;
  static constexpr int kMonitorKinds = 4;  // PD, PB, SC, AFD

  void CreateMonitorDialogs() {}
  void DrawPowerButton(CDC*, int, int) {}
  void DrawPcemButton(CDC*, int, int) {}
  void DrawMonitorLamp(CDC*, int /*kind*/, int, int) {}
  // System power on or off; with noRecord the saved power state stays.
  void SetPower(bool /*on*/, bool /*noRecord*/) {}
  void ResetMonitorLamps() {}
  void OnDeviceError(int /*kind*/, int /*unit*/) {}
  void SetPdPowerState(bool, bool) {}
  void SetPdPowerLamp(bool, bool) {}
  void SetMonitorError(int /*on*/, int /*kind*/) {}

  BYTE m_bCreated = 0;
  BYTE m_bPcem = 0;
  int m_nMonitorState[kMonitorKinds] = {};

 protected:
  afx_msg LRESULT OnPcemLamp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
