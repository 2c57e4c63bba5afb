#pragma once
// The list box ("LISTBOX"): single, multiple or extended selection, sorted or in insertion
// order, item data, item from point, string search, horizontal extent and its own scroll bars.
// The state lives in the window, so a list box from a dialog template works with or without a
// bound CListBox. LBItemFromPt is the drag-list helper of the common controls.
#include "platform/ui/commonctrls.h"
#include "platform/ui/wnd.h"

// Styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NOSEL = 0x4000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// Messages.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SELITEMRANGE = 0x019B;
constexpr UINT LB_SETANCHORINDEX = 0x019C;
constexpr UINT LB_GETANCHORINDEX = 0x019D;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

constexpr int LB_OKAY = 0;
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;

// Notifications (WM_COMMAND, with LBS_NOTIFY).
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

class CListBox : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetCount() const;
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetItemRect(int index, LPRECT rect) const;
  // The nearest item; bOutside is TRUE when the point lies outside the client area or beyond
  // the last item.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);

  // Selection. GetSel/SetSel/GetSelCount/GetSelItems/SelItemRange are for multiple- and
  // extended-selection lists; GetCurSel/SetCurSel for single-selection lists.
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetCurSel() const;
  int SetCurSel(int select);
  int GetSelCount() const;
  int GetSelItems(int maxItems, LPINT items) const;
  int SelItemRange(BOOL select, int first, int last);
  int GetCaretIndex() const;
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  int GetAnchorIndex() const;
  void SetAnchorIndex(int index);

  // Strings.
  int GetText(int index, LPTSTR buffer) const;  // the buffer must hold GetTextLen + 1
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  int AddString(LPCTSTR item);
  int InsertString(int index, LPCTSTR item);
  int DeleteString(UINT index);
  void ResetContent();
  // Searches start after `startAfter` (-1: from the top) and wrap around; case-insensitive.
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int SelectString(int startAfter, LPCTSTR prefix);

  void SetHorizontalExtent(int extent);
  int GetHorizontalExtent() const;
};

// The item of the list box under a screen point, or -1. With bAutoScroll, a point above or
// below the list scrolls it by one item (at most every 100 ms on the clock) and gives -1.
int LBItemFromPt(HWND hLB, POINT ptScreen, BOOL bAutoScroll);

namespace kui::detail {
void RegisterListBoxClass();
}
