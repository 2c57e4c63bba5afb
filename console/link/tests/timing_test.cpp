// The link threads on the manual clock against a stand-in for the audio server: stop-and-wait
// sending, the watchdog's link-OK flag and link loss, the receiver's source filter, and shutting
// down while the receiver waits in a synchronous message.
#include "console/link/tests/link_fixture.h"

#include <algorithm>
#include <atomic>

namespace klinktest {
namespace {

class TimingTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(server_.ok());
    net_->CreateSocket();
    ASSERT_EQ(net_->Connect(), 1);
    ASSERT_TRUE(Eventually([&] { return net_->IsReceiving(); }));
    Settle();
  }

  // Whether an auto-reset event is set, leaving it as it was.
  static bool Signaled(HANDLE event) {
    if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return false;
    SetEvent(event);
    return true;
  }
  // The receiver has handled every datagram the server sent, and every clock-driven link thread
  // sits in a timed wait that has not run out, with nothing about to wake it.
  bool Parked() {
    if (net_->m_nDatagramsHandled != server_.sent()) return false;
    if (Signaled(net_->m_hSendEvent) || Signaled(net_->m_hAliveEvent) || Signaled(net_->m_hMonitorEvent)) return false;
    const std::int64_t now = clock_.NowMs();
    return ksys::WaitingCount() == 3 && net_->m_SenderWait.until > now && net_->m_WatchdogWait.until > now &&
           net_->m_MonitorWait.until > now;
  }
  // Parked, and every message the threads posted before they parked handled here: a message
  // handled may wake a thread again, so the check repeats until nothing was left to handle.
  void Settle() { ASSERT_TRUE(Eventually([&] { return Parked() && kui::PumpUntilIdle() == 0; })); }
  // The link up and its lamp lit, start-up over: the device monitor polls.
  static void Polling() {
    auto& gc = g_GrolbalControl;
    gc.m_nLinkLampState = 1;
    gc.m_bStartupPending = 0;
    gc.m_bUnitPolling = 1;
    g_SystemConfig.m_bLinkUp = 1;
  }
  // Moves the clock by whole seconds, letting the threads finish each second's work.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      Settle();
      clock_.Advance(1000);
      Settle();
    }
  }
  // The next datagram at the audio server's end, answering the link's messages meanwhile.
  Bytes Await(int ms = 3000) {
    Bytes got;
    Eventually([&] {
      got = server_.Next(2);
      return !got.empty();
    }, ms);
    return got;
  }
  std::vector<Bytes> AwaitAll(int ms = 150) {
    std::vector<Bytes> out;
    for (Bytes d = Await(ms); !d.empty(); d = Await(ms)) out.push_back(d);
    return out;
  }
  // The controller frames among them (the watchdog's port requests left out).
  std::vector<Bytes> Frames() {
    std::vector<Bytes> out;
    for (Bytes& d : AwaitAll())
      if (d[0] == 0x20) out.push_back(d);
    return out;
  }
  static Bytes Command(BYTE seq) { return klink::BuildSerialWrite(0x77, seq, {}); }
  // Puts a frame in the queue without waking the sender.
  void Waiting(BYTE seq) {
    Bytes f = Command(seq);
    ASSERT_EQ(net_->m_pQueue->Push(seq, static_cast<int>(f.size()), f.data()), CQue::kPushed);
  }
  int Count(const std::vector<Got>& got, UINT msg, WPARAM wp) {
    int n = 0;
    for (const Got& g : got) n += g.msg == msg && g.wp == wp;
    return n;
  }

  FakeServer server_;
};

TEST_F(TimingTest, OneFramePerAnswerOrEveryTwoSeconds) {
  // Into an empty queue: leaves at once.
  Bytes first = Command(1);
  ASSERT_EQ(net_->QueueControllerFrame(static_cast<int>(first.size()), first.data(), 1), 1);
  EXPECT_EQ(Await(), first);
  Settle();

  // Three frames wait: each controller answer lets one go, but not its text or a source answer.
  for (BYTE s : {2, 3, 4}) Waiting(s);
  ASSERT_TRUE(server_.Send(Answer('a')));
  EXPECT_EQ(Await(), Command(2));
  EXPECT_TRUE(AwaitAll().empty());
  ASSERT_TRUE(server_.Send(Answer('b', Zeros(32))));
  ASSERT_TRUE(server_.Send(Answer('S', {0, 0xFE, 0, 0x10})));
  EXPECT_TRUE(AwaitAll().empty());
  Settle();

  // With no answer, one frame every 2 s.
  Seconds(1);
  Seconds(1);
  EXPECT_EQ(Await(), Command(3));
  Seconds(1);
  EXPECT_TRUE(Frames().empty());
  Seconds(1);
  EXPECT_EQ(Await(), Command(4));
  Seconds(2);
  EXPECT_TRUE(Frames().empty());  // nothing is sent twice
  EXPECT_EQ(net_->m_pQueue->GetCount(), 0);
}

TEST_F(TimingTest, WatchdogKeepsTheLinkStateAndAsksForThePortAgain) {
  ktest::WriteFile(dir_ / "INI" / "System_Cfg.QXF", ktest::Utf16Le("[SERIAL_PORT]\r\nPort=7\r\n"));
  kprofile::FlushCache();
  g_GrolbalControl.m_bUnitPolling = 1;

  ASSERT_TRUE(server_.Send(Answer('a')));
  ASSERT_TRUE(Eventually([&] { return Count(view_.got, WM_NET_LINK_STATE, 1) == 1; }));
  EXPECT_EQ(g_GrolbalControl.m_bLinkOK, 1);
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 1);
  ASSERT_TRUE(server_.Send(Answer('a')));  // later answers post nothing
  ASSERT_TRUE(Eventually([&] { return Count(manager_.got, WM_NET_LINK_ACTIVITY, 1) == 2; }));
  Settle();

  for (BYTE s = 1; s <= 10; ++s) Waiting(s);
  Seconds(1);
  EXPECT_EQ(g_GrolbalControl.m_bLinkOK, 1);
  Seconds(1);  // 2 s of silence: link-OK falls, the link is still up
  EXPECT_EQ(g_GrolbalControl.m_bLinkOK, 0);
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 1);
  Seconds(2);
  EXPECT_EQ(Count(view_.got, WM_NET_LINK_STATE, 0), 0);
  std::vector<Bytes> sent = AwaitAll();  // the frames that went out meanwhile, one each 2 s
  EXPECT_EQ(sent.size(), 2u);

  Seconds(1);  // 5 s: the link is lost
  EXPECT_EQ(Count(view_.got, WM_NET_LINK_STATE, 0), 1);
  EXPECT_EQ(Count(view_.got, WM_NET_COMM_ALARM, 0), 1);
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 0);
  EXPECT_EQ(g_GrolbalControl.m_bUnitPolling, 0);
  EXPECT_EQ(net_->m_pQueue->GetCount(), 0);
  EXPECT_EQ(AwaitAll(), (std::vector<Bytes>{{0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x07}}));

  // While it stays down: every 5 s the notice and the port request again, no second alarm.
  Seconds(4);
  EXPECT_EQ(Count(view_.got, WM_NET_LINK_STATE, 0), 1);
  Seconds(1);
  EXPECT_EQ(Count(view_.got, WM_NET_LINK_STATE, 0), 2);
  EXPECT_EQ(Count(view_.got, WM_NET_COMM_ALARM, 0), 1);
  EXPECT_EQ(AwaitAll(), (std::vector<Bytes>{{0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x07}}));

  // The first answer after the loss brings the link up again, once.
  ASSERT_TRUE(server_.Send(Answer('a')));
  ASSERT_TRUE(Eventually([&] { return Count(view_.got, WM_NET_LINK_STATE, 1) == 2; }));
  EXPECT_EQ(g_GrolbalControl.m_bLinkOK, 1);
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 1);
}

// The device monitor thread: a turn is a 2 s wait (cut short by a unit's answer), a 500 ms pause
// and one request; a unit silent twice in a row is reported; a restart leaves one poller.
TEST_F(TimingTest, DeviceMonitorPollsOneUnitPerTurnAndARestartLeavesOnePoller) {
  Polling();
  g_SystemConfig.m_Monitoring = {};
  g_SystemConfig.m_Monitoring.bUse[0] = 1;
  g_SystemConfig.m_Monitoring.nCount[0] = 1;
  const std::int64_t t0 = clock_.NowMs();
  std::vector<std::int64_t> polls;  // clock times of the PD unit's status reads
  const auto collect = [&] {
    for (const Bytes& d : server_.Drain(5))
      if (d.size() == 36 && d[0] == 0x20 && d[14] == 0x90) polls.push_back(clock_.NowMs() - t0);
  };
  // Half-second steps; the controller's keep-alive every second keeps the link up.
  const auto run = [&](int halfSeconds) {
    for (int i = 0; i < halfSeconds; ++i) {
      if ((clock_.NowMs() - t0) % 1000 == 0) {
        ASSERT_TRUE(server_.Send(Answer('a')));
      }
      Settle();
      clock_.Advance(500);
      Settle();
      collect();
    }
  };
  run(5);
  EXPECT_EQ(polls, (std::vector<std::int64_t>{2500}));
  // The unit answers at once: the next turn starts without waiting out the 2 s.
  const Bytes status(30, 0);
  Bytes dev = {'[', 0, 2, 2, 1, 0, 0x83, 0, 30, 0, 2, 2, 0, 4};
  unsigned sum = 0;
  for (std::size_t i = 1; i < dev.size(); ++i) sum += dev[i];
  dev.push_back(static_cast<BYTE>(0u - sum));
  dev.insert(dev.end(), status.begin(), status.end());
  dev.push_back(0);
  dev.push_back(']');
  ASSERT_TRUE(server_.Send(Answer(0x90, dev)));
  ASSERT_TRUE(Eventually([&] { return net_->m_nAnswerUnit == 0; }));
  // Then it stays silent: missed at 5 s, reported at 7.5 s.
  run(11);
  EXPECT_EQ(polls, (std::vector<std::int64_t>{2500, 3000, 5500, 8000}));
  EXPECT_EQ(Count(view_.got, WM_NET_COMM_ALARM, 0), 1);
  EXPECT_EQ(Count(manager_.got, WM_NET_DEVICE_ERROR, 0), 1);
  EXPECT_EQ(net_->m_bUnitCommError[0], 1);

  // A restart: the old monitor ends, the new one starts its turns afresh; one poll per turn.
  const std::int64_t restartAt = clock_.NowMs() - t0;
  net_->RestartDeviceMonitor();
  polls.clear();
  run(10);
  EXPECT_EQ(polls, (std::vector<std::int64_t>{restartAt + 2500, restartAt + 5000}));
  EXPECT_EQ(Count(view_.got, WM_NET_COMM_ALARM, 0), 1);  // reported once
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 1);
}

// A unit silent twice in a row is reported by the device monitor thread to the view (alarm) and
// to the operation screen; their handlers run while the monitor holds no lock of its own, so a
// handler that needs the monitor's turn lock gets it.
TEST_F(TimingTest, TheMonitorReportsASilentUnitWithoutHoldingItsTurnLock) {
  Polling();
  g_SystemConfig.m_Monitoring = {};
  g_SystemConfig.m_Monitoring.bUse[0] = 1;
  g_SystemConfig.m_Monitoring.nCount[0] = 1;
  net_->m_nAnswerUnit = 0;  // some unit has answered: silence counts
  std::vector<std::pair<UINT, bool>> heard;  // each report, and whether the turn lock was free
  const auto note = [&](UINT m, WPARAM w) {
    if (m != WM_NET_COMM_ALARM && !(m == WM_NET_DEVICE_ERROR && w != static_cast<WPARAM>(-1))) return;
    const bool free = net_->m_csMonitorTurn.try_lock();
    if (free) net_->m_csMonitorTurn.unlock();
    heard.emplace_back(m, free);
  };
  const auto viewCall = view_.onCall;
  view_.onCall = [&](UINT m, WPARAM w, LPARAM l) {
    note(m, w);
    viewCall(m, w, l);
  };
  manager_.onCall = [&](UINT m, WPARAM w, LPARAM) { note(m, w); };
  for (int second = 0; second < 10 && heard.size() < 2; ++second) {
    ASSERT_TRUE(server_.Send(Answer('a')));  // the controller's keep-alive
    Seconds(1);
  }
  EXPECT_EQ(heard, (std::vector<std::pair<UINT, bool>>{{WM_NET_COMM_ALARM, true}, {WM_NET_DEVICE_ERROR, true}}));
}

// Two monitoring configurations that a torn read would mix into a third: PD in use with one unit
// in both; PB in use with one unit, or not monitored with its count of 3 kept. Read whole, either
// names unit 1 of each kind in use only; PB's use flag of one with the count of the other names
// PB units 2 and 3.
_monitoring_info MonitoringOf(bool pb) {
  _monitoring_info mon{};
  mon.bUse[0] = 1;
  mon.nCount[0] = 1;
  mon.bUse[1] = pb;
  mon.nCount[1] = pb ? 1 : 3;
  return mon;
}

// The device monitor thread's status and version reads since the last call, as "PD1", "PB2", ...
std::vector<std::string> PolledUnits(FakeServer& server) {
  std::vector<std::string> out;
  for (const Bytes& d : server.Drain(5))
    if (d.size() > 29 && d[0] == 0x20 && d[14] == 0x90 && ((d[28] == 0x00 && d[29] == 0x04) || (d[28] == 8 && d[29] == 0))) {
      const WORD address = static_cast<WORD>(d[18] | d[19] << 8);
      out.push_back((address == 514 ? "PD" : address == 513 ? "PB" : "?") + std::to_string(d[20] | d[21] << 8));
    }
  return out;
}

// A unit's answer to a read of `reg`: function 0x83 and `length` bytes of zeros, in a controller
// frame of 0x90.
Bytes UnitAnswer(WORD address, WORD unit, WORD reg, WORD length) {
  Bytes dev = {'[', 0, static_cast<BYTE>(address), static_cast<BYTE>(address >> 8), static_cast<BYTE>(unit), 0, 0x83, 0,
               static_cast<BYTE>(length), static_cast<BYTE>(length >> 8), static_cast<BYTE>(address),
               static_cast<BYTE>(address >> 8), static_cast<BYTE>(reg), static_cast<BYTE>(reg >> 8)};
  unsigned sum = 0;
  for (std::size_t i = 1; i < dev.size(); ++i) sum += dev[i];
  dev.push_back(static_cast<BYTE>(0u - sum));
  dev.insert(dev.end(), length, 0);
  dev.push_back(0);
  dev.push_back(']');
  return Answer(0x90, dev);
}

// The device page saves the monitoring (PB in use or not) while the device monitor thread takes
// its turns: the monitor reads each saved configuration whole and polls only the units it names.
TEST_F(TimingTest, TheDevicePageSavesTheMonitoringWhileTheMonitorTakesItsTurns) {
  Polling();
  g_SystemConfig.SetMonitoring(MonitoringOf(true));
  std::vector<std::string> polled;
  for (int step = 0; step < 200; ++step) {
    if (step % 2 == 0) {
      ASSERT_TRUE(server_.Send(Answer('a')));  // the controller's keep-alive
    }
    // A unit's answer: the monitor's next turn starts at once.
    ASSERT_TRUE(server_.Send(UnitAnswer(step % 3 ? 514 : 513, 1, 0x400, step % 3 ? 30 : 24)));
    Settle();
    clock_.Advance(500);  // the monitor ends its pause and polls while the page saves
    g_SystemConfig.SetMonitoring(MonitoringOf(step % 2 == 1));
    Settle();
    for (std::string& unit : PolledUnits(server_)) polled.push_back(std::move(unit));
  }
  ASSERT_GT(polled.size(), 50u);
  for (const std::string& unit : polled) EXPECT_TRUE(unit == "PD1" || unit == "PB1") << unit;
}

// The device monitor thread takes its turns and the receiver takes the units' status and version
// answers while this thread loads the monitoring configuration again (PB in use or not) and the
// monitor dialogs and the version listing come and go: the monitor reads (status or version) only
// the unit each loaded configuration names, and the windows hear only of the unit that answered.
TEST_F(TimingTest, TheMonitorPollsWhatEachLoadedConfigurationNamesWhileTheDialogsComeAndGo) {
  Polling();
  CRecorderWnd pd, list;
  ASSERT_TRUE(pd.CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  ASSERT_TRUE(list.CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  ASSERT_TRUE(g_SystemConfig.SaveMonitoring(MonitoringOf(true)));
  g_SystemConfig.LoadMonitoring();
  std::vector<std::string> polled;
  for (int step = 0; step < 200; ++step) {
    if (step % 2 == 0) {
      ASSERT_TRUE(server_.Send(Answer('a')));
    }
    ASSERT_TRUE(server_.Send(UnitAnswer(514, 1, step % 4 ? 0x400 : 8, step % 4 ? 30 : 32)));
    ASSERT_TRUE(g_SystemConfig.SaveMonitoring(MonitoringOf(step % 2 == 1)));  // what the load reads
    Settle();
    clock_.Advance(500);  // the monitor ends its pause and reads while the configuration is loaded
    g_SystemConfig.LoadMonitoring();
    g_SystemConfig.g_hWndMonPD = step % 2 ? pd.GetSafeHwnd() : nullptr;
    g_SystemConfig.g_hWndVersion = step % 2 ? list.GetSafeHwnd() : nullptr;
    g_GrolbalControl.m_bVersionListing = step % 2;
    for (auto& shown : net_->m_bVersionShown) shown = 0;
    Settle();
    for (std::string& unit : PolledUnits(server_)) polled.push_back(std::move(unit));
  }
  g_SystemConfig.g_hWndMonPD = nullptr;
  g_SystemConfig.g_hWndVersion = nullptr;
  g_GrolbalControl.m_bVersionListing = 0;
  kui::PumpUntilIdle();
  ASSERT_GT(polled.size(), 50u);
  for (const std::string& unit : polled) EXPECT_TRUE(unit == "PD1" || unit == "PB1") << unit;
  ASSERT_FALSE(pd.got.empty());
  for (const Got& g : pd.got) EXPECT_EQ(g, M(WM_NET_PD_STATUS, 0, 0));
  for (const Got& g : list.got) EXPECT_EQ(g, M(WM_NET_UNIT_VERSION, 0, 0));
  pd.DestroyWindow();
  list.DestroyWindow();
}

TEST_F(TimingTest, DatagramsFromAnyOtherSourceAreIgnored) {
  const std::string own = knet::LoopbackAddress();
  const std::string other = own == "127.0.0.1" ? "127.0.0.2" : "127.0.0.1";
  knet::UdpSocket stranger;
  ASSERT_TRUE(stranger.Open() && stranger.Bind(other, 0));
  const Bytes a = Answer('a');
  ASSERT_EQ(stranger.SendTo(a.data(), a.size(), own, 4101), static_cast<int>(a.size()));
  PumpFor(200);
  EXPECT_TRUE(manager_.got.empty());
  EXPECT_TRUE(view_.got.empty());

  // The watchdog's link-up and the receiver's activity notice come from two threads in either
  // order: wait for both.
  ASSERT_TRUE(server_.Send(a));
  EXPECT_TRUE(Eventually([&] {
    return Count(view_.got, WM_NET_LINK_STATE, 1) == 1 && Count(manager_.got, WM_NET_LINK_ACTIVITY, 1) == 1;
  }));
  PumpFor(50);
  EXPECT_EQ(Count(view_.got, WM_NET_LINK_STATE, 1), 1);
  EXPECT_EQ(Count(manager_.got, WM_NET_LINK_ACTIVITY, 1), 1);
}

TEST_F(TimingTest, StoppingWhileTheReceiverWaitsInAMessage) {
  // The receiver is left inside its synchronous message to this thread, which does not pump.
  ASSERT_TRUE(server_.Send(Answer('a')));
  ASSERT_TRUE(server_.Send(Answer('a')));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(manager_.got.empty());
  net_->StopThreads();
  EXPECT_FALSE(net_->m_hReceiverThread.Joinable());
  EXPECT_FALSE(net_->m_hSenderThread.Joinable());
  EXPECT_FALSE(net_->m_hWatchdogThread.Joinable());
  EXPECT_FALSE(net_->m_hMonitorThread.Joinable());
  EXPECT_FALSE(net_->IsReceiving());
  EXPECT_GE(Count(manager_.got, WM_NET_LINK_ACTIVITY, 1), 1);  // answered while the stop waited
}

TEST_F(LinkTest, AnAnswerAtTheMomentOfConnectingBringsTheLinkUp) {
  // The audio server answers from the first moment the receiver listens: every event the
  // threads share must exist before any of them starts (scripts/sanitize's thread checker sees
  // a late one even when no answer happens to be lost).
  FakeServer server;
  ASSERT_TRUE(server.ok());
  std::atomic<bool> stop{false};
  std::thread answers([&] {
    const Bytes a = Answer('a');
    for (int i = 0; i < 5000 && !stop; ++i) {
      server.Send(a);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  net_->CreateSocket();
  const int connected = net_->Connect();
  const bool up = Eventually([&] {
    return std::any_of(view_.got.begin(), view_.got.end(),
                       [](const Got& g) { return g.msg == WM_NET_LINK_STATE && g.wp == 1; });
  });
  stop = true;
  answers.join();
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(up);
  net_->StopThreads();
}

TEST_F(LinkTest, ConnectNeedsTheSendSocket) {
  EXPECT_EQ(net_->Connect(), 0);
  EXPECT_FALSE(net_->m_bRunning);
  EXPECT_FALSE(net_->m_hReceiverThread.Joinable());
}

}  // namespace
}  // namespace klinktest
