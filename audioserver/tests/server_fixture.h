#pragma once
// What the tests of the audio server's TCP links share: RemoteLink frames written from the wire
// table (not from the builders), a raw TCP client of the server, and the server-mode audio server
// with its accounts, whose console end is a UDP socket on port 4101.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audioserver/LinkPackets.h"
#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/RemoteLink.h"
#include "common/accounts/Accounts.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace orvextest {

using Bytes = std::vector<BYTE>;

inline Bytes Frame(BYTE type, BYTE sub, const Bytes& body) {
  Bytes f(body.size() + 7, 0);
  f[0] = type;
  f[1] = sub;
  f[3] = static_cast<BYTE>(body.size() >> 16);
  f[4] = static_cast<BYTE>(body.size() >> 8);
  f[5] = static_cast<BYTE>(body.size());
  std::copy(body.begin(), body.end(), f.begin() + 6);
  f.back() = 0x3A;
  return f;
}
inline Bytes Login(const std::string& id, const std::string& pw) {
  Bytes b = {0, static_cast<BYTE>(id.size())};
  b.insert(b.end(), id.begin(), id.end());
  b.insert(b.end(), {0, static_cast<BYTE>(pw.size())});
  b.insert(b.end(), pw.begin(), pw.end());
  b.insert(b.end(), 4, 0);
  return Frame(0xE0, 1, b);
}
// The payload of the remote client's log-in request on the local link: ID, password and server
// address (by default the test's loopback address) in UTF-16LE, then the base port 4100.
inline Bytes SessionRequest(const std::string& address = knet::LoopbackAddress()) {
  auto text = [](const std::string& t) {
    Bytes b = {0, static_cast<BYTE>(2 * t.size())};
    for (char c : t) b.insert(b.end(), {static_cast<BYTE>(c), 0});
    return b;
  };
  Bytes payload = {1};
  for (const Bytes& t : {text("kim"), text("Secret"), text(address)})
    payload.insert(payload.end(), t.begin(), t.end());
  payload.insert(payload.end(), {0, 0, 0x10, 0x04});
  return payload;
}
inline const Bytes kKeepAlive = {0xE1, 0, 0, 0, 0, 2, 0xE1, 0x01, 0x3A};
inline const Bytes kAccepted = {0xE0, 2, 0, 0, 0, 2, 0, 0, 0x3A};
inline const Bytes kRefused = {0xE0, 2, 0, 0, 0, 2, 2, 1, 0x3A};
inline const Bytes kBusy = {0xE0, 0, 0, 0, 0, 2, 2, 0, 0x3A};
inline Bytes Offer(BYTE slot) { return {0xE0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, slot, 0x3A}; }

// One TCP client of the server.
struct Peer {
  explicit Peer(std::uint16_t port = 4102) : port_(port) {}
  knet::TcpSocket s;
  std::uint16_t port_;
  bool Connect() { return s.Connect(knet::LoopbackAddress(), port_, 2000); }
  bool Send(const Bytes& d) { return s.Send(d.data(), d.size(), 2000) == static_cast<int>(d.size()); }
  // One whole frame, or nothing within ms (or when the server closed).
  std::optional<Bytes> Read(int ms = 3000) {
    Bytes h(6);
    if (s.RecvExact(h.data(), 6, ms) != 6) return std::nullopt;
    const std::size_t n = (h[2] << 24 | h[3] << 16 | h[4] << 8 | h[5]) + 1u;
    if (n > 200000) return std::nullopt;
    h.resize(6 + n);
    if (s.RecvExact(h.data() + 6, n, ms) != static_cast<int>(n)) return std::nullopt;
    return h;
  }
  // The next frame that is not a keep-alive, answering each keep-alive with one.
  std::optional<Bytes> Data(int ms = 3000) {
    for (;;) {
      auto f = Read(ms);
      if (!f || *f != kKeepAlive) return f;
      if (!Send(kKeepAlive)) return std::nullopt;
    }
  }
  bool Closed(int ms = 3000) {
    BYTE b[256];
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      int n = s.Recv(b, sizeof b, 100);
      if (n == 0 || n == knet::kError) return true;
    }
    return false;
  }
  // Connects, takes the offer and logs in: the server's reply.
  std::optional<Bytes> LogIn(const std::string& id, const std::string& pw, BYTE* slot = nullptr) {
    if (!Connect()) return std::nullopt;
    auto offer = Read();
    if (!offer || offer->size() != 13) return offer;
    if (slot) *slot = (*offer)[11];
    if (!Send(Login(id, pw))) return std::nullopt;
    // The answer comes after the password check, which a loaded machine runs slowly: the wait is
    // the one the audio server's own client allows it.
    return Read(orvex::g_RemoteLinkTimes.loginReplyMs);
  }
};

// Runs a step over and over on a thread of its own, for as long as it lives.
class Repeating {
 public:
  explicit Repeating(std::function<void()> step) : thread_([this, step = std::move(step)] {
    while (!done_) step();
  }) {}
  ~Repeating() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A step that runs the manual clock on, so that every timed wait on it (a stop's join) runs out at
// once, as on a loaded machine where a thread is slow to end.
inline std::function<void()> ClockRunsOn(ksys::ManualClock& clock) {
  return [&clock] { clock.Advance(5000); };
}

// A step of a client of a server port that connects, takes what the server sends first (an offer
// or busy) and leaves.
inline std::function<void()> ClientComesAndGoes(std::uint16_t port) {
  return [port] {
    Peer p(port);
    if (p.Connect()) p.Read(1000);
  };
}

class ServerModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ksys::SetProgramFolder(dir_.str());
    ksys::SetLauncher(&launcher_);
    orvex::g_RemoteLinkTimes = orvex::RemoteLinkTimes{};
    orvex::g_RemoteLinkTimes.loginMs = 400;
    // Each password check takes seconds on a machine loaded twice over, and a burst of log-ins is
    // checked two at a time: the last of them waits its turn, and its client the answer, this long.
    orvex::g_RemoteLinkTimes.loginReplyMs = 60000;
    orvex::g_RemoteLinkTimes.idleMs = 4000;  // log-ins hash slowly: idle peers keep their sessions meanwhile
    std::filesystem::create_directories(dir_.path() / "INI");
    CArray<_listmember> users;
    auto add = [&](const wchar_t* id, const wchar_t* pw) {
      _listmember u{};
      wcsncpy(u.id, id, 63);
      u.role = 1;
      ASSERT_TRUE(SetPassword(u, pw));
      users.Add(u);
    };
    add(L"Admin", L"root");
    add(L"kim", L"Secret");
    for (int i = 0; i < 6; ++i) add((L"user" + std::to_wstring(i)).c_str(), L"pw");
    CString login = CString(kbase::Utf8ToWide((dir_.path() / "INI" / "Login_Cfg.QXF").string()));
    ASSERT_TRUE(SaveLoginUsers(login, users, CString()));
    ASSERT_TRUE(console_.Open() && console_.BindLocalLink(orvex::kGuiPort));
    BeforeServerStarts();
    template_ = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(COrvexView));
    ASSERT_NE(template_->OpenDocumentFile(nullptr, FALSE), nullptr);
    frame_ = ::FindWindow(nullptr, L"Orvex");
    view_ = g_pServerView;
    ASSERT_NE(view_, nullptr);
    // The receiver binds the local link's port on its own thread, later on a loaded machine: what
    // a test sends the server before that is lost. A query answered says the port is there.
    int queries = 0;
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < end) {
      ++queries;
      answered = LocalLinkAnswers(300);
    }
    ASSERT_TRUE(answered);
    // Answers to the earlier queries may still come: none is left for the test.
    if (queries > 1)
      while (ToConsole(0x24, 700)) {
      }
  }
  void TearDown() override {
    if (::IsWindow(frame_)) {
      view_->m_bCloseAllowed = 1;
      ::DestroyWindow(frame_);
    }
    template_.reset();
    ksys::SetLauncher(nullptr);
    ksys::SetProgramFolder("");
    ksys::SetClock(nullptr);
  }
  // Set-up of a test that needs it before the server starts (its Orvex.cfg, say).
  virtual void BeforeServerStarts() {}
  // Writes Orvex.cfg with the operation mode: 1 server, 0 client.
  void WriteOrvexCfg(int mode) {
    ktest::WriteFile(dir_.path() / "Orvex.cfg",
                     ktest::Utf16Le("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: " +
                                        std::to_string(mode) +
                                        "\r\nOrvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_DiaLog_Enable: 0\r\n",
                                    false));
  }
  // Whether a FRAME_SERVER_STATUS of this class, code and value reaches the console in time.
  bool Status(BYTE cls, BYTE code, BYTE value, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      auto d = ToConsole(0x36, static_cast<int>(left));
      if (d && d->size() >= 11 && (*d)[8] == cls && (*d)[9] == code && (*d)[10] == value) return true;
    }
  }
  // The code of the next FRAME_SERVER_STATUS of this class and value within ms, or -1.
  int StatusCode(BYTE cls, BYTE value, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return -1;
      auto d = ToConsole(0x36, static_cast<int>(left));
      if (d && d->size() >= 11 && (*d)[8] == cls && (*d)[10] == value) return (*d)[9];
    }
  }
  // The next datagram to the console of a kind, pumping the server's window while waiting.
  std::optional<Bytes> ToConsole(BYTE kind, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(4096);
    while (std::chrono::steady_clock::now() < end) {
      driver_.Pump();
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 10);
      if (n > 0 && buf[0] == kind) return Bytes(buf.begin(), buf.begin() + n);
    }
    return std::nullopt;
  }
  // Waits (bounded, real clock) until no session holds a RemoteLink slot or the AudioLink slot.
  bool SlotsFree(int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      {
        CSingleLock lock(&view_->m_Clients.csLock, TRUE);
        CSingleLock audio(&view_->m_Clients.csAudioLock, TRUE);
        bool used = view_->m_Clients.audio.bUsed != 0;
        for (const auto& slot : view_->m_Clients.slots) used = used || slot.bUsed;
        if (!used) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A request the dispatcher answers at once in either mode (the port query): true when the answer
  // comes within ms, so that everything sent before it has been dispatched.
  bool LocalLinkAnswers(int ms) {
    SendToServer({0x24, 0, 0, 0, 0, 0, 0, 0});
    return ToConsole(0x24, ms).has_value();
  }
  void SendToServer(const Bytes& d) {
    knet::UdpSocket s;
    ASSERT_TRUE(s.Open() && s.BindLocalLink(0));
    s.SendTo(d.data(), d.size(), knet::LoopbackAddress(), orvex::kServerPort);
  }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 1, 4, 9, 0, 0, 0}};
  ktest::UiDriver driver_{&clock_};
  ksys::RecordingLauncher launcher_;
  knet::UdpSocket console_;
  std::unique_ptr<CSingleDocTemplate> template_;
  HWND frame_ = nullptr;
  COrvexView* view_ = nullptr;
};

}  // namespace orvextest
