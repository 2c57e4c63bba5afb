#pragma once
// The operation screen against the controller simulator on a pty, on the real clock: the console's
// link with its threads and the operation screen in this process, zorn-sim as the controller, and
// between them either the small stand-in for the audio server (audio_server_standin.h) or the
// real Orvex in server mode, with its RemoteLink for remote clients.
//
//   ZornOperationTest    StartLine(kStandIn | kOrvex): the line up and the link connected;
//                        OnLine(code): the commands of that code the controller took.
//   RemoteOperationTest  adds the accounts of the installation and the remote gate open;
//                        StartRemotePc(): a second, client-mode Orvex on the next loopback
//                        address played by this test over its local link (remote_);
//                        LogIn(id, password): the remote client's log-in, up to its user record.
// A test that runs the remote client program itself starts it (orvextest::ChildProcess) with
// KELDRA_LOOPBACK=RemotePcAddress() and a runtime folder of its own instead of StartRemotePc.
// Build rules give the programs' paths: ZORN_SIM_PROGRAM and ORVEX_PROGRAM (see this folder's
// CMakeLists.txt).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/testsupport/orvex_process.h"
#include "common/accounts/Accounts.h"
#include "console/link/tests/audio_server_standin.h"
#include "console/operation/tests/operation_fixture.h"
#include "sim/controller/sim_process.h"

namespace optest {

using Bytes = std::vector<BYTE>;

class ZornOperationTest : public OperationTest {
 protected:
  enum Server { kStandIn, kOrvex };

  void SetUp() override {
    OperationTest::SetUp();
    ksys::SetClock(nullptr);  // the real programs' time
  }
  void TearDown() override {
    net_.StopThreads();
    standIn_.Stop();
    orvex_.Stop();
    sim_.Stop();
    OperationTest::TearDown();
  }

  // Runs the thread's messages until the condition holds (real time, bounded generously: the
  // simulator and the audio server share a loaded machine).
  static bool Eventually(const std::function<bool()>& done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      kui::PumpUntilIdle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // zorn-sim on a pty (keep-alives every 200 ms), the audio server between it and the link, and
  // the link connected and up (call with ASSERT_NO_FATAL_FAILURE). The real Orvex runs in the
  // program folder with the pty as COM3, which the link asks it to open.
  // `orvexEnv` adds settings to the real Orvex's environment (its sound sink, say).
  void StartLine(Server server = kStandIn, const std::vector<std::string>& orvexEnv = {}) {
    ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "200"}));
    if (server == kStandIn) {
      ASSERT_TRUE(standIn_.Start(sim_.DevicePath()));
    } else {
      std::vector<std::string> env = {"KELDRA_COM3=" + sim_.DevicePath()};
      env.insert(env.end(), orvexEnv.begin(), orvexEnv.end());
      ASSERT_TRUE(orvex_.Start(ORVEX_PROGRAM, app_, orvextest::OrvexProcess::kServer, ktest::LoopbackAddress(), env));
    }
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    ASSERT_EQ(net_.Connect(), 1);
    auto asked = std::chrono::steady_clock::time_point{};
    ASSERT_TRUE(Eventually(
        [&] {
          if (server == kOrvex && std::chrono::steady_clock::now() - asked > std::chrono::seconds(1)) {
            net_.SendOpenSerialPort(3);  // again while the server may still be starting
            asked = std::chrono::steady_clock::now();
          }
          return g_GrolbalControl.m_bLinkOK == 1;
        },
        20000));
  }

  // The payloads of the commands with this code that the controller took, oldest first.
  std::vector<Bytes> OnLine(BYTE code) {
    char line[16];
    std::snprintf(line, sizeof line, "taken %02X", code);
    const std::string reply = sim_.Command(line);
    std::vector<Bytes> out;
    if (reply.rfind("taken", 0) != 0) return out;
    for (std::size_t at = reply.find(' '); at != std::string::npos; at = reply.find(' ', at + 1)) {
      const std::size_t end = std::min(reply.find(' ', at + 1), reply.size());
      Bytes payload;
      for (std::size_t i = at + 1; i + 1 < end; i += 2)
        payload.push_back(static_cast<BYTE>(std::strtoul(reply.substr(i, 2).c_str(), nullptr, 16)));
      out.push_back(payload);
    }
    return out;
  }

  zornsim::SimProcess sim_;
  klinktest::AudioServerStandIn standIn_;
  orvextest::OrvexProcess orvex_;
};

class RemoteOperationTest : public ZornOperationTest {
 protected:
  struct Account {
    const wchar_t* id;
    int role;
    const wchar_t* password;
    int output = 0;
    int source = 0;
  };

  void SetUp() override {
    ZornOperationTest::SetUp();
    g_GrolbalControl.m_bRemoteServer = 1;
    g_SystemConfig.m_OnAirList.RemoveAll();
  }
  void TearDown() override {
    remote_.Stop();
    g_SystemConfig.m_OnAirList.RemoveAll();
    ZornOperationTest::TearDown();
  }

  // Login_Cfg of the installation, read by the console and by the server Orvex (call before
  // StartLine). Each password is hashed, which takes a while.
  void WriteAccounts(std::initializer_list<Account> accounts) {
    CArray<_listmember> users;
    for (const Account& a : accounts) {
      _listmember u{};
      std::wcsncpy(u.id, a.id, 63);
      u.role = a.role;
      u.output = a.output;
      u.source = a.source;
      ASSERT_TRUE(SetPassword(u, a.password));
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
  }

  // The remote PC's address: the loopback address after the console's.
  std::string RemotePcAddress() const { return orvextest::NextLoopback(ktest::LoopbackAddress()); }

  // The remote PC with its client-mode Orvex, in a folder of its own; waits keep the console's
  // messages flowing.
  void StartRemotePc() {
    remote_.pump = [] { kui::PumpUntilIdle(); };
    ASSERT_TRUE(remote_.Start(ORVEX_PROGRAM, remoteDir_.path(), RemotePcAddress()));
  }

  // Logs the remote client in and waits for its user record; the datagram of the record (its
  // byte 1 is the client's slot), nothing when the log-in or the record failed.
  std::optional<Bytes> LogIn(const std::string& id, const std::string& password) {
    const auto status = remote_.LogIn(id, password, ktest::LoopbackAddress());
    if (!status || (*status)[9] != 1) return std::nullopt;
    return remote_.Next(0x30, 0x11, 15000);
  }

  orvextest::RemotePc remote_;
  ktest::TempDir remoteDir_;
};

}  // namespace optest
