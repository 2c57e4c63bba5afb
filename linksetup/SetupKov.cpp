#include "linksetup/SetupKov.h"

#include "linksetup/KovMsg.h"

CSetupKov::CSetupKov() : CDialog(IDD_SETUP_KOV) {
  for (auto& module : m_Kind)
    for (int& k : module) k = -1;
}

CSetupKov::~CSetupKov() = default;

void CSetupKov::RegisterTemplate() {
  kui::RegisterDialogTemplate(IDD_SETUP_KOV, {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0,
                                              230, 260, L"Setup", L"MS Shell Dlg", 9,
                                              {{L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 170, 238, 50, 14}}});
}

void CSetupKov::CopyKinds(const int kinds[4][12]) {
  for (int m = 0; m < 4; ++m)
    for (int c = 0; c < 12; ++c) m_Kind[m][c] = kinds[m][c];
}

void CSetupKov::SetPortSettings(const CString& port, int baud) {
  m_strComPort = port;
  m_nBaudRate = baud;
}

void CSetupKov::Refresh() {
  if (m_hWnd) Invalidate(FALSE);
}
