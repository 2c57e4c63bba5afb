/*
 * Lets the user pick the port, the baud rate and the device kind of each channel, then hands the
 * choice to the main dialog. The twelve kind lists show one module at a time: StoreKinds copies
 * them into the row of the current tab and LoadKinds fills them from it, so a tab change must
 * store before it switches. Nothing reaches the main dialog's port or channels until OK runs
 * Apply, which then hides the window. Complaints about settings are queued and shown later from a
 * posted message.
 */
#include "linksetup/SetupKov.h"

#include <cwchar>

#include "common/skin/SkinDraw.h"
#include "linksetup/Comm.h"
#include "linksetup/Dialog_User_Setup.h"
#include "linksetup/KovMsg.h"
#include "linksetup/KovexDlg.h"
#include "linksetup/KovexPictures.h"
#include "linksetup/SecretLogDlg.h"
#include "platform/serial/serial.h"
#include "platform/ui/paintdc.h"

BEGIN_MESSAGE_MAP(CSetupKov, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_SETUP_USER_COMMAND, &CSetupKov::OnUserCommandSetup)
  ON_MESSAGE(WM_KOV_SETTINGS_REPORT, &CSetupKov::OnSettingsReport)
END_MESSAGE_MAP()

namespace {

// The channel lists' entries, by list index, and their kind codes.
constexpr const wchar_t* kKindNames[8] = {L"CD-K1", L"CD-K2", L"CD-K3", L"CD-K4", L"TUNER", L"DECK", L"USER1", L"none"};
// Both tables share one index, which is also the list index, as the unsorted lists are filled in
// this order: entry 3 is CD-K4 with code 0x3B. A new kind needs a place in both tables and in the
// loops that count to 8.
constexpr int kKindCodes[8] = {0x10, 0x11, 0x13, 0x3B, 0x0B, 0xF2, 0xF4, 6};

const CRect kTitleBar(0, 0, 350, 30);
const CRect kMouseArea(0, 0, CSetupKov::kWidth, CSetupKov::kHeight);

}  // namespace

CSetupKov::CSetupKov(CKovexDlg* owner) : CDialog(IDD_SETUP_KOV, owner), m_pOwner(owner) {
  // -1 matches no listed kind, so a row that CopyKinds has not filled shows blank lists.
  for (auto& module : m_Kind)
    for (int& k : module) k = -1;
}

CSetupKov::~CSetupKov() = default;

void CSetupKov::RegisterTemplate() {
  // Dialog units of the 8-point dialog font: the window is 350 x 450 pixels with its picture
  // buttons placed in pixels, and the controls fit between them only at that size.
  kui::DialogTemplate t{WS_POPUP | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 230, 268, L"Setup", L"MS Shell Dlg", 8, {}};
  t.items = {{L"BUTTON", L"Channel", -1, BS_GROUPBOX, 0, 7, 55, 214, 142},
             {L"STATIC", L"Serial Connect", -1, SS_LEFT, 0, 42, 66, 49, 8},
             {L"STATIC", L"Trell Connect", -1, SS_LEFT, 0, 143, 66, 65, 12}};
  static constexpr short kLeftY[6] = {83, 102, 120, 138, 156, 174};
  static constexpr short kRightY[6] = {84, 102, 120, 138, 156, 174};
  for (int n = 1; n <= 12; ++n) {
    CString caption;
    caption.Format(L"ch%d", n);
    const bool left = n <= 6;
    t.items.push_back({L"STATIC", caption, -1, SS_LEFT, 0, static_cast<short>(left ? 26 : 127),
                       left ? kLeftY[n - 1] : kRightY[n - 7], 18, 8});
    // The control number follows the channel, and OnInitDialog attaches the lists by the same sum.
    // For n = 8 the list stands in the right column at y = 82 + 18 * (7 % 6) = 100.
    t.items.push_back({L"COMBOBOX", L"", IDC_SETUP_KIND_FIRST + n - 1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
                       static_cast<short>(left ? 45 : 152), static_cast<short>(82 + 18 * ((n - 1) % 6)), 48, 30});
  }
  t.items.push_back({L"STATIC", L"", -1, SS_BLACKRECT, 0, 109, 65, 2, 124});
  t.items.push_back({L"BUTTON", L"Port", -1, BS_GROUPBOX, 0, 7, 204, 130, 57});
  t.items.push_back({L"STATIC", L"Com Port", -1, SS_LEFT, 0, 19, 220, 40, 8});
  t.items.push_back({L"STATIC", L"BaudRate", -1, SS_LEFT, 0, 19, 242, 40, 8});
  t.items.push_back({L"COMBOBOX", L"", IDC_SETUP_PORT, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, 73, 220, 48, 30});
  t.items.push_back({L"COMBOBOX", L"", IDC_SETUP_BAUD, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 73, 242, 48, 30});
  t.items.push_back({L"BUTTON", L"User command", -1, BS_GROUPBOX, 0, 142, 204, 79, 32});
  t.items.push_back({L"BUTTON", L"Setup", IDC_SETUP_USER_COMMAND, BS_PUSHBUTTON | WS_TABSTOP, 0, 158, 216, 50, 14});
  kui::RegisterDialogTemplate(IDD_SETUP_KOV, std::move(t));
}

int CSetupKov::KindCodeOfText(const CString& text) {
  for (int i = 0; i < 8; ++i)
    if (text == kKindNames[i]) return kKindCodes[i];
  // Text outside the table, such as that of a blank list, gives -2, which differs from the -1 of
  // an unset entry.
  return -2;
}

int CSetupKov::ListIndexOfKind(int code) {
  for (int i = 0; i < 8; ++i)
    if (kKindCodes[i] == code) return i;
  return -1;
}

std::vector<CString> CSetupKov::EnumComPorts() {
  std::vector<CString> names;
  for (const std::string& name : kserial::ListPorts(255)) {
    if (names.size() == 20) break;  // the list has room for 20; further names are left out
    if (name.size() > 3 && name.compare(0, 3, "COM") == 0) names.emplace_back(CString(std::wstring(name.begin(), name.end()).c_str()));
  }
  return names;
}

BOOL CSetupKov::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template is measured in dialog units, which depend on the font, so the window is set to
  // its exact pixel size for the pictures.
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  m_pTitle = KovLoadImage(kovpic::kSetupTitle);
  KovLoadButtons(m_hWnd, kovpic::kSetupButtons, m_pImage, m_pButton);
  m_cbPort.SubclassDlgItem(IDC_SETUP_PORT, this);
  m_cbBaud.SubclassDlgItem(IDC_SETUP_BAUD, this);
  const std::vector<CString> ports = EnumComPorts();
  if (ports.empty()) {
    // When no port is found, COM1 to COM15 are offered so that there is still something to choose.
    for (int n = 1; n <= 15; ++n) {
      CString name;
      name.Format(L"COM%d", n);
      m_cbPort.AddString(name);
    }
  } else {
    for (const CString& name : ports) m_cbPort.AddString(name);
  }
  m_cbPort.SetCurSel(0);
  m_cbBaud.AddString(L"9600");
  m_cbBaud.AddString(L"19200");
  m_cbBaud.SetCurSel(0);
  for (int i = 0; i < 12; ++i) {
    m_cbKind[i].SubclassDlgItem(IDC_SETUP_KIND_FIRST + i, this);
    for (const wchar_t* name : kKindNames) m_cbKind[i].AddString(name);
    m_cbKind[i].SetCurSel(6);
  }
  // These two are the values Apply compares with, so pressing OK with nothing changed leaves the
  // port open.
  m_cbPort.GetWindowText(m_strComPort);
  m_nBaudRate = BaudOfList();
  return TRUE;
}

int CSetupKov::BaudOfList() const {
  CString text;
  m_cbBaud.GetWindowText(text);
  // Blank text gives 0.
  return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

void CSetupKov::CopyKinds(const int kinds[4][12]) {
  for (int m = 0; m < 4; ++m)
    for (int c = 0; c < 12; ++c) m_Kind[m][c] = kinds[m][c];
}

void CSetupKov::SelectPort(const CString& port) {
  const int i = m_cbPort.FindString(-1, port);
  // An unknown port leaves the list as it was, and what it shows becomes the value to compare
  // with. The flag set below then makes Apply reopen the port even if the user changes nothing.
  if (i != CB_ERR) m_cbPort.SetCurSel(i);
  m_cbPort.GetWindowText(m_strComPort);
  if (i == CB_ERR) {
    Report(L"Please check COM PORT.");
    m_bSettingsInvalid = true;
  }
}

void CSetupKov::SelectBaud(int baud) {
  CString text;
  text.Format(L"%d", baud);
  const int i = m_cbBaud.FindString(-1, text);
  if (i != CB_ERR) m_cbBaud.SetCurSel(i);
  m_nBaudRate = BaudOfList();
  if (i == CB_ERR) {
    Report(L"Please check Baudrate.");
    m_bSettingsInvalid = true;
  }
}

void CSetupKov::Report(const wchar_t* text) {
  m_Reports.emplace_back(text);
  // Only the report that finds the queue empty posts a message, as one message shows all that
  // wait. Posting also lets the caller finish before a box opens.
  if (m_Reports.size() == 1) PostMessage(WM_KOV_SETTINGS_REPORT, 0, 0);
}

LRESULT CSetupKov::OnSettingsReport(WPARAM, LPARAM) {
  while (!m_Reports.empty()) {
    const CString text = m_Reports.front();
    // The entry is copied and removed before the box opens, because the box runs its own message
    // loop, in which Report or EndQuestions can change the queue.
    m_Reports.pop_front();
    MessageBox(text);
  }
  return 0;
}

void CSetupKov::EndQuestions() {
  // Emptied first, or closing one box would let OnSettingsReport open the next.
  m_Reports.clear();
  if (!m_hWnd) return;
  // The windows are gathered before any is closed, since closing one changes the order being
  // walked.
  std::vector<HWND> owned;  // the message box or the editor this dialog runs
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::GetWindow(h, GW_OWNER) == m_hWnd) owned.push_back(h);
  for (HWND h : owned) ::SendMessage(h, WM_CLOSE, 0, 0);
}

void CSetupKov::LoadKinds() {
  // A code without an entry gives index -1, which clears the selection.
  for (int i = 0; i < 12; ++i)
    if (m_cbKind[i].m_hWnd) m_cbKind[i].SetCurSel(ListIndexOfKind(m_Kind[m_nTab][i]));
}

void CSetupKov::StoreKinds() {
  for (int i = 0; i < 12; ++i) {
    if (!m_cbKind[i].m_hWnd) continue;
    CString text;
    m_cbKind[i].GetWindowText(text);
    m_Kind[m_nTab][i] = KindCodeOfText(text);
  }
}

void CSetupKov::OnPaint() {
  CPaintDC dc(this);
  kclient::DrawButton(&dc, m_pButton[kOk], false);
  for (int k = 0; k < kTabs; ++k) kclient::DrawButton(&dc, m_pButton[k], false);
  kskin::DrawPicture(&dc, m_pTitle, 0, 0);
  // Drawn last, over its normal look from the loop above, so that the current tab stays pressed.
  kclient::DrawButton(&dc, m_pButton[m_nTab], true);
}

void CSetupKov::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kMouseArea.PtInRect(point)) {
    if (kTitleBar.PtInRect(point)) {
      // Posing as a press on the caption lets the system drag the window by its picture title.
      PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    } else {
      for (int i = 0; i < kButtons; ++i)
        if (m_pButton[i] && m_pButton[i]->m_rect.PtInRect(point)) {
          m_nPressed = i;
          kclient::DrawButtonNow(this, m_pButton[i], true);
          break;
        }
    }
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CSetupKov::OnLButtonUp(UINT nFlags, CPoint point) {
  const int i = m_nPressed;
  if (i >= 0 && i < kTabs) {
    if (m_pButton[i]->m_rect.PtInRect(point)) {
      // StoreKinds writes to row m_nTab, so it must run before the tab changes. Going from tab 0
      // to tab 2 saves the lists in row 0 and then fills them from row 2.
      StoreKinds();
      m_nTab = i;
      for (int k = 0; k < kTabs; ++k)
        if (k != i) kclient::DrawButtonNow(this, m_pButton[k], false);
      LoadKinds();
    } else if (i != m_nTab) {
      // Released outside, the press is dropped and the tab drawn normal again, unless it is the
      // current one, which keeps its pressed look.
      kclient::DrawButtonNow(this, m_pButton[i], false);
    }
    m_nPressed = -1;
  } else if (i == kOk) {
    kclient::DrawButtonNow(this, m_pButton[kOk], false);
    m_nPressed = -1;
    if (m_pButton[kOk]->m_rect.PtInRect(point)) Apply();
  }
  CDialog::OnLButtonUp(nFlags, point);
}

void CSetupKov::Apply() {
  // The other tabs were stored when they were left, but edits on the visible one are still only in
  // its lists.
  StoreKinds();
  if (m_pOwner) {
    CString port;
    // The port box accepts typed text, so its text is read rather than its selection.
    m_cbPort.GetWindowText(port);
    const int baud = BaudOfList();
    if (port != m_strComPort || baud != m_nBaudRate || m_bSettingsInvalid) {
      m_strComPort = port;
      m_nBaudRate = baud;
      // OpenComPort takes no arguments, so the name and rate are put in the main dialog first.
      m_pOwner->SetPortName(port);
      m_pOwner->m_nBaud = baud;
      m_pOwner->m_Comm.ClosePort();
      if (m_pOwner->m_pLogDlg) m_pOwner->m_pLogDlg->AddLog(L"ComPort is Closed", 1);
      m_pOwner->OpenComPort();
    }
    // All 48 channels are passed on, changed or not.
    for (int m = 0; m < 4; ++m)
      for (int c = 0; c < 12; ++c) m_pOwner->ChangeChannelKind(m_Kind[m][c], m, c);
    m_pOwner->m_nModule = m_nTab;
    m_pOwner->ShowPage();
  }
  ShowWindow(SW_HIDE);
}

void CSetupKov::OnUserCommandSetup() {
  if (!m_pOwner) return;
  CDialog_User_Setup editor(this);
  // The editor works on copies, so leaving it without OK keeps the main dialog's commands and
  // device name.
  for (int i = 0; i < 10; ++i) editor.m_Cmd[i] = m_pOwner->m_UserCmd[i];
  editor.m_strDevice = m_pOwner->m_strUserDevice;
  if (editor.DoModal() != IDOK) return;
  m_pOwner->m_strUserDevice = editor.m_strDevice;
  for (int i = 0; i < 10; ++i) {
    m_pOwner->m_UserCmd[i].clear();
    for (BYTE b : editor.m_Cmd[i]) m_pOwner->m_UserCmd[i].push_back(b);
  }
}

void CSetupKov::OnDestroy() {
  delete m_pTitle;
  m_pTitle = nullptr;
  KovFreeButtons(m_pImage, m_pButton);
  CDialog::OnDestroy();
}
