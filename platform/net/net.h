#pragma once
// Addresses of this machine. The local link between the programs runs over a loopback address:
// 127.0.0.1, or the 127.x.y.z address in KELDRA_LOOPBACK, so that parallel test runs do not
// collide.
#include <string>

struct ifaddrs;

namespace knet {

// KELDRA_LOOPBACK when it holds a valid address in 127.0.0.0/8 (dotted, four plain decimal
// parts), else "127.0.0.1".
std::string LoopbackAddress();
// Whether a valid KELDRA_LOOPBACK is in force.
bool IsLoopbackOverridden();

// The first IPv4 address of an interface that is up and not a loopback one, dotted (as
// "192.168.0.10"); empty when the machine has none.
std::string LocalIPv4Address();
// The same choice made over a given interface list (getifaddrs order).
std::string FirstLocalIPv4(const ifaddrs* list);

}  // namespace knet
