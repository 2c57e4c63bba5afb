/*
 * Starts a simulator and serves it from one poll loop that passes line bytes, control lines and
 * the timer to the caller's hooks. StartSimulator has to succeed before Serve runs, and EndControl
 * afterwards takes the same listener and path. Serve calls the hooks one after another on its own
 * thread, so they can share state without locks.
 */
#include "sim/controller/sim_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace simhost {

int ListenUnix(const std::string& path) {
  sockaddr_un sa{};
  // The path must leave room for the terminating zero that sa{} supplies: with Linux's 108-byte
  // sun_path, 107 characters fit and 108 are refused.
  if (path.size() >= sizeof sa.sun_path) return -1;
  struct stat st{};
  // Only a socket is removed; if anything else has that name, bind fails and the file survives.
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


bool StartSimulator(Line& line, const std::string& port, const std::string& control, int& listener, const char* name,
                    void (*onSignal)(int)) {
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  listener = -1;
  if (port.empty() ? !line.OpenPty() : !line.OpenPort(port)) {
    std::fprintf(stderr, "%s: cannot open %s: %s\n", name, port.empty() ? "a pty" : line.Path().c_str(),
                 std::strerror(errno));
    return false;
  }
  if (!control.empty() && (listener = ListenUnix(control)) < 0) {
    std::fprintf(stderr, "%s: cannot listen on %s\n", name, control.c_str());
    return false;
  }
  // Printed last, so whoever waits for this line can open the device and connect to the control
  // socket at once. The flush is needed because stdout is fully buffered on a pipe.
  std::printf("%s\n", line.Path().c_str());
  std::fflush(stdout);
  return true;
}

void EndControl(int listener, const std::string& control) {
  if (listener < 0) return;
  ::close(listener);
  ::unlink(control.c_str());
}

int Serve(Line& line, int listener, const ServeHooks& hooks, volatile std::sig_atomic_t& stop, const char* name) {
  struct Client {
    int fd;
    std::string pending;
  };
  std::vector<Client> clients;
  bool stdinOpen = true, quit = false;
  std::string stdinPending;
  int status = 0;
  // Runs every whole line of `pending`; returns the replies.
  auto runLines = [&](std::string& pending) {
    std::string replies;
    // An unfinished line stays in pending for the next read: "sta" and then "tus\r\nqu" runs
    // "status" and keeps "qu".
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string l = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      bool q = false;
      replies += hooks.onControl(l, q) + "\n";
      quit = quit || q;
    }
    return replies;
  };

  while (!stop && !quit) {
    std::vector<pollfd> fds;
    fds.push_back({line.Fd(), POLLIN, 0});
    // poll skips a negative descriptor and clears its revents, so closed input or no listener
    // still leaves clients starting at index 3.
    fds.push_back({stdinOpen ? 0 : -1, POLLIN, 0});
    fds.push_back({listener, POLLIN, 0});
    for (const auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
    const long long due = hooks.timerDueMs ? hooks.timerDueMs() : -1;
    int r = ::poll(fds.data(), fds.size(), due < 0 ? -1 : static_cast<int>(due));
    if (r < 0 && errno != EINTR) break;
    // Checked after every wake, not just on a timeout, so steady traffic cannot hold the timer
    // back. onTimer has to move the due time on, or the loop spins.
    if (hooks.timerDueMs && hooks.timerDueMs() == 0 && hooks.onTimer) hooks.onTimer();
    if (r <= 0) continue;

    if (fds[0].revents) {
      unsigned char buf[kserial::SerialPort::kChunk];
      for (;;) {
        int n = line.Read(buf, sizeof buf);
        if (n < 0) {
          std::fprintf(stderr, "%s: %s vanished\n", name, line.Path().c_str());
          status = 3;
          // Ends the outer loop once this pass is done; the break leaves only the read loop.
          stop = 1;
          break;
        }
        if (n == 0) break;
        hooks.onLine(buf, static_cast<std::size_t>(n));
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
    // Bounded by fds, not clients: a client accepted just above has no entry until the next pass.
    for (std::size_t i = 3; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Client& c = clients[i - 3];
      char buf[1024];
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(c.fd);
        // Only marked here and erased after the loop, because erasing now would shift the i - 3
        // mapping.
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
  return status;
}

}  // namespace simhost
