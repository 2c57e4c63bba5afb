// Drawing objects: pens, brushes, fonts, bitmaps, regions, their handles and the stock objects.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/dcstate.h"
#include "platform/gdi/resources.h"
#include "platform/gdi/textengine.h"

namespace {

// Creates the drawing objects and lets them share state. A Create call builds a state record and
// hands it to SetData, which stores it and registers its handle in a process-wide map of weak
// references behind one mutex. Attach turns a handle back into shared ownership through that map,
// and DeleteObject drops the share and clears a dead entry. The stock objects are built on first
// use through the same calls and stay allocated, so their handles remain valid.
std::mutex& HandleMu() {
  static std::mutex m;
  return m;
}
// The map is allocated once and not freed, so objects destroyed during program exit can still
// reach it.
std::map<void*, std::weak_ptr<kgdi::GdiData>>& Handles() {
  static auto* h = new std::map<void*, std::weak_ptr<kgdi::GdiData>>();
  return *h;
}

// Copies at most 31 characters over a zeroed buffer, so the name is terminated even when cut; a
// null face leaves it empty.
void CopyFace(WCHAR* dst, LPCTSTR face) {
  std::memset(dst, 0, sizeof(WCHAR) * LF_FACESIZE);
  if (!face) return;
  for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) dst[i] = face[i];
}

}  // namespace

// Resolution runs under the font's own mutex, so threads sharing the font wait for one result and
// then reuse it.
std::shared_ptr<const kgdi::FontInstance> kgdi::FontData::Instance() const {
  std::lock_guard<std::mutex> g(mu_);
  if (!inst_) inst_ = ResolveFont(lf);
  return inst_;
}

// --- CGdiObject ---

CGdiObject::~CGdiObject() { DeleteObject(); }

void CGdiObject::SetData(std::shared_ptr<kgdi::GdiData> d, HGDIOBJ handle) {
  // Releases the old state first. A brush keeps the same handle across calls, so its old entry
  // must go before the new one is written.
  DeleteObject();
  data_ = std::move(d);
  m_hObject = handle ? handle : data_.get();
  std::lock_guard<std::mutex> g(HandleMu());
  Handles()[m_hObject] = data_;
}

BOOL CGdiObject::DeleteObject() {
  if (!data_) return FALSE;
  void* h = m_hObject;
  // The reference goes before the expiry test, which could otherwise not succeed. If another
  // object or a DC still shares the state, the entry stays and the handle can still be attached.
  // The test also spares an entry another thread has just registered at a reused address.
  data_.reset();
  m_hObject = nullptr;
  std::lock_guard<std::mutex> g(HandleMu());
  auto it = Handles().find(h);
  if (it != Handles().end() && it->second.expired()) Handles().erase(it);
  return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
  std::shared_ptr<kgdi::GdiData> d;
  {
    // The lock ends with this block because DeleteObject takes the same non-recursive mutex.
    // Holding d meanwhile keeps the state alive, even when the object attaches its own handle.
    std::lock_guard<std::mutex> g(HandleMu());
    auto it = Handles().find(h);
    if (it != Handles().end()) d = it->second.lock();
  }
  if (!d) return FALSE;
  DeleteObject();
  data_ = std::move(d);
  m_hObject = h;
  return TRUE;
}

// Gives up this object's share too, so the returned handle can be attached again only while
// another holder keeps the state alive.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  DeleteObject();
  return h;
}

// --- pens, brushes ---

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  auto d = std::make_shared<kgdi::PenData>();
  d->style = style;
  d->width = std::max(1, width);
  d->color = color & 0xFFFFFF;
  SetData(d);
  return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  auto d = std::make_shared<kgdi::BrushData>();
  d->color = color & 0xFFFFFF;
  // Registers the object's own address as the handle, matching HBRUSH being a CBrush pointer.
  SetData(d, this);
  return TRUE;
}

// --- fonts ---

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return FALSE;
  auto d = std::make_shared<kgdi::FontData>();
  d->lf = *lf;
  d->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  SetData(d);
  return TRUE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCTSTR faceName, CDC* dc) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSizeTenths;
  CopyFace(lf.lfFaceName, faceName);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC*) {
  if (!lf) return FALSE;
  LOGFONT l = *lf;
  // An inch has 720 tenths of a point, so 90 becomes 90 * 96 / 720 = 12 and is stored as -12. The
  // sign of the input doesn't matter.
  int px = MulDiv(l.lfHeight, 96, 720);
  l.lfHeight = -(px < 0 ? -px : px);
  return CreateFontIndirect(&l);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  CopyFace(lf.lfFaceName, faceName);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const {
  auto d = Font();
  if (!d || !lf) return 0;
  *lf = d->lf;
  return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT h) {
  thread_local std::map<HFONT, std::unique_ptr<CFont>> temps;
  if (!h) return nullptr;
  auto it = temps.find(h);
  // The caller may have deleted or re-attached the cached object, so its handle is compared before
  // reuse.
  if (it != temps.end() && it->second->GetSafeHandle() == h) return it->second.get();
  auto f = std::make_unique<CFont>();
  if (!f->CGdiObject::Attach(h)) return nullptr;
  // Clearing the cache destroys the fonts this thread got earlier. The new one is not in the map
  // yet and survives.
  if (temps.size() > 64) temps.clear();
  CFont* p = f.get();
  temps[h] = std::move(f);
  return p;
}

// --- bitmaps ---

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  if (width < 0 || height < 0) return FALSE;
  return Attach(std::make_shared<kgdi::Surface>(width, height), 32);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return FALSE;
  auto s = std::make_shared<kgdi::Surface>(width, height);
  if (bits) {
    const auto* b = static_cast<const std::uint8_t*>(bits);
    int bpp = static_cast<int>(bitsPerPixel) / 8;
    // Rounds a row up to an even byte count: 5 pixels of 24 bits take 15 bytes, stored as 16.
    int rowBytes = (width * bpp + 1) & ~1;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = b + static_cast<std::size_t>(y) * rowBytes;
      std::uint32_t* out = s->Row(y);
      // Blue lands in the low byte, giving 0x00RRGGBB; the fourth byte of a 32-bit pixel is
      // dropped.
      for (int x = 0; x < width; ++x)
        out[x] = row[x * bpp] | (row[x * bpp + 1] << 8) | (static_cast<std::uint32_t>(row[x * bpp + 2]) << 16);
    }
  }
  return Attach(s, static_cast<int>(bitsPerPixel));
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  int bpp = 24;
  auto s = kgdi::LoadBitmapResource(resourceId, &bpp);
  if (!s) return FALSE;
  return Attach(s, bpp);
}

// The surface is shared, not copied, so drawing through this bitmap shows for its other holders.
BOOL CBitmap::Attach(std::shared_ptr<kgdi::Surface> surface, int bitsPixel) {
  if (!surface) return FALSE;
  auto d = std::make_shared<kgdi::BitmapData>();
  d->surface = std::move(surface);
  d->bitsPixel = bitsPixel;
  SetData(d);
  return TRUE;
}

std::shared_ptr<kgdi::Surface> CBitmap::GetSurface() const {
  // The cast yields null if the inherited Attach gave this object another kind of state.
  auto d = std::dynamic_pointer_cast<kgdi::BitmapData>(data_);
  return d ? d->surface : nullptr;
}

int CBitmap::GetBitmap(BITMAP* bm) const {
  auto d = std::dynamic_pointer_cast<kgdi::BitmapData>(data_);
  if (!d || !bm) return 0;
  *bm = BITMAP{};
  bm->bmWidth = d->surface->width();
  bm->bmHeight = d->surface->height();
  bm->bmPlanes = 1;
  bm->bmBitsPixel = static_cast<WORD>(d->bitsPixel);
  // Reports the row size CreateBitmap expects for the same depth.
  bm->bmWidthBytes = d->bitsPixel == 24 ? ((bm->bmWidth * 3 + 1) & ~1) : bm->bmWidth * 4;
  return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const {
  auto s = GetSurface();
  return s ? CSize(s->width(), s->height()) : CSize();
}

// --- regions ---

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
  rect_ = CRect(x1, y1, x2, y2);
  rect_.NormalizeRect();
  // The rectangle stays in this object; the empty state only supplies a handle and marks the
  // region as created.
  SetData(std::make_shared<kgdi::GdiData>());
  return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}

int CRgn::GetRgnBox(LPRECT r) const {
  // The box is written even when the result is RGN_ERROR.
  if (r) *r = rect_;
  if (!data_) return RGN_ERROR;
  return rect_.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

// --- stock objects ---

namespace kgdi {

CPen* StockPen(int index) {
  static CPen* pens[3] = {new CPen(PS_SOLID, 1, RGB(255, 255, 255)), new CPen(PS_SOLID, 1, RGB(0, 0, 0)),
                          new CPen(PS_NULL, 1, RGB(0, 0, 0))};
  if (index == WHITE_PEN) return pens[0];
  if (index == NULL_PEN) return pens[2];
  return pens[1];
}

CBrush* StockBrush(int index) {
  static CBrush** brushes = [] {
    static CBrush* b[6];
    // The order follows the index constants, WHITE_BRUSH (0) to NULL_BRUSH (5).
    const COLORREF c[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                           RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) b[i] = new CBrush(c[i]);
    b[NULL_BRUSH]->Brush()->hollow = true;
    return b;
  }();
  if (index < 0 || index > NULL_BRUSH) index = WHITE_BRUSH;
  return brushes[index];
}

CFont* StockFont(int index) {
  static CFont* system = [] {
    auto* f = new CFont();
    f->CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"System");
    return f;
  }();
  static CFont* gui = [] {
    auto* f = new CFont();
    f->CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    return f;
  }();
  return index == DEFAULT_GUI_FONT ? gui : system;
}

CBitmap* StockBitmap() {
  static CBitmap* b = [] {
    auto* bm = new CBitmap();
    bm->CreateCompatibleBitmap(nullptr, 1, 1);
    return bm;
  }();
  return b;
}

}  // namespace kgdi

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: return kgdi::StockPen(index)->GetSafeHandle();
    case SYSTEM_FONT: case DEFAULT_GUI_FONT: return kgdi::StockFont(index)->GetSafeHandle();
    default:
      // The range is tested here because StockBrush answers an unknown index with the white brush,
      // while this call must return null.
      if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return static_cast<HBRUSH>(*kgdi::StockBrush(index));
      return nullptr;
  }
}
