#include "console/operation/Manager_ETC_Wnd.h"

#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"

BEGIN_MESSAGE_MAP(CManager_ETC_Wnd, CWnd)
  ON_MESSAGE(WM_PCEM_LAMP, &CManager_ETC_Wnd::OnPcemLamp)
END_MESSAGE_MAP()

LRESULT CManager_ETC_Wnd::OnPcemLamp(WPARAM wParam, LPARAM) {
  m_bPcem = wParam != 0 ? 1 : 0;
  DrawPcemButton(nullptr, 0, 0);
  return 0;
}

void CManager_ETC_Wnd::SetPower(bool on, bool /*noRecord*/) {
  auto& gc = g_GrolbalControl;
  if (gc.m_bPDPowerSwitching == 1) {
    DrawPowerButton(nullptr, 0, 0);
    return;
  }
  m_bPower = on ? 1 : 0;
  if (m_pNetwork) m_pNetwork->SendPowerOnOff(on ? TRUE : FALSE);
  if (g_SystemConfig.m_Monitoring.bUse[0] && gc.m_nPDPower[0] != -1) {
    // The device monitor writes the PD power register of every unit on its next turns.
    gc.m_byPDPowerValue = on ? 1 : 0;
    gc.m_bPDPowerRepeat = 1;
    gc.m_bPDPowerPending = 1;
  }
  DrawPowerButton(nullptr, 0, 0);
}
