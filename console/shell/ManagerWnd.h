#pragma once
// The operation screen (control id 1280) and its device control page (1540), as far as the
// console's start-up needs them: the screen takes the replayed operating state and hands the
// start of the source devices on to the device control page, which reports back to the main
// view when its start-up commands are sent. The panels come with the operation screen itself.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

// The device control page. With no source device it can drive yet, its start-up commands are
// done as soon as they are asked for.
class CManager_Control_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1540;

  CManager_Control_Wnd();
  ~CManager_Control_Wnd() override;

  CNetwork_Wnd* m_pNetwork;

 protected:
  afx_msg LRESULT OnDeviceInitKeys(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CManagerWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1280;
  static constexpr UINT_PTR kDeviceKeysTimer = 7794;
  static constexpr UINT kDeviceKeysDelayMs = 500;

  CManagerWnd();
  ~CManagerWnd() override;

  // Creates the panels once, before the screen is first shown.
  void CreatePanels();
  // Paints the screen below the top bar of the main view's picture; nothing until m_bShown.
  void DrawScreen(CDC* pDC);

  BYTE m_bShown;
  CManager_Control_Wnd m_wndControl;
  CNetwork_Wnd* m_pNetwork;
  CRect m_rcDraw;

 protected:
  afx_msg LRESULT OnLastStateLoaded(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
