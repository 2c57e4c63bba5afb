#include "console/link/CMD_Parser.h"

#include <algorithm>
#include <cstring>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/base/codepage.h"
#include "platform/ui/winuser.h"

namespace {

const wchar_t* const kNetwork = L" Network : ";

// A UTF-16LE text of `bytes` bytes into a zero-filled field of `chars` characters (terminator
// included); a longer text is cut, an odd last byte dropped.
void CopyUtf16Field(const BYTE* p, int bytes, wchar_t* field, int chars) {
  std::memset(field, 0, sizeof(wchar_t) * static_cast<std::size_t>(chars));
  std::wstring text = kbase::Utf16LeToWide(p, static_cast<std::size_t>(bytes & ~1));
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(chars - 1));
  std::copy_n(text.begin(), n, field);
}

}  // namespace

CCMD_Parser::CCMD_Parser(CNetwork_Wnd* network) : m_pNetwork(network) {}

CCMD_Parser::~CCMD_Parser() = default;

void CCMD_Parser::Parse(int n) {
  if (n <= 0 || n > kBufferSize || !m_pNetwork) return;
  const BYTE* d = m_Buffer;
  switch (d[0]) {
    case FRAME_CLIENT_LIST:
      OnClientList(n);
      break;
    case FRAME_SERIAL_WRITE:
      if (n < 9) break;
      if (d[8] == 0)
        g_EventLog.LogDebug(kNetwork, L"Success command to Server!");
      else
        g_EventLog.LogEvent(kNetwork, L"Failed command !!(%02x)", d[8]);
      break;
    case FRAME_SERIAL_DATA:
      OnSerialData(n);
      break;
    case FRAME_SERIAL_OPEN:
      if (n < 9) break;
      // The audio server answers 0 when it opened the port, anything else when it could not.
      if (d[8] == 0) {
        g_EventLog.LogDebug(kNetwork, L"Serial port opened.");
      } else {
        g_EventLog.LogDebug(kNetwork, L"USB Comport error. ");
        g_EventLog.LogEvent(kNetwork, L"USB Comport error. ");
        g_GrolbalControl.m_bUnitPolling = 0;
      }
      break;
    case FRAME_SERIAL_QUERY:
      if (n < 9) break;
      if (d[8] != 0)
        g_EventLog.LogDebug(kNetwork, L"Port Value is %02x", d[8]);
      else
        g_EventLog.LogDebug(kNetwork, L"Success ack to Server!");
      break;
    case FRAME_REMOTE:
      if (n <= static_cast<int>(klink::kHeaderSize)) break;
      std::memcpy(m_Work, d + klink::kHeaderSize, static_cast<std::size_t>(n) - klink::kHeaderSize);
      m_pNetwork->OnControllerPacket('0', m_Work, n - static_cast<int>(klink::kHeaderSize), d[1]);
      break;
    case FRAME_SERVER_STATUS: {
      if (n < 10) break;
      const int cls = d[8], value = d[9];
      if ((cls == 2 && value == 2) || (cls == 3 && (value == 1 || value == 2 || value == 4)))
        m_pNetwork->SendClientListRequest();
      // The audio server cannot play (its audio is not ready): as the answer to an audio command
      // the status names it ([11] group, [12] code); alone it says that an outage began. The
      // control page tells the operator and stops what counts for the plays refused.
      if (cls == 10 && value == 1)
        ::PostMessage(m_pNetwork->m_hWndControl, WM_NET_AUDIO_NOT_READY, 0,
                      n >= 13 ? static_cast<LPARAM>(d[11] << 8 | d[12]) : LPARAM(-1));
      if (cls == 10 && value == 4) ::PostMessage(m_pNetwork->m_hWndControl, WM_NET_AUDIO_READY, 0, 0);
      break;
    }
    case FRAME_AUDIO_COMMAND:
      OnAudioCommand(n);
      break;
    default:
      break;  // kinds for the remote client and the audio server alone
  }
}

// The audio server's client list: entries from [9] to the end, each {client number, BE16 byte
// length and UTF-16LE user ID, BE16 byte length and UTF-16LE address}. An entry that reaches past
// the end of the datagram ends the walk without being taken.
void CCMD_Parser::OnClientList(int n) {
  // Read into a list of its own, then put in place under the lock, so that a reader on another
  // thread never meets a half-built list.
  CArray<_connect_info> list;
  int off = 9;
  while (off < n) {
    if (off + 3 > n) break;
    const int client = m_Buffer[off];
    const int idBytes = (m_Buffer[off + 1] << 8) | m_Buffer[off + 2];
    const int idAt = off + 3;
    if (idAt + idBytes + 2 > n) break;
    const int addrBytes = (m_Buffer[idAt + idBytes] << 8) | m_Buffer[idAt + idBytes + 1];
    const int addrAt = idAt + idBytes + 2;
    if (addrAt + addrBytes > n) break;
    _connect_info info{};
    info.nClient = client;
    CopyUtf16Field(m_Buffer + idAt, idBytes, info.szUserID, static_cast<int>(std::size(info.szUserID)));
    CopyUtf16Field(m_Buffer + addrAt, addrBytes, info.szAddress, static_cast<int>(std::size(info.szAddress)));
    list.Add(info);
    g_GrolbalControl.m_bMonitorToClients = 0;
    off = addrAt + addrBytes;
  }
  {
    CSingleLock lock(&g_SystemConfig.m_csClients, TRUE);
    g_SystemConfig.m_ConnectList.Copy(list);
  }
  m_pNetwork->OnConnectList();
  ::SendMessage(m_pNetwork->m_hWndView, WM_NET_CONNECT_LIST, 0, 0);
}

// One frame of the controller: its length is the length field less the header, and it must lie
// inside the datagram.
void CCMD_Parser::OnSerialData(int n) {
  if (n < static_cast<int>(klink::kHeaderSize)) return;
  const int k = ((m_Buffer[6] << 8) | m_Buffer[7]) - static_cast<int>(klink::kHeaderSize);
  if (k <= 0 || k > n - static_cast<int>(klink::kHeaderSize)) return;
  std::memcpy(m_Work, m_Buffer + klink::kHeaderSize, static_cast<std::size_t>(k));
  if (m_Work[0] == klink::kFrameStart) {
    if (!klink::IsControllerFrame(m_Work, static_cast<std::size_t>(k))) return;
    m_pNetwork->OnControllerFrame(m_Work, k);
  }
  // A device frame outside a controller frame, or anything else: nothing handles it.
}

// Results ([7] = 1: [8] is the result code) and reports ([7] payload bytes from [8]).
void CCMD_Parser::OnAudioCommand(int n) {
  if (n < 8) return;
  const int len = m_Buffer[7];
  if (len == 1) {
    if (n < 9) return;
    ::PostMessage(m_pNetwork->m_hWndControl, WM_NET_PLAYER_RESULT, m_Buffer[8], 0);
    return;
  }
  if (len == 0 || 8 + len > n) return;
  m_pNetwork->OnControllerPacket(FRAME_AUDIO_COMMAND, m_Buffer + klink::kHeaderSize, len);
}
