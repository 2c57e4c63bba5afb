/*
 * Paints the panels of 20 units, watches their channel bytes for faults and starts a test on a
 * unit. A status message makes OnStatus read the unit's block, copy it into the panel, pass it to
 * the remote clients, repaint the panel and look for faults. In the other direction the panel
 * posts a press of its test button to the dialog with its id, which is the unit index here, and
 * OnTest sends the device request. Panels exist for all units from CreatePanels on, and the
 * configured count only decides which of them are in use.
 */
#include "console/monitor/Dlg_Mon_AFD.h"

#include "console/config/EventLog.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

// A named object rather than a literal, because SendDeviceRequest takes the address of the data
// byte.
constexpr BYTE kOn = 1;
// Status block: one byte a channel (0 normal, 1 fault), the test flag at 26.
constexpr int kTestAt = 26;
constexpr int kStateImages = 3;

// Little-endian read; the top byte is cast before its shift so that a value of 0x80 or more does
// not run into the sign bit of int.
DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24); }

}  // namespace

// ---- the unit panel ----

const CRect CWndForAFD::kTestRect(1091, 9, 1143, 31);

BEGIN_MESSAGE_MAP(CWndForAFD, CMonChannelPanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CWndForAFD::CWndForAFD() : CMonChannelPanel(kWidth, kHeight, WM_MON_AFD_CHANNEL_SELECT) {
  m_nID = -1;
  m_nChannelCount = CDlg_Mon_AFD::kChannels;
}

BOOL CWndForAFD::Create(CWnd* parent, const CRect& rc, int id) {
  CString name;
  for (int c = 0; c < CDlg_Mon_AFD::kChannels - 1; ++c) {
    name.Format(L"CH %d", c + 1);
    m_szChannelName[c] = name;
  }
  m_szChannelName[CDlg_Mon_AFD::kChannels - 1] = L"Spare";
  return CreatePanel(parent, rc, id);
}

// Cells are 112 wide at a pitch of 113, which leaves a one-pixel line between them: channel 2
// spans x 356 to 468. The state cell starts at y 63, where the name cell ends.
CRect CWndForAFD::NameCellOf(int c) { return CRect(130 + 113 * c, 39, 242 + 113 * c, 63); }
CRect CWndForAFD::StateCellOf(int c) { return CRect(130 + 113 * c, 63, 242 + 113 * c, 87); }

COnlyBmp* CWndForAFD::BoxImage(int image) const { return g_ImgContainer.m_Bmp_Monitor_box_afd[image]; }

COnlyBmp* CWndForAFD::CoverText() const { return g_ImgContainer.m_Bmp_Monitor_sc_text[0]; }

// Paints from back to front. A unit that is not in use stops after its background, and the
// selected channel's name is drawn a second time, in its selected form, so that it lies over the
// plain one.
void CWndForAFD::PaintBody(CDC* dc) {
  kskin::DrawPicture(dc, m_pBackground, 0, 0);
  if (!m_bInUse) return;
  DrawUnitName(dc);
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_led[m_bAnswering ? 1 : 0], 16, 12);
  for (int c = 0; c < CDlg_Mon_AFD::kChannels; ++c) DrawChannelName(dc, c);
  for (int c = 0; c < CDlg_Mon_AFD::kChannels; ++c) {
    // A channel byte without a picture of its own leaves its cell as the background has it.
    if (m_nChannelState[c] >= kStateImages) continue;
    const CRect cell = StateCellOf(c);
    kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_table[m_nChannelState[c]], cell.left, cell.top);
  }
  if (m_nSelChannel >= 0 && m_nSelChannel < CDlg_Mon_AFD::kChannels) DrawChannelName(dc, m_nSelChannel, 1);
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_btn_test[0], kTestRect.left, kTestRect.top);
}

// Input is ignored while the unit is unused or under test. The test button needs an answering unit
// as well, but a channel can be selected on a silent one.
void CWndForAFD::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bInUse && !m_bTesting) {
    if (kTestRect.PtInRect(point)) {
      if (m_bAnswering) {
        m_nPressedButton = 0;
        CClientDC dc(this);
        kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_test[1], kTestRect.left, kTestRect.top);
      }
    } else {
      SelectAt(point);
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CWndForAFD::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressedButton == 0 && m_bInUse) {
    {
      // The block ends the life of the client DC before the message to the parent is posted.
      CClientDC dc(this);
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_test[0], kTestRect.left, kTestRect.top);
    }
    // The 1 in lParam marks a press made on this panel; OnTest then tells the remote clients about
    // it.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_MON_AFD_TEST, static_cast<WPARAM>(m_nID), 1);
  }
  m_nPressedButton = -1;
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(CDlg_Mon_AFD, CMonDlgFrame)
  ON_MESSAGE(WM_NET_AFD_STATUS, &CDlg_Mon_AFD::OnStatus)
  ON_MESSAGE(WM_MON_AFD_CHANNEL_SELECT, &CDlg_Mon_AFD::OnChannelSelect)
  ON_MESSAGE(WM_MON_AFD_TEST, &CDlg_Mon_AFD::OnTest)
END_MESSAGE_MAP()

CDlg_Mon_AFD::CDlg_Mon_AFD()
    : CMonChannelDlg(IDD, kAFD, kTimerId, WM_MON_AFD_STATE, kUnits, 4, kPerPage, kChannels) {}

// Units that share a place on different pages get the same rectangle: units 2 and 7 both have
// their top at 85 + 110 * 2 = 305.
CRect CDlg_Mon_AFD::PanelRectOf(int unit) {
  const int top = 85 + 110 * (unit % kPerPage);
  return CRect(33, top, 1203, top + CWndForAFD::kHeight);
}

// Unused units get a window too, so ResetUnits can bring them into use by changing a flag and a
// background.
void CDlg_Mon_AFD::CreatePanels() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    CWndForAFD& p = m_Panels[i];
    p.m_bAnswering = 0;
    p.m_bShown = i < kPerPage;
    p.Create(this, PanelRectOf(i), i);
    p.m_bInUse = i < count;
    p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_afd[p.m_bInUse ? 1 : 0];
  }
  ShowPage(0, true);  // page A's panels over the others' at the same places
  CreateNameEdit();
}

// Only the value 1 is a fault; other nonzero bytes do not count.
bool CDlg_Mon_AFD::HasFaultyChannel(int unit) const {
  for (int c = 0; c < kChannels; ++c)
    if (m_Panels[unit].m_nChannelState[c] == 1) return true;
  return false;
}

// One faulty unit is enough, so the search ends at the first. Nothing is posted when no fault is
// found, so this method raises the mark but does not take it back.
void CDlg_Mon_AFD::CheckUnitError() {
  const int count = ConfiguredCount();
  for (int u = 0; u < count; ++u)
    if (HasFaultyChannel(u)) {
      if (m_pNetwork) ::PostMessage(m_pNetwork->m_hWndManager, WM_MON_UNIT_ERROR, kAFD, 1);
      return;
    }
}

LRESULT CDlg_Mon_AFD::OnStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  BYTE s[CFD::kImageSize];
  ReadStatus(u, s, sizeof s);
  CWndForAFD& p = m_Panels[u];
  for (int c = 0; c < kChannels; ++c) {
    // Only a change is stored and logged, so a standing fault gives one log entry and not one for
    // each status message.
    if (s[c] == p.m_nChannelState[c]) continue;
    p.m_nChannelState[c] = s[c];
    if (s[c] == 1) g_EventLog.LogEvent(L" Monitoring : ", L"%s [%d] channel : %d error ", L"AFD", u, c);
  }
  p.m_bTesting = s[kTestAt] == 1;
  MarkAnswering(u);
  // The nine channel bytes go out as two DWORDs (channels 0 to 3 and 4 to 7) and a WORD with
  // channel 8 in its low byte and block byte 9 in its high byte.
  if (m_pNetwork)
    m_pNetwork->SendAfdStatusToClients(u, Le32(s), Le32(s + 4), static_cast<WORD>(s[8] | s[9] << 8), s[kTestAt]);
  RepaintPanel(&p);
  CheckUnitError();
  return 0;
}

LRESULT CDlg_Mon_AFD::OnChannelSelect(WPARAM wParam, LPARAM lParam) {
  SelectChannel(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

// Device numbers start at 1, hence u + 1 in the request. The testing flag is set at once to block
// further presses, and the next status block replaces it with the unit's own flag. A zero lParam
// keeps the switch from being reported to the clients.
LRESULT CDlg_Mon_AFD::OnTest(WPARAM wParam, LPARAM lParam) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  if (m_pNetwork)
    m_pNetwork->SendDeviceRequest(kTestRegister, &kOn, DEVICE_ADDRESS_AFD, static_cast<WORD>(u + 1),
                                  CNetwork_Wnd::kDeviceWrite, DEVICE_ADDRESS_AFD, 1);
  m_Panels[u].m_bTesting = 1;
  RepaintPanel(&m_Panels[u]);
  if (lParam && m_pNetwork) m_pNetwork->SendUnitSwitchToClients(kAFD, static_cast<BYTE>(u), 1, 1);
  return 0;
}

CString CDlg_Mon_AFD::DefaultChannelName(int c) const {
  if (c == kChannels - 1) return L"spare";
  CString name;
  name.Format(L"ch%d", c + 1);
  return name;
}

// Returns a pointer into the network window's own table and its entry size; without a network
// window the result is null and bytes is left as it was.
BYTE* CDlg_Mon_AFD::NameTableEntry(int u, int c, int& bytes) {
  if (!m_pNetwork) return nullptr;
  bytes = sizeof m_pNetwork->m_AfdChannelNames[0][0];
  return m_pNetwork->m_AfdChannelNames[u][c];
}

// Remote clients get all bits set in place of a status. The channel bytes in the panel stay at
// their last values.
void CDlg_Mon_AFD::SetUnitCommError(int u) {
  if (u < 0 || u >= ConfiguredCount()) return;
  m_Panels[u].m_bAnswering = 0;
  if (m_pNetwork) m_pNetwork->SendAfdStatusToClients(u, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFF);
  RepaintPanel(&m_Panels[u]);
}

// Only the use flag and the background follow the new count; answer and channel states are kept.
void CDlg_Mon_AFD::ResetUnits() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    CWndForAFD& p = m_Panels[i];
    p.m_bInUse = i < count;
    p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_afd[p.m_bInUse ? 1 : 0];
  }
  ShowFirstPage();
}
