#pragma once
// The main view's part in the link for the tests of other screens: what the receiver hands to the
// interface thread (table keys, scenario keys, the scenario download's acknowledgements) is run
// on this window's thread, as the main view runs it.
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "platform/ui/ui.h"

namespace klinktest {

class CLinkViewWnd : public CWnd {
 public:
  CNetwork_Wnd* net = nullptr;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (!net) return CWnd::WindowProc(m, w, l);
    switch (m) {
      case WM_NET_TABLE_KEYS: net->SynchroniseTables(); return 0;
      case WM_NET_SCENARIO_ANSWER: net->OnScenarioKeys(); return 0;
      case WM_NET_SCENARIO_ACK: net->OnScenarioAcknowledged(static_cast<BYTE>(w)); return 0;
      default: return CWnd::WindowProc(m, w, l);
    }
  }
};

}  // namespace klinktest
