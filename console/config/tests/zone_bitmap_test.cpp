/*
 * Checks the conversion of zone selections between a comma list of zone numbers and a hex bitmap,
 * and the migration that rewrites the scheduler file from the first form to the second. The
 * conversions change the string they are given, so each case works on a copy and compares what it
 * became. The migration tests point the global INI manager at files in a temporary directory, run
 * the migration and read the outcome back through the profile functions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/ZoneBitmap.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

const wchar_t* const kNone = L"0000000000000000000000000000000000000000";

// Zone z is bit z % 8 of byte z / 8, two hex digits to a byte. Zone 9 is bit 1 of byte 1, hence 02
// as the second pair, and zone 159 is bit 7 of byte 19, hence the final 80. The count limits how
// many entries are taken, and an empty entry does not turn into zone 0.
TEST(ZoneBitmapTest, ListToHex) {
  const struct {
    int count;
    const wchar_t* list;
    const wchar_t* hex;
  } cases[] = {
      {3, L"0,9,159", L"0102000000000000000000000000000000000080"},
      {2, L"0,9,159", L"0102000000000000000000000000000000000000"},
      {5, L"1,3", L"0a00000000000000000000000000000000000000"},  // count beyond the list
      {0, L"1,3", kNone},
      {1, L"", kNone},
      {4, L"160,-1,99999999999,7", L"8000000000000000000000000000000000000000"},  // out of range left out
      {3, L" 8,,15", L"0081000000000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    CString text(c.list);
    ZoneListToHex(c.count, text);
    EXPECT_EQ(text, CString(c.hex)) << c.count << " " << CString(c.list).ToUtf8();
  }
}

// A bitmap with no bit set stays as it was instead of becoming an empty list, and so does a text
// longer than 20 bytes. Hex digits are read in either case.
TEST(ZoneBitmapTest, HexToList) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"0102000000000000000000000000000000000080", L"0,9,159"},
      {kNone, kNone},
      {L"", L""},
      {L"0A00000000000000000000000000000000000000", L"1,3"},
      {L"ff", L"0,1,2,3,4,5,6,7"},                                 // short: the pairs present
      {L"0a0", L"1,3"},                                            // a lone last character is no pair
      {L"0000000000000000000000000000000000000000ff", L"0000000000000000000000000000000000000000ff"},  // beyond 20 bytes
  };
  for (const auto& c : cases) {
    CString text(c.in);
    HexToZoneList(text);
    EXPECT_EQ(text, CString(c.out)) << CString(c.in).ToUtf8();
  }
}

TEST(ZoneBitmapTest, NonHexPairSelectsNoZoneAndIsLogged) {
  ktest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  // The event log is global and may already hold entries, so the checks below count from here.
  const int before = g_EventLog.m_arDebugText.GetSize();

  // The bad first pair adds no zones, but reading goes on: 02 in byte 1 is still zone 9.
  CString text(L"zz02000000000000000000000000000000000000");
  HexToZoneList(text);
  EXPECT_EQ(text, CString(L"9"));
  // The literal is split because a hex escape takes in every hex digit after it, and the zeros
  // would become part of the character.
  CString onlyBad(L"0\xD55C" L"00000000000000000000000000000000000000");
  HexToZoneList(onlyBad);
  EXPECT_EQ(onlyBad, CString(L"0\xD55C" L"00000000000000000000000000000000000000"));

  // One entry for each of the two conversions.
  ASSERT_EQ(g_EventLog.m_arDebugText.GetSize(), before + 2);
  EXPECT_NE(g_EventLog.m_arDebugHeader[before].Find(L"]  System : "), -1);
  EXPECT_NE(g_EventLog.m_arDebugText[before].Find(L"zz"), -1);
  fs::current_path(old);
}

// Empty text and a bare prefix give 0, while a single wrong character makes the whole text -1.
// Despite the name the result may exceed a byte, as 100 gives 256.
TEST(ZoneBitmapTest, ParseHexByte) {
  const std::pair<const char*, int> cases[] = {{"0x1F", 31}, {"ff", 255}, {"", 0},     {"0X0a", 10},
                                               {"100", 256}, {"zz", -1},  {"1g", -1}, {"0x", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseHexByte(text), value) << text;
}

class MigrationTest : public ::testing::Test {
 protected:
  // The paths are set on the global manager for each test, since every test has its own temporary
  // directory.
  void SetUp() override {
    for (int id : {12, 26}) g_INIManager.SetFilePath(id, Path(id));
  }
  CString Path(int id) {
    std::string p = dir_.str() + "/INI/" + (id == 12 ? "Scheduler_Cfg" : "Scheduler_SUN") + ".QXF";
    return CString(std::wstring(p.begin(), p.end()));
  }
  // The default text tells an absent key from one that is present but empty.
  CString Read(const wchar_t* section, const wchar_t* key) {
    wchar_t buf[1024] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", buf, 1024, Path(12));
    return CString(buf);
  }
  ktest::TempDir dir_;
};

TEST_F(MigrationTest, ConvertsTheZoneListsOfSchedulerCfgOnce) {
  ktest::WriteFile(dir_ / "INI/Scheduler_Cfg.QXF",
                   ktest::Utf16Le("[Schedule]\r\nUse=1\r\n[SUN]\r\nList_num=2\r\n"
                                  "[SUN 0]\r\nZone_cnt=2\r\nZONE=1,3\r\n"
                                  "[SUN 1]\r\nZone_cnt=1\r\nZONE=0102000000000000000000000000000000000080\r\n"
                                  "[MON]\r\nList_num=0\r\n[MON 0]\r\nZone_cnt=1\r\nZONE=5\r\n"));
  // Kept as the exact bytes written, so that the last check shows the day file untouched although
  // it still holds a plain list.
  const std::string dayFile = ktest::Utf16Le("[SUN]\r\nList_num=1\r\n[SUN 0]\r\nZone_cnt=1\r\nZONE=4\r\n");
  ktest::WriteFile(dir_ / "INI/Scheduler_SUN.QXF", dayFile);

  CSystemConfig config;
  config.MigrateSchedulerZones();

  EXPECT_EQ(Read(L"Schedule", L"Version"), CString(L"1"));
  EXPECT_EQ(Read(L"SUN 0", L"ZONE"), CString(L"0a00000000000000000000000000000000000000"));
  EXPECT_EQ(Read(L"SUN 0", L"Zone_cnt"), CString(L"2"));
  EXPECT_EQ(Read(L"SUN 1", L"ZONE"), CString(L"0102000000000000000000000000000000000080"));  // already a bitmap
  // An entry whatever the day's "List_num" says.
  EXPECT_EQ(Read(L"MON 0", L"ZONE"), CString(L"2000000000000000000000000000000000000000"));
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI/Scheduler_SUN.QXF"), dayFile);
}

// Only the directory exists beforehand, so reading the version back shows that the migration
// created the file, and the second check that it added no day section.
TEST_F(MigrationTest, MissingFileGetsTheVersionOnly) {
  fs::create_directory(dir_ / "INI");
  CSystemConfig config;
  config.MigrateSchedulerZones();
  EXPECT_EQ(Read(L"Schedule", L"Version"), CString(L"1"));
  EXPECT_EQ(Read(L"SUN", L"List_num"), CString(L"<missing>"));
}

}  // namespace
