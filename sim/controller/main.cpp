// zorn-sim: the central controller on a serial port or on a pty of its own, for tests and demos
// wherever no controller is connected.
//
//   zorn-sim [--pty | --port COMn|PATH] [--control SOCKET] [--alive-ms N] [--verbose]
//
// First prints the device it serves (the pty's slave path, which the audio server opens as its
// port) on a line of its own. Then answers the frames that arrive, sends the keep-alive answer
// every N ms (default 1000, 0 none) and takes control lines (control.h) from standard input and
// from clients of the Unix socket SOCKET. Ends on "quit", SIGINT or SIGTERM, and without a
// control socket also when its standard input ends; ends with status 3 when the serial device
// vanishes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/serial/serial.h"
#include "sim/controller/control.h"
#include "sim/controller/controller.h"
#include "sim/controller/frames.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Usage() {
  std::fprintf(stderr, "usage: zorn-sim [--pty | --port COMn|PATH] [--control SOCKET] [--alive-ms N] [--verbose]\n");
  return 2;
}

std::string Hex(const zornsim::Bytes& b) {
  std::string s;
  char h[4];
  for (auto c : b) {
    std::snprintf(h, sizeof h, "%02X ", c);
    s += h;
  }
  return s;
}

// The line: a pty of our own or a serial port.
class Line {
 public:
  bool OpenPty() {
    usePty_ = true;
    if (!pty_.Open(true)) return false;  // its master does not block
    path_ = pty_.SlavePath();
    return true;
  }
  bool OpenPort(const std::string& name) {
    path_ = kserial::ResolvePortName(name);
    return port_.OpenPath(path_);
  }
  int Fd() const { return usePty_ ? pty_.MasterFd() : port_.NativeHandle(); }
  const std::string& Path() const { return path_; }
  // Bytes read (0: none now), -1 when the device is gone.
  int Read(unsigned char* buf, std::size_t n) {
    if (!usePty_) return port_.Read(buf, n);
    ssize_t r = ::read(pty_.MasterFd(), buf, n);
    if (r > 0) return static_cast<int>(r);
    // EIO: nobody has the slave open (cannot happen while we hold it); nothing to read then.
    return 0;
  }
  void Write(const zornsim::Bytes& b) {
    if (usePty_)
      pty_.WriteMaster(b, 100);  // nobody reading: the frame is dropped rather than the simulator stalled
    else
      port_.Write(b.data(), b.size());
  }

 private:
  bool usePty_ = false;
  kserial::PtyPair pty_;
  kserial::SerialPort port_;
  std::string path_;
};

struct Client {
  int fd;
  std::string pending;
};

int ListenUnix(const std::string& path) {
  sockaddr_un sa{};
  if (path.size() >= sizeof sa.sun_path) return -1;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());  // left by an earlier run
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, path.c_str(), path.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port, control;
  bool pty = false, verbose = false;
  long alive = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pty") {
      pty = true;
    } else if (a == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (a == "--control" && i + 1 < argc) {
      control = argv[++i];
    } else if (a == "--alive-ms" && i + 1 < argc) {
      char* end = nullptr;
      alive = std::strtol(argv[++i], &end, 10);
      if (!end || *end || alive < 0) return Usage();
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      return Usage();
    }
  }
  if (pty && !port.empty()) return Usage();

  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  Line line;
  if (port.empty() ? !line.OpenPty() : !line.OpenPort(port)) {
    std::fprintf(stderr, "zorn-sim: cannot open %s: %s\n", port.empty() ? "a pty" : line.Path().c_str(),
                 std::strerror(errno));
    return 1;
  }
  int listener = -1;
  if (!control.empty() && (listener = ListenUnix(control)) < 0) {
    std::fprintf(stderr, "zorn-sim: cannot listen on %s\n", control.c_str());
    return 1;
  }
  std::printf("%s\n", line.Path().c_str());
  std::fflush(stdout);

  zornsim::Controller ctl;
  zornsim::FrameReader reader;
  std::vector<Client> clients;
  bool stdinOpen = true, quit = false;
  std::string stdinPending;
  long long nextAlive = alive > 0 ? NowMs() + alive : -1;
  int status = 0;

  auto send = [&](const std::vector<zornsim::Bytes>& frames) {
    for (const auto& f : frames) {
      if (verbose) std::fprintf(stderr, "tx %s\n", Hex(f).c_str());
      line.Write(f);
    }
  };
  // Runs every whole line of `pending`; returns the replies.
  auto runLines = [&](std::string& pending) {
    std::string replies;
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string l = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      zornsim::ControlResult r = zornsim::RunControlLine(ctl, l);
      send(r.frames);
      if (r.aliveMs >= 0) {
        alive = r.aliveMs;
        nextAlive = alive > 0 ? NowMs() + alive : -1;
      }
      quit = quit || r.quit;
      replies += r.reply + "\n";
    }
    return replies;
  };

  while (!g_stop && !quit) {
    std::vector<pollfd> fds;
    fds.push_back({line.Fd(), POLLIN, 0});
    fds.push_back({stdinOpen ? 0 : -1, POLLIN, 0});
    fds.push_back({listener, POLLIN, 0});
    for (const auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
    int wait = -1;
    if (nextAlive >= 0) wait = static_cast<int>(std::max(0LL, nextAlive - NowMs()));
    int r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0 && errno != EINTR) break;
    if (nextAlive >= 0 && NowMs() >= nextAlive) {
      send(ctl.KeepAlive());
      nextAlive = NowMs() + alive;
    }
    if (r <= 0) continue;

    if (fds[0].revents) {
      unsigned char buf[kserial::SerialPort::kChunk];
      for (;;) {
        int n = line.Read(buf, sizeof buf);
        if (n < 0) {
          std::fprintf(stderr, "zorn-sim: %s vanished\n", line.Path().c_str());
          status = 3;
          g_stop = 1;
          break;
        }
        if (n == 0) break;
        reader.Feed(buf, static_cast<std::size_t>(n));
      }
      zornsim::CtrlFrame f;
      while (reader.Next(f)) {
        if (verbose) std::fprintf(stderr, "rx %s\n", Hex(zornsim::EncodeCtrlFrame(f.code, f.seq, f.payload)).c_str());
        send(ctl.OnFrame(f));
      }
    }
    if (fds[1].revents) {
      char buf[1024];
      ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) {
        // No more lines from there. With a control socket the socket and the line go on;
        // without one, whoever started it (a test, a benchmark) is gone, so it ends rather than
        // serve the line unattended forever.
        stdinOpen = false;
        if (listener < 0) break;
      } else {
        stdinPending.append(buf, static_cast<std::size_t>(n));
        std::string replies = runLines(stdinPending);
        std::fputs(replies.c_str(), stdout);
        std::fflush(stdout);
      }
    }
    if (listener >= 0 && fds[2].revents) {
      int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) clients.push_back({c, {}});
    }
    for (std::size_t i = 3; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Client& c = clients[i - 3];
      char buf[1024];
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(c.fd);
        c.fd = -1;
        continue;
      }
      c.pending.append(buf, static_cast<std::size_t>(n));
      std::string replies = runLines(c.pending);
      if (!replies.empty() && ::send(c.fd, replies.data(), replies.size(), MSG_NOSIGNAL) < 0) {
        ::close(c.fd);
        c.fd = -1;
      }
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
  }

  for (const auto& c : clients) ::close(c.fd);
  if (listener >= 0) {
    ::close(listener);
    ::unlink(control.c_str());
  }
  return status;
}
