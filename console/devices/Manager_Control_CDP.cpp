/*
 * Runs one panel of buttons, keypad and display for several disc players, of which m_nSelected is
 * the one shown and operated. FillPlayers builds the player records from the source table, the
 * mouse handlers change the selected record and send keys through m_pNetwork, and the answers
 * update the same records through SetState and ShowReport. InitLayout has to set the rectangles
 * before clicks or painting can work. Changes are painted at once through Redraw, while Draw
 * builds the whole panel from the same records.
 */
#include "console/devices/Manager_Control_CDP.h"

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "common/panels/CdPlayerList.h"
#include "common/panels/PanelCommon.h"
#include "console/shell/Message_Dlg.h"
#include "console/config/SystemConfig.h"
#include "console/devices/SourceKeys.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "platform/sys/clock.h"
#include "platform/ui/menu.h"

using namespace kdev;

namespace {

// Button cells in the picture stand in two rows: the upper one, at 0, is pressed or selected, and
// the lower one, at kRow, is the resting look.
constexpr int kCell = 15, kRow = 13;
// "Control_num.bmp": the transport buttons' cells (media, stop, -, previous, next) and the
// repeat button's 76-pixel cells by mode.
constexpr int kTransportCellX[] = {225, 195, 0, 180, 210};
// Indexed by nRepeat, so the order follows the mode numbers and not the places in the picture.
constexpr int kRepeatCellX[] = {392, 240, 316, 468, 544};
constexpr int kRepeatWidth = 76;
constexpr int kPlayWidth = 38;
constexpr int kDiscWidth = 57, kDiscHeight = 19;
const wchar_t* const kSystem = L" System : ";

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Control_CDP, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CManager_Control_CDP::CManager_Control_CDP()
    : m_nSelected(0),
      m_nPressedKey(-1),
      m_nPressedButton(-1),
      m_bShown(0),
      m_pNetwork(nullptr),
      m_pNumBmp(nullptr),
      m_pDigitBmp(nullptr),
      m_pPlayBmp(nullptr),
      m_pChannelBmp(nullptr),
      m_pMediaBmp(nullptr),
      m_pDiscBmp(nullptr),
      m_nDrpChannel(1) {
  // A port of kNoPort is the sole mark of an empty slot; HasPlayer tests nothing else.
  for (_cdp_player& p : m_Player) p = _cdp_player{kNoPort, 0, kMediaCd, kStopped, 0, 0, 0, 0, kStillDisc, 0, 0};
}

CManager_Control_CDP::~CManager_Control_CDP() = default;

void CManager_Control_CDP::InitLayout() {
  for (int i = 0; i < kSlots; ++i) {
    // Three buttons to a row: slot 4 lies at left 20, top 40.
    const int left = 4 + 16 * (i % 3), top = i < 3 ? 26 : 40;
    m_rcPlayer[i].SetRect(left, top, left + 15, top + 13);
  }
  m_rcTransport[kMediaButton].SetRect(153, 6, 168, 19);
  m_rcTransport[kStopButton].SetRect(214, 6, 229, 19);
  m_rcTransport[kPlayButton].SetRect(172, 6, 210, 36);
  m_rcTransport[kPreviousButton].SetRect(153, 23, 168, 36);
  m_rcTransport[kNextButton].SetRect(214, 23, 229, 36);
  m_rcTransport[kRepeatButton].SetRect(153, 40, 229, 53);
  for (int k = 0; k < 12; ++k) m_rcKey[k] = KeypadKeyRect(k, 236);
  m_rcDisc.SetRect(74, 14, 131, 33);
  m_rcLabel.SetRect(87, 19, 120, 28);
  m_rcMedia.SetRect(65, 37, 101, 43);
  // Covers the media picture and six pixels to its right, so in DRP mode a click on that picture
  // steps the channel.
  m_rcDrpButton.SetRect(65, 37, 107, 43);
  for (int d = 0; d < 3; ++d) m_rcDigit[d].SetRect(111 + 8 * d, 41, 117 + 8 * d, 50);
  m_rcKey01.SetRect(10, 8, 40, 18);
}

bool CManager_Control_CDP::HasPlayer(int slot) const {
  return slot >= 0 && slot < kSlots && m_Player[slot].byPort != kNoPort;
}

// Empty slots hold kNoPort too, so that value is excluded; otherwise a search for it would return
// the first empty slot.
int CManager_Control_CDP::FindSlot(BYTE port) const {
  for (int s = 0; s < kSlots; ++s)
    if (m_Player[s].byPort == port && port != kNoPort) return s;
  return -1;
}

// ---- players ---------------------------------------------------------------------------------------

std::vector<int> CManager_Control_CDP::PlayerSources() {
  // One fact is pushed for each source, used or not, so positions in this list equal indexes in
  // m_Sources. The result is used as such indexes by FillPlayers and OnContextMenu, which keeps
  // slot and source matched in both.
  std::vector<CdSourceFacts> facts;
  for (int j = 0; j < MAX_DEVICE_SOURCE; ++j) {
    const _source_info& s = g_SystemConfig.m_Sources[j];
    facts.push_back({s.bUse != 0, s.nPort, s.nType});
  }
  return CdPlayerSources(facts);
}

// Refreshes only port, model and medium of a filled slot; state, track numbers and repeat mode
// stay as they were.
void CManager_Control_CDP::FillPlayers() {
  int n = 0;
  for (int j : PlayerSources()) {
    const _source_info& s = g_SystemConfig.m_Sources[j];
    _cdp_player& p = m_Player[n++];
    p.byPort = PortCode(s.nPort);
    p.nModel = s.nType;
    p.nMedia = kMediaCd;
  }
  // A source that is gone leaves no player behind that would still get keys.
  for (; n < kSlots; ++n) {
    // The disc timer is stopped before the record is cleared, or it would go on turning the disc
    // of an empty slot.
    StartDisc(n, false);
    m_Player[n] = _cdp_player{kNoPort, 0, kMediaCd, kStopped, 0, 0, 0, 0, kStillDisc, 0, 0};
  }
  // Falls back to slot 0 even when that one is empty too, which is why later code still checks the
  // port of the selected player.
  if (!HasPlayer(m_nSelected)) m_nSelected = 0;
}

// Needs a filled slot, since port and model decide what is sent. The two repeating branches sleep
// after each key and hold up the calling thread for five or three pauses; the K4 branch sends once
// and does not wait.
void CManager_Control_CDP::SendStartupKeys(int slot) {
  const _cdp_player& p = m_Player[slot];
  switch (p.nModel) {
    case kModelK4:
      if (m_pNetwork) m_pNetwork->SendCdpKey(p.byPort, kModelK4, 1163, 0);
      return;
    case kModelK3:
      for (int i = 0; i < 5; ++i) {
        QueueSourceKey(m_pNetwork, p.byPort, 0x13, 0x49);
        ::Sleep(kKeyPauseMs);
      }
      return;
    default:
      for (int i = 0; i < 3; ++i) {
        QueueSourceKey(m_pNetwork, p.byPort, CdClass(p.nModel, kMediaCd), 0x29);
        ::Sleep(kKeyPauseMs);
      }
      return;
  }
}

void CManager_Control_CDP::LoadPlayers() {
  // The records must be filled first, because HasPlayer and the keys sent depend on their ports
  // and models.
  FillPlayers();
  for (int s = 0; s < kSlots; ++s)
    if (HasPlayer(s)) SendStartupKeys(s);
}

// ---- commands ----------------------------------------------------------------------------------------

void CManager_Control_CDP::DoCommand(int id) {
  const int s = m_nSelected;
  _cdp_player& p = m_Player[s];
  g_EventLog.LogEvent(kSystem, L"PORT(%x) Index : %d type : %d", p.byPort, s, p.nMedia);
  // Leaves before the switch, so without a network or a player the track number does not step
  // either.
  if (!m_pNetwork || p.byPort == kNoPort) return;
  switch (id) {
    case kMediaSelect: {
      // RunTransport has already moved nMedia on, so the value stands for the medium wanted now: a
      // K4 going from CD to USB sends 7. Models other than K2, K3 and K4 get nothing.
      int value = 0;
      if (p.nModel == kModelK3) {
        value = 4;
      } else if (p.nModel == kModelK2 || p.nModel == kModelK4) {
        if (p.nMedia == kMediaCd) value = 3;
        else if (p.nMedia == kMediaUsb) value = 7;
        else if (p.nMedia == kMediaDrp) value = 8;
        else return;
      } else {
        return;
      }
      m_pNetwork->SendCdpKey(p.byPort, p.nModel, kMediaSelect, value);
      return;
    }
    case kPrevious:
    case kNext:
      // The track wraps at both ends: with 12 tracks, previous from 1 gives 12 and next from 12
      // gives 1.
      if (id == kPrevious) {
        if (--p.nTrack < 1) p.nTrack = p.nTrackCount;
      } else if (++p.nTrack > p.nTrackCount) {
        p.nTrack = 1;
      }
      // K4 is sent the step itself, while the other models are sent the new track number as
      // digits, so for them the number kept here decides which track is asked for.
      if (p.nModel == kModelK4)
        SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, id);
      else
        SendNumerals(m_pNetwork, p.byPort, CdClass(p.nModel, p.nMedia), p.nTrack);
      return;
    case kPlayTyped:
      SendNumerals(m_pNetwork, p.byPort, CdClass(p.nModel, p.nMedia), p.nTrack);
      return;
    default:
      SendCdCommand(m_pNetwork, p.byPort, p.nModel, p.nMedia, id);
      return;
  }
}

// ---- the mouse ---------------------------------------------------------------------------------------

void CManager_Control_CDP::OnLButtonDown(UINT nFlags, CPoint point) {
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  _cdp_player* p = &m_Player[m_nSelected];
  // The channel runs 1..6 and is raised before it is sent, so the first click after construction
  // selects 2. The one counter serves all slots.
  if (m_rcDrpButton.PtInRect(point) && p->byPort != kNoPort && p->nModel == kModelK4 && p->nMedia == kMediaDrp) {
    if (++m_nDrpChannel > 6) m_nDrpChannel = 1;
    if (m_pNetwork) m_pNetwork->SendCdpSelect(p->byPort, m_nDrpChannel);
  }
  for (int i = 0; i < kSlots; ++i) {
    if (!m_rcPlayer[i].PtInRect(point) || !HasPlayer(i)) continue;
    const int old = m_nSelected;
    m_nSelected = i;
    // The pointer follows the new selection, because the checks for buttons and keys below still
    // use it.
    p = &m_Player[i];
    Redraw([&](CDC* dc) {
      // The old button is painted first: when the selected player is clicked again, old and new
      // are the same and the last call must leave it selected.
      PaintPlayerButton(dc, old, false);
      PaintPlayerButton(dc, i, true);
      PaintMedia(dc);
      PaintTrack(dc);
      PaintRepeat(dc, false);
      PaintDisc(dc);
      PaintPlayButton(dc, PlayCellShown());
    });
    break;
  }
  const bool player = p->byPort != kNoPort;
  // Only one button can be held at a time. The capture makes sure the release arrives here even if
  // the mouse has left the window.
  if (m_nPressedButton < 0 && player) {
    for (int b = 0; b < kTransports; ++b) {
      if (!m_rcTransport[b].PtInRect(point)) continue;
      m_nPressedButton = b;
      Redraw([&](CDC* dc) { PaintTransport(dc, b, true); });
      SetCapture();
      break;
    }
  }
  if (m_nPressedKey < 0 && player) {
    for (int k = 0; k < 12; ++k) {
      if (!m_rcKey[k].PtInRect(point)) continue;
      // Keys 0..8 are the digits 1..9 and key 9 is the digit 0. Key 10 clears the number, and key
      // 11 sends it when the button is released.
      if (k <= 9) {
        EnterDigit(k == 9 ? 0 : k + 1);
      } else if (k == 10) {
        p->nTyped = 0;
        p->nTrack = 0;
        Redraw([&](CDC* dc) { PaintTrack(dc); });
      } else {
        // Ends the entry so that the next digit starts a new number; nTrack stays, as the release
        // still has to send it.
        p->nTyped = 0;
      }
      m_nPressedKey = k;
      Redraw([&](CDC* dc) { PaintKey(dc, k, true); });
      SetCapture();
      break;
    }
  }
  // This area has no pressed look and acts on the press itself, without capture or release.
  if (m_rcKey01.PtInRect(point)) DoCommand(kKey01);
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_CDP::OnLButtonUp(UINT nFlags, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The action follows wherever the mouse is released, as the point is not compared with the
  // button's rectangle again.
  if (m_nPressedKey >= 0) {
    const int k = m_nPressedKey;
    m_nPressedKey = -1;
    Redraw([&](CDC* dc) { PaintKey(dc, k, false); });
    if (k == 11) DoCommand(kPlayTyped);
  }
  if (m_nPressedButton >= 0) {
    const int b = m_nPressedButton;
    m_nPressedButton = -1;
    // Runs before the painting, which shows the state, repeat mode and medium that the command
    // leaves behind.
    RunTransport(b);
    Redraw([&](CDC* dc) {
      if (b == kPlayButton) {
        const int state = m_Player[m_nSelected].nState;
        PaintPlayButton(dc, state == kPlaying ? 2 * kPlayWidth : 0);
      } else if (b == kRepeatButton) {
        PaintRepeat(dc, false);
      } else {
        PaintTransport(dc, b, false);
      }
      PaintMedia(dc);
    });
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// Builds the number digit by digit and limits it to the track count. With 12 tracks, 1 and then 5
// make 15, which becomes 12 and ends the entry, so the next digit starts afresh.
void CManager_Control_CDP::EnterDigit(int digit) {
  _cdp_player& p = m_Player[m_nSelected];
  // Three digits are the most: with 250 tracks, 1, 2, 3 give 123, and a following 4 starts again
  // as 4.
  if (p.nTyped > 2) {
    p.nTyped = 0;
    p.nTrack = 0;
  }
  p.nTrack = p.nTyped == 0 ? digit : 10 * p.nTrack + digit;
  ++p.nTyped;
  if (p.nTrack > p.nTrackCount) {
    p.nTrack = p.nTrackCount;
    p.nTyped = 0;
  }
  // The typed number shows even while stopped, where the count is shown otherwise.
  Redraw([&](CDC* dc) { PaintNumber(dc, p.nTrack); });
}

void CManager_Control_CDP::RunTransport(int button) {
  const int s = m_nSelected;
  _cdp_player& p = m_Player[s];
  switch (button) {
    case kMediaButton:
      // Goes round from CD to USB to DRP and back to CD for K2 and K4. The other models keep their
      // medium here and get a new one only from an answer.
      if (p.nModel == kModelK2 || p.nModel == kModelK4)
        p.nMedia = p.nMedia == kMediaCd ? kMediaUsb : (p.nMedia == kMediaUsb ? kMediaDrp : kMediaCd);
      DoCommand(kMediaSelect);
      break;
    case kStopButton:
      // The record changes at once, without waiting for the player; the next answer overwrites the
      // state through SetState.
      p.nDisc = kStillDisc;
      StartDisc(s, false);
      p.nState = kStopped;
      DoCommand(kStop);
      // K4 gets a second key after the stop. The pause between the two blocks this thread.
      if (p.nModel == kModelK4 && m_pNetwork) {
        ::Sleep(kKeyPauseMs);
        m_pNetwork->SendCdpKey0F(p.byPort);
      }
      break;
    case kPlayButton:
      // The button alternates between pause and play. With a track count of 0 a player that is not
      // playing stays as it is, and nothing is sent.
      if (p.nState == kPlaying) {
        p.nState = kPaused;
        StartDisc(s, false);
        DoCommand(kPause);
      } else if (p.nTrackCount != 0) {
        // A paused disc goes on from the picture it stopped at; from any other state it starts
        // anew.
        if (p.nState != kPaused) p.nDisc = kStillDisc;
        StartDisc(s, true);
        p.nState = kPlaying;
        DoCommand(kPlay);
      }
      break;
    case kPreviousButton:
      // A stepping state has no label picture in PaintDisc, and since it is not kStopped,
      // PaintTrack shows the track and not the count.
      p.nState = kStepBack;
      DoCommand(kPrevious);
      break;
    case kNextButton:
      p.nState = kStepOn;
      DoCommand(kNext);
      break;
    case kRepeatButton:
      if (p.nModel == kModelK3) {
        // Each entry is the mode that follows its index, giving the round 0, 3, 4, 1, 2 and back
        // to 0. The other models go 0, 1, 2 and back to 0.
        static constexpr int kNextMode[5] = {3, 2, 0, 4, 1};
        p.nRepeat = p.nRepeat >= 0 && p.nRepeat < 5 ? kNextMode[p.nRepeat] : p.nRepeat;
      } else if (p.nRepeat >= 0 && p.nRepeat <= 2) {
        p.nRepeat = (p.nRepeat + 1) % 3;
      }
      DoCommand(kRepeat);
      break;
    default:
      break;
  }
}

void CManager_Control_CDP::OnContextMenu(CWnd*, CPoint point) {
  CPoint at = point;
  // The click comes in screen coordinates; the rectangles need client ones, while the menu below
  // takes the original point.
  ScreenToClient(&at);
  for (int i = 0; i < kSlots; ++i) {
    if (!m_rcPlayer[i].PtInRect(at)) continue;
    // The player of the slot, by the list the keys go by.
    const std::vector<int> sources = PlayerSources();
    if (i >= static_cast<int>(sources.size())) return;
    CMenu menu;
    menu.CreatePopupMenu();
    CString name;
    name.Format(L"%s", g_SystemConfig.m_Sources[sources[static_cast<std::size_t>(i)]].szName);
    // The item only shows the source's name: its id is 0 and the message map handles no command.
    menu.AppendMenu(MF_STRING, 0, name);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    return;
  }
}

// Each slot has its own timer id, kDiscTimer plus the slot, so discs of several players can turn
// independently.
void CManager_Control_CDP::StartDisc(int slot, bool run) { RunTimer(this, kDiscTimer + slot, kDiscMs, run); }

void CManager_Control_CDP::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent < kDiscTimer || nIDEvent >= kDiscTimer + kSlots) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  const int s = static_cast<int>(nIDEvent - kDiscTimer);
  _cdp_player& p = m_Player[s];
  // The ten pictures 0..9 repeat. The count goes on for players that are not selected, but only
  // the selected one is painted.
  if (++p.nDisc > 9) p.nDisc = 0;
  if (s == m_nSelected) Redraw([&](CDC* dc) { PaintDisc(dc); });
}

// ---- answers -----------------------------------------------------------------------------------------

void CManager_Control_CDP::SetState(int slot, int state, int number) {
  _cdp_player& p = m_Player[slot];
  p.nState = state;
  // The number means two things: the count of tracks when stopped, otherwise the current track. A
  // stop report of 12 sets nTrackCount to 12 and leaves nTrack alone.
  if (state == kStopped) {
    p.nTrackCount = number;
    g_SystemConfig.m_nCdpTrackCount[slot] = number;
  } else {
    p.nTrack = number;
  }
}

void CManager_Control_CDP::OnSourceStatus(int slot, const BYTE* r, int length) {
  // Four bytes are the least, because r[3] is read below.
  if (!HasPlayer(slot) || !r || length < 4) return;
  _cdp_player& p = m_Player[slot];
  p.nMedia = r[1] == 8 ? kMediaUsb : ((r[1] & 0x10) ? kMediaDrp : kMediaCd);
  // The low two bits of r[2] are the high part of the number. Bytes 0x04, 0x0C mean playing track
  // 12; bytes 0x01, 0x05 mean stopped with 256 + 5 = 261 tracks.
  const int nibble = r[2] & 0x0F;
  const int state = nibble == 4 ? kPlaying : (nibble == 8 ? kPaused : kStopped);
  const int number = (r[2] & 3) * 256 + r[3];
  SetState(slot, state, number);
  auto& word = g_GrolbalControl.m_CdpState[slot];
  word[0] = static_cast<BYTE>(state);
  word[1] = static_cast<BYTE>(p.nMedia);
  // The number is split low byte first: 261 is stored as 5 and 1.
  word[2] = static_cast<BYTE>(number & 0xFF);
  word[3] = static_cast<BYTE>(number >> 8);
  ShowReport(slot);
}

void CManager_Control_CDP::OnSourceAnswer(int slot, const BYTE* r, int length) {
  if (!HasPlayer(slot) || !r || length < 3) return;
  _cdp_player& p = m_Player[slot];
  const BYTE cls = r[1], sub = r[2];
  // These defaults describe the shortest form: state in byte 3, number in bytes 4 and 5, so six
  // bytes are needed. The longer forms move both places on by three or six bytes.
  int stateAt = 3, highAt = 4, media = kMediaCd, need = 6;
  bool five = false;
  // Empty on purpose of the chain: this form is accepted with the defaults as they stand, while
  // unknown ones end in the return below.
  if (sub == 0x01 && (cls == 0x10 || cls == 0x11)) {
  } else if (cls == 0x11 && sub == 0x11) {
    stateAt = 6, highAt = 7, media = kMediaUsb, need = 9;
  } else if (cls == 0x11 && sub == 0x15) {
    stateAt = 9, highAt = 10, media = kMediaDrp, need = 12;
  } else if (sub == 0x01 && (cls == 0x13 || cls == 0x3B)) {
    five = true, need = 7;
  } else {
    return;
  }
  // An answer shorter than what its class and sub-code read is no answer.
  if (length < need) return;
  // Here the medium is sent in byte 6, counted from 1, which is why this form needs seven bytes.
  if (five) media = r[6] - 1;
  const BYTE sb = r[stateAt];
  // Bit 0 tells whether the player runs, and bit 1 counts only then: 0x01 is playing, 0x03 is
  // paused, 0x02 is stopped.
  const int state = !(sb & 1) ? kStopped : ((sb & 2) ? kPaused : kPlaying);
  if (five) {
    // This form has three repeat bits for five modes: 0x09 is playing with mode 4. The other form
    // has two bits for three modes, and with both set the old mode stays.
    switch (sb & 0x1C) {
      case 0x00: p.nRepeat = 0; break;
      case 0x04: p.nRepeat = 3; break;
      case 0x08: p.nRepeat = 4; break;
      case 0x0C: p.nRepeat = 1; break;
      default: p.nRepeat = 2; break;
    }
  } else {
    switch (sb & 0x0C) {
      case 0x00: p.nRepeat = 0; break;
      case 0x04: p.nRepeat = 1; break;
      case 0x08: p.nRepeat = 2; break;
      default: break;
    }
  }
  p.nMedia = media;
  // The high byte adds 256 only when it is exactly 1: bytes 1 and 44 give 300.
  int number = (r[highAt] == 1 ? 256 : 0) + r[highAt + 1];
  const bool noNumber = media == kMediaUsb && !five && !(sb & 0x80);
  if (noNumber) number = 0;
  SetState(slot, state, number);
  // SetState sets only one of the two numbers, depending on the state, so both are cleared here
  // along with the count in g_SystemConfig.
  if (noNumber) {
    p.nTrackCount = p.nTrack = 0;
    g_SystemConfig.m_nCdpTrackCount[slot] = 0;
  }
  // An answer of class 0x3B updates the panel but leaves the shared state bytes as they are.
  if (cls != 0x3B) {
    auto& word = g_GrolbalControl.m_CdpState[slot];
    word[0] = static_cast<BYTE>(state);
    word[1] = static_cast<BYTE>(media);
    word[2] = static_cast<BYTE>(number & 0xFF);
    word[3] = static_cast<BYTE>(number >> 8);
  }
  ShowReport(slot);
}

// Runs the disc timer for whichever slot reported, but paints only the selected one. A stop resets
// the disc picture, while a pause just halts it so that play can go on from there.
void CManager_Control_CDP::ShowReport(int s) {
  _cdp_player& p = m_Player[s];
  if (p.nState == kStopped) {
    StartDisc(s, false);
    p.nDisc = kStillDisc;
  } else {
    StartDisc(s, p.nState == kPlaying);
  }
  if (s != m_nSelected) return;
  Redraw([&](CDC* dc) {
    PaintTrack(dc);
    if (p.nState == kStopped) {
      PaintTransport(dc, kStopButton, false);
      PaintPlayButton(dc, PlayCellShown());
      PaintDisc(dc);
    } else if (p.nState == kPlaying) {
      PaintPlayButton(dc, PlayCellShown());
    } else if (p.nState == kPaused) {
      PaintPlayButton(dc, PlayCellShown());
      PaintDisc(dc);
    }
    PaintRepeat(dc, false);
    PaintMedia(dc);
  });
}

// ---- drawing -----------------------------------------------------------------------------------------

template <typename F>
void CManager_Control_CDP::Redraw(F paint) {
  // Nothing is painted while the panel is hidden; the records are kept up to date regardless, and
  // Draw shows them later.
  if (!m_bShown || !m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  paint(&dc);
}

void CManager_Control_CDP::PaintPlayerButton(CDC* dc, int i, bool selected) {
  if (!m_pNumBmp || i < 0 || i >= kSlots) return;
  // The first cell of the picture is passed over, so slot 0 starts at x = 15.
  const int x = kCell * (i + 1), top = selected ? 0 : kRow;
  m_pNumBmp->DrawPart(dc, m_rcPlayer[i], CRect(x, top, x + kCell, top + kRow));
}

void CManager_Control_CDP::PaintKey(CDC* dc, int k, bool pressed) {
  if (!m_pNumBmp) return;
  const int x = KeypadCellX(k), top = pressed ? 0 : kRow;
  m_pNumBmp->DrawPart(dc, m_rcKey[k], CRect(x, top, x + kCell, top + kRow));
}

void CManager_Control_CDP::PaintTransport(CDC* dc, int b, bool pressed) {
  if (b == kPlayButton) {
    const int state = m_Player[m_nSelected].nState;
    PaintPlayButton(dc, state == kPlaying ? kPlayWidth : (state == kPaused ? 3 * kPlayWidth : 0));
    return;
  }
  if (b == kRepeatButton) {
    PaintRepeat(dc, pressed);
    return;
  }
  if (!m_pNumBmp) return;
  // The play and repeat buttons have returned by now, so the 0 at the play button's place in the
  // table only keeps the later indexes right.
  const int x = kTransportCellX[b], top = pressed ? 0 : kRow;
  m_pNumBmp->DrawPart(dc, m_rcTransport[b], CRect(x, top, x + kCell, top + kRow));
}

void CManager_Control_CDP::PaintRepeat(CDC* dc, bool pressed) {
  const _cdp_player& p = m_Player[m_nSelected];
  if (!m_pNumBmp || p.byPort == kNoPort || p.nRepeat < 0 || p.nRepeat > 4) return;
  const int x = kRepeatCellX[p.nRepeat], top = pressed ? 0 : kRow;
  m_pNumBmp->DrawPart(dc, m_rcTransport[kRepeatButton], CRect(x, top, x + kRepeatWidth, top + kRow));
}

int CManager_Control_CDP::PlayCellShown() const {
  return m_Player[m_nSelected].nState == kPaused ? 2 * kPlayWidth : 0;
}

void CManager_Control_CDP::PaintPlayButton(CDC* dc, int cellX) {
  if (!m_pPlayBmp || !HasPlayer(m_nSelected)) return;
  m_pPlayBmp->DrawPart(dc, m_rcTransport[kPlayButton], CRect(cellX, 0, cellX + kPlayWidth, 30));
}

void CManager_Control_CDP::PaintDisc(CDC* dc) {
  const _cdp_player& p = m_Player[m_nSelected];
  if (p.byPort == kNoPort) return;
  if (m_pDiscBmp) {
    // Picture 3 starts at 171. A number outside 0..9 takes the cell at 570, right after the ten
    // turning ones.
    const int x = p.nDisc >= 0 && p.nDisc <= 9 ? kDiscWidth * p.nDisc : 570;
    m_pDiscBmp->DrawPart(dc, m_rcDisc, CRect(x, 0, x + kDiscWidth, kDiscHeight));
  }
  COnlyBmp* lcd = g_ImgContainer.m_Bmp_Control_Deck_lcd;
  if (!lcd) return;
  int x = -1;
  if (p.nState == kStopped) x = 102;
  else if (p.nState == kPlaying) x = 68;
  else if (p.nState == kPaused) x = 136;
  // In a stepping state x is still -1, and the label drawn before stays on the panel.
  if (x >= 0) lcd->DrawPart(dc, m_rcLabel, CRect(x, 0, x + 33, 8));
}

void CManager_Control_CDP::PaintMedia(CDC* dc) {
  if (!m_pMediaBmp) return;
  const int k = m_Player[m_nSelected].nMedia;
  const int x = k == kMediaUsb ? 217 : (k == kMediaDrp ? 254 : 36 * k);
  m_pMediaBmp->DrawPart(dc, m_rcMedia, CRect(x, 0, x + 36, 6));
}

void CManager_Control_CDP::PaintTrack(CDC* dc) {
  const _cdp_player& p = m_Player[m_nSelected];
  if (p.byPort != kNoPort) PaintNumber(dc, p.nState != kStopped ? p.nTrack : p.nTrackCount);
}

void CManager_Control_CDP::PaintNumber(CDC* dc, int n) {
  if (!m_pDigitBmp) return;
  // Three digits are always drawn, with leading zeros: 42 becomes 0, 4, 2, taken from x = 0, 24
  // and 12. The clamp keeps each digit within the ten cells.
  n = std::clamp(n, 0, 999);
  const int digits[3] = {n / 100, n % 100 / 10, n % 10};
  for (int d = 0; d < 3; ++d) m_pDigitBmp->DrawPart(dc, m_rcDigit[d], CRect(6 * digits[d], 0, 6 * digits[d] + 6, 10));
}

void CManager_Control_CDP::Draw(CDC* pDC) {
  if (!m_bShown || !pDC) return;
  ComposePanel(pDC, g_ImgContainer.m_Bmp_Control_CDP_bk, 0, [&](CDC* mem) {
    PaintPlayerButton(mem, m_nSelected, true);
    // Without a player only the slot button and the medium are painted over the background,
    // leaving the display parts as the background picture has them.
    if (HasPlayer(m_nSelected)) {
      PaintTrack(mem);
      PaintRepeat(mem, false);
      PaintPlayButton(mem, PlayCellShown());
      PaintDisc(mem);
    }
    PaintMedia(mem);
  });
}
