#pragma once
// The group page of the settings screen: the 32 zone groups, eight at a time in a list with a
// scroll bar, a name box with its button, a delete button, and a grid of 80 zones (two zone
// pages) on which the selected group's zones are toggled. The save writes Group_Cfg; the groups
// reach the controller at its next link-up.
#include <memory>
#include <vector>

#include "console/config/ModelRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/controls.h"

class CSettings_Group_Wnd : public CSettingsPage {
 public:
  static constexpr int kGroups = MAX_GROUP, kRows = 8, kCells = 80;
  static constexpr int kWidth = 1280, kHeight = 626;
  static constexpr UINT kNameEditId = 28673, kScrollBarId = 2000;
  enum Button { kNameButton = 0, kDeleteButton = 1, kAllButton = 2, kNoneButton = 3, kButtons = 4 };

  struct Group {
    BYTE bUse;
    wchar_t szName[33];
    std::vector<int> Zones;  // in the order they were added
  };

  CSettings_Group_Wnd();
  ~CSettings_Group_Wnd() override;

  void InitPage() override;
  void LoadPage() override;
  void ShowSelectedName();
  void DrawBackground(CDC* pDC, int x, int y) override;
  void SavePage() override;
  bool IsChanged() override;
  void ShowExtraWindows(bool show) override;

  CRect RowRect(int row) const;

  int m_nGroupPage;
  int m_nZonePage;
  int m_nSelGroup;
  int m_nPressBtn;
  Group m_Groups[kGroups];
  BYTE m_bMember[kGroups][MAX_ZONE];
  CRect m_rcZone[kCells];
  CRect m_rcZonePage[2];
  CBmpButton* m_pBtn[kButtons];
  std::unique_ptr<CEdit> m_pNameEdit;
  CImgScrollBar m_ScrollBar;
  CFont m_fontRow, m_fontEdit, m_fontZone;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawCells(CDC* pDC);
  void DrawRows(CDC* pDC);
  void DrawZonePageButtons(CDC* pDC);
  void Redraw(void (CSettings_Group_Wnd::*draw)(CDC*));
  void NameGroup();
  void DeleteGroup();
  int ZoneCount() const;
};
