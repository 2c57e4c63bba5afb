#pragma once
// What the settings screen's tests share: the environment tests' program folder, manual clock,
// UI driver and link towards a stand-in audio server (the link runs no threads: controller frames
// stay in its queue, where the test reads them), plus the files of the device page, the model
// loaded from them, the settings screen on the host window and remote clients listening.
#include <string>
#include <vector>

#include "common/wire/LinkFrame.h"
#include "common/wire/Que.h"
#include "console/link/tests/link_view.h"
#include "console/settings/SettingWnd.h"
#include "console/shell/tests/environment_fixture.h"

namespace settest {

using Bytes = std::vector<BYTE>;

class SettingsTest : public envtest::EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    for (int id : {4, 19, 25}) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    std::string language = "[ENG]\n";
    for (int n : {9, 59, 60, 86, 87, 88, 89, 118, 145}) language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    WriteIni("Device_Cfg",
             "[SOURCE 1]\nUse=1\nType=0\nPort=1\nName=CD one\nOrder1=1\nOrder2=2\nOrder3=3\nOrder4=4\nOrder5=5\n"
             "Order6=6\nOrder7=7\nOrder8=8\n[SOURCE 2]\nUse=1\nType=4\nPort=2\nName=Tuner\n[INPUT LEVEL]\nCH1=7\n");
    WriteIni("Zone_Cfg",
             "[ZONE]\nTotal=3\n[Zone 1]\nout=0\nLumo=0\nname=Hall\nindex=0\n[Zone 2]\nout=1\nLumo=0\nname=Lobby\n"
             "index=1\n[Zone 3]\nout=1\nLumo=2\nname=Yard\nindex=4\n[Brak Info 1]\nuse=0\nindex=-1\n");
    WriteIni("Monitoring_Cfg", "[PD]\nUse=1\nCount=2\n[SC]\nUse=1\nCount=3\n[SC 2]\nChannelCnt=16\n");
    auto& sc = g_SystemConfig;
    sc.m_nLumoFaultCount = 3;
    for (auto& channel : sc.m_OutputChannels) channel.wState = 0;
    for (auto& name : sc.m_ZoneNames)
      if (!name) name = new wchar_t[ZONE_NAME_CHARS]();
    sc.LoadSources();
    sc.LoadZones();
    sc.LoadBrakInfo();
    sc.LoadMonitoring();
    sc.BuildRMRouting();  // as the start-up leaves it
    auto& gc = g_GrolbalControl;
    for (auto& flag : gc.m_bSendTable) flag = 0;
    gc.m_bRemoteServer = 1;
    sc.m_OnAirList.RemoveAll();
    sc.m_OnAirList.Add(_connect_info{});
    // The main view takes what the link's receiver hands over.
    ASSERT_TRUE(view_.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    view_.net = net_.get();
    net_->m_hWndView = view_.GetSafeHwnd();
  }
  void TearDown() override {
    screen_.reset();
    net_->m_hWndView = nullptr;
    view_.DestroyWindow();
    g_SystemConfig.m_OnAirList.RemoveAll();
    g_GrolbalControl.m_bRemoteServer = 0;
    for (int id : {4, 19, 25}) g_INIManager.SetFilePath(id, CString());
    EnvTest::TearDown();
  }

  // The screen as the main view makes it at start-up and shows it.
  CSettingWnd& Open() {
    screen_ = std::make_unique<CSettingWnd>();
    EXPECT_TRUE(screen_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 87, 1280, 768), &host_, CSettingWnd::kControlId));
    screen_->m_pNetwork = net_.get();
    screen_->CreateControls();
    screen_->m_bDraw = 1;
    screen_->ShowWindow(SW_SHOW);
    screen_->ShowCurrentPage();
    ui_->Pump();
    Sent();
    server_.Drain(30);
    return *screen_;
  }
  CSettings_Device_Wnd& Device() { return screen_->m_DeviceWnd; }
  CSettings_Device_Input_Wnd& Inputs() { return screen_->m_DeviceWnd.m_InputWnd; }
  CSettings_Device_Output_Wnd& Outputs() { return screen_->m_DeviceWnd.m_OutputWnd; }

  void ClickTab(int tab) { Click(*screen_, 80 + 150 * tab, 40); }
  void ClickSave() { Click(*screen_, 1200, 30); }
  // A click on the device page (page coordinates) or one of its sub-pages (their coordinates).
  void ClickPage(int x, int y) { Click(Device(), x, y); }
  // The outputs run a rubber band on a press: the press and the release are queued before the
  // band's loop takes them.
  void ClickOutputs(int x, int y) {
    const CPoint at = ktest::UiDriver::ToScreen(Outputs().GetSafeHwnd(), CPoint(x, y));
    clock_.Advance(1000);  // no double-click
    kui::InjectMouseMove(at);
    kui::InjectMouseButton(at, VK_LBUTTON, true);
    kui::InjectMouseButton(at, VK_LBUTTON, false);
    ui_->Pump();
  }
  void ClickInputs(int x, int y) { Click(Inputs(), x, y); }
  void ShowOutputs() { ClickPage(300, 130); }

  // The controller frames queued since the last call: their command bytes.
  std::vector<int> Sent() {
    std::vector<int> out;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_->m_pQueue && net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.push_back(length > 14 ? buf[14] : -1);
    return out;
  }
  // The remote clients' notices since the last call: their opcodes.
  std::vector<int> Notices() {
    std::vector<int> out;
    for (const Bytes& d : server_.Drain(30))
      if (d.size() >= 10 && d[0] == FRAME_REMOTE) out.push_back(d[8]);
    return out;
  }
  std::vector<int> Flags() {
    std::vector<int> out;
    for (int i = 0; i < SEND_TABLE_COUNT; ++i)
      if (g_GrolbalControl.m_bSendTable[i]) out.push_back(i);
    return out;
  }
  // A save with a folder standing at the INI file's path: one box says the file could not be
  // written and names it, and nothing goes to the controller or the remote clients.
  void SaveWithFileBlocked(const CString& file) {
    ktest::FolderInPlace folder(dir_ / "INI" / (kbase::WideToUtf8(file.GetString()) + ".QXF"));
    ClickSave();
    const std::vector<CString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find(L"could not be written"), -1) << boxes[0].GetString();
    EXPECT_NE(boxes[0].Find(file), -1) << boxes[0].GetString();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Flags().empty());
    EXPECT_TRUE(Notices().empty());
  }
  std::string FileBytes(const std::string& name) { return ktest::ReadFile(dir_ / "INI" / (name + ".QXF")); }

  std::unique_ptr<CSettingWnd> screen_;
  klinktest::CLinkViewWnd view_;
};

}  // namespace settest
