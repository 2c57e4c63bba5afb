#pragma once
// The demo skin: every picture the programs load, one table line each, and the labels and button
// looks that screen backgrounds carry. A screen that loads a new picture adds one line to
// kSkinPictures (and, when its background carries labels or buttons, lines to kSkinMarks).
#include <span>

namespace skingen {

// A caption, in the installation's language: its English and its Korean text (a text alone is the
// same in both languages: figures, signs, the names of units and devices), or a text of the
// installation's language file by number (section "KOR" or "ENG" by key "Type" of section "Lan",
// as the console reads it), with texts of its own for a language file that has not got that
// number (an older installation's, or the remote client's, whose numbers mean other texts).
struct Caption {
  constexpr Caption() = default;
  constexpr Caption(const wchar_t* t) : text(t) {}  // NOLINT: table lines write plain texts
  constexpr Caption(const wchar_t* english, const wchar_t* hangul) : text(english), korean(hangul) {}
  const wchar_t* text = nullptr;  // English, or the text of both languages
  int languageId = 0;
  const wchar_t* korean = nullptr;  // null: the same as `text`
};
constexpr Caption Lang(int id, const wchar_t* fallback = nullptr, const wchar_t* koreanFallback = nullptr) {
  Caption c;
  c.text = fallback;
  c.languageId = id;
  c.korean = koreanFallback;
  return c;
}

// How a picture looks. The picture's state is its number in a family (or the line's fixed
// state): for buttons and tabs even = released, odd = pressed, 2 and 3 the third look; for
// lamps the colour; for cells, rows and marks 0 normal / off, 1 selected / on.
enum class Kind {
  Screen,    // background of a screen or page (dark), or of a dialog (light body under a
             // title band, for the dark texts the dialogs draw); the caption is its title
  Panel,     // a dark panel that the program draws light texts on; caption small at the top
  Logo,      // the start-up picture: the caption large in the middle
  Bar,       // a plain bar, no caption
  Button,    // a raised button with its caption
  Tab,       // a tab: dark when not chosen, lit when chosen
  Lamp,      // a lamp whose colour is the state: 0 grey, 1 green, 2 red, 3 amber, 4 blue
  Mark,      // a round mark: 0 empty, 1 set
  Cell,      // a zone cell: the tone's colour, framed brightly when selected
  EmptyCell, // an unused cell
  Row,       // a list row: 0 normal, 1 selected
  Field,     // a sunken box (name boxes, labels), caption centred
  Figure,    // one figure (caption "%d"), drawn in the tone's colour on the bar colour
  Strip,     // cells side by side, one caption each ('|' between); '*' before one = pressed
  KeyStrip,  // the same with two rows: the upper pressed, the lower released
  Stack,     // cells one above the other (as Strip); cell: width of the rows after the first
  LampStrip, // lamp cells side by side, cell i in lamp colour i; Tone::Alert: red, green, grey
  Icons,     // a grid of small source icons, one row per output channel colour
  Lock,      // the lock icon: a closed and an open padlock, 18 pixels apart
  Animation, // an animated GIF of `cell` frames (a blinking or turning mark)
  Backdrop,  // a piece of a dark screen's background near its top, laid over keys to hide them
};

// The colour family of a picture.
enum class Tone {
  Neutral,  // slate
  Accept,   // green: OK, Yes, Add, Save
  Reject,   // red: Cancel, No, Delete
  Alert,    // red: fire, emergency, faults
  Warn,     // amber
  Info,     // blue
  Bus,      // the colour of output channel <number> (0..7)
  Pale,     // light face for the dark names screens draw on the normal look; the pressed look
            // lit blue for the light names they draw on it
  Flare,    // light red: an alarm that the screens write dark names on
};

struct SkinPicture {
  const wchar_t* pattern;  // file name, with "%d" or "%02d" for a numbered family
  int first, last;         // the family's numbers; -1, -1 for a single file
  int width, height;
  Caption caption;  // '|' separates the captions of a family's numbers; "%d" takes the number
  Kind kind;
  Tone tone = Tone::Neutral;
  int state = -1;  // the look; -1: the number in the family
  int cell = 0;    // strips: width of one cell (0: the width divided by the captions)
  const wchar_t* folder = L"ImageData";  // under the installation folder; L"" for the folder itself
  int titleWidth = 0;  // screens: the title's width where the screen draws beside it (0: wide)
  // Buttons that stand side by side on a screen: the captions of every line of the same row are
  // drawn at one size, the largest at which all of them fit (null: each at its own).
  const wchar_t* row = nullptr;
};

// Something a background carries: a picture drawn at (x, y) in its first look (a button's
// normal look), or a label in the rectangle (x, y, w, h); Key: the label on a raised face, for a
// spot of a background that takes clicks without a picture of its own.
enum class Align { Left, Centre, Right, Title, Key };
struct SkinMark {
  const wchar_t* background;  // file name of the background picture
  int x, y, w, h;
  Caption text;
  Align align = Align::Left;
  const wchar_t* picture = nullptr;  // file name of a picture of the table (first look)
  const wchar_t* folder = nullptr;   // only on the background of that folder; null: of any
  int cellX = -1, cellY = 0;         // >= 0: only the w x h part of the picture from (cellX, cellY)
};

std::span<const SkinPicture> SkinPictures();
std::span<const SkinMark> SkinMarks();

}  // namespace skingen
