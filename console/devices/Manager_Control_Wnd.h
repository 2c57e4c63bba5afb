#pragma once
// The device control page of the operation screen (control id 1540): CD players, deck, PC player,
// tuner and the level strips. Until the page itself is built it is a stand-in with the calls the
// operation screen makes: its start-up device commands are done as soon as they are asked for,
// it draws nothing, and its faders read back what the controller reported.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CManager_Control_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1540;

  CManager_Control_Wnd();
  ~CManager_Control_Wnd() override;

  // Steps of the page itself, empty until it is built.
  void CreateControls() {}
  void DrawTabs(CDC*, int, int) {}
  void DrawPage(CDC*, int, int) {}
  // Puts preset p's levels into the level controls without sending them.
  void LoadPresetVolumes(int) {}
  // Puts the levels stored in the configuration files back (a preset went off).
  void RestoreIniVolumes() {}
  // A remote client's level, output level and EQ band, shown on their controls.
  void SetRemoteInputLevel(int /*level*/, int /*input*/) {}
  void SetRemoteOutputLevel(int /*level*/, int /*output*/) {}
  void SetRemoteEqBand(int /*band*/, int /*value*/, int /*output*/) {}
  // The PC player's command (1 previous, 2 play, 3 pause, 4 stop, 5 next).
  void DoPcPlayerCommand(int /*command*/) {}
  // Reload of the source names, the CD players and the tuner port from the source table.
  void ReloadSources() {}

  // The 51-step positions of input fader f (0..9 the sources, 10..15 the other inputs) and of
  // output fader o; until the strips exist they are the levels the controller reported.
  int InputFaderIndex(int f) const;
  int OutputFaderIndex(int o) const;

  CNetwork_Wnd* m_pNetwork;
  BYTE m_bCreated;

 protected:
  afx_msg LRESULT OnDeviceInitKeys(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
