#pragma once
// What the list controls (list view, header, list box) share: the common notification codes,
// custom drawing, the scroll codes and the flat scroll-bar functions.
#include "platform/gdi/gdi.h"
#include "platform/ui/winuser.h"

using LPINT = int*;

// ---- common notifications (WM_NOTIFY codes) ---------------------------------------------------
constexpr UINT NM_FIRST = 0U;
constexpr UINT NM_CLICK = NM_FIRST - 2U;
constexpr UINT NM_DBLCLK = NM_FIRST - 3U;
constexpr UINT NM_RETURN = NM_FIRST - 4U;
constexpr UINT NM_RCLICK = NM_FIRST - 5U;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6U;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7U;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8U;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12U;

// ---- custom drawing ---------------------------------------------------------------------------
constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr DWORD CDDS_POSTPAINT = 0x2;
constexpr DWORD CDDS_ITEM = 0x10000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr DWORD CDDS_SUBITEM = 0x20000;

constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_NEWFONT = 0x2;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;  // the same bit, answered at the item stage

constexpr UINT CDIS_SELECTED = 0x1;
constexpr UINT CDIS_DISABLED = 0x4;
constexpr UINT CDIS_FOCUS = 0x10;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  RECT rc;
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---- scroll bars ------------------------------------------------------------------------------
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr UINT ESB_ENABLE_BOTH = 0x0;
constexpr UINT ESB_DISABLE_LTUP = 0x1;
constexpr UINT ESB_DISABLE_LEFT = 0x1;
constexpr UINT ESB_DISABLE_UP = 0x1;
constexpr UINT ESB_DISABLE_RTDN = 0x2;
constexpr UINT ESB_DISABLE_RIGHT = 0x2;
constexpr UINT ESB_DISABLE_DOWN = 0x2;
constexpr UINT ESB_DISABLE_BOTH = 0x3;

// Flat scroll bars of a list view or list box: a flat look, and arrows that can be disabled
// until the list's scroll range next changes. Other windows ignore them.
BOOL InitializeFlatSB(HWND hWnd);
BOOL UninitializeFlatSB(HWND hWnd);
BOOL FlatSB_EnableScrollBar(HWND hWnd, int wSBflags, UINT wArrows);
