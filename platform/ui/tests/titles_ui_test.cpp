// FindWindow by title across processes: a window of another program is found, shown, brought to
// the front and closed through the runtime folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/testkit/testkit.h"
#include "platform/ui/ui.h"

extern char** environ;

namespace {

// Runs the helper program as a child process with its standard output piped back, so the window
// under test really belongs to another process. The destructor kills and reaps a child that is
// still running, so a failed assertion leaves no stray window behind.
class TitledProgram {
 public:
  explicit TitledProgram(const std::string& title) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // The child needs only the write end, which is already its standard output.
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string program = TITLED_WINDOW_PROGRAM;
    char* argv[] = {program.data(), const_cast<char*>(title.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    from_ = out[0];
  }
  ~TitledProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) ::close(from_);
  }
  // Reads a byte at a time so that nothing after the newline is swallowed; the next call finds the
  // next line whole. After 5 seconds, or when the pipe ends, it returns what has arrived, so the
  // caller's comparison fails instead of hanging.
  std::string Line() {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{from_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      if (::read(from_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  bool Ended() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      // WNOHANG keeps the wait bounded. Once the child is reaped its pid may be reused, so pid_
      // goes to -1 and the destructor sends no signal to it.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      ::usleep(10000);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1;
};

TEST(CrossProcessTitles, FindWindowReachesTheWindowOfAnotherProgram) {
  TitledProgram keldra("Keldra");
  // Waiting for this line matters because the lookup below is made once, without a retry.
  ASSERT_EQ(keldra.Line(), "ready");

  HWND h = ::FindWindow(nullptr, L"Keldra");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_EQ(::FindWindow(nullptr, L"Orvex"), nullptr);
  EXPECT_EQ(::FindWindow(L"SomeClass", L"Keldra"), nullptr);  // classes of other programs are unknown

  EXPECT_TRUE(::ShowWindow(h, SW_SHOW));
  EXPECT_EQ(keldra.Line(), "show 1");
  EXPECT_TRUE(::SetForegroundWindow(h));
  EXPECT_EQ(keldra.Line(), "active");
  EXPECT_FALSE(::PostMessage(h, WM_USER + 1, 0, 0));  // only the requests above cross over

  EXPECT_TRUE(::PostMessage(h, WM_CLOSE, 0, 0));
  EXPECT_EQ(keldra.Line(), "close");
  // The process must be gone before the handle and the title are checked again.
  ASSERT_TRUE(keldra.Ended());
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(::FindWindow(nullptr, L"Keldra"), nullptr);
}

TEST(CrossProcessTitles, OwnWindowsAreFoundAsThemselvesAndRenamedWindowsMove) {
  TitledProgram other("Orvex");
  ASSERT_EQ(other.Line(), "ready");
  CWnd own;
  ASSERT_TRUE(own.CreateEx(0, nullptr, L"Kov", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
  EXPECT_EQ(::FindWindow(nullptr, L"Kov"), own.m_hWnd);
  own.SetWindowText(L"Orvex");
  EXPECT_EQ(::FindWindow(nullptr, L"Orvex"), own.m_hWnd);  // this program's own window first
  // With the own window renamed away, only the other program still holds the title.
  own.SetWindowText(L"Kov 2");
  HWND remote = ::FindWindow(nullptr, L"Orvex");
  ASSERT_NE(remote, nullptr);
  EXPECT_NE(remote, own.m_hWnd);
  own.DestroyWindow();
}

}  // namespace
