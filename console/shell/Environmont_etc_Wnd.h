#pragma once
// Page 3 of the environment screen: the system settings of section "ETC" of System_Cfg (system
// name, PD on time, output mixing, the three direct-operation switches, error beep, start and
// end chimes, the save question switch). Loading the page is also where these settings enter
// g_SystemConfig; saving writes only the page's own keys of the section.
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CEnvironmont_etc_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1795;
  static constexpr UINT kNameEdit = 28929, kPdEdit = 28930;
  static constexpr int kChimePathChars = 26101;

  CEnvironmont_etc_Wnd();
  ~CEnvironmont_etc_Wnd() override;

  void Init();
  // Reads the settings into the page and copies those g_SystemConfig keeps (unsaved changes are
  // dropped).
  void LoadSettings();
  BOOL IsModified();
  // Writes the page's keys; only when that succeeded: g_SystemConfig, the "saved" box and the
  // log line. FALSE when the file could not be written.
  BOOL SaveSettings();
  void DrawBackground(CDC* pDC, int x, int y);
  void ShowControls(BOOL show);
  // The label's text: a blank and the part of the path after its last backslash.
  static CString ChimeLabel(const CString& path);

  int m_nPressedButton;  // -1 none, 1 save, 3 start chime, 4 end chime
  BYTE m_bPageVisible;
  CString m_strName;  // as loaded or last saved; the name field shows it
  BYTE m_bOutputMixing;
  BYTE m_bDirectGroup;
  BYTE m_bDirectAllSelect;
  BYTE m_bDirectPreset;
  BYTE m_bErrorBeep;
  BYTE m_bByOrder;
  int m_nOrderHigh;
  int m_nOrderSame;
  int m_nOrderLow;
  int m_nMessageSet;
  int m_nPdOnTime;  // the PD value last saved
  CString m_strStartChime;
  CString m_strEndChime;
  CFont m_Font;
  CEdit* m_pNameEdit;
  CEdit* m_pPdEdit;
  CStatic* m_pStartChimeLabel;
  CStatic* m_pEndChimeLabel;
  CBmpButton* m_pSaveButton;
  CBmpButton* m_pStartChimeButton;
  CBmpButton* m_pEndChimeButton;
  CRect m_rcMixing[2];        // off, on
  CRect m_rcDirect[3];        // group, all select, preset
  CRect m_rcErrorBeep[2];     // on, off
  CRect m_rcMessageSet[2];    // on, off
  CNetwork_Wnd* m_pNetwork;  // the environment screen's link object

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawMarks(CDC* dc);
  void RedrawMarks();
  void RefreshLabels();
  void ChooseChime(bool start);
  int PdNumber() const;
};
