// The console's start-up end to end on the real clock: the console runs in this process from a
// temporary installation folder and starts the real audio server from there, which opens the
// controller simulator's pty as its serial port. Also the single instance, in this process and
// between two real console processes, and the console program ended by the system's signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/shell/Dlg_Error.h"
#include "console/shell/MyVemo_Multi.h"
#include "console/shell/MyVemo_MultiView.h"
#include "console/shell/ProgressDlg.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/profile/profile.h"
#include "platform/sys/instance.h"
#include "platform/sys/process.h"
#include "platform/ui/uihost.h"
#include "sim/controller/sim_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSerialPort = 4;

// How often the service log says the start-up is done (the run command waits for that line).
int StartupDoneLines() {
  CSingleLock guard(&g_EventLog.m_Lock, TRUE);
  int n = 0;
  for (int i = 0; i < g_EventLog.m_arDebugText.GetSize(); ++i)
    if (g_EventLog.m_arDebugText[i] == L"Start-up done.") ++n;
  return n;
}

// How many entries of the operation log in memory carry the text.
int OperationLogLines(const wchar_t* text) {
  CSingleLock guard(&g_EventLog.m_Lock, TRUE);
  int n = 0;
  for (int i = 0; i < g_EventLog.m_arEventText.GetSize(); ++i)
    if (g_EventLog.m_arEventText[i].Find(text) >= 0) ++n;
  return n;
}

using consoletest::Alive;
using consoletest::PumpUntil;
using consoletest::ReadPid;

// An installation as delivered: the configuration files still named .INI, and the audio server
// in the program folder (a script that notes its process id and becomes the real program).
void LayOutInstallation(const fs::path& app) {
  consoletest::WriteIni(app, "System_Cfg.INI",
                        "[NETWORK]\nServer=1\nPort=4100\n[SERIAL_PORT]\nPort=" + std::to_string(kSerialPort) +
                            "\n[ETC]\nLumo FAULT CHECK TIME=2\n");
  consoletest::WriteIni(app, "Language.INI", "[Lan]\nType=ENG\n[ENG]\n1=Zorn link error.\n2=Check the cable.\n");
  fs::create_directories(app / "Log");
  const fs::path orvex = app / "Orvex";
  std::ofstream(orvex) << "#!/bin/sh\necho $$ > orvex.pid\nexec '" << ORVEX_PROGRAM << "'\n";
  fs::permissions(orvex, fs::perms::owner_all);
}

int Spawn(const std::string& program, const fs::path& folder, int standardError = -1);
int WaitEnd(int pid, int ms);

class ConsoleSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    LayOutInstallation(app_);
    ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty"}));
  }
  void TearDown() override {
    StopAudioServer();
    // Consoles a failed check left running would outlive this process (and keep ctest waiting
    // on the output they share).
    for (int pid : consoles_) {
      if (WaitEnd(pid, 0) != -1) continue;
      ::kill(pid, SIGTERM);
      if (WaitEnd(pid, 8000) == -1) {
        ::kill(pid, SIGKILL);
        WaitEnd(pid, 2000);
      }
    }
    if (app_obj_.m_pMainWnd && ::IsWindow(app_obj_.m_pMainWnd->m_hWnd)) app_obj_.m_pMainWnd->DestroyWindow();
    kui::PumpUntilIdle();
    app_obj_.ExitInstance();
    ::unsetenv(port_env_.c_str());
    sim_.Stop();
  }
  // Starts the console program in the installation folder; ended at the latest by TearDown. With
  // pipedStandardError its standard error goes into stderr_.
  int StartConsole(bool pipedStandardError = false) {
    const int pid = Spawn(KELDRA_PROGRAM, app_, pipedStandardError ? stderr_.WriteEnd() : -1);
    stderr_.CloseWriteEnd();
    if (pid > 0) consoles_.push_back(pid);
    return pid;
  }
  void PointPortAt(const std::string& device) { ::setenv(port_env_.c_str(), device.c_str(), 1); }
  CMyVemo_MultiView* View() {
    auto* frame = dynamic_cast<CFrameWnd*>(app_obj_.m_pMainWnd);
    return frame ? dynamic_cast<CMyVemo_MultiView*>(frame->GetActiveView()) : nullptr;
  }
  void StopAudioServer() {
    const int pid = ReadPid(app_ / "orvex.pid");
    if (CMyVemo_MultiView* view = View()) view->g_Network.SendConsoleClosing();
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Alive(pid) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Alive(pid)) ::kill(pid, SIGKILL);
  }
  // The console started (with its audio server and the controller's link up) and then ended by the
  // system's signal: its orderly end, with no log-in and no question, the audio server asked to
  // quit, its state saved and its close logged.
  void ExpectOrderlyEnd(int console, int signal) {
    ASSERT_TRUE(PumpUntil([&] { return ::FindWindow(nullptr, L"Keldra") != nullptr; }, 8000));
    ASSERT_TRUE(PumpUntil([&] { return Alive(ReadPid(app_ / "orvex.pid")); }, 20000));  // slow builds start slowly
    const int orvex = ReadPid(app_ / "orvex.pid");
    ASSERT_TRUE(PumpUntil([&] { return SimCount("linkacks") > 0; }, 30000));
    std::error_code ec;
    fs::remove(app_ / "Last.cfg", ec);
    // Before the signal the saved state is not there yet: it is the end's work.
    EXPECT_EQ(ktest::ReadFile(app_ / "INI" / "System_Cfg.QXF").find(ktest::Utf16Le("LAST PD", false)), std::string::npos);

    stderr_.CloseReadEnd();  // a console started with its standard error piped has nobody reading it now
    ::kill(console, signal);
    // The orderly end: a few seconds (0.6 s of them are the audio server's notice), exit status 0.
    // The wait is wider: under a sanitizer the leak check at exit alone takes seconds.
    EXPECT_EQ(WaitEnd(console, 30000), 0);
    bool orvexGone = false;
    for (int i = 0; i < 250 && !orvexGone; ++i) {
      orvexGone = !Alive(orvex);
      if (!orvexGone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(orvexGone) << "the audio server was not asked to quit";

    EXPECT_EQ(ktest::ReadFile(app_ / "Last.cfg").size(), 306u);
    wchar_t lastPd[16] = {};
    kprofile::FlushCache();
    const CString cfg((app_ / "INI" / "System_Cfg.QXF").wstring().c_str());
    ::GetPrivateProfileStringW(L"ETC", L"LAST PD", L"none", lastPd, 16, cfg);
    EXPECT_STRNE(lastPd, L"none");
    bool closeLogged = false;
    for (const auto& e : fs::directory_iterator(app_ / "Log"))
      if (ktest::ReadFile(e.path()).find("System close!") != std::string::npos) closeLogged = true;
    EXPECT_TRUE(closeLogged) << "no \"System close!\" in the operation log";
  }
  // The sim's counters as numbers.
  int SimCount(const std::string& name) {
    const std::string status = sim_.Command("status");
    const std::size_t at = status.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + name.size() + 1);
  }

  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_ / "Keldra"};
  fs::path app_ = folder_.path();
  zornsim::SimProcess sim_;
  std::string port_env_ = "KELDRA_COM" + std::to_string(kSerialPort);
  CMyVemo_MultiApp app_obj_;
  std::vector<int> consoles_;
  ktest::DrainedPipe stderr_;
};

TEST_F(ConsoleSystem, StartupEndsWithTheOperationScreenOnceTheControllerAnswered) {
  PointPortAt(sim_.DevicePath());
  ASSERT_TRUE(app_obj_.InitInstance());
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);

  // The first update: files renamed and registered, Orvex.cfg written before the audio server ran.
  EXPECT_TRUE(fs::exists(app_ / "INI" / "System_Cfg.QXF"));
  EXPECT_FALSE(fs::exists(app_ / "INI" / "System_Cfg.INI"));
  EXPECT_EQ(ktest::ReadFile(app_ / "Orvex.cfg"),
            ktest::Utf16Le("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: 1\r\n"
                           "Orvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_OperationMode: 0\r\n",
                           false));
  EXPECT_EQ(g_GrolbalControl.m_bEnglish, 1);
  EXPECT_TRUE(g_GrolbalControl.m_bStartupPending);
  const int doneBefore = StartupDoneLines();  // (other tests of this process)
  const int portErrorsBefore = OperationLogLines(L"Comport error") + OperationLogLines(L"Communication error");

  // The audio server runs and, asked by the link, opens the simulator's line: its keep-alive
  // answers come back as the link coming up.
  ASSERT_TRUE(PumpUntil([&] { return Alive(ReadPid(app_ / "orvex.pid")); }, 20000));  // slow builds start slowly
  // What the view shows is taken as the link comes up: a slow build may finish the start-up
  // before the pump returns.
  bool progressAtLinkUp = false, pendingAtLinkUp = false;
  ASSERT_TRUE(PumpUntil([&] {
    if (g_SystemConfig.m_bLinkUp != 1) return false;
    progressAtLinkUp = view->m_pProgressDlg && ::IsWindow(view->m_pProgressDlg->m_hWnd);
    pendingAtLinkUp = g_GrolbalControl.m_bStartupPending != 0;
    return true;
  }, 30000));
  EXPECT_GT(SimCount("linkacks"), 0);
  ASSERT_NE(view->m_pProgressDlg, nullptr);
  EXPECT_TRUE(progressAtLinkUp);  // still waiting for the start-up commands
  EXPECT_TRUE(pendingAtLinkUp);
  EXPECT_EQ(::GetDlgItem(view->m_hWnd, 1280), view->m_ManagerWnd.m_hWnd);
  EXPECT_EQ(::GetDlgItem(view->m_hWnd, 1286), view->m_HelperWnd.m_hWnd);

  // The link-up requests reach the controller.
  EXPECT_TRUE(PumpUntil([&] { return SimCount("commands") >= 4; }, 5000));

  // Levels -> Last.cfg and the operation screen -> device start-up commands -> end of start-up.
  ASSERT_TRUE(PumpUntil([&] { return !g_GrolbalControl.m_bStartupPending; }, 30000));
  EXPECT_EQ(g_GrolbalControl.m_bLevelsReceived, 1);
  EXPECT_TRUE(view->m_ManagerWnd.IsWindowVisible());
  EXPECT_FALSE(view->m_SchedulerWnd.IsWindowVisible());
  EXPECT_EQ(view->m_ManagerWnd.m_bShown, 1);
  EXPECT_EQ(view->m_HelperWnd.m_bDraw, 1);
  EXPECT_FALSE(::IsWindow(view->m_pProgressDlg->m_hWnd));
  ASSERT_NE(view->m_pErrorDlg, nullptr);
  EXPECT_FALSE(view->m_pErrorDlg->IsWindowVisible());
  EXPECT_TRUE(app_obj_.m_pMainWnd->IsWindowVisible());
  EXPECT_EQ(StartupDoneLines(), doneBefore + 1);
  // A working line is no communication error.
  EXPECT_EQ(OperationLogLines(L"Comport error") + OperationLogLines(L"Communication error"), portErrorsBefore);
}

TEST_F(ConsoleSystem, AMissingSerialDeviceEndsStartupWithTheLinkErrorPopup) {
  PointPortAt((dir_ / "no-such-device").string());
  const auto started = Clock::now();
  const int doneBefore = StartupDoneLines();  // (other tests of this process)
  const int portErrorsBefore = OperationLogLines(L"USB Comport error.");
  ASSERT_TRUE(app_obj_.InitInstance());
  CMyVemo_MultiView* view = View();
  ASSERT_NE(view, nullptr);
  // The popup is made hidden while the start-up waits. What it shows is taken when it is first
  // seen: a slow build may have ended the start-up (and shown it) before the pump returns.
  bool pendingWhenSeen = false, shownWhenSeen = false;
  ASSERT_TRUE(PumpUntil([&] {
    if (!view->m_pErrorDlg) return false;
    pendingWhenSeen = g_GrolbalControl.m_bStartupPending != 0;
    shownWhenSeen = view->m_pErrorDlg->IsWindowVisible() != FALSE;
    return true;
  }, 30000));
  EXPECT_TRUE(Alive(ReadPid(app_ / "orvex.pid")));
  if (pendingWhenSeen) {
    EXPECT_FALSE(shownWhenSeen);
  }

  // Nothing answers: start-up waits for the watchdog's first loss report (5 s after the link
  // opened), then 500 ms.
  ASSERT_TRUE(PumpUntil([&] { return !g_GrolbalControl.m_bStartupPending; }, 30000));
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(5500));
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 0);
  EXPECT_TRUE(view->m_pErrorDlg->IsWindowVisible());
  EXPECT_EQ(view->m_pErrorDlg->m_strLine1, CString(L"Zorn link error."));
  EXPECT_TRUE(view->m_ManagerWnd.IsWindowVisible());
  EXPECT_EQ(view->m_ManagerWnd.m_bShown, 1);
  EXPECT_FALSE(::IsWindow(view->m_pProgressDlg->m_hWnd));
  EXPECT_EQ(g_GrolbalControl.m_bLevelsReceived, 0);
  EXPECT_EQ(StartupDoneLines(), doneBefore + 1);
  EXPECT_GT(OperationLogLines(L"USB Comport error."), portErrorsBefore) << "the port that would not open";
}

// Starts a program in a folder with this process's environment, with standardError (when not
// -1) as its standard error; its process id.
int Spawn(const std::string& program, const fs::path& folder, int standardError) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (standardError >= 0 && ::dup2(standardError, 2) < 0) ::_exit(125);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits up to ms for a child to end; its exit status, -1 while it still runs, -2 when it was
// collected before.
int WaitEnd(int pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    int status = 0;
    const int r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 && errno == ECHILD) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < end);
  return -1;
}

TEST(ConsoleSingleInstance, ASecondConsoleProgramBringsTheRunningOneForwardAndEnds) {
  // This process plays the running console: it holds the instance name and shows the window
  // titled "Keldra", while another window of its own is in front.
  ktest::TempDir dir;
  CWnd running, other;
  ASSERT_TRUE(running.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
  ASSERT_TRUE(other.CreateEx(0, nullptr, L"Other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
  other.SetActiveWindow();
  HANDLE held = ::CreateMutexW(nullptr, TRUE, L"Keldra");
  ASSERT_NE(held, nullptr);

  const int second = Spawn(KELDRA_PROGRAM, dir.path());
  EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == running.m_hWnd; }, 8000));
  EXPECT_EQ(WaitEnd(second, 8000), CMyVemo_MultiApp::kExitAnotherConsole);
  EXPECT_FALSE(fs::exists(dir / "Orvex.cfg"));  // it went no further

  ::CloseHandle(held);
  running.DestroyWindow();
  other.DestroyWindow();
}

TEST(ConsoleSingleInstance, AConsoleWhoseCurrentFolderIsGoneRefusesToStart) {
  ktest::TempDir dir;
  const fs::path gone = dir / "removed";
  fs::create_directories(gone);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Started from a folder that no longer exists: no program folder to build paths on.
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(126);
    ::execl(KELDRA_PROGRAM, KELDRA_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitEnd(pid, 8000), CMyVemo_MultiApp::kExitNoProgramFolder);
}

TEST_F(ConsoleSystem, TheProgramStartsTheAudioServerAndASecondOneEnds) {
  PointPortAt(sim_.DevicePath());
  const int first = StartConsole();
  ASSERT_GT(first, 0);
  // Its window is found by its title from this process, as the audio server finds it.
  ASSERT_TRUE(PumpUntil([&] { return ::FindWindow(nullptr, L"Keldra") != nullptr; }, 8000));
  ASSERT_TRUE(PumpUntil([&] { return Alive(ReadPid(app_ / "orvex.pid")); }, 20000));  // slow builds start slowly
  EXPECT_EQ(ktest::ReadFile(app_ / "Orvex.cfg").size(), 306u);
  EXPECT_TRUE(fs::exists(app_ / "INI" / "Language.QXF"));
  // The link asked the audio server to open the port: the simulator's keep-alives are answered.
  EXPECT_TRUE(PumpUntil([&] { return SimCount("linkacks") > 0; }, 30000));  // slow builds start slowly

  const int second = StartConsole();
  EXPECT_EQ(WaitEnd(second, 8000), CMyVemo_MultiApp::kExitAnotherConsole);
  EXPECT_EQ(WaitEnd(first, 0), -1);  // the first one runs on
  EXPECT_NE(::FindWindow(nullptr, L"Keldra"), nullptr);

  // The audio server first, so that its watchdog does not start the console again.
  const int orvex = ReadPid(app_ / "orvex.pid");
  ::kill(orvex, SIGTERM);
  for (int i = 0; i < 150 && Alive(orvex); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (Alive(orvex)) ::kill(orvex, SIGKILL);
  ::kill(first, SIGTERM);
  EXPECT_NE(WaitEnd(first, 5000), -1);
}

TEST_F(ConsoleSystem, TheSystemsEndSignalClosesTheConsoleWithoutQuestionsAndTheAudioServerWithIt) {
  PointPortAt(sim_.DevicePath());
  const int console = StartConsole();
  ASSERT_GT(console, 0);
  ExpectOrderlyEnd(console, SIGTERM);
}

// Ctrl+C on `run 2>&1 | tee run.log` ends tee first: the console's next line to its standard error
// (the one about the signal) finds nobody reading, and is lost, while the console (and the audio
// server, which writes to the same pipe) still ends in order.
TEST_F(ConsoleSystem, WithItsStandardErrorGoneTheConsoleStillEndsInOrderOnCtrlC) {
  PointPortAt(sim_.DevicePath());
  const int console = StartConsole(true);
  ASSERT_GT(console, 0);
  ExpectOrderlyEnd(console, SIGINT);
}

}  // namespace
