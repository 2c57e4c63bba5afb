#pragma once
// List boxes whose selected items the operator drags to a new place: a red insertion mark shows
// where they will land, the list scrolls by itself near its top and bottom edges, Escape
// cancels. CInterDragListBox also drops them into another CInterDragListBox under the mouse.
// Item texts and item data move together.
#include "platform/base/CArray.h"
#include "platform/ui/listbox.h"

// The program's drop cursor.
constexpr UINT IDC_DRAGLIST_DROP = 335;

class CDragListBoxEx : public CListBox {
 public:
  static constexpr UINT_PTR kScrollTimerId = 150;
  static constexpr UINT kScrollPeriodMs = 50;

  CDragListBoxEx();
  ~CDragListBoxEx() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The drag's steps; points are in screen coordinates.
  virtual BOOL BeginDrag(CPoint pt);
  virtual void CancelDrag(CPoint pt);
  virtual int Dragging(CPoint pt);
  virtual void Dropped(CPoint pt);
  virtual void EndDrag();
  virtual void DrawInsert(int nIndex, BOOL bDraw);

  void CheckAutoScroll(CPoint pt);
  // Where items dropped at the point would go: 0 .. count.
  int GetInsertIndex(CPoint pt) const;
  void UpdateInsertMark(CPoint pt);
  // Takes the selected items out (texts and data in list order); nInsert moves up by one for
  // each removed item above it. Returns how many were taken.
  int RemoveSelectedItems(CStringArray& texts, CArray<DWORD_PTR, DWORD_PTR>& data, int& nInsert);
  // Inserts the items at nIndex (appends them in a sorted list) and leaves exactly them selected.
  void InsertItems(const CStringArray& texts, const CArray<DWORD_PTR, DWORD_PTR>& data, int nIndex);

  int m_nDragState;  // 0 idle, 1 button down, 2 starting, 3 dragging
  POINT m_ptDown;    // client point of the button-down
  int m_nScrollDir;  // -1 up, 1 down, 0 none
  UINT m_nScrollTimer;
  BYTE m_bDeferSelect;
  int m_nInsertIndex;  // index whose mark is drawn, -1 none
  int m_nLastTop;      // top index last set by the auto-scroll

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CInterDragListBox : public CDragListBoxEx {
 public:
  CInterDragListBox();

  int Dragging(CPoint pt) override;
  void Dropped(CPoint pt) override;
  void EndDrag() override;

  // Takes the insertion mark and the auto-scroll off the list last dragged over.
  void ClearTarget();
  // Moves this list's selected items into the target at nIndex, by the target's style rules.
  void MoveSelectedTo(CInterDragListBox* pTarget, int nIndex);

  HWND m_hWndTarget;

 protected:
  DECLARE_MESSAGE_MAP()
};
