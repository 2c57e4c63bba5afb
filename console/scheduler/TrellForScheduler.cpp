/*
 * Runs the two-column picker from opening to result. OnInitDialog reads the preset count, builds
 * the source list and then creates the buttons and the two bars, whose ranges come from that data.
 * Mouse clicks and bar messages change the selected row, the selected item or the page, and
 * repaint just the affected parts through a client DC. OnPaint redraws everything from the same
 * fields, so both routes must agree on them. Releasing a pressed button ends the dialog and leaves
 * the selection in the members.
 */
#include "console/scheduler/TrellForScheduler.h"

#include <mutex>

#include "console/config/SystemConfig.h"
#include "console/devices/TunerCfg.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318,
               kBarTrack = 322;
constexpr int kBarHeight = 219;  // beside the eleven rows
const CPoint kSourceBarAt{137, 71}, kItemBarAt{310, 71};
const CRect kOkRect(43, 326, 129, 358), kCancelRect(235, 326, 321, 358);
const COLORREF kText = RGB(73, 73, 73);
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

void RegisterTemplate() {
  static std::once_flag once;
  // Every constructor call comes through here, but the template is registered once per process,
  // before a dialog is created from it.
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    // Half the pixel size, in dialog units; OnInitDialog sets the exact pixels, which also
    // restores the odd pixel lost when 369 is halved to 184.
    t.cx = CTrellForScheduler::kWidth / 2;
    t.cy = CTrellForScheduler::kHeight / 2;
    kui::RegisterDialogTemplate(CTrellForScheduler::IDD, t);
  });
}

COnlyBmp* RowPicture(bool chosen) {
  return chosen ? g_ImgContainer.m_Bmp_Scheduler_secret_list_select : g_ImgContainer.m_Bmp_Scheduler_secret_list_bg;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTrellForScheduler, CDialog)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CTrellForScheduler::OnScrollPos)
END_MESSAGE_MAP()

CTrellForScheduler::CTrellForScheduler(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_nPressed(-1),
      m_nSelRow(0),
      m_nSelItem(0),
      m_nPresetCount(0),
      m_pOK(nullptr),
      m_pCancel(nullptr),
      m_nPresetPage(0),
      m_nTrackPage(0) {
  RegisterTemplate();
  for (int i = 0; i < kRows; ++i) {
    // Rows are 18 pixels high at a pitch of 20: row 10 spans y 271 to 289. A click in the 2-pixel
    // gap hits no row.
    m_rcRow[i] = CRect(45, 71 + 20 * i, 134, 89 + 20 * i);
    m_rcCell[i] = CRect(218, 71 + 20 * i, 307, 89 + 20 * i);
  }
}

CTrellForScheduler::~CTrellForScheduler() {
  // Both pointers start as null, so a dialog that was never opened is destroyed without trouble.
  delete m_pOK;
  delete m_pCancel;
}

void CTrellForScheduler::BuildList() {
  m_List.RemoveAll();
  int cd = 0;
  for (const _source_info& s : g_SystemConfig.m_Sources) {
    if (!s.bUse || s.nType < 0 || s.nType > kTuner) continue;
    _Data_List item{};
    item.nType = s.nType;
    // Slots are counted over CD sources with a port of 1 to 4, so ports 1, 0, 2 get slots 0, 6, 1.
    // ItemCount reports no tracks for kNoSlot.
    if (s.nType < kTuner) item.nCdIndex = s.nPort >= 1 && s.nPort <= 4 ? cd++ : kNoSlot;
    // The zeroed item keeps its last character as the terminator, so a name holds at most 31
    // characters.
    wcsncpy(item.szName, s.szName, std::size(item.szName) - 1);
    m_List.Add(item);
  }
}

bool CTrellForScheduler::IsTuner(int row) const {
  return row >= 0 && row < m_List.GetSize() && m_List[row].nType == kTuner;
}

// A row outside the list counts as 0 items, which covers an empty list with m_nSelRow still 0.
int CTrellForScheduler::ItemCount(int row) const {
  if (row < 0 || row >= m_List.GetSize()) return 0;
  if (IsTuner(row)) return m_nPresetCount;
  const int slot = m_List[row].nCdIndex;
  return slot >= 0 && slot < 6 ? g_SystemConfig.m_nCdpTrackCount[slot] : 0;
}

// Tuner and CD players keep separate pages; all CD sources share m_nTrackPage.
int CTrellForScheduler::ItemPage() const { return IsTuner(m_nSelRow) ? m_nPresetPage : m_nTrackPage; }

BOOL CTrellForScheduler::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  m_nPresetCount = ktuner::ReadCount();
  // The list and the preset count must be ready before the ranges below are computed from them.
  BuildList();

  CImgContainer& skin = g_ImgContainer;
  m_pOK = kskin::MakeButton(m_hWnd, kOkRect, kOk, skin.m_Bmp_Popup_popup_btn_setup[0], skin.m_Bmp_Popup_popup_btn_setup[1]);
  m_pCancel = kskin::MakeButton(m_hWnd, kCancelRect, kCancel, skin.m_Bmp_Scheduler_btn_manager_08[0],
                                skin.m_Bmp_Scheduler_btn_manager_08[1]);
  // The bars are created with these picture ids, so the pictures are registered first.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed, kBarDownPressed, kBarHeight);
  m_SourceBar.Create(kSourceBarAt.x, kSourceBarAt.y, this, kSourceBarId, kBarUp, kBarThumb, kBarDown, kBarTrack,
                     kBarUpPressed, kBarDownPressed);
  m_SourceBar.SetRange(m_List.GetSize() / kRows);
  m_SourceBar.SetSteps(1, 1);
  m_ItemBar.Create(kItemBarAt.x, kItemBarAt.y, this, kItemBarId, kBarUp, kBarThumb, kBarDown, kBarTrack, kBarUpPressed,
                   kBarDownPressed);
  // Positions are page numbers: 12 tracks give 12 / 11 = 1, so pages 0 and 1.
  m_ItemBar.SetRange(ItemCount(0) / kRows);
  m_ItemBar.SetSteps(1, 1);
  for (CImgScrollBar* bar : {&m_SourceBar, &m_ItemBar}) {
    if (!bar->GetSafeHwnd()) continue;
    bar->m_bInputEnabled = bar->m_bWheel = TRUE;
    bar->SetPos(0);
    bar->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void CTrellForScheduler::DrawRow(CDC* dc, int k, bool chosen) {
  const CRect& r = m_rcRow[k];
  kskin::DrawPicture(dc, RowPicture(chosen), r.left, r.top);
  if (k >= m_List.GetSize()) return;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kText);
  CRect t = r;
  dc->DrawText(m_List[k].szName, &t, kTextFormat);
}

void CTrellForScheduler::DrawCell(CDC* dc, int k) {
  // The index runs over all pages: the top cell of page 1 is item 11, shown as "Track 12". The
  // highlight therefore appears only on the page that holds m_nSelItem.
  const int index = ItemPage() * kRows + k;
  const CRect& r = m_rcCell[k];
  kskin::DrawPicture(dc, RowPicture(index == m_nSelItem), r.left, r.top);
  // A cell past the last item still gets its background, which wipes the text left from the
  // previous page or source.
  if (index >= ItemCount(m_nSelRow)) return;
  CString text;
  text.Format(IsTuner(m_nSelRow) ? L"Preset %d" : L"Track %d", index + 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kText);
  CRect t = r;
  dc->DrawText(text, &t, kTextFormat);
}

void CTrellForScheduler::DrawCells(CDC* dc) {
  for (int k = 0; k < kRows; ++k) DrawCell(dc, k);
}

void CTrellForScheduler::DrawAll(CDC* dc) {
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Scheduler_Trell_bg, 0, 0);
  for (int k = 0; k < kRows && k < m_List.GetSize(); ++k) DrawRow(dc, k, k == m_nSelRow);
  DrawCells(dc);
}

void CTrellForScheduler::OnPaint() {
  CPaintDC dc(this);
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) { DrawAll(&mem); });
}

// DrawAll paints the background picture itself, so erasing first would only add flicker.
BOOL CTrellForScheduler::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- input ------------------------------------------------------------------------------------

void CTrellForScheduler::OnLButtonDown(UINT nFlags, CPoint point) {
  CClientDC dc(this);
  if (kOkRect.PtInRect(point) || kCancelRect.PtInRect(point)) {
    CBmpButton* b = kOkRect.PtInRect(point) ? m_pOK : m_pCancel;
    kskin::DrawButtonNow(this, b, true);
    m_nPressed = b->m_nIndex;
  }
  for (int i = 0; i < kRows; ++i) {
    if (!m_rcRow[i].PtInRect(point)) continue;
    if (i >= m_List.GetSize() || i == m_nSelRow) break;
    // The old row loses its highlight while m_nSelRow still names it.
    DrawRow(&dc, m_nSelRow, false);
    m_nSelRow = i;
    // DrawCells takes count, page and label from m_nSelRow, so it has to follow the assignment.
    DrawCells(&dc);
    m_ItemBar.SetRange(ItemCount(i) / kRows);
    DrawRow(&dc, i, true);
    break;
  }
  for (int k = 0; k < kRows; ++k) {
    if (!m_rcCell[k].PtInRect(point)) continue;
    const int page = ItemPage();
    const int index = page * kRows + k;
    if (index == m_nSelItem || index >= ItemCount(m_nSelRow)) break;
    const int old = m_nSelItem;
    m_nSelItem = index;
    // The old item is repainted only if it is on the visible page. With item 2 selected, a click
    // on cell 3 of page 1 selects item 14 and leaves page 0 alone.
    if (old / kRows == page) DrawCell(&dc, old % kRows);
    DrawCell(&dc, k);
    break;
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CTrellForScheduler::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressed;
  // Cleared before the dialog ends, so one press gives at most one result.
  m_nPressed = -1;
  if (pressed == kOk || pressed == kCancel) {
    kskin::DrawButtonNow(this, pressed == kOk ? m_pOK : m_pCancel, false);
    EndDialog(pressed == kOk ? IDOK : IDCANCEL);
    return;
  }
  CDialog::OnLButtonUp(nFlags, point);
}

LRESULT CTrellForScheduler::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  if (static_cast<UINT>(lParam) != kItemBarId) return 0;
  const int pos = static_cast<int>(wParam);
  // A reference, so the new position is stored in the page belonging to the selected source's
  // kind.
  int& page = IsTuner(m_nSelRow) ? m_nPresetPage : m_nTrackPage;
  if (pos == page) return 0;
  page = pos;
  CClientDC dc(this);
  DrawCells(&dc);
  return 0;
}

// The wheel over a list pages it, as its bar does.
BOOL CTrellForScheduler::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Each rectangle runs from the first row to the last, gaps included; a wheel turn not taken by a
  // list goes to the base class.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(m_rcRow[0].left, m_rcRow[0].top, m_rcRow[kRows - 1].right, m_rcRow[kRows - 1].bottom), &m_SourceBar}, {CRect(m_rcCell[0].left, m_rcCell[0].top, m_rcCell[kRows - 1].right, m_rcCell[kRows - 1].bottom), &m_ItemBar}}) ||
         CDialog::OnMouseWheel(nFlags, zDelta, pt);
}
