#pragma once
// The system panel of the operation screen (control id 1542): the system power button, the
// emergency lamp, the PC microphone switch and the lamps of the PD, PB, SC and AFD units, whose
// clicks open the units' monitor popups.
#include <memory>

#include "platform/ui/ui.h"
#include "remoteclient/MonitorPopups.h"

class CManagerWnd;

class CManager_ETC_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1542;
  static constexpr UINT_PTR kMicTimer = 7777;
  static constexpr UINT kMicCheckMs = 1000;
  static const CRect kPowerRect, kEmRect, kMicRect, kUnitRect[4];

  CManager_ETC_Wnd();
  ~CManager_ETC_Wnd() override;

  void CreateMonitors(CManagerWnd* pScreen);
  void DrawPower(CDC* pDC, int x, int y);
  void DrawEM(CDC* pDC, int x, int y);
  void DrawMic(CDC* pDC, int x, int y);
  void DrawUnitLamps(CDC* pDC, int x, int y);
  void SetPower(BOOL bPower);
  void OnPDAlert(BOOL bAlert, BOOL bPower);
  void MicOff();
  // Session end: the PC microphone switch off (and the PC source unmarked), no check pending.
  void ResetMic();
  // This PC's audio server refused the microphone's start (its audio is not ready): the switch
  // goes off; the first time a run meets it, the operator is told.
  void AudioNotReady();

  CMonPopup* Monitor(int kind) const;

  CManagerWnd* m_pScreen;
  std::unique_ptr<CDlg_Mon_PD> m_pMonPD;
  std::unique_ptr<CDlg_Mon_PB> m_pMonPB;
  std::unique_ptr<CDlg_Mon_SC> m_pMonSC;
  std::unique_ptr<CDlg_Mon_AFD> m_pMonAFD;
  BYTE m_bPower;
  BYTE m_bEM;
  BYTE m_bMic;
  int m_nPCSource;
  BYTE m_bAudioNotReadyShown = 0;

 protected:
  int UnitCount(int kind) const;
  void ShowMonitor(int kind);
  void UnitState(int kind, WPARAM flag);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnEmLamp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonPD(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonPB(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonSC(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonAFD(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
