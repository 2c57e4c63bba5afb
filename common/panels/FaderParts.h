#pragma once
// What the level faders of the console's control page and of the remote client's level strips
// share: the pictures of the console's faders, the making of one fader, and the tool tip that
// shows a level in dB.
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

namespace kdevices {

// A built-in picture of one colour under the resource number, unless one is registered there.
void RegisterSolid(UINT id, int width, int height, COLORREF fill);

// Fader bitmap resources: the track of the level faders (10 x 108) and of the EQ faders
// (10 x 96), the thumb, and the arrows of the input, output and EQ faders (10 x 1: the faders
// have no arrows to speak of). A picture the program registered before is kept.
constexpr UINT kLevelTrack = 339, kThumb = 340, kInputArrow = 342, kOutputArrow = 343, kEqArrow = 344, kEqTrack = 360;
void RegisterFaderBitmaps();

// The six pictures of a fader: up arrow, thumb, down arrow, track, pressed up, pressed down.
struct FaderPictures {
  UINT up, thumb, down, track, upPressed, downPressed;
};
// A fader at `at` of the parent: range 0..max, line step max (an arrow moves it to its end), page
// step 1, at `position` without a notice, drawn, then hidden.
BOOL CreateFader(CImgScrollBar& fader, CWnd* parent, CPoint at, UINT id, const FaderPictures& pictures, int max,
                 int position);
// The console's faders: its thumb, the arrow for all four arrow pictures.
BOOL CreateFader(CImgScrollBar& fader, CWnd* parent, CPoint at, UINT id, UINT arrow, UINT track, int max,
                 int position);

// "Mute" for level 0, "0db" for 50, else the attenuation as "-%.02fdb".
CString LevelTipText(int level);
// The fader's tool tip: owned by `owner`, at most 50 pixels wide, yellow with black text.
BOOL CreateLevelTip(CToolTipCtrl& tip, CWnd* owner, CWnd* fader, int level);

}  // namespace kdevices
