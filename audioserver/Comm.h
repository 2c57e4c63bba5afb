#pragma once
// CComm: the controller's serial port, opened by number at 9600 baud, 8 data bits, no parity,
// one stop bit, DTR and RTS held on. A watch thread hands each chunk of received bytes (at most
// 2048) to the notify window with WM_COMM_RXCHAR, sent, so that the bytes stay valid until the
// window has taken them.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/serial/serial.h"
#include "platform/ui/winuser.h"

class CComm {
 public:
  static constexpr int kReadBuffer = 2048;

  CComm() = default;
  ~CComm();
  CComm(const CComm&) = delete;
  CComm& operator=(const CComm&) = delete;

  // Not connected, no port.
  BOOL Init();
  // Opens "COM<number>" exclusively with the line settings below, then SetupPort and the watch
  // thread. Whether the port is connected. A device that cannot be opened is reported with its
  // path and the system's reason (standard error and the debug text), once until it opens or
  // the reason changes: the console asks again every few seconds.
  BOOL OpenPort(int number);
  // Line settings: the rate, data bits, parity and stop bits; binary, no handshake, DTR and RTS
  // on, no XON/XOFF.
  BOOL SetupPort();
  // Ends the watch thread, drops DTR, purges and releases the port.
  void ClosePort();
  // Writes n bytes. FALSE when they were not all written; when the device is gone the port is
  // closed as well.
  BOOL WriteBytes(const BYTE* bytes, int n);
  BOOL IsConnected() const { return m_bConnected.load(); }

  // The bytes of the last read, valid while WM_COMM_RXCHAR is handled.
  const BYTE* ReceivedBytes() const { return m_RxBuffer; }
  int ReceivedCount() const { return m_nRxLength; }

  int m_nPortNumber = 0;
  BYTE m_nDataBits = 8;
  BYTE m_nParity = 0;    // none
  BYTE m_nStopBits = 0;  // one
  DWORD m_dwBaudRate = 9600;
  HWND m_hNotifyWnd = nullptr;

 private:
  kserial::Settings LineSettings() const;
  void ReportOpenFailure(int number);
  void CommWatchThread(const unsigned char* data, std::size_t size);
  kserial::SerialPort m_Port;
  std::atomic<BOOL> m_bConnected{FALSE};
  BYTE m_RxBuffer[kReadBuffer] = {};
  int m_nRxLength = 0;
  std::map<std::string, int> m_Reported;  // device path -> the reason last reported
};
