// The shell file-operation object and the console's copy and delete helpers: which runs are
// refused before the shell is called, how the path lists and flags reach it, the owner window
// disabled during a copy (and left enabled by a delete), pairwise copies into several folders,
// an existing target, a failing copy, and a delete of a folder holding a symbolic link.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "console/shell/ShellFileOp.h"
#include "console/shell/ShellFiles.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace fs = std::filesystem;

namespace {

class ShellFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Sources", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0));
  }
  void TearDown() override { owner_.DestroyWindow(); }
  CString W(const std::string& rel) const { return CString(kbase::Utf8ToWide((dir_ / rel).string())); }
  std::string Read(const std::string& rel) const { return ktest::ReadFile(dir_ / rel); }
  void Write(const std::string& rel, const std::string& text) const { ktest::WriteFile(dir_ / rel, text); }

  ktest::TempDir dir_;
  ktest::UiDriver ui_;
  CWnd owner_;
};

TEST_F(ShellFiles, RefusedRunsNeverReachTheShell) {
  Write("a.mp3", "A");
  Write("b.mp3", "B");
  Write("c.mp3", "C");
  struct Case {
    const char* what;
    BOOL ready;
    UINT func;
    int sources, dests;
    bool emptyPath;
  } cases[] = {
      {"not ready", FALSE, FO_DELETE, 1, 0, false},  {"no operation", TRUE, 0, 1, 1, false},
      {"operation 5", TRUE, 5, 1, 1, false},         {"no source", TRUE, FO_DELETE, 0, 0, false},
      {"copy without destination", TRUE, FO_COPY, 1, 0, false},
      {"three sources, two destinations", TRUE, FO_COPY, 3, 2, false},
      {"an empty path", TRUE, FO_COPY, 3, 3, true},
  };
  const char* names[] = {"a.mp3", "b.mp3", "c.mp3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CShellFileOp op;
    op.m_bReady = c.ready;
    op.m_Op.wFunc = c.func;
    op.m_Op.fFlags = FOF_NOCONFIRMATION;
    for (int i = 0; i < c.sources; ++i) op.AddSourcePath(c.emptyPath && i == 1 ? CString() : W(names[i]));
    for (int i = 0; i < c.dests; ++i) op.AddDestPath(W("out" + std::to_string(i)));
    BOOL started = TRUE, aborted = 7;
    int result = -7;
    EXPECT_FALSE(op.Execute(&started, &result, &aborted));
    EXPECT_FALSE(started);
    EXPECT_FALSE(op.m_bStarted);
    EXPECT_EQ(result, -7);
    EXPECT_EQ(aborted, 7);
  }
  EXPECT_EQ(Read("a.mp3"), "A");
  EXPECT_FALSE(fs::exists(dir_ / "out0"));
  EXPECT_TRUE(ui_.Shown().empty());
}

TEST_F(ShellFiles, DestinationCountDecidesPairwiseOrIntoOneFolder) {
  Write("src/a b.mp3", "A");
  Write("src/노래.mp3", "K");
  Write("src/c.mp3", "C");
  // Three sources, one destination: all into that folder, without FOF_MULTIDESTFILES.
  CShellFileOp one;
  one.m_bReady = TRUE;
  one.m_Op.wFunc = FO_COPY;
  one.m_Op.fFlags = 0x284;
  for (const char* n : {"src/a b.mp3", "src/노래.mp3", "src/c.mp3"}) one.AddSourcePath(W(n));
  one.AddDestPath(W("together"));
  BOOL started = FALSE;
  int result = -1;
  EXPECT_TRUE(one.Execute(&started, &result, nullptr));
  EXPECT_TRUE(started);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(one.m_Op.fFlags, 0x284);
  EXPECT_EQ(Read("together/노래.mp3"), "K");
  EXPECT_EQ(Read("together/a b.mp3"), "A");

  // Three and three: pairwise, and FOF_MULTIDESTFILES stays on the object.
  CShellFileOp three;
  three.m_bReady = TRUE;
  three.m_Op.wFunc = FO_COPY;
  three.m_Op.fFlags = 0x284;
  for (const char* n : {"src/a b.mp3", "src/노래.mp3", "src/c.mp3"}) three.AddSourcePath(W(n));
  for (const char* n : {"d1/x.mp3", "d2/y.mp3", "d3/z.mp3"}) three.AddDestPath(W(n));
  EXPECT_TRUE(three.Execute(nullptr, nullptr, nullptr));
  EXPECT_EQ(three.m_Op.fFlags, 0x285);
  EXPECT_EQ(Read("d1/x.mp3"), "A");
  EXPECT_EQ(Read("d2/y.mp3"), "K");
  EXPECT_EQ(Read("d3/z.mp3"), "C");
  EXPECT_TRUE(ui_.Shown().empty());
}

TEST_F(ShellFiles, CopyDisablesTheOwnerAsksBeforeReplacingAndReportsAFailure) {
  Write("src/1.mp3", "ONE");
  Write("src/2.mp3", "TWO");
  Write("src/3.mp3", "THREE");
  Write("MP3 Source/2.mp3", "OLD");
  CStringArray from, to;
  for (const char* n : {"src/1.mp3", "src/2.mp3", "src/3.mp3"}) from.Add(W(n));
  for (const char* n : {"MP3 Source/1.mp3", "MP3 Source/2.mp3", "Timer Source/3.mp3"}) to.Add(W(n));

  bool ownerEnabledDuringCopy = true;
  ui_.OnModal([&](const kui::ModalInfo& info) {
    ownerEnabledDuringCopy = owner_.IsWindowEnabled() != FALSE;
    return IDYES;
  });
  EXPECT_TRUE(ShellCopyFiles(&owner_, from, to));
  ASSERT_EQ(ui_.Shown().size(), 1u);  // the replace question for 2.mp3
  EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_YESNO);
  EXPECT_FALSE(ownerEnabledDuringCopy);
  EXPECT_TRUE(owner_.IsWindowEnabled());
  EXPECT_EQ(Read("MP3 Source/1.mp3"), "ONE");
  EXPECT_EQ(Read("MP3 Source/2.mp3"), "TWO");
  EXPECT_EQ(Read("Timer Source/3.mp3"), "THREE");

  // A No keeps the old file and still counts as done.
  Write("MP3 Source/2.mp3", "OLD");
  ui_.ClearShown();
  ui_.OnModal([](const kui::ModalInfo&) { return IDNO; });
  EXPECT_TRUE(ShellCopyFiles(&owner_, from, to));
  EXPECT_EQ(Read("MP3 Source/2.mp3"), "OLD");

  // A missing source: the error box, FALSE, and the owner enabled again.
  fs::remove(dir_ / "src/2.mp3");
  fs::remove_all(dir_ / "MP3 Source");
  fs::remove_all(dir_ / "Timer Source");
  ui_.ClearShown();
  ui_.OnModal(nullptr);
  EXPECT_FALSE(ShellCopyFiles(&owner_, from, to));
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_OK);
  EXPECT_TRUE(owner_.IsWindowEnabled());
  EXPECT_EQ(Read("MP3 Source/1.mp3"), "ONE");  // copied before the failure
  EXPECT_FALSE(fs::exists(dir_ / "Timer Source"));  // nothing after it

  // Fewer destinations than sources: nothing runs, the owner is left alone.
  to.RemoveAt(2);
  ui_.ClearShown();
  EXPECT_FALSE(ShellCopyFiles(&owner_, from, to));
  EXPECT_TRUE(ui_.Shown().empty());
  EXPECT_TRUE(owner_.IsWindowEnabled());

  // No owner at all is no fault.
  CStringArray single, target;
  single.Add(W("src/1.mp3"));
  target.Add(W("no owner/1.mp3"));
  EXPECT_TRUE(ShellCopyFiles(nullptr, single, target));
  EXPECT_EQ(Read("no owner/1.mp3"), "ONE");
}

TEST_F(ShellFiles, DeleteAsksNothingLeavesTheOwnerEnabledAndFollowsNoLink) {
  Write("elsewhere/precious.mp3", "KEEP");
  Write("Scheduler Source/old/a.mp3", "A");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "Scheduler Source/old/link");
  Write("MP3 Source/x.mp3", "X");

  EXPECT_TRUE(ShellDeleteFile(W("MP3 Source/x.mp3"), &owner_));
  EXPECT_TRUE(ShellDeleteFile(W("Scheduler Source/old"), &owner_));
  EXPECT_TRUE(ui_.Shown().empty());
  EXPECT_TRUE(owner_.IsWindowEnabled());
  EXPECT_FALSE(fs::exists(dir_ / "MP3 Source/x.mp3"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "Scheduler Source/old")));
  EXPECT_EQ(Read("elsewhere/precious.mp3"), "KEEP");

  EXPECT_FALSE(ShellDeleteFile(W("MP3 Source/x.mp3"), nullptr));  // gone already: the error box
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_OK);
}

}  // namespace
