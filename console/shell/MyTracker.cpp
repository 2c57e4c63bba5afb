/*
 * Reports nothing until a window is set; then waits while that window handles it.
 */
#include "console/shell/MyTracker.h"

CMyTracker::CMyTracker() : m_hWndNotify(nullptr) {}

CMyTracker::~CMyTracker() = default;

void CMyTracker::OnChangedRect(const CRect& rectOld) {
  if (m_hWndNotify) ::SendMessage(m_hWndNotify, WM_TRACKER_CHANGED, reinterpret_cast<WPARAM>(&rectOld), 0);
}
