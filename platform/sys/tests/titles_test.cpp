#include "platform/sys/titles.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/instance.h"
#include "platform/testkit/testkit.h"

namespace {

// Another process with a published title: it reports every request it is asked to carry out as
// a line "<request> <arg>" and withdraws the title when told to ("w"), or ends without
// withdrawing it ("x": as a crash would leave it).
class TitledChild {
 public:
  explicit TitledChild(const std::wstring& title) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      int out = fromChild[1];
      std::uint64_t id = ksys::PublishTitle(title, [out](ksys::TitleRequest r, int arg) {
        std::string line = std::to_string(static_cast<int>(r)) + " " + std::to_string(arg) + "\n";
        [[maybe_unused]] auto n = ::write(out, line.data(), line.size());
      });
      std::string ready = id ? "ready\n" : "failed\n";
      [[maybe_unused]] auto n = ::write(out, ready.data(), ready.size());
      char c;
      while (::read(toChild[0], &c, 1) == 1) {
        if (c == 'w') {
          ksys::WithdrawTitle(id);
          [[maybe_unused]] auto m = ::write(out, "gone\n", 5);
        }
        if (c == 'x') break;
      }
      ::_exit(0);  // no exit handlers: a title not withdrawn stays behind
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
  }
  ~TitledChild() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void Tell(char c) { [[maybe_unused]] auto n = ::write(to_, &c, 1); }
  void End() {
    Tell('x');
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The next line it writes (empty after 3 s without one).
  std::string Line() {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    char c;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{from_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(from_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

TEST(WindowTitles, AnotherProcessFindsTheWindowAndItsRequestsAreCarriedOut) {
  TitledChild child(L"Keldra");
  ASSERT_EQ(child.Line(), "ready");
  auto found = ksys::FindTitledWindows(L"Keldra");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(ksys::FindTitledWindows(L"keldra").empty());  // titles match exactly
  EXPECT_TRUE(ksys::FindTitledWindows(L"Keldra Remote").empty());

  EXPECT_TRUE(ksys::SendTitleRequest(found[0], L"Keldra", ksys::TitleRequest::Front));
  EXPECT_EQ(child.Line(), "1 0");
  EXPECT_TRUE(ksys::SendTitleRequest(found[0], L"Keldra", ksys::TitleRequest::Show, 5));
  EXPECT_EQ(child.Line(), "2 5");
  EXPECT_TRUE(ksys::SendTitleRequest(found[0], L"Keldra", ksys::TitleRequest::Close));
  EXPECT_EQ(child.Line(), "3 0");
  // An endpoint answers only to its own title.
  EXPECT_FALSE(ksys::SendTitleRequest(found[0], L"Orvex", ksys::TitleRequest::Close));

  child.Tell('w');
  EXPECT_EQ(child.Line(), "gone");
  EXPECT_TRUE(ksys::FindTitledWindows(L"Keldra").empty());
  EXPECT_FALSE(ksys::SendTitleRequest(found[0], L"Keldra", ksys::TitleRequest::Ping));
}

TEST(WindowTitles, AnEntryLeftByAnEndedProcessIsRemovedByTheNextSearch) {
  TitledChild child(L"Orvex");
  ASSERT_EQ(child.Line(), "ready");
  child.End();
  std::string prefix = ksys::TitleFilePrefix(L"Orvex") + ".";
  auto entries = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(ksys::RuntimeDirPath()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
  };
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(ksys::FindTitledWindows(L"Orvex").empty());
  EXPECT_EQ(entries(), 0);
}

TEST(WindowTitles, OwnWindowsAreLeftToTheWindowLayerAndLongNamesStillMeet) {
  // A runtime folder deeper than a socket address can name, and a title longer than a file name
  // part: both still work.
  ktest::TempDir tmp;
  std::string deep = tmp.str();
  while (deep.size() < 140) deep += "/a-rather-long-folder-name";
  setenv("KELDRA_RUNTIME_DIR", deep.c_str(), 1);
  std::wstring title(120, L'T');
  title += L" \uD55C\uAE00";

  TitledChild child(title);
  ASSERT_EQ(child.Line(), "ready");
  auto found = ksys::FindTitledWindows(title);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_LE(found[0].size(), 100u);
  EXPECT_TRUE(ksys::SendTitleRequest(found[0], title, ksys::TitleRequest::Show, 0));
  EXPECT_EQ(child.Line(), "2 0");
  EXPECT_TRUE(ksys::FindTitledWindows(std::wstring(120, L'T') + L" x").empty());

  std::uint64_t own = ksys::PublishTitle(L"Mine", [](ksys::TitleRequest, int) {});
  EXPECT_NE(own, 0u);
  EXPECT_TRUE(ksys::FindTitledWindows(L"Mine").empty());
  ksys::WithdrawTitle(own);
}

}  // namespace
