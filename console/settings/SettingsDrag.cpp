/*
 * Paints the drag pictures in memory and registers them as bitmap resources, so that an image list
 * can load them by number. A drag then runs through BeginDrag, MoveDrag for the mouse moves and
 * EndDrag, with the page holding the mouse capture in between. The image list belongs to the
 * caller, who passes in the pointer that keeps it.
 */
#include "console/settings/SettingsDrag.h"

#include "platform/gdi/resources.h"

namespace ksettings {

namespace {

// The output channels' colours, as the skin's zone cells use them.
constexpr COLORREF kChannel[kZoneDragImages] = {RGB(52, 120, 200), RGB(46, 150, 80),  RGB(205, 120, 40),
                                                RGB(150, 70, 180),  RGB(200, 60, 70),  RGB(40, 160, 170),
                                                RGB(170, 150, 40),  RGB(110, 110, 130)};
// The source kinds by their picture number (CD, tuner, deck, BGM, Pellam-B1, microphone).
constexpr COLORREF kSource[kSourceDragImages] = {RGB(120, 90, 160), RGB(52, 120, 200),  RGB(90, 90, 90),
                                                 RGB(205, 120, 40),  RGB(46, 150, 80),   RGB(90, 90, 90),
                                                 RGB(200, 60, 70),   RGB(40, 160, 170),  RGB(90, 90, 90),
                                                 RGB(90, 90, 90)};

// Framed tiles side by side, their corners transparent so that they read as rounded.
std::shared_ptr<kgdi::Surface> Tiles(const COLORREF* colours, int count, int width, int height) {
  // One surface holds the whole strip: the eight zone tiles make it 584 x 55, and tile 2 starts at
  // column 146.
  auto s = std::make_shared<kgdi::Surface>(width * count, height);
  const std::uint32_t mask = kgdi::ToPixel(kDragMask), frame = kgdi::ToPixel(RGB(250, 250, 250));
  for (int i = 0; i < count; ++i) {
    const std::uint32_t fill = kgdi::ToPixel(colours[i]);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool edgeX = x == 0 || x == width - 1, edgeY = y == 0 || y == height - 1;
        std::uint32_t px = edgeX || edgeY ? frame : fill;
        // Comes after the frame test because a corner is on both edges and would otherwise keep
        // the frame colour.
        if (edgeX && edgeY) px = mask;
        s->Row(y)[i * width + x] = px;
      }
    }
  }
  return s;
}

// Initialising this constant does the registering. The second strip is registered only when the
// first one succeeded.
const bool kRegistered =
    kgdi::RegisterBitmapResource(kZoneDragBitmap, [] { return Tiles(kChannel, kZoneDragImages, kZoneDragWidth, 55); }) &&
    kgdi::RegisterBitmapResource(kSourceDragBitmap,
                                 [] { return Tiles(kSource, kSourceDragImages, kSourceDragWidth, 54); });

}  // namespace

CImageList* DragImages(std::unique_ptr<CImageList>& list, UINT bitmap, int width) {
  (void)kRegistered;
  if (!list) {
    auto made = std::make_unique<CImageList>();
    // The list is stored only after Create succeeded, so a failed attempt leaves it empty and the
    // next call tries again.
    if (!made->Create(bitmap, width, 1, kDragMask)) return nullptr;
    list = std::move(made);
  }
  return list.get();
}

bool BeginDrag(CWnd* page, CImageList* list, int image, CPoint at) {
  if (!page || !list || image < 0 || image >= list->GetImageCount()) return false;
  const CSize size = list->GetImageSize();
  // The hot spot is the middle of the picture, for a 73 x 55 zone tile the point (36, 27).
  if (!list->BeginDrag(image, CPoint(size.cx / 2, size.cy / 2))) return false;
  CImageList::DragEnter(page, at);
  page->SetCapture();
  return true;
}

void MoveDrag(CPoint at) {
  CImageList::DragMove(at);
  CImageList::DragShowNolock(TRUE);
}

void EndDrag(CWnd* page) {
  CImageList::DragLeave(page);
  CImageList::EndDrag();
  // The capture is released only if this page still holds it, so that one taken by another window
  // meanwhile is left alone.
  if (page && ::GetCapture() == page->GetSafeHwnd()) ::ReleaseCapture();
}

}  // namespace ksettings
