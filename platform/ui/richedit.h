#pragma once
// The rich edit control ("RICHEDIT50W", also "RichEdit20W"): multi-line text in which every
// character has its own colour, shown on a background colour of the control's own, scrolled by
// lines with a bar of its own (WS_VSCROLL). The programs fill it: they put the selection where the
// text goes, set the selection's colour and replace the selection. The operator reads, selects
// with the mouse and the keys and scrolls; typing is not taken.
//
// Text: a line break ("\r\n", "\r" or "\n") is kept as one paragraph mark and counts as one
// character in positions; GetWindowText gives every mark back as "\r\n" (and the text length
// counts it as two). A multi-line control without ES_AUTOHSCROLL wraps its lines at the width of
// its text area; GetLineCount and the scroll functions count the lines as shown. The view never
// scrolls further than to show the last line at the bottom. Character formats carry the colour
// only (CFM_COLOR, CFE_AUTOCOLOR); the other attributes are accepted and ignored. Horizontal
// scrolling is not done; no EN_CHANGE-style events are sent (EN_SETFOCUS and EN_KILLFOCUS are).
#include "platform/ui/wnd.h"

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;

// Which characters EM_SETCHARFORMAT / EM_GETCHARFORMAT apply to.
constexpr WPARAM SCF_DEFAULT = 0x0;
constexpr WPARAM SCF_SELECTION = 0x1;
constexpr WPARAM SCF_ALL = 0x4;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;  // the window text colour instead of crTextColor

struct CHARFORMATW {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE];
};
using CHARFORMAT = CHARFORMATW;
struct CHARFORMAT2W : CHARFORMATW {
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  DWORD lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bReserved1;
};
using CHARFORMAT2 = CHARFORMAT2W;

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

class CRichEditCtrl : public CWnd {
 public:
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Selection by character positions; (0, -1) selects everything, (-1, -1) puts the caret at
  // the end of the text, another start of -1 removes the selection (the caret stays at its end).
  void SetSel(long start, long end);
  void SetSel(CHARRANGE& cr);
  void GetSel(long& start, long& end) const;
  void GetSel(CHARRANGE& cr) const;
  // Replaces the selection; the new text takes the colour set for the empty selection since it
  // was placed, else the colour of the first replaced character, else of the one before it.
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  // Deletes the selection, unless the control is read-only.
  void Clear();
  long GetTextLength() const;

  // Colours of characters: the selection's (an empty selection keeps the colour for the next
  // replacement), and the default one that text set with SetWindowText takes.
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT2& cf) { return SetSelectionCharFormat(static_cast<CHARFORMAT&>(cf)); }
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  // The background; bSysColor TRUE takes the window colour. Returns the previous colour.
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);

  // Lines as shown.
  int GetLineCount() const;
  int GetFirstVisibleLine() const;
  // Scrolls by lines (positive: down, towards the end); characters are not scrolled.
  BOOL LineScroll(int nLines, int nChars = 0);
  int LineIndex(int nLine = -1) const;  // the first character of the line (-1: the caret's line)
  long LineFromChar(long nIndex) const;  // the line of the character (-1: the caret's line)
  BOOL SetReadOnly(BOOL readOnly = TRUE);
};

namespace kui::detail {
void RegisterRichEditClasses();
}
