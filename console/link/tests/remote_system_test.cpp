// Remote clients end to end (real clock): the console's link against the real Orvex in server
// mode, and a second real Orvex in client mode on another loopback address playing the remote
// PC; this test speaks for the remote client over that server's local link. Log-in, the user
// record, the whole configuration download, a request reaching the operation screen, and the
// console's state pushes reaching the client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "console/link/tests/link_fixture.h"
#include "platform/sys/process.h"

namespace klinktest {
namespace {

class RemoteSystem : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    serverAddress_ = knet::LoopbackAddress();
    // The remote PC: the next loopback address, its own runtime folder and installation.
    const auto last = serverAddress_.rfind('.');
    const int host = std::atoi(serverAddress_.c_str() + last + 1);
    clientAddress_ = serverAddress_.substr(0, last + 1) + std::to_string(host == 254 ? 2 : host + 1);
    // Accounts of the installation, read by the console and by the server.
    CArray<_listmember> users;
    for (auto [id, role] : {std::pair{L"Admin", 0}, std::pair{L"oper", 1}}) {
      _listmember u{};
      wcsncpy(u.id, id, 63);
      u.role = role;
      ASSERT_TRUE(SetPassword(u, L"pw2"));
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
    g_SystemConfig.m_nZoneCount = 40;
    g_GrolbalControl.m_bRemoteServer = 1;
    g_SystemConfig.m_OnAirList.RemoveAll();

    server_ = Launch(dir_.str(), "1", serverAddress_, dir_.str() + "/run");
    std::filesystem::create_directories(remoteDir_.path());
    client_ = Launch(remoteDir_.str(), "0", clientAddress_, remoteDir_.str() + "/run");
    ASSERT_GT(server_, 0);
    ASSERT_GT(client_, 0);
    ASSERT_TRUE(remote_.Open() && remote_.Bind(clientAddress_, 4101));
    ASSERT_TRUE(remoteSend_.Open() && remoteSend_.Bind(clientAddress_, 0));

    net_->CreateSocket();
    ASSERT_EQ(net_->Connect(), 1);
  }
  void TearDown() override {
    net_->StopThreads();
    for (int pid : {client_, server_})
      if (pid > 0) ksys::EndProcess(pid, 2000);
    g_SystemConfig.m_OnAirList.RemoveAll();
    LinkTest::TearDown();
  }
  int Launch(const std::string& folder, const char* mode, const std::string& loopback, const std::string& runtime) {
    ktest::WriteFile(std::filesystem::path(folder) / "Orvex.cfg",
                     ktest::Utf16Le(std::string("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: ") +
                                        mode + "\r\nOrvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_DiaLog_Enable: 0\r\n",
                                    false));
    std::filesystem::create_directories(runtime);
    const std::string oldLoopback = knet::LoopbackAddress();
    const char* oldRuntime = std::getenv("KELDRA_RUNTIME_DIR");
    const std::string keepRuntime = oldRuntime ? oldRuntime : "";
    setenv("KELDRA_LOOPBACK", loopback.c_str(), 1);
    setenv("KELDRA_RUNTIME_DIR", runtime.c_str(), 1);
    ksys::RealLauncher launcher;
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = folder;
    r.hidden = true;
    auto started = launcher.Launch(r);
    setenv("KELDRA_LOOPBACK", oldLoopback.c_str(), 1);
    if (oldRuntime)
      setenv("KELDRA_RUNTIME_DIR", keepRuntime.c_str(), 1);
    else
      unsetenv("KELDRA_RUNTIME_DIR");
    return started.started ? started.pid : -1;
  }
  void ToClientServer(const Bytes& d) { remoteSend_.SendTo(d.data(), d.size(), clientAddress_, 4100); }
  // The next datagram of a kind (and opcode, for 0x30) to the remote client, pumping the console.
  std::optional<Bytes> FromClientServer(BYTE kind, int opcode = -1, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(4096);
    while (std::chrono::steady_clock::now() < end) {
      kui::PumpUntilIdle();
      int n = remote_.RecvFrom(buf.data(), buf.size(), nullptr, 10);
      if (n > 8 && buf[0] == kind && (opcode < 0 || buf[8] == opcode)) return Bytes(buf.begin(), buf.begin() + n);
    }
    return std::nullopt;
  }

  ktest::TempDir remoteDir_;
  std::string serverAddress_, clientAddress_;
  int server_ = -1, client_ = -1;
  knet::UdpSocket remote_, remoteSend_;
};

TEST_F(RemoteSystem, LogInDownloadRequestsAndPushes) {
  // The remote client logs in through its own audio server ("oper" / "pw2", the console's PC).
  auto text = [](const std::string& s) {
    Bytes b = {0, static_cast<BYTE>(2 * s.size())};
    for (char c : s) b.insert(b.end(), {static_cast<BYTE>(c), 0});
    return b;
  };
  Bytes login = {0x10, 0, 0, 0, 0, 0, 0, 0, 1};
  for (const Bytes& t : {text("oper"), text("pw2"), text(serverAddress_)}) login.insert(login.end(), t.begin(), t.end());
  login.insert(login.end(), {0, 0, 0x10, 0x04});  // base port 4100
  std::optional<Bytes> status;
  for (int attempt = 0; attempt < 10 && !status; ++attempt) {  // the servers may still be starting
    ToClientServer(login);
    // Statuses of the session (class 3); the server's start-up reports are passed over.
    for (auto s = FromClientServer(0x36, -1, 1500); s && !status; s = FromClientServer(0x36, -1, 300))
      if (s->size() > 10 && (*s)[8] == 3) status = s;
  }
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (Bytes{0x36, 0, 0, 0, 0, 0, 0, 3, 3, 1, 0}));  // logged in
  // The console learns of the client and sends it its user record (user 2, role 1).
  auto record = FromClientServer(0x30, 0x11, 15000);
  ASSERT_TRUE(record);
  const BYTE slot = (*record)[1];
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(Bytes(record->begin() + 12, record->end()), (Bytes{1, 0, 0, 2, 0, 8, 'o', 0, 'p', 0, 'e', 0, 'r', 0}));

  // The download chain, one request per answer, as the remote client asks it.
  struct Step {
    BYTE op;
    int frames;
  } chain[] = {{0x60, 1}, {'a', 3}, {'b', 1}, {'c', 3}, {'d', 1}, {'e', 1}, {'f', 1}, {'g', 1}, {'h', 1}, {'i', 1},
               {'m', 1},  {'k', 1}, {'l', 1}, {'S', 1}, {'T', 1}, {'U', 6}, {'V', 5}, {'_', 1}, {'o', 1}};
  for (const Step& s : chain) {
    ToClientServer({0x30, slot, 0, 0, 0, 0, 0, 0, s.op});
    for (int f = 0; f < s.frames; ++f) EXPECT_TRUE(FromClientServer(0x30, s.op).has_value()) << "step " << int(s.op) << " frame " << f;
  }
  // After the end of the download: the output and zone states to all.
  EXPECT_TRUE(FromClientServer(0x30, 0x40).has_value());
  auto zones = FromClientServer(0x30, 0x41);
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->size(), 6u * 40 + 12);

  // A zone request reaches the operation screen with the client's number behind it.
  Bytes select = {0x30, 0, 0, 0, 0, 0, 0, 0x10, 'v', 1, 0, 20, 1};
  select.resize(33, 0);
  select[13] = 0x06;  // zones 1 and 2
  select.push_back(0);
  manager_.Take();
  ToClientServer(select);
  EXPECT_TRUE(Eventually([&] {
    for (const Got& g : manager_.got)
      if (g.msg == WM_NET_REMOTE_ZONE_MASK) return true;
    return false;
  }, 8000));
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bSelected + g_SystemConfig.m_Zones[2].bSelected, 2);

  // The console's pushes reach the client.
  net_->SendSystemLockToClients(TRUE);
  auto lock = FromClientServer(0x30, 0x12);
  ASSERT_TRUE(lock);
  EXPECT_EQ((*lock)[12], 1);
  net_->SendLockToClients();
  EXPECT_TRUE(FromClientServer(0x30, 0x4C).has_value());
}

}  // namespace
}  // namespace klinktest
