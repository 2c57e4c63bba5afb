// The shell's file operation: where copies land (one destination, one per source, folders),
// names taken literally, the questions before replacing a file or creating a folder and what
// their answers do, error boxes and codes, and deletes that never follow a symbolic link.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/shellop.h"

namespace fs = std::filesystem;

namespace {

// Joins the paths into the list form SHFileOperationW reads: each name ends in a null and one more
// null ends the list, so {"a", "bc"} becomes a, 0, b, c, 0, 0. No paths at all give a lone null,
// which reads as an empty list.
std::wstring ZeroList(const std::vector<std::string>& paths) {
  std::wstring out;
  for (const auto& p : paths) {
    out += kbase::Utf8ToWide(p);
    // Pushed as a character, because appending the literal L"\0" would stop at its null and add
    // nothing.
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

class ShellOperation : public ::testing::Test {
 protected:
  // The two results are independent: answering No to a question gives code 0 with aborted set,
  // while an error gives a nonzero code.
  struct Outcome {
    int code;
    BOOL aborted;
  };
  Outcome Run(UINT func, const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags) {
    // Both lists stay in locals because op keeps only raw pointers into them, which must hold
    // until the call returns.
    std::wstring f = ZeroList(from), t = ZeroList(to);
    SHFILEOPSTRUCTW op;
    op.wFunc = func;
    op.pFrom = f.c_str();
    // An empty list is passed as a null pointer, not as a pointer to a bare terminator. Deletes
    // use this, and so does the copy that must be refused for lack of a destination.
    op.pTo = to.empty() ? nullptr : t.c_str();
    op.fFlags = flags;
    int code = SHFileOperationW(&op);
    return {code, op.fAnyOperationsAborted};
  }
  std::string P(const std::string& rel) const { return (dir_ / rel).string(); }
  std::string Read(const std::string& rel) const { return ktest::ReadFile(dir_ / rel); }
  void Write(const std::string& rel, const std::string& text) const { ktest::WriteFile(dir_ / rel, text); }
  // Lists one level only, subfolders included. The set makes the comparison independent of
  // directory order, and a missing folder throws, which fails the test.
  std::set<std::string> Names(const std::string& rel) const {
    std::set<std::string> s;
    for (auto& e : fs::directory_iterator(dir_ / rel)) s.insert(e.path().filename().string());
    return s;
  }

  // FOF_NOCONFIRMATION is left out on purpose of this set, so a copy over an existing file still
  // asks; only the question about missing folders is off.
  static constexpr FILEOP_FLAGS kCopy = FOF_SILENT | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
  // FOF_FILESONLY does not keep a folder that is named outright from being deleted, as the
  // "doomed" case shows.
  static constexpr FILEOP_FLAGS kDelete = FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
  ktest::TempDir dir_;
  ktest::UiDriver ui_;
};

TEST_F(ShellOperation, CopiesLandWhereTheDestinationsSay) {
  Write("src/a.mp3", "AAA");
  Write("src/b c.mp3", "BBB");
  Write("src/한글.mp3", "KKK");
  fs::create_directories(dir_ / "existing");
  // Access and modification time, both far in the past, so a copy stamped with the current time
  // cannot pass the check on st_mtim below.
  struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ::utimensat(AT_FDCWD, P("src/a.mp3").c_str(), old, 0);

  // One source into an existing folder keeps its name; into a new path it takes that name, with
  // the missing folders made without a question. Paths may use '\' and another case.
  EXPECT_EQ(Run(FO_COPY, {P("src/a.mp3")}, {P("existing")}, kCopy).code, 0);
  EXPECT_EQ(Run(FO_COPY, {P("SRC") + "\\A.mp3"}, {P("new/deep/renamed.mp3")}, kCopy).code, 0);
  EXPECT_EQ(Read("existing/a.mp3"), "AAA");
  EXPECT_EQ(Read("new/deep/renamed.mp3"), "AAA");
  struct stat st;
  ASSERT_EQ(::stat(P("existing/a.mp3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000);

  // Several sources and one destination: the folder they go into.
  EXPECT_EQ(Run(FO_COPY, {P("src/a.mp3"), P("src/b c.mp3"), P("src/한글.mp3")}, {P("bulk")}, kCopy).code, 0);
  // "bulk" did not exist before. With one source a new path becomes the copy's own name, but with
  // several it becomes a folder holding them all.
  EXPECT_EQ(Names("bulk"), (std::set<std::string>{"a.mp3", "b c.mp3", "한글.mp3"}));

  // One destination per source.
  EXPECT_EQ(Run(FO_COPY, {P("src/a.mp3"), P("src/b c.mp3")}, {P("one/x.mp3"), P("two/y.mp3")},
                kCopy | FOF_MULTIDESTFILES).code,
            0);
  // Sources and destinations pair up by position: a.mp3 goes to one/x.mp3, b c.mp3 to two/y.mp3.
  EXPECT_EQ(Read("one/x.mp3"), "AAA");
  EXPECT_EQ(Read("two/y.mp3"), "BBB");
  // Nothing has cleared the list since the test began, so this covers all the copies above.
  EXPECT_TRUE(ui_.Shown().empty());
  EXPECT_EQ(Names("one"), (std::set<std::string>{"x.mp3"}));  // no temporary left behind

  // A folder goes with everything in it; a link inside stays a link.
  Write("tree/sub/s.txt", "S");
  fs::create_directory_symlink(dir_ / "src", dir_ / "tree/link");
  // "copied" is new, so it becomes the tree itself; "existing" is already a folder, so the next
  // call puts the tree under it as existing/tree.
  EXPECT_EQ(Run(FO_COPY, {P("tree")}, {P("copied")}, kCopy).code, 0);
  EXPECT_EQ(Run(FO_COPY, {P("tree")}, {P("existing")}, kCopy).code, 0);
  for (const char* copy : {"copied", "existing/tree"}) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(Read(std::string(copy) + "/sub/s.txt"), "S");
    EXPECT_TRUE(fs::is_symlink(dir_ / copy / "link"));
    EXPECT_EQ(fs::read_symlink(dir_ / copy / "link"), dir_ / "src");
  }
}

TEST_F(ShellOperation, NamesAreTakenLiterallyNeverAsPatterns) {
  Write("src/*.mp3", "STAR");
  Write("src/x.mp3", "X");
  Write("src/y.mp3", "Y");
  fs::create_directories(dir_ / "out");
  EXPECT_EQ(Run(FO_COPY, {P("src/*.mp3")}, {P("out")}, kCopy).code, 0);
  EXPECT_EQ(Names("out"), (std::set<std::string>{"*.mp3"}));
  // As a pattern this would match x.mp3 and y.mp3; as a name it matches no file, hence the error.
  EXPECT_EQ(Run(FO_COPY, {P("src/?.mp3")}, {P("out")}, kCopy).code, kShellNotFound);
  EXPECT_EQ(Names("out"), (std::set<std::string>{"*.mp3"}));

  EXPECT_EQ(Run(FO_DELETE, {P("src/*.mp3")}, {}, kDelete).code, 0);
  EXPECT_EQ(Names("src"), (std::set<std::string>{"x.mp3", "y.mp3"}));
}

TEST_F(ShellOperation, ReplacingAFileOrMakingAFolderAsksFirstUnlessTheFlagsSayNot) {
  Write("src/a.mp3", "NEW");
  Write("dst/a.mp3", "OLD");
  struct Case {
    FILEOP_FLAGS flags;
    int answer;  // 0: no question expected
    const char* content;
    BOOL aborted;
  } cases[] = {{kCopy, IDNO, "OLD", TRUE}, {kCopy, IDYES, "NEW", FALSE}, {kCopy | FOF_NOCONFIRMATION, 0, "NEW", FALSE}};
  for (const Case& c : cases) {
    // Put back for each case: the IDYES case leaves "NEW" behind, and the last case would then
    // pass without copying anything.
    Write("dst/a.mp3", "OLD");
    ui_.ClearShown();
    if (c.answer) ui_.QueueAnswer(c.answer);
    Outcome o = Run(FO_COPY, {P("src/a.mp3")}, {P("dst/a.mp3")}, c.flags);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.aborted, c.aborted);
    EXPECT_EQ(Read("dst/a.mp3"), c.content);
    // Fatal on a mismatch, since the checks below index the first box.
    ASSERT_EQ(ui_.Shown().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_TRUE(ui_.Shown()[0].messageBox);
      EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_YESNO);
      // The question must name the full path of the file about to be replaced; Find gives -1 when
      // the text lacks it.
      EXPECT_NE(ui_.Shown()[0].text.Find(CString(kbase::Utf8ToWide(P("dst/a.mp3")))), -1);
    }
  }

  // Without FOF_NOCONFIRMMKDIR a missing folder is asked for; No copies nothing.
  ui_.ClearShown();
  ui_.QueueAnswer(IDNO);
  Outcome o = Run(FO_COPY, {P("src/a.mp3")}, {P("made/a.mp3")}, FOF_SILENT);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(o.aborted);
  EXPECT_FALSE(fs::exists(dir_ / "made"));
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_YESNO);
}

TEST_F(ShellOperation, ErrorsShowABoxStopTheOperationAndReturnTheirCode) {
  Write("src/a.mp3", "A");
  Write("src/c.mp3", "C");
  Write("blocker", "a file where a folder should be");
  fs::create_directories(dir_ / "tree/inner");
  // In order: a missing source between two good ones, a file where a parent folder is needed, a
  // folder copied into its own subtree, a file copied onto itself, and a delete of nothing.
  struct Case {
    std::vector<std::string> from, to;
    FILEOP_FLAGS flags;
    int code;
  } cases[] = {
      {{P("src/a.mp3"), P("src/missing.mp3"), P("src/c.mp3")}, {P("o1")}, kCopy, kShellNotFound},
      {{P("src/a.mp3")}, {P("blocker/a.mp3")}, kCopy, kShellAlreadyExists},
      {{P("tree")}, {P("tree/inner")}, kCopy, kShellDestSubtree},
      {{P("src/a.mp3")}, {P("src")}, kCopy, kShellSameFile},
      {{P("nothing-here")}, {}, kDelete, kShellNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from[0] + " -> " + (c.to.empty() ? "" : c.to[0]));
    ui_.ClearShown();
    EXPECT_EQ(Run(c.to.empty() ? FO_DELETE : FO_COPY, c.from, c.to, c.flags).code, c.code);
    ASSERT_EQ(ui_.Shown().size(), 1u);
    EXPECT_TRUE(ui_.Shown()[0].messageBox);
    EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_OK);
  }
  EXPECT_EQ(Names("o1"), (std::set<std::string>{"a.mp3"}));  // copied before the failure, nothing after
  // Copying the file onto itself must fail before the destination is opened for writing, or the
  // source would be emptied.
  EXPECT_EQ(Read("src/a.mp3"), "A");

  // Lists the operation cannot take are refused without a box.
  ui_.ClearShown();
  EXPECT_EQ(Run(FO_COPY, {P("src/a.mp3")}, {}, kCopy).code, kShellInvalidFiles);
  // Three destinations for two sources can be neither paired up nor taken as one folder.
  EXPECT_EQ(Run(FO_COPY, {P("src/a.mp3"), P("src/c.mp3")}, {P("x"), P("y"), P("z")}, kCopy | FOF_MULTIDESTFILES).code,
            kShellInvalidFiles);
  // The lists here are fine; it is the move itself that is refused.
  EXPECT_EQ(Run(FO_MOVE, {P("src/a.mp3")}, {P("x")}, kCopy).code, kShellInvalidFiles);
  SHFILEOPSTRUCTW empty;
  empty.wFunc = FO_DELETE;
  EXPECT_EQ(SHFileOperationW(&empty), kShellInvalidFiles);
  EXPECT_TRUE(ui_.Shown().empty());
}

TEST_F(ShellOperation, DeletingAFolderRemovesLinksInsideButNeverWhatTheyPointTo) {
  Write("outside/keep.txt", "KEEP");
  Write("doomed/a.txt", "A");
  Write("doomed/sub/b.txt", "B");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "doomed/sub/dirlink");
  fs::create_symlink(dir_ / "outside/keep.txt", dir_ / "doomed/filelink");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "toplink");

  EXPECT_EQ(Run(FO_DELETE, {P("doomed")}, {}, kDelete).code, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "doomed")));
  EXPECT_EQ(Read("outside/keep.txt"), "KEEP");
  // A link named itself goes, its folder stays.
  EXPECT_EQ(Run(FO_DELETE, {P("toplink") + "/"}, {}, kDelete).code, 0);
  // symlink_status looks at the link itself, where a plain exists would follow it and also report
  // false for a link left dangling. The trailing slash in the call above makes the system resolve
  // such a path to the folder, so the delete has to drop it to reach the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "toplink")));
  EXPECT_EQ(Read("outside/keep.txt"), "KEEP");
  EXPECT_TRUE(ui_.Shown().empty());

  // Without FOF_NOCONFIRMATION the delete asks once; No deletes nothing.
  ui_.QueueAnswer(IDNO);
  Outcome o = Run(FO_DELETE, {P("outside")}, {}, FOF_SILENT);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(o.aborted);
  EXPECT_EQ(Read("outside/keep.txt"), "KEEP");
  // The list was empty just before, so this one box comes from the last delete.
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].type & MB_TYPEMASK, MB_YESNO);
}

}  // namespace
