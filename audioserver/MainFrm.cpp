/*
 * Keeps the server's frame hidden and passes outside events to the active COrvexView: a session
 * end becomes CloseServer, and a microphone piece goes into its third queue, whose event is then
 * set.
 */
#include "audioserver/MainFrm.h"

#include "audioserver/AudioLink.h"
#include "audioserver/OrvexView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_ENDSESSION()
  ON_WM_COPYDATA()
END_MESSAGE_MAP()

namespace {
constexpr ULONG_PTR kMicrophoneAudio = 10;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = WS_BORDER;
  return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  SetMenu(nullptr);
  ModifyStyle(WS_CAPTION, 0);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  SetWindowText(L"Orvex");
  MoveWindow(0, 0, 0, 0);
  ShowWindow(SW_HIDE);
  return 0;
}

// CloseServer sets m_bCloseAllowed before posting WM_CLOSE here; with the flag clear, or no active
// COrvexView, the message is swallowed.
void CMainFrame::OnClose() {
  auto* view = dynamic_cast<COrvexView*>(GetActiveView());
  if (view && view->m_bCloseAllowed) CFrameWnd::OnClose();
}

// Without a view the window is destroyed directly, because OnClose would ignore a WM_CLOSE.
void CMainFrame::OnEndSession(BOOL ending) {
  if (!ending) return;
  if (auto* view = dynamic_cast<COrvexView*>(GetActiveView()))
    view->CloseServer();
  else
    DestroyWindow();
}

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
  if (!data || data->dwData != kMicrophoneAudio) return TRUE;
  auto* view = dynamic_cast<COrvexView*>(GetActiveView());
  // A piece must fit the sender's buffer with its byte count.
  if (view && view->m_pQue[2] && data->lpData && data->cbData > 0 && data->cbData <= orvex::kAudioPieceMax) {
    if (view->m_pQue[2]->Push(static_cast<const BYTE*>(data->lpData), static_cast<int>(data->cbData),
                              orvex::TAG_DATAGRAM) == orvex::CQue::kOk)
      m_SendDrops.Passed();
    else
      m_SendDrops.Dropped();
    ::SetEvent(view->m_hEvent[2]);
  }
  // Refused and dropped pieces also return TRUE, so the result tells the sender nothing about a
  // loss.
  return TRUE;
}
