#pragma once
// The rubber band over the output matrix: every change of the band's rectangle is sent to the
// window in m_hWndNotify as WM_TRACKER_CHANGED.
#include "platform/ui/tracker.h"

// Sent (not posted) on every change of the band: wParam = the address of the rectangle as it
// was before the change (it may be inverted; the receiver may normalise it in place), lParam 0.
constexpr UINT WM_TRACKER_CHANGED = WM_USER + 84;

class CMyTracker : public CRectTracker {
 public:
  CMyTracker();
  void OnChangedRect(const CRect& rectOld) override;
  ~CMyTracker() override;

  HWND m_hWndNotify;
};
