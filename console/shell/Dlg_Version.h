#pragma once
// The unit version window (template 371) and the on-air list (template 365), as far as the
// main view needs them now: the view creates the version window modeless and hidden at start-up
// and hands it the link object. Their lists and texts come with their own windows.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CDlg_Version : public CDialog {
 public:
  enum { IDD = 371 };
  CDlg_Version();
  ~CDlg_Version() override;

  CNetwork_Wnd* m_pNetwork;
  // What the main view writes before it shows the window: one label per Lumo unit, the
  // controller's text and the console's build date.
  static constexpr int kLumoUnits = 10;
  CString m_strLumoLabel[kLumoUnits];
  CString m_strControllerText;
  CString m_strBuildDate;
};

class CConnectDlg : public CDialog {
 public:
  enum { IDD = 365 };
  explicit CConnectDlg(CWnd* pParent = nullptr);
  ~CConnectDlg() override;

  HWND m_hWndNotify;  // the window told about stop requests and an emptied list
};
