#pragma once
// The 8 event lamps of the operation screen (control id 1541). A stand-in until the panel is
// built: it keeps each output's lamp state and draws nothing.
#include <algorithm>
#include <iterator>

#include "platform/ui/ui.h"

class CManager_Event_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1541;
  static constexpr int kLamps = 8;

  void ResetLamps() { std::fill(std::begin(m_nLampState), std::end(m_nLampState), 0); }
  // Lamp state of output o (0 idle, 1..9 the event kinds, 10 broadcasting), drawn at once in the
  // panel at (x, y) of the DC.
  void SetLamp(CDC*, int o, int state, int /*x*/, int /*y*/) {
    if (o >= 0 && o < kLamps) m_nLampState[o] = state;
  }
  void DrawLamps(CDC*, int, int) {}

  BYTE m_bCreated = 0;
  int m_nLampState[kLamps] = {};
};
