#pragma once
// Page 0 of the environment screen: the network and serial port settings of System_Cfg
// (sections "NETWORK" and "SERIAL_PORT"). The operator changes the "Server" switch and the
// controller link's serial port; the other values are shown disabled and written back as read.
// A newly chosen port is sent to the audio server at once.
#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CEnvironmont_Port_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1792;
  static constexpr UINT kComPortList = 29440, kBaudRateList = 29441, kDataBitsList = 29442, kParityList = 29443,
                        kStopBitsList = 29444, kFlowControlList = 29445, kServerIdEdit = 29446, kPortEdit = 29447;

  CEnvironmont_Port_Wnd();
  ~CEnvironmont_Port_Wnd() override;

  void Init();
  void CreateControls();
  // Fills the page from System_Cfg (any unsaved change is dropped).
  void LoadSettings();
  // The "Server" switch or the serial port differ from the file.
  BOOL IsModified();
  // Writes both sections; only when that succeeded: the port request, the run-time switch, the
  // "saved" box and the log line. FALSE when the file could not be written.
  BOOL SaveSettings();
  void ShowControls();
  // The serial port the page stands for: the chosen entry, or the stored port while none of the
  // list's ports is chosen (a stored port outside 1 to 10).
  int ChosenSerialPort() const;

  int m_nPressedButton;  // -1 none, 1 save
  int m_nSerialPort;     // as last loaded or sent
  BYTE m_bServer;
  CString m_strBaudRate;  // "BPS" as read, written back when it is not one of the list's rates
  CEdit* m_pServerIdEdit;
  CEdit* m_pPortEdit;
  CBmpButton* m_pSaveButton;
  CComboBox m_cbComPort;
  CComboBox m_cbBaudRate;
  CComboBox m_cbDataBits;
  CComboBox m_cbParity;
  CComboBox m_cbStopBits;
  CComboBox m_cbFlowControl;
  BYTE m_bPageVisible;
  CNetwork_Wnd* m_pNetwork;  // the environment screen's link object

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawMarks(CDC* dc);
  CString SelectedText(const CComboBox& list) const;
};
