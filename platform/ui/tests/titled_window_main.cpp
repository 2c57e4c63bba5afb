// A program with one titled top-level window, for the cross-process window title tests. It
// writes "ready" once the window exists, then one line per request it sees: "show <0|1>",
// "active", "close"; it ends when the window is closed.
#include <cstdio>

#include "platform/base/codepage.h"
#include "platform/ui/ui.h"

namespace {

class CTitledWnd : public CWnd {
 protected:
  afx_msg void OnClose() {
    std::printf("close\n");
    std::fflush(stdout);
    DestroyWindow();
  }
  afx_msg void OnShowWindow(BOOL show, UINT) {
    std::printf("show %d\n", show ? 1 : 0);
    std::fflush(stdout);
  }
  afx_msg void OnActivate(UINT state, CWnd*, BOOL) {
    if (state) {
      std::printf("active\n");
      std::fflush(stdout);
    }
  }
  afx_msg void OnDestroy() {
    CWnd::OnDestroy();
    ::PostQuitMessage(0);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTitledWnd, CWnd)
  ON_WM_CLOSE()
  ON_WM_SHOWWINDOW()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CTitledWnd wnd;
  if (!wnd.CreateEx(0, nullptr, kbase::Utf8ToWide(argv[1]).c_str(), WS_OVERLAPPED, 0, 0, 120, 80, nullptr, 0))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (::GetMessage(&m)) ::DispatchMessage(&m);
  return 0;
}
