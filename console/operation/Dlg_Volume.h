#pragma once
// The mixing volume dialog: one vertical fader for each source on air on one output (at most
// four). The opener fills in the output, the labels, the start levels (volume index 0..50) and
// the controller input channels; every change goes to m_hWndTarget as WM_MIX_VOLUME (wParam
// output << 8 | input channel, lParam the volume index), at most once every 500 ms per fader,
// and what is still pending goes out when the dialog ends, so no change is lost.
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

class CBmpButton;

class CDlg_Volume : public CDialog {
 public:
  enum { IDD = 356 };
  static constexpr int kEntries = 16;
  static constexpr int kFaders = 4;
  static constexpr UINT kFaderIdBase = 0x2900;
  static constexpr UINT_PTR kSendTimer = 7904;
  static constexpr UINT kSendDelayMs = 500;
  static constexpr int kMaxIndex = 50;
  // The fader pictures: track (10 x 108), thumb (10 x 15), and 10 x 1 for the arrows.
  static constexpr UINT kTrackBitmap = 339, kThumbBitmap = 340, kArrowBitmap = 342;

  explicit CDlg_Volume(CWnd* pParent = nullptr);
  ~CDlg_Volume() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  int m_nOutput;
  HWND m_hWndTarget;
  CString m_strLabel[kEntries];
  int m_nLevel[kEntries];
  int m_nChannel[kEntries];
  CImgScrollBar m_Fader[kFaders];
  CRect m_rcLabel[kFaders];
  CPoint m_rcFader[kFaders];
  CString m_strTitle;
  CFont m_Font;
  CBmpButton* m_pOkBtn;
  int m_nArmed;  // 0 while the OK button is held down, -1 otherwise
  UINT_PTR m_nTimer;
  WORD m_wPending;  // output << 8 | input channel of the last moved fader
  int m_nLastFader;
  BYTE m_bPending[kFaders];  // a level of the fader waits to be sent

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPosition(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  // Sends every pending level and stops the timer.
  void SendPending();
};
