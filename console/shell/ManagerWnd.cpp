/*
 * Passes the start-up along a chain of messages: WM_LAST_STATE_LOADED starts a 500 ms timer, its
 * tick posts WM_DEVICE_INIT_KEYS to the control page, and the page sends WM_STARTUP_DONE to the
 * main view. CreatePanels has to run before that chain, as the post needs the page's window, and
 * m_pNetwork has to be set before CreatePanels, which hands it on.
 */
#include "console/shell/ManagerWnd.h"

#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"

// ---- device control page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CManager_Control_Wnd, CWnd)
  ON_MESSAGE(WM_DEVICE_INIT_KEYS, &CManager_Control_Wnd::OnDeviceInitKeys)
END_MESSAGE_MAP()

CManager_Control_Wnd::CManager_Control_Wnd() : m_pNetwork(nullptr) {}
CManager_Control_Wnd::~CManager_Control_Wnd() = default;

LRESULT CManager_Control_Wnd::OnDeviceInitKeys(WPARAM, LPARAM) {
  // No connected source device to start: the start-up commands are all sent.
  ::SendMessage(g_SystemConfig.g_hWndView, WM_STARTUP_DONE, 0, 0);
  return 0;
}

// ---- operation screen -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CManagerWnd, CWnd)
  ON_MESSAGE(WM_LAST_STATE_LOADED, &CManagerWnd::OnLastStateLoaded)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManagerWnd::CManagerWnd() : m_bShown(0), m_pNetwork(nullptr) {}

CManagerWnd::~CManagerWnd() = default;

void CManagerWnd::CreatePanels() {
  m_wndControl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(14, 12, 358, 371), this,
                      CManager_Control_Wnd::kControlId);
  m_wndControl.m_pNetwork = m_pNetwork;
  // The network window gets the page's handle only now, since it does not exist before Create.
  if (m_pNetwork) m_pNetwork->m_hWndControl = m_wndControl.m_hWnd;
}

void CManagerWnd::DrawScreen(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  if (COnlyBmp* background = g_ImgContainer.m_Bmp_Manager_background_manager_new)
    background->Draw(pDC, m_rcDraw.left, m_rcDraw.top);
}

LRESULT CManagerWnd::OnLastStateLoaded(WPARAM, LPARAM) {
  SetTimer(kDeviceKeysTimer, kDeviceKeysDelayMs);
  return 0;
}

void CManagerWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kDeviceKeysTimer) {
    // A window timer repeats until killed, so this limits it to one start per loaded state.
    KillTimer(kDeviceKeysTimer);
    m_wndControl.PostMessage(WM_DEVICE_INIT_KEYS, 0, 0);
  }
  CWnd::OnTimer(nIDEvent);
}
