/*
 * Brings up the local audio server, listens for its datagrams on a receive thread and builds the
 * datagrams that carry the client's requests to it. The thread sorts each datagram by its first
 * byte: status frames become window messages here, while console frames go to the parser that
 * drives the download chain. The window object and the thread share a Receiver for session state
 * and a Run for stopping, both held by shared pointer, so a thread that outlasts its stop still
 * has valid data. Requests go the other way through SendToServer, from the interface thread and,
 * during a download, from the receive thread.
 */
#include "remoteclient/Network_Wnd.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "common/wire/LinkFrame.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/diag.h"
#include "platform/sys/process.h"
#include "platform/ui/uihost.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/SystemConfig.h"

// One start of the receive thread: its run flag and its socket, kept so that the stop can wake
// the thread at once.
struct CNetwork_Wnd::Run {
  std::atomic<bool> run{true};
  // Guards the handover of the socket between the thread that opens it and the caller that stops
  // it.
  std::mutex csSocket;
  std::shared_ptr<knet::UdpSocket> socket;  // under csSocket
};

namespace {

// High byte first: 0x1234 is stored as 12 34. Bits above the low sixteen are dropped.
void PutBe16(BYTE* p, unsigned v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
void PutLe16(BYTE* p, unsigned v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The log-in texts: a 2-byte big-endian byte count, then UTF-16LE without terminator. Each text
// is cut to maxChars characters (the ID and the password to their 63-character fields), so that
// its byte count fits the one byte the count really carries.
void PutText(std::vector<BYTE>& out, const CString& text, int maxChars) {
  std::vector<std::uint8_t> bytes = kbase::WideToUtf16Le(std::wstring_view(text.GetString()));
  // The widest text, 127 characters, gives 254 bytes, so the count pushed below never exceeds its
  // single byte. "AB" becomes 00 04 41 00 42 00, and an empty text is just 00 00.
  if (bytes.size() > static_cast<std::size_t>(maxChars) * 2) bytes.resize(static_cast<std::size_t>(maxChars) * 2);
  out.push_back(0);
  out.push_back(static_cast<BYTE>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

CNetwork_Wnd::CNetwork_Wnd()
    : m_nRequestCount(0),
      m_p(std::make_shared<Receiver>()),
      m_hWndView(m_p->m_hWndView),
      m_hWndManager(m_p->m_hWndManager) {}

// Ends the thread only. The audio server is told to quit by StopLink, not here.
CNetwork_Wnd::~CNetwork_Wnd() { StopReceiver(); }

void CNetwork_Wnd::ParseStatusFrame(const BYTE* data, int length) { m_p->ParseStatusFrame(data, length); }
void CNetwork_Wnd::ParseRemoteFrame(const BYTE* data, int length) { m_p->ParseRemoteFrame(data, length); }
int CNetwork_Wnd::AwaitedStep() { return m_p->AwaitedStep(); }
void CNetwork_Wnd::ResetSession() { m_p->ResetSession(); }
void CNetwork_Wnd::SetLoginID(const CString& id) { m_p->SetLoginID(id); }

std::vector<BYTE> CNetwork_Wnd::OrvexConfigBytes() {
  static const wchar_t* const kLines[] = {
      L"Orvex_Operation_Mode    1 : Server , 0 : Clinet",
      L" Orvex_OperationMode: 0",
      L"Orvex_DiaLog_Enable     1 : Display , 0 : NonDisplay",
      L" Orvex_DiaLog_Enable: 0",
  };
  return klink::OrvexCfgBytes(kLines);
}

BYTE CNetwork_Wnd::CounterByte(int count) {
  return count == 255 ? 0 : static_cast<BYTE>(count & 0xFF);
}

// ---- start and stop ---------------------------------------------------------------------------

BOOL CNetwork_Wnd::StartLink() {
  const CString folder = kclient::CurrentFolder();
  // Written whole under another name and renamed, so that an audio server starting now never
  // reads half a file; a file that cannot be written is skipped.
  const std::vector<BYTE> cfg = OrvexConfigBytes();
  const CString cfgPath = folder + L"\\Orvex.cfg";
  kfs::WriteWholeFile(std::wstring_view(cfgPath.GetString()), cfg.data(), cfg.size());

  // The server is launched only when no window with its title exists, so a second start reuses the
  // running one. The batch files below run at every start, and nothing waits for them to finish.
  if (!::FindWindow(nullptr, L"Orvex"))
    ::ShellExecuteW(nullptr, L"open", folder + L"\\Orvex.exe", nullptr, nullptr, SW_HIDE);
  for (const wchar_t* batch : {L"Reg_DumpM.bat", L"Reg_ZrmFilter.bat", L"RegLAME_DS.bat"})
    ::ShellExecuteW(nullptr, L"open", folder + L"\\" + batch, nullptr, nullptr, SW_HIDE);

  // The earlier thread must be stopped before m_pRun is replaced, or its run flag and socket could
  // no longer be reached. It also has to give up the receive port, which is bound without reuse.
  StopReceiver();
  auto run = std::make_shared<Run>();
  m_pRun = run;
  // The thread takes its own shares of the receiver and the run and no pointer to this object, so
  // destroying the window object cannot pull them away.
  if (!m_hThread.Start([p = m_p, run] { ReceiveThread(p, run); }, "client link receiver")) {
    run->run = false;
    m_pRun.reset();
  }
  return TRUE;
}

void CNetwork_Wnd::StopLink() {
  // Goes out on a socket of its own, so it does not depend on the receive thread running.
  SendServerQuit();
  StopReceiver();
}

// May be called repeatedly: the run is moved out of m_pRun, so a second call, such as the
// destructor's after StopLink, finds nothing and returns.
void CNetwork_Wnd::StopReceiver() {
  std::shared_ptr<Run> run = std::move(m_pRun);
  m_pRun.reset();
  if (!run) return;
  // The flag must fall before the lock is taken. A thread that has not yet kept its socket then
  // sees the flag under the same lock and returns; one that has kept it is woken by the close. In
  // the other order a thread could keep its socket just after the check and sit out a full wait.
  run->run = false;
  {
    std::lock_guard lk(run->csSocket);
    if (run->socket) run->socket->Close();  // wakes the thread's wait at once
  }
  // This thread answers the receiver's synchronous sends while it waits, and a send to a window
  // already gone returns at once; a thread still held up is left with its own share of what it
  // uses.
  ksys::StopThread(m_hThread, nullptr, nullptr, kStopWaitMs);
}

// Opens a socket for each datagram, bound to a port the system picks, and shares no state, so both
// threads may call it. A failure to open or bind is silent: the caller is not told that nothing
// went out.
void CNetwork_Wnd::SendToServer(const BYTE* bytes, int length) {
  if (!bytes || length <= 0) return;
  knet::UdpSocket sock;
  // Bound to the local-link address, so that the audio server sees it as the sender it keeps.
  if (!sock.Open() || !sock.BindLocalLink(0)) return;
  sock.SendTo(bytes, static_cast<std::size_t>(length), knet::LoopbackAddress(), kServerPort);
  sock.Close();
}

// ---- the receive thread -----------------------------------------------------------------------

void CNetwork_Wnd::ReceiveThread(const std::shared_ptr<Receiver>& p, const std::shared_ptr<Run>& run) {
  // Shared, because StopReceiver closes this socket from another thread while this one waits on
  // it.
  auto sock = std::make_shared<knet::UdpSocket>();
  // The local-link address only, without address reuse: another program cannot share the port
  // and no other host reaches it.
  if (!sock->Open() || !sock->BindLocalLink(kReceivePort)) {
    sock->Close();
    ::AfxMessageBox(L"[NETWORK] Error :  bind receive socket [Orvex]!");
    return;
  }
  sock->SetSourceFilter(knet::LoopbackAddress());
  {
    std::lock_guard lk(run->csSocket);
    if (!run->run) return;  // stopped before the socket was kept
    run->socket = sock;
  }
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[kReceiveBuffer]);
  if (!buf) {
    sock->Close();
    ::AfxMessageBox(L"Memory Allocation Error!");
    return;
  }
  while (run->run) {
    // The wait is bounded, so silence is reported to the view and the run flag is looked at again
    // even when nothing arrives.
    const int n = sock->RecvFrom(buf.get(), kReceiveBuffer, nullptr, static_cast<int>(kReceiveWaitMs));
    // A datagram that arrives as the stop is asked for is dropped unparsed.
    if (n == knet::kClosed || !run->run) break;
    // Anything received counts as link activity, even an empty datagram or one of an unknown type.
    // The report is a synchronous send, so the next datagram is read only after the view has
    // handled it.
    if (n >= 0) {
      if (n > 0 && buf[0] == FRAME_SERVER_STATUS) p->ParseStatusFrame(buf.get(), n);
      if (n > 0 && buf[0] == FRAME_REMOTE) p->ParseRemoteFrame(buf.get(), n);
      ::SendMessage(p->m_hWndView, WM_CLIENT_LINK_ACTIVITY, 1, 0);
      continue;
    }
    ::SendMessage(p->m_hWndView, WM_CLIENT_LINK_ACTIVITY, 0, 0);
    if (n == knet::kError) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // no spin
  }
  {
    // From here StopReceiver finds no socket, and closing is left to this thread.
    std::lock_guard lk(run->csSocket);
    run->socket.reset();
  }
  sock->Close();
}

void CNetwork_Wnd::Receiver::ParseStatusFrame(const BYTE* data, int length) {
  // Bytes 8 to 10 are read below, hence the minimum of 11.
  if (!data || length < 11) return;
  // This PC's audio server cannot play or capture: the microphone's start was refused.
  if (data[8] == 10 && data[9] == 1) {
    if (const HWND manager = m_hWndManager) ::PostMessage(manager, WM_CLIENT_AUDIO_NOT_READY, 0, 0);
    return;
  }
  // Checked only after the audio refusal above, which goes to the manager and so gets through even
  // while there is no view.
  if (!m_hWndView || data[8] != 3) return;
  const BYTE code = data[9], value = data[10];
  // Codes not handled here fall through to the log-in result with their value. Code 4 ends the
  // session on value 0 and is otherwise ignored; code 20 clears the busy state on value 1, while
  // 20 with value 2 is posted as a log-in result.
  switch (code) {
    case 4:
      if (value == 0) ::PostMessage(m_hWndView, WM_CLIENT_SESSION_END, 0, 0);
      return;
    case 5:
      return;
    case 20:
      if (value == 1) {
        ::PostMessage(m_hWndView, WM_CLIENT_BUSY_CLEAR, 0, 0);
        return;
      }
      break;
    default:
      break;
  }
  ::PostMessage(m_hWndView, WM_CLIENT_LOGIN_RESULT, code, value);
}

// ---- requests ---------------------------------------------------------------------------------

std::vector<BYTE> CNetwork_Wnd::Request(BYTE opcode, std::size_t size, int lengthField) {
  // Bytes not set here or by the caller stay zero. The length field is the caller's figure and is
  // not derived from the size: SendRemoteUnitSwitch gives 4 and SendRemoteDeviceKey 5, both for 17
  // bytes. With -1, bytes 10 and 11 are left to the caller.
  std::vector<BYTE> d(size, 0);
  d[0] = FRAME_REMOTE;
  d[7] = 0x10;
  d[8] = opcode;
  d[9] = CounterByte(m_nRequestCount++);  // reserved with the request: no two carry one number
  if (lengthField >= 0 && size >= 12) PutBe16(&d[10], static_cast<unsigned>(lengthField));
  return d;
}

void CNetwork_Wnd::SendCounted(const std::vector<BYTE>& datagram) {
  // The number was already taken in Request, so a datagram that fails to go out still uses one up.
  SendToServer(datagram.data(), static_cast<int>(datagram.size()));
}

void CNetwork_Wnd::Receiver::SetLoginID(const CString& id) {
  // OnUserRecord compares this ID on the receive thread, under the same lock.
  std::lock_guard lk(m_csSession);
  m_strLoginID = id;
}

void CNetwork_Wnd::SendLogin(const CString& address, int port, const CString& id, const CString& password) {
  // Must come before the send: the user record may be parsed on the receive thread at once, and
  // the download starts only if its ID equals the one stored here.
  SetLoginID(id);
  std::vector<BYTE> d(9, 0);
  d[0] = FRAME_CLIENT_SESSION;
  d[8] = 1;
  PutText(d, id, 63);
  PutText(d, password, 63);
  PutText(d, address, 127);
  const auto p = static_cast<std::uint32_t>(port);
  // The port goes as four bytes, high byte first: 5000 becomes 00 00 13 88.
  for (int shift : {24, 16, 8, 0}) d.push_back(static_cast<BYTE>(p >> shift));
  // Filled in last, once the texts have fixed the size; it counts the bytes after the first eight.
  // A one-character ID, an empty password and a nine-character address make 39 bytes, so 31 is
  // written.
  PutBe16(&d[6], static_cast<unsigned>(d.size() - 8));
  SendToServer(d.data(), static_cast<int>(d.size()));
}

void CNetwork_Wnd::SendLogout() {
  // Capture is told to stop before the session is closed. The awaited download step is not touched
  // here; ResetSession clears it.
  SendAudioCapture(TRUE);
  g_SystemControl.m_bAudioLinkOK = 1;
  BYTE d[9] = {FRAME_CLIENT_SESSION, 0, 0, 0, 0, 0, 0, 1, 2};
  SendToServer(d, sizeof d);
}

void CNetwork_Wnd::SendAudioCapture(BOOL bStop) {
  BYTE d[13] = {};
  d[0] = FRAME_AUDIO_COMMAND;
  d[7] = 2;
  d[8] = 2;
  d[9] = bStop ? 0x32 : 0x31;
  SendToServer(d, sizeof d);
  // The frame carries no counter byte, yet it uses up a number, so the next request skips one.
  ++m_nRequestCount;
}

void CNetwork_Wnd::SendServerQuit() {
  BYTE d[9] = {FRAME_SERVER_CONTROL, 0, 0, 0, 0, 0, 0, 1, 1};
  SendToServer(d, sizeof d);
}

// Used in both directions: StepOfAnswer finds an answer's step by trying each step here, so
// opcodes must stay distinct and 0 must mean no step. Step 9 gives 0x69, but step 10 gives 0x6D,
// outside the run. A new step also has to be added to StepOfAnswer's list and, if its answer has
// fields, to AnswerLength.
BYTE CNetwork_Wnd::ConfigOpcode(int nStep) {
  if (nStep >= 0 && nStep <= 9) return static_cast<BYTE>(0x60 + nStep);
  switch (nStep) {
    case 10: return 0x6D;
    case 11: return 0x6B;
    case 13: return 0x6C;
    case 14: return 0x53;
    case 15: return 0x54;
    case 16: return 0x55;
    case 17: return 0x56;
    case 20: return 0x5F;
    case 255: return 0x6F;
    default: return 0;
  }
}

void CNetwork_Wnd::RequestConfig(int nStep) {
  const BYTE opcode = ConfigOpcode(nStep);
  if (!opcode) return;  // no such step: nothing to ask
  // Addressed to the unit that OnUserRecord stored. These requests end at the opcode and carry no
  // counter byte.
  BYTE d[9] = {FRAME_REMOTE, static_cast<BYTE>(g_SystemConfig.m_nUnitNumber), 0, 0, 0, 0, 0, 0x10, opcode};
  SendToServer(d, sizeof d);
}

void CNetwork_Wnd::SendRemoteLevel(int type, int index, int band, int value) {
  static const BYTE kOpcodes[] = {REMOTE_SET_INPUT_LEVEL, REMOTE_SET_OUTPUT_LEVEL, REMOTE_SET_OUTPUT_EQ};
  // Tested before Request, so a wrong type neither reads past the table nor uses up a number.
  if (type < 1 || type > 3) return;
  std::vector<BYTE> d = Request(kOpcodes[type - 1], 15, 3);
  d[12] = static_cast<BYTE>(index);
  d[13] = static_cast<BYTE>(band);
  d[14] = static_cast<BYTE>(value);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteUnitSwitch(int kind, int unit, int a, int b) {
  std::vector<BYTE> d = Request(REMOTE_UNIT_SWITCH, 17, 4);
  d[12] = static_cast<BYTE>(kind);
  d[13] = static_cast<BYTE>(unit);
  d[14] = static_cast<BYTE>(a);
  d[15] = static_cast<BYTE>(b);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemotePresetRun(int preset) {
  std::vector<BYTE> d = Request(REMOTE_PRESET_RUN, 13, 1);
  d[12] = static_cast<BYTE>(preset);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteSourceSelect(int value) {
  std::vector<BYTE> d = Request(REMOTE_SOURCE_SELECT, 14, 2);
  PutBe16(&d[12], static_cast<unsigned>(value));
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteGroupSelect(int group, int mark) {
  std::vector<BYTE> d = Request(REMOTE_GROUP_SELECT, 15, 3);
  // The mark goes before the group, the reverse of the parameter order.
  d[12] = static_cast<BYTE>(mark);
  d[13] = static_cast<BYTE>(group);
  d[14] = static_cast<BYTE>(g_SystemConfig.m_nUserNumber);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteZoneFlags(int flag) {
  std::vector<BYTE> d = Request(REMOTE_ZONE_FLAGS, 34, 20);
  d[12] = static_cast<BYTE>(flag);
  WORD words[10] = {};
  // The count is capped so that the loop stays inside the zone table.
  const int count = g_SystemConfig.m_nZoneCount < kClientZones ? g_SystemConfig.m_nZoneCount : kClientZones;
  for (int z = 0; z < count; ++z)
    if (g_SystemConfig.m_Zones[z].m_bSelected) words[z / 16] = static_cast<WORD>(words[z / 16] | (1u << (z % 16)));
  // Zone z is bit z % 16 of word z / 16, low byte first, the layout the group download uses. Zone
  // 17 is bit 1 of word 1, so byte 15 becomes 0x02.
  for (int w = 0; w < 10; ++w) PutLe16(&d[13 + 2 * w], words[w]);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteEtcKey(int key) {
  std::vector<BYTE> d = Request(REMOTE_ETC_KEY, 20, 1);
  d[12] = static_cast<BYTE>(key);
  SendCounted(d);
}

void CNetwork_Wnd::SendRemotePCPlayerKey(int key) {
  // The key sits at byte 10, where other requests hold their length, hence the -1.
  std::vector<BYTE> d = Request(REMOTE_PC_PLAYER_KEY, 11, -1);
  d[10] = static_cast<BYTE>(key);
  SendCounted(d);
}

int CNetwork_Wnd::SendRemoteZoneSelect(int on, int value, const WORD words[10], WORD word) {
  bool any = false;
  for (int w = 0; w < 10; ++w) any = any || words[w] != 0;
  // Switching on with no zone marked sends nothing, uses no number and returns 0. Switching off
  // goes out even with an empty set. A return of 1 means the request was handed to the socket
  // code, not that it arrived.
  if (on != 0 && !any) return 0;
  std::vector<BYTE> d = Request(REMOTE_ZONE_SELECT, 36, 24);
  d[12] = static_cast<BYTE>(on);
  d[13] = static_cast<BYTE>(value);
  for (int w = 0; w < 10; ++w) PutLe16(&d[14 + 2 * w], words[w]);
  PutLe16(&d[34], word);
  SendCounted(d);
  // Cleared locally with the request; the console's 0x4C frame can set it again.
  g_SystemConfig.m_bRemoteLock = 0;
  return 1;
}

void CNetwork_Wnd::SendRemoteSourceMask(int on, int value) {
  std::vector<BYTE> d = Request(REMOTE_SOURCE_MASK, 17, 5);
  d[12] = static_cast<BYTE>(on);
  unsigned mask = 0;
  for (int i = 0; i < 4; ++i)
    if (g_SystemConfig.m_Brak[i].m_bActive && g_SystemConfig.m_Brak[i].m_nMode == 1) mask |= 1u << i;
  // Only entries both active and in mode 1 are included: entries 0 and 2 give mask 5, sent as 00
  // 05. This mask goes high byte first, unlike the zone words.
  PutBe16(&d[13], mask);
  PutBe16(&d[15], static_cast<unsigned>(value));
  SendCounted(d);
}

void CNetwork_Wnd::SendRemoteDeviceKey(int kind, int code, int player, int value) {
  std::vector<BYTE> d = Request(REMOTE_DEVICE_KEY, 17, 5);
  d[12] = static_cast<BYTE>(kind);
  d[13] = static_cast<BYTE>(code);
  d[14] = static_cast<BYTE>(player);
  // Low byte first, unlike the value in SendRemoteSourceMask: 300 is sent as 2C 01.
  PutLe16(&d[15], static_cast<unsigned>(value));
  SendCounted(d);
}
