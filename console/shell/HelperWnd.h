#pragma once
// The help screen: a fixed background picture, drawn by the main view's painting, and the
// system manual "Keldra_System_manual.pdf" of the program folder, offered to the desktop's
// opener each time the screen is selected.
#include "platform/ui/ui.h"

class CHelperWnd : public CWnd {
 public:
  CHelperWnd();
  ~CHelperWnd() override;

  // Draws "background_helper.bmp" at (0,87) of the target once m_bDraw is set.
  void Draw(CDC* pDC);
  // Hands the manual to the desktop's opener, or, when it cannot be read, tells the operator
  // (language text 105).
  void OpenManual();

  BYTE m_bDraw;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
