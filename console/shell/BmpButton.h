#pragma once
// An image button that is no window: its owner keeps the record, hit-tests m_rcButton, sets the
// state and has it painted into its own drawing surface.
// The console's own, not common/skin's: three looks and a caption it prints in its own font.
#include "common/skin/OnlyBmp.h"
#include "platform/base/CString.h"
#include "platform/gdi/gdi.h"

class CBmpButton {
 public:
  CBmpButton();
  virtual ~CBmpButton();
  CBmpButton(const CBmpButton&) = delete;
  CBmpButton& operator=(const CBmpButton&) = delete;

  // The caption font: 17 pixels cell height, weight 600, "Microsoft Sans Serif".
  void CreateCaptionFont();
  // The state's picture at the rectangle's top-left corner, then the caption.
  void Draw(CDC* dc);
  // The same, everything moved by (dx, dy).
  void DrawAt(CDC* dc, int dx, int dy);

  CRect m_rcButton;
  int m_nState;  // 0 normal, 1 pressed, 2 third look; others draw as 0
  int m_nIndex;
  CFont m_fontCaption;
  CString m_strCaption;
  HWND m_hWndOwner;
  COnlyBmp* m_pBmpNormal;  // borrowed from the skin store
  COnlyBmp* m_pBmpPressed;
  COnlyBmp* m_pBmpThird;

 private:
  void Paint(CDC* dc, int dx, int dy);
};
