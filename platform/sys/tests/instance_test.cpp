/*
 * Tests the per-user runtime folder, the lock files in it and the named mutex built on the same
 * lock. EnvScope steers where the folder lies, and OtherProcessCanAcquire forks a child to see a
 * lock from outside, since a lock has to hold between processes as well as between two objects of
 * one process. A test that changes the folder puts the environment back when its scope ends.
 */
#include "platform/sys/instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/sys/sync.h"
#include "platform/testkit/testkit.h"

namespace {

// Sets (or clears) an environment variable for one scope.
struct EnvScope {
  std::string name;
  // Empty when the variable was not set, which differs from set to an empty text; the destructor
  // needs this to choose between setenv and unsetenv.
  std::optional<std::string> old;
  EnvScope(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~EnvScope() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

// Whether a fresh process can take the lock (it exits at once, so it never keeps it).
bool OtherProcessCanAcquire(const wchar_t* name) {
  pid_t pid = fork();
  if (pid == 0) {
    ksys::InstanceLock lock(name);
    // The exit status carries the answer: 0 acquired, 1 held elsewhere, 2 failed for another
    // reason. _exit skips the exit handlers and buffered output the child inherited from the test
    // program.
    _exit(lock.TryAcquire() ? 0 : (lock.HeldElsewhere() ? 1 : 2));
  }
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_NE(WEXITSTATUS(st), 2);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

TEST(RuntimeDir, ChosenFromTheEnvironmentAndCreatedPrivate) {
  ktest::TempDir tmp;
  {
    EnvScope own("KELDRA_RUNTIME_DIR", nullptr);
    EnvScope xdg("XDG_RUNTIME_DIR", tmp.str().c_str());
    EXPECT_EQ(ksys::RuntimeDirPath(), tmp.str() + "/keldra");
    EXPECT_EQ(ksys::RuntimeDir(), tmp.str() + "/keldra");
    struct stat st;
    ASSERT_EQ(stat((tmp.str() + "/keldra").c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  {
    EnvScope own("KELDRA_RUNTIME_DIR", nullptr);
    EnvScope xdg("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(ksys::RuntimeDirPath(), "/tmp/keldra-" + std::to_string(getuid()));  // not created here
  }
  EnvScope own("KELDRA_RUNTIME_DIR", (tmp.str() + "/a/b").c_str());
  EXPECT_EQ(ksys::RuntimeDir(), tmp.str() + "/a/b");
  ktest::WriteFile(tmp / "file", "x");
  // Overrides the variable set just above; the scopes end in reverse order, so each one restores
  // what it found.
  EnvScope notDir("KELDRA_RUNTIME_DIR", (tmp.str() + "/file").c_str());
  // The path names a regular file, so no folder can be made there and the result is empty.
  EXPECT_EQ(ksys::RuntimeDir(), "");
}

TEST(InstanceLock, FileNamesKeepDistinctNamesApart) {
  EXPECT_EQ(ksys::InstanceFileName(L"Keldra_Console-1"), "Keldra_Console-1.lock");
  // Backslash, space, slash and dot become %5C, %20, %2F and %2E, so a name cannot form a path
  // that leads out of the folder.
  EXPECT_EQ(ksys::InstanceFileName(L"Global\\A b/../c"), "Global%5CA%20b%2F%2E%2E%2Fc.lock");
  EXPECT_NE(ksys::InstanceFileName(L"a b"), ksys::InstanceFileName(L"a_b"));
  // One character, three UTF-8 bytes (ED 95 9C), each escaped by itself.
  EXPECT_EQ(ksys::InstanceFileName(L"\xD55C"), "%ED%95%9C.lock");
  // The names differ only in their 301st character, so merely cutting them to the allowed length
  // would make them equal.
  std::wstring longA(300, L'a'), longB = longA + L"b";
  EXPECT_LE(ksys::InstanceFileName(longA).size(), 200u);
  EXPECT_NE(ksys::InstanceFileName(longA), ksys::InstanceFileName(longB));
}

TEST(InstanceLock, HeldLockBlocksOtherProcessesUntilReleased) {
  ksys::InstanceLock first(L"Keldra Console");
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_FALSE(OtherProcessCanAcquire(L"Keldra Console"));
  EXPECT_TRUE(OtherProcessCanAcquire(L"Orvex"));  // another name is another lock

  ksys::InstanceLock second(L"Keldra Console");  // in this process too
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.HeldElsewhere());

  first.Release();
  EXPECT_TRUE(OtherProcessCanAcquire(L"Keldra Console"));
  EXPECT_TRUE(second.TryAcquire());
}

TEST(InstanceLock, NamedMutexReportsAnInstanceAlreadyRunning) {
  HANDLE a = CreateMutexW(nullptr, FALSE, L"Keldra");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(OtherProcessCanAcquire(L"Keldra"));

  // A second creation still gives a usable handle; only the last error tells the program that it
  // is not the first.
  HANDLE b = CreateMutexW(nullptr, FALSE, L"Keldra");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_FALSE(OtherProcessCanAcquire(L"Keldra"));  // ownership lasts until the handle goes
  EXPECT_TRUE(CloseHandle(b));
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_TRUE(OtherProcessCanAcquire(L"Keldra"));

  HANDLE c = CreateMutexW(nullptr, FALSE, L"Keldra");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(c);

  // No folder can be created under /proc, so the lock file has nowhere to go and the call fails as
  // a whole.
  EnvScope broken("KELDRA_RUNTIME_DIR", "/proc/no-such-folder");
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"Keldra"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
