#pragma once
// The preset editor screen of the main view: the 12 presets as a column of buttons, the name of
// the picked one, and two panels that show which sources, groups and zones it holds. The screen
// works on its own copy of the preset table; only Save copies it into the model and Preset_Cfg.
// Presets are filled on the operation screen; this screen renames them and sends nothing to the
// controller.
#include "console/config/ModelRecords.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class CPresetWnd;

// Sent by the screen to its panels (absolute numbers, not offsets from WM_USER).
constexpr UINT WM_PRESET_ZONES_REFRESH = 29776;
constexpr UINT WM_PRESET_SOURCES_REFRESH = 29777;

// The 16 source buttons of the current preset.
class CPreset_Source_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 29696;
  static constexpr int kButtons = MAX_SOURCE;

  CPreset_Source_Wnd();
  ~CPreset_Source_Wnd() override;

  void CreateButtons();
  // The buttons anew from the model's sources (captions and pictures); nothing is drawn.
  void RebuildButtons();
  // The current preset's sources as the buttons show them; nothing is drawn.
  void TakeCurrent();
  void Draw(CDC* pDC, int dx, int dy);

  CRect m_rcButton[kButtons];
  CFont m_Font;
  BYTE m_bShown;
  BYTE m_bSelected[kButtons];
  CBmpButton* m_pButton[kButtons];
  WORD m_wSource;

 protected:
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteButtons();
  CPresetWnd* Screen() const;
};

// The groups (8 a page), the zones (80 a page) of the current preset and the editor's Save button.
class CPreset_Zone_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 29698;
  static constexpr UINT kScrollId = 29440;
  static constexpr int kZoneSlots = 80, kGroupSlots = 8, kGroupPages = MAX_GROUP / kGroupSlots;
  enum Button { kAll = 8, kNone = 9, kSave = 10, kButtons = 11 };

  CPreset_Zone_Wnd();
  ~CPreset_Zone_Wnd() override;

  void CreateControls();
  // The current preset's groups as the group buttons show them, the zones of those groups taken
  // into the preset; nothing is drawn.
  void TakeCurrent();
  void DrawGroups(CDC* pDC, int dx, int dy);
  void DrawPageTabs(CDC* pDC, int dx, int dy);
  void DrawZones(CDC* pDC, int dx, int dy);

  BYTE m_bGroup[MAX_GROUP];
  BYTE m_bShown;
  int m_nZonePage;
  int m_nGroupPage;
  CRect m_rcZone[kZoneSlots];
  CRect m_rcGroup[kGroupSlots];
  CRect m_rcAll, m_rcNone, m_rcSave, m_rcPage1, m_rcPage2;
  CFont m_Font;
  int m_nPressed;
  CImgScrollBar m_GroupScroll;
  CBmpButton* m_pButton[kButtons];

 protected:
  afx_msg LRESULT OnRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawZone(CDC* pDC, int dx, int dy, int slot, int zone, bool selected);
  CPresetWnd* Screen() const;
};

class CPresetWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1282;
  static constexpr UINT kEditId = 29697;
  static constexpr int kWidth = 1280, kHeight = 681, kTop = 87;

  CPresetWnd();
  ~CPresetWnd() override;

  // Once, after the main view made the window (hidden) and filled the working copy.
  void CreateControls();
  // The screen into the main view's DC at (0, 87); nothing before the start-up ended.
  void DrawScreen(CDC* pDC);
  // The two child windows the main view shows with the screen: the name edit and the group bar.
  void ShowExtraControls();
  // Trimmed edit text into the current preset's name; an empty text changes nothing.
  void ApplyPresetName();
  // The working copy into the model and Preset_Cfg (the zone panel's Save button).
  void Save();
  _preset_info& Current() { return m_Presets[m_nCurPreset]; }

  CNetwork_Wnd* m_pNetwork;
  CRect m_rcDraw;
  BYTE m_bDraw;
  int m_nPressed;    // -1 none, 0 the name-input button
  int m_nCurPreset;  // 0..11
  CFont m_Font;
  CEdit* m_pNameEdit;
  CBmpButton* m_pInputButton;
  CRect m_rcPreset[MAX_PRESET];
  _preset_info m_Presets[MAX_PRESET];
  CPreset_Source_Wnd m_SourceWnd;
  CPreset_Zone_Wnd m_ZoneWnd;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnSourceConfigChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPresetsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawPresetButton(CDC* pDC, int i, int dy);
};
