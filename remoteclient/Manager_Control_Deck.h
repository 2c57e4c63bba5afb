#pragma once
// The cassette deck panel of the device tab (control id 1605): four keys sent to the console as
// device key requests, and the deck key the console last carried out shown as a state with a
// tape that turns forward or backward.
#include "remoteclient/DevicePanel.h"

class CManager_Control_Deck : public CDevicePanel {
 public:
  static constexpr UINT kControlId = 1605;
  static constexpr int kKeys = 4;
  static constexpr UINT_PTR kTapeTimer = 3026;
  static constexpr UINT kTapeMs = 1000;
  static constexpr int kDeviceKind = 3;  // the deck in the device key request
  static const CRect kKeyRect[kKeys], kTapeRect, kLabelRect;

  CManager_Control_Deck();
  ~CManager_Control_Deck() override;

  // The deck state of the download: 1 running, 0 stopped, anything else leaves the state.
  void SetRunning(int flag);
  // The deck key the console carried out (0..3).
  void OnDeckKey(int key);
  void Draw(CDC* pDC);
  void SendKey(int key);

  int m_nState;  // the deck key last reported, 0..3
  int m_nRoll;   // 0..9 turning, -1 still
  BYTE m_bForward;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void RunTape(bool run);
  void PaintKey(CDC* dc, int key, bool held);
  void PaintTape(CDC* dc);
};
