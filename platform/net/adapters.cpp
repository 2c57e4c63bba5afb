/*
 * Turns the system's interface list, which has an entry per address, into one record per interface
 * name. ListAdapters fetches and frees the list; the grouping in AdaptersFrom makes no system
 * call, so it also runs on a list built by hand. The result holds copies, so it outlives the list.
 */
#include "platform/net/adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace knet {

namespace {

std::string Dotted(const sockaddr* sa) {
  if (!sa || sa->sa_family != AF_INET) return "0.0.0.0";
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  return buf;
}

}  // namespace

std::vector<NetworkAdapter> AdaptersFrom(const ifaddrs* list) {
  std::vector<NetworkAdapter> out;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name || (i->ifa_flags & IFF_LOOPBACK)) continue;
    NetworkAdapter* a = nullptr;
    for (auto& e : out)
      if (e.name == i->ifa_name) a = &e;
    if (!a) {
      out.push_back({i->ifa_name, (i->ifa_flags & IFF_UP) != 0, {}});
      // Used within this pass only, since a later push_back may move the elements.
      a = &out.back();
    }
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) a->addresses.push_back({Dotted(i->ifa_addr), Dotted(i->ifa_netmask)});
  }
  for (auto& a : out)
    if (a.addresses.empty()) a.addresses.push_back({"0.0.0.0", "0.0.0.0"});
  return out;
}

bool ListAdapters(std::vector<NetworkAdapter>& out) {
  out.clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  out = AdaptersFrom(list);
  freeifaddrs(list);
  return true;
}

}  // namespace knet
