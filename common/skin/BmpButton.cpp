/*
 * Builds an image button from borrowed pictures and paints its normal or pressed one; the caller
 * passes the pressed state with each draw, as the button stores none.
 */
#include "common/skin/BmpButton.h"

#include "common/skin/SkinDraw.h"
#include "platform/ui/uihost.h"

CBmpButton::CBmpButton() : m_nIndex(0), m_hOwner(nullptr), m_pNormalImage(nullptr), m_pPressedImage(nullptr) {}

CBmpButton::~CBmpButton() = default;

namespace kclient {

// The caller must delete the result. m_szCaption is still unset here, so it must be written before
// it is read.
CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed) {
  auto* b = new CBmpButton();
  b->m_rect = rc;
  b->m_nIndex = index;
  b->m_hOwner = owner;
  b->SetNormalImage(normal);
  b->SetPressedImage(pressed);
  return b;
}

void DrawButton(CDC* dc, const CBmpButton* button, bool pressed) {
  if (!button) return;
  kskin::DrawPicture(dc, pressed ? button->m_pPressedImage : button->m_pNormalImage, button->m_rect.left,
                     button->m_rect.top);
}

void DrawButtonNow(CWnd* wnd, const CBmpButton* button, bool pressed) {
  if (!button || !wnd) return;
  CClientDC dc(wnd);
  DrawButton(&dc, button, pressed);
}

}  // namespace kclient
