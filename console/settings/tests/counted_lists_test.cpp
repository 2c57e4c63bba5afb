// Every counted list of the installation (a "Total", "Count", "Cnt", "List_num", "Step",
// "Zone_cnt" or "Max" beside its entries) read with a damaged count: the entries the file holds
// are the entries. Each save that writes the file, run between two loads, is a fixed point: the
// second load gives back the first entry by entry and in number, nothing that was in the file is
// gone, no entry was made up, the count is written right, and the administrator can still log in.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "common/accounts/Accounts.h"
#include "console/config/ModelFileText.h"
#include "console/devices/TunerCfg.h"
#include "console/settings/tests/settings_fixture.h"
#include "platform/profile/counted.h"

namespace settest {
namespace {

constexpr int kSystemCfg = 0, kLoginCfg = 3, kGroupCfg = 5, kPresetCfg = 7, kRM1Cfg = 8, kSchedulerCfg = 12,
              kScenarioCfg = 13, kFireCfg = 17, kMp3List = 18, kNormalMacro = 20, kEPTimerCfg = 21, kSchMp3Cfg = 23,
              kSchMp3Tmp = 24, kSchedulerSUN = 26, kTunerCfg = 15;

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
      {"Tuner_Cfg", "[Preset]\nLast=1\nMax=2\n[1]\nBand=FM\nFreq=89.1\nName=One\n[2]\nBand=AM\nFreq=603\nName=Two\n"},
      {"Login_Cfg", logins},
  };
}

// The saves that write a counted file; each runs on its own between two loads.
enum Save : unsigned {
  kLayoutSave = 1u << 0,    // the device page's layout save, nothing changed
  kZonePageSave = 1u << 1,  // the zone page's save, nothing changed
  kGroupsSave = 1u << 2,
  kPresetsSave = 1u << 3,
  kRMSave = 1u << 4,
  kSchedulerSave = 1u << 5,
  kScenariosSave = 1u << 6,
  kFireSave = 1u << 7,
  kNormalSave = 1u << 8,
  kEPTimerSave = 1u << 9,
  kMp3ListSave = 1u << 10,
  kAccountsSave = 1u << 11,  // the ID/PW page's rewrite
  kTunerSave = 1u << 12,     // the tuner preset dialog's add or delete: the whole file anew
};
const std::pair<Save, const char*> kSaves[] = {
    {kLayoutSave, "layout save"}, {kZonePageSave, "zone page"},  {kGroupsSave, "groups"},
    {kPresetsSave, "presets"},    {kRMSave, "RM macros"},        {kSchedulerSave, "scheduler"},
    {kScenariosSave, "scenarios"}, {kFireSave, "fire inputs"},   {kNormalSave, "normal macros"},
    {kEPTimerSave, "EP/timer"},   {kMp3ListSave, "Mp3List"},     {kAccountsSave, "accounts"},
    {kTunerSave, "tuner presets"}};

// One count of one file, the saves that write it, and how its entries are spread over gaps
// ("sparse": the text from is replaced by to, and twice, when given, is added at the end: a
// second section of a name the file holds; none where the entries of the list are slots already).
// A list whose count holds (heldAs: how its entries show among the entries held) keeps only the
// entries up to a count that is there and not negative.
struct Counted {
  const char* file;
  const wchar_t* section;
  const wchar_t* key;
  unsigned saves;
  const char* from;
  const char* to;
  const char* twice = "";
  const char* heldAs = "";
};
const Counted kCounted[] = {
    {"Login_Cfg", L"User Count", L"Total", kAccountsSave, "[User 3]", "[User 12]"},
    {"Zone_Cfg", L"ZONE", L"Total", kLayoutSave | kZonePageSave, "[Zone 4]", "[Zone 9]",
     "[Zone 9]\nout=1\nLumo=0\nname=Ghost\nindex=5\n"},
    {"Group_Cfg", L"Group", L"Total", kLayoutSave | kGroupsSave, "", ""},
    {"Group_Cfg", L"Group 1", L"count", kLayoutSave | kGroupsSave, "Zone=0,1", "Zone=0,,1"},
    {"Preset_Cfg", L"Preset", L"Total", kLayoutSave | kPresetsSave, "", ""},
    {"Preset_Cfg", L"Preset 1", L"Zone_cnt", kLayoutSave | kPresetsSave, "Zone=0,2", "Zone=0,,2"},
    {"RM1_Cfg", L"RM", L"Total", kLayoutSave | kRMSave, "Number=1,4", "Number=1"},
    {"RM1_Cfg", L"RM 1", L"Zone_cnt", kLayoutSave | kRMSave, "ZONE=1,2", "ZONE=1,,2"},
    {"Scheduler_Cfg", L"Holiday", L"Cnt", kSchedulerSave, "2=1225", "7=1225"},
    {"Scheduler_SUN", L"SUN", L"List_num", kLayoutSave | kSchedulerSave, "[SUN 1]", "[SUN 6]"},
    {"Scheduler_SUN", L"SUN 1", L"Zone_cnt", kLayoutSave | kSchedulerSave, "", ""},
    // A step numbered past the room of a scenario, and written twice.
    {"Scenario_Cfg", L"SCENARIO 0", L"Step", kLayoutSave | kScenariosSave, "[SCEN 0 STEP 1]", "[SCEN 0 STEP 40]",
     "[SCEN 0 STEP 40]\nDuration=9\nTrack=9\nZone_cnt=1\nZONE=3\n"},
    {"Scenario_Cfg", L"SCEN 0 STEP 0", L"Zone_cnt", kLayoutSave | kScenariosSave, "ZONE=0,1", "ZONE=0,,1"},
    {"FIRE_Cfg", L"FIRE", L"Count", kLayoutSave | kFireSave, "[FIRE 2]", "[FIRE 8]"},
    {"FIRE_Cfg", L"FIRE 1", L"Zone_cnt", kLayoutSave | kFireSave, "ZONE=0,1", "ZONE=0,,1"},
    {"EPTIMER_Cfg", L"EP MIC", L"Zone_cnt", kLayoutSave | kEPTimerSave, "ZONE=1,3", "ZONE=1,,3"},
    {"Normal_Macro", L"Normal 1", L"Zone_cnt", kLayoutSave | kNormalSave, "ZONE=0,3", "ZONE=0,,3"},
    {"Mp3List", L"Total", L"Count", kMp3ListSave, "2=c.mp3", "5=c.mp3"},
    // The count holds: a gap below it.
    {"Mp3List", L"PC Scheduler", L"Count", kMp3ListSave, "Count=2\n1=x.mp3\n2=y.mp3", "Count=4\n1=x.mp3\n4=y.mp3", "",
     "PC scheduler "},
    {"Sch_mp3_Cfg", L"1", L"Count", kSchedulerSave, "1=q.mp3", "3=q.mp3"},
    {"Tuner_Cfg", L"Preset", L"Max", kTunerSave, "[2]", "[5]"},
};

enum class Damage { Negative, Zero, Below, Missing, Huge, Sparse };
const std::pair<Damage, const char*> kDamages[] = {{Damage::Negative, "negative"}, {Damage::Zero, "zero"},
                                                  {Damage::Below, "below the entries"}, {Damage::Missing, "missing"},
                                                  {Damage::Huge, "huge"}, {Damage::Sparse, "sparse"}};

const wchar_t* const kDefaultPassword = L"Kestu";

std::string Text(const CString& s) { return kbase::WideToUtf8(s.GetString()); }

// What an installation holds, each entry by what it names (zones by their places), list by list
// in the order loaded.
using Entries = std::vector<std::string>;
Entries Held(const CSystemConfig& m, const CString& loginPath, const CString& playListPath) {
  Entries held;
  const auto insert = [&held](std::string entry) { held.push_back(std::move(entry)); };
  auto places = [&](const BYTE* flags) {
    std::string s;
    for (int z = 0; z < m.ZoneLimit(); ++z)
      if (flags[z]) s += " " + std::to_string(m.m_Zones[z].nLumo) + "/" + std::to_string(m.m_Zones[z].nIndex);
    return s;
  };
  for (int z = 0; z < m.ZoneLimit(); ++z) insert("zone " + Text(m.m_Zones[z].szName));
  for (int g = 0; g < MAX_GROUP; ++g) {
    if (!m.m_Groups[g].bUse) continue;
    BYTE flags[MAX_ZONE] = {};
    for (int z : m.m_Groups[g].arZones) flags[z] = 1;
    insert("group " + Text(m.m_Groups[g].szName) + places(flags));
  }
  for (int p = 0; p < MAX_PRESET; ++p)
    if (m.m_Presets[p].szName[0]) insert("preset " + Text(m.m_Presets[p].szName) + places(m.m_Presets[p].bZone));
  for (int v = 0; v < MAX_RM_MACRO; ++v)
    if (m.m_RMMacros[0][v].bUsed) insert("RM " + std::to_string(v) + places(m.m_RMMacros[0][v].bZone));
  CArray<SYSTEMTIME> holidays;
  m.GetHolidays(holidays);
  for (const SYSTEMTIME& h : holidays) insert("holiday " + std::to_string(h.wMonth * 100 + h.wDay));
  for (int n = 0; n < m.m_nListNum[0]; ++n)
    insert("SUN " + Text(m.m_WeekSchedule[n][0].szName) + places(m.m_WeekSchedule[n][0].bZone));
  const _scenario_info& s0 = m.m_ScenarioTable[0];
  for (int k = 0; k < s0.byStepCnt; ++k)
    insert("step " + std::to_string(s0.Steps[k].wDuration) + places(s0.Steps[k].bZone));
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i)
      if (m.m_FireInputs[u][i].bConfigured)
        insert("fire " + std::to_string(u) + "/" + std::to_string(i) + places(m.m_FireInputs[u][i].bZone));
  insert("EP MIC" + places(m.m_EPMicGroup.bZone));
  insert("normal" + places(m.m_NormalMacros[0].bZone));
  for (const _mp3_list& f : m.m_Mp3List) insert("player " + Text(f.szText));
  for (const _mp3_list& f : m.m_PCSchedulerList) insert("PC scheduler " + Text(f.szText));
  for (const CString& f : kmodel::ReadPlayListFiles(L"1", playListPath)) insert("play list " + Text(f));
  CArray<_listmember> users;
  LoadLoginUsers(loginPath, kAccountListReader, kDefaultPassword, users);
  for (const _listmember& u : users) insert("account " + Text(u.id));
  for (const ktuner::StoredPreset& p : ktuner::ReadPresets())
    insert("tuner " + std::string(p.band == L"FM" ? "FM " : "AM ") + Text(p.freq) + " " + Text(p.name));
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
                            kMp3List,   kNormalMacro, kEPTimerCfg, kSchMp3Cfg, kSchMp3Tmp, kTunerCfg};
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
        text += damaged->twice;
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
  Entries HeldNow() {
    kprofile::FlushCache();
    return Held(g_SystemConfig, IniPath(L"Login_Cfg"), IniPath(L"Sch_mp3_Cfg"));
  }
  // One save, with nothing changed since the load.
  void RunSave(Save save) {
    auto& sc = g_SystemConfig;
    switch (save) {
      case kLayoutSave:
        Open();
        ShowOutputs();
        ClickSave();
        Boxes();
        screen_.reset();
        break;
      case kZonePageSave: {
        // The device page shown first is left without its question, whatever its files hold.
        const int ask = sc.m_bMessageSet;
        sc.m_bMessageSet = 0;
        Open();
        ClickTab(1);
        sc.m_bMessageSet = ask;
        ClickSave();
        Boxes();
        screen_.reset();
        break;
      }
      case kGroupsSave: EXPECT_TRUE(sc.SaveGroups()); break;
      case kPresetsSave: EXPECT_TRUE(sc.SavePresets()); break;
      case kRMSave: EXPECT_TRUE(sc.SaveRM1Macros()); break;
      case kSchedulerSave: EXPECT_TRUE(sc.SaveScheduler(nullptr, -1, nullptr)); break;
      case kScenariosSave: EXPECT_TRUE(sc.SaveScenarios(false)); break;
      case kFireSave: EXPECT_TRUE(sc.SaveFireInputs()); break;
      case kNormalSave: EXPECT_TRUE(sc.SaveNormalMacros()); break;
      case kEPTimerSave: EXPECT_TRUE(sc.SaveEPTimerGroups()); break;
      case kMp3ListSave: sc.SaveMp3List(); break;
      case kAccountsSave: {
        // The list as the page reads it, written back.
        CArray<_listmember> users;
        LoadLoginUsers(IniPath(L"Login_Cfg"), kAccountListReader, kDefaultPassword, users);
        EXPECT_TRUE(SaveLoginUsers(IniPath(L"Login_Cfg"), users, kDefaultPassword));
        break;
      }
      case kTunerSave: {
        // The entries as the dialog lists them (band FM or AM), written back.
        std::vector<ktuner::StoredPreset> presets = ktuner::ReadPresets();
        for (ktuner::StoredPreset& p : presets) p.band = p.band == L"FM" ? L"FM" : L"AM";
        EXPECT_TRUE(ktuner::WritePresets(ktuner::ReadLast(), presets));
        break;
      }
    }
  }
  std::string logins_;
};

// What a load of the damaged file gives: the entries of the whole file, but for a list whose count
// holds, whose entries above a count of zero or one are gone.
Entries Expected(const Entries& whole, const Counted& c, Damage damage) {
  const std::string heldAs = c.heldAs;
  if (heldAs.empty() || (damage != Damage::Zero && damage != Damage::Below)) return whole;
  std::size_t keep = damage == Damage::Zero ? 0 : 1;
  Entries expected;
  for (const std::string& e : whole) {
    if (e.compare(0, heldAs.size(), heldAs) == 0) {
      if (keep == 0) continue;
      --keep;
    }
    expected.push_back(e);
  }
  return expected;
}

// One counted list of the table, with each damage of its count in turn, through each save that
// writes its file.
TEST_P(CountedLists, LoadSaveLoadIsAFixedPointThatKeepsEveryEntry) {
  const Counted& c = kCounted[GetParam()];
  const CString path = IniPath(kbase::Utf8ToWide(c.file).c_str());
  WriteFiles(nullptr, Damage::Zero);
  // The count of the undamaged file: the number of entries of the list.
  const kprofile::StoredCount right = kprofile::ReadCount(c.section, c.key, path);
  ASSERT_TRUE(right.present);
  Load();
  const Entries whole = HeldNow();
  for (const char* entry : {"account Night", "preset P4 0/3", "RM 3 0/3", "SUN Noon 0/3", "play list q.mp3",
                            "tuner AM 603 Two", "step 6 0/2", "zone Roof"})
    ASSERT_EQ(std::count(whole.begin(), whole.end(), entry), 1) << entry;
  const bool accounts = std::string(c.file) == "Login_Cfg";
  for (const auto& [damage, damageName] : kDamages) {
    // A play list's "Count" of 0 is how the schedule editor removes the list: it is free, whatever
    // keys it left behind.
    if (std::string(c.file) == "Sch_mp3_Cfg" && damage == Damage::Zero) continue;
    const Entries expected = Expected(whole, c, damage);
    for (const auto& [save, saveName] : kSaves) {
      if (!(c.saves & save)) continue;
      SCOPED_TRACE(std::string(c.file) + " [" + Text(c.section) + "] " + Text(c.key) + " " + damageName + ", " +
                   saveName);
      WriteFiles(&c, damage);
      Load();
      const Entries first = HeldNow();
      EXPECT_EQ(first, expected) << "as loaded";
      if (accounts) {
        EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kLoginDialogReader)) << "console log-in";
        EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kServerLoginReader)) << "audio server log-in";
      }
      RunSave(save);
      Load();
      EXPECT_EQ(HeldNow(), first) << "loaded again after the save";
      if (save != kLayoutSave) {
        // The list's own save writes its count right: the number of its entries.
        const kprofile::StoredCount written = kprofile::ReadCount(c.section, c.key, path);
        EXPECT_TRUE(written.present);
        const long long entries = expected.size() == whole.size()
                                      ? right.value
                                      : right.value - static_cast<long long>(whole.size() - expected.size());
        EXPECT_EQ(written.value, entries) << "the count written";
      }
      if (accounts) {
        EXPECT_TRUE(AdminLogsIn(IniPath(L"Login_Cfg"), kLoginDialogReader)) << "after the save";
      }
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
