#pragma once
// The real Orvex for system tests and benchmarks, and the remote PC's end of its local link.
// Nothing here links a program's classes: tests of the console and of the remote client, and
// the benchmarks, may all use it.
//
// ChildProcess runs a program for a test (the remote client, say) and ends it with its object or
// when this process dies; OrvexProcess runs the built Orvex in server or client mode as a PC of
// its own (installation folder, local-link address, runtime folder).
//
// RemotePc plays the remote monitoring client's PC: a client-mode Orvex on its own address, and
// this process speaking to it over its local link as the remote client does (log-in, requests).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/types.h"
#include "platform/net/socket.h"

extern char** environ;

namespace orvextest {

using Bytes = std::vector<BYTE>;

// The address after `address` on the loopback network (127.x.y.z), skipping .0 and .255.
inline std::string NextLoopback(const std::string& address) {
  const auto last = address.rfind('.');
  const int host = std::atoi(address.c_str() + last + 1);
  return address.substr(0, last + 1) + std::to_string(host >= 254 ? 1 : host + 1);
}

// A program started for a test or benchmark in a folder of its own, with further NAME=value
// settings of its environment; its standard input is /dev/null and its standard error goes to
// errorFile. It ends with its object, and also when the thread that started it goes (so a test
// or benchmark that dies leaves nothing behind).
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::filesystem::path& folder, const std::vector<std::string>& env,
             const std::filesystem::path& errorFile) {
    Stop();
    // Everything the child needs is made before the fork: it only calls what is safe there.
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      const std::string name(*e, eq ? static_cast<std::size_t>(eq - *e + 1) : std::strlen(*e));
      bool replaced = false;
      for (const std::string& v : env) replaced = replaced || v.compare(0, name.size(), name) == 0;
      if (!replaced) vars.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = program, dir = folder.string();
    char* argv[] = {path.data(), nullptr};
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // SIGTERM (the programs' orderly shut-down) when the starting thread goes.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(125);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (in >= 0) ::dup2(in, 0);
      if (err >= 0) ::dup2(err, 2);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(path.c_str(), argv, envp.data());
      ::_exit(127);
    }
    if (in >= 0) ::close(in);
    if (err >= 0) ::close(err);
    pid_ = pid > 0 ? pid : -1;
    return pid_ > 0;
  }

  // Asks it to end (SIGTERM), after graceMs kills it; collects it.
  void Stop(int graceMs = 3000) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }

  // False once it has ended (it is collected then).
  bool Running() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
    return pid_ > 0;
  }
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
};

// The built Orvex in an installation folder of its own, in server or client mode, on a local-link
// address and runtime folder of its own (two installations on one machine are two PCs).
class OrvexProcess : public ChildProcess {
 public:
  enum Mode { kClient = 0, kServer = 1 };

  // Writes the folder's Orvex.cfg for the mode and starts the program there, with KELDRA_LOOPBACK
  // set to loopback, KELDRA_RUNTIME_DIR to <folder>/run and the further NAME=value settings of
  // env (KELDRA_COMn for its serial line, say). Its standard error goes to <folder>/orvex.err.
  bool Start(const std::string& program, const std::filesystem::path& folder, Mode mode, const std::string& loopback,
             const std::vector<std::string>& env = {}) {
    Stop();
    std::filesystem::create_directories(folder / "run");
    {
      // UTF-16LE without byte-order mark, as the console and the remote client write it.
      const std::string text = std::string("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: ") +
                               (mode == kServer ? "1" : "0") +
                               "\r\nOrvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_DiaLog_Enable: 0\r\n";
      std::ofstream cfg(folder / "Orvex.cfg", std::ios::binary | std::ios::trunc);
      for (char c : text) cfg.put(c).put('\0');
      if (!cfg) return false;
    }
    std::vector<std::string> vars = {"KELDRA_LOOPBACK=" + loopback, "KELDRA_RUNTIME_DIR=" + (folder / "run").string()};
    vars.insert(vars.end(), env.begin(), env.end());
    return ChildProcess::Start(program, folder, vars, folder / "orvex.err");
  }
};

// A text of the local link: its byte length (16-bit big-endian), then UTF-16LE (ASCII here).
inline void PutLinkText(Bytes& d, const std::string& s) {
  d.push_back(static_cast<BYTE>((2 * s.size()) >> 8));
  d.push_back(static_cast<BYTE>(2 * s.size()));
  for (char c : s) d.insert(d.end(), {static_cast<BYTE>(c), 0});
}

// FRAME_CLIENT_SESSION sub-code 1: log in to the console's PC at serverAddress (base port).
inline Bytes LoginDatagram(const std::string& id, const std::string& password, const std::string& serverAddress,
                           std::uint32_t basePort = 4100) {
  Bytes d = {0x10, 0, 0, 0, 0, 0, 0, 0, 1};
  PutLinkText(d, id);
  PutLinkText(d, password);
  PutLinkText(d, serverAddress);
  for (int shift : {24, 16, 8, 0}) d.push_back(static_cast<BYTE>(basePort >> shift));
  d[6] = static_cast<BYTE>((d.size() - 8) >> 8);
  d[7] = static_cast<BYTE>(d.size() - 8);
  return d;
}

// A remote client's request (FRAME_REMOTE): [1] its slot, [7] 0x10, [8] opcode, [9] its counter,
// [10..11] the data length big-endian, the data from [12].
inline Bytes RemoteRequest(BYTE slot, BYTE opcode, const Bytes& data = {}, BYTE counter = 0) {
  Bytes d = {0x30, slot, 0, 0, 0, 0, 0, 0x10, opcode, counter, static_cast<BYTE>(data.size() >> 8),
             static_cast<BYTE>(data.size())};
  d.insert(d.end(), data.begin(), data.end());
  return d;
}

class RemotePc {
 public:
  ~RemotePc() { Stop(); }

  // Starts the client-mode Orvex in folder on address, and opens the local program's end of
  // its link (port 4101 of that address).
  bool Start(const std::string& orvexProgram, const std::filesystem::path& folder, const std::string& address) {
    address_ = address;
    return orvex.Start(orvexProgram, folder, OrvexProcess::kClient, address) && in_.Open() && in_.Bind(address, 4101) &&
           out_.Open() && out_.Bind(address, 0);
  }
  void Stop() {
    orvex.Stop();
    in_.Close();
    out_.Close();
  }

  void Send(const Bytes& d) { out_.SendTo(d.data(), d.size(), address_, 4100); }

  // The next datagram of this kind (and, for FRAME_REMOTE, of this opcode) within ms of real
  // time; what comes before it is passed over. pump runs between reads.
  std::optional<Bytes> Next(BYTE kind, int opcode = -1, int ms = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(65536);
    while (std::chrono::steady_clock::now() < end) {
      if (pump) pump();
      const int n = in_.RecvFrom(buf.data(), buf.size(), nullptr, 10);
      if (n > 8 && buf[0] == kind && (opcode < 0 || buf[8] == opcode)) return Bytes(buf.begin(), buf.begin() + n);
    }
    return std::nullopt;
  }

  // The next datagram of any kind that has already arrived; nothing without waiting.
  std::optional<Bytes> Waiting() {
    waiting_.resize(65536);
    const int n = in_.RecvFrom(waiting_.data(), waiting_.size(), nullptr, 0);
    if (n <= 0) return std::nullopt;
    return Bytes(waiting_.begin(), waiting_.begin() + n);
  }

  // Logs in through the client-mode Orvex as the remote client does and returns the session's
  // first status of class 3 ([9] 1: logged in; 17 to 21: refused or failed; nothing when no
  // status came). The status is awaited as long as the client's own waits last (connection,
  // offer, the password check); the log-in is sent again only while the console's server does
  // not listen yet.
  std::optional<Bytes> LogIn(const std::string& id, const std::string& password, const std::string& serverAddress,
                             int attempts = 10, std::uint32_t basePort = 4100) {
    const Bytes login = LoginDatagram(id, password, serverAddress, basePort);
    std::optional<Bytes> status;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      Send(login);
      // Statuses of the session (class 3); the server's start-up reports are passed over.
      status.reset();
      for (auto s = Next(0x36, -1, kLoginStatusMs); s && !status; s = Next(0x36, -1, 300))
        if (s->size() > 10 && (*s)[8] == 3) status = s;
      // No connection (17): the console's server may not listen yet.
      if (status && (*status)[9] != 17) return status;
    }
    return status;
  }

  const std::string& Address() const { return address_; }

  // Connection 3 s, offer 4 s, answer 10 s, and a margin.
  static constexpr int kLoginStatusMs = 20000;

  OrvexProcess orvex;
  std::function<void()> pump;  // e.g. the console's messages, when it runs in this process

 private:
  std::string address_;
  knet::UdpSocket in_, out_;
  Bytes waiting_;
};

}  // namespace orvextest
