#pragma once
// The setup tool's module port: "COM%d" at the baud rate the setup gives, 8 data bits, no
// parity, one stop bit, DTR and RTS on, no flow control, a write time-out of 230400 / baud ms a
// byte. A watch thread hands every received chunk (up to 2048 bytes) to the callback.
#include <atomic>

#include "platform/base/types.h"
#include "platform/serial/serial.h"

using KovSerialCallback = void (*)(const BYTE* data, int length, void* user);

class CComm {
 public:
  static constexpr int kFrameBytes = 24;

  CComm();
  virtual ~CComm();
  CComm(const CComm&) = delete;
  CComm& operator=(const CComm&) = delete;

  void SetUp(KovSerialCallback callback, void* user, BYTE port, DWORD baud, BYTE byteSize = 8, BYTE parity = 0,
             BYTE stopBits = 0);
  // Prepares a new open: the port closed, the counters cleared. TRUE.
  BOOL Initialize();
  // Opens and sets up the port and starts its watch thread; FALSE on any failure (a baud rate of
  // 0 among them), with nothing left open.
  BOOL OpenPort();
  // Hands exactly 24 bytes to the port; FALSE when it is not open. A device that has gone closes
  // the port (FALSE).
  BOOL WriteFrame(const BYTE* frame);
  BOOL ClosePort();
  BOOL IsOpen() const { return m_bConnected.load(); }

  BYTE m_byPort = 0;
  BYTE m_byByteSize = 8;
  BYTE m_byFlow = 0;
  BYTE m_byParity = 0;
  BYTE m_byStopBits = 0;
  DWORD m_dwBaudRate = 0;
  std::atomic<DWORD> m_dwLastRead{0};

 private:
  kserial::SerialPort m_Port;
  KovSerialCallback m_pCallback = nullptr;
  void* m_pUser = nullptr;
  std::atomic<bool> m_bConnected{false};
};
