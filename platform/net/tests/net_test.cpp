/*
 * Checks how the loopback address follows KELDRA_LOOPBACK and how the local IPv4 address is picked
 * from an interface list. The first test changes the process's environment case by case and puts
 * it back; the second grows a hand-made list between calls, then checks only the form of the real
 * machine's answer.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <optional>

#include "platform/net/tests/fake_interfaces.h"
#include "platform/testkit/testkit.h"

namespace {

struct LoopbackEnv {
  std::optional<std::string> old;
  explicit LoopbackEnv(const char* value) {
    // Copied, because the setenv or unsetenv below may invalidate getenv's pointer; old stays
    // without a value if the variable was unset, which differs from set but empty.
    if (const char* v = std::getenv("KELDRA_LOOPBACK")) old = v;
    if (value)
      setenv("KELDRA_LOOPBACK", value, 1);
    else
      unsetenv("KELDRA_LOOPBACK");
  }
  ~LoopbackEnv() {
    if (old)
      setenv("KELDRA_LOOPBACK", old->c_str(), 1);
    else
      unsetenv("KELDRA_LOOPBACK");
  }
};

TEST(Loopback, OverrideOnlyWhenAValidLoopbackAddress) {
  // The test main gives this process its own address.
  EXPECT_TRUE(knet::IsLoopbackOverridden());
  EXPECT_EQ(knet::LoopbackAddress(), ktest::LoopbackAddress());

  struct Case {
    const char* env;
    const char* want;
    bool overridden;
  } cases[] = {
      {nullptr, "127.0.0.1", false},       {"", "127.0.0.1", false},
      {"127.3.200.9", "127.3.200.9", true}, {"127.255.255.254", "127.255.255.254", true},
      {"10.0.0.1", "127.0.0.1", false},     {"127.0.0.256", "127.0.0.1", false},
      {"127.0.0.01", "127.0.0.1", false},   {"127.1", "127.0.0.1", false},
      {"127.0.0.1 ", "127.0.0.1", false},   {"localhost", "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    // Destroyed at the end of each pass, so the process's own address is back before the next
    // case.
    LoopbackEnv env(c.env);
    EXPECT_EQ(knet::LoopbackAddress(), c.want) << (c.env ? c.env : "(unset)");
    EXPECT_EQ(knet::IsLoopbackOverridden(), c.overridden) << (c.env ? c.env : "(unset)");
  }
}

using knettest::FakeInterfaces;

TEST(LocalAddress, FirstUpNonLoopbackIPv4) {
  FakeInterfaces f;
  EXPECT_EQ(knet::FirstLocalIPv4(nullptr), "");
  f.Add("lo", IFF_UP | IFF_LOOPBACK, "127.0.0.1");
  f.Add("eth0", IFF_UP, nullptr);                 // no address
  f.Add("eth0", IFF_UP, "fe80::1");               // IPv6
  f.Add("eth1", 0, "10.1.1.1");                   // down
  // Each entry so far fails one condition, so none qualifies.
  EXPECT_EQ(knet::FirstLocalIPv4(&f.nodes.front()), "");
  f.Add("eth2", IFF_UP | IFF_RUNNING, "192.168.10.20");
  f.Add("eth3", IFF_UP, "172.16.0.1");
  EXPECT_EQ(knet::FirstLocalIPv4(&f.nodes.front()), "192.168.10.20");

  // This machine's answer is empty or such an address.
  std::string mine = knet::LocalIPv4Address();
  if (!mine.empty()) {
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, mine.c_str(), &a), 1);
    EXPECT_NE(ntohl(a.s_addr) >> 24, 127u);
  }
}

}  // namespace
