#pragma once
// The operation screen (child 1280 of the main view, (0,87)-(1280,768)), created at the end of
// the first configuration download and never rebuilt. It owns the six panels, paints them into
// one picture, routes the console's state frames and levels to the panel that shows them, keeps
// the sources the grid's ON plays and the eight event lamps.
#include "platform/ui/ui.h"
#include "remoteclient/Manager_Control_Wnd.h"
#include "remoteclient/Manager_ETC_Wnd.h"
#include "remoteclient/Manager_Event_Wnd.h"
#include "remoteclient/Manager_Group_Wnd.h"
#include "remoteclient/Manager_Preset_Wnd.h"
#include "remoteclient/Manager_Source_Wnd.h"

class CNetwork_Wnd;

class CManagerWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1280;
  static constexpr int kWidth = 1280, kHeight = 681;
  // The panels' origins on the screen.
  static const CPoint kGridOrigin, kSourceOrigin, kPresetOrigin, kControlOrigin, kLampOrigin, kEtcOrigin;

  CManagerWnd();
  ~CManagerWnd() override;

  // Takes the link and becomes the window the link reports console frames to.
  void SetNetwork(CNetwork_Wnd* pNetwork);
  // Builds the six panels once.
  void CreatePanels();
  // The screen's picture, copied to (0,87) of the main view's DC.
  void DrawScreen(CDC* pDC);

  // ---- for the panels ----
  void ApplyPreset(int preset);
  void SetLamp(int output, int state);
  void RefreshOutputLamp(int output);
  void RefreshBrakLamps();
  void SetSourceLamp(BOOL bOn, int output);
  void StartAudioCapture(BOOL bStop);

  CManager_Control_Wnd m_wndControl;
  CManager_Group_Wnd m_wndGroup;
  CManager_Source_Wnd m_wndSource;
  CManager_Preset_Wnd m_wndPreset;
  CManager_Event_Wnd m_wndEvent;
  CManager_ETC_Wnd m_wndEtc;
  BYTE m_bPanelsReady;
  HWND m_hWndGroup, m_hWndSource, m_hWndPreset;
  int m_nGridPage;
  CNetwork_Wnd* m_pNetwork;
  WORD m_wSelSources;
  int m_nOutputPriority[8];
  CRect m_rcWindow;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnZoneState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPresetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPowerState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPDAlert(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnitAlert(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPDStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPBStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSCStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAFDStatus(WPARAM wParam, LPARAM lParam);
  static void UnitStatus(CMonPopup* popup, UINT update, int bound, WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnitSwitch(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEQValue(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLevels(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPCList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTunerText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeckKey(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAudioNotReady(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
