/*
 * Runs a dialog for editing one timed scenario held in m_Scenario, a list of steps that each have
 * a start time, an EM track and a set of zones. A click on a step loads it into the three combo
 * boxes and m_bZone; the add and modify buttons write those same fields back, so they act as the
 * shared edit buffer. Group clicks rebuild the zone flags from the groups chosen. The three scroll
 * bars post page numbers to OnScrollPos, and drawing and hit tests both work from those pages. The
 * scenario must be filled before the window opens, and painting waits for m_bDraw.
 */
#include "console/settings/DlgEMSensorSetup.h"

#include <algorithm>
#include <cstring>

#include "console/config/SystemConfig.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/ui/paintdc.h"

namespace {

// Language text numbers, given to GetLanguageText either directly for the title or through ShowBox
// for a refusal.
enum Text { kTextFull = 7, kTextExtraTitle = 12, kTextNoZones = 13, kTextSecondAtZero = 14, kTextNoSteps = 15 };
// Picture ids for the bars. OnInitDialog registers them and then creates the bars with the same
// ids, so the two uses must stay in step.
constexpr UINT kBarUp = 314, kBarDown = 315, kBarThumb = 316, kBarUpPressed = 317, kBarDownPressed = 318;
constexpr UINT kStepTrack = 332, kRowTrack = 323;
constexpr int kStepTrackHeight = 325, kRowTrackHeight = 160;
constexpr COLORREF kText = RGB(50, 50, 50);

// The static initializer registers the template on the first call only, so constructing the dialog
// again costs nothing. OnInitDialog later replaces the size given here with kWidth by kHeight.
void RegisterTemplate() {
  static const bool done = [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 600;
    t.cy = 360;
    kui::RegisterDialogTemplate(CDlgEMSensorSetup::IDD, t);
    return true;
  }();
  (void)done;
}

void ShowBox(int text) {
  CMessage_Dlg box;
  box.m_strLine1 = GetLanguageText(text);
  box.DoModal();
}

// The configured count is held within 0..MAX_ZONE, because the result bounds loops and clicks that
// index m_Zones, m_bZone and a step's bZone.
int ZoneTotal() { return std::clamp(g_SystemConfig.m_nZoneCount, 0, MAX_ZONE); }

// Works on a copy of the rectangle, since DrawText takes a pointer to a rectangle it may change.
void DrawRowText(CDC* dc, const CString& text, const CRect& rc) {
  CRect r = rc;
  // A text wider than its cell ends in "..." (a step's zones, a long name) instead of being cut
  // at both ends.
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEMSensorSetup, CDialog)
  ON_WM_MOUSEWHEEL()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_IMGSCROLL_POS, &CDlgEMSensorSetup::OnScrollPos)
END_MESSAGE_MAP()

CDlgEMSensorSetup::CDlgEMSensorSetup()
    : CDialog(IDD), m_Scenario{}, m_pNetwork(nullptr), m_nPressed(-1), m_nStepPage(0), m_nGroupPage(0),
      m_nZonePage(0), m_bDraw(0), m_bGroup{}, m_bZone{}, m_nSelectedStep(-1), m_nArea(1), m_rcStepList(6, 62, 544, 387),
      m_pButton{} {
  // The template has to be known under IDD before the dialog is created, so it is registered
  // during construction.
  RegisterTemplate();
  // Step rows are 27 pixels apart and 25 high, which leaves 2 pixels between them: row 0 spans 64
  // to 89 and row 1 starts at 91. A click in such a gap selects no step.
  for (int i = 0; i < kStepRows; ++i) m_rcStep[i].SetRect(8, 64 + 27 * i, 543, 89 + 27 * i);
  // Group and zone rows are set in one loop and stand 20 pixels apart. OnLButtonDown divides by
  // that same 20 to find the row, so the two places must change together.
  for (int k = 0; k < kGroupRows; ++k) {
    m_rcGroup[k].SetRect(615, 208 + 20 * k, 704, 226 + 20 * k);
    m_rcZone[k].SetRect(743, 208 + 20 * k, 832, 226 + 20 * k);
  }
}

// The dialog owns its buttons. The constructor nulls the array, so deleting also works when the
// window was never opened and no button was made.
CDlgEMSensorSetup::~CDlgEMSensorSetup() {
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
}

BOOL CDlgEMSensorSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 800, 8);

  auto& s = g_ImgContainer;
  const HWND owner = GetSafeHwnd();
  // Each button is stored at the index it is created with. OnLButtonUp uses a button's m_nIndex to
  // look it up in m_pButton, and OnButton switches on the same number.
  m_pButton[kAdd] = kskin::MakeButton(owner, CRect(602, 48, 689, 80), kAdd, s.m_Bmp_Popup_popup_btn_add[0],
                                      s.m_Bmp_Popup_popup_btn_add[1]);
  m_pButton[kDelete] = kskin::MakeButton(owner, CRect(692, 48, 779, 80), kDelete, s.m_Bmp_Popup_popup_btn_delete[0],
                                         s.m_Bmp_Popup_popup_btn_delete[1]);
  m_pButton[kModify] = kskin::MakeButton(owner, CRect(782, 48, 869, 80), kModify, s.m_Bmp_Popup_popup_btn_modify[0],
                                         s.m_Bmp_Popup_popup_btn_modify[1]);
  m_pButton[kOk] = kskin::MakeButton(owner, CRect(394, 399, 510, 434), kOk, s.m_Bmp_Setting_btn_setup_save[0],
                                     s.m_Bmp_Setting_btn_setup_save[1]);
  m_pButton[kCancel] = kskin::MakeButton(owner, CRect(781, 392, 868, 424), kCancel,
                                         s.m_Bmp_Scheduler_btn_manager_08[0], s.m_Bmp_Scheduler_btn_manager_08[1]);

  // The style has no CBS_SORT, so items stay in the order they are added. The code relies on this
  // when it turns a list position into a time or a track.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_cbTrack.Create(style, CRect(702, 148, 811, 172), this, kTrackId);
  m_cbFirstTime.Create(style, CRect(702, 112, 742, 135), this, kFirstTimeId);
  m_cbSecondTime.Create(style, CRect(770, 112, 810, 135), this, kSecondTimeId);
  CString item;
  // Tracks start at 1 while list positions start at 0: "EM 5" is item 4. Reading the box therefore
  // adds 1 and loading a step subtracts 1.
  for (int n = 1; n <= 99; ++n) {
    item.Format(L"EM %d", n);
    m_cbTrack.AddString(item);
  }
  // Here the list position is the value itself, so minutes and seconds need no conversion.
  for (int n = 0; n <= 59; ++n) {
    item.Format(L"%02d", n);
    m_cbFirstTime.AddString(item);
    m_cbSecondTime.AddString(item);
  }
  for (CComboBox* cb : {&m_cbTrack, &m_cbFirstTime, &m_cbSecondTime}) {
    cb->SetCurSel(0);
    cb->ShowWindow(SW_SHOW);
  }

  // Both calls share the arrows and the thumb. They differ in the track picture and its height, as
  // the step list's bar is taller than those of the groups and zones.
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kStepTrack, kBarUpPressed, kBarDownPressed,
                                  kStepTrackHeight);
  kskin::RegisterPlainBarPictures(kBarUp, kBarThumb, kBarDown, kRowTrack, kBarUpPressed, kBarDownPressed,
                                  kRowTrackHeight);
  // Rounds up, so one zone more than kZoneRows makes two pages and a highest page of 1. With no
  // zones the page count is 0, and the bar's maximum is held at 0 instead of -1.
  const int zonePages = (ZoneTotal() + kZoneRows - 1) / kZoneRows;
  struct Bar {
    CImgScrollBar* bar;
    int x, y;
    UINT id, track;
    int max;
  } bars[] = {{&m_StepBar, 547, 35, kStepBarId, kStepTrack, m_Scenario.byStepCnt / kStepRows},
              {&m_GroupBar, 707, 208, kGroupBarId, kRowTrack, MAX_GROUP / kGroupRows - 1},
              {&m_ZoneBar, 835, 208, kZoneBarId, kRowTrack, std::max(zonePages - 1, 0)}};
  // A bar's position is a page number, not a row, so its range ends at the last page and one step
  // moves a whole page.
  for (const Bar& b : bars) {
    // A bar that cannot be created is skipped and the dialog still opens. This is why later code
    // checks the step bar's window handle before using it.
    if (!b.bar->Create(b.x, b.y, this, b.id, kBarUp, kBarThumb, kBarDown, b.track, kBarUpPressed, kBarDownPressed))
      continue;
    b.bar->SetRange(b.max);
    b.bar->SetSteps(1, 1);
    b.bar->m_bInputEnabled = b.bar->m_bWheel = TRUE;
    b.bar->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

BOOL CDlgEMSensorSetup::PreTranslateMessage(MSG* pMsg) {
  // Escape does not close the dialog; Control goes past the dialog's keys too.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CONTROL)) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    // The message has already been dispatched here, so TRUE keeps it from being handled a second
    // time.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- drawing ----------------------------------------------------------------------------------

void CDlgEMSensorSetup::DrawSteps(CDC* pDC) {
  auto& s = g_ImgContainer;
  // The rows' backgrounds on a white list, then the texts of the steps that exist.
  kenv::DrawOffscreen(pDC, m_rcStepList.left, m_rcStepList.top, m_rcStepList.Width(), m_rcStepList.Height(),
                      [&](CDC& list) {
                        // The off-screen picture has its own origin at the list's top left corner,
                        // so row positions are reduced by m_rcStepList's left and top.
                        list.FillSolidRect(CRect(0, 0, m_rcStepList.Width(), m_rcStepList.Height()),
                                           RGB(255, 255, 255));
                        for (int i = 0; i < kStepRows; ++i) {
                          // The selection is an index into the whole scenario, so it stays with
                          // its step when the page changes. The value -1 matches no row.
                          const bool selected = m_nSelectedStep == kStepRows * m_nStepPage + i;
                          kskin::DrawPicture(&list, s.m_Bmp_EMRouter_boardlist_bg_4[selected ? 1 : 0],
                                             m_rcStep[i].left - m_rcStepList.left, m_rcStep[i].top - m_rcStepList.top);
                        }
                      });
  // The texts go straight onto pDC after the list picture has been copied there; drawn earlier,
  // they would be covered by it.
  pDC->SetTextColor(kText);
  for (int i = 0; i < kStepRows; ++i) {
    const int k = kStepRows * m_nStepPage + i;
    if (k >= m_Scenario.byStepCnt || k >= MAX_SCENARIO_STEP) break;
    const _scenario_step& step = m_Scenario.Steps[k];
    const CRect& rc = m_rcStep[i];
    CString text;
    text.Format(L"%d", k + 1);
    DrawRowText(pDC, text, CRect(rc.left, rc.top, rc.left + 46, rc.bottom));
    // wDuration is in seconds: 75 shows as 01:15.
    text.Format(L"%02d:%02d", step.wDuration / 60, step.wDuration % 60);
    DrawRowText(pDC, text, CRect(rc.left + 50, rc.top, rc.left + 135, rc.bottom));
    text.Format(L"EM %d", step.byTrack);
    DrawRowText(pDC, text, CRect(rc.left + 139, rc.top, rc.left + 196, rc.bottom));
    CString zones;
    // Joins the names of the step's zones with commas, so flags 0 and 2 with names A and C give
    // "A,C". Flags at or beyond the configured zone count are not shown.
    for (int z = 0; z < ZoneTotal(); ++z) {
      if (!step.bZone[z]) continue;
      if (!zones.IsEmpty()) zones += L",";
      zones += g_SystemConfig.m_Zones[z].szName;
    }
    DrawRowText(pDC, zones, CRect(rc.left + 200, rc.top, rc.left + 536, rc.bottom));
  }
}

void CDlgEMSensorSetup::DrawGroups(CDC* pDC) {
  auto& s = g_ImgContainer;
  pDC->SetTextColor(kText);
  for (int k = 0; k < kGroupRows; ++k) {
    const int g = kGroupRows * m_nGroupPage + k;
    if (g >= MAX_GROUP) break;
    kskin::DrawPicture(pDC, s.m_Bmp_EMRouter_sensor_btn_area[m_bGroup[g] ? 1 : 0], m_rcGroup[k].left, m_rcGroup[k].top);
    DrawRowText(pDC, g_SystemConfig.m_Groups[g].szName, m_rcGroup[k]);
  }
}

void CDlgEMSensorSetup::DrawZones(CDC* pDC) {
  auto& s = g_ImgContainer;
  pDC->SetTextColor(kText);
  for (int k = 0; k < kZoneRows; ++k) {
    const int z = kZoneRows * m_nZonePage + k;
    if (z < ZoneTotal()) {
      kskin::DrawPicture(pDC, s.m_Bmp_EMRouter_sensor_btn_area[m_bZone[z] ? 1 : 0], m_rcZone[k].left, m_rcZone[k].top);
      DrawRowText(pDC, g_SystemConfig.m_Zones[z].szName, m_rcZone[k]);
    } else {
      // Positions past the last zone still get the unselected picture but no name, so the column
      // keeps its full height on a partly filled page.
      kskin::DrawPicture(pDC, s.m_Bmp_EMRouter_sensor_btn_area[0], m_rcZone[k].left, m_rcZone[k].top);
    }
  }
}

void CDlgEMSensorSetup::DrawScreen(CDC* pDC) {
  // The whole window is composed off screen and then shown at once. With Redraw not erasing the
  // background, this keeps repaints from flickering.
  kenv::DrawOffscreen(pDC, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_EMRouter_background_EMRouter_setup_bg, 0, 0);
    CFont* oldFont = mem.SelectObject(&m_Font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 255, 255));
    CString title;
    if (m_nArea == kExtraArea)
      title = GetLanguageText(kTextExtraTitle);
    else
      title.Format(L"%d", m_nArea);
    CRect titleRect(58, 0, 300, 31);
    mem.DrawText(title, &titleRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawSteps(&mem);
    DrawGroups(&mem);
    DrawZones(&mem);
    // The old font goes back before the memory context ends, so m_Font is not left selected in it.
    mem.SelectObject(oldFont);
  });
}

void CDlgEMSensorSetup::Redraw() { InvalidateRect(nullptr, FALSE); }

void CDlgEMSensorSetup::OnPaint() {
  // The paint context is made even while m_bDraw is 0, because creating it validates the window;
  // without that, WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (m_bDraw) DrawScreen(&dc);
}

// ---- mouse ------------------------------------------------------------------------------------

void CDlgEMSensorSetup::OnLButtonDown(UINT, CPoint point) {
  for (CBmpButton* b : m_pButton) {
    if (!b || !b->m_rcButton.PtInRect(point)) continue;
    kskin::DrawButtonNow(this, b, true);
    // A press only draws the button down and remembers it. The action waits for OnLButtonUp.
    m_nPressed = b->m_nIndex;
    return;
  }
  // The rows' columns, the gaps between rows included.
  const CRect groupColumn(615, 208, 704, 366), zoneColumn(743, 208, 832, 366);
  if (groupColumn.PtInRect(point)) {
    // At y = 250 the offset is 42, and 42 / 20 gives row 2 of the current page. Groups not in use
    // ignore the click.
    const int g = kGroupRows * m_nGroupPage + (point.y - groupColumn.top) / 20;
    if (g >= MAX_GROUP || !g_SystemConfig.m_Groups[g].bUse) return;
    m_bGroup[g] = m_bGroup[g] ? 0 : 1;
    // The selection becomes the zones of the groups chosen; zones picked one by one are dropped.
    std::memset(m_bZone, 0, sizeof m_bZone);
    // Rebuilding from all chosen groups, instead of clearing just the one switched off, keeps
    // shared zones. If groups hold zones 1, 2 and 2, 3, dropping the first leaves 2 and 3.
    for (int n = 0; n < MAX_GROUP; ++n) {
      if (!m_bGroup[n]) continue;
      const CArray<int, int>& zones = g_SystemConfig.m_Groups[n].arZones;
      // A group's list may name zones outside the configured range; the check keeps them from
      // writing outside m_bZone.
      for (int i = 0; i < zones.GetSize(); ++i)
        if (zones[i] >= 0 && zones[i] < ZoneTotal()) m_bZone[zones[i]] = 1;
    }
    Redraw();
    return;
  }
  if (zoneColumn.PtInRect(point)) {
    const int z = kZoneRows * m_nZonePage + (point.y - zoneColumn.top) / 20;
    if (z >= ZoneTotal()) return;
    // Changes the one zone and leaves the group flags alone. The next group click rebuilds the
    // zones and drops this choice.
    m_bZone[z] = m_bZone[z] ? 0 : 1;
    Redraw();
    return;
  }
  for (int i = 0; i < kStepRows; ++i) {
    if (!m_rcStep[i].PtInRect(point)) continue;
    const int k = kStepRows * m_nStepPage + i;
    if (k >= m_Scenario.byStepCnt || k >= MAX_SCENARIO_STEP) return;
    m_nSelectedStep = k;
    const _scenario_step& step = m_Scenario.Steps[k];
    // Loads the step into the edit fields, replacing the zones chosen so far. The copy relies on
    // bZone and m_bZone having the same size.
    std::memcpy(m_bZone, step.bZone, sizeof m_bZone);
    m_cbFirstTime.SetCurSel(step.wDuration / 60);
    m_cbSecondTime.SetCurSel(step.wDuration % 60);
    m_cbTrack.SetCurSel(step.byTrack - 1);
    Redraw();
    return;
  }
}

void CDlgEMSensorSetup::OnLButtonUp(UINT, CPoint) {
  if (m_nPressed < 0) return;
  const int pressed = m_nPressed;
  if (pressed < kButtons && m_pButton[pressed]) kskin::DrawButtonNow(this, m_pButton[pressed], false);
  // Cleared before OnButton runs, since that can open a modal box with its own message loop. An
  // index still set then could start the action again at the next button release.
  m_nPressed = -1;
  OnButton(pressed);
}

// wParam carries the new page and lParam the id of the bar that sent it. An unchanged page returns
// early and saves a repaint.
LRESULT CDlgEMSensorSetup::OnScrollPos(WPARAM wParam, LPARAM lParam) {
  const int pos = static_cast<int>(wParam);
  int* page = nullptr;
  switch (static_cast<UINT>(lParam)) {
    case kStepBarId: page = &m_nStepPage; break;
    case kGroupBarId: page = &m_nGroupPage; break;
    case kZoneBarId: page = &m_nZonePage; break;
    default: return 0;
  }
  if (*page == pos) return 0;
  *page = pos;
  Redraw();
  return 0;
}

// ---- buttons ----------------------------------------------------------------------------------

int CDlgEMSensorSetup::FieldTime() const {
  // GetCurSel gives -1 when nothing is selected, which counts as 0 here. Minutes 2 and seconds 5
  // give 125; the largest result, 3599, fits the WORD it is stored in.
  return std::max(m_cbFirstTime.GetCurSel(), 0) * 60 + std::max(m_cbSecondTime.GetCurSel(), 0);
}

// Call this after each change of byStepCnt, or the bar keeps its old last page. A count that is an
// exact multiple of kStepRows gives one empty page at the end.
void CDlgEMSensorSetup::SetStepBarRange() {
  if (m_StepBar.GetSafeHwnd()) m_StepBar.SetRange(m_Scenario.byStepCnt / kStepRows);
}

void CDlgEMSensorSetup::OnButton(int index) {
  _scenario_info& sc = m_Scenario;
  switch (index) {
    case kAdd: {
      // Checked first, because the insertion below writes to Steps[byStepCnt], which exists only
      // while the count is under the maximum.
      if (sc.byStepCnt >= MAX_SCENARIO_STEP) {
        ShowBox(kTextFull);
        return;
      }
      if (std::none_of(std::begin(m_bZone), std::end(m_bZone), [](BYTE f) { return f != 0; })) {
        ShowBox(kTextNoZones);
        return;
      }
      const int t = FieldTime();
      // A new step at 00:00 is refused when the first step already starts there.
      if (sc.byStepCnt > 0 && t == 0 && sc.Steps[0].wDuration == 0) {
        ShowBox(kTextSecondAtZero);
        return;
      }
      // In time order: before the first step that comes later, after those of the same time.
      int at = 0;
      while (at < sc.byStepCnt && sc.Steps[at].wDuration <= t) ++at;
      // Moves from the end backwards so that no step is overwritten before it is copied. With
      // steps at 0, 30 and 60 and a new one at 30, at is 2 and the step at 60 moves to index 3.
      for (int k = sc.byStepCnt; k > at; --k) sc.Steps[k] = sc.Steps[k - 1];
      _scenario_step& step = sc.Steps[at];
      step.wDuration = static_cast<WORD>(t);
      step.byTrack = static_cast<BYTE>(std::max(m_cbTrack.GetCurSel(), 0) + 1);
      std::memcpy(step.bZone, m_bZone, sizeof m_bZone);
      ++sc.byStepCnt;
      SetStepBarRange();
      Redraw();
      return;
    }
    case kDelete: {
      if (m_nSelectedStep < 0) return;
      if (sc.byStepCnt == 0) {
        ShowBox(kTextNoSteps);
        return;
      }
      const int count = std::min<int>(sc.byStepCnt, MAX_SCENARIO_STEP);
      // Closes the gap and clears the slot left over. Deleting index 1 of 5 moves 2..4 down to
      // 1..3, empties index 4 and leaves a count of 4.
      for (int k = m_nSelectedStep; k + 1 < count; ++k) sc.Steps[k] = sc.Steps[k + 1];
      sc.Steps[count - 1] = _scenario_step{};
      sc.byStepCnt = static_cast<BYTE>(count - 1);
      SetStepBarRange();
      // The index would now point at the step that moved up, so the selection is dropped and
      // another press of delete does nothing until a step is clicked.
      m_nSelectedStep = -1;
      // When the steps left exactly fill whole pages, the view goes back one page, so deleting the
      // only step on the last page does not leave an empty list on screen.
      if (sc.byStepCnt % kStepRows == 0 && m_nStepPage > 0) --m_nStepPage;
      // The page was changed in code and not by the bar, so the thumb has to be moved to match.
      if (m_StepBar.GetSafeHwnd()) m_StepBar.SetPos(m_nStepPage);
      Redraw();
      return;
    }
    case kModify: {
      if (m_nSelectedStep < 0) return;
      _scenario_step& step = sc.Steps[m_nSelectedStep];
      step.wDuration = static_cast<WORD>(FieldTime());
      step.byTrack = static_cast<BYTE>(std::max(m_cbTrack.GetCurSel(), 0) + 1);
      std::memcpy(step.bZone, m_bZone, sizeof m_bZone);
      Redraw();
      return;
    }
    // Add, delete and modify have already changed m_Scenario by this point; the cancel case calls
    // OnCancel and undoes none of it here.
    case kOk: OnOK(); return;
    case kCancel: OnCancel(); return;
    default: return;
  }
}

// The wheel over a list pages it, as its bar does.
BOOL CDlgEMSensorSetup::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Each list's area runs from the top left of its first row to the bottom right of its last, gaps
  // included. The base class gets the wheel when WheelToList returns false.
  return kskin::WheelToList(this, nFlags, zDelta, pt, {{CRect(m_rcStep[0].left, m_rcStep[0].top, m_rcStep[kStepRows - 1].right, m_rcStep[kStepRows - 1].bottom), &m_StepBar}, {CRect(m_rcGroup[0].left, m_rcGroup[0].top, m_rcGroup[kGroupRows - 1].right, m_rcGroup[kGroupRows - 1].bottom), &m_GroupBar}, {CRect(m_rcZone[0].left, m_rcZone[0].top, m_rcZone[kZoneRows - 1].right, m_rcZone[kZoneRows - 1].bottom), &m_ZoneBar}}) ||
         CDialog::OnMouseWheel(nFlags, zDelta, pt);
}
