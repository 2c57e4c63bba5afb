/*
 * Handles the mouse, timer and status work common to the monitor dialogs, while virtual calls
 * reach the panels and names of the derived dialog. A press is recorded and drawn on button down,
 * and its action follows on button up. The constructor registers the dialog template, and
 * OnInitDialog then creates the panels, sizes the window and starts the timer. MarkAnswering sets
 * the flag that the timer reads with HasFaultyChannel to report one fault value for the whole
 * kind.
 */
#include "console/monitor/MonDlgFrame.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source.
const wchar_t* const kMonSavedText = L"저장했습니다.";

namespace {
// Indexed by Kind. The texts also begin the section names of the SC and AFD settings, so changing
// one would cut the dialog off from its saved names.
const wchar_t* const kKindText[4] = {L"PD", L"PB", L"SC", L"AFD"};
const CRect kNameEditRect(147, 658, 253, 678);

COnlyBmp* const* TabImages(int tab) {
  switch (tab) {
    case 0: return g_ImgContainer.m_Bmp_Monitor_bt_Mon_A;
    case 1: return g_ImgContainer.m_Bmp_Monitor_bt_Mon_B;
    case 2: return g_ImgContainer.m_Bmp_Monitor_bt_Mon_C;
    default: return g_ImgContainer.m_Bmp_Monitor_bt_Mon_D;
  }
}
}  // namespace

void CopyNameToTable(BYTE* entry, int bytes, const CString& name) {
  std::memset(entry, 0, static_cast<std::size_t>(bytes));
  // One unit is kept back for the terminator: a 32-byte entry takes at most 15 characters. The
  // memset has already cleared the tail of a longer earlier name.
  const int n = std::min(name.GetLength(), bytes / 2 - 1);
  for (int i = 0; i < n; ++i) {
    const wchar_t c = name[i];
    entry[2 * i] = static_cast<BYTE>(c & 0xFF);
    entry[2 * i + 1] = static_cast<BYTE>((c >> 8) & 0xFF);
  }
}

BOOL CMonUnitPanel::CreatePanel(CWnd* parent, const CRect& rc, int id) {
  // Set before CreateEx so that messages handled during creation already see the id.
  m_nID = id;
  return CreateEx(0, nullptr, L"ICON", WS_CHILD | WS_VISIBLE, rc.left, rc.top, rc.Width(), rc.Height(),
                  parent->GetSafeHwnd(), static_cast<UINT>(id));
}

BEGIN_MESSAGE_MAP(CMonDlgFrame, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_NAMEEDIT_DONE, &CMonDlgFrame::OnNameEditDone)
END_MESSAGE_MAP()

CMonDlgFrame::CMonDlgFrame(UINT idd, int kind, UINT timerId, UINT stateMessage, int units, int tabs)
    : CDialog(idd, nullptr),
      m_rcClose(1119, 652, 1200, 678),
      m_rcSave(611, 652, 725, 686),
      m_rcEnter(296, 654, 382, 685),
      m_nTabs(tabs),
      m_nKind(kind),
      m_nTimerId(timerId),
      m_nStateMessage(stateMessage),
      m_nUnits(units) {
  // The templates are empty popups: the dialog sets its own size.
  kui::DialogTemplate t;
  // The template must be registered before the dialog is created by its id. Its small size does
  // not matter, as OnInitDialog moves the window to kWidth x kHeight.
  t.style = WS_POPUP | DS_SETFONT;
  t.cx = 100;
  t.cy = 50;
  kui::RegisterDialogTemplate(idd, t);
  // Tabs stand 49 pixels apart and end at the same right edge, so a fourth tab extends the row to
  // the left.
  if (tabs == 3) {
    m_rcTab[0] = CRect(1063, 54, 1105, 76);
    m_rcTab[1] = CRect(1112, 54, 1154, 76);
    m_rcTab[2] = CRect(1161, 54, 1203, 76);
  } else if (tabs == 4) {
    m_rcTab[0] = CRect(1014, 54, 1056, 76);
    m_rcTab[1] = CRect(1063, 54, 1105, 76);
    m_rcTab[2] = CRect(1112, 54, 1154, 76);
    m_rcTab[3] = CRect(1161, 54, 1203, 76);
  }
}

CMonDlgFrame::~CMonDlgFrame() = default;

const wchar_t* CMonDlgFrame::KindText() const { return kKindText[m_nKind]; }

int CMonDlgFrame::ConfiguredCount() const {
  // A configured 15 with 12 panels gives 12 and a negative count gives 0, so loops up to this
  // count stay inside the panel array.
  return std::clamp(g_SystemConfig.m_Monitoring.nCount[m_nKind], 0, m_nUnits);
}

BOOL CMonDlgFrame::OnInitDialog() {
  CDialog::OnInitDialog();
  CreatePanels();
  MoveWindow(0, 0, kWidth, kHeight);
  // Centring depends on the size, so it follows MoveWindow.
  CenterWindow();
  SetTimer(m_nTimerId, 1000, nullptr);
  return TRUE;
}

void CMonDlgFrame::CreateNameEdit() {
  m_pNameEdit = std::make_unique<CNameEdit>();
  m_pNameEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, kNameEditRect, this, kNameEditId);
  m_pNameEdit->m_nID = kNameEditId;
  m_pNameEdit->SetMargins(1, 1);
  m_pNameEdit->SetLimitText(kNameChars);
  m_pNameEdit->ShowWindow(SW_SHOW);
}

CString CMonDlgFrame::NameEditText() const {
  CString text;
  if (m_pNameEdit && m_pNameEdit->m_hWnd) m_pNameEdit->GetWindowText(text);
  return text;
}

void CMonDlgFrame::SetNameEditText(const CString& text) {
  if (m_pNameEdit && m_pNameEdit->m_hWnd) m_pNameEdit->SetWindowText(text);
}

BOOL CMonDlgFrame::PreTranslateMessage(MSG* pMsg) {
  // Enter and Esc never end the dialog: they reach the focused control (the name field).
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

bool CMonDlgFrame::MarkAnswering(int unit) {
  CMonUnitPanel* panel = Panel(unit);
  // Taken before the flag is set below, so only the first answer after a silence is logged.
  // m_bAnswering starts at 0, so a unit's very first answer is logged too. The unit index is not
  // checked here.
  const bool restored = !panel->m_bAnswering;
  if (restored)
    g_EventLog.LogEvent(L" Monitoring : ", L"[%s] Unit: %d, communication restored", KindText(), unit + 1);
  g_SystemConfig.m_nUnitMissCount[m_nKind][unit] = 0;
  panel->m_bAnswering = 1;
  return restored;
}

bool CMonDlgFrame::ReadStatus(int unit, BYTE* out, int n) const {
  static const WORD addresses[4] = {DEVICE_ADDRESS_PD, DEVICE_ADDRESS_PB, DEVICE_ADDRESS_SC, DEVICE_ADDRESS_AFD};
  // Cleared first, so the caller gets zeros when there is no network, controller or device. An
  // image shorter than n leaves the rest zero: 50 bytes read for n = 64 end in 14 zeros.
  std::memset(out, 0, static_cast<std::size_t>(n));
  if (!m_pNetwork) return false;
  CZRProtocolCtrl* ctrl = m_pNetwork->UnitCtrl(m_nKind, unit);
  CZRDevice* dev = ctrl ? ctrl->GetDevice(addresses[m_nKind]) : nullptr;
  if (!dev) return false;
  CSingleLock lock(&dev->m_Lock, TRUE);
  std::memcpy(out, dev->Image(), static_cast<std::size_t>(std::min(n, dev->ImageSize())));
  return true;
}

void CMonDlgFrame::RepaintPanel(CWnd* panel) {
  if (IsWindowVisible() && panel->m_hWnd) panel->Invalidate(FALSE);
}

void CMonDlgFrame::DrawTab(CDC* dc, int tab, int image) {
  kskin::DrawPicture(dc, TabImages(tab)[image], m_rcTab[tab].left, m_rcTab[tab].top);
}

void CMonDlgFrame::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawMonitorFrame(&dc, g_ImgContainer.m_Bmp_Monitor_monitoring_bg, g_ImgContainer.m_Bmp_Monitor_title[m_nKind],
                          m_nTabs, m_nPage, m_rcTab, TabImages);
}

void CMonDlgFrame::OnLButtonDown(UINT nFlags, CPoint point) {
  static COnlyBmp* const* const buttons[3] = {g_ImgContainer.m_Bmp_Popup_popup_btn_closed,
                                               g_ImgContainer.m_Bmp_Monitor_btn_mon_save,
                                               g_ImgContainer.m_Bmp_Monitor_btn_enter};
  const CRect* rects[3] = {&m_rcClose, &m_rcSave, &m_rcEnter};
  // The window has no caption, so a press in the top 30 pixels is passed on as a caption press,
  // which lets the user drag it.
  if (CRect(0, 0, kWidth, 30).PtInRect(point)) {
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  } else {
    bool done = false;
    for (int b = 0; b < 3 && !done; ++b)
      if (rects[b]->PtInRect(point)) {
        m_nPressedButton = b;
        CClientDC dc(this);
        kskin::DrawPicture(&dc, buttons[b][1], rects[b]->left, rects[b]->top);
        done = true;
      }
    for (int t = 0; t < m_nTabs && !done; ++t)
      if (m_rcTab[t].PtInRect(point)) {
        done = true;
        // The current tab leaves m_nPressedTab at -1, so the release does nothing.
        if (t == m_nPage) break;
        CClientDC dc(this);
        DrawTab(&dc, t, 1);
        // The page number changes on the press, but the panels change on the release. From page 0,
        // a press on tab 2 gives m_nPrevPage 0 and m_nPage 2; the release then shows units 8 to 11
        // and hides 0 to 3 at four per page.
        m_nPrevPage = m_nPage;
        m_nPage = t;
        m_nPressedTab = t;
      }
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMonDlgFrame::OnLButtonUp(UINT nFlags, CPoint point) {
  static COnlyBmp* const* const buttons[3] = {g_ImgContainer.m_Bmp_Popup_popup_btn_closed,
                                               g_ImgContainer.m_Bmp_Monitor_btn_mon_save,
                                               g_ImgContainer.m_Bmp_Monitor_btn_enter};
  const CRect* rects[3] = {&m_rcClose, &m_rcSave, &m_rcEnter};
  if (m_nPressedButton >= 0 && m_nPressedButton <= 2) {
    const int b = m_nPressedButton;
    // Cleared before the action: SaveNames opens a message box, whose message loop could bring
    // another button-up here while the button still counted as pressed.
    m_nPressedButton = -1;
    {
      CClientDC dc(this);
      kskin::DrawPicture(&dc, buttons[b][0], rects[b]->left, rects[b]->top);
    }
    if (b == 0) {
      OnOK();
      ShowWindow(SW_HIDE);
    } else if (b == 1) {
      SaveNames();
    } else {
      CString text = NameEditText();
      // Only leading blanks go. A text of blanks alone ends up empty and is ignored, so the enter
      // button cannot clear a name.
      text.TrimLeft();
      if (!text.IsEmpty()) ApplyName(text);
    }
  } else if (m_nPressedTab != -1) {
    m_nPressedTab = -1;
    {
      CClientDC dc(this);
      DrawTab(&dc, m_nPrevPage, 0);
    }
    ShowPage(m_nPage, true);
    if (m_nPrevPage != m_nPage) ShowPage(m_nPrevPage, false);
  }
  CDialog::OnLButtonUp(nFlags, point);
}

void CMonDlgFrame::ShowPage(int page, bool show) {
  const int per = UnitsPerPage();
  // Page 1 of four covers units 4 to 7; a last page that is not full stops at m_nUnits. With 0
  // units per page the loop does nothing.
  for (int u = page * per; u < (page + 1) * per && u < m_nUnits; ++u) {
    CMonUnitPanel* panel = Panel(u);
    // Hiding changes only this flag. The window stays, and its paint handler returns early while
    // the new page's panels are raised above it.
    panel->m_bShown = show ? 1 : 0;
    if (show && panel->m_hWnd) {
      panel->BringWindowToTop();
      panel->Invalidate(FALSE);
    }
  }
}

void CMonDlgFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == m_nTimerId && g_SystemConfig.m_Monitoring.bUse[m_nKind] == 1) {
    // Stays 0 when no unit is at fault, and is posted on each tick while the kind is in use, so
    // the system panel also hears that a fault has ended. The loop stops at the first faulty unit.
    // A unit in use that has not answered yet counts as faulty.
    WPARAM fault = 0;
    const int count = ConfiguredCount();
    for (int u = 0; u < count && !fault; ++u) {
      const CMonUnitPanel* panel = Panel(u);
      if (panel->m_bInUse && (!panel->m_bAnswering || HasFaultyChannel(u))) fault = 1;
    }
    ::PostMessage(m_hWndSystemPanel, m_nStateMessage, fault, 0);
  }
  CDialog::OnTimer(nIDEvent);
}

void CMonDlgFrame::OnDestroy() {
  CDialog::OnDestroy();
  // Done here and not in the destructor, because Panel() is virtual and the derived dialog's
  // panels are gone by the time the base destructor runs.
  for (int u = 0; u < m_nUnits; ++u)
    if (Panel(u)->m_hWnd) Panel(u)->DestroyWindow();
}

LRESULT CMonDlgFrame::OnNameEditDone(WPARAM wParam, LPARAM) {
  if (wParam != kNameEditId || m_nSelUnit < 0) return 0;
  // Unlike the enter button, this path neither trims the text nor skips an empty one.
  StoreTypedName(NameEditText());
  return 0;
}
