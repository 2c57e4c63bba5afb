#pragma once
// The CD player panel of the control page (device slot 0 of tab 3): up to six CD players of the
// source table, one shown at a time with its play state, turning disc, track number, repeat mode
// and medium (CD, USB, DRP). Six small buttons choose the player; transport buttons and a
// twelve-key keypad become source-device key frames to the player's port, by its model and
// medium. The players' answers, handed over by the control page, set the shown state and the
// status words that remote clients download.
#include <vector>

#include "platform/ui/ui.h"

class CNetwork_Wnd;
class COnlyBmp;

class CManager_Control_CDP : public CWnd {
 public:
  static constexpr UINT kId = 1603;
  static constexpr int kSlots = 6;
  static constexpr int kWidth = 319, kHeight = 65;
  static constexpr UINT_PTR kDiscTimer = 3020;  // + slot
  static constexpr UINT kDiscMs = 1000;
  static constexpr int kStillDisc = 10;
  static constexpr DWORD kKeyPauseMs = 100;
  enum Command {
    kMediaSelect = 1036, kPlay = 1037, kPause = 1038, kStop = 1039, kPrevious = 1040, kNext = 1041,
    kRepeat = 1042, kPlayTyped = 1043, kKey01 = 1087,
  };
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2, kStepBack = 3, kStepOn = 4 };
  enum Transport { kMediaButton, kStopButton, kPlayButton, kPreviousButton, kNextButton, kRepeatButton, kTransports };

  struct _cdp_player {
    BYTE byPort;       // 0x00..0x30; 0xFF no player
    int nModel;        // source Type 0..3
    int nMedia;        // 0 CD, 6 USB, 7 DRP
    int nState;        // State
    int nRepeat;       // 0..4
    int nTrackCount;
    int nTrack;        // reported, or typed on the keypad
    int nTyped;        // digits typed so far
    int nDisc;         // animation frame 0..9, kStillDisc
    int nSavedTrack;   // kept for the control page while the schedule borrows the player
    int nSavedState;
  };

  CManager_Control_CDP();
  ~CManager_Control_CDP() override;

  // Fills the layout rectangles.
  void InitLayout();
  // The players from the source table (sources 1..10 in use with a CD model and Port 1..4, at
  // most six); slots beyond them become empty.
  void FillPlayers();
  // FillPlayers, then every player's start-up keys, 100 ms after each frame.
  void LoadPlayers();
  // The panel's picture at (0,0) of the page's content.
  void Draw(CDC* pDC);
  void OnSourceStatus(int slot, const BYTE* record, int length);
  void OnSourceAnswer(int slot, const BYTE* record, int length);
  void DoCommand(int id);
  // The first slot whose port code is `port`; -1 none.
  int FindSlot(BYTE port) const;

  _cdp_player m_Player[kSlots];
  int m_nSelected;
  int m_nPressedKey;
  int m_nPressedButton;
  BYTE m_bShown;
  CNetwork_Wnd* m_pNetwork;
  COnlyBmp* m_pNumBmp;      // "Control_num.bmp"
  COnlyBmp* m_pDigitBmp;    // "CDP_Num.bmp"
  COnlyBmp* m_pPlayBmp;     // "CDP_Play.bmp"
  COnlyBmp* m_pChannelBmp;  // "CDP_channel.bmp", handed over, not drawn
  COnlyBmp* m_pMediaBmp;    // "disk_num.bmp"
  COnlyBmp* m_pDiscBmp;     // "Deck_rolling.bmp"
  int m_nDrpChannel;        // 1..6, the DRP channel of the last select

  CRect m_rcPlayer[kSlots];
  CRect m_rcTransport[kTransports];
  CRect m_rcKey[12];
  CRect m_rcDisc, m_rcLabel, m_rcMedia, m_rcDrpButton, m_rcKey01;
  CRect m_rcDigit[3];

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The source of each player slot (the list the remote clients number their players by too).
  static std::vector<int> PlayerSources();
  bool HasPlayer(int slot) const;
  void SendStartupKeys(int slot);
  void EnterDigit(int digit);
  void RunTransport(int button);
  // What the panel shows after a status or an answer for the slot.
  void ShowReport(int slot);
  void SetState(int slot, int state, int number);
  void StartDisc(int slot, bool run);

  // Drawing, at (x, y) of the DC: the panel's own window or the composed picture.
  void PaintPlayerButton(CDC* dc, int i, bool selected);
  void PaintKey(CDC* dc, int k, bool pressed);
  void PaintTransport(CDC* dc, int b, bool pressed);
  void PaintRepeat(CDC* dc, bool pressed);
  void PaintPlayButton(CDC* dc, int cellX);
  void PaintDisc(CDC* dc);
  void PaintMedia(CDC* dc);
  void PaintTrack(CDC* dc);
  void PaintNumber(CDC* dc, int number);
  int PlayCellShown() const;
  // A partial redraw onto the panel's window, while it is shown.
  template <typename F>
  void Redraw(F paint);
};
