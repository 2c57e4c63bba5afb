#pragma once
// What the skinned message boxes and the yes/no question share: their dialog templates, text
// fonts, image buttons drawn straight onto the window, and moving a box by its body.
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"
#include "platform/ui/uihost.h"

namespace kskin {

// The templates of the message box (353), the confirmation box (334) and the question (359).
void RegisterMessageTemplates();
// A font of the face, weight and size in points for the screen the window is on.
void CreateTextFont(CWnd* wnd, CFont& font, const wchar_t* face, int weight, int points);
// A new image button owned by the window; the caller deletes it.
CBmpButton* MakeButton(HWND owner, const CRect& rc, int index, COnlyBmp* normal, COnlyBmp* pressed);
// The picture at (x, y); nothing for a picture the skin store does not hold.
void DrawPicture(CDC* dc, COnlyBmp* picture, int x, int y);
// The button's normal or pressed picture, drawn on the window at once.
void DrawButtonNow(CWnd* wnd, CBmpButton* button, bool pressed);
// A press on the client area starts moving the captionless window with the mouse.
void DragByBody(CWnd* wnd, CPoint point);

}  // namespace kskin
