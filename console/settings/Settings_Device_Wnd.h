#pragma once
// The device page of the settings screen: the device inputs and the device outputs on one area,
// switched by two tabs. Each sub-page keeps its edits while the other is shown; the save writes
// the one shown and the other one when it holds edits, all files in one save, then marks the
// system map and system configuration tables (and, after a layout that renumbered the zones, the
// tables of the lists carried over) for sending and asks the controller for its table keys. In
// Korean mode it also opens the zone first names dialog.
#include <memory>

#include "console/settings/PresetName.h"
#include "console/settings/Settings_Device_Input_Wnd.h"
#include "console/settings/Settings_Device_Output_Wnd.h"
#include "console/settings/SettingsPage.h"

class CSettings_Device_Wnd : public CSettingsPage {
 public:
  static constexpr int kSubTop = 190;
  enum Table {
    kSysMapTable = 0,
    kGroupTables = 1,
    kFireSensorTables = 2,
    kRmMacroTables = 3,
    kTimerTable = 5,
    kEpMicTable = 6,
    kCivilTable = 7,
    kSysConfigTable = 9,
    kPresetTables = 10,
    kNormalMacroTable = 12,
    kFireFunctionTable = 13
  };

  CSettings_Device_Wnd();
  ~CSettings_Device_Wnd() override;

  void InitPage() override { CreateControls(); }
  void LoadPage() override;
  void DrawBackground(CDC* pDC, int x, int y) override { DrawScreen(pDC, x, y); }
  void SavePage() override { Save(); }
  bool IsChanged() override;

  void CreateControls();
  void DrawScreen(CDC* pDC, int x, int y);
  void Save();
  // After a layout save that renumbered the zones: the screens holding copies of the carried
  // lists take them anew (the scheduler screen when `week`); one box names every list that lost
  // zones, by kind and name.
  void TellListsCarried(bool week);
  static void ReportZonesLost(const kmodel::ZoneCarryOver& carried);
  // Shows sub-page 0 (inputs) or 1 (outputs); nothing when it is shown already.
  void ShowSubPage(int sub);

  int m_nSubPage;
  int m_nPressed;  // -1 none, 0 the first-names button
  CRect m_rcInputTab, m_rcOutputTab, m_rcFirstNames;
  std::unique_ptr<CPresetName> m_pFirstNames;
  CSettings_Device_Output_Wnd m_OutputWnd;
  CSettings_Device_Input_Wnd m_InputWnd;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnOutputChannelSwitched(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
