#pragma once
// The console's application object: one instance only, the program folder, the start-up batch
// file, and the single-document template whose frame and view run the console.
#include "platform/sys/handle.h"
#include "platform/ui/ui.h"

class CMyVemo_MultiApp : public CWinAppEx {
 public:
  // Exit code of a console that refused to start (its folder cannot be used).
  static constexpr int kExitNoProgramFolder = 2;
  // Exit code of a console that gave way to one already running, so that whoever started it
  // (the run command) can tell that from an orderly end.
  static constexpr int kExitAnotherConsole = 3;

  CMyVemo_MultiApp();
  ~CMyVemo_MultiApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Takes the single-instance name. When another console holds it, that console's window comes
  // to the front, the exit code becomes kExitAnotherConsole and FALSE is returned.
  BOOL TakeSingleInstance();
  // The start-up batch file of this system: "ball_remove_64bit.bat" on a 64-bit system,
  // "ball_remove_32bit.bat" otherwise, in the program folder.
  static CString StartupBatchFile();
  static bool Is64BitSystem();

  HANDLE m_hMutex;
};

// The document: a vehicle for the one view; it holds nothing.
class CMyVemo_MultiDoc : public CDocument {
  DECLARE_DYNCREATE(CMyVemo_MultiDoc)
 public:
  ~CMyVemo_MultiDoc() override;
  BOOL OnNewDocument() override;

 protected:
  CMyVemo_MultiDoc();
};

// The caption-less 1280 x 768 main frame titled "Keldra" (how the other programs find the
// console), holding the main view as its only child.
class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  static constexpr int kWidth = 1280, kHeight = 768;
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  CMainFrame();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // A person's close request runs the close button's path; the system's end closes without
  // questions. Neither destroys the frame directly.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnEndSession(BOOL bEnding);
  DECLARE_MESSAGE_MAP()
};
