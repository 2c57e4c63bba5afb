#pragma once
// What the zone page and the source macro page share for dragging a cell: the built-in drag
// pictures (one per output channel for zones, one per source kind for sources) and the start
// and end of the drag picture with the mouse capture.
#include <memory>

#include "platform/ui/imagelist.h"
#include "platform/ui/ui.h"

namespace ksettings {

// The zones' drag pictures: eight of 73 x 55, one per output channel.
constexpr UINT kZoneDragBitmap = 351;
constexpr int kZoneDragWidth = 73, kZoneDragImages = 8;
// The sources' drag pictures: ten of 67 x 54.
constexpr UINT kSourceDragBitmap = 355;
constexpr int kSourceDragWidth = 67, kSourceDragImages = 10;
// Magenta is transparent in both.
constexpr COLORREF kDragMask = RGB(255, 0, 255);

// The list of the resource, made on first use; null when it cannot be made.
CImageList* DragImages(std::unique_ptr<CImageList>& list, UINT bitmap, int width);
// Picks up picture `image` with its centre under the mouse at `at` (page coordinates) and
// captures the mouse for the page. False (nothing shown) when the picture does not exist.
bool BeginDrag(CWnd* page, CImageList* list, int image, CPoint at);
// The picture follows the mouse.
void MoveDrag(CPoint at);
// The picture leaves the page and the drag ends; the capture is released when the page has it.
void EndDrag(CWnd* page);

}  // namespace ksettings
