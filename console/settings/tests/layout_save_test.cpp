// A layout save of the device page on the demo building: a zone is its place, so the groups,
// presets, scenarios, schedule entries (of the live week and of the named sets), fire inputs and
// the other lists name the same places after the zones were numbered anew (a zone removed leaves
// them, and one box names every list it left); a list file naming zones past the zone count is
// written without them; the files of both sub-pages and of every carried list go in one save, so
// that a file that cannot be written leaves every file, the model, the controller and the
// clients as they were. The scheduler screen's unsaved edits are asked about before the save
// reloads it, and a week save still writing ends before the layout save starts.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/config/ScheduleServices.h"
#include "console/config/messages.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/settings/Settings_Group_Wnd.h"
#include "console/settings/tests/settings_fixture.h"

namespace settest {
namespace {

constexpr int kGroupCfg = 5, kPresetCfg = 7, kRM1Cfg = 8, kSchedulerCfg = 12, kScenarioCfg = 13, kFireCfg = 17,
              kNormalMacro = 20, kEPTimerCfg = 21, kSchedulerSUN = 26;
const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

using Place = std::pair<int, int>;  // Lumo unit, output
using Places = std::set<Place>;
using Lists = std::map<std::string, Places>;

Places PlacesOf(const CSystemConfig& m, const BYTE* flags) {
  Places places;
  for (int z = 0; z < m.ZoneLimit(); ++z)
    if (flags[z]) places.insert({m.m_Zones[z].nLumo, m.m_Zones[z].nIndex});
  return places;
}

// Every list of the model that names zones, by the places of its zones.
Lists ListsOf(const CSystemConfig& m) {
  Lists lists;
  for (int g = 0; g < MAX_GROUP; ++g) {
    BYTE flags[MAX_ZONE] = {};
    for (int z : m.m_Groups[g].arZones)
      if (z >= 0 && z < MAX_ZONE) flags[z] = 1;
    lists["group " + std::to_string(g)] = PlacesOf(m, flags);
  }
  for (int p = 0; p < MAX_PRESET; ++p) lists["preset " + std::to_string(p)] = PlacesOf(m, m.m_Presets[p].bZone);
  for (int s = 0; s < MAX_SCENARIO; ++s)
    for (int k = 0; k < m.m_ScenarioTable[s].byStepCnt; ++k)
      lists["scenario " + std::to_string(s) + " step " + std::to_string(k)] =
          PlacesOf(m, m.m_ScenarioTable[s].Steps[k].bZone);
  for (int d = 0; d < WEEK_DAYS; ++d)
    for (int n = 0; n < m.m_nListNum[d]; ++n)
      lists[std::string(kDays[d]) + " " + std::to_string(n)] = PlacesOf(m, m.m_WeekSchedule[n][d].bZone);
  for (int u = 0; u < MAX_LUMO; ++u)
    for (int i = 0; i < MAX_LUMO_OUTPUT; ++i)
      if (m.m_FireInputs[u][i].bConfigured)
        lists["fire " + std::to_string(u) + "/" + std::to_string(i)] = PlacesOf(m, m.m_FireInputs[u][i].bZone);
  lists["EP MIC"] = PlacesOf(m, m.m_EPMicGroup.bZone);
  lists["TIMER"] = PlacesOf(m, m.m_TimerGroup.bZone);
  lists["CIVIL"] = PlacesOf(m, m.m_CivilGroup.bZone);
  for (int n = 0; n < MAX_NORMAL_MACRO; ++n) lists["normal " + std::to_string(n)] = PlacesOf(m, m.m_NormalMacros[n].bZone);
  for (int r = 0; r < MAX_RM; ++r)
    for (int v = 0; v < MAX_RM_MACRO; ++v)
      lists["RM " + std::to_string(r) + "/" + std::to_string(v)] = PlacesOf(m, m.m_RMMacros[r][v].bZone);
  return lists;
}

void LoadLists(CSystemConfig& m) {
  m.LoadZones();
  m.LoadBrakInfo();
  m.LoadGroups();
  m.LoadPresets();
  m.LoadRM1Macros();
  m.LoadRM2Macros();
  m.LoadRM3Macros();
  m.LoadRM4Macros();
  m.LoadScenarios();
  m.LoadEPMicGroup();
  m.LoadCivilGroup();
  m.LoadTimerGroup();
  m.LoadFireInputs();
  m.LoadNormalMacros();
  m.LoadScheduler();
}

template <class T>
std::string Raw(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof(T));
}

class LayoutSave : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    std::string language = "[ENG]\n";
    for (int n : {9, 59, 60, 85, 86, 87, 88, 89, 118, 145, 180, 181, 182, 183})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    for (int n = 270; n <= 288; ++n) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    for (int id : Ids()) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    for (const char* name : {"Zone_Cfg", "Group_Cfg", "Scenario_Cfg", "FIRE_Cfg", "Scheduler_Cfg"})
      WriteIni(name, Demo(name));
    // The demo's preset and one that names zones of its own, the Lobby among them.
    std::string presets = Demo("Preset_Cfg");
    presets.replace(presets.find("Total=1"), 7, "Total=2");
    WriteIni("Preset_Cfg", presets + "\n[Preset 2]\nName=Lobby call\nSource=1\nGroup_cnt=0\nGroup=\nZone_cnt=3\n"
                                     "Zone=0,9,15\n");
    for (const char* day : kDays) WriteIni(std::string("Scheduler_") + day, Demo(std::string("Scheduler_") + day));
    // A selection, a macro of each kind and a remote-microphone macro holding the Lobby.
    WriteIni("EPTIMER_Cfg", "[EP MIC]\nGroup_cnt=0\nZone_cnt=3\nZONE=1,2,20\n[TIMER]\nZone_cnt=1\nZONE=8\n");
    WriteIni("Normal_Macro", "[Normal 1]\nSource=2\nZone_cnt=2\nZONE=0,19\n");
    WriteIni("RM1_Cfg", "[RM]\nTotal=1\nNumber=1\n[RM 1]\nZone_cnt=2\nZONE=1,17\n");
    auto& sc = g_SystemConfig;
    for (BYTE& used : sc.m_bLumoUsed) used = 0;
    // The lists as a fresh model holds them: the loaders fill only what their files name.
    sc.m_EPMicGroup = sc.m_TimerGroup = sc.m_CivilGroup = _eptimer_group{};
    for (auto& row : sc.m_FireInputs)
      for (_fire_input& in : row) in = _fire_input{};
    for (_normal_macro& macro : sc.m_NormalMacros) macro = _normal_macro{};
    for (auto& mic : sc.m_RMMacros)
      for (_rm_macro& macro : mic) macro = _rm_macro{};
    std::fill(std::begin(sc.m_bZonesDropped), std::end(sc.m_bZonesDropped), false);
    LoadLists(sc);
    sc.BuildRMRouting();
    ASSERT_EQ(sc.m_nZoneCount, 20);
  }
  void TearDown() override {
    scheduler_.reset();
    if (g_hSaveThread) ::WaitForSingleObject(g_hSaveThread, INFINITE);
    g_SystemConfig.g_hWndView = nullptr;
    for (int id : Ids()) g_INIManager.SetFilePath(id, CString());
    SettingsTest::TearDown();
  }
  // The scheduler screen as the main view makes it, holding the model's week.
  CSchedulerWnd& OpenScheduler() {
    scheduler_ = std::make_unique<CSchedulerWnd>();
    EXPECT_TRUE(scheduler_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 87, 1280, 768), &view_,
                                   CSchedulerWnd::kControlId));
    g_SystemConfig.g_hWndView = view_.GetSafeHwnd();
    scheduler_->m_pNetwork = net_.get();
    g_SystemConfig.GetWeekSchedule(scheduler_->m_Week);
    scheduler_->CreateControls();
    scheduler_->m_SetupWnd.m_bEnable = g_SystemConfig.m_bScheduleEnable;
    scheduler_->m_SetupWnd.m_bPause = g_SystemConfig.m_bSchedulePause;
    return *scheduler_;
  }
  // An edit on the scheduler screen, not saved: Tuesday gets an entry for the Desk (zone 1).
  void AddDeskEntry(CSchedulerWnd& screen) {
    _week_schedule& week = screen.m_Week;
    const int n = week.nListNum[2]++;
    week.List[n][2] = week.List[0][0];
    std::wcscpy(week.List[n][2].szName, L"Desk talk");
    std::fill(std::begin(week.List[n][2].bZone), std::end(week.List[n][2].bZone), 0);
    week.List[n][2].bZone[1] = 1;
  }
  // The Tuesday entry "Desk talk" as its file holds it now: its places; none when not there.
  std::optional<Places> DeskEntryInFile() {
    kprofile::FlushCache();
    const CString path = IniPath(L"Scheduler_TUE");
    auto week = std::make_unique<_week_schedule>();
    CSystemConfig::ReadScheduleDay(path, 2, MAX_ZONE, *week, nullptr);
    for (int n = 0; n < week->nListNum[2]; ++n)
      if (CString(week->List[n][2].szName) == L"Desk talk") return PlacesOf(g_SystemConfig, week->List[n][2].bZone);
    return std::nullopt;
  }
  std::unique_ptr<CSchedulerWnd> scheduler_;
  static std::vector<int> Ids() {
    std::vector<int> ids = {kGroupCfg, kPresetCfg, kSchedulerCfg, kScenarioCfg, kFireCfg, kNormalMacro, kEPTimerCfg};
    for (int n = 0; n < MAX_RM; ++n) ids.push_back(kRM1Cfg + n);
    for (int d = 0; d < WEEK_DAYS; ++d) ids.push_back(kSchedulerSUN + d);
    return ids;
  }
  static std::string Demo(const std::string& name) {
    std::ifstream in(std::string(KELDRA_SOURCE_DIR) + "/data/demo/INI/" + name + ".INI", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@START@", "08:00:00"}, {"@END@", "08:01:00"}})
      for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
    return s;
  }
  // Every file the save may write, as it is on disk.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> bytes;
    std::vector<int> ids = Ids();
    for (int id : {1, 4, 25}) ids.push_back(id);
    for (int id : ids) {
      const std::string name = kbase::WideToUtf8(CINIManager::GetFileName(id));
      bytes[name] = FileBytes(name);
    }
    return bytes;
  }
  // The model's tables that a device save changes.
  static std::string Model() {
    const auto& sc = g_SystemConfig;
    std::string s = Raw(sc.m_nZoneCount) + Raw(sc.m_Zones) + Raw(sc.m_ZoneAddr) + Raw(sc.m_bLumoUsed) +
                    Raw(sc.m_GroupMasks) + Raw(sc.m_Presets) + Raw(sc.m_RMMacros) + Raw(sc.m_RMRouting) +
                    Raw(sc.m_ScenarioTable) + Raw(sc.m_EPMicGroup) + Raw(sc.m_TimerGroup) + Raw(sc.m_FireInputs) +
                    Raw(sc.m_NormalMacros) + Raw(sc.m_nListNum) + Raw(sc.m_WeekSchedule) + Raw(sc.m_Sources) +
                    Raw(sc.m_Monitoring);
    for (const _group_info& g : sc.m_Groups) {
      s += Raw(g.bUse) + ":";
      for (int z : g.arZones) s += std::to_string(z) + ",";
    }
    return s;
  }
  // The lists as the files hold them now, read by a model of their own.
  static Lists ListsInFiles() {
    kprofile::FlushCache();
    auto fresh = std::make_unique<CSystemConfig>();
    LoadLists(*fresh);
    return ListsOf(*fresh);
  }
  void SetSlot(int unit, int output, int channel) { Outputs().m_nSlot[output][unit] = channel; }
};

Lists Without(Lists lists, Place gone) {
  for (auto& [name, places] : lists) places.erase(gone);
  return lists;
}

TEST_F(LayoutSave, EveryListNamesTheSamePlacesAfterTheLobbyGoesAndAfterAZoneComesInFront) {
  Open();
  ShowOutputs();
  const Lists before = ListsOf(g_SystemConfig);
  ASSERT_EQ(before.at("group 0").size(), 7u);
  ASSERT_EQ(before.at("SUN 0"), (Places{{0, 0}})) << "the schedule entry plays in the Lobby";
  ASSERT_EQ(before.at("preset 1"), (Places{{0, 0}, {0, 9}, {0, 15}}));

  // The Lobby, unit 1 output 1, is cleared: every zone after it moves one number down.
  SetSlot(0, 0, 0);
  ClickSave();
  std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], L"T118");
  EXPECT_NE(boxes[1].Find(L"T180"), -1) << boxes[1].GetString();
  EXPECT_NE(boxes[1].Find(L"T181 1층 1F."), -1) << boxes[1].GetString();
  EXPECT_EQ(boxes[1].Find(L"2층"), -1) << "the second floor lost nothing";
  EXPECT_NE(boxes[1].Find(L"T183 화재 Fire 1F."), -1) << boxes[1].GetString();
  EXPECT_NE(boxes[1].Find(L"T182 아침 BGM, Lobby call."), -1) << boxes[1].GetString();
  // Every other kind that lost the Lobby: EP MIC (not TIMER), fire input 1 of unit 1, normal
  // macro 1, macro 1 of remote microphone 1, the schedule entries by weekday and name.
  for (const wchar_t* kind : {L"T270 T271.", L"T274 1-1.", L"T275 1.", L"T276 1-1.", L"T277 T279 Lobby music, "})
    EXPECT_NE(boxes[1].Find(kind), -1) << kind << " in " << boxes[1].GetString();
  EXPECT_EQ(boxes[1].Find(L"T272"), -1) << "the timer group kept its zone";
  EXPECT_EQ(boxes[1].Find(L"T278"), -1) << "there is no named schedule set";
  const std::vector<CString> logged = Logged();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const CString& m) { return m.Find(L"T276 1-1.") >= 0; }))
      << "the log line names them too";
  ASSERT_EQ(g_SystemConfig.m_nZoneCount, 19);
  const Lists expected = Without(before, {0, 0});
  EXPECT_EQ(ListsOf(g_SystemConfig), expected);
  EXPECT_EQ(ListsInFiles(), expected);
  EXPECT_EQ(Ini("Group_Cfg", L"Group 2", L"Zone"), L"6,7,8,9,10") << "the second floor, one number down";
  EXPECT_EQ(Ini("Scheduler_MON", L"MON 0", L"Zone_cnt"), L"0") << "the entry's only zone is gone";
  EXPECT_EQ(Notices().size(), 1u);

  // The settings screen's group page takes the carried groups: nothing to ask when it is left.
  ClickTab(2);
  ClickTab(0);
  EXPECT_TRUE(Boxes().empty());

  // A zone comes in front of all the others: every zone moves one number up.
  ShowOutputs();
  const Lists again = ListsOf(g_SystemConfig);
  SetSlot(0, 0, 1);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T118"}) << "no list lost a zone";
  ASSERT_EQ(g_SystemConfig.m_nZoneCount, 20);
  EXPECT_EQ(ListsOf(g_SystemConfig), again);
  EXPECT_EQ(ListsInFiles(), again);
  EXPECT_EQ(Ini("Group_Cfg", L"Group 1", L"Zone"), L"1,2,3,4,5,6") << "the ground floor without the new zone";
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"EP MIC", L"ZONE"), L"2,20") << "1-based: the Reception and the last zone";
  EXPECT_EQ(Ini("RM1_Cfg", L"RM 1", L"ZONE"), L"17") << "1-based: the zone that was 17 at first";
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 2", L"Zone"), L"9,15");
}

TEST_F(LayoutSave, ASaveOfBothSubPagesWritesEverythingOnceAndTellsTheControllerAndTheClientsOnce) {
  Open();
  TypeInto(Inputs().m_pName[0], L"Deck A");
  ShowOutputs();
  SetSlot(0, 0, 0);
  ClickSave();
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Name"), L"Deck A");
  EXPECT_EQ(Ini("Zone_Cfg", L"ZONE", L"Total"), L"19");
  EXPECT_STREQ(g_SystemConfig.m_Sources[0].szName, L"Deck A");
  EXPECT_EQ(Sent(), std::vector<int>{0x71}) << "one table key request";
  EXPECT_EQ(Notices().size(), 1u) << "one notice to the clients";
  const std::vector<int> flags = Flags();
  for (int table : {0, 1, 2, 3, 9, 10, 12})
    EXPECT_NE(std::find(flags.begin(), flags.end(), table), flags.end()) << table;
}

TEST_F(LayoutSave, AFileThatCannotBeWrittenLeavesEveryFileTheModelTheControllerAndTheClientsAsTheyWere) {
  const std::string model = Model();
  const std::map<std::string, std::string> files = Files();
  for (const char* blocked : {"Zone_Cfg", "Group_Cfg", "Preset_Cfg", "RM1_Cfg", "Scenario_Cfg", "EPTIMER_Cfg", "FIRE_Cfg",
                              "Normal_Macro", "Scheduler_SAT", "Device_Cfg", "Monitoring_Cfg"}) {
    SCOPED_TRACE(blocked);
    Open();
    TypeInto(Inputs().m_pName[0], L"Deck A");
    ShowOutputs();
    SetSlot(0, 0, 0);
    Boxes();
    ASSERT_NO_FATAL_FAILURE(SaveWithFileBlocked(kbase::Utf8ToWide(blocked).c_str()));
    EXPECT_TRUE(Model() == model) << "the model took the unsaved layout";
    kprofile::FlushCache();
    EXPECT_EQ(Files(), files);
    screen_.reset();
  }
}

TEST_F(LayoutSave, ANamedScheduleSetSavedBeforeTheLobbyWentNoLongerPlaysAtTheDesk) {
  // The set "Morning" holds the demo's week as it was saved before the layout changed.
  const std::filesystem::path set = dir_ / "INI" / "SAVE" / "Morning";
  std::filesystem::create_directories(set);
  for (const char* day : kDays)
    ktest::WriteFile(set / (std::string("Scheduler_") + day + ".QXF"), FileBytes(std::string("Scheduler_") + day));
  Open();
  ShowOutputs();
  SetSlot(0, 0, 0);
  ClickSave();
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].Find(L"T278 [Morning] T279 Lobby music, [Morning] T280 Lobby music"), -1)
      << boxes[1].GetString();

  // Loading the set now plays the Lobby's music nowhere, not at the Desk that took zone 0.
  kprofile::FlushCache();
  auto week = std::make_unique<_week_schedule>();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    SCOPED_TRACE(kDays[d]);
    const CString path = kbase::Utf8ToWide((set / (std::string("Scheduler_") + kDays[d] + ".QXF")).string()).c_str();
    CSystemConfig::ReadScheduleDay(path, d, MAX_ZONE, *week, nullptr);
    ASSERT_EQ(week->nListNum[d], 1);
    EXPECT_TRUE(PlacesOf(g_SystemConfig, week->List[0][d].bZone).empty());
  }
}

TEST_F(LayoutSave, ZoneNumbersPastTheZoneCountInAListFileAreWrittenOutAndNeverNameAnAddedZone) {
  // Monday's entry and the timer group name zone 20 as well: no zone of the 20 (a hand edit).
  std::string monday = Demo("Scheduler_MON");
  const std::size_t at = monday.find("ZONE=01");
  ASSERT_NE(at, std::string::npos);
  monday.replace(at, 11, "ZONE=010010");
  monday.replace(monday.find("Zone_cnt=1"), 10, "Zone_cnt=2");
  WriteIni("Scheduler_MON", monday);
  WriteIni("EPTIMER_Cfg", "[EP MIC]\nGroup_cnt=0\nZone_cnt=3\nZONE=1,2,20\n[TIMER]\nZone_cnt=2\nZONE=8,21\n");
  g_SystemConfig.LoadScheduler();
  g_SystemConfig.m_TimerGroup = _eptimer_group{};
  g_SystemConfig.LoadTimerGroup();
  const Lists before = ListsInFiles();
  Open();
  ShowOutputs();
  // A zone is added after all the others (unit 2, output 12): it takes number 20.
  SetSlot(1, 11, 1);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T118"});
  ASSERT_EQ(g_SystemConfig.m_nZoneCount, 21);
  EXPECT_EQ(Ini("EPTIMER_Cfg", L"TIMER", L"ZONE").GetString(), std::wstring(L"8"));
  const Lists after = ListsInFiles();
  for (const auto& [name, places] : before)
    EXPECT_EQ(after.at(name), places) << name << ": the files name the new zone nowhere";
}

TEST_F(LayoutSave, TheSchedulerScreensUnsavedEditsAreAskedAboutBeforeTheWeekIsCarried) {
  for (const INT_PTR answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "saved first" : "nothing saved");
    const std::map<std::string, std::string> files = Files();
    CSchedulerWnd& screen = OpenScheduler();
    AddDeskEntry(screen);
    ui_->OnModal([answer](const kui::ModalInfo& info) { return info.text.Find(L"T286") >= 0 ? answer : IDOK; });
    Open();
    ShowOutputs();
    SetSlot(0, 0, 0);
    Boxes();
    ClickSave();
    const std::vector<CString> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].Find(L"T286"), -1) << boxes[0].GetString();
    EXPECT_NE(boxes[0].Find(L"T287"), -1) << boxes[0].GetString();
    kprofile::FlushCache();
    if (answer == IDCANCEL) {
      EXPECT_EQ(boxes.size(), 1u) << "the layout save stopped";
      EXPECT_EQ(Files(), files);
      EXPECT_EQ(g_SystemConfig.m_nZoneCount, 20);
      EXPECT_TRUE(screen.HasUnsavedEdits()) << "the edits stay on screen";
    } else {
      ASSERT_EQ(boxes.size(), 4u);
      EXPECT_EQ(boxes[1], L"T85") << "the week was saved";
      EXPECT_EQ(boxes[2], L"T118");
      EXPECT_EQ(g_SystemConfig.m_nZoneCount, 19);
      EXPECT_EQ(DeskEntryInFile(), (Places{{0, 1}})) << "the edit, saved and carried: still the Desk";
      EXPECT_EQ(ListsInFiles(), ListsOf(g_SystemConfig));
      EXPECT_FALSE(screen.HasUnsavedEdits());
    }
    screen_.reset();
    scheduler_.reset();
  }
}

TEST_F(LayoutSave, AWeekSaveStillWritingEndsBeforeTheLayoutSaveCarriesTheWeek) {
  CSchedulerWnd& screen = OpenScheduler();
  AddDeskEntry(screen);
  Open();
  ShowOutputs();
  SetSlot(0, 0, 0);
  Boxes();
  // The week save's thread is started and the layout is saved at once.
  ::SendMessage(screen.GetSafeHwnd(), WM_SCHEDULER_SAVE, 0, CSchedulerWnd::kWholeWeek);
  ClickSave();
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], L"T85") << "the week save ended first";
  EXPECT_EQ(boxes[1], L"T118");
  ASSERT_FALSE(IsSaveWorkerRunning());
  EXPECT_EQ(DeskEntryInFile(), (Places{{0, 1}})) << "the Desk, under its new number";
  EXPECT_EQ(ListsInFiles(), ListsOf(g_SystemConfig));
  EXPECT_FALSE(screen.HasUnsavedEdits());
}

}  // namespace
}  // namespace settest
