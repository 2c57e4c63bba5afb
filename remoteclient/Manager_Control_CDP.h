#pragma once
// The CD player panel of the device tab (control id 1603): up to six CD players of the console,
// one shown at a time. Its keys go to the console as device key requests; the players' answers,
// relayed by the console, give each player's state, medium, repeat mode and track numbers. The
// disc turns once a second while its player plays.
#include "remoteclient/DevicePanel.h"

class CManager_Control_CDP : public CDevicePanel {
 public:
  static constexpr UINT kControlId = 1603;
  static constexpr int kPlayers = 6;
  static constexpr int kKeys = 6, kPadKeys = 12;
  static constexpr UINT_PTR kDiscTimer = 3020;  // + player
  static constexpr UINT kDiscMs = 1000;
  static constexpr int kStillDisc = 10;
  static constexpr int kDeviceKind = 1;  // a CD player in the device key request
  enum Key { kKeyMedia, kKeyStop, kKeyPlay, kKeyPrevious, kKeyNext, kKeyRepeat };
  static const CRect kPlayerRect[kPlayers], kKeyRect[kKeys], kDigitRect[3], kMediaRect, kDiscRect, kLabelRect;
  static CRect PadRect(int key);

  CManager_Control_CDP();
  ~CManager_Control_CDP() override;

  // The players from the first download's source table: records 0..9 in use with a CD model
  // (type below 4), in order, at most six.
  void LoadPlayers();
  void SetPlayerModel(int player, int type);
  // The six status records of the download (state, medium, track low byte first).
  void LoadStatus();
  // A player's answer relayed by the console: answer[0] its port, [1] its class, [2] its code and
  // what follows, 39 bytes (zero beyond what the console sent).
  void OnSourceAnswer(int player, const BYTE* answer);
  // The panel's picture at the top of the page's picture, while shown.
  void Draw(CDC* pDC);
  // One device key request for the shown player: the code, with the typed track for 0x89.
  void SendKey(int code);

  int m_nPlayer;
  int m_nState[kPlayers];  // 0 stopped, 1 playing, 2 paused
  int m_nMediaKind[kPlayers];
  int m_nRepeat[kPlayers];
  int m_nTrackCount[kPlayers];
  int m_nTrack[kPlayers];  // the current track, or the number typed
  int m_nFigures[kPlayers];
  int m_nRoll[kPlayers];
  int m_nModel[kPlayers];
  int m_nPadHeld;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  int KeyCode(int key) const;
  void TypeFigure(int figure);
  void RunDisc(int player, bool run);
  void PaintPlayerButton(CDC* dc, int player, bool selected);
  void PaintKey(CDC* dc, int key, bool held);
  void PaintPlayKey(CDC* dc, int cellX);
  void PaintRepeat(CDC* dc, bool held);
  void PaintPad(CDC* dc, int key, bool held);
  void PaintNumber(CDC* dc, int number);
  void PaintTrack(CDC* dc);
  void PaintMedia(CDC* dc);
  void PaintDisc(CDC* dc);
};
