#pragma once
// The eight event lamps of the operation screen (control id 1541), one per output channel: which
// kind of event or broadcast is on the output. The panel only draws and keeps the lamp states
// the host decides; the host draws it as part of the screen.
#include <algorithm>
#include <iterator>

#include "platform/ui/ui.h"

class CManager_Event_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1541;
  static constexpr int kLamps = 8;
  // Lamp states: 0 idle, 1 PCEM, 2 EP MIC, 3 fire, 4 CIVIL, 5 timer, 6..9 remote microphones
  // 1..4, 10 sources on air; cell n of the lamp strip.
  static constexpr int kStates = 11;
  static constexpr int kCellWidth = 49, kCellHeight = 18;

  CManager_Event_Wnd();

  void ResetLamps() { std::fill(std::begin(m_nLampState), std::end(m_nLampState), 0); }
  // Every lamp at offset (x, y) of the DC.
  void DrawLamps(CDC* pDC, int x, int y);
  // Lamp `lamp` (0..7) in `state`, drawn at once at offset (x, y) of the DC and kept; another
  // lamp index or a state outside 0..10 changes nothing.
  void SetLamp(CDC* pDC, int lamp, int state, int x, int y);

  BYTE m_bCreated = 0;
  CRect m_rcLamp[kLamps];
  int m_nLampState[kLamps] = {};

 protected:
  void DrawLamp(CDC* pDC, int lamp, int x, int y);
};
