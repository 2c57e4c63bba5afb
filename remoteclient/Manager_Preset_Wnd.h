#pragma once
// The preset panel of the operation screen (control id 1539): the twelve presets as name buttons
// in two pages of six, the one the console reports as running marked; a double click runs the
// marked preset again.
#include "platform/ui/ui.h"

class CManagerWnd;

class CManager_Preset_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1539;
  static const CRect kCellRect[6], kPageRect[2];

  CManager_Preset_Wnd();
  ~CManager_Preset_Wnd() override;

  void InitPanel(CManagerWnd* pScreen);
  void DrawPresets(CDC* pDC, int x, int y);
  void Redraw();
  void RunCurrentPreset();

  CManagerWnd* m_pScreen;
  BYTE m_bCreated;
  int m_nCurrent;
  int m_nPage;
  CRect m_rcCell[6];
  CRect m_rcPage[2];
  CFont m_font;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
