#pragma once
// Image lists: pictures of one size kept side by side, with a colour that stands for
// transparent, and the drag image that follows the mouse over a window while the operator drags
// something. One drag at a time exists; the window layer draws it straight onto the surface of
// the window it is locked to, keeping what lay under it, and puts that back when it moves or
// leaves (pixels that a window painted meanwhile keep their new colour).
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/ui/wnd.h"

// Creation flags (the colour depth is always 32 bits here).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // An empty list of cx x cy pictures.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // A list cut from a built-in bitmap resource: pictures cx wide, as high as the bitmap, as
  // many as fit; crMask is the transparent colour (CLR_NONE: none).
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF crMask);
  // Appends the pictures of the bitmap (as many as its width holds); the index of the first,
  // -1 when it holds none.
  int Add(CBitmap* bitmap, COLORREF crMask);
  int GetImageCount() const;
  CSize GetImageSize() const { return size_; }
  BOOL DeleteImageList();
  // Draws picture `image` at (x, y), leaving the transparent colour out.
  BOOL Draw(CDC* dc, int image, POINT pt) const;

  // The drag: BeginDrag takes a copy of the picture and the point of it that follows the
  // mouse. DragEnter shows it over the window at `point` (relative to the window's top-left
  // corner, frame included); DragMove moves it there; DragShowNolock hides or shows it;
  // DragLeave takes it away from the window; EndDrag ends the drag. False when there is no drag
  // (or, for DragEnter, no window).
  BOOL BeginDrag(int image, CPoint hotSpot);
  static BOOL DragEnter(CWnd* lock, CPoint point);
  static BOOL DragMove(CPoint point);
  static BOOL DragShowNolock(BOOL show);
  static BOOL DragLeave(CWnd* lock);
  static void EndDrag();

 private:
  CSize size_;
  COLORREF mask_;
  int count_;
  std::shared_ptr<kgdi::Surface> strip_;  // the pictures, left to right
};

namespace kui {

// The drag as it stands, for tests and presenters.
struct DragImageState {
  bool dragging = false;  // between BeginDrag and EndDrag
  bool shown = false;     // drawn on the lock window now
  HWND lock = nullptr;
  CRect rect;  // where the picture is (or would be) drawn, in screen coordinates
};
DragImageState GetDragImageState();

}  // namespace kui
