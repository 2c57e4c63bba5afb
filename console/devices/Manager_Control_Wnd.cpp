#include "console/devices/Manager_Control_Wnd.h"

#include "console/config/SystemConfig.h"
#include "console/config/VolumeSteps.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"

BEGIN_MESSAGE_MAP(CManager_Control_Wnd, CWnd)
  ON_MESSAGE(WM_DEVICE_INIT_KEYS, &CManager_Control_Wnd::OnDeviceInitKeys)
END_MESSAGE_MAP()

CManager_Control_Wnd::CManager_Control_Wnd() : m_pNetwork(nullptr), m_bCreated(0) {}
CManager_Control_Wnd::~CManager_Control_Wnd() = default;

LRESULT CManager_Control_Wnd::OnDeviceInitKeys(WPARAM, LPARAM) {
  // No connected source device to start: the start-up commands are all sent.
  ::SendMessage(g_SystemConfig.g_hWndView, WM_STARTUP_DONE, 0, 0);
  return 0;
}

int CManager_Control_Wnd::InputFaderIndex(int f) const {
  if (!m_pNetwork || f < 0 || f >= CNetwork_Wnd::kInputChannels) return 0;
  // Sources 0..9 travel on channels 6..15, the other inputs on channels 0..5.
  const int channel = f < 10 ? f + 6 : f - 10;
  return LevelCodeToIndex(m_pNetwork->m_nInputLevel[channel]);
}

int CManager_Control_Wnd::OutputFaderIndex(int o) const {
  if (!m_pNetwork || o < 0 || o >= CNetwork_Wnd::kOutputs) return 0;
  return LevelCodeToIndex(m_pNetwork->m_nOutputLevel[o]);
}
