#pragma once
// What the header control (headerctrl.cpp) and the list view (listview.cpp) share: the cell
// padding, the alignment of a column's format, painting through WM_PAINT or a given DC, and
// notifying the parent.
#include "platform/ui/commonctrls.h"
#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"

namespace kui::detail {
void RegisterHeaderClass();  // headerctrl.cpp, registered by RegisterListViewClasses
}

namespace kui::detail::lists {

constexpr int kCellPad = 4;

inline UINT AlignOf(int fmt) {
  switch (fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: return DT_RIGHT;
    case HDF_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// Paints through WM_PAINT (BeginPaint), or into the DC handed over as wParam of WM_PAINT or
// WM_PRINTCLIENT.
template <class F>
void PaintWith(HWND h, UINT msg, WPARAM wp, F draw) {
  PAINTSTRUCT ps{};
  CDC* dc;
  bool own = msg == WM_PAINT && !wp;
  if (own) {
    BeginPaint(h, &ps);
    dc = CDC::FromHandle(ps.hdc);
  } else {
    dc = CDC::FromHandle(reinterpret_cast<HDC>(wp));
  }
  if (dc && dc->GetSafeHdc()) {
    int saved = dc->SaveDC();
    draw(*dc);
    dc->RestoreDC(saved);
  }
  if (own) EndPaint(h, &ps);
}

inline LRESULT NotifyParent(HWND h, NMHDR& nm, UINT code) {
  nm.hwndFrom = h;
  nm.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(h));
  nm.code = code;
  HWND parent = ::GetParent(h);
  return parent ? ::SendMessage(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

}  // namespace kui::detail::lists
