#include "console/operation/Manager_ETC_Wnd.h"

#include "console/config/messages.h"

BEGIN_MESSAGE_MAP(CManager_ETC_Wnd, CWnd)
  ON_MESSAGE(WM_PCEM_LAMP, &CManager_ETC_Wnd::OnPcemLamp)
END_MESSAGE_MAP()

LRESULT CManager_ETC_Wnd::OnPcemLamp(WPARAM wParam, LPARAM) {
  m_bPcem = wParam != 0 ? 1 : 0;
  DrawPcemButton(nullptr, 0, 0);
  return 0;
}
