#pragma once
// What the link's tests share: windows that record every private message they get (copying the
// records passed by pointer while the call lasts), a stand-in for the audio server's UDP end, an
// installation folder of the test's own with the manual clock, and byte builders written from the
// wire formats (not from the link's own builders).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/tests/installation_folder.h"
#include "console/link/Network_Wnd.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/ui/uihost.h"
#include "platform/ui/ui.h"

namespace klinktest {

using Bytes = std::vector<BYTE>;

struct Got {
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  Bytes record;  // what lParam pointed to, for the messages that carry a record
  bool operator==(const Got&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Got& g) {
  os << "{WM_USER+" << (g.msg - WM_USER) << ", " << g.wp << ", " << g.lp;
  if (!g.record.empty()) {
    os << ", [";
    for (BYTE b : g.record) os << ' ' << std::hex << int(b) << std::dec;
    os << " ]";
  }
  return os << '}';
}

// A message as the tests expect it; records compare by their bytes (lParam is not compared
// where a record is given).
inline Got M(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return Got{msg, wp, lp, {}}; }
inline Got R(UINT msg, WPARAM wp, Bytes record) { return Got{msg, wp, 0, std::move(record)}; }
// The 3-byte {unit, input word} record.
inline Bytes Unit(BYTE unit, WORD word) { return {unit, static_cast<BYTE>(word & 0xFF), static_cast<BYTE>(word >> 8)}; }

class CRecorderWnd : public CWnd {
 public:
  std::vector<Got> got;
  std::function<void(UINT)> onMessage;  // runs inside the handler
  std::function<void(UINT_PTR)> onTimer;
  std::function<void(UINT, WPARAM, LPARAM)> onCall;  // also, with the message's values

  // The messages received since the last call, link activity and the link's hand-overs to the
  // interface thread (which the fixture runs as the screens do) left out.
  std::vector<Got> Take() {
    std::vector<Got> out;
    for (Got& g : got)
      if (g.msg != WM_NET_LINK_ACTIVITY && g.msg != WM_NET_LUMO_INPUTS && g.msg != WM_NET_PLAYER_FILE &&
          g.msg != WM_NET_SCENARIO_ANSWER && g.msg != WM_NET_SCENARIO_ACK)
        out.push_back(g);
    got.clear();
    return out;
  }

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_TIMER && onTimer) onTimer(w);
    if (m < WM_USER) return CWnd::WindowProc(m, w, l);
    Got g{m, w, l, {}};
    const BYTE* p = reinterpret_cast<const BYTE*>(l);
    std::size_t n = 0;
    switch (m) {
      case WM_NET_ZONE_STATE: n = 4; break;
      case WM_NET_FIRE_SENSOR:
      case WM_NET_EM_ZONE_STATE:
      case WM_NET_EPMIC_SENSOR: n = 3; break;
      case WM_NET_SOURCE_ANSWER:
      case WM_NET_TUNER_ANSWER:
      case WM_NET_SOURCE_STATUS: n = w; break;
      default: break;
    }
    if (n && p) {
      g.record.assign(p, p + n);
      g.lp = 0;
    }
    got.push_back(g);
    if (onMessage) onMessage(m);
    if (onCall) onCall(m, w, l);
    return 0;
  }
};

// Runs the calling thread's messages until cond holds (real time, bounded).
inline bool Eventually(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    kui::PumpUntilIdle();
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
// Runs the calling thread's messages for a while (to see that nothing comes).
inline void PumpFor(int ms) {
  Eventually([] { return false; }, ms);
}

// The audio server's end of the local link: receives on its port, sends from the local-link
// address.
class FakeServer {
 public:
  explicit FakeServer(std::uint16_t port = 4100) {
    ok_ = s_.Open() && s_.BindLocalLink(port);
  }
  bool ok() const { return ok_; }
  // The next datagram, or empty after ms of real time.
  Bytes Next(int ms = 2000) {
    Bytes buf(4096);
    int n = s_.RecvFrom(buf.data(), buf.size(), nullptr, ms);
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
  // Every datagram that arrives within ms.
  std::vector<Bytes> Drain(int ms = 50) {
    std::vector<Bytes> out;
    for (Bytes d = Next(ms); !d.empty(); d = Next(ms)) out.push_back(d);
    return out;
  }
  bool Send(const Bytes& d, std::uint16_t port = 4101) {
    const bool whole = s_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), port) == static_cast<int>(d.size());
    sent_ += whole;
    return whole;
  }
  // The datagrams sent whole so far.
  unsigned sent() const { return sent_; }

 private:
  knet::UdpSocket s_;
  bool ok_ = false;
  unsigned sent_ = 0;
};

// ---- byte builders, from the wire formats ----

// A controller frame: 'Z' 91 00 'w', LEN = payload + 2 (low byte first), code, seq, payload,
// the 8-bit sum of the bytes from 0x91 to the last payload byte, 0x95.
inline Bytes Frame(BYTE code, BYTE seq, const Bytes& payload) {
  Bytes f = {0x5A, 0x91, 0x00, 0x77, static_cast<BYTE>((payload.size() + 2) & 0xFF),
             static_cast<BYTE>((payload.size() + 2) >> 8), code, seq};
  f.reserve(f.size() + payload.size() + 2);
  f.insert(f.end(), payload.begin(), payload.end());
  unsigned sum = 0;
  for (std::size_t i = 1; i < f.size(); ++i) sum += f[i];
  f.push_back(static_cast<BYTE>(sum));
  f.push_back(0x95);
  return f;
}
// FRAME_SERIAL_DATA: [0] 0x21, [6..7] the whole datagram length, big-endian, the frame from [8].
inline Bytes SerialData(const Bytes& frame) {
  Bytes d(8, 0);
  d[0] = 0x21;
  const std::size_t n = frame.size() + 8;
  d[6] = static_cast<BYTE>(n >> 8);
  d[7] = static_cast<BYTE>(n & 0xFF);
  d.insert(d.end(), frame.begin(), frame.end());
  return d;
}
inline Bytes Answer(BYTE code, const Bytes& payload = {}, BYTE seq = 0) { return SerialData(Frame(code, seq, payload)); }
inline Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// ---- the fixture ----

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDir_ = kmodeltest::EnterInstallation(dir_.path());
    kprofile::FlushCache();
    ksys::SetClock(&clock_);
    ResetShared();
    for (CRecorderWnd* w : {&manager_, &control_, &group_, &view_, &emRouter_})
      ASSERT_TRUE(w->CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    net_ = std::make_unique<CNetwork_Wnd>();
    net_->m_strServerAddress = L"127.0.0.1";
    net_->m_hWndManager = manager_.GetSafeHwnd();
    net_->m_hWndControl = control_.GetSafeHwnd();
    net_->m_hWndGroup = group_.GetSafeHwnd();
    net_->m_hWndView = view_.GetSafeHwnd();
    // As the main view does: table keys the receiver took are synchronised on this thread, the
    // scenario download runs here, and remote clients' download requests are answered and their
    // frames timed here.
    view_.onCall = [this](UINT m, WPARAM w, LPARAM l) {
      if (m == WM_NET_TABLE_KEYS) net_->SynchroniseTables();
      if (m == WM_NET_SCENARIO_ANSWER) net_->OnScenarioKeys();
      if (m == WM_NET_SCENARIO_ACK) net_->OnScenarioAcknowledged(static_cast<BYTE>(w));
      if (m == WM_NET_REMOTE_DOWNLOAD) net_->AnswerDownload(static_cast<BYTE>(w), static_cast<int>(l));
    };
    view_.onTimer = [this](UINT_PTR id) {
      if (id == CNetwork_Wnd::kClientFramesTimer) net_->SendDueClientFrames();
    };
    // As the operation screen and the device control page do.
    manager_.onCall = [this](UINT m, WPARAM, LPARAM l) {
      if (m == WM_NET_LUMO_INPUTS) net_->SortLumoInputs(*reinterpret_cast<const _lumo_inputs_change*>(l));
    };
    control_.onCall = [](UINT m, WPARAM, LPARAM l) {
      if (m == WM_NET_PLAYER_FILE) g_SystemConfig.m_Mp3List.Add(*reinterpret_cast<const _mp3_list*>(l));
    };
    net_->m_hWndEmRouter = emRouter_.GetSafeHwnd();
    g_SystemConfig.g_hWndManager = manager_.GetSafeHwnd();
    g_SystemConfig.g_hWndView = view_.GetSafeHwnd();
  }

  void TearDown() override {
    net_.reset();
    for (CRecorderWnd* w : {&manager_, &control_, &group_, &view_, &emRouter_}) w->DestroyWindow();
    g_SystemConfig.g_hWndManager = nullptr;
    g_SystemConfig.g_hWndView = nullptr;
    ksys::SetClock(nullptr);
    kprofile::FlushCache();
    std::filesystem::current_path(previousDir_);
  }

  // The shared state the link reads and writes, as at start-up.
  static void ResetShared() {
    auto& gc = g_GrolbalControl;
    gc.m_bLevelsReceived = 0;
    gc.m_nPwTimerEventState = 0;
    gc.m_nExtEventState = 0;
    gc.m_bPresetReady = 1;
    gc.m_bZoneCmdReady = 1;
    gc.m_nZoneCmdSeq = -1;
    gc.m_bUnitPolling = 0;
    gc.m_bLinkOK = 0;
    gc.m_bMonitorToClients = 1;
    gc.m_bPDPowerRepeat = 0;
    gc.m_bPDPowerPending = 0;
    gc.m_nLinkLampState = 0;
    gc.m_bStartupPending = 1;
    gc.m_bVersionListing = 0;
    auto& sc = g_SystemConfig;
    sc.m_bLinkUp = 0;
    sc.m_Monitoring = {};
    sc.m_bScenarioUse = 0;
    sc.m_bScenarioBypass = 0;
    sc.m_bScheduleEnable = 0;
    sc.m_nLumoFaultCount = 3;
    for (auto& left : sc.m_nLumoFaultLeft) left = -1;
    for (auto& unit : sc.m_FireInputs)
      for (auto& input : unit) input.byType = 9;  // no kind the link knows
    for (auto& word : sc.m_ZoneFlagWords) word = 0;
    sc.m_Mp3List.RemoveAll();
    sc.m_ConnectList.RemoveAll();
  }

  // Hands one datagram to the link as its receiver would, on this thread.
  void Feed(const Bytes& d) {
    net_->OnDatagram(d.data(), static_cast<int>(d.size()));
    kui::PumpUntilIdle();
  }
  // Gives the link the events of its threads without starting them.
  void WithEvents() {
    net_->m_hSendEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    net_->m_hAliveEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    net_->m_hMonitorEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  static bool Taken(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

  // Log entries written since the mark.
  struct LogMark {
    int events = 0, debug = 0;
  };
  static LogMark Mark() {
    CSingleLock lk(&g_EventLog.m_Lock, TRUE);
    return {g_EventLog.m_arEventText.GetSize(), g_EventLog.m_arDebugText.GetSize()};
  }
  static std::vector<CString> EventsSince(const LogMark& m) {
    CSingleLock lk(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = m.events; i < g_EventLog.m_arEventText.GetSize(); ++i) out.push_back(g_EventLog.m_arEventText[i]);
    return out;
  }
  static std::vector<CString> DebugSince(const LogMark& m) {
    CSingleLock lk(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = m.debug; i < g_EventLog.m_arDebugText.GetSize(); ++i) out.push_back(g_EventLog.m_arDebugText[i]);
    return out;
  }

  ktest::TempDir dir_;
  std::filesystem::path previousDir_;
  ksys::ManualClock clock_{SYSTEMTIME{2024, 5, 0, 14, 10, 0, 0, 0}};
  CRecorderWnd manager_, control_, group_, view_, emRouter_;
  std::unique_ptr<CNetwork_Wnd> net_;
};

}  // namespace klinktest
