// The local link: every request's bytes as they go on the wire (written from the datagram
// layouts), the request counter, Orvex.cfg in client form, the status reports the view gets,
// and datagrams from any sender but the local-link address dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testkit/testkit.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/SystemConfig.h"
#include "remoteclient/tests/client_fixture.h"

namespace {

using namespace kclienttest;

Bytes Remote(unsigned char opcode, unsigned char counter, std::initializer_list<unsigned char> fromTen) {
  Bytes d = {0x30, 0, 0, 0, 0, 0, 0, 0x10, opcode, counter};
  d.reserve(10 + fromTen.size());
  for (unsigned char b : fromTen) d.push_back(b);
  return d;
}

class ClientLink : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SystemConfig.m_nZoneCount = 0;
    g_SystemConfig.m_nUserNumber = 0;
    g_SystemConfig.m_nUnitNumber = 0;
    g_SystemConfig.m_bRemoteLock = 1;
    for (auto& z : g_SystemConfig.m_Zones) z.m_bSelected = 0;
    for (auto& b : g_SystemConfig.m_Brak) b.m_bActive = 0, b.m_nMode = 0;
  }
  FakeServer server_;
  CNetwork_Wnd link_;
};

TEST_F(ClientLink, EveryRequestGoesOutWithItsBytes) {
  g_SystemConfig.m_nUserNumber = 0x107;
  g_SystemConfig.m_nZoneCount = 20;
  for (int z : {0, 3, 15, 16, 19}) g_SystemConfig.m_Zones[z].m_bSelected = 1;
  g_SystemConfig.m_Zones[25].m_bSelected = 1;  // beyond the zone count: not sent
  g_SystemConfig.m_Brak[0].m_bActive = 1, g_SystemConfig.m_Brak[0].m_nMode = 1;
  g_SystemConfig.m_Brak[2].m_bActive = 1, g_SystemConfig.m_Brak[2].m_nMode = 1;
  g_SystemConfig.m_Brak[3].m_nMode = 1;  // not active
  const WORD words[10] = {0x0102, 0, 0, 0, 0, 0, 0, 0, 0, 0x8001};

  struct Case {
    const char* what;
    std::function<void()> send;
    Bytes bytes;
  };
  // The counter byte runs 0, 1, 2, ... over the counted requests, in this order.
  const Case cases[] = {
      {"input level", [&] { link_.SendRemoteLevel(1, 5, 0, 33); }, Remote(0x77, 0, {0, 3, 5, 0, 33})},
      {"output level", [&] { link_.SendRemoteLevel(2, 7, 0, 50); }, Remote(0x78, 1, {0, 3, 7, 0, 50})},
      {"output EQ", [&] { link_.SendRemoteLevel(3, 2, 6, 24); }, Remote(0x79, 2, {0, 3, 2, 6, 24})},
      {"unit switch", [&] { link_.SendRemoteUnitSwitch(0, 19, 1, 1); }, Remote(0x2E, 3, {0, 4, 0, 19, 1, 1, 0})},
      {"preset", [&] { link_.SendRemotePresetRun(11); }, Remote(0x52, 4, {0, 1, 11})},
      {"source select", [&] { link_.SendRemoteSourceSelect(0x1234); }, Remote(0x74, 5, {0, 2, 0x12, 0x34})},
      {"group select", [&] { link_.SendRemoteGroupSelect(31, 1); }, Remote(0x75, 6, {0, 3, 1, 31, 0x07})},
      {"zone flags",
       [&] { link_.SendRemoteZoneFlags(1); },
       Remote(0x76, 7, {0, 20, 1, 0x09, 0x80, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"etc key", [&] { link_.SendRemoteEtcKey(1); }, Remote(0x73, 8, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"PC player key", [&] { link_.SendRemotePCPlayerKey(5); }, Remote(0x4E, 9, {5})},
      {"zone select",
       [&] { EXPECT_EQ(link_.SendRemoteZoneSelect(1, 3, words, 0xABCD), 1); },
       Remote(0x70, 10, {0, 24, 1, 3, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x80, 0xCD, 0xAB})},
      {"source mask", [&] { link_.SendRemoteSourceMask(1, 0x0203); }, Remote(0x71, 11, {0, 5, 1, 0x00, 0x05, 0x02, 0x03})},
      {"device key", [&] { link_.SendRemoteDeviceKey(1, 0x89, 4, 0x0112); }, Remote(0x81, 12, {0, 5, 1, 0x89, 4, 0x12, 0x01})},
      {"microphone on", [&] { link_.SendAudioCapture(FALSE); }, {0x90, 0, 0, 0, 0, 0, 0, 2, 2, 0x31, 0, 0, 0}},
      {"server quit", [&] { link_.SendServerQuit(); }, {0x16, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"log-in",
       [&] { link_.SendLogin(L"1.2.3.4", 4100, L"op", L"pw"); },  // 41 bytes
       {0x10, 0, 0, 0, 0, 0, 0x00, 0x21, 1, 0, 4, 'o', 0, 'p', 0, 0, 4, 'p', 0, 'w', 0, 0, 14, '1', 0, '.', 0, '2', 0,
        '.', 0, '3', 0, '.', 0, '4', 0, 0, 0, 0x10, 0x04}},
      {"log-out", [&] { link_.SendLogout(); }, {0x90, 0, 0, 0, 0, 0, 0, 2, 2, 0x32, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    c.send();
    EXPECT_EQ(server_.Next(), c.bytes) << c.what;
  }
  // The log-out's own datagram follows its microphone stop.
  EXPECT_EQ(server_.Next(), (Bytes{0x10, 0, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(g_SystemConfig.m_bRemoteLock, 0);  // cleared by the zone select
  EXPECT_EQ(link_.m_nRequestCount, 15);        // log-in, log-out and quit do not count
}

TEST_F(ClientLink, DownloadRequestsCarryTheSlotAndNoCounter) {
  g_SystemConfig.m_nUnitNumber = 4;
  const std::pair<int, unsigned char> steps[] = {{0, 0x60}, {9, 0x69}, {10, 0x6D}, {11, 0x6B}, {13, 0x6C}, {14, 0x53},
                                                 {15, 0x54}, {16, 0x55}, {17, 0x56}, {20, 0x5F}, {255, 0x6F}};
  for (auto [step, opcode] : steps) {
    link_.RequestConfig(step);
    EXPECT_EQ(server_.Next(), (Bytes{0x30, 4, 0, 0, 0, 0, 0, 0x10, opcode})) << step;
  }
  link_.RequestConfig(12);  // no such step
  EXPECT_TRUE(server_.Silent());
  EXPECT_EQ(link_.m_nRequestCount, 0);
}

TEST_F(ClientLink, ZoneSelectWithNoZoneIsNotSentWhenSwitchingOn) {
  const WORD none[10] = {};
  EXPECT_EQ(link_.SendRemoteZoneSelect(1, 0, none, 0), 0);
  EXPECT_TRUE(server_.Silent());
  EXPECT_EQ(g_SystemConfig.m_bRemoteLock, 1);
  EXPECT_EQ(link_.m_nRequestCount, 0);
  EXPECT_EQ(link_.SendRemoteZoneSelect(0, 0, none, 0), 1);  // switching off goes out
  EXPECT_EQ(server_.Next().size(), 36u);
}

TEST(ClientLinkCounter, RunsThroughTheByteWith255SentAsZero) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 0}, {256, 0}, {257, 1}, {511, 255}, {767, 255}};
  for (auto [count, byte] : cases) EXPECT_EQ(CNetwork_Wnd::CounterByte(count), byte) << count;
}

TEST(ClientLinkConfig, OrvexCfgIsTheClientFormInUtf16WithoutMark) {
  const std::vector<BYTE> bytes = CNetwork_Wnd::OrvexConfigBytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            ktest::Utf16Le("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: 0\r\n"
                           "Orvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_DiaLog_Enable: 0\r\n",
                           false));
}

void SendFrom(const std::string& address, const Bytes& d) {
  knet::UdpSocket s;
  ASSERT_TRUE(s.Open());
  ASSERT_TRUE(s.Bind(address, 0));
  s.SendTo(d.data(), d.size(), knet::LoopbackAddress(), CNetwork_Wnd::kReceivePort);
}

Bytes Status(unsigned char cls, unsigned char code, unsigned char value) {
  return {0x36, 0, 0, 0, 0, 0, 0, 11, cls, code, value};
}

// The link started in a folder of its own, its reports going to a recorder.
class ClientLinkReceive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(view.Create());
  }
  void TearDown() override { view.DestroyWindow(); }
  ktest::TempDir dir;
  Recorder view;
  FakeServer server;
};

TEST_F(ClientLinkReceive, StatusReportsReachTheViewOnlyFromTheLocalLinkAddress) {
  {
    CNetwork_Wnd link;
    link.m_hWndView = view.m_hWnd;
    link.StartLink();
    // Another sender first: the same report from an address that is not the local link's.
    const std::string other = knet::LoopbackAddress() == "127.0.0.1" ? "127.0.0.2" : "127.0.0.1";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the thread binds
    SendFrom(other, Status(3, 21, 0));
    const std::string local = knet::LoopbackAddress();
    SendFrom(local, Status(3, 1, 0));          // connected
    SendFrom(local, Status(3, 4, 0));          // session ended
    SendFrom(local, Status(3, 4, 1));          // microphone link ended: nothing
    SendFrom(local, Status(3, 5, 0));          // nothing
    SendFrom(local, Status(3, 20, 1));         // microphone refused
    SendFrom(local, Status(3, 20, 0));         // refused before the log-in
    SendFrom(local, Status(2, 17, 0));         // another class: nothing
    SendFrom(local, Bytes{0x36, 0, 0, 0, 3});  // too short: nothing
    SendFrom(local, Status(3, 17, 1));         // last
    ASSERT_TRUE(PumpUntil([&] { return view.Count(WM_CLIENT_LOGIN_RESULT, 17) == 1; }, 3000));
    link.StopLink();
    EXPECT_EQ(server.Next(), (Bytes{0x16, 0, 0, 0, 0, 0, 0, 1, 1}));  // the audio server asked to quit
  }
  kui::PumpUntilIdle();
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> reports;
  for (const auto& m : view.got)
    if (m.msg != WM_CLIENT_LINK_ACTIVITY) reports.emplace_back(m.msg, m.w, m.l);
  const std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected = {
      {WM_CLIENT_LOGIN_RESULT, 1, 0}, {WM_CLIENT_SESSION_END, 0, 0}, {WM_CLIENT_BUSY_CLEAR, 0, 0},
      {WM_CLIENT_LOGIN_RESULT, 20, 0}, {WM_CLIENT_LOGIN_RESULT, 17, 1}};
  EXPECT_EQ(reports, expected);
  // Every datagram from the local link lit the lamp; the other sender's did not count.
  EXPECT_EQ(view.Count(WM_CLIENT_LINK_ACTIVITY, 1), 9);
  // The files of the start: Orvex.cfg in client form.
  const std::vector<BYTE> cfg = CNetwork_Wnd::OrvexConfigBytes();
  EXPECT_EQ(ktest::ReadFile(dir / "Orvex.cfg"), std::string(cfg.begin(), cfg.end()));
}

// A start while the receiver runs stops that receiver first: one receiver takes each report, and
// the link's stop ends it.
TEST_F(ClientLinkReceive, AStartWhileTheReceiverRunsLeavesOneReceiver) {
  CNetwork_Wnd link;
  link.m_hWndView = view.m_hWnd;
  link.StartLink();
  link.StartLink();
  // Sent until the receiver, bound by now, takes one.
  ASSERT_TRUE(PumpUntil(
      [&] {
        SendFrom(knet::LoopbackAddress(), Status(3, 1, 0));
        return view.Count(WM_CLIENT_LOGIN_RESULT, 1) > 0;
      },
      3000));
  const int before = view.Count(WM_CLIENT_LOGIN_RESULT, 17);
  SendFrom(knet::LoopbackAddress(), Status(3, 17, 1));
  ASSERT_TRUE(PumpUntil([&] { return view.Count(WM_CLIENT_LOGIN_RESULT, 17) > before; }, 3000));
  link.StopLink();
  kui::PumpUntilIdle();
  EXPECT_EQ(view.Count(WM_CLIENT_LOGIN_RESULT, 17), before + 1);
}

}  // namespace
