#include "linksetup/CDView.h"

#include "linksetup/ConfigCsv.h"
#include "platform/ui/paintdc.h"

BEGIN_MESSAGE_MAP(CCDView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCDView::CCDView() = default;
CCDView::~CCDView() = default;

BOOL CCDView::CreatePanel(CWnd* parent, int kind, const CRect& rect) {
  m_pParent = parent;
  m_nDeviceType = kind;
  return Create(nullptr, L"ICON", WS_CHILD | WS_VISIBLE, rect, parent, static_cast<UINT>(kind));
}

void CCDView::ApplyPlayerStatus(const _player_status& status) {
  m_Status = status;
  ++m_nStatusCount;
  if (m_hWnd && m_bShown) Invalidate(FALSE);
}

void CCDView::OnPaint() {
  CPaintDC dc(this);
  if (!m_bShown) return;
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, RGB(40, 44, 52));
  dc.Draw3dRect(&rc, RGB(90, 96, 110), RGB(20, 22, 26));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(230, 230, 230));
  CString text(kov::KindName(m_nDeviceType));
  CString track;
  if (m_nStatusCount > 0) track.Format(L"   track %d", m_Status.Word(12));
  text += track;
  CRect inner = rc;
  inner.DeflateRect(10, 0);
  dc.DrawText(text, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}
