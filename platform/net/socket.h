#pragma once
// UDP and TCP sockets with time-outs, in the shape the programs use them: a receive waits at most
// its time-out, and Close from any thread wakes a call blocked on the same socket (it returns
// kClosed) before the descriptor goes. IPv4 only. Waits run on real time: they wait on the
// network, not on the program's clock.
//
// Local-link sockets bind LoopbackAddress() before they send, so that a receiver that keeps only
// datagrams from that address (SetSourceFilter) sees them as its peer; they also send to
// LoopbackAddress(). Servers for remote PCs listen on ServerListenAddress().
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace knet {

// Results of the calls below besides a byte count.
constexpr int kError = -1;     // the socket failed, or is not open
constexpr int kTimedOut = -2;  // nothing happened within the time-out
constexpr int kClosed = -3;    // the socket was closed (possibly by another thread)
// A time-out that never ends.
constexpr int kForever = -1;

struct Endpoint {
  std::string address;  // dotted IPv4
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

// How a host name becomes a dotted IPv4 address (nothing when it cannot): the system's resolver,
// unless a look-up of the caller's own is put in its place (tests); an empty one restores it.
using NameLookup = std::function<std::optional<std::string>(const std::string& host)>;
void SetNameLookup(NameLookup lookup);

// The address servers for remote PCs listen on: every interface ("0.0.0.0"), or only the
// local-link address while KELDRA_LOOPBACK is in force (tests).
std::string ServerListenAddress();

// What UDP and TCP sockets share: the descriptor, the wake-up for Close and the count of calls in
// progress (Close waits for them to leave before it closes the descriptor).
class Socket {
 public:
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  virtual ~Socket();

  bool IsOpen() const;
  // Closes the socket; any thread. A call blocked on it returns kClosed first.
  void Close();
  // Closes the socket for good: as Close, and every later attempt to make it again (Open,
  // Connect) fails at once, also one already under way (a connect still looking up its host
  // returns at once, without waiting for the look-up), so that a stop cannot miss a socket made
  // just after it, nor wait for a name server.
  void Cancel();
  // The bound address and port (port 0 when not bound).
  Endpoint LocalEndpoint() const;

 protected:
  Socket() = default;
  bool Create(int type);
  bool Adopt(int fd);
  bool Cancelled() const;
  // The address of host: a dotted address as it is, a name looked up on a thread of its own so
  // that Cancel or the deadline ends the wait for it. Nothing when it cannot be had.
  std::optional<std::string> AddressOf(const std::string& host, long long deadlineMs);

  // Marks one call in progress; ok() is false when the socket is closed or closing.
  class Use {
   public:
    explicit Use(const Socket& s);
    ~Use();
    bool ok() const { return ok_; }

   private:
    const Socket& s_;
    bool ok_;
  };
  // Waits until the descriptor reports `events` (0), Close wakes it (kClosed) or the deadline
  // passes (kTimedOut). deadlineMs is a steady-clock time in ms, or < 0 for none.
  int WaitUntil(short events, long long deadlineMs) const;
  static long long DeadlineFor(int timeoutMs);

  int fd_ = -1;
  int wake_ = -1;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  mutable int users_ = 0;
  bool closing_ = false;
  bool cancelled_ = false;
  struct Lookup;
  std::shared_ptr<Lookup> lookup_;  // the look-up a connect waits for, if any
};

class UdpSocket : public Socket {
 public:
  UdpSocket() = default;
  // Creates the socket (closing one held before).
  bool Open();
  // Binds address:port; port 0 picks a free port (see LocalEndpoint).
  bool Bind(const std::string& address, std::uint16_t port);
  // Binds the local-link address (LoopbackAddress()) at port.
  bool BindLocalLink(std::uint16_t port);
  // Keeps only datagrams whose source address is `address` (empty: keep all); others are dropped
  // silently by RecvFrom.
  void SetSourceFilter(std::string address);

  // Sends one datagram; the byte count, or kError / kClosed.
  int SendTo(const void* data, std::size_t size, const std::string& address, std::uint16_t port);
  int SendTo(const void* data, std::size_t size, const Endpoint& to) { return SendTo(data, size, to.address, to.port); }
  // Receives one datagram into buf (a longer one is cut to capacity): its length, kTimedOut,
  // kClosed or kError. from (optional) gets the source.
  int RecvFrom(void* buf, std::size_t capacity, Endpoint* from, int timeoutMs);

 private:
  std::string filter_;
  mutable std::mutex filterMu_;
};

class TcpSocket : public Socket {
 public:
  TcpSocket() = default;
  // Resolves host (name or dotted address) and connects, both within timeoutMs.
  bool Connect(const std::string& host, std::uint16_t port, int timeoutMs);
  // Sends all bytes within timeoutMs: size, or kTimedOut / kClosed / kError (part may be sent).
  int Send(const void* data, std::size_t size, int timeoutMs);
  // Receives what is there (at most capacity) after waiting up to timeoutMs for anything: the
  // count (> 0), 0 when the peer closed its side, kTimedOut, kClosed or kError.
  int Recv(void* buf, std::size_t capacity, int timeoutMs);
  // Receives exactly size bytes, waiting up to timeoutMs before each read: size, 0 when the peer
  // closed before all came, kTimedOut, kClosed or kError.
  int RecvExact(void* buf, std::size_t size, int timeoutMs);
  Endpoint PeerEndpoint() const;
  // True when the peer has closed or reset its end (what it sent before may still be unread);
  // does not wait.
  bool PeerGone() const;

 private:
  friend class TcpListener;
};

class TcpListener : public Socket {
 public:
  TcpListener() = default;
  // Binds address:port (port 0 picks a free one) and listens.
  bool Listen(const std::string& address, std::uint16_t port, int backlog = 16);
  // Waits up to timeoutMs for a connection and hands it to `out` (closing what out held): 0, or
  // kTimedOut / kClosed / kError. Errors that pass (no descriptor or memory free, a connection
  // that failed before it was taken) are logged and retried after a short pause until the
  // deadline: only a listener that cannot work any more gives kError.
  int Accept(TcpSocket& out, int timeoutMs);
  static constexpr int kAcceptRetryMs = 100;
};

}  // namespace knet
