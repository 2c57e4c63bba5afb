#pragma once
// The tuner panel of the device tab (control id 1604): the console's tuner as its texts frames
// report it (band, two texts, preset number), and a keypad whose number, 1 to 40, goes to the
// console as the tuner's new preset.
#include "remoteclient/DevicePanel.h"

class CManager_Control_Tuner : public CDevicePanel {
 public:
  static constexpr UINT kControlId = 1604;
  static constexpr int kPadKeys = 12;
  static constexpr int kMaxPreset = 40;
  static constexpr int kDeviceKind = 2;  // the tuner in the device key request
  static const CRect kDigitRect[2], kBandRect, kText1Rect, kText2Rect;
  static CRect PadRect(int key);

  CManager_Control_Tuner();
  ~CManager_Control_Tuner() override;

  // The fonts of the texts (once).
  void CreateFonts();
  // The tuner's state from the mirror, as the console's last texts frame left it.
  void OnTunerText();
  void Draw(CDC* pDC);
  // The preset typed to the console; nothing for 0.
  void SendKey();

  BYTE m_bFM;
  int m_nPreset;  // shown, or being typed
  int m_nFigures;
  CString m_strText1, m_strText2;
  CFont m_FontBig, m_FontText, m_FontBand;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void PaintPad(CDC* dc, int key, bool held);
  void PaintFigures(CDC* dc);
  void PaintTexts(CDC* dc);
};
