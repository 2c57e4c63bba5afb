/*
 * Supplies the Win32 vocabulary that windows and programs talk in. An event travels as a window
 * handle, a message number and two integers; small values are packed in pairs into one integer,
 * and larger data goes as a pointer to one of the structures, which own none of the memory they
 * point to. A thread's loop takes a MSG with GetMessage and passes it to DispatchMessage, while
 * SendMessage hands back the receiver's answer directly. Window state stays behind the functions
 * and is reached by handle, so a handle kept across a dispatch has to be checked again with
 * IsWindow.
 */
#pragma once
// The window layer's flat interface: message numbers, styles, the structures that travel with
// messages, and the free functions the programs call by their framework names (SendMessage,
// PostMessage, SetTimer, GetKeyState, ...). The classes (CWnd, CDialog, controls) build on it.
#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/gdi/gditypes.h"
#include "platform/sys/thread.h"

using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LPARAM_T = LPARAM;
using LPVOID = void*;
using HMENU = std::uintptr_t;
using HINSTANCE = void*;

#ifndef afx_msg
#define afx_msg
#endif

// ---- messages ---------------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;  // wParam TRUE: the system ends the program (a signal)
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages lie 0x160 below their client twins: 0x00A0 + 0x160 is
// WM_MOUSEMOVE, 0x00A2 + 0x160 is WM_LBUTTONUP. Their lParam holds screen coordinates, not client
// ones.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// The three system key messages are their plain counterparts plus 4, so WM_SYSCHAR 0x0106 pairs
// with WM_CHAR 0x0102. They come with Alt held down.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
// For a control's notification, wParam has the control id in the low word and the code in the high
// word: MAKEWPARAM(1001, EN_CHANGE) is 0x030003E9. lParam holds the control's handle.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT SC_CLOSE = 0xF060;  // a person's close request: Alt+F4, the window manager's close
constexpr UINT SC_MINIMIZE = 0xF020;  // a person's minimise and restore (the presenter's, or the window manager's)
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// First and last bound the client mouse messages for filters and range tests. The range 0x0200 to
// 0x020A leaves out WM_MOUSELEAVE and the non-client messages, which need tests of their own.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is a signed distance and the low word holds the MK_ flags: 0xFF880008
// means -120 with Control held. Unlike the other client mouse messages, lParam is in screen
// coordinates.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CLEAR = 0x0303;
// From here numbers have a meaning only for one window class. WM_USER + 1 is DM_SETDEFID to a
// dialog and TTM_ACTIVATE to a tool tip, so sending one to the wrong window asks for something
// else.
constexpr UINT WM_USER = 0x0400;
// A program's own messages start here but must stay below WM_REFLECT_BASE: WM_APP + 0x3C00 is
// already 0xBC00, the first reflected number.
constexpr UINT WM_APP = 0x8000;

// Framework-private: a control's own copy of a notification it sent to its parent.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// ---- window styles ----------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
// This is WS_BORDER and WS_DLGFRAME together, so a test for a caption must compare both bits:
// (style & WS_CAPTION) == WS_CAPTION. A nonzero result alone is also true for a window with just a
// border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The box meaning applies to
// windows with a caption and the other to controls in a dialog, so look at the kind of window
// before testing it.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles are a separate set of bits that reuse the values above: WS_EX_LAYERED equals
// WS_SYSMENU. They belong in the exStyle argument or under GWL_EXSTYLE, not in the plain style.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
// Alignment is a number in the low two bits, with left as zero. Test it as (style & 3) == ES_LEFT,
// since style & ES_LEFT is zero for whatever style is given.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
// The button kinds are numbers, not flags: BS_AUTOCHECKBOX 3 contains the bits of 1 and 2. Mask
// before comparing, so a flat check box 0x8003 gives 3.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_FLAT = 0x8000;

// Static styles.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
// As with buttons, the kind has to be masked out first: 0x10C & 0x1F is 0xC, SS_LEFTNOWORDWRAP,
// with SS_NOTIFY left aside.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x1;
constexpr UINT CS_HREDRAW = 0x2;
constexpr UINT CS_DBLCLKS = 0x8;

// ---- notifications and control messages -------------------------------------------------------
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// Zero is also STN_CLICKED, so the code alone does not tell a button from a static; the control id
// or handle in the WM_COMMAND does.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// Same number under a second name, so a switch with a case for both does not compile.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EC_LEFTMARGIN = 0x1;
constexpr UINT EC_RIGHTMARGIN = 0x2;
// Contains the bits of both single margins, so compare it for equality before testing those bits.
constexpr UINT EC_USEFONTINFO = 0xFFFF;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
// Pushed and focus are bits that BM_GETSTATE adds to the check state: 9 is a checked button with
// the focus. Mask them off before comparing with BST_CHECKED.
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks the high word of a DM_GETDEFID answer, with the id in the low word: for IDOK the result is
// 0x534B0001. A zero answer thus means that there is no default button, not that its id is 0.
constexpr UINT DC_HASDEFID = 0x534B;

constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// ---- dialog results and message boxes ---------------------------------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Shared by labels that nobody addresses, so GetDlgItem cannot single one out by it. In a packed
// 16-bit word it appears as 0xFFFF.
constexpr int IDC_STATIC = -1;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
// Picks the button set out of the combined flags: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 &
// 0xF is 4. MB_OK is zero and can be recognised just this way.
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
// 0x30 is the sum of the hand and question values, so the icon has to be compared as a whole
// nibble: (type & 0xF0) == MB_ICONEXCLAMATION.
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TOPMOST = 0x40000;

// ---- show and position ------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
// Show commands are numbers to compare, not bits to combine. A BOOL passed to ShowWindow still
// works, as FALSE is SW_HIDE and TRUE is SW_SHOWNORMAL.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// The SWP_NO flags name the arguments to ignore; with flags 0 the position, size and Z order are
// all applied. To move a window alone, pass SWP_NOSIZE | SWP_NOZORDER, which is 5.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// Pseudo-handles for SetWindowPos' insert-after argument.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0));
// HWND_TOP is the null handle, so a null insert-after asks for the top and does not mean "leave
// the order"; that takes SWP_NOZORDER. These are inline const because a reinterpret_cast cannot
// stand in a constexpr initialiser.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

constexpr UINT SIZE_RESTORED = 0;
// WM_SIZE carries these in wParam. They do not match the SW_ commands: 2 is SIZE_MAXIMIZED here
// but SW_SHOWMINIMIZED there.
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Redraw flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Without this flag RedrawWindow just marks the area. EraseBand relies on that: it marks four
// edges and then paints them with one UpdateWindow.
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;

// Hit-test codes.
constexpr int HTERROR = -2;
// Some codes are negative, so keep a WM_NCHITTEST result in a signed type before comparing it.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTBORDER = 18;

// Window longs.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWLP_USERDATA = -21;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// System metrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;

// Mouse key flags (wParam of mouse messages).
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
// The MK_ bits are not the VK_ codes: VK_MBUTTON is 4, which as a mouse flag would be MK_SHIFT.
constexpr UINT MK_MBUTTON = 0x0010;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// This is the Alt key; VK_PRIOR and VK_NEXT below are Page Up and Page Down.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The keypad digits run on from here, so 7 is VK_NUMPAD0 + 7 = 0x67. Letters and top-row digits
// need no constants, as their codes equal the upper-case ASCII characters.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Function keys are consecutive: Fn is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F12 = 0x7B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0;
constexpr UINT PM_REMOVE = 0x1;

constexpr DWORD INFINITE_WAIT = 0xFFFFFFFFu;

// ---- structures -------------------------------------------------------------------------------
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  // The pointer in screen coordinates, whereas lParam of a client mouse message is relative to the
  // window. TrackRubberBand converts this one with ScreenToClient.
  POINT pt;
};
using LPMSG = MSG*;

struct CREATESTRUCT {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = 0;
  HWND hwndParent = nullptr;
  // The order is height, width, y, x, the reverse of CreateWindowEx's arguments, so a positional
  // initialiser copied from such a call would swap them.
  int cy = 0, cx = 0, y = 0, x = 0;
  // Signed, unlike the DWORD style constants: with WS_POPUP set the value is negative, so test
  // bits and do not compare magnitudes.
  LONG style = 0;
  const wchar_t* lpszName = nullptr;
  const wchar_t* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Larger notification structures begin with this header, so a WM_NOTIFY handler can read lParam as
// NMHDR first and cast further once code and sender are known.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;

// cbData counts bytes, not characters. The receiver may use lpData only while it handles
// WM_COPYDATA and must copy what it keeps, so the message is sent, not posted.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// The cast to SHORT keeps the sign, which matters while the mouse is captured or left of the main
// screen: MAKELPARAM(-5, 10) is 0x000AFFFB, whose low word 65531 becomes -5 again.
inline int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))); }
inline int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))); }
// Keeps the low 16 bits of both values, so a coordinate outside -32768 to 32767 does not survive
// the trip: 40000 comes back from GET_X_LPARAM as -25536.
inline LPARAM MAKELPARAM(int lo, int hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
inline WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
inline LRESULT MAKELRESULT(int lo, int hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }

// ---- the flat functions -----------------------------------------------------------------------
// Messages. A send to a window of another thread blocks until that thread handles it; while it
// waits, the sending thread keeps handling messages sent to itself. A send or post to a missing
// or destroyed window does nothing and returns 0 / FALSE.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Returns before the message is handled, so a pointer in lParam must not refer to the caller's
// local data.
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// FALSE means WM_QUIT, whose exit code is in wParam. A nested loop that receives it has to post it
// again, as TrackRubberBand does, or the outer loop would not end.
BOOL GetMessage(MSG* msg, HWND hWnd = nullptr, UINT first = 0, UINT last = 0);
// By default the message stays in the queue; a loop that handles what it finds has to pass
// PM_REMOVE or it would see the same message again.
BOOL PeekMessage(MSG* msg, HWND hWnd = nullptr, UINT first = 0, UINT last = 0, UINT remove = PM_NOREMOVE);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
// The id (GetCurrentThreadId) of the thread that owns the window; 0 for no window.
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId = nullptr);

// Timers: the same id on the same window restarts the timer; any thread may set or kill one;
// WM_TIMER arrives on the window's own thread, driven by the clock in force.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hWnd, UINT_PTR id);

// Windows.
HWND CreateWindowEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU idOrMenu, HINSTANCE inst = nullptr, LPVOID param = nullptr);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL ShowWindow(HWND hWnd, int cmd);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL repaint = TRUE);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
// Client coordinates: left and top are 0, so right and bottom are the width and height.
// GetWindowRect gives screen coordinates including the frame.
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* pt);
BOOL ScreenToClient(HWND hWnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWnd, HWND newParent);
HWND GetWindow(HWND hWnd, UINT rel);
HWND GetTopWindow(HWND hWnd);
HWND GetAncestorTop(HWND hWnd);  // the top-level window that holds hWnd
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hWnd);
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND hWnd);
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value);
// Narrowing to LONG is enough for styles and ids. A pointer under GWLP_USERDATA needs
// GetWindowLongPtr, as LONG is narrower than a 64-bit pointer.
inline LONG GetWindowLong(HWND h, int i) { return static_cast<LONG>(GetWindowLongPtr(h, i)); }
inline LONG SetWindowLong(HWND h, int i, LONG v) { return static_cast<LONG>(SetWindowLongPtr(h, i, v)); }
BOOL SetWindowText(HWND hWnd, const wchar_t* text);
// max includes the terminating null, so a text of 4 characters needs a buffer of
// GetWindowTextLength + 1 = 5 to arrive whole.
int GetWindowText(HWND hWnd, wchar_t* buf, int max);
int GetWindowTextLength(HWND hWnd);
BOOL SetDlgItemText(HWND dlg, int id, const wchar_t* text);
UINT GetDlgItemText(HWND dlg, int id, wchar_t* buf, int max);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
HWND FindWindow(const wchar_t* className, const wchar_t* title);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
BOOL BringWindowToTop(HWND hWnd);
BOOL IsIconic(HWND hWnd);

// Painting (the drawing side lives with CDC).
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
// Paints what is marked at once instead of waiting for the queue to run dry, so EraseBand's repair
// is done before the next band is drawn over it.
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* rect, void* region, UINT flags);
BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL erase);

// Input.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
// Lets a tracking loop notice that it lost the mouse: TrackRubberBand compares the result with its
// own window after each message and cancels when they differ.
HWND GetCapture();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// The top bit means the key is down, so the SHORT is negative then; the lowest bit is the toggle
// state. Test for < 0, since a nonzero value may just mean that Caps Lock is on.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
int GetSystemMetrics(int index);
void MessageBeep(UINT type);

// Layered (translucent) top-level windows: LWA_ALPHA with alpha 0..255; the presenter shows it.
constexpr DWORD LWA_COLORKEY = 0x1;
constexpr DWORD LWA_ALPHA = 0x2;
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// Cursors and icons: handles only (the presenter shows the system's arrow).
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HICON__;
using HICON = HICON__*;
// Puts a number in a pointer's place. The result must not be read as a string; a function that
// takes either tells them apart by the value being below 0x10000, as 32512 is.
inline const wchar_t* MAKEINTRESOURCE(std::uintptr_t id) { return reinterpret_cast<const wchar_t*>(id); }
inline const wchar_t* const IDC_ARROW = MAKEINTRESOURCE(32512);
inline const wchar_t* const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const wchar_t* const IDC_WAIT = MAKEINTRESOURCE(32514);
inline const wchar_t* const IDC_CROSS = MAKEINTRESOURCE(32515);
inline const wchar_t* const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const wchar_t* const IDC_NO = MAKEINTRESOURCE(32648);
inline const wchar_t* const IDC_HAND = MAKEINTRESOURCE(32649);
HCURSOR LoadCursor(HINSTANCE inst, const wchar_t* name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The platform's plain message box: text, caption and OK / OK-Cancel / Yes-No buttons.
int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
