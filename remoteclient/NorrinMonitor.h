#pragma once
// Norrin-Monitor, the remote monitoring client: one instance per installation (the name
// "Keldra Remote"), a caption-less 1280 x 768 main window titled "Keldra Remote" and the main
// view that draws everything from the skin.
#include "platform/sys/handle.h"
#include "platform/ui/ui.h"

extern HANDLE g_hSingleInstance;

class CNorrinMonitorApp : public CWinAppEx {
 public:
  CNorrinMonitorApp();
  ~CNorrinMonitorApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  void OnAppAbout();

  // Takes the single-instance name. When another client holds it, that client's window comes
  // to the front and FALSE is returned.
  static BOOL TakeSingleInstance();
};

// The document: holds nothing, stores nothing.
class CNorrinMonitorDoc : public CDocument {
  DECLARE_DYNCREATE(CNorrinMonitorDoc)
 public:
  ~CNorrinMonitorDoc() override;

 protected:
  CNorrinMonitorDoc();
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  static constexpr int kWidth = 1280, kHeight = 768;
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  CMainFrame();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};
