// The audio server's end of the local link: the receiver on port 4100 of the local-link address,
// the dispatcher with one handler per datagram kind, the forwarder of the controller's frames,
// the relays into the remote clients' queues, and QueueGuiCommand.
#include <algorithm>
#include <cstring>
#include <string>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/Dlg_Communication.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/RemoteLink.h"
#include "platform/base/bytes.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/sys/clock.h"
#include "platform/sys/diag.h"

using orvex::CQue;

namespace {

// A UTF-16LE text with its 16-bit big-endian byte length in front, converted to narrow text;
// false when the length reaches past the datagram (or past maxBytes).
bool ReadText(kbase::ByteReader& r, std::string& out, std::size_t maxBytes = 0xFFFF) {
  std::uint16_t length = r.Be16();
  if (!r.Ok() || length > maxBytes) return false;
  std::vector<std::uint8_t> bytes(length);
  if (!r.Bytes(bytes.data(), length)) return false;
  out = kbase::WideToNarrow(kbase::Utf16LeToWide(bytes.data(), bytes.size()));
  return true;
}

// The longest log-in the remote client sends: a user ID and a password of at most 63 characters
// and a server address of at most 127, each in UTF-16 with its length, then the base port.
constexpr std::size_t kLoginTextBytes = 2 * 63;
constexpr std::size_t kLoginAddressBytes = 2 * 127;
constexpr int kClientSessionMax = 9 + 2 * (2 + kLoginTextBytes) + 2 + kLoginAddressBytes + 4;

}  // namespace

bool COrvexView::StartWorker(int worker) {
  std::atomic<bool>* run = nullptr;
  ksys::Thread* thread = nullptr;
  std::function<void()> fn;
  const char* name = "";
  switch (worker) {
    case WORKER_RECEIVER:
      run = &m_bRunReceiver, thread = &m_thReceiver, name = "Orvex receiver";
      fn = [this] { Net_UDPReceiveThreadProc(); };
      break;
    case WORKER_DISPATCHER:
      run = &m_bRunDispatcher, thread = &m_thDispatcher, name = "Orvex dispatcher";
      fn = [this] { Net_CommandThreadProc(); };
      break;
    case WORKER_FORWARDER:
      run = &m_bRunForwarder, thread = &m_thForwarder, name = "Orvex forwarder";
      fn = [this] { Net_SerialToGuiThreadProc(); };
      break;
    default:
      return false;
  }
  // A worker that reported its end has left its loop: it is joined before it starts again.
  if (thread->Joinable()) ksys::StopThread(*thread, nullptr, nullptr, 1000);
  *run = true;
  if (!thread->Start(std::move(fn), name)) {
    *run = false;
    return false;
  }
  return true;
}

void COrvexView::Net_UDPReceiveThreadProc() {
  std::shared_ptr<knet::UdpSocket> socket;
  while (m_bRunReceiver) {
    socket = std::make_shared<knet::UdpSocket>();
    if (socket->Open()) break;
    socket.reset();
    ::Sleep(1000);
  }
  if (!socket) {
    ::PostMessage(m_hWnd, WM_SRV_THREAD_ENDED, WORKER_RECEIVER, 0);
    return;
  }
  // The local link only: the local-link address, and only datagrams that come from it.
  if (!socket->BindLocalLink(orvex::kServerPort)) {
    socket->Close();
    ::MessageBox(nullptr, L"Error :  bind receive socket [Orvex]!", L"Orvex", MB_OK);
    return;
  }
  const std::string local = knet::LoopbackAddress();
  socket->SetSourceFilter(local);
  {
    std::lock_guard lk(m_ReceiveSocketLock);
    m_pReceiveSocket = socket;
  }
  std::vector<BYTE> buffer(orvex::kWorkBuffer);
  while (m_bRunReceiver) {
    knet::Endpoint from;
    int n = socket->RecvFrom(buffer.data(), buffer.size(), &from, 1000);
    if (n == knet::kClosed) break;
    if (n >= 1 && n <= orvex::kWorkBuffer && from.address == local) {
      m_pQue[0]->Push(buffer.data(), n, orvex::TAG_DATAGRAM);
      ::SetEvent(m_hEvent[0]);
    }
  }
  {
    std::lock_guard lk(m_ReceiveSocketLock);
    m_pReceiveSocket.reset();
  }
  socket->Close();
  ::PostMessage(m_hWnd, WM_SRV_THREAD_ENDED, WORKER_RECEIVER, 0);
}

void COrvexView::Net_CommandThreadProc() {
  std::vector<BYTE> buffer(orvex::kWorkBuffer);
  while (m_bRunDispatcher) {
    ::WaitForSingleObject(m_hEvent[0], 500);
    if (!m_bRunDispatcher) break;
    // Every datagram that waits is handled in this wake: a burst set the event only once.
    while (m_bRunDispatcher) {
      int length = 0;
      BYTE tag = 0;
      const int popped = m_pQue[0]->Pop(buffer.data(), orvex::kWorkBuffer, 0, length, tag);
      if (popped == CQue::kRefused) break;              // empty
      if (popped == CQue::kOk) DispatchDatagram(buffer.data(), length);  // (too long: dropped)
    }
  }
  ::PostMessage(m_hWnd, WM_SRV_THREAD_ENDED, WORKER_DISPATCHER, 0);
}

void COrvexView::Net_SerialToGuiThreadProc() {
  std::vector<BYTE> buffer(orvex::kWorkBuffer);
  while (m_bRunForwarder) {
    ::WaitForSingleObject(m_hEvent[1], 500);
    if (!m_bRunForwarder) break;
    // Every frame that waits goes in this wake: frames found in one parser tick set the event once.
    while (m_bRunForwarder && ForwardOneFrame(buffer.data(), orvex::kWorkBuffer)) {
    }
  }
  ::PostMessage(m_hWnd, WM_SRV_THREAD_ENDED, WORKER_FORWARDER, 0);
}

void COrvexView::PushSerialFrame(const BYTE* frame, int length, BYTE tag) {
  if (!m_pQue[1]) return;
  m_pQue[1]->Push(frame, length, tag);
  ::SetEvent(m_hEvent[1]);
}

bool COrvexView::ForwardOneFrame(BYTE* buffer, int capacity) {
  if (!m_pQue[1] || capacity < 8) return false;
  std::memset(buffer, 0, 8);
  int length = 0;
  BYTE tag = 0;
  const int popped = m_pQue[1]->Pop(buffer, capacity, 8, length, tag);
  if (popped == CQue::kRefused) return false;
  if (popped != CQue::kOk) return true;  // a frame too long for the buffer is dropped; the next may go
  const int total = length + 8;
  buffer[0] = FRAME_SERIAL_DATA;
  buffer[1] = tag == orvex::SERIAL_FRAME_DEVICE ? 0x63 : 0;
  buffer[6] = static_cast<BYTE>((total >> 8) & 0xFF);
  buffer[7] = static_cast<BYTE>(total & 0xFF);
  // To the console only: a remote client reads none of the controller's frames, and each one would
  // take a round of every client's link from what the console sends them. (Its link lamp is kept
  // lit by its own audio server, from the link's keep-alives.)
  orvex::SendToGui(buffer, total);
  return true;
}

int QueueGuiCommand(int length, const BYTE* bytes) {
  COrvexView* view = g_pServerView;
  if (!view || !view->m_pQue[0]) return 1;
  view->m_pQue[0]->Push(bytes, length, orvex::TAG_DATAGRAM);
  ::SetEvent(view->m_hEvent[0]);
  return 0;
}

// ---- the dispatcher's handlers ------------------------------------------------------------------

void COrvexView::DispatchDatagram(const BYTE* p, int n) {
  if (!p || n < 1) return;
  switch (p[0]) {
    case FRAME_CLIENT_SESSION:
      if (n < 9 || n > kClientSessionMax) return orvex::SendLengthErrorAck();
      return OnClientSession(p, n);
    case FRAME_CLIENT_LIST:
      return OnClientList(p, n);
    case FRAME_SERVER_CONTROL:
      if (n < 9 || n > 100) return orvex::SendLengthErrorAck();
      return OnWatchCommand(p, n);
    case FRAME_SERIAL_WRITE:
      return OnSerialWrite(p, n);
    case FRAME_SERIAL_OPEN:
      if (n != 9) return orvex::SendLengthErrorAck();
      return OnSerialOpen(p, n);
    case FRAME_SERIAL_QUERY:
      if (n != 8) return orvex::SendLengthErrorAck();
      return OnSerialQuery(p, n);
    case FRAME_REMOTE:
      if (n < 9) return;
      return OnRemoteRelay(p, n);
    case orvex::FRAME_REMOTE_TO:
      return OnRemoteSend(p, n);
    case orvex::FRAME_FILE_SEND:
      if (n < 8) return;
      return OnRelayByAddress(p, n);
    case FRAME_AUDIO_COMMAND:
      if (n < 12 || n > 512) return orvex::SendLengthErrorAck();
      return OnPlayerCommand(p, n);
    case FRAME_LIST_COMMAND:
      if (n < 12 || n > 200) return orvex::SendLengthErrorAck();
      return OnPlayerListCommand(p, n);
    default:
      return;
  }
}

void COrvexView::OnClientSession(const BYTE* p, int n) {
  if (p[8] == 1) {
    // ID, password and server address, each with its byte length, then the base port: every
    // length must stay inside the datagram and within what the remote client sends.
    kbase::ByteReader r(p + 9, static_cast<std::size_t>(n - 9));
    std::string id, password, address;
    if (!ReadText(r, id, kLoginTextBytes) || !ReadText(r, password, kLoginTextBytes) ||
        !ReadText(r, address, kLoginAddressBytes))
      return;
    std::uint32_t port = r.Be32();
    // The session uses the base port and the two above it: a base outside 1..65533 names no
    // server and is dropped like any other malformed request.
    if (!r.Ok() || port < 1 || port > 65533) return;
    GUIINFO_ClientStart(m_hWnd, id, password, address, static_cast<int>(port));
  } else if (p[8] == 2) {
    StopClientSession();
  }
}

void COrvexView::OnClientList(const BYTE* p, int n) {
  if (!m_nOperationMode || n < 9) return;
  if (p[8] == 1) {
    std::vector<orvex::ClientListEntry> clients;
    {
      CSingleLock lock(&m_Clients.csLock, TRUE);
      for (int s = 0; s < orvex::kClientCount; ++s)
        if (m_Clients.slots[s].bUsed)
          clients.push_back({static_cast<BYTE>(s + 1), m_Clients.slots[s].strUserId, m_Clients.slots[s].strAddress});
    }
    orvex::SendToGui(orvex::MakeClientList(clients));
  } else if (p[8] == 2) {
    kbase::ByteReader r(p + 9, static_cast<std::size_t>(n - 9));
    std::string id;
    if (!ReadText(r, id, 256)) return;
    RemoveClientById(m_Clients, id);
    std::vector<BYTE> answer = {FRAME_CLIENT_LIST, 1, 0, 0, 0, 0, 0, 1, 2};
    orvex::SendToGui(answer);
  }
}

void COrvexView::OnWatchCommand(const BYTE* p, int) {
  if (p[8] == 1) {
    ::PostMessage(m_hWnd, WM_SRV_QUIT, 1, 0);
  } else if (p[8] == 2) {
    orvex::SendWatchAck();
    ::SetTimer(m_hWnd, TIMER_WATCHDOG, kWatchdogMs);
  }
}

void COrvexView::OnSerialWrite(const BYTE* p, int n) {
  if (n < 8) return;  // not even a header: nothing to write, nobody to answer
  if (n > static_cast<int>(klink::kMaxDatagram)) {
    // No console sends more than its 2048-byte buffer holds: such a datagram is not a frame for
    // the controller, whose line it would occupy for a minute.
    ksys::LogLine(ksys::LogLevel::Warning, "Orvex: FRAME_SERIAL_WRITE of " + std::to_string(n) +
                                               " bytes refused, longer than the local link's 2048");
    return orvex::SendSerialWriteAck(4);
  }
  const int count = n - 8;
  BOOL written = FALSE;
  {
    CSingleLock lock(&m_csSerialWrite, TRUE);
    if (m_pCommDlg && m_pCommDlg->Comm().IsConnected()) written = m_pCommDlg->Comm().WriteBytes(p + 8, count);
  }
  orvex::SendSerialWriteAck(written ? 0 : 4);
  if (written && count > 0) {
    std::string dump;
    char hex[8];
    for (int i = 0; i < std::min(count, 200); ++i) {
      std::snprintf(hex, sizeof hex, "[%02x]", p[8 + i]);
      dump += hex;
    }
    orvex::SendDebugText("%s", dump.c_str());
  }
}

void COrvexView::OnSerialOpen(const BYTE* p, int) {
  // Opening and closing wait for the port's watch thread, which may be handing bytes to the
  // user-interface thread; they are not done under the write lock, which that thread takes for
  // its acknowledgements. The port object itself may be written and closed from any thread.
  BOOL open = FALSE;
  if (m_pCommDlg) {
    if (p[8] == 255) {
      for (int port = 1; port <= 20 && !open; ++port) open = m_pCommDlg->ReopenComm(port);
    } else {
      open = m_pCommDlg->ReopenComm(p[8]);
    }
    open = m_pCommDlg->IsPortOpen();
  }
  orvex::SendToGui(orvex::MakeAnswer(FRAME_SERIAL_OPEN, open ? 0 : 1));
}

void COrvexView::OnSerialQuery(const BYTE*, int) {
  int port = m_pCommDlg && m_pCommDlg->IsPortOpen() ? m_pCommDlg->OpenPortNumber() : 0;
  orvex::SendToGui(orvex::MakeAnswer(FRAME_SERIAL_QUERY, static_cast<BYTE>(port)));
}

namespace {

// Queues a datagram for the client of a used slot whose queue is open (the table's lock held): a
// newer state replaces the one of its kind still waiting; what a full queue refuses is counted
// and logged once per burst, when a datagram finds room again.
void QueueForClient(orvex::_client_slot& s, const BYTE* p, int n) {
  if (!s.pSendQue || !s.pSendQue->IsOpen()) return;
  const int pushed = s.pSendQue->PushLatest(p, n, orvex::TAG_DATAGRAM, orvex::RemoteStateKey(p, n));
  if (!s.pDrops) return;
  if (pushed == CQue::kOk)
    s.pDrops->Passed();
  else if (pushed == CQue::kRefused)
    s.pDrops->Dropped();
}

}  // namespace

bool COrvexView::PushToClient(int slot, const BYTE* p, int n) {
  orvex::_client_slot& s = m_Clients.slots[slot];
  if (!s.bUsed) return false;
  QueueForClient(s, p, n);
  return true;
}

void COrvexView::OnRemoteRelay(const BYTE* p, int n) {
  if (!m_nOperationMode) {
    orvex::PushToRemoteServer(p, n);  // client mode: everything goes to the server
    return;
  }
  if (p[8] == 0xE0) {
    if (n >= 11 && p[9] == 1) orvex::SetRemoteAudioMute(p[10] != 0);
    return;
  }
  const int client = p[1];
  CSingleLock lock(&m_Clients.csLock, TRUE);
  if (client == 0) {
    for (int s = 0; s < orvex::kClientCount; ++s) PushToClient(s, p, n);
    return;
  }
  if (client > orvex::kClientCount || !PushToClient(client - 1, p, n)) {
    lock.Unlock();
    orvex::SendStatusToGui(FRAME_REMOTE, static_cast<BYTE>(client), orvex::STATUS_NO_CLIENT);
  }
}

void COrvexView::OnRemoteSend(const BYTE* p, int n) {
  if (n < 8) return;
  const int client = p[1];
  if (client < 1 || client > orvex::kClientCount) {
    orvex::SendStatusToGui(orvex::FRAME_REMOTE_TO, static_cast<BYTE>(client), orvex::STATUS_NO_CLIENT);
    return;
  }
  if (!m_nOperationMode) return;
  CSingleLock lock(&m_Clients.csLock, TRUE);
  if (!PushToClient(client - 1, p, n)) {
    lock.Unlock();
    orvex::SendStatusToGui(orvex::FRAME_REMOTE_TO, static_cast<BYTE>(client), orvex::STATUS_NO_CLIENT);
  }
}

void COrvexView::OnRelayByAddress(const BYTE* p, int n) {
  if (!m_nOperationMode) {
    orvex::PushToRemoteServer(p, n);
    return;
  }
  kbase::ByteReader r(p + 8, static_cast<std::size_t>(n - 8));
  std::string address;
  if (!ReadText(r, address, 48)) return;
  CSingleLock lock(&m_Clients.csLock, TRUE);
  for (auto& slot : m_Clients.slots)
    if (slot.bUsed && slot.strAddress == address) {
      QueueForClient(slot, p, n);
      return;
    }
}

void COrvexView::OnPlayerCommand(const BYTE* p, int n) {
  if (m_bAudioNotReady) {
    orvex::SendAudioRefusal(p[8], p[9]);
    return;
  }
  const BYTE group = p[8], code = p[9];
  switch (group) {
    case 0:
      if (code == 4) {
        if (n < 14) return orvex::SendPlayerAck(code);  // no volume value in the datagram
        ::SendMessage(m_hWnd, WM_SRV_PLAYER_COMMAND, 4, (p[12] << 8) | p[13]);
      } else if (code == 18 || code == 162) {
        // The path must lie inside the datagram and leave its buffer a terminating zero. It goes
        // in the message; the interface thread keeps it in the player's buffer.
        BYTE path[sizeof m_PlayerPath1] = {};
        const int length = (p[10] << 8) | p[11];
        if (length > n - 12 || length > static_cast<int>(sizeof path) - 2) return orvex::SendPlayerAck(code);
        std::memcpy(path, p + 12, static_cast<std::size_t>(length));
        ::SendMessage(m_hWnd, WM_SRV_PLAYER_COMMAND, code, reinterpret_cast<LPARAM>(path));
      } else if (code != 34) {
        ::SendMessage(m_hWnd, WM_SRV_PLAYER_COMMAND, code, 0);
      }
      break;
    case 1:
      if (code == 34) {
        if (n < 13) return orvex::SendPlayerAck(1);  // no track: a track outside 0..50
        ::SendMessage(m_hWnd, WM_SRV_CD_COMMAND, 34, p[12]);
      } else {
        ::SendMessage(m_hWnd, WM_SRV_CD_COMMAND, code, 0);
      }
      break;
    case 2:
      ::SendMessage(m_hWnd, WM_SRV_CAPTURE_COMMAND, code, 0);
      break;
    case 3:
      if (code >= 0x42 && code <= 0x45) ::SendMessage(m_hWnd, WM_SRV_LIST_COMMAND, code, p[1]);
      break;
    default:
      break;
  }
}

void COrvexView::OnPlayerListCommand(const BYTE* p, int) {
  if (p[8] == 3 && p[9] >= 0x42 && p[9] <= 0x45) ::SendMessage(m_hWnd, WM_SRV_LIST_COMMAND, p[9], p[1]);
}
