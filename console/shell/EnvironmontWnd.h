#pragma once
// The environment screen (control id 1285) and its system settings page (1795), as far as the
// console's start-up needs them: creating the screen sets the page up, and the page's loading
// of section "ETC" of System_Cfg puts the system settings into g_SystemConfig, on which the rest
// of the console relies from then on. The page's controls and the other three pages come with
// the environment screen itself.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CEnvironmont_etc_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1795;

  CEnvironmont_etc_Wnd();
  ~CEnvironmont_etc_Wnd() override;

  // Set-up, once, after the page window exists.
  void Init();
  // Reads the settings of section "ETC" into the page and copies those g_SystemConfig keeps.
  void LoadSettings();

  int m_nPressedButton;   // -1 none
  BYTE m_bPageVisible;
  CString m_strName;
  CString m_strPdOnTime;  // the PD field's text
  int m_nPdOnTime;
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
  CString m_strStartChime;
  CString m_strEndChime;
};

class CEnvironmontWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1285;

  CEnvironmontWnd();
  ~CEnvironmontWnd() override;

  // Creates the pages and sets each up; called right after the screen window is created.
  void CreatePages();

  int m_nPage;
  int m_nPrevPage;
  BYTE m_bDraw;
  CEnvironmont_etc_Wnd m_EtcWnd;
  CNetwork_Wnd* m_pNetwork;
  CRect m_rcDraw;
};
