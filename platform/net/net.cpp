/*
 * Picks this machine's addresses from the environment and the interface list. Both loopback
 * functions go through ValidOverride, so they apply the same test to the variable, which is read
 * anew at each call. LocalIPv4Address fetches and frees the system's list and leaves the choice to
 * FirstLocalIPv4.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>

namespace knet {

namespace {

// The override when it is a canonical dotted 127.x.y.z address.
bool ValidOverride(std::string& out) {
  const char* v = std::getenv("KELDRA_LOOPBACK");
  if (!v || !*v) return false;
  in_addr a{};
  if (inet_pton(AF_INET, v, &a) != 1) return false;
  char back[INET_ADDRSTRLEN];
  if (!inet_ntop(AF_INET, &a, back, sizeof back) || std::string(back) != v) return false;  // no "127.0.0.01"
  if ((ntohl(a.s_addr) >> 24) != 127) return false;
  out = v;
  return true;
}

}  // namespace

std::string LoopbackAddress() {
  std::string v;
  return ValidOverride(v) ? v : "127.0.0.1";
}

bool IsLoopbackOverridden() {
  std::string v;
  return ValidOverride(v);
}

std::string FirstLocalIPv4(const ifaddrs* list) {
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // ifa_addr is null for an interface without an address.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if ((ntohl(sin->sin_addr.s_addr) >> 24) == 127) continue;
    char buf[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) return buf;
  }
  return {};
}

std::string LocalIPv4Address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string a = FirstLocalIPv4(list);
  freeifaddrs(list);
  return a;
}

}  // namespace knet
