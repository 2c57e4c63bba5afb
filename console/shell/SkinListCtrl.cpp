/*
 * Paints a report list and its header through memory bitmaps, each copied to the screen once, when
 * the paint handler's CSkinMemDC is destroyed. The list's handler first clips the header's band
 * out of that copy, then has the control draw itself into the bitmap, and the custom-draw
 * notifications sent meanwhile set the row colours. The header control draws its columns itself
 * from pictures registered during static initialisation.
 */
#include "console/shell/SkinListCtrl.h"

#include <cwchar>

#include "platform/gdi/resources.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kHeaderImageHeight = 21;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The header pictures, drawn in code: a light edge on the left of the first column, a soft
// grey gradient behind the titles and a two-pixel divider on the right of every column.
std::shared_ptr<kgdi::Surface> MakeColumns(std::initializer_list<COLORREF> columns) {
  // One pixel column per colour: two colours give a picture of 2 x 21.
  int w = static_cast<int>(columns.size());
  auto s = std::make_shared<kgdi::Surface>(w, kHeaderImageHeight);
  for (int y = 0; y < kHeaderImageHeight; ++y) {
    int x = 0;
    for (COLORREF c : columns) s->Row(y)[x++] = kgdi::ToPixel(c);
  }
  return s;
}
std::shared_ptr<kgdi::Surface> MakeBackground() {
  auto s = std::make_shared<kgdi::Surface>(1, kHeaderImageHeight);
  for (int y = 0; y < kHeaderImageHeight; ++y) {
    // The grey falls from 252 in the top row to 222 in the bottom one; row 10 gives 252 - 300 / 20
    // = 237, so RGB(237, 238, 240). Dividing by the height less one gives the last row the full
    // drop of 30.
    int v = 252 - y * 30 / (kHeaderImageHeight - 1);
    s->Row(y)[0] = kgdi::ToPixel(RGB(v, v + 1, v + 3 > 255 ? 255 : v + 3));
  }
  return s;
}
// The pictures must be registered before a header first paints, because OnPaint loads them by
// these ids. The chain stops at the first registration that fails.
const bool kHeaderImagesRegistered =
    kgdi::RegisterBitmapResource(IDB_SKINHEADER_LEFT, [] { return MakeColumns({kWhite, RGB(236, 236, 236)}); }) &&
    kgdi::RegisterBitmapResource(IDB_SKINHEADER_BACK, MakeBackground) &&
    kgdi::RegisterBitmapResource(IDB_SKINHEADER_RIGHT, [] { return MakeColumns({RGB(186, 188, 192), kWhite}); });

// Leaves the band out of the DC's clipping. Clip regions are rectangles here, so the largest
// part of the clip box outside the band is kept; for the header, which spans the list's width
// at its top, that is exactly the rest of the list.
void ExcludeBand(CDC& dc, const CRect& band) {
  CRect box;
  dc.GetClipBox(&box);
  CRect cut;
  if (!cut.IntersectRect(box, band)) return;
  // With a clip box of (0, 0)-(300, 200) and a band of (0, 0)-(300, 21), only the part below has
  // an area, 300 x 179, so the clip becomes (0, 21)-(300, 200).
  const CRect parts[4] = {CRect(box.left, box.top, box.right, cut.top), CRect(box.left, cut.bottom, box.right, box.bottom),
                          CRect(box.left, box.top, cut.left, box.bottom), CRect(cut.right, box.top, box.right, box.bottom)};
  CRect best;
  long bestArea = 0;
  for (const CRect& p : parts) {
    long area = p.IsRectEmpty() ? 0 : static_cast<long>(p.Width()) * p.Height();
    if (area > bestArea) {
      bestArea = area;
      best = p;
    }
  }
  dc.IntersectClipRect(&best);
}

}  // namespace

// ---- CSkinMemDC ---------------------------------------------------------------------------------
CSkinMemDC::CSkinMemDC(const RECT& rect, CDC* pTargetDC) : m_pBitmap(new CBitmap), m_pOldBitmap(nullptr), m_pTargetDC(pTargetDC), m_rcArea(rect) {
  CreateCompatibleDC(pTargetDC);
  m_pBitmap->CreateCompatibleBitmap(pTargetDC, m_rcArea.Width(), m_rcArea.Height());
  m_pOldBitmap = SelectObject(m_pBitmap);
}

// The copy needs the bitmap still selected, so it comes first. The old bitmap then goes back in,
// because GDI does not delete a bitmap that is selected into a DC. The target DC must outlive this
// object.
CSkinMemDC::~CSkinMemDC() {
  if (m_pTargetDC)
    m_pTargetDC->BitBlt(m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height(), this, m_rcArea.left, m_rcArea.top,
                        SRCCOPY);
  if (m_pOldBitmap) SelectObject(m_pOldBitmap);
  delete m_pBitmap;
  DeleteDC();
}

// ---- CSkinHeaderCtrl ----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinHeaderCtrl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinHeaderCtrl::CSkinHeaderCtrl() = default;
CSkinHeaderCtrl::~CSkinHeaderCtrl() = default;

BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CSkinHeaderCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CSkinMemDC memDC(rc, &dc);
  memDC.FillSolidRect(&rc, kWhite);
  CDC imageDC;
  imageDC.CreateCompatibleDC(&dc);
  CBitmap left, back, right;
  left.LoadBitmap(IDB_SKINHEADER_LEFT);
  back.LoadBitmap(IDB_SKINHEADER_BACK);
  right.LoadBitmap(IDB_SKINHEADER_RIGHT);

  CBitmap* old = imageDC.SelectObject(&back);
  memDC.StretchBlt(rc.left + 2, 0, rc.Width(), kHeaderImageHeight, &imageDC, 0, 0, 1, kHeaderImageHeight, SRCCOPY);
  imageDC.SelectObject(old);

  LOGFONT lf{};
  lf.lfHeight = 18;
  std::wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = memDC.SelectObject(&font);
  memDC.SetBkMode(TRANSPARENT);
  memDC.SetTextColor(RGB(0, 0, 0));

  int count = static_cast<int>(SendMessage(HDM_GETITEMCOUNT));
  for (int i = 0; i < count; ++i) {
    // One element more than cchTextMax, so a title of full length still ends in a zero.
    wchar_t text[1025] = {};
    HDITEM item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessage(HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    CRect r;
    SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // The left edge goes by position on screen, not by index: a column dragged to the front has
    // iOrder 0 whatever its i.
    if (item.iOrder == 0) {
      imageDC.SelectObject(&left);
      memDC.BitBlt(r.left, r.top, 2, kHeaderImageHeight, &imageDC, 0, 0, SRCCOPY);
    } else {
      // The divider left of every further column: a dark line.
      memDC.FillSolidRect(r.left - 1, r.top, 2, kHeaderImageHeight, RGB(0, 0, 0));
      imageDC.SelectObject(&back);
      memDC.BitBlt(r.left + 1, r.top, 1, kHeaderImageHeight, &imageDC, 0, 0, SRCCOPY);
    }
    // Grey, then white, in the column's last two pixels. With columns 0-100 and 100-180 painted in
    // that order, the second one's dark line covers pixels 99 and 100, and so the first one's
    // white pixel.
    imageDC.SelectObject(&right);
    memDC.BitBlt(r.right - 2, 0, 2, kHeaderImageHeight, &imageDC, 0, 0, SRCCOPY);
    imageDC.SelectObject(old);
    CRect t = r;
    t.DeflateRect(2, 2);
    memDC.DrawText(CString(text), &t, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The font and the bitmaps are destroyed before the DCs declared above them, so both DCs must
  // let go of them here.
  memDC.SelectObject(oldFont);
  imageDC.SelectObject(old);
  imageDC.DeleteDC();
}

// ---- CSkinListCtrl ------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSkinListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CSkinListCtrl::OnCustomDraw)
  ON_NOTIFY_REFLECT(NM_CLICK, &CSkinListCtrl::OnClick)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinListCtrl::CSkinListCtrl()
    : m_clrText(RGB(0, 0, 0)),
      m_clrSelect(RGB(144, 238, 255)),
      m_clrOddRow(RGB(247, 247, 247)),
      m_clrEvenRow(RGB(255, 255, 255)),
      m_nTag(0) {}

CSkinListCtrl::~CSkinListCtrl() = default;

void CSkinListCtrl::PreSubclassWindow() {
  // A list made from a dialog template has its header already; a created one gets it later,
  // and its owner subclasses it then.
  if (HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); header && !m_wndHeader.m_hWnd)
    m_wndHeader.SubclassWindow(header);
  CListCtrl::PreSubclassWindow();
}

void CSkinListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  int item = static_cast<int>(cd->nmcd.dwItemSpec);
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      // The list's own highlight is left out: the item is drawn unselected in the selection
      // colour, and selected again after its post-paint.
      m_bItemSelected = GetItemState(item, LVIS_SELECTED) == LVIS_SELECTED;
      cd->clrText = m_clrText;
      if (m_bItemSelected) {
        cd->clrTextBk = m_clrSelect;
        // The mask limits the change to the selection bit, so the focus stays. Without the
        // post-paint requested below, painting would leave the row deselected.
        SetItemState(item, 0, LVIS_SELECTED);
      } else {
        cd->clrTextBk = (item % 2 == 0) ? m_clrEvenRow : m_clrOddRow;
      }
      *pResult = CDRF_NOTIFYPOSTPAINT;
      break;
    case CDDS_ITEMPOSTPAINT:
      if (m_bItemSelected) SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
      *pResult = CDRF_DODEFAULT;
      break;
  }
}

void CSkinListCtrl::OnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  // A click on a row sends the selection mark, not iItem. The message is posted, so the parent
  // handles it after this notification.
  int row = click->iItem < 0 ? -1 : GetSelectionMark();
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_SKINLIST_CLICK, static_cast<WPARAM>(row), m_nTag);
  *pResult = 0;
}

BOOL CSkinListCtrl::OnEraseBkgnd(CDC*) { return FALSE; }

void CSkinListCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CSkinMemDC memDC(rc, &dc);
  // The copy at the end leaves the header alone.
  if (HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); header && ::IsWindowVisible(header)) {
    CRect hr;
    ::GetWindowRect(header, &hr);
    ScreenToClient(&hr);
    // Only the target DC is clipped; the control may still draw under the header in the bitmap.
    ExcludeBand(dc, hr);
  }
  CRect clip;
  memDC.GetClipBox(&clip);
  memDC.FillSolidRect(&clip, kWhite);
  SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(kWhite));
  // Given a DC in wParam, the control paints into the bitmap, and OnCustomDraw runs within this
  // call. memDC is destroyed before dc, so its copy happens while the paint is still open.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
}
