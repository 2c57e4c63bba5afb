#pragma once
// The output level faders (tab 1, window id 1601) and the output EQ (tab 2, window id 1602) of
// the control page. Output levels are kept and reported like the input strips; EQ changes go to
// the page at once, to the remote clients 50 ms after the first step, and hold the link's unit
// poll (m_bRemoteEqActive) until 500 ms after the last one.
#include "console/devices/LevelFaders.h"

class COutput_Control : public CLevelFaders {
 public:
  static constexpr int kOutputs = 8;
  static constexpr UINT kFaderIdBase = 5632;
  static constexpr UINT_PTR kLevelTimer = 7902, kAllLevelsTimer = 7903;

  COutput_Control();
  ~COutput_Control() override;

  // Reads the kept levels and makes the 8 faders (hidden) with their tool tips.
  void CreateFaders(HWND hWndPage, const BYTE* pLinkFlag);

  CRect m_rcFader[kOutputs];

 protected:
  std::atomic<int>& ModelEntry(int output) override;
};

class CNetwork_Wnd;

class COutputEQ_Control : public CWnd {
 public:
  static constexpr int kOutputs = 8;
  static constexpr int kBands = 7;
  static constexpr int kMaxPosition = 24;
  static constexpr UINT kFaderIdBase = 5888;
  static constexpr UINT_PTR kNoticeTimer = 7904, kBusyTimer = 7905;
  static constexpr UINT kNoticeDelayMs = 50, kBusyMs = 500;

  COutputEQ_Control();
  ~COutputEQ_Control() override;

  // Reads the kept positions and makes the 7 band faders (hidden), showing output 0. The page
  // gets the EQ notices; the link carries the remote clients' notice.
  void CreateFaders(HWND hWndPage, CNetwork_Wnd* pNetwork);
  void ApplyLockState();
  // A remote client's EQ position: false when refused (band, position or output out of range);
  // then nothing changes. Nothing is sent here.
  bool SetRemoteBand(int band, int position, int output);
  // The 7 faders take the output's positions, without notices.
  void ShowOutput(int output);
  void ShowFaders(bool show);
  // Draws the eight output selectors (selected image for the shown output) at (x, y) + their
  // rectangles.
  void DrawSelectors(CDC* pDC, int x, int y) const;

  int m_nSelectedOutput;
  CRect m_rcFader[kBands];
  CRect m_rcSelector[kOutputs];
  int m_nShownOutput;
  int m_nPosition[kOutputs][kBands];
  int m_nLastBand;
  UINT_PTR m_nNoticeTimer, m_nBusyTimer;
  CImgScrollBar m_Fader[kBands];

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnFaderPosition(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void Busy();
  HWND m_hWndPage;
  CNetwork_Wnd* m_pNetwork;
  bool m_bMade = false;  // the faders were made: the positions are kept at exit
};
