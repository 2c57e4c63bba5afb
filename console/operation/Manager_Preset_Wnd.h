#pragma once
// The preset panel of the operation screen (control id 1539). A stand-in until the panel is
// built: it draws nothing.
#include "platform/ui/ui.h"

class CManager_Preset_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1539;

  void CreatePanelFont() {}
  void InitLayout() {}
  void DrawPanel(CDC*, int, int) {}

  BYTE m_bCreated = 0;
  int m_nSelected = -1;
  int m_nMenuPreset = -1;
  int m_nPage = 0;
  int m_nRunning = -1;
};
