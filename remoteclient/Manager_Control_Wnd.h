#pragma once
// The control page of the operation screen (control id 1540; levels, EQ and the source device
// panels). An empty panel until the page is built: it takes the link and draws nothing.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CManager_Control_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1540;
  void CreateControls() {}
  void SetNetwork(CNetwork_Wnd* pNetwork) { m_pNetwork = pNetwork; }
  void DrawPage(CDC*, int, int) {}
  // A preset's levels shown on the page.
  void LoadPresetLevels(int) {}
  CNetwork_Wnd* m_pNetwork = nullptr;
};
