#pragma once
// The device panel of one module channel: a child window of the main dialog that draws the
// control face of the channel's device kind (CD player, deck, tuner, user device) from its
// pictures, turns presses on its keys into key commands for the device, writes them to the
// module port as module frames, and shows the device's state from the status answers the main
// dialog decodes.
#include "common/wire/ZRProtocolCtrl.h"
#include "common/skin/OnlyBmp.h"
#include "linksetup/CDHelper.h"
#include "linksetup/KovFrame.h"
#include "platform/ui/wnd.h"

class CKovexDlg;

class CCDView : public CWnd {
 public:
  // Press indexes: keypad keys 0..11 (numerals 1..9, 0, clear, enter), then the buttons.
  enum {
    kKeyZero = 9,
    kKeyClear = 10,
    kKeyEnter = 11,
    kRepeat = 12,
    kButton13 = 13,
    kStop = 14,
    kButton15 = 15,
    kDiscKindButton = 16,
    kPlay = 17,
    kDisc1 = 18,  // disc buttons 1..6: 18..23
    kPower = 24,
    kRandom = 25,
    kControls = 26,
  };
  // Play states.
  enum { kPlaying = 0, kStopped = 1, kPaused = 2 };
  static constexpr UINT_PTR kRollTimer = 8000;
  static constexpr UINT kRollMs = 700;
  static constexpr int kRollFrames = 10;

  CCDView();
  ~CCDView() override;

  // Stores the parent, takes the id as the device kind, loads the pictures, lays out the kind's
  // controls and creates the window.
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  // A decoded status for this panel's device: kept and shown.
  void ApplyPlayerStatus(const _player_status& status);
  void UpdateFromStatus();

  // The rectangle of a press index; empty where the kind's face has no such control.
  const CRect& ControlRect(int index) const { return m_rcControl[index]; }
  const CRect& DeckButtonRect(bool deckB) const { return deckB ? m_rcDeckB : m_rcDeckA; }

  CWnd* m_pParent = nullptr;
  int m_nDeviceType = 6;
  int m_nModule = 0;
  BYTE m_nChannel = 0;
  bool m_bAssigned = false;
  bool m_bShown = false;
  int m_nPressed = -1;
  int m_nPlayState = kStopped;
  int m_nRepeatMode = 0;
  int m_nRollFrame = 9;
  int m_nDiscKind = 0;
  int m_nTrack = 0;
  int m_nDisc = 0;
  int m_nSelectedDisc = 1;
  int m_nTunerChannel = 0;
  bool m_bNewEntry = true;
  bool m_bPower = false;
  bool m_bRandom = false;
  bool m_bDeckB = false;
  _player_status m_Status;
  int m_nStatusCount = 0;  // answers applied

  CCDHelper m_KeyCmd;
  CKovHelper m_Frame;
  BYTE m_LastCommand[5] = {};

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  enum Picture {
    kBackground,
    kKeys,
    kPlayButton,
    kRolling,
    kRandomLamp,
    kRepeatButton,
    kTrackNumerals,
    kDiscNumber,
    kStateDisplay,
    kPowerLamp,
    kDeckButtons,
    kPictures,
  };
  enum class Face { Cd, Deck, Tuner, User };
  Face FaceOf() const;
  bool IsCd() const { return FaceOf() == Face::Cd; }
  bool IsDeck() const { return FaceOf() == Face::Deck; }
  CKovexDlg* Owner() const;
  void LoadPictures();
  void Layout();

  // Builds key k's command and frame and writes it to the module port; true when written.
  bool SendKey(int key);
  void LogFrame();
  // A numeral key on a number being typed: a new number starts with the key's own number (so key
  // 9 alone gives 10), a number begun keeps its remainder by `keep` and takes the key's numeral.
  void TypeNumeral(int& number, int keep, int key);
  void KeypadAction(int key);
  void ReleaseButton(int index, bool inside);

  // Drawing, on the DC given, or at once on the panel's client area.
  template <typename F>
  void DrawNow(F draw);
  void DrawCell(CDC* dc, Picture p, const CRect& dest, int sx, int sy);
  void DrawKeyFace(CDC* dc, int index, bool pressed);
  void DrawTrackNumerals(CDC* dc);
  void DrawChannelBox(CDC* dc);
  void DrawDiscButtons(CDC* dc);
  void DrawDiscNumber(CDC* dc);
  void DrawRolling(CDC* dc);
  void DrawStateDisplay(CDC* dc);
  void DrawPlayButton(CDC* dc);
  void DrawRandomLamp(CDC* dc);
  void DrawPowerLamp(CDC* dc);
  void DrawRepeatButton(CDC* dc, bool pressed);
  void DrawDeckButtons(CDC* dc);

  COnlyBmp* m_pPicture[kPictures] = {};
  CRect m_rcControl[kControls];
  CRect m_rcRolling, m_rcNumeral[3], m_rcDiscNumber, m_rcState, m_rcDeckA, m_rcDeckB, m_rcChannelBox;
  int m_nPlayLook = 0;  // the play button's cell shown
};
