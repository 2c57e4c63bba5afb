/*
 * Runs the console side of a UDP link between the local audio server and the screens. Construction
 * fills the mirrors with defaults, CreateSocket makes the send socket, the addresses and the
 * parser, and Connect then starts the threads, so the two are called in that order. Outgoing
 * controller frames pass through QueueNextFrame or QueueControllerFrame into the shared queue, and
 * SenderThread takes out one per wake. Incoming datagrams go from ReceiverThread through
 * OnDatagram to the parser, and the controller's answers wake the sender for its next frame.
 * StopThreads clears m_bRunning and wakes the waits, and the destructor joins whatever is left
 * before it closes the events.
 */
#include "console/link/Network_Wnd.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "platform/net/net.h"
#include "platform/sys/clock.h"
#include "platform/ui/winuser.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

const wchar_t* const kNetwork = L" Network : ";

// The audio server runs on this PC: the loopback address stands for the local-link address,
// which tests move to an address of their own.
std::string LinkAddress(const CString& server) {
  std::string narrow = server.ToNarrow();
  if (narrow.size() > 31) narrow.resize(31);
  if (narrow == "127.0.0.1") return knet::LoopbackAddress();
  return narrow;
}

}  // namespace

// Does its work only under the address sanitizer; in other builds the body is empty.
CNetwork_Wnd::Tombstone::~Tombstone() {
#if defined(__SANITIZE_ADDRESS__)
  // From this member to the object's end: the object's own pointer to its class, before it, is
  // still cleared by the compiler as the object ends.
  const char* from = reinterpret_cast<const char*>(this);
  // The end is counted from the whole link object, not from this member: with a 1000-byte object
  // and this member at offset 8, the last 992 bytes are marked.
  const char* end = static_cast<const char*>(object) + size;
  if (object && from < end) ASAN_POISON_MEMORY_REGION(from, static_cast<std::size_t>(end - from));
#endif
}

CNetwork_Wnd::CNetwork_Wnd() : m_Tombstone{this, sizeof(CNetwork_Wnd)}, m_pQueue(std::make_unique<CQue>()) {
  // The labels count from 1 while the index counts from 0, so unit 0 starts as "1.
  // Disconnected..", the same text LumoCountedOut writes later.
  for (int u = 0; u < kLumoUnits; ++u) m_strLumoName[u].Format(L"%d. Disconnected..", u + 1);
  for (auto& level : m_nInputLevel) level = LEVEL_CODE_OFF;
  for (auto& level : m_nOutputLevel) level = LEVEL_CODE_OFF;
  for (auto& row : m_nMixLevel)
    for (auto& level : row) level = LEVEL_CODE_OFF;
  for (auto& row : m_nEqLevel)
    for (auto& band : row) band = EQ_DEFAULT;
  // Both key tables start out equal at 0xFFFF, so a difference between them appears only once one
  // side has been filled in.
  for (auto& key : m_wScenarioKey) key = 0xFFFF;
  for (auto& key : m_wScenarioKeyCalc) key = 0xFFFF;
  for (auto& p : m_pPdCtrl) p = std::make_unique<CZRProtocolCtrl>();
  for (auto& p : m_pPbCtrl) p = std::make_unique<CZRProtocolCtrl>();
  for (auto& p : m_pScCtrl) p = std::make_unique<CZRProtocolCtrl>();
  for (auto& p : m_pAfdCtrl) p = std::make_unique<CZRProtocolCtrl>();
  BindDeviceControllers();
}

// StopThreads gives each thread a limited time, so the joins are repeated here without a limit.
// The events are closed only after that, because the threads wait on these handles until they end.
CNetwork_Wnd::~CNetwork_Wnd() {
  StopThreads();
  // A thread that did not end in time still uses this object: it has been told to stop and its
  // socket is closed, so wait for it rather than free what it works on.
  for (ksys::Thread* t : {&m_hMonitorThread, &m_hSenderThread, &m_hReceiverThread, &m_hWatchdogThread})
    if (t->Joinable()) t->JoinFor(INFINITE);
  for (ksys::Thread& t : m_RetiredMonitors)
    if (t.Joinable()) t.JoinFor(INFINITE);
  for (HANDLE* h : {&m_hMonitorEvent, &m_hMonitorStop, &m_hSendEvent, &m_hAliveEvent})
    if (*h) {
      CloseHandle(*h);
      *h = nullptr;
    }
  if (m_hSendSocket) m_hSendSocket->Close();
}

void CNetwork_Wnd::BindDeviceControllers() {
  // Unit numbers on the bus start at 1 and the tables at 0: unit 1 is served by the object at
  // index 0.
  for (int u = 1; u <= kPdUnits; ++u) m_pPdCtrl[u - 1]->AddDevice(DEVICE_ADDRESS_PD, static_cast<WORD>(u));
  for (int u = 1; u <= kPbUnits; ++u) m_pPbCtrl[u - 1]->AddDevice(DEVICE_ADDRESS_PB, static_cast<WORD>(u));
  for (int u = 1; u <= kAfdUnits; ++u) m_pAfdCtrl[u - 1]->AddDevice(DEVICE_ADDRESS_AFD, static_cast<WORD>(u));
  for (int u = 1; u <= kScUnits; ++u) m_pScCtrl[u - 1]->AddDevice(DEVICE_ADDRESS_SC, static_cast<WORD>(u));
}

// ---- sockets and threads ----------------------------------------------------------------------

void CNetwork_Wnd::CreateSocket() {
  // The sender and the receiver use the send socket and the parser without a lock, so this must
  // run while no link thread is running.
  if (m_hSendSocket) m_hSendSocket->Close();
  m_hSendSocket = std::make_unique<knet::UdpSocket>();
  // Port 0 lets the system choose the local port. On failure the pointer is left null, which makes
  // Connect return 0 and the send methods refuse their frames.
  if (!m_hSendSocket->Open() || !m_hSendSocket->BindLocalLink(0)) {
    m_hSendSocket.reset();
    return;
  }
  m_addrSend = knet::Endpoint{LinkAddress(m_strServerAddress), static_cast<std::uint16_t>(m_nPort)};
  // Answers arrive one port above the destination: with the default 4100 the receiver binds 4101.
  m_nRecvPort = m_nPort + 1;
  m_addrRecv = knet::Endpoint{knet::LoopbackAddress(), static_cast<std::uint16_t>(m_nRecvPort)};
  m_pParser = std::make_unique<CCMD_Parser>(this);
  g_EventLog.LogDebug(kNetwork, L"Socket created!.");
}

int CNetwork_Wnd::Connect() {
  // Without an open socket and a complete destination no thread is started, and m_bRunning is left
  // false.
  if (!m_hSendSocket || !m_hSendSocket->IsOpen() || m_addrSend.address.empty() || m_addrSend.port == 0) {
    m_bRunning = false;
    return 0;
  }
  // Frames left over from an earlier connection must not go out on the new one.
  m_pQueue->Clear();
  // Everything the threads share exists before the first of them starts: the receiver may take an
  // answer (and signal the watchdog's sign of life) at once.
  if (!m_hSendEvent) m_hSendEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_hAliveEvent) m_hAliveEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_hMonitorEvent) m_hMonitorEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  BindDeviceControllers();
  // Set before the first Start, since each loop tests it on entry and would otherwise end at once.
  m_bRunning = true;
  // If only the receiver came up, StopThreads clears m_bRunning again and joins it, so a failed
  // Connect does not leave half a link running.
  if (!m_hReceiverThread.Start([this] { ReceiverThread(); }, "link receiver") ||
      !m_hSenderThread.Start([this] { SenderThread(); }, "link sender")) {
    StopThreads();
    return 0;
  }
  if (!m_hWatchdogThread.Start([this] { WatchdogThread(); }, "link watchdog")) {
    StopThreads();  // the link is of no use without its watchdog
    return 0;
  }
  StartDeviceMonitor();
  return 1;
}

// A thread that misses the deadline stays joinable, which lets the destructor wait for it again. A
// null wake means the thread is woken by other means, as the receiver is by the closing of its
// socket.
void CNetwork_Wnd::StopOne(ksys::Thread& thread, HANDLE wake, const wchar_t* name) {
  if (!thread.Joinable()) return;
  if (wake) SetEvent(wake);
  if (!thread.JoinFor(kStopWaitMs))
    g_EventLog.LogDebug(kNetwork, L"%s thread did not stop in time.", CString(name));
}

void CNetwork_Wnd::StopThreads() {
  // Taken before any thread is joined, so that a call on a link that is already stopped returns
  // without a log line or a wait.
  const bool any = m_hMonitorThread.Joinable() || m_hSenderThread.Joinable() || m_hReceiverThread.Joinable() ||
                   m_hWatchdogThread.Joinable() || !m_RetiredMonitors.empty();
  // Cleared before the wakes below: a woken loop looks at this flag first and would go back to
  // waiting if it were still set.
  m_bRunning = false;
  if (!any) return;
  g_EventLog.LogDebug(kNetwork, L"disconnect network.");
  if (m_hMonitorStop) SetEvent(m_hMonitorStop);
  StopOne(m_hMonitorThread, m_hMonitorEvent, L"Device monitor");
  // Each replaced monitor can add its own wait of up to 1000 ms to that of the four regular
  // threads. Those that ended are removed from the list, the others stay for the destructor.
  for (ksys::Thread& t : m_RetiredMonitors) StopOne(t, m_hMonitorEvent, L"Device monitor");
  std::erase_if(m_RetiredMonitors, [](const ksys::Thread& t) { return !t.Joinable(); });
  StopOne(m_hSenderThread, m_hSendEvent, L"Sender");
  {
    // Closing the receive socket wakes the receiver from its readable wait at once.
    std::lock_guard lk(m_csSocket);
    if (m_hRecvSocket) m_hRecvSocket->Close();
  }
  StopOne(m_hReceiverThread, nullptr, L"Receiver");
  StopOne(m_hWatchdogThread, m_hAliveEvent, L"Watchdog");
}

DWORD CNetwork_Wnd::WaitTurn(HANDLE event, DWORD ms, ThreadWait& wait) {
  // The deadline is published before the wait begins, so the thread is never blocked while it
  // still shows -1. At clock 5000 with a wait of 2000 it shows 7000.
  wait.until = ksys::GetClock().NowMs() + ms;
  DWORD r = WaitForSingleObject(event, ms);
  wait.until = -1;
  return r;
}

// Connect does not wait for the bind, so its result 1 does not say that the receive port was
// obtained; this does.
bool CNetwork_Wnd::IsReceiving() const {
  std::lock_guard lk(m_csSocket);
  return m_hRecvSocket && m_hRecvSocket->IsOpen();
}

void CNetwork_Wnd::ReceiverThread() {
  // Shared ownership keeps the socket object alive for this loop while StopThreads closes it
  // through m_hRecvSocket.
  auto sock = std::make_shared<knet::UdpSocket>();
  if (!sock->Open()) return;
  // Only the audio server on this PC talks to the console: datagrams from any other source
  // are dropped.
  if (!sock->BindLocalLink(static_cast<std::uint16_t>(m_nRecvPort))) {
    g_EventLog.LogDebug(kNetwork, L"Receive socket bind failed (port %d).", m_nRecvPort);
    return;
  }
  sock->SetSourceFilter(knet::LoopbackAddress());
  {
    // Published only after the bind and the source filter, so that IsReceiving turns true no
    // sooner than datagrams can be taken.
    std::lock_guard lk(m_csSocket);
    m_hRecvSocket = sock;
  }
  std::unique_ptr<BYTE[]> buf = std::make_unique<BYTE[]>(klink::kMaxDatagram);
  while (m_bRunning && sock->IsOpen()) {
    // The wait is limited to a second so that m_bRunning is looked at even when nothing arrives; a
    // timeout gives no bytes and simply starts the next round.
    int n = sock->RecvFrom(buf.get(), klink::kMaxDatagram, nullptr, static_cast<int>(kReceiveWaitMs));
    if (n == knet::kError) {
      // A failing socket must not spin the thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (n <= 0) continue;
    OnDatagram(buf.get(), n);
    // Counted after OnDatagram has returned, so a reader who sees the number rise knows the
    // handling is finished.
    ++m_nDatagramsHandled;
  }
  sock->Close();
  std::lock_guard lk(m_csSocket);
  m_hRecvSocket.reset();
}

void CNetwork_Wnd::OnDatagram(const BYTE* data, int length) {
  if (!data || length <= 0 || !m_pParser) return;
  // The copy below goes into the parser's fixed buffer, so a longer datagram is cut to that size.
  if (length > CCMD_Parser::kBufferSize) length = CCMD_Parser::kBufferSize;
  const BYTE kind = data[0];
  // The audio server's result of a serial write: not parsed, not link activity.
  if (kind == FRAME_SERIAL_WRITE && length > 7 && data[7] == 1) return;
  // Every controller answer but its text and the source-device answers lets the next frame go.
  if (kind == FRAME_SERIAL_DATA && length > 14 && data[14] != 'b' && data[14] != 'S' && m_hSendEvent)
    SetEvent(m_hSendEvent);
  std::memcpy(m_pParser->m_Buffer, data, static_cast<std::size_t>(length));
  m_pParser->Parse(length);
  // SendMessage returns only when the window's thread has handled it, so the receiver stands still
  // until the screen answers.
  if (kind != FRAME_AUDIO_COMMAND) ::SendMessage(m_hWndManager, WM_NET_LINK_ACTIVITY, 1, 0);
}

void CNetwork_Wnd::SenderThread() {
  std::unique_ptr<BYTE[]> buf = std::make_unique<BYTE[]>(CQue::kMaxLength);
  while (m_bRunning) {
    DWORD r = WaitTurn(m_hSendEvent, kSenderWaitMs, m_SenderWait);
    if (!m_bRunning) break;
    if (r == WAIT_TIMEOUT) {
      // The reset comes before the count is read: a frame pushed earlier shows in the count, and
      // one pushed later leaves the event set for the next wait.
      ResetEvent(m_hSendEvent);
      if (m_pQueue->GetCount() <= 0) continue;
    } else if (r != WAIT_OBJECT_0) {
      continue;
    }
    int length = 0;
    BYTE type = 0;
    // An empty pop is normal, since a controller answer wakes the sender even when no frame is
    // waiting.
    if (!m_pQueue->Pop(buf.get(), CQue::kMaxLength, length, type) || length <= 0) {
      if (m_pQueue->GetCount() > 3) m_pQueue->Clear();
      continue;
    }
    // A frame is sent once; a short send loses it.
    int sent = m_hSendSocket ? m_hSendSocket->SendTo(buf.get(), static_cast<std::size_t>(length), m_addrSend)
                             : knet::kError;
    if (sent != length) g_EventLog.LogDebug(kNetwork, L"Faild send data error %x", errno);
  }
}

// Counts one-second waits without an answer. Starting from 0, the first makes miss 1, the second
// clears m_bLinkOK and makes it 2, the third and fourth make it 3 and 4, and the fifth declares
// the link down. The count then starts again, so a lasting silence repeats the down steps every
// five seconds.
void CNetwork_Wnd::WatchdogThread() {
  int miss = 0;
  while (m_bRunning) {
    DWORD r = WaitTurn(m_hAliveEvent, kWatchdogWaitMs, m_WatchdogWait);
    if (!m_bRunning) break;  // StopThreads' wake is no answer of the controller
    // The flags change before the view hears of it: the view and the other threads read them
    // as soon as the link state arrives.
    if (r == WAIT_OBJECT_0) {
      const bool wasUp = g_SystemConfig.m_bLinkUp != 0;
      ResetEvent(m_hAliveEvent);
      g_GrolbalControl.m_bLinkOK = 1;
      g_SystemConfig.m_bLinkUp = 1;
      miss = 0;
      if (!wasUp) ::PostMessage(g_SystemConfig.g_hWndView, WM_NET_LINK_STATE, 1, 0);
    } else if (r == WAIT_TIMEOUT) {
      if (miss > 3) {
        const bool wasUp = g_SystemConfig.m_bLinkUp != 0;
        g_SystemConfig.m_bLinkUp = 0;
        ::PostMessage(g_SystemConfig.g_hWndView, WM_NET_LINK_STATE, 0, 0);
        ResetEvent(m_hAliveEvent);
        // Asked again on every round of silence, so the link can come back without the user's
        // help. Port 3 applies when the setting is missing.
        SendOpenSerialPort(g_INIManager.GetInt(0, L"SERIAL_PORT", L"Port", 3));
        // The alarm is raised only when the link goes from up to down, while the state message
        // above is posted on each round.
        if (wasUp) ::SendMessage(m_hWndView, WM_NET_COMM_ALARM, 0, 0);
        // Frames meant for the lost link are dropped, so they do not reach the controller late
        // when it returns.
        m_pQueue->Clear();
        // The flag is tested before it is cleared, so the units are marked once per loss and not
        // on each later round of silence.
        if (g_GrolbalControl.m_bUnitPolling == 1) MarkAllUnitsCommError();
        g_GrolbalControl.m_bUnitPolling = 0;
        miss = 0;
      } else if (miss == 1) {
        g_GrolbalControl.m_bLinkOK = 0;
        miss = 2;
      } else {
        ++miss;
      }
    }
  }
}

void CNetwork_Wnd::Alive() {
  if (m_hAliveEvent) SetEvent(m_hAliveEvent);
}

// ---- sending ----------------------------------------------------------------------------------

int CNetwork_Wnd::SendImmediate(const BYTE* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  int sent = m_hSendSocket && m_hSendSocket->IsOpen()
                 ? m_hSendSocket->SendTo(bytes, static_cast<std::size_t>(length), m_addrSend)
                 : knet::kError;
  if (sent != length) {
    g_EventLog.LogDebug(kNetwork, L"Faild send data error %x", errno);
    return 0;
  }
  return 1;
}

// Tells three outcomes apart: 1 queued, 0 refused, -1 no open send socket. The callers turn -1
// into a message to the operation screen, which this method leaves to them because QueueNextFrame
// calls it under a lock.
int CNetwork_Wnd::PushFrame(int length, const BYTE* bytes, BYTE seq) {
  if (length <= 0 || !bytes) return 0;
  if (!m_hSendSocket || !m_hSendSocket->IsOpen()) return -1;
  int before = 0;
  switch (m_pQueue->Push(seq, length, bytes, &before)) {
    case CQue::kPushed:
      break;
    case CQue::kFull:
      // The waiting frames keep their order; this one is refused and its builder keeps its
      // sequence number.
      g_EventLog.LogDebug(kNetwork, L"Send queue full: frame %02x (command %02x) refused.", seq,
                          length > 14 ? bytes[14] : 0);
      return 0;
    default:
      g_EventLog.LogDebug(kNetwork, L"Frame of %d bytes refused by the send queue.", length);
      return 0;
  }
  // Only a frame that found the queue empty wakes the sender. With others ahead of it, it waits
  // its turn until a controller answer or the two-second timeout releases them one by one.
  if (before == 0 && m_hSendEvent) SetEvent(m_hSendEvent);
  return 1;
}

int CNetwork_Wnd::QueueControllerFrame(int length, const BYTE* bytes, BYTE seq) {
  const int pushed = PushFrame(length, bytes, seq);
  if (pushed < 0) ::SendMessage(m_hWndManager, WM_NET_LINK_ACTIVITY, 0, 0);
  return pushed == 1 ? 1 : 0;
}

int CNetwork_Wnd::QueueNextFrame(const FrameBuild& build, const SeqHook& arm, int* seqUsed) {
  int pushed = 0;
  {
    // The mutex is not recursive, so neither build nor arm may queue a frame through this method.
    std::lock_guard lk(m_csFrameSeq);
    const BYTE seq = m_nFrameSeq;
    if (seqUsed) *seqUsed = seq;
    const std::vector<BYTE> d = build(seq);
    if (d.empty()) return 0;
    if (arm) arm(seq);
    pushed = PushFrame(static_cast<int>(d.size()), d.data(), seq);
    // The byte wraps from 255 to 0. After a refusal the counter stays, and the next frame is built
    // with the same number.
    if (pushed == 1) m_nFrameSeq = static_cast<BYTE>(seq + 1);
  }
  // Told outside the lock: the screen's handler may queue frames itself.
  if (pushed < 0) ::SendMessage(m_hWndManager, WM_NET_LINK_ACTIVITY, 0, 0);
  return pushed == 1 ? 1 : 0;
}

// ---- zone-set texts ---------------------------------------------------------------------------

void CNetwork_Wnd::FormatOutputList(const BYTE* zoneFlags, CString& text) {
  text.Empty();
  if (!zoneFlags) return;
  bool met[MAX_OUTPUT] = {};
  int count = 0;
  for (int z = 0; z < MAX_ZONE; ++z) {
    if (zoneFlags[z] != 1) continue;
    const int out = g_SystemConfig.m_Zones[z].nOut;
    if (out < 0 || out >= MAX_OUTPUT || met[out]) continue;
    met[out] = true;
    ++count;
    text.AppendFormat(L"%d", out + 1);
  }
  if (count == MAX_OUTPUT) text = L"All";
}

// Names the flagged groups first and strikes their zones from a local copy, so that a zone covered
// by a group is not listed again. With zones 1, 2 and 3 flagged and a group holding 1 and 2, the
// text is the group's name and then that of zone 3.
void CNetwork_Wnd::FormatZoneList(const BYTE* zoneFlags, const BYTE* groupFlags, CString& text) {
  BYTE zones[MAX_ZONE] = {};
  if (zoneFlags) std::memcpy(zones, zoneFlags, MAX_ZONE);
  CString out;
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!groupFlags || !groupFlags[g]) continue;
    const _group_info& group = g_SystemConfig.m_Groups[g];
    out.AppendFormat(L" %s", CString(group.szName));
    for (int i = 0; i < group.arZones.GetSize(); ++i) {
      const int z = group.arZones[i];
      if (z >= 0 && z < MAX_ZONE) zones[z] = 0;
    }
  }
  for (int z = 0; z < MAX_ZONE; ++z)
    if (zones[z] == 1) out.AppendFormat(L" %s", CString(g_SystemConfig.m_Zones[z].szName));
  text = out;
}

// Only adds flags: zones already set by the caller stay set, and zone numbers outside the table
// are passed over.
void CNetwork_Wnd::ExpandGroupsToZones(const BYTE* groupFlags, BYTE* zoneFlags) {
  if (!groupFlags || !zoneFlags) return;
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!groupFlags[g]) continue;
    const _group_info& group = g_SystemConfig.m_Groups[g];
    for (int i = 0; i < group.arZones.GetSize(); ++i) {
      const int z = group.arZones[i];
      if (z >= 0 && z < MAX_ZONE) zoneFlags[z] = 1;
    }
  }
}

int CNetwork_Wnd::GetPlayListCount(int list) {
  CString section;
  section.Format(L"%d", list);
  return kmodel::ReadPlayListCount(section, g_INIManager.GetFilePath(23));
}

// ---- reading the mirrors ----------------------------------------------------------------------

CString CNetwork_Wnd::GetControllerText() const {
  CSingleLock lk(&m_csLock, TRUE);
  return m_strControllerText;
}

CString CNetwork_Wnd::GetLumoName(int unit) const {
  if (unit < 0 || unit >= kLumoUnits) return CString();
  CSingleLock lk(&m_csLock, TRUE);
  return m_strLumoName[unit];
}

// The unit is used as an index without a check, so the caller must pass 0 to kLumoUnits - 1.
int CNetwork_Wnd::LumoAnswered(int unit, const CString& label) {
  std::atomic<int>& faults = g_SystemConfig.m_nLumoFaultLeft[unit];
  CSingleLock lk(&m_csLock, TRUE);
  m_strLumoName[unit] = label;
  // The layout save's -1 (a unit no zone uses) stays; any other count is reset.
  int left = faults;
  // A failed exchange reloads left with the current count, so the loop tries again with the new
  // value or stops at -1. A count of 3 becomes 0 and 3 is returned; -1 stays and is returned.
  while (left != -1 && !faults.compare_exchange_weak(left, 0)) {
  }
  return left;
}

bool CNetwork_Wnd::LumoCountedOut(int unit, int fault) {
  CSingleLock lk(&m_csLock, TRUE);
  int seen = fault;
  // Succeeds only while the counter still equals fault: at 5 it becomes 6 and the label changes.
  // If an answer has reset it to 0 meanwhile, the new label stays.
  if (!g_SystemConfig.m_nLumoFaultLeft[unit].compare_exchange_strong(seen, fault + 1)) return false;
  m_strLumoName[unit].Format(L"%d. Disconnected..", unit + 1);
  return true;
}

// The client list has its own lock in g_SystemConfig, separate from m_csLock. The first entry of
// the slot is taken, and id is left untouched when there is none.
bool CNetwork_Wnd::GetSessionUserId(int client, CString& id) const {
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  const CArray<_connect_info>& list = g_SystemConfig.m_ConnectList;
  for (int i = 0; i < list.GetSize(); ++i) {
    if (list[i].nClient != client) continue;
    id = list[i].szUserID;
    return true;
  }
  return false;
}

// The record is copied whole under the lock, so its unit and input word belong together; a unit
// outside the table gives a zeroed record.
_lumo_input CNetwork_Wnd::GetLumoInput(int unit) const {
  if (unit < 0 || unit >= kLumoUnits) return _lumo_input{};
  CSingleLock lk(&m_csLock, TRUE);
  return m_LumoInput[unit];
}
