/*
 * Tests how command lines are split, how Windows-style program names map to files of the program
 * folder, and how child processes are started, waited for, ended and collected. The mapping tests
 * put a recording launcher in force and compare the requests it was given, so no program runs; the
 * other fixture tests start real shell scripts and watch their files, exit statuses and /proc
 * entries. The fixture sets the program folder and the log sink for each test and puts the
 * launcher, folder and sink back afterwards. The last test forks its own process tree and has the
 * test kit end it.
 */
#include "platform/sys/process.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/sys/diag.h"
#include "platform/sys/sync.h"
#include "platform/sys/tests/sys_test_util.h"
#include "platform/testkit/testkit.h"

namespace {

using systest::Eventually;

void MakeExecutable(const std::filesystem::path& p, const std::string& text) {
  ktest::WriteFile(p, text);
  chmod(p.c_str(), 0755);
}

// A program folder of its own, with the launcher and debug lines captured.
struct ProcessFixture : ::testing::Test {
  ktest::TempDir dir;
  std::string root = dir.str();
  ksys::RecordingLauncher recorder;
  std::vector<std::string> debugLines;
  void SetUp() override {
    ksys::SetProgramFolder(root);
    // The sink holds a pointer to this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    ksys::SetLogSink([this](ksys::LogLevel, const std::string& l) { debugLines.push_back(l); });
  }
  void TearDown() override {
    ksys::SetLauncher(nullptr);
    ksys::SetProgramFolder({});
    ksys::SetLogSink({});
  }
};

// Shell characters stay plain text. A backslash counts as an escape only before a quote: in "C:\My
// Files\" the last one makes the quote literal, while in a\\"b c" the pair gives one backslash and
// the quote opens a group. Empty quotes give an empty argument, and a doubled quote inside a group
// gives one literal quote.
TEST(SplitCommandLine, BlanksSeparateQuotesGroupNothingElseIsSpecial) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> want;
  } cases[] = {
      {L"", {}},
      {L"  a  b\tc ", {"a", "b", "c"}},
      {L"\"name with spaces; rm -rf x\" next", {"name with spaces; rm -rf x", "next"}},
      {L"a;b $(x) `y` | z", {"a;b", "$(x)", "`y`", "|", "z"}},
      {L"C:\\Music\\a.mp3 \"C:\\My Files\\\"", {"C:\\Music\\a.mp3", "C:\\My Files\""}},
      {L"\"\" x", {"", "x"}},
      {L"say \"\"\"hi\"\"\"", {"say", "\"hi\""}},
      {L"a\\\\\"b c\"", {"a\\b c"}},
      {L"\xD55C\xAE00 \"\xC74C \xC545\"", {"\xED\x95\x9C\xEA\xB8\x80", "\xEC\x9D\x8C \xEC\x95\x85"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ksys::SplitCommandLine(c.line), c.want) << kbase::WideToUtf8(c.line);
}

// The .exe ending and the Windows folder are dropped and the name is matched without regard to
// case, so orvex.EXE finds Orvex. A name with no file, such as Kovex, still becomes a path in the
// program folder. A .bat name runs the .sh script of that name, hidden and without its parameters,
// and documents and web addresses go to xdg-open.
TEST_F(ProcessFixture, ProgramFolderRulesAsTheLauncherSeesThem) {
  ktest::WriteFile(dir / "Orvex", "");
  ktest::WriteFile(dir / "Start.sh", "true\n");
  ktest::WriteFile(dir / "manual.txt", "text");
  MakeExecutable(dir / "tools" / "run", "#!/bin/sh\n");
  ksys::SetLauncher(&recorder);
  using R = ksys::ProcessRequest;
  struct Case {
    const wchar_t* file;
    const wchar_t* params;
    int show;
    std::vector<R> want;
  } cases[] = {
      {L"Orvex.exe", L"-port 5000", 1, {R{root + "/Orvex", {root + "/Orvex", "-port", "5000"}, "", false, false}}},
      {L"C:\\Program Files\\Orvex\\orvex.EXE", nullptr, 0, {R{root + "/Orvex", {root + "/Orvex"}, "", true, false}}},
      {L"Kovex.exe", L"\"a b;c\"", 1, {R{root + "/Kovex", {root + "/Kovex", "a b;c"}, "", false, false}}},
      {L"start.BAT", L"ignored", 1, {R{"/bin/sh", {"/bin/sh", root + "/Start.sh"}, "", true, false}}},
      {L"C:\\Keldra\\Missing.bat", nullptr, 1, {}},
      {L"manual.txt", nullptr, 1, {R{"xdg-open", {"xdg-open", root + "/manual.txt"}, "", false, false}}},
      {L"tools\\run", L"x", 1, {R{root + "/tools/run", {root + "/tools/run", "x"}, "", false, false}}},
      {L"http://example.invalid/a b", nullptr, 1, {R{"xdg-open", {"xdg-open", "http://example.invalid/a b"}, "", false, false}}},
  };
  for (const auto& c : cases) {
    recorder.Clear();
    auto r = reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, L"open", c.file, c.params, nullptr, c.show));
    // By the ShellExecute convention a value above 32 means success. The missing batch file counts
    // as success too, although nothing is requested for it.
    EXPECT_GT(r, 32) << kbase::WideToUtf8(c.file);
    EXPECT_EQ(recorder.Requests(), c.want) << kbase::WideToUtf8(c.file);
  }
  // Of all the cases only the missing batch file writes a line.
  ASSERT_EQ(debugLines.size(), 1u);
  EXPECT_EQ(debugLines[0], "batch file C:/Keldra/Missing.bat: no script " + root + "/Missing.sh, nothing run");

  // The same rules through the process call, with its working folder and hidden state.
  recorder.Clear();
  STARTUPINFOW si;
  // The show state counts only with STARTF_USESHOWWINDOW set; here 0 asks for a hidden window,
  // hence the first true in the expected request.
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;
  PROCESS_INFORMATION pi;
  std::wstring cmd = L"\"Orvex.exe\" -mode \"x y\"";
  std::wstring folder = kbase::Utf8ToWide(root + "/tools");
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  EXPECT_EQ(recorder.Requests(),
            std::vector<R>{(R{root + "/Orvex", {root + "/Orvex", "-mode", "x y"}, root + "/tools", true, false})});
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);  // nothing ran
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessFixture, RealStartsPassArgumentsUntouchedAndRunScripts) {
  // A program of the installation writes its arguments, one a line.
  MakeExecutable(dir / "Echo", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
  ktest::WriteFile(dir / "Setup.sh", "echo ran > \"$(dirname \"$0\")/setup.txt\"\n");

  auto r = reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, nullptr, L"Echo.exe", L"\"a b;c\" $(touch x) 'q'", nullptr, 1));
  EXPECT_GT(r, 32);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, L"open", L"Setup.bat", nullptr, nullptr, 1)), 32);
  // The starts do not wait, so the test polls until the whole file is there: lines of 6, 8, 3 and
  // 4 bytes make 21.
  ASSERT_TRUE(Eventually([&] { return ktest::ReadFile(dir / "args.txt").size() == 21; }));
  EXPECT_EQ(ktest::ReadFile(dir / "args.txt"), "a b;c\n$(touch\nx)\n'q'\n");
  ASSERT_TRUE(Eventually([&] { return ktest::ReadFile(dir / "setup.txt") == "ran\n"; }));
  // A file x would be the trace of a shell having carried out $(touch x).
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));

  // A waited start gives the exit status; a missing program is reported.
  ksys::StartOptions wait;
  wait.wait = true;
  wait.folder = root;
  // The word after the script becomes $0 and root becomes $1. The script exits with 3 only if it
  // runs in the requested folder, so the one status checks both the folder and the wait.
  auto done = ksys::StartProgram("/bin/sh", {"-c", "test \"$(pwd)\" = \"$1\" && exit 3", "sh", root}, wait);
  EXPECT_EQ(done.outcome, ksys::StartOutcome::Started);
  EXPECT_EQ(done.process.exitCode, 3);
  EXPECT_FALSE(ksys::IsProcessAlive(done.process.pid));
  // 2 is the Windows code for a file not found, well within the failure range up to 32.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, nullptr, L"Nothing.exe", nullptr, nullptr, 1)), 2);
}

TEST_F(ProcessFixture, ChildCanBeWaitedOnAndEndedPolitely) {
  // With exec the sleeper takes the place of the shell and keeps its process id, so ending that id
  // leaves no second process behind.
  MakeExecutable(dir / "Idle", "#!/bin/sh\nexec sleep 60\n");
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  std::wstring cmd = L"Idle.exe";
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  int pid = static_cast<int>(pi.dwProcessId);
  EXPECT_TRUE(ksys::IsProcessAlive(pid));
  EXPECT_FALSE(ksys::ChildExitStatus(pid).has_value());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A time-out of 0 only asks: the handle is not signalled while the child runs.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(ksys::EndProcess(pid, 5000));
  EXPECT_FALSE(ksys::IsProcessAlive(pid));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // Ended by signal 15 (SIGTERM), reported the way shells do, as 128 plus the signal: 143.
  EXPECT_EQ(code, 128u + 15);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessFixture, AChildNobodyWaitsForIsCollectedWhenItEndsAndNoOtherChildIsTouched) {
  // A child started elsewhere, by hand: its status belongs to whoever started it.
  pid_t foreign = 0;
  char sh[] = "/bin/sh", c[] = "-c", exit5[] = "exit 5";
  char* foreignArgv[] = {sh, c, exit5, nullptr};
  // Spawned directly, past the platform's launcher, which therefore has no claim on this child.
  ASSERT_EQ(posix_spawn(&foreign, "/bin/sh", nullptr, nullptr, foreignArgv, environ), 0);

  // One started here and not waited for, which ends at once.
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  std::wstring cmd = L"/bin/sh -c \"exit 7\"";
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  const std::string proc = "/proc/" + std::to_string(pi.dwProcessId);
  // Collected without anyone asking after it: no zombie stays behind.
  EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(proc); }));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // The status can still be asked for after the child was collected.
  EXPECT_EQ(ksys::ChildExitStatus(static_cast<int>(pi.dwProcessId)), 7);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  // The other child was left for its owner, status and all.
  int st = 0;
  // Had a general wait for any child taken the status first, this call would fail instead of
  // returning the process id.
  ASSERT_EQ(waitpid(foreign, &st, 0), foreign);
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 5);
}

// The parent of a running process from /proc; -1 when it is gone (or a zombie).
int RunningParent(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The program name stands in brackets and may itself contain blanks or brackets, so the last
  // bracket is the fixed point. In "42 (sh) S 17" it is at index 6, the state two further on and
  // the parent's id, 17, four further on.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 4 >= line.size() || line[close + 2] == 'Z') return -1;
  return std::atoi(line.c_str() + close + 4);
}

// What the test main does when the tests are over or a sanitizer stops the process: the programs
// a test left running end with it, their own children too (a shell and the sleeper it started
// here); then nothing is left to end.
TEST(TestKitEnd, EndsTheProgramsAndTheirChildrenATestLeftRunning) {
  // The shell puts the sleeper in the background and waits for it, so there are two processes: a
  // child of this test and a grandchild.
  const pid_t shell = ::fork();
  if (shell == 0) {
    ::execl("/bin/sh", "sh", "-c", "sleep 60 & wait", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(shell, 0);
  int sleeper = -1;
  // The sleeper appears some time after the fork, so /proc is searched up to 500 times, 10 ms
  // apart, for a process whose parent is the shell.
  for (int i = 0; i < 500 && sleeper < 0; ++i) {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      // Only entries made up of digits are processes; the check also keeps std::stoi from meeting
      // other names.
      if (name.find_first_not_of("0123456789") == std::string::npos && RunningParent(std::stoi(name)) == shell)
        sleeper = std::stoi(name);
    }
    if (sleeper < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(sleeper, 0) << "the shell did not start its sleeper";

  // The shell and its sleeper; the final call must then find nothing more to end.
  EXPECT_EQ(ktest::EndDescendants(), 2);
  EXPECT_EQ(RunningParent(shell), -1);
  int gone = -1;
  // Once the shell has gone the sleeper belongs to another parent, which may take a moment to
  // collect it; the loop allows about 2 seconds.
  for (int i = 0; i < 200 && (gone = RunningParent(sleeper)) != -1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // its new parent collects it
  EXPECT_EQ(gone, -1);
  EXPECT_EQ(ktest::EndDescendants(), 0);
}

}  // namespace
