#pragma once
// The source panel of the operation screen (control id 1538): the sources or source macros of
// the next broadcast. A stand-in until the panel is built: it draws nothing and keeps nothing.
#include "platform/ui/ui.h"

class CManager_Source_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1538;

  void Init() {}
  void DrawPanel(CDC*, int, int) {}
  void ReloadMacros() {}
  void ReloadSources() {}
  // Shows the sources of the mask as selected.
  void SetSelection(WORD) {}

  BYTE m_bCreated = 0;
  BYTE m_bMacroMode = 0;  // the macro radio button is on
};
