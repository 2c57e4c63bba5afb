/*
 * Runs non-blocking IPv4 sockets behind calls that wait with a deadline and can be woken from
 * another thread. An I/O call takes a Use, which keeps the descriptors from being closed, tries
 * the system call, and on EAGAIN sleeps in WaitUntil on the socket and an eventfd together before
 * it tries again. Close makes the eventfd readable, waits until the Uses are gone and then closes
 * both descriptors. New descriptors, made by Create or taken by Accept, enter an object through
 * Adopt. Connect resolves its host before it makes a socket, so a slow name server holds no
 * descriptor here.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/net/net.h"
#include "platform/sys/diag.h"

namespace knet {

namespace {

// Steady clock, so a change of the system time neither stretches nor cuts a deadline; AddressOf
// rebuilds a time_point of the same clock from these milliseconds.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ToSockaddr(const std::string& address, std::uint16_t port, sockaddr_in& sa) {
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  return inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1;
}

Endpoint FromSockaddr(const sockaddr_in& sa) {
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf);
  return {buf, ntohs(sa.sin_port)};
}

std::mutex g_lookupM;
NameLookup g_lookup;  // empty: the system's resolver

std::optional<std::string> SystemLookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return std::nullopt;
  const Endpoint e = FromSockaddr(*reinterpret_cast<sockaddr_in*>(res->ai_addr));
  ::freeaddrinfo(res);
  return e.address;
}

}  // namespace

// A look-up already started keeps the copy it took, so a change here affects later ones.
void SetNameLookup(NameLookup lookup) {
  std::lock_guard lk(g_lookupM);
  g_lookup = std::move(lookup);
}

// One name look-up, shared by the connect that waits for it and the thread that runs it (which may
// outlive the socket).
struct Socket::Lookup {
  // Guards the fields below. It is not the socket's mu_, because the look-up thread may still
  // finish after the socket is gone.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool cancelled = false;
  std::optional<std::string> address;
};

std::string ServerListenAddress() { return IsLoopbackOverridden() ? LoopbackAddress() : "0.0.0.0"; }

// ---- Socket ----

Socket::~Socket() { Close(); }

bool Socket::IsOpen() const {
  std::lock_guard lk(mu_);
  return fd_ >= 0 && !closing_;
}

bool Socket::Create(int type) {
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (!Adopt(fd)) return false;
  return true;
}

// Takes ownership of fd, also on failure, when it is closed here. The socket held before is closed
// even if the new one is then refused.
bool Socket::Adopt(int fd) {
  Close();
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(fd);
    return false;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  std::lock_guard lk(mu_);
  // Checked under the same lock that publishes fd_: a Cancel that ran before is seen here, and one
  // that comes after finds fd_ set and closes it.
  if (cancelled_) {
    ::close(fd);
    ::close(wake);
    return false;
  }
  fd_ = fd;
  wake_ = wake;
  return true;
}

// Must not be called by a thread that holds a Use on this socket, since it would wait for itself.
// Closing a socket that is not open returns at once.
void Socket::Close() {
  std::unique_lock lk(mu_);
  if (fd_ < 0 || closing_) {
    // Another thread is closing it: wait until it is done so the caller sees it closed.
    cv_.wait(lk, [this] { return !closing_; });
    return;
  }
  closing_ = true;
  // The eventfd is never read, so it stays readable and wakes each waiter, including one that
  // enters poll only after this write.
  std::uint64_t one = 1;
  [[maybe_unused]] auto w = ::write(wake_, &one, sizeof one);
  ::shutdown(fd_, SHUT_RDWR);
  // The wait releases mu_, so that Use destructors can count down. Closing earlier would let the
  // system hand the same descriptor number to another open while a call here still uses it.
  cv_.wait(lk, [this] { return users_ == 0; });
  ::close(fd_);
  ::close(wake_);
  fd_ = wake_ = -1;
  closing_ = false;
  cv_.notify_all();
}

void Socket::Cancel() {
  std::shared_ptr<Lookup> lookup;
  {
    // The flag is set and lookup_ read in one step. AddressOf checks and publishes under the same
    // lock, so either it sees the flag or its look-up is found here and woken.
    std::lock_guard lk(mu_);
    cancelled_ = true;
    lookup = lookup_;
  }
  if (lookup) {
    std::lock_guard lk(lookup->m);
    lookup->cancelled = true;
    lookup->cv.notify_all();
  }
  Close();
}

std::optional<std::string> Socket::AddressOf(const std::string& host, long long deadlineMs) {
  in_addr dotted{};
  if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) return host;
  NameLookup custom;
  {
    std::lock_guard lk(g_lookupM);
    custom = g_lookup;
  }
  auto lookup = std::make_shared<Lookup>();
  {
    std::lock_guard lk(mu_);
    if (cancelled_) return std::nullopt;
    lookup_ = lookup;
  }
  // A name server may take seconds to answer (or not answer): the look-up runs on its own thread,
  // which ends by itself and leaves its answer to nobody when the wait has been given up.
  try {
    std::thread([lookup, host, custom = std::move(custom)] {
      std::optional<std::string> address = custom ? custom(host) : SystemLookup(host);
      std::lock_guard lk(lookup->m);
      lookup->address = std::move(address);
      lookup->done = true;
      lookup->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lk(lookup->m);
    lookup->address = custom ? custom(host) : SystemLookup(host);
    lookup->done = true;
  }
  std::optional<std::string> address;
  {
    std::unique_lock lk(lookup->m);
    auto ready = [&] { return lookup->done || lookup->cancelled; };
    if (deadlineMs < 0)
      lookup->cv.wait(lk, ready);
    else
      lookup->cv.wait_until(lk, std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs)), ready);
    // A cancel beats an answer that came at the same time; a time-out leaves address empty, and so
    // does a failed look-up.
    if (lookup->done && !lookup->cancelled) address = lookup->address;
  }
  std::lock_guard lk(mu_);
  lookup_.reset();
  return address;
}

bool Socket::Cancelled() const {
  std::lock_guard lk(mu_);
  return cancelled_;
}

Endpoint Socket::LocalEndpoint() const {
  Use u(*this);
  if (!u.ok()) return {};
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
  return FromSockaddr(sa);
}

Socket::Use::Use(const Socket& s) : s_(s) {
  // Check and count happen under mu_, so a Use is either refused or seen by Close before it waits
  // for users_ to reach 0.
  std::lock_guard lk(s_.mu_);
  ok_ = s_.fd_ >= 0 && !s_.closing_;
  if (ok_) ++s_.users_;
}

Socket::Use::~Use() {
  if (!ok_) return;
  std::lock_guard lk(s_.mu_);
  if (--s_.users_ == 0) s_.cv_.notify_all();
}

// Turns a relative time-out into a fixed end, so that repeated waits share it: 500 at time 20000
// gives 20500, and a wait begun at 20200 has 300 left. A negative value gives -1, no end.
long long Socket::DeadlineFor(int timeoutMs) { return timeoutMs < 0 ? -1 : NowMs() + timeoutMs; }

// The caller must hold a Use, since fd_ and wake_ are read here without the lock.
int Socket::WaitUntil(short events, long long deadlineMs) const {
  for (;;) {
    int wait = -1;
    if (deadlineMs >= 0) {
      long long left = deadlineMs - NowMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
    int r = ::poll(p, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kError;
    }
    // Tested first, so that a close wins over readiness; the shutdown in Close can make the socket
    // ready as well.
    if (p[1].revents) return kClosed;
    // An error or hang-up is reported by the call that follows.
    if (p[0].revents) return 0;
    if (r == 0 && wait >= 0 && deadlineMs - NowMs() <= 0) return kTimedOut;
  }
}

// ---- UdpSocket ----

bool UdpSocket::Open() { return Create(SOCK_DGRAM); }

bool UdpSocket::Bind(const std::string& address, std::uint16_t port) {
  Use u(*this);
  sockaddr_in sa;
  if (!u.ok() || !ToSockaddr(address, port, sa)) return false;
  return ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::BindLocalLink(std::uint16_t port) { return Bind(LoopbackAddress(), port); }

void UdpSocket::SetSourceFilter(std::string address) {
  std::lock_guard lk(filterMu_);
  filter_ = std::move(address);
}

int UdpSocket::SendTo(const void* data, std::size_t size, const std::string& address, std::uint16_t port) {
  Use u(*this);
  if (!u.ok()) return kClosed;
  sockaddr_in sa;
  if (!ToSockaddr(address, port, sa)) return kError;
  long long deadline = DeadlineFor(1000);
  for (;;) {
    ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return kError;
    int w = WaitUntil(POLLOUT, deadline);
    // Callers are promised kError or kClosed, so a full second without buffer space counts as a
    // failure.
    if (w != 0) return w == kTimedOut ? kError : w;
  }
}

int UdpSocket::RecvFrom(void* buf, std::size_t capacity, Endpoint* from, int timeoutMs) {
  Use u(*this);
  if (!u.ok()) return kClosed;
  std::string filter;
  {
    std::lock_guard lk(filterMu_);
    filter = filter_;
  }
  long long deadline = DeadlineFor(timeoutMs);
  for (;;) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = ::recvfrom(fd_, buf, capacity, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n >= 0) {
      Endpoint src = FromSockaddr(sa);
      if (!filter.empty() && src.address != filter) continue;  // not our peer: dropped
      if (from) *from = std::move(src);
      return static_cast<int>(n);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return kError;
    int w = WaitUntil(POLLIN, deadline);
    if (w != 0) return w;
  }
}

// ---- TcpSocket ----

bool TcpSocket::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
  if (Cancelled()) return false;  // no look-up for a socket that may not be made
  // One deadline covers look-up and connect: with 3000 ms, a look-up of 1000 leaves 2000 for the
  // connect.
  long long deadline = DeadlineFor(timeoutMs);
  const std::optional<std::string> address = AddressOf(host, deadline);
  sockaddr_in sa{};
  if (!address || !ToSockaddr(*address, port, sa)) return false;

  if (!Create(SOCK_STREAM)) return false;
  Use u(*this);
  if (!u.ok()) return false;
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) return false;
    if (WaitUntil(POLLOUT, deadline) != 0) return false;
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

int TcpSocket::Send(const void* data, std::size_t size, int timeoutMs) {
  Use u(*this);
  if (!u.ok()) return kClosed;
  long long deadline = DeadlineFor(timeoutMs);
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::send(fd_, p + done, size - done, MSG_NOSIGNAL);
    // send may take part of the data: if it takes 4 of 10 bytes, the next pass offers the 6 from p
    // + 4. The deadline is not renewed.
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kError;
    int w = WaitUntil(POLLOUT, deadline);
    if (w != 0) return w;
  }
  return static_cast<int>(size);
}

int TcpSocket::Recv(void* buf, std::size_t capacity, int timeoutMs) {
  Use u(*this);
  if (!u.ok()) return kClosed;
  long long deadline = DeadlineFor(timeoutMs);
  for (;;) {
    ssize_t n = ::recv(fd_, buf, capacity, 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return kError;
    int w = WaitUntil(POLLIN, deadline);
    if (w != 0) return w;
  }
}

int TcpSocket::RecvExact(void* buf, std::size_t size, int timeoutMs) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < size) {
    int n = Recv(p + done, size - done, timeoutMs);
    if (n <= 0) return n;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int>(size);
}

Endpoint TcpSocket::PeerEndpoint() const {
  Use u(*this);
  if (!u.ok()) return {};
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
  return FromSockaddr(sa);
}

// ---- TcpListener ----

bool TcpListener::Listen(const std::string& address, std::uint16_t port, int backlog) {
  sockaddr_in sa;
  if (!ToSockaddr(address, port, sa)) return false;
  if (!Create(SOCK_STREAM)) return false;
  Use u(*this);
  if (!u.ok()) return false;
  // Has to be set before bind to take effect; it lets a restarted server bind while old
  // connections on the port linger in TIME_WAIT.
  int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  return ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd_, backlog) == 0;
}

bool TcpSocket::PeerGone() const {
  Use u(*this);
  if (!u.ok()) return true;
  // POLLRDHUP reports the peer's half-close even while unread data waits, which a peeked byte
  // would hide.
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
  char c;
  return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

int TcpListener::Accept(TcpSocket& out, int timeoutMs) {
  int fd = -1;
  {
    Use u(*this);
    if (!u.ok()) return kClosed;
    long long deadline = DeadlineFor(timeoutMs);
    int reported = 0;  // the passing error already logged by this call
    for (;;) {
      // The flags are given here because an accepted socket does not inherit O_NONBLOCK from the
      // listener on Linux.
      fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) break;
      const int e = errno;
      switch (e) {
        case EINTR:
        case ECONNABORTED:
        // A connection that failed before it was taken (the network errors accept passes on).
        case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
        case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
          continue;
        case EAGAIN: {
          const int w = WaitUntil(POLLIN, deadline);
          if (w != 0) return w;
          continue;
        }
        // Out of descriptors, buffers or memory, a protocol error, a firewall's refusal: the
        // waiting connection stays queued, so the listener waits a moment (a close wakes it)
        // and tries again.
        case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case EPROTO: case EPERM: {
          if (reported != e) {
            reported = e;
            const Endpoint at = LocalEndpoint();
            ksys::LogLine(ksys::LogLevel::Warning, "accept on port " + std::to_string(at.port) + ": " +
                                                       std::strerror(e) + "; retrying");
          }
          // The pause is cut to the time left: a time-out of 250 ms gives pauses of about 100, 100
          // and 50, then kTimedOut.
          long long wait = kAcceptRetryMs;
          if (deadline >= 0) wait = std::min<long long>(wait, std::max<long long>(deadline - NowMs(), 0));
          // Only wake_ is polled: the queued connection keeps fd_ readable, so polling it too
          // would return at once and spin.
          pollfd p{wake_, POLLIN, 0};
          if (::poll(&p, 1, static_cast<int>(wait)) > 0) return kClosed;
          if (deadline >= 0 && NowMs() >= deadline) return kTimedOut;
          continue;
        }
        default:
          return kError;  // the listening socket itself is broken
      }
    }
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The listener's Use has ended, so its Close need not wait for this step. Adopt closes fd when
  // it fails, for instance after out was cancelled.
  return out.Adopt(fd) ? 0 : kError;
}

}  // namespace knet
