#pragma once
// The combo box ("COMBOBOX") as a drop-down list: a field showing the selected entry and a list
// that drops below it (a popup of its own) for the mouse or the keyboard to choose from. The
// state lives in the window, so a combo box of a dialog template works with or without a bound
// CComboBox. Notifications reach the parent through WM_COMMAND.
//
// Mouse: a press on the field drops the list (CBN_DROPDOWN); a release or a click on an entry
// chooses it; a press anywhere else closes the list without a choice. Keys: Up/Down (and
// Home/End/Page keys) move the selection of a closed list at once; F4 or Alt+Down drops it;
// while it is dropped they move the highlight, Enter chooses and Escape closes without a choice.
// A choice sends CBN_SELENDOK, then CBN_CLOSEUP when the list was dropped, then CBN_SELCHANGE
// when the selection changed; closing without one sends CBN_SELENDCANCEL and CBN_CLOSEUP.
// Selections made by the program (SetCurSel, SelectString) send nothing.
//
// The control sizes its field to its font (the height given at creation is ignored); the list
// shows up to 30 entries and scrolls beyond that.
//
// The editable kind (CBS_DROPDOWN) has a text of its own in the field: a press on the text puts
// the focus there, a press on the arrow button drops the list; typed characters (Backspace and
// Delete included) change the text at the caret and send CBN_EDITUPDATE and CBN_EDITCHANGE;
// Left, Right, Home and End move the caret; choosing an entry, SetCurSel and SelectString put
// the entry's text into the field. WM_GETTEXT and WM_SETTEXT read and write that text, which
// need not match an entry. The simple kind is drawn and driven as a drop-down list.
#include "platform/ui/wnd.h"

// Styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

// Messages.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

constexpr int CB_OKAY = 0;
constexpr int CB_ERR = -1;
constexpr int CB_ERRSPACE = -2;

// Notifications (WM_COMMAND).
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)

class CComboBox : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetCount() const;
  // The selected entry, CB_ERR when none.
  int GetCurSel() const;
  // Selects the entry (-1: none); CB_ERR for -1 or an index outside the list, which clears
  // the selection.
  int SetCurSel(int select);

  // Strings. AddString appends (in order of the text under CBS_SORT) and returns the index;
  // InsertString inserts at the index (-1: at the end); DeleteString returns the count left.
  int AddString(LPCTSTR item);
  int InsertString(int index, LPCTSTR item);
  int DeleteString(UINT index);
  void ResetContent();
  int GetLBText(int index, LPTSTR buffer) const;  // the buffer must hold GetLBTextLen + 1
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  // Searches start after `startAfter` (-1: from the top), wrap around and ignore case;
  // FindString matches a prefix, FindStringExact the whole text. CB_ERR when nothing matches.
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  // Selects the first entry FindString finds; CB_ERR (selection unchanged) when none.
  int SelectString(int startAfter, LPCTSTR prefix);

  DWORD_PTR GetItemData(int index) const;  // CB_ERR for an index outside the list
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }

  // The editable kind's text selection: characters start..end-1 (start == end: the caret at
  // start). SetEditSel clamps both to the text; -1 as start removes the selection and puts the
  // caret at the end; -1 as end means the end of the text. GetEditSel returns start in the low
  // word and end in the high word. Both answer CB_ERR for a drop-down list.
  BOOL SetEditSel(int start, int end);
  DWORD GetEditSel() const;

  // The dropped list.
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT rect) const;  // screen coordinates
  int GetItemHeight(int index) const;              // -1: the field, else an entry of the list
};

namespace kui::detail {
void RegisterComboBoxClasses();
}
