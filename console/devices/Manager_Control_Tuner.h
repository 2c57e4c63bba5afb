#pragma once
// The tuner panel of the control page (device slot 1 of tab 3): the operator types a preset
// number 0..40 on a twelve-key keypad and confirms it; the panel shows the preset's band,
// frequency and name from Tuner_Cfg, tells the remote clients and sends the number to the tuner
// as digit keys. A button opens the preset dialog where those labels are edited. The control
// page also sets the preset for the weekly schedule and for remote clients.
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class COnlyBmp;

class CManager_Control_Tuner : public CWnd {
 public:
  static constexpr UINT kId = 1604;
  static constexpr int kWidth = 319, kHeight = 65;
  static constexpr int kDrawY = 68;  // the panel's place in the page's content
  static constexpr UINT_PTR kRedrawTimer = 1780;
  static constexpr UINT kRedrawMs = 1000;
  static constexpr int kMaxTyped = 40;
  static constexpr DWORD kDigitPauseMs = 100;

  CManager_Control_Tuner();
  ~CManager_Control_Tuner() override;

  // Layout, fonts and the last preset of Tuner_Cfg with its texts; nothing is sent.
  void Init();
  // The port of the first tuner among sources 1..10 (Port 1..4; another Port: none); no tuner
  // source: no port.
  void LoadPort();
  // The current preset's band, frequency and name from Tuner_Cfg (kept by the link for the remote
  // clients that log in later); typed digits 0.
  void LoadPreset();
  // The preset's texts to the remote clients and its number to the tuner.
  void SendPreset();
  void Draw(CDC* pDC);
  // The control page changed the preset: one redraw a second later.
  void StartRedraw();

  BYTE m_bShown;
  BYTE m_bFM;
  CNetwork_Wnd* m_pNetwork;
  COnlyBmp* m_pChannelBmp;  // "CDP_channel.bmp"
  COnlyBmp* m_pNumBmp;      // "Control_num.bmp"
  COnlyBmp* m_pPresetBmp;   // "tuner_num.bmp"
  CFont m_FreqFont, m_BandFont, m_NameFont;
  CString m_strName, m_strFreq;
  BYTE m_byPort;
  int m_nPreset;
  int m_nTyped;
  int m_nPressedKey;
  int m_nPrevPreset;
  CRect m_rcKey[12];
  CRect m_rcTens, m_rcUnits, m_rcIndicator, m_rcDialogButton, m_rcBand, m_rcFreq, m_rcName;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnRedraw(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void EnterDigit(int digit);
  void PaintKey(CDC* dc, int k, bool pressed);
  void PaintNumber(CDC* dc);
  void PaintTexts(CDC* dc);
  void PaintIndicators(CDC* dc);
  template <typename F>
  void Redraw(F paint);
};
