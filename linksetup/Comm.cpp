/*
 * Carries bytes between the tool and its modules over one serial port. SetUp only stores the
 * settings; OpenPort applies them and starts a watch whose thread passes received bytes to the
 * callback, while WriteFrame sends on the caller's thread. OpenPort first closes what was open, so
 * changed settings count from the next open.
 */
#include "linksetup/Comm.h"

CComm::CComm() = default;

CComm::~CComm() { ClosePort(); }

void CComm::SetUp(KovSerialCallback callback, void* user, BYTE port, DWORD baud, BYTE byteSize, BYTE parity,
                  BYTE stopBits) {
  m_pCallback = callback;
  m_pUser = user;
  m_byPort = port;
  m_dwBaudRate = baud;
  m_byByteSize = byteSize;
  m_byParity = parity;
  m_byStopBits = stopBits;
}

BOOL CComm::Initialize() {
  ClosePort();
  m_dwLastRead = 0;
  return TRUE;
}

BOOL CComm::OpenPort() {
  ClosePort();
  if (m_dwBaudRate == 0 || m_byPort == 0) return FALSE;
  kserial::Settings s;
  s.baud = m_dwBaudRate;
  s.dataBits = m_byByteSize;
  s.parity = m_byParity == 1 ? kserial::Parity::Odd : m_byParity == 2 ? kserial::Parity::Even : kserial::Parity::None;
  s.stopBits = m_byStopBits == 2 ? kserial::StopBits::Two : kserial::StopBits::One;
  s.dtr = s.rts = true;
  // Whole-number division: 9600 baud gives 24 ms a byte, a rate above 230400 gives 0. The zero
  // test above keeps the divisor valid.
  s.writeMsPerByte = 230400 / m_dwBaudRate;
  s.writeConstantMs = 0;
  if (!m_Port.Open(m_byPort, s)) return FALSE;
  // Set before the watch starts, since its callback may run at once; a failed start takes it back.
  m_bConnected = true;
  const bool watching = m_Port.StartWatch([this](const unsigned char* data, std::size_t size) {
    m_dwLastRead = static_cast<DWORD>(size);
    if (m_pCallback && size > 0) m_pCallback(data, static_cast<int>(size), m_pUser);
  });
  if (!watching) {
    m_bConnected = false;
    m_Port.Close();
    return FALSE;
  }
  return TRUE;
}

BOOL CComm::WriteFrame(const BYTE* frame) {
  if (!m_bConnected || !frame) return FALSE;
  const kserial::WriteResult r = m_Port.Write(frame, kFrameBytes);
  // Only these two results close the port; after any other the port stays open and the call
  // returns TRUE.
  if (r == kserial::WriteResult::Gone || r == kserial::WriteResult::NotOpen) {
    ClosePort();
    return FALSE;
  }
  return TRUE;
}

BOOL CComm::ClosePort() {
  m_bConnected = false;
  m_Port.Close();
  return TRUE;
}
