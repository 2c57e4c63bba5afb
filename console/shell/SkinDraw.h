#pragma once
// What the skinned dialogs of every program share, whatever their button and skin store: text
// fonts, pictures that may be missing, moving a captionless box by its body, and the text layout
// of the one-button message box.
#include <functional>

#include "console/shell/OnlyBmp.h"
#include "platform/ui/ui.h"

namespace kskin {

// A font of the face, weight and size in points for the screen the window is on.
void CreateTextFont(CWnd* wnd, CFont& font, const wchar_t* face, int weight, int points);
// A font of a cell height in pixels (the default character set), as panels that place their
// texts to the pixel use.
void CreatePixelFont(CFont& font, const wchar_t* face, int height, int weight);
// Draws through a width x height memory bitmap, then copies it to (x, y) of the target.
void DrawOffscreen(CDC* target, int x, int y, int width, int height, const std::function<void(CDC&)>& draw);
// The picture at (x, y); nothing for a picture the skin store does not hold.
void DrawPicture(CDC* dc, COnlyBmp* picture, int x, int y);
// A press on the client area starts moving the captionless window with the mouse.
void DragByBody(CWnd* wnd, CPoint point);

// The message box: its size, its twelve line rectangles, its texts drawn in its font (twelve
// lines, or line 1 and, only after a non-empty line 1, line 2) and the same texts as one string
// for the record of what a modal box showed.
constexpr int kMessageBoxWidth = 326, kMessageBoxHeight = 262;
void InitMessageLineRects(CRect* rc);
void DrawMessageText(CDC& dc, CFont& font, BOOL multiLine, const CString* lines, const CRect* rcLines,
                     const CString& line1, const CString& line2);
CString MessageShownText(BOOL multiLine, const CString* lines, const CString& line1, const CString& line2);

// The progress popup's picture (450 x 129): the background, the status text in dark grey in
// (25, 54)-(345, 74), then one bar cell per percent from (24, 82), 4 pixels apart; built in a
// memory bitmap and copied to the target whole, so that the bar never flickers.
constexpr int kProgressWidth = 450, kProgressHeight = 129;
void DrawProgressPicture(CDC* target, COnlyBmp* background, COnlyBmp* cell, CFont& font, const CString& text,
                         int percent);

}  // namespace kskin
