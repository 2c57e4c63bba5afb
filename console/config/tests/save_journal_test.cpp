// A save of several files is whole also when the program is killed half-way: the layout save
// (the new Zone_Cfg and the lists carried to the new zone numbers) is cut off after each of its
// steps in a child process, and the next start finds either every old file or every new one,
// never the new layout with the old numbers.
#include "console/config/SaveJournal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "console/config/EventLog.h"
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

}  // namespace
}  // namespace kmodeltest
