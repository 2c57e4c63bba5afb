#pragma once
// The source panel of the operation screen (control id 1538): the sources of the next broadcast,
// as one button per configured source (sources 1..10) or, in macro mode, the four source macros
// of Device_Cfg. Its result is the 16-bit source mask it writes into the host's m_wSourceMask,
// where the group panel takes it when a broadcast starts. Presets, the weekly schedule and remote
// clients set the shown selection through SetSelection.
//
// User-interface thread only.
#include "platform/ui/ui.h"

class CBmpButton;
class CManagerWnd;
class CNetwork_Wnd;

class CManager_Source_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1538;
  static constexpr int kSlots = 16;   // source records; buttons 0..9 are drawn and hit
  static constexpr int kButtons = 10;
  static constexpr int kMacros = 4;

  CManager_Source_Wnd();
  ~CManager_Source_Wnd() override;

  void Init();
  void CreatePanelFont();
  void LoadMacros();
  void ReloadMacros();
  void ReloadSources();
  // Shows the sources of the mask as selected; the host's m_wSourceMask stays as it is.
  void SetSelection(WORD bits);
  void DrawPanel(CDC* pDC, int x, int y);
  void DrawSourceButton(CDC* pDC, int index, int x, int y);
  void DrawMacroIcons(CDC* pDC, int macro, int x, int y);
  void DrawKindIcon(CDC* pDC, int icon, int slot, const CRect& button);
  void ApplyFlag(BOOL flag, int index);
  // Button images and icon number of a source Type; -1 for a Type without button images.
  static int GetSourceImageNumber(int type);

  BYTE m_bCreated = 0;
  BYTE m_bMacroMode = 0;
  int m_nSelMacro = -1;
  CFont m_Font;
  CRect m_rcSource[kSlots];
  CRect m_rcMacro[kMacros];
  CRect m_rcModeSwitch;
  BYTE m_bSourceOn[kButtons] = {};
  CBmpButton* m_pSourceBtn[kSlots] = {};
  WORD m_wSelection = 0;
  WORD m_wMacro[kMacros] = {};
  CManagerWnd* m_pManager = nullptr;  // the host, set before creation
  CNetwork_Wnd* m_pNetwork = nullptr;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildButtons();
  void FreeButtons();
  void SetButtonImages(CBmpButton* button, int type);
  void DrawMacro(CDC* pDC, int k, bool selected, int x, int y);
  void SetHostMask();
  void Redraw();
  void Box(int text);
  CBitmap m_bmpIcon;
};
