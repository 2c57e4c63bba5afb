/*
 * Lays out, fills and repaints the unit panels of four monitor popups, and turns the console's
 * messages into panel fields. A status message carries just a unit number: its handler copies that
 * unit's record out of the shared mirror, decodes it into the panel and redraws, and a
 * once-a-second timer reduces the panels to one trouble flag for another window. ResetUnits must
 * follow each download, since counts and names are read from the mirror then. SC and AFD panels of
 * different pages lie on top of each other, so changing page means raising windows. Closing a
 * popup just hides it, so its panels and timer go on working.
 */
#include "remoteclient/MonitorPopups.h"

#include <algorithm>

#include "common/panels/VolumeSteps.h"
#include "common/skin/SkinDraw.h"
#include "platform/base/codepage.h"
#include "platform/ui/paintdc.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

namespace {

constexpr int kTextTestRefused = 29;

// Low byte first: the bytes 34 12 (hex) give 0x1234.
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A name of a name table: UTF-16LE up to its first zero, at most the entry.
CString TableText(const BYTE* entry, int bytes) {
  // Both bytes of a pair must be zero to end the name, so 41 00 ("A") does not end it. The bound
  // keeps the pair inside the entry, so a full 40-byte entry without a zero gives 20 characters.
  int chars = 0;
  while (2 * chars + 1 < bytes && (entry[2 * chars] | entry[2 * chars + 1]) != 0) ++chars;
  return CString(kbase::Utf16LeToWide(entry, static_cast<std::size_t>(2 * chars)).c_str());
}

// The four pages' tab pictures, indexed by look: 0 at rest, 1 pressed. OnPaint hands this function
// itself to the frame drawing, so its signature has to suit both uses.
COnlyBmp* const* TabImages(int tab) {
  switch (tab) {
    case 0: return g_ImgContainer.m_Bmp_bt_Mon_A;
    case 1: return g_ImgContainer.m_Bmp_bt_Mon_B;
    case 2: return g_ImgContainer.m_Bmp_bt_Mon_C;
    default: return g_ImgContainer.m_Bmp_bt_Mon_D;
  }
}

// Runs from the constructor, so the template is known before the dialog's window is created. It
// holds no controls; CreatePanels makes the children.
void RegisterTemplate(UINT idd) {
  kui::DialogTemplate t;
  t.style = WS_POPUP | DS_SETFONT;  // an empty popup that sizes itself
  kui::RegisterDialogTemplate(idd, t);
}

// Drag area in client coordinates. PtInRect leaves out the bottom edge, so y 29 drags and y 30
// does not.
const CRect kTitleBar(0, 0, CMonPopup::kWidth, 30);

}  // namespace

// ---- the frame --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMonPopup, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMonPopup::CMonPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, int panels, int tabs, int perPage)
    : CDialog(idd, nullptr),
      m_rcClose(1119, 652, 1200, 678),
      m_nPressed(-1),
      m_hNotify(nullptr),
      m_pNetwork(nullptr),
      m_nPage(0),
      m_nPrevPage(0),
      m_nTabPressed(-1),
      m_nSelUnit(-1),
      m_nSelChannel(-1),
      m_nPrevSelUnit(-1),
      m_nKind(kind),
      m_nTimerId(timerId),
      m_nStateMessage(stateMessage),
      m_nPanels(panels),
      m_nTabs(tabs),
      m_nPerPage(perPage) {
  RegisterTemplate(idd);
  // Both layouts end at the same right edge: 1014 + 3 * 49 and 1063 + 2 * 49 both put the last tab
  // at x 1161 to 1203. With no tabs the loop sets nothing.
  const int firstLeft = tabs == 4 ? 1014 : 1063;
  for (int t = 0; t < tabs; ++t) m_rcTab[t] = CRect(firstLeft + 49 * t, 54, firstLeft + 49 * t + 42, 76);
}

CMonPopup::~CMonPopup() = default;

// The kind indexes this array, so its order must stay that of the Kind enum. The clamp lets
// callers use the result as a panel bound: 25 PD units count as 20.
int CMonPopup::UnitCount() const {
  const CSystemConfig& sc = g_SystemConfig;
  const int counts[4] = {sc.m_nPDCount, sc.m_nPBCount, sc.m_nSCCount, sc.m_nAFDCount};
  return std::clamp(counts[m_nKind], 0, m_nPanels);
}

// Read afresh for every alert instead of being kept, so a changed screen handle is picked up. Null
// until SetNetwork has been called.
HWND CMonPopup::ScreenWindow() const { return m_pNetwork ? m_pNetwork->m_hWndManager.load() : nullptr; }

// The panels are children, so the window must exist before CreatePanels. Sizing comes before
// centring, which depends on the size. The timer starts here and not at first showing, so reports
// also come from a popup that has never been opened.
BOOL CMonPopup::OnInitDialog() {
  CDialog::OnInitDialog();
  CreatePanels();
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  SetTimer(m_nTimerId, kStatePeriodMs, nullptr);
  return TRUE;
}

// CDialog would treat these keys as OK and Cancel and close the popup; returning TRUE swallows
// them before that.
BOOL CMonPopup::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Callers set the panel's fields first. A hidden popup skips the drawing but keeps the fields, so
// its next paint shows the latest state.
void CMonPopup::Redraw(CWnd* panel) {
  if (m_hWnd && IsWindowVisible() && panel->m_hWnd) panel->RedrawWindow();
}

void CMonPopup::DrawTab(CDC* dc, int tab, int look) {
  kskin::DrawPicture(dc, TabImages(tab)[look], m_rcTab[tab].left, m_rcTab[tab].top);
}

void CMonPopup::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawMonitorFrame(&dc, g_ImgContainer.m_Bmp_monitoring_bg, g_ImgContainer.m_Bmp_title[m_nKind], m_nTabs,
                          m_nPage, m_rcTab, TabImages);
}

void CMonPopup::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kTitleBar.PtInRect(point)) {
    // The window has no caption of its own; reporting the press as one on a caption lets the
    // default handling move it.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  } else if (m_rcClose.PtInRect(point)) {
    CClientDC dc(this);
    kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_popup_btn_closed[1], m_rcClose.left, m_rcClose.top);
    // Marks the press for OnLButtonUp, which tests this mark and not the place of the release.
    m_nPressed = 0;
  } else {
    for (int t = 0; t < m_nTabs; ++t) {
      if (!m_rcTab[t].PtInRect(point)) continue;
      if (t != m_nPage) {
        CClientDC dc(this);
        DrawTab(&dc, t, 1);
        // The page number changes on the press, the panels on the release, so the old page is kept
        // for OnLButtonUp to restore its tab and retire its panels. A press on the current page's
        // tab changes nothing.
        m_nPrevPage = m_nPage;
        m_nPage = t;
        m_nTabPressed = t;
      }
      break;
    }
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CMonPopup::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    {
      // The button is drawn at rest before hiding, so the popup does not reappear with it pressed.
      // The braces release the device context first.
      CClientDC dc(this);
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_popup_btn_closed[0], m_rcClose.left, m_rcClose.top);
    }
    OnOK();
    // Hidden, not destroyed: the panels go on taking statuses and the timer goes on reporting.
    ShowWindow(SW_HIDE);
  } else if (m_nTabPressed != -1) {
    m_nTabPressed = -1;
    {
      CClientDC dc(this);
      DrawTab(&dc, m_nPrevPage, 0);
    }
    // The new page is raised over the old one before the old one is marked not shown.
    ShowPage(m_nPage, true);
    if (m_nPrevPage != m_nPage) ShowPage(m_nPrevPage, false);
  }
  m_nPressed = -1;
  CDialog::OnLButtonUp(nFlags, point);
}

// The cast holds only for SC and AFD panels. PD and PB have no tabs and never call ShowFirstPage,
// so they do not get here.
void CMonPopup::ShowPage(int page, bool show) {
  // With four panels a page, page 1 covers panels 4 to 7; the last test stops a page that is not
  // full.
  for (int u = page * m_nPerPage; u < (page + 1) * m_nPerPage && u < m_nPanels; ++u) {
    auto* panel = static_cast<CChannelPanel*>(Panel(u));
    panel->m_bShown = show ? 1 : 0;
    if (show && panel->m_hWnd) {
      panel->BringWindowToTop();
      panel->RedrawWindow();
    }
  }
}

void CMonPopup::ShowFirstPage() {
  // Twelve panels at four a page give pages 1 and 2 here; page 0 is raised afterwards.
  for (int p = 1; p * m_nPerPage < m_nPanels; ++p) ShowPage(p, false);
  ShowPage(0, true);
  m_nPage = m_nPrevPage = 0;
  if (m_hWnd) Invalidate(FALSE);  // the tabs show the first page again
}

// Choosing a channel of unit 3 and then one of unit 4 clears panel 3; a second channel of the same
// unit clears nothing here. The previous unit starts at -1, so the first choice has nothing to
// clear.
void CMonPopup::SelectChannel(int unit, int channel) {
  m_nSelUnit = unit;
  m_nSelChannel = channel;
  if (unit != m_nPrevSelUnit && m_nPrevSelUnit >= 0 && m_nPrevSelUnit < m_nPanels)
    static_cast<CChannelPanel*>(Panel(m_nPrevSelUnit))->ClearSelection();
  m_nPrevSelUnit = unit;
}

void CMonPopup::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_nTimerId) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  // With no units of this kind nothing is posted, neither trouble nor its absence.
  const int count = UnitCount();
  if (count == 0) return;
  WPARAM trouble = 0;
  // The first unit in trouble settles it. A 0 is posted as well when there is none, so the
  // receiver also learns that trouble has ended.
  for (int u = 0; u < count && !trouble; ++u)
    if (Panel(u)->m_bInUse && InTrouble(u)) trouble = 1;
  ::PostMessage(m_hNotify, m_nStateMessage, trouble, 0);
}

void CMonPopup::OnDestroy() {
  CDialog::OnDestroy();
  // The panels are members of the popup, so their objects outlive their windows; one that was
  // never created has no handle and is skipped.
  for (int u = 0; u < m_nPanels; ++u)
    if (Panel(u)->m_hWnd) Panel(u)->DestroyWindow();
}

// ---- PD and PB --------------------------------------------------------------------------------

CMonUnitPopup::CMonUnitPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, UINT firstId)
    : CMonPopup(idd, kind, timerId, stateMessage, kUnits, 0, kUnits), m_nFirstId(firstId) {}

// The two picture sets are numbered differently: PD has not in use, in use, silent at 0, 1, 2,
// while PB has in use, silent at 0, 1. An unused PB panel borrows PD's picture 0.
COnlyBmp* CMonUnitPopup::InUseBackground() const {
  return m_nKind == kPD ? g_ImgContainer.m_Bmp_bg_pd[1] : g_ImgContainer.m_Bmp_bg_pb[0];
}

COnlyBmp* CMonUnitPopup::SilentBackground() const {
  return m_nKind == kPD ? g_ImgContainer.m_Bmp_bg_pd[2] : g_ImgContainer.m_Bmp_bg_pb[1];
}

void CMonUnitPopup::CreatePanels() {
  const int count = UnitCount();
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    p.m_nKind = m_nKind;
    // Five to a row: panel 7 is column 2, row 1, at x 33 + 472 = 505 and y 92 + 130 = 222.
    const CRect rc(CPoint(33 + 236 * (i % 5), 92 + 130 * (i / 5)), CSize(CWndForPDPB::kWidth, CWndForPDPB::kHeight));
    p.Create(nullptr, L"ICON", WS_CHILD | WS_VISIBLE, rc, this, m_nFirstId + static_cast<UINT>(i));
    p.m_bInUse = i < count ? 1 : 0;
    for (int k = 0; k < 3; ++k) p.m_pPower[k] = g_ImgContainer.m_Bmp_btn_pd_power[k];
    for (int k = 0; k < 2; ++k) p.m_pLed[k] = g_ImgContainer.m_Bmp_led[k];
    p.m_pBackground = p.m_bInUse ? InUseBackground() : g_ImgContainer.m_Bmp_bg_pd[0];
    // A PB unit has no power button; the red frame shows only on a panel in use.
    p.m_nPower = m_nKind == kPB && p.m_bInUse ? 4 : 0;
    // A unit in use therefore counts as in trouble until its first status or a cleared
    // communication error turns the LED on.
    p.m_nLed = 0;
    p.SetValue1(0);
    p.SetValue2(0);
    p.m_strName.Format(L"#%d", i + 1);
  }
}

void CMonUnitPopup::ResetUnits() {
  const int count = UnitCount();
  // A pointer to rows of 40 bytes, so table[i] is the whole name entry of unit i.
  const BYTE(*table)[40] = m_nKind == kPD ? g_SystemConfig.m_PDTable : g_SystemConfig.m_PBTable;
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    p.m_bInUse = i < count ? 1 : 0;
    p.m_pBackground = p.m_bInUse ? InUseBackground() : g_ImgContainer.m_Bmp_bg_pd[0];
    // Reporting starts over: the LED stays off until the console is heard about this unit again.
    p.m_nLed = 0;
    {
      // Held just for reading the name and released before Redraw, so painting never runs under
      // the grid lock.
      std::lock_guard lk(g_csGrid);  // as the download stores the table
      p.m_strName = TableText(table[i], 40);
    }
    Redraw(&p);
  }
}

// Units beyond the count are ignored, so an unused panel cannot take an in-use picture. When a
// unit recovers, its LED and background return at once, but its values stay 0 until the next
// status.
void CMonUnitPopup::SetUnitCommError(int unit, BOOL bError) {
  if (unit < 0 || unit >= UnitCount()) return;
  CWndForPDPB& p = m_Panels[unit];
  if (bError) {
    p.m_nLed = 0;
    p.m_pBackground = SilentBackground();
    p.SetValue1(0);
    p.SetValue2(0);
  } else {
    p.m_nLed = 1;
    p.m_pBackground = InUseBackground();
  }
  Redraw(&p);
}

BEGIN_MESSAGE_MAP(CDlg_Mon_PD, CMonUnitPopup)
  ON_MESSAGE(WM_CLIENT_PD_UPDATE, &CDlg_Mon_PD::OnUnitStatus)
  ON_MESSAGE(WM_CLIENT_PD_POWER, &CDlg_Mon_PD::OnPower)
  ON_MESSAGE(WM_CLIENT_PD_POWER_ALL, &CDlg_Mon_PD::OnPowerAll)
END_MESSAGE_MAP()

CDlg_Mon_PD::CDlg_Mon_PD() : CMonUnitPopup(IDD, kPD, kTimerId, WM_CLIENT_MON_PD_STATE, 0) {}

LRESULT CDlg_Mon_PD::OnUnitStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  // Decoding works on a local copy, so all the fields below come from one reading of the mirror.
  const auto record = ReceivedCopy(g_SystemControl.m_PDStatus[u]);
  const BYTE* r = record.data();
  CWndForPDPB& p = m_Panels[u];
  // Byte 4 belongs to the word at bytes 0 and 1, byte 5 to the word at bytes 2 and 3.
  p.SetValue1(DecodeScaledValue(r[4], Le16(r)));
  p.SetValue2(DecodeScaledValue(r[5], Le16(r + 2)));
  // Held (1) wins over switched on (2): if bytes 6 and 7 are both 1, the unit shows as held.
  p.m_nPower = r[6] == 1 ? 1 : r[7] == 1 ? 2 : 0;
  // Tested before the LED is set, since LED 0 is what tells that the panel may still have its
  // silent background.
  if (p.m_nLed == 0) p.m_pBackground = InUseBackground();
  p.m_nLed = 1;
  p.m_bNoData = 0;
  Redraw(&p);
  PowerSummary();
  return 0;
}

// A unit has one power state, so the two flags are never both 1: states 1, 1, 2 post 0 and 1.
void CDlg_Mon_PD::PowerSummary() {
  const int count = UnitCount();
  bool allHeld = true, someOn = false;
  for (int u = 0; u < count; ++u) {
    allHeld = allHeld && m_Panels[u].m_nPower == 1;
    someOn = someOn || m_Panels[u].m_nPower == 2;
  }
  ::PostMessage(ScreenWindow(), WM_CLIENT_PD_ALERT, allHeld ? 1 : 0, someOn ? 1 : 0);
}

LRESULT CDlg_Mon_PD::OnPower(WPARAM wParam, LPARAM lParam) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits || m_Panels[u].m_nPower == 1) return 0;
  // Bit 4 tells the console's report from a local click, bit 0 carries the state: 0x11 sets the
  // panel to on, 0x01 asks the console to switch on. A click leaves the panel as it was, so it
  // never shows a state the console has not reported.
  if (!(lParam & 0x10)) {
    // This client's click: the console switches, and its next status shows the unit's state.
    if (m_pNetwork) m_pNetwork->SendRemoteUnitSwitch(0, u, 1, static_cast<int>(lParam & 1));
  } else {
    m_Panels[u].m_nPower = (lParam & 1) ? 2 : 0;
    Redraw(&m_Panels[u]);
  }
  bool someOn = false;
  // Unit u was found not to be held, so "all held" is posted as 0 without a scan.
  for (const CWndForPDPB& p : m_Panels) someOn = someOn || p.m_nPower == 2;
  ::PostMessage(ScreenWindow(), WM_CLIENT_PD_ALERT, 0, someOn ? 1 : 0);
  return 0;
}

// Changes the panels only; nothing is sent to the console. Held units, unused panels and units
// that are not reporting keep their state.
LRESULT CDlg_Mon_PD::OnPowerAll(WPARAM wParam, LPARAM) {
  for (CWndForPDPB& p : m_Panels) {
    if (!p.m_bInUse || p.m_nLed != 1 || p.m_nPower == 1) continue;
    p.m_nPower = wParam ? 2 : 0;
    Redraw(&p);
  }
  return 0;
}

BEGIN_MESSAGE_MAP(CDlg_Mon_PB, CMonUnitPopup)
  ON_MESSAGE(WM_CLIENT_PB_UPDATE, &CDlg_Mon_PB::OnUnitStatus)
END_MESSAGE_MAP()

CDlg_Mon_PB::CDlg_Mon_PB() : CMonUnitPopup(IDD, kPB, kTimerId, WM_CLIENT_MON_PB_STATE, 1536) {}

void CDlg_Mon_PB::ResetUnits() {
  // Set before the base call, because that call already redraws the panels.
  for (CWndForPDPB& p : m_Panels) p.m_bNoData = 1;
  CMonUnitPopup::ResetUnits();
  for (CWndForPDPB& p : m_Panels) {
    // Depends on the in-use flag the base call has just renewed, so it has to come after it and
    // needs a second redraw.
    p.m_nPower = p.m_bInUse ? 4 : 0;
    Redraw(&p);
  }
}

LRESULT CDlg_Mon_PB::OnUnitStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  const auto record = ReceivedCopy(g_SystemControl.m_PBStatus[u]);
  const BYTE* r = record.data();
  CWndForPDPB& p = m_Panels[u];
  // Without this mark both values show 0, but the LED still goes on, because a status did arrive.
  const bool present = r[6] == 1;
  p.SetValue1(present ? DecodeScaledValue(r[4], Le16(r)) : 0);
  p.SetValue2(present ? DecodeScaledValue(r[5], Le16(r + 2)) : 0);
  if (p.m_nLed == 0) p.m_pBackground = InUseBackground();
  p.m_nLed = 1;
  p.m_bNoData = 0;
  Redraw(&p);
  return 0;
}

// ---- SC and AFD -------------------------------------------------------------------------------

CMonChannelPopup::CMonChannelPopup(UINT idd, int kind, UINT_PTR timerId, UINT stateMessage, int panels, int tabs,
                                   int perPage, const Channels& channels)
    : CMonPopup(idd, kind, timerId, stateMessage, panels, tabs, perPage), m_channels(channels) {}

void CMonChannelPopup::CreatePanels() {
  const int count = UnitCount();
  CString text;
  for (int i = 0; i < m_nPanels; ++i) {
    CChannelPanel& p = *ChannelPanel(i);
    // The position repeats on each page: with a pitch of 137 and four a page, panels 1 and 5 both
    // lie at y 222. Which one is seen depends on the window order that ShowPage sets.
    const CRect rc(CPoint(33, 85 + m_channels.pitch * (i % m_nPerPage)), m_channels.size);
    // OnChannelSelect subtracts the same first id to get back to the unit, so ids must run on
    // without gaps.
    p.Create(nullptr, L"ICON", WS_CHILD | WS_VISIBLE, rc, this, m_channels.firstId + static_cast<UINT>(i));
    p.m_bInUse = i < count ? 1 : 0;
    p.m_pBackground = Background(p.m_bInUse != 0);
    for (int k = 0; k < 2; ++k) p.m_pLed[k] = g_ImgContainer.m_Bmp_led[k];
    p.m_bShown = i < m_nPerPage ? 1 : 0;
    text.Format(m_channels.title, i + 1);
    p.m_strTitle = text;
    for (int c = 0; c < m_channels.count; ++c) {
      text.Format(m_channels.name, c + 1);
      p.SetChannelName(c, text);
    }
    SetUpPanel(i);
  }
}

void CMonChannelPopup::ResetUnits() {
  const int count = UnitCount();
  for (int i = 0; i < m_nPanels; ++i) {
    CChannelPanel& p = *ChannelPanel(i);
    p.m_bInUse = i < count ? 1 : 0;
    p.m_pBackground = Background(p.m_bInUse != 0);
    p.m_nLed = 0;
    const int bytes = m_channels.nameBytes;
    // Taken anew for each panel and released at the end of its turn, so ShowFirstPage draws
    // without it.
    std::lock_guard lk(g_csGrid);  // as the download stores the names
    // Names lie one after another: with 24-byte entries channel 2 starts at byte 48 and has at
    // most 12 characters.
    for (int c = 0; c < m_channels.count; ++c) p.SetChannelName(c, TableText(NameTable(i) + bytes * c, bytes));
  }
  // The loop redraws nothing itself; page 0 is redrawn here and another page when its tab is
  // chosen.
  ShowFirstPage();
}

// Only the LED changes; the channel states stay, and LED 0 alone is enough for InTrouble.
void CMonChannelPopup::SetUnitCommError(int unit, BOOL bError) {
  if (unit < 0 || unit >= m_nPanels) return;
  ChannelPanel(unit)->m_nLed = bError ? 0 : 1;
  Redraw(ChannelPanel(unit));
}

// Looks at the kind's own number of channels and leaves the meaning of a state to IsFault: above 1
// for SC, exactly 1 for AFD.
bool CMonChannelPopup::HasFault(int unit) {
  const CChannelPanel& p = *ChannelPanel(unit);
  return std::any_of(p.m_State, p.m_State + m_channels.count, [this](BYTE s) { return IsFault(s); });
}

bool CMonChannelPopup::InTrouble(int unit) { return ChannelPanel(unit)->m_nLed == 0 || HasFault(unit); }

// The caller must have stored the new channel states first. All units in use are scanned, so a
// healthy unit's status repeats the alert while another has a fault; with no fault nothing is
// posted.
void CMonChannelPopup::StatusTaken(int unit) {
  ChannelPanel(unit)->m_nLed = 1;
  const int count = UnitCount();
  bool fault = false;
  for (int i = 0; i < count && !fault; ++i) fault = HasFault(i);
  if (fault) ::PostMessage(ScreenWindow(), WM_CLIENT_UNIT_ALERT, m_channels.alertKind, 1);
  Redraw(ChannelPanel(unit));
}

// Null means there is nothing to mark, either because the start was a local button or because the
// unit is out of range. The comparison is unsigned, so a negative unit wraps to a huge number and
// is refused too.
CChannelPanel* CMonChannelPopup::ConsoleStarted(WPARAM unit, LPARAM lParam) {
  if (lParam == 0) {
    kclient::ShowText(kTextTestRefused);
    return nullptr;
  }
  return unit < static_cast<WPARAM>(m_nPanels) ? ChannelPanel(static_cast<int>(unit)) : nullptr;
}

LRESULT CMonChannelPopup::OnTest(WPARAM wParam, LPARAM lParam) {
  if (CChannelPanel* p = ConsoleStarted(wParam, lParam)) {
    // Stays set until the unit's next status, which overwrites it with the console's own flag.
    p->m_bTest = 1;
    Redraw(p);
  }
  return 0;
}

LRESULT CMonChannelPopup::OnChannelSelect(WPARAM wParam, LPARAM lParam) {
  // Here wParam is the panel's control id, not a unit number: 1797 in the SC popup is unit 5. The
  // signed subtraction turns an id below the first into a negative unit, which is refused.
  const int unit = static_cast<int>(wParam) - static_cast<int>(m_channels.firstId);
  if (unit < 0 || unit >= m_nPanels || lParam < 0 || lParam >= m_channels.count) return 0;
  SelectChannel(unit, static_cast<int>(lParam));
  return 0;
}

// ---- SC ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlg_Mon_SC, CMonChannelPopup)
  ON_MESSAGE(WM_CLIENT_SC_UPDATE, &CDlg_Mon_SC::OnUnitStatus)
  ON_MESSAGE(WM_CLIENT_SC_CHANNEL_SELECT, &CDlg_Mon_SC::OnChannelSelect)
  ON_MESSAGE(WM_CLIENT_SC_CONFIRM, &CDlg_Mon_SC::OnConfirm)
  ON_MESSAGE(WM_CLIENT_SC_TEST, &CDlg_Mon_SC::OnTest)
END_MESSAGE_MAP()

CDlg_Mon_SC::CDlg_Mon_SC()
    : CMonChannelPopup(IDD, kSC, kTimerId, WM_CLIENT_MON_SC_STATE, kUnits, 3, 4,
                       {24, 24, L"SC %d", L"ch%d", kFirstId, CSize(CWndForSC::kWidth, CWndForSC::kHeight), 137, 2}) {}

const BYTE* CDlg_Mon_SC::NameTable(int unit) const { return g_SystemConfig.m_SCBlocks[unit]; }
COnlyBmp* CDlg_Mon_SC::Background(bool inUse) const { return g_ImgContainer.m_Bmp_bg_checker[inUse ? 1 : 0]; }

void CDlg_Mon_SC::SetUpPanel(int i) {
  CWndForSC& p = m_Panels[i];
  // One picture for each of the states 0 to 4 that OnUnitStatus can produce.
  for (int k = 0; k < 5; ++k) p.m_pState[k] = g_ImgContainer.m_Bmp_sc_state[k];
  for (int k = 0; k < 2; ++k) {
    p.m_pTestButton[k] = g_ImgContainer.m_Bmp_btn_sc_test[k];
    p.m_pConfirmButton[k] = g_ImgContainer.m_Bmp_btn_sc_confirm[k];
    p.m_pBox[k] = g_ImgContainer.m_Bmp_box_sc[k];
    p.m_pText[k] = g_ImgContainer.m_Bmp_sc_text[k];
  }
  p.m_nChannelCount = GridCopy(g_SystemConfig.m_nSCChannelCount[i]);
}

LRESULT CDlg_Mon_SC::OnUnitStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  const auto record = ReceivedCopy(g_SystemControl.m_SCStatus[u]);
  const BYTE* r = record.data();
  // Bit c, low byte first, tells whether channel c has a state at all.
  const DWORD mask = static_cast<DWORD>(r[0]) | static_cast<DWORD>(r[1]) << 8 | static_cast<DWORD>(r[2]) << 16 |
                     static_cast<DWORD>(r[3]) << 24;
  CWndForSC& p = m_Panels[u];
  // Two bits a channel from byte 4 on, four channels to a byte, filling bytes 4 to 9. Channel 5
  // uses byte 5 shifted by 2: bits 10 give 2 + 1 = 3, a fault, while bits 00 give 1, none. A
  // channel whose mask bit is clear gets 0.
  for (int c = 0; c < 24; ++c)
    p.m_State[c] = (mask >> c & 1) ? static_cast<BYTE>(((r[4 + c / 4] >> (2 * (c % 4))) & 3) + 1) : 0;
  // The record's flags replace those that OnConfirm and OnTest set ahead of it.
  p.m_bConfirm = r[11] != 0 ? 1 : 0;
  p.m_bTest = r[10] != 0 ? 1 : 0;
  StatusTaken(u);
  return 0;
}

LRESULT CDlg_Mon_SC::OnConfirm(WPARAM wParam, LPARAM lParam) {
  // The cast fits because this popup's ChannelPanel returns only SC panels; a null result stays
  // null.
  if (auto* p = static_cast<CWndForSC*>(ConsoleStarted(wParam, lParam))) {
    p->m_bConfirm = 1;
    Redraw(p);
  }
  return 0;
}

// ---- AFD --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlg_Mon_AFD, CMonChannelPopup)
  ON_MESSAGE(WM_CLIENT_AFD_UPDATE, &CDlg_Mon_AFD::OnUnitStatus)
  ON_MESSAGE(WM_CLIENT_AFD_CHANNEL_SELECT, &CDlg_Mon_AFD::OnChannelSelect)
  ON_MESSAGE(WM_CLIENT_AFD_TEST, &CDlg_Mon_AFD::OnTest)
END_MESSAGE_MAP()

CDlg_Mon_AFD::CDlg_Mon_AFD()
    : CMonChannelPopup(IDD, kAFD, kTimerId, WM_CLIENT_MON_AFD_STATE, kUnits, 4, 5,
                       {CWndForAFD::kChannels, 40, L"AFD %d", L"Ch%d", 0, CSize(CWndForAFD::kWidth, CWndForAFD::kHeight),
                        110, 3}) {}

const BYTE* CDlg_Mon_AFD::NameTable(int unit) const { return g_SystemConfig.m_AFDBlocks[unit]; }
COnlyBmp* CDlg_Mon_AFD::Background(bool inUse) const { return g_ImgContainer.m_Bmp_bg_afd[inUse ? 1 : 0]; }

void CDlg_Mon_AFD::SetUpPanel(int i) {
  CWndForAFD& p = m_Panels[i];
  for (int k = 0; k < 3; ++k) p.m_pState[k] = g_ImgContainer.m_Bmp_table[k];
  for (int k = 0; k < 2; ++k) {
    p.m_pTestButton[k] = g_ImgContainer.m_Bmp_btn_test[k];
    p.m_pBox[k] = g_ImgContainer.m_Bmp_box_afd[k];
  }
  p.m_pText[0] = g_ImgContainer.m_Bmp_sc_text[0];
}

LRESULT CDlg_Mon_AFD::OnUnitStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  const auto record = ReceivedCopy(g_SystemControl.m_AFDStatus[u]);
  const BYTE* r = record.data();
  CWndForAFD& p = m_Panels[u];
  // One whole byte a channel, stored as it comes, with no mask or shift as in the SC record.
  std::copy(r, r + CWndForAFD::kChannels, p.m_State);
  p.m_bTest = r[10] == 1 ? 1 : 0;
  // Last, because it judges faults from the states just copied and redraws with the new test flag.
  StatusTaken(u);
  return 0;
}
