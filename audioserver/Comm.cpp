#include "audioserver/Comm.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "platform/sys/diag.h"

CComm::~CComm() { ClosePort(); }

BOOL CComm::Init() {
  m_bConnected = FALSE;
  return TRUE;
}

kserial::Settings CComm::LineSettings() const {
  kserial::Settings s;
  s.baud = m_dwBaudRate;
  s.dataBits = m_nDataBits;
  s.parity = m_nParity == 1 ? kserial::Parity::Odd : (m_nParity == 2 ? kserial::Parity::Even : kserial::Parity::None);
  s.stopBits = m_nStopBits ? kserial::StopBits::Two : kserial::StopBits::One;
  s.dtr = true;
  s.rts = true;
  // A write may take 38400 / baud ms per byte (4 ms at 9600), with no constant part.
  s.writeMsPerByte = m_dwBaudRate ? std::max<unsigned>(1, 38400 / m_dwBaudRate) : 4;
  s.writeConstantMs = 0;
  return s;
}

BOOL CComm::OpenPort(int number) {
  m_nPortNumber = number;
  if (!m_Port.Open(number, LineSettings())) {
    ReportOpenFailure(number);
    return FALSE;
  }
  m_Reported.erase(m_Port.Path());
  auto onData = [this](const unsigned char* data, std::size_t size) { CommWatchThread(data, size); };
  auto onGone = [number] {
    ksys::LogLine(ksys::LogLevel::Warning, "controller port COM" + std::to_string(number) + " vanished");
  };
  if (!SetupPort() || !m_Port.StartWatch(onData, onGone)) {
    m_Port.Close();
    return FALSE;
  }
  m_bConnected = TRUE;
  return TRUE;
}

void CComm::ReportOpenFailure(int number) {
  const std::string path = number >= 1 ? kserial::PortPath(number) : std::string();
  const int err = m_Port.LastError();
  auto [it, added] = m_Reported.try_emplace(path, err);
  if (!added && it->second == err) return;
  it->second = err;
  const std::string line = "serial port COM" + std::to_string(number) + " (" + (path.empty() ? "no device" : path) +
                           ") cannot be opened: " + std::generic_category().message(err);
  ksys::LogLine(ksys::LogLevel::Warning, line);
  orvex::SendDebugText("%s", line.c_str());
}

BOOL CComm::SetupPort() { return m_Port.Configure(LineSettings()) ? TRUE : FALSE; }

void CComm::ClosePort() {
  m_bConnected = FALSE;
  m_Port.Close();
}

void CComm::CommWatchThread(const unsigned char* data, std::size_t size) {
  // Runs on the watch thread; the window takes the bytes before the next chunk is read.
  while (size > 0) {
    std::size_t n = std::min<std::size_t>(size, kReadBuffer);
    std::memcpy(m_RxBuffer, data, n);
    m_nRxLength = static_cast<int>(n);
    ::SendMessage(m_hNotifyWnd, WM_COMM_RXCHAR, static_cast<WPARAM>(n), static_cast<LPARAM>(m_nPortNumber));
    data += n;
    size -= n;
  }
}

BOOL CComm::WriteBytes(const BYTE* bytes, int n) {
  if (!m_bConnected) return FALSE;
  if (n <= 0) return TRUE;
  switch (m_Port.Write(bytes, static_cast<std::size_t>(n))) {
    case kserial::WriteResult::Written:
      return TRUE;
    case kserial::WriteResult::Gone:
      // An unplugged adapter: the port object is closed; writes fail until it is opened again.
      ClosePort();
      return FALSE;
    default:
      // Not written in time, or refused: reported as failed, the port stays open.
      return FALSE;
  }
}
