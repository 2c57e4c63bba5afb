#pragma once
// The standard controls: edit, push button (and check box, radio button, group box, owner-drawn
// button) and static text. Each keeps its state in the window, so a control made by a dialog
// template behaves the same whether or not an object is bound to it; the classes below send it
// messages. Every control paints itself into a DC it is handed (WM_PRINTCLIENT, CWnd::Print).
#include "platform/ui/wnd.h"

constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT PRF_CLIENT = 0x4;

// Owner-drawn buttons.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODA_SELECT = 2;
constexpr UINT ODA_FOCUS = 4;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_FOCUS = 0x10;
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem;
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CEdit : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel(LOWORD(selection), HIWORD(selection), noScroll); }
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;
  void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE);
  void SetLimitText(UINT max);
  void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
  UINT GetLimitText() const;
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void SetMargins(UINT left, UINT right);
  DWORD GetMargins() const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  void Clear() { ReplaceSel(L""); }
};

class CButton : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  // Owner-drawn buttons (BS_OWNERDRAW) draw here.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

namespace kui {
// The controls' font when none was set: 8-point "MS Shell Dlg".
CFont* DefaultGuiFont();
// Asks a window to paint its client area into the DC (WM_PRINTCLIENT).
void PrintClient(HWND h, CDC* dc);
}  // namespace kui
