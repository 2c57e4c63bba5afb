// A hand-made interface list in getifaddrs order, for the tests of the address and adapter
// functions that walk one.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <deque>
#include <string>

namespace knettest {

struct FakeInterfaces {
  std::deque<ifaddrs> nodes;
  std::deque<sockaddr_in> v4;
  std::deque<sockaddr_in6> v6;
  sockaddr* V4(const char* a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    inet_pton(AF_INET, a, &s.sin_addr);
    v4.push_back(s);
    return reinterpret_cast<sockaddr*>(&v4.back());
  }
  // An address with a ':' is IPv6; the mask applies to IPv4 addresses only.
  void Add(const char* name, unsigned flags, const char* addr, const char* mask = nullptr) {
    ifaddrs n{};
    n.ifa_name = const_cast<char*>(name);
    n.ifa_flags = flags;
    if (addr && std::string(addr).find(':') != std::string::npos) {
      sockaddr_in6 s{};
      s.sin6_family = AF_INET6;
      inet_pton(AF_INET6, addr, &s.sin6_addr);
      v6.push_back(s);
      n.ifa_addr = reinterpret_cast<sockaddr*>(&v6.back());
    } else if (addr) {
      n.ifa_addr = V4(addr);
      if (mask) n.ifa_netmask = V4(mask);
    }
    nodes.push_back(n);
    if (nodes.size() > 1) nodes[nodes.size() - 2].ifa_next = &nodes.back();
  }
};

}  // namespace knettest
