/*
 * Shows text lines filled in from outside and collects the units' version answers in four list
 * boxes. OnInitDialog attaches and places the lists, then publishes the window's handle in
 * g_SystemConfig.g_hWndVersion. A WM_NET_UNIT_VERSION message makes OnUnitVersion read the unit's
 * text from m_pNetwork and append it to a list; while m_pNetwork is null such messages are
 * ignored. The kind is the shared index of kKindText, kListAt, m_ListUnit and the control ids, so
 * all four must keep the same order.
 */
#include "console/shell/Dlg_Version.h"

#include <mutex>
#include <string>

#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

constexpr int kWidth = 640, kHeight = 451;
// OnPaint walks these by index: 0 to 9 are the Lumo labels, 10 is the controller's text and 11 the
// build date.
const CRect kLines[12] = {
    CRect(20, 70, 311, 90),   CRect(20, 94, 311, 114),  CRect(20, 118, 311, 138), CRect(20, 142, 311, 162),
    CRect(20, 166, 311, 186), CRect(20, 190, 311, 210), CRect(20, 214, 311, 234), CRect(20, 238, 311, 258),
    CRect(20, 264, 311, 284), CRect(20, 288, 311, 308), CRect(25, 340, 315, 360), CRect(20, 390, 400, 410),
};
const CPoint kListAt[CDlg_Version::kKinds] = {CPoint(306, 76), CPoint(306, 150), CPoint(306, 224), CPoint(306, 298)};
constexpr int kListWidth = 300, kListHeight = 70;
const CRect kCloseRect(515, 393, 597, 420);
const wchar_t* const kKindText[CDlg_Version::kKinds] = {L"PD", L"PB", L"SC", L"AFD"};

void RegisterTemplates() {
  static std::once_flag once;
  // Runs once per process, however many of these dialogs are constructed.
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 300;
    t.cy = 200;
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
    // The ids count up from IDC_LIST_PD, so kind 2 gets 1046, which is IDC_LIST_SC. The position
    // and size given here are provisional, as OnInitDialog moves the lists.
    for (int k = 0; k < CDlg_Version::kKinds; ++k)
      t.items.push_back({L"LISTBOX", L"", static_cast<WORD>(CDlg_Version::IDC_LIST_PD + k), list, 0, 10, 10, 50, 20});
    kui::RegisterDialogTemplate(CDlg_Version::IDD, t);
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Version, CDialog)
  ON_MESSAGE(WM_NET_UNIT_VERSION, &CDlg_Version::OnUnitVersion)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDlg_Version::CDlg_Version() : CDialog(IDD, nullptr), m_pNetwork(nullptr), m_pCloseButton(nullptr), m_nPressed(-1) {
  RegisterTemplates();
}

CDlg_Version::~CDlg_Version() {
  // Cleared only while it still names this window, so that the handle of another version window is
  // not wiped out.
  if (m_hWnd && g_SystemConfig.g_hWndVersion == m_hWnd) g_SystemConfig.g_hWndVersion = nullptr;
  delete m_pCloseButton;
  m_pCloseButton = nullptr;
}

void CDlg_Version::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The m_hWnd test lets the exchange run more than once: a list that is already attached is not
  // subclassed again.
  for (int k = 0; k < kKinds; ++k)
    if (!m_ListUnit[k].m_hWnd) m_ListUnit[k].SubclassDlgItem(IDC_LIST_PD + k, this);
}

BOOL CDlg_Version::OnInitDialog() {
  CDialog::OnInitDialog();
  DoDataExchange(nullptr);
  kskin::CreateTextFont(this, m_TextFont, L"Century Gothic", 700, 12);
  kskin::CreateTextFont(this, m_ListFont, L"Century Gothic", 700, 10);
  m_pCloseButton = kskin::MakeButton(m_hWnd, kCloseRect, 0, g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[0],
                                     g_ImgContainer.m_Bmp_Scheduler_btn_manager_08[1]);
  for (int k = 0; k < kKinds; ++k) {
    if (!m_ListUnit[k].m_hWnd) continue;
    m_ListUnit[k].MoveWindow(kListAt[k].x, kListAt[k].y, kListWidth, kListHeight);
    m_ListUnit[k].SetFont(&m_ListFont);
  }
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  // Published after the lists are attached and placed, so whoever finds the handle here finds a
  // window ready to take answers.
  g_SystemConfig.g_hWndVersion = m_hWnd;
  return TRUE;
}

void CDlg_Version::ClearUnitLists() {
  // A list without a window is skipped, which allows a call before the dialog has been created.
  for (CListBox& list : m_ListUnit)
    if (list.m_hWnd) list.ResetContent();
}

LRESULT CDlg_Version::OnUnitVersion(WPARAM wParam, LPARAM lParam) {
  const int kind = static_cast<int>(wParam);
  // wParam carries the kind and lParam the unit's index from 0. The range test must come before
  // kind is used as an index into m_ListUnit.
  if (!m_pNetwork || kind < 0 || kind >= kKinds || !m_ListUnit[kind].m_hWnd) return 0;
  const CZRProtocolCtrl* unit = m_pNetwork->UnitCtrl(kind, static_cast<int>(lParam));
  if (!unit) return 0;
  BYTE text[CZRProtocolCtrl::kVersionBytes];
  unit->GetVersionText(text);
  if (text[0] == 0 && text[1] == 0 && text[2] == 0 && text[3] == 0) return 0;  // no answer yet
  // At most 31 bytes: the 32nd is the terminator's place.
  text[CZRProtocolCtrl::kVersionBytes - 1] = 0;
  const CString version(std::string(reinterpret_cast<const char*>(text)));
  CString line;
  // Units are shown counted from 1: kind 1 with index 4 gives "[PB ID:5] " followed by the version
  // text.
  line.Format(L"[%s ID:%d] %s ", kKindText[kind], static_cast<int>(lParam) + 1, version.GetString());
  m_ListUnit[kind].AddString(line);
  return 0;
}

void CDlg_Version::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Popup_msg_Fire, 0, 0);
  if (m_pCloseButton) kskin::DrawPicture(&dc, m_pCloseButton->m_pBmpNormal, kCloseRect.left, kCloseRect.top);
  CFont* old = dc.SelectObject(&m_TextFont);
  dc.SetTextColor(RGB(15, 15, 15));
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < 12; ++i) {
    const CString& text = i < kLumoUnits ? m_strLumoLabel[i] : i == kLumoUnits ? m_strControllerText : m_strBuildDate;
    CRect r = kLines[i];
    dc.DrawText(text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  if (old) dc.SelectObject(old);
}

void CDlg_Version::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pCloseButton && kCloseRect.PtInRect(point)) {
    kskin::DrawButtonNow(this, m_pCloseButton, true);
    m_nPressed = 0;
  } else {
    kskin::DragByBody(this, point);
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CDlg_Version::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nPressed == 0) {
    kskin::DrawButtonNow(this, m_pCloseButton, false);
    m_nPressed = -1;
    ::SendMessage(g_SystemConfig.g_hWndView, WM_CLEAR_DEVICE_FLAGS, 0, 0);
    // SendMessage returns after the view has handled its message, so the view has finished with it
    // before OnOK runs.
    OnOK();
  }
  CDialog::OnLButtonUp(nFlags, point);
}

