#include "platform/sys/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/sys/diag.h"
#include "platform/sys/sync.h"

extern char** environ;

namespace ksys {

namespace {

// ---- children we started: collected so that none stays a zombie ----

constexpr int kRunning = -1000;
// pid -> exit status, kRunning while it runs. Never destroyed: the reaper below may still use
// them while the process ends.
std::mutex& g_childMu = *new std::mutex;
std::unordered_map<int, int>& g_children = *new std::unordered_map<int, int>;

int StatusCode(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

// Checks one child (g_childMu held); true when it has ended.
bool PollChildLocked(int pid, int& status) {
  if (status != kRunning) return true;
  int st = 0;
  pid_t r = waitpid(pid, &st, WNOHANG);
  if (r == pid) {
    status = StatusCode(st);
    return true;
  }
  if (r < 0 && errno == ECHILD) {  // collected elsewhere
    status = -1;
    return true;
  }
  return false;
}

void ReapChildren() {
  std::lock_guard lk(g_childMu);
  std::size_t ended = 0;
  for (auto& [pid, status] : g_children) ended += PollChildLocked(pid, status);
  if (ended > 256) {  // keep the table small; old exit codes are of no further use
    for (auto it = g_children.begin(); it != g_children.end();) it = it->second != kRunning ? g_children.erase(it) : ++it;
  }
}

// Children started without waiting would stay zombies until someone asked after them (a program
// that runs for weeks and started a helper that ended at once keeps it so for weeks). One thread
// watches each of them through a pidfd and collects it as soon as it ends, by waitpid on that
// child alone, so that no other child's status is taken; the exit status stays in the table for
// whoever asks later. Without pidfds (an old kernel) children are collected as before: at the
// next start, or when asked after.
class Reaper {
 public:
  // Lives as long as the process: its thread may be blocked in its wait when the process ends.
  static Reaper& Get() {
    static Reaper* reaper = new Reaper;
    return *reaper;
  }

  // Watches a child just started (g_childMu held, so that it cannot have been collected yet and
  // its process id cannot have been taken by another process).
  void WatchLocked(int pid) {
    if (wake_ < 0) return;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;
    {
      std::lock_guard lk(mu_);
      added_.emplace_back(pid, fd);
    }
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
      // The counter is full, so the thread is due to wake anyway.
    }
  }

 private:
  Reaper() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wake_ >= 0) std::thread([this] { Run(); }).detach();
  }

  void Run() {
    std::vector<std::pair<int, int>> watched;  // pid, pidfd
    std::vector<pollfd> fds;
    for (;;) {
      fds.assign(1, pollfd{wake_, POLLIN, 0});
      for (const auto& w : watched) fds.push_back(pollfd{w.second, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR
      // The children that ended, newest first so that erasing keeps the others' places.
      for (std::size_t i = watched.size(); i-- > 0;) {
        if (!fds[i + 1].revents) continue;
        {
          std::lock_guard lk(g_childMu);
          auto it = g_children.find(watched[i].first);
          if (it != g_children.end()) PollChildLocked(watched[i].first, it->second);
        }
        ::close(watched[i].second);
        watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (fds[0].revents) {
        std::uint64_t count = 0;
        if (::read(wake_, &count, sizeof count) < 0) {
          // Nothing to read: another wake took it.
        }
        std::lock_guard lk(mu_);
        watched.insert(watched.end(), added_.begin(), added_.end());
        added_.clear();
      }
    }
  }

  const int wake_;
  std::mutex mu_;
  std::vector<std::pair<int, int>> added_;  // pid, pidfd: handed over at the next wake
};

// Whether pid has ended; its exit code when it was our child.
bool ProcessEnded(int pid, int* exitCode) {
  if (pid <= 0) {
    if (exitCode) *exitCode = 0;
    return true;
  }
  {
    std::lock_guard lk(g_childMu);
    auto it = g_children.find(pid);
    if (it != g_children.end()) {
      bool ended = PollChildLocked(pid, it->second);
      if (ended && exitCode) *exitCode = it->second;
      return ended;
    }
  }
  if (kill(pid, 0) == 0 || errno == EPERM) return false;
  if (exitCode) *exitCode = -1;
  return true;
}

// A started program: signalled once it has ended.
class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(int pid) : pid_(pid) {}
  bool IsSignaledLocked() override { return ProcessEnded(pid_, nullptr); }
  bool NeedsPolling() const override { return true; }
  int pid() const { return pid_; }

 private:
  int pid_;
};

// ---- launchers ----

RealLauncher g_realLauncher;
std::atomic<ProcessLauncher*> g_launcher{nullptr};

std::mutex g_folderMu;
std::string g_programFolder;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWithNoCase(const std::string& s, const char* ext) {
  std::string e(ext);
  return s.size() > e.size() && Lower(s.substr(s.size() - e.size())) == e;
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Absolute(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : Join(ProgramFolder(), path);
}

bool StatOk(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool IsExecutableFile(const std::string& p) {
  struct stat st;
  return StatOk(p, st) && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

}  // namespace

ProcessResult RealLauncher::Launch(const ProcessRequest& request) {
  ReapChildren();
  ProcessResult result;
  if (request.program.empty() || request.argv.empty()) {
    result.error = EINVAL;
    return result;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, request.folder.c_str());
  if (request.hidden) posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const auto& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc;
  {
    // Registered under the lock so that no poll of the table can miss the new child.
    std::lock_guard lk(g_childMu);
    rc = request.program.find('/') != std::string::npos
             ? posix_spawn(&pid, request.program.c_str(), &fa, &attr, argv.data(), environ)
             : posix_spawnp(&pid, request.program.c_str(), &fa, &attr, argv.data(), environ);
    if (rc == 0) {
      g_children[pid] = kRunning;
      if (!request.wait) Reaper::Get().WatchLocked(pid);
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  result.started = true;
  result.pid = pid;
  if (request.wait) {
    HANDLE h = RegisterHandle(std::make_shared<ProcessObject>(pid));
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    ProcessEnded(pid, &result.exitCode);
  }
  return result;
}

ProcessResult RecordingLauncher::Launch(const ProcessRequest& request) {
  std::lock_guard lk(mu_);
  requests_.push_back(request);
  return result_;
}

std::vector<ProcessRequest> RecordingLauncher::Requests() const {
  std::lock_guard lk(mu_);
  return requests_;
}

void RecordingLauncher::Clear() {
  std::lock_guard lk(mu_);
  requests_.clear();
}

void RecordingLauncher::SetResult(const ProcessResult& result) {
  std::lock_guard lk(mu_);
  result_ = result;
}

ProcessLauncher& GetLauncher() {
  ProcessLauncher* l = g_launcher.load(std::memory_order_acquire);
  return l ? *l : g_realLauncher;
}

void SetLauncher(ProcessLauncher* launcher) { g_launcher.store(launcher, std::memory_order_release); }

std::string ProgramFolder() {
  {
    std::lock_guard lk(g_folderMu);
    if (!g_programFolder.empty()) return g_programFolder;
  }
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return ".";
  return buf.data();
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard lk(g_folderMu);
  g_programFolder = folder;
}

std::vector<std::string> SplitCommandLine(std::wstring_view line) {
  std::vector<std::string> out;
  std::size_t i = 0, n = line.size();
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    for (; i < n; ++i) {
      wchar_t c = line[i];
      if (c == L'\\') {
        std::size_t k = i;
        while (k < n && line[k] == L'\\') ++k;
        std::size_t count = k - i;
        if (k < n && line[k] == L'"') {
          arg.append(count / 2, L'\\');
          if (count % 2) {
            arg += L'"';
            i = k;
          } else {
            i = k - 1;  // the quote is handled next round
          }
        } else {
          arg.append(count, L'\\');
          i = k - 1;
        }
      } else if (c == L'"') {
        if (quoted && i + 1 < n && line[i + 1] == L'"') {
          arg += L'"';
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (blank(c) && !quoted) {
        break;
      } else {
        arg += c;
      }
    }
    out.push_back(kbase::WideToUtf8(arg));
  }
  return out;
}

StartResult StartProgram(const std::string& fileIn, const std::vector<std::string>& args, const StartOptions& options) {
  StartResult result;
  std::string file = fileIn;
  for (char& c : file)
    if (c == '\\') c = '/';
  if (file.empty()) return result;

  ProcessRequest req;
  bool takesArgs = true;  // a script or a document gets none
  req.folder = options.folder.empty() ? std::string() : kfs::Resolve(Absolute(options.folder));
  req.hidden = options.hidden;
  req.wait = options.wait;

  if (EndsWithNoCase(file, ".bat")) {
    std::string name = BaseName(file);
    name = name.substr(0, name.size() - 4) + ".sh";
    std::string script = kfs::Resolve(Join(ProgramFolder(), name));
    struct stat st;
    if (!StatOk(script, st) || !S_ISREG(st.st_mode)) {
      // Both paths as this system writes them ('\' already mapped to '/').
      LogLine(LogLevel::Debug, "batch file " + file + ": no script " + script + ", nothing run");
      result.outcome = StartOutcome::NothingToRun;
      return result;
    }
    req.program = "/bin/sh";
    req.argv = {"/bin/sh", script};
    req.hidden = true;
    req.wait = false;
    takesArgs = false;
  } else if (EndsWithNoCase(file, ".exe")) {
    std::string name = BaseName(file);
    req.program = kfs::Resolve(Join(ProgramFolder(), name.substr(0, name.size() - 4)));
    req.argv.push_back(req.program);
  } else if (file.find("://") != std::string::npos) {
    req.program = "xdg-open";
    req.argv = {"xdg-open", file};
    takesArgs = false;
  } else {
    std::string path = file.find('/') != std::string::npos ? kfs::Resolve(Absolute(file))
                                                           : kfs::Resolve(Join(ProgramFolder(), file));
    struct stat st;
    if (StatOk(path, st) && !IsExecutableFile(path)) {  // a document or folder
      req.program = "xdg-open";
      req.argv = {"xdg-open", path};
      takesArgs = false;
    } else if (file.find('/') == std::string::npos && !StatOk(path, st)) {
      req.program = file;  // a bare name on PATH
      req.argv.push_back(file);
    } else {
      req.program = path;
      req.argv.push_back(path);
    }
  }
  if (takesArgs) req.argv.insert(req.argv.end(), args.begin(), args.end());

  result.process = GetLauncher().Launch(req);
  result.outcome = result.process.started ? StartOutcome::Started : StartOutcome::Failed;
  return result;
}

bool IsProcessAlive(int pid) { return pid > 0 && !ProcessEnded(pid, nullptr); }

std::optional<int> ChildExitStatus(int pid) {
  if (pid <= 0) return -1;
  int status = -1;
  if (!ProcessEnded(pid, &status)) return std::nullopt;
  return status;
}

bool EndProcess(int pid, DWORD graceMs) {
  if (!IsProcessAlive(pid)) return true;
  kill(pid, SIGTERM);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!IsProcessAlive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  for (int i = 0; i < 5000; ++i) {  // a killed process goes at once; bounded all the same
    if (!IsProcessAlive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace ksys

namespace {

std::string Utf8(LPCWSTR s) { return s ? kbase::WideToUtf8(s) : std::string(); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR params, LPCWSTR dir, int show) {
  if (!file || !*file) return reinterpret_cast<HINSTANCE>(std::intptr_t{2});
  ksys::StartOptions opt;
  opt.folder = Utf8(dir);
  opt.hidden = show == 0;  // the hidden show state
  auto r = ksys::StartProgram(Utf8(file), params ? ksys::SplitCommandLine(params) : std::vector<std::string>{}, opt);
  if (r.outcome != ksys::StartOutcome::Failed) return reinterpret_cast<HINSTANCE>(std::intptr_t{42});
  return reinterpret_cast<HINSTANCE>(std::intptr_t{r.process.error == ENOENT ? 2 : 5});
}

BOOL CreateProcessW(LPCWSTR appName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD flags,
                    LPVOID, LPCWSTR currentDirectory, LPSTARTUPINFOW si, LPPROCESS_INFORMATION pi) {
  std::vector<std::string> words = commandLine ? ksys::SplitCommandLine(commandLine) : std::vector<std::string>{};
  std::string program = appName ? Utf8(appName) : (words.empty() ? std::string() : words.front());
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> args(words.empty() ? words.end() : words.begin() + 1, words.end());
  ksys::StartOptions opt;
  opt.folder = Utf8(currentDirectory);
  opt.hidden = (flags & CREATE_NO_WINDOW) || (si && (si->dwFlags & STARTF_USESHOWWINDOW) && si->wShowWindow == 0);
  auto r = ksys::StartProgram(program, args, opt);
  if (r.outcome == ksys::StartOutcome::Failed) {
    SetLastError(r.process.error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  int pid = r.outcome == ksys::StartOutcome::Started ? r.process.pid : 0;
  if (pi) {
    auto obj = std::make_shared<ksys::ProcessObject>(pid);
    pi->hProcess = ksys::RegisterHandle(obj);
    pi->hThread = ksys::RegisterHandle(obj);  // the main thread ends with the program
    pi->dwProcessId = static_cast<DWORD>(pid);
    pi->dwThreadId = static_cast<DWORD>(pid);  // the main thread's id is the process id
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto obj = std::dynamic_pointer_cast<ksys::ProcessObject>(ksys::LookupHandle(process));
  if (!obj || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int code = 0;
  *exitCode = ksys::ProcessEnded(obj->pid(), &code) ? static_cast<DWORD>(code) : STILL_ACTIVE;
  return TRUE;
}
