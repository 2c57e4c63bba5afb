#pragma once
// What the scheduler screen's tests share: the environment tests' program folder, manual clock,
// UI driver, host window and link object, with three zones on two outputs, two groups, a week
// written to the day files and loaded into the model, and the screen made and shown as the main
// view does it.
#include <unistd.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/config/ScheduleServices.h"
#include "common/wire/Que.h"
#include "console/scheduler/DlgSch_Save_Load.h"
#include "console/scheduler/Dlg_Holiday.h"
#include "console/scheduler/ManagerForScheduler.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/shell/tests/environment_fixture.h"

// Failure messages show the texts.
inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << kbase::WideToUtf8(s.GetString()) << '"'; }

namespace schedtest {

constexpr int kSchedulerCfg = 12, kSchMp3Cfg = 23, kFirstDayFile = 26;
constexpr int kWednesday = 3;

// Keeps a folder from taking new files while the object lives: read-only for a user, marked
// immutable for root. ok() is false where neither is possible.
class LockedFolder {
 public:
  explicit LockedFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      readOnly_ = ok_ = true;
      return;
    }
    ok_ = SetImmutable(true);
  }
  ~LockedFolder() {
    if (readOnly_) std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    else if (ok_) SetImmutable(false);
  }
  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) { return ktest::SetImmutable(folder_, on); }
  std::filesystem::path folder_;
  bool readOnly_ = false;
  bool ok_ = false;
};

class SchedulerTest : public envtest::EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    SetTime(9, 0, 0);  // Wednesday 2026-06-03
    for (int id : FileIds()) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    std::string language = "[ENG]\n";
    for (int n : {7, 9, 21, 61, 82, 85, 145, 192, 196}) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    WriteIni("Scheduler_Cfg", "[Schedule]\nEnable=1\nPause=0\nVersion=1\n[Holiday]\nCnt=0\n");
    WriteIni("Sch_mp3_Cfg", "[1]\nCount=3\n0=C:\\music\\a.mp3\n1=C:\\music\\b.mp3\n2=/media/usb/c.mp3\n[2]\nCount=1\n0=x.mp3\n");

    auto& sc = g_SystemConfig;
    sc.m_nZoneCount = 3;
    const wchar_t* names[3] = {L"Hall", L"Lobby", L"Yard"};
    const int outs[3] = {0, 1, 1};
    for (int z = 0; z < MAX_ZONE; ++z) sc.m_Zones[z] = _zone_info{};
    for (int z = 0; z < 3; ++z) {
      std::wcsncpy(sc.m_Zones[z].szName, names[z], 31);
      sc.m_Zones[z].nOut = outs[z];
    }
    for (auto& g : sc.m_Groups) {
      g.bUse = 0;
      g.szName[0] = 0;
      g.arZones.RemoveAll();
    }
    Group(0, L"Front", {0, 1});
    Group(1, L"Back", {1, 2});
    for (auto& out : sc.m_OutputChannels) out = _output_channel{};
    sc.SetHolidays(CArray<SYSTEMTIME>());
    sc.m_PCSchedulerList.RemoveAll();
    sc.m_Mp3SourceList.RemoveAll();
    for (auto& flag : g_GrolbalControl.m_bSendTable) flag = 0;
    week_ = std::make_unique<_week_schedule>();
    ui_->OnModal([this](const kui::ModalInfo& info) { return Modal(info); });
  }
  void TearDown() override {
    screen_.reset();
    if (g_hSaveThread) ::WaitForSingleObject(g_hSaveThread, INFINITE);
    for (int id : FileIds()) g_INIManager.SetFilePath(id, CString());
    EnvTest::TearDown();
  }
  static std::vector<int> FileIds() {
    std::vector<int> ids = {kSchedulerCfg, kSchMp3Cfg};
    for (int d = 0; d < WEEK_DAYS; ++d) ids.push_back(kFirstDayFile + d);
    return ids;
  }

  void SetTime(int h, int m, int s) {
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 6, t.wDay = 3, t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(m),
    t.wSecond = static_cast<WORD>(s);
    clock_.SetLocalTime(t);
  }
  static void Group(int g, const wchar_t* name, std::initializer_list<int> zones) {
    _group_info& group = g_SystemConfig.m_Groups[g];
    group.bUse = 1;
    std::wcsncpy(group.szName, name, 32);
    for (int z : zones) group.arZones.Add(z);
  }
  // Entry i of weekday d in week_.
  _scheduler_list2& Entry(int d, int i, const wchar_t* name, int sh, int sm, int ss, int eh, int em, int es,
                          int type = SCHEDULE_TYPE_PC, std::initializer_list<int> zones = {}, int list = 0) {
    _scheduler_list2& e = week_->List[i][d];
    e = _scheduler_list2{};
    std::wcsncpy(e.szName, name, 31);
    e.byStartHour = static_cast<BYTE>(sh), e.byStartMin = static_cast<BYTE>(sm), e.byStartSec = static_cast<BYTE>(ss);
    e.byEndHour = static_cast<BYTE>(eh), e.byEndMin = static_cast<BYTE>(em), e.byEndSec = static_cast<BYTE>(es);
    e.byType = static_cast<BYTE>(type);
    e.nListIndex = list;
    for (int z : zones) e.bZone[z] = 1;
    week_->nListNum[d] = std::max(week_->nListNum[d], i + 1);
    return e;
  }
  // week_ into the model and its files, then back from the files, as the console starts.
  void Install() {
    g_SystemConfig.m_bScheduleEnable = 1;
    g_SystemConfig.m_bSchedulePause = 0;
    g_SystemConfig.SetWeekSchedule(*week_);
    ASSERT_TRUE(g_SystemConfig.SaveScheduler());
    kprofile::FlushCache();
    g_SystemConfig.LoadScheduler();
  }

  // The screen as the main view makes it at start-up and then shows it.
  CSchedulerWnd& Open(CWnd* host = nullptr) {
    screen_ = std::make_unique<CSchedulerWnd>();
    EXPECT_TRUE(screen_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 87, 1280, 768), host ? host : &host_,
                                CSchedulerWnd::kControlId));
    screen_->m_pNetwork = net_.get();
    g_SystemConfig.GetWeekSchedule(screen_->m_Week);
    screen_->ShowWindow(SW_HIDE);
    screen_->CreateControls();
    screen_->m_ListWnd.m_bShown = 1;
    screen_->m_SetupWnd.m_bShown = 1;
    screen_->m_ListWnd.CreateList();
    screen_->m_SetupWnd.ShowEditor();
    screen_->m_bShown = 1;
    screen_->ShowWindow(SW_SHOW);
    ui_->Pump();
    Boxes();
    return *screen_;
  }
  CScheduler_List_Wnd& List() { return screen_->m_ListWnd; }
  CScheduler_Setup_Wnd& Editor() { return screen_->m_SetupWnd; }
  CString Row(int row, int column) { return List().m_pList->GetItemText(row, column); }
  int Rows() { return List().m_pList->GetItemCount(); }
  void ClickRow(int row) {
    CRect r;
    List().m_pList->GetItemRect(row, &r, LVIR_BOUNDS);
    ui_->Click(List().m_pList->GetSafeHwnd(), CPoint(60, r.CenterPoint().y));
    ui_->Pump();
  }
  void ClickEditor(int x, int y) {
    clock_.Advance(1000);  // no double-click
    ui_->Click(Editor().GetSafeHwnd(), CPoint(x, y));
    ui_->Pump();
  }
  void ClickButton(int index) {
    const CRect r = Editor().m_pButtons[index]->m_rcButton;
    ClickEditor(r.CenterPoint().x, r.CenterPoint().y);
  }
  // The zone or group row k of the editor's first page.
  void ClickZoneRow(int k) { ClickEditor(700, 65 + 20 * k); }
  void ClickGroupRow(int k) { ClickEditor(580, 65 + 20 * k); }
  // Until the week-save thread has ended and the screen has told its outcome.
  void FinishSave() {
    ASSERT_TRUE(ktest::PumpUntil([] { return !IsSaveWorkerRunning(); }, 10000));
    ui_->Advance(400);
    ui_->Pump();
  }
  std::string DayFile(int d) { return FileBytes(CINIManager::GetFileName(kFirstDayFile + d)); }
  std::string FileBytes(const CString& name) {
    return ktest::ReadFile(dir_.path() / "INI" / (std::string(kbase::WideToUtf8(name.GetString())) + ".QXF"));
  }
  // The controller frames queued since the last call: their command bytes.
  std::vector<int> Sent() {
    std::vector<int> out;
    std::vector<BYTE> buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_->m_pQueue && net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.push_back(length > 14 ? buf[14] : -1);
    return out;
  }

  // Modal dialogs: `operate_` drives a dialog; boxes are recorded and answered with answer_.
  int Modal(const kui::ModalInfo& info) {
    if (operate_ && (dynamic_cast<CDlg_Holiday*>(info.dialog) || dynamic_cast<CManagerForScheduler*>(info.dialog) ||
                     dynamic_cast<CDlgSch_Save_Load*>(info.dialog))) {
      operate_(info);
      return ktest::UiDriver::kLetRun;
    }
    return answer_;
  }

  std::unique_ptr<_week_schedule> week_;
  std::unique_ptr<CSchedulerWnd> screen_;
  std::function<void(const kui::ModalInfo&)> operate_;
  int answer_ = IDOK;
};

}  // namespace schedtest
