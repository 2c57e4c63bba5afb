#pragma once
// Page 3 of the settings screen: the 48 zone macros of each of the four remote microphones, and
// which microphones are in use and hear BGM. The save writes the flags into Device_Cfg, hands the
// macros to the model's writers, has the tables sent and then waits, with the downloading popup
// on screen, for the controller to confirm them or for the wait to run out.
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "console/shell/Dlg_Download.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/combobox.h"

// The microphone selector: a confirmed choice n is sent to the owner as WM_COMBOBOX_SELECTED
// (WM_COMBOBOX_SELECTED_ALT with m_bAltMessage) with wParam n.
class CMyComboBox : public CComboBox {
 public:
  CMyComboBox();
  HWND m_hOwner;
  BYTE m_bAltMessage;

 protected:
  afx_msg void OnSelEndOk();
  DECLARE_MESSAGE_MAP()
};

class CSettings_RMMacro_Wnd : public CSettingsPage {
 public:
  static constexpr UINT kControlId = 1618, kScrollBarId = 2001, kComboId = 2002;
  static constexpr UINT_PTR kAckTimer = 3028;
  static constexpr int kAckTicks = 7;  // ticks that look for the confirmation; the eighth ends the wait
  enum Table { kRmMacroTables = 3, kSysConfigTable = 9 };
  enum Pressed { kNone = -1, kAllZones = 1, kNoZones = 2 };

  CSettings_RMMacro_Wnd();
  ~CSettings_RMMacro_Wnd() override;

  void InitPage() override;
  void LoadPage() override;
  void DrawBackground(CDC* pDC, int x, int y) override;
  void SavePage() override;
  bool IsChanged() override;
  void ShowExtraWindows(bool show) override;

  // Drops the flags of zones that are no zones of the installation and counts the rest.
  void RecountZones();
  // The microphone chosen in the selector, -1 none.
  int Microphone() const;

  _rm_macro m_RMMacros[MAX_RM][MAX_RM_MACRO];
  BYTE m_bRMFlag[MAX_RM], m_bBGMFlag[MAX_RM];
  BYTE m_bGroupSel[MAX_GROUP];
  int m_nMacro, m_nMacroPage, m_nZonePage, m_nGroupPage, m_nPressed, m_nAckTicks;
  CMyComboBox m_RMCombo;
  CImgScrollBar m_ScrollBar;
  CBmpButton* m_pBtnAllZones;
  CBmpButton* m_pBtnNoZones;
  std::unique_ptr<CDlg_Download> m_pDownload;
  CFont m_ZoneFont, m_GroupFont;
  CRect m_rcRM[MAX_RM], m_rcBGM[MAX_RM], m_rcMacro[24], m_rcMacroPage[2], m_rcGroup[8], m_rcZonePage[2], m_rcZone[80];

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMicrophoneChosen(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);
  void ApplyGroup(int g, BYTE state);
  void EndWait(bool confirmed);
  _rm_macro* CurrentMacro();
};
