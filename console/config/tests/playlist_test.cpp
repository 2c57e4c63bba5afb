// Audio-file lists: Mp3List, the folder "MP3 Source" and the start-up compaction of Sch_mp3_Cfg.
#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/ModelFileText.h"
#include "console/config/ScheduleServices.h"
#include "console/config/tests/model_fixture.h"

namespace {

using kmodeltest::ModelTest;

constexpr int kSystemCfg = 0, kMp3List = 18, kSchMp3Cfg = 23, kSchMp3Tmp = 24;

std::vector<CString> Keys(const CString& path, const wchar_t* section) {
  std::vector<wchar_t> buf(1 << 16);
  GetPrivateProfileStringW(section, nullptr, L"", buf.data(), static_cast<DWORD>(buf.size()), path);
  std::vector<CString> names;
  for (const wchar_t* p = buf.data(); *p; p += std::wcslen(p) + 1) names.emplace_back(p);
  return names;
}
std::vector<CString> Sections(const CString& path) { return Keys(path, nullptr); }

std::vector<CString> Texts(const CArray<_mp3_list, _mp3_list>& list) {
  std::vector<CString> texts;
  for (const _mp3_list& e : list) texts.emplace_back(e.szText);
  return texts;
}

// The program folder is the test's own folder while a test runs.
class PlayListTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    std::wcscpy(saved_, g_szAppPath);
    std::wcsncpy(g_szAppPath, CString(dir_.str().c_str()).GetString(), MAX_PATH - 1);
  }
  void TearDown() override {
    std::wcscpy(g_szAppPath, saved_);
    kmodel::SetCompactionStopHook(nullptr);
    ModelTest::TearDown();
  }
  // 599 play lists of 20 files each, with Korean names; list n has n % 21 files when short.
  std::string FullPlayLists(bool shortLists) const {
    std::string text;
    for (int n = 1; n <= MAX_PLAY_LIST; ++n) {
      const int count = shortLists ? n % 21 : 20;
      text += "[" + std::to_string(n) + "]\r\nCount=" + std::to_string(count) + "\r\n";
      for (int k = 0; k < count; ++k) {
        text += std::to_string(k) + "=C:\\음악\\목록 " + std::to_string(n) + "\\노래 " + std::to_string(k) + ".mp3\r\n";
      }
    }
    return text;
  }
  wchar_t saved_[MAX_PATH] = {};
};

TEST_F(PlayListTest, Mp3ListKeysCountFromZeroAndFromOne) {
  WriteUtf16(kMp3List,
             "[Total]\r\nCount=3\r\n"
             "[FILE]\r\n0=첫 곡.mp3\r\n2=" + std::string(300, 'L') + "\r\n"
             "[PC Scheduler]\r\nCount=2\r\n1=C:\\a.mp3\r\n2=C:\\b.mp3\r\n3=C:\\c.mp3\r\n");
  WriteUtf16(kSystemCfg, "[ETC]\r\nOutput_Mixing=0\r\nLAST PD=3\r\n");
  model_->LoadPCScheduler();
  model_->SaveMp3List();
  EXPECT_EQ(model_->m_bOutputMixing, 0);
  // A key missing within the count is no entry: the list is the keys the section holds.
  EXPECT_EQ(Texts(model_->m_Mp3List), (std::vector<CString>{L"첫 곡.mp3", CString(std::wstring(259, L'L'))}));
  EXPECT_EQ(model_->m_Mp3List[1].byMark + model_->m_Mp3List[1].nValue, 0);
  // A key of "PC Scheduler" beyond its count is a file the operator removed.
  EXPECT_EQ(Texts(model_->m_PCSchedulerList), (std::vector<CString>{L"C:\\a.mp3", L"C:\\b.mp3"}));

  const CString path = FilePath(kMp3List);
  EXPECT_EQ(ktest::ReadFile(NativePath(kMp3List)).substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Sections(path), (std::vector<CString>{L"Total", L"FILE", L"PC Scheduler"}));
  EXPECT_EQ(Keys(path, L"FILE"), (std::vector<CString>{L"0", L"1"}));
  EXPECT_EQ(Keys(path, L"PC Scheduler"), (std::vector<CString>{L"Count", L"1", L"2"}));
  EXPECT_EQ(Value(kMp3List, L"PC Scheduler", L"Count"), L"2");
  EXPECT_EQ(Value(kMp3List, L"Total", L"Count"), L"2");
  EXPECT_EQ(Value(kMp3List, L"FILE", L"1"), CString(std::wstring(259, L'L')));

  // A file numbering "FILE" from 1 keeps every file.
  WriteUtf16(kMp3List, "[Total]\r\nCount=2\r\n[FILE]\r\n1=a.mp3\r\n2=b.mp3\r\n");
  Restart();
  model_->LoadPCScheduler();
  EXPECT_EQ(Texts(model_->m_Mp3List), (std::vector<CString>{L"a.mp3", L"b.mp3"}));
  EXPECT_EQ(model_->m_bOutputMixing, 0);

  // Without the key the mixing switch is on.
  WriteUtf16(kSystemCfg, "[ETC]\r\n");
  model_->LoadPCScheduler();
  EXPECT_EQ(model_->m_bOutputMixing, 1);
}

// The scheduler's file dialogs write "Count" and keys 1..Count over the old section: a count that
// is there and not negative holds, keys above it are removed files; a missing or negative count
// is damage, and every key present is a file. Each list, saved and loaded again, stays as it is.
TEST_F(PlayListTest, PCSchedulerFilesAreTheKeysUpToAPresentCount) {
  const std::string keys = "1=C:\\a.mp3\r\n2=C:\\b.mp3\r\n4=C:\\d.mp3\r\n";
  const struct {
    const char* name;
    std::string count;  // the "Count" line
    std::vector<CString> files;
  } cases[] = {
      {"count below the keys", "Count=2\r\n", {L"C:\\a.mp3", L"C:\\b.mp3"}},
      {"count zero", "Count=0\r\n", {}},
      {"count over a gap", "Count=4\r\n", {L"C:\\a.mp3", L"C:\\b.mp3", L"C:\\d.mp3"}},
      {"count with a gap below it", "Count=3\r\n", {L"C:\\a.mp3", L"C:\\b.mp3"}},
      {"count missing", "", {L"C:\\a.mp3", L"C:\\b.mp3", L"C:\\d.mp3"}},
      {"count negative", "Count=-1\r\n", {L"C:\\a.mp3", L"C:\\b.mp3", L"C:\\d.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUtf16(kMp3List, "[PC Scheduler]\r\n" + c.count + keys);
    Restart();
    model_->LoadPCScheduler();
    EXPECT_EQ(Texts(model_->m_PCSchedulerList), c.files);
    model_->SaveMp3List();
    EXPECT_EQ(Value(kMp3List, L"PC Scheduler", L"Count"), kmodel::Decimal(static_cast<long long>(c.files.size())));
    Restart();
    model_->LoadPCScheduler();
    EXPECT_EQ(Texts(model_->m_PCSchedulerList), c.files) << "loaded again";
  }
}

TEST_F(PlayListTest, Mp3ListRoundTrips) {
  for (int i = 0; i < 40; ++i) {
    _mp3_list entry{};
    std::swprintf(entry.szText, MP3_TEXT_CHARS, L"C:\\음악\\노래 %d.mp3", i);
    (i < 25 ? model_->m_Mp3List : model_->m_PCSchedulerList).Add(entry);
  }
  model_->SaveMp3List();
  const std::vector<CString> player = Texts(model_->m_Mp3List), scheduled = Texts(model_->m_PCSchedulerList);
  Restart();
  model_->LoadPCScheduler();
  EXPECT_EQ(Texts(model_->m_Mp3List), player);
  EXPECT_EQ(Texts(model_->m_PCSchedulerList), scheduled);
}

TEST_F(PlayListTest, Mp3SourceFolderListsItsFilesAsFullPaths) {
  model_->LoadPCScheduler();  // no folder: an empty listing
  EXPECT_EQ(model_->m_Mp3SourceList.GetSize(), 0);

  ktest::WriteFile(dir_ / "MP3 Source" / "b 노래.mp3", "x");
  ktest::WriteFile(dir_ / "MP3 Source" / "a.wav", "x");
  ktest::WriteFile(dir_ / "MP3 Source" / "Sub" / "c.mp3", "x");
  model_->ListMp3SourceFolder();
  const CString folder = CString(dir_.str().c_str()) + L"\\MP3 Source\\";
  EXPECT_EQ(Texts(model_->m_Mp3SourceList), (std::vector<CString>{folder + L"a.wav", folder + L"b 노래.mp3"}));
  model_->ListMp3SourceFolder();  // listed anew, not added to
  EXPECT_EQ(model_->m_Mp3SourceList.GetSize(), 2);
}

TEST_F(PlayListTest, CompactionKeepsEveryFileAListHolds) {
  WriteUtf16(kSchMp3Cfg,
             "[12]\r\nCount=1\r\n0=C:\\가.mp3\r\n1=C:\\나.mp3\r\n2=C:\\다.mp3\r\n"
             "[13]\r\nCount=3\r\n0=C:\\a.mp3\r\n2=C:\\c.mp3\r\n"
             "[600]\r\nCount=1\r\n0=C:\\x.mp3\r\n"
             "[Other]\r\nKey=1\r\n");
  WriteUtf16(kSchMp3Tmp, "[1]\r\nCount=9\r\n");
  model_->CompactSchMp3Lists();
  const CString path = FilePath(kSchMp3Cfg);
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchMp3Cfg)).substr(0, 2), std::string("\xFF\xFE", 2));
  const std::vector<CString> sections = Sections(path);
  ASSERT_EQ(sections.size(), static_cast<size_t>(MAX_PLAY_LIST));
  EXPECT_EQ(sections.front(), L"1");
  EXPECT_EQ(sections.back(), L"599");
  // Keys beyond the count are files of the list: the count is damage, written right.
  EXPECT_EQ(Keys(path, L"12"), (std::vector<CString>{L"Count", L"0", L"1", L"2"}));
  EXPECT_EQ(Value(kSchMp3Cfg, L"12", L"Count"), L"3");
  EXPECT_EQ(Value(kSchMp3Cfg, L"12", L"2"), L"C:\\다.mp3");
  // A key missing within the count is no file: the list is numbered anew without it.
  EXPECT_EQ(Keys(path, L"13"), (std::vector<CString>{L"Count", L"0", L"1"}));
  EXPECT_EQ(Value(kSchMp3Cfg, L"13", L"Count"), L"2");
  EXPECT_EQ(Value(kSchMp3Cfg, L"13", L"1"), L"C:\\c.mp3");
  EXPECT_EQ(Keys(path, L"1"), (std::vector<CString>{L"Count"}));
  EXPECT_EQ(Value(kSchMp3Cfg, L"1", L"Count"), L"0");
  EXPECT_FALSE(std::filesystem::exists(NativePath(kSchMp3Tmp)));
}

TEST_F(PlayListTest, FullPlayListsRoundTripThroughTheCompaction) {
  const std::string lists = FullPlayLists(false);
  WriteUtf16(kSchMp3Cfg, lists);
  model_->CompactSchMp3Lists();
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchMp3Cfg)), ktest::Utf16Le(lists));

  // Compact already: the file stays the very same file; a scratch file left behind still goes.
  struct stat before {};
  ASSERT_EQ(::stat(NativePath(kSchMp3Cfg).c_str(), &before), 0);
  WriteUtf16(kSchMp3Tmp, "[1]\r\nCount=9\r\n");
  model_->CompactSchMp3Lists();
  struct stat after {};
  ASSERT_EQ(::stat(NativePath(kSchMp3Cfg).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchMp3Cfg)), ktest::Utf16Le(lists));
  EXPECT_FALSE(std::filesystem::exists(NativePath(kSchMp3Tmp)));
}

TEST_F(PlayListTest, InterruptedCompactionLeavesThePlayListsAsTheyWere) {
  const std::string before = ktest::Utf16Le(FullPlayLists(true) + "[700]\r\nCount=1\r\n0=x\r\n");
  ktest::WriteFile(NativePath(kSchMp3Cfg), before);
  kmodel::SetCompactionStopHook([] { return true; });
  model_->CompactSchMp3Lists();
  kprofile::FlushCache();
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchMp3Cfg)), before);

  // The next start completes it.
  kmodel::SetCompactionStopHook(nullptr);
  model_->CompactSchMp3Lists();
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchMp3Cfg)), ktest::Utf16Le(FullPlayLists(true)));
  EXPECT_FALSE(std::filesystem::exists(NativePath(kSchMp3Tmp)));
}

}  // namespace
