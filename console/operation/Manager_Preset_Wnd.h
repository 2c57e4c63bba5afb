#pragma once
// The preset panel of the operation screen (control id 1539): the twelve presets as two pages of
// six name cells. A click selects a preset, a double click runs it (or, on the running preset,
// switches presets off), and the right-click menu stores the live broadcast as the preset under
// the pointer or removes the selected one. Every preset command waits for the controller's
// acknowledgement (m_bPresetReady); timer 7795 frees the panel when none comes within 4 s.
//
// User-interface thread only; m_bPresetReady is also written by the link's receiver.
#include "platform/ui/ui.h"

class CManagerWnd;
class CNetwork_Wnd;

class CManager_Preset_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1539;
  static constexpr UINT_PTR kReadyTimer = 7795;
  static constexpr UINT kReadyTimeoutMs = 4000;
  static constexpr UINT kAddCommand = 32777;
  static constexpr UINT kRemoveCommand = 32778;
  static constexpr int kCells = 6;

  CManager_Preset_Wnd();
  ~CManager_Preset_Wnd() override;

  void CreatePanelFont();
  void InitLayout();
  // Draws the six cells and the page buttons at (x, y); a null DC redraws the panel on its own
  // window at (0, 0).
  void DrawPanel(CDC* pDC, int x, int y);
  void DrawPresetName(int preset, CRect rect, CDC* pDC);

  BYTE m_bCreated = 0;
  int m_nSelPreset;   // selected preset 0..11, -1 none
  int m_nMenuPreset;  // the selected preset when it was under the last right click, else -1
  int m_nPage;        // 0: presets 1..6, 1: presets 7..12
  int m_nRunPreset;   // preset last started by a double click here, -1 none
  CRect m_rcPreset[kCells];
  CRect m_rcPage[2];
  CFont m_Font;
  CManagerWnd* m_pManager = nullptr;  // the host, set before creation
  CNetwork_Wnd* m_pNetwork = nullptr;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPresetAdd();
  afx_msg void OnPresetRemove();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawCell(CDC* pDC, int cell, int x, int y);
  int CellAt(CPoint point) const;
  void StartReadyTimer();
  void Box(const CString& line1, const CString& line2 = CString());
};
