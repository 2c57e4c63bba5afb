#pragma once
// What the console's skinned message boxes and yes/no question share: their dialog templates and
// image buttons drawn straight onto the window (the rest is in SkinDraw.h).
#include "console/shell/BmpButton.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/ui.h"
#include "platform/ui/uihost.h"

namespace kskin {

// The templates of the message box (353), the confirmation box (334) and the question (359).
void RegisterMessageTemplates();
// A new image button owned by the window; the caller deletes it.
CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed);
// The button's normal or pressed picture, drawn on the window at once.
void DrawButtonNow(CWnd* wnd, CBmpButton* button, bool pressed);

}  // namespace kskin
