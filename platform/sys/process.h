#pragma once
// Starting programs. A program is always started by argument vector, never through a shell
// command line. The program folder rules:
//  - "NAME.exe" (any case, any folder written before it) is the program NAME in the program
//    folder, started by its absolute path;
//  - "NAME.bat" is the shell script NAME.sh in the program folder, run by /bin/sh with the
//    script's absolute path as its one argument, hidden and not waited for; when the script does
//    not exist nothing runs (a debug line, not an error);
//  - a document, folder or address is opened with the desktop's program (xdg-open);
//  - anything else names a program: a path (relative to the program folder) or a bare name
//    looked up in the program folder, then on PATH.
// Every start goes through the launcher in force; tests install a RecordingLauncher.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/handle.h"

namespace ksys {

// One start as the launcher sees it, after the rules above were applied.
struct ProcessRequest {
  std::string program;            // what runs: an absolute path, or a bare name looked up on PATH
  std::vector<std::string> argv;  // argv[0] first
  std::string folder;             // working folder; empty: the caller's
  bool hidden = false;
  bool wait = false;
  bool operator==(const ProcessRequest&) const = default;
};

struct ProcessResult {
  bool started = false;
  int pid = 0;
  int exitCode = -1;  // when waited: the exit status, or 128 + the signal that ended it
  int error = 0;      // errno when not started
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual ProcessResult Launch(const ProcessRequest& request) = 0;
};

// posix_spawn; a hidden program gets /dev/null as its input.
class RealLauncher : public ProcessLauncher {
 public:
  ProcessResult Launch(const ProcessRequest& request) override;
};

// Records every request and starts nothing; answers with the result set (started, pid 0).
class RecordingLauncher : public ProcessLauncher {
 public:
  ProcessResult Launch(const ProcessRequest& request) override;
  std::vector<ProcessRequest> Requests() const;
  void Clear();
  void SetResult(const ProcessResult& result);

 private:
  mutable std::mutex mu_;
  std::vector<ProcessRequest> requests_;
  ProcessResult result_{true, 0, 0, 0};
};

// The launcher in force (the real one unless a test installed another; the caller keeps
// ownership; nullptr restores the real one).
ProcessLauncher& GetLauncher();
void SetLauncher(ProcessLauncher* launcher);

// The program folder: the current folder, unless set (tests; empty restores the default).
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Splits parameters the way the programs' platform does: blanks separate, double quotes group
// (blanks and ';' inside stay), "" inside quotes and \" give a quote; other backslashes are kept.
std::vector<std::string> SplitCommandLine(std::wstring_view line);

struct StartOptions {
  std::string folder;  // working folder; empty: the caller's
  bool hidden = false;
  bool wait = false;
};

enum class StartOutcome { Started, NothingToRun, Failed };

struct StartResult {
  StartOutcome outcome = StartOutcome::Failed;
  ProcessResult process;
};

// Applies the program folder rules to file (written with '\' or '/', UTF-8) and starts it with
// the given arguments through the launcher in force.
StartResult StartProgram(const std::string& file, const std::vector<std::string>& args, const StartOptions& options);

// Whether a process with this id runs (a child of ours that ended counts as gone).
bool IsProcessAlive(int pid);
// A child started by the real launcher: nothing while it runs; once it has ended, its exit status
// (128 + the signal that ended it; -1 when it was collected elsewhere or was not ours). Children
// started without waiting are collected as soon as they end, so that none stays a zombie: their
// status is asked for here, never with waitpid.
std::optional<int> ChildExitStatus(int pid);
// Ends a child: asks it to end (SIGTERM), waits up to graceMs of real time, then ends it
// (SIGKILL), and collects it. True once it is gone.
bool EndProcess(int pid, DWORD graceMs);

}  // namespace ksys

// The platform calls the programs make by these names.
using HINSTANCE = void*;  // as the window layer has it

// Greater than 32 when started (or when a batch file has no script: nothing to run is no error);
// 2 when the file was not found, 5 when it could not be run.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR params, LPCWSTR dir, int show);

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

struct STARTUPINFOW {
  DWORD cb = 0;
  LPWSTR lpReserved = nullptr;
  LPWSTR lpDesktop = nullptr;
  LPWSTR lpTitle = nullptr;
  DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0, dwXCountChars = 0, dwYCountChars = 0, dwFillAttribute = 0;
  DWORD dwFlags = 0;
  WORD wShowWindow = 0;
  WORD cbReserved2 = 0;
  BYTE* lpReserved2 = nullptr;
  HANDLE hStdInput = nullptr, hStdOutput = nullptr, hStdError = nullptr;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;
  HANDLE hThread = nullptr;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts appName (or the command line's first word) with the command line's other words as
// arguments, not waited for; hidden with CREATE_NO_WINDOW or a hidden show state (0). The process
// handle is signalled when the program ends; a batch file without its script gives TRUE and a
// handle already signalled.
BOOL CreateProcessW(LPCWSTR appName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttrs,
                    LPSECURITY_ATTRIBUTES threadAttrs, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInfo);
// STILL_ACTIVE while the program runs, else its exit status.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
