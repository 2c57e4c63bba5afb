/*
 * Lets the selected items of a list box be dragged to a new place, and in the derived class into
 * another such list. The mouse handlers drive m_nDragState: 0 idle, 1 pressed, 2 while BeginDrag
 * ends the list box's own tracking, 3 dragging. During the drag, Dragging keeps the insert mark
 * and the auto-scroll up to date. On release EndDrag cleans up first, then Dropped removes the
 * items and inserts them again. The drag methods take screen coordinates, the mouse handlers
 * client ones.
 */
#include "console/shell/DragListBoxEx.h"

#include <cstdlib>
#include <vector>

#include "platform/ui/paintdc.h"

namespace {

// Gives null for a null handle, for a window without a permanent CWnd object and for one of
// another class; such windows are therefore no drop targets.
CInterDragListBox* AsInterList(HWND h) { return h ? dynamic_cast<CInterDragListBox*>(CWnd::FromHandlePermanent(h)) : nullptr; }

bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

}  // namespace

// ---- CDragListBoxEx -----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDragListBoxEx, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDragListBoxEx::CDragListBoxEx()
    : m_nDragState(0), m_nScrollDir(0), m_nScrollTimer(0), m_bDeferSelect(0), m_nInsertIndex(-1), m_nLastTop(-1) {}

CDragListBoxEx::~CDragListBoxEx() = default;

BOOL CDragListBoxEx::PreTranslateMessage(MSG* pMsg) {
  // Escape is swallowed only during a press or a drag; at other times it goes on, for instance to
  // close the dialog.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE) && m_nDragState != 0) {
    CPoint pt;
    ::GetCursorPos(&pt);
    CancelDrag(pt);
    return TRUE;
  }
  return CListBox::PreTranslateMessage(pMsg);
}

void CDragListBoxEx::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nDragState != 0) return;
  m_nDragState = 1;
  m_ptDown = point;
  SetCapture();
  // With several items selected a plain press may start dragging them all: the click's own
  // selection change waits for the button-up.
  m_bDeferSelect = (GetStyle() & LBS_EXTENDEDSEL) && GetSelCount() >= 2 && !(nFlags & (MK_SHIFT | MK_CONTROL));
  if (!m_bDeferSelect) CListBox::OnLButtonDown(nFlags, point);
}

void CDragListBoxEx::OnMouseMove(UINT nFlags, CPoint point) {
  CPoint pt = point;
  ClientToScreen(&pt);
  if (m_nDragState == 1) {
    // With Shift or Ctrl held, the move belongs to the list box's own selecting and starts no
    // drag.
    if (nFlags & (MK_SHIFT | MK_CONTROL)) {
      CListBox::OnMouseMove(nFlags, point);
      return;
    }
    // The pointer must go further than the system's drag distance along one axis: where that is 4,
    // a move of 4 pixels is still a click and 5 starts the drag.
    if (std::abs(point.x - m_ptDown.x) > ::GetSystemMetrics(SM_CXDRAG) ||
        std::abs(point.y - m_ptDown.y) > ::GetSystemMetrics(SM_CYDRAG)) {
      if (BeginDrag(pt)) m_nDragState = 3;
    }
  }
  // Tested again rather than in an else, so the move that starts the drag also shows the first
  // mark.
  if (m_nDragState == 3) Dragging(pt);
}

void CDragListBoxEx::OnLButtonUp(UINT nFlags, CPoint point) {
  CPoint pt = point;
  ClientToScreen(&pt);
  switch (m_nDragState) {
    case 1:
      if (m_bDeferSelect) {
        // Carries out the click put off at the press: the item under the pointer becomes the only
        // selected one, and with no item there the selection ends up empty.
        SetSel(-1, FALSE);
        int item = LBItemFromPt(m_hWnd, pt, FALSE);
        if (item >= 0) SetSel(item, TRUE);
      }
      EndDrag();
      break;
    case 3:
      // Cleaning up first erases the mark and releases the capture before the items change. It
      // also resets m_nInsertIndex, so Dropped works the place out again from the point.
      EndDrag();
      Dropped(pt);
      break;
    default:
      // Also the button-up BeginDrag sends, which ends the list box's own mouse tracking.
      CListBox::OnLButtonUp(nFlags, point);
      break;
  }
}

void CDragListBoxEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kScrollTimerId) {
    CListBox::OnTimer(nIDEvent);
    return;
  }
  if (m_nScrollDir == 0) return;
  int newTop = GetTopIndex() + m_nScrollDir;
  // At the end of the list the top index stops changing: a list held at 5 asks for 6 on each tick,
  // the first is tried and the following ones return here without redrawing.
  if (newTop == m_nLastTop) return;
  // The erased mark is forgotten, so that it is drawn again even where its index stays.
  if (m_nInsertIndex >= 0) DrawInsert(m_nInsertIndex, FALSE);
  m_nInsertIndex = -1;
  SetTopIndex(newTop);
  CPoint pt;
  ::GetCursorPos(&pt);
  UpdateInsertMark(pt);
  m_nLastTop = newTop;
}

void CDragListBoxEx::OnDestroy() {
  EndDrag();
  CListBox::OnDestroy();
}

BOOL CDragListBoxEx::BeginDrag(CPoint) {
  m_nInsertIndex = -1;
  m_nLastTop = -1;
  // State 2 sends the button-up below to the default branch of OnLButtonUp, so the list box ends
  // its own tracking without ending this drag. The capture may be lost in doing so and is then
  // taken again.
  m_nDragState = 2;
  SendMessage(WM_LBUTTONUP, 0, 0);
  if (GetCapture() != this) SetCapture();
  return TRUE;
}

void CDragListBoxEx::CancelDrag(CPoint) { EndDrag(); }

int CDragListBoxEx::Dragging(CPoint pt) {
  CheckAutoScroll(pt);
  UpdateInsertMark(pt);
  bool here = ::WindowFromPoint(pt) == m_hWnd;
  ::SetCursor(::LoadCursor(nullptr, here ? MAKEINTRESOURCE(IDC_DRAGLIST_DROP) : IDC_NO));
  return 0;
}

void CDragListBoxEx::Dropped(CPoint pt) {
  if (GetStyle() & LBS_SORT) return;
  // Released away from the list (the "no" cursor was showing): nothing moves.
  if (::WindowFromPoint(pt) != m_hWnd) return;
  int nInsert = GetInsertIndex(pt);
  // Deleting and inserting can scroll the list, so its top item is noted here and put back at the
  // end.
  int top = GetTopIndex();
  CStringArray texts;
  CArray<DWORD_PTR, DWORD_PTR> data;
  RemoveSelectedItems(texts, data, nInsert);
  InsertItems(texts, data, nInsert);
  SetTopIndex(top);
}

void CDragListBoxEx::EndDrag() {
  if (GetCapture() == this) ::ReleaseCapture();
  if (m_nScrollTimer) KillTimer(m_nScrollTimer);
  m_nScrollTimer = 0;
  if (m_nInsertIndex >= 0) DrawInsert(m_nInsertIndex, FALSE);
  m_nInsertIndex = -1;
  m_bDeferSelect = 0;
  m_nDragState = 0;
}

void CDragListBoxEx::DrawInsert(int nIndex, BOOL bDraw) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int count = GetCount();
  int y = client.top;  // an empty list shows the mark at its top
  CRect item;
  // An index equal to the count means the place after the last item, marked at that item's bottom
  // edge.
  if (count > 0 && nIndex >= count) {
    if (GetItemRect(count - 1, &item) != LB_ERR) y = item.bottom;
  } else if (count > 0 && nIndex >= 0) {
    if (GetItemRect(nIndex, &item) != LB_ERR) y = item.top;
  }
  if (y > client.bottom - 1) y = client.bottom - 1;
  if (bDraw) {
    CClientDC dc(this);
    CPen pen(PS_DOT, 2, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(client.left + 1, y + 1);
    dc.LineTo(client.right - 1, y + 1);
    dc.SelectObject(old);
  } else {
    // The line lies within these four rows, so repainting them makes the list box draw its own
    // content over the mark.
    CRect band(client.left, y, client.right, y + 4);
    RedrawWindow(&band, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

void CDragListBoxEx::CheckAutoScroll(CPoint pt) {
  CPoint p = pt;
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  int h = GetItemHeight(0);
  // The scroll zones are one item high and go on beyond the edges: with 16-pixel items in a client
  // height of 100, y below 16 scrolls up and y from 84 scrolls down.
  if (p.y < client.top + h)
    m_nScrollDir = -1;
  else if (p.y >= client.bottom - h)
    m_nScrollDir = 1;
  else
    m_nScrollDir = 0;
  if (m_nScrollDir != 0 && m_nScrollTimer == 0) m_nScrollTimer = static_cast<UINT>(SetTimer(kScrollTimerId, kScrollPeriodMs));
}

int CDragListBoxEx::GetInsertIndex(CPoint pt) const {
  int count = GetCount();
  if (count == 0) return 0;
  CPoint p = pt;
  ScreenToClient(&p);
  // Half an item is added to pick the nearer gap: with 16-pixel items from the top, y 5 becomes 13
  // and gives index 0, y 10 becomes 18 and gives index 1.
  p.y += GetItemHeight(0) / 2;
  BOOL outside = FALSE;
  int item = static_cast<int>(ItemFromPoint(p, outside));
  if (item == count - 1) {
    CRect last;
    GetItemRect(count - 1, &last);
    if (outside || p.y >= last.bottom) return count;
  }
  return item;
}

void CDragListBoxEx::UpdateInsertMark(CPoint pt) {
  if (GetStyle() & LBS_SORT) return;
  int index = GetInsertIndex(pt);
  if (index == m_nInsertIndex) return;
  if (m_nInsertIndex >= 0) DrawInsert(m_nInsertIndex, FALSE);
  DrawInsert(index, TRUE);
  m_nInsertIndex = index;
}

int CDragListBoxEx::RemoveSelectedItems(CStringArray& texts, CArray<DWORD_PTR, DWORD_PTR>& data, int& nInsert) {
  std::vector<int> selected;
  if (MultiSel(GetStyle())) {
    int n = GetSelCount();
    if (n > 0) {
      selected.resize(static_cast<std::size_t>(n));
      // Cuts the buffer to the number of indexes really returned; an error result of -1 becomes 0.
      selected.resize(static_cast<std::size_t>(std::max(0, GetSelItems(n, selected.data()))));
    }
  } else if (int cur = GetCurSel(); cur != LB_ERR) {
    selected.push_back(cur);  // a single-selection list without a selection moves nothing
  }
  int count = static_cast<int>(selected.size());
  texts.SetSize(count);
  data.SetSize(count);
  // Goes from the last item to the first, so a deletion does not shift the indexes still to be
  // handled; texts and data keep the list's order.
  for (int k = count - 1; k >= 0; --k) {
    int i = selected[static_cast<std::size_t>(k)];
    GetText(i, texts[k]);
    data[k] = GetItemData(i);
    DeleteString(static_cast<UINT>(i));
    // Each item removed ahead of the insert place moves that place up by one. Dragging B and C of
    // A B C D E to index 4 lowers it to 2 and gives A D B C E.
    if (i < nInsert) --nInsert;
  }
  return count;
}

void CDragListBoxEx::InsertItems(const CStringArray& texts, const CArray<DWORD_PTR, DWORD_PTR>& data, int nIndex) {
  DWORD style = GetStyle();
  bool multi = MultiSel(style);
  // Clears the old selection, so that the inserted items are the ones selected afterwards.
  if (multi) SetSel(-1, FALSE);
  for (int i = 0; i < texts.GetSize(); ++i) {
    int at = (style & LBS_SORT) ? AddString(texts[i]) : InsertString(nIndex + i, texts[i]);
    if (at < 0) continue;
    SetItemData(at, i < data.GetSize() ? data[i] : 0);
    if (multi)
      SetSel(at, TRUE);
    else
      SetCurSel(at);
  }
}

// ---- CInterDragListBox --------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CInterDragListBox, CDragListBoxEx)
END_MESSAGE_MAP()

CInterDragListBox::CInterDragListBox() : m_hWndTarget(nullptr) {}

int CInterDragListBox::Dragging(CPoint pt) {
  HWND under = ::WindowFromPoint(pt);
  HWND now = nullptr;
  if (under == m_hWnd) {
    CDragListBoxEx::Dragging(pt);
    now = m_hWnd;
  } else if (CInterDragListBox* other = AsInterList(under)) {
    // The other list finds itself under the pointer and takes the first branch, so the call goes
    // no deeper.
    other->Dragging(pt);  // it scrolls, shows its mark and sets the drop cursor
    now = under;
  } else {
    ::SetCursor(::LoadCursor(nullptr, IDC_NO));
  }
  // The list the pointer has left loses its mark and its scroll timer. The new target is stored
  // afterwards because ClearTarget resets the handle.
  if (now != m_hWndTarget) {
    ClearTarget();
    m_hWndTarget = now;
  }
  return 0;
}

void CInterDragListBox::Dropped(CPoint pt) {
  HWND under = ::WindowFromPoint(pt);
  if (under == m_hWnd) {
    CDragListBoxEx::Dropped(pt);
  } else if (CInterDragListBox* other = AsInterList(under)) {
    MoveSelectedTo(other, other->GetInsertIndex(pt));
  }
}

void CInterDragListBox::EndDrag() {
  CDragListBoxEx::EndDrag();
  // The base has cleaned up this list only; the list last hovered over may be another one, with a
  // mark and a timer of its own.
  ClearTarget();
}

void CInterDragListBox::ClearTarget() {
  if (CInterDragListBox* target = AsInterList(m_hWndTarget)) {
    if (target->m_nInsertIndex >= 0) target->DrawInsert(target->m_nInsertIndex, FALSE);
    target->m_nInsertIndex = -1;
    if (target->m_nScrollTimer) target->KillTimer(target->m_nScrollTimer);
    target->m_nScrollTimer = 0;
  }
  m_hWndTarget = nullptr;
}

void CInterDragListBox::MoveSelectedTo(CInterDragListBox* pTarget, int nIndex) {
  if (!pTarget) return;
  int top = GetTopIndex();
  CStringArray texts;
  CArray<DWORD_PTR, DWORD_PTR> data;
  // There is no insert place in this list to correct: no item index is below -1, so
  // RemoveSelectedItems leaves it alone.
  int unused = -1;
  RemoveSelectedItems(texts, data, unused);
  pTarget->InsertItems(texts, data, nIndex);
  SetTopIndex(top);
}
