#pragma once
// What the remote client's tests share: the audio server's end of the local link, a window that
// records the messages it gets, and a pump with a real-time bound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"
#include "remoteclient/Network_Wnd.h"

namespace kclienttest {

using Bytes = std::vector<unsigned char>;

// The audio server's side of the link: what the client sends to port 4100.
class FakeServer {
 public:
  FakeServer() {
    EXPECT_TRUE(sock_.Open());
    EXPECT_TRUE(sock_.BindLocalLink(CNetwork_Wnd::kServerPort));
  }
  Bytes Next(int ms = 1000) {
    unsigned char buf[4096];
    knet::Endpoint from;
    int n = sock_.RecvFrom(buf, sizeof buf, &from, ms);
    if (n < 0) return {};
    EXPECT_EQ(from.address, knet::LoopbackAddress());
    return Bytes(buf, buf + n);
  }
  bool Silent(int ms = 200) { return Next(ms).empty(); }

 private:
  knet::UdpSocket sock_;
};

// A window that records the link's messages.
class Recorder : public CWnd {
 public:
  struct Msg {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Msg> got;
  // Called with every message as it arrives (a record passed by pointer is valid only then).
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;
  BOOL Create() { return CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0); }
  int Count(UINT msg, WPARAM w) const {
    int n = 0;
    for (const Msg& m : got) n += m.msg == msg && m.w == w;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg >= WM_USER) {
      got.push_back({msg, w, l});
      if (onMessage) onMessage(msg, w, l);
    }
    return CWnd::WindowProc(msg, w, l);
  }
};

using ktest::PumpUntil;

}  // namespace kclienttest
