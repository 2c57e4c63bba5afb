/*
 * Shared base of the device panels: it gates keys by the user's role, finds the key under a point
 * and draws labels and texts into the caller's DC.
 */
#include "remoteclient/DevicePanel.h"

#include "common/panels/PanelCommon.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/SystemConfig.h"

bool CDevicePanel::KeysAllowed() {
  return g_SystemConfig.m_nRole == ROLE_ADMIN || g_SystemConfig.m_nRole == ROLE_MANAGER;
}

int CDevicePanel::HitTest(const CRect* rects, int count, CPoint point) {
  // PtInRect excludes the right and bottom edges, so adjoining keys never both match.
  for (int i = 0; i < count; ++i)
    if (rects[i].PtInRect(point)) return i;
  return -1;
}

void CDevicePanel::PaintChannelLabels(CDC* dc) {
  kdev::DrawCell(dc, g_ImgContainer.m_Bmp_CDP_channel, CRect(7, 25, 47, 39), 41, 0);
  kdev::DrawCell(dc, g_ImgContainer.m_Bmp_CDP_channel, CRect(7, 42, 47, 56), 82, 0);
}

void CDevicePanel::PaintText(CDC* dc, const CRect& r, CFont& font, COLORREF colour, const CString& text, UINT align) {
  // The text is drawn with a transparent background, so this fill is what erases the previous
  // value.
  dc->FillSolidRect(r, RGB(0, 0, 0));
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  CRect at = r;
  dc->DrawText(text, &at, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(old);
}
