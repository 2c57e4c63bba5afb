#pragma once
// The PC player panel of the device tab (control id 1606): five keys that work the console's PC
// file player, and the player's title, state and times as the console's list frames report them,
// a title longer than 30 characters scrolling.
#include "remoteclient/DevicePanel.h"

class CManager_Control_PC : public CDevicePanel {
 public:
  static constexpr UINT kControlId = 1606;
  static constexpr int kKeys = 7;
  static constexpr UINT_PTR kScrollTimer = 3200;
  static constexpr UINT kScrollMs = 300;
  static constexpr int kScrollStep = 5;
  static constexpr int kScrollWindow = 235, kScrollHeight = 16;
  static constexpr int kLongTitle = 30;  // characters; a longer title scrolls
  static const CRect kKeyRect[kKeys], kTitleRect, kElapsedRect, kTotalRect;
  static constexpr CPoint kScrollAt{70, 11};

  CManager_Control_PC();
  ~CManager_Control_PC() override;

  void CreateFonts();
  // The times of a list frame, in seconds, judged by the state shown before the frame.
  void OnPlayTime(int length, int elapsed);
  // The state and the title of the same frame, from the mirror.
  void OnListState();
  void Draw(CDC* pDC);

  int m_nState;  // 0 stopped, 1 playing, 2 paused
  int m_nLenHour, m_nLenMin, m_nLenSec;
  int m_nPosHour, m_nPosMin, m_nPosSec;
  CString m_strTitle;
  int m_nScroll;
  CFont m_FontTitle, m_FontSmall, m_FontBig;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void RunKey(int key);
  void PaintKey(CDC* dc, int key, bool held);
  void PaintElapsed(CDC* dc);
  void PaintTotal(CDC* dc);
  void PaintTitle(CDC* dc);
  void PaintScrollingTitle(CDC* dc);
};
