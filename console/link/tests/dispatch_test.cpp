// The receive parser and the answer dispatcher: every datagram kind and controller answer the
// console handles, fed as the receiver would, with the window messages and mirrors they leave.
#include <cwchar>

#include "console/link/tests/link_fixture.h"

namespace klinktest {
namespace {

class DispatchTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    net_->CreateSocket();
    WithEvents();
  }
  bool Alive() { return Taken(net_->m_hAliveEvent); }
  bool Released() { return Taken(net_->m_hSendEvent); }
  int Activity() {
    int n = 0;
    for (const Got& g : manager_.got) n += g.msg == WM_NET_LINK_ACTIVITY && g.wp == 1;
    return n;
  }
  static Bytes Datagram(BYTE kind, std::initializer_list<BYTE> from7) {
    Bytes d(7, 0);
    d[0] = kind;
    d.insert(d.end(), from7);
    return d;
  }
  // A 'V' answer: unit, a byte the console does not read, the flags, the parts.
  static Bytes LumoChange(BYTE unit, BYTE flags, Bytes parts) {
    Bytes p = {unit, 0, flags};
    p.insert(p.end(), parts.begin(), parts.end());
    return Answer('V', p);
  }
  static Bytes InputWord(BYTE unit, WORD w) { return LumoChange(unit, 4, {static_cast<BYTE>(w & 0xFF), static_cast<BYTE>(w >> 8)}); }
  // An 'X' answer: unit, 31 bytes of name, six bytes the console does not read, the input word.
  static Bytes LumoState(BYTE unit, const std::string& name, WORD w) {
    Bytes p(40, 0);
    p[0] = unit;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 37), p.begin() + 1);
    p[38] = static_cast<BYTE>(w & 0xFF);
    p[39] = static_cast<BYTE>(w >> 8);
    return Answer('X', p);
  }
  static void Types(int unit, std::initializer_list<std::pair<int, BYTE>> types) {
    for (auto [input, type] : types) g_SystemConfig.m_FireInputs[unit][input].byType = type;
  }
};

// ---- datagram kinds ----

TEST_F(DispatchTest, DatagramKindsOfTheAudioServer) {
  LogMark mark = Mark();
  Feed(Datagram(0x20, {1, 0}));  // the result of a serial write: dropped before the parser
  EXPECT_EQ(Activity(), 0);
  EXPECT_TRUE(DebugSince(mark).empty());

  Feed(Datagram(0x20, {0, 0}));
  Feed(Datagram(0x20, {0, 5}));
  Feed(Datagram(0x24, {1, 3}));
  Feed(Datagram(0x24, {1, 0}));
  // A serial-open answer of 0 is the port opened: no error anywhere, polling goes on.
  g_GrolbalControl.m_bUnitPolling = 1;
  Feed(Datagram(0x23, {1, 0}));
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"Success command to Server!", L"Port Value is 03",
                                                    L"Success ack to Server!", L"Serial port opened."}));
  EXPECT_EQ(EventsSince(mark), (std::vector<CString>{L"Failed command !!(05)"}));
  EXPECT_EQ(g_GrolbalControl.m_bUnitPolling, 1);

  mark = Mark();
  Feed(Datagram(0x23, {1, 1}));
  EXPECT_EQ(EventsSince(mark), (std::vector<CString>{L"USB Comport error. "}));
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"USB Comport error. "}));
  EXPECT_EQ(g_GrolbalControl.m_bUnitPolling, 0);

  Feed(Datagram(0x10, {0, 1}));  // a remote client's kind: ignored, but still link activity
  EXPECT_EQ(Activity(), 7);

  // Audio command results are posted to the control page and are no link activity.
  Feed(Datagram(0x90, {1, 18}));
  Feed(Datagram(0x90, {1, 0}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{M(WM_NET_PLAYER_RESULT, 18, 0), M(WM_NET_PLAYER_RESULT, 0, 0)}));
  EXPECT_EQ(Activity(), 7);
  EXPECT_FALSE(Alive());
}

TEST_F(DispatchTest, ClientListReplies) {
  auto entry = [](BYTE client, const std::string& id, const std::string& address) {
    Bytes e = {client, 0, static_cast<BYTE>(2 * id.size())};
    for (char c : id) e.insert(e.end(), {static_cast<BYTE>(c), 0});
    e.insert(e.end(), {0, static_cast<BYTE>(2 * address.size())});
    for (char c : address) e.insert(e.end(), {static_cast<BYTE>(c), 0});
    return e;
  };
  auto reply = [](std::initializer_list<Bytes> entries) {
    Bytes d = {0x11, 1, 0, 0, 0, 0, 0, 0, 1};
    for (const Bytes& e : entries) d.insert(d.end(), e.begin(), e.end());
    return d;
  };
  g_GrolbalControl.m_bMonitorToClients = 1;
  Feed(reply({entry(2, "kim", "192.168.0.7"), entry(5, "lee", "10.0.0.1")}));
  auto& list = g_SystemConfig.m_ConnectList;
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0].nClient, 2);
  EXPECT_EQ(CString(list[0].szUserID), L"kim");
  EXPECT_EQ(CString(list[0].szAddress), L"192.168.0.7");
  EXPECT_EQ(list[1].nClient, 5);
  EXPECT_EQ(CString(list[1].szUserID), L"lee");
  EXPECT_EQ(g_GrolbalControl.m_bMonitorToClients, 0);
  EXPECT_EQ(view_.Take(), (std::vector<Got>{M(WM_NET_CONNECT_LIST)}));

  // Texts longer than their fields are cut; an entry reaching past the datagram is not taken.
  Bytes cut = reply({entry(1, std::string(80, 'u'), "1234567890.1234567"), entry(3, "x", "1.2.3.4")});
  cut.resize(cut.size() - 2);
  Feed(cut);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(CString(list[0].szUserID), CString(std::wstring(66, L'u')));
  EXPECT_EQ(CString(list[0].szAddress), L"1234567890.1234");

  // The 9-byte answer to a disconnect has no entries: the list empties.
  Feed(Bytes{0x11, 1, 0, 0, 0, 0, 0, 1, 2});
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(view_.Take().size(), 2u);
}

TEST_F(DispatchTest, ServerStatusesThatAskForTheClientList) {
  FakeServer server;
  ASSERT_TRUE(server.ok());
  for (auto [cls, value, asks] : {std::tuple{3, 1, true}, {3, 3, false}, {2, 2, true}, {2, 1, false}, {3, 2, true},
                                  {3, 4, true}}) {
    Feed(Datagram(0x36, {0, static_cast<BYTE>(cls), static_cast<BYTE>(value)}));
    Bytes got = server.Next(asks ? 2000 : 100);
    EXPECT_EQ(got, asks ? (Bytes{0x11, 1, 0, 0, 0, 0, 0, 1, 1, 0}) : Bytes{}) << cls << "," << value;
  }
}

TEST_F(DispatchTest, SerialDataMustHoldOneWholeFrame) {
  Feed(Answer('a'));
  EXPECT_TRUE(Alive());

  Bytes beyond = Answer('a');
  beyond[7] += 1;  // the length field reaches past the datagram
  Bytes empty = Answer('a');
  empty[6] = 0;
  empty[7] = 8;  // no frame at all
  Bytes badEnd = Answer('a');
  badEnd.back() = 0x00;
  Bytes device = SerialData({'[', 0, 2, 2, 1, 0, 0x83, 0, 0, 0, 2, 2, 0, 4, 0, 0, ']'});
  Bytes padded = Answer('a');  // a datagram longer than its frame: the frame is what counts
  padded.insert(padded.end(), {1, 2, 3});
  for (const Bytes& d : {beyond, empty, badEnd, device}) {
    Feed(d);
    EXPECT_FALSE(Alive());
  }
  Feed(padded);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(Activity(), 6);
}

TEST_F(DispatchTest, WhichAnswersKeepTheLinkAliveAndReleaseTheSender) {
  struct Case {
    BYTE code;
    std::size_t payload;
    bool alive, releases;
  };
  for (Case c : {Case{'a', 0, true, true}, {'b', 32, true, false}, {'S', 4, true, false}, {'k', 320, false, true},
                 {'P', 0, false, true}, {0x60, 0, true, true}, {'V', 3, true, true}, {'Y', 1, true, true},
                 {'W', 10, false, true} /* too short for its 67 keys: dropped */, {0x42, 2, false, true}}) {
    Bytes payload = Zeros(c.payload);
    if (c.code == 'S') payload[1] = 0xFE;
    Feed(Answer(c.code, payload));
    EXPECT_EQ(Alive(), c.alive) << c.code;
    EXPECT_EQ(Released(), c.releases) << c.code;
  }
}

TEST_F(DispatchTest, UnitAnswersFeedTheWatchdogOrWakeTheMonitor) {
  // PD unit 3 answers: it is handled (its report cleared) and wakes the monitor.
  const Bytes unit = {'[', 0, 2, 2, 3, 0, 0x83, 1, 1, 0, 2, 2, 0, 4, 0, 0, 0, ']'};
  net_->m_bUnitCommError[2] = 1;
  Feed(Answer(0x90, unit));
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(Taken(net_->m_hMonitorEvent));
  EXPECT_EQ(net_->m_bUnitCommError[2], 0);
  // While a PD power write waits, answers only wake the monitor.
  net_->m_bUnitCommError[2] = 1;
  g_GrolbalControl.m_bPDPowerRepeat = 1;
  Feed(Answer(0x90, unit));
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(Taken(net_->m_hMonitorEvent));
  EXPECT_EQ(net_->m_bUnitCommError[2], 1);
}

// ---- 'V': state changes of a Lumo unit ----

TEST_F(DispatchTest, InputsThatGoOffAndStayOn) {
  Types(2, {{0, 0}, {1, 1}});  // input 0 a fire sensor, input 1 a normal-macro input
  Feed(InputWord(2, 0x0003));
  manager_.Take();
  emRouter_.Take();

  Feed(InputWord(2, 0x0001));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_NORMAL_MACRO_OFF, 2, 1), R(WM_NET_FIRE_SENSOR, 1, Unit(2, 0x0001))}));
  EXPECT_EQ(emRouter_.Take(), (std::vector<Got>{R(WM_NET_EM_ZONE_STATE, 0, Unit(2, 0x0002)),
                                                R(WM_NET_EM_ZONE_STATE, 1, Unit(2, 0x0001))}));
  // The same answer again: nothing went off; what is on is announced again.
  Feed(InputWord(2, 0x0001));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{R(WM_NET_FIRE_SENSOR, 1, Unit(2, 0x0001))}));
  EXPECT_EQ(emRouter_.Take(), (std::vector<Got>{R(WM_NET_EM_ZONE_STATE, 1, Unit(2, 0x0001))}));
  // The fire sensor goes off.
  Feed(InputWord(2, 0x0000));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{R(WM_NET_FIRE_SENSOR, 0, Unit(2, 0x0001))}));
  EXPECT_EQ(emRouter_.Take(), (std::vector<Got>{R(WM_NET_EM_ZONE_STATE, 0, Unit(2, 0x0001)),
                                                R(WM_NET_EM_ZONE_STATE, 1, Unit(2, 0x0000))}));
  EXPECT_EQ(WORD{net_->GetLumoInput(2).wInput}, 0);
}

TEST_F(DispatchTest, InputsUnderScenariosAndEpMic) {
  Types(4, {{2, 0}, {5, 0}, {7, 2}, {9, 1}});
  g_SystemConfig.m_bScenarioUse = 1;
  g_SystemConfig.m_bScenarioBypass = 1;
  // With the bypass the first fire input on takes the zones, and ends the walk there.
  Feed(InputWord(4, 0x02A4));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_ZONE_PRIORITY, 4, 2)}));
  // (A changed word always reports what went off, here nothing.)
  EXPECT_EQ(emRouter_.Take(), (std::vector<Got>{R(WM_NET_EM_ZONE_STATE, 0, Unit(4, 0)),
                                                R(WM_NET_EM_ZONE_STATE, 1, Unit(4, 0x02A4))}));
  // Going off, each fire input gives its zones back; the EP MIC input is reported off.
  Feed(InputWord(4, 0x0200));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_ZONE_PRIORITY_OFF, 4, 2), M(WM_NET_ZONE_PRIORITY_OFF, 4, 5),
                                               R(WM_NET_EPMIC_SENSOR, 0, Unit(4, 0x00A4)),
                                               M(WM_NET_NORMAL_MACRO_ON, 4, 9)}));
  // Without the bypass fire inputs do nothing here; EP MIC and macros go on.
  g_SystemConfig.m_bScenarioBypass = 0;
  Feed(InputWord(4, 0x02A4));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_NORMAL_MACRO_ON, 4, 9), R(WM_NET_EPMIC_SENSOR, 1, Unit(4, 0x02A4))}));
}

TEST_F(DispatchTest, ZoneStatesEventsAndInputsInOneAnswer) {
  Types(1, {{3, 1}});
  // Before the saved state is replayed zone states are not passed on.
  Feed(LumoChange(1, 1, {0x44, 0x33, 0x22, 0x11}));
  EXPECT_TRUE(group_.Take().empty());
  g_GrolbalControl.m_bLevelsReceived = 1;
  Feed(LumoChange(1, 7, {0x44, 0x33, 0x22, 0x11, 1, 0x08, 0x00}));
  EXPECT_EQ(group_.Take(), (std::vector<Got>{R(WM_NET_ZONE_STATE, 1, {0x44, 0x33, 0x22, 0x11})}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_PWTIMER_EVENT, 1, 0), M(WM_NET_NORMAL_MACRO_ON, 1, 3)}));

  // Units above 9 and answers too short for their flags change nothing.
  Alive();
  Feed(LumoChange(10, 7, {0, 0, 0, 0, 6, 1, 0}));
  EXPECT_TRUE(Alive());
  Feed(LumoChange(1, 7, {0, 0, 0, 0, 6}));
  EXPECT_FALSE(Alive());
  EXPECT_TRUE(group_.Take().empty());
  EXPECT_TRUE(manager_.Take().empty());
  EXPECT_EQ(WORD{net_->GetLumoInput(1).wInput}, 0x0008);
}

TEST_F(DispatchTest, TimerAndExternalEventsAreReportedOnChange) {
  auto event = [&](BYTE e) {
    Feed(LumoChange(0, 2, {e}));
    return manager_.Take();
  };
  EXPECT_EQ(event(1), (std::vector<Got>{M(WM_NET_PWTIMER_EVENT, 1, 0)}));
  EXPECT_TRUE(event(1).empty());
  EXPECT_EQ(event(0), (std::vector<Got>{M(WM_NET_PWTIMER_EVENT, 0, 0)}));
  EXPECT_TRUE(event(0).empty());
  EXPECT_EQ(event(6), (std::vector<Got>{M(WM_NET_EXT_EVENT_ON)}));
  EXPECT_EQ(event(0), (std::vector<Got>{M(WM_NET_EXT_EVENT_OFF)}));
  EXPECT_EQ(event(4), (std::vector<Got>{M(WM_NET_EXT_EVENT_OFF)}));
  EXPECT_EQ(g_GrolbalControl.m_nExtEventState, 1);
  // While the weekly schedule runs, the timer event is not the controller's to report.
  g_SystemConfig.m_bScheduleEnable = 1;
  EXPECT_TRUE(event(1).empty());
  EXPECT_EQ(g_GrolbalControl.m_nPwTimerEventState, 1);
}

// ---- 'X': state of a Lumo unit ----

TEST_F(DispatchTest, LumoUnitStateNamesAndFirstInputs) {
  g_SystemConfig.m_nLumoFaultLeft[2] = 5;  // counted out: reported as disconnected
  g_SystemConfig.m_nLumoFaultLeft[3] = 3;
  Types(2, {{0, 0}});
  Types(3, {{4, 1}});
  LogMark mark = Mark();
  Feed(LumoState(2, "LUMO-A", 0x0001));
  EXPECT_EQ(net_->GetLumoName(2), L"3. LUMO-A");
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultLeft[2], 0);
  EXPECT_EQ(EventsSince(mark), (std::vector<CString>{L"Lumo ID:3 Connected."}));
  EXPECT_EQ(view_.Take(), (std::vector<Got>{M(WM_NET_LUMO_STATE, 2, 0)}));
  // The first answer raises the inputs that are on; the emergency router hears of a fire input.
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{R(WM_NET_FIRE_SENSOR, 1, Unit(2, 0x0001))}));
  EXPECT_EQ(emRouter_.Take(), (std::vector<Got>{R(WM_NET_EM_ZONE_STATE, 1, Unit(2, 0x0001))}));
  // Later answers only store the word.
  Feed(LumoState(2, "LUMO-A", 0x0003));
  EXPECT_TRUE(manager_.Take().empty());
  EXPECT_EQ(WORD{net_->GetLumoInput(2).wInput}, 0x0003);
  EXPECT_EQ(net_->GetLumoInput(2).byUnit, 2);

  // A unit whose count has just run out and that no longer answers with a name.
  Feed(LumoState(3, "", 0x0010));
  EXPECT_EQ(net_->GetLumoName(3), L"4. Disconnected..");
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_NORMAL_MACRO_ON, 3, 4)}));
  EXPECT_TRUE(emRouter_.Take().empty());  // no fire input on
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultLeft[3], 3);

  // A unit not in use keeps its -1; a name longer than 31 bytes is cut.
  Feed(LumoState(5, std::string(40, 'N'), 0));
  EXPECT_EQ(net_->GetLumoName(5), CString(L"6. ") + CString(std::wstring(31, L'N')));
  EXPECT_EQ(g_SystemConfig.m_nLumoFaultLeft[5], -1);
  Feed(LumoState(10, "X", 1));
  EXPECT_TRUE(Alive());
  EXPECT_EQ(net_->GetLumoName(0), L"1. Disconnected..");
}

// ---- other answers ----

TEST_F(DispatchTest, EventLamps) {
  Feed(Answer('T', {1, 0, 0x01, 0x00, 0x00, 0x80, 0xF0, 0x0F, 0xFF, 0xFF}));
  std::vector<int> on;
  for (int i = 0; i < 48; ++i)
    if (net_->m_bEventLamp[1][i]) on.push_back(i);
  std::vector<int> expect = {0, 23, 28, 29, 30, 31};
  for (int i = 36; i < 48; ++i) expect.push_back(i);
  EXPECT_EQ(on, expect);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_EVENT_STATE, 1, 1)}));
  // Not a setting: the row stays.
  Feed(Answer('T', {1, 1}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_EVENT_STATE, 1, 0)}));
  EXPECT_EQ(net_->m_bEventLamp[1][23], 1);
  // No fifth row.
  Alive();
  Feed(Answer('T', {4, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(manager_.Take().empty());
}

TEST_F(DispatchTest, SourceDeviceAnswers) {
  Feed(Answer('S', {0x20, 0xFE, 0x08, 0xF1, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{R(WM_NET_SOURCE_STATUS, 8, {0x20, 1, 2, 3, 4, 5, 6, 7})}));
  Feed(Answer('S', {0x10, 0xFE, 4, 0x10, 0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{R(WM_NET_SOURCE_ANSWER, 5, {0x10, 0x10, 0xAA, 0xBB, 0xCC})}));
  Feed(Answer('S', {0x30, 0xFE, 3, 0x0B, 0x01, 0x02}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{R(WM_NET_TUNER_ANSWER, 4, {0x30, 0x0B, 0x01, 0x02})}));
  // Longer than its 8-byte record: cut to the record, and the length says so.
  Bytes longAnswer = {0x00, 0xFE, 20, 0x13};
  for (BYTE i = 1; i < 20; ++i) longAnswer.push_back(i);
  Feed(Answer('S', longAnswer));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{R(WM_NET_SOURCE_ANSWER, 8, {0x00, 0x13, 1, 2, 3, 4, 5, 6})}));
  // A count past the frame's end: what is there.
  Feed(Answer('S', {0x00, 0xFE, 50, 0x11, 9}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{R(WM_NET_SOURCE_ANSWER, 3, {0x00, 0x11, 9})}));
  // Not from a device, of an unknown class, or a status record too short.
  Feed(Answer('S', {0x00, 0xFD, 2, 0x10, 1}));
  Feed(Answer('S', {0x00, 0xFE, 2, 0x12, 1}));
  Feed(Answer('S', {0x00, 0xFE, 2, 0xF1, 1, 2}));
  EXPECT_TRUE(control_.Take().empty());
  // Without the control page the status record goes nowhere.
  net_->m_hWndControl = nullptr;
  Feed(Answer('S', {0x20, 0xFE, 0x08, 0xF1, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(Alive());
}

TEST_F(DispatchTest, KeysPresetsEpMicScenariosAndText) {
  Bytes keys;
  for (int i = 0; i < 67; ++i) keys.insert(keys.end(), {static_cast<BYTE>(i), 0x01});
  LogMark mark = Mark();
  Feed(Answer('W', keys));
  EXPECT_EQ(net_->m_wCtrlTableKey[0], 0x0100);
  EXPECT_EQ(net_->m_wCtrlTableKey[66], 0x0142);
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"Receive Table Key !! 100 12b 12c 12d 12e"}));

  g_GrolbalControl.m_bPresetReady = 0;
  Feed(Answer('Y', {4}));
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
  Feed(Answer('\\', {0}));
  Feed(Answer('\\', {1}));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_PRESET_STATE, 4, 0), M(WM_NET_EPMIC_STATE, 1, 0),
                                               M(WM_NET_EPMIC_STATE, 0, 0)}));

  mark = Mark();
  Feed(Answer(']', {3, 2}));
  Feed(Answer(']', {3, 255}));
  g_SystemConfig.m_bScenarioBypass = 1;
  Feed(Answer(']', {7, 1}));
  EXPECT_EQ(EventsSince(mark), (std::vector<CString>{L"Fire Scenario event 3-2!! ", L"Fire Scenario event Off",
                                                     L"Fire Scenario event 7-1!! "}));
  // The bypass is the operation screen's to apply: every event goes to it.
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_FIRE_SCENARIO, 3, 2), M(WM_NET_FIRE_SCENARIO, 3, 255),
                                               M(WM_NET_FIRE_SCENARIO, 7, 1)}));

  Bytes text(32, 'T');
  std::memcpy(text.data(), "ZORN V1.20\0junk", 15);
  Feed(Answer('b', text));
  EXPECT_EQ(net_->GetControllerText(), L"ZORN V1.20");
  Feed(Answer('b', Bytes(32, 'Q')));  // the last byte is no text
  EXPECT_EQ(net_->GetControllerText(), CString(std::wstring(31, L'Q')));
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_CONTROLLER_TEXT, 1, 0), M(WM_NET_CONTROLLER_TEXT, 1, 0)}));

  Bytes scenarioKeys;
  for (int i = 0; i < 322; ++i) scenarioKeys.insert(scenarioKeys.end(), {static_cast<BYTE>(i & 0xFF), 0x20});
  Feed(Answer('j', scenarioKeys));
  EXPECT_EQ(net_->m_wScenarioKey[0], 0x2000);
  EXPECT_EQ(net_->m_wScenarioKey[321], 0x2041);

  Bytes flags;
  for (int i = 0; i < 160; ++i) flags.insert(flags.end(), {static_cast<BYTE>(i), 0x80});
  Feed(Answer('k', flags));
  EXPECT_EQ(g_SystemConfig.m_ZoneFlagWords[0], 0x8000);
  EXPECT_EQ(g_SystemConfig.m_ZoneFlagWords[159], 0x809F);
  EXPECT_EQ(manager_.Take(), (std::vector<Got>{M(WM_NET_K_TABLE)}));
}

TEST_F(DispatchTest, LevelsFillTheMirrors) {
  Bytes levels(208);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<BYTE>(i % 160);
  levels[0] = 161;  // muted channel 0 is kept as 24
  levels[1] = 161;
  Feed(Answer('i', levels));
  EXPECT_EQ(net_->m_nInputLevel[0], 24);
  EXPECT_EQ(net_->m_nInputLevel[1], 161);
  EXPECT_EQ(net_->m_nInputLevel[15], 15);
  EXPECT_EQ(net_->m_nOutputLevel[0], 16);
  EXPECT_EQ(net_->m_nOutputLevel[7], 23);
  EXPECT_EQ(net_->m_nMixLevel[0][0], 24);
  EXPECT_EQ(net_->m_nMixLevel[7][15], 151);
  EXPECT_EQ(net_->m_nEqLevel[0][0], 152);
  EXPECT_EQ(net_->m_nEqLevel[7][6], (207 % 160));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{M(WM_NET_LEVELS, 0, 0)}));
  EXPECT_EQ(view_.Take(), (std::vector<Got>{M(WM_NET_VOLUME_RECEIVED)}));
  // Once the saved state was replayed the view is not told again.
  g_GrolbalControl.m_bLevelsReceived = 1;
  Feed(Answer('i', levels));
  EXPECT_TRUE(view_.Take().empty());
  // Short: nothing changes.
  Feed(Answer('i', Zeros(207)));
  EXPECT_EQ(net_->m_nOutputLevel[0], 16);
}

TEST_F(DispatchTest, AcknowledgementCompletesAZoneBroadcast) {
  g_GrolbalControl.m_bZoneCmdReady = 0;
  g_GrolbalControl.m_nZoneCmdSeq = 9;
  Feed(Answer(0x60, {}, 8));
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 0);
  EXPECT_TRUE(Released());
  Feed(Answer(0x60, {}, 9));
  EXPECT_EQ(g_GrolbalControl.m_bZoneCmdReady, 1);
  EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, -1);
  EXPECT_TRUE(Alive());
}

TEST_F(DispatchTest, AudioReports) {
  auto report = [](std::initializer_list<BYTE> p) {
    Bytes d = {0x90, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(p.size())};
    d.insert(d.end(), p);
    return d;
  };
  Feed(report({0, 21, 0, 1, 0, 30, 0, 200}));
  Feed(report({0, 21, 0, 0, 0, 30, 0, 200}));  // a = 0: nothing
  Feed(report({0, 22, 0, 1, 0, 0, 0, 0}));
  Feed(report({0, 165, 0, 1, 1, 0, 0, 9}));
  Feed(report({0, 166}));
  // The CD's play time as the audio server sends it: [10..11] 5, track 3 in [12], length 0x0105
  // in [13..14], position 0x0042 in [15..16]; a short one is dropped.
  Feed(report({1, 0x28, 0, 5, 3, 0x01, 0x05, 0x00, 0x42}));
  Feed(report({1, 0x28, 0, 5, 3, 0x01, 0x05, 0x00}));
  Feed(report({1, 0x29}));
  EXPECT_EQ(control_.Take(), (std::vector<Got>{M(WM_NET_PLAYER_EVENT, 30, 201), M(WM_NET_PLAYER_165, 256, 9),
                                               M(WM_NET_PLAYER_FILE_END), M(WM_NET_CD_TIME, 3, 0x01050042),
                                               M(WM_NET_PLAYER_EVENT_END)}));
  // The PC player's list: start, items (name bytes in the narrow code page), end at the last.
  Feed(report({3, 'B', 0, 0, 0, 2, 0, 0}));
  EXPECT_TRUE(net_->m_bListLoading);
  EXPECT_EQ(net_->m_nListCount, 2);
  Feed(report({3, 'C', 0, 0, 0, 5, 0, 61, 'a', '.', 'm', 'p', '3'}));
  Feed(report({3, 'C', 0, 1, 0, 9, 0, 62, 'b', '.', 'm', 'p', '3'}));  // the name runs past the report
  EXPECT_TRUE(net_->m_bListLoading);
  Feed(report({3, 'C', 0, 1, 0, 5, 0, 62, 'b', '.', 'm', 'p', '3'}));
  EXPECT_FALSE(net_->m_bListLoading);
  const auto& list = g_SystemConfig.m_Mp3List;
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(CString(list[0].szText), L"a.mp3");
  EXPECT_EQ(list[0].nValue, 61);
  EXPECT_EQ(CString(list[1].szText), L"b.mp3");
  // A report whose length byte reaches past the datagram is dropped.
  Bytes cut = report({0, 166});
  cut[7] = 5;
  Feed(cut);
  EXPECT_TRUE(control_.Take().empty());
  EXPECT_FALSE(Alive());
}

// ---- zone-set texts of the scheduler screens ----

TEST_F(LinkTest, ZoneSetTexts) {
  auto& sc = g_SystemConfig;
  for (int z = 0; z < 8; ++z) {
    sc.m_Zones[z].nOut = z;
    swprintf(sc.m_Zones[z].szName, 32, L"Z%d", z);
  }
  sc.m_Zones[8].nOut = 1;
  std::wcscpy(sc.m_Groups[1].szName, L"Hall");
  sc.m_Groups[1].arZones.RemoveAll();
  sc.m_Groups[1].arZones.Add(1);
  sc.m_Groups[1].arZones.Add(2);
  sc.m_Groups[1].arZones.Add(500);  // no such zone: passed over

  BYTE zones[MAX_ZONE] = {};
  CString text = L"old";
  net_->FormatOutputList(zones, text);
  EXPECT_EQ(text, L"");
  zones[4] = 1;
  zones[1] = 1;
  zones[8] = 1;  // output 2 again
  net_->FormatOutputList(zones, text);
  EXPECT_EQ(text, L"25");
  for (int z = 0; z < 8; ++z) zones[z] = 1;
  net_->FormatOutputList(zones, text);
  EXPECT_EQ(text, L"All");

  BYTE groups[MAX_GROUP] = {};
  groups[1] = 1;
  BYTE some[MAX_ZONE] = {};
  some[1] = 1;
  some[3] = 1;
  net_->FormatZoneList(some, groups, text);
  EXPECT_EQ(text, L" Hall Z3");
  EXPECT_EQ(some[1], 1);  // the caller's flags are left alone

  BYTE expanded[MAX_ZONE] = {};
  expanded[7] = 1;
  net_->ExpandGroupsToZones(groups, expanded);
  std::vector<int> on;
  for (int z = 0; z < MAX_ZONE; ++z)
    if (expanded[z]) on.push_back(z);
  EXPECT_EQ(on, (std::vector<int>{1, 2, 7}));
}

}  // namespace
}  // namespace klinktest
