// The client's start on the real clock: in this process from its own installation folder with
// the real audio server beside a console's audio server of another installation, and the real
// program started a second time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "common/testsupport/orvex_process.h"
#include "platform/sys/instance.h"
#include "platform/testkit/testkit.h"
#include "platform/ui/uihost.h"
#include "remoteclient/NorrinMonitor.h"
#include "remoteclient/NorrinMonitorView.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    kui::PumpUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

int ReadPid(const fs::path& file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

bool Alive(int pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return state != "Z";
}

// The audio server of an installation: a script that notes its process id and the Orvex.cfg it
// found, then becomes the real program.
void PlaceAudioServer(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "Orvex") << "#!/bin/sh\necho $$ > orvex.pid\ncp Orvex.cfg orvex-saw.cfg\nexec '"
                                  << ORVEX_PROGRAM << "'\n";
  fs::permissions(folder / "Orvex", fs::perms::owner_all);
}

// Starts a program in a folder; extra environment as NAME=value.
int Spawn(const std::string& program, const fs::path& folder, const std::vector<std::string>& env = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int WaitEnd(int pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < end);
  return -1;
}

TEST(ClientStart, ItsOwnAudioServerStartsInClientModeBesideTheConsolesOne) {
  ktest::TempDir dir;
  // The console's installation on the same machine: its own runtime folder and local-link
  // address (the one after this test's), its audio server in server mode.
  const fs::path console = dir / "console";
  PlaceAudioServer(console);
  fs::create_directories(dir / "console-run");
  const int consoleServer =
      Spawn(ORVEX_PROGRAM, console,
            {"KELDRA_RUNTIME_DIR=" + (dir / "console-run").string(),
             "KELDRA_LOOPBACK=" + orvextest::NextLoopback(ktest::LoopbackAddress())});
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(console / "Orvex.cfg"); }, 5000));  // its server-mode default

  // The client's installation: the audio server and the three registration scripts.
  const fs::path client = dir / "client";
  PlaceAudioServer(client);
  for (const char* name : {"Reg_DumpM", "Reg_ZrmFilter", "RegLAME_DS"})
    std::ofstream(client / (std::string(name) + ".sh")) << "echo " << name << " >> batch.log\n";
  const fs::path previous = fs::current_path();
  fs::current_path(client);
  {
    CNorrinMonitorApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(::FindWindow(nullptr, L"Keldra Remote"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Alive(ReadPid(client / "orvex.pid")); }, 5000));
    const std::vector<BYTE> cfg = CNetwork_Wnd::OrvexConfigBytes();
    EXPECT_EQ(ktest::ReadFile(client / "orvex-saw.cfg"), std::string(cfg.begin(), cfg.end()));
    EXPECT_TRUE(PumpUntil([&] { return ktest::ReadFile(client / "batch.log").size() == 35; }, 3000))
        << ktest::ReadFile(client / "batch.log");
    EXPECT_TRUE(Alive(consoleServer));

    // A second client program in the same installation brings this one forward and ends.
    const int second = Spawn(CLIENT_PROGRAM, client);
    EXPECT_EQ(WaitEnd(second, 8000), 0);

    // Closing the client asks its audio server to quit; the console's keeps running. (The
    // server's window is up once its start-up has run, its receiver included.)
    ASSERT_TRUE(PumpUntil([&] { return ::FindWindow(nullptr, L"Orvex") != nullptr; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int clientServer = ReadPid(client / "orvex.pid");
    app.m_pMainWnd->DestroyWindow();
    kui::PumpUntilIdle();
    app.ExitInstance();
    EXPECT_TRUE(PumpUntil([&] { return !Alive(clientServer); }, 5000));
    EXPECT_TRUE(Alive(consoleServer));
    if (Alive(clientServer)) ::kill(clientServer, SIGKILL);
  }
  fs::current_path(previous);
  ::kill(consoleServer, SIGKILL);
  WaitEnd(consoleServer, 3000);
}

}  // namespace
