#pragma once
// The emergency router screen of the main view: one sensor area for each output of each Lumo
// unit (10 rows of 16) and the extraordinary area, each with a scenario of timed steps that the
// controller plays when the area's emergency input fires. The operator edits an area's steps in
// the sensor setup dialog, switches the router's use, holds a bypass while its message is open,
// and saves: Scenario_Cfg is rewritten and the changed scenarios are downloaded to the
// controller. The areas in emergency are shown live as the controller reports them.
#include <memory>

#include "console/config/ScheduleFireRecords.h"
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class CDlg_Download;
class CMessage_Dlg;

// The key by which a scenario record's changes are noticed: the CRC-16 (0x1021, start 0xFFFF) of
// its 5314 bytes as the controller's tools lay it out (step count, in-use byte, 32 UTF-16 name
// characters, 32 steps of time LE16, track, 160 zone flags and a spare byte).
WORD ScenarioRecordKey(const _scenario_info& record);

class CEMRouterWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1283;
  static constexpr int kWidth = 1280, kHeight = 681, kTop = 87;
  static constexpr int kAreas = MAX_SCENARIO - 1;  // 160; record 160 is the extraordinary area
  static constexpr int kExtraRecord = SCENARIO_EXTRA;
  static constexpr UINT_PTR kDownloadTimer = 3029;
  static constexpr int kWaitTicks = 30;      // a download is waited for at most 30 s
  static constexpr int kLinkDownTicks = 20;  // without the link, the wait is cut to 10 s
  enum Button { kBypass = 0, kSave = 1, kExtra = 2, kButtons = 3 };

  CEMRouterWnd();
  ~CEMRouterWnd() override;

  // Once, after the main view made the window (hidden) and gave it the link.
  void CreateControls();
  // The screen into the main view's DC at (0, 87); nothing before the start-up ended.
  void DrawScreen(CDC* pDC);
  // The areas in use with their emergency state, on the window at once.
  void DrawEmStates();
  // The in-use bytes from the units in use, then the model's table and switches over the
  // working copy (unsaved edits are lost).
  void ReloadFromModel();
  // Opens the sensor setup of a record (0..159, 160 the extraordinary area).
  void SetupArea(int record);
  void OnButton(int index);
  // Ends a bypass that is on: the controller is told (once) and the log notes it. The bypass
  // box's end, the window's end and the console's shut-down all come here.
  void EndBypass();

  CNetwork_Wnd* m_pNetwork;
  CRect m_rcDraw;
  CRect m_rcArea[kAreas];
  CRect m_rcUseSwitch;
  CFont m_Font;
  int m_nScenarioCount;  // areas in use: 16 for each Lumo unit in use
  int m_nSelectedArea;   // pressed area, -1 none
  BYTE m_bDraw;
  BYTE m_bScenarioUse;     // the use switch
  BYTE m_bScenarioBypass;  // carried and saved only
  BYTE m_bEmState[kAreas];
  int m_nPressed;
  CBmpButton* m_pButton[kButtons];
  _scenario_info m_Scenarios[MAX_SCENARIO];
  CDlg_Download* m_pDownloadDlg;
  int m_nWaitCount;
  bool m_bKeysRequested;  // the running download asked the controller for its keys
  bool m_bBypassOn;       // the controller was told to bypass and not yet told to end it
  CMessage_Dlg* m_pBypassBox;
  // Cleared when the screen is destroyed: code that ran a modal loop (the bypass box, the sensor
  // setup) looks at it before it touches the screen again, since the console's end may have
  // destroyed the screen meanwhile.
  std::shared_ptr<bool> m_pAlive;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnLumoUnitsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEmZoneState(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawArea(CDC* pDC, int area, bool pressed, int dy);
  void DrawUseSwitch(CDC* pDC, int dy);
  void MarkUnitsInUse(_scenario_info* table);
  void Bypass();
  void SaveAndDownload();
  void EndDownload();
  void CloseDownloadPopup();
};
