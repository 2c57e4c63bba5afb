/*
 * Keeps the state of six CD players side by side, in arrays indexed by player, and shows the one
 * in m_nPlayer. State comes in through LoadStatus and OnSourceAnswer; key presses go out through
 * SendKey and do not change the play state themselves, which waits for the player's answer. A
 * running player has its own timer that turns its disc even while another player is shown. The
 * paint methods read the shown player's entries, so selecting another player is just a change of
 * index and a repaint.
 */
#include "remoteclient/Manager_Control_CDP.h"

#include <algorithm>
#include <iterator>

#include "common/panels/CdPlayerList.h"
#include "common/panels/PanelCommon.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

using kdev::DrawCell;

namespace {

constexpr int kCell = 15, kRow = 13;  // "Control_num.bmp": held or selected row 0, normal row 13
// "Control_num.bmp" cells of keys 0, 1, 3 and 4; the repeat key's 76-pixel cells by mode 0..4.
constexpr int kKeyCellX[] = {225, 195, 0, 180, 210};
// The cells don't lie in mode order in the picture: mode 1 is the leftmost at 240, mode 0 the
// third at 392.
constexpr int kRepeatCellX[] = {392, 240, 316, 468, 544};
// The play picture has four cells of this width: 0 released, 38 held while playing, 76 paused, 114
// held while paused.
constexpr int kPlayWidth = 38;
// Turning frames 0..9 start at 57 times the frame number, up to 513; the still disc follows at
// 570.
constexpr int kDiscWidth = 57, kStillDiscX = 570;

// The player's state from an answer's status byte: bit 0 clear stopped, else bit 1 paused.
int StateOf(BYTE status) { return !(status & 1) ? 0 : (status & 2) ? 2 : 1; }

}  // namespace

const CRect CManager_Control_CDP::kPlayerRect[kPlayers] = {{4, 26, 19, 39},  {20, 26, 35, 39}, {36, 26, 51, 39},
                                                           {4, 40, 19, 53},  {20, 40, 35, 53}, {36, 40, 51, 53}};
// In the order of enum Key, since the index found by HitTest is used as the key.
const CRect CManager_Control_CDP::kKeyRect[kKeys] = {{153, 6, 168, 19},  {214, 6, 229, 19},  {172, 6, 210, 36},
                                                     {153, 23, 168, 36}, {214, 23, 229, 36}, {153, 40, 229, 53}};
// Hundreds, tens and units, as PaintNumber fills them.
const CRect CManager_Control_CDP::kDigitRect[3] = {{111, 41, 117, 50}, {119, 41, 125, 50}, {127, 41, 133, 50}};
const CRect CManager_Control_CDP::kMediaRect(65, 37, 101, 43);
const CRect CManager_Control_CDP::kDiscRect(74, 14, 131, 33);
const CRect CManager_Control_CDP::kLabelRect(87, 19, 120, 28);

CRect CManager_Control_CDP::PadRect(int key) { return kdev::KeypadKeyRect(key, 236); }

BEGIN_MESSAGE_MAP(CManager_Control_CDP, CDevicePanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManager_Control_CDP::CManager_Control_CDP() : m_nPlayer(0), m_nPadHeld(-1) {
  std::fill(std::begin(m_nState), std::end(m_nState), 0);
  std::fill(std::begin(m_nMediaKind), std::end(m_nMediaKind), 0);
  std::fill(std::begin(m_nRepeat), std::end(m_nRepeat), 0);
  // The count also caps typed numbers, so 999 lets any three figures through until a real count
  // arrives.
  std::fill(std::begin(m_nTrackCount), std::end(m_nTrackCount), 999);
  std::fill(std::begin(m_nTrack), std::end(m_nTrack), 0);
  std::fill(std::begin(m_nFigures), std::end(m_nFigures), 0);
  // kStillDisc is 10, just outside the turning frames 0..9, which is how PaintDisc recognises a
  // disc at rest.
  std::fill(std::begin(m_nRoll), std::end(m_nRoll), kStillDisc);
  std::fill(std::begin(m_nModel), std::end(m_nModel), 0);
}

CManager_Control_CDP::~CManager_Control_CDP() = default;

// ---- players and their state -------------------------------------------------------------------

void CManager_Control_CDP::LoadPlayers() {
  // The console's list of players: its status words and the key requests go by its slots.
  std::vector<kdev::CdSourceFacts> facts;
  // One copy of the source table serves both the choice of players and their models, so the two
  // can't disagree.
  const auto all = GridCopy(g_SystemConfig.m_Sources);
  for (int s = 0; s < 10; ++s) {
    const _client_source& src = all[static_cast<std::size_t>(s)];
    facts.push_back({src.m_bUsed != 0, src.m_nValue, src.m_nType});
  }
  const std::vector<int> sources = kdev::CdPlayerSources(facts);
  for (int p = 0; p < kPlayers; ++p)
    SetPlayerModel(p, p < static_cast<int>(sources.size()) ? all[static_cast<std::size_t>(sources[static_cast<std::size_t>(p)])].m_nType : 0);
}

// Also resets the medium to 0. LoadPlayers therefore has to run before LoadStatus, or it would
// wipe the media just loaded. A player outside 0..5 is ignored.
void CManager_Control_CDP::SetPlayerModel(int player, int type) {
  if (player < 0 || player >= kPlayers) return;
  m_nModel[player] = type;
  m_nMediaKind[player] = 0;
}

// Reads four bytes per player. The record 1, 0, 0x0C, 0x01 means playing, medium 0, track 0x010C =
// 268. The number is the current track unless the player is stopped, when it is the track count.
// Nothing is drawn here.
void CManager_Control_CDP::LoadStatus() {
  const auto status = GridCopy(g_SystemControl.m_CDPStatus);  // as the download stores it
  const BYTE* records = reinterpret_cast<const BYTE*>(status.data());
  for (int i = 0; i < kPlayers; ++i) {
    const BYTE* r = records + 4 * i;
    m_nState[i] = r[0] == 1 ? 1 : r[0] == 2 ? 2 : 0;
    if (m_nState[i] == 1) RunDisc(i, true);
    const int track = r[2] | r[3] << 8;
    (m_nState[i] != 0 ? m_nTrack[i] : m_nTrackCount[i]) = track;
    m_nMediaKind[i] = r[1];
  }
}

// Decodes an answer by its class and code, which fix where the status byte lies: offset 3, 6 or 9.
// The furthest byte read is answer[11]. An unknown class or code returns before anything is
// changed.
void CManager_Control_CDP::OnSourceAnswer(int p, const BYTE* a) {
  if (p < 0 || p >= kPlayers || !a) return;
  const BYTE cls = a[1], code = a[2];
  int media = 0, at = 3;  // where the status byte lies; the track's two bytes follow it
  bool fiveModes = false;
  if ((cls == 0x11 || cls == 0x10) && code == 0x01) {
  } else if (cls == 0x11 && code == 0x11) {
    media = 6, at = 6;
  } else if (cls == 0x11 && code == 0x15) {
    media = 7, at = 9;
  } else if ((cls == 0x13 || cls == 0x3B) && code == 0x01) {
    // The medium is sent counting from 1: a 3 becomes kind 2. A 0 becomes -1, for which PaintMedia
    // draws no label.
    media = a[6] - 1, fiveModes = true;
  } else {
    return;
  }
  const BYTE s = a[at];
  if (fiveModes) {
    // Bits 2 to 4 hold the repeat mode. A status of 0x09 gives 0x08 here, so mode 4, and its two
    // lowest bits mean playing. Any value with bit 4 set is mode 2.
    switch (s & 0x1C) {
      case 0x00: m_nRepeat[p] = 0; break;
      case 0x04: m_nRepeat[p] = 3; break;
      case 0x08: m_nRepeat[p] = 4; break;
      case 0x0C: m_nRepeat[p] = 1; break;
      default: m_nRepeat[p] = 2; break;
    }
  } else {
    // These answers have two mode bits, and the same bits mean other modes than above: 0x04 is
    // mode 1 here but 3 there.
    switch (s & 0x0C) {
      case 0x00: m_nRepeat[p] = 0; break;
      case 0x04: m_nRepeat[p] = 1; break;
      case 0x08: m_nRepeat[p] = 2; break;
      default: break;  // 12 leaves the mode as it was
    }
  }
  m_nMediaKind[p] = media;
  const int state = StateOf(s);
  m_nState[p] = state;
  if (media == 6 && !(s & 0x80)) {
    m_nTrack[p] = m_nTrackCount[p] = 0;  // no track numbers with this answer
  } else {
    // The high byte counts just when it is 1: bytes 1 and 4 give track 260. As in LoadStatus, a
    // stopped player's number is its track count.
    const int track = a[at + 2] + (a[at + 1] == 1 ? 256 : 0);
    (state != 0 ? m_nTrack[p] : m_nTrackCount[p]) = track;
  }
  // Stopping puts the disc back to rest, while pausing leaves it at the frame it had reached.
  if (state == 0) m_nRoll[p] = kStillDisc;
  RunDisc(p, state == 1);
  // The other players' state is stored and appears when their button is pressed.
  if (p != m_nPlayer) return;
  Redraw([&](CDC* dc) {
    PaintTrack(dc);
    if (state == 0) {
      PaintKey(dc, kKeyStop, false);
      PaintPlayKey(dc, 0);
      PaintDisc(dc);
    } else if (state == 1) {
      // The disc and its state label are left to the next timer tick.
      PaintPlayKey(dc, 0);
    } else {
      PaintPlayKey(dc, 2 * kPlayWidth);
      PaintDisc(dc);
    }
    PaintRepeat(dc, false);
    PaintMedia(dc);
  });
}

// Each player has its own timer id, so player 2 uses 3022.
void CManager_Control_CDP::RunDisc(int player, bool run) { kdev::RunTimer(this, kDiscTimer + player, kDiscMs, run); }

void CManager_Control_CDP::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent >= kDiscTimer && nIDEvent < kDiscTimer + kPlayers) {
    const int i = static_cast<int>(nIDEvent - kDiscTimer);
    // A disc at rest starts cleanly: 10 goes to 11, exceeds 9 and becomes frame 0.
    if (++m_nRoll[i] > 9) m_nRoll[i] = 0;
    if (i == m_nPlayer) Redraw([&](CDC* dc) { PaintDisc(dc); });
  }
  CWnd::OnTimer(nIDEvent);
}

// ---- keys ---------------------------------------------------------------------------------------

int CManager_Control_CDP::KeyCode(int key) const {
  // The play key depends on the shown player's state: 0x84 while it is playing, 0x82 when stopped
  // or paused. The default is the repeat key.
  switch (key) {
    case kKeyMedia: return 0x88;
    case kKeyStop: return 0x83;
    case kKeyPlay: return m_nState[m_nPlayer] == 1 ? 0x84 : 0x82;
    case kKeyPrevious: return 0x85;
    case kKeyNext: return 0x86;
    default: return 0x87;
  }
}

void CManager_Control_CDP::SendKey(int code) {
  const int p = m_nPlayer;
  // Without a link, or with a model above 3, which is not a CD player, the key is dropped.
  if (!m_pNetwork || m_nModel[p] > 3) return;
  int value = 0;
  if (code == 0x89) {
    // 0x89 carries the typed track and is not sent for track 0; the other codes go with value 0.
    if (m_nTrack[p] <= 0) return;
    value = m_nTrack[p];
  }
  m_pNetwork->SendRemoteDeviceKey(kDeviceKind, code, p, value);
}

// Builds a track number in m_nTrack, the first figure replacing what was there. With a count of
// 120, typing 1, 2, 5 gives 1, 12, then 125, which is cut to 120; the figure count returns to 0,
// so the next figure starts a new number. A fourth figure also starts afresh.
void CManager_Control_CDP::TypeFigure(int d) {
  const int p = m_nPlayer;
  if (m_nFigures[p] > 2) m_nFigures[p] = m_nTrack[p] = 0;
  m_nTrack[p] = m_nFigures[p] == 0 ? d : 10 * m_nTrack[p] + d;
  ++m_nFigures[p];
  if (m_nTrackCount[p] < m_nTrack[p]) {
    m_nTrack[p] = m_nTrackCount[p];
    m_nFigures[p] = 0;
  }
  // Painted directly because PaintTrack would show the track count, not the typed number, while
  // the player is stopped.
  Redraw([&](CDC* dc) { PaintNumber(dc, m_nTrack[p]); });
}

void CManager_Control_CDP::OnLButtonDown(UINT nFlags, CPoint point) {
  // The player buttons answer every role.
  if (const int i = HitTest(kPlayerRect, kPlayers, point); i >= 0) {
    // Selecting a player is local to this panel; nothing is sent to the console.
    const int old = m_nPlayer;
    m_nPlayer = i;
    Redraw([&](CDC* dc) {
      PaintPlayerButton(dc, old, false);
      PaintPlayerButton(dc, i, true);
      PaintMedia(dc);
      PaintTrack(dc);
      PaintRepeat(dc, false);
      PaintDisc(dc);
      PaintPlayKey(dc, m_nState[i] == 2 ? 2 * kPlayWidth : 0);
    });
  } else if (!KeysAllowed()) {
    // Clears both held keys, so the coming button release sends nothing.
    m_nKeyHeld = m_nPadHeld = -1;
  } else if (const int k = HitTest(kKeyRect, kKeys, point); k >= 0) {
    PressKey(k, [this](CDC* dc, int key, bool held) { PaintKey(dc, key, held); });
  } else {
    for (int key = 0; key < kPadKeys; ++key) {
      if (!PadRect(key).PtInRect(point)) continue;
      const int p = m_nPlayer;
      // Pad keys 0..8 are the figures 1 to 9 and key 9 is the figure 0. Key 10 clears the number,
      // and key 11 sends it when released.
      if (key <= 9) {
        TypeFigure(key == 9 ? 0 : key + 1);
      } else if (key == 10) {
        m_nFigures[p] = m_nTrack[p] = 0;
        Redraw([&](CDC* dc) { PaintTrack(dc); });
      } else {
        // Ends the typing but keeps the number, which OnLButtonUp still has to send.
        m_nFigures[p] = 0;
      }
      m_nPadHeld = key;
      Redraw([&](CDC* dc) { PaintPad(dc, key, true); });
      break;
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// Keys act on release, wherever the mouse then is.
void CManager_Control_CDP::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nKeyHeld >= 0) {
    const int k = m_nKeyHeld;
    const bool wasPlaying = m_nState[m_nPlayer] == 1;
    SendKey(KeyCode(k));
    Redraw([&](CDC* dc) {
      // Shows the expected outcome ahead of the answer: the paused cell if the player was playing,
      // the plain one otherwise. m_nState stays as it was until the answer comes.
      if (k == kKeyPlay)
        PaintPlayKey(dc, wasPlaying ? 2 * kPlayWidth : 0);
      else
        PaintKey(dc, k, false);
      PaintMedia(dc);
    });
    m_nKeyHeld = -1;
  }
  if (m_nPadHeld >= 0) {
    const int key = m_nPadHeld;
    Redraw([&](CDC* dc) { PaintPad(dc, key, false); });
    if (key == 11) SendKey(0x89);
    m_nPadHeld = -1;
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- drawing ------------------------------------------------------------------------------------

void CManager_Control_CDP::PaintPlayerButton(CDC* dc, int i, bool selected) {
  if (i >= 0 && i < kPlayers)
    DrawCell(dc, g_ImgContainer.m_Bmp_Control_num, kPlayerRect[i], kCell * (i + 1), selected ? 0 : kRow);
}

void CManager_Control_CDP::PaintKey(CDC* dc, int k, bool held) {
  if (k == kKeyPlay) {
    const int state = m_nState[m_nPlayer];
    // Held while stopped uses cell 0, the same as released, so a press on a stopped player shows
    // no change.
    PaintPlayKey(dc, !held ? (state == 2 ? 2 * kPlayWidth : 0) : state == 1 ? kPlayWidth : state == 2 ? 3 * kPlayWidth : 0);
  } else if (k == kKeyRepeat) {
    PaintRepeat(dc, held);
  } else {
    DrawCell(dc, g_ImgContainer.m_Bmp_Control_num, kKeyRect[k], kKeyCellX[k], held ? 0 : kRow);
  }
}

void CManager_Control_CDP::PaintPlayKey(CDC* dc, int cellX) {
  DrawCell(dc, g_ImgContainer.m_Bmp_CDP_Play, kKeyRect[kKeyPlay], cellX, 0);
}

void CManager_Control_CDP::PaintRepeat(CDC* dc, bool held) {
  const int mode = m_nRepeat[m_nPlayer];
  if (mode >= 0 && mode <= 4)
    DrawCell(dc, g_ImgContainer.m_Bmp_Control_num, kKeyRect[kKeyRepeat], kRepeatCellX[mode], held ? 0 : kRow);
}

void CManager_Control_CDP::PaintPad(CDC* dc, int key, bool held) {
  DrawCell(dc, g_ImgContainer.m_Bmp_Control_num, PadRect(key), kdev::KeypadCellX(key), held ? 0 : kRow);
}

void CManager_Control_CDP::PaintNumber(CDC* dc, int n) {
  if (n < 0 || n > 999) return;  // the cells keep what they show
  // 268 splits into 2, 6 and 8, whose cells start at x 12, 36 and 48.
  const int figures[3] = {n / 100, n / 10 % 10, n % 10};
  for (int f = 0; f < 3; ++f) DrawCell(dc, g_ImgContainer.m_Bmp_CDP_Num, kDigitRect[f], 6 * figures[f], 0);
}

void CManager_Control_CDP::PaintTrack(CDC* dc) {
  const int p = m_nPlayer;
  PaintNumber(dc, m_nState[p] != 0 ? m_nTrack[p] : m_nTrackCount[p]);
}

void CManager_Control_CDP::PaintMedia(CDC* dc) {
  const int k = m_nMediaKind[m_nPlayer];
  if (k < 0 || k > 7) return;  // no label for a kind the answer made up
  // Kinds 0..5 lie 36 pixels apart, so kind 5 starts at 180; kinds 6 and 7 are off that grid and
  // have their own positions.
  DrawCell(dc, g_ImgContainer.m_Bmp_disk_num, kMediaRect, k == 6 ? 217 : k == 7 ? 254 : 36 * k, 0);
}

void CManager_Control_CDP::PaintDisc(CDC* dc) {
  const int p = m_nPlayer, roll = m_nRoll[p];
  DrawCell(dc, g_ImgContainer.m_Bmp_Deck_rolling, kDiscRect, roll >= 0 && roll <= 9 ? kDiscWidth * roll : kStillDiscX, 0);
  static constexpr int kLabelX[3] = {102, 68, 136};
  const int state = m_nState[p];
  // The label follows the state: 0 stopped, 1 playing, 2 paused.
  if (state >= 0 && state <= 2) DrawCell(dc, g_ImgContainer.m_Bmp_Deck_lcd, kLabelRect, kLabelX[state], 0);
}

void CManager_Control_CDP::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  // Paints just the parts that depend on the shown player over the background; the keypad and the
  // stop, media and skip keys are not drawn here.
  kdev::ComposePanel(pDC, g_ImgContainer.m_Bmp_CDP_bk, kCdSlotY, [&](CDC* mem) {
    PaintPlayerButton(mem, m_nPlayer, true);
    PaintTrack(mem);
    PaintRepeat(mem, false);
    PaintPlayKey(mem, m_nState[m_nPlayer] == 2 ? 2 * kPlayWidth : 0);
    PaintMedia(mem);
    PaintDisc(mem);
  });
}
