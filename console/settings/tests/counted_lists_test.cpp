// Every counted list of the installation (a "Total", "Count", "Cnt", "List_num", "Step" or
// "Zone_cnt" beside its entries) read with a damaged count: the entries the file holds are the
// entries. After the load, a layout save of the device page and every list's own save, nothing
// that was in the file is gone, no entry was made up, the count is written right, and the
// administrator can still log in.
#include <cctype>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/accounts/Accounts.h"
#include "console/config/ModelFileText.h"
#include "console/settings/tests/settings_fixture.h"
#include "platform/profile/counted.h"

namespace settest {
namespace {

constexpr int kSystemCfg = 0, kLoginCfg = 3, kGroupCfg = 5, kPresetCfg = 7, kRM1Cfg = 8, kSchedulerCfg = 12,
              kScenarioCfg = 13, kFireCfg = 17, kMp3List = 18, kNormalMacro = 20, kEPTimerCfg = 21, kSchMp3Cfg = 23,
              kSchMp3Tmp = 24, kSchedulerSUN = 26;

const std::string kBitmapZones01 = "03" + std::string(38, '0');  // zones 0 and 1
const std::string kBitmapZone3 = "08" + std::string(38, '0');    // zone 3

// The installation: every counted list with its right count, a few entries each, some of them
// in numbered slots with gaps (presets 1, 2 and 4; remote-microphone macros 1 and 4).
std::map<std::string, std::string> BaseFiles(const std::string& logins) {
  return {
      {"Zone_Cfg",
       "[ZONE]\nTotal=4\n[Zone 1]\nout=0\nLumo=0\nname=Hall\nindex=0\n[Zone 2]\nout=0\nLumo=0\nname=Desk\nindex=1\n"
       "[Zone 3]\nout=1\nLumo=0\nname=Cafe\nindex=2\n[Zone 4]\nout=1\nLumo=0\nname=Roof\nindex=3\n"
       "[Brak Info 1]\nuse=0\nindex=-1\n"},
      {"Group_Cfg", "[Group]\nTotal=2\n[Group 1]\nuse=1\nname=G1\ncount=2\nZone=0,1\n[Group 2]\nuse=1\nname=G2\ncount=1\n"
                    "Zone=3\n"},
      {"Preset_Cfg",
       "[Preset]\nTotal=3\n[Preset 1]\nName=P1\nSource=1\nGroup_cnt=0\nGroup=\nZone_cnt=2\nZone=0,2\n"
       "[Preset 2]\nName=P2\nSource=1\nGroup_cnt=1\nGroup=1\nZone_cnt=1\nZone=1\n"
       "[Preset 4]\nName=P4\nSource=2\nGroup_cnt=0\nGroup=\nZone_cnt=1\nZone=3\n"},
      {"RM1_Cfg", "[RM]\nTotal=2\nNumber=1,4\n[RM 1]\nZone_cnt=2\nZONE=1,2\n[RM 4]\nZone_cnt=1\nZONE=4\n"},
      {"Scheduler_Cfg", "[Schedule]\nEnable=1\nPause=0\nVersion=1\n[Holiday]\nCnt=2\n1=0101\n2=1225\n"},
      {"Scheduler_SUN", "[SUN]\nList_num=2\n[SUN 0]\nName=Morning\nStart_Time=08:00:00\nEnd_Time=08:01:00\nSource=0\n"
                        "Type=0\nFILE=\nTrack=1\nGroup_cnt=0\nGROUP=\nZone_cnt=2\nZONE=" +
                            kBitmapZones01 +
                            "\nList_Index=0\n[SUN 1]\nName=Noon\nStart_Time=12:00:00\nEnd_Time=12:01:00\nSource=0\n"
                            "Type=0\nFILE=\nTrack=2\nGroup_cnt=0\nGROUP=\nZone_cnt=1\nZONE=" +
                            kBitmapZone3 + "\nList_Index=0\n"},
      {"Scenario_Cfg", "[SCENARIO]\nNumber=16\nUse=1\nBypass=0\n[SCENARIO 0]\nName=S0\nStep=2\nUse=1\n"
                       "[SCEN 0 STEP 0]\nDuration=5\nTrack=1\nZone_cnt=2\nZONE=0,1\n"
                       "[SCEN 0 STEP 1]\nDuration=6\nTrack=2\nZone_cnt=1\nZONE=2\n"},
      {"FIRE_Cfg", "[FIRE]\nCount=2\n[FIRE 1]\nLumo=0\nOffset=0\nType=0\nNum=0\nGroup_cnt=0\nGROUP=\nZone_cnt=2\n"
                   "ZONE=0,1\n[FIRE 2]\nLumo=0\nOffset=3\nType=0\nNum=0\nGroup_cnt=0\nGROUP=\nZone_cnt=1\nZONE=2\n"},
      {"EPTIMER_Cfg", "[EP MIC]\nGroup_cnt=0\nGROUP=\nZone_cnt=2\nZONE=1,3\n"},
      {"Normal_Macro", "[Normal 1]\nSource=2\nZone_cnt=2\nZONE=0,3\n"},
      {"Mp3List", "[Total]\nCount=3\n[FILE]\n0=a.mp3\n1=b.mp3\n2=c.mp3\n[PC Scheduler]\nCount=2\n1=x.mp3\n2=y.mp3\n"},
      {"Sch_mp3_Cfg", "[1]\nCount=2\n0=p.mp3\n1=q.mp3\n"},
      {"Login_Cfg", logins},
  };
}

// One count of one file, and how its entries are spread over gaps ("sparse": the text from is
// replaced by to; none where the entries of the list are slots already).
struct Counted {
  const char* file;
  const wchar_t* section;
  const wchar_t* key;
  const char* from;
  const char* to;
};
const Counted kCounted[] = {
    {"Login_Cfg", L"User Count", L"Total", "[User 3]", "[User 12]"},
    {"Zone_Cfg", L"ZONE", L"Total", "[Zone 4]", "[Zone 9]"},
    {"Group_Cfg", L"Group", L"Total", "", ""},
    {"Group_Cfg", L"Group 1", L"count", "Zone=0,1", "Zone=0,,1"},
    {"Preset_Cfg", L"Preset", L"Total", "", ""},
    {"Preset_Cfg", L"Preset 1", L"Zone_cnt", "Zone=0,2", "Zone=0,,2"},
    {"RM1_Cfg", L"RM", L"Total", "Number=1,4", "Number=1"},
    {"RM1_Cfg", L"RM 1", L"Zone_cnt", "ZONE=1,2", "ZONE=1,,2"},
    {"Scheduler_Cfg", L"Holiday", L"Cnt", "2=1225", "7=1225"},
    {"Scheduler_SUN", L"SUN", L"List_num", "[SUN 1]", "[SUN 6]"},
    {"Scheduler_SUN", L"SUN 1", L"Zone_cnt", "", ""},
    {"Scenario_Cfg", L"SCENARIO 0", L"Step", "[SCEN 0 STEP 1]", "[SCEN 0 STEP 5]"},
    {"Scenario_Cfg", L"SCEN 0 STEP 0", L"Zone_cnt", "ZONE=0,1", "ZONE=0,,1"},
    {"FIRE_Cfg", L"FIRE", L"Count", "[FIRE 2]", "[FIRE 8]"},
    {"FIRE_Cfg", L"FIRE 1", L"Zone_cnt", "ZONE=0,1", "ZONE=0,,1"},
    {"EPTIMER_Cfg", L"EP MIC", L"Zone_cnt", "ZONE=1,3", "ZONE=1,,3"},
    {"Normal_Macro", L"Normal 1", L"Zone_cnt", "ZONE=0,3", "ZONE=0,,3"},
    {"Mp3List", L"Total", L"Count", "2=c.mp3", "5=c.mp3"},
    {"Mp3List", L"PC Scheduler", L"Count", "2=y.mp3", "4=y.mp3"},
    {"Sch_mp3_Cfg", L"1", L"Count", "1=q.mp3", "3=q.mp3"},
};

enum class Damage { Negative, Zero, Below, Missing, Huge, Sparse };
const std::pair<Damage, const char*> kDamages[] = {{Damage::Negative, "negative"}, {Damage::Zero, "zero"},
                                                  {Damage::Below, "below the entries"}, {Damage::Missing, "missing"},
                                                  {Damage::Huge, "huge"}, {Damage::Sparse, "sparse"}};

const wchar_t* const kDefaultPassword = L"Kestu";

std::string Text(const CString& s) { return kbase::WideToUtf8(s.GetString()); }

// What an installation holds, each entry by what it names (zones by their places).
std::set<std::string> Held(const CSystemConfig& m, const CString& loginPath, const CString& playListPath) {
  std::set<std::string> held;
  auto places = [&](const BYTE* flags) {
    std::string s;
    for (int z = 0; z < m.ZoneLimit(); ++z)
      if (flags[z]) s += " " + std::to_string(m.m_Zones[z].nLumo) + "/" + std::to_string(m.m_Zones[z].nIndex);
    return s;
  };
  for (int z = 0; z < m.ZoneLimit(); ++z) held.insert("zone " + Text(m.m_Zones[z].szName));
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!m.m_Groups[g].bUse) continue;
    BYTE flags[MAX_ZONE] = {};
    for (int z : m.m_Groups[g].arZones) flags[z] = 1;
    held.insert("group " + Text(m.m_Groups[g].szName) + places(flags));
  }
  for (int p = 0; p < MAX_PRESET; ++p)
    if (m.m_Presets[p].szName[0]) held.insert("preset " + Text(m.m_Presets[p].szName) + places(m.m_Presets[p].bZone));
  for (int v = 0; v < MAX_RM_MACRO; ++v)
    if (m.m_RMMacros[0][v].bUsed) held.insert("RM " + std::to_string(v) + places(m.m_RMMacros[0][v].bZone));
  CArray<SYSTEMTIME> holidays;
  m.GetHolidays(holidays);
  for (const SYSTEMTIME& h : holidays) held.insert("holiday " + std::to_string(h.wMonth * 100 + h.wDay));
  for (int n = 0; n < m.m_nListNum[0]; ++n)
    held.insert("SUN " + Text(m.m_WeekSchedule[n][0].szName) + places(m.m_WeekSchedule[n][0].bZone));
  const _scenario_info& s0 = m.m_ScenarioTable[0];
  for (int k = 0; k < s0.byStepCnt; ++k)
    held.insert("step " + std::to_string(s0.Steps[k].wDuration) + places(s0.Steps[k].bZone));
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i)
      if (m.m_FireInputs[u][i].bConfigured)
        held.insert("fire " + std::to_string(u) + "/" + std::to_string(i) + places(m.m_FireInputs[u][i].bZone));
  held.insert("EP MIC" + places(m.m_EPMicGroup.bZone));
  held.insert("normal" + places(m.m_NormalMacros[0].bZone));
  for (const _mp3_list& f : m.m_Mp3List) held.insert("player " + Text(f.szText));
  for (const _mp3_list& f : m.m_PCSchedulerList) held.insert("PC scheduler " + Text(f.szText));
  for (const CString& f : kmodel::ReadPlayListFiles(L"1", playListPath)) held.insert("play list " + Text(f));
  CArray<_listmember> users;
  LoadLoginUsers(loginPath, kAccountListReader, kDefaultPassword, users);
  for (const _listmember& u : users) held.insert("account " + Text(u.id));
  return held;
}

// Whether the administrator's password opens the console's log-in and the audio server's
// remote log-in, as each reads the accounts: the first account with the ID decides.
bool AdminLogsIn(const CString& loginPath, const LoginReader& reader) {
  CArray<_listmember> users;
  LoadLoginUsers(loginPath, reader, kDefaultPassword, users);
  for (const _listmember& u : users) {
    CString id = u.id;
    if (id.MakeUpper() != L"ADMIN") continue;
    return VerifyPassword(u.pwd, L"admin-pw", kDefaultPassword) != FALSE;
  }
  return false;
}

class CountedLists : public SettingsTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    std::string language = "[ENG]\n";
    for (int n : {9, 59, 60, 86, 87, 88, 89, 118, 145, 180, 181, 182, 183})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    for (int id : Ids()) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    // Three accounts, the administrator's first, each with a hash of its own password.
    CArray<_listmember> users;
    for (const auto& [id, role] : {std::pair<const wchar_t*, int>{L"Admin", ROLE_ADMIN}, {L"Day", 1}, {L"Night", 3}}) {
      _listmember u = {};
      std::wcsncpy(u.id, id, 63);
      u.role = role;
      ASSERT_TRUE(SetPassword(u, CString(id) == L"Admin" ? L"admin-pw" : L"other-pw"));
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(IniPath(L"Login_Cfg"), users, kDefaultPassword));
    logins_ = ktest::ReadFile(dir_ / "INI" / "Login_Cfg.QXF");
  }
  void TearDown() override {
    for (int id : Ids()) g_INIManager.SetFilePath(id, CString());
    SettingsTest::TearDown();
  }
  static std::vector<int> Ids() {
    std::vector<int> ids = {kSystemCfg, kLoginCfg, kGroupCfg, kPresetCfg, kSchedulerCfg, kScenarioCfg, kFireCfg,
                            kMp3List,   kNormalMacro, kEPTimerCfg, kSchMp3Cfg, kSchMp3Tmp};
    for (int n = 0; n < MAX_RM; ++n) ids.push_back(kRM1Cfg + n);
    for (int d = 0; d < WEEK_DAYS; ++d) ids.push_back(kSchedulerSUN + d);
    return ids;
  }
  // The files as the table case leaves them: the accounts in their own (UTF-16, as saved) text.
  void WriteFiles(const Counted* damaged, Damage damage) {
    for (auto [name, text] : BaseFiles("")) {
      const bool sparse = damaged && damage == Damage::Sparse && name == damaged->file && *damaged->from;
      if (sparse && name != "Login_Cfg") {
        const std::size_t at = text.find(damaged->from);
        ASSERT_NE(at, std::string::npos) << damaged->from;
        text.replace(at, std::string(damaged->from).size(), damaged->to);
      }
      if (name == "Login_Cfg") {
        ktest::WriteFile(dir_ / "INI" / "Login_Cfg.QXF", logins_);
        if (sparse) {
          const CString path = IniPath(L"Login_Cfg");
          wchar_t buf[4096] = {};
          GetPrivateProfileSectionW(L"User 3", buf, 4096, path);
          WritePrivateProfileSectionW(L"User 12", buf, path);
          WritePrivateProfileStringW(L"User 3", nullptr, nullptr, path);
        }
      } else {
        WriteIni(name, text);
      }
    }
    kprofile::FlushCache();
    if (!damaged) return;
    const CString path = IniPath(kbase::Utf8ToWide(damaged->file).c_str());
    const wchar_t* value = nullptr;
    switch (damage) {
      case Damage::Negative: value = L"-1"; break;
      case Damage::Zero: value = L"0"; break;
      case Damage::Below: value = L"1"; break;
      case Damage::Huge: value = L"2000000000"; break;
      case Damage::Missing:
      case Damage::Sparse: break;
    }
    if (damage != Damage::Sparse) WritePrivateProfileStringW(damaged->section, damaged->key, value, path);
    kprofile::FlushCache();
  }
  // The model emptied and loaded from the files, as at start-up.
  static void Load() {
    auto& sc = g_SystemConfig;
    kprofile::FlushCache();
    for (BYTE& used : sc.m_bLumoUsed) used = 0;
    std::memset(static_cast<void*>(sc.m_Presets), 0, sizeof(sc.m_Presets));
    std::memset(static_cast<void*>(sc.m_RMMacros), 0, sizeof(sc.m_RMMacros));
    std::memset(static_cast<void*>(sc.m_ScenarioTable), 0, sizeof(sc.m_ScenarioTable));
    std::memset(static_cast<void*>(&sc.m_EPMicGroup), 0, sizeof(sc.m_EPMicGroup));
    std::memset(static_cast<void*>(sc.m_NormalMacros), 0, sizeof(sc.m_NormalMacros));
    sc.ResetFireInputs();
    sc.m_Mp3List.RemoveAll();
    sc.m_PCSchedulerList.RemoveAll();
    sc.LoadZones();
    sc.LoadBrakInfo();
    sc.LoadGroups();
    sc.LoadPresets();
    sc.LoadRM1Macros();
    sc.LoadRM2Macros();
    sc.LoadRM3Macros();
    sc.LoadRM4Macros();
    sc.LoadScenarios();
    sc.LoadEPMicGroup();
    sc.LoadCivilGroup();
    sc.LoadTimerGroup();
    sc.LoadFireInputs();
    sc.LoadNormalMacros();
    sc.LoadScheduler();
    sc.LoadPCScheduler();
    sc.CompactSchMp3Lists();
    sc.BuildRMRouting();
  }
  std::set<std::string> HeldNow() {
    kprofile::FlushCache();
    return Held(g_SystemConfig, IniPath(L"Login_Cfg"), IniPath(L"Sch_mp3_Cfg"));
  }
  // A layout save of the device page with nothing changed, then every list's own save.
  void SaveAll() {
    Open();
    ShowOutputs();
    ClickSave();
    Boxes();
    screen_.reset();
    auto& sc = g_SystemConfig;
    EXPECT_TRUE(sc.SaveZones());
    EXPECT_TRUE(sc.SaveGroups());
    EXPECT_TRUE(sc.SavePresets());
    EXPECT_TRUE(sc.SaveRM1Macros());
    EXPECT_TRUE(sc.SaveScheduler(nullptr, -1, nullptr));
    EXPECT_TRUE(sc.SaveScenarios(false));
    EXPECT_TRUE(sc.SaveFireInputs());
    EXPECT_TRUE(sc.SaveNormalMacros());
    EXPECT_TRUE(sc.SaveEPTimerGroups());
    sc.SaveMp3List();
    // The ID/PW page's rewrite: the list as it reads it, written back.
    CArray<_listmember> users;
    LoadLoginUsers(IniPath(L"Login_Cfg"), kAccountListReader, kDefaultPassword, users);
    EXPECT_TRUE(SaveLoginUsers(IniPath(L"Login_Cfg"), users, kDefaultPassword));
  }
  std::string logins_;
};

// One counted list of the table, with each damage of its count in turn.
TEST_P(CountedLists, KeepsItsEntriesWhateverItsCountSays) {
  const Counted& c = kCounted[GetParam()];
  const CString path = IniPath(kbase::Utf8ToWide(c.file).c_str());
  WriteFiles(nullptr, Damage::Zero);
  // The count of the undamaged file: the number of entries of the list.
  const kprofile::StoredCount right = kprofile::ReadCount(c.section, c.key, path);
  ASSERT_TRUE(right.present);
  Load();
  const std::set<std::string> whole = HeldNow();
  ASSERT_EQ(whole.count("account Night"), 1u);
  ASSERT_EQ(whole.count("preset P4 0/3"), 1u);
  ASSERT_EQ(whole.count("RM 3 0/3"), 1u);
  ASSERT_EQ(whole.count("SUN Noon 0/3"), 1u);
  ASSERT_EQ(whole.count("play list q.mp3"), 1u);
  const bool accounts = std::string(c.file) == "Login_Cfg";
  for (const auto& [damage, damageName] : kDamages) {
    // A play list's "Count" of 0 is how the schedule editor removes the list: it is free, whatever
    // keys it left behind.
    if (std::string(c.file) == "Sch_mp3_Cfg" && damage == Damage::Zero) continue;
    SCOPED_TRACE(std::string(c.file) + " [" + Text(c.section) + "] " + Text(c.key) + " " + damageName);
    WriteFiles(&c, damage);
    Load();
    EXPECT_EQ(HeldNow(), whole) << "as loaded";
    if (accounts) {
      EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kLoginDialogReader)) << "console log-in";
      EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kServerLoginReader)) << "audio server log-in";
    }
    SaveAll();
    Load();
    EXPECT_EQ(HeldNow(), whole) << "after the saves";
    const kprofile::StoredCount written = kprofile::ReadCount(c.section, c.key, path);
    EXPECT_TRUE(written.present);
    EXPECT_EQ(written.value, right.value) << "the count written";
    if (accounts) {
      EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kLoginDialogReader)) << "after the saves";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCountedFile, CountedLists, ::testing::Range<std::size_t>(0, std::size(kCounted)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           const Counted& c = kCounted[info.param];
                           std::string name = std::string(c.file) + "_" + Text(c.section) + "_" + Text(c.key);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace settest
