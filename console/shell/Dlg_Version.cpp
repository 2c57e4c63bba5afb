#include "console/shell/Dlg_Version.h"

#include <mutex>

namespace {

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 300;
    t.cy = 200;
    kui::RegisterDialogTemplate(CDlg_Version::IDD, t);
    kui::RegisterDialogTemplate(CConnectDlg::IDD, t);
  });
}

}  // namespace

CDlg_Version::CDlg_Version() : CDialog(IDD, nullptr), m_pNetwork(nullptr) { RegisterTemplates(); }
CDlg_Version::~CDlg_Version() = default;

CConnectDlg::CConnectDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hWndNotify(nullptr) { RegisterTemplates(); }
CConnectDlg::~CConnectDlg() = default;
