#pragma once
// The audio server's end of the local link, for console tests that check what the console sends.
#include <vector>

#include "platform/base/types.h"
#include "platform/net/socket.h"

namespace shelltest {

class FakeServer {
 public:
  using Bytes = std::vector<BYTE>;
  FakeServer() { ok_ = s_.Open() && s_.BindLocalLink(4100); }
  bool ok() const { return ok_; }
  // Every datagram that arrives within ms of real time.
  std::vector<Bytes> Drain(int ms = 100) {
    std::vector<Bytes> out;
    for (;;) {
      Bytes buf(4096);
      int n = s_.RecvFrom(buf.data(), buf.size(), nullptr, ms);
      if (n <= 0) return out;
      buf.resize(static_cast<std::size_t>(n));
      out.push_back(buf);
    }
  }

 private:
  knet::UdpSocket s_;
  bool ok_ = false;
};

}  // namespace shelltest
