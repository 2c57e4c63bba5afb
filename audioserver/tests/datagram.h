#pragma once
// Local-link datagrams made by hand, as the console sends them to the audio server: [0] kind,
// [1] client number or sub-code, [2..5] 0, [6..7] the payload length big-endian, the payload.
// Shared by the audio server's tests and its benchmark.
#include <vector>

#include "platform/base/types.h"

namespace orvextest {

inline std::vector<BYTE> LinkDatagram(BYTE kind, BYTE b1, const std::vector<BYTE>& payload = {}) {
  std::vector<BYTE> d;
  d.reserve(8 + payload.size());
  for (BYTE b : {kind, b1, BYTE(0), BYTE(0), BYTE(0), BYTE(0), static_cast<BYTE>(payload.size() >> 8),
                 static_cast<BYTE>(payload.size())})
    d.push_back(b);
  for (BYTE b : payload) d.push_back(b);
  return d;
}

}  // namespace orvextest
