#pragma once
// The demo installation for system tests: scripts/lay-out-demo lays the demo building out in a
// folder of the test, the controller simulator runs on a pty with the demo's source devices and
// its traffic log (zorn-sim.log in the program folder), and the console runs in the test process
// (headless) once the test calls app_obj_.InitInstance(); it starts the real audio server, which
// notes its process id. Remote PCs (remote_) are started by the tests that need them; the
// console's server takes six.
// Build rules give ORVEX_PROGRAM, ZORN_SIM_PROGRAM, KELDRA_SOURCE_DIR and KELDRA_BUILD_DIR.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/testsupport/orvex_process.h"
#include "console/shell/MyVemo_Multi.h"
#include "console/shell/MyVemo_MultiView.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"
#include "platform/ui/uihost.h"
#include "sim/controller/sim_process.h"

namespace consoletest {

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

class DemoSystem : public ::testing::Test {
 protected:
  static constexpr int kRemotePcs = 6;

  void SetUp() override {
    namespace fs = std::filesystem;
    // The demo as scripts/run lays it out, in this test's program folder.
    const std::string layOut = "KELDRA_BUILD_DIR=" + Quoted(KELDRA_BUILD_DIR) + " KELDRA_DEMO_DIR=" + Quoted(app_) +
                               " bash " + Quoted(fs::path(KELDRA_SOURCE_DIR) / "scripts" / "lay-out-demo");
    ASSERT_EQ(std::system(layOut.c_str()), 0);
    kprofile::FlushCache();
    // The audio server the console starts: the real one, noting its process id for the end.
    fs::remove(app_ / "Orvex");
    std::ofstream(app_ / "Orvex") << "#!/bin/sh\necho $$ > orvex.pid\nexec '" << ORVEX_PROGRAM << "'\n";
    fs::permissions(app_ / "Orvex", fs::perms::owner_all);

    // The controller with the demo's source devices; its traffic log as scripts/run keeps it.
    ASSERT_TRUE(sim_.Start("/bin/sh", {"-c", "exec " + Quoted(ZORN_SIM_PROGRAM) + " --pty --verbose 2> " +
                                                 Quoted(app_ / "zorn-sim.log")}));
    std::ifstream devices(fs::path(KELDRA_SOURCE_DIR) / "data" / "demo" / "zorn-sim.devices");
    for (std::string line; std::getline(devices, line);) {
      if (!line.empty() && line[0] != '#') {
        EXPECT_EQ(sim_.Command(line), "ok") << line;
      }
    }
    ::setenv("KELDRA_COM3", sim_.DevicePath().c_str(), 1);  // port 3 of the demo's System_Cfg
    ::setenv("KELDRA_AUDIO_SINK", "record", 1);  // the chime and the audio servers play silently
  }
  void TearDown() override {
    for (orvextest::RemotePc& remote : remote_) remote.Stop();
    const int pid = ReadPid(app_ / "orvex.pid");
    if (CMyVemo_MultiView* view = View()) view->g_Network.SendConsoleClosing();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (Alive(pid) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Alive(pid)) ::kill(pid, SIGKILL);
    if (app_obj_.m_pMainWnd && ::IsWindow(app_obj_.m_pMainWnd->m_hWnd)) app_obj_.m_pMainWnd->DestroyWindow();
    kui::PumpUntilIdle();
    app_obj_.ExitInstance();
    ::unsetenv("KELDRA_COM3");
    ::unsetenv("KELDRA_AUDIO_SINK");
    sim_.Stop();
  }
  CMyVemo_MultiView* View() {
    auto* frame = dynamic_cast<CFrameWnd*>(app_obj_.m_pMainWnd);
    return frame ? dynamic_cast<CMyVemo_MultiView*>(frame->GetActiveView()) : nullptr;
  }
  std::string SimLog() {
    std::ifstream in(app_ / "zorn-sim.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ktest::TempDir dir_;
  ProgramFolder folder_{dir_ / "demo"};
  std::filesystem::path app_ = folder_.path();
  zornsim::SimProcess sim_;
  CMyVemo_MultiApp app_obj_;
  orvextest::RemotePc remote_[kRemotePcs];
  ktest::TempDir remoteDir_[kRemotePcs];
};

}  // namespace consoletest
