// The end requests of the system: each of SIGTERM, SIGINT and SIGHUP reaches the program's
// function on the reading thread (the process lives on); signals a process was started with
// ignored stay ignored.
#include "platform/sys/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/tests/sys_test_util.h"

namespace {

using systest::Eventually;

// In a child of its own (the handlers are installed once per process): started with SIGINT
// and SIGHUP ignored, as a background job of a script or under nohup; only SIGTERM arrives.
int ChildStartedWithInterruptsIgnored() {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  static std::atomic<int> got{0};
  if (!ksys::WatchShutdownSignals([](int sig) { got = sig; })) ::_exit(10);
  ::kill(::getpid(), SIGINT);
  ::kill(::getpid(), SIGHUP);
  ::usleep(100 * 1000);
  if (got != 0) ::_exit(11);
  ::kill(::getpid(), SIGTERM);
  for (int i = 0; i < 2000 && got == 0; ++i) ::usleep(1000);
  ::_exit(got == SIGTERM ? 0 : 12);
}

TEST(ShutdownSignals, EachEndSignalReachesTheFunctionAndIgnoredOnesStayIgnored) {
  const int child = ChildStartedWithInterruptsIgnored();
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal: " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::mutex mu;
  std::vector<int> got;
  std::vector<std::thread::id> threads;
  ASSERT_TRUE(ksys::WatchShutdownSignals([&](int sig) {
    std::lock_guard lk(mu);
    got.push_back(sig);
    threads.push_back(std::this_thread::get_id());
  }));
  const std::vector<int> sent = {SIGTERM, SIGINT, SIGHUP};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(::kill(::getpid(), sent[i]), 0);
    ASSERT_TRUE(Eventually([&] {
      std::lock_guard lk(mu);
      return got.size() == i + 1;
    })) << ksys::ShutdownSignalName(sent[i]);
  }
  std::lock_guard lk(mu);
  EXPECT_EQ(got, sent);
  for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ShutdownSignals, WithoutAFunctionASignalEndsTheProcessAsByDefault) {
  // A fresh process: the reading thread does not survive a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ksys::WatchShutdownSignals(nullptr);
        ::kill(::getpid(), SIGTERM);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
