#pragma once
// The machine's network adapters as the programs check them at start-up: each interface that is
// not a loopback one, in the system's order, with its IPv4 addresses and masks. An interface
// without an IPv4 address is listed with the single address "0.0.0.0".
#include <string>
#include <vector>

struct ifaddrs;

namespace knet {

struct AdapterAddress {
  std::string address;  // dotted
  std::string mask;     // dotted
};

struct NetworkAdapter {
  std::string name;
  bool up = false;
  std::vector<AdapterAddress> addresses;
};

// False when the list cannot be read (out is then empty).
bool ListAdapters(std::vector<NetworkAdapter>& out);
// The same over a given interface list (getifaddrs order).
std::vector<NetworkAdapter> AdaptersFrom(const ifaddrs* list);

}  // namespace knet
