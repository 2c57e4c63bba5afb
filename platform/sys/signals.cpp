/*
 * Turns a shutdown signal into an ordinary function call. WatchShutdownSignals stores the
 * function, then Install makes the pipe, starts ReadSignals and only then sets the handlers, so
 * OnSignal finds the pipe and its reader in place. The function is shared under the FnMu lock,
 * while the handler touches only the pipe and errno.
 */
#include "platform/sys/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace ksys {

namespace {

int g_pipe[2] = {-1, -1};

std::mutex& FnMu() {
  static auto* m = new std::mutex;
  return *m;
}
// Never destroyed: the reading thread may still use it while the process exits.
ShutdownSignalFn& Fn() {
  static auto* f = new ShutdownSignalFn;
  return *f;
}

// Only async-signal-safe calls here.
void OnSignal(int sig) {
  // The interrupted code may be about to read errno, which the write can change.
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(sig);
  ssize_t n = ::write(g_pipe[1], &b, 1);
  (void)n;  // a full pipe already holds requests enough
  errno = saved;
}

void ReadSignals() {
  for (;;) {
    unsigned char b = 0;
    const ssize_t n = ::read(g_pipe[0], &b, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    // Copied under the lock and called outside it, so the function may itself call
    // WatchShutdownSignals.
    ShutdownSignalFn fn;
    {
      std::lock_guard lk(FnMu());
      fn = Fn();
    }
    if (fn) {
      fn(b);
    } else {
      // Nobody handles it (any more): what the signal does by default.
      ::signal(b, SIG_DFL);
      ::raise(b);
    }
  }
}

bool Install() {
  // Only the write end becomes non-blocking: the handler must not stall, while the reader has to
  // sleep until a byte comes.
  if (::pipe2(g_pipe, O_CLOEXEC) != 0) return false;
  ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
  try {
    std::thread(ReadSignals).detach();
  } catch (...) {
    return false;
  }
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (sig != SIGTERM && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
  return true;
}

}  // namespace

bool WatchShutdownSignals(ShutdownSignalFn fn) {
  {
    std::lock_guard lk(FnMu());
    Fn() = std::move(fn);
  }
  // Runs once, even with several callers at once; later calls return the first result without a
  // new attempt.
  static const bool installed = Install();
  return installed;
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

const char* ShutdownSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "signal";
}

}  // namespace ksys
