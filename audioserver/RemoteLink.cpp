// RemoteLink: the server's accept thread and sessions, the log-in check, the client-mode session,
// and the file transfer that may follow a FRAME_FILE_SEND datagram.
//
// Safe forms kept here: every server read has a time-out; nothing but a log-in is taken before
// the log-in is accepted; IDs and passwords longer than a slot's field are refused, not cut; a
// logged-in client may send only what a remote client sends (FRAME_REMOTE, its mute request,
// keep-alives, file uploads), anything else is dropped and logged; transferred files land only in
// the installation's Data folder under a plain name, within a size limit, written under a
// temporary name and then renamed.
#include "audioserver/RemoteLink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "platform/base/codepage.h"
#include "platform/net/socket.h"
#include "platform/sys/diag.h"
#include "platform/sys/process.h"
#include "platform/sys/thread.h"

namespace orvex {

RemoteLinkTimes g_RemoteLinkTimes;

namespace {

using Bytes = std::vector<BYTE>;
using SocketPtr = std::shared_ptr<knet::TcpSocket>;

std::uint32_t Be32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
int Be16(const BYTE* p) { return (p[0] << 8) | p[1]; }

void Log(const std::string& line) { ksys::LogLine(ksys::LogLevel::Warning, "Orvex RemoteLink: " + line); }

bool SendAll(knet::TcpSocket& s, const Bytes& d) {
  return s.Send(d.data(), d.size(), g_RemoteLinkTimes.idleMs) == static_cast<int>(d.size());
}
bool ReadAll(knet::TcpSocket& s, BYTE* p, std::size_t n, int ms) {
  return n == 0 || s.RecvExact(p, n, ms) == static_cast<int>(n);
}

// One frame: the header, then the body and its terminator. False on a failed or late read, or
// a body that does not fit the receive buffer.
bool ReadFrame(knet::TcpSocket& s, BYTE header[6], Bytes& body, int ms) {
  if (!ReadAll(s, header, 6, ms)) return false;
  const std::uint32_t length = Be32(header + 2);
  if (length >= static_cast<std::uint32_t>(kRemoteReceiveBuffer)) {
    Log("frame of " + std::to_string(length) + " bytes refused: longer than the receive buffer");
    return false;
  }
  body.resize(length + 1);
  if (!ReadAll(s, body.data(), body.size(), ms)) return false;
  body.pop_back();  // the terminator
  return true;
}

// FRAME_FILE_SENT to the local program: [0] 0x4F, [1] and [9] from the request, [7] 2, [8] result.
void ReportFileSent(const Bytes& request, BYTE result) {
  Bytes d(10, 0);
  d[0] = FRAME_FILE_SENT;
  d[1] = request.size() > 1 ? request[1] : 0;
  d[7] = 2;
  d[8] = result;
  d[9] = request.size() > 9 ? request[9] : 0;
  SendToGui(d);
}

// The name after the last backslash (or slash) of a UTF-16LE text in the datagram; false when
// the text does not lie inside it. `separated` tells whether a separator was there.
bool TransferName(const Bytes& d, std::size_t at, std::size_t count, std::string& name, bool& separated) {
  if (count > 1024 || at + count > d.size()) return false;
  std::wstring text = kbase::Utf16LeToWide(d.data() + at, count & ~std::size_t{1});
  const std::size_t cut = text.find_last_of(L"\\/");
  separated = cut != std::wstring::npos;
  name = kbase::WideToUtf8(separated ? text.substr(cut + 1) : text);
  return true;
}

// Source path and destination name of a FRAME_FILE_SEND datagram.
struct TransferRequest {
  std::string source, destination;
  bool sourceSeparated = false, destinationSeparated = false, hasDestination = false;
};
bool ParseTransfer(const Bytes& d, TransferRequest& t) {
  if (d.size() < 12) return false;
  const std::size_t p = static_cast<std::size_t>(Be16(&d[10]));
  if (!TransferName(d, 12, p, t.source, t.sourceSeparated)) return false;
  if (d.size() >= 14 + p) {
    const std::size_t q = static_cast<std::size_t>(Be16(&d[12 + p]));
    t.hasDestination = TransferName(d, 14 + p, q, t.destination, t.destinationSeparated);
  }
  return true;
}

// Sends the named file of the Data folder: its size, then its chunks. 0 sent, 2 the size could
// not be sent, 3 the file could not be read, 4 a chunk could not be sent. The file is opened
// (and found a plain name) before the frame that announces it goes, so the stream stays in step.
int StreamFile(knet::TcpSocket& s, std::FILE* f, std::uint32_t size, int pauseMs) {
  BYTE sz[4] = {static_cast<BYTE>(size >> 24), static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 8),
                static_cast<BYTE>(size)};
  if (s.Send(sz, 4, g_RemoteLinkTimes.idleMs) != 4) return 2;
  std::vector<BYTE> chunk(kRemoteFileChunk);
  for (std::uint32_t left = size; left > 0;) {
    const std::size_t n = std::min<std::uint32_t>(left, kRemoteFileChunk);
    if (std::fread(chunk.data(), 1, n, f) != n) return 3;
    if (s.Send(chunk.data(), n, g_RemoteLinkTimes.idleMs) != static_cast<int>(n)) return 4;
    left -= static_cast<std::uint32_t>(n);
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return 0;
}

// Sends a queued FRAME_FILE_SEND and the file it names (the source's plain name in the Data
// folder): the result of the transfer, 5 when the file cannot be opened (then nothing is sent).
int SendFileWithFrame(knet::TcpSocket& s, const Bytes& datagram, int pauseMs) {
  TransferRequest t;
  if (!ParseTransfer(datagram, t) || !IsPlainFileName(t.source)) return 5;
  const std::string path = TransferFolder() + "/" + t.source;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 5;
  const auto fsize = std::filesystem::file_size(path, ec);
  if (ec || fsize > kRemoteFileMax) return 5;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return 5;
  if (!SendAll(s, MakeRemoteFrame(RF_DATA, 0, datagram.data(), datagram.size()))) return 4;
  return StreamFile(s, f.get(), static_cast<std::uint32_t>(fsize), pauseMs);
}

// A new empty file of this upload's own in `folder` ("." + as much of the name as fits + ".part."
// + a unique suffix, within the 255-byte limit of a name), created with the mode the umask leaves
// of 0666, as any file the server creates by name. -1 when none can be made.
int CreateTempFile(const std::string& folder, const std::string& name, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kSuffix = 6 + 8 + 1 + 4;  // ".part." + process + "." + counter
  std::size_t keep = std::min(name.size(), kNameMax - 1 - kSuffix);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // whole characters
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part.%08x.%04x", static_cast<unsigned>(::getpid()),
                  counter.fetch_add(1) & 0xFFFFu);
    temp = folder + "/." + name.substr(0, keep) + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string ErrnoText() {
  char buf[128];
  return ::strerror_r(errno, buf, sizeof buf);
}

bool WriteAllFd(int fd, const BYTE* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Receives a file announced on the connection into the Data folder under `name`: the size, then
// the chunks, into a temporary file that is flushed to the disk, closed and only then renamed
// into place, so a file in place is always whole. With keep false the bytes are read and dropped
// (a name that is refused), so the stream stays in step. False when a read failed or the size is
// beyond the limit; `written` tells whether the file is in place.
bool ReceiveFile(knet::TcpSocket& s, const std::string& name, bool keep, int ms, bool& written) {
  written = false;
  BYTE sz[4];
  if (!ReadAll(s, sz, 4, ms)) return false;
  const std::uint32_t size = Be32(sz);
  if (size > kRemoteFileMax) {
    Log("transfer of " + std::to_string(size) + " bytes refused: over the limit");
    return false;
  }
  int fd = -1;
  std::string temp, path;
  if (keep) {
    std::error_code ec;
    std::filesystem::create_directories(TransferFolder(), ec);
    path = TransferFolder() + "/" + name;
    // A temporary file of this upload's own: two sessions sending the same name never write
    // into one file; the last complete one is renamed into place.
    fd = CreateTempFile(TransferFolder(), name, temp);
    if (fd < 0) Log("transfer: no temporary file (" + ErrnoText() + ")");
  }
  bool failed = keep && fd < 0;
  std::vector<BYTE> chunk(kRemoteFileChunk);
  bool ok = true;
  for (std::uint32_t left = size; left > 0;) {
    const std::size_t n = std::min<std::uint32_t>(left, kRemoteFileChunk);
    if (!ReadAll(s, chunk.data(), n, ms)) {
      ok = false;
      break;
    }
    if (fd >= 0 && !failed && !WriteAllFd(fd, chunk.data(), n)) {
      Log("transfer: write failed (" + ErrnoText() + ")");
      failed = true;
    }
    left -= static_cast<std::uint32_t>(n);
  }
  if (fd >= 0) {
    if (ok && !failed && ::fsync(fd) != 0) {
      Log("transfer: flush failed (" + ErrnoText() + ")");
      failed = true;
    }
    if (::close(fd) != 0 && ok && !failed) {
      Log("transfer: close failed (" + ErrnoText() + ")");
      failed = true;
    }
    if (ok && !failed) {
      std::error_code ec;
      std::filesystem::rename(temp, path, ec);
      written = !ec;
      if (ec) Log("transfer: rename failed (" + ec.message() + ")");
    }
    if (!written) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
    }
  }
  return ok;
}

// ---- the server -------------------------------------------------------------------------------

struct Accounts {
  std::mutex mu;
  CArray<_listmember> users;
  CString defaultPassword;
};
Accounts& TheAccounts() {
  static Accounts* a = new Accounts;  // outlives any session thread
  return *a;
}

CString Upper(const std::string& narrow) {
  CString s(kbase::NarrowToWide(narrow));
  s.MakeUpper();
  return s;
}

// One accepted connection, from its accept to its end: shared by its thread, by the run that
// started it and, through pOwner, named by the slot it holds.
struct Session {
  int slot = 0;
  SocketPtr sock;
  std::shared_ptr<CQue> que = std::make_shared<CQue>();
  std::shared_ptr<DropCount> drops;  // what que refused
  Wake wake;
};

// One start of the server: what its accept thread and its sessions share. Every thread holds the
// run it belongs to, so a thread left running after a stop keeps all it uses, and the next start
// counts its own sessions, never those of a run before it.
struct ServerRun {
  std::shared_ptr<CClientTable> table;
  HWND hView = nullptr;
  std::shared_ptr<knet::TcpListener> listener;
  std::atomic<bool> acceptRun{false}, serverRun{true};
  std::atomic<int> sessions{0};  // sessions holding a slot: counted with the slot, under its lock
  std::mutex mu;                 // the sessions and threads below; never held across a join
  std::array<std::shared_ptr<Session>, kClientCount> session;
  std::array<ksys::Thread, kClientCount> threads;

  void Post(UINT msg, WPARAM w, LPARAM l) const { ::PostMessage(hView, msg, w, l); }
};

struct Server {
  std::mutex mu;  // start and stop
  std::shared_ptr<ServerRun> run;  // while the server runs
  ksys::Thread accept;
};
Server& TheServer() {
  static Server* s = new Server;
  return *s;
}

}  // namespace

LoginHashTurns::Turn LoginHashTurns::Take(int ms, const std::function<bool()>& ended) {
  std::unique_lock lk(mu_);
  ++waiting_;
  const bool free =
      cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return running_ < kLoginHashesAtOnce || ended(); });
  --waiting_;
  if (!free || running_ >= kLoginHashesAtOnce || ended()) return Turn();
  ++running_;
  peak_ = std::max(peak_, running_);
  return Turn(this);
}

void LoginHashTurns::Give() {
  {
    std::lock_guard lk(mu_);
    --running_;
  }
  cv_.notify_one();
}

void LoginHashTurns::WakeAll() {
  // Taken and left, so that a waiter between its check and its wait cannot miss the wake.
  { std::lock_guard lk(mu_); }
  cv_.notify_all();
}

int LoginHashTurns::Peak(bool reset) {
  std::lock_guard lk(mu_);
  const int peak = peak_;
  if (reset) peak_ = running_;
  return peak;
}

int LoginHashTurns::Waiting() {
  std::lock_guard lk(mu_);
  return waiting_;
}

LoginHashTurns& TheLoginHashTurns() {
  static LoginHashTurns* t = new LoginHashTurns;  // outlives any session thread
  return *t;
}

namespace {

// Accepts the log-in (id, password) for slot `slot` of RemoteLink, or for the AudioLink slot: the
// first account whose ID matches in any letter case decides, with the shared password check; one
// session per ID among the sessions of that server, in any letter case. The password hash runs
// outside every lock, so that log-ins arriving together hash side by side, up to
// kLoginHashesAtOnce of them; a client that gave up meanwhile gets nothing. On acceptance the ID
// goes into the slot in the same locked step as the session check.
bool CheckLoginUser(const std::string& id, const std::string& password, bool isAudio, int slot,
                    const knet::TcpSocket& s, CClientTable& table) {
  const CString wantedId = Upper(id);
  const CString typed(kbase::NarrowToWide(password));
  bool found = false;
  CString storedPassword, defaultPassword;
  {
    Accounts& a = TheAccounts();
    std::lock_guard lk(a.mu);
    for (int i = 0; i < a.users.GetSize() && !found; ++i) {
      CString stored = a.users[i].id;
      stored.MakeUpper();
      if (stored != wantedId) continue;
      found = true;
      storedPassword = a.users[i].pwd;
      defaultPassword = a.defaultPassword;
    }
  }
  if (!found) return false;
  const std::string who = isAudio ? std::string("AudioLink") : "slot " + std::to_string(slot + 1);
  bool accepted = false, goneBefore = false;
  {
    // A stop closes the connection and wakes the wait: the log-in ends unchecked.
    const LoginHashTurns::Turn turn = TheLoginHashTurns().Take(g_RemoteLinkTimes.loginReplyMs, [&s] { return !s.IsOpen(); });
    if (!turn) {
      Log(who + (s.IsOpen() ? ": log-in refused, its password check found no turn in time"
                            : ": log-in ended unchecked, its connection was closed"));
      return false;
    }
    // A client that gave up while its log-in waited for a turn is not checked at all.
    goneBefore = s.PeerGone();
    accepted = !goneBefore && VerifyPassword(storedPassword.GetString(), typed, defaultPassword) != FALSE;
  }
  if (goneBefore || (accepted && s.PeerGone())) {
    Log(who + ": the client gave up its log-in before the check ended");
    return false;
  }
  if (!accepted) return false;
  if (isAudio) {
    // One AudioLink slot: the caller's own.
    CSingleLock lock(&table.csAudioLock, TRUE);
    table.audio.strUserId = id;
    return true;
  }
  CSingleLock lock(&table.csLock, TRUE);
  for (int s = 0; s < kClientCount; ++s) {
    const _client_slot& other = table.slots[s];
    if (s != slot && other.bUsed && !other.strUserId.empty() && Upper(other.strUserId) == wantedId) return false;
  }
  table.slots[slot].strUserId = id;
  return true;
}

}  // namespace

int EstablishConnection(knet::TcpSocket& s, int slot, bool isAudio, CClientTable& table) {
  if (!SendAll(s, MakeOfferFrame(slot))) return 0;
  BYTE header[6];
  const int ms = g_RemoteLinkTimes.loginMs;
  if (!ReadAll(s, header, 6, ms)) return 0;
  if (header[0] != RF_SESSION || header[1] != RF_LOGIN) {
    Log((isAudio ? std::string("AudioLink") : "slot " + std::to_string(slot + 1)) + ": a frame before the log-in ends the session");
    return 0;
  }
  const std::uint32_t length = Be32(header + 2);
  if (length > static_cast<std::uint32_t>(kRemoteLoginBodyMax)) return 0;
  Bytes body(length + 1);
  if (!ReadAll(s, body.data(), body.size(), ms)) return 0;
  bool accepted = false;
  if (length >= 4) {
    const std::size_t n = static_cast<std::size_t>(Be16(&body[0]));
    if (2 + n + 2 <= length) {
      const std::size_t m = static_cast<std::size_t>(Be16(&body[2 + n]));
      // Texts longer than the slot's fields are refused, not cut.
      if (4 + n + m <= length && n <= kRemoteSlotTextBytes && m <= kRemoteSlotTextBytes) {
        std::string id(reinterpret_cast<const char*>(&body[2]), n);
        std::string password(reinterpret_cast<const char*>(&body[4 + n]), m);
        accepted = !id.empty() && CheckLoginUser(id, password, isAudio, slot, s, table);
      }
    }
  }
  if (!SendAll(s, MakeReplyFrame(accepted))) return 0;
  return accepted ? 1 : 0;
}

int ConnectSocket(knet::TcpSocket& s, const std::string& address, int port, const std::string& id,
                  const std::string& password) {
  const RemoteLinkTimes& t = g_RemoteLinkTimes;
  if (port <= 0 || port > 65535 || !s.Connect(address, static_cast<std::uint16_t>(port), t.connectMs))
    return LOGIN_NO_CONNECTION;
  BYTE header[6];
  if (!ReadAll(s, header, 6, t.clientReadMs)) return LOGIN_NO_ANSWER;
  if (header[0] != RF_SESSION || header[1] != RF_OFFER) return LOGIN_UNEXPECTED;
  std::uint32_t length = Be32(header + 2);
  if (length > 64) return LOGIN_UNEXPECTED;
  Bytes body(length + 1);
  if (!ReadAll(s, body.data(), body.size(), t.clientReadMs)) return LOGIN_NO_ANSWER;
  if (length < 2 || body[0] != 0 || body[1] != 0) return LOGIN_SERVER_FULL;
  if (length != 6 || body[6] != kRemoteFrameEnd) return LOGIN_UNEXPECTED;
  if (!SendAll(s, MakeLoginFrame(id, password))) return LOGIN_NO_ANSWER;
  // The server hashes the password before it answers: a longer wait (see loginReplyMs).
  if (!ReadAll(s, header, 6, t.loginReplyMs)) return LOGIN_NO_ANSWER;
  if (header[0] != RF_SESSION || header[1] != RF_REPLY) return LOGIN_UNEXPECTED;
  length = Be32(header + 2);
  if (length > 64) return LOGIN_UNEXPECTED;
  body.assign(length + 1, 0);
  if (!ReadAll(s, body.data(), body.size(), t.clientReadMs)) return LOGIN_NO_ANSWER;
  return length == 2 && body[0] == 0 && body[1] == 0 && body[2] == kRemoteFrameEnd ? LOGIN_OK : LOGIN_REFUSED;
}

namespace {

// Acts on one frame a logged-in client sent: false ends the session.
bool OnClientFrame(const ServerRun& run, knet::TcpSocket& s, int slot, const BYTE header[6], Bytes& body) {
  if (header[0] == RF_KEEPALIVE) return true;
  if (header[0] != RF_DATA) {
    Log("slot " + std::to_string(slot + 1) + ": frame type " + std::to_string(header[0]) + " ends the session");
    return false;
  }
  if (body.empty()) return true;
  const BYTE kind = body[0];
  if (kind == FRAME_REMOTE && body.size() >= 9) {
    if (body[8] == 0xE0) {
      if (body.size() >= 13) run.Post(WM_SRV_REMOTE_MUTE, body[11], body[12]);
      return true;
    }
    body[1] = static_cast<BYTE>(slot + 1);
    SendToGui(body.data(), static_cast<int>(body.size()));
    return true;
  }
  if (kind == FRAME_FILE_SEND) {
    TransferRequest t;
    if (!ParseTransfer(body, t) || !t.hasDestination || !t.destinationSeparated) return false;
    if (!IsPlainFileName(t.destination)) {
      Log("slot " + std::to_string(slot + 1) + ": upload name refused");
      return false;
    }
    bool written = false;
    return ReceiveFile(s, t.destination, true, g_RemoteLinkTimes.idleMs, written) && written;
  }
  // Serial writes, port opens, server control, audio and list commands, client lists: a remote
  // client sends none of them, and none is run for it.
  Log("slot " + std::to_string(slot + 1) + ": datagram of kind " + std::to_string(kind) + " dropped");
  return true;
}

// Gives the slot back when it is still this session's, in the same locked step as the count.
void ReleaseSlot(ServerRun& run, const Session& ses) {
  CSingleLock lock(&run.table->csLock, TRUE);
  _client_slot& s = run.table->slots[ses.slot];
  if (s.pOwner != &ses) return;
  s.bUsed = 0;
  s.bActive = 0;
  s.strUserId.clear();
  s.pSendQue.reset();
  s.pDrops.reset();
  s.pOwner = nullptr;
  --run.sessions;
}

void SessionThread(const std::shared_ptr<ServerRun>& run, const std::shared_ptr<Session>& ses) {
  CClientTable& table = *run->table;
  const int slot = ses->slot;
  knet::TcpSocket& sock = *ses->sock;
  run->Post(WM_SRV_STATUS_CLIENT, 1, 0);
  if (EstablishConnection(sock, slot, false, table)) {
    // The queue takes datagrams before the console hears of the session: what it sends the
    // client at once (its user record, sent only once) would otherwise find it closed and be lost.
    ses->que->SetOpen(true);
    run->Post(WM_SRV_STATUS_SESSION, 2, slot + 1);
    std::vector<BYTE> out(kRemoteSendBuffer);
    Bytes body;
    BYTE header[6];
    while (run->serverRun) {
      ses->wake.Wait(g_RemoteLinkTimes.roundMs);
      {
        CSingleLock lock(&table.csLock, TRUE);
        if (!table.slots[slot].bActive) break;
      }
      int length = 0;
      BYTE tag = 0;
      const int popped = ses->que->Pop(out.data(), kRemoteSendBuffer - 7, 0, length, tag);
      if (popped == CQue::kOk && length > 0) {
        Bytes datagram(out.begin(), out.begin() + length);
        if (datagram[0] == FRAME_FILE_SEND) {
          const int result = SendFileWithFrame(sock, datagram, 0);
          ReportFileSent(datagram, static_cast<BYTE>(result));
          if (result != 0) break;
        } else if (!SendAll(sock, MakeRemoteFrame(RF_DATA, 0, datagram.data(), datagram.size()))) {
          break;
        }
      } else if (!SendAll(sock, MakeKeepAliveFrame())) {
        break;
      }
      if (!ReadFrame(sock, header, body, g_RemoteLinkTimes.idleMs)) break;
      if (!OnClientFrame(*run, sock, slot, header, body)) break;
    }
  }
  ses->que->SetOpen(false);
  ses->drops->Passed();  // a burst of drops that lasted to the end
  ReleaseSlot(*run, *ses);
  sock.Close();
  run->Post(WM_SRV_STATUS_CLIENT, 2, 0);
}

void AcceptThread(const std::shared_ptr<ServerRun>& run) {
  run->Post(WM_SRV_STATUS_LISTEN, 1, 0);
  CClientTable& table = *run->table;
  while (run->acceptRun) {
    auto sock = std::make_shared<knet::TcpSocket>();
    const int r = run->listener->Accept(*sock, 2000);
    if (r == knet::kTimedOut) continue;
    if (r != 0 || !run->acceptRun) break;
    if (run->sessions >= kClientCount) {
      SendAll(*sock, MakeBusyFrame());
      sock->Close();
      continue;
    }
    int slot = -1;
    {
      CSingleLock lock(&table.csLock, TRUE);
      for (int s = 0; s < kClientCount && slot < 0; ++s)
        if (!table.slots[s].bUsed) slot = s;
    }
    if (slot < 0) {
      sock->Close();
      continue;
    }
    // The thread that held the slot before has given it back and is ending: it is joined outside
    // every lock, as it takes none any more.
    ksys::Thread before;
    {
      std::lock_guard lk(run->mu);
      before = std::move(run->threads[slot]);
    }
    if (before.Joinable()) ksys::StopThread(before, nullptr, nullptr, 1000);
    auto ses = std::make_shared<Session>();
    ses->slot = slot;
    ses->sock = sock;
    ses->drops = std::make_shared<DropCount>("the queue to client " + std::to_string(slot + 1), "datagrams", "RemoteLink");
    {
      CSingleLock lock(&table.csLock, TRUE);
      _client_slot& s = table.slots[slot];
      s.bActive = 1;
      s.bUsed = 1;
      s.strUserId.clear();
      s.strAddress = sock->PeerEndpoint().address;
      s.pSendQue = ses->que;
      s.pDrops = ses->drops;
      s.pOwner = ses.get();
      ++run->sessions;
    }
    bool started = false;
    {
      // A stop sweeps the sessions under this lock: a session starts before it or not at all.
      std::lock_guard lk(run->mu);
      started = run->acceptRun && run->threads[slot].Start([run, ses] { SessionThread(run, ses); }, "RemoteLink session");
      if (started) run->session[slot] = ses;
    }
    if (!started) {
      ReleaseSlot(*run, *ses);
      sock->Close();
    }
  }
  // A loop that ended by itself (the listening socket failed) asks the view for a new server; a
  // stop does not.
  if (run->acceptRun) run->Post(WM_SRV_THREAD_ENDED, WORKER_REMOTELINK, 0);
  run->Post(WM_SRV_STATUS_LISTEN, 2, 0);
}

// ---- the client -----------------------------------------------------------------------------

// One session of the client, from its log-in to its end: its connection, its queue and its
// log-in, shared by its thread and the starter. A thread left running after a slow stop has its
// own session to the end and never touches the next one's.
struct ClientSession {
  std::atomic<bool> run{true};
  std::atomic<bool> ended{false};
  std::atomic<bool> loggedIn{false};  // set once, when the server accepted the log-in
  CQue que;
  DropCount drops{"the queue to the server", "datagrams", "RemoteLink"};
  SocketPtr sock = std::make_shared<knet::TcpSocket>();
  HWND hView = nullptr;
  std::string id, password, address;  // the log-in, which AudioLink reuses
  int basePort = 0;
  // The statuses go to the view only while the stop still waits for the thread: one left running
  // past its stop says nothing more, so that nothing it reports lands in the next session. The
  // stop then reports the end in its place.
  std::mutex postMu;
  bool silenced = false;  // under postMu

  // Logging in or logged in, and not told to stop.
  bool Running() const { return run && !ended; }
  void Post(WPARAM code) {
    std::lock_guard lk(postMu);
    if (!silenced) ::PostMessage(hView, WM_SRV_STATUS_SESSION, code, 0);
  }
  // The session's last status: it has ended.
  void End(WPARAM code) {
    std::lock_guard lk(postMu);
    ended = true;
    if (!silenced) ::PostMessage(hView, WM_SRV_STATUS_SESSION, code, 0);
  }
  // The stop gives up waiting for the thread: its end is reported now, unless it came already.
  void Silence() {
    std::lock_guard lk(postMu);
    silenced = true;
    if (!ended) ::PostMessage(hView, WM_SRV_STATUS_SESSION, static_cast<WPARAM>(loggedIn ? 4 : LOGIN_NO_CONNECTION), 0);
  }
};

struct Client {
  std::mutex control;  // start and stop, one at a time; the thread below
  ksys::Thread thread;
  std::mutex mu;  // the one below (held only to read or replace it)
  std::shared_ptr<ClientSession> current;

  std::shared_ptr<ClientSession> Current() {
    std::lock_guard lk(mu);
    return current;
  }
};
Client& TheClient() {
  static Client* c = new Client;
  return *c;
}

// The session's thread: the log-in (up to seconds when the server is slow or silent, so never on
// the dispatcher's thread, which must go on serving the local link), then the rounds.
void ClientThread(const std::shared_ptr<ClientSession>& c) {
  auto post = [&](WPARAM code) { c->Post(code); };
  knet::TcpSocket& sock = *c->sock;
  // A stop from here on cancels the socket, whether it exists yet or not: it is never made after.
  const int result = c->run ? ConnectSocket(sock, c->address, c->basePort + 2, c->id, c->password) : LOGIN_NO_CONNECTION;
  if (result != LOGIN_OK) {
    sock.Close();
    c->End(static_cast<WPARAM>(result));
    return;
  }
  post(1);
  c->que.SetOpen(true);
  c->loggedIn = true;
  post(3);
  std::vector<BYTE> out(kRemoteSendBuffer);
  Bytes body;
  BYTE header[6];
  // The remote client takes a silence of 2 s for a lost link: while the console sends nothing,
  // the server's keep-alives are passed on as link-alive datagrams, one every kLinkAliveMs.
  using Steady = std::chrono::steady_clock;
  Steady::time_point lastToClient = Steady::now();
  while (c->run) {
    if (!ReadFrame(sock, header, body, g_RemoteLinkTimes.clientReadMs)) {
      post(6);
      break;
    }
    if (header[0] == RF_DATA && !body.empty() && body[0] == FRAME_FILE_SEND) {
      // A download: only under the Data folder, by its plain name; a refused name is read and
      // dropped so that the stream stays in step.
      TransferRequest t;
      const bool parsed = ParseTransfer(body, t);
      const bool keep = parsed && IsPlainFileName(t.source);
      bool written = false;
      if (!ReceiveFile(sock, keep ? t.source : std::string(), keep, g_RemoteLinkTimes.clientReadMs, written)) {
        post(9);
        break;
      }
      if (!written) post(10);
    } else if (header[0] != RF_KEEPALIVE && !body.empty()) {
      SendToGui(body.data(), static_cast<int>(body.size()));
      lastToClient = Steady::now();
    } else if (header[0] == RF_KEEPALIVE && Steady::now() - lastToClient >= std::chrono::milliseconds(kLinkAliveMs)) {
      SendToGui(MakeLinkAlive());
      lastToClient = Steady::now();
    }
    if (!c->run) break;
    int length = 0;
    BYTE tag = 0;
    if (c->que.Pop(out.data(), kRemoteSendBuffer - 7, 0, length, tag) == CQue::kOk && length > 0) {
      Bytes datagram(out.begin(), out.begin() + length);
      if (datagram[0] == FRAME_FILE_SEND) {
        const int result = SendFileWithFrame(sock, datagram, 5);
        ReportFileSent(datagram, static_cast<BYTE>(result));
        if (result != 0) break;
      } else {
        SendAll(sock, MakeRemoteFrame(RF_DATA, 0, datagram.data(), datagram.size()));  // a failure shows at the next read
      }
    } else {
      SendAll(sock, MakeKeepAliveFrame());
    }
  }
  sock.Close();
  c->que.SetOpen(false);
  c->drops.Passed();  // a burst of drops that lasted to the end
  c->End(4);
}

}  // namespace

// ---- wire format ------------------------------------------------------------------------------

Bytes MakeRemoteFrame(BYTE type, BYTE sub, const BYTE* body, std::size_t length) {
  Bytes d(length + 7, 0);
  d[0] = type;
  d[1] = sub;
  for (int i = 0; i < 4; ++i) d[2 + i] = static_cast<BYTE>((length >> (8 * (3 - i))) & 0xFF);
  for (std::size_t i = 0; body && i < length; ++i) d[6 + i] = body[i];
  d[6 + length] = kRemoteFrameEnd;
  return d;
}
Bytes MakeOfferFrame(int slot) {
  const BYTE body[6] = {0, 0, static_cast<BYTE>(slot >> 24), static_cast<BYTE>(slot >> 16), static_cast<BYTE>(slot >> 8),
                        static_cast<BYTE>(slot)};
  return MakeRemoteFrame(RF_SESSION, RF_OFFER, body, 6);
}
Bytes MakeBusyFrame() {
  const BYTE body[2] = {2, 0};
  return MakeRemoteFrame(RF_SESSION, RF_OFFER, body, 2);
}
Bytes MakeLoginFrame(const std::string& id, const std::string& password) {
  Bytes body;
  body.push_back(static_cast<BYTE>(id.size() >> 8));
  body.push_back(static_cast<BYTE>(id.size()));
  body.insert(body.end(), id.begin(), id.end());
  body.push_back(static_cast<BYTE>(password.size() >> 8));
  body.push_back(static_cast<BYTE>(password.size()));
  body.insert(body.end(), password.begin(), password.end());
  body.insert(body.end(), 4, 0);
  return MakeRemoteFrame(RF_SESSION, RF_LOGIN, body.data(), body.size());
}
Bytes MakeReplyFrame(bool accepted) {
  const BYTE ok[2] = {0, 0}, refused[2] = {2, 1};
  return MakeRemoteFrame(RF_SESSION, RF_REPLY, accepted ? ok : refused, 2);
}
Bytes MakeKeepAliveFrame() {
  const BYTE body[2] = {RF_KEEPALIVE, 1};
  return MakeRemoteFrame(RF_KEEPALIVE, 0, body, 2);
}

void SetRemoteAccounts(const CArray<_listmember>& users, const CString& defaultPassword) {
  Accounts& a = TheAccounts();
  std::lock_guard lk(a.mu);
  a.users.Copy(users);
  a.defaultPassword = defaultPassword;
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string TransferFolder() { return ksys::ProgramFolder() + "/Data"; }

int StartListening(int port, std::shared_ptr<knet::TcpListener>& listener, std::atomic<bool>& acceptRun,
                   ksys::Thread& accept, std::function<void()> fn, const char* name) {
  auto l = std::make_shared<knet::TcpListener>();
  if (port <= 0 || port > 65535 || !l->Listen(knet::ServerListenAddress(), static_cast<std::uint16_t>(port))) return 2;
  listener = l;
  acceptRun = true;
  if (!accept.Start(std::move(fn), name)) {
    acceptRun = false;
    l->Close();
    return 4;
  }
  return 0;
}

int LoginHashesPeak(bool reset) { return TheLoginHashTurns().Peak(reset); }

bool ClientSessionLogin(std::string& id, std::string& password, std::string& address, int& basePort) {
  const std::shared_ptr<ClientSession> c = TheClient().Current();
  if (!c || !c->loggedIn || !c->Running()) return false;
  id = c->id;  // set before the session was published, never changed after
  password = c->password;
  address = c->address;
  basePort = c->basePort;
  return true;
}

bool PushToRemoteServer(const BYTE* data, int length) {
  const std::shared_ptr<ClientSession> c = TheClient().Current();
  if (!data || length <= 0 || !c || !c->run || !c->que.IsOpen()) return false;
  if (c->que.Push(data, length, TAG_DATAGRAM) != CQue::kOk) {
    c->drops.Dropped();  // the server is slow to take them (a round each): logged when the burst ends
    return false;
  }
  c->drops.Passed();
  return true;
}

}  // namespace orvex

using namespace orvex;

int Start_NetTCPIPSever(int port) {
  Server& srv = TheServer();
  std::lock_guard lk(srv.mu);
  if (srv.run) return 0;
  if (!g_pServerView) return 1;
  auto run = std::make_shared<ServerRun>();
  run->table = g_pServerView->m_pClients;
  run->hView = g_pServerView->m_hWnd;
  const int started =
      StartListening(port, run->listener, run->acceptRun, srv.accept, [run] { AcceptThread(run); }, "RemoteLink accept");
  if (started == 0) srv.run = run;
  return started;
}

int Stop_NetTCPIPSever() {
  Server& srv = TheServer();
  std::lock_guard lk(srv.mu);
  if (!srv.run) return 1;
  const std::shared_ptr<ServerRun> run = std::move(srv.run);
  run->acceptRun = false;
  run->listener->Close();
  if (srv.accept.Joinable()) ksys::StopThread(srv.accept, nullptr, nullptr, 1000);
  run->serverRun = false;
  std::array<ksys::Thread, kClientCount> threads;
  {
    std::lock_guard runLock(run->mu);
    for (int s = 0; s < kClientCount; ++s) {
      if (const std::shared_ptr<Session>& ses = run->session[s]) {
        ses->wake.Set();
        ses->sock->Close();  // its read fails at once
      }
      threads[static_cast<std::size_t>(s)] = std::move(run->threads[static_cast<std::size_t>(s)]);
    }
  }
  // Log-ins waiting for a password check's turn see their closed connections now.
  TheLoginHashTurns().WakeAll();
  // Joined outside every lock; a session that does not end in time runs on with its run.
  for (ksys::Thread& t : threads)
    if (t.Joinable()) ksys::StopThread(t, nullptr, nullptr, 1000);
  return 0;
}

void RemoveClientById(CClientTable& table, const std::string& id) {
  {
    CSingleLock lock(&table.csAudioLock, TRUE);
    if (table.audio.bUsed && table.audio.strUserId == id) table.audio.bActive = 0;
  }
  CSingleLock lock(&table.csLock, TRUE);
  for (_client_slot& slot : table.slots)
    if (slot.bUsed && slot.strUserId == id) slot.bActive = 0;
}

void GUIINFO_ClientStart(HWND view, const std::string& id, const std::string& password, const std::string& address,
                         int port) {
  Client& c = TheClient();
  std::lock_guard lk(c.control);
  if (const auto running = c.Current(); running && running->Running()) return;
  if (c.thread.Joinable()) ksys::StopThread(c.thread, nullptr, nullptr, 2000);
  std::error_code ec;
  std::filesystem::create_directories(TransferFolder(), ec);
  auto session = std::make_shared<ClientSession>();
  session->hView = view;
  session->id = id;
  session->password = password;
  session->address = address;
  session->basePort = port;
  {
    std::lock_guard current(c.mu);
    c.current = session;
  }
  // The log-in runs on the session's thread: the caller (the dispatcher) returns at once.
  if (!c.thread.Start([session] { ClientThread(session); }, "RemoteLink client")) {
    session->run = false;
    session->ended = true;
    Log("the session's thread cannot start");
    ::PostMessage(view, WM_SRV_STATUS_SESSION, LOGIN_NO_CONNECTION, 0);
  }
}

void StopClientSession() {
  Client& c = TheClient();
  std::lock_guard lk(c.control);
  const std::shared_ptr<ClientSession> session = c.Current();
  if (session) {
    session->run = false;
    // A log-in under way fails at once rather than hold the stop for its time-outs, also when its
    // socket is made only after this (a host name still being looked up).
    if (!session->loggedIn) session->sock->Cancel();
  }
  if (c.thread.Joinable() && !c.thread.JoinFor(2000)) {
    if (session) session->sock->Cancel();  // its read fails at once
    if (!ksys::StopThread(c.thread, nullptr, nullptr, 1000) && session) session->Silence();
  }
}
