#pragma once
// The control page of the operation screen (control id 1540): four tabs (input levels, output
// levels, output EQ, source devices), the three level strips, the two pages of the input strips,
// the four device panels of the device tab (CD player, tuner, deck, PC player), and every level
// or EQ change made on a strip passed to the console at once. A preset the
// console runs brings its levels onto the strips.
#include <memory>

#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"
#include "remoteclient/LevelStrips.h"
#include "remoteclient/Manager_Control_CDP.h"
#include "remoteclient/Manager_Control_Deck.h"
#include "remoteclient/Manager_Control_PC.h"
#include "remoteclient/Manager_Control_Tuner.h"

class CNetwork_Wnd;

class CManager_Control_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1540;
  static constexpr UINT kInputId = 1600, kOutputId = 1601, kEqId = 1602;
  static constexpr int kTabs = 4;
  static constexpr int kPictureWidth = 320, kPictureHeight = 275;
  // Where the page's picture and its input page switch go, from the origin DrawPage is given.
  static constexpr CPoint kPictureAt{14, 87}, kSwitchAt{0, 12};
  static const CRect kTabRect[kTabs], kPageButtonRect[2], kStripRect, kEqStripRect;
  static const CRect kCdRect, kTunerRect, kDeckRect, kPcRect;

  CManager_Control_Wnd();
  ~CManager_Control_Wnd() override;

  void CreateControls();
  void SetNetwork(CNetwork_Wnd* pNetwork) { m_pNetwork = pNetwork; }
  // The page of the tab shown, its picture at (x, y) + kPictureAt and the input page switch at
  // (x, y) + kSwitchAt. The page's own window draws it with the origin (0, -12).
  void DrawPage(CDC* pDC, int x, int y);
  // The four tab buttons at (x, y) plus their rectangles, the tab shown in its selected look.
  void DrawTabs(CDC* pDC, int x, int y);
  // The levels of a preset onto the strips; nothing is sent.
  void LoadPresetVolumes(int preset);
  // The strip of tab t shown with its faders and the other two hidden with theirs (tab 3: none).
  void ShowStripOfTab(int tab);

  int m_nTab;
  int m_nTabPressed;
  BYTE m_bShown;
  std::unique_ptr<CManager_Control_CDP> m_pCD;
  std::unique_ptr<CManager_Control_Tuner> m_pTuner;
  std::unique_ptr<CManager_Control_Deck> m_pDeck;
  std::unique_ptr<CManager_Control_PC> m_pPC;
  std::unique_ptr<CInput_Control> m_pInput;
  std::unique_ptr<COutput_Control> m_pOutput;
  std::unique_ptr<COutputEQ_Control> m_pEQ;
  std::unique_ptr<CBmpButton> m_pTabButton[kTabs];
  int m_nPanelCount[4];
  CNetwork_Wnd* m_pNetwork;
  CFont m_Font;
  CRect m_rcCell[8];

 protected:
  // The page drawn on its own window at once.
  void Redraw();
  // The four device panels shown (the device tab) or hidden.
  void ShowDevicePanels(bool show);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnSendInputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendOutputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendEQ(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
