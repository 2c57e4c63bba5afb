// The main view's part of the session: the log-in sent, the audio server's reports shown in the
// log-in dialog, the download's progress popup and its end, and the session's end.
#include "platform/sys/clock.h"
#include "platform/ui/uihost.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/NorrinMonitorView.h"
#include "remoteclient/ProgressDlg.h"
#include "remoteclient/SystemConfig.h"

namespace {
constexpr int kTextLinkEnded = 26, kTextClosedByConsole = 27;
}  // namespace

LRESULT CNorrinMonitorView::OnSendLogin(WPARAM, LPARAM) {
  m_Network.SendLogin(g_SystemConfig.m_strServerIP, g_SystemConfig.m_nServerPort, g_SystemConfig.m_strUserID,
                      g_SystemConfig.m_strPassword);
  return 0;
}

// The audio server's reports of the log-in and the session (the value, control or microphone
// link, is not looked at).
LRESULT CNorrinMonitorView::OnLoginResult(WPARAM wParam, LPARAM) {
  if (!m_pLoginDlg || !::IsWindow(m_pLoginDlg->m_hWnd)) return 0;
  const int code = static_cast<int>(wParam);
  switch (code) {
    case 21: case 20: case 17: case 1: {
      const int text = code == 21 ? 21 : code == 20 ? 22 : code == 17 ? 23 : 24;
      m_pLoginDlg->SetStatus(GetLanguageText(text));
      m_pLoginDlg->StopWaitAnimation();
      return 0;
    }
    case 3:
      m_pLoginDlg->SetStatus(GetLanguageText(25));
      m_pLoginDlg->StopWaitAnimation();
      m_pLoginDlg->ShowWindow(SW_HIDE);
      m_bSessionOpen = 1;
      DeleteProgressDialog();
      m_pProgressDlg = new CProgressDlg();
      m_pProgressDlg->Create(this);
      m_pProgressDlg->ShowWindow(SW_SHOW);
      m_pProgressDlg->DrawBackground();
      return 0;
    default: {
      CString text;
      if (code == 6)
        text = GetLanguageText(kTextLinkEnded);
      else
        text.Format(L"Unknown error : %02x", code);
      m_pLoginDlg->SetStatus(text);
      m_Network.SendAudioCapture(TRUE);
      g_SystemControl.m_bAudioLinkOK = 1;
      m_pLoginDlg->StopWaitAnimation();
      return 0;
    }
  }
}

LRESULT CNorrinMonitorView::OnBusyClear(WPARAM, LPARAM) {
  g_SystemControl.m_bAudioLinkOK = 0;
  return 0;
}

LRESULT CNorrinMonitorView::OnSessionEnd(WPARAM wParam, LPARAM) {
  EndSession(wParam != 0 ? 1 : 0);
  return 0;
}

void CNorrinMonitorView::EndSession(int nReason) {
  // The audio server reports the end of a session that the console closed as well, after the
  // log-out below: the console's reason stays on the status line.
  if (nReason == 0 && !m_bSessionOpen && g_SystemConfig.m_nUnitNumber == 0 && m_bLoggedOut) return;
  m_bSessionOpen = 0;
  if (nReason == 1) m_Network.SendLogout();
  if (m_pLoginDlg && ::IsWindow(m_pLoginDlg->m_hWnd)) {
    m_pLoginDlg->StopWaitAnimation();
    m_pLoginDlg->SetStatus(GetLanguageText(nReason == 1 ? kTextClosedByConsole : kTextLinkEnded));
  }
  KillTimer(TIMER_SHOW_OPERATION);
  m_bLoggedOut = 1;
  Invalidate();
  ShowLogInDialog();
  if (m_bManagerCreated && m_ManagerWnd.IsWindowVisible()) {
    m_ManagerWnd.ShowWindow(SW_HIDE);
    ResetStripsAtSessionEnd();
    HideMonitorPopups();
    // The microphone streams only from the operation screen: it stops with it, and the next
    // session starts with the PC microphone off.
    m_ManagerWnd.m_wndEtc.ResetMic();
    m_Network.SendAudioCapture(TRUE);
    g_SystemControl.m_bAudioLinkOK = 1;
  }
  // Reset at every end, also before the operation screen exists (a link lost during the first
  // download): otherwise the log-in would be refused with "session open" until a restart. A
  // download that was under way ends with its popup.
  DeleteProgressDialog();
  m_Network.ResetSession();
  {
    // The next session may send zone requests at once: nothing on the link is acknowledged, so an
    // answer lost in this session must not block the grid in the next.
    std::lock_guard lk(g_csGrid);
    g_SystemConfig.m_bRemoteLock = 1;
  }
}

void CNorrinMonitorView::DeleteProgressDialog() {
  delete m_pProgressDlg;  // destroys its window
  m_pProgressDlg = nullptr;
}

// ---- the download's progress ------------------------------------------------------------------

LRESULT CNorrinMonitorView::OnConfigProgress(WPARAM wParam, LPARAM lParam) {
  if (!m_pProgressDlg) return 0;
  static const wchar_t* const kTexts[] = {
      L"Zone info receive",   L"Zone Name receive",   L"Group info receive", L"Group name receive",
      L"Source info receive", L"Preset name receive", L"Preset info receive", L"Brak info receive",
      L"Output info receive", L"Volume info receive", nullptr,               L"System info receive",
      L"CDP Status info receive"};
  const int percent = static_cast<int>(lParam);
  if (wParam >= 0x60 && wParam <= 0x6C) {
    if (const wchar_t* text = kTexts[wParam - 0x60]) m_pProgressDlg->SetProgress(percent, text);
    return 0;
  }
  if (wParam != 0x6F) return 0;  // 0x6D, 0x6E and the rest: nothing
  CreateOperationScreen();
  for (int p = 50; p <= 99; ++p) {
    ::Sleep(10);
    m_pProgressDlg->SetProgress(p, L"Config apply...");
  }
  m_pProgressDlg->ShowWindow(SW_HIDE);
  DeleteProgressDialog();
  ShowPowerState(g_SystemControl.m_bPowerOn);
  ReleaseGridThread();
  g_SystemControl.m_bAudioLinkOK = 1;
  SetTimer(TIMER_SHOW_OPERATION, 100, nullptr);
  return 0;
}
