#pragma once
// The zone page of the settings screen: the zones on a grid of 160 cells (16 x 10), each cell
// showing its zone's output channel and name. A zone is moved by dragging it to another cell
// (an occupied cell swaps), renamed by a double click, and the save writes each zone's cell as
// its "New Slot" and its name, then tells the operation screen's zone panel to rebuild.
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/NameEdit.h"
#include "platform/ui/imagelist.h"

class CSettings_Zone_Wnd : public CSettingsPage {
 public:
  static constexpr int kCells = MAX_ZONE, kColumns = 16;
  static constexpr int kWidth = 1280, kHeight = 626;
  static constexpr UINT kNameEditId = 28673;
  static constexpr UINT_PTR kDragTimer = 7791, kTooWideTimer = 7793;
  static constexpr int kMaxNameWidth = 97;  // pixels of the window's own font

  struct Cell {
    BYTE bUsed;
    int nZone;  // index into the zone table, -1 when empty
  };

  CSettings_Zone_Wnd();
  ~CSettings_Zone_Wnd() override;

  void InitPage() override;
  void LoadPage() override;
  void DrawBackground(CDC* pDC, int x, int y) override;
  void SavePage() override;
  bool IsChanged() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void DrawCells(CDC* pDC);
  void DrawCell(CDC* pDC, int cell);
  // The cell under the point, -1 none.
  int CellAt(CPoint point) const;

  int m_nZoneCount;
  _zone_info m_Zones[MAX_ZONE];
  Cell m_Cell[kCells];
  CRect m_rcCell[kCells];
  int m_nSelCell;
  int m_nPress;  // -1, or the cell + 2 while pressed on an occupied cell
  BYTE m_bCtrl;
  int m_bDragging;
  std::unique_ptr<CImageList> m_pDragImages;
  CPoint m_ptPress;
  std::unique_ptr<CNameEdit> m_pNameEdit;
  CFont m_font;
  BYTE m_bMessageOpen;  // the box of text 123 is open
  BYTE m_bEditOpen;     // the name edit is open over the selected cell

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg LRESULT OnNameEditDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RedrawCell(int cell);
  // The edit's text as the selected zone's name when it fits; false (and the refusal on its
  // way) when it is too wide. The edit is hidden either way.
  bool TakeEditedName();
  void StopDrag();
};
