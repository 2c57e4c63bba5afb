// A remote client's request end to end on the real clock, with six sessions connected: six remote
// PCs (a client-mode Orvex each, on loopback addresses of their own, this program as their local
// programs) logged in to the console's PC (the server-mode Orvex, and the console's link in this
// program, which answers the request on its receiver thread).
//
// RoundTrip: a configuration request (0x60) from one remote PC's local link (the six in turn)
// until the console's answer is back there: client Orvex, its next round on the TCP link, the
// server Orvex, the console, the server's next round (after its 100 ms wait), the client Orvex.
// Median and 99th percentile; the link's rounds put it at about 100-200 ms. Requests leave at
// random moments, so the samples spread over the rounds' phases.
//
// Every Orvex this program starts ends with it: when the benchmark is done, when it fails, and
// (by the parent-death signal) when this program dies.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/testsupport/orvex_process.h"
#include "bench/bench_util.h"
#include "common/accounts/Accounts.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "platform/profile/profile.h"

namespace {

using kbench::Percentile;

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

constexpr int kSessions = 6;
constexpr int kLoginCfg = 3;

class Rig {
 public:
  // The console's PC and six remote PCs logged in; false (with a line on stderr) when any part
  // did not come up.
  bool Start() {
    std::random_device rd;
    const std::string console = "127.62." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 200 + 1);
    setenv("KELDRA_LOOPBACK", console.c_str(), 1);
    setenv("KELDRA_RUNTIME_DIR", (folder_.path() / "run").c_str(), 1);
    setenv("KELDRA_PRESENT", "headless", 1);
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    std::filesystem::create_directories(folder_.path() / "run");

    // The console's installation: the administrator and six accounts, read by the console and by
    // its Orvex (the administrator's sessions get no user record).
    const std::filesystem::path app = folder_.path() / "console";
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(app);
    kmodeltest::EnterInstallation(app);  // the console's logs land there too
    CArray<_listmember> users;
    for (int i = 0; i <= kSessions; ++i) {
      _listmember u{};
      std::swprintf(u.id, 64, i == 0 ? L"Admin" : L"user%d", i);
      u.role = i == 0 ? ROLE_ADMIN : ROLE_MANAGER;
      if (!SetPassword(u, L"pw")) return Fail("password hashing");
      users.Add(u);
    }
    if (!SaveLoginUsers(g_INIManager.GetFilePath(kLoginCfg), users, CString())) return Fail("Login_Cfg");
    g_GrolbalControl.m_bRemoteServer = 1;
    if (!server_.Start(ORVEX_PROGRAM, app, orvextest::OrvexProcess::kServer, console)) return Fail("server Orvex");
    net_ = std::make_unique<CNetwork_Wnd>();
    net_->m_strServerAddress = L"127.0.0.1";
    net_->CreateSocket();
    if (net_->Connect() != 1) return Fail("console link");

    std::string address = console;
    for (int i = 0; i < kSessions; ++i) {
      address = orvextest::NextLoopback(address);
      auto pc = std::make_unique<orvextest::RemotePc>();
      if (!pc->Start(ORVEX_PROGRAM, folder_.path() / ("pc" + std::to_string(i + 1)), address))
        return Fail("remote PC " + std::to_string(i + 1));
      const auto status = pc->LogIn("user" + std::to_string(i + 1), "pw", console);
      if (!status || (*status)[9] != 1)
        return Fail("log-in " + std::to_string(i + 1) + " (status " + (status ? std::to_string((*status)[9]) : "none") + ")");
      // The console's user record names the session's slot.
      const auto record = pc->Next(0x30, 0x11, 15000);
      if (!record) return Fail("user record " + std::to_string(i + 1));
      slots_.push_back((*record)[1]);
      pcs_.push_back(std::move(pc));
    }
    return true;
  }

  // Ends the link and every Orvex (the remote PCs first, then the console's).
  void Stop() {
    if (net_) net_->StopThreads();
    net_.reset();
    for (auto& pc : pcs_) pc->Stop();
    pcs_.clear();
    server_.Stop();
    kprofile::FlushCache();
  }
  ~Rig() { Stop(); }

  int Sessions() const { return static_cast<int>(pcs_.size()); }
  orvextest::RemotePc& Pc(int i) { return *pcs_[static_cast<std::size_t>(i)]; }
  BYTE Slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }

 private:
  bool Fail(const std::string& what) {
    std::fprintf(stderr, "remote bench: %s did not come up\n", what.c_str());
    return false;
  }

  kbench::TempFolder folder_;
  orvextest::OrvexProcess server_;
  std::unique_ptr<CNetwork_Wnd> net_;
  std::vector<std::unique_ptr<orvextest::RemotePc>> pcs_;
  std::vector<BYTE> slots_;
};

Rig* g_rig = nullptr;
bool g_ready = false;

void BM_RemoteRequestRoundTrip(benchmark::State& state) {
  if (!g_ready || g_rig->Sessions() != kSessions) return state.SkipWithError("the six sessions did not come up");
  std::mt19937 random(7);
  std::vector<double> ms;
  int turn = 0;
  for (auto _ : state) {
    const int i = turn++ % kSessions;
    orvextest::RemotePc& pc = g_rig->Pc(i);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
    const auto t0 = Clock::now();
    pc.Send(orvextest::RemoteRequest(g_rig->Slot(i), 0x60));
    if (!pc.Next(0x30, 0x60, 5000)) return state.SkipWithError("no answer within 5 s");
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    ms.push_back(elapsed * 1000);
    state.SetIterationTime(elapsed);
  }
  if (!ms.empty()) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
  }
}
BENCHMARK(BM_RemoteRequestRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) { return kbench::RunWithRig(argc, argv, g_rig, g_ready); }  // every Orvex ends in it
