/*
 * Checks that the INI manager answers each operation for exactly the file ids that support it, and
 * that its reads and writes reach real profile files. The first test walks all 33 ids against two
 * hand-kept tables, running set path, read, write, clear and remove in that order on one file per
 * id. The second covers case, length and defaults, and the last covers the program folder taken
 * from the working folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/config/AppPath.h"
#include "console/config/INIManager.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Served ids per operation, as the file table gives them: SetFilePath, GetInt, GetString,
// WriteString, ClearSection, RemoveFile ('x' = served).
const char* const kServed[33] = {
    "xxxxx.", "xxxxx.", "......", "xxxxxx", "xxxxxx", "xxxxxx", "......", "xxxxxx", "xxxxxx",
    "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "x.....", "xxxxxx", "xx.xxx", "xxxxxx",
    "xxxxxx", "xxxxx.", "xxxx..", "xxxxxx", "x.x...", "xxxxxx", "xxxxxx", "xxxx..", "xxxxxx",
    "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx", "xxxxxx",
};

// A null entry is an id without a file name; 2 and 6 are the two.
const char* const kNames[33] = {
    "System_Cfg",    "Device_Cfg",    nullptr,         "Login_Cfg",     "Zone_Cfg",      "Group_Cfg",
    nullptr,         "Preset_Cfg",    "RM1_Cfg",       "RM2_Cfg",       "RM3_Cfg",       "RM4_Cfg",
    "Scheduler_Cfg", "Scenario_Cfg",  "EM_Cfg",        "Tuner_Cfg",     "Mixing_Cfg",    "FIRE_Cfg",
    "Mp3List",       "First_Name",    "Normal_Macro",  "EPTIMER_Cfg",   "Language",      "Sch_mp3_Cfg",
    "Sch_mp3_tmp",   "Monitoring_Cfg", "Scheduler_SUN", "Scheduler_MON", "Scheduler_TUE", "Scheduler_WED",
    "Scheduler_THU", "Scheduler_FRI", "Scheduler_SAT",
};

bool Served(int id, int op) { return kServed[id][op] == 'x'; }

// Widens byte by byte, so it is right for ASCII text only.
CString Wide(const std::string& s) { return CString(std::wstring(s.begin(), s.end())); }

// The path as the start-up builds it: "<program folder>\INI\<name>.QXF".
CString PathOf(const ktest::TempDir& dir, int id) {
  // Nameless ids still get a path, "none.QXF", so the test can show that calls on them leave an
  // existing file alone.
  return Wide(dir.str()) + L"\\INI\\" + Wide(kNames[id] ? kNames[id] : "none") + L".QXF";
}

fs::path FileOf(const ktest::TempDir& dir, int id) {
  return dir / ("INI/" + std::string(kNames[id] ? kNames[id] : "none") + ".QXF");
}

// The value 7 differs from both the default 5 and the 0 of a refused read, so the three outcomes
// can't be confused.
void WriteSample(const fs::path& p) { ktest::WriteFile(p, ktest::Utf16Le("[S]\r\nk=7\r\n")); }

// Reads the file without the manager, so a write is not checked by the code under test.
CString Read(const fs::path& p, const wchar_t* section, const wchar_t* key) {
  wchar_t buf[256] = {};
  GetPrivateProfileStringW(section, key, L"<missing>", buf, 256, Wide(p.string()));
  return CString(buf);
}

TEST(INIManagerTest, EachOperationServesOnlyItsIds) {
  ktest::TempDir dir;
  CINIManager ini;
  for (int id = 0; id < 33; ++id) {
    SCOPED_TRACE("id " + std::to_string(id));
    EXPECT_EQ(CINIManager::GetFileName(id) == nullptr, kNames[id] == nullptr);
    if (kNames[id]) {
      EXPECT_EQ(CString(CINIManager::GetFileName(id)), Wide(kNames[id]));
    }

    ini.SetFilePath(id, PathOf(dir, id));
    EXPECT_EQ(ini.GetFilePath(id), Served(id, 0) ? PathOf(dir, id) : CString());
    const fs::path file = FileOf(dir, id);
    WriteSample(file);

    // A refused read gives 0, not the caller's default: id 14 accepts a path, yet GetInt returns 0
    // rather than 5 or 7.
    EXPECT_EQ(ini.GetInt(id, L"S", L"k", 5), Served(id, 1) ? 7 : 0);
    EXPECT_EQ(ini.GetString(id, L"S", L"k", L"d"), Served(id, 2) ? CString(L"7") : CString());

    std::string before = ktest::ReadFile(file);
    ini.WriteString(id, L"S", L"w", L"1");
    if (Served(id, 3)) {
      EXPECT_EQ(Read(file, L"S", L"w"), CString(L"1"));
    } else {
      EXPECT_EQ(ktest::ReadFile(file), before);
    }

    // Taken again, because a served WriteString has just changed the file.
    before = ktest::ReadFile(file);
    ini.ClearSection(id, L"S");
    if (Served(id, 4)) {
      EXPECT_EQ(Read(file, L"S", L"k"), CString(L"<missing>"));
    } else {
      EXPECT_EQ(ktest::ReadFile(file), before);
    }

    // Last, since the steps before it need the file.
    ini.RemoveFile(id);
    EXPECT_EQ(fs::exists(file), !Served(id, 5));
  }
  EXPECT_EQ(ini.GetFilePath(-1), CString());
  EXPECT_EQ(ini.GetFilePath(33), CString());
}

TEST(INIManagerTest, ReadsThroughTheProfileFunctions) {
  ktest::TempDir dir;
  CINIManager ini;
  for (int id : {0, 1}) ini.SetFilePath(id, PathOf(dir, id));
  std::string longValue(2000, 'v');
  ktest::WriteFile(FileOf(dir, 0), ktest::Utf16Le("[NETWORK]\r\nName=Zorn\r\nPort=4100\r\nLong=" + longValue + "\r\n"));

  EXPECT_EQ(ini.GetString(0, L"network", L"name", L""), CString(L"Zorn"));
  EXPECT_EQ(ini.GetInt(0, L"NETWORK", L"PORT", 1), 4100);
  CString read = ini.GetString(0, L"NETWORK", L"Long", L"");
  // Of the 2000 characters the first 1023 come back; the rest is cut.
  EXPECT_EQ(read.GetLength(), 1023);
  EXPECT_EQ(read, Wide(longValue.substr(0, 1023)));
  // Missing key, section or file: the caller's default.
  EXPECT_EQ(ini.GetString(0, L"NETWORK", L"Server", L"dflt"), CString(L"dflt"));
  EXPECT_EQ(ini.GetInt(0, L"ETC", L"Port", -3), -3);
  EXPECT_EQ(ini.GetString(1, L"SYSTEM", L"BGM", L"none"), CString(L"none"));
  EXPECT_EQ(ini.GetInt(1, L"SYSTEM", L"BGM", 9), 9);
  // Writing a missing file creates it.
  ini.WriteString(1, L"SYSTEM", L"BGM", L"1");
  // The default is 0 here, so the 1 can only come from the file.
  EXPECT_EQ(ini.GetInt(1, L"system", L"bgm", 0), 1);
}

TEST(AppPathTest, TakesTheCurrentFolder) {
  ktest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  bool ok = InitAppPath();
  // Restored before the assertion, which leaves the test at once when it fails.
  fs::current_path(old);
  ASSERT_TRUE(ok);
  // Canonical, because the working folder is reported with symbolic links resolved.
  EXPECT_EQ(CString(g_szAppPath), Wide(fs::canonical(dir.path()).string()));
}

}  // namespace
