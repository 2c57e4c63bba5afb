// Remote log-ins on the real clock: six remote PCs (a client-mode Orvex each, on loopback
// addresses of their own, this program as their local programs) and the console's PC (the
// server-mode Orvex, which checks each password against its Argon2id hash).
//
// LogIn: one PC logs in (the six in turn): from the log-in datagram on its local link until its
// Orvex reports the session up, then it logs out again. SixAtOnce: the six send their log-ins
// together; each one's time counts. Median and 99th percentile; every log-in must succeed
// within the client's own waits, or the benchmark fails. Run it on a loaded two-core machine
// (for example `taskset -c 0,1` with two busy loops pinned there) to see how much room the
// client's wait for the answer leaves.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/testsupport/orvex_process.h"
#include "bench/bench_util.h"
#include "common/accounts/Accounts.h"
#include "platform/base/codepage.h"

namespace {

using kbench::Percentile;

using Clock = std::chrono::steady_clock;

constexpr int kPcs = 6;
const orvextest::Bytes kLogout = {0x10, 0, 0, 0, 0, 0, 0, 1, 2};

class Rig {
 public:
  bool Start() {
    std::random_device rd;
    console_ = "127.63." + std::to_string(rd() % 250 + 1) + "." + std::to_string(rd() % 200 + 1);
    setenv("KELDRA_PRESENT", "headless", 1);
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    const std::filesystem::path app = folder_.path() / "console";
    std::filesystem::create_directories(app / "INI");
    CArray<_listmember> users;
    for (int i = 0; i <= kPcs; ++i) {
      _listmember u{};
      std::swprintf(u.id, 64, i == 0 ? L"Admin" : L"user%d", i);
      u.role = i == 0 ? ROLE_ADMIN : ROLE_MANAGER;
      if (!SetPassword(u, L"pw")) return Fail("password hashing");
      users.Add(u);
    }
    const CString login(kbase::Utf8ToWide((app / "INI" / "Login_Cfg.QXF").string()));
    if (!SaveLoginUsers(login, users, CString())) return Fail("Login_Cfg");
    if (!server_.Start(ORVEX_PROGRAM, app, orvextest::OrvexProcess::kServer, console_)) return Fail("server Orvex");
    std::string address = console_;
    for (int i = 0; i < kPcs; ++i) {
      address = orvextest::NextLoopback(address);
      auto pc = std::make_unique<orvextest::RemotePc>();
      if (!pc->Start(ORVEX_PROGRAM, folder_.path() / ("pc" + std::to_string(i + 1)), address))
        return Fail("remote PC " + std::to_string(i + 1));
      pcs_.push_back(std::move(pc));
    }
    // The first log-in waits for the console's server to listen; then out again.
    for (int i = 0; i < kPcs; ++i) {
      const auto status = Pc(i).LogIn(Id(i), "pw", console_, 40);
      if (!status || (*status)[9] != 1) return Fail("first log-in of " + Id(i));
      if (!LogOut(i)) return Fail("log-out of " + Id(i));
    }
    return true;
  }
  void Stop() {
    for (auto& pc : pcs_) pc->Stop();
    pcs_.clear();
    server_.Stop();
  }
  ~Rig() { Stop(); }

  orvextest::RemotePc& Pc(int i) { return *pcs_[static_cast<std::size_t>(i)]; }
  static std::string Id(int i) { return "user" + std::to_string(i + 1); }
  const std::string& Console() const { return console_; }

  // The session's status of class 3 after a log-in sent at t0: code 1 within the client's waits.
  bool LoggedIn(int i, Clock::time_point t0, double& ms) {
    for (auto s = Pc(i).Next(0x36, -1, orvextest::RemotePc::kLoginStatusMs); s; s = Pc(i).Next(0x36, -1, 300)) {
      if (s->size() <= 10 || (*s)[8] != 3) continue;
      ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      return (*s)[9] == 1;
    }
    return false;
  }
  // Logs out and waits for the session's end (code 4), then a moment for the server to free it.
  bool LogOut(int i) {
    Pc(i).Send(kLogout);
    for (auto s = Pc(i).Next(0x36, -1, 10000); s; s = Pc(i).Next(0x36, -1, 10000))
      if (s->size() > 10 && (*s)[8] == 3 && (*s)[9] == 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return true;
      }
    return false;
  }

 private:
  bool Fail(const std::string& what) {
    std::fprintf(stderr, "login bench: %s did not come up\n", what.c_str());
    return false;
  }

  kbench::TempFolder folder_;
  std::string console_;
  orvextest::OrvexProcess server_;
  std::vector<std::unique_ptr<orvextest::RemotePc>> pcs_;
};

Rig* g_rig = nullptr;
bool g_ready = false;

void Report(benchmark::State& state, const std::vector<double>& ms) {
  if (ms.empty()) return;
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = Percentile(ms, 1.0);
}

void BM_LogIn(benchmark::State& state) {
  if (!g_ready) return state.SkipWithError("the PCs did not come up");
  std::vector<double> ms;
  int turn = 0;
  for (auto _ : state) {
    const int i = turn++ % kPcs;
    const orvextest::Bytes login = orvextest::LoginDatagram(Rig::Id(i), "pw", g_rig->Console());
    const auto t0 = Clock::now();
    g_rig->Pc(i).Send(login);
    double elapsed = 0;
    if (!g_rig->LoggedIn(i, t0, elapsed)) return state.SkipWithError("a log-in failed");
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000);
    if (!g_rig->LogOut(i)) return state.SkipWithError("a log-out failed");
  }
  Report(state, ms);
}
BENCHMARK(BM_LogIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_SixAtOnce(benchmark::State& state) {
  if (!g_ready) return state.SkipWithError("the PCs did not come up");
  std::vector<double> ms;
  for (auto _ : state) {
    std::vector<orvextest::Bytes> logins;
    for (int i = 0; i < kPcs; ++i) logins.push_back(orvextest::LoginDatagram(Rig::Id(i), "pw", g_rig->Console()));
    const auto t0 = Clock::now();
    for (int i = 0; i < kPcs; ++i) g_rig->Pc(i).Send(logins[static_cast<std::size_t>(i)]);
    double slowest = 0;
    for (int i = 0; i < kPcs; ++i) {
      double elapsed = 0;
      if (!g_rig->LoggedIn(i, t0, elapsed)) return state.SkipWithError("a log-in failed");
      ms.push_back(elapsed);
      slowest = std::max(slowest, elapsed);
    }
    state.SetIterationTime(slowest / 1000);
    for (int i = 0; i < kPcs; ++i)
      if (!g_rig->LogOut(i)) return state.SkipWithError("a log-out failed");
  }
  Report(state, ms);
}
BENCHMARK(BM_SixAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return kbench::RunWithRig(argc, argv, g_rig, g_ready); }  // every Orvex ends in it
