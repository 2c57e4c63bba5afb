#pragma once
// The setup dialog: the module port, its baud rate and the kind of each channel as the operator
// chooses them, module by module on four tabs. The main dialog creates it hidden at start-up
// and shows it from its setup button; its OK applies the choices to the main dialog (the port
// reopened when its settings changed, the panels whose kind changed replaced) and hides it.
#include <deque>
#include <vector>

#include "common/skin/OnlyBmp.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "common/skin/BmpButton.h"

class CKovexDlg;

class CSetupKov : public CDialog {
 public:
  enum { kTabs = 4, kOk = 4, kButtons = 5 };
  static constexpr int kWidth = 350, kHeight = 450;

  explicit CSetupKov(CKovexDlg* owner = nullptr);
  ~CSetupKov() override;
  static void RegisterTemplate();

  // Kind code of a channel list's text: -2 for a text that names no kind; and the list index
  // of a code, -1 for a code that names none.
  static int KindCodeOfText(const CString& text);
  static int ListIndexOfKind(int code);
  // The port names the platform knows that begin with "COM", at most 20.
  static std::vector<CString> EnumComPorts();

  // The main dialog's kinds, copied in.
  void CopyKinds(const int kinds[4][12]);
  // Select the port or baud rate the main dialog holds; one the list lacks is reported once
  // and marks the settings invalid, so that every OK reopens the port. The report waits until
  // the main window's loop runs, so that the tool can be closed while it is on screen.
  void SelectPort(const CString& port);
  void SelectBaud(int baud);
  // The tool is closing: reports not yet shown are dropped, and a report or the user command
  // editor on screen ends as cancelled.
  void EndQuestions();
  // The channel lists from and to m_Kind of module m_nTab.
  void LoadKinds();
  void StoreKinds();

  int m_Kind[4][12];
  int m_nTab = 0;
  int m_nPressed = -1;
  CString m_strComPort;
  int m_nBaudRate = 0;
  bool m_bSettingsInvalid = false;
  CComboBox m_cbPort, m_cbBaud, m_cbKind[12];

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnUserCommandSetup();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSettingsReport(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Report(const wchar_t* text);
  void Apply();
  int BaudOfList() const;
  CKovexDlg* m_pOwner;
  COnlyBmp* m_pTitle = nullptr;
  COnlyBmp* m_pImage[kButtons][2] = {};
  CBmpButton* m_pButton[kButtons] = {};
  std::deque<CString> m_Reports;  // start-up messages not yet shown
};
