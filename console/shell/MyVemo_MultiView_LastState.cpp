// The saved operating state: Last.cfg written when the view goes, read when the controller's
// levels first arrive, and the replay of the remote-microphone events that changed meanwhile.
#include "console/config/AppPath.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/MyVemo_MultiView.h"
#include "platform/fs/fs.h"

namespace {

CString LastStatePath() {
  CString path;
  path.Format(L"%s\\Last.cfg", g_szAppPath);
  return path;
}

}  // namespace

void CMyVemo_MultiView::SaveLastState() {
  klast::Image image;
  image.nWeek = g_SystemConfig.m_nWeek;
  image.nListInWeek = g_SystemConfig.m_nListInWeek;
  for (int r = 0; r < klast::kRemoteMics; ++r)
    for (int m = 0; m < klast::kMacros; ++m) image.flags[r][m] = g_Network.m_bEventLamp[r][m];
  for (int u = 0; u < klast::kLumoUnits; ++u) image.lumo[u] = g_Network.GetLumoInput(u);
  std::copy(std::begin(m_CdpBlock), std::end(m_CdpBlock), std::begin(image.cdp));
  image.nLastPD = g_GrolbalControl.m_nLastPD;
  const auto bytes = klast::Encode(image);
  // Written whole under another name and renamed: a crash never leaves half a file.
  const CString path = LastStatePath();
  kfs::WriteWholeFile(std::wstring_view(path.GetString()), bytes.data(), bytes.size());
  CString lastPd;
  lastPd.Format(L"%d", static_cast<int>(g_GrolbalControl.m_nLastPD));
  g_INIManager.WriteString(0, L"ETC", L"LAST PD", lastPd);
}

void CMyVemo_MultiView::LoadLastState() {
  const CString path = LastStatePath();
  if (auto bytes = kfs::ReadAll(std::wstring_view(path.GetString()))) {
    klast::Image image;
    image.nWeek = g_SystemConfig.m_nWeek;
    image.nListInWeek = g_SystemConfig.m_nListInWeek;
    std::copy(&m_SavedEventFlags[0][0], &m_SavedEventFlags[0][0] + sizeof m_SavedEventFlags, &image.flags[0][0]);
    std::copy(std::begin(m_SavedLumoInput), std::end(m_SavedLumoInput), std::begin(image.lumo));
    std::copy(std::begin(m_CdpBlock), std::end(m_CdpBlock), std::begin(image.cdp));
    image.nLastPD = g_GrolbalControl.m_nLastPD;
    klast::Decode(bytes->data(), bytes->size(), image);
    // The schedule position indexes the week table.
    klast::CheckSchedulePosition(image);
    g_SystemConfig.m_nWeek = image.nWeek;
    g_SystemConfig.m_nListInWeek = image.nListInWeek;
    std::copy(&image.flags[0][0], &image.flags[0][0] + sizeof image.flags, &m_SavedEventFlags[0][0]);
    std::copy(std::begin(image.lumo), std::end(image.lumo), std::begin(m_SavedLumoInput));
    std::copy(std::begin(image.cdp), std::end(image.cdp), std::begin(m_CdpBlock));
    g_GrolbalControl.m_nLastPD = image.nLastPD;
  }
  ::SendMessage(g_SystemConfig.g_hWndManager, WM_LAST_STATE_LOADED, 0, 0);
}

LRESULT CMyVemo_MultiView::OnVolumeReceived(WPARAM, LPARAM) {
  LoadLastState();
  g_GrolbalControl.m_bLevelsReceived = 1;
  SetTimer(TIMER_REPLAY, 500);
  return 0;
}

void CMyVemo_MultiView::ReplayEventFlags() {
  const HWND manager = g_SystemConfig.g_hWndManager;
  for (int r = 0; r < klast::kRemoteMics; ++r) {
    for (int m = 0; m < klast::kMacros; ++m) {
      std::atomic<BYTE>& current = g_Network.m_bEventLamp[r][m];
      BYTE& saved = m_SavedEventFlags[r][m];
      const BYTE c = current;
      if (c == saved) continue;
      if (c != 0 && saved == 0) {
        // The operation screen switches on every set flag of the microphone: one message will do.
        ::SendMessage(manager, WM_NET_EVENT_STATE, static_cast<WPARAM>(r), 1);
        break;
      }
      if (c != 0) break;  // both set, but not alike
      // On at exit, off now: the screen switches off what it finds set during the message.
      current = 1;
      ::SendMessage(manager, WM_NET_EVENT_STATE, static_cast<WPARAM>(r), 0);
      current = 0;
      saved = 0;
    }
  }
}
