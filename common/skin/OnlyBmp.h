#pragma once
// One skin picture: a 24-bit uncompressed BMP file held in memory as its info header and its
// pixel bytes, drawn whole or as a stretched part. A picture without a readable file draws
// nothing; the console makes the built-in placeholder stand in for it (LoadDefaultBitmap, in
// the console's skin library only).
#include "platform/base/CString.h"
#include "platform/gdi/gdi.h"

// The built-in 47 x 51 placeholder picture.
constexpr UINT IDB_SKIN_PLACEHOLDER = 352;

class COnlyBmp {
 public:
  COnlyBmp();
  virtual ~COnlyBmp();
  COnlyBmp(const COnlyBmp&) = delete;
  COnlyBmp& operator=(const COnlyBmp&) = delete;

  // Reads the file; TRUE when the picture is now the file's. On FALSE the picture has neither
  // pixels nor placeholder until LoadDefaultBitmap.
  BOOL LoadFile(LPCTSTR path);
  // Makes the built-in placeholder the picture. Always TRUE. (The console's skin library.)
  BOOL LoadDefaultBitmap();
  // The whole picture, unscaled, with its top-left corner at (x, y).
  BOOL Draw(CDC* dc, int x, int y);
  // The source rectangle of the picture (in the bitmap's own coordinates: y from the bottom
  // edge of a bottom-up file) stretched into the destination; the placeholder is drawn whole
  // at the destination's top-left corner.
  BOOL DrawPart(CDC* dc, CRect dest, CRect src);

  int m_bUseDefault;
  BITMAPINFO m_bmi;
  BYTE* m_pBits;
  CBitmap m_bmpDefault;

 private:
  void FreeBits();
};
