/*
 * Runs a child program with a socket as its standard input and a pipe as its standard output, and
 * talks to it line by line. Start takes the first line as the device path, Command pairs one sent
 * line with the next line read, and Stop ends the child and collects its status. Bytes read beyond
 * a line end wait in pending_ for the next ReadLine.
 */
#include "sim/controller/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace zornsim {

namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for the child up to timeoutMs; its status, or -1 when it still runs.
int WaitFor(int pid, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    int st = 0;
    int r = ::waitpid(pid, &st, WNOHANG);
    // A child ended by SIGTERM (15) gives 143.
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // Kept apart from -1 so that Stop sends no signal when there is no child to wait for.
    if (r < 0 && errno != EINTR) return -2;
    if (NowMs() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

SimProcess::~SimProcess() { Stop(2000); }

bool SimProcess::Start(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
  Stop();
  // Its input is a socket so that writing to a program that has ended fails instead of raising
  // SIGPIPE in the caller.
  int toChild[2], fromChild[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0) return false;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // dup2 clears close-on-exec on the copies at 0 and 1; the child inherits none of the four
  // originals.
  posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into all, which must not change until posix_spawn returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  // The parent then drops the child's ends; holding fromChild[1] would keep ReadLine from seeing
  // end of file when the child exits.
  posix_spawn_file_actions_destroy(&fa);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (rc != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return false;
  }
  pid_ = pid;
  in_ = toChild[1];
  out_ = fromChild[0];
  device_ = ReadLine(timeoutMs);
  if (device_.empty()) {
    Stop(1000);
    return false;
  }
  return true;
}

std::string SimProcess::ReadLine(int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    if (auto nl = pending_.find('\n'); nl != std::string::npos) {
      std::string l = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return l;
    }
    // Recomputed on each round, so output arriving in pieces does not extend the deadline.
    long long left = end - NowMs();
    if (out_ < 0 || left <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return {};
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

std::string SimProcess::Command(const std::string& line, int timeoutMs) {
  if (in_ < 0) return {};
  std::string l = line + "\n";
  if (::send(in_, l.data(), l.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(l.size())) return {};
  return ReadLine(timeoutMs);
}

int SimProcess::Stop(int timeoutMs) {
  if (pid_ < 0) return -1;
  if (in_ >= 0) {
    [[maybe_unused]] auto w = ::send(in_, "quit\n", 5, MSG_NOSIGNAL);
  }
  int st = WaitFor(pid_, timeoutMs);
  // Each wait has its own timeoutMs, so Stop can take twice that long.
  if (st == -1) {
    ::kill(pid_, SIGTERM);
    st = WaitFor(pid_, timeoutMs);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  in_ = out_ = pid_ = -1;
  // Drops leftovers such as the reply to "quit", which the next Start would otherwise read as the
  // device path.
  pending_.clear();
  device_.clear();
  return st;
}

}  // namespace zornsim
