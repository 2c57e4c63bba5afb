#pragma once
// The setup dialog: the module port, its baud rate and the kind of each channel as the operator
// chooses them. The main dialog creates it hidden at start-up and shows it from its setup
// button; it holds what the main dialog hands over.
#include "platform/ui/dialog.h"

class CSetupKov : public CDialog {
 public:
  CSetupKov();
  ~CSetupKov() override;
  static void RegisterTemplate();

  // The kinds of the main dialog's channel records.
  void CopyKinds(const int kinds[4][12]);
  // Takes the port settings the main dialog holds.
  void SetPortSettings(const CString& port, int baud);
  // Shows what it holds (for the module m_nTab).
  void Refresh();

  int m_Kind[4][12];
  int m_nTab = 0;
  int m_nPressed = -1;
  CString m_strComPort;
  int m_nBaudRate = 0;
  bool m_bSettingsInvalid = false;
};
