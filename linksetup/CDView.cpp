/*
 * Runs one device's control panel, from mouse press to sent frame and from status answer to
 * screen. Create fixes the device kind, and with it the pictures and control rectangles; a control
 * the face lacks keeps an empty rectangle, which neither takes a hit nor gets drawn through
 * DrawCell. A press records an index and its release inside the same rectangle acts on it, mostly
 * through SendKey, which builds command and frame and writes them to the parent dialog's port.
 * Some presses change the shown state at once, and a later status overwrites it. Drawing works
 * from the members, either at once through DrawNow or in OnPaint.
 */
#include "linksetup/CDView.h"

#include <cstdio>

#include "linksetup/KovexDlg.h"
#include "linksetup/KovexPictures.h"
#include "linksetup/SecretLogDlg.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/ui/paintdc.h"

BEGIN_MESSAGE_MAP(CCDView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr int kKeyW = 15, kKeyH = 13;

// The keypad's twelve keys at x0: four a row, three rows.
CRect KeypadKey(int x0, int i) {
  // Key 6 is column 2 of row 1: left is x0 + 38 and top is 23.
  const int left = x0 + 19 * (i % 4), top = 6 + 17 * (i / 4);
  return CRect(left, top, left + kKeyW, top + kKeyH);
}

// The column of "Control_num.bmp" that shows keypad key i: numerals 1..9, 0, clear, enter.
int KeyColumn(int i) { return i < 9 ? i + 1 : i == 9 ? 0 : i; }

// The numeral a keypad key adds to a number already begun.
int Numeral(int i) { return i <= 8 ? i + 1 : 0; }

// Key index of a numeral on the device's keypad: 0 is key 14, d is key d + 4.
int NumeralKey(int d) { return d == 0 ? 14 : d + 4; }

}  // namespace

CCDView::CCDView() = default;

// The panel owns the pictures LoadPictures allocates. Entries are null if Create never ran, and
// deleting null does nothing.
CCDView::~CCDView() {
  for (COnlyBmp*& p : m_pPicture) {
    delete p;
    p = nullptr;
  }
}

// Worked out from the device type on each call. Both deck kinds map to one face, so switching
// between deck A and B keeps the layout valid.
CCDView::Face CCDView::FaceOf() const {
  switch (m_nDeviceType) {
    case KOV_KIND_TUNER: return Face::Tuner;
    case KOV_KIND_DECK:
    case KOV_KIND_DECK_B: return Face::Deck;
    case KOV_KIND_USER: return Face::User;
    default: return Face::Cd;  // the four CD players and none
  }
}

// Gives null when there is no parent or it is not the main dialog, so callers test the result
// before using the port, the log or the channel records.
CKovexDlg* CCDView::Owner() const { return dynamic_cast<CKovexDlg*>(m_pParent); }

BOOL CCDView::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                     UINT id, void* context) {
  // These members are set before the window exists because LoadPictures and Layout read the device
  // type, and window messages can arrive while CWnd::Create is still running.
  m_pParent = parent;
  m_nDeviceType = static_cast<int>(id);
  // A panel of kind none still gets a window, but OnPaint and DrawNow draw nothing on it.
  m_bShown = id != KOV_KIND_NONE;
  LoadPictures();
  Layout();
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

void CCDView::LoadPictures() {
  // Later tests override earlier ones; CD-K1, CD-K2 and kind none keep this default.
  const wchar_t* background = kovpic::kPlayerBackground;
  if (m_nDeviceType == KOV_KIND_TUNER) background = kovpic::kTunerBackground;
  if (m_nDeviceType == KOV_KIND_CDK3 || m_nDeviceType == KOV_KIND_CDK4) background = kovpic::kDiscPlayerBackground;
  if (IsDeck()) background = kovpic::kDeckBackground;
  if (m_nDeviceType == KOV_KIND_USER) background = kovpic::kUserBackground;
  // The order must match the Picture enum, since position i is stored as m_pPicture[i] and read
  // back by enum name.
  const wchar_t* const names[kPictures] = {background,
                                           kovpic::kKeyFaces,
                                           IsDeck() ? kovpic::kDeckPlayButton : kovpic::kCdPlayButton,
                                           kovpic::kRolling,
                                           kovpic::kRandomLamp,
                                           kovpic::kRepeatButton,
                                           kovpic::kTrackNumerals,
                                           kovpic::kDiscNumber,
                                           kovpic::kStateDisplay,
                                           kovpic::kPowerLamp,
                                           kovpic::kDeckButtons};
  for (int i = 0; i < kPictures; ++i) {
    auto* picture = new COnlyBmp();
    const CString path = KovDataFolder() + L"\\Image\\" + names[i];
    if (!picture->LoadFile(path))
      std::fprintf(stderr, "\n[%s] load fail.", kbase::WideToUtf8(std::wstring_view(path.GetString())).c_str());
    // The object is kept even when its file failed to load. DrawCell then finds no bits and skips
    // it, so a missing picture does not stop the panel.
    m_pPicture[i] = picture;
  }
}

// Sets only the rectangles of the current face. Press indexes are shared between faces, so
// ReleaseButton serves the stop and play buttons of CD players and decks with the same code.
void CCDView::Layout() {
  switch (FaceOf()) {
    case Face::Cd:
      for (int i = 0; i < 12; ++i) m_rcControl[i] = KeypadKey(236, i);
      m_rcControl[kRepeat] = CRect(153, 40, 229, 53);
      m_rcControl[kButton13] = CRect(153, 23, 168, 36);
      m_rcControl[kStop] = CRect(214, 6, 229, 19);
      m_rcControl[kButton15] = CRect(214, 23, 229, 36);
      m_rcControl[kDiscKindButton] = CRect(153, 6, 168, 19);
      m_rcControl[kPlay] = CRect(172, 6, 210, 36);
      for (int j = 0; j < 6; ++j) {
        // Two rows of three: disc button 5 (j = 4) lands in column 1 of the second row, at left 20
        // and top 40.
        const int left = 4 + 16 * (j % 3), top = j < 3 ? 26 : 40;
        m_rcControl[kDisc1 + j] = CRect(left, top, left + 15, top + 13);
      }
      m_rcControl[kPower] = CRect(310, 6, 345, 19);
      m_rcControl[kRandom] = CRect(310, 23, 345, 36);
      m_rcRolling = CRect(73, 14, 133, 34);
      m_rcNumeral[0] = CRect(115, 40, 121, 50);
      m_rcNumeral[1] = CRect(123, 40, 129, 50);
      m_rcNumeral[2] = CRect(131, 40, 137, 50);
      m_rcDiscNumber = CRect(65, 36, 101, 42);
      m_rcState = CRect(85, 20, 119, 29);
      break;
    case Face::Deck:
      m_rcControl[kButton13] = CRect(152, 41, 167, 54);
      m_rcControl[kStop] = CRect(171, 41, 186, 54);
      m_rcControl[kButton15] = CRect(190, 41, 205, 54);
      m_rcControl[kPlay] = CRect(152, 7, 205, 37);
      m_rcDeckA = CRect(7, 24, 47, 39);
      m_rcDeckB = CRect(7, 41, 47, 56);
      m_rcRolling = CRect(73, 14, 133, 34);
      m_rcState = CRect(85, 20, 119, 29);
      break;
    case Face::Tuner:
    case Face::User:
      for (int i = 0; i < 12; ++i) m_rcControl[i] = KeypadKey(139, i);
      m_rcChannelBox = CRect(88, 30, 128, 51);
      break;
  }
}

// ---- sending ----

bool CCDView::SendKey(int key) {
  // The current disc kind and device type choose the code, so both must be right before the call.
  // A key missing from the table is still sent, with code 0xFF; an unknown device type stops here
  // with the last command and frame untouched.
  if (!m_KeyCmd.MakeKeyCommand(key, m_nDiscKind, m_nDeviceType)) return false;
  std::copy(std::begin(m_KeyCmd.m_Command), std::end(m_KeyCmd.m_Command), m_LastCommand);
  m_Frame.SendKeyCommand(m_nModule, m_LastCommand, m_nChannel);
  CKovexDlg* owner = Owner();
  // False also when there is no main dialog or the write fails. By then m_LastCommand and m_Frame
  // already hold the new key, written or not.
  return owner && owner->m_Comm.WriteFrame(m_Frame.GetFrame());
}

void CCDView::LogFrame() {
  // Logs whatever m_Frame holds now, so it has to follow directly on the send it reports.
  if (CKovexDlg* owner = Owner(); owner && owner->m_pLogDlg) owner->m_pLogDlg->AddLog(m_Frame.GetFrameText(), 2);
}

void CCDView::TypeNumeral(int& number, int keep, int key) {
  if (m_bNewEntry) {
    number = key + 1;
    m_bNewEntry = false;
  } else {
    // Dropping the leading digit makes room for the new one. With keep 100, 123 followed by
    // numeral 5 becomes 23 * 10 + 5 = 235; with keep 10, 47 followed by 3 becomes 73.
    number = (number % keep) * 10 + Numeral(key);
  }
}

void CCDView::KeypadAction(int key) {
  const bool numeral = key <= kKeyZero;
  switch (FaceOf()) {
    case Face::Cd:
      if (numeral) {
        TypeNumeral(m_nTrack, 100, key);
        DrawNow([&](CDC* dc) { DrawTrackNumerals(dc); });
      } else if (key == kKeyClear) {
        m_nTrack = 0;
        m_bNewEntry = true;
        DrawNow([&](CDC* dc) { DrawTrackNumerals(dc); });
      } else {
        // Each numeral that is sent and written is logged.
        if (m_nTrack > 99 && SendKey(NumeralKey(m_nTrack / 100 % 10))) LogFrame();
        // The size tests drop leading zeros but keep inner ones: track 105 sends keys 5, 14 and 9,
        // while track 7 sends key 11 alone. Track 0 sends key 14 once.
        if (m_nTrack > 9 && SendKey(NumeralKey(m_nTrack / 10 % 10))) LogFrame();
        if (SendKey(NumeralKey(m_nTrack % 10))) LogFrame();
        m_bNewEntry = true;
      }
      break;
    case Face::Tuner:
      if (numeral) {
        TypeNumeral(m_nTunerChannel, 10, key);
        DrawNow([&](CDC* dc) { DrawChannelBox(dc); });
      } else if (key == kKeyClear) {
        m_nTunerChannel = 0;
        DrawNow([&](CDC* dc) { DrawChannelBox(dc); });
      } else {
        DrawNow([&](CDC* dc) { DrawChannelBox(dc); });
        // Typing with keep 10 holds the channel below 100, so one or two keys are enough. Channel
        // 25 sends key 6, then key 9.
        if (m_nTunerChannel >= 10) SendKey(NumeralKey(m_nTunerChannel / 10 % 10));
        SendKey(NumeralKey(m_nTunerChannel % 10));
        m_bNewEntry = true;
      }
      break;
    case Face::User:
      // Keys 1..10 send the user commands 1..10 as they stand, one frame each.
      if (CKovexDlg* owner = Owner(); numeral && owner) {
        // The stored bytes go into the frame directly, without the five-byte key command. An empty
        // command sends nothing, and the port is written only when SendData reports success.
        const std::vector<BYTE>& cmd = owner->m_UserCmd[key];
        if (!cmd.empty() && m_Frame.SendData(m_nModule, cmd.data(), static_cast<int>(cmd.size()), m_nChannel))
          owner->m_Comm.WriteFrame(m_Frame.GetFrame());
      }
      break;
    case Face::Deck:
      break;
  }
}

// ---- the mouse ----

void CCDView::OnLButtonDown(UINT nFlags, CPoint point) {
  m_nPressed = -1;
  for (int i = 0; i < 12 && m_nPressed < 0; ++i)
    if (m_rcControl[i].PtInRect(point)) {
      m_nPressed = i;
      DrawNow([&](CDC* dc) { DrawKeyFace(dc, i, true); });
    }
  if (m_nPressed < 0 && m_rcControl[kRepeat].PtInRect(point)) {
    m_nPressed = kRepeat;
    DrawNow([&](CDC* dc) { DrawRepeatButton(dc, true); });
  }
  for (int i = kButton13; i <= kDiscKindButton && m_nPressed < 0; ++i)
    if (m_rcControl[i].PtInRect(point)) {
      m_nPressed = i;
      DrawNow([&](CDC* dc) { DrawKeyFace(dc, i, true); });
    }
  if (m_nPressed < 0) {
    if (m_rcControl[kPlay].PtInRect(point)) m_nPressed = kPlay;
    for (int j = 0; j < 6; ++j)
      if (m_rcControl[kDisc1 + j].PtInRect(point)) {
        m_nPressed = kDisc1 + j;
        DrawNow([&](CDC* dc) { DrawDiscButtons(dc); });
      }
    if (m_rcControl[kPower].PtInRect(point)) {
      m_nPressed = kPower;
      DrawNow([&](CDC* dc) { DrawPowerLamp(dc); });
    }
    if (m_rcControl[kRandom].PtInRect(point)) m_nPressed = kRandom;
    // Choosing a deck takes effect on the press and leaves m_nPressed at -1, so the release does
    // nothing. The new device type goes into the following commands as 0xF2 or 0xF3.
    if (m_rcDeckA.PtInRect(point)) {
      m_bDeckB = false;
      m_nDeviceType = KOV_KIND_DECK;
      DrawNow([&](CDC* dc) { DrawDeckButtons(dc); });
    }
    if (m_rcDeckB.PtInRect(point)) {
      m_bDeckB = true;
      m_nDeviceType = KOV_KIND_DECK_B;
      DrawNow([&](CDC* dc) { DrawDeckButtons(dc); });
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CCDView::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressed;
  // The release is tested against the control that was pressed, not the one now under the pointer.
  // With nothing pressed the index is -1 and the array is not read.
  if (pressed >= 0 && pressed < kControls) ReleaseButton(pressed, m_rcControl[pressed].PtInRect(point) != FALSE);
  m_nPressed = -1;
  CWnd::OnLButtonUp(nFlags, point);
}

// Restores the released look first, even when the pointer left the button, and acts only if inside
// is true.
void CCDView::ReleaseButton(int index, bool inside) {
  if (index < 12) {
    DrawNow([&](CDC* dc) { DrawKeyFace(dc, index, false); });
    if (inside) KeypadAction(index);
    return;
  }
  if (index == kRepeat) {
    if (inside) {
      // CD-K1 and CD-K2 step through modes 0..2, other devices through 0..4, then back to 0. The
      // new mode shows at once, until a status brings the device's own.
      const int last = m_nDeviceType == KOV_KIND_CDK1 || m_nDeviceType == KOV_KIND_CDK2 ? 2 : 4;
      m_nRepeatMode = m_nRepeatMode >= last ? 0 : m_nRepeatMode + 1;
      SendKey(4);
    }
    DrawNow([&](CDC* dc) { DrawRepeatButton(dc, false); });
    return;
  }
  if (index >= kButton13 && index <= kDiscKindButton) DrawNow([&](CDC* dc) { DrawKeyFace(dc, index, false); });
  if (!inside) return;
  switch (index) {
    case kButton13:
    case kButton15:
      // The key, then (but on a CD-K4) key 23 once the first was written.
      if (SendKey(index == kButton13 ? 22 : 20) && m_nDeviceType != KOV_KIND_CDK4) SendKey(23);
      if (IsDeck()) {
        // States 3 and 4 lie outside the play state enum and serve as cell numbers of the state
        // picture, 4 starting at x = 34 * 4 = 136. Neither equals kPlaying, so OnTimer stops
        // moving the rolling picture.
        m_nPlayState = index == kButton13 ? 4 : 3;
        DrawNow([&](CDC* dc) { DrawStateDisplay(dc); });
      }
      break;
    case kStop:
      SendKey(1);
      if (IsDeck()) {
        KillTimer(kRollTimer);
        // Set before drawing, because all three draw calls choose their cell by it.
        m_nPlayState = kStopped;
        DrawNow([&](CDC* dc) {
          DrawRolling(dc);
          DrawStateDisplay(dc);
          DrawPlayButton(dc);
        });
      }
      break;
    case kDiscKindButton: {
      int key = -1, next = 0;
      if (m_nDeviceType == KOV_KIND_CDK2 || m_nDeviceType == KOV_KIND_CDK4) {
        // Indexed by the current disc kind, since each kind's page has its own key for moving on:
        // 32, 33, then 31.
        static constexpr int kKeys[3] = {32, 33, 31};
        if (m_nDiscKind < 0 || m_nDiscKind > 2) break;
        key = kKeys[m_nDiscKind];
        next = (m_nDiscKind + 1) % 3;
      } else if (m_nDeviceType == KOV_KIND_CDK3) {
        key = 47;
      } else {
        break;
      }
      // Must come before m_nDiscKind changes, as SendKey looks the key up on the current kind's
      // page. Key 32 has a code on page 0, but on page 1 it would give 0xFF.
      SendKey(key);
      m_nDiscKind = next;
      LogFrame();
      DrawNow([&](CDC* dc) { DrawPlayButton(dc); });
      // The channel record is kept in step with the panel; the bounds protect the dialog's array.
      if (CKovexDlg* owner = Owner(); owner && m_nModule >= 0 && m_nModule < kov::kModules && m_nChannel < kov::kChannels)
        owner->m_Channel[m_nModule][m_nChannel].discKind = static_cast<BYTE>(next);
      break;
    }
    case kPlay: {
      const bool playing = m_nPlayState == kPlaying;
      // A paused or stopped device gets key 0, a playing one key 2. Decks change their shown state
      // right here, while CD panels leave it to the next status.
      SendKey(playing ? 2 : 0);
      if (IsDeck()) {
        if (!playing) {
          m_nPlayState = kPlaying;
          SetTimer(kRollTimer, kRollMs);
        } else {
          m_nPlayState = kPaused;
          DrawNow([&](CDC* dc) { DrawStateDisplay(dc); });
        }
        DrawNow([&](CDC* dc) { DrawPlayButton(dc); });
      }
      break;
    }
    case kPower:
      DrawNow([&](CDC* dc) { DrawPowerLamp(dc); });
      break;
    case kRandom:
      SendKey(3);
      LogFrame();
      m_bRandom = !m_bRandom;
      DrawNow([&](CDC* dc) { DrawRandomLamp(dc); });
      break;
    default:  // the disc buttons, on a disc changer's third disc kind
      // Disc button 3 has index 20 and sends key 50, which the CD-K4 table codes as 0xF3.
      if (index >= kDisc1 && index < kDisc1 + 6 && m_nDiscKind == 2) SendKey(48 + (index - kDisc1));
      break;
  }
}

void CCDView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kRollTimer) return CWnd::OnTimer(nIDEvent);
  // The timer may still run while paused; its ticks then change nothing.
  if (m_nPlayState != kPlaying) return;
  // Runs through 0..9 and wraps. The initial value 9 makes the first tick show frame 0.
  m_nRollFrame = (m_nRollFrame + 1) % kRollFrames;
  DrawNow([&](CDC* dc) {
    DrawRolling(dc);
    DrawStateDisplay(dc);
  });
}

// ---- status ----

void CCDView::ApplyPlayerStatus(const _player_status& status) {
  m_Status = status;
  ++m_nStatusCount;
  UpdateFromStatus();
}

// Copies the stored status into the panel's members, then redraws what depends on them. It can run
// before the window exists: the timer calls test m_hWnd, and DrawNow does nothing without a
// window.
void CCDView::UpdateFromStatus() {
  const BYTE* s = m_Status.b;
  switch (s[1]) {
    case 1:
      // m_nDisc counts from 0 and is also the cell of the disc number picture. Disc 3 gives 2,
      // while kinds 1 and 2 use the cells 6 and 7 after the six discs.
      m_nDisc = s[14] - 1;
      m_nDiscKind = 0;
      break;
    case 4:
      m_nDisc = 6;
      m_nDiscKind = 1;
      break;
    case 5:
      m_nDisc = 7;
      m_nDiscKind = 2;
      break;
    default:
      m_nDisc = 0;
      m_nDiscKind = 0;
  }
  // Byte 11 separates running from stopped, and byte 10 playing from paused. Other combinations
  // keep the previous play state and track.
  if (s[11] == 1 && s[10] == 0) {
    m_nPlayState = kPlaying;
    m_nTrack = m_Status.Word(12);
    if (m_hWnd) SetTimer(kRollTimer, kRollMs);
  } else if (s[11] == 1 && s[10] == 1) {
    m_nPlayState = kPaused;
    DrawNow([&](CDC* dc) { DrawStateDisplay(dc); });
  } else if (s[11] == 0) {
    m_nTrack = m_Status.Word(12);
    m_nPlayState = kStopped;
    m_nRollFrame = 0;
    if (m_hWnd) KillTimer(kRollTimer);
  }
  m_nRepeatMode = s[9];
  m_bRandom = s[8] != 0;
  // Taken only while the third disc kind is active, so the CD-K4's last selected disc stays lit
  // under the other kinds.
  if (s[1] == 5 && m_nDeviceType == KOV_KIND_CDK4) m_nSelectedDisc = s[14];
  m_bPower = s[3] != 0;
  DrawNow([&](CDC* dc) {
    DrawPlayButton(dc);
    DrawTrackNumerals(dc);
    DrawRepeatButton(dc, false);
    DrawRandomLamp(dc);
    // Skipped while paused: DrawRolling would replace the halted frame with the idle cell, and the
    // branch above has already drawn the state display.
    if (s[10] == 0) {
      DrawRolling(dc);
      DrawStateDisplay(dc);
    }
    DrawDiscButtons(dc);
    DrawDiscNumber(dc);
    DrawPowerLamp(dc);
  });
}

// ---- drawing ----

template <typename F>
void CCDView::DrawNow(F draw) {
  // Lets callers change state and ask for drawing at any time, even with no window or a hidden
  // panel.
  if (!m_hWnd || !m_bShown) return;
  CClientDC dc(this);
  draw(&dc);
}

void CCDView::OnPaint() {
  CPaintDC dc(this);
  if (!m_bShown) return;
  // The background goes first because the other parts are drawn on top of it.
  if (m_pPicture[kBackground]) m_pPicture[kBackground]->Draw(&dc, 0, 0);
  DrawTrackNumerals(&dc);
  DrawChannelBox(&dc);
  DrawDiscButtons(&dc);
  DrawDiscNumber(&dc);
  DrawRolling(&dc);
  DrawStateDisplay(&dc);
  DrawPlayButton(&dc);
  DrawRandomLamp(&dc);
  DrawRepeatButton(&dc, false);
  DrawDeckButtons(&dc);
}

// The cell of a picture at (sx, sy), as large as the destination; nothing where the face has no
// such place or the cell lies outside the picture.
void CCDView::DrawCell(CDC* dc, Picture p, const CRect& dest, int sx, int sy) {
  COnlyBmp* picture = m_pPicture[p];
  if (dest.IsRectEmpty() || !picture || !picture->m_pBits || sx < 0 || sy < 0) return;
  // Columns computed from status values can lie past the last cell; such a cell is skipped.
  if (sx + dest.Width() > picture->m_bmi.bmiHeader.biWidth) return;
  picture->DrawPart(dc, dest, CRect(sx, sy, sx + dest.Width(), sy + dest.Height()));
}

void CCDView::DrawKeyFace(CDC* dc, int index, bool pressed) {
  // Keypad keys use columns 0..11 and buttons 13..16 follow as columns 12..15, so kStop is column
  // 13 at x = 195. The pressed look is the top row, the released look the row below.
  const int column = index < 12 ? KeyColumn(index) : 12 + (index - kButton13);
  DrawCell(dc, kKeys, m_rcControl[index], kKeyW * column, pressed ? 0 : kKeyH);
}

void CCDView::DrawTrackNumerals(CDC* dc) {
  // Track 205 splits into 2, 0 and 5, drawn from x = 12, 0 and 30.
  const int digits[3] = {m_nTrack / 100 % 10, m_nTrack / 10 % 10, m_nTrack % 10};
  for (int i = 0; i < 3; ++i) DrawCell(dc, kTrackNumerals, m_rcNumeral[i], 6 * digits[i], 0);
}

void CCDView::DrawChannelBox(CDC* dc) {
  if (m_rcChannelBox.IsRectEmpty()) return;
  dc->FillSolidRect(&m_rcChannelBox, RGB(0, 0, 0));
  LOGFONT lf = {};
  lf.lfHeight = 20;
  lf.lfWeight = 800;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, L"dotum");
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = dc->SelectObject(&font);
  CString text;
  // The user face shares this box but has no channel, so it shows 00.
  text.Format(L"%02d", m_nDeviceType == KOV_KIND_TUNER ? m_nTunerChannel : 0);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  CRect rc = m_rcChannelBox;
  dc->DrawText(text, &rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  // The old font goes back before the local CFont is destroyed, so the DC is not left holding a
  // deleted font.
  dc->SelectObject(old);
}

void CCDView::DrawDiscButtons(CDC* dc) {
  if (m_nDeviceType != KOV_KIND_CDK3 && m_nDeviceType != KOV_KIND_CDK4) return;
  for (int j = 1; j <= 6; ++j) {
    // A CD-K3 lights the disc from m_nDisc, which counts from 0, so its values 6 and 7 light none.
    // A CD-K4 lights its own selected disc, counted from 1.
    const bool lit = m_nDeviceType == KOV_KIND_CDK3 ? j == m_nDisc + 1 : j == m_nSelectedDisc;
    DrawCell(dc, kKeys, m_rcControl[kDisc1 + j - 1], kKeyW * j, lit ? 0 : kKeyH);
  }
}

void CCDView::DrawDiscNumber(CDC* dc) { DrawCell(dc, kDiscNumber, m_rcDiscNumber, 36 * m_nDisc, 0); }

void CCDView::DrawRolling(CDC* dc) {
  // The idle cell follows the ten rolling frames, at x = 570.
  const int cell = m_nPlayState == kPlaying ? m_nRollFrame : kRollFrames;
  if (m_rcRolling.IsRectEmpty() || !m_pPicture[kRolling]) return;
  // DrawCell does not fit here, because it takes a source as large as the destination: the cell is
  // 57 by 19 and the place on the panel 60 by 20.
  m_pPicture[kRolling]->DrawPart(dc, m_rcRolling, CRect(57 * cell, 0, 57 * cell + 57, 19));
}

void CCDView::DrawStateDisplay(CDC* dc) { DrawCell(dc, kStateDisplay, m_rcState, 34 * m_nPlayState, 0); }

void CCDView::DrawPlayButton(CDC* dc) {
  // kPlaying is 0 and kStopped is 1, so both give look 0. The deck's states 3 and 4 match neither
  // test and keep the last look.
  if (m_nPlayState <= kStopped) m_nPlayLook = 0;
  if (m_nPlayState == kPaused) m_nPlayLook = 3;
  const CRect& rc = m_rcControl[kPlay];
  DrawCell(dc, kPlayButton, rc, rc.Width() * m_nPlayLook, 0);
}

void CCDView::DrawRandomLamp(CDC* dc) { DrawCell(dc, kRandomLamp, m_rcControl[kRandom], m_bRandom ? 35 : 0, 0); }

void CCDView::DrawPowerLamp(CDC* dc) { DrawCell(dc, kPowerLamp, m_rcControl[kPower], m_bPower ? 35 : 0, 0); }

void CCDView::DrawRepeatButton(CDC* dc, bool pressed) {
  // Reorders the CD-K3's modes to the picture's order. Mode 1 becomes look 3, at x = 456 when
  // released and 532 when pressed; each look is a pair of cells 76 wide.
  static constexpr int kCdK3Looks[5] = {0, 3, 4, 1, 2};
  int look = m_nRepeatMode;
  if (m_nDeviceType == KOV_KIND_CDK3 && look >= 0 && look < 5) look = kCdK3Looks[look];
  if (look < 0) return;
  DrawCell(dc, kRepeatButton, m_rcControl[kRepeat], 152 * look + (pressed ? 76 : 0), 0);
}

void CCDView::DrawDeckButtons(CDC* dc) {
  // Deck A uses cells 0 and 2, deck B cells 1 and 3, the higher of each pair for the chosen deck.
  // With deck A chosen, A shows cell 2 and B cell 1.
  DrawCell(dc, kDeckButtons, m_rcDeckA, 40 * (m_bDeckB ? 0 : 2), 0);
  DrawCell(dc, kDeckButtons, m_rcDeckB, 40 * (m_bDeckB ? 3 : 1), 0);
}
