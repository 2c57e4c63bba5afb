#pragma once
// The audio server's frame: a top-level window titled "Orvex" without caption, menu or size,
// hidden. Other programs find the server by this title. It closes only when the server allows
// it; it takes the encoded microphone audio handed to it as WM_COPYDATA of data kind 10.
#include "audioserver/AudioLink.h"
#include "platform/ui/ui.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  // Ignored unless the server itself asked to close (a close request of a person or the window
  // manager included).
  afx_msg void OnClose();
  // The system's end (SIGTERM, SIGINT, SIGHUP): the server closes as when the console asks.
  afx_msg void OnEndSession(BOOL ending);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyData);
  DECLARE_MESSAGE_MAP()

 public:
  orvex::DropCount m_SendDrops{"the microphone's send queue"};
};
