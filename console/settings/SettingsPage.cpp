/*
 * Provides the steps the settings pages share when saving: refusing while a channel is busy,
 * requesting the tables, and reporting success or a failed write. The outcome of failed writes is
 * kept in one static counter for all pages, which a caller compares before and after a save.
 */
#include "console/settings/SettingsPage.h"

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/sys/clock.h"

namespace {
constexpr int kTextBusy = 9;
constexpr const wchar_t* kSystemCategory = L" System : ";
}  // namespace

CSettingsPage::CSettingsPage() : m_bShown(0), m_pNetwork(nullptr) {}
CSettingsPage::~CSettingsPage() = default;

void CSettingsPage::ShowExtraWindows(bool) {}

bool CSettingsPage::QuestionsOn() { return g_SystemConfig.m_bMessageSet != 0; }

bool CSettingsPage::RefuseWhileBusy() {
  // One channel with a nonzero state is enough; the box appears once, for the first one found.
  for (const _output_channel& channel : g_SystemConfig.m_OutputChannels) {
    if (channel.wState == 0) continue;
    CMessage_Dlg box;
    box.m_nFontSize = 11;
    box.m_strLine1 = GetLanguageText(kTextBusy);
    box.DoModal();
    return true;
  }
  return false;
}

void CSettingsPage::RequestTables(std::initializer_list<int> tables) {
  // Numbers outside the table range are skipped. The flags are set before the request goes out,
  // and they stay set when there is no link object.
  for (int t : tables)
    if (t >= 0 && t < SEND_TABLE_COUNT) g_GrolbalControl.m_bSendTable[t] = 1;
  if (m_pNetwork) m_pNetwork->SendTableKeyRequest();
}

void CSettingsPage::ReportSaved(int text, const CString& logText, bool pauseOnOk, int fontSize) {
  // The box is modal, so the log entry is written only after it closes, whichever way that
  // happens.
  if (ShowSavedBox(text, fontSize) == IDOK && pauseOnOk) Sleep(100);
  g_EventLog.LogEvent(kSystemCategory, L"%s", logText);
}

INT_PTR CSettingsPage::ShowSavedBox(int text, int fontSize) {
  CMessage_Dlg box;
  box.m_nFontSize = fontSize;
  box.m_strLine1 = GetLanguageText(text);
  return box.DoModal();
}

int CSettingsPage::s_nWriteFailures = 0;

void CSettingsPage::ReportWriteFailed(const CString& what) {
  // Counted before the box opens, so the failure is already on record while the operator reads the
  // message.
  ++s_nWriteFailures;
  ShowWriteFailedBox(what);
}
