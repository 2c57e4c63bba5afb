// The monitored field units: device register requests in golden bytes, the units' answers stored
// within their frames and register images, version lines, and the device monitor's turns (poll
// order, PD power write, miss counting and reports) driven one turn at a time.
#include <atomic>
#include <thread>

#include "console/link/tests/command_fixture.h"

namespace klinktest {
namespace {

// ---- golden builders, from the device frame's table ----

// '[' 00 address unit function seq length address2 register header-check data data-check ']';
// the checks are 0 minus the 8-bit sum (the header check over bytes 1..13).
Bytes Dev(WORD address, WORD unit, BYTE function, BYTE seq, WORD length, WORD address2, WORD reg, const Bytes& data,
          BYTE dataCheck) {
  Bytes b = {'[', 0};
  Le16(b, address);
  Le16(b, unit);
  b.push_back(function);
  b.push_back(seq);
  Le16(b, length);
  Le16(b, address2);
  Le16(b, reg);
  unsigned sum = 0;
  for (std::size_t i = 1; i < b.size(); ++i) sum += b[i];
  b.push_back(static_cast<BYTE>(0u - sum));
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(dataCheck);
  b.push_back(']');
  return b;
}
BYTE CheckOf(const Bytes& data) {
  unsigned sum = 0;
  for (BYTE v : data) sum += v;
  return static_cast<BYTE>(0u - sum);
}
// A read asks for `length` bytes and carries 0x01, checked as 0xFF.
Bytes Read(WORD address, WORD unit, BYTE seq, WORD reg, WORD length) {
  return Dev(address, unit, 0x81, seq, length, address, reg, {0x01}, 0xFF);
}
// The datagram of a device request: length field = datagram length - 7, low byte first.
Bytes Request(BYTE frameSeq, const Bytes& dev) {
  Bytes d = Write(0x90, frameSeq, dev, Len::LowFirst);
  const std::size_t v = d.size() - 7;
  d[6] = static_cast<BYTE>(v & 0xFF);
  d[7] = static_cast<BYTE>(v >> 8);
  return d;
}
// A unit's answer: function 0x83 with its register block, inside a controller frame of 0x90.
Bytes UnitAnswer(WORD address, WORD unit, WORD reg, const Bytes& data, WORD length, WORD address2 = 0,
                 BYTE function = 0x83) {
  return Answer(0x90, Dev(address, unit, function, 0, length, address2 ? address2 : address, reg, data, CheckOf(data)));
}
Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i + 1);
  return b;
}

constexpr WORD kPD = 514, kPB = 513, kSC = 512, kAFD = 516;

class MonitorTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    WithEvents();
    auto& gc = g_GrolbalControl;
    gc.m_nLinkLampState = 1;
    gc.m_bStartupPending = 0;
    gc.m_bUnitPolling = 1;
    gc.m_bVersionListing = 0;
    gc.m_bPDPowerPending = 0;
    gc.m_bRemoteEqActive = 0;
    g_SystemConfig.m_bLinkUp = 1;
    for (auto& kind : g_SystemConfig.m_nUnitMissCount)
      for (auto& misses : kind) misses = 0;
    Use({0, 0, 0, 0});
    std::atomic<HWND>* dialogs[4] = {&g_SystemConfig.g_hWndMonPD, &g_SystemConfig.g_hWndMonPB, &g_SystemConfig.g_hWndMonSC,
                        &g_SystemConfig.g_hWndMonAFD};
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(dialog_[k].CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
      *dialogs[k] = dialog_[k].GetSafeHwnd();
    }
    ASSERT_TRUE(version_.CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    g_SystemConfig.g_hWndVersion = version_.GetSafeHwnd();
  }
  void TearDown() override {
    for (CRecorderWnd& w : dialog_) w.DestroyWindow();
    version_.DestroyWindow();
    g_SystemConfig.g_hWndMonPD = g_SystemConfig.g_hWndMonPB = g_SystemConfig.g_hWndMonSC =
        g_SystemConfig.g_hWndMonAFD = g_SystemConfig.g_hWndVersion = nullptr;
    QueueTest::TearDown();
  }
  // Unit counts of PD, PB, SC and AFD; 0 = the kind is not monitored.
  static void Use(std::initializer_list<int> counts) {
    int k = 0;
    for (int c : counts) {
      g_SystemConfig.m_Monitoring.bUse[k] = c > 0;
      g_SystemConfig.m_Monitoring.nCount[k] = c;
      ++k;
    }
  }
  // One turn of the monitor after its wait.
  void Turn(bool timedOut) {
    const bool goOn = net_->MonitorCheck(state_, timedOut);
    net_->MonitorReport(state_);
    if (goOn) net_->MonitorRequest(state_);
    kui::PumpUntilIdle();
  }
  // Kind text and unit number of each device request queued since the last call.
  std::vector<std::string> Polled() {
    std::vector<std::string> out;
    for (const Bytes& d : Sent()) {
      const BYTE* dev = d.data() + 16;
      const WORD address = static_cast<WORD>(dev[2] | dev[3] << 8), unit = static_cast<WORD>(dev[4] | dev[5] << 8);
      const WORD reg = static_cast<WORD>(dev[12] | dev[13] << 8);
      std::string kind = address == kPD ? "PD" : address == kPB ? "PB" : address == kSC ? "SC" : "AFD";
      std::string s = kind + (unit == 0xFFFF ? std::string("*") : std::to_string(unit));
      if (reg != 0x400) s += "@" + std::to_string(reg);
      out.push_back(s);
    }
    return out;
  }
  BYTE* Status(int kind, int unit) {
    static const WORD addresses[4] = {kPD, kPB, kSC, kAFD};
    return net_->UnitCtrl(kind, unit)->GetDevice(addresses[kind])->Image();
  }

  CRecorderWnd dialog_[4], version_;
  CNetwork_Wnd::MonitorState state_;
};

// ---- requests ----

TEST_F(MonitorTest, RequestsOfEachKindInGoldenBytes) {
  // The PD unit 3 status read, byte for byte: 36 bytes.
  ASSERT_EQ(net_->SendDeviceRequest(0x400, nullptr, kPD, 3, 0x81, kPD, 30), 1);
  const Bytes pd3 = {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x5A, 0x91, 0x00, 0x77, 0x14, 0x00, 0x90, 0x00, 0x5B, 0x00,
                     0x02, 0x02, 0x03, 0x00, 0x81, 0x00, 0x1E, 0x00, 0x02, 0x02, 0x00, 0x04, 0x52, 0x01, 0xFF, 0x5D, 0x64, 0x95};
  EXPECT_EQ(Sent(), std::vector<Bytes>{pd3});

  // Every kind's status and version reads and the PD power write to all units; the device and
  // frame sequences move on with each.
  struct Case {
    WORD reg, address, unit;
    BYTE function;
    WORD length;
    Bytes data;
  };
  const Case cases[] = {
      {0x400, kPB, 20, 0x81, 24, {}},   {0x400, kSC, 12, 0x81, 89, {}},   {0x400, kAFD, 1, 0x81, 27, {}},
      {8, kSC, 5, 0x81, 32, {}},        {0x41D, kPD, 0xFFFF, 0x80, 1, {1}}, {0x40E, kSC, 2, 0x82, 2, {1, 0}},
  };
  BYTE seq = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "register " << c.reg << " of " << c.address);
    ASSERT_EQ(net_->SendDeviceRequest(c.reg, c.data.empty() ? nullptr : c.data.data(), c.address, c.unit, c.function,
                                      c.address, c.length), 1);
    const Bytes dev = c.function == 0x81 ? Read(c.address, c.unit, seq, c.reg, c.length)
                                         : Dev(c.address, c.unit, c.function, seq, c.length, c.address, c.reg, c.data,
                                               CheckOf(c.data));
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Request(seq, dev));
    EXPECT_EQ(sent[0].size(), c.function == 0x81 ? 36u : 35u + c.length);
    ++seq;
  }
}

TEST_F(MonitorTest, NothingIsBuiltWhileTheLinkLampIsOffOrForAWriteWithoutData) {
  g_GrolbalControl.m_nLinkLampState = 0;
  EXPECT_EQ(net_->SendDeviceRequest(0x400, nullptr, kPD, 1, 0x81, kPD, 30), 0);
  g_GrolbalControl.m_nLinkLampState = 1;
  EXPECT_EQ(net_->SendDeviceRequest(0x41D, nullptr, kPD, 1, 0x80, kPD, 1), 0);
  EXPECT_EQ(net_->SendDeviceRequest(0x41D, Zeros(3000).data(), kPD, 1, 0x80, kPD, 3000), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(net_->m_nDeviceSeq, 0);
  EXPECT_EQ(net_->m_nFrameSeq, 0);
}

// ---- answers ----

TEST_F(MonitorTest, AnswersAreStoredWithinTheirFrameAndTheirImage) {
  struct Case {
    const char* what;
    Bytes frame;
    int kind, index;  // the protocol object looked at
    bool general;     // the general image, else the status image
    int place, stored;
    bool handled;     // the unit's report cleared and its dialog told
  };
  const Case cases[] = {
      {"PD status", UnitAnswer(kPD, 3, 0x400, Counting(30), 30), 0, 2, false, 0, 30, true},
      {"PB status", UnitAnswer(kPB, 5, 0x400, Counting(24), 24), 1, 4, false, 0, 24, true},
      {"SC status", UnitAnswer(kSC, 12, 0x400, Counting(89), 89), 2, 11, false, 0, 89, true},
      {"AFD status", UnitAnswer(kAFD, 20, 0x400, Counting(27), 27), 3, 19, false, 0, 27, true},
      {"short block", UnitAnswer(kPD, 1, 0x400, Counting(10), 30), 0, 0, false, 0, 10, true},
      {"length below what is carried", UnitAnswer(kPD, 1, 0x400, Counting(30), 5), 0, 0, false, 0, 5, true},
      {"longer than the image", UnitAnswer(kPD, 1, 0x400, Counting(200), 200), 0, 0, false, 0, 30, true},
      {"status register inside", UnitAnswer(kPD, 1, 0x41D, Counting(4), 4), 0, 0, false, 29, 1, true},
      {"status register past the image", UnitAnswer(kPD, 1, 0x420, Counting(4), 4), 0, 0, false, 0, 0, true},
      {"version text", UnitAnswer(kAFD, 2, 8, Counting(32), 32), 3, 1, true, 8, 32, true},
      {"register 385 at the image end", UnitAnswer(kPB, 1, 385, Counting(40), 40), 1, 0, true, 357, 11, true},
      {"register kept without storing", UnitAnswer(kPB, 1, 28, Counting(4), 4), 1, 0, true, 0, 0, true},
      {"register the unit has not", UnitAnswer(kPB, 1, 30, Counting(4), 4), 1, 0, true, 0, 0, true},
      {"not an answer", UnitAnswer(kPD, 1, 0x400, Counting(30), 30, kPD, 0x81), 0, 0, false, 0, 0, true},
      {"second address of another kind", UnitAnswer(kPD, 1, 0x400, Counting(30), 30, kSC), 0, 0, false, 0, 0, true},
      {"unit 0", UnitAnswer(kPD, 0, 0x400, Counting(30), 30), 0, 0, false, 0, 0, false},
      {"PD unit 21", UnitAnswer(kPD, 21, 0x400, Counting(30), 30), 0, 19, false, 0, 0, false},
      {"SC unit 13", UnitAnswer(kSC, 13, 0x400, Counting(89), 89), 2, 11, false, 0, 0, false},
      {"all units", UnitAnswer(kPD, 0xFFFF, 0x400, Counting(30), 30), 0, 19, false, 0, 0, false},
      {"address of no kind", UnitAnswer(515, 1, 0x400, Counting(30), 30, kPD), 0, 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < 4; ++k)
      for (int u = 0; u < CNetwork_Wnd::kKinds[k].units; ++u) {
        CZRProtocolCtrl* ctrl = net_->UnitCtrl(k, u);
        std::memset(ctrl->m_GeneralImage, 0, sizeof ctrl->m_GeneralImage);
        std::memset(Status(k, u), 0, static_cast<std::size_t>(CNetwork_Wnd::kKinds[k].statusBytes));
      }
    for (auto& flag : net_->m_bUnitCommError) flag = 1;
    for (CRecorderWnd& w : dialog_) w.got.clear();

    Feed(c.frame);
    EXPECT_TRUE(Taken(net_->m_hMonitorEvent));  // every device answer ends the monitor's wait
    CZRProtocolCtrl* ctrl = net_->UnitCtrl(c.kind, c.index);
    const BYTE* image = c.general ? ctrl->m_GeneralImage : Status(c.kind, c.index);
    const int size = c.general ? CZRProtocolCtrl::kGeneralImageSize : CNetwork_Wnd::kKinds[c.kind].statusBytes;
    for (int i = 0; i < size; ++i) {
      const bool inBlock = i >= c.place && i < c.place + c.stored;
      ASSERT_EQ(image[i], inBlock ? i - c.place + 1 : 0) << "image byte " << i;
    }
    const int slot = c.kind * 20 + c.index;
    int cleared = 0;
    for (auto& flag : net_->m_bUnitCommError) cleared += flag == 0;
    EXPECT_EQ(cleared, c.handled ? 1 : 0);
    if (c.handled) {
      EXPECT_EQ(net_->m_bUnitCommError[slot], 0);
      EXPECT_EQ(dialog_[c.kind].Take(), (std::vector<Got>{M(WM_NET_PD_STATUS + c.kind, c.index, 0)}));
      EXPECT_EQ(net_->m_nAnswerKind, c.kind);
      EXPECT_EQ(net_->m_nAnswerUnit, c.index);
    } else {
      for (CRecorderWnd& w : dialog_) EXPECT_TRUE(w.Take().empty());
    }
  }
}

TEST_F(MonitorTest, FramesWithoutAWholeDeviceHeader) {
  // Not a device frame: ignored, the monitor not woken.
  Feed(Answer(0x90, {'(', 0, 2, 2, 1, 0, 0x83, 0, 0, 0, 2, 2, 0, 4, 0, 0, 0, ']'}));
  EXPECT_FALSE(Taken(net_->m_hMonitorEvent));
  // A device frame cut inside its header: an answer that stores nothing.
  net_->m_bUnitCommError[0] = 1;
  for (std::size_t cut : {1u, 5u, 14u}) {
    Bytes dev = Dev(kPD, 1, 0x83, 0, 30, kPD, 0x400, Counting(30), 0);
    dev.resize(cut);
    Feed(Answer(0x90, dev));
    EXPECT_TRUE(Taken(net_->m_hMonitorEvent));
  }
  EXPECT_EQ(net_->m_bUnitCommError[0], 1);
  EXPECT_EQ(Status(0, 0)[0], 0);
}

TEST_F(MonitorTest, EachUnitsVersionIsPostedOncePerOpeningOfTheList) {
  const Bytes text = {'P', 'B', ' ', '2', 0};
  Feed(UnitAnswer(kPB, 2, 8, text, 32));
  EXPECT_TRUE(version_.Take().empty());  // the list is not open

  g_GrolbalControl.m_bVersionListing = 1;
  Feed(UnitAnswer(kPB, 2, 0x400, Counting(24), 24));  // a status answer still on its way
  EXPECT_TRUE(version_.Take().empty());
  Feed(UnitAnswer(kPB, 2, 8, text, 32));
  Feed(UnitAnswer(kPB, 2, 8, text, 32));
  Feed(UnitAnswer(kSC, 12, 8, text, 32));
  EXPECT_EQ(version_.Take(), (std::vector<Got>{M(WM_NET_UNIT_VERSION, 1, 1), M(WM_NET_UNIT_VERSION, 2, 11)}));
  EXPECT_EQ(net_->m_bVersionShown[1 * 20 + 1], 1);
  BYTE got[32];
  net_->UnitCtrl(1, 1)->GetVersionText(got);
  EXPECT_EQ(Bytes(got, got + 5), text);
}

// ---- the monitor's turns ----

TEST_F(MonitorTest, OneUnitPerTurnTheKindsInUseInTurn) {
  Use({2, 0, 1, 3});
  for (int i = 0; i < 9; ++i) Turn(false);
  // The monitor starts at PD and moves on to the next kind in use at each turn.
  EXPECT_EQ(Polled(), (std::vector<std::string>{"SC1", "AFD1", "PD1", "SC1", "AFD2", "PD2", "SC1", "AFD3", "PD1"}));
  EXPECT_EQ(net_->m_nPollKind, 0);
  EXPECT_EQ(net_->m_nPollUnit, 0);

  // A PD power request takes the next turn: every PD unit's power register, then the poll goes on.
  g_GrolbalControl.m_byPDPowerValue = 1;
  g_GrolbalControl.m_bPDPowerPending = 1;
  Turn(false);
  Turn(false);
  EXPECT_EQ(Polled(), (std::vector<std::string>{"PD*@1053", "AFD1"}));
  EXPECT_EQ(g_GrolbalControl.m_bPDPowerPending, 0);

  // Counts beyond a kind's units are held to its units; a kind with no units is not polled.
  Use({0, 25, 0, 0});
  for (int i = 0; i < 21; ++i) Turn(false);
  const std::vector<std::string> pb = Polled();
  ASSERT_EQ(pb.size(), 21u);
  EXPECT_EQ(pb[19], "PB20");
  EXPECT_EQ(pb[20], "PB1");
  Use({0, 0, 0, 0});
  g_SystemConfig.m_Monitoring.bUse[0] = 1;  // PD "in use" with no units
  Turn(true);
  EXPECT_TRUE(Polled().empty());  // no kind in use: the monitor only waits
}

TEST_F(MonitorTest, VersionListingReadsEveryUnitWithOneIdleTurnPerKindAndCountsNoMisses) {
  Use({2, 0, 0, 1});
  g_GrolbalControl.m_bVersionListing = 1;
  for (int i = 0; i < 8; ++i) Turn(true);
  EXPECT_EQ(Polled(), (std::vector<std::string>{"AFD1@8", "PD1@8", "PD2@8", "AFD1@8", "PD1@8"}));
  for (auto& misses : g_SystemConfig.m_nUnitMissCount)
    for (auto& m : misses) EXPECT_EQ(m, 0);
}

TEST_F(MonitorTest, AUnitIsReportedAtItsSecondMissInARowAndClearedByItsNextAnswer) {
  Use({2, 0, 0, 0});
  const auto answer = [&](WORD unit) { Feed(UnitAnswer(kPD, unit, 0x400, Counting(30), 30)); };
  const LogMark mark = Mark();
  Turn(false);  // PD1
  answer(1);
  Turn(false);  // PD2, silent
  Turn(true);   // PD2 missed once; PD1
  answer(1);
  Turn(false);  // PD2, answers this time
  answer(2);
  Turn(false);  // PD1
  answer(1);
  Turn(false);  // PD2, silent
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][1], 0);  // its answer started the count over
  Turn(true);   // PD2 missed once
  EXPECT_TRUE(view_.Take().empty());
  Turn(true);   // PD1 polled meanwhile did not answer either: PD1 once
  Turn(true);   // PD2's second miss in a row: reported
  EXPECT_EQ(Polled(), (std::vector<std::string>{"PD1", "PD2", "PD1", "PD2", "PD1", "PD2", "PD1", "PD2", "PD1"}));
  EXPECT_EQ(EventsSince(mark).size(), 1u);
  EXPECT_NE(EventsSince(mark).at(0).Find(L"PD [2] communication error "), -1);
  EXPECT_EQ(view_.Take(), (std::vector<Got>{M(WM_NET_COMM_ALARM)}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_DEVICE_ERROR, 0, 1)}));
  EXPECT_EQ(net_->m_bUnitCommError[1], 1);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][1], 3);

  // Reported once: later misses add nothing; PD1's second miss is its own report.
  Turn(true);   // PD1's second miss
  Turn(true);   // PD2 again silent: already reported
  Turn(true);
  EXPECT_EQ(EventsSince(mark).size(), 2u);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_DEVICE_ERROR, 0, 0)}));
  answer(2);
  EXPECT_EQ(net_->m_bUnitCommError[1], 0);
}

TEST_F(MonitorTest, NoMissIsCountedBeforeAnyAnswerAfterAPowerWriteOrWhileTheRemoteEqHoldsThePoll) {
  Use({1, 0, 0, 0});
  // Until some unit has answered, silence is no miss.
  net_->m_nAnswerUnit = -1;
  for (int i = 0; i < 4; ++i) Turn(true);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][0], 0);
  Feed(UnitAnswer(kPD, 1, 0x400, Counting(30), 30));
  // The wait after a power write to all units is no miss.
  g_GrolbalControl.m_bPDPowerPending = 1;
  Turn(false);
  Turn(true);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][0], 0);
  // The remote EQ holds the poll; the wait after it is no miss either.
  g_GrolbalControl.m_bRemoteEqActive = 1;
  Polled();
  Turn(true);
  Turn(true);
  EXPECT_TRUE(Polled().empty());
  g_GrolbalControl.m_bRemoteEqActive = 0;
  Turn(true);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][0], 0);
  EXPECT_EQ(Polled(), std::vector<std::string>{"PD1"});
  Turn(true);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][0], 1);
}

TEST_F(MonitorTest, MonitoringOffAndLinkDownReportEveryUnit) {
  Use({1, 1, 0, 0});
  g_GrolbalControl.m_bUnitPolling = 0;
  Turn(true);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_DEVICE_ERROR, static_cast<WPARAM>(-1), 0)}));
  EXPECT_TRUE(Polled().empty());

  g_GrolbalControl.m_bUnitPolling = 1;
  g_SystemConfig.m_bLinkUp = 0;
  Turn(true);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_DEVICE_ERROR, static_cast<WPARAM>(-1), 0)}));
  EXPECT_TRUE(Polled().empty());
  for (auto& flag : net_->m_bUnitCommError) ASSERT_EQ(flag, 1);
  // While start-up is pending the poll goes on; once the link is back the flags are cleared.
  g_GrolbalControl.m_bStartupPending = 1;
  Turn(true);
  EXPECT_EQ(Polled().size(), 1u);
  g_SystemConfig.m_bLinkUp = 1;
  Turn(false);
  for (auto& flag : net_->m_bUnitCommError) ASSERT_EQ(flag, 0);
  EXPECT_TRUE(manager_.Take().empty());
}

TEST_F(MonitorTest, LinkLossReportsEveryMonitoredUnitNotYetReported) {
  Use({2, 0, 1, 0});
  g_SystemConfig.m_nUnitMissCount[0][1] = 3;  // PD2 reported already
  const LogMark mark = Mark();
  net_->MarkAllUnitsCommError();
  std::vector<CString> logged = EventsSince(mark);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].Find(L"PD [1] communication error "), -1);
  EXPECT_NE(logged[1].Find(L"SC [1] communication error "), -1);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[0][0], 3);
  EXPECT_EQ(g_SystemConfig.m_nUnitMissCount[2][0], 3);
  for (auto& flag : net_->m_bUnitCommError) ASSERT_EQ(flag, 1);
}

}  // namespace
}  // namespace klinktest
