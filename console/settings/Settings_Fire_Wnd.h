#pragma once
// Page 4 of the settings screen: what each of the 160 fire inputs (16 on each of the 10 Lumo
// units) does when it fires: its type, the normal macro or preset it runs and the zones and groups
// it reaches. The save writes FIRE_Cfg in one replacement, brings the model to it and has the
// fire sensor macro and fire function tables sent. The page also opens the normal macro editor
// and has the normal macro table sent after the editor saved.
#include "console/config/ScheduleFireRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/combobox.h"

// A number selector: a confirmed choice is sent to the owner as WM_COMBO_SELECTED (wParam the
// selector's index, lParam the item).
class CMyCombo : public CComboBox {
 public:
  CMyCombo();
  int m_nIndex;
  HWND m_hOwner;

 protected:
  afx_msg void OnSelEndOk();
  DECLARE_MESSAGE_MAP()
};

class CSettings_Fire_Wnd : public CSettingsPage {
 public:
  static constexpr UINT kControlId = 1620, kScrollBarId = 29952, kComboId = 33024;
  static constexpr int kInputs = MAX_FIRE_INPUT, kRows = MAX_LUMO_OUTPUT;
  enum Table { kFireSensorTables = 2, kNormalMacroTable = 12, kFireFunctionTable = 13 };
  enum Pressed { kNone = -1, kNormalMacro = 1, kAllZones = 2, kNoZones = 3 };

  CSettings_Fire_Wnd();
  ~CSettings_Fire_Wnd() override;

  void InitPage() override;
  void LoadPage() override;
  void DrawBackground(CDC* pDC, int x, int y) override;
  void SavePage() override;
  bool IsChanged() override;

  void FillNumberCombo(int row);
  // Normal macro n (1..16) has a source and at least one zone.
  static bool IsNormalMacroUsable(int n);
  int Current() const { return m_nUnit * kRows + m_nInput; }

  int m_nUnit, m_nInput, m_nPressed, m_nZonePage, m_nGroupPage;
  _fire_input m_FireInputs[kInputs];
  BYTE m_ZoneMatrix[kInputs][MAX_ZONE];
  BYTE m_GroupMatrix[kInputs][MAX_GROUP];
  int m_nType[kInputs];
  int m_nNumber[kInputs];
  CMyCombo* m_pCombo[kRows];
  CBmpButton* m_pBtnAllZones;
  CBmpButton* m_pBtnNoZones;
  CImgScrollBar m_ScrollBar;
  CFont m_GroupFont, m_ZoneFont, m_SmallFont;
  CRect m_rcUnit[MAX_LUMO], m_rcNormalMacro, m_rcInput[kRows], m_rcZonePage[2], m_rcGroup[8], m_rcZone[80];

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupToggled(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnComboSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNormalMacroSaved(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);
  void ClickTypeBox(int row, int box);
  bool AnyZone(int r) const;
};
