// The main view's first steps: the configuration files renamed and registered, Orvex.cfg, the
// language and settings read at start, and the system settings page's reading of "ETC".
#include <gtest/gtest.h>

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SaveJournal.h"
#include "console/config/SystemConfig.h"
#include "console/shell/EnvironmontScreen.h"
#include "console/shell/MyVemo_MultiView.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/base/codepage.h"

namespace {

namespace fs = std::filesystem;
using consoletest::WriteIni;

class ConsoleStartupFiles : public ::testing::Test {
 protected:
  fs::path Ini(const std::string& name) const { return app_ / "INI" / name; }

  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_ / "Keldra"};
  fs::path app_ = folder_.path();
};

TEST_F(ConsoleStartupFiles, RenamesTheTableFilesAndAnExistingQxfWins) {
  ktest::WriteFile(Ini("System_Cfg.INI"), std::string("system"));
  ktest::WriteFile(Ini("Device_Cfg.INI"), std::string("old device"));
  ktest::WriteFile(Ini("Device_Cfg.QXF"), std::string("device"));
  ktest::WriteFile(Ini("zone_cfg.ini"), std::string("zones"));  // written by another file system
  ktest::WriteFile(Ini("Scheduler_SAT.INI"), std::string("saturday"));
  for (const char* kept : {"Sch_mp3_tmp.INI", "Monitoring_Cfg.INI", "Notes.INI"})
    ktest::WriteFile(Ini(kept), std::string(kept));

  CMyVemo_MultiView::RenameIniFiles();

  EXPECT_EQ(ktest::ReadFile(Ini("System_Cfg.QXF")), "system");
  EXPECT_FALSE(fs::exists(Ini("System_Cfg.INI")));
  EXPECT_EQ(ktest::ReadFile(Ini("Device_Cfg.QXF")), "device");  // never replaced
  EXPECT_EQ(ktest::ReadFile(Ini("Device_Cfg.INI")), "old device");
  EXPECT_EQ(ktest::ReadFile(Ini("Zone_Cfg.QXF")), "zones");
  EXPECT_EQ(ktest::ReadFile(Ini("Scheduler_SAT.QXF")), "saturday");
  for (const char* kept : {"Sch_mp3_tmp.INI", "Monitoring_Cfg.INI", "Notes.INI"}) EXPECT_EQ(ktest::ReadFile(Ini(kept)), kept);

  CMyVemo_MultiView::RegisterConfigFiles();
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    SCOPED_TRACE(id);
    if (id == 2 || id == 6) {
      EXPECT_TRUE(g_INIManager.GetFilePath(id).IsEmpty());
      continue;
    }
    CString expected;
    expected.Format(L"%s\\INI\\%s.QXF", g_szAppPath, CINIManager::GetFileName(id));
    EXPECT_EQ(g_INIManager.GetFilePath(id), expected);
  }
  EXPECT_EQ(CINIManager::GetFileName(0), CString(L"System_Cfg"));
  EXPECT_EQ(CINIManager::GetFileName(25), CString(L"Monitoring_Cfg"));
}

// A layout save cut off by a kill leaves its journal in INI: the start undoes it (the old
// Group_Cfg back, the Scheduler_MON it created removed) before anything is read, even when the
// files still have the old extension.
TEST_F(ConsoleStartupFiles, ASaveCutOffBeforeItsEndIsUndoneBeforeTheFilesAreRead) {
  ktest::WriteFile(Ini("Group_Cfg.INI"), std::string("new groups"));
  ktest::WriteFile(Ini("Scheduler_MON.QXF"), std::string("new monday"));
  CMyVemo_MultiView::RegisterConfigFiles();
  const CString groups = g_INIManager.GetFilePath(5), monday = g_INIManager.GetFilePath(27);
  ASSERT_TRUE(kmodel::WriteSaveJournal(kmodel::SaveJournalPath(),
                                       {{groups, std::vector<std::uint8_t>{'o', 'l', 'd'}}, {monday, std::nullopt}}));
  g_INIManager.SetFilePath(5, CString());
  CMyVemo_MultiView::PrepareConfigFiles();
  EXPECT_EQ(ktest::ReadFile(Ini("Group_Cfg.QXF")), "old");
  EXPECT_FALSE(fs::exists(Ini("Scheduler_MON.QXF")));
  EXPECT_FALSE(fs::exists(Ini("Save_Journal.jnl")));
  EXPECT_EQ(g_INIManager.GetFilePath(5), groups);
}

TEST_F(ConsoleStartupFiles, OrvexCfgIsFourLinesOfUtf16WithoutMark) {
  ktest::WriteFile(app_ / "Orvex.cfg", std::string(4000, 'x'));  // an old, longer file goes whole
  ASSERT_TRUE(CMyVemo_MultiView::WriteOrvexConfig());
  const std::string expected = ktest::Utf16Le(
      "Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n"
      " Orvex_OperationMode: 1\r\n"
      "Orvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n"
      " Orvex_OperationMode: 0\r\n",
      false);
  EXPECT_EQ(ktest::ReadFile(app_ / "Orvex.cfg"), expected);
  EXPECT_EQ(expected.size(), 306u);
}

TEST_F(ConsoleStartupFiles, StartupSettingsTakeTheLanguageAndTheEtcValues) {
  CMyVemo_MultiView::RegisterConfigFiles();
  struct Case {
    const char* language;  // nullptr: no language file
    int before, after;
  } cases[] = {{nullptr, 1, 0}, {"KOR", 1, 0}, {"ENG", 0, 1}, {"eng", 0, 0}, {"eng", 1, 1}, {"ENGLISH", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language ? c.language : "(none)");
    fs::remove(Ini("Language.QXF"));
    if (c.language) WriteIni(app_, "Language.QXF", std::string("[Lan]\nType=") + c.language + "\n");
    kprofile::FlushCache();
    g_GrolbalControl.m_bEnglish = c.before;
    CMyVemo_MultiView::ReadStartupSettings();
    EXPECT_EQ(g_GrolbalControl.m_bEnglish, c.after);
  }

  // Without System_Cfg every value takes its default.
  CMyVemo_MultiView::ReadStartupSettings();
  EXPECT_EQ(g_GrolbalControl.m_bRemoteServer, 1);
  EXPECT_EQ(g_SystemConfig.m_nPDOnTime, 10);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 1);
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultCount, 1);
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultCheckTime, 2);
  EXPECT_EQ(g_SystemConfig.m_bErrorBeep, 0);

  WriteIni(app_, "System_Cfg.QXF",
           "[NETWORK]\nServer=0\nPort=5000\n[ETC]\nPD On Time=7\nLAST PD=0\nLumo FAULT COUNT=3\n"
           "Lumo FAULT CHECK TIME=4\nERROR BEEP=2\n");
  CMyVemo_MultiView::ReadStartupSettings();
  EXPECT_EQ(g_GrolbalControl.m_bRemoteServer, 0);
  EXPECT_EQ(g_SystemConfig.m_nPDOnTime, 7);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 0);
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultCount, 3);
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultCheckTime, 4);
  EXPECT_EQ(g_SystemConfig.m_bErrorBeep, 1);
}

// The console sends to the link port and receives on it + 1, the audio server takes + 2 and + 3:
// a port that puts any of them outside 1..65535 is refused for the default, as the audio server
// and the ports page do, with a debug-log line naming it.
TEST_F(ConsoleStartupFiles, ALinkPortWithoutRoomForItsReceivePortIsRefused) {
  CMyVemo_MultiView::RegisterConfigFiles();
  struct Case {
    const char* value;
    int port;
  } cases[] = {{"5000", 5000}, {"1", 1}, {"65532", 65532}, {"65533", 4100}, {"65534", 4100}, {"65535", 4100}, {"65536", 4100},
               {"99999", 4100},  {"0", 4100}, {"-1", 4100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteIni(app_, "System_Cfg.QXF", std::string("[NETWORK]\nPort=") + c.value + "\n");
    const int from = g_EventLog.m_arDebugText.GetSize();
    EXPECT_EQ(CMyVemo_MultiView::ReadLinkPort(), c.port);
    int said = 0;
    for (int i = from; i < g_EventLog.m_arDebugText.GetSize(); ++i)
      said += g_EventLog.m_arDebugText[i].Find(kbase::Utf8ToWide(std::string("network port ") + c.value + " ").c_str()) >= 0;
    EXPECT_EQ(said, c.port == 4100 ? 1 : 0);
  }
}

TEST_F(ConsoleStartupFiles, MissingDefaultPasswordIsNotedInTheDebugLog) {
  CMyVemo_MultiView::RegisterConfigFiles();
  const auto linesAbout = [](int from) {
    int n = 0;
    for (int i = from; i < g_EventLog.m_arDebugText.GetSize(); ++i)
      n += g_EventLog.m_arDebugText[i].Find(L"\"DEFAULT PASSWORD\"") >= 0;
    return n;
  };
  struct Case {
    const char* etc;
    int lines;
  } cases[] = {{"PD On Time=7\n", 1}, {"SERVER DEFAULT PASSWORD=zelqu\n", 1}, {"DEFAULT PASSWORD=Kestu\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.etc);
    WriteIni(app_, "System_Cfg.QXF", std::string("[ETC]\n") + c.etc);
    const int from = g_EventLog.m_arDebugText.GetSize();
    CMyVemo_MultiView::ReadStartupSettings();
    ASSERT_EQ(linesAbout(from), c.lines);
    if (c.lines == 0) continue;
    const CString line = g_EventLog.m_arDebugText[g_EventLog.m_arDebugText.GetSize() - 1];
    EXPECT_GE(line.Find(kbase::Utf8ToWide((app_ / "INI" / "System_Cfg.QXF").string()).c_str()), 0) << line.ToUtf8();
  }
}

// At start each needed file that is missing and each file that cannot be read is named once,
// where it lies, in both logs; files the screens write later are not asked for.
TEST_F(ConsoleStartupFiles, MissingAndUnreadableConfigurationFilesAreNamedByTheirPath) {
  CMyVemo_MultiView::RegisterConfigFiles();
  WriteIni(app_, "system_cfg.qxf", "[ETC]\nDEFAULT PASSWORD=Kestu\n");  // found without regard to case
  WriteIni(app_, "Language.QXF", "[Lan]\nType=ENG\n");
  WriteIni(app_, "Device_Cfg.QXF", "[SOURCE 1]\nUse=1\n");
  fs::create_directories(Ini("Group_Cfg.QXF"));  // a folder where the file belongs
  const auto since = [](const CStringArray& lines, int from) {
    std::vector<CString> out;
    for (int i = from; i < lines.GetSize(); ++i) out.push_back(lines[i]);
    return out;
  };
  const int events = g_EventLog.m_arEventText.GetSize(), debug = g_EventLog.m_arDebugText.GetSize();
  CMyVemo_MultiView::ReportConfigFiles();
  const auto line = [&](const char* name, const char* trouble) {
    return CString(kbase::Utf8ToWide("Configuration file " + (app_ / "INI" / name).string() + " " + trouble).c_str());
  };
  const std::vector<CString> expect = {line("Zone_Cfg.QXF", "is missing"), line("Group_Cfg.QXF", "cannot be read")};
  std::vector<CString> logged = since(g_EventLog.m_arEventText, events);
  std::sort(logged.begin(), logged.end());
  std::vector<CString> sorted = expect;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(logged, sorted);
  std::vector<CString> debugged = since(g_EventLog.m_arDebugText, debug);
  std::sort(debugged.begin(), debugged.end());
  EXPECT_EQ(debugged, sorted);
}

TEST_F(ConsoleStartupFiles, SystemSettingsPageLoadsEtcIntoTheModel) {
  CMyVemo_MultiView::RegisterConfigFiles();
  CEnvironmont_etc_Wnd page;

  page.LoadSettings();  // no System_Cfg: the file defaults
  EXPECT_EQ(g_SystemConfig.m_bOutputMixing, 1);
  EXPECT_EQ(g_SystemConfig.m_bDirectGroup, 0);
  EXPECT_EQ(g_SystemConfig.m_bDirectAllSelect, 0);
  EXPECT_EQ(g_SystemConfig.m_bDirectPreset, 1);
  EXPECT_EQ(g_SystemConfig.m_bMessageSet, 1);
  EXPECT_EQ(g_SystemConfig.m_strStartChime, CString(g_szAppPath) + L"\\startchime.mp3");
  EXPECT_EQ(g_SystemConfig.m_strEndChime, CString(g_szAppPath) + L"\\endchime.mp3");
  EXPECT_EQ(page.m_strName, CString(L"Talvor Vemo System"));

  WriteIni(app_, "System_Cfg.QXF",
           "[ETC]\nName=Hall B\nOutput_Mixing=2\nDirect Group=5\nDirect All Select=1\nDirect Preset=0\n"
           "START_CHIME=D:\\Sound\\in.wav\nEND_CHIME=out.mp3\nMESSAGE_SET=0\nERROR BEEP=1\nPD On Time=20\n");
  g_SystemConfig.m_nPDOnTime = 10;
  g_SystemConfig.m_bErrorBeep = 0;
  page.LoadSettings();
  EXPECT_EQ(g_SystemConfig.m_bOutputMixing, 0);  // only 1 is on
  EXPECT_EQ(g_SystemConfig.m_bDirectGroup, 1);
  EXPECT_EQ(g_SystemConfig.m_bDirectAllSelect, 1);
  EXPECT_EQ(g_SystemConfig.m_bDirectPreset, 0);
  EXPECT_EQ(g_SystemConfig.m_bMessageSet, 0);
  EXPECT_EQ(g_SystemConfig.m_strStartChime, CString(L"D:\\Sound\\in.wav"));
  EXPECT_EQ(g_SystemConfig.m_strEndChime, CString(L"out.mp3"));
  EXPECT_EQ(page.m_strName, CString(L"Hall B"));
  EXPECT_EQ(page.m_bErrorBeep, 1);
  // The PD time and the error beep reach the model only when the page is saved.
  EXPECT_EQ(g_SystemConfig.m_nPDOnTime, 10);
  EXPECT_EQ(g_SystemConfig.m_bErrorBeep, 0);
}

}  // namespace
