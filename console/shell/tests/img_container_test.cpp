// The skin store: the list of pictures and their member names, failure texts, loading from an
// installation with missing and broken files, progress messages, unloading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/shell/ImgContainer.h"
#include "platform/base/bytes.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"
#include "platform/ui/wnd.h"

namespace {

using Entry = CImgContainer::Entry;

// A negative first marks a single file, whose last is not looked at. Otherwise both ends belong to
// the range: 24 pictures counted from 1 run from 1 to 24, and 24 - 1 + 1 = 24.
int Count(const Entry& e) { return e.first < 0 ? 1 : e.last - e.first + 1; }

// Here i is the zero-based slot, not the number in the file name. In a family that starts at 1,
// slot 0 gives number 1, as in num_rm_01_off.bmp. For a single file the pattern is already the
// name and i is ignored.
std::wstring FileName(const Entry& e, int i) {
  return e.first < 0 ? std::wstring(e.pattern) : kbase::FormatW(e.pattern, e.first + i);
}

// Throws for an unknown member, so a misspelt name in a test ends as a failure that carries the
// name.
const Entry& Find(const char* member) {
  for (const Entry& e : CImgContainer::List())
    if (std::strcmp(e.member, member) == 0) return e;
  throw std::runtime_error(member);
}

TEST(SkinStore, ListHoldsEveryPictureUnderItsMemberName) {
  int pictures = 0;
  std::set<std::wstring> names;
  const std::set<std::string> groups = {"Top",     "Manager",  "Control", "Scheduler", "Setting", "Environmont",
                                        "EMRouter", "Preset",  "Popup",   "Monitor",   "Helper"};
  for (const Entry& e : CImgContainer::List()) {
    pictures += Count(e);
    names.insert(e.pattern);
    // m_Bmp_<group>_<file name without ".bmp", its number and the '_' before it>[2]
    std::string member = e.member;
    ASSERT_EQ(member.rfind("m_Bmp_", 0), 0u) << member;
    std::string rest = member.substr(6);
    // The group ends at the first underscore after the prefix, so a group name cannot hold one
    // itself: Control_Control_bk splits into Control and Control_bk.
    std::string group = rest.substr(0, rest.find('_'));
    EXPECT_TRUE(groups.count(group)) << member;
    std::string file = kbase::WideToUtf8(e.pattern);
    ASSERT_EQ(file.substr(file.size() - 4), ".bmp") << file;
    file.resize(file.size() - 4);
    // Takes the number format out of a family's name. With a pattern such as num_rm_%02d_off,
    // erasing the format leaves num_rm__off, and erasing the underscore before it gives
    // num_rm_off, the form used in the member name.
    if (e.first >= 0) {
      std::size_t at = file.find('%');
      // The search starts at the percent sign, so a letter d earlier in the name is not taken for
      // the end of the format.
      std::size_t end = file.find('d', at);
      ASSERT_NE(at, std::string::npos) << file;
      file.erase(at, end - at + 1);
      if (at > 0 && file[at - 1] == '_') file.erase(at - 1, 1);
    }
    std::string expect = "m_Bmp_" + group + "_" + file;
    // The one member whose name does not follow from its file name.
    if (file == "btn_extraordinary") expect = "m_Bmp_EMRouter_Extra";
    // A trailing 2 is accepted for members that load a file which another member loads too.
    EXPECT_TRUE(member == expect || member == expect + "2") << member << " for " << file;
  }
  // The two totals count different things: pictures adds up the slots, while names holds each
  // pattern once, however many members use it.
  EXPECT_EQ(pictures, 591);
  EXPECT_EQ(names.size(), 274u);
  // The files loaded twice, and the families counted from 1.
  EXPECT_STREQ(Find("m_Bmp_Manager_area_area_ex2").pattern, L"area_area_ex.bmp");
  EXPECT_STREQ(Find("m_Bmp_Setting_btn_group_on2").pattern, L"btn_group_on.bmp");
  EXPECT_STREQ(Find("m_Bmp_Setting_btn_group_off2").pattern, L"btn_group_off.bmp");
  EXPECT_EQ(Find("m_Bmp_Monitor_bg_pb").first, 1);
  EXPECT_EQ(Find("m_Bmp_Setting_num_rm_on").first, 1);
  EXPECT_EQ(Count(Find("m_Bmp_Setting_num_rm_on")), 24);
  EXPECT_EQ(Count(Find("m_Bmp_Top_top_num_yellow")), 10);
  EXPECT_EQ(FileName(Find("m_Bmp_Setting_num_rm_off"), 0), L"num_rm_01_off.bmp");
}

// A tiny valid 24-bit picture.
std::vector<std::uint8_t> GoodBmp() {
  kbase::ByteWriter b;
  b.Le16(0x4D42);
  // The file is 54 bytes of headers (14 for the file header, 40 for the info header) and 8 bytes
  // of pixels. The pixel offset below is the same 54.
  b.Le32(54 + 8);
  b.Le32(0);
  b.Le32(54);
  b.Le32(40);
  b.Le32(2);
  b.Le32(1);
  b.Le16(1);
  b.Le16(24);
  // The fields from the header size to the bit count take 4 + 4 + 4 + 2 + 2 = 16 bytes, so 24 zero
  // bytes complete the 40-byte info header.
  b.Zeros(24);
  // One row of two pixels takes 6 bytes, and BMP rows are padded to a multiple of four, hence 8.
  b.Zeros(8);
  return b.Data();
}

// Collects the progress steps with the number of pictures the store had tried when each arrived
// (every one fails in that test, so they are the ones showing the placeholder).
class CProgressWnd : public CWnd {
 public:
  std::vector<std::pair<int, int>> steps;
  // Must be set before the load starts, because the progress handler dereferences it without a
  // check.
  CImgContainer* store = nullptr;

 protected:
  afx_msg LRESULT OnProgress(WPARAM step, LPARAM lParam) {
    EXPECT_EQ(lParam, 0);
    int tried = 0;
    for (const Entry& e : CImgContainer::List()) {
      // The slots of an entry lie next to each other, so the pointer to the first one reaches all
      // Count(e) of them.
      COnlyBmp** slot = e.slots(*store);
      // A slot counts once it holds a picture object whose placeholder bitmap has been created;
      // the condition adds 0 or 1.
      for (int i = 0; i < Count(e); ++i) tried += slot[i] && slot[i]->m_bmpDefault.GetSafeHandle() != nullptr;
    }
    steps.emplace_back(static_cast<int>(step), tried);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
  ON_MESSAGE(WM_STARTUP_PROGRESS, &CProgressWnd::OnProgress)
END_MESSAGE_MAP()

class SkinStoreLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(dir_.str().c_str()), 0);  // logs land in the test's own folder
    std::wstring app = kbase::Utf8ToWide(dir_.str());
    // Checked before the copy, since wcscpy has no limit of its own; a length below MAX_PATH
    // leaves room for the closing zero.
    ASSERT_LT(app.size(), static_cast<std::size_t>(MAX_PATH));
    std::wcscpy(g_szAppPath, app.c_str());
  }
  // Every picture's file, except those for which skip(file) holds.
  template <class F>
  void Install(const std::string& folder, F skip) {
    // The filter sees the finished file name, so a test can leave out one number of a family. A
    // file that two members share is left out for both.
    for (const Entry& e : CImgContainer::List())
      for (int i = 0; i < Count(e); ++i) {
        std::wstring name = FileName(e, i);
        if (!skip(name)) ktest::WriteFile(dir_ / folder / kbase::WideToUtf8(name), GoodBmp());
      }
  }
  // Gives a mark for LogSince. The lock is held until the return, because other threads may write
  // to the log. A mark is an index, so it holds only as long as the log drops no old entries in
  // between.
  int LogSize() {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arEventText.GetSize();
  }
  int DebugSize() {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arDebugText.GetSize();
  }
  std::vector<CString> LogSince(int from) {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = from; i < g_EventLog.m_arEventText.GetSize(); ++i) {
      // Header and text of an entry share the same index in two arrays; the check makes sure that
      // the store reports under the System source.
      EXPECT_NE(g_EventLog.m_arEventHeader[i].Find(L" System : "), -1);
      out.push_back(g_EventLog.m_arEventText[i]);
    }
    return out;
  }
  std::vector<CString> DebugSince(int from) {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = from; i < g_EventLog.m_arDebugText.GetSize(); ++i) out.push_back(g_EventLog.m_arDebugText[i]);
    return out;
  }
  // The log line of a picture of the installation's folder.
  CString Missing(const std::string& folder, const std::string& name) {
    return CString(kbase::Utf8ToWide("<" + (dir_ / folder / name).string() + "> loading failed.. (file missing)").c_str());
  }
  CString Unreadable(const std::string& folder, const std::string& name) {
    return CString(
        kbase::Utf8ToWide("<" + (dir_ / folder / name).string() + "> loading failed.. (not a readable 24-bit BMP)").c_str());
  }
  ktest::TempDir dir_;
};

// Each file that cannot be used is named once, where it lies and why, in both logs; a file that
// two members load (area_area_ex.bmp) is named once.
TEST_F(SkinStoreLoad, MissingAndBrokenFilesShowThePlaceholderAndAreNamedOnceByTheirPath) {
  // The prefix test on num_rm_0 leaves out numbers 01 to 09 of both the on and the off family, 18
  // files in all.
  Install("ImageData", [](const std::wstring& name) {
    return name == L"top_num_yellow_3.bmp" || name == L"btn_extraordinary_0.bmp" ||
           name == L"btn_extraordinary_1.bmp" || name.rfind(L"num_rm_0", 0) == 0 || name == L"setup_box.bmp" ||
           name == L"area_area_ex.bmp";
  });
  // Unpadded remote-microphone numbers are not looked at; a 32-bit file is refused.
  ktest::WriteFile(dir_ / "ImageData" / "num_rm_1_on.bmp", GoodBmp());
  auto broken = GoodBmp();
  // Offset 28 is the low byte of the bit count: 14 bytes of file header, then 14 bytes into the
  // info header. The rest of the file stays valid, so the depth is the one reason to refuse it.
  broken[28] = 32;
  ktest::WriteFile(dir_ / "ImageData" / "lock.bmp", broken);

  CImgContainer store;
  EXPECT_EQ(store.m_Bmp_Top_lock, nullptr);
  // Both marks are taken before the load, so entries from earlier tests in the same process are
  // not compared.
  int logStart = LogSize(), debugStart = DebugSize();
  store.LoadAll();
  EXPECT_TRUE(store.m_bLoaded);

  ASSERT_NE(store.m_Bmp_Top_top_num_yellow[3], nullptr);
  EXPECT_EQ(store.m_Bmp_Top_top_num_yellow[3]->m_bUseDefault, 1);
  EXPECT_EQ(store.m_Bmp_Top_top_num_yellow[2]->m_bUseDefault, 0);
  EXPECT_EQ(store.m_Bmp_Top_top_num_yellow[4]->m_bUseDefault, 0);
  EXPECT_EQ(store.m_Bmp_Top_lock->m_bUseDefault, 1);
  EXPECT_EQ(store.m_Bmp_EMRouter_Extra[0]->m_bUseDefault, 1);
  // Slot i holds number i + 1, so slots 0 to 8 are the missing 01 to 09. Slot 0 stays a
  // placeholder although num_rm_1_on.bmp exists.
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(store.m_Bmp_Setting_num_rm_on[i]->m_bUseDefault, i < 9 ? 1 : 0) << i;
  EXPECT_EQ(store.m_Bmp_Manager_area_area_ex->m_bUseDefault, 1);
  EXPECT_EQ(store.m_Bmp_Manager_area_area_ex2->m_bUseDefault, 1);
  // Two members of one file still get an object each, even when both show the placeholder.
  EXPECT_NE(store.m_Bmp_Manager_area_area_ex, store.m_Bmp_Manager_area_area_ex2);
  EXPECT_EQ(store.m_Bmp_Monitor_bg_pb[1]->m_bmi.bmiHeader.biWidth, 2);  // bg_pb_2.bmp

  std::vector<CString> expect = {Unreadable("ImageData", "lock.bmp"), Missing("ImageData", "top_num_yellow_3.bmp"),
                                 Missing("ImageData", "setup_box.bmp"), Missing("ImageData", "area_area_ex.bmp"),
                                 Missing("ImageData", "btn_extraordinary_0.bmp"),
                                 Missing("ImageData", "btn_extraordinary_1.bmp")};
  for (int i = 1; i <= 9; ++i) {
    expect.push_back(Missing("ImageData", "num_rm_0" + std::to_string(i) + "_on.bmp"));
    expect.push_back(Missing("ImageData", "num_rm_0" + std::to_string(i) + "_off.bmp"));
  }
  std::vector<CString> logged = LogSince(logStart);
  std::vector<CString> debug = DebugSince(debugStart);
  // Sorting makes the comparison independent of the loading order. Duplicates survive a sort, so a
  // file named twice would still fail against the 6 + 18 = 24 expected lines.
  std::sort(expect.begin(), expect.end());
  std::sort(logged.begin(), logged.end());
  std::sort(debug.begin(), debug.end());
  EXPECT_EQ(logged, expect);
  EXPECT_EQ(debug, expect);

  // A placeholder picture draws; the store's pictures are all there to draw.
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateCompatibleBitmap(&dc, 60, 60);
  dc.SelectObject(&bmp);
  EXPECT_TRUE(store.m_Bmp_Top_lock->Draw(&dc, 0, 0));
  EXPECT_TRUE(store.m_Bmp_Top_com_icon->DrawPart(&dc, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)));

  store.UnloadAll();
  // The flag stays set after unloading while the slots become null, so it does not tell whether
  // pictures are there to draw.
  EXPECT_TRUE(store.m_bLoaded);
  for (const Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < Count(e); ++i) EXPECT_EQ(slot[i], nullptr) << e.member;
  }
}

TEST_F(SkinStoreLoad, NamesResolveWithoutRegardToCase) {
  Install("imagedata", [](const std::wstring&) { return false; });
  ktest::WriteFile(dir_ / "imagedata" / "CONTROL_BK.BMP", GoodBmp());
  // On a case-sensitive file system the two spellings are two files; removing this one leaves the
  // upper-case name as the only match.
  std::filesystem::remove(dir_ / "imagedata" / "Control_bk.bmp");
  CImgContainer store;
  int logStart = LogSize();
  store.LoadAll();
  EXPECT_TRUE(LogSince(logStart).empty());
  // The path is asked for in another case than on disk. Since the file is found, the text gives
  // the unreadable reason and not the missing one, although this picture is good.
  EXPECT_EQ(CImgContainer::FailureText(kbase::Utf8ToWide((dir_ / "ImageData" / "control_bk.bmp").string()).c_str()),
            CString(kbase::Utf8ToWide("<" + (dir_ / "imagedata" / "CONTROL_BK.BMP").string() +
                                      "> loading failed.. (not a readable 24-bit BMP)")
                        .c_str()))
      << "a log line names the file as it lies";
  EXPECT_EQ(store.m_Bmp_Control_Control_bk->m_bUseDefault, 0);
  store.UnloadAll();
}

TEST_F(SkinStoreLoad, NoImageFolderMeansEveryPictureIsThePlaceholderAndProgressStillFlows) {
  CProgressWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 100, 100, nullptr, 0));
  const int logStart = LogSize();
  CImgContainer store;
  w.store = &store;
  // The window has to exist before the load, as its handle is where the progress messages go.
  store.m_hWndNotify = w.m_hWnd;
  store.LoadAll();
  // The folder is named once, not its 591 pictures.
  EXPECT_EQ(LogSince(logStart),
            std::vector<CString>{CString(
                kbase::Utf8ToWide("<" + (dir_ / "ImageData").string() +
                                  "> folder missing: every skin picture shows the placeholder")
                    .c_str())});
  for (const Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < Count(e); ++i) {
      ASSERT_NE(slot[i], nullptr);
      EXPECT_EQ(slot[i]->m_bUseDefault, 1) << e.member;
    }
  }
  // 103 steps in order, sent synchronously while the load runs.
  ASSERT_EQ(w.steps.size(), 103u);
  for (int i = 0; i < 103; ++i) EXPECT_EQ(w.steps[i].first, i);
  // The counts are taken inside the handler, so they show how far the load was at each step;
  // messages handled after the load would all see 591. The last step comes at 575, with 16
  // pictures still to load.
  EXPECT_EQ(w.steps[0].second, 48);
  EXPECT_EQ(w.steps[100].second, 466);
  EXPECT_EQ(w.steps[101].second, 499);
  EXPECT_EQ(w.steps[102].second, 575);
  // Strictly rising counts mean that at least one more picture was tried between any two steps.
  for (int i = 1; i < 103; ++i) EXPECT_GT(w.steps[i].second, w.steps[i - 1].second);
  store.UnloadAll();
  w.DestroyWindow();
}

}  // namespace
