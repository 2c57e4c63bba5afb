// The console's start-up from its first step to the operation screen shown, against the real
// audio server and the controller simulator answering at once (keep-alive every 20 ms), on a full
// installation with every skin picture in place.
//  - ToOperationScreen: the whole time on the real clock, the start-up's own pauses included (its
//    timers, the 100 ms steps, 15 ms per progress step, the pause after each zone: about 5 s).
//  - ConsoleOwnWork: the time the console's thread is busy on that path, with every pause of its
//    own made instant (Sleep returns at once) and the time it only waits for its timers, for the
//    audio server and for the controller left out.
// Both are measured from the start of the application's start-up in this process; the program's
// own loading before main is not part of them.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/tests/full_installation.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/MyVemo_Multi.h"
#include "console/shell/MyVemo_MultiView.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/ui/uihost.h"
#include "sim/controller/sim_process.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// The real clock, except that Sleep returns at once: the start-up's prescribed pauses vanish.
class NoPauseClock : public ksys::Clock {
 public:
  std::int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
  }
  SYSTEMTIME LocalTime() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&secs, &tm);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(tm.tm_year + 1900);
    t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    t.wDay = static_cast<WORD>(tm.tm_mday);
    t.wHour = static_cast<WORD>(tm.tm_hour);
    t.wMinute = static_cast<WORD>(tm.tm_min);
    t.wSecond = static_cast<WORD>(tm.tm_sec);
    t.wMilliseconds = static_cast<WORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
  }
  void Sleep(std::int64_t) override {}
};

void WriteBmp(const fs::path& path, int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  std::string data(54 + static_cast<std::size_t>(stride) * height, '\x40');
  auto le = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  le(2, static_cast<std::uint32_t>(data.size()), 4);
  le(6, 0, 4);
  le(10, 54, 4);
  le(14, 40, 4);
  le(18, static_cast<std::uint32_t>(width), 4);
  le(22, static_cast<std::uint32_t>(height), 4);
  le(26, 1, 2);
  le(28, 24, 2);
  le(30, 0, 4);
  le(34, 0, 20);
  std::ofstream(path, std::ios::binary) << data;
}

// A private installation: the full model in its files, every skin picture (backgrounds at screen
// size, the others small), and the audio server as a script that notes its process id.
class Installation {
 public:
  Installation() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-bench-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    dir_ = buf.data();
    app_ = dir_ / "Keldra";
    fs::create_directories(app_ / "INI");
    fs::create_directories(app_ / "Log");
    fs::create_directories(app_ / "ImageData");
    fs::create_directories(dir_ / "run");
    fs::current_path(app_);
    const CString appPath(kbase::Utf8ToWide(app_.string()));
    for (int id = 0; id < CINIManager::kFileCount; ++id) {
      if (!CINIManager::GetFileName(id)) continue;
      CString path;
      path.Format(L"%s\\INI\\%s.QXF", appPath, CINIManager::GetFileName(id));
      g_INIManager.SetFilePath(id, path);
    }
    {
      auto model = std::make_unique<CSystemConfig>();
      kmodeltest::FillFullInstallation(*model);
      kmodeltest::WriteFullInstallation(*model);
    }
    WritePrivateProfileStringW(L"SERIAL_PORT", L"Port", L"3", g_INIManager.GetFilePath(0));
    WritePrivateProfileStringW(L"NETWORK", L"Port", L"4100", g_INIManager.GetFilePath(0));
    kprofile::FlushCache();
    for (const CImgContainer::Entry& e : CImgContainer::List()) {
      const int count = e.first < 0 ? 1 : e.last - e.first + 1;
      for (int i = 0; i < count; ++i) {
        std::wstring name = e.pattern;
        if (e.first >= 0) name = kbase::FormatW(e.pattern, e.first + i);
        const bool large = name.rfind(L"background", 0) == 0;
        WriteBmp(app_ / "ImageData" / kbase::WideToUtf8(name), large ? 1280 : 64, large ? 681 : 32);
      }
    }
    WriteBmp(app_ / "ImageData" / "background_logo.bmp", 1280, 768);
    std::ofstream(app_ / "Orvex") << "#!/bin/sh\necho $$ > orvex.pid\nexec '" << ORVEX_PROGRAM << "'\n";
    fs::permissions(app_ / "Orvex", fs::perms::owner_all);
  }
  ~Installation() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  const fs::path& app() const { return app_; }

 private:
  fs::path dir_, app_;
};

int ReadPid(const fs::path& file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

bool Running(int pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return state != "Z";
}

// Ends the audio server and the console of one run.
void Stop(const Installation& inst, CFrameWnd* frame, CMyVemo_MultiView* view, CMyVemo_MultiApp& app) {
  ksys::SetClock(nullptr);
  const int orvex = ReadPid(inst.app() / "orvex.pid");
  if (view) view->g_Network.SendConsoleClosing();
  for (int i = 0; i < 150 && Running(orvex); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (Running(orvex)) ::kill(orvex, SIGKILL);
  if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  kui::PumpUntilIdle();
  // The main window's end asked the loop to quit; the next run needs the queue without it.
  MSG m;
  while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  app.ExitInstance();
  std::error_code ec;
  fs::remove(inst.app() / "orvex.pid", ec);
}

void Startup(benchmark::State& state, bool ownWork) {
  std::mt19937 rng(static_cast<unsigned>(::getpid()));
  const std::string loopback = "127.0." + std::to_string(1 + rng() % 250) + "." + std::to_string(1 + rng() % 250);
  Installation inst;
  ::setenv("KELDRA_RUNTIME_DIR", (inst.dir() / "run").c_str(), 1);
  ::setenv("KELDRA_LOOPBACK", loopback.c_str(), 1);
  ::setenv("KELDRA_PRESENT", "headless", 1);
  ::setenv("KELDRA_AUDIO_SINK", "record", 1);
  zornsim::SimProcess sim;
  if (!sim.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "20"})) {
    state.SkipWithError("the controller simulator did not start");
    return;
  }
  ::setenv("KELDRA_COM3", sim.DevicePath().c_str(), 1);
  NoPauseClock noPause;

  for (auto _ : state) {
    g_GrolbalControl.m_bStartupPending = 1;
    g_GrolbalControl.m_bLevelsReceived = 0;
    g_GrolbalControl.m_bUnitPolling = 0;
    g_SystemConfig.m_bLinkUp = 0;
    g_ImgContainer.m_bLoaded = false;
    if (ownWork) ksys::SetClock(&noPause);

    double busy = 0;
    const auto t0 = Steady::now();
    auto app = std::make_unique<CMyVemo_MultiApp>();
    if (!app->InitInstance()) {
      state.SkipWithError("the console did not start");
      break;
    }
    busy += std::chrono::duration<double>(Steady::now() - t0).count();
    auto* frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
    auto* view = frame ? dynamic_cast<CMyVemo_MultiView*>(frame->GetActiveView()) : nullptr;
    const auto limit = t0 + std::chrono::seconds(30);
    while (Steady::now() < limit) {
      const auto b0 = Steady::now();
      kui::PumpUntilIdle();
      busy += std::chrono::duration<double>(Steady::now() - b0).count();
      if (!g_GrolbalControl.m_bStartupPending && view && view->m_ManagerWnd.IsWindowVisible()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double total = std::chrono::duration<double>(Steady::now() - t0).count();
    if (g_GrolbalControl.m_bStartupPending || g_GrolbalControl.m_bLevelsReceived != 1) {
      const std::string why = "the start-up did not end with the controller answering (link up " +
                              std::to_string(g_SystemConfig.m_bLinkUp) + ", levels " +
                              std::to_string(g_GrolbalControl.m_bLevelsReceived) + ")";
      state.SkipWithError(why.c_str());
      Stop(inst, frame, view, *app);
      break;
    }
    state.SetIterationTime(ownWork ? busy : total);

    Stop(inst, frame, view, *app);
  }
  ksys::SetClock(nullptr);
  sim.Stop();
}

}  // namespace

BENCHMARK_CAPTURE(Startup, ToOperationScreen, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Startup, ConsoleOwnWork, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
