#include "console/settings/Settings_Device_Wnd.h"

#include "console/config/GrobalControl.h"
#include "console/config/EventLog.h"
#include "console/config/SystemConfig.h"
#include "console/config/ModelFileText.h"
#include "console/config/messages.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"

namespace {
enum Text {
  kTextInputsSaved = 89,
  kTextOutputsSaved = 118,
  kTextZonesLost = 180,
  kTextLostGroups = 181,
  kTextLostPresets = 182,
  kTextLostScenarios = 183,
  kTextLostSelections = 270,
  kTextLostFireInputs = 274,
  kTextLostNormalMacros = 275,
  kTextLostRMMacros = 276,
  kTextLostEntries = 277,
  kTextLostSetEntries = 278
};
// EP MIC, TIMER, CIVIL; the weekdays from Sunday.
constexpr int kTextSelections[3] = {271, 272, 273};
constexpr int kTextDays[7] = {279, 280, 281, 282, 283, 284, 285};
const CRect kSubRect(0, CSettings_Device_Wnd::kSubTop, 1280, 626);

// The scheduler screen of the main view, when there is one.
HWND SchedulerScreen() {
  const HWND view = g_SystemConfig.g_hWndView;
  return view ? ::GetDlgItem(view, CSchedulerWnd::kControlId) : nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Device_Wnd, CSettingsPage)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_OUTPUT_CHANNEL_SWITCHED, &CSettings_Device_Wnd::OnOutputChannelSwitched)
END_MESSAGE_MAP()

CSettings_Device_Wnd::CSettings_Device_Wnd()
    : m_nSubPage(0), m_nPressed(-1), m_rcInputTab(140, 35, 818, 97), m_rcOutputTab(140, 100, 537, 163),
      m_rcFirstNames(1010, 127, 1122, 168) {}

CSettings_Device_Wnd::~CSettings_Device_Wnd() {
  if (m_pFirstNames && m_pFirstNames->GetSafeHwnd()) m_pFirstNames->DestroyWindow();
  m_pFirstNames.reset();
  if (m_OutputWnd.GetSafeHwnd()) m_OutputWnd.DestroyWindow();
  if (m_InputWnd.GetSafeHwnd()) m_InputWnd.DestroyWindow();
}

void CSettings_Device_Wnd::CreateControls() {
  m_OutputWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kSubRect, this, CSettings_Device_Output_Wnd::kControlId);
  m_OutputWnd.CreateControls();
  m_OutputWnd.ShowWindow(SW_HIDE);
  m_InputWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kSubRect, this, CSettings_Device_Input_Wnd::kControlId);
  for (int k = 0; k < MAX_OUTPUT; ++k) m_InputWnd.m_bRowOn[k] = m_OutputWnd.m_bChannelOn[k];
  m_InputWnd.CreateControls();
  m_InputWnd.ShowWindow(SW_SHOW);
}

void CSettings_Device_Wnd::LoadPage() {
  m_InputWnd.LoadControls();
  m_OutputWnd.LoadLayout();
}

bool CSettings_Device_Wnd::IsChanged() { return QuestionsOn() && (m_InputWnd.Differs() || m_OutputWnd.Differs()); }

void CSettings_Device_Wnd::DrawScreen(CDC* pDC, int x, int y) {
  auto& skin = g_ImgContainer;
  kskin::DrawPicture(pDC, skin.m_Bmp_Setting_Settings_Device_Menu, x, y);
  const bool inputs = m_nSubPage == 0;
  kskin::DrawPicture(pDC, inputs ? skin.m_Bmp_Setting_select_input : skin.m_Bmp_Setting_select_output, 119, y + 30);
  kskin::DrawPicture(pDC, inputs ? skin.m_Bmp_Setting_Setting_device_input : skin.m_Bmp_Setting_Setting_device_output,
                     x, y + kSubTop);
}

void CSettings_Device_Wnd::Save() {
  if (RefuseWhileBusy()) return;
  // The sub-page shown, and the other one when it holds edits: switching sub-pages keeps them.
  const bool outputs = m_nSubPage == 1 || m_OutputWnd.Differs();
  const bool inputs = m_nSubPage == 0 || m_InputWnd.Differs();
  // A week save still writing ends first: its files are not written over the carried ones, the
  // carry starts from the week it wrote, and its save journal is gone before this save's is
  // written.
  const HWND scheduler = SchedulerScreen();
  if (scheduler) ::SendMessage(scheduler, WM_SCHEDULER_FINISH_SAVE, 0, 0);
  // The outputs first: a layout they refuse stops the save before any file is written, and
  // their sub-page is shown with the refusal.
  CSettings_Device_Output_Wnd::PendingSave layout;
  CSettings_Device_Input_Wnd::PendingSave devices;
  if (outputs && !m_OutputWnd.PrepareSave(layout)) {
    ShowSubPage(1);
    return;
  }
  // The scheduler screen reloads the week the layout save carries: its edits not saved are asked
  // about first, and once saved the week is carried anew.
  if (outputs && scheduler && layout.carried && layout.carried->CarriesWeek()) {
    if (::SendMessage(scheduler, WM_SCHEDULER_KEEP_EDITS, 0, 0) == 0) return;
    if (!m_OutputWnd.PrepareSave(layout)) {
      ShowSubPage(1);
      return;
    }
  }
  if (inputs) m_InputWnd.PrepareSave(devices);
  // Both sub-pages' files, and the lists a new layout carries to the new zone numbers, in one
  // save: when one of them cannot be written, every file stays as it was and nothing reaches the
  // model, the controller or the remote clients.
  kmodel::FileWrites writes;
  if (outputs) m_OutputWnd.AddWrites(layout, writes);
  if (inputs) m_InputWnd.AddWrites(devices, writes);
  CString failed;
  if (!writes.Commit(failed)) {
    ReportWriteFailed(failed);
    if (!writes.NotRestored().empty()) ShowNotRestoredBox(writes.NotRestored());
    return;
  }
  // The operation screen hears from the sub-pages: the layout (the zones numbered anew), the
  // sources.
  if (outputs) m_OutputWnd.ApplySave(layout);
  if (inputs) m_InputWnd.ApplySave(devices);
  const bool carried = outputs && layout.carried && layout.carried->Changed();
  if (carried) TellListsCarried(layout.carried->CarriesWeek());
  if (carried)
    RequestTables({kSysMapTable, kGroupTables, kFireSensorTables, kRmMacroTables, kTimerTable, kEpMicTable,
                   kCivilTable, kSysConfigTable, kPresetTables, kNormalMacroTable, kFireFunctionTable});
  else
    RequestTables({kSysMapTable, kSysConfigTable});
  CString log;
  log.Format(L"It stored of equipment an input and output set.!! (%d)", m_OutputWnd.m_nZoneTotal);
  if (inputs && outputs) {
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextOutputsSaved);
    box.m_strLine2 = GetLanguageText(kTextInputsSaved);
    box.DoModal();
    g_EventLog.LogEvent(L" System : ", L"%s", log);
  } else {
    ReportSaved(outputs ? kTextOutputsSaved : kTextInputsSaved, log, false);
  }
  if (outputs && layout.carried) ReportZonesLost(*layout.carried);
}

void CSettings_Device_Wnd::TellListsCarried(bool week) {
  auto& model = g_SystemConfig;
  // The screens that keep copies of the presets and of the week take them anew (the scheduler
  // screen's edits were saved or found to be none before the save).
  if (model.g_hWndPreset) ::SendMessage(model.g_hWndPreset, WM_PRESETS_CHANGED, 0, 0);
  if (HWND scheduler = week ? SchedulerScreen() : nullptr) ::SendMessage(scheduler, WM_SCHEDULER_RELOAD, 0, 0);
}

void CSettings_Device_Wnd::ReportZonesLost(const kmodel::ZoneCarryOver& carried) {
  if (!carried.AnyLost()) return;
  // The box names the first few of each kind and counts the others; the log names them all.
  constexpr std::size_t kShown = 10;
  CString lost, logged;
  auto list = [&](const CString& label, const std::vector<CString>& names) {
    if (names.empty()) return;
    for (CString* text : {&lost, &logged}) {
      if (!text->IsEmpty()) *text += L" ";
      *text += label + L" ";
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const CString item = (i ? L", " : L"") + names[i];
      logged += item;
      if (i < kShown) lost += item;
    }
    if (names.size() > kShown) {
      CString more;
      more.Format(L" (+%d)", static_cast<int>(names.size() - kShown));
      lost += more;
    }
    lost += L".";
    logged += L".";
  };
  list(GetLanguageText(kTextLostGroups), carried.m_LostGroups);
  list(GetLanguageText(kTextLostPresets), carried.m_LostPresets);
  list(GetLanguageText(kTextLostScenarios), carried.m_LostScenarios);
  std::vector<CString> names;
  for (int s : carried.m_LostSelections) names.push_back(GetLanguageText(kTextSelections[s]));
  list(GetLanguageText(kTextLostSelections), names);
  names.clear();
  for (int m : carried.m_LostNormalMacros) names.push_back(kmodel::Decimal(m + 1));
  list(GetLanguageText(kTextLostNormalMacros), names);
  auto pairs = [](const std::vector<std::pair<int, int>>& numbers) {
    std::vector<CString> out;
    for (const auto& [a, b] : numbers) {
      CString name;
      name.Format(L"%d-%d", a + 1, b + 1);
      out.push_back(name);
    }
    return out;
  };
  list(GetLanguageText(kTextLostFireInputs), pairs(carried.m_LostFireInputs));
  list(GetLanguageText(kTextLostRMMacros), pairs(carried.m_LostRMMacros));
  // Schedule entries by weekday and name; those of the named sets after their set's name.
  std::vector<CString> entries, setEntries;
  for (const auto& entry : carried.m_LostEntries) {
    const int day = entry.day >= 0 && entry.day < WEEK_DAYS ? entry.day : 0;
    const CString name = GetLanguageText(kTextDays[day]) + L" " + entry.name;
    if (entry.set.IsEmpty()) entries.push_back(name);
    else setEntries.push_back(L"[" + entry.set + L"] " + name);
  }
  list(GetLanguageText(kTextLostEntries), entries);
  list(GetLanguageText(kTextLostSetEntries), setEntries);
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = GetLanguageText(kTextZonesLost);
  box.m_strLine2 = lost;
  box.DoModal();
  g_EventLog.LogEvent(L" System : ", L"Zones of the old layout left: %s", logged);
}

void CSettings_Device_Wnd::ShowSubPage(int sub) {
  if (sub == m_nSubPage || sub < 0 || sub > 1) return;
  m_nSubPage = sub;
  m_InputWnd.ShowWindow(sub == 0 ? SW_SHOW : SW_HIDE);
  m_OutputWnd.ShowWindow(sub == 1 ? SW_SHOW : SW_HIDE);
  Invalidate(FALSE);
}

void CSettings_Device_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (m_bShown) DrawScreen(&dc, 0, 0);
  if (m_nPressed == 0) kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Setting_Device_preset[1], m_rcFirstNames.left,
                                          m_rcFirstNames.top);
}

void CSettings_Device_Wnd::OnLButtonDown(UINT, CPoint point) {
  if (m_rcInputTab.PtInRect(point)) {
    ShowSubPage(0);
  } else if (m_rcOutputTab.PtInRect(point)) {
    ShowSubPage(1);
  } else if (m_rcFirstNames.PtInRect(point) && !g_GrolbalControl.m_bEnglish) {
    m_nPressed = 0;
    Invalidate(FALSE);
  }
}

void CSettings_Device_Wnd::OnLButtonUp(UINT, CPoint) {
  if (m_nPressed != 0) return;
  m_nPressed = -1;
  Invalidate(FALSE);
  if (!m_pFirstNames) {
    m_pFirstNames = std::make_unique<CPresetName>();
    m_pFirstNames->Create(CPresetName::IDD, this);
  }
  m_pFirstNames->LoadDeviceNames();
  m_pFirstNames->ShowWindow(SW_SHOW);
}

LRESULT CSettings_Device_Wnd::OnOutputChannelSwitched(WPARAM wParam, LPARAM lParam) {
  const int k = static_cast<int>(wParam);
  if (k < 0 || k >= MAX_OUTPUT) return 0;
  m_InputWnd.m_bRowOn[k] = lParam ? 1 : 0;
  m_InputWnd.EnableOrderRow(k, lParam != 0);
  return 0;
}
