/*
 * Shows the server switch, the link port and the serial settings, and writes them back to the
 * configuration file. Init makes the button and the controls, and CreateControls ends with
 * LoadSettings, which fills them and also serves for later reloads. SaveSettings reads the
 * controls, commits both sections together and only then changes the running program. Just the
 * server marks and the COM list accept input, so IsModified compares these two alone.
 * m_nSerialPort and m_strBaudRate hold stored values that the lists may be unable to show.
 */
#include "console/shell/Environmont_Port_Wnd.h"

#include <cwchar>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SharedFunctions.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "common/wire/LinkFrame.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kPageWidth = 1090, kPageHeight = 681;
constexpr int kTextSaved = 40;
const CRect kSaveRect(167, 563, 283, 598);
const CRect kServerOn(37, 141, 60, 165), kServerOff(130, 141, 153, 165);
const CRect kServerIdRect(118, 182, 314, 203), kPortRect(118, 212, 178, 233);
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr int kListLeft = 140, kListWidth = 196, kDropHeight = 240;
constexpr int kComPorts = 10;
const wchar_t* const kBaudRates[] = {L"2400", L"4800", L"9600", L"19200", L"38400", L"56000", L"115200"};
const wchar_t* const kNetwork = L"NETWORK";
const wchar_t* const kSerial = L"SERIAL_PORT";

// The height of a drop-down list includes its opened part, hence 240 and not the height of the
// closed field.
CRect ListRect(int top) { return CRect(kListLeft, top, kListLeft + kListWidth, top + kDropHeight); }

// The link port the programs use for a stored one, read as they read it: a port without room for
// the ports derived from it gives way to the default, as the console and the audio server do at
// start, with a log line. The page cannot edit the port, so it shows and saves the port in use.
long LinkPortInUse(long stored) {
  if (klink::IsLinkPort(stored)) return stored;
  g_EventLog.LogDebug(kenv::kSystemCategory, L"Port Environmont: the network port %ld is outside %d..%d; %d is used",
                      stored, klink::kMinLinkPort, klink::kMaxLinkPort, klink::kDefaultLinkPort);
  return klink::kDefaultLinkPort;
}

}  // namespace

BEGIN_MESSAGE_MAP(CEnvironmont_Port_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CEnvironmont_Port_Wnd::CEnvironmont_Port_Wnd()
    : m_nPressedButton(-1),
      m_nSerialPort(0),
      m_bServer(0),
      m_pServerIdEdit(nullptr),
      m_pPortEdit(nullptr),
      m_pSaveButton(nullptr),
      m_bPageVisible(0),
      m_pNetwork(nullptr) {}

CEnvironmont_Port_Wnd::~CEnvironmont_Port_Wnd() {
  delete m_pSaveButton;
  // Both pointers are null if CreateControls never ran; the test and delete accept that.
  for (CEdit* edit : {m_pServerIdEdit, m_pPortEdit}) {
    if (edit && edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
}

void CEnvironmont_Port_Wnd::Init() {
  m_pSaveButton = kskin::MakeButton(GetSafeHwnd(), kSaveRect, 1, g_ImgContainer.m_Bmp_Setting_btn_setup_save[0],
                                    g_ImgContainer.m_Bmp_Setting_btn_setup_save[1]);
  CreateControls();
}

void CEnvironmont_Port_Wnd::CreateControls() {
  // During set-up the flag is still 0, so the controls are created and at once hidden until
  // ShowControls.
  const bool shown = m_bPageVisible != 0;
  struct List {
    CComboBox& list;
    UINT id;
    int top;
    std::initializer_list<const wchar_t*> entries;
    int initial;
    bool enabled;
  };
  // After the top come the fixed entries, the entry selected at first and whether the operator can
  // use the list. The COM and baud rate entries are added in the loop, and LoadSettings replaces
  // the first selections at the end.
  List lists[] = {
      {m_cbComPort, kComPortList, 325, {}, 0, true},
      {m_cbBaudRate, kBaudRateList, 358, {}, 1, false},
      {m_cbDataBits, kDataBitsList, 388, {L"7", L"8"}, 1, false},
      {m_cbParity, kParityList, 418, {L"even", L"odd", L"none"}, 2, false},
      {m_cbStopBits, kStopBitsList, 448, {L"1", L"2"}, 0, false},
      {m_cbFlowControl, kFlowControlList, 478, {L"no", L"yes"}, 0, false},
  };
  for (List& l : lists) {
    l.list.Create(kListStyle, ListRect(l.top), this, l.id);
    for (const wchar_t* entry : l.entries) l.list.AddString(entry);
    if (&l.list == &m_cbComPort) {
      // Entry 0 is COM 1, so port and entry differ by one; LoadSettings and ChosenSerialPort
      // depend on this order.
      for (int n = 1; n <= kComPorts; ++n) {
        CString entry;
        entry.Format(L"COM %d", n);
        m_cbComPort.AddString(entry);
      }
    }
    if (&l.list == &m_cbBaudRate)
      for (const wchar_t* rate : kBaudRates) m_cbBaudRate.AddString(rate);
    l.list.SetCurSel(l.initial);
    l.list.EnableWindow(l.enabled);
    kenv::ShowIf(&l.list, shown);
  }

  m_pServerIdEdit = new CEdit;
  m_pServerIdEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, kServerIdRect, this, kServerIdEdit);
  m_pServerIdEdit->SetLimitText(15);
  m_pPortEdit = new CEdit;
  m_pPortEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, kPortRect, this, kPortEdit);
  m_pPortEdit->SetLimitText(5);
  for (CEdit* edit : {m_pServerIdEdit, m_pPortEdit}) {
    edit->SetMargins(2, 2);
    kenv::ShowIf(edit, shown);
  }

  // Comes after all controls exist, because it sets their texts and selections.
  LoadSettings();
  m_pServerIdEdit->EnableWindow(FALSE);
  m_pPortEdit->EnableWindow(FALSE);
}

void CEnvironmont_Port_Wnd::LoadSettings() {
  const int kFile = kenv::kSystemCfg;
  m_bServer = g_INIManager.GetInt(kFile, kNetwork, L"Server", 1) != 0;
  CString port;
  // The port goes through LinkPortInUse both here and when saving, so the field and the file get a
  // port that passes the link's range check.
  port.Format(L"%ld", LinkPortInUse(g_INIManager.GetInt(kFile, kNetwork, L"Port", klink::kDefaultLinkPort)));
  if (m_pPortEdit) m_pPortEdit->SetWindowText(port);
  // The ID field shows this machine's own address rather than the stored Server_ID, and
  // SaveSettings writes that address to the file.
  char address[64] = {};
  GetLocalIPAddress(address);
  if (m_pServerIdEdit) m_pServerIdEdit->SetWindowText(CString(kbase::NarrowToWide(address)));

  // A stored port the list does not offer (the link accepts up to 20) stays as it is: the list
  // shows none and the page keeps and saves the stored port.
  m_nSerialPort = g_INIManager.GetInt(kFile, kSerial, L"Port", 3);
  // Stored port 3 selects entry 2; stored port 15 selects none, and ChosenSerialPort then returns
  // m_nSerialPort.
  m_cbComPort.SetCurSel(m_nSerialPort >= 1 && m_nSerialPort <= kComPorts ? m_nSerialPort - 1 : -1);

  // A rate the list does not offer is kept as read and written back unchanged.
  m_strBaudRate = g_INIManager.GetString(kFile, kSerial, L"BPS", L"9600");
  // Read a second time as a number, so that the search uses plain digits. 9600 finds entry 2;
  // 14400 finds nothing, and the resulting -1 clears the selection.
  const int rate = g_INIManager.GetInt(kFile, kSerial, L"BPS", 9600);
  CString rateText;
  rateText.Format(L"%d", rate);
  m_cbBaudRate.SetCurSel(m_cbBaudRate.FindStringExact(-1, rateText));

  m_cbDataBits.SetCurSel(g_INIManager.GetInt(kFile, kSerial, L"Data", 8) == 7 ? 0 : 1);
  const CString parity = g_INIManager.GetString(kFile, kSerial, L"Parity", L"even");
  // The entries run even, odd, none, so a word other than even or none selects odd.
  m_cbParity.SetCurSel(parity == L"even" ? 0 : parity == L"none" ? 2 : 1);
  m_cbStopBits.SetCurSel(g_INIManager.GetInt(kFile, kSerial, L"Stop", 1) == 1 ? 0 : 1);
  m_cbFlowControl.SetCurSel(g_INIManager.GetString(kFile, kSerial, L"H/W_flow", L"no") == L"no" ? 0 : 1);

  // The marks are painted pictures, not controls, so a reload has to redraw them itself. During
  // set-up the page may not paint yet and this is skipped.
  if (m_bPageVisible && GetSafeHwnd()) {
    CClientDC dc(this);
    DrawMarks(&dc);
  }
}

int CEnvironmont_Port_Wnd::ChosenSerialPort() const {
  const int entry = m_cbComPort.GetCurSel();
  // Entry 4 gives port 5. With no selection the stored port comes back, so an unlisted port does
  // not count as a change.
  return entry >= 0 ? entry + 1 : m_nSerialPort;
}

BOOL CEnvironmont_Port_Wnd::IsModified() {
  const int kFile = kenv::kSystemCfg;
  // Compared with the values read anew from the configuration, not with those of the last load.
  if (g_INIManager.GetInt(kFile, kNetwork, L"Server", 1) != m_bServer) return TRUE;
  return ChosenSerialPort() != g_INIManager.GetInt(kFile, kSerial, L"Port", 3);
}

CString CEnvironmont_Port_Wnd::SelectedText(const CComboBox& list) const {
  CString text;
  const int entry = list.GetCurSel();
  // GetLBText needs a valid entry, so a list without a selection gives an empty text.
  if (entry >= 0) list.GetLBText(entry, text);
  return text;
}

BOOL CEnvironmont_Port_Wnd::SaveSettings() {
  CString server, serverId, linkPort, serialPort;
  server.Format(L"%d", m_bServer);
  // The edits are used without a null test, so CreateControls must have run before a save.
  m_pServerIdEdit->GetWindowText(serverId);
  m_pPortEdit->GetWindowText(linkPort);
  const int port = ChosenSerialPort();
  serialPort.Format(L"%d", port);
  // An unlisted rate leaves the list without a selection; the stored text is then written instead
  // of an empty one.
  const CString baudRate = m_cbBaudRate.GetCurSel() >= 0 ? SelectedText(m_cbBaudRate) : m_strBaudRate;
  linkPort.Format(L"%ld", LinkPortInUse(std::wcstol(linkPort.GetString(), nullptr, 10)));

  // Both sections in one replacement of the file: it holds all of the new values or none.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kenv::kSystemCfg), kprofile::ProfileRewrite::Start::Existing);
  file.WriteSection(kNetwork, L"");
  file.WriteString(kNetwork, L"Server", server);
  file.WriteString(kNetwork, L"Server_ID", serverId);
  file.WriteString(kNetwork, L"Port", linkPort);
  file.WriteSection(kSerial, L"");
  file.WriteString(kSerial, L"Port", serialPort);
  file.WriteString(kSerial, L"BPS", baudRate);
  file.WriteString(kSerial, L"Data", SelectedText(m_cbDataBits));
  file.WriteString(kSerial, L"Parity", SelectedText(m_cbParity));
  file.WriteString(kSerial, L"Stop", SelectedText(m_cbStopBits));
  file.WriteString(kSerial, L"H/W_flow", SelectedText(m_cbFlowControl));
  // On failure the method leaves before the serial port, m_nSerialPort or the remote server flag
  // is touched, so the program goes on with its old settings.
  if (!file.Commit()) {
    g_EventLog.LogEvent(kenv::kSystemCategory, L"Port Environmont Save failed!");
    return FALSE;
  }

  // The port is reopened only when it differs from the last one: going from 3 to 5 sends 5 once,
  // and a second save sends nothing because m_nSerialPort has followed.
  if (port != m_nSerialPort) {
    if (m_pNetwork) m_pNetwork->SendOpenSerialPort(port);
    m_nSerialPort = port;
  }
  g_GrolbalControl.m_bRemoteServer = m_bServer;
  // The box is modal, so the two log lines are written after the operator has closed it.
  kenv::ShowMessage(11, GetLanguageText(kTextSaved));
  g_EventLog.LogDebug(kenv::kSystemCategory, L"Port Environmont Save!");
  g_EventLog.LogEvent(kenv::kSystemCategory, L"Port Environmont Save!");
  return TRUE;
}

void CEnvironmont_Port_Wnd::ShowControls() {
  // Only shows them: hiding the page window takes its child controls out of sight too.
  for (CWnd* wnd : std::initializer_list<CWnd*>{&m_cbComPort, &m_cbBaudRate, &m_cbDataBits, &m_cbParity, &m_cbStopBits,
                                                &m_cbFlowControl, m_pServerIdEdit, m_pPortEdit})
    kenv::ShowIf(wnd, true);
}

void CEnvironmont_Port_Wnd::DrawMarks(CDC* dc) {
  // The two tests are opposites, so exactly one of the marks is on.
  kenv::DrawMark(dc, kServerOn, m_bServer != 0);
  kenv::DrawMark(dc, kServerOff, m_bServer == 0);
}

void CEnvironmont_Port_Wnd::OnPaint() {
  // Made before the visibility test, because beginning the paint validates the window; returning
  // without it would bring WM_PAINT back endlessly.
  CPaintDC dc(this);
  if (!m_bPageVisible) return;
  kenv::DrawOffscreen(&dc, 0, 0, kPageWidth, kPageHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Environmont_background_environmont_port_sub, 0, 0);
    DrawMarks(&mem);
  });
}

void CEnvironmont_Port_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pSaveButton && m_pSaveButton->m_rcButton.PtInRect(point)) {
    m_nPressedButton = 1;
    kskin::DrawButtonNow(this, m_pSaveButton, true);
    return;
  }
  if (kServerOn.PtInRect(point) || kServerOff.PtInRect(point)) {
    // The choice stays in m_bServer alone until it is saved, and a reload replaces it with the
    // stored one.
    m_bServer = kServerOn.PtInRect(point) ? 1 : 0;
    CClientDC dc(this);
    DrawMarks(&dc);
    m_pServerIdEdit->EnableWindow(FALSE);
    m_pPortEdit->EnableWindow(FALSE);
  }
}

void CEnvironmont_Port_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // A release counts only after a press on the save button.
  if (m_nPressedButton != 1) return;
  kskin::DrawButtonNow(this, m_pSaveButton, false);
  // Reset before saving, because the message box in SaveSettings runs its own message loop and the
  // pressed state must not outlast this release.
  m_nPressedButton = -1;
  SaveSettings();
}
