/*
 * Shows the channel states of the SC units page by page and sends them confirm and test commands.
 * OnStatus unpacks a channel mask and two-bit codes into one state byte a channel, logs new
 * faults, forwards the record to the remote clients and raises the fault mark. Button presses on a
 * panel are posted to the dialog and end in Command, which also serves requests that do not come
 * from a panel. Panel ids are offset by kFirstId, so the handlers must turn them back into unit
 * indexes before they touch m_Panels.
 */
#include "console/monitor/Dlg_Mon_SC.h"

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

constexpr BYTE kOn = 1;
// Status block: channel mask, channel codes (2 bits a channel), test and confirmation flags.
constexpr int kMaskAt = 2, kCodesAt = 6, kTestAt = 13, kConfirmAt = 14;

// The cast on the top byte keeps its shift out of the sign bit of int.
DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24); }

// The configured number is forced into the range of the channel arrays, so a wrong setting cannot
// make the painting loop run past them.
int ChannelCountOf(int unit) { return std::clamp(g_SystemConfig.m_Monitoring.nSCChannel[unit], 0, CDlg_Mon_SC::kChannels); }

}  // namespace

// ---- the unit panel ----

const CRect WndForSC::kConfirmRect(977, 6, 1069, 28);
// This and the rectangle above serve both for drawing and for hit tests, so picture and active
// area move together.
const CRect WndForSC::kTestRect(1071, 6, 1163, 28);

BEGIN_MESSAGE_MAP(WndForSC, CMonChannelPanel)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

WndForSC::WndForSC() : CMonChannelPanel(kWidth, kHeight, WM_MON_SC_CHANNEL_SELECT) {
  m_nID = -1;
  m_nChannelCount = CDlg_Mon_SC::kChannels;
  CString name;
  for (int c = 0; c < CDlg_Mon_SC::kChannels; ++c) {
    name.Format(L"CH %d", c + 1);
    m_szChannelName[c] = name;
  }
}

// Replaces the full channel count from the constructor with the configured one before the window
// is created.
BOOL WndForSC::Create(int channelCount, CWnd* parent, const CRect& rc, int id) {
  m_nChannelCount = std::clamp(channelCount, 0, CDlg_Mon_SC::kChannels);
  return CreatePanel(parent, rc, id);
}

// Two rows of twelve: channel 14 is column 2 of the second row, from x 202 to 297 with its top at
// 79.
CRect WndForSC::NameCellOf(int j) {
  const int k = j % 12, top = j < 12 ? 32 : 79;
  return CRect(10 + 96 * k, top, 105 + 96 * k, top + 20);
}

// The same grid as NameCellOf, 21 pixels lower, which leaves a one-pixel gap under each name.
CRect WndForSC::StateCellOf(int j) {
  const int k = j % 12, top = j < 12 ? 53 : 100;
  return CRect(10 + 96 * k, top, 105 + 96 * k, top + 20);
}

COnlyBmp* WndForSC::BoxImage(int image) const { return g_ImgContainer.m_Bmp_Monitor_box_sc[image]; }

// The text on the cover tells a confirmation in progress from a test.
COnlyBmp* WndForSC::CoverText() const { return g_ImgContainer.m_Bmp_Monitor_sc_text[m_bConfirming ? 1 : 0]; }

void WndForSC::PaintBody(CDC* dc) {
  kskin::DrawPicture(dc, m_pBackground, 0, 0);
  if (!m_bInUse) return;
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_led[m_bAnswering ? 1 : 0], 11, 10);
  DrawUnitName(dc);
  // Only the configured channels are drawn, although OnStatus keeps states for all of them.
  for (int j = 0; j < m_nChannelCount; ++j) {
    DrawChannelName(dc, j);
    const int state = m_nChannelState[j];
    // A state without a picture leaves the cell as the background shows it.
    if (state < kStates) {
      const CRect cell = StateCellOf(j);
      kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_sc_state[state], cell.left, cell.top);
    }
  }
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_test[0], kTestRect.left, kTestRect.top);
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_confirm[0], kConfirmRect.left, kConfirmRect.top);
  // Drawn last so that the selected form covers the plain name from the loop; the range check also
  // skips a selection beyond the unit's channel count.
  if (m_nSelChannel >= 0 && m_nSelChannel < m_nChannelCount) DrawChannelName(dc, m_nSelChannel, 1);
}

// A covered or unused panel takes no input. m_nPressedButton remembers the button for the release,
// 0 for confirm and 1 for test, and is set only if the unit answers.
void WndForSC::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!Covered() && m_bInUse) {
    if (kConfirmRect.PtInRect(point)) {
      if (m_bAnswering) {
        m_nPressedButton = 0;
        CClientDC dc(this);
        kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_confirm[1], kConfirmRect.left, kConfirmRect.top);
      }
    } else if (kTestRect.PtInRect(point)) {
      if (m_bAnswering) {
        m_nPressedButton = 1;
        CClientDC dc(this);
        kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_test[1], kTestRect.left, kTestRect.top);
      }
    } else {
      SelectAt(point);
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void WndForSC::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressedButton != -1) {
    // A unit that stopped answering since the press gets no command.
    if (m_bAnswering) {
      const bool confirm = m_nPressedButton == 0;
      {
        // The button picture is restored inside its own block, so the client DC is released before
        // the parent is notified.
        CClientDC dc(this);
        if (confirm)
          kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_confirm[0], kConfirmRect.left, kConfirmRect.top);
        else
          kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_sc_test[0], kTestRect.left, kTestRect.top);
      }
      if (CWnd* parent = GetParent())
        parent->PostMessage(confirm ? WM_MON_SC_CONFIRM : WM_MON_SC_TEST, static_cast<WPARAM>(m_nID), 1);
    }
    // Cleared even when no command went out, so an old press cannot fire at a later release.
    m_nPressedButton = -1;
  }
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(CDlg_Mon_SC, CMonDlgFrame)
  ON_MESSAGE(WM_NET_SC_STATUS, &CDlg_Mon_SC::OnStatus)
  ON_MESSAGE(WM_MON_SC_CHANNEL_SELECT, &CDlg_Mon_SC::OnChannelSelect)
  ON_MESSAGE(WM_MON_SC_CONFIRM, &CDlg_Mon_SC::OnConfirm)
  ON_MESSAGE(WM_MON_SC_TEST, &CDlg_Mon_SC::OnTest)
END_MESSAGE_MAP()

CDlg_Mon_SC::CDlg_Mon_SC()
    : CMonChannelDlg(IDD, kSC, kTimerId, WM_MON_SC_STATE, kUnits, 3, kPerPage, kChannels) {}

// The place depends only on the position within the page: the second place has its top at 85 + 137
// = 222, whichever page it is on.
CRect CDlg_Mon_SC::PanelRectOf(int unit) {
  const int top = 85 + 137 * (unit % kPerPage);
  return CRect(33, top, 1203, top + WndForSC::kHeight);
}

// All panels are created, used or not, and only those of the first page start as shown.
void CDlg_Mon_SC::CreatePanels() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    WndForSC& p = m_Panels[i];
    p.m_bAnswering = 0;
    p.m_bShown = i < kPerPage;
    p.Create(ChannelCountOf(i), this, PanelRectOf(i), kFirstId + i);
    p.m_bInUse = i < count;
    p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_checker[p.m_bInUse ? 1 : 0];
  }
  ShowPage(0, true);  // page A's panels over the others' at the same places
  CreateNameEdit();
}

// State 0 is a channel outside the mask and 1 a channel with code 0; anything above is a fault.
bool CDlg_Mon_SC::HasFaultyChannel(int unit) const {
  // Every channel counts, also those beyond the unit's configured channel count.
  for (BYTE state : m_Panels[unit].m_nChannelState)
    if (state != 0 && state != 1) return true;
  return false;
}

// Stops at the first faulty unit, as one message is enough to raise the mark. No message goes out
// when all units are well.
void CDlg_Mon_SC::CheckUnitError() {
  const int count = ConfiguredCount();
  for (int u = 0; u < count; ++u)
    if (HasFaultyChannel(u)) {
      if (m_pNetwork) ::PostMessage(m_pNetwork->m_hWndManager, WM_MON_UNIT_ERROR, kSC, 1);
      return;
    }
}

LRESULT CDlg_Mon_SC::OnStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  BYTE s[CSC::kImageSize];
  ReadStatus(u, s, sizeof s);
  WndForSC& p = m_Panels[u];
  const DWORD mask = Le32(s + kMaskAt);
  // Indexed by the two-bit code; entry 0 is null and is not reached, because code 0 is not logged.
  static const wchar_t* const kErrors[4] = {nullptr, L"%s [%d] channel : %d error : SHORT ",
                                             L"%s [%d] channel : %d error : OPEN ",
                                             L"%s [%d] channel : %d error : N.G "};
  for (int j = 0; j < kChannels; ++j) {
    // A channel outside the mask falls back to 0 whatever its code says. If it returns with a
    // fault, the state differs again and the fault is logged anew.
    if (!(mask & (1u << j))) {
      p.m_nChannelState[j] = 0;
      continue;
    }
    // Four channels share a byte, lowest bits first. Channel 5 lies in s[7], bits 2 and 3: a byte
    // of 0x08 gives (8 >> 2) & 3 = 2, which is logged as OPEN.
    const int code = (s[kCodesAt + j / 4] >> (2 * (j % 4))) & 3;
    // Shifted up by one to keep 0 free for channels outside the mask, so codes 0 to 3 become
    // states 1 to 4.
    const BYTE state = static_cast<BYTE>(code + 1);
    // Compared with the old state before it is overwritten below, so a lasting fault is logged
    // once.
    if (state != p.m_nChannelState[j] && code != 0)
      g_EventLog.LogEvent(L" Monitoring : ", kErrors[code], L"SC", u, j);
    p.m_nChannelState[j] = state;
  }
  p.m_bConfirming = s[kConfirmAt] != 0;
  p.m_bTesting = s[kTestAt] != 0;
  MarkAnswering(u);
  if (m_pNetwork) {
    // As the remote clients read the record: mask, the six code bytes, the test flag, the
    // confirmation flag.
    const DWORD codes2 = static_cast<DWORD>(s[10] | s[11] << 8 | s[kTestAt] << 16) |
                         static_cast<DWORD>(s[kConfirmAt]) << 24;
    m_pNetwork->SendScStatusToClients(u, mask, Le32(s + kCodesAt), codes2);
  }
  RepaintPanel(&p);
  CheckUnitError();
  return 0;
}

// The panel reports its control id, hence the subtraction.
LRESULT CDlg_Mon_SC::OnChannelSelect(WPARAM wParam, LPARAM lParam) {
  SelectChannel(static_cast<int>(wParam) - kFirstId, static_cast<int>(lParam));
  return 0;
}

// Common path of both commands. The flag is set at once, so the panel shows the action before the
// unit reports it, and the next status overwrites it. The device number counts from 1, hence u +
// 1. Only a command given on this console (own) is passed to the remote clients.
void CDlg_Mon_SC::Command(int u, bool confirm, bool own) {
  if (u < 0 || u >= kUnits) return;
  if (m_pNetwork)
    m_pNetwork->SendDeviceRequest(confirm ? kConfirmRegister : kTestRegister, &kOn, DEVICE_ADDRESS_SC,
                                  static_cast<WORD>(u + 1), CNetwork_Wnd::kDeviceWrite2, DEVICE_ADDRESS_SC, 1);
  WndForSC& p = m_Panels[u];
  if (confirm)
    p.m_bConfirming = 1;
  else
    p.m_bTesting = 1;
  RepaintPanel(&p);
  // The clients tell the two commands apart by number: 1 is confirm, 2 is test.
  if (own && m_pNetwork) m_pNetwork->SendUnitSwitchToClients(kSC, static_cast<BYTE>(u), confirm ? 1 : 2, 1);
}

LRESULT CDlg_Mon_SC::OnConfirm(WPARAM wParam, LPARAM lParam) {
  // A panel sends its control id, the operation screen (a remote client's request) the unit.
  Command(lParam ? static_cast<int>(wParam) - kFirstId : static_cast<int>(wParam), true, lParam != 0);
  return 0;
}

LRESULT CDlg_Mon_SC::OnTest(WPARAM wParam, LPARAM lParam) {
  Command(lParam ? static_cast<int>(wParam) - kFirstId : static_cast<int>(wParam), false, lParam != 0);
  return 0;
}

CString CDlg_Mon_SC::DefaultChannelName(int c) const {
  CString name;
  name.Format(L"ch%d", c + 1);
  return name;
}

// The result points into the network window's table, so writing through it changes that table
// directly. On null, bytes is not set.
BYTE* CDlg_Mon_SC::NameTableEntry(int u, int c, int& bytes) {
  if (!m_pNetwork) return nullptr;
  bytes = sizeof m_pNetwork->m_ScChannelNames[0][0];
  return m_pNetwork->m_ScChannelNames[u][c];
}

// All bits set in the three fields take the place of a status for the clients. The panel keeps its
// last channel states and only loses its answering mark.
void CDlg_Mon_SC::SetUnitCommError(int u) {
  if (u < 0 || u >= ConfiguredCount()) return;
  WndForSC& p = m_Panels[u];
  p.m_bAnswering = 0;
  if (m_pNetwork) m_pNetwork->SendScStatusToClients(u, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  RepaintPanel(&p);
}

// Sets each unit back to silent until its next status and applies the configured unit and channel
// counts. Unused units keep their earlier channel count, which does not show because their
// painting stops at the background.
void CDlg_Mon_SC::ResetUnits() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    WndForSC& p = m_Panels[i];
    p.m_bAnswering = 0;
    p.m_bInUse = i < count;
    p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_checker[p.m_bInUse ? 1 : 0];
    if (p.m_bInUse) p.m_nChannelCount = ChannelCountOf(i);
  }
  ShowFirstPage();
}
