// The weekly schedule on disk: Scheduler_Cfg, the day files, the week-save thread, the week lock
// and the schedule source check.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/ModelRollback.h"
#include "console/config/ScheduleServices.h"
#include "console/config/tests/model_fixture.h"
#include "platform/sys/thread.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/dialog.h"

namespace {

using kmodeltest::ModelTest;

constexpr int kSchedulerCfg = 12, kSchMp3Cfg = 23, kSUN = 26, kMON = 27, kWED = 29;
constexpr int kWholeWeekSave = 7;  // a save day that is no weekday: Scheduler_Cfg and every day

std::vector<CString> Sections(const CString& path) {
  std::vector<wchar_t> buf(1 << 16);
  GetPrivateProfileStringW(nullptr, nullptr, L"", buf.data(), static_cast<DWORD>(buf.size()), path);
  std::vector<CString> names;
  for (const wchar_t* p = buf.data(); *p; p += std::wcslen(p) + 1) names.emplace_back(p);
  return names;
}

std::unique_ptr<_week_schedule> NewWeek() { return std::make_unique<_week_schedule>(); }

// A full week of 80 entries a day, every kind of entry, Korean texts, in the form a load gives
// back: counts equal to the flags set, the track of a play-list entry the low 8 bits of its list.
std::unique_ptr<_week_schedule> FullWeek() {
  static const BYTE kTypes[] = {0, 80, 99, 1, 2, 3, 4, 5};
  auto week = NewWeek();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    week->nListNum[d] = MAX_SCHEDULE_ENTRY;
    for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) {
      _scheduler_list2& e = week->List[n][d];
      const int k = d * MAX_SCHEDULE_ENTRY + n;
      std::swprintf(e.szName, 32, L"아침 방송 %d-%d", d, n);
      e.byStartHour = static_cast<BYTE>(n % 24);
      e.byStartMin = static_cast<BYTE>(k % 60);
      e.byStartSec = static_cast<BYTE>(d * 7 % 60);
      e.byEndHour = static_cast<BYTE>((n + 1) % 24);
      e.byEndMin = static_cast<BYTE>((k + 3) % 60);
      e.byEndSec = 59;
      e.wSource = static_cast<WORD>(k % 1024);
      e.byType = kTypes[k % 8];
      const bool list = e.byType == 0 || e.byType == 80;
      std::swprintf(e.szFile, 260, L"D:\\음원\\노래 %d.mp3", k);
      if (list) {
        e.nListIndex = 1 + k % MAX_PLAY_LIST;
        e.byTrack = static_cast<BYTE>(e.nListIndex);
      } else {
        e.byTrack = static_cast<BYTE>(1 + k % 99);
      }
      for (int z = k % 5; z < MAX_ZONE; z += 3 + k % 11) {
        e.bZone[z] = 1;
        ++e.byZoneCnt;
      }
      for (int g = k % 4; g < MAX_GROUP; g += 5) {
        e.bGroup[g] = 1;
        ++e.byGroupCnt;
      }
    }
  }
  return week;
}

bool SameEntry(const _scheduler_list2& a, const _scheduler_list2& b) {
  return std::wcscmp(a.szName, b.szName) == 0 && a.byStartHour == b.byStartHour && a.byStartMin == b.byStartMin &&
         a.byStartSec == b.byStartSec && a.byEndHour == b.byEndHour && a.byEndMin == b.byEndMin &&
         a.byEndSec == b.byEndSec && a.wSource == b.wSource && a.byType == b.byType && a.byZoneCnt == b.byZoneCnt &&
         a.byGroupCnt == b.byGroupCnt && a.byTrack == b.byTrack && std::memcmp(a.bZone, b.bZone, MAX_ZONE) == 0 &&
         std::memcmp(a.bGroup, b.bGroup, MAX_GROUP) == 0 && std::wcscmp(a.szFile, b.szFile) == 0 &&
         a.nListIndex == b.nListIndex;
}

void ExpectSameWeek(const _week_schedule& a, const _week_schedule& b) {
  for (int d = 0; d < WEEK_DAYS; ++d) {
    EXPECT_EQ(a.nListNum[d], b.nListNum[d]) << "day " << d;
    for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) {
      EXPECT_TRUE(SameEntry(a.List[n][d], b.List[n][d])) << "day " << d << " entry " << n;
    }
  }
}

// Runs the week-save thread the way the scheduler screen does and polls its end every 200 ms on
// the manual clock.
int SaveOnThread(CSystemConfig& model, int day) {
  model.m_nSaveDay = day;
  model.m_nSaveZoneLimit = model.ZoneLimit();
  EXPECT_TRUE(StartSaveSchedulerThread(&model));
  int polls = 0;
  DWORD code = 0;
  while (GetExitCodeThread(g_hSaveThread, &code) && code == STILL_ACTIVE) {
    Sleep(200);
    ++polls;
  }
  EXPECT_EQ(code, 0u);
  return polls;
}

TEST_F(ModelTest, SchedulerSwitchesAndHolidays) {
  // No Scheduler_Cfg: enabled, not paused, no holidays; the zone-list migration marks the file.
  model_->LoadScheduler();
  EXPECT_EQ(model_->m_bScheduleEnable, 1);
  EXPECT_EQ(model_->m_bSchedulePause, 0);
  EXPECT_EQ(model_->m_Holidays.GetSize(), 0);
  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Version"), L"1");

  // Only 1 counts as set; holiday 101 is the 1st of January; a key missing within the count is
  // no holiday.
  WriteUtf16(kSchedulerCfg,
             "[Schedule]\r\nEnable=2\r\nPause=2\r\nVersion=1\r\n"
             "[Holiday]\r\nCnt=3\r\n1=101\r\n3=1225\r\n");
  model_->LoadScheduler();
  EXPECT_EQ(model_->m_bScheduleEnable, 0);
  EXPECT_EQ(model_->m_bSchedulePause, 0);
  ASSERT_EQ(model_->m_Holidays.GetSize(), 2);
  const int expected[2][2] = {{1, 1}, {12, 25}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(model_->m_Holidays[i].wMonth, expected[i][0]);
    EXPECT_EQ(model_->m_Holidays[i].wDay, expected[i][1]);
    EXPECT_EQ(model_->m_Holidays[i].wYear, 0);
  }
  EXPECT_TRUE(model_->IsHoliday(12, 25));
  EXPECT_FALSE(model_->IsHoliday(12, 24));

  model_->m_bSchedulePause = 1;
  model_->SaveScheduler();
  EXPECT_EQ(ktest::ReadFile(NativePath(kSchedulerCfg)).substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Sections(FilePath(kSchedulerCfg)), (std::vector<CString>{L"Schedule", L"Holiday"}));
  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Enable"), L"0");
  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Pause"), L"1");
  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Version"), L"1");
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"Cnt"), L"2");
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"1"), L"0101");
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"2"), L"1225");
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"3"), L"<missing>");

  model_->SetHolidays(CArray<SYSTEMTIME>());
  model_->SaveScheduler();
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"Cnt"), L"0");
  EXPECT_EQ(Value(kSchedulerCfg, L"Holiday", L"1"), L"<missing>");
}

TEST_F(ModelTest, DayFileEntriesReadWithTheirLimits) {
  const std::string longName(40, 'N'), longFile(300, 'F');
  WriteUtf16(kSchedulerCfg, "[Schedule]\r\nVersion=1\r\n");
  WriteUtf16(kSUN,
             "[SUN]\r\nList_num=7\r\n"
             "[SUN 0]\r\nName=" + longName + "\r\n"
             "[SUN 1]\r\nName=라디오\r\nStart_Time=7:5\r\nEnd_Time=23:59:59\r\nSource=70000\r\nType=257\r\n"
             "FILE=" + longFile + "\r\nTrack=3\r\nGroup_cnt=4\r\nGROUP=0,31,40\r\n"
             "Zone_cnt=3\r\nZONE=0102000000000000000000000000000000000080\r\nList_Index=77\r\n"
             "[SUN 2]\r\nType=0\r\nTrack=300\r\nList_Index=300\r\nZone_cnt=1\r\n"
             "ZONE=0102000000000000000000000000000000000080\r\n"
             "[SUN 3]\r\nType=80\r\nZone_cnt=2\r\nZONE=0000000000000000000000000000000000000000\r\n"
             "[SUN 4]\r\n"  // no key: every default
             "[SUN 5]\r\nStart_Time=25:61:300\r\nZone_cnt=2\r\nZONE=1,3\r\n"
             "[SUN 6]\r\nGroup_cnt=2\r\nGROUP=5\r\nZone_cnt=9\r\nZONE=ff00000000000000000000000000000000000000\r\n");
  model_->m_nZoneCount = 100;
  model_->m_WeekSchedule[10][0].bZone[3] = 1;  // replaced by the load
  model_->m_nListNum[1] = 12;
  model_->LoadScheduler();
  const CSystemConfig& m = *model_;
  EXPECT_EQ(m.m_nListNum[0], 7);
  EXPECT_EQ(m.m_nListNum[1], 0);  // no day file: an empty day
  EXPECT_EQ(m.m_WeekSchedule[10][0].bZone[3], 0);

  const _scheduler_list2& e0 = m.m_WeekSchedule[0][0];
  EXPECT_EQ(std::wstring(e0.szName), std::wstring(31, L'N'));
  EXPECT_EQ(e0.byStartHour + e0.byStartMin + e0.byStartSec + e0.byEndHour + e0.byEndMin + e0.byEndSec, 0);
  EXPECT_EQ(e0.byType, 0);
  EXPECT_EQ(e0.nListIndex, 0);
  EXPECT_EQ(e0.szFile[0], L'\0');

  const _scheduler_list2& e1 = m.m_WeekSchedule[1][0];
  EXPECT_STREQ(e1.szName, L"라디오");
  EXPECT_EQ((std::vector<int>{e1.byStartHour, e1.byStartMin, e1.byStartSec}), (std::vector<int>{7, 5, 0}));
  EXPECT_EQ((std::vector<int>{e1.byEndHour, e1.byEndMin, e1.byEndSec}), (std::vector<int>{23, 59, 59}));
  EXPECT_EQ(e1.wSource, 70000 & 0xFFFF);
  EXPECT_EQ(e1.byType, 1);  // 257 in 8 bits
  EXPECT_EQ(std::wstring(e1.szFile), std::wstring(259, L'F'));
  EXPECT_EQ(e1.byTrack, 3);
  EXPECT_EQ(e1.nListIndex, 0);  // not read for a tuner preset
  EXPECT_EQ(e1.byGroupCnt, 3);  // the pieces the list holds, whatever "Group_cnt" says
  EXPECT_EQ(e1.bGroup[0] + e1.bGroup[31], 2);  // 40 names no group
  EXPECT_EQ(e1.byZoneCnt, 3);
  EXPECT_EQ(e1.bZone[0] + e1.bZone[9], 2);
  EXPECT_EQ(e1.bZone[159], 0);  // at or above the zone count

  const _scheduler_list2& e2 = m.m_WeekSchedule[2][0];
  EXPECT_EQ(e2.nListIndex, 300);
  EXPECT_EQ(e2.byTrack, 44);  // 300 in 8 bits
  EXPECT_EQ(e2.bZone[0] + e2.bZone[9], 2);  // every zone the bitmap holds, whatever "Zone_cnt" says
  EXPECT_EQ(e2.byZoneCnt, 3);

  int zones3 = 0;
  for (BYTE z : m.m_WeekSchedule[3][0].bZone) zones3 += z;
  EXPECT_EQ(zones3, 0);
  EXPECT_STREQ(m.m_WeekSchedule[4][0].szName, L"List 1");
  // Out-of-range times are kept in 8 bits; a comma list that is no bitmap is taken as it stands.
  const _scheduler_list2& e5 = m.m_WeekSchedule[5][0];
  EXPECT_EQ((std::vector<int>{e5.byStartHour, e5.byStartMin, e5.byStartSec}), (std::vector<int>{25, 61, 300 & 0xFF}));
  EXPECT_EQ(e5.bZone[1] + e5.bZone[3], 2);
  const _scheduler_list2& e6 = m.m_WeekSchedule[6][0];
  EXPECT_EQ(e6.bGroup[5], 1);
  for (int z = 0; z < 8; ++z) EXPECT_EQ(e6.bZone[z], 1) << z;
  EXPECT_EQ(m.m_WeekSchedule[7][0].szName[0], L'\0');
}

TEST_F(ModelTest, DayFileReadsAtMostEightyEntries) {
  std::string text = "[MON]\r\nList_num=90\r\n";
  for (int n = 0; n < 90; ++n) text += "[MON " + std::to_string(n) + "]\r\nName=E" + std::to_string(n) + "\r\n";
  WriteUtf16(kSchedulerCfg, "[Schedule]\r\nVersion=1\r\n");
  WriteUtf16(kMON, text);
  model_->LoadScheduler();
  EXPECT_EQ(model_->m_nListNum[1], MAX_SCHEDULE_ENTRY);
  EXPECT_STREQ(model_->m_WeekSchedule[79][1].szName, L"E79");
  EXPECT_EQ(model_->m_WeekSchedule[79][2].szName[0], L'\0');  // the next column is untouched
}

TEST_F(ModelTest, DayFileWrittenInItsFormat) {
  model_->m_nZoneCount = 160;
  auto week = NewWeek();
  week->nListNum[0] = 3;
  _scheduler_list2& a = week->List[0][0];
  std::wcscpy(a.szName, L"점심");
  a.byStartHour = 7;
  a.byStartMin = 5;
  a.byType = 0;
  a.nListIndex = 300;
  a.byTrack = 9;
  a.bZone[0] = a.bZone[9] = a.bZone[159] = 1;
  a.bGroup[0] = a.bGroup[31] = 1;
  a.byZoneCnt = 99;  // counted again by the writer
  _scheduler_list2& b = week->List[1][0];
  b.byType = 1;
  b.byTrack = 3;
  b.nListIndex = 0;
  std::wcscpy(b.szFile, L"Tuner:Preset 3");
  week->List[2][0].byType = 99;
  week->List[2][0].bZone[150] = 1;  // above the zone count set below
  model_->SetWeekSchedule(*week);
  model_->SaveSchedulerSUN();
  EXPECT_EQ(ktest::ReadFile(NativePath(kSUN)).substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Sections(FilePath(kSUN)), (std::vector<CString>{L"SUN", L"SUN 0", L"SUN 1", L"SUN 2"}));

  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"SUN", L"List_num", L"3"},
      {L"SUN 0", L"Name", L"점심"},
      {L"SUN 0", L"Start_Time", L"07:05:00"},
      {L"SUN 0", L"End_Time", L"00:00:00"},
      {L"SUN 0", L"Track", L"300"},
      {L"SUN 0", L"List_Index", L"300"},
      {L"SUN 0", L"Group_cnt", L"2"},
      {L"SUN 0", L"GROUP", L"0,31"},
      {L"SUN 0", L"Zone_cnt", L"3"},
      {L"SUN 0", L"ZONE", L"0102000000000000000000000000000000000080"},
      {L"SUN 1", L"Track", L"3"},
      {L"SUN 1", L"List_Index", L"0"},
      {L"SUN 1", L"FILE", L"Tuner:Preset 3"},
      {L"SUN 1", L"GROUP", L""},
      {L"SUN 1", L"Zone_cnt", L"0"},
      {L"SUN 1", L"ZONE", L"0000000000000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(kSUN, c.section, c.key), c.value) << CString(c.section).ToUtf8() << " " << CString(c.key).ToUtf8();
  }

  // Zones at or above the zone count are neither listed nor counted.
  model_->m_nZoneCount = 100;
  model_->SaveSchedulerSUN();
  EXPECT_EQ(Value(kSUN, L"SUN 0", L"ZONE"), L"0102000000000000000000000000000000000000");
  EXPECT_EQ(Value(kSUN, L"SUN 0", L"Zone_cnt"), L"2");
  EXPECT_EQ(Value(kSUN, L"SUN 2", L"Zone_cnt"), L"0");

  // An empty day still gets its count section.
  model_->SaveSchedulerSAT();
  EXPECT_EQ(Sections(g_INIManager.GetFilePath(32)), (std::vector<CString>{L"SAT"}));
  EXPECT_EQ(Value(32, L"SAT", L"List_num"), L"0");
}

TEST_F(ModelTest, FullWeekRoundTripsThroughTheWeekSaveThread) {
  model_->m_nZoneCount = MAX_ZONE;
  auto week = FullWeek();
  model_->SetWeekSchedule(*week);
  WriteUtf16(kSchedulerCfg, "[Schedule]\r\nVersion=1\r\n");
  EXPECT_GE(SaveOnThread(*model_, 7), 0);
  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Version"), L"1");

  Restart();
  model_->m_nZoneCount = MAX_ZONE;
  model_->LoadScheduler();
  auto loaded = NewWeek();
  model_->GetWeekSchedule(*loaded);
  ExpectSameWeek(*loaded, *week);
}

TEST_F(ModelTest, WeekSaveThreadWritesOneDayOrTheWeek) {
  model_->m_nZoneCount = MAX_ZONE;
  model_->SetWeekSchedule(*FullWeek());
  SaveOnThread(*model_, 3);
  EXPECT_FALSE(std::filesystem::exists(NativePath(kSchedulerCfg)));
  for (int id = kSUN; id <= 32; ++id) EXPECT_EQ(std::filesystem::exists(NativePath(id)), id == kWED) << id;
  SaveOnThread(*model_, 9);
  EXPECT_TRUE(std::filesystem::exists(NativePath(kSchedulerCfg)));
  for (int id = kSUN; id <= 32; ++id) EXPECT_TRUE(std::filesystem::exists(NativePath(id))) << id;
}

// The zone page saves a new zone count while the week is written: the save keeps to the zones
// of its request.
TEST_F(ModelTest, TheWeekSaveWritesTheZonesOfItsRequestWhileTheZonePageChangesTheCount) {
  constexpr int kZones = 40;
  auto week = FullWeek();
  for (int day : {kWholeWeekSave, 0, 3, 6, kWholeWeekSave}) {
    SCOPED_TRACE(day);
    model_->m_nZoneCount = kZones;
    model_->m_pSaveWeek = week.get();
    model_->m_nSaveDay = day;
    model_->m_nSaveZoneLimit = model_->ZoneLimit();
    ASSERT_TRUE(StartSaveSchedulerThread(model_.get()));
    DWORD code = STILL_ACTIVE;
    for (int i = 0; code == STILL_ACTIVE; ++i) {
      model_->m_nZoneCount = i % 2 ? MAX_ZONE : kZones;
      GetExitCodeThread(g_hSaveThread, &code);
    }
    EXPECT_EQ(code, 0u);
    model_->m_pSaveWeek = nullptr;

    model_->m_nZoneCount = MAX_ZONE;
    model_->LoadScheduler();
    auto saved = NewWeek();
    model_->GetWeekSchedule(*saved);
    for (int d = 0; d < WEEK_DAYS; ++d) {
      if (day != kWholeWeekSave && d != day) continue;
      ASSERT_EQ(saved->nListNum[d], MAX_SCHEDULE_ENTRY) << d;
      for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) {
        const _scheduler_list2& e = saved->List[n][d];
        for (int z = 0; z < MAX_ZONE; ++z)
          ASSERT_EQ(e.bZone[z], z < kZones ? week->List[n][d].bZone[z] : 0) << d << " " << n << " " << z;
      }
    }
  }
}

TEST_F(ModelTest, LoadAllReadsTheScheduleListsAndFireTablesInTheirPlaces) {
  constexpr int kZoneCfg = 4, kFireCfg = 17, kMp3List = 18;
  WriteUtf16(kZoneCfg,
             "[ZONE]\r\nTotal=2\r\n[Zone 1]\r\nout=0\r\nLumo=1\r\nindex=0\r\n"
             "[Zone 2]\r\nout=0\r\nLumo=1\r\nindex=1\r\n");
  WriteUtf16(kSchedulerCfg, "[SUN]\r\nList_num=1\r\n[SUN 0]\r\nZone_cnt=2\r\nZONE=1,3\r\n");  // no Version yet
  WriteUtf16(kSUN, "[SUN]\r\nList_num=1\r\n[SUN 0]\r\nName=아침\r\nZone_cnt=3\r\n"
                   "ZONE=0700000000000000000000000000000000000000\r\n");
  WriteUtf16(kMp3List, "[Total]\r\nCount=1\r\n[FILE]\r\n0=a.mp3\r\n1=old.mp3\r\n");
  WriteUtf16(kSchMp3Cfg, "[5]\r\nCount=1\r\n0=C:\\a.mp3\r\n1=C:\\b.mp3\r\n");
  WriteUtf16(kFireCfg, "[FIRE]\r\nCount=1\r\n[FIRE 1]\r\nLumo=1\r\nOffset=2\r\nZone_cnt=2\r\nZONE=1,5\r\n");
  model_->LoadAll();
  const CSystemConfig& m = *model_;

  EXPECT_EQ(Value(kSchedulerCfg, L"Schedule", L"Version"), L"1");
  EXPECT_EQ(Value(kSchedulerCfg, L"SUN 0", L"ZONE"), L"0a00000000000000000000000000000000000000");
  EXPECT_EQ(m.m_nListNum[0], 1);
  EXPECT_STREQ(m.m_WeekSchedule[0][0].szName, L"아침");
  EXPECT_EQ(m.m_WeekSchedule[0][0].bZone[0] + m.m_WeekSchedule[0][0].bZone[1], 2);  // zones of the installation only
  EXPECT_EQ(m.m_WeekSchedule[0][0].bZone[2], 0);
  EXPECT_EQ(m.m_nScenarioNumber, 16);  // one Lumo unit in use
  EXPECT_STREQ(m.m_ScenarioTable[0].szName, L"Sensor 1");
  EXPECT_EQ(m.m_Mp3List.GetSize(), 2);  // the keys the file holds, whatever "Count" says
  EXPECT_EQ(Value(kMp3List, L"FILE", L"1"), L"old.mp3");
  EXPECT_EQ(Value(kMp3List, L"Total", L"Count"), L"2");  // rewritten at every start
  EXPECT_EQ(m.m_bOutputMixing, 1);
  EXPECT_EQ(m.m_FireInputs[1][2].bConfigured, 1);
  EXPECT_EQ(m.m_FireInputs[1][2].bZone[1], 1);
  EXPECT_EQ(m.m_FireInputs[1][2].bZone[5], 0);
  EXPECT_EQ(m.m_FireInputs[3][7].nLumo * 16 + m.m_FireInputs[3][7].nOffset, 55);  // its own place
  EXPECT_EQ(Value(kSchMp3Cfg, L"5", L"1"), L"C:\\b.mp3");  // compacted last, every file kept
  EXPECT_EQ(Value(kSchMp3Cfg, L"5", L"Count"), L"2");
  EXPECT_EQ(Value(kSchMp3Cfg, L"599", L"Count"), L"0");
}

// A week in which every entry, every count and every holiday carries the generation number, so
// a copy mixing two generations shows.
void FillGeneration(_week_schedule& week, CArray<SYSTEMTIME>& holidays, int gen) {
  for (int d = 0; d < WEEK_DAYS; ++d) {
    week.nListNum[d] = gen;
    for (int n = 0; n < MAX_SCHEDULE_ENTRY; ++n) {
      week.List[n][d].nListIndex = gen;
      week.List[n][d].byType = 0;
      std::swprintf(week.List[n][d].szName, 32, L"G%d", gen);
    }
  }
  holidays.RemoveAll();
  for (int i = 0; i < gen; ++i) holidays.Add(SYSTEMTIME{0, static_cast<WORD>(gen), 0, static_cast<WORD>(gen), 0, 0, 0, 0});
}

// With countedOnly, only the entries in use (what a save writes) are looked at.
bool OneGeneration(const _week_schedule& week, bool countedOnly = false) {
  const int gen = week.nListNum[0];
  for (int d = 0; d < WEEK_DAYS; ++d) {
    if (week.nListNum[d] != gen) return false;
    for (int n = 0; n < (countedOnly ? gen : MAX_SCHEDULE_ENTRY); ++n) {
      if (week.List[n][d].nListIndex != gen) return false;
    }
  }
  return true;
}

TEST_F(ModelTest, ReadersAndTheSaveNeverSeeAHalfChangedWeek) {
  model_->m_nZoneCount = MAX_ZONE;
  auto a = NewWeek(), b = NewWeek();
  CArray<SYSTEMTIME> ha, hb;
  FillGeneration(*a, ha, 1);
  FillGeneration(*b, hb, 2);
  model_->SetWeekSchedule(*a);
  model_->SetHolidays(ha);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    auto copy = NewWeek();
    CArray<SYSTEMTIME> holidays;
    while (!stop) {
      model_->GetWeekSchedule(*copy);
      if (!OneGeneration(*copy)) ++torn;
      model_->GetHolidays(holidays);
      for (const SYSTEMTIME& h : holidays) {
        if (h.wMonth != holidays.GetSize()) ++torn;
      }
      ++reads;
    }
  });

  // The whole week is saved while the user-interface thread keeps replacing the table.
  model_->m_nSaveDay = 7;
  model_->m_nSaveZoneLimit = model_->ZoneLimit();
  ASSERT_TRUE(StartSaveSchedulerThread(model_.get()));
  DWORD code = STILL_ACTIVE;
  for (int i = 0; code == STILL_ACTIVE || i < 200; ++i) {
    model_->SetWeekSchedule(i % 2 ? *a : *b);
    model_->SetHolidays(i % 2 ? ha : hb);
    GetExitCodeThread(g_hSaveThread, &code);
  }
  while (reads < 50) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);

  // The files hold one generation, the same for every day.
  Restart();
  model_->m_nZoneCount = MAX_ZONE;
  model_->LoadScheduler();
  auto saved = NewWeek();
  model_->GetWeekSchedule(*saved);
  EXPECT_TRUE(OneGeneration(*saved, true));
}

// ---- The schedule source check ----

class SourceCheckTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    driver_ = std::make_unique<ktest::UiDriver>(&clock_);
    english_ = g_GrolbalControl.m_bEnglish;
    g_GrolbalControl.m_bEnglish = 1;
    for (const char* name : {"a.mp3", "b.mp3", "Song.mp3"}) ktest::WriteFile(dir_ / "Music" / name, "x");
  }
  void TearDown() override {
    driver_.reset();
    g_GrolbalControl.m_bEnglish = english_;
    ModelTest::TearDown();
  }
  // Paths as the console stores them, with backslashes.
  std::string Music(const char* name) const { return dir_.str() + "\\Music\\" + name; }
  // Entry n of day d playing play list list with the given file text.
  void Entry(_week_schedule& week, int d, int n, BYTE type, int list, const wchar_t* file) {
    if (week.nListNum[d] < n + 1) week.nListNum[d] = n + 1;
    week.List[n][d].byType = type;
    week.List[n][d].nListIndex = list;
    std::wcscpy(week.List[n][d].szFile, file);
    week.List[n][d].bZone[0] = 1;  // plays somewhere
  }

  // The one message box shown since the last call.
  ktest::ModalRecord Report() {
    EXPECT_EQ(driver_->Shown().size(), 1u);
    ktest::ModalRecord shown = driver_->Shown().empty() ? ktest::ModalRecord{} : driver_->Shown().back();
    driver_->ClearShown();
    return shown;
  }

  std::unique_ptr<ktest::UiDriver> driver_;
  int english_ = 0;
};

TEST_F(SourceCheckTest, ReportsEachEntryWhosePlayListIsNotSound) {
  WriteUtf16(kSchMp3Cfg,
             "[1]\r\nCount=0\r\n"
             "[2]\r\nCount=2\r\n0=" + Music("a.mp3") + "\r\n1=" + Music("b.mp3") + "\r\n"
             "[3]\r\nCount=3\r\n0=" + Music("a.mp3") + "\r\n1=" + Music("gone1.mp3") + "\r\n2=" + Music("gone2.mp3") + "\r\n"
             "[4]\r\nCount=1\r\n0=" + Music("Song.mp3") + "\r\n"
             "[5]\r\nCount=1\r\n0=" + Music("missing.mp3") + "\r\n");
  auto week = NewWeek();
  Entry(*week, 1, 0, 0, 1, L"a.mp3");       // empty list: choose again
  Entry(*week, 1, 1, 1, 1, L"a.mp3");       // a tuner preset is never checked
  Entry(*week, 1, 2, 80, 2, L"a.mp3");      // sound
  Entry(*week, 3, 0, 0, 3, L"a.mp3");       // two files missing: one line
  Entry(*week, 5, 0, 80, 4, L"song.mp3");   // letter case differs: choose again
  for (int n = 0; n < 4; ++n) Entry(*week, 6, n, 2, 0, L"CD:Track 1");  // CD tracks are never checked
  Entry(*week, 6, 4, 0, 5, L"missing.mp3"); // the first file is missing
  Entry(*week, 0, 0, 0, 77, L"x.mp3");      // no such list
  model_->SetWeekSchedule(*week);
  EXPECT_EQ(model_->CheckScheduleSources(), 0);
  ktest::ModalRecord report = Report();
  EXPECT_TRUE(report.messageBox);
  EXPECT_EQ(report.title, L"Warning");
  EXPECT_EQ(report.type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(report.text.ToUtf8(),
            CString(L"- Sunday 1. Set a new sound source to schedule.\r\n"
            L"- Monday 1. Set a new sound source to schedule.\r\n"
            L"- Wednesday 1. Scheduled source is not found. Reassign the source.\r\n"
            L"- Friday 1. Set a new sound source to schedule.\r\n"
            L"- Saturday 5. Scheduled source is not found. Reassign the source.").ToUtf8());

  g_GrolbalControl.m_bEnglish = 0;
  model_->CheckScheduleSources();
  report = Report();
  EXPECT_EQ(report.text.Left(report.text.Find(L"\r\n")), L"- 일요일 1번 스케줄 음원을 다시 지정해주시기 바랍니다.");
}

TEST_F(SourceCheckTest, NamesAnEntryThatHasNoZoneLeft) {
  WriteUtf16(22, "[ENG]\r\n288=No zone left.\r\n[KOR]\r\n288=구역 없음\r\n");
  auto week = NewWeek();
  Entry(*week, 1, 0, 1, 0, L"");
  Entry(*week, 1, 1, 1, 0, L"");
  week->List[1][1].bZone[0] = 0;  // its only zone left the layout
  Entry(*week, 2, 0, 1, 0, L"");
  week->List[0][2].bZone[0] = 0;
  week->List[0][2].bGroup[3] = 1;  // a group still reaches zones
  model_->SetWeekSchedule(*week);
  EXPECT_EQ(model_->CheckScheduleSources(), 0);
  EXPECT_EQ(Report().text, L"- Monday 2. No zone left.");
  g_GrolbalControl.m_bEnglish = 0;
  model_->CheckScheduleSources();
  EXPECT_EQ(Report().text, L"- 월요일 2. 구역 없음");
}

TEST_F(SourceCheckTest, SaysSoWhenNothingIsWrong) {
  // A path may be written with '/' as well as '\\': the file name follows the last of either.
  WriteUtf16(kSchMp3Cfg, "[2]\r\nCount=2\r\n0=" + Music("a.mp3") + "\r\n1=" + Music("b.mp3") + "\r\n"
                         "[3]\r\nCount=1\r\n0=" + dir_.str() + "/Music/Song.mp3\r\n"
                         "[4]\r\nCount=1\r\n0=" + dir_.str() + "\\Music/b.mp3\r\n");
  auto week = NewWeek();
  Entry(*week, 2, 0, 0, 2, L"a.mp3");
  Entry(*week, 3, 0, 0, 3, L"Song.mp3");
  Entry(*week, 4, 0, 80, 4, L"b.mp3");
  model_->SetWeekSchedule(*week);
  kui::SetAppTitle(L"Keldra");
  EXPECT_EQ(model_->CheckScheduleSources(), 1);
  ktest::ModalRecord report = Report();
  EXPECT_EQ(report.text, L"No problems were found.");
  EXPECT_EQ(report.title, L"Keldra");  // the application's message box
  g_GrolbalControl.m_bEnglish = 0;
  EXPECT_EQ(model_->CheckScheduleSources(), 1);
  EXPECT_EQ(Report().text, L"문제가 발견되지 않았습니다.");
}

TEST(DayNameText, LabelsInBothLanguages) {
  const int english = g_GrolbalControl.m_bEnglish;
  CString text = L"x";
  g_GrolbalControl.m_bEnglish = 1;
  GetDayNameText(3, text);
  EXPECT_EQ(text, L"- Wednesday");
  g_GrolbalControl.m_bEnglish = 0;
  GetDayNameText(6, text);
  EXPECT_EQ(text, L"- 토요일");
  GetDayNameText(7, text);
  EXPECT_TRUE(text.IsEmpty());
  g_GrolbalControl.m_bEnglish = english;
}

// What a failed save of several files puts back. A file that is there but cannot be read (a
// socket, a folder) makes Keep fail before anything is written, and the put-back never touches
// it; a file that cannot be put back is named in both logs and to the caller.
TEST_F(ModelTest, FileRollbackRefusesUnreadableFilesAndReportsWhatItCouldNotPutBack) {
  const std::filesystem::path ini = dir_.path() / "INI";
  const std::filesystem::path kept = ini / "kept.QXF", missing = ini / "missing.QXF", socket = ini / "s.sock";
  ktest::WriteFile(kept, std::string("old"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socket.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  const auto wide = [](const std::filesystem::path& p) { return CString(kbase::Utf8ToWide(p.string()).c_str()); };

  kmodel::FileRollback files;
  EXPECT_TRUE(files.Keep(wide(kept)));
  EXPECT_TRUE(files.Keep(wide(missing)));
  EXPECT_FALSE(files.Keep(wide(socket)));
  {
    ktest::FolderInPlace folder(ini / "folder.QXF");
    EXPECT_FALSE(files.Keep(wide(ini / "folder.QXF")));
  }
  ktest::WriteFile(kept, std::string("new"));
  ktest::WriteFile(missing, std::string("new"));
  EXPECT_TRUE(files.Restore());
  EXPECT_TRUE(files.NotRestored().empty());
  EXPECT_EQ(ktest::ReadFile(kept), "old");
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(std::filesystem::exists(socket)) << "a file that could not be read was taken for a missing one";
  ::close(fd);

  // A file that cannot be put back (a folder now stands at its path).
  EXPECT_TRUE(files.Keep(wide(kept)));
  const int debugMark = g_EventLog.m_arDebugText.GetSize(), eventMark = g_EventLog.m_arEventText.GetSize();
  {
    ktest::FolderInPlace blocked(kept);
    EXPECT_FALSE(files.Restore());
  }
  ASSERT_EQ(files.NotRestored().size(), 1u);
  EXPECT_EQ(files.NotRestored()[0], wide(kept));
  const auto named = [&](const CStringArray& lines, int from) {
    for (int i = from; i < lines.GetSize(); ++i)
      if (lines[i].Find(L"kept.QXF could not be put back") >= 0) return true;
    return false;
  };
  EXPECT_TRUE(named(g_EventLog.m_arDebugText, debugMark));
  EXPECT_TRUE(named(g_EventLog.m_arEventText, eventMark));
}

// A whole-week save that cannot write Wednesday's file puts back the files it replaced before;
// killed at any moment of that (writing or putting back), every file is still whole: each day is
// the old day or the new one, never a part.
TEST_F(ModelTest, AWeekSaveKilledAnywhereLeavesEveryFileWhole) {
  auto before = NewWeek();
  for (int d = 0; d < WEEK_DAYS; ++d) {
    before->nListNum[d] = 1;
    std::wcscpy(before->List[0][d].szName, L"old");
  }
  const auto after = FullWeek();
  ASSERT_TRUE(model_->SaveScheduler(before.get()));
  // Wednesday's file goes to a folder that is not there: the files before it are written and
  // then put back.
  g_INIManager.SetFilePath(kWED, kmodeltest::IniFilePath(dir_.path() / "missing", kWED));
  EXPECT_FALSE(model_->SaveScheduler(after.get()));
  for (int delayMs : {0, 2, 5, 9, 14, 20, 30}) {
    SCOPED_TRACE(delayMs);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) model_->SaveScheduler(after.get());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    kprofile::FlushCache();
    Restart();
    for (int d = 0; d < WEEK_DAYS; ++d) {
      if (d == 3) continue;
      SCOPED_TRACE(d);
      model_->LoadSchedulerDay(d);
      const auto week = NewWeek();
      model_->GetWeekSchedule(*week);
      const int count = week->nListNum[d];
      ASSERT_TRUE(count == 1 || count == MAX_SCHEDULE_ENTRY) << count;
      const _week_schedule& expected = count == 1 ? *before : *after;
      for (int n = 0; n < count; ++n) EXPECT_STREQ(week->List[n][d].szName, expected.List[n][d].szName) << n;
    }
  }
}

}  // namespace
