/*
 * Shows two measured values for each of 20 PD and 20 PB units and switches the power of the PD
 * units. Both dialogs use the same panel class, whose m_nKind picks the number formats and decides
 * whether a power press is reported. Status messages fill the panels through OnStatus, which also
 * forwards the raw values to the remote clients. A press on a PD power button changes the panel
 * first and then reaches OnPowerSwitch as a posted message, which sends the device request and
 * records the wanted state in g_GrolbalControl. Names travel between the INI file, the panels and
 * the network window's tables.
 */
#include "console/monitor/Dlg_Mon_PDPB.h"

#include <algorithm>
#include <cstring>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

// Must match the size of the m_Panels arrays, since the loops and range checks below rely on it.
constexpr int kUnits = 20;
// The corner (160, 8) is repeated where the power pictures are drawn, so the two have to move
// together.
const CRect kPowerRect(160, 8, 219, 33);

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A name into a 20-unit entry of a name table: at most 19 characters, zero-filled.
void CopyName(BYTE (&entry)[40], const CString& name) { CopyNameToTable(entry, sizeof entry, name); }

// Keys and default names count from 1 while the arrays count from 0: panel 0 reads "Name1" and
// falls back to "#1". A null table, as passed without a network window, fills the panels only.
void LoadNamesOf(const wchar_t* section, CWndForPDPB* panels, BYTE (*table)[40]) {
  CString key, def;
  for (int i = 1; i <= kUnits; ++i) {
    key.Format(L"Name%d", i);
    def.Format(L"#%d", i);
    panels[i - 1].m_strName = g_INIManager.GetString(kMonitoringCfg, section, key, def);
    if (table) CopyName(table[i - 1], panels[i - 1].m_strName);
  }
}

// Writes the names held by the panels, not those in the network tables, then waits in a message
// box until the user confirms.
void SaveNamesOf(CWnd* dlg, const wchar_t* section, CWndForPDPB* panels) {
  CString key;
  for (int i = 1; i <= kUnits; ++i) {
    key.Format(L"Name%d", i);
    g_INIManager.WriteString(kMonitoringCfg, section, key, panels[i - 1].m_strName);
  }
  ::MessageBox(dlg->GetSafeHwnd(), kMonSavedText, nullptr, MB_OK);
}

}  // namespace

// ---- the unit panel ----

BEGIN_MESSAGE_MAP(CWndForPDPB, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CRect CWndForPDPB::RectOf(int unit) {
  // Five units to a row: unit 7 is column 2, row 1, so its panel starts at x 33 + 472 = 505 and y
  // 92 + 130 = 222. The rectangle measures 226 by 120, the same as kWidth and kHeight.
  const int c = unit % 5, r = unit / 5;
  return CRect(33 + 236 * c, 92 + 130 * r, 259 + 236 * c, 212 + 130 * r);
}

// The text is made here and not while painting, so m_nKind has to be set before a value arrives.
// Zero stands for no reading and shows dashes; 12.34 becomes "12" on a PD panel and "12.3" on a PB
// panel.
void CWndForPDPB::SetValue1(double v) {
  m_dValue1 = v;
  if (v == 0) m_strValue1 = L"- - -";
  else m_strValue1.Format(m_nKind == 1 ? L"%.1f" : L"%.f", v);
}

// One decimal more than the first value: 12.34 becomes "12.3" for PD and "12.34" for PB.
void CWndForPDPB::SetValue2(double v) {
  m_dValue2 = v;
  if (v == 0) m_strValue2 = L"- - -";
  else m_strValue2.Format(m_nKind == 1 ? L"%.2f" : L"%.1f", v);
}

void CWndForPDPB::OnPaint() {
  CPaintDC dc(this);
  // The paint DC is created before this return because its construction validates the window;
  // otherwise a hidden panel would keep getting WM_PAINT.
  if (!m_bShown) return;
  CDC mem;
  // Everything is drawn into a bitmap in memory and copied in one step, which avoids flicker.
  mem.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
  CBitmap* old = mem.SelectObject(&bitmap);
  kskin::DrawPicture(&mem, m_pBackground, 0, 0);
  if (m_bInUse) {
    // State 4, which PB panels in use carry, has no picture here, so they show no power button.
    if (m_nPowerState <= 2) kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Monitor_btn_pd_power[m_nPowerState], 160, 8);
    CFont nameFont, valueFont;
    kskin::CreateTextFont(this, nameFont, L"Arial Bold", 700, 10);
    kskin::CreateTextFont(this, valueFont, L"Arial Bold", 700, 17);
    mem.SetBkMode(TRANSPARENT);
    CFont* oldFont = mem.SelectObject(&nameFont);
    mem.SetTextColor(RGB(0, 0, 0));
    CRect r(39, 12, 145, 31);
    mem.DrawText(m_strName, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Monitor_led[m_bAnswering ? 1 : 0], 11, 10);
    mem.SelectObject(&valueFont);
    mem.SetTextColor(RGB(160, 11, 15));
    CRect r1(100, 46, 169, 68), r2(100, 76, 169, 98);
    mem.DrawText(m_strValue1, &r1, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    mem.DrawText(m_strValue2, &r2, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    // The local fonts are destroyed at the end of this block and must not be selected in the DC at
    // that time.
    mem.SelectObject(oldFont);
    // Two nested rectangles make a red frame two pixels wide; it stays until the first status of
    // the unit clears the flag.
    if (m_bNoAnswerYet) {
      CRect outer(2, 2, 224, 118), inner(3, 3, 223, 117);
      mem.Draw3dRect(&outer, RGB(240, 0, 0), RGB(255, 0, 0));
      mem.Draw3dRect(&inner, RGB(240, 0, 0), RGB(255, 0, 0));
    }
  }
  dc.BitBlt(0, 0, kWidth, kHeight, &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before the memory DC, being declared later, so it has to be taken out
  // of the DC first.
  mem.SelectObject(old);
}

void CWndForPDPB::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kPowerRect.PtInRect(point)) {
    if (m_bAnswering) {
      if (m_nPowerState == 0 || m_nPowerState == 2) {
        CClientDC dc(this);
        // While the button is held, it shows the picture of the state the press will lead to: 2
        // for a unit that is off, 0 for one that is on.
        kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Monitor_btn_pd_power[m_nPowerState == 0 ? 2 : 0], 160, 8);
        m_bPowerPressed = 1;
      } else {
        m_bPowerPressed = 0;
      }
    }
  } else {
    m_bPowerPressed = 0;
    // Sent and not posted, so the dialog has taken over the selection and its name before the
    // press is handled further.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_MON_UNIT_SELECT, static_cast<WPARAM>(m_nID), 0);
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// The panel takes the new state at once, without waiting for a status. In lParam bit 0 is the
// wanted state and 0x10 marks a press on the panel: 0x11 switches on, 0x10 off.
void CWndForPDPB::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bPowerPressed) {
    m_nPowerState = m_nPowerState == 0 ? 2 : 0;
    if (m_nKind == 0)
      if (CWnd* parent = GetParent())
        parent->PostMessage(WM_MON_PD_POWER_SWITCH, static_cast<WPARAM>(m_nID), m_nPowerState == 2 ? 0x11 : 0x10);
  }
  m_bPowerPressed = 0;
  CWnd::OnLButtonUp(nFlags, point);
}

// ---- PD ----

BEGIN_MESSAGE_MAP(CDlg_Mon_PD, CMonDlgFrame)
  ON_MESSAGE(WM_NET_PD_STATUS, &CDlg_Mon_PD::OnStatus)
  ON_MESSAGE(WM_MON_UNIT_SELECT, &CDlg_Mon_PD::OnUnitSelect)
  ON_MESSAGE(WM_MON_PD_POWER_SWITCH, &CDlg_Mon_PD::OnPowerSwitch)
  ON_MESSAGE(WM_MON_PD_SYSTEM_POWER, &CDlg_Mon_PD::OnSystemPower)
END_MESSAGE_MAP()

CDlg_Mon_PD::CDlg_Mon_PD() : CMonDlgFrame(IDD, kPD, kTimerId, WM_MON_PD_STATE, kUnits, 0) {}

void CDlg_Mon_PD::CreatePanels() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    p.m_bInUse = i < count;
    p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pd[p.m_bInUse ? 1 : 0];
    // The kind comes before the SetValue calls, which read it to choose their format.
    p.m_nKind = 0;
    p.m_bAnswering = 0;
    p.m_nPowerState = 0;
    p.SetValue1(0);
    p.SetValue2(0);
    p.CreatePanel(this, CWndForPDPB::RectOf(i), i);
  }
  CreateNameEdit();
}

LRESULT CDlg_Mon_PD::OnStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  BYTE s[CPD::kImageSize];
  ReadStatus(u, s, sizeof s);
  CWndForPDPB& p = m_Panels[u];
  // Each value is a 16-bit number with a separate scale byte: bytes 1 and 2 with byte 3, and bytes
  // 9 and 10 with byte 11.
  p.SetValue1(DecodeScaledValue(s[3], Le16(s + 1)));
  const double value2 = DecodeScaledValue(s[11], Le16(s + 9));
  // Busy wins over on: with bytes 26 and 29 both 1 the state is 1, and with only byte 29 at 1 it
  // is 2.
  p.m_nPowerState = s[26] == 1 ? 1 : s[29] == 1 ? 2 : 0;
  // Replaces the background that SetUnitCommError left. The flag is tested before MarkAnswering so
  // that it still tells how the unit stood before this status.
  if (!p.m_bAnswering) p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pd[1];
  MarkAnswering(u);
  p.SetValue2(value2);
  p.m_bNoAnswerYet = 0;
  UpdatePowerLamp();
  // -1 means nothing is recorded yet; only then does the measured state become the wanted one, so
  // later status blocks do not overwrite what a switch command recorded.
  if (g_GrolbalControl.m_nPDPower[u] == -1) g_GrolbalControl.m_nPDPower[u] = p.m_nPowerState;
  if (m_pNetwork)
    m_pNetwork->SendPdStatusToClients(u, static_cast<DWORD>(Le16(s + 1) | Le16(s + 9) << 16),
                                      static_cast<DWORD>(s[3] | s[11] << 8 | s[26] << 16 | static_cast<DWORD>(s[29]) << 24));
  RepaintPanel(&p);
  return 0;
}

// The lamp message carries "all busy" in wParam and "some unit on" in lParam. States 1, 2, 0 give
// 0 and 1; states 1, 1 give 1 and 0.
void CDlg_Mon_PD::UpdatePowerLamp() {
  const int count = ConfiguredCount();
  bool allBusy = true, anyOn = false;
  for (int u = 0; u < count; ++u) {
    if (m_Panels[u].m_nPowerState != 1) allBusy = false;
    if (m_Panels[u].m_nPowerState == 2) anyOn = true;
  }
  if (m_pNetwork) ::PostMessage(m_pNetwork->m_hWndManager, WM_MON_PD_POWER_LAMP, allBusy ? 1 : 0, anyOn ? 1 : 0);
}

LRESULT CDlg_Mon_PD::OnUnitSelect(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits || !m_Panels[u].m_bInUse) return 0;
  SetNameEditText(m_Panels[u].m_strName);
  m_nSelUnit = u;
  return 0;
}

LRESULT CDlg_Mon_PD::OnPowerSwitch(WPARAM wParam, LPARAM lParam) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  CWndForPDPB& p = m_Panels[u];
  // A busy unit gets no command; its state is recorded as 1 and the request ends here.
  if (p.m_nPowerState == 1) {
    g_GrolbalControl.m_nPDPower[u] = 1;
    return 0;
  }
  const bool on = (lParam & 1) != 0;
  const BYTE data = on ? 1 : 0;
  if (m_pNetwork)
    m_pNetwork->SendDeviceRequest(CNetwork_Wnd::kPdPowerRegister, &data, DEVICE_ADDRESS_PD, static_cast<WORD>(u + 1),
                                  CNetwork_Wnd::kDeviceWrite, DEVICE_ADDRESS_PD, 1);
  g_GrolbalControl.m_nPDPower[u] = on ? 2 : 0;
  // A press on the panel has already changed the panel, so only the clients need to hear of it. A
  // request from elsewhere changes the panel here and is not reported back to them.
  if (lParam & 0x10) {
    if (m_pNetwork) m_pNetwork->SendUnitSwitchToClients(0, static_cast<BYTE>(u), 1, on ? 1 : 0);
  } else {
    p.m_nPowerState = on ? 2 : 0;
    RepaintPanel(&p);
  }
  bool anyOn = false;
  for (const CWndForPDPB& q : m_Panels) anyOn = anyOn || q.m_nPowerState == 2;
  if (m_pNetwork) ::PostMessage(m_pNetwork->m_hWndManager, WM_MON_PD_POWER_STATE, 0, anyOn ? 1 : 0);
  return 0;
}

// Brings panels and records in line with a system-wide switch; no device request is sent from
// here. Busy, silent and unused units are passed over.
LRESULT CDlg_Mon_PD::OnSystemPower(WPARAM wParam, LPARAM lParam) {
  const bool on = wParam != 0;
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    if (p.m_nPowerState == 1 || !p.m_bAnswering || !p.m_bInUse) continue;
    p.m_nPowerState = on ? 2 : 0;
    // With a nonzero lParam the panels change but the recorded wanted states stay as they were.
    if (lParam == 0) {
      g_GrolbalControl.m_nPDPower[i] = p.m_nPowerState;
      if (on) g_GrolbalControl.m_nLastPD = 1;
    }
    RepaintPanel(&p);
  }
  // After switching off, the flag is worked out again from the records, because skipped units or a
  // nonzero lParam can leave some of them at 2.
  if (!on) {
    bool anyOn = false;
    for (const auto& power : g_GrolbalControl.m_nPDPower) anyOn = anyOn || power == 2;
    g_GrolbalControl.m_nLastPD = anyOn ? 1 : 0;
  }
  return 0;
}

void CDlg_Mon_PD::LoadNames() { LoadNamesOf(L"PD", m_Panels, m_pNetwork ? m_pNetwork->m_PdNames : nullptr); }
void CDlg_Mon_PD::SaveNames() { SaveNamesOf(this, L"PD", m_Panels); }

// Changes the panel and the network table but not the INI file, which SaveNames writes. Without a
// selected unit it does nothing.
void CDlg_Mon_PD::ApplyName(const CString& text) {
  if (m_nSelUnit < 0 || m_nSelUnit >= kUnits) return;
  m_Panels[m_nSelUnit].m_strName = text;
  if (m_pNetwork) CopyName(m_pNetwork->m_PdNames[m_nSelUnit], text);
  m_Panels[m_nSelUnit].Invalidate(FALSE);
}

// Unlike ApplyName, this leaves the network table alone.
void CDlg_Mon_PD::StoreTypedName(const CString& text) {
  if (m_nSelUnit < 0 || m_nSelUnit >= kUnits) return;
  m_Panels[m_nSelUnit].m_strName = text;
  m_Panels[m_nSelUnit].Invalidate(FALSE);
}

void CDlg_Mon_PD::ResetUnits() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    m_Panels[i].m_bInUse = i < count;
    m_Panels[i].m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pd[i < count ? 1 : 0];
  }
}

// Zero values turn both texts into dashes, and background 2 stays until OnStatus sees the unit
// answer again. The power state is kept.
void CDlg_Mon_PD::SetUnitCommError(int u) {
  if (u < 0 || u >= ConfiguredCount()) return;
  CWndForPDPB& p = m_Panels[u];
  p.m_bAnswering = 0;
  p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pd[2];
  p.SetValue1(0);
  p.SetValue2(0);
  if (m_pNetwork) m_pNetwork->SendPdStatusToClients(u, 0xFFFFFFFF, 0xFFFFFFFF);
  RepaintPanel(&p);
}

// ---- PB ----

BEGIN_MESSAGE_MAP(CDlg_Mon_PB, CMonDlgFrame)
  ON_MESSAGE(WM_NET_PB_STATUS, &CDlg_Mon_PB::OnStatus)
  ON_MESSAGE(WM_MON_UNIT_SELECT, &CDlg_Mon_PB::OnUnitSelect)
END_MESSAGE_MAP()

CDlg_Mon_PB::CDlg_Mon_PB() : CMonDlgFrame(IDD, kPB, kTimerId, WM_MON_PB_STATE, kUnits, 0) {}

void CDlg_Mon_PB::CreatePanels() {
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    p.m_nKind = 1;
    p.SetValue1(0);
    p.SetValue2(0);
    // PB ids start at kFirstId, so OnUnitSelect has to subtract it to get the unit index.
    p.CreatePanel(this, CWndForPDPB::RectOf(i), kFirstId + i);
  }
  ResetUnits();
  CreateNameEdit();
}

// A full restart of the display, also used by CreatePanels: units in use go back to silent, with
// the red frame, until their next status. Measured values are not touched.
void CDlg_Mon_PB::ResetUnits() {
  const int count = ConfiguredCount();
  for (int i = 0; i < kUnits; ++i) {
    CWndForPDPB& p = m_Panels[i];
    p.m_bAnswering = 0;
    p.m_bNoAnswerYet = 1;
    const bool use = i < count;
    p.m_nPowerState = use ? 4 : 0;
    p.m_bInUse = use;
    p.m_pBackground = use ? g_ImgContainer.m_Bmp_Monitor_bg_pb[0] : g_ImgContainer.m_Bmp_Monitor_bg_pd[0];
  }
}

LRESULT CDlg_Mon_PB::OnStatus(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam);
  if (u < 0 || u >= kUnits) return 0;
  BYTE s[CPB::kImageSize];
  ReadStatus(u, s, sizeof s);
  CWndForPDPB& p = m_Panels[u];
  // The readings count only while byte 23 is 1; otherwise both show dashes. The clients get the
  // raw bytes together with this flag either way.
  if (s[23] == 1) {
    p.SetValue1(DecodeScaledValue(s[3], Le16(s + 1)));
    p.SetValue2(DecodeScaledValue(s[7], Le16(s + 5)));
  } else {
    p.SetValue1(0);
    p.SetValue2(0);
  }
  if (!p.m_bAnswering) p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pb[0];
  MarkAnswering(u);
  p.m_bNoAnswerYet = 0;
  if (m_pNetwork)
    m_pNetwork->SendPbStatusToClients(u, static_cast<DWORD>(Le16(s + 1) | Le16(s + 5) << 16),
                                      static_cast<WORD>(s[3] | s[7] << 8), s[23]);
  RepaintPanel(&p);
  return 0;
}

LRESULT CDlg_Mon_PB::OnUnitSelect(WPARAM wParam, LPARAM) {
  const int u = static_cast<int>(wParam) - kFirstId;
  if (u < 0 || u >= kUnits || !m_Panels[u].m_bInUse) return 0;
  SetNameEditText(m_Panels[u].m_strName);
  m_nSelUnit = u;
  return 0;
}

void CDlg_Mon_PB::LoadNames() { LoadNamesOf(L"PB", m_Panels, m_pNetwork ? m_pNetwork->m_PbNames : nullptr); }
void CDlg_Mon_PB::SaveNames() { SaveNamesOf(this, L"PB", m_Panels); }

void CDlg_Mon_PB::ApplyName(const CString& text) {
  if (m_nSelUnit < 0 || m_nSelUnit >= kUnits) return;
  m_Panels[m_nSelUnit].m_strName = text;
  if (m_pNetwork) CopyName(m_pNetwork->m_PbNames[m_nSelUnit], text);
  m_Panels[m_nSelUnit].Invalidate(FALSE);
}

void CDlg_Mon_PB::StoreTypedName(const CString& text) {
  if (m_nSelUnit < 0 || m_nSelUnit >= kUnits) return;
  m_Panels[m_nSelUnit].m_strName = text;
  m_Panels[m_nSelUnit].Invalidate(FALSE);
}

// The clients receive all bits set in each field in place of readings.
void CDlg_Mon_PB::SetUnitCommError(int u) {
  if (u < 0 || u >= ConfiguredCount()) return;
  CWndForPDPB& p = m_Panels[u];
  p.m_bAnswering = 0;
  p.m_pBackground = g_ImgContainer.m_Bmp_Monitor_bg_pb[1];
  p.SetValue1(0);
  p.SetValue2(0);
  if (m_pNetwork) m_pNetwork->SendPbStatusToClients(u, 0xFFFFFFFF, 0xFFFF, 0xFF);
  RepaintPanel(&p);
}
