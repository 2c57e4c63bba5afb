/*
 * Starts and ends the console process and holds its main frame. InitInstance works in a fixed
 * order: the single-instance mutex, the program folder, the log sink, the batch file, the
 * toolkit's services, and last the document template, from which the frame and view are made. A
 * second instance or an unusable folder ends the start with an exit code of its own. ExitInstance
 * gives back the mutex and the log sink. The frame hands close requests and the end of the session
 * to the active view.
 */
#include "console/shell/MyVemo_Multi.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/shell/MyVemo_MultiView.h"
#include "platform/base/codepage.h"
#include "platform/present/present.h"
#include "platform/sys/diag.h"
#include "platform/sys/instance.h"
#include "platform/sys/process.h"

namespace {

constexpr UINT IDR_MAINFRAME = 128;
const wchar_t* const kConsoleTitle = L"Keldra";
const wchar_t* const kOleFailed =
    L"OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.";
const wchar_t* const kSocketsFailed = L"Windows 소켓을 초기화하지 못했습니다.";
const wchar_t* const kNoProgramFolder =
    L"Keldra cannot start: its current folder cannot be read or its path is too long. "
    L"Start it from its installation folder.";

// A refusal to start: on standard error always, and in a message box where someone can see it.
void Refuse(const wchar_t* text) {
  std::fprintf(stderr, "%s\n", CString(text).ToNarrow().c_str());
  if (kpresent::Current() == kpresent::Kind::Sdl) AfxMessageBox(text);
}

// What the platform layer reports (a start-up batch file without its script, a worker left
// running) belongs in the console's debug log; a warning also goes to standard error.
ksys::LogSink g_previousLogSink;
// The line arrives as UTF-8: standard error gets it unchanged, the log gets it widened. The level
// is not written to the log.
void LogPlatformLine(ksys::LogLevel level, const std::string& line) {
  if (level == ksys::LogLevel::Warning) std::fprintf(stderr, "warning: %s\n", line.c_str());
  g_EventLog.WriteDebug(CString(kbase::Utf8ToWide(line).c_str()), L" System : ");
}

}  // namespace

// ---- application ------------------------------------------------------------------------------

CMyVemo_MultiApp::CMyVemo_MultiApp() : m_hMutex(nullptr) {
  // No name of its own: the title is the program's string "Keldra Server".
  m_pszAppName = L"Keldra Server";
}

CMyVemo_MultiApp::~CMyVemo_MultiApp() = default;

BOOL CMyVemo_MultiApp::TakeSingleInstance() {
  // CreateMutexW also returns a handle when the name exists already; only the last error tells the
  // two cases apart, so no other call may come between.
  m_hMutex = ::CreateMutexW(nullptr, TRUE, kConsoleTitle);
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return TRUE;
  // Found by the title that CMainFrame::OnCreate sets. A console that has not come that far is not
  // found, and then no window is brought forward.
  if (HWND running = ::FindWindow(nullptr, kConsoleTitle)) ::SetForegroundWindow(running);
  ::CloseHandle(m_hMutex);
  m_hMutex = nullptr;
  m_nExitCode = kExitAnotherConsole;
  return FALSE;
}

bool CMyVemo_MultiApp::Is64BitSystem() {
  // A 64-bit build proves a 64-bit system. A 32-bit build asks the kernel: "x86_64" and "aarch64"
  // contain "64", "i686" does not, and "s390x" is 64-bit without saying so.
  if (sizeof(void*) == 8) return true;
  utsname u{};
  if (::uname(&u) != 0) return false;
  return std::strstr(u.machine, "64") != nullptr || std::strcmp(u.machine, "s390x") == 0;
}

CString CMyVemo_MultiApp::StartupBatchFile() {
  CString path;
  path.Format(Is64BitSystem() ? L"%s\\ball_remove_64bit.bat" : L"%s\\ball_remove_32bit.bat", g_szAppPath);
  return path;
}

BOOL CMyVemo_MultiApp::InitInstance() {
  // Comes first, so that a second console ends before it runs the batch file or opens a window.
  if (!TakeSingleInstance()) return FALSE;
  if (!InitAppPath()) {
    Refuse(kNoProgramFolder);
    m_nExitCode = kExitNoProgramFolder;
    return FALSE;
  }
  // Installed before the batch file is started, because a missing script is reported through this
  // sink.
  g_previousLogSink = ksys::SetLogSink(LogPlatformLine);
  // Hidden, not waited for; a missing script is no error (a line of the debug log).
  ::ShellExecuteW(nullptr, L"open", StartupBatchFile(), nullptr, nullptr, SW_HIDE);

  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof(icc);
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  CWinAppEx::InitInstance();
  if (!AfxOleInit()) {
    AfxMessageBox(kOleFailed);
    return FALSE;
  }
  if (!AfxSocketInit()) {
    AfxMessageBox(kSocketsFailed);
    return FALSE;
  }
  AfxEnableControlContainer();
  // Must precede LoadStdProfileSettings, which reads its list of four recent files from under this
  // key.
  SetRegistryKey(L"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램");
  LoadStdProfileSettings(4);

  auto* docTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CMyVemo_MultiDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CMyVemo_MultiView));
  // The application owns the template from here on and deletes it.
  AddDocTemplate(docTemplate);
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // An empty command line counts as a new file: document, frame and view are created inside this
  // call.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  if (!m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

int CMyVemo_MultiApp::ExitInstance() {
  // Also reached after InitInstance returned FALSE; TakeSingleInstance has then closed the handle
  // and set it to null.
  if (m_hMutex) ::CloseHandle(m_hMutex);
  m_hMutex = nullptr;
  const int code = CWinAppEx::ExitInstance();
  ksys::SetLogSink(std::move(g_previousLogSink));
  return code;
}

// ---- document ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMyVemo_MultiDoc, CDocument)

CMyVemo_MultiDoc::CMyVemo_MultiDoc() = default;
CMyVemo_MultiDoc::~CMyVemo_MultiDoc() = default;
BOOL CMyVemo_MultiDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

// ---- main frame -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SYSCOMMAND()
  ON_WM_ENDSESSION()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Replaces the whole style, so it has to follow the base class, which fills in its defaults.
  cs.style = WS_BORDER;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  lpCreateStruct->cx = kWidth;
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
    AfxMessageBox(L"faile creadted.");
    return -1;
  }
  SetWindowText(kConsoleTitle);
  SetMenu(nullptr);
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  // The size is set once menu and caption are gone, and before CenterWindow, which works from the
  // final size.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  return 0;
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // The system uses the low four bits of nID itself, so they are masked off: 0xF063 becomes
  // 0xF060, which is SC_CLOSE.
  if ((nID & 0xFFF0) != SC_CLOSE) {
    CFrameWnd::OnSysCommand(nID, lParam);
    return;
  }
  // Under a modal dialog (the log-in of a shut-down already under way) the request is dropped.
  if (!IsWindowEnabled()) return;
  if (auto* view = dynamic_cast<CMyVemo_MultiView*>(GetActiveView())) view->ShutDown();
}

void CMainFrame::OnEndSession(BOOL bEnding) {
  // FALSE means that the session's end was called off, so the console keeps running.
  if (!bEnding) return;
  if (auto* view = dynamic_cast<CMyVemo_MultiView*>(GetActiveView()))
    view->CloseSystem();
  else
    DestroyWindow();
}
