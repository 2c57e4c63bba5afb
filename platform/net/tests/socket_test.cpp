#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/adapters.h"
#include "platform/net/net.h"
#include "platform/net/tests/fake_interfaces.h"
#include "platform/net/tests/held_lookup.h"
#include "platform/sys/diag.h"
#include "platform/testkit/testkit.h"

namespace {

using namespace std::chrono_literals;

// Another address of the loopback net, not the local-link one of this test.
std::string OtherLoopback() {
  std::string mine = knet::LoopbackAddress();
  return mine == "127.0.0.1" ? "127.0.0.2" : "127.0.0.1";
}

std::string Str(const char* b, int n) { return n > 0 ? std::string(b, static_cast<std::size_t>(n)) : std::string(); }

TEST(Udp, LocalLinkDatagramsKeepOnlyTheLocalLinkSource) {
  knet::UdpSocket rx, tx, stranger;
  ASSERT_TRUE(rx.Open());
  ASSERT_TRUE(rx.BindLocalLink(0));
  const knet::Endpoint at = rx.LocalEndpoint();
  EXPECT_EQ(at.address, ktest::LoopbackAddress());
  ASSERT_NE(at.port, 0);
  rx.SetSourceFilter(knet::LoopbackAddress());

  ASSERT_TRUE(tx.Open() && tx.BindLocalLink(0));
  ASSERT_TRUE(stranger.Open() && stranger.Bind(OtherLoopback(), 0));
  EXPECT_EQ(stranger.SendTo("bad", 3, at), 3);
  EXPECT_EQ(tx.SendTo("good", 4, at.address, at.port), 4);

  char buf[16];
  knet::Endpoint from;
  int n = rx.RecvFrom(buf, sizeof buf, &from, 2000);
  EXPECT_EQ(Str(buf, n), "good");  // the stranger's datagram was dropped, not returned
  EXPECT_EQ(from, tx.LocalEndpoint());

  // A datagram longer than the buffer is cut to it.
  std::string big(100, 'x');
  ASSERT_EQ(tx.SendTo(big.data(), big.size(), at), 100);
  EXPECT_EQ(rx.RecvFrom(buf, 8, nullptr, 2000), 8);

  // Without the filter everything is taken.
  rx.SetSourceFilter({});
  stranger.SendTo("any", 3, at);
  n = rx.RecvFrom(buf, sizeof buf, &from, 2000);
  EXPECT_EQ(Str(buf, n), "any");
  EXPECT_EQ(from.address, OtherLoopback());
}

TEST(Udp, ReceiveTimesOutAndClosedSocketsRefuse) {
  knet::UdpSocket s;
  char buf[4];
  EXPECT_EQ(s.RecvFrom(buf, sizeof buf, nullptr, 10), knet::kClosed);  // never opened
  EXPECT_EQ(s.SendTo("x", 1, "127.0.0.1", 9), knet::kClosed);
  ASSERT_TRUE(s.Open() && s.BindLocalLink(0));
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(s.RecvFrom(buf, sizeof buf, nullptr, 60), knet::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 55ms);
  EXPECT_EQ(s.RecvFrom(buf, sizeof buf, nullptr, 0), knet::kTimedOut);  // a poll
  EXPECT_EQ(s.SendTo("x", 1, "not an address", 9), knet::kError);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.LocalEndpoint().port, 0);
  // Reopened after a close.
  ASSERT_TRUE(s.Open());
  EXPECT_TRUE(s.IsOpen());
}

// Each kind of blocked wait ends with kClosed when another thread closes the socket.
TEST(Sockets, CloseFromAnotherThreadUnblocksAWait) {
  knet::TcpListener listener;
  ASSERT_TRUE(listener.Listen(knet::LoopbackAddress(), 0));
  const auto at = listener.LocalEndpoint();

  struct Case {
    const char* name;
    std::function<knet::Socket&()> make;
    std::function<int()> wait;
  };
  knet::UdpSocket udp;
  knet::TcpListener idle;
  knet::TcpSocket client, served;
  Case cases[] = {
      {"udp receive",
       [&]() -> knet::Socket& {
         udp.Open();
         udp.BindLocalLink(0);
         return udp;
       },
       [&] {
         char b[8];
         return udp.RecvFrom(b, sizeof b, nullptr, knet::kForever);
       }},
      {"accept",
       [&]() -> knet::Socket& {
         idle.Listen(knet::LoopbackAddress(), 0);
         return idle;
       },
       [&] {
         knet::TcpSocket s;
         return idle.Accept(s, knet::kForever);
       }},
      {"tcp receive",
       [&]() -> knet::Socket& {
         client.Connect(at.address, at.port, 2000);
         listener.Accept(served, 2000);
         return client;
       },
       [&] {
         char b[8];
         return client.Recv(b, sizeof b, knet::kForever);
       }},
  };
  for (auto& c : cases) {
    knet::Socket& s = c.make();
    ASSERT_TRUE(s.IsOpen()) << c.name;
    auto result = std::async(std::launch::async, c.wait);
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout) << c.name;  // really blocked
    s.Close();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << c.name;
    EXPECT_EQ(result.get(), knet::kClosed) << c.name;
    EXPECT_FALSE(s.IsOpen()) << c.name;
  }
}

TEST(Tcp, ConnectAcceptSendReceiveAndPeerClose) {
  // While KELDRA_LOOPBACK is set, servers listen on the local-link address only.
  ASSERT_EQ(knet::ServerListenAddress(), ktest::LoopbackAddress());
  knet::TcpListener listener;
  ASSERT_TRUE(listener.Listen(knet::ServerListenAddress(), 0));
  const auto at = listener.LocalEndpoint();
  ASSERT_NE(at.port, 0);

  knet::TcpSocket served;
  EXPECT_EQ(listener.Accept(served, 30), knet::kTimedOut);

  knet::TcpSocket client;
  ASSERT_TRUE(client.Connect(at.address, at.port, 2000));
  ASSERT_EQ(listener.Accept(served, 2000), 0);
  EXPECT_EQ(served.PeerEndpoint(), client.LocalEndpoint());
  EXPECT_EQ(client.PeerEndpoint(), at);

  EXPECT_EQ(client.Send("hello world", 11, 2000), 11);
  char buf[32];
  EXPECT_EQ(served.RecvExact(buf, 5, 2000), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  int n = served.Recv(buf, sizeof buf, 2000);
  EXPECT_EQ(Str(buf, n), " world");
  EXPECT_EQ(served.Recv(buf, sizeof buf, 30), knet::kTimedOut);

  // A large send completes while the other side drains it.
  std::string big(1 << 20, 'z');
  auto reader = std::async(std::launch::async, [&] {
    std::string got(big.size(), '\0');
    return client.RecvExact(got.data(), got.size(), 5000) == static_cast<int>(big.size()) && got == big;
  });
  EXPECT_EQ(served.Send(big.data(), big.size(), 5000), static_cast<int>(big.size()));
  EXPECT_TRUE(reader.get());

  // The peer closes: a read returns 0, RecvExact short of its count as well. The other end sees
  // it gone without reading.
  EXPECT_FALSE(client.PeerGone());
  served.Send("ab", 2, 2000);
  served.Close();
  EXPECT_TRUE(client.PeerGone());
  EXPECT_EQ(client.RecvExact(buf, 4, 2000), 0);
  EXPECT_EQ(client.Recv(buf, sizeof buf, 2000), 0);
}

// Out of descriptors, accept fails (EMFILE) while a connection waits: the listener logs it once,
// keeps waiting and takes the connection once a descriptor is free again; the client it already
// serves keeps working meanwhile.
TEST(Tcp, AcceptWaitsOutAShortageOfDescriptorsAndKeepsItsClients) {
  knet::TcpListener listener;
  ASSERT_TRUE(listener.Listen(knet::ServerListenAddress(), 0));
  const auto at = listener.LocalEndpoint();
  knet::TcpSocket first, firstServed, second, secondServed;
  ASSERT_TRUE(first.Connect(at.address, at.port, 2000));
  ASSERT_EQ(listener.Accept(firstServed, 2000), 0);
  ASSERT_TRUE(second.Connect(at.address, at.port, 2000));  // queued, not yet taken
  std::mutex mu;
  std::vector<std::string> logged;
  ksys::LogSink previous = ksys::SetLogSink([&](ksys::LogLevel, const std::string& line) {
    std::lock_guard lk(mu);
    logged.push_back(line);
  });

  // The limit lowered to the lowest free descriptor: no new one can be made.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const int starved = listener.Accept(secondServed, 3 * knet::TcpListener::kAcceptRetryMs + 50);
  const int sent = first.Send("x", 1, 1000);
  char c = 0;
  const int received = firstServed.Recv(&c, 1, 1000);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(starved, knet::kTimedOut);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(received, 1);
  ASSERT_EQ(listener.Accept(secondServed, 2000), 0);
  EXPECT_EQ(second.Send("y", 1, 1000), 1);
  EXPECT_EQ(secondServed.Recv(&c, 1, 1000), 1);
  EXPECT_EQ(c, 'y');
  ksys::SetLogSink(previous);
  EXPECT_EQ(logged, std::vector<std::string>{"accept on port " + std::to_string(at.port) + ": " +
                                             std::strerror(EMFILE) + "; retrying"});
}

TEST(Tcp, ConnectFailsWithoutAListenerOrAName) {
  knet::TcpListener l;
  ASSERT_TRUE(l.Listen(knet::LoopbackAddress(), 0));
  const auto at = l.LocalEndpoint();
  l.Close();  // the port is now free again
  knet::TcpSocket c;
  EXPECT_FALSE(c.Connect(at.address, at.port, 2000));
  EXPECT_FALSE(c.Connect("no-such-host.invalid", 80, 2000));
}

// A cancel before the socket exists holds: a connect made after it (by name or by address) or an
// open fails at once, and the server sees no connection; a plain close leaves the socket free to
// be made again.
TEST(Sockets, ACancelHoldsForASocketMadeAfterIt) {
  knet::TcpListener l;
  ASSERT_TRUE(l.Listen(knet::LoopbackAddress(), 0));
  const auto at = l.LocalEndpoint();
  knet::TcpSocket taken;

  knet::TcpSocket closed;
  closed.Close();
  ASSERT_TRUE(closed.Connect(at.address, at.port, 2000));
  ASSERT_EQ(l.Accept(taken, 2000), 0);
  taken.Close();

  for (const std::string& host : {at.address, std::string("localhost")}) {
    knet::TcpSocket c;
    c.Cancel();
    EXPECT_FALSE(c.Connect(host, at.port, 2000)) << host;
    EXPECT_FALSE(c.IsOpen()) << host;
    char b[4];
    EXPECT_EQ(c.Recv(b, sizeof b, 0), knet::kClosed) << host;
  }
  EXPECT_EQ(l.Accept(taken, 0), knet::kTimedOut);  // nothing connected

  knet::UdpSocket u;
  u.Cancel();
  EXPECT_FALSE(u.Open());
}

// A connect waiting for a name server that does not answer: a cancel from another thread ends it
// at once, while the look-up still runs, and the answer that comes afterwards makes no connection;
// the connect's time-out bounds the look-up as well.
TEST(Sockets, ACancelEndsAConnectThatWaitsForItsNameLookup) {
  knet::TcpListener l;
  ASSERT_TRUE(l.Listen(knet::LoopbackAddress(), 0));
  const auto at = l.LocalEndpoint();
  ktest::HeldNameLookup names(at.address);
  knet::TcpSocket cancelled;
  auto connected = std::async(std::launch::async, [&] { return cancelled.Connect("pa-server.example", at.port, 60000); });
  ASSERT_TRUE(names.Entered(1));
  cancelled.Cancel();
  EXPECT_EQ(connected.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(names.Returned(), 0);  // the look-up was still held
  knet::TcpSocket timed;
  EXPECT_FALSE(timed.Connect("pa-server.example", at.port, 100));
  EXPECT_EQ(names.Returned(), 0);
  ASSERT_TRUE(names.Open());
  EXPECT_FALSE(connected.get());
  knet::TcpSocket taken;
  EXPECT_EQ(l.Accept(taken, 0), knet::kTimedOut);  // nothing connected
  // An answered look-up connects.
  knet::TcpSocket named;
  EXPECT_TRUE(named.Connect("pa-server.example", at.port, 5000));
  EXPECT_EQ(l.Accept(taken, 5000), 0);
}

TEST(Tcp, ServersListenEverywhereWithoutTheLoopbackOverride) {
  std::string old = knet::LoopbackAddress();
  unsetenv("KELDRA_LOOPBACK");
  EXPECT_EQ(knet::ServerListenAddress(), "0.0.0.0");
  setenv("KELDRA_LOOPBACK", old.c_str(), 1);
  EXPECT_EQ(knet::ServerListenAddress(), old);
}

using knettest::FakeInterfaces;

TEST(Adapters, NonLoopbackInterfacesWithTheirIPv4AddressesInOrder) {
  EXPECT_TRUE(knet::AdaptersFrom(nullptr).empty());
  FakeInterfaces f;
  f.Add("lo", IFF_UP | IFF_LOOPBACK, "127.0.0.1", "255.0.0.0");
  f.Add("eth0", IFF_UP, nullptr);
  f.Add("wlan0", 0, "fe80::1");
  f.Add("eth0", IFF_UP, "192.168.1.10", "255.255.255.0");
  f.Add("eth0", IFF_UP, "10.0.0.5", "255.0.0.0");
  auto list = knet::AdaptersFrom(&f.nodes.front());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "eth0");
  EXPECT_TRUE(list[0].up);
  ASSERT_EQ(list[0].addresses.size(), 2u);
  EXPECT_EQ(list[0].addresses[0].address, "192.168.1.10");
  EXPECT_EQ(list[0].addresses[0].mask, "255.255.255.0");
  EXPECT_EQ(list[0].addresses[1].address, "10.0.0.5");
  EXPECT_EQ(list[1].name, "wlan0");  // no IPv4 address: listed as 0.0.0.0
  EXPECT_FALSE(list[1].up);
  ASSERT_EQ(list[1].addresses.size(), 1u);
  EXPECT_EQ(list[1].addresses[0].address, "0.0.0.0");
  EXPECT_EQ(list[1].addresses[0].mask, "0.0.0.0");

  std::vector<knet::NetworkAdapter> mine;
  EXPECT_TRUE(knet::ListAdapters(mine));
  for (const auto& a : mine) EXPECT_FALSE(a.addresses.empty()) << a.name;
}

}  // namespace
