#pragma once
// RemoteLink, the TCP control channel between two audio servers: the server side (server mode:
// the accept thread and up to six logged-in sessions, each exchanging one frame each way per
// round) and the client side (client mode: one session to the server, carrying the remote
// client's local-link traffic). The server-side entry points and the client-mode session calls
// are declared with the audio controller (AudioControler.h); this header has the wire format and
// what the local link and the tests need besides.
//
// Frame: [0] type, [1] sub-code, [2..5] body length (big-endian), the body, then 0x3A.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/accounts/Accounts.h"
#include "platform/base/types.h"
#include "platform/net/socket.h"
#include "platform/sys/thread.h"

namespace orvex {

constexpr BYTE RF_SESSION = 0xE0;
constexpr BYTE RF_KEEPALIVE = 0xE1;
constexpr BYTE RF_DATA = 0xE2;
constexpr BYTE RF_OFFER = 0;
constexpr BYTE RF_LOGIN = 1;
constexpr BYTE RF_REPLY = 2;
constexpr BYTE kRemoteFrameEnd = 0x3A;

constexpr int kRemoteSlotTextBytes = 39;         // user ID and password of a slot, without terminator
constexpr int kRemoteLoginBodyMax = 128;         // a longer log-in is not answered
constexpr int kRemoteReceiveBuffer = 65536;      // a body must leave room for its terminator
constexpr int kRemoteSendBuffer = 102400;        // a datagram with its header and terminator
constexpr int kRemoteFileChunk = 10240;
constexpr std::uint32_t kRemoteFileMax = 64u << 20;  // the largest file a transfer takes
// Password checks of log-ins that run at once (RemoteLink and AudioLink together): each hash takes
// 64 MiB. The log-ins beyond wait their turn, at most as long as the client waits for its answer.
constexpr int kLoginHashesAtOnce = 2;

// Results of connect_socket (also its FRAME_SERVER_STATUS codes of class 3).
constexpr int LOGIN_OK = 0;
constexpr int LOGIN_NO_CONNECTION = 17;
constexpr int LOGIN_NO_ANSWER = 18;
constexpr int LOGIN_UNEXPECTED = 19;
constexpr int LOGIN_SERVER_FULL = 20;
constexpr int LOGIN_REFUSED = 21;

std::vector<BYTE> MakeRemoteFrame(BYTE type, BYTE sub, const BYTE* body, std::size_t length);
std::vector<BYTE> MakeOfferFrame(int slot);  // accepted, with the 0-based slot
std::vector<BYTE> MakeBusyFrame();           // E0 00 00 00 00 02 02 00 3A
std::vector<BYTE> MakeLoginFrame(const std::string& id, const std::string& password);
std::vector<BYTE> MakeReplyFrame(bool accepted);
std::vector<BYTE> MakeKeepAliveFrame();      // E1 00 00 00 00 02 E1 01 3A

// Time-outs of the link (real time), read by the link's threads at each wait; tests shorten them
// while sessions run.
struct RemoteLinkTimes {
  std::atomic<int> loginMs{5000};      // the server waits this long for each read of a log-in
  std::atomic<int> idleMs{5000};       // a logged-in client silent this long loses its session
  std::atomic<int> roundMs{100};       // the server's wait before each send
  std::atomic<int> clientReadMs{4000}; // the client's wait for each read
  // The client's wait for the answer to its log-in, which the server gives after the password's
  // Argon2id check (64 MiB, 2 passes): about 0.2 s alone; seven log-ins at once are checked
  // kLoginHashesAtOnce at a time, the last after about 1.2 s on two loaded cores, so 10 s leaves
  // a wide margin.
  std::atomic<int> loginReplyMs{10000};
  std::atomic<int> connectMs{3000};

  RemoteLinkTimes() = default;
  RemoteLinkTimes& operator=(const RemoteLinkTimes& o) {
    loginMs = o.loginMs.load(), idleMs = o.idleMs.load(), roundMs = o.roundMs.load();
    clientReadMs = o.clientReadMs.load(), loginReplyMs = o.loginReplyMs.load(), connectMs = o.connectMs.load();
    return *this;
  }
};
extern RemoteLinkTimes g_RemoteLinkTimes;

// An auto-reset wake-up in real time (the links wait on the network, not on the program's clock).
class Wake {
 public:
  void Set() {
    std::lock_guard lk(mu_);
    set_ = true;
    cv_.notify_all();
  }
  void Wait(int ms) {
    std::unique_lock lk(mu_);
    cv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return set_; });
    set_ = false;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool set_ = false;
};

// The accounts the server checks log-ins against (the server reloads them on request).
void SetRemoteAccounts(const CArray<_listmember>& users, const CString& defaultPassword);

// A file name a transfer may write: not empty, no separator, not "." or "..", no leading dot.
bool IsPlainFileName(const std::string& name);
// The installation's folder for transferred files: <program folder>/Data.
std::string TransferFolder();

// The server's half of the log-in on an accepted connection, for RemoteLink slot `slot` (0..5) of
// the table or, with isAudio, for its AudioLink slot (offered as slot kClientCount): 1 logged in,
// 0 not.
struct CClientTable;
int EstablishConnection(knet::TcpSocket& s, int slot, bool isAudio, CClientTable& table);
// The client's half (connect_socket): connects within the connect time and logs in; a LOGIN_
// result. The socket stays open only on LOGIN_OK.
int ConnectSocket(knet::TcpSocket& s, const std::string& address, int port, const std::string& id,
                  const std::string& password);
// A server's listening socket on `port` of the server address, and its accept thread: 0, 2 the
// port cannot be bound or listened on, 4 the thread cannot start (acceptRun is set for it).
int StartListening(int port, std::shared_ptr<knet::TcpListener>& listener, std::atomic<bool>& acceptRun,
                   ksys::Thread& accept, std::function<void()> fn, const char* name);
// Client mode: the ID, password, server address and base port of the running RemoteLink session;
// false when none runs (or its log-in has not been accepted yet).
bool ClientSessionLogin(std::string& id, std::string& password, std::string& address, int& basePort);

// Turns for the password checks of log-ins (RemoteLink and AudioLink together). Each check takes
// 64 MiB for its hash, so a burst of log-ins (honest or not) is checked kLoginHashesAtOnce at a
// time; the others wait their turn, at most as long as a client waits for its answer, and a
// server's stop wakes them (their connections closed), so that they end unchecked.
class LoginHashTurns {
 public:
  // A turn, given back when it goes out of scope, whichever way the check ends; empty when none
  // was had.
  class Turn {
   public:
    Turn() = default;
    Turn(Turn&& o) noexcept : owner_(o.owner_) { o.owner_ = nullptr; }
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (owner_) owner_->Give();
    }
    explicit operator bool() const { return owner_ != nullptr; }

   private:
    friend class LoginHashTurns;
    explicit Turn(LoginHashTurns* owner) : owner_(owner) {}
    LoginHashTurns* owner_ = nullptr;
  };

  // Waits up to ms for a turn; none when the wait runs out or when `ended` (asked under the lock
  // at every wake) says that the log-in has no one to answer any more.
  Turn Take(int ms, const std::function<bool()>& ended);
  // Wakes every waiting log-in to ask its `ended` again: called after a stop closed connections.
  void WakeAll();
  // The most checks that ran at once (since the last reset), and the log-ins waiting now.
  int Peak(bool reset);
  int Waiting();

 private:
  void Give();
  std::mutex mu_;
  std::condition_variable cv_;
  int running_ = 0;
  int peak_ = 0;
  int waiting_ = 0;
};
// The one set of turns of the program.
LoginHashTurns& TheLoginHashTurns();

// For tests: the most password checks of log-ins that ran at once (since the last reset).
int LoginHashesPeak(bool reset = false);

// Client mode: queues a datagram for the server; false when no session runs, or when the queue is
// full (counted, and logged once per burst).
bool PushToRemoteServer(const BYTE* data, int length);

}  // namespace orvex
