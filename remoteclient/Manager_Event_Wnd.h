#pragma once
// The eight event lamps of the operation screen (control id 1541): lamps 0..3 in the first row,
// 4..7 in the second; each shows one state number as the 49 x 18 cell of that number of the
// strip "event_bg.bmp". The client uses states 0 dark, 1..9 an event kind, 10 sources playing,
// 11 a Brak unit playing.
#include "platform/ui/ui.h"

class CManager_Event_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1541;
  static constexpr int kLamps = 8;
  static const CRect kLampRect[kLamps];

  CManager_Event_Wnd();
  ~CManager_Event_Wnd() override;

  void ClearLamps();
  // The eight lamps with the panel's origin at (x, y) of the DC.
  void DrawLamps(CDC* pDC, int x, int y);
  // Stores one lamp's state and draws it; lamps outside 0..7 are ignored.
  void SetLamp(CDC* pDC, int x, int y, int lamp, int state);

  int m_nState[kLamps];

 protected:
  void DrawLamp(CDC* pDC, int x, int y, int lamp);
  DECLARE_MESSAGE_MAP()
};
