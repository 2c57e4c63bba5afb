#pragma once
// What the source device panels share: the cells of the twelve-key keypad in "Control_num.bmp", a panel font, and
// the composing of a panel's 319 x 65 picture into the page's content.
#include <functional>

#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"

namespace kdev {

constexpr int kPanelWidth = 319, kPanelHeight = 65;

// The keypad key's cell in "Control_num.bmp": keys 0..8 the digits 1..9 at 15d, key 9 the digit
// 0 at 0, key 10 clear at 150, key 11 (play or enter) at 165.
int KeypadCellX(int key);
// The keypad key k's rectangle, in column k mod 4 and row k div 4 from the left edge given.
CRect KeypadKeyRect(int key, int left);
// A font of the face, height in pixels and weight, for the default character set.
void MakePanelFont(CFont& font, const wchar_t* face, int height, int weight);

// The cell of the picture at (srcX, srcY), as large as the rectangle, drawn into it; nothing
// without a picture.
void DrawCell(CDC* dc, COnlyBmp* picture, const CRect& at, int srcX, int srcY);
// A scrolling title: the text (font, colour, transparent) on a black strip as wide as the text
// plus `window`, of which the `window` x `height` part from `offset` is copied to (x, y). An
// offset beyond the text's width starts again at 0.
void DrawTitleStrip(CDC* dc, int x, int y, int window, int height, CFont* font, COLORREF colour, const CString& text,
                    int& offset);

// Starts (run) or stops the window's timer; nothing for a window not yet made.
void RunTimer(CWnd* wnd, UINT_PTR id, UINT ms, bool run);

// Composes a panel's picture (black, its background, then what `paint` adds) off screen and
// copies it to (0, y) of the target.
void ComposePanel(CDC* target, COnlyBmp* background, int y, const std::function<void(CDC*)>& paint);

}  // namespace kdev
