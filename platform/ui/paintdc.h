#pragma once
// Device contexts on windows. Every window of a top-level window draws into that window's one
// retained surface, clipped to its own visible rectangle: through CPaintDC while handling
// WM_PAINT (clipped further to the invalid area, which it validates), or through CClientDC /
// CWindowDC at any time and from any thread.
#include "platform/gdi/gdi.h"
#include "platform/ui/wnd.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// The flat forms; BeginPaint's DC lives until EndPaint.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC dc);

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;
  HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;
  HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;
  HWND m_hWnd = nullptr;
};

namespace kui {
// Attaches a DC to a window: its client area (or whole window) in the top-level surface,
// clipped to what of it is visible. False (and a DC that draws nothing) for a hidden window.
bool AttachWindowDC(CDC& dc, HWND h, bool wholeWindow);
// Tells the presenter that the window's top-level surface changed.
void SurfaceChangedBy(HWND h);
}  // namespace kui
