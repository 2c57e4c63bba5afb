// A save of several files is whole also when the program is killed half-way: the layout save
// (the new Zone_Cfg and the lists carried to the new zone numbers) is cut off after each of its
// steps in a child process, and the next start finds either every old file or every new one,
// never the new layout with the old numbers.
#include "console/config/SaveJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/ScheduleSets.h"
#include "console/config/ZoneCarryOver.h"
#include "console/config/tests/model_fixture.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"

namespace kmodeltest {
namespace {

constexpr int kZoneCfg = 4, kGroupCfg = 5, kPresetCfg = 7, kSchedulerMON = 27;
constexpr int kFiles[] = {kZoneCfg, kGroupCfg, kPresetCfg, kSchedulerMON};

using Bytes = std::vector<std::uint8_t>;

class SaveJournalTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Lobby, Desk and Cafe on outputs 0..2 of unit 0; the group "Front" and the preset
    // "Morning" name Desk and Cafe, Monday's "Cafe music" plays in the Cafe.
    WriteUtf16(kZoneCfg,
               "[ZONE]\r\nTotal=3\r\n[Zone 1]\r\nout=0\r\nLumo=0\r\nindex=0\r\nname=Lobby\r\n"
               "[Zone 2]\r\nout=0\r\nLumo=0\r\nindex=1\r\nname=Desk\r\n"
               "[Zone 3]\r\nout=0\r\nLumo=0\r\nindex=2\r\nname=Cafe\r\n");
    model_->LoadZones();
    std::wcscpy(model_->m_Groups[0].szName, L"Front");
    model_->m_Groups[0].bUse = 1;
    model_->m_Groups[0].arZones.Add(1);
    model_->m_Groups[0].arZones.Add(2);
    model_->m_nGroupCount = 1;
    ASSERT_TRUE(model_->SaveGroups());
    std::wcscpy(model_->m_Presets[0].szName, L"Morning");
    model_->m_Presets[0].bZone[1] = model_->m_Presets[0].bZone[2] = 1;
    model_->m_bPresetUsed[0] = 1;
    model_->m_nPresetCount = 1;
    ASSERT_TRUE(model_->SavePresets());
    _scheduler_list2& entry = model_->m_WeekSchedule[0][1];
    std::wcscpy(entry.szName, L"Cafe music");
    entry.byStartHour = 9;
    entry.byEndHour = 10;
    entry.bZone[2] = 1;
    model_->m_nListNum[1] = 1;
    ASSERT_TRUE(model_->SaveSchedulerDay(1));
    old_ = Files();
  }
  void TearDown() override {
    kmodel::FileWrites::s_afterStepForTests = nullptr;
    ModelTest::TearDown();
  }

  std::map<int, Bytes> Files() const {
    std::map<int, Bytes> files;
    for (int id : kFiles) files[id] = *kfs::ReadAll(std::wstring_view(FilePath(id).GetString()));
    return files;
  }
  void PutBack(const std::map<int, Bytes>& files) const {
    for (const auto& [id, bytes] : files)
      ASSERT_TRUE(kfs::WriteWholeFile(std::wstring_view(FilePath(id).GetString()), bytes.data(), bytes.size()));
    kprofile::FlushCache();
  }
  // The model as a start loads it from the files.
  void Reload() {
    kprofile::FlushCache();
    Restart();
    model_->LoadZones();
    model_->LoadGroups();
    model_->LoadPresets();
    model_->LoadSchedulerDay(1);
  }
  CString Journal() const { return kmodel::SaveJournalPath(); }
  bool JournalLeft() const { return kfs::Exists(std::wstring_view(Journal().GetString())); }

  // The layout save as the device page makes it: the Lobby goes, Desk and Cafe become zones 1
  // and 2; the new Zone_Cfg first, then the carried lists. Answers the number of files.
  int LayoutSave(kmodel::FileWrites& writes, std::unique_ptr<kmodel::ZoneCarryOver>& carried) {
    const int lumo[] = {0, 0}, index[] = {1, 2};
    auto zones = std::make_shared<kprofile::ProfileRewrite>(FilePath(kZoneCfg));
    zones->WriteString(L"ZONE", L"Total", L"2");
    const wchar_t* names[] = {L"Desk", L"Cafe"};
    for (int n = 0; n < 2; ++n) {
      CString section, value;
      section.Format(L"Zone %d", n + 1);
      zones->WriteString(section, L"out", L"0");
      zones->WriteString(section, L"Lumo", L"0");
      value.Format(L"%d", index[n]);
      zones->WriteString(section, L"index", value);
      zones->WriteString(section, L"name", names[n]);
    }
    writes.Add(L"Zone_Cfg", FilePath(kZoneCfg), [zones] { return zones->Commit(); });
    carried = std::make_unique<kmodel::ZoneCarryOver>(*model_, kmodel::MapZonesByPlace(*model_, lumo, index, 2));
    carried->AddWrites(writes);
    return 4;
  }

  // What a fresh start makes of the files: the zone names the group, the preset and Monday's
  // entry lead to.
  std::vector<std::wstring> LoadedPlaces() {
    Reload();
    std::vector<std::wstring> places;
    auto name = [&](int z) {
      return z >= 0 && z < model_->m_nZoneCount ? std::wstring(model_->m_Zones[z].szName) : L"<none>";
    };
    for (int z : model_->m_Groups[0].arZones) places.push_back(L"group " + name(z));
    for (int z = 0; z < MAX_ZONE; ++z)
      if (model_->m_Presets[0].bZone[z]) places.push_back(L"preset " + name(z));
    for (int z = 0; z < MAX_ZONE; ++z)
      if (model_->m_WeekSchedule[0][1].bZone[z]) places.push_back(L"monday " + name(z));
    return places;
  }

  std::map<int, Bytes> old_;
};

TEST_F(SaveJournalTest, AKillAfterAnyStepLeavesTheWholeOldOrTheWholeNewSetAtTheNextStart) {
  // The whole save once, for the new files.
  std::map<int, Bytes> fresh;
  Reload();
  {
    kmodel::FileWrites writes;
    std::unique_ptr<kmodel::ZoneCarryOver> carried;
    ASSERT_EQ(LayoutSave(writes, carried), 4);
    CString failed;
    ASSERT_TRUE(writes.Commit(failed));
    fresh = Files();
    EXPECT_FALSE(JournalLeft());
  }
  for (int id : kFiles) ASSERT_NE(fresh[id], old_[id]) << id << ": the save changes every file";
  const std::vector<std::wstring> places = {L"group Desk",  L"group Cafe",  L"preset Desk",
                                            L"preset Cafe", L"monday Cafe"};
  EXPECT_EQ(LoadedPlaces(), places);

  // Steps: 0 the journal written, 1..4 the files, 5 the journal removed.
  for (int step = 0; step <= 5; ++step) {
    SCOPED_TRACE(step);
    PutBack(old_);
    Reload();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kmodel::FileWrites::s_afterStepForTests = [step](int at) {
        if (at == step) _exit(0);
      };
      kmodel::FileWrites writes;
      std::unique_ptr<kmodel::ZoneCarryOver> carried;
      LayoutSave(writes, carried);
      CString failed;
      writes.Commit(failed);
      _exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The next start.
    kprofile::FlushCache();
    EXPECT_TRUE(kmodel::RecoverInterruptedSave());
    EXPECT_FALSE(JournalLeft());
    const std::map<int, Bytes> now = Files();
    EXPECT_EQ(now, step == 5 ? fresh : old_) << "all old, or all new once the journal is gone";
    EXPECT_EQ(LoadedPlaces(), places) << "every list names the places it named";
  }
}

TEST_F(SaveJournalTest, AFileTheSaveCreatesIsRemovedAndAJournalThatCannotBeReadTouchesNothing) {
  // A day file that did not exist: undone by its removal.
  const CString tuesday = FilePath(kSchedulerMON + 1);
  ASSERT_FALSE(kfs::Exists(std::wstring_view(tuesday.GetString())));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kmodel::FileWrites::s_afterStepForTests = [](int at) {
      if (at == 2) _exit(0);
    };
    kmodel::FileWrites writes;
    writes.Add(L"Scheduler_TUE", tuesday, [this] { return model_->SaveSchedulerDay(2); });
    writes.Add(L"Group_Cfg", FilePath(kGroupCfg), [this] {
      model_->m_Groups[0].arZones.RemoveAll();
      return model_->SaveGroups();
    });
    CString failed;
    writes.Commit(failed);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(JournalLeft());
  EXPECT_TRUE(kfs::Exists(std::wstring_view(tuesday.GetString())));
  EXPECT_TRUE(kmodel::RecoverInterruptedSave());
  EXPECT_FALSE(kfs::Exists(std::wstring_view(tuesday.GetString())));
  EXPECT_EQ(Files(), old_);

  // A damaged journal is set aside, and the files stay as they are.
  const std::string damaged = "KELDRA SAVE JOURNAL 1\n1\n1 999 " + FilePath(kGroupCfg).ToUtf8() + "\nshort";
  ASSERT_TRUE(kfs::WriteWholeFile(std::wstring_view(Journal().GetString()), damaged.data(), damaged.size()));
  EXPECT_FALSE(kmodel::RecoverInterruptedSave());
  EXPECT_FALSE(JournalLeft());
  EXPECT_TRUE(kfs::Exists(std::wstring_view((Journal() + L".bad").GetString())));
  EXPECT_EQ(Files(), old_);

  // Without its journal a save writes nothing.
  std::filesystem::remove(NativePath(0).parent_path() / "Save_Journal.jnl.bad");
  std::filesystem::create_directory(NativePath(0).parent_path() / "Save_Journal.jnl");
  kmodel::FileWrites writes;
  bool written = false;
  writes.Add(L"Group_Cfg", FilePath(kGroupCfg), [&written] { return written = true; });
  CString failed;
  EXPECT_FALSE(writes.Commit(failed));
  EXPECT_EQ(failed, CString(L"Save_Journal"));
  EXPECT_FALSE(written);
}


namespace fs = std::filesystem;
using Outcome = kmodel::RecoveryReport::Outcome;

// Runs `work` in a child process cut off (ended at once, as by a kill) after step `step` of its
// save; the child's status tells that the step was reached.
void CutOffAt(int step, const std::function<void()>& work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kmodel::FileWrites::s_afterStepForTests = [step](int at) {
      if (at == step) _exit(0);
    };
    work();
    _exit(3);  // the step was never reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save never reached step " << step;
}

// A process id no running program has.
pid_t EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// The start's undo, bounded: a FIFO it would wait on is opened from here, and the test fails.
kmodel::RecoveryReport Recover(const std::vector<fs::path>& fifos = {}) {
  kprofile::FlushCache();
  auto undo = std::async(std::launch::async, [] { return kmodel::RecoverInterruptedSave(); });
  if (undo.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the start waits on a FIFO";
    for (const fs::path& fifo : fifos) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  return undo.get();
}

std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (name.rfind("debug_", 0) == 0 || name.rfind("Log", 0) == 0) continue;  // the logs
    if (e.is_symlink()) files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) files[name] = ktest::ReadFile(e.path());
    else if (e.is_directory()) files[name] = "<folder>";
    else files[name] = "<other>";
  }
  return files;
}

// A journal as a save of the previous version wrote it: absolute paths.
std::string OldJournal(const std::vector<std::pair<std::string, std::optional<std::string>>>& files) {
  std::string j = "KELDRA SAVE JOURNAL 1\n" + std::to_string(files.size()) + "\n";
  for (const auto& [path, bytes] : files)
    j += (bytes ? "1 " + std::to_string(bytes->size()) : std::string("0 0")) + " " + path + "\n" + bytes.value_or("") + "\n";
  return j + "END\n";
}
std::string NewJournal(const std::vector<std::pair<std::string, std::optional<std::string>>>& files) {
  std::string j = OldJournal(files);
  j[20] = '2';
  return j;
}

// A journal that names anything but the files a save writes, or a link, a FIFO or a device, is
// damaged: the start touches nothing (inside or outside the installation), never waits, sets it
// aside under a name no other journal has, and says so.
TEST_F(SaveJournalTest, ACraftedJournalTouchesNothingOutsideTheInstallationNorAnythingThatIsNoPlainFile) {
  const fs::path ini = dir_.path() / "INI", outside = dir_.path() / "outside";
  const std::string victim = (outside / "victim.txt").string(), created = (outside / "created.txt").string();
  const std::string in = ini.string();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string journal;
  };
  const Case cases[] = {
      {"delete outside", [] {}, OldJournal({{victim, std::nullopt}})},
      {"create outside", [] {}, OldJournal({{created, "chosen"}})},
      {"through INI/../..", [] {}, OldJournal({{in + "/../../" + dir_.path().filename().string() + "/outside/victim.txt", std::nullopt}})},
      {"relative ..", [] {}, NewJournal({{"..\\outside\\victim.txt", std::nullopt}})},
      {"a file no save writes", [] {}, NewJournal({{"Language.QXF", std::nullopt}, {"notes.txt", "x"}})},
      {"a set name the dialog refuses", [] {}, NewJournal({{"SAVE\\a..b\\Scheduler_MON.QXF", "x"}})},
      {"a linked set folder",
       [&] {
         fs::create_directories(ini / "SAVE");
         fs::create_directory_symlink(outside, ini / "SAVE" / "Linked");
       },
       OldJournal({{in + "/SAVE/Linked/Scheduler_MON.QXF", "chosen"}})},
      {"a file that is a link", [&] { fs::create_symlink(victim, ini / "Mixing_Cfg.QXF"); },
       NewJournal({{"Mixing_Cfg.QXF", "chosen"}})},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo((ini / "Tuner_Cfg.QXF").c_str(), 0600), 0); },
       OldJournal({{in + "/Tuner_Cfg.QXF", "chosen"}})},
      {"a device (or a folder where devices cannot be made)",
       [&] {
         if (::mknod((ini / "FIRE_Cfg.QXF").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
           fs::create_directory(ini / "FIRE_Cfg.QXF");
       },
       NewJournal({{"FIRE_Cfg.QXF", "chosen"}})},
      {"a journal that is a FIFO", [&] { ASSERT_EQ(::mkfifo((ini / "Save_Journal.jnl").c_str(), 0600), 0); }, ""},
  };
  int aside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(outside);
    fs::create_directories(outside);
    ktest::WriteFile(outside / "victim.txt", "victim");
    for (const char* name : {"Mixing_Cfg.QXF", "Tuner_Cfg.QXF", "FIRE_Cfg.QXF"}) fs::remove(ini / name);
    fs::remove_all(ini / "SAVE");
    PutBack(old_);
    c.arrange();
    if (!c.journal.empty()) ktest::WriteFile(ini / "Save_Journal.jnl", c.journal);
    const auto before = FolderFiles(dir_.path());

    const kmodel::RecoveryReport report = Recover({ini / "Save_Journal.jnl", ini / "Tuner_Cfg.QXF"});
    EXPECT_EQ(report.outcome, Outcome::kDamaged);
    EXPECT_FALSE(report);
    EXPECT_EQ(FolderFiles(outside), (std::map<std::string, std::string>{{"victim.txt", "victim"}}));
    // Nothing changed but the journal, set aside beside the ones before it.
    auto after = FolderFiles(dir_.path());
    CString keptAs = L"Save_Journal.jnl.bad";
    if (aside > 0) keptAs.AppendFormat(L"%d", aside + 1);
    ++aside;
    EXPECT_EQ(report.keptAs, Journal().Left(Journal().GetLength() - 16) + keptAs);
    EXPECT_EQ(after.count("INI/" + keptAs.ToUtf8()), 1u);
    EXPECT_EQ(after["INI/" + keptAs.ToUtf8()], before.count("INI/Save_Journal.jnl") ? before.at("INI/Save_Journal.jnl") : "");
    after.erase("INI/" + keptAs.ToUtf8());
    auto expected = before;
    expected.erase("INI/Save_Journal.jnl");
    EXPECT_EQ(after, expected);
  }
}

// The journal names its files by their place in the INI folder: a copy of the installation made
// after a kill undoes its own files and never the original's; a journal of the previous version
// (absolute paths) is undone where its paths lie in this installation, and set aside elsewhere.
TEST_F(SaveJournalTest, ACopiedInstallationUndoesOnlyItsOwnFiles) {
  const fs::path copy = dir_.path() / "copy";
  auto filesOf = [](const fs::path& folder) {
    std::map<int, Bytes> files;
    for (int id : kFiles) files[id] = *kfs::ReadAll(kbase::Utf8ToWide((folder / "INI" / (CString(CINIManager::GetFileName(id)).ToUtf8() + ".QXF")).string()));
    return files;
  };
  Reload();
  CutOffAt(2, [this] {
    kmodel::FileWrites writes;
    std::unique_ptr<kmodel::ZoneCarryOver> carried;
    LayoutSave(writes, carried);
    CString failed;
    writes.Commit(failed);
  });
  const std::map<int, Bytes> mixed = Files();
  ASSERT_NE(mixed, old_);
  ASSERT_TRUE(JournalLeft());
  fs::create_directories(copy);
  fs::copy(dir_.path() / "INI", copy / "INI", fs::copy_options::recursive);

  PointIniFilesAt(copy);
  EXPECT_EQ(Recover().outcome, Outcome::kUndone);
  EXPECT_EQ(filesOf(copy), old_) << "the copy is whole";
  EXPECT_FALSE(fs::exists(copy / "INI" / "Save_Journal.jnl"));
  EXPECT_EQ(filesOf(dir_.path()), mixed) << "the original is untouched by the copy's start";
  PointIniFilesAt(dir_.path());
  EXPECT_TRUE(JournalLeft());
  EXPECT_EQ(Recover().outcome, Outcome::kUndone);
  EXPECT_EQ(Files(), old_);

  // The previous version's journal.
  const std::string groups = NativePath(kGroupCfg).string();
  ktest::WriteFile(NativePath(kGroupCfg), "new groups");
  ktest::WriteFile(dir_.path() / "INI" / "Save_Journal.jnl", OldJournal({{groups, "old groups"}}));
  fs::remove_all(copy);
  fs::create_directories(copy);
  fs::copy(dir_.path() / "INI", copy / "INI", fs::copy_options::recursive);
  PointIniFilesAt(copy);
  EXPECT_EQ(Recover().outcome, Outcome::kDamaged);
  EXPECT_EQ(ktest::ReadFile(NativePath(kGroupCfg)), "new groups");
  EXPECT_EQ(ktest::ReadFile(copy / "INI" / "Group_Cfg.QXF"), "new groups");
  PointIniFilesAt(dir_.path());
  EXPECT_EQ(Recover().outcome, Outcome::kUndone);
  EXPECT_EQ(ktest::ReadFile(NativePath(kGroupCfg)), "old groups");
}

// The week save writes Scheduler_Cfg and the seven day files in one save: a kill after any of its
// steps leaves, after the next start, the whole old week or the whole new one, and the scratch
// file of a write cut off goes.
TEST_F(SaveJournalTest, AWeekSaveCutOffLeavesTheOldWeekOrTheNewOne) {
  const fs::path ini = dir_.path() / "INI";
  auto week = [&] {
    std::vector<std::string> files;
    for (int id = 26; id <= 32; ++id) files.push_back(ktest::ReadFile(NativePath(id)));
    files.push_back(ktest::ReadFile(NativePath(12)));
    return files;
  };
  auto save = [this](int hour) {
    for (int d = 0; d < WEEK_DAYS; ++d) {
      _scheduler_list2& entry = model_->m_WeekSchedule[0][d];
      std::swprintf(entry.szName, 20, L"Day %d at %d", d, hour);
      entry.byStartHour = static_cast<BYTE>(hour);
      entry.byEndHour = static_cast<BYTE>(hour + 1);
      model_->m_nListNum[d] = 1;
    }
    model_->m_bSchedulePause = hour > 9 ? 1 : 0;
    return model_->SaveScheduler();
  };
  ASSERT_TRUE(save(9));
  const std::vector<std::string> before = week();
  ASSERT_TRUE(save(14));
  const std::vector<std::string> after = week();
  const std::string scratch = ".Scheduler_WED.QXF." + std::to_string(EndedPid()) + ".5a.3.tmp";
  // Steps: 0 the journal written, 1..8 the files, 9 the journal removed.
  for (int step = 0; step <= 9; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(save(9));
    CutOffAt(step, [&] { save(14); });
    ktest::WriteFile(ini / scratch, "half a day");
    const kmodel::RecoveryReport report = Recover();
    EXPECT_EQ(report.outcome, step == 9 ? Outcome::kNone : Outcome::kUndone);
    EXPECT_EQ(week(), step == 9 ? after : before);
    EXPECT_FALSE(JournalLeft());
    EXPECT_FALSE(fs::exists(ini / scratch));
  }
}

// A named set's save and load copy nine files in one save: a kill after any step leaves the
// live week (or the set) all as before or all copied.
TEST_F(SaveJournalTest, ASetSaveOrLoadCutOffLeavesAllOrNone) {
  std::wcsncpy(g_szAppPath, CString(kbase::Utf8ToWide(dir_.path().string())).GetString(), MAX_PATH - 1);
  const fs::path ini = dir_.path() / "INI", set = ini / "SAVE" / "Week";
  auto nine = [](const fs::path& folder) {
    std::vector<std::string> files;
    for (const wchar_t* f : kmodel::kScheduleSetFiles) files.push_back(ktest::ReadFile(folder / kbase::WideToUtf8(f)));
    return files;
  };
  auto fill = [](const fs::path& folder, const std::string& tag) {
    fs::create_directories(folder);
    for (const wchar_t* f : kmodel::kScheduleSetFiles) ktest::WriteFile(folder / kbase::WideToUtf8(f), tag + kbase::WideToUtf8(f));
  };
  struct Case {
    const char* what;
    std::function<kmodel::SetCopyResult()> copy;
    fs::path to;
    const char* from;
  } cases[] = {{"load", [] { return kmodel::LoadScheduleSetFiles(L"Week"); }, ini, "set "},
               {"save", [] { return kmodel::SaveScheduleSetFiles(L"Week"); }, set, "live "}};
  for (const Case& c : cases) {
    fill(ini, "live ");
    fill(set, "set ");
    const std::vector<std::string> before = nine(c.to);
    ASSERT_TRUE(c.copy().ok);
    const std::vector<std::string> copied = nine(c.to);
    ASSERT_NE(copied, before);
    EXPECT_EQ(copied[7], std::string(c.from) + "Sch_mp3_Cfg.QXF");
    // Steps: 0 the journal written, 1..9 the files, 10 the journal removed.
    for (int step = 0; step <= 10; ++step) {
      SCOPED_TRACE(std::string(c.what) + " cut after step " + std::to_string(step));
      fill(ini, "live ");
      fill(set, "set ");
      CutOffAt(step, [&] { c.copy(); });
      Recover();
      EXPECT_EQ(nine(c.to), step == 10 ? copied : before);
      EXPECT_FALSE(JournalLeft());
    }
  }
  g_szAppPath[0] = 0;
}

}  // namespace
}  // namespace kmodeltest
