/*
 * Prepares the common controls, fixes the data folder to the directory the program started in
 * before the dialog loads pictures or settings from it, and runs that dialog.
 */
#include "linksetup/Kovex.h"

#include "linksetup/KovexDlg.h"
#include "platform/fs/fs.h"

CKovexApp::CKovexApp() { m_pszAppName = L"Kovex"; }

BOOL CKovexApp::InitInstance() {
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof(icc);
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  CWinAppEx::InitInstance();
  AfxEnableControlContainer();
  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  SetKovDataFolder(folder);

  CKovexDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;  // the dialog has ended: so does the program
}
