/*
 * Edits the device sources and the monitored units on one page, holding edits in the controls and
 * member flags until a save. LoadControls copies the model into m_Sources and the controls;
 * Differs compares the page with those copies and, for some values, with the live model. A save
 * runs PrepareSave, AddWrites and ApplySave in that order, passing one PendingSave along, so the
 * model is brought up to date last. The mouse handlers flip the use flags and run the push
 * buttons, and a modal dialog edits the SC channel counts kept in m_nScChannels.
 */
#include "console/settings/Settings_Device_Input_Wnd.h"

#include <cwchar>

#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kMonitoringCfg = 25;
constexpr UINT kTypeId = 0x8000, kNameId = 0x8010, kPortId = 0x8020, kAllId = 0x8030, kOrderId = 0x8040,
               kCountId = 0x8060;
// A source's type and port are stored as positions in these two lists, so inserting or reordering
// an entry changes the meaning of files already saved.
const wchar_t* const kTypes[] = {L"CD-K1", L"CD-K2", L"CD-K3", L"CD-K4", L"TUNER", L"DECK", L"BGM", L"Pellam-B1",
                                 L"MIC"};
const wchar_t* const kPorts[] = {L"No Use", L"Source1", L"Source2", L"Source3", L"Voice", L"Trell"};
constexpr int kMicType = 8;

int X0(int source) { return 203 + 82 * source; }

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Device_Input_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSettings_Device_Input_Wnd::CSettings_Device_Input_Wnd()
    : m_pType{}, m_pName{}, m_pPort{}, m_pCount{}, m_pAllOrders{}, m_pOrder{}, m_pScButton(nullptr), m_bCreated(0),
      m_nPressed(-1), m_rcScButton(1229, 253, 1255, 274), m_bUse{}, m_bRowOn{}, m_bMonitorUse{}, m_nMonitorCount{},
      m_Sources{} {
  for (int i = 0; i < MAX_SC; ++i) m_nScChannels[i] = g_SystemConfig.m_Monitoring.nSCChannel[i];
  for (int k = 0; k < kKinds; ++k) m_rcMonitorUse[k].SetRect(1105, 114 + 69 * k, 1123, 134 + 69 * k);
  for (int i = 0; i < kSources; ++i) {
    m_rcUse[i].SetRect(X0(i) + 27, 61, X0(i) + 45, 81);
    m_rcAllButton[i].SetRect(X0(i) - 1, 175, X0(i) + 44, 194);
  }
}

CSettings_Device_Input_Wnd::~CSettings_Device_Input_Wnd() {
  // The pointers start as null, so this also works when CreateControls never ran. The controls go
  // before m_Font, which is destroyed after this body.
  auto drop = [](auto*& p) {
    delete p;
    p = nullptr;
  };
  for (int i = 0; i < kSources; ++i) {
    drop(m_pType[i]);
    drop(m_pName[i]);
    drop(m_pPort[i]);
    drop(m_pAllOrders[i]);
    for (int k = 0; k < kRows; ++k) drop(m_pOrder[k][i]);
  }
  for (CComboBox*& list : m_pCount) drop(list);
  drop(m_pScButton);
}

// Call it once, after the window exists, since the pointers are overwritten without being freed.
// The font comes first because each list and edit is given it on creation and only borrows its
// handle.
void CSettings_Device_Input_Wnd::CreateControls() {
  kenv::CreatePageFont(this, m_Font, 8, 800);
  auto list = [this](const CRect& rc, UINT id, DWORD extra) {
    auto* box = new CComboBox;
    CRect dropped = rc;
    dropped.bottom += 200;
    box->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | extra, dropped, this, id);
    box->SetFont(&m_Font);
    return box;
  };
  auto edit = [this](const CRect& rc, UINT id, DWORD extra, int limit, const wchar_t* text) {
    auto* e = new CEdit;
    e->Create(WS_CHILD | WS_VISIBLE | extra, rc, this, id);
    e->SetFont(&m_Font);
    e->SetLimitText(limit);
    e->SetWindowText(text);
    return e;
  };
  for (int i = 0; i < kSources; ++i) {
    const int x0 = X0(i);
    m_pType[i] = list(CRect(x0 - 1, 96, x0 + 73, 116), kTypeId + i, WS_BORDER | WS_VSCROLL);
    // Sources 9 and 10 cannot be a microphone.
    for (int t = 0; t < (i < 8 ? kMicType + 1 : kMicType); ++t) m_pType[i]->AddString(kTypes[t]);
    m_pName[i] = edit(CRect(x0, 123, x0 + 71, 141), kNameId + i, 0, 10, L"");
    m_pPort[i] = list(CRect(x0 - 1, 148, x0 + 73, 168), kPortId + i, 0);
    for (const wchar_t* port : kPorts) m_pPort[i]->AddString(port);
    m_pAllOrders[i] = edit(CRect(x0 + 49, 176, x0 + 71, 194), kAllId + i, ES_NUMBER | ES_CENTER, 2, L"1");
    for (int k = 0; k < kRows; ++k)
      m_pOrder[k][i] = edit(CRect(x0, 206 + 26 * k, x0 + 71, 224 + 26 * k), kOrderId + 8 * i + k, ES_NUMBER | ES_CENTER,
                            2, L"1");
  }
  for (int k = 0; k < kKinds; ++k) {
    m_pCount[k] = list(CRect(1145, 113 + 70 * k, 1219, 133 + 70 * k), kCountId + k, WS_BORDER | WS_VSCROLL);
    // Entry n - 1 stands for count n, so 5 units is selection 4. The third kind stops at MAX_SC
    // because each of its units has a channel count in m_nScChannels.
    for (int n = 1; n <= (k == 2 ? MAX_SC : 20); ++n) m_pCount[k]->AddString(Decimal(n));
  }
  m_pScButton = kskin::MakeButton(GetSafeHwnd(), m_rcScButton, kScButton, g_ImgContainer.m_Bmp_Setting_Setting_SC,
                                  g_ImgContainer.m_Bmp_Setting_Setting_SC_1);
  // LoadControls leaves the controls alone until this is set, so it has to precede the call.
  m_bCreated = 1;
  LoadControls();
}

void CSettings_Device_Input_Wnd::LoadControls() {
  const auto& model = g_SystemConfig;
  for (int i = 0; i < kSources; ++i) m_Sources[i] = model.m_Sources[i];
  for (int i = 0; i < MAX_SC; ++i) m_nScChannels[i] = model.m_Monitoring.nSCChannel[i];
  if (!m_bCreated) return;
  for (int i = 0; i < kSources; ++i) {
    const _source_info& s = m_Sources[i];
    m_bUse[i] = s.bUse ? 1 : 0;
    m_pType[i]->SetCurSel(s.nType);
    m_pPort[i]->SetCurSel(s.nPort);
    m_pName[i]->SetWindowText(s.szName);
    m_pAllOrders[i]->SetWindowText(Decimal(s.byOrder[0]));
    for (int k = 0; k < kRows; ++k) m_pOrder[k][i]->SetWindowText(Decimal(s.byOrder[k]));
    EnableSourceControls(i);
  }
  for (int k = 0; k < kKinds; ++k) {
    m_bMonitorUse[k] = model.m_Monitoring.bUse[k] ? 1 : 0;
    m_nMonitorCount[k] = model.m_Monitoring.nCount[k];
    // A stored count of 0 gives selection -1, which shows no entry, and GetCurSel() + 1 reads it
    // back as 0.
    m_pCount[k]->SetCurSel(m_nMonitorCount[k] - 1);
    m_pCount[k]->EnableWindow(m_bMonitorUse[k]);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Text that does not start with a number, the empty field included, reads as 0. The order fields
// take two typed digits, so what an operator enters is at most 99 and fits the BYTE it is stored
// in.
int CSettings_Device_Input_Wnd::Number(CWnd* edit) {
  CString text;
  edit->GetWindowText(text);
  return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

bool CSettings_Device_Input_Wnd::IsChanged() { return CSettingsPage::QuestionsOn() && Differs(); }

// Sources and counts are compared with the copies from the last load or save, the monitor flags
// and SC channel counts with the model as it is now. The all-orders fields are left out, since
// they count only once their button has copied them into the order fields.
bool CSettings_Device_Input_Wnd::Differs() {
  if (!m_bCreated) return false;
  const auto& model = g_SystemConfig;
  for (int i = 0; i < kSources; ++i) {
    const _source_info& s = m_Sources[i];
    if (m_bUse[i] != (s.bUse ? 1 : 0)) return true;
    CString name;
    m_pName[i]->GetWindowText(name);
    if (name != CString(s.szName)) return true;
    for (int k = 0; k < kRows; ++k)
      if (Number(m_pOrder[k][i]) != s.byOrder[k]) return true;
    if (m_pPort[i]->GetCurSel() != s.nPort || m_pType[i]->GetCurSel() != s.nType) return true;
  }
  for (int k = 0; k < kKinds; ++k) {
    if (m_pCount[k]->GetCurSel() + 1 != m_nMonitorCount[k]) return true;
    if (m_bMonitorUse[k] != (model.m_Monitoring.bUse[k] ? 1 : 0)) return true;
  }
  for (int i = 0; i < MAX_SC; ++i)
    if (m_nScChannels[i] != model.m_Monitoring.nSCChannel[i]) return true;
  return false;
}

// Fills save from the controls, which must exist, and changes neither the model nor m_Sources, so
// a save given up here leaves nothing to undo.
void CSettings_Device_Input_Wnd::PrepareSave(PendingSave& save) {
  auto& model = g_SystemConfig;
  _source_info* sources = save.sources;
  for (int i = 0; i < kSources; ++i) {
    _source_info& s = sources[i];
    // Starting from the loaded record keeps whatever fields have no control on this page.
    s = m_Sources[i];
    s.bUse = m_bUse[i];
    CString name;
    m_pName[i]->GetWindowText(name);
    kmodel::CopyCut(s.szName, name);
    for (int k = 0; k < kRows; ++k) s.byOrder[k] = static_cast<BYTE>(Number(m_pOrder[k][i]));
    s.nPort = m_pPort[i]->GetCurSel();
    s.nType = m_pType[i]->GetCurSel();
  }
  // The other sections of Device_Cfg (the kept levels above all) stay as they are.
  save.device = std::make_shared<kprofile::ProfileRewrite>(g_INIManager.GetFilePath(kDeviceCfg),
                                                           kprofile::ProfileRewrite::Start::Existing);
  kprofile::ProfileRewrite& file = *save.device;
  // Sections and order keys count from 1 while the arrays count from 0: sources[0] goes to SOURCE
  // 1 and byOrder[0] to Order1.
  for (int n = 1; n <= kSources; ++n) {
    const _source_info& s = sources[n - 1];
    CString section;
    section.Format(L"SOURCE %d", n);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Use", Decimal(s.bUse));
    file.WriteString(section, L"Type", Decimal(s.nType));
    file.WriteString(section, L"Port", Decimal(s.nPort));
    file.WriteString(section, L"Name", s.szName);
    for (int k = 0; k < kRows; ++k) {
      CString key;
      key.Format(L"Order%d", k + 1);
      file.WriteString(section, key, Decimal(s.byOrder[k]));
    }
  }
  save.monitoring = model.m_Monitoring;
  for (int k = 0; k < kKinds; ++k) {
    save.counts[k] = m_pCount[k]->GetCurSel() + 1;
    save.monitoring.nCount[k] = save.counts[k];
    save.monitoring.bUse[k] = m_bMonitorUse[k];
  }
  for (int i = 0; i < MAX_SC; ++i) save.monitoring.nSCChannel[i] = m_nScChannels[i];
}

void CSettings_Device_Input_Wnd::AddWrites(PendingSave& save, kmodel::FileWrites& writes) {
  // The writers may run after this method has returned, so they hold their own shared pointer and
  // their own copy of the monitoring record instead of referring to save.
  std::shared_ptr<kprofile::ProfileRewrite> device = save.device;
  writes.Add(L"Device_Cfg", g_INIManager.GetFilePath(kDeviceCfg), [device] { return device->Commit(); });
  const _monitoring_info monitoring = save.monitoring;
  writes.Add(L"Monitoring_Cfg", g_INIManager.GetFilePath(kMonitoringCfg),
             [monitoring] { return g_SystemConfig.SaveMonitoring(monitoring); });
}

// Refreshing m_Sources and m_nMonitorCount here makes the saved state the new baseline, so Differs
// stops reporting these edits.
void CSettings_Device_Input_Wnd::ApplySave(PendingSave& save) {
  auto& model = g_SystemConfig;
  for (int i = 0; i < kSources; ++i) m_Sources[i] = save.sources[i];
  model.LoadSources();
  for (HWND target : {model.g_hWndManager, model.g_hWndPreset, model.g_hWndSetting})
    if (target) ::PostMessage(target, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  for (int k = 0; k < kKinds; ++k) m_nMonitorCount[k] = save.counts[k];
  model.SetMonitoring(save.monitoring);  // the device monitor thread reads it
  if (model.g_hWndManager) ::PostMessage(model.g_hWndManager, WM_MONITOR_CONFIG_CHANGED, 0, 0);
}

// An order field needs both its source in use and its output row on; the other four controls
// follow the source alone.
void CSettings_Device_Input_Wnd::EnableSourceControls(int source) {
  const bool use = m_bUse[source] != 0;
  for (CWnd* w : {static_cast<CWnd*>(m_pType[source]), static_cast<CWnd*>(m_pName[source]),
                  static_cast<CWnd*>(m_pPort[source]), static_cast<CWnd*>(m_pAllOrders[source])})
    w->EnableWindow(use);
  for (int k = 0; k < kRows; ++k) m_pOrder[k][source]->EnableWindow(use && m_bRowOn[k]);
}

void CSettings_Device_Input_Wnd::EnableOrderRow(int row, bool on) {
  // A row outside the table, or a call before the controls exist, is ignored. The use flag is
  // joined in below so that switching a row on does not open the fields of an unused source.
  if (row < 0 || row >= kRows || !m_bCreated) return;
  for (int i = 0; i < kSources; ++i) m_pOrder[row][i]->EnableWindow(on && m_bUse[i]);
}

void CSettings_Device_Input_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_bCreated) return;
  // The check marks and all-orders buttons are pictures without windows of their own, drawn from
  // the flags and m_nPressed, which is why the mouse handlers invalidate after a change.
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    auto& skin = g_ImgContainer;
    kskin::DrawPicture(&mem, skin.m_Bmp_Setting_Setting_device_input, 0, 0);
    for (int i = 0; i < kSources; ++i) {
      kskin::DrawPicture(&mem, skin.m_Bmp_Setting_brak_check[m_bUse[i] ? 1 : 0], m_rcUse[i].left, m_rcUse[i].top);
      kskin::DrawPicture(&mem, skin.m_Bmp_Setting_All[m_nPressed == i ? 1 : 0], m_rcAllButton[i].left,
                         m_rcAllButton[i].top);
    }
    for (int k = 0; k < kKinds; ++k)
      kskin::DrawPicture(&mem, skin.m_Bmp_Setting_brak_check[m_bMonitorUse[k] ? 1 : 0], m_rcMonitorUse[k].left,
                         m_rcMonitorUse[k].top);
    kskin::DrawPicture(&mem, m_nPressed == kScButton ? skin.m_Bmp_Setting_Setting_SC_1 : skin.m_Bmp_Setting_Setting_SC,
                       m_rcScButton.left, m_rcScButton.top);
  });
}

// Check boxes act on the press, while the push buttons only record themselves in m_nPressed and
// act in OnLButtonUp. The first rectangle hit ends the search.
void CSettings_Device_Input_Wnd::OnLButtonDown(UINT, CPoint point) {
  for (int k = 0; k < kKinds; ++k) {
    if (!m_rcMonitorUse[k].PtInRect(point)) continue;
    m_bMonitorUse[k] = m_bMonitorUse[k] ? 0 : 1;
    m_pCount[k]->EnableWindow(m_bMonitorUse[k]);
    Invalidate(FALSE);
    return;
  }
  for (int i = 0; i < kSources; ++i) {
    if (m_rcUse[i].PtInRect(point)) {
      m_bUse[i] = m_bUse[i] ? 0 : 1;
      EnableSourceControls(i);
      Invalidate(FALSE);
      return;
    }
    if (m_rcAllButton[i].PtInRect(point)) {
      if (!m_bUse[i]) return;
      m_nPressed = i;
      Invalidate(FALSE);
      return;
    }
  }
  if (m_rcScButton.PtInRect(point)) {
    m_nPressed = kScButton;
    Invalidate(FALSE);
  }
}

void CSettings_Device_Input_Wnd::OnLButtonUp(UINT, CPoint) {
  // The action follows the button recorded at the press. The mark is cleared before acting because
  // the SC dialog runs its own message loop, and a repaint during it would otherwise still show
  // the button pressed.
  const int pressed = m_nPressed;
  if (pressed < 0) return;
  m_nPressed = -1;
  Invalidate(FALSE);
  if (pressed < kSources) {
    // The value for all eight orders, held to 1..10.
    int value = Number(m_pAllOrders[pressed]);
    // An empty field reads as 0 and becomes 1; 37 becomes 10. The corrected value is shown in the
    // all-orders field too.
    if (value <= 0) value = 1;
    if (value > 10) value = 10;
    m_pAllOrders[pressed]->SetWindowText(Decimal(value));
    for (int k = 0; k < kRows; ++k) m_pOrder[k][pressed]->SetWindowText(Decimal(value));
  } else if (pressed == kScButton) {
    CDlg_Setting_SC dlg;
    // The dialog gets the count now chosen in the list, saved or not, and edits its own copy of
    // the channel counts. OK brings the copy back to the page; the model gets it with the next
    // save.
    dlg.m_nScInUse = m_pCount[2]->GetCurSel() + 1;
    for (int i = 0; i < MAX_SC; ++i) dlg.m_nChannels[i] = m_nScChannels[i];
    if (dlg.DoModal() == IDOK)
      for (int i = 0; i < MAX_SC; ++i) m_nScChannels[i] = dlg.m_nChannels[i];
  }
}

// ---- the SC channel dialog --------------------------------------------------------------------

namespace {

constexpr int kRadio24 = 1054;  // "24CH" of SC unit j is kRadio24 + 2 j, "16CH" the next id

void RegisterScTemplate() {
  // The initialiser of a function's static runs on the first call only, so later dialogs reuse the
  // registered template.
  static const bool done = [] {
    kui::DialogTemplate t;
    t.cx = 220;
    t.cy = 190;
    t.title = L"Dialog";
    t.items.push_back({L"BUTTON", L"", 0, BS_GROUPBOX, 0, 4, 2, 212, 160});
    for (int j = 1; j <= MAX_SC; ++j) {
      const short y = static_cast<short>(12 + 12 * (j - 1));
      CString label;
      label.Format(L"SC #%d", j);
      t.items.push_back({L"STATIC", label, 0, SS_LEFT, 0, 12, y, 40, 10});
      // WS_GROUP on the first button of a pair starts a new group, so choosing a button clears
      // only its partner and not the choice of another unit.
      t.items.push_back({L"BUTTON", L"24CH", kRadio24 + 2 * j, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 60, y, 50, 10});
      t.items.push_back({L"BUTTON", L"16CH", kRadio24 + 2 * j + 1, BS_AUTORADIOBUTTON, 0, 120, y, 50, 10});
    }
    t.items.push_back({L"BUTTON", L"", 0, BS_GROUPBOX, 0, 4, 164, 212, 24});
    t.items.push_back({L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 100, 170, 50, 14});
    t.items.push_back({L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 160, 170, 50, 14});
    kui::RegisterDialogTemplate(CDlg_Setting_SC::IDD, t);
    return true;
  }();
  (void)done;
}

}  // namespace

// The template must be registered under IDD before DoModal builds the window. 24 stands until the
// caller puts in its own counts.
CDlg_Setting_SC::CDlg_Setting_SC() : CDialog(IDD), m_nScInUse(0) {
  RegisterScTemplate();
  for (int& n : m_nChannels) n = 24;
}

BOOL CDlg_Setting_SC::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int j = 1; j <= MAX_SC; ++j) {
    // Only 16 selects the second button; any other value shows as 24 and comes back from OnOK as
    // 24.
    const bool sixteen = m_nChannels[j - 1] == 16;
    CheckDlgButton(kRadio24 + 2 * j, sixteen ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRadio24 + 2 * j + 1, sixteen ? BST_CHECKED : BST_UNCHECKED);
  }
  // Only the units in use can change.
  for (int j = m_nScInUse + 1; j <= MAX_SC; ++j)
    for (int id : {kRadio24 + 2 * j, kRadio24 + 2 * j + 1})
      if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(FALSE);
  return TRUE;
}

void CDlg_Setting_SC::OnOK() {
  // Disabled units are read as well, and their buttons still show what OnInitDialog set. The
  // reading comes before the base call, which ends the dialog.
  for (int j = 1; j <= MAX_SC; ++j) m_nChannels[j - 1] = IsDlgButtonChecked(kRadio24 + 2 * j) ? 24 : 16;
  CDialog::OnOK();
}
