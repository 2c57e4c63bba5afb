/*
 * Exercises the kfs file functions, the Win32-style file calls and CFileFind against real files.
 * Tests that touch the disk work in a ktest::TempDir of their own. They lay out files through
 * native paths in a known case, call the code under test with a wide path built by Win, often in
 * another case, and mostly check the result natively again, so that the lookup being tested
 * doesn't vouch for itself. The process's current folder is the one thing shared between tests,
 * and the two that change it put it back at their end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/testkit/testkit.h"

namespace {

namespace stdfs = std::filesystem;

// Names stay UTF-8 in the tables, so one literal can serve a native path directly and a wide path
// through this conversion.
std::wstring W(const std::string& utf8) { return kbase::Utf8ToWide(utf8); }
// A path under the temporary folder written the programs' way, with '\'.
std::wstring Win(const ktest::TempDir& d, const std::string& rel) { return W(d.str()) + L"\\" + W(rel); }

// Only the form of the path changes, not its case: INI stays in capitals because finding the name
// on disk is the work of Resolve. The Hangul letter U+D55C becomes the three bytes ED 95 9C.
TEST(Fs, ToNativeTurnsBackslashesAndEncodesUtf8) {
  EXPECT_EQ(kfs::ToNative(L"a\\INI\\한.QXF"), "a/INI/\xED\x95\x9C.QXF");
}

// Needs a file system that tells case apart, since Data and data must exist side by side. Matching
// goes part by part: an exact name is preferred, then one that differs in case, and a part that
// isn't found is kept as written.
TEST(Fs, ResolveFindsNamesWithoutRegardToCase) {
  ktest::TempDir d;
  ktest::WriteFile(d / "ini/system_cfg.qxf", "x");
  // Both folders hold a file named a, so only the choice of folder separates the results. 'D'
  // (0x44) sorts before 'd' (0x64), which is why DATA, matching neither exactly, ends at Data.
  ktest::WriteFile(d / "Data/a", "1");
  ktest::WriteFile(d / "data/a", "2");
  stdfs::create_directories(d / "Log");
  struct Case {
    const char* in;
    // Relative to the temporary folder and in native form, with '/' and the case found on disk.
    const char* out;
  } cases[] = {
      {"INI\\System_Cfg.QXF", "ini/system_cfg.qxf"},
      {"ini\\system_cfg.qxf", "ini/system_cfg.qxf"},
      {"INI\\New File.QXF", "ini/New File.QXF"},  // new file lands in the folder of another case
      {"data\\A", "data/a"},                      // exact folder wins
      {"DATA\\A", "Data/a"},                      // no exact match: first in name order
      {"Nope\\Deeper\\x", "Nope/Deeper/x"},       // missing part kept as written
      {"log\\", "Log/"},
  };
  for (auto& c : cases) {
    // The folder's own path is expected back unchanged in front of the resolved part.
    EXPECT_EQ(kfs::Resolve(std::wstring_view(Win(d, c.in))), d.str() + "/" + c.out) << c.in;
  }
  EXPECT_TRUE(kfs::IsFile(Win(d, "INI\\SYSTEM_CFG.qxf")));
  EXPECT_TRUE(kfs::IsDirectory(Win(d, "LOG")));
  // The folder INI is found as ini, but a match of the folder alone must not count as a match of
  // the file.
  EXPECT_FALSE(kfs::Exists(Win(d, "INI\\Other.QXF")));
}

TEST(Fs, FoldCaseCoversTheLettersOfTheInstallations) {
  EXPECT_TRUE(kfs::EqualNoCase(L"Zone 1", L"ZONE 1"));
  // The plain t in the middle shows that ASCII and accented letters fold within one string.
  EXPECT_TRUE(kfs::EqualNoCase(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
  // Cyrillic has no single distance between cases: U+0436 and U+0416 lie 0x20 apart, U+0451 and
  // U+0401 lie 0x50 apart. Folding by one fixed offset would fail here.
  EXPECT_TRUE(kfs::EqualNoCase(L"\u0436\u0451", L"\u0416\u0401"));
  // Folding is many to one: the ordinary small sigma and the word-final one both equal the same
  // capital.
  EXPECT_TRUE(kfs::EqualNoCase(L"\u03c3\u03c2", L"\u03a3\u03a3"));
  EXPECT_TRUE(kfs::EqualNoCase(L"\u0142", L"\u0141"));
  // Hangul has no case, so two different syllables must stay different. The next check shows that
  // a trailing space counts too.
  EXPECT_FALSE(kfs::EqualNoCase(L"한글", L"한굴"));
  EXPECT_FALSE(kfs::EqualNoCase(L"a", L"a "));
}

// A stamp has to grow strictly with each write, even when writes follow each other faster than the
// file system's clock ticks. Otherwise a change of equal size would look like no change.
TEST(Fs, WholeFileWritesReplaceAtomicallyAndStampsNeverRepeat) {
  ktest::TempDir d;
  auto p = Win(d, "f.ini");
  ASSERT_TRUE(kfs::WriteWholeFile(p, "AAAA", 4));
  auto s1 = kfs::Stamp(p);
  ASSERT_TRUE(s1);
  // Same size, written at once: the stamp still changes.
  for (int i = 0; i < 20; ++i) {
    std::string v = "B";  // appended, not "B" + ...: GCC 12 at -O3 warns falsely on that form
    // Gives four bytes each time, the length of "AAAA", so size can't reveal the change. The last
    // round has i = 19, and 19 % 10 = 9 leaves B9BB in the file.
    v += std::to_string(i % 10) + "BB";
    ASSERT_TRUE(kfs::WriteWholeFile(p, v.data(), v.size()));
    auto s2 = kfs::Stamp(p);
    ASSERT_TRUE(s2);
    EXPECT_GT(s2->mtimeNs, s1->mtimeNs);
    // Moves the base along, so each stamp is compared with the one just before it and not merely
    // with the first.
    s1 = s2;
  }
  EXPECT_EQ(ktest::ReadFile(d / "f.ini"), "B9BB");
  ::chmod((d / "f.ini").c_str(), 0640);
  // The mode 0640 set above must outlive the replacement: owner reads and writes, group reads. A
  // file made afresh would have its mode cut by the process's umask instead.
  ASSERT_TRUE(kfs::WriteWholeFile(p, "C", 1));
  EXPECT_EQ(stdfs::status(d / "f.ini").permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
  // Nothing but the file is left in the folder; a missing folder fails and creates nothing.
  EXPECT_EQ(kfs::ListFolder(W(d.str())), std::vector<std::wstring>{L"f.ini"});
  EXPECT_FALSE(kfs::WriteWholeFile(Win(d, "missing\\f.ini"), "x", 1));
  EXPECT_FALSE(stdfs::exists(d / "missing"));
  EXPECT_FALSE(kfs::Stamp(Win(d, "none")));
}

// The contents "1" and "2" tell which file survived each step. The steps build on each other, so
// their order matters.
TEST(Fs, CreateRenameDeleteAndMakeDirectory) {
  ktest::TempDir d;
  EXPECT_TRUE(kfs::CreateNew(Win(d, "a.txt"), "1", 1));
  EXPECT_FALSE(kfs::CreateNew(Win(d, "A.TXT"), "2", 1));  // exists, in another case
  // Still '1', so the refused CreateNew neither truncated nor overwrote the existing file.
  EXPECT_EQ(*kfs::ReadAll(Win(d, "A.txt")), std::vector<std::uint8_t>{'1'});
  EXPECT_FALSE(kfs::ReadAll(Win(d, "b.txt")));

  ktest::WriteFile(d / "b.txt", "2");
  // To the file system A.TXT is a free name beside a.txt. The refusal therefore has to come from
  // the lookup without regard to case.
  EXPECT_FALSE(kfs::RenameNoReplace(Win(d, "b.txt"), Win(d, "A.TXT")));
  EXPECT_EQ(ktest::ReadFile(d / "a.txt"), "1");
  EXPECT_TRUE(kfs::RenameNoReplace(Win(d, "b.txt"), Win(d, "c.txt")));
  // Rename, unlike RenameNoReplace, takes the place of an existing target. It must land on a.txt
  // itself and not create a second file A.TXT.
  EXPECT_TRUE(kfs::Rename(Win(d, "C.TXT"), Win(d, "A.TXT")));
  EXPECT_EQ(ktest::ReadFile(d / "a.txt"), "2");
  EXPECT_FALSE(stdfs::exists(d / "c.txt"));

  EXPECT_TRUE(kfs::Delete(Win(d, "A.Txt")));
  EXPECT_FALSE(kfs::Delete(Win(d, "a.txt")));
  EXPECT_TRUE(kfs::MakeDirectory(Win(d, "Sub")));
  EXPECT_FALSE(kfs::MakeDirectory(Win(d, "SUB")));
  EXPECT_FALSE(kfs::Delete(Win(d, "sub")));  // a folder is not a file
  // Just the last part of a path is created: x doesn't exist, so x\y fails.
  EXPECT_FALSE(kfs::MakeDirectory(Win(d, "x\\y")));
}

// Names are ordered without regard to case first, and equal ones by code value: A, a, b, C. Plain
// code order would put C (0x43) before a (0x61). Folders are listed along with files, without "."
// and "..".
TEST(Fs, ListFolderInNameOrder) {
  ktest::TempDir d;
  for (const char* n : {"b", "a", "C", "A", "한"}) ktest::WriteFile(d / n, "");
  stdfs::create_directories(d / "d");
  EXPECT_EQ(kfs::ListFolder(W(d.str())), (std::vector<std::wstring>{L"A", L"a", L"b", L"C", L"d", L"한"}));
  EXPECT_TRUE(kfs::ListFolder(Win(d, "none")).empty());
}

TEST(Fs, FileFinderMatchesPatternsInNameOrder) {
  ktest::TempDir d;
  for (const char* n : {"MP3 Source/b.MP3", "MP3 Source/a.mp3", "MP3 Source/noext", "MP3 Source/x.wav",
                        "MP3 Source/ab.mp3"})
    ktest::WriteFile(d / n, "");
  stdfs::create_directories(d / "MP3 Source/sub");
  struct Case {
    const char* pattern;
    // Names in the order expected from the finder. "*.*" also takes names without a dot, such as
    // noext and sub, and "noext.*" takes noext itself. '?' stands for one character, so "?.MP3"
    // leaves out ab.mp3.
    std::vector<std::wstring> names;
  } cases[] = {
      {"mp3 source\\*.*", {L".", L"..", L"a.mp3", L"ab.mp3", L"b.MP3", L"noext", L"sub", L"x.wav"}},
      {"MP3 Source\\*.mp3", {L"a.mp3", L"ab.mp3", L"b.MP3"}},
      {"MP3 Source\\?.MP3", {L"a.mp3", L"b.MP3"}},
      {"MP3 Source\\noext.*", {L"noext"}},
      {"MP3 Source\\A.MP3", {L"a.mp3"}},
      {"MP3 Source\\*.ogg", {}},
      {"Missing\\*.*", {}},
  };
  for (auto& c : cases) {
    CFileFind f;
    std::vector<std::wstring> got;
    BOOL more = f.FindFile(Win(d, c.pattern).c_str());
    EXPECT_EQ(more != FALSE, !c.names.empty()) << c.pattern;
    // FindFile only tells whether there is a match; the first FindNextFile steps onto it and
    // returns whether another follows. For "?.MP3" the calls give TRUE at a.mp3 and FALSE at
    // b.MP3, so the name is taken after the call or the last one would be lost.
    while (more) {
      more = f.FindNextFile();
      got.push_back(f.GetFileName().str());
    }
    EXPECT_EQ(got, c.names) << c.pattern;
  }

  CFileFind f;
  ASSERT_TRUE(f.FindFile(Win(d, "MP3 Source\\*.*").c_str()));
  // The number packs two answers: 2 for a dots entry plus 1 for a folder. So "." gives 3, sub
  // gives 1 and a plain file gives 0.
  std::vector<std::pair<std::wstring, int>> kinds;
  BOOL more = TRUE;
  while (more) {
    more = f.FindNextFile();
    kinds.push_back({f.GetFilePath().str(), (f.IsDots() ? 2 : 0) + (f.IsDirectory() ? 1 : 0)});
  }
  // An ASSERT, since the checks below index into the vector. The order is ".", "..", a.mp3,
  // ab.mp3, b.MP3, noext, sub, x.wav, which puts sub at 6.
  ASSERT_EQ(kinds.size(), 8u);
  EXPECT_EQ(kinds[0], std::make_pair(Win(d, "MP3 Source\\."), 3));
  EXPECT_EQ(kinds[2], std::make_pair(Win(d, "MP3 Source\\a.mp3"), 0));
  EXPECT_EQ(kinds[6], std::make_pair(Win(d, "MP3 Source\\sub"), 1));
  f.Close();
  EXPECT_EQ(f.GetFileName(), L"");
}

TEST(Fs, FileFinderGivesAbsolutePathsForARelativePattern) {
  ktest::TempDir d;
  ktest::WriteFile(d / "log/OpLog_20240101.txt", "");
  auto old = stdfs::current_path();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  stdfs::current_path(d.path());
  CFileFind f;
  ASSERT_TRUE(f.FindFile(L"./log/*.txt"));
  // FALSE here means that no further match follows; the finder still stands on the one file, as
  // the next check shows.
  EXPECT_FALSE(f.FindNextFile());
  // The leading "./" gives way to the current folder, which the system reports with links
  // resolved, hence canonical. The '/' of the pattern is kept.
  EXPECT_EQ(f.GetFilePath(), CString(W(stdfs::canonical(d.path()).string() + "/log/OpLog_20240101.txt")));
  stdfs::current_path(old);
}

TEST(Fs, PlatformFileCalls) {
  ktest::TempDir d;
  ktest::WriteFile(d / "ini/a.qxf", "old");
  ktest::WriteFile(d / "src.bin", "payload");
  ::chmod((d / "src.bin").c_str(), 0600);
  // UTIME_OMIT leaves the access time alone. The modification time lies far in the past, so a
  // copied time can't be confused with the moment of copying.
  timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ::utimensat(AT_FDCWD, (d / "src.bin").c_str(), times, 0);

  // The last argument TRUE means fail if the target exists, and a.qxf does exist under another
  // case.
  EXPECT_FALSE(CopyFileW(Win(d, "SRC.BIN").c_str(), Win(d, "INI\\A.QXF").c_str(), TRUE));
  EXPECT_EQ(ktest::ReadFile(d / "ini/a.qxf"), "old");
  EXPECT_TRUE(CopyFileW(Win(d, "SRC.BIN").c_str(), Win(d, "INI\\A.QXF").c_str(), FALSE));
  EXPECT_EQ(ktest::ReadFile(d / "ini/a.qxf"), "payload");
  EXPECT_TRUE(CopyFileW(Win(d, "src.bin").c_str(), Win(d, "ini\\b.qxf").c_str(), TRUE));
  struct stat st;
  // Read natively to show that the copy carried over both the modification time and the mode 0600
  // of its source.
  ASSERT_EQ(::stat((d / "ini/b.qxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(CopyFileW(Win(d, "none").c_str(), Win(d, "ini\\c.qxf").c_str(), FALSE));
  EXPECT_FALSE(CopyFileW(Win(d, "src.bin").c_str(), Win(d, "nofolder\\c.qxf").c_str(), FALSE));
  // A folder can't be copied as a file. The folder move further down also relies on this call
  // leaving no ini2 behind.
  EXPECT_FALSE(CopyFileW(Win(d, "ini").c_str(), Win(d, "ini2").c_str(), FALSE));

  EXPECT_FALSE(MoveFileW(Win(d, "src.bin").c_str(), Win(d, "INI\\a.qxf").c_str()));  // target exists
  EXPECT_TRUE(MoveFileW(Win(d, "src.bin").c_str(), Win(d, "INI\\moved.bin").c_str()));
  EXPECT_EQ(ktest::ReadFile(d / "ini/moved.bin"), "payload");
  EXPECT_TRUE(MoveFileW(Win(d, "INI").c_str(), Win(d, "INI2").c_str()));  // folders move too
  EXPECT_TRUE(PathFileExistsW(Win(d, "ini2\\MOVED.BIN").c_str()));

  EXPECT_TRUE(DeleteFileW(Win(d, "ini2\\MOVED.BIN").c_str()));
  EXPECT_FALSE(DeleteFileW(Win(d, "ini2\\MOVED.BIN").c_str()));
  EXPECT_FALSE(PathFileExistsW(Win(d, "ini2\\moved.bin").c_str()));
  EXPECT_TRUE(CreateDirectoryW(Win(d, "New").c_str()));
  EXPECT_FALSE(CreateDirectoryW(Win(d, "NEW").c_str()));
  EXPECT_FALSE(CreateDirectoryW(Win(d, "a\\b").c_str()));
  EXPECT_TRUE(PathFileExistsW(Win(d, "new").c_str()));
  EXPECT_FALSE(DeleteFileW(nullptr));

  auto old = stdfs::current_path();
  stdfs::current_path(d.path());
  std::wstring cwd = W(stdfs::current_path().string());
  wchar_t small[4] = {L'x', 0, 0, 0};
  // A buffer that is too small is left untouched and the size needed, terminator included, is
  // returned. When the path fits, the result leaves the terminator out: a path of 8 characters
  // gives 9 in the first case and 8 in the second.
  EXPECT_EQ(GetCurrentDirectoryW(4, small), cwd.size() + 1);
  EXPECT_EQ(small[0], L'x');
  std::vector<wchar_t> buf(cwd.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data()), cwd.size());
  EXPECT_EQ(std::wstring(buf.data()), cwd);
  stdfs::current_path(old);
}

}  // namespace

namespace {

// A process id that no running program has: that of a child that has ended.
pid_t EndedPid() {
  const pid_t child = ::fork();
  // _exit ends the child at once, without running exit handlers or flushing buffers copied from
  // the test program.
  if (child == 0) ::_exit(0);
  // The wait is needed: until its parent collects it, an ended child still holds its process id
  // and would look alive.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace

// What stands at a path is told without following a link or opening it: a FIFO is never waited
// on, neither by the kind nor by a read or a copy.
TEST(Fs, KindsOfPathsAndAFifoIsReadWithoutWaiting) {
  ktest::TempDir d;
  ktest::WriteFile(d / "file", "x");
  stdfs::create_directories(d / "folder");
  stdfs::create_symlink(d / "file", d / "link");
  stdfs::create_directory_symlink(d / "folder", d / "folderlink");
  // No program writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    kfs::Kind kind;
  } cases[] = {{"file", kfs::Kind::kFile},     {"FOLDER", kfs::Kind::kFolder},   {"link", kfs::Kind::kLink},
               {"folderlink", kfs::Kind::kLink}, {"fifo", kfs::Kind::kOther}, {"none", kfs::Kind::kMissing}};
  for (const Case& c : cases) EXPECT_EQ(kfs::KindOf(Win(d, c.name)), c.kind) << c.name;
  EXPECT_FALSE(kfs::ReadAll(Win(d, "fifo")).has_value());
  EXPECT_FALSE(CopyFileW(Win(d, "fifo").c_str(), Win(d, "copy").c_str(), FALSE));
  // The refusal must come before the target is created, or an empty copy would remain.
  EXPECT_FALSE(stdfs::exists(d / "copy"));

  // A folder's time is set, a link's target left alone.
  const std::int64_t past = 1500000000LL * 1000000000LL + 123;
  ASSERT_TRUE(kfs::SetModifiedTime(Win(d, "folder"), past));
  EXPECT_EQ(kfs::Stamp(Win(d, "folder"))->mtimeNs, past);
  // The time differs by 1000 ns from the folder's own, so the check below would notice if the link
  // had been followed.
  ASSERT_TRUE(kfs::SetModifiedTime(Win(d, "folderlink"), past + 1000));
  EXPECT_EQ(kfs::Stamp(Win(d, "folder"))->mtimeNs, past);
}

// A scratch name is a dot, the target's name, a process id, two more fields and ".tmp". It goes
// only if its target is in the given list and its process has ended.
TEST(Fs, ScratchFilesOfWritesCutOffAreRemovedThoseOfRunningProgramsStay) {
  ktest::TempDir d;
  // The test's own id serves as the living one, as it is sure to be running during the call.
  const std::string dead = std::to_string(EndedPid()), alive = std::to_string(::getpid());
  // The second name is in small letters yet belongs to Preset_Cfg.QXF, so targets are compared
  // without regard to case.
  const std::string gone[] = {".Preset_Cfg.QXF." + dead + ".1f2e.0.tmp", ".preset_cfg.qxf." + dead + ".0.12.tmp"};
  const std::string kept[] = {".Preset_Cfg.QXF." + alive + ".1f2e.0.tmp",  // this program's own write
                              ".Notes.txt." + dead + ".1f2e.0.tmp",        // no file named
                              ".Preset_Cfg.QXF." + dead + ".xyz.0.tmp",    // not a scratch name
                              "Preset_Cfg.QXF"};
  for (const std::string& name : gone) ktest::WriteFile(d / name, "part");
  for (const std::string& name : kept) ktest::WriteFile(d / name, "part");
  const std::vector<std::wstring> removed = kfs::RemoveLeftScratchFiles(W(d.str()), {L"Preset_Cfg.QXF", L"Zone_Cfg.QXF"});
  EXPECT_EQ(removed.size(), 2u);
  for (const std::string& name : gone) EXPECT_FALSE(stdfs::exists(d / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(stdfs::exists(d / name)) << name;
}
