#pragma once
// The image button of the remote client and the setup tool: no window and no drawing of its
// own. Its owner sets the rectangle, index, owner handle and images, hit-tests m_rect and draws
// the images (and any label it writes into m_szCaption) itself. The images are borrowed: deleting the button leaves
// them to the skin store or the owner.
#include "common/skin/OnlyBmp.h"
#include "platform/base/geometry.h"
#include "platform/ui/ui.h"

class CBmpButton {
 public:
  CBmpButton();
  virtual ~CBmpButton();
  CBmpButton(const CBmpButton&) = delete;
  CBmpButton& operator=(const CBmpButton&) = delete;

  void SetNormalImage(COnlyBmp* image) { m_pNormalImage = image; }
  void SetPressedImage(COnlyBmp* image) { m_pPressedImage = image; }

  CRect m_rect;
  int m_nIndex;
  wchar_t m_szCaption[20];  // not set by the constructor
  HWND m_hOwner;
  COnlyBmp* m_pNormalImage;
  COnlyBmp* m_pPressedImage;
};

namespace kclient {

// A new button owned by the window, with its rectangle, index and the two images.
CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed);
// The button's normal or pressed image at the top-left corner of its rectangle; an image that
// holds nothing draws nothing.
void DrawButton(CDC* dc, const CBmpButton* button, bool pressed);
// The same at once on the window's client area.
void DrawButtonNow(CWnd* wnd, const CBmpButton* button, bool pressed);

}  // namespace kclient
