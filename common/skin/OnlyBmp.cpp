#include "common/skin/OnlyBmp.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fs/fs.h"
#include "platform/gdi/bmp.h"

COnlyBmp::COnlyBmp() : m_bUseDefault(1), m_pBits(nullptr) { std::memset(&m_bmi, 0, sizeof m_bmi); }

COnlyBmp::~COnlyBmp() {
  FreeBits();
  m_bmpDefault.DeleteObject();
}

void COnlyBmp::FreeBits() {
  delete[] m_pBits;
  m_pBits = nullptr;
}

BOOL COnlyBmp::LoadFile(LPCTSTR path) {
  m_bUseDefault = 0;
  if (!path) return FALSE;
  FILE* f = std::fopen(kfs::Resolve(std::wstring_view(path)).c_str(), "rb");
  if (!f) return FALSE;
  FreeBits();  // the header read next no longer describes any earlier pixels
  auto fail = [f] {
    std::fclose(f);
    return FALSE;
  };
  BYTE fh[14];
  if (std::fread(fh, 1, sizeof fh, f) != sizeof fh || fh[0] != 'B' || fh[1] != 'M') return fail();
  auto le32 = [](const BYTE* p) {
    return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24));
  };
  const DWORD fileSize = le32(fh + 2);
  const DWORD offBits = le32(fh + 10);
  if (std::fread(&m_bmi.bmiHeader, 1, 40, f) != 40 || m_bmi.bmiHeader.biSize != 40 ||
      m_bmi.bmiHeader.biBitCount != 24)
    return fail();
  // The pixel block runs from the pixel offset to the end the file-size field gives. It must lie
  // in the file and hold every row the header describes; anything else is refused like a bad
  // header, so that neither the read nor the drawing runs past it.
  if (std::fseek(f, 0, SEEK_END) != 0) return fail();
  const long actual = std::ftell(f);
  const std::int64_t needed = kgdi::DibImageSize(m_bmi.bmiHeader);
  if (actual < 0 || fileSize < offBits || fileSize > static_cast<unsigned long>(actual) ||
      needed < 0 || fileSize - offBits < needed)
    return fail();
  if (std::fseek(f, static_cast<long>(offBits), SEEK_SET) != 0) return fail();
  const std::size_t size = fileSize - offBits;
  m_pBits = new (std::nothrow) BYTE[size ? size : 1];
  if (!m_pBits) return fail();
  if (std::fread(m_pBits, 1, size, f) != size) {
    FreeBits();
    return fail();
  }
  std::fclose(f);
  return TRUE;
}

BOOL COnlyBmp::Draw(CDC* dc, int x, int y) {
  if (!dc) return FALSE;
  if (m_bUseDefault == 0) {
    // Without pixels the header may be what a refused file left behind: nothing is drawn.
    if (!m_pBits || kgdi::DibImageSize(m_bmi.bmiHeader) < 0) return FALSE;
    // A top-down file has a negative height; the picture still goes down from (x, y).
    const int w = m_bmi.bmiHeader.biWidth;
    const int h = m_bmi.bmiHeader.biHeight < 0 ? -m_bmi.bmiHeader.biHeight : m_bmi.bmiHeader.biHeight;
    dc->SetStretchBltMode(COLORONCOLOR);
    return dc->StretchDIBits(x, y, w, h, 0, 0, w, h, m_pBits, &m_bmi, DIB_RGB_COLORS, SRCCOPY) != GDI_ERROR;
  }
  BITMAP bm{};
  if (!m_bmpDefault.GetBitmap(&bm)) return FALSE;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&m_bmpDefault);
  BOOL ok = dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  mem.DeleteDC();
  return ok;
}

BOOL COnlyBmp::DrawPart(CDC* dc, CRect dest, CRect src) {
  if (!dc) return FALSE;
  if (m_bUseDefault != 0) return Draw(dc, dest.left, dest.top);
  dc->SetStretchBltMode(COLORONCOLOR);
  return dc->StretchDIBits(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src.left, src.top,
                           src.right - src.left, src.bottom - src.top, m_pBits, &m_bmi, DIB_RGB_COLORS,
                           SRCCOPY) != GDI_ERROR;
}
