// Orvex.cfg read by position, the accounts and the audio file list the server loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "audioserver/OrvexView.h"
#include "audioserver/ServerConfig.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/sys/diag.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"

namespace {

std::wstring PathOf(const ktest::TempDir& dir) {
  return kbase::Utf8ToWide(dir.str()) + L"/Orvex.cfg";
}

// The flag bWritten tells a file just created from one that was already there, so the first read
// must set it and the second must not. Both reads have to agree on the mode, because the second
// parses the text the first one wrote.
TEST(OrvexCfg, AMissingFileIsWrittenWithTheServerDefault) {
  ktest::TempDir dir;
  orvex::OrvexCfg cfg = orvex::ReadOrvexCfg(PathOf(dir));
  EXPECT_TRUE(cfg.bWritten);
  EXPECT_EQ(cfg.nOperationMode, 1);
  // The exact bytes are compared: UTF-16LE with CRLF line ends and, by the false argument, no
  // byte-order mark. The fourth line repeats the key of the second, which does no harm as keys are
  // not looked at.
  EXPECT_EQ(ktest::ReadFile(dir / "Orvex.cfg"),
            ktest::Utf16Le("Orvex_Operation_Mode    1 : Server , 0 : Client\r\n"
                           " Orvex_OperationMode: 1\r\n"
                           "Orvex_Dialog_Enable     1 : Display , 0 : NonDisplay\r\n"
                           " Orvex_OperationMode: 1\r\n",
                           false));
  // Read again, the written file gives the same.
  cfg = orvex::ReadOrvexCfg(PathOf(dir));
  EXPECT_FALSE(cfg.bWritten);
  EXPECT_EQ(cfg.nOperationMode, 1);
  EXPECT_EQ(cfg.bDialogFlag, 1);
}

// The mode is the number after the key on the second line, the dialog flag the one on the fourth.
// Any non-zero number counts as 1, so 7 and -2 both give 1. Without a usable value the mode falls
// back to 1, but a missing dialog line gives 0.
TEST(OrvexCfg, ValuesAreReadByPositionWhateverTheKeys) {
  struct Case {
    const char* text;
    int mode;
    int dialog;
  } cases[] = {
      // As the console writes it, byte-order mark and all.
      {"\xEF\xBB\xBF" "Mode line\r\n Orvex_OperationMode: 0\r\nDialog line\r\n Orvex_Dialog: 0\r\n", 0, 0},
      {"a\r\nkey 0\r\nb\r\nkey 1\r\n", 0, 1},
      {"a\r\nkey 7\r\nb\r\nkey -2\r\n", 1, 1},
      {"a\r\nkey zero\r\nb\r\nkey 0\r\n", 1, 0},  // not a number: server
      {"a\r\nkey 0\r\n", 0, 0},                    // short: the mode is read, the rest is missing
      {"a\r\n", 1, 0},
      {"", 1, 0},
      {"a\r\nkey 0 trailing words\r\nb\r\nkey 3\r\n", 0, 1},
  };
  for (const auto& c : cases) {
    ktest::TempDir dir;
    std::string text = c.text;
    // A case starting with the three UTF-8 mark bytes asks for a byte-order mark in the file. They
    // are cut off the text and Utf16Le is told to write its own.
    bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    ktest::WriteFile(dir / "Orvex.cfg", ktest::Utf16Le(bom ? text.substr(3) : text, bom));
    orvex::OrvexCfg cfg = orvex::ReadOrvexCfg(PathOf(dir));
    // An existing file counts as present even when it is empty, so the default is not written over
    // it.
    EXPECT_FALSE(cfg.bWritten) << c.text;
    EXPECT_EQ(cfg.nOperationMode, c.mode) << c.text;
    EXPECT_EQ(cfg.bDialogFlag, c.dialog) << c.text;
    EXPECT_EQ(ktest::ReadFile(dir / "Orvex.cfg"), ktest::Utf16Le(bom ? text.substr(3) : text, bom));  // untouched
  }
}

// The program folder is process-wide state from which the view finds its files. It is set before a
// test makes a view and cleared before dir_ is destroyed, so no later test looks into this folder.
class ServerFiles : public ::testing::Test {
 protected:
  void SetUp() override { ksys::SetProgramFolder(dir_.str()); }
  void TearDown() override { ksys::SetProgramFolder(""); }
  ktest::TempDir dir_;
};

TEST_F(ServerFiles, TheDialogFlagOfTheFileHasNoEffect) {
  ktest::WriteFile(dir_ / "Orvex.cfg", ktest::Utf16Le("x\r\n m: 0\r\ny\r\n d: 1\r\n"));
  COrvexView view;
  view.ReadServerModeConfig();
  // The mode of 0 shows that the file was read, so the dialog flag of 0 below is not just the
  // result of a failed read.
  EXPECT_EQ(view.m_nOperationMode, 0);
  EXPECT_EQ(view.m_bDialogFlag, 0);
}

TEST_F(ServerFiles, AccountsAndThePortBaseComeFromTheConsoleFiles) {
  ktest::WriteFile(dir_ / "INI/System_Cfg.QXF",
                   ktest::Utf16Le("[NETWORK]\r\nPort=5200\r\n[ETC]\r\nSERVER DEFAULT PASSWORD=first-day\r\n"));
  ktest::WriteFile(dir_ / "INI/Login_Cfg.QXF",
                   ktest::Utf16Le("[User Count]\r\nTotal=2\r\n[User 1]\r\nid=Chief\r\npwd=stored-form\r\nrole=0\r\n"
                                  "source=0\r\noutput=0\r\n[User 2]\r\nid=Night\r\nsource=4\r\noutput=2\r\n"));
  COrvexView view;
  view.LoadLoginConfig();
  EXPECT_EQ(view.m_nControlPortBase, 5200);
  EXPECT_EQ(view.m_nUserCount, 2);
  ASSERT_EQ(view.m_Users.GetSize(), 2);
  EXPECT_STREQ(view.m_Users[0].id, L"Chief");
  EXPECT_STREQ(view.m_Users[0].pwd, L"stored-form");
  // Role 0 is stated in the file and must stay distinct from an absent role, which gives 3.
  EXPECT_EQ(view.m_Users[0].role, 0);
  EXPECT_STREQ(view.m_Users[1].id, L"Night");
  EXPECT_STREQ(view.m_Users[1].pwd, L"first-day");  // no "pwd": the server's default password
  EXPECT_EQ(view.m_Users[1].role, 3);                // no "role": guest
  EXPECT_EQ(view.m_Users[1].source, 4);
  EXPECT_EQ(view.m_Users[1].output, 2);

  // The account sections go together with the count. Total=0 alone would not empty the list, as
  // the next test shows.
  ktest::WriteFile(dir_ / "INI/Login_Cfg.QXF", ktest::Utf16Le("[User Count]\r\nTotal=0\r\n"));
  view.LoadLoginConfig();  // a reload replaces the list
  EXPECT_EQ(view.m_Users.GetSize(), 0);
}

// The accounts the server checks remote log-ins against are the sections the file holds,
// whatever "Total" says: a damaged count locks nobody out, the administrator included.
TEST_F(ServerFiles, ADamagedAccountTotalLocksNobodyOut) {
  ktest::WriteFile(dir_ / "INI/System_Cfg.QXF", ktest::Utf16Le("[ETC]\r\nSERVER DEFAULT PASSWORD=first-day\r\n"));
  // Negative, zero, too small, absent and far too large: each must still give the three accounts.
  for (const char* total : {"Total=-1\r\n", "Total=0\r\n", "Total=1\r\n", "", "Total=2000000000\r\n"}) {
    SCOPED_TRACE(total);
    // Drops what was cached from the previous round's file, so the view reads the text written
    // below.
    kprofile::FlushCache();
    ktest::WriteFile(dir_ / "INI/Login_Cfg.QXF",
                     ktest::Utf16Le(std::string("[User Count]\r\n") + total +
                                    "[User 1]\r\nid=Admin\r\npwd=first-day\r\nrole=0\r\n"
                                    "[User 2]\r\nid=Day\r\nrole=1\r\n[User 7]\r\nid=Night\r\nrole=3\r\n"));
    COrvexView view;
    view.LoadLoginConfig();
    ASSERT_EQ(view.m_Users.GetSize(), 3);
    EXPECT_STREQ(view.m_Users[0].id, L"Admin");
    EXPECT_TRUE(VerifyPassword(view.m_Users[0].pwd, L"first-day", L"first-day"));
    // Section numbers may have gaps: "User 7" becomes index 2, right after "User 2".
    EXPECT_STREQ(view.m_Users[2].id, L"Night");
  }
}

// RemoteLink takes the base + 2 and AudioLink the base + 3: a base that puts either outside the
// ports 1..65535 is refused for the default, with a log line naming the value.
TEST_F(ServerFiles, APortBaseWithoutRoomForItsTcpPortsIsRefused) {
  struct Case {
    const char* value;
    int base;
  };
  // 65532 is the highest base that fits, as 65532 + 3 = 65535, while 65533 would need 65536. 70000
  // and 99999 would look valid if cut to 16 bits (4464 and 34463), so the check has to come before
  // any narrowing. 0 is refused as well, although 2 and 3 are valid ports.
  for (const Case& c : {Case{"65532", 65532}, Case{"1", 1}, Case{"65533", 4100}, Case{"65535", 4100},
                        Case{"70000", 4100}, Case{"99999", 4100}, Case{"0", 4100}, Case{"-2", 4100}}) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> lines;
    ksys::SetLogSink([&lines](ksys::LogLevel, const std::string& line) { lines.push_back(line); });
    ktest::WriteFile(dir_ / "INI/System_Cfg.QXF", ktest::Utf16Le(std::string("[NETWORK]\r\nPort=") + c.value + "\r\n"));
    kprofile::FlushCache();
    COrvexView view;
    // A value that is neither the default nor a case, so 4100 afterwards proves that the load
    // assigned it.
    view.m_nControlPortBase = 1234;
    view.LoadLoginConfig();
    // The sink holds a reference to lines, so it must be removed before the round ends and lines
    // is destroyed.
    ksys::SetLogSink({});
    EXPECT_EQ(view.m_nControlPortBase, c.base);
    // No accepted case uses 4100, so that result alone marks a refusal.
    const bool refused = c.base == 4100;
    const auto said = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      // The space after the number makes it match whole: "network port 1 " is not found in a line
      // about port 1234.
      return l.find(std::string("network port ") + c.value + " ") != std::string::npos;
    });
    // Checked both ways: an accepted base must not produce the line either.
    EXPECT_EQ(said != lines.end(), refused);
  }
}

TEST_F(ServerFiles, MissingFilesGiveTheDefaultsAndEmptyLists) {
  COrvexView view;
  view.LoadLoginConfig();
  view.LoadMp3List();
  // The port default applies even when there is no file to read it from, not only when a value is
  // refused.
  EXPECT_EQ(view.m_nControlPortBase, 4100);
  EXPECT_EQ(view.m_Users.GetSize(), 0);
  EXPECT_EQ(view.m_strMp3Names.GetSize(), 0);
}

TEST_F(ServerFiles, AMissingDefaultPasswordIsNamedInTheLog) {
  std::vector<std::string> lines;
  ksys::SetLogSink([&lines](ksys::LogLevel, const std::string& line) { lines.push_back(line); });
  COrvexView view;
  // The console's key is not the server's.
  ktest::WriteFile(dir_ / "INI/System_Cfg.QXF", ktest::Utf16Le("[ETC]\r\nDEFAULT PASSWORD=Kestu\r\n"));
  kprofile::FlushCache();
  view.ReportMissingDefaultPassword();
  ktest::WriteFile(dir_ / "INI/System_Cfg.QXF", ktest::Utf16Le("[ETC]\r\nSERVER DEFAULT PASSWORD=zelqu\r\n"));
  kprofile::FlushCache();
  view.ReportMissingDefaultPassword();
  ksys::SetLogSink({});
  // Two calls, one line: the first finds only the other key and reports it, the second finds the
  // right key and stays silent.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"SERVER DEFAULT PASSWORD\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(dir_.str() + "/INI/System_Cfg.QXF"), std::string::npos) << lines[0];
}

TEST_F(ServerFiles, TheAudioFileListIsReadFromKeyZero) {
  // Key 1 is missing and key 3 lies beyond what Count=3 would cover when counting from 0. The
  // second section has a Count and a file of its own, which must not get into the list.
  ktest::WriteFile(dir_ / "INI/Mp3List.QXF",
                   ktest::Utf16Le("[Total]\r\nCount=3\r\n[FILE]\r\n0=C:\\Music\\a.mp3\r\n2=C:\\Music\\c.mp3\r\n"
                                  "3=C:\\Music\\beyond.mp3\r\n[PC Scheduler]\r\nCount=1\r\n1=C:\\x.mp3\r\n"));
  COrvexView view;
  view.LoadMp3List();
  // The keys "FILE" holds, in their order, whatever "Count" says: as the console reads the list,
  // so that an index names the same file in both.
  ASSERT_EQ(view.m_strMp3Names.GetSize(), 3);
  EXPECT_STREQ(view.m_strMp3Names[0].GetString(), L"C:\\Music\\a.mp3");
  // The gap closes up: key 2 lands at index 1 and key 3 at index 2.
  EXPECT_STREQ(view.m_strMp3Names[1].GetString(), L"C:\\Music\\c.mp3");
  EXPECT_STREQ(view.m_strMp3Names[2].GetString(), L"C:\\Music\\beyond.mp3");
  // The lengths run parallel to the names, one entry per file at the same index, and start at 0.
  ASSERT_EQ(view.m_nMp3Lengths.GetSize(), 3);
  EXPECT_EQ(view.m_nMp3Lengths[0], 0);  // lengths come with the players
}

}  // namespace
