// The main view as the receiver of the link's system-level notices (Lumo unit state, the
// communication alarm, scenario keys, the on-air list, stop-on-air requests, the end of the
// version listing), the poll of the ten Lumo units, and the console's shut-down.
#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/Dlg_Version.h"
#include "console/config/LanguageText.h"
#include "console/shell/LoginDlg.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/MyVemo_MultiView.h"
#include "platform/audio/audio.h"
#include "platform/sys/clock.h"
#include "platform/ui/pictureex.h"

namespace {

const wchar_t* const kSystem = L" System : ";
constexpr int kAlarmVolume = 90;
constexpr int kEnglishFirstLine = 21;  // characters of the close question's first line in English
enum Text { kTextCloseQuestion = 5, kTextScenarioEng = 139, kTextScenarioKor1 = 140, kTextScenarioKor2 = 141 };
constexpr DWORD kBeforeClosingMs = 100, kAfterClosingMs = 500;

CString AlarmFile() {
  CString path;
  path.Format(L"%s\\beep_n.wav", g_szAppPath);
  return path;
}

// No output channel carries anything and the PD units are not in use: the system may be switched
// off.
bool SystemIdle() {
  for (const _output_channel& out : g_SystemConfig.m_OutputChannels)
    if (out.wState != 0) return false;
  return g_SystemConfig.m_Monitoring.bUse[0] == 0;
}

}  // namespace

// ---- Lumo unit poll ---------------------------------------------------------------------------

void CMyVemo_MultiView::CopyLumoLabel(int u) {
  if (!m_pVersionDlg || u < 0 || u >= CDlg_Version::kLumoUnits) return;
  m_pVersionDlg->m_strLumoLabel[u] = g_Network.GetLumoName(u);
  if (::IsWindow(m_pVersionDlg->m_hWnd)) m_pVersionDlg->Invalidate(FALSE);
}

void CMyVemo_MultiView::PollLumoUnit() {
  // The unit asked one step earlier is examined now; its answer has reset its counter.
  const int u = m_nLumoPollUnit;
  const int fault = g_SystemConfig.m_nLumoFaultCount;
  // The link's receiver resets the counter at each answer, and logs the unit's return when it
  // finds it counted out: every change here is one step with the value it saw, so an answer and
  // this check never undo one another, and the two lines of a unit always come in turn.
  std::atomic<int>& left = g_SystemConfig.m_nLumoFaultLeft[u];
  if (left == fault) {
    // Written while the counter still says "not reported": an answer now finds nothing to log.
    g_EventLog.LogEvent(kSystem, L"%s ID:%d Disconnected.", L"Lumo", u + 1);
    // Reported and labelled in one step: an answer after it relabels the unit, one before it
    // keeps this from happening.
    if (g_Network.LumoCountedOut(u, fault)) {
      SendMessage(WM_NET_COMM_ALARM, 0, 0);
      CopyLumoLabel(u);
    } else {
      // The answer came while the line was written: the unit is back already.
      g_EventLog.LogEvent(kSystem, L"%s ID:%d Connected.", L"Lumo", u + 1);
    }
  }
  if (g_SystemConfig.m_bLumoUsed[u]) {
    int seen = left;
    while (seen <= fault && !left.compare_exchange_weak(seen, seen + 1)) {
    }
  }
  const int next = u >= CNetwork_Wnd::kLumoUnits - 1 ? 0 : u + 1;
  m_nLumoPollUnit = next;
  if (g_SystemConfig.m_bLumoUsed[next]) g_Network.SendLumoStatusRequest(next);
}

LRESULT CMyVemo_MultiView::OnLumoState(WPARAM wParam, LPARAM) {
  CopyLumoLabel(static_cast<int>(wParam));
  return 0;
}

// ---- link notices -----------------------------------------------------------------------------

LRESULT CMyVemo_MultiView::OnCommAlarm(WPARAM, LPARAM) {
  if (!g_SystemConfig.m_bErrorBeep) return 0;
  if (!m_pBeepPlayer) {
    m_pBeepPlayer = kaudio::CreatePlayer();
    if (!m_pBeepPlayer) return 0;
    m_pBeepPlayer->OpenFile(AlarmFile().GetString(), kaudio::kFormatAutodetect);  // missing: no sound
  }
  // From the beginning at every alarm, once.
  m_pBeepPlayer->Stop();
  m_pBeepPlayer->SetPlayerVolume(kAlarmVolume, kAlarmVolume);
  m_pBeepPlayer->Play();
  return 0;
}

LRESULT CMyVemo_MultiView::OnConnectList(WPARAM, LPARAM) {
  if (!m_pOnAirAnim || !::IsWindow(m_pOnAirAnim->m_hWnd)) return 0;
  switch (g_Network.GetOnAirCount()) {
    case 1:
      if (!m_pOnAirAnim->IsPlaying()) {
        m_pOnAirAnim->ShowWindow(SW_SHOW);
        m_pOnAirAnim->Draw();
      }
      break;
    case 0:
      m_pOnAirAnim->Stop();
      m_pOnAirAnim->ShowWindow(SW_HIDE);
      break;
    default:
      break;  // more entries: the animation keeps its state
  }
  return 0;
}

LRESULT CMyVemo_MultiView::OnStopOnAirRequest(WPARAM, LPARAM) {
  if (g_GrolbalControl.m_StopOnAirRequest.szUserID[0] != L'\0') g_Network.SendClientDisconnect();
  return 0;
}

// The controller's table keys came: the changed tables go from this thread, which owns the
// configuration they are built from.
LRESULT CMyVemo_MultiView::OnTableKeys(WPARAM, LPARAM) {
  g_Network.SynchroniseTables();
  return 0;
}

// A remote client's download request: answered from this thread, which owns the configuration.
LRESULT CMyVemo_MultiView::OnRemoteDownload(WPARAM wParam, LPARAM lParam) {
  g_Network.AnswerDownload(static_cast<BYTE>(wParam), static_cast<int>(lParam));
  return 1;
}

// The scenario keys and the acknowledgements of the scenario download: the download reads the
// scenarios, which this thread owns.
LRESULT CMyVemo_MultiView::OnScenarioAnswer(WPARAM, LPARAM) {
  g_Network.OnScenarioKeys();
  return 0;
}

LRESULT CMyVemo_MultiView::OnScenarioAck(WPARAM wParam, LPARAM) {
  g_Network.OnScenarioAcknowledged(static_cast<BYTE>(wParam));
  return 0;
}

LRESULT CMyVemo_MultiView::OnScenarioKeys(WPARAM, LPARAM) {
  g_Network.ComputeScenarioKeys();
  bool same = true;
  for (int k = 0; k < CNetwork_Wnd::kScenarioKeys && same; ++k)
    same = g_Network.m_wScenarioKeyCalc[k].load() == g_Network.m_wScenarioKey[k].load();
  if (same) return 0;
  // The link sends every scenario again at the next key answer.
  g_GrolbalControl.m_bScenarioKeysDiffer = 1;
  CMessage_Dlg box;
  box.m_nFontSize = 12;
  if (g_GrolbalControl.m_bEnglish) {
    box.m_strLine1 = GetLanguageText(kTextScenarioEng);
  } else {
    box.m_strLine1 = GetLanguageText(kTextScenarioKor1);
    box.m_strLine2 = GetLanguageText(kTextScenarioKor2);
  }
  box.DoModal();
  return 0;
}

LRESULT CMyVemo_MultiView::OnClearDeviceFlags(WPARAM, LPARAM) {
  g_GrolbalControl.m_bVersionListing = 0;
  // Registers 8 to 11, the start of the version text: a later listing shows only fresh answers.
  for (int kind = 0; kind < CNetwork_Wnd::kUnitKinds; ++kind)
    for (int u = 0; u < CNetwork_Wnd::kKinds[kind].units; ++u)
      if (CZRProtocolCtrl* unit = g_Network.UnitCtrl(kind, u)) unit->ClearVersionText();
  return 0;
}

// ---- shut-down --------------------------------------------------------------------------------

void CMyVemo_MultiView::ShutDown() {
  // One at a time: a close request while the log-in or the question is up is dropped.
  if (m_bClosingSystem || m_bAskingToClose) return;
  m_bAskingToClose = true;
  const bool yes = AskToClose();
  m_bAskingToClose = false;
  if (yes) CloseSystem();
}

bool CMyVemo_MultiView::AskToClose() {
  {
    CLoginDlg login;
    if (login.DoModal() != IDOK) return false;
  }
  CDlg_StopOnAir question;
  question.m_nLineMode = 2;
  const CString text = GetLanguageText(kTextCloseQuestion);
  if (g_GrolbalControl.m_bEnglish) {
    question.m_strText[0] = text.Left(kEnglishFirstLine);
    question.m_strText[1] = text.GetLength() > kEnglishFirstLine ? text.Mid(kEnglishFirstLine) : CString();
  } else {
    question.m_strText[0] = text;
  }
  return question.DoModal() == IDOK;
}

void CMyVemo_MultiView::CloseSystem() {
  if (m_bClosingSystem) return;
  m_bClosingSystem = true;
  m_EMRouterWnd.EndBypass();  // a bypass held by an open box ends while the link still runs
  if (SystemIdle()) g_Network.SendPowerOnOff(FALSE);
  // The link module setup tool goes with the console.
  if (HWND setupTool = ::FindWindow(nullptr, L"Kov")) ::PostMessage(setupTool, WM_CLOSE, 0, 0);
  ::Sleep(kBeforeClosingMs);
  g_Network.SendConsoleClosing();  // the audio server quits
  ::Sleep(kAfterClosingMs);
  g_Network.StopThreads();  // each thread waited for a bounded time, none killed
  KillTimer(TIMER_CLOCK);
  if (CWnd* frame = MainFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}
