#pragma once
// The console's report list: rows in alternating colours with a selection colour of its own, a
// header painted from three small bitmaps, painting through an off-screen bitmap, and every
// click reported to the parent with WM_SKINLIST_CLICK.
#include "platform/gdi/gdi.h"
#include "platform/ui/listview.h"
#include "platform/ui/wnd.h"

// Posted to the parent on every click: wParam = the list's selection mark, or -1 when the click
// hit no row; lParam = the list's m_nTag.
constexpr UINT WM_SKINLIST_CLICK = WM_USER + 7;

// The header pictures (21 pixels high): the left edge of the first column, the background
// (stretched) and the right edge of every column.
constexpr UINT IDB_SKINHEADER_LEFT = 409;
constexpr UINT IDB_SKINHEADER_BACK = 410;
constexpr UINT IDB_SKINHEADER_RIGHT = 411;

// A memory DC over a rectangle of a target DC; destroying it copies the rectangle to the
// target. Its coordinates are the target's, so the rectangle is expected to start at (0,0).
class CSkinMemDC : public CDC {
 public:
  CSkinMemDC(const RECT& rect, CDC* pTargetDC);
  ~CSkinMemDC() override;

  CBitmap* m_pBitmap;
  CBitmap* m_pOldBitmap;
  CDC* m_pTargetDC;
  RECT m_rcArea;
};

class CSkinHeaderCtrl : public CHeaderCtrl {
 public:
  CSkinHeaderCtrl();
  ~CSkinHeaderCtrl() override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class CSkinListCtrl : public CListCtrl {
 public:
  CSkinListCtrl();
  ~CSkinListCtrl() override;

  CSkinHeaderCtrl m_wndHeader;
  COLORREF m_clrText;
  COLORREF m_clrSelect;
  COLORREF m_clrOddRow;
  COLORREF m_clrEvenRow;
  int m_nTag;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bItemSelected = FALSE;  // the painted item's selection, from its pre-paint to its post-paint
};
