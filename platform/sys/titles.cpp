/*
 * Lets processes reach each other's windows by title through one Unix socket file per published
 * window. Publishing adds a listening socket to a process-wide table and wakes a single background
 * thread, which polls the sockets, checks the asker's title and runs the handler after answering.
 * Searching lists the folder, filters by file name and pings each candidate, deleting files whose
 * sockets refuse connection. The table and the wake descriptor are guarded by one mutex, which is
 * released while the thread polls, talks to an asker or runs a handler.
 */
#include "platform/sys/titles.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/sys/diag.h"
#include "platform/sys/filename.h"
#include "platform/sys/instance.h"

namespace ksys {

namespace {

// A request: 'K' 'W' op 0 arg(int32 LE) length(uint16 LE) title(UTF-8), the title the asker
// expects. The answer: 'K' 'W' status 0, status 1 when the title is the window's (only then is the
// request carried out).
constexpr unsigned char kMagic0 = 'K', kMagic1 = 'W';
// One budget for a whole exchange, not for each read or write: both sides turn it into a deadline
// once and pass that along.
constexpr int kAnswerWaitMs = 1000;
constexpr std::size_t kMaxPrefix = 48;

// Taken from the steady clock, so a change of the system time can neither stretch nor cut a
// deadline.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A socket address for a file in folder dir. Paths too long for a socket address go through a
// descriptor of the folder (/proc/self/fd/N/name); dirFd then holds it and the caller closes it.
bool MakeAddress(const std::string& dir, const std::string& name, sockaddr_un& addr, int& dirFd) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  dirFd = -1;
  std::string path = dir + "/" + name;
  // The path and its closing zero must both fit. On Linux the field has 108 bytes, so 107
  // characters is the longest direct path. Through descriptor 7 the front part "/proc/self/fd/7/"
  // takes 16 characters, whatever the folder's length, and leaves 91 for the name.
  if (path.size() >= sizeof addr.sun_path) {
    dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    if (path.size() >= sizeof addr.sun_path) {
      ::close(dirFd);
      dirFd = -1;
      return false;
    }
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Waits until fd reports events or the deadline passes.
bool WaitFor(int fd, short events, long long deadline) {
  for (;;) {
    // Worked out anew in each round, so that signals interrupting poll don't extend the wait. A
    // poll that times out returns 0 and the next round ends here.
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    // Also true for a hang-up or an error on fd; the caller's next recv or send then reports it.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// Tries to read first and waits only when nothing is there, so the deadline counts only once the
// data runs out. False when the other side closes early; n of 0 succeeds without touching the
// socket.
bool ReadExact(int fd, void* buf, std::size_t n, long long deadline) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, p + got, n - got, MSG_DONTWAIT);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
      continue;
    }
    if (r == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLIN, deadline)) return false;
  }
  return true;
}

bool WriteAll(int fd, const void* buf, std::size_t n, long long deadline) {
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE could
    // end the process.
    ssize_t r = ::send(fd, p + done, n - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (r > 0) {
      done += static_cast<std::size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
  }
  return true;
}

// One published window. A withdrawn entry stays in the table until the registry's thread has
// closed fd and erased it.
struct Entry {
  std::string title;  // UTF-8
  std::string dir;
  std::string file;
  int fd = -1;
  TitleRequestFn fn;
  bool withdrawn = false;
};

// The published titles of this process and the thread that answers for them. Never destroyed:
// the thread may run until the process ends.
class Registry {
 public:
  static Registry& Get() {
    static Registry* r = new Registry;
    return *r;
  }

  std::uint64_t Publish(std::wstring_view title, TitleRequestFn fn) {
    std::string dir = RuntimeDir();
    if (dir.empty()) return 0;
    std::lock_guard lk(mu_);
    if (!Started()) return 0;
    // Ids start at 1, leaving 0 to mean failure, and are not reused even when the publishing
    // fails. With the process id they keep file names apart for windows of equal title: the third
    // one of process 4711 gets the prefix followed by ".4711.3.win".
    std::uint64_t id = ++next_;
    std::string base = TitleFilePrefix(title) + "." + std::to_string(::getpid()) + "." + std::to_string(id);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    // Bound under a name no search looks at, then renamed into place once it listens, so that a
    // search never takes a half-made entry for one left by an ended process.
    sockaddr_un addr;
    int dirFd = -1;
    // A file of this name may remain from an ended process that had the same process id; it is
    // removed first because bind refuses an existing path.
    bool ok = MakeAddress(dir, base + ".new", addr, dirFd);
    ::unlink((dir + "/" + base + ".new").c_str());
    ok = ok && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 8) == 0 &&
         ::rename((dir + "/" + base + ".new").c_str(), (dir + "/" + base + ".win").c_str()) == 0;
    // The folder's descriptor is needed only until bind has resolved the address; the listening
    // socket works without it.
    if (dirFd >= 0) ::close(dirFd);
    if (!ok) {
      LogLine(LogLevel::Warning, "window title cannot be published in " + dir + ": " + std::strerror(errno));
      ::unlink((dir + "/" + base + ".new").c_str());
      ::close(fd);
      return 0;
    }
    Entry e;
    e.title = kbase::WideToUtf8(title);
    e.dir = dir;
    e.file = base + ".win";
    e.fd = fd;
    e.fn = std::move(fn);
    entries_[id] = std::move(e);
    // The thread polls a list made earlier, which lacks this socket. Until it rebuilds the list,
    // askers wait in the listen queue.
    Wake();
    return id;
  }

  // Unknown and already withdrawn ids are ignored. The socket isn't closed here because the thread
  // may be polling it, and a closed descriptor's number could be given to something else
  // meanwhile.
  void Withdraw(std::uint64_t id) {
    std::lock_guard lk(mu_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.withdrawn) return;
    it->second.withdrawn = true;
    ::unlink((it->second.dir + "/" + it->second.file).c_str());
    Wake();  // the thread closes the socket
  }

  // At exit: no entry of this process outlives it.
  void RemoveAllFiles() {
    std::lock_guard lk(mu_);
    for (auto& [id, e] : entries_)
      if (!e.withdrawn) ::unlink((e.dir + "/" + e.file).c_str());
  }

 private:
  Registry() = default;

  // Call with mu_ held. wake_ doubles as the mark that the thread and the exit handler are set up,
  // so both happen once; if eventfd fails it stays negative and the next publish tries again.
  bool Started() {
    if (wake_ >= 0) return true;
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return false;
    std::atexit([] { Registry::Get().RemoveAllFiles(); });
    std::thread([this] { Run(); }).detach();
    return true;
  }

  // Several wakes before the thread reads add up in the eventfd's counter and cost one round,
  // which is enough since each round rebuilds the whole list.
  void Wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(wake_, &one, sizeof one);
  }

  void Run() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    for (;;) {
      // fds and ids run in parallel: slot 0 is the wake descriptor with a dummy id, and slot i
      // belongs to the window ids[i].
      fds.assign(1, pollfd{wake_, POLLIN, 0});
      ids.assign(1, 0);
      {
        std::lock_guard lk(mu_);
        for (auto it = entries_.begin(); it != entries_.end();) {
          // Sockets of withdrawn entries are closed here, on the thread that polls them, before
          // the new list is built.
          if (it->second.withdrawn) {
            ::close(it->second.fd);
            it = entries_.erase(it);
            continue;
          }
          fds.push_back(pollfd{it->second.fd, POLLIN, 0});
          ids.push_back(it->first);
          ++it;
        }
      }
      int r = ::poll(fds.data(), fds.size(), -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        LogLine(LogLevel::Warning, std::string("window title registry stops: ") + std::strerror(errno));
        return;
      }
      if (fds[0].revents) {
        std::uint64_t v;
        // Resets the counter to zero; otherwise poll would return at once in every later round.
        [[maybe_unused]] auto n = ::read(wake_, &v, sizeof v);
      }
      for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents & POLLIN) Serve(ids[i], fds[i].fd);
    }
  }

  // Takes waiting connections one after another until accept4 finds none, which the non-blocking
  // listening socket reports as an error.
  void Serve(std::uint64_t id, int listenFd) {
    for (;;) {
      int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) return;
      long long deadline = NowMs() + kAnswerWaitMs;
      unsigned char req[8];
      TitleRequestFn fn;
      std::string title;
      {
        std::lock_guard lk(mu_);
        auto it = entries_.find(id);
        if (it != entries_.end() && !it->second.withdrawn) {
          // Copied under the lock and used after it is released, so a handler may itself publish
          // or withdraw titles without deadlock, and the entry may vanish meanwhile. An empty
          // title then means the entry is gone.
          fn = it->second.fn;
          title = it->second.title;
        }
      }
      bool ok = !title.empty() && ReadExact(c, req, sizeof req, deadline) && req[0] == kMagic0 && req[1] == kMagic1;
      unsigned char len[2] = {0, 0};
      ok = ok && ReadExact(c, len, 2, deadline);
      // The low byte comes first: 0x2C, 0x01 is 44 + 256 = 300 bytes of title.
      std::string asked(static_cast<std::size_t>(len[0] | len[1] << 8), '\0');
      ok = ok && ReadExact(c, asked.data(), asked.size(), deadline) && asked == title;
      unsigned char answer[4] = {kMagic0, kMagic1, static_cast<unsigned char>(ok ? 1 : 0), 0};
      // WriteAll stands first so that a refusal is sent too. Afterwards ok also requires that the
      // answer went out, and it guards the use of req below, which is filled only when the reads
      // succeeded.
      ok = WriteAll(c, answer, sizeof answer, deadline) && ok;
      ::close(c);
      // Carried out after the answer, so that the asker never waits for the window's thread.
      if (ok && req[2] != static_cast<unsigned char>(TitleRequest::Ping) && fn) {
        // Put together as unsigned, since shifting a high byte into an int's sign bit is a trap:
        // FE FF FF FF becomes 0xFFFFFFFE and then -2.
        int arg = static_cast<int>(static_cast<std::uint32_t>(req[4]) | static_cast<std::uint32_t>(req[5]) << 8 |
                                   static_cast<std::uint32_t>(req[6]) << 16 | static_cast<std::uint32_t>(req[7]) << 24);
        if (req[2] <= static_cast<unsigned char>(TitleRequest::Close)) fn(static_cast<TitleRequest>(req[2]), arg);
      }
    }
  }

  std::mutex mu_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_ = 0;
  int wake_ = -1;
};

// Stale is kept apart from Failed because the search deletes the file on Stale alone; a slow
// window or one with another title must keep its entry.
enum class Reach { Answered, Stale, Failed };

// The asking side of Serve: connects, sends the request with the title and waits for the four
// answer bytes.
Reach Ask(const std::string& dir, const std::string& endpoint, const std::string& title, TitleRequest request, int arg) {
  sockaddr_un addr;
  int dirFd = -1;
  if (!MakeAddress(dir, endpoint, addr, dirFd)) return Reach::Failed;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (dirFd >= 0) ::close(dirFd);
    return Reach::Failed;
  }
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Saved at once, because the close calls below may change errno.
  int err = rc == 0 ? 0 : errno;
  if (dirFd >= 0) ::close(dirFd);
  if (rc != 0) {
    ::close(fd);
    // A refused connection means that nobody listens behind the file. A full listen queue gives
    // EAGAIN instead and so counts as Failed.
    return err == ECONNREFUSED ? Reach::Stale : Reach::Failed;
  }
  long long deadline = NowMs() + kAnswerWaitMs;
  auto a = static_cast<std::uint32_t>(arg);
  unsigned char req[8] = {kMagic0,
                          kMagic1,
                          static_cast<unsigned char>(request),
                          0,
                          static_cast<unsigned char>(a),
                          static_cast<unsigned char>(a >> 8),
                          static_cast<unsigned char>(a >> 16),
                          static_cast<unsigned char>(a >> 24)};
  // The braces build a string of exactly two characters, zero bytes included: a title of 5 bytes
  // gives 05 00.
  std::string tail = {static_cast<char>(title.size() & 0xFF), static_cast<char>((title.size() >> 8) & 0xFF)};
  tail += title;
  unsigned char answer[4];
  bool ok = WriteAll(fd, req, sizeof req, deadline) && WriteAll(fd, tail.data(), tail.size(), deadline) &&
            ReadExact(fd, answer, sizeof answer, deadline) && answer[0] == kMagic0 && answer[1] == kMagic1 &&
            answer[2] == 1;
  ::close(fd);
  return ok ? Reach::Answered : Reach::Failed;
}

}  // namespace

// Publisher and searcher both derive file names from this, so a change must reach both. The name
// only narrows the search; the full title compared in Serve decides.
std::string TitleFilePrefix(std::wstring_view title) {
  return detail::FileSafeName("w-", title, kMaxPrefix, kMaxPrefix - 17);  // socket paths are short
}

std::uint64_t PublishTitle(std::wstring_view title, TitleRequestFn onRequest) {
  // An empty title is refused because Serve takes one as the sign of a missing entry.
  if (title.empty()) return 0;
  return Registry::Get().Publish(title, std::move(onRequest));
}

void WithdrawTitle(std::uint64_t id) {
  if (id) Registry::Get().Withdraw(id);
}

std::vector<std::string> FindTitledWindows(std::wstring_view title) {
  std::vector<std::string> found;
  if (title.empty()) return found;
  std::string dir = RuntimeDirPath();
  // The dot ends the title part, so that a search for "Note" doesn't pick up "Notes". In own, the
  // last dot likewise keeps process 12 from matching 123.
  std::string prefix = TitleFilePrefix(title) + ".";
  std::string own = prefix + std::to_string(::getpid()) + ".";
  // Names are gathered before any is asked, so the folder isn't changed by the removal below while
  // it is being read.
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
          name.compare(name.size() - 4, 4, ".win") == 0 && name.compare(0, own.size(), own) != 0)
        names.push_back(name);
    }
    ::closedir(d);
  }
  std::string utf8 = kbase::WideToUtf8(title);
  for (const auto& name : names) {
    switch (Ask(dir, name, utf8, TitleRequest::Ping, 0)) {
      case Reach::Answered:
        found.push_back(name);
        break;
      case Reach::Stale:  // its process ended without withdrawing it
        ::unlink((dir + "/" + name).c_str());
        break;
      case Reach::Failed:
        break;
    }
  }
  return found;
}

bool SendTitleRequest(const std::string& endpoint, std::wstring_view title, TitleRequest request, int arg) {
  // A slash could lead out of the runtime folder; endpoints are bare file names.
  if (endpoint.empty() || endpoint.find('/') != std::string::npos) return false;
  return Ask(RuntimeDirPath(), endpoint, kbase::WideToUtf8(title), request, arg) == Reach::Answered;
}

}  // namespace ksys
