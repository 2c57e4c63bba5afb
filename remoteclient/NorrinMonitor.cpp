/*
 * Starts the client and frames its one window. InitInstance first takes the single-instance mutex,
 * then brings up the common controls, sockets and OLE, and only then processes the command line,
 * which builds document, frame and view from the template. The frame strips its own caption and
 * sets the title that a second start searches for. ExitInstance gives the mutex back.
 */
#include "remoteclient/NorrinMonitor.h"

#include "platform/sys/instance.h"
#include "remoteclient/NorrinMonitorView.h"

HANDLE g_hSingleInstance = nullptr;

namespace {
constexpr UINT IDR_MAINFRAME = 128;
const wchar_t* const kTitle = L"Keldra Remote";
}  // namespace

// ---- application ------------------------------------------------------------------------------

CNorrinMonitorApp::CNorrinMonitorApp() { m_pszAppName = L"Keldra Remote"; }

CNorrinMonitorApp::~CNorrinMonitorApp() = default;

// The last error is read straight after the create call, before another call can overwrite it.
// CreateMutexW returns a valid handle for an existing name too, so the losing instance closes its
// own.
BOOL CNorrinMonitorApp::TakeSingleInstance() {
  g_hSingleInstance = ::CreateMutexW(nullptr, TRUE, kTitle);
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return TRUE;
  if (HWND running = ::FindWindow(nullptr, kTitle)) ::SetForegroundWindow(running);
  ::CloseHandle(g_hSingleInstance);
  g_hSingleInstance = nullptr;
  return FALSE;
}

BOOL CNorrinMonitorApp::InitInstance() {
  if (!TakeSingleInstance()) return FALSE;
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof(icc);
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  CWinAppEx::InitInstance();
  // Sockets must be ready before ProcessShellCommand: it creates the view, whose first update
  // starts the datagram link.
  if (!AfxSocketInit()) {
    AfxMessageBox(L"Windows sockets initialization failed.");
    return FALSE;
  }
  if (!AfxOleInit()) {
    AfxMessageBox(L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
    return FALSE;
  }
  AfxEnableControlContainer();

  auto* docTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CNorrinMonitorDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CNorrinMonitorView));
  AddDocTemplate(docTemplate);
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  if (!m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

int CNorrinMonitorApp::ExitInstance() {
  if (g_hSingleInstance) ::CloseHandle(g_hSingleInstance);
  g_hSingleInstance = nullptr;
  return CWinAppEx::ExitInstance();
}

// The framework's About command has no menu to reach it in this caption-less window.
void CNorrinMonitorApp::OnAppAbout() {}

// ---- document ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNorrinMonitorDoc, CDocument)

CNorrinMonitorDoc::CNorrinMonitorDoc() = default;
CNorrinMonitorDoc::~CNorrinMonitorDoc() = default;

// ---- main frame -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Assigned after the base class has filled in its styles, and not or-ed, so that nothing of the
  // default frame style remains.
  cs.style = WS_BORDER;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  // Sized before CenterWindow, which works from the current size.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowText(kTitle);
  CenterWindow();
  return 0;
}
