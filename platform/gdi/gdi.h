#pragma once
// Device contexts and drawing objects: CDC over a kgdi::Surface, with bitmaps, pens, brushes,
// fonts and rectangular clip regions.
//
// Coordinates: a DC maps a logical point p to the surface pixel base + viewport + p, where base
// is the origin given when the DC was attached (a window's client origin inside its top-level
// surface; 0 for a memory DC) and viewport is SetViewportOrg's. Every call is clipped to the
// DC's base clip (the window's visible rectangle, or the selected bitmap) intersected with the
// clip set by IntersectClipRect / SelectClipRgn. Each drawing call locks the target surface.
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/gdi/gditypes.h"
#include "platform/gdi/surface.h"

class CDC;

namespace kgdi {

class FontInstance;  // resolved face and size (text engine)
struct Target;       // a locked drawing target (internal)

// The shared state behind a drawing object; a DC that selected an object keeps it alive.
struct GdiData {
  virtual ~GdiData() = default;
};
struct PenData : GdiData {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};
struct BrushData : GdiData {
  COLORREF color = RGB(255, 255, 255);
  bool hollow = false;
};
struct BitmapData : GdiData {
  std::shared_ptr<Surface> surface;
  int bitsPixel = 32;  // what GetBitmap reports (24 for bitmaps made from 24-bit images)
};
struct FontData : GdiData {
  LOGFONT lf{};
  std::shared_ptr<const FontInstance> Instance() const;  // resolved on first use

 private:
  mutable std::mutex mu_;
  mutable std::shared_ptr<const FontInstance> inst_;
};

}  // namespace kgdi

using HGDIOBJ = void*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPEN__;
using HPEN = HPEN__*;
// A brush handle is the brush object itself (valid while the object lives), as the window
// layer passes brushes around (WM_CTLCOLOR answers).
class CBrush;
using HBRUSH = CBrush*;

// Base of every drawing object. The handle is the address of the shared state; Attach lets a
// second object share the state of a live one (e.g. a font passed through WM_SETFONT).
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL DeleteObject();
  // Shares the state of the live object with this handle; FALSE when none.
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();

  const std::shared_ptr<kgdi::GdiData>& Data() const { return data_; }

 protected:
  // The handle is the state's address, or `handle` when given (brushes: the object itself).
  void SetData(std::shared_ptr<kgdi::GdiData> d, HGDIOBJ handle = nullptr);
  std::shared_ptr<kgdi::GdiData> data_;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  std::shared_ptr<kgdi::PenData> Pen() const { return std::dynamic_pointer_cast<kgdi::PenData>(data_); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  operator HBRUSH() const { return const_cast<CBrush*>(this); }
  std::shared_ptr<kgdi::BrushData> Brush() const { return std::dynamic_pointer_cast<kgdi::BrushData>(data_); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* lf);
  // Height in tenths of a point at 96 dots per inch (character height, as a negative lfHeight).
  BOOL CreatePointFont(int pointSizeTenths, LPCTSTR faceName, CDC* dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR faceName);
  int GetLogFont(LOGFONT* lf) const;
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  // A font object sharing the live font of this handle, owned by the calling thread (valid
  // until the next FromHandle of that thread for another handle); null for an unknown handle.
  static CFont* FromHandle(HFONT h);
  std::shared_ptr<kgdi::FontData> Font() const { return std::dynamic_pointer_cast<kgdi::FontData>(data_); }
};

class CBitmap : public CGdiObject {
 public:
  // A black bitmap of the size, 32 bits per pixel.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // A bitmap from rows of pixels: 24 bits (B, G, R, rows padded to 2 bytes as the call
  // prescribes) or 32 bits (B, G, R, X); bits may be null (black).
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  // One of the program's built-in bitmap resources (kgdi::RegisterBitmapResource).
  BOOL LoadBitmap(UINT resourceId);
  // Makes this bitmap draw into / from an existing surface.
  BOOL Attach(std::shared_ptr<kgdi::Surface> surface, int bitsPixel = 32);
  using CGdiObject::Attach;
  int GetBitmap(BITMAP* bm) const;
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  std::shared_ptr<kgdi::Surface> GetSurface() const;
};

class CRgn : public CGdiObject {
 public:
  // Rectangular regions only (coordinates of the DC's window, device units).
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT r);
  int GetRgnBox(LPRECT r) const;
  CRect Rect() const { return rect_; }

 private:
  CRect rect_;
};

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // The DC's handle: its own address while it can draw, null otherwise.
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  static CDC* FromHandle(HDC h) { return reinterpret_cast<CDC*>(h); }

  // --- making and releasing ---
  // A memory DC: draws into the bitmap selected into it (initially a 1 x 1 bitmap).
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // A window DC (used by the window layer's CPaintDC, CClientDC, CWindowDC): draws into the
  // surface with logical (0, 0) at `origin` and everything clipped to `clip`, both in surface
  // pixels. The state (objects, colours, viewport, clip) starts afresh.
  void AttachToSurface(std::shared_ptr<kgdi::Surface> surface, CPoint origin, CRect clip);
  // Stops drawing (m_hDC becomes null); the surface is no longer referenced.
  void DetachSurface();
  // The surface drawn into (for a memory DC the selected bitmap's); null when none.
  std::shared_ptr<kgdi::Surface> GetSurface() const;
  // Where logical (0, 0) lands on the surface (base origin plus viewport origin).
  CPoint GetDeviceOrigin() const;
  // The effective clip in surface pixels.
  CRect GetDeviceClip() const;

  // --- objects ---
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
  CGdiObject* SelectStockObject(int index);
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;

  // --- attributes ---
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int GetDeviceCaps(int index) const;

  // --- state, origin, clip ---
  int SaveDC();
  BOOL RestoreDC(int saved);  // a positive number from SaveDC, or -1 for the latest
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  int IntersectClipRect(int x1, int y1, int x2, int y2);  // logical coordinates
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int SelectClipRgn(CRgn* rgn);  // null: no clip beyond the DC's own
  int GetClipBox(LPRECT r) const;  // logical coordinates

  // --- pixels and fills ---
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c);
  // Fills with the colour; like the framework, leaves it as the background colour.
  void FillSolidRect(LPCRECT r, COLORREF c);
  void FillSolidRect(const CRect& r, COLORREF c) { FillSolidRect(&r, c); }
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  void FillRect(LPCRECT r, CBrush* brush);
  // Top and left edges in topLeft, bottom and right in bottomRight, one pixel wide.
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // Outline with the pen, inside with the brush; right and bottom exclusive.
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  // Line with the pen from the current position, the end point excluded.
  BOOL LineTo(int x, int y);
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }

  // --- blits (nearest-neighbour; a negative source or destination size mirrors) ---
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  DWORD rop);
  // Copies every source pixel but those of the key colour.
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                      int srcHeight, UINT transparentColor);
  // Blends the source over the destination with blend.SourceConstantAlpha (0..255).
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  BLENDFUNCTION blend);
  // Device-independent pixels (24 bits per pixel, BI_RGB; 32 also accepted), bottom-up for a
  // positive height, top-down for a negative one. The source rectangle is in the bitmap's own
  // coordinates: x from the left, y from the bottom edge of a bottom-up bitmap, from the top
  // of a top-down one. Returns the number of rows of the bitmap, or GDI_ERROR.
  // `bits` must hold the rows the header describes (kgdi::DibImageSize).
  int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);

  // --- text ---
  // Draws (or with DT_CALCRECT measures) text in the rectangle; returns the text height, or with
  // DT_VCENTER / DT_BOTTOM the offset from the rectangle's top to the bottom of the text.
  int DrawText(const CString& text, LPRECT r, UINT format);
  int DrawText(LPCTSTR text, int count, LPRECT r, UINT format);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL TextOut(int x, int y, LPCTSTR text, int count);
  CSize GetTextExtent(const CString& text) const;
  CSize GetTextExtent(LPCTSTR text, int count) const;
  CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* tm) const;

  struct State;

 private:
  void Reset();
  // The surface drawn into, where logical (0, 0) lands on it, and the effective clip within it
  // (the caller holds the surface's lock).
  CPoint Org() const;
  CRect ClipIn(const kgdi::Surface& s) const;
  kgdi::Target Begin() const;  // locks the surface
  int DrawTextImpl(std::wstring_view text, LPRECT r, UINT format);
  BOOL Blit(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, int mode, std::uint32_t arg);
  std::unique_ptr<State> st_;
  std::vector<State> saved_;
  std::shared_ptr<kgdi::Surface> window_;  // window DC target
  CPoint base_;
  CRect baseClip_;
  bool memory_ = false;
  bool valid_ = false;
};

// The same calls by handle.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
// The stock object of the index (WHITE_BRUSH.., NULL_PEN.., SYSTEM_FONT, DEFAULT_GUI_FONT) as a
// handle: for brushes the CBrush itself, so that (HBRUSH)GetStockObject(NULL_BRUSH) works.
HGDIOBJ GetStockObject(int index);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
