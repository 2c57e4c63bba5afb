// The remote client for system tests of the console's side: the Norrin-Monitor application (its
// view, local link, audio server start and log-in dialog, on the real clock, without a presenter)
// with an operator who reads orders from standard input, one a line, and answers each on standard
// output with one line:
//   login <address> <port> <id> <password>   types the four fields and presses the log-in button
//   logout  clicks the link lamp beside the padlock (the log-out question is answered OK); "ok"
//   state   "state <logged out> <slot> <operation screen shown> <progress popup> <status line>"
//   zones   "zones <count>" and each downloaded zone name, tab-separated
//   zoneon <zone> <source>   on the operation screen: clicks the source on the source panel, the
//           zone's cell on the grid (its page first) and ON; "ok <the last message shown>", or
//           "noscreen" or "nolink" (no datagram for 2 s) without a click
//   zoneoff  on the operation screen: clicks OFF on the grid (the zones still selected go off);
//           answers as zoneon
//   darkon <zone> <source> <ms>   waits up to ms for the link lamp to go dark, then clicks as zoneon
//           does: "dark <ms waited> <the last message shown>", or "lit" without a click
//   preset <preset>   on the operation screen: clicks the preset's key on its page and double-clicks
//           it (the preset runs); answers as zoneon
//   lamp    "lamp <link lamp>"
//   marked  "marked <the preset marked as running> <the output strips' 8 levels>"
//   cell <zone>   "cell <sources> <playing> <request lock> <drawing thread's redraws>" of the grid
//   mic [click]   on the operation screen: clicks the system panel's microphone switch when asked;
//           "mic <switch on>", or "noscreen"
//   cdtrack <player> <track>   on the operation screen: clicks the control page's device tab, the
//           CD player's button, the track's figures on the keypad and enter; "ok <the last message
//           shown>", or "noscreen"
//   cd      "cd <player shown> <state> <track> <track count>" of the CD player panel and the colours
//           (hex) its three track figure cells show
//   quit    closes the program (also at the end of the input)
// Texts go out as UTF-8; message boxes are answered with OK at once.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/base/codepage.h"
#include "platform/gdi/surface.h"
#include "platform/ui/uihost.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/NorrinMonitor.h"
#include "remoteclient/NorrinMonitorView.h"
#include "remoteclient/SystemConfig.h"

namespace {

// The grid's ON and OFF keys.
const CRect kOnAirRect0{428, 498, 544, 533}, kOnAirRect1{564, 498, 680, 533};

std::string Utf8(const CString& text) { return kbase::WideToUtf8(std::wstring_view(text.GetString())); }
CString Wide(const std::string& text) { return CString(kbase::Utf8ToWide(text).c_str()); }

// One line of the input, if one is complete; the messages keep flowing while none is.
bool NextLine(std::string& pending, std::string& line, bool& ended) {
  for (;;) {
    const auto eol = pending.find('\n');
    if (eol != std::string::npos) {
      line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      return true;
    }
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0) return false;
    char buf[512];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) {
      ended = true;
      return false;
    }
    pending.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main() {
  CNorrinMonitorApp app;
  if (!app.InitInstance()) return 1;
  auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
  auto* view = frame ? dynamic_cast<CNorrinMonitorView*>(frame->GetActiveView()) : nullptr;
  if (!view) return 2;
  std::string pending, line;
  bool ended = false;
  CString lastMessage = L"-";
  kui::SetModalHook([&](const kui::ModalInfo& info) {
    lastMessage = info.text;
    if (info.dialog) info.dialog->EndDialog(IDOK);
  });
  auto click = [](CWnd& w, CPoint p) {
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  };
  while (!ended) {
    kui::PumpUntilIdle();
    if (!NextLine(pending, line, ended)) {
      ::usleep(5000);
      continue;
    }
    std::istringstream words(line);
    std::string order;
    words >> order;
    if (order == "quit") break;
    if (order == "login" && view->m_pLoginDlg) {
      std::string address, port, id, password;
      words >> address >> port >> id >> password;
      CLoginDlg* login = view->m_pLoginDlg;
      login->m_editAddress.SetWindowText(Wide(address));
      login->m_editPort.SetWindowText(Wide(port));
      login->m_editId.SetWindowText(Wide(id));
      login->m_editPassword.SetWindowText(Wide(password));
      login->m_nPressed = 0;
      login->DoButtonAction();
      login->m_nPressed = -1;
      std::cout << "ok" << std::endl;
    } else if (order == "logout") {
      click(*view, CNorrinMonitorView::kLogoutSpot.CenterPoint());
      std::cout << "ok" << std::endl;
    } else if (order == "state") {
      const bool shown = view->m_bManagerCreated && view->m_ManagerWnd.IsWindowVisible();
      std::cout << "state " << int(view->m_bLoggedOut) << ' ' << g_SystemConfig.m_nUnitNumber << ' ' << int(shown) << ' '
                << int(view->m_pProgressDlg != nullptr) << ' '
                << (view->m_pLoginDlg ? Utf8(view->m_pLoginDlg->m_strStatus) : std::string()) << std::endl;
    } else if (order == "zones") {
      std::cout << "zones " << g_SystemConfig.m_nZoneCount;
      for (int z = 0; z < g_SystemConfig.m_nZoneCount && z < kClientZones; ++z)
        std::cout << '\t' << Utf8(FieldText(g_SystemConfig.m_Zones[z].m_szName));
      std::cout << std::endl;
    } else if (order == "zoneon" || order == "darkon" || order == "zoneoff") {
      int zone = 0, source = 0, ms = 0;
      if (order != "zoneoff") words >> zone >> source;
      if (order == "darkon") words >> ms;
      CManagerWnd& screen = view->m_ManagerWnd;
      CManager_Group_Wnd& grid = screen.m_wndGroup;
      const int pos = zone >= 0 && zone < kClientZones ? grid.m_nZonePos[zone] : -1;
      if (!view->m_bManagerCreated || !screen.IsWindowVisible() || pos < 0 || source < 0 || source > 9) {
        std::cout << "noscreen" << std::endl;
        continue;
      }
      const auto start = std::chrono::steady_clock::now();
      auto waited = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      };
      if (order == "darkon") {
        while (g_SystemControl.m_nLinkLamp && waited() < ms) {
          kui::PumpUntilIdle();
          ::usleep(2000);
        }
        if (g_SystemControl.m_nLinkLamp) {
          std::cout << "lit" << std::endl;
          continue;
        }
      } else if (!g_SystemControl.m_nLinkLamp) {
        std::cout << "nolink" << std::endl;
        continue;
      }
      const long long dark = waited();
      lastMessage = L"-";
      if (order == "zoneoff") {
        click(grid, kOnAirRect1.CenterPoint());
      } else {
        click(screen.m_wndSource, CPoint(140 + 74 * source, 60));
        if (grid.m_nPage != pos / 64) click(grid, CPoint(170 + 40 * (pos / 64), 510));
        click(grid, CPoint(156 + 91 * (pos % 64 % 8) + 45, 43 + 56 * (pos % 64 / 8) + 20));
        click(grid, kOnAirRect0.CenterPoint());
      }
      if (order == "darkon")
        std::cout << "dark " << dark << ' ' << Utf8(lastMessage) << std::endl;
      else
        std::cout << "ok " << Utf8(lastMessage) << std::endl;
    } else if (order == "preset") {
      int preset = -1;
      words >> preset;
      CManagerWnd& screen = view->m_ManagerWnd;
      CManager_Preset_Wnd& panel = screen.m_wndPreset;
      if (!view->m_bManagerCreated || !screen.IsWindowVisible() || preset < 0 || preset >= 12) {
        std::cout << "noscreen" << std::endl;
      } else if (!g_SystemControl.m_nLinkLamp) {
        std::cout << "nolink" << std::endl;
      } else {
        lastMessage = L"-";
        if (panel.m_nPage != preset / 6) click(panel, CManager_Preset_Wnd::kPageRect[preset / 6].CenterPoint());
        const CPoint at = CManager_Preset_Wnd::kCellRect[preset % 6].CenterPoint();
        click(panel, at);
        panel.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        std::cout << "ok " << Utf8(lastMessage) << std::endl;
      }
    } else if (order == "lamp") {
      std::cout << "lamp " << int(g_SystemControl.m_nLinkLamp) << std::endl;
    } else if (order == "marked") {
      CManagerWnd& screen = view->m_ManagerWnd;
      if (!view->m_bManagerCreated || !screen.m_wndControl.m_pOutput) {
        std::cout << "noscreen" << std::endl;
        continue;
      }
      std::cout << "marked " << screen.m_wndPreset.m_nCurrent;
      for (int o = 0; o < 8; ++o) std::cout << ' ' << screen.m_wndControl.m_pOutput->m_nLevel[o];
      std::cout << std::endl;
    } else if (order == "mic") {
      std::string clicked;
      words >> clicked;
      CManagerWnd& screen = view->m_ManagerWnd;
      if (!view->m_bManagerCreated || !screen.IsWindowVisible()) {
        std::cout << "noscreen" << std::endl;
      } else {
        if (clicked == "click") click(screen.m_wndEtc, CManager_ETC_Wnd::kMicRect.CenterPoint());
        std::cout << "mic " << int(screen.m_wndEtc.m_bMic) << std::endl;
      }
    } else if (order == "cdtrack") {
      int player = -1, track = 0;
      words >> player >> track;
      CManager_Control_Wnd& page = view->m_ManagerWnd.m_wndControl;
      if (!view->m_bManagerCreated || !view->m_ManagerWnd.IsWindowVisible() || !page.m_pCD || player < 0 ||
          player >= CManager_Control_CDP::kPlayers || track <= 0) {
        std::cout << "noscreen" << std::endl;
      } else {
        lastMessage = L"-";
        click(page, CManager_Control_Wnd::kTabRect[3].CenterPoint());
        CManager_Control_CDP& cd = *page.m_pCD;
        click(cd, CManager_Control_CDP::kPlayerRect[player].CenterPoint());
        for (char figure : std::to_string(track))
          click(cd, CManager_Control_CDP::PadRect(figure == '0' ? 9 : figure - '1').CenterPoint());
        click(cd, CManager_Control_CDP::PadRect(11).CenterPoint());
        std::cout << "ok " << Utf8(lastMessage) << std::endl;
      }
    } else if (order == "cd") {
      const CManager_Control_CDP* cd = view->m_bManagerCreated ? view->m_ManagerWnd.m_wndControl.m_pCD.get() : nullptr;
      if (!cd) {
        std::cout << "noscreen" << std::endl;
        continue;
      }
      const int p = cd->m_nPlayer;
      std::cout << "cd " << p << ' ' << cd->m_nState[p] << ' ' << cd->m_nTrack[p] << ' ' << cd->m_nTrackCount[p];
      HWND top = ::GetAncestorTop(cd->m_hWnd);
      for (const CRect& r : CManager_Control_CDP::kDigitRect) {
        POINT at = r.CenterPoint();
        ::MapWindowPoints(cd->m_hWnd, top, &at, 1);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(kui::GetWindowSurface(top)->GetColor(at.x, at.y)));
        std::cout << ' ' << hex;
      }
      std::cout << std::endl;
    } else if (order == "cell") {
      int zone = 0;
      words >> zone;
      std::lock_guard lk(g_csGrid);
      const _client_zone& z = g_SystemConfig.m_Zones[zone >= 0 && zone < kClientZones ? zone : 0];
      std::cout << "cell " << z.m_wSources << ' ' << int(z.m_bState[9]) << ' ' << int(g_SystemConfig.m_bRemoteLock)
                << ' ' << (view->m_bManagerCreated ? view->m_ManagerWnd.m_wndGroup.m_nThreadRedraws.load() : 0)
                << std::endl;
    } else {
      std::cout << "unknown" << std::endl;
    }
  }
  app.m_pMainWnd->DestroyWindow();
  kui::PumpUntilIdle();
  return app.ExitInstance();
}
