// The built Orvex in a temporary installation, with the controller simulator on a pty as its
// serial line and this test playing the console on the local link (real clock, bounded waits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audioserver/tests/datagram.h"
#include "console/link/LinkFrame.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"
#include "sim/controller/sim_process.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes D(BYTE kind, Bytes payload) { return orvextest::LinkDatagram(kind, 0, payload); }

// The counter of a "status" line of the simulator ("name=value").
long Counter(const std::string& status, const std::string& name) {
  auto at = status.find(name + "=");
  return at == std::string::npos ? -100 : std::strtol(status.c_str() + at + name.size() + 1, nullptr, 10);
}

class OrvexSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "0"}));
    setenv("KELDRA_COM3", sim_.DevicePath().c_str(), 1);
    ASSERT_TRUE(console_.Open() && console_.BindLocalLink(4101));
    ASSERT_TRUE(sender_.Open() && sender_.BindLocalLink(0));
    ksys::RealLauncher launcher;
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = dir_.str();
    r.hidden = true;
    auto started = launcher.Launch(r);
    ASSERT_TRUE(started.started);
    pid_ = started.pid;
  }
  void TearDown() override {
    if (pid_ > 0) ksys::EndProcess(pid_, 2000);
    sim_.Stop();
  }

  void Send(const Bytes& d) { sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), 4100); }
  // The next datagram of this kind to the console within the time given.
  std::optional<Bytes> Next(BYTE kind, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(4096);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return std::nullopt;
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, static_cast<int>(left));
      if (n > 0 && buf[0] == kind) return Bytes(buf.begin(), buf.begin() + n);
    }
  }
  // Waits for the server to end; its exit status, or -1.
  int Ended(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (auto status = ksys::ChildExitStatus(pid_)) {
        pid_ = -1;
        return *status;
      }
      ::usleep(10000);
    }
    return -1;
  }

  ktest::TempDir dir_;
  zornsim::SimProcess sim_;
  knet::UdpSocket console_, sender_;
  int pid_ = -1;
};

TEST_F(OrvexSystem, RelaysBetweenConsoleAndControllerAndQuitsOnRequest) {
  // Up and running: the audio is reported not ready (there are no players yet).
  auto status = Next(0x36, 10000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Orvex.cfg"));  // the default was written

  // The console asks for the controller's port.
  auto opened = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {  // the receiver may still be starting
      Send(D(0x23, {3}));
      if (auto a = Next(0x23, 1000)) return a;
    }
    return std::optional<Bytes>();
  }();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, (Bytes{0x23, 0, 0, 0, 0, 0, 0, 1, 0}));

  // A command to the controller, and its acknowledgement back.
  Bytes command = klink::BuildControllerFrame(0x20, 0x41, Bytes{3, 50});
  Send(D(0x20, command));
  EXPECT_EQ(Next(0x20), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 1, 0}));
  auto data = Next(0x21);
  ASSERT_TRUE(data.has_value());
  ASSERT_GE(data->size(), 8 + 8u);
  EXPECT_EQ((*data)[7], data->size());
  EXPECT_EQ((*data)[8 + 6], 0x60);
  EXPECT_EQ((*data)[8 + 7], 0x41);

  // Frames the controller sends of its own accord (a fire input) reach the console as well.
  EXPECT_EQ(sim_.Command("fire 0 3 on"), "ok");
  auto event = Next(0x21);
  ASSERT_TRUE(event.has_value());
  EXPECT_TRUE(klink::IsControllerFrame(event->data() + 8, event->size() - 8));

  // Every frame the controller sent was acknowledged on the line, the last with its sequence.
  std::string counters;
  for (int i = 0; i < 50; ++i) {
    counters = sim_.Command("status");
    if (Counter(counters, "linkacks") == Counter(counters, "framesout")) break;
    ::usleep(20000);
  }
  EXPECT_GE(Counter(counters, "framesout"), 2) << counters;
  EXPECT_EQ(Counter(counters, "linkacks"), Counter(counters, "framesout")) << counters;
  EXPECT_EQ(Counter(counters, "commands"), 1) << counters;

  // A second server started meanwhile finds the first and ends at once.
  ksys::ProcessRequest again;
  again.program = ORVEX_PROGRAM;
  again.argv = {ORVEX_PROGRAM};
  again.folder = dir_.str();
  again.hidden = true;
  auto second = ksys::RealLauncher().Launch(again);
  ASSERT_TRUE(second.started);
  std::optional<int> secondStatus;
  for (int i = 0; i < 300 && !(secondStatus = ksys::ChildExitStatus(second.pid)); ++i) ::usleep(10000);
  EXPECT_EQ(secondStatus, 0);
  if (!secondStatus) ksys::EndProcess(second.pid, 1000);
  Send(D(0x24, {}));
  EXPECT_EQ(Next(0x24), (Bytes{0x24, 0, 0, 0, 0, 0, 0, 1, 3}));  // the first one still serves

  // The console closes: so does the server.
  Send(D(0x16, {1}));
  EXPECT_EQ(Ended(5000), 0);
}

}  // namespace
