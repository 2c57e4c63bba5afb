#pragma once
// What the skinned dialogs of every program share, whatever their button and skin store: text
// fonts, pictures that may be missing, moving a captionless box by its body, and the text layout
// of the one-button message box.
#include <functional>
#include <vector>

#include "common/skin/OnlyBmp.h"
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

// Text that DrawText wraps with `format` in `r`, centred between the rectangle's top and bottom
// (from its top when it is taller than the rectangle), as a key's name sits on the key.
void DrawTextMiddle(CDC& dc, const CString& text, CRect r, UINT format);

// A paragraph of a skinned box and its place in the box. LayOutText wraps each paragraph by
// words to the width of its place (between characters where a word is wider than a line, as
// Korean without spaces may be) and sets `shown` to the rectangle it takes: centred in its place
// when it fits there, else from the place's top, and never above the end of the one before. It
// returns the bottom of the last paragraph shown.
struct BoxText {
  CString text;
  CRect place;
  CRect shown;
};
int LayOutText(CDC& dc, std::vector<BoxText>& texts);
// The laid-out paragraphs in the DC's font, left-aligned or centred (DT_LEFT or DT_CENTER).
void DrawBoxText(CDC& dc, const std::vector<BoxText>& texts, UINT align);
// How far a box must grow downwards so that its paragraphs, laid out in the font, end above
// `textBottom`.
int BoxGrowth(CWnd* wnd, CFont& font, std::vector<BoxText> texts, int textBottom);
// A box's picture grown by `grow` pixels at row `at`: the rows above as they are, the rows from
// `at` on moved down, and the row above `at` stretched over the gap.
void DrawGrownPicture(CDC* dc, COnlyBmp* picture, int at, int grow);

// The yes/no question: its size, and its one or two centred texts between `left` and `right`
// (one text centred on row 80, two on rows 70 and 103), which wrap inside the box; texts that
// do not end above its buttons make it grow at row kQuestionGrowRow.
constexpr int kQuestionWidth = 327, kQuestionHeight = 169, kQuestionGrowRow = 120;
std::vector<BoxText> QuestionTexts(int left, int right, bool oneLine, const CString& first, const CString& second);

// The message box: its size, its twelve line rectangles, its texts drawn in its font (twelve
// lines, or line 1 and, only after a non-empty line 1, line 2, each wrapped inside the box) and
// the same texts as one string for the record of what a modal box showed. Texts longer than the
// box holds above its button make it grow by MessageBoxGrowth, so that they end
// kMessageButtonGap pixels above the button (its top at row 210); its picture grows at row
// kMessageGrowRow, and its button moves down as far.
constexpr int kMessageBoxWidth = 326, kMessageBoxHeight = 262, kMessageGrowRow = 205, kMessageButtonGap = 15;
void InitMessageLineRects(CRect* rc);
int MessageBoxGrowth(CWnd* wnd, CFont& font, BOOL multiLine, const CString& line1, const CString& line2);
void DrawMessageText(CDC& dc, CFont& font, BOOL multiLine, const CString* lines, const CRect* rcLines,
                     const CString& line1, const CString& line2);
CString MessageShownText(BOOL multiLine, const CString* lines, const CString& line1, const CString& line2);

// The progress popup's picture (450 x 129): the background, the status text in dark grey in
// (25, 54)-(345, 74), then one bar cell per percent from (24, 82), 4 pixels apart; built in a
// memory bitmap and copied to the target whole, so that the bar never flickers.
constexpr int kProgressWidth = 450, kProgressHeight = 129;
void DrawProgressPicture(CDC* target, COnlyBmp* background, COnlyBmp* cell, CFont& font, const CString& text,
                         int percent);

// The monitoring popup's picture (1240 x 711), the console's and the remote client's alike: the
// background, the kind's title at (27, 56) and each of the tabs in its rectangle, the page shown
// pressed (look 1) and the others raised (look 0); built in a memory bitmap and copied whole.
constexpr int kMonitorWidth = 1240, kMonitorHeight = 711;
void DrawMonitorFrame(CDC* target, COnlyBmp* background, COnlyBmp* title, int tabs, int page, const CRect* rcTab,
                      COnlyBmp* const* (*tabImages)(int tab));

}  // namespace kskin
