#pragma once
// The control page of the operation screen (window id 1540 at (14,12)-(358,371)): four bitmap
// tabs (input levels, output levels, output EQ, source devices), the input page buttons, the
// link button that moves the source strips or the outputs together, and the setup tool's
// button. It is the link's receiving window for levels and source devices, and turns the level
// and EQ notices of its controls into controller commands and notices to the remote clients.
//
// Page coordinates are the window's client coordinates. DrawPage and DrawTabs draw a page point
// (u, v) at (x + u, y + 12 + v) of the DC they are given; the page redraws itself with (0, -12).
//
// The source device panels (CD players, tuner, deck, PC player) take the four device slots of
// tab 3. The page routes the players' answers to the CD panel and the remote clients, sends the
// CD players' start-up keys, lends a CD player or the tuner to the weekly schedule and takes it
// back, plays a schedule play list file after file and runs the remote clients' device keys.
#include <memory>

#include "console/devices/Input_Control.h"
#include "console/devices/Output_Control.h"
#include "platform/ui/ui.h"

class CBmpButton;
class COnlyBmp;
class CNetwork_Wnd;
class CManager_Control_CDP;
class CManager_Control_Tuner;
class CManager_Control_Deck;
class CManager_Control_PC;

class CManager_Control_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1540;
  static constexpr UINT kInputId = 1600, kOutputId = 1601, kEqId = 1602;
  static constexpr int kTabs = 4;
  static constexpr int kDrawShift = 12;  // DrawPage draws page point (u, v) at (x + u, y + 12 + v)
  static constexpr int kContentWidth = 320, kContentHeight = 275;
  static constexpr CPoint kContentAt{14, 75};  // the content area in page coordinates
  static constexpr int kTextLocked1 = 3, kTextLocked2 = 4;
  static constexpr DWORD kLevelTablePauseMs = 100;  // five of them between the input and output tables

  CManager_Control_Wnd();
  ~CManager_Control_Wnd() override;

  // Creates the tab buttons and the level controls (the link pointer is set before).
  void CreateControls();
  void DrawPage(CDC* pDC, int x, int y);
  void DrawTabs(CDC* pDC, int x, int y);
  // Preset p's levels into the strips and faders (and its mixing levels into the link's mirror);
  // nothing is sent and the kept levels stay.
  void LoadPresetVolumes(int preset);
  // The kept levels back into the strips and faders, sent to the controller and the clients.
  void RestoreIniVolumes();
  // The PC player's command (1 previous, 2 play, 3 pause, 4 stop, 5 next) from a remote client.
  void DoPcPlayerCommand(int command);

  // The 51-step level of input strip f (0..9 the sources, 10..15 the other inputs) and of
  // output o; 0 outside the tables.
  int InputFaderIndex(int f) const;
  int OutputFaderIndex(int o) const;

  int m_nCurrentTab;
  int m_nPendingTab;
  BYTE m_bCreated;  // drawing enabled (set by the operation screen)
  BYTE m_bLinked;
  BYTE m_bSetupPressed;
  int m_nPanelCount[4];  // CD, tuner, deck and PC panels on tab 3
  CFont m_Font;
  CRect m_rcTab[kTabs];
  CRect m_rcCell[8];
  CRect m_rcSlot[4];
  CRect m_rcPageButton[2];
  CRect m_rcLink;
  CRect m_rcSetup;
  CNetwork_Wnd* m_pNetwork;
  // The children, in the order the destructor deletes them.
  CManager_Control_CDP* m_pCDP;
  CManager_Control_Tuner* m_pTuner;
  CManager_Control_Deck* m_pDeck;
  CManager_Control_PC* m_pPC;
  std::unique_ptr<CInput_Control> m_pInput;
  std::unique_ptr<COutput_Control> m_pOutput;
  std::unique_ptr<COutputEQ_Control> m_pEQ;
  CBmpButton* m_pTabButton[kTabs];
  // The schedule play-list file last handed to the audio server's second player (list, key).
  int m_nScheduleFileList = -1, m_nScheduleFileIndex = -1;
  // The audio server's "audio not ready" was shown (once a run).
  // An outage of the audio server's audio is under way (from its "audio not ready" to its "audio
  // ready"): told once when it begins, logged again when it ends.
  BYTE m_bAudioNotReadyShown = 0;

 protected:
  // A play the audio server refused (file player code 18 or 20, second player 0xA2 or 0xA4):
  // the PC player or the schedule's showing stops counting, names the file and logs it.
  void OnPlayRefused(int code);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnInputLevelChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutputLevelChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEqLevelChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInputLevelsSend(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutputLevelsSend(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayerResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAudioNotReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAudioReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLevels(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeviceInitKeys(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCdTime(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSchedulePlayerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCdResumeTrack(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCdPlayTrack(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTunerSetPreset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTunerRestorePreset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayerFileEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayerFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteTransport(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the level control of the current tab with its faders, hides the others.
  void ShowTabControls();
  void DrawCaptions(CDC* dc, int x, int y, bool labels);
  void DrawPageButtons(CDC* dc, int x, int y);
  void DrawLinkButton(CDC* dc, int x, int y);
  void DrawButtonPicture(COnlyBmp* picture, const CRect& rc);
  void StartSetupTool();
  void SendAllLevels();
  // The model's input and output tables take the strip and fader levels.
  void KeepLevels();
  void RefreshToolTips();
  void CreateDevicePanels();
  // A remote client's CD player key on the player of slot `slot`, without touching the panel's
  // selection, play state or repeat mode.
  void RemoteCdKey(int slot, int command, int value);
};
