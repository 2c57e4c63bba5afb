/*
 * Shows a few switches and lamps and turns clicks on them into requests to the network, the audio
 * capture and the monitor popups. The state sits in byte members and in g_SystemControl; the Draw
 * methods only read it, so a handler stores first and draws second. The microphone takes two
 * steps: a click or MicOff changes m_bMic and starts a timer, and OnTimer later checks the audio
 * link, paints the switch and marks the source. CreateMonitors needs this window to exist and has
 * to run before a lamp click can open a popup.
 */
#include "remoteclient/Manager_ETC_Wnd.h"

#include "common/skin/SkinDraw.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ClientPanels.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Message_Dlg.h"
#include "remoteclient/Network_Wnd.h"
#include "remoteclient/SystemConfig.h"

namespace {
// This PC's audio server reports "audio not ready" (two lines).
constexpr int kTextAudioNotReady = 300, kTextAudioNotReadyHint = 301;
}  // namespace

const CRect CManager_ETC_Wnd::kPowerRect(9, 52, 96, 84);
const CRect CManager_ETC_Wnd::kEmRect(108, 44, 180, 101);
const CRect CManager_ETC_Wnd::kMicRect(195, 44, 267, 101);
// The index is the unit kind used by Monitor, UnitCount and m_nUnitAlert: 0 PD, 1 PB, 2 SC, 3 AFD.
// Each square is 15 x 15, the size of one cell of the lamp strip.
const CRect CManager_ETC_Wnd::kUnitRect[4] = {{284, 53, 299, 68}, {320, 53, 335, 68}, {284, 86, 299, 101}, {320, 86, 335, 101}};

BEGIN_MESSAGE_MAP(CManager_ETC_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CLIENT_EM_LAMP, &CManager_ETC_Wnd::OnEmLamp)
  ON_MESSAGE(WM_CLIENT_MON_PD_STATE, &CManager_ETC_Wnd::OnMonPD)
  ON_MESSAGE(WM_CLIENT_MON_PB_STATE, &CManager_ETC_Wnd::OnMonPB)
  ON_MESSAGE(WM_CLIENT_MON_SC_STATE, &CManager_ETC_Wnd::OnMonSC)
  ON_MESSAGE(WM_CLIENT_MON_AFD_STATE, &CManager_ETC_Wnd::OnMonAFD)
END_MESSAGE_MAP()

CManager_ETC_Wnd::CManager_ETC_Wnd() : m_pScreen(nullptr), m_bPower(0), m_bEM(0), m_bMic(0), m_nPCSource(-1) {}

CManager_ETC_Wnd::~CManager_ETC_Wnd() = default;

// The four monitor popups, hidden, owned by this panel, which their state reports reach.
void CManager_ETC_Wnd::CreateMonitors(CManagerWnd* pScreen) {
  // May be null; the methods that use it test it first.
  m_pScreen = pScreen;
  m_pMonPD = std::make_unique<CDlg_Mon_PD>();
  m_pMonPB = std::make_unique<CDlg_Mon_PB>();
  m_pMonSC = std::make_unique<CDlg_Mon_SC>();
  m_pMonAFD = std::make_unique<CDlg_Mon_AFD>();
  CSystemConfig& sc = g_SystemConfig;
  // Handles and templates are listed in the kind order of Monitor(), since the loop pairs them by
  // index. Changing one list alone would publish a popup under another kind's handle.
  HWND* handles[4] = {&sc.m_hWndMonPD, &sc.m_hWndMonPB, &sc.m_hWndMonSC, &sc.m_hWndMonAFD};
  const UINT templates[4] = {CDlg_Mon_PD::IDD, CDlg_Mon_PB::IDD, CDlg_Mon_SC::IDD, CDlg_Mon_AFD::IDD};
  for (int k = 0; k < 4; ++k) {
    CMonPopup* popup = Monitor(k);
    popup->Create(templates[k], this);
    // Copied by value, so this panel's own window must have been created before.
    popup->m_hNotify = m_hWnd;
    *handles[k] = popup->GetSafeHwnd();
    popup->SetNetwork(pScreen ? pScreen->m_pNetwork : nullptr);
  }
}

// Null until CreateMonitors has run. A kind outside 0..2 gives the AFD popup.
CMonPopup* CManager_ETC_Wnd::Monitor(int kind) const {
  switch (kind) {
    case 0: return m_pMonPD.get();
    case 1: return m_pMonPB.get();
    case 2: return m_pMonSC.get();
    default: return m_pMonAFD.get();
  }
}

void CManager_ETC_Wnd::ShowMonitor(int kind) {
  if (CMonPopup* popup = Monitor(kind); popup && popup->m_hWnd) popup->ShowWindow(SW_SHOW);
}

// The popup windows go before the base class handles the panel's own destruction. The IsWindow
// test covers popups that were not created or are closed already; the C++ objects stay until the
// panel is deleted.
void CManager_ETC_Wnd::OnDestroy() {
  for (int k = 0; k < 4; ++k)
    if (CMonPopup* popup = Monitor(k); popup && ::IsWindow(popup->m_hWnd)) popup->DestroyWindow();
  CWnd::OnDestroy();
}

int CManager_ETC_Wnd::UnitCount(int kind) const {
  const CSystemConfig& sc = g_SystemConfig;
  switch (kind) {
    case 0: return sc.m_nPDCount;
    case 1: return sc.m_nPBCount;
    case 2: return sc.m_nSCCount;
    default: return sc.m_nAFDCount;
  }
}

// ---- drawing ----------------------------------------------------------------------------------

void CManager_ETC_Wnd::DrawPower(CDC* pDC, int x, int y) {
  // An alert outranks the switch: picture 2 while m_bPDAlert is 1, else 1 for on and 0 for off.
  const int n = g_SystemControl.m_bPDAlert == 1 ? 2 : m_bPower ? 1 : 0;
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_btn_power[n], kPowerRect.left + x, kPowerRect.top + y);
}

void CManager_ETC_Wnd::DrawEM(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_btn_source_em[m_bEM ? 1 : 0], kEmRect.left + x, kEmRect.top + y);
}

void CManager_ETC_Wnd::DrawMic(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_btn_pc_mic[m_bMic ? 1 : 0], kMicRect.left + x, kMicRect.top + y);
}

void CManager_ETC_Wnd::DrawUnitLamps(CDC* pDC, int x, int y) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_com_icon;
  if (!pDC || !strip) return;
  for (int k = 0; k < 4; ++k) {
    // Picks the strip cell by its left edge: 30 for a kind without units, 0 for an alert, 15 for
    // normal. The count is tested first, so a kind with count 0 shows cell 30 even if its alert
    // flag is 1.
    const int sx = UnitCount(k) <= 0 ? 30 : g_SystemControl.m_nUnitAlert[k] == 1 ? 0 : 15;
    CRect r = kUnitRect[k];
    r.OffsetRect(x, y);
    strip->DrawPart(pDC, r, CRect(sx, 0, sx + 15, 15));
  }
}

// Stores and paints without sending anything. During an alert the picture stays the alert one, and
// the stored value shows once the alert ends.
void CManager_ETC_Wnd::SetPower(BOOL bPower) {
  m_bPower = bPower ? 1 : 0;
  CClientDC dc(this);
  DrawPower(&dc, 0, 0);
}

// An alert forces the power state to on; at its end bPower says what the button returns to.
void CManager_ETC_Wnd::OnPDAlert(BOOL bAlert, BOOL bPower) {
  if (bAlert) {
    g_SystemControl.m_bPDAlert = 1;
    m_bPower = 1;
  } else {
    m_bPower = bPower ? 1 : 0;
    g_SystemControl.m_bPDAlert = 0;
  }
  CClientDC dc(this);
  DrawPower(&dc, 0, 0);
}

void CManager_ETC_Wnd::ResetMic() {
  // Killed even when the switch is off, because switching off starts a check too and that one may
  // still be pending.
  KillTimer(kMicTimer);
  if (!m_bMic) return;
  m_bMic = 0;
  // m_nPCSource is -1 until a click has found a PC source, hence the range test.
  if (m_nPCSource >= 0 && m_nPCSource < 10 && m_pScreen) m_pScreen->m_wndSource.SetSource(m_nPCSource, FALSE);
}

void CManager_ETC_Wnd::AudioNotReady() {
  // A refused stop leaves nothing to undo: the switch is off already.
  if (!m_bMic) return;
  // Comes before the message box: the box runs a message loop, in which a pending check could
  // otherwise fire and show a second message.
  ResetMic();
  if (m_hWnd) {
    CClientDC dc(this);
    DrawMic(&dc, 0, 0);
  }
  if (m_bAudioNotReadyShown) return;
  // Set before DoModal, so another refusal arriving while the box is open does not stack a second
  // box.
  m_bAudioNotReadyShown = 1;
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(kTextAudioNotReady);
  box.m_strLine2 = GetLanguageText(kTextAudioNotReadyHint);
  box.DoModal();
}

// Used by the grid when the PC source plays nowhere. The picture and the source mark follow in
// OnTimer. StartAudioCapture takes TRUE for off and FALSE for on, the reverse of m_bMic.
void CManager_ETC_Wnd::MicOff() {
  m_bMic = 0;
  SetTimer(kMicTimer, kMicCheckMs, nullptr);
  if (m_pScreen) m_pScreen->StartAudioCapture(TRUE);
}

// ---- the mouse and the microphone check -------------------------------------------------------

void CManager_ETC_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CSystemConfig& sc = g_SystemConfig;
  if (g_SystemControl.m_bSystemLock) {
    CWnd::OnLButtonDown(nFlags, point);
    kclient::ShowLockedText();
    return;
  }
  if (kPowerRect.PtInRect(point)) {
    if (sc.m_nRole == ROLE_GUEST) return;  // a guest may look only
    // During an alert the click changes nothing and sends nothing.
    if (g_SystemControl.m_bPDAlert != 1) {
      m_bPower = m_bPower ? 0 : 1;
      {
        CClientDC dc(this);
        DrawPower(&dc, 0, 0);
      }
      // The new state goes both to the network and to the PD monitor window.
      if (m_pScreen && m_pScreen->m_pNetwork) m_pScreen->m_pNetwork->SendRemoteEtcKey(m_bPower);
      ::PostMessage(sc.m_hWndMonPD, WM_CLIENT_PD_POWER_ALL, m_bPower, 0);
    }
  } else if (kMicRect.PtInRect(point)) {
    if (sc.m_nRole != ROLE_GUEST) {
      if (m_bMic) {
        m_bMic = 0;
      } else {
        // The first of the ten sources with type 7 becomes the PC source. If there is none, m_bMic
        // stays 0 and the code below runs as for a switch-off. m_nPCSourceIndex is what the grid's
        // own microphone check reads.
        for (int i = 0; i < 10; ++i) {
          if (GridCopy(sc.m_Sources[i].m_nType) != 7) continue;
          m_nPCSource = i;
          sc.m_nPCSourceIndex = i;
          m_bMic = 1;
          break;
        }
      }
      // The switch is not repainted here but in OnTimer, a second later. A further click within
      // that second restarts the same timer, so one check covers both.
      SetTimer(kMicTimer, kMicCheckMs, nullptr);
      if (m_pScreen) m_pScreen->StartAudioCapture(m_bMic ? FALSE : TRUE);
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      if (kUnitRect[k].PtInRect(point)) {
        // A lamp of a kind without units does not react.
        if (UnitCount(k) > 0) ShowMonitor(k);
        break;
      }
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_ETC_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kMicTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Makes the timer one-shot, and does so before the box below, whose message loop would deliver
  // it again.
  KillTimer(kMicTimer);
  // Zero at this moment means the link failed: the operator is told and the switch falls back to
  // off before it is painted.
  if (g_SystemControl.m_bAudioLinkOK == 0) {
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(9);
    box.m_strLine2 = GetLanguageText(10);
    box.DoModal();
    m_bMic = 0;
  }
  {
    CClientDC dc(this);
    DrawMic(&dc, 0, 0);
  }
  if (m_nPCSource >= 0 && m_nPCSource < 10 && m_pScreen) m_pScreen->m_wndSource.SetSource(m_nPCSource, m_bMic);
  // Back to 1 for the next round, so a later check fails only if the flag has been set to 0 in
  // between.
  g_SystemControl.m_bAudioLinkOK = 1;
}

// ---- messages ---------------------------------------------------------------------------------

LRESULT CManager_ETC_Wnd::OnEmLamp(WPARAM wParam, LPARAM) {
  m_bEM = wParam != 0 ? 1 : 0;
  CClientDC dc(this);
  DrawEM(&dc, 0, 0);
  return 0;
}

void CManager_ETC_Wnd::UnitState(int kind, WPARAM flag) {
  // A set flag is stored whatever the count, while a cleared flag is stored only for a kind that
  // has units. With count 0, flag 1 stores 1 and flag 0 leaves the old value.
  if (flag != 0 || UnitCount(kind) > 0) g_SystemControl.m_nUnitAlert[kind] = flag != 0 ? 1 : 0;
  CClientDC dc(this);
  DrawUnitLamps(&dc, 0, 0);
}

// This and the next three handlers differ in the kind they pass on, 0 to 3 in the order of
// kUnitRect.
LRESULT CManager_ETC_Wnd::OnMonPD(WPARAM wParam, LPARAM) {
  UnitState(0, wParam);
  return 0;
}
LRESULT CManager_ETC_Wnd::OnMonPB(WPARAM wParam, LPARAM) {
  UnitState(1, wParam);
  return 0;
}
LRESULT CManager_ETC_Wnd::OnMonSC(WPARAM wParam, LPARAM) {
  UnitState(2, wParam);
  return 0;
}
LRESULT CManager_ETC_Wnd::OnMonAFD(WPARAM wParam, LPARAM) {
  UnitState(3, wParam);
  return 0;
}
