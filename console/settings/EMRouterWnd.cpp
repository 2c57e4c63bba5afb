/*
 * Shows the sensor areas of the emergency router, lets their scenarios be edited and carries the
 * result to the file and the controller. CreateControls copies the model's scenario table into
 * m_Scenarios, SetupArea changes single records there, and SaveAndDownload moves the table to the
 * model, writes it and asks the controller for its keys. A one-second timer then waits until the
 * download is reported done or the wait runs out, and EndDownload tells the operator which it was.
 * Several methods run modal boxes during which this window may be destroyed, so they hold a copy
 * of m_pAlive and test it before touching a member again.
 */
#include "console/settings/EMRouterWnd.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/ControllerTypes.h"
#include "console/link/Network_Wnd.h"
#include "console/settings/DlgEMSensorSetup.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/Dlg_Download.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"

namespace {

enum Text { kTextChannelBusy = 8, kTextBusy = 9, kTextBypass1 = 22, kTextBypass2 = 23, kTextSaved = 24,
            kTextNotInUse = 143 };
// Indexes into m_bSendTable, which marks the tables to be sent.
enum Table { kSysConfigTable = 9, kScenarioTable = 11 };
constexpr const wchar_t* kSystem = L" System : ";
constexpr int kSwitchX = 965, kSwitchY = 625;
// The areas of one unit lie side by side: unit u has the records from kUnitAreas * u up to the
// start of the next unit.
constexpr int kUnitAreas = MAX_LUMO_OUTPUT;

// Appends the low byte first: 0x1234 becomes 34, 12. Bits above the sixteenth are dropped.
void PutLe16(std::vector<BYTE>& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}

// The caller owns the box. Bypass needs it before it is shown, so building and showing are kept
// apart.
CMessage_Dlg* NewBox(const CString& line1, const CString& line2 = CString()) {
  auto* box = new CMessage_Dlg();
  box->m_nFontSize = 11;
  box->m_strLine1 = line1;
  box->m_strLine2 = line2;
  return box;
}

// Returns only after the operator has closed the box, and messages, timers included, are handled
// meanwhile.
INT_PTR ShowBox(const CString& line1, const CString& line2 = CString()) {
  std::unique_ptr<CMessage_Dlg> box(NewBox(line1, line2));
  return box->DoModal();
}

// Whether the controller would hold the same scenario: its step count and the steps in use.
bool SameDownload(const _scenario_info& a, const _scenario_info& b) {
  // The name and the use mark are left out on purpose of the comparison: a record that differs
  // only there counts as the same download.
  if (a.byStepCnt != b.byStepCnt) return false;
  // The limit keeps a step count larger than the array from reading past its end. Steps beyond the
  // count are ignored, so leftovers in them make no difference.
  for (int k = 0; k < std::min<int>(a.byStepCnt, MAX_SCENARIO_STEP); ++k) {
    const _scenario_step &x = a.Steps[k], &y = b.Steps[k];
    if (x.wDuration != y.wDuration || x.byTrack != y.byTrack ||
        !std::equal(std::begin(x.bZone), std::end(x.bZone), std::begin(y.bZone)))
      return false;
  }
  return true;
}

}  // namespace

WORD ScenarioRecordKey(const _scenario_info& record) {
  // The key is taken over bytes laid out field by field, not over the structure in memory, so
  // padding and the width of wchar_t cannot change it.
  std::vector<BYTE> b;
  // Only saves reallocations; the vector still grows if the record needs more.
  b.reserve(5314);
  b.push_back(record.byStepCnt);
  b.push_back(record.bUse);
  // The whole name array is taken, including what follows the terminator, each character cut to 16
  // bits.
  for (wchar_t c : record.szName) PutLe16(b, static_cast<unsigned>(c) & 0xFFFF);
  // Unlike SameDownload, this takes in the steps beyond byStepCnt too, so a change there also
  // gives other bytes to the key.
  for (const _scenario_step& step : record.Steps) {
    PutLe16(b, step.wDuration);
    b.push_back(step.byTrack);
    b.insert(b.end(), std::begin(step.bZone), std::end(step.bZone));
    // This byte is part of the keyed layout; without it the following steps would shift and the
    // key would be taken over other data.
    b.push_back(0);
  }
  return klink::TableKey(b.data(), b.size(), 0xFFFF);
}

BEGIN_MESSAGE_MAP(CEMRouterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_LUMO_UNITS_CHANGED, &CEMRouterWnd::OnLumoUnitsChanged)
  ON_MESSAGE(WM_NET_EM_ZONE_STATE, &CEMRouterWnd::OnEmZoneState)
END_MESSAGE_MAP()

CEMRouterWnd::CEMRouterWnd()
    : m_pNetwork(nullptr), m_rcUseSwitch(kSwitchX, kSwitchY, 1009, 645), m_nScenarioCount(1), m_nSelectedArea(-1),
      m_bDraw(0), m_bScenarioUse(1), m_bScenarioBypass(0), m_bEmState{}, m_nPressed(-1), m_pButton{},
      m_Scenarios{}, m_pDownloadDlg(nullptr), m_nWaitCount(0), m_bKeysRequested(false), m_bBypassOn(false),
      m_pBypassBox(nullptr), m_pAlive(std::make_shared<bool>(true)) {
  for (int a = 0; a < kAreas; ++a) {
    // Sixteen areas to a row: area 20 is row 1, column 4, so its field spans x 391 to 457 and y
    // 129 to 180.
    const int r = a / 16, c = a % 16;
    m_rcArea[a].SetRect(123 + 67 * c, 77 + 52 * r, 189 + 67 * c, 128 + 52 * r);
  }
}

// The flag behind m_pAlive is cleared first. A method still waiting in a modal box holds its own
// copy of the pointer, so it can read the flag after this object is gone.
CEMRouterWnd::~CEMRouterWnd() {
  *m_pAlive = false;
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
  CloseDownloadPopup();
}

// The table must have room for MAX_LUMO * kUnitAreas records. The mark is derived from the unit,
// so whatever stood in bUse of these records is overwritten.
void CEMRouterWnd::MarkUnitsInUse(_scenario_info* table) {
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int o = 0; o < kUnitAreas; ++o) table[kUnitAreas * u + o].bUse = g_SystemConfig.m_bLumoUsed[u] ? 1 : 0;
}

void CEMRouterWnd::CreateControls() {
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 8);
  auto& s = g_ImgContainer;
  const HWND owner = GetSafeHwnd();
  m_pButton[kBypass] = kskin::MakeButton(owner, CRect(512, 607, 692, 662), kBypass, s.m_Bmp_EMRouter_btn_bypass[0],
                                         s.m_Bmp_EMRouter_btn_bypass[1]);
  m_pButton[kSave] = kskin::MakeButton(owner, CRect(1083, 619, 1195, 650), kSave, s.m_Bmp_Setting_btn_setup_save[0],
                                       s.m_Bmp_Setting_btn_setup_save[1]);
  m_pButton[kExtra] = kskin::MakeButton(owner, CRect(83, 618, 198, 648), kExtra, s.m_Bmp_EMRouter_Extra[0],
                                        s.m_Bmp_EMRouter_Extra[1]);
  auto& sc = g_SystemConfig;
  // From here on edits go to this copy, and the model keeps its table until a save.
  std::copy(std::begin(sc.m_ScenarioTable), std::end(sc.m_ScenarioTable), std::begin(m_Scenarios));
  MarkUnitsInUse(m_Scenarios);
  const int units = static_cast<int>(std::count_if(std::begin(sc.m_bLumoUsed), std::end(sc.m_bLumoUsed),
                                                   [](BYTE used) { return used != 0; }));
  // Counts the areas of the units in use, not the areas with steps: three units give 3 *
  // kUnitAreas. The model receives the number right away.
  m_nScenarioCount = kUnitAreas * units;
  sc.m_nScenarioNumber = m_nScenarioCount;
  m_bScenarioUse = sc.m_bScenarioUse;
  m_bScenarioBypass = sc.m_bScenarioBypass;
}

void CEMRouterWnd::ReloadFromModel() {
  auto& sc = g_SystemConfig;
  // The marks are set in the model before the copy is taken, so both tables agree. The copy
  // replaces m_Scenarios completely, edits not yet saved included.
  MarkUnitsInUse(sc.m_ScenarioTable);
  std::copy(std::begin(sc.m_ScenarioTable), std::end(sc.m_ScenarioTable), std::begin(m_Scenarios));
  // The count follows the units now in use, so that the next save stores the right number.
  const int units = static_cast<int>(std::count_if(std::begin(sc.m_bLumoUsed), std::end(sc.m_bLumoUsed),
                                                   [](BYTE used) { return used != 0; }));
  m_nScenarioCount = kUnitAreas * units;
  m_bScenarioUse = sc.m_bScenarioUse;
  m_bScenarioBypass = sc.m_bScenarioBypass;
}

// ---- drawing ----------------------------------------------------------------------------------

void CEMRouterWnd::DrawArea(CDC* pDC, int area, bool pressed, int dy) {
  auto& s = g_ImgContainer;
  CRect rc = m_rcArea[area];
  rc.OffsetRect(0, dy);
  // An area of a unit not in use shows only the empty field, without a name or an alarm look.
  if (!m_Scenarios[area].bUse) {
    kskin::DrawPicture(pDC, s.m_Bmp_EMRouter_em_area_area, rc.left, rc.top);
    return;
  }
  // A pressed area and one reported in emergency share a picture, so a redraw after the release
  // leaves the area lit only if its state is set.
  kskin::DrawPicture(pDC, pressed || m_bEmState[area] ? s.m_Bmp_EMRouter_em_area_em : s.m_Bmp_EMRouter_em_area_normal,
                     rc.left, rc.top);
  CFont* old = pDC->SelectObject(&m_Font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(50, 50, 50));
  pDC->DrawText(m_Scenarios[area].szName, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->SelectObject(old);
}

void CEMRouterWnd::DrawUseSwitch(CDC* pDC, int dy) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_EMRouter_on[m_bScenarioUse ? 1 : 0], kSwitchX, kSwitchY + dy);
}

void CEMRouterWnd::DrawScreen(CDC* pDC) {
  // Nothing is drawn until m_bDraw is set, so a call made too early has no effect.
  if (!m_bDraw || !pDC) return;
  kenv::DrawOffscreen(pDC, 0, kTop, kWidth, kHeight, [this](CDC& mem) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_EMRouter_background_EMRouter, 0, 0);
    for (int a = 0; a < kAreas; ++a) DrawArea(&mem, a, false, 0);
    DrawUseSwitch(&mem, 0);
  });
}

void CEMRouterWnd::DrawEmStates() {
  // A state notice can come while there is no window; the states are then only stored and appear
  // with the next full drawing.
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  // Areas not in use look the same in both states, so they need no redraw.
  for (int a = 0; a < kAreas; ++a)
    if (m_Scenarios[a].bUse) DrawArea(&dc, a, false, 0);
}

// The picture comes from DrawScreen and the direct drawing, not from this message. Validating the
// window is still needed, or Windows would keep sending WM_PAINT.
void CEMRouterWnd::OnPaint() { ValidateRect(nullptr); }

// ---- mouse ------------------------------------------------------------------------------------

void CEMRouterWnd::OnLButtonDown(UINT, CPoint point) {
  // The null test lets a click arrive before CreateControls has made the buttons.
  auto onButton = [&](int i) { return m_pButton[i] && m_pButton[i]->m_rcButton.PtInRect(point); };
  if (onButton(kBypass)) {
    kskin::DrawButtonNow(this, m_pButton[kBypass], true);
    // Unlike the two buttons below, this one goes on to the area search, which clears the
    // selection when no area lies under the pointer.
    m_nPressed = kBypass;
  } else if (onButton(kExtra) || onButton(kSave)) {
    const int i = onButton(kExtra) ? kExtra : kSave;
    kskin::DrawButtonNow(this, m_pButton[i], true);
    m_nPressed = i;
    return;
  } else if (m_rcUseSwitch.PtInRect(point)) {
    // Changes this window's copy only; the model gets the value with the next save.
    m_bScenarioUse = m_bScenarioUse ? 0 : 1;
    CClientDC dc(this);
    DrawUseSwitch(&dc, 0);
  }
  int hit = -1;
  for (int a = 0; a < kAreas && hit < 0; ++a)
    if (m_rcArea[a].PtInRect(point)) hit = a;
  if (hit < 0 || !m_Scenarios[hit].bUse) {
    m_nSelectedArea = -1;
    return;
  }
  CClientDC dc(this);
  // Takes the pressed look off an area whose selection is still open, so that two never look
  // pressed together.
  if (m_nSelectedArea >= 0 && m_nSelectedArea != hit) DrawArea(&dc, m_nSelectedArea, false, 0);
  DrawArea(&dc, hit, true, 0);
  m_nSelectedArea = hit;
}

void CEMRouterWnd::OnLButtonUp(UINT, CPoint) {
  if (m_nPressed >= 0) {
    const int pressed = m_nPressed;
    // Cleared before OnButton, which can run a modal box and outlive this window. For the same
    // reason nothing is touched after that call.
    m_nPressed = -1;
    if (m_pButton[pressed]) kskin::DrawButtonNow(this, m_pButton[pressed], false);
    OnButton(pressed);
    return;
  }
  if (m_nSelectedArea < 0) return;
  // The area is kept in a local and the selection cleared before the dialog opens, so a release
  // handled meanwhile cannot open it again.
  const int area = m_nSelectedArea;
  m_nSelectedArea = -1;
  const std::shared_ptr<bool> alive = m_pAlive;
  SetupArea(area);
  if (*alive && GetSafeHwnd()) {
    CClientDC dc(this);
    DrawArea(&dc, area, false, 0);
  }
}

void CEMRouterWnd::SetupArea(int record) {
  // The extraordinary area comes through here as well, so the limit is the whole table, not the
  // areas on the screen.
  if (record < 0 || record >= MAX_SCENARIO) return;
  CDlgEMSensorSetup dlg;
  dlg.m_Scenario = m_Scenarios[record];
  // Records count from 0 and areas from 1: record 4 is edited as area 5.
  dlg.m_nArea = record + 1;
  dlg.m_pNetwork = m_pNetwork;
  dlg.m_bDraw = 1;
  const WORD before = ScenarioRecordKey(m_Scenarios[record]);
  const std::shared_ptr<bool> alive = m_pAlive;
  // The order matters: m_pAlive may be read only after DoModal has returned, and m_Scenarios only
  // if the window outlived it. Any end but OK leaves the record as it was.
  if (dlg.DoModal() != IDOK || !*alive) return;
  m_Scenarios[record] = dlg.m_Scenario;
  const WORD after = ScenarioRecordKey(m_Scenarios[record]);
  // The edit is kept even without a link object; only the mark needs one. Each record has two keys
  // there, so the first key of record 5 has index 10.
  if (!m_pNetwork) return;
  // A changed record goes at the next download; an unchanged one goes only when the controller
  // holds nothing for it (its first half has no key).
  m_pNetwork->m_bScenarioChanged[record] =
      after != before || m_pNetwork->m_wScenarioKey[2 * record].load() == 0xFFFF ? 1 : 0;
}

// ---- buttons ----------------------------------------------------------------------------------

void CEMRouterWnd::OnButton(int index) {
  switch (index) {
    case kBypass: Bypass(); break;
    case kExtra: SetupArea(kExtraRecord); break;
    case kSave: SaveAndDownload(); break;
    default: break;
  }
}

void CEMRouterWnd::Bypass() {
  if (!m_bScenarioUse) {
    ShowBox(GetLanguageText(kTextNotInUse));
    return;
  }
  // The controller bypasses the scenarios only while the box is open: whatever ends the box
  // (OK, this window's end, the console's shut-down), the bypass is ended.
  const int queued = m_pNetwork ? m_pNetwork->SendEmRouterAllState(TRUE) : 0;
  // Set even when the message was not queued, so that an end of the bypass is sent in any case.
  m_bBypassOn = true;
  g_EventLog.LogEvent(kSystem, queued ? L"EM Router bypass on" : L"EM Router bypass on: not sent");
  std::unique_ptr<CMessage_Dlg> box(NewBox(GetLanguageText(kTextBypass1), GetLanguageText(kTextBypass2)));
  // Lets OnDestroy close the box from outside while DoModal is still waiting below.
  m_pBypassBox = box.get();
  const std::shared_ptr<bool> alive = m_pAlive;
  box->DoModal();
  if (!*alive) return;  // the screen's end already ended the bypass
  m_pBypassBox = nullptr;
  // If OnDestroy has already ended the bypass while this object lives on, this call finds the flag
  // cleared and sends nothing.
  EndBypass();
}

void CEMRouterWnd::EndBypass() {
  if (!m_bBypassOn) return;
  // Cleared before sending, so the two callers together send one end for each bypass.
  m_bBypassOn = false;
  const int queued = m_pNetwork ? m_pNetwork->SendEmRouterAllState(FALSE) : 0;
  g_EventLog.LogEvent(kSystem, queued ? L"EM Router bypass off" : L"EM Router bypass off: not sent");
}

// May be called at any time: without a popup it does nothing. The window is destroyed before its
// object is deleted, and the pointer is cleared so that a second call finds nothing.
void CEMRouterWnd::CloseDownloadPopup() {
  if (!m_pDownloadDlg) return;
  if (m_pDownloadDlg->GetSafeHwnd()) {
    m_pDownloadDlg->ShowWindow(SW_HIDE);
    // The animation is stopped while its window still exists, which is why this precedes
    // DestroyWindow.
    if (m_pDownloadDlg->m_pAnimation && m_pDownloadDlg->m_pAnimation->GetSafeHwnd()) {
      m_pDownloadDlg->m_pAnimation->Stop();
      m_pDownloadDlg->m_pAnimation->ShowWindow(SW_HIDE);
    }
    m_pDownloadDlg->DestroyWindow();
  }
  delete m_pDownloadDlg;
  m_pDownloadDlg = nullptr;
}

void CEMRouterWnd::SaveAndDownload() {
  auto& sc = g_SystemConfig;
  auto& gc = g_GrolbalControl;
  for (int k = 0; k < MAX_OUTPUT; ++k) {
    if (sc.m_OutputChannels[k].wState == 0) continue;
    CString line1;
    line1.Format(L"%d", k + 1);
    line1 += GetLanguageText(kTextChannelBusy);
    if (ShowBox(line1, GetLanguageText(kTextBusy)) == IDOK) return;
  }
  // A save while an earlier download is still awaited starts the wait over.
  KillTimer(kDownloadTimer);
  CloseDownloadPopup();
  m_pDownloadDlg = new CDlg_Download();
  m_pDownloadDlg->Create(CDlg_Download::IDD, this);
  m_pDownloadDlg->DrawBackground();
  m_pDownloadDlg->ShowWindow(SW_SHOW);
  // Cleared before the keys are requested, so the end of an earlier download is not taken for the
  // end of this one.
  gc.m_bScenarioSendDone = 0;

  // Scenario_Cfg is written anew in one piece: until it is complete the old file stays, and a
  // file that cannot be written leaves the model as it was.
  const int oldNumber = sc.m_nScenarioNumber;
  const BYTE oldUse = sc.m_bScenarioUse, oldBypass = sc.m_bScenarioBypass;
  // The old table serves twice: to restore the model if the write fails, and to find the records
  // the save changed.
  std::vector<_scenario_info> oldTable(std::begin(sc.m_ScenarioTable), std::end(sc.m_ScenarioTable));
  // SaveScenarios takes no table, so the model has to hold the new values before the call.
  sc.m_nScenarioNumber = m_nScenarioCount;
  sc.m_bScenarioUse = m_bScenarioUse;
  sc.m_bScenarioBypass = m_bScenarioBypass;
  std::copy(std::begin(m_Scenarios), std::end(m_Scenarios), std::begin(sc.m_ScenarioTable));
  if (!sc.SaveScenarios(true)) {
    sc.m_nScenarioNumber = oldNumber;
    sc.m_bScenarioUse = oldUse;
    sc.m_bScenarioBypass = oldBypass;
    std::copy(oldTable.begin(), oldTable.end(), std::begin(sc.m_ScenarioTable));
    CloseDownloadPopup();
    CSettingsPage::ReportWriteFailed(L"Scenario_Cfg");
    return;
  }
  // Each record the save changed goes with the download, whatever became of the mark made while
  // it was edited (a download under way takes marks; a second look at an unchanged record clears
  // its mark).
  if (m_pNetwork)
    for (int r = 0; r < MAX_SCENARIO; ++r)
      if (!SameDownload(sc.m_ScenarioTable[r], oldTable[static_cast<std::size_t>(r)]))
        m_pNetwork->m_bScenarioChanged[r] = 1;

  // Decides both the wait and the final message: keys are requested only with the link lamp at 1
  // and a link object present.
  m_bKeysRequested = gc.m_nLinkLampState == 1 && m_pNetwork;
  if (m_bKeysRequested) {
    // The tables are marked before the keys are requested, so the marks already stand when the
    // answers come.
    gc.m_bSendTable[kSysConfigTable] = 1;
    gc.m_bSendTable[kScenarioTable] = 1;
    m_nWaitCount = 0;
    m_pNetwork->SendTableKeyRequest();
    m_pNetwork->SendScenarioKeyRequest();
  } else {
    // With no link there is nothing to wait for, so the count starts further on. OnTimer tests for
    // equality, so this start must not lie above kWaitTicks.
    m_nWaitCount = kLinkDownTicks;
  }
  SetTimer(kDownloadTimer, 1000, nullptr);
}

void CEMRouterWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kDownloadTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Counting from 0, the first kWaitTicks ticks only add to the count and the next one ends the
  // wait, so it lasts kWaitTicks + 1 seconds unless the download is reported done earlier.
  if (g_GrolbalControl.m_bScenarioSendDone != 1 && m_nWaitCount != kWaitTicks) {
    ++m_nWaitCount;
    return;
  }
  EndDownload();
}

void CEMRouterWnd::EndDownload() {
  // The done flag alone is not enough: with no keys requested it would say nothing about this
  // save.
  const bool confirmed = m_bKeysRequested && g_GrolbalControl.m_bScenarioSendDone == 1;
  m_nWaitCount = 0;
  // The timer has to stop before a box is shown, because the box handles messages and a further
  // tick would end the download a second time.
  KillTimer(kDownloadTimer);
  CloseDownloadPopup();
  if (confirmed) {
    ShowBox(GetLanguageText(kTextSaved));
    g_EventLog.LogDebug(kSystem, L"EM Router Information saved success!!");
    g_EventLog.LogEvent(kSystem, L"EM Router Information saved success!!");
    return;
  }
  // The file holds the new scenarios, the controller may not: the operator must know.
  const wchar_t* why = m_bKeysRequested ? L"EM Router Information saved, controller download not confirmed!!"
                                        : L"EM Router Information saved, controller not reached (link down)!!";
  // The operator gets one text for both cases; the log tells a missing confirmation from a link
  // that was down.
  ShowBox(L"The scenarios are saved,", L"but the controller was not updated.");
  g_EventLog.LogDebug(kSystem, L"%s", why);
  g_EventLog.LogEvent(kSystem, L"%s", why);
}

void CEMRouterWnd::OnDestroy() {
  // EndDialog only asks the box to close. Bypass continues after this handler, which is why the
  // bypass is ended here and not left to it.
  if (m_pBypassBox && m_pBypassBox->GetSafeHwnd()) m_pBypassBox->EndDialog(IDCANCEL);
  EndBypass();
  KillTimer(kDownloadTimer);
  CloseDownloadPopup();
  CWnd::OnDestroy();
}

// ---- link and settings notices ----------------------------------------------------------------

LRESULT CEMRouterWnd::OnLumoUnitsChanged(WPARAM, LPARAM) {
  // A unit that came into use or went out of it changes both the use marks and the scenario count,
  // so the window takes everything from the model anew.
  ReloadFromModel();
  return 0;
}

LRESULT CEMRouterWnd::OnEmZoneState(WPARAM wParam, LPARAM lParam) {
  const auto* rec = reinterpret_cast<const _lumo_input*>(lParam);
  // The unit number becomes an array index below, so a number out of range is dropped along with a
  // missing record.
  if (!rec || rec->byUnit >= MAX_LUMO) return 0;
  const WORD mask = rec->wInput;
  // Only areas whose bit is set take the new state; the others keep theirs. Mask 0x0005 from unit
  // 2 changes areas 2 * kUnitAreas and 2 * kUnitAreas + 2, on for a nonzero wParam and off for
  // zero.
  for (int o = 0; o < kUnitAreas; ++o)
    if (mask & (1u << o)) m_bEmState[kUnitAreas * rec->byUnit + o] = wParam ? 1 : 0;
  DrawEmStates();
  return 0;
}
