#pragma once
// What the operation screen's panels share: names cut to a cell, the source icons of the grid
// and the source panel, and the output and source bounds.
#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"

namespace kclient {

constexpr int kOutputs = 8;
constexpr int kSourceBits = 10;  // source records 0..9 are what zones play
constexpr int kNoOutput = 250;   // a Brak record's output that is none
constexpr COLORREF kIconKey = RGB(255, 0, 255);

inline bool ValidOutput(int o) { return o >= 0 && o < kOutputs; }

// The name as drawn in a cell: its longest beginning narrower than maxWidth pixels in the DC's
// font, followed by "..." when it was cut.
CString FitName(CDC* dc, const CString& name, int maxWidth = 85);
// The icon column of a source by its type: 0..3 column 1, 4 column 7, 5 column 3, 7 column 0,
// 8 column 6, any other column 4.
int SourceIconColumn(int type);
// A size x size icon cut from the strip at (srcX, srcY) drawn at (x, y) without the key colour.
void DrawIcon(CDC* dc, COnlyBmp* strip, int size, int srcX, int srcY, int x, int y);
// A modal message box with language text n of point size 11 (or the size given).
void ShowText(int n, int fontSize = 11);
// The console's lock message (text 31, at most 50 characters), point size 11.
void ShowLockedText();

}  // namespace kclient
