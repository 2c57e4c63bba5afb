#include "remoteclient/ManagerWnd.h"

#include "remoteclient/Network_Wnd.h"

BEGIN_MESSAGE_MAP(CManagerWnd, CWnd)
END_MESSAGE_MAP()

CManagerWnd::CManagerWnd() : m_pNetwork(nullptr) {}

CManagerWnd::~CManagerWnd() = default;

void CManagerWnd::SetNetwork(CNetwork_Wnd* pNetwork) {
  m_pNetwork = pNetwork;
  if (m_pNetwork) m_pNetwork->m_hWndManager = m_hWnd;
}

// Empty step: the panels of the operation screen.
void CManagerWnd::CreatePanels() {}

// Empty step: the operation screen's picture.
void CManagerWnd::DrawScreen(CDC* /*pDC*/) {}
