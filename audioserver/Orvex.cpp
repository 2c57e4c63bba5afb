#include "audioserver/Orvex.h"

#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "platform/sys/instance.h"

COrvexApp::COrvexApp() : CWinApp(L"Orvex") {}

BOOL COrvexApp::InitInstance() {
  m_hMutex = ::CreateMutexW(nullptr, TRUE, L"ORVEX");
  if (!m_hMutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another server runs: it comes to the front, this one ends without a word.
    if (HWND other = ::FindWindow(nullptr, L"Orvex")) ::SetForegroundWindow(other);
    if (m_hMutex) ::CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    return FALSE;
  }
  if (!AfxSocketInit()) return FALSE;
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof icc;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  if (!AfxOleInit()) return FALSE;
  auto* docTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(COrvexView));
  AddDocTemplate(docTemplate);
  // A new empty document makes the frame and the view, whose first update starts the server.
  // The frame is never shown: it has no size, and nothing of the server is to be seen.
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (!docTemplate->OpenDocumentFile(nullptr, FALSE)) return FALSE;
  if (m_pMainWnd) m_pMainWnd->SetWindowText(L"Orvex");
  return m_pMainWnd != nullptr;
}

int COrvexApp::ExitInstance() {
  // The instance name is held for the process's lifetime.
  return CWinApp::ExitInstance();
}
