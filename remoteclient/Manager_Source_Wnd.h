#pragma once
// The source panel of the operation screen (control id 1538): the sources the grid's ON plays,
// chosen as single sources (up to ten buttons named after the configured sources; the choice is
// sent to the console) or as one of the console's four source macro keys (not sent).
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"

class CManagerWnd;

class CManager_Source_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1538;
  static const CRect kModeSwitchRect;

  CManager_Source_Wnd();
  ~CManager_Source_Wnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  void CreateButtons(CManagerWnd* pScreen);
  void RebuildButtons();
  void DrawPanel(CDC* pDC, int x, int y);
  void DrawModeSwitch(CDC* pDC, int x, int y);
  void SetSelection(int index, BOOL bOn);
  void ShowConsoleSources(WORD word);
  void ShowPresetSources(WORD word);
  void SetSource(int index, BOOL bOn);

  CManagerWnd* m_pScreen;
  int m_nMode;
  BYTE m_bSel[10];
  WORD m_wBits;
  WORD m_wShown;
  int m_nMacroSel;
  WORD m_wMacro[4];
  CRect m_rcSource[16];
  CRect m_rcMacro[4];
  CBmpButton* m_pButton[16];
  CFont m_font;
  BYTE m_bCreated;

 protected:
  void MakeButtons();
  void DeleteButtons();
  void Redraw();
  void ApplyWord(WORD word, bool byRole);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
