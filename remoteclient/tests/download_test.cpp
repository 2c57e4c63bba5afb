// The configuration download and the console's frames as the client reads them: the chain step
// by step with the requests' bytes, answers that come twice, out of turn or not at all, a second
// download, every frame checked against its length and the mirror's tables, and the mirror filled
// from frames the console's own code wrote. The frames built here follow the answer and frame
// layouts; the recorded ones are the console's.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/panels/VolumeSteps.h"
#include "platform/base/codepage.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/SystemConfig.h"
#include "remoteclient/tests/client_fixture.h"
#include "remoteclient/tests/download_frames.h"

namespace {

using namespace kclienttest;

using namespace kclienttest::frames;

// Fixture that drives a client link without a network: frames go straight into the link's parser,
// the requests it sends are taken from server_, and the window messages it gives are collected by
// two Recorder windows. The tests check the global g_SystemConfig and g_SystemControl, so values
// outlast a Feed and a test must clear whatever it wants to see written anew.
class Download : public ::testing::Test {
 protected:
  // The windows must exist before their handles go to the link. The ID is set both in the
  // configuration and in the link, because a download starts only from a user record carrying
  // exactly that ID. ResetSession comes last and leaves the ID in force: later tests reset again
  // and start a download without another SetLoginID.
  void SetUp() override {
    ASSERT_TRUE(view_.Create());
    ASSERT_TRUE(screen_.Create());
    link_.m_hWndView = view_.m_hWnd;
    link_.m_hWndManager = screen_.m_hWnd;
    g_SystemConfig.m_strUserID = L"op";
    link_.SetLoginID(L"op");
    link_.ResetSession();
  }
  void TearDown() override {
    view_.DestroyWindow();
    screen_.DestroyWindow();
  }
  // Hands over one whole frame per call, and its length is exactly what the parser may read. Tests
  // of short frames rely on this.
  void Feed(const Bytes& d) { link_.ParseRemoteFrame(d.data(), static_cast<int>(d.size())); }
  void FeedAll(const std::vector<Bytes>& frames) {
    for (const Bytes& d : frames) Feed(d);
  }
  // Answers every request the client sends, as the console would, until the end answer; the
  // requests in the order asked.
  std::vector<Bytes> Serve(const Installation& inst) {
    // A request is recorded before it is judged, so a malformed one still shows up in the caller's
    // comparison. The length test also guards request[8]. The chain has 19 steps, so the limit of
    // 40 stops a chain that keeps restarting. After 0x6F the loop leaves at once, and callers use
    // Silent to prove that nothing follows.
    std::vector<Bytes> asked;
    for (Bytes request = server_.Next(); !request.empty(); request = server_.Next()) {
      asked.push_back(request);
      if (request.size() != 9 || asked.size() > 40) break;
      FeedAll(Answers(request[8], inst));
      if (request[8] == 0x6F) break;
    }
    return asked;
  }
  // Pumps first so that messages still waiting reach view_.got, then keeps the (wParam, lParam)
  // pairs in order of arrival. Nothing is cleared, so the result covers everything since got was
  // last emptied.
  std::vector<std::pair<WPARAM, LPARAM>> Progress() {
    kui::PumpUntilIdle();
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& m : view_.got)
      if (m.msg == WM_CLIENT_CONFIG_PROGRESS) out.emplace_back(m.w, m.l);
    return out;
  }
  static std::vector<int> GroupZones(int g) { return g_SystemConfig.m_Groups[g].m_Zones; }

  // Declaration order matters: members are destroyed in reverse, so link_ goes before the
  // recorders and the server it works with.
  FakeServer server_;
  Recorder view_, screen_;
  CNetwork_Wnd link_;
};

TEST_F(Download, TheChainAsksEachStepOnceItsAnswerIsIn) {
  Installation inst;
  // The zones sit at the edges of the bit field. Zone 15 is bit 7 of byte 1, the end of the first
  // word. Zone 159 gives 2 * 9 + 1 = byte 19, bit 7, the very last bit of the 20 bytes.
  inst.groupZones[0] = {0, 15, 159};
  inst.presetZones = {17, 159};
  Feed(UserRecord(kSlot, 1, 2, 4, 5, L"op"));
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, kSlot);
  const std::vector<Bytes> asked = Serve(inst);
  // Comparing the whole list checks number, order and bytes of the requests at once. The order is
  // not ascending: 0x6D comes before 0x6B and 0x6C, and 0x53 follows them.
  std::vector<Bytes> expected;
  for (BYTE op : kStepOrder) expected.push_back(Request(op));
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(server_.Silent());
  EXPECT_EQ(link_.AwaitedStep(), CNetwork_Wnd::kNoDownload);

  // The progress the view is told, in order: 160 zone names come in six frames and the closing
  // one (10..16), the 32 group names in two and the closing one (20..22).
  std::vector<std::pair<WPARAM, LPARAM>> want = {{0x60, 10}};
  for (int k = 0; k <= 6; ++k) want.emplace_back(0x61, 10 + k);
  want.emplace_back(0x62, 20);
  for (int k = 0; k <= 2; ++k) want.emplace_back(0x63, 20 + k);
  want.emplace_back(0x64, 30);
  want.emplace_back(0x65, 40);
  // Each of the 12 presets reports its ten zone words, so 50..59 repeats twelve times, 120
  // messages in all. The comparison below is exact, so it also proves that steps such as 0x6D,
  // 0x53 and 0x5F report no progress.
  for (int p = 0; p < 12; ++p)
    for (int w = 0; w < 10; ++w) want.emplace_back(0x66, 50 + w);
  for (int i = 0; i < 4; ++i) want.emplace_back(0x67, 60 + i);
  for (int i = 0; i < 8; ++i) want.emplace_back(0x68, 70 + i);
  for (int p : {82, 83, 84}) want.emplace_back(0x69, p);
  want.emplace_back(0x6B, 86);
  want.emplace_back(0x6C, 90);
  want.emplace_back(0x6F, 99);
  EXPECT_EQ(Progress(), want);
  EXPECT_EQ(view_.Count(WM_CLIENT_PANEL_VALUES, 0), 1);

  const CSystemConfig& sc = g_SystemConfig;
  // The record was sent with role 1, output 2, source 4 and number 5. Output and source are stored
  // one lower, as zero-based indexes, while role and number stay as sent.
  EXPECT_EQ(sc.m_nRole, 1);
  EXPECT_EQ(sc.m_nUserOutput, 1);
  EXPECT_EQ(sc.m_nUserSource, 3);
  EXPECT_EQ(sc.m_nUserNumber, 5);
  EXPECT_EQ(sc.m_nZoneCount, 160);
  EXPECT_EQ(FieldText(sc.m_Zones[159].m_szName), CString(L"Zone 159"));
  EXPECT_EQ(FieldText(sc.m_Groups[31].m_szName), CString(L"Group 31"));
  EXPECT_EQ(GroupZones(0), (std::vector<int>{0, 15, 159}));
  // The 0x64 answer opens with the big-endian word 5, which lands in the first element.
  EXPECT_EQ(sc.m_nSourceMacro[0], 5);
  EXPECT_EQ(FieldText(sc.m_Presets[11].m_szName), CString(L"Night"));
  EXPECT_EQ(sc.m_Presets[4].m_bZone[159], 1);
  EXPECT_EQ(sc.m_Presets[4].m_bZone[158], 0);
  EXPECT_EQ(sc.m_nSCChannelCount[11], 24);
}

// Walks one download through each kind of unexpected answer. The rule under test is that only an
// answer to the awaited step may store values or bring the next request; Silent after each stray
// frame shows that no second chain has begun.
TEST_F(Download, DuplicatedStrayAndMissingAnswersNeitherForkNorRestartTheChain) {
  const Installation inst;
  // Outside a download an answer stores nothing and asks nothing.
  Feed(Answers(0x60, inst)[0]);
  EXPECT_EQ(g_SystemConfig.m_nZoneCount, 0);
  EXPECT_TRUE(server_.Silent(100));

  // A user record of another ID (letter case counts) takes the slot but starts nothing.
  Feed(UserRecord(kSlot, 1, 1, 1, 2, L"OP"));
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, kSlot);
  EXPECT_TRUE(server_.Silent(100));

  Feed(UserRecord(kSlot, 1, 1, 1, 2, L"op"));
  ASSERT_EQ(server_.Next(), Request(0x60));
  Installation sixty;
  sixty.zones = 60;
  Feed(Answers(0x60, sixty)[0]);
  ASSERT_EQ(server_.Next(), Request(0x61));
  Feed(Answers(0x60, inst)[0]);  // the same step's answer again, with another count
  EXPECT_TRUE(server_.Silent(100));
  // The repeated answer carried 160 zones. Had it been taken, the count would have changed under a
  // name list that is to end at 60.
  EXPECT_EQ(g_SystemConfig.m_nZoneCount, 60);

  // 60 names: 30, 30, an empty frame that ends the list, then the console's closing frame,
  // which must not ask for the groups a second time.
  const std::vector<Bytes> names = Answers(0x61, sixty);
  ASSERT_EQ(names.size(), 4u);
  // The third frame is the one that moves the chain on to 0x62. The fourth still has opcode 0x61,
  // so by then it is out of turn and must be dropped like any other stray answer.
  FeedAll(names);
  EXPECT_EQ(server_.Next(), Request(0x62));
  EXPECT_TRUE(server_.Silent(100));

  FeedAll(Answers(0x62, inst));
  EXPECT_EQ(server_.Next(), Request(0x63));
  FeedAll(Answers(0x62, inst));  // duplicated
  FeedAll(Answers(0x65, inst));  // a later step's answer out of turn
  EXPECT_TRUE(server_.Silent(100));
  // The stray 0x65 answer names preset 0 "Morning", so an empty name proves it was not stored.
  EXPECT_EQ(g_SystemConfig.m_Presets[0].m_szName[0], 0);

  // The group names never come: the chain waits for them.
  EXPECT_TRUE(server_.Silent(300));
  // AwaitedStep is the zero-based position in the chain, not the opcode: 0x63 is at index 3 of
  // kStepOrder.
  EXPECT_EQ(link_.AwaitedStep(), 3);

  // The session's end (the log-out) ends the download; a late answer is then dropped, and the
  // next log-in's record starts the chain afresh.
  link_.ResetSession();
  EXPECT_EQ(link_.AwaitedStep(), CNetwork_Wnd::kNoDownload);
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, 0);
  EXPECT_EQ(g_SystemConfig.m_nRole, ROLE_GUEST);
  EXPECT_EQ(g_SystemConfig.m_nUserNumber, 0);
  FeedAll(Answers(0x63, inst));
  EXPECT_TRUE(server_.Silent(100));
  // The late list held "Group 5" in its first frame, so the empty name shows that the frame was
  // ignored.
  EXPECT_EQ(g_SystemConfig.m_Groups[5].m_szName[0], 0);
  Feed(UserRecord(kSlot, 1, 1, 1, 2, L"op"));
  EXPECT_EQ(server_.Next(), Request(0x60));
}

TEST_F(Download, ANameWhoseIndexReachesTheCountEndsTheList) {
  Installation inst;
  inst.zones = 45;
  Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
  ASSERT_EQ(server_.Next(), Request(0x60));
  FeedAll(Answers(0x60, inst));
  ASSERT_EQ(server_.Next(), Request(0x61));
  // With 45 zones the valid indexes are 0..44. Entries 43 and 44 are stored, 45 equals the count
  // and ends the list, and entry 2 is skipped although its index is valid. The start names count
  // from one, hence "Zone 46" at index 45 below.
  Feed(Names(0x61, {{43, L"A"}, {44, L"B"}, {45, L"C"}, {2, L"D"}}));
  EXPECT_EQ(server_.Next(), Request(0x62));
  EXPECT_EQ(FieldText(g_SystemConfig.m_Zones[44].m_szName), CString(L"B"));
  EXPECT_EQ(FieldText(g_SystemConfig.m_Zones[45].m_szName), CString(L"Zone 46"));  // untouched
  EXPECT_EQ(FieldText(g_SystemConfig.m_Zones[2].m_szName), CString(L"Zone 3"));    // after the end
  // A name that fills its 64 bytes is read whole, without a terminator.
  const std::wstring full(32, L'x');
  // The first download is still waiting for 0x62 here. A matching user record starts again from
  // 0x60 even so, and the two Next calls only take the requests out of the way.
  Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
  server_.Next();
  FeedAll(Answers(0x60, inst));
  server_.Next();
  // 32 characters of two bytes fill the 64-byte field exactly. The entry with index 45 then ends
  // the list, so one frame is enough.
  Feed(Names(0x61, {{7, full}, {45, L""}}));
  EXPECT_EQ(FieldText(g_SystemConfig.m_Zones[7].m_szName), CString(full.c_str()));
}

TEST_F(Download, ASecondDownloadLeavesTheGroupsAsTheConsoleHasThem) {
  Installation inst;
  inst.groupZones[0] = {0, 15};
  inst.groupZones[31] = {159};
  inst.presetZones = {3, 40};
  // Two identical runs show that the group lists are replaced. A list that was merely added to
  // would read 0, 15, 0, 15 after the second run.
  for (int run = 0; run < 2; ++run) {
    Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
    ASSERT_EQ(Serve(inst).size(), kStepOrder.size()) << run;
    EXPECT_EQ(GroupZones(0), (std::vector<int>{0, 15})) << run;
    EXPECT_EQ(GroupZones(31), (std::vector<int>{159})) << run;
    EXPECT_TRUE(GroupZones(1).empty()) << run;
  }
  // A console whose groups changed meanwhile: the lists become the new ones.
  inst.groupZones[0] = {3};
  inst.presetZones = {40};
  Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
  ASSERT_EQ(Serve(inst).size(), kStepOrder.size());
  EXPECT_EQ(GroupZones(0), (std::vector<int>{3}));
  // Zone 3 was set in the earlier runs and is absent now, so the download has to clear flags as
  // well as set them. Zone 40 was set before and stays set.
  EXPECT_EQ(g_SystemConfig.m_Presets[0].m_bZone[3], 0);
  EXPECT_EQ(g_SystemConfig.m_Presets[0].m_bZone[40], 1);
}

TEST_F(Download, AnAnswerThatDoesNotFitIsDroppedAndTheChainWaits) {
  struct Case {
    const char* what;
    BYTE step;  // the request awaited
    Bytes answer;
  };
  const Installation inst;
  Bytes zoneInfo = Answers(0x60, inst)[0];
  Bytes tooMany = zoneInfo;
  // The count is the big-endian word at [9..10], so 0 and 161 make 161, one more than the limit.
  // The frame keeps its full length, which leaves the count as the only reason to refuse it.
  tooMany[9] = 0, tooMany[10] = 161;  // more zones than the mirror holds
  const Case cases[] = {
      {"zone info one byte short", 0x60, Bytes(zoneInfo.begin(), zoneInfo.end() - 1)},
      {"zone info over 160 zones", 0x60, tooMany},
      {"bare header", 0x60, Answer(0x60, {})},
  };
  for (const Case& c : cases) {
    // Each case leaves the chain waiting at its first step, so the session is reset for the next.
    // The marker 7 is written after the reset and occurs in no answer here; finding it unchanged
    // proves that nothing was stored.
    link_.ResetSession();
    g_SystemConfig.m_nZoneCount = 7;
    Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
    ASSERT_EQ(server_.Next(), Request(c.step)) << c.what;
    Feed(c.answer);
    EXPECT_TRUE(server_.Silent(100)) << c.what;
    EXPECT_EQ(g_SystemConfig.m_nZoneCount, 7) << c.what;
    EXPECT_EQ(link_.AwaitedStep(), 0) << c.what;
  }
  // Later steps: each first frame cut one byte short of the fields the client reads from it is
  // dropped, then the whole answer moves on.
  const std::map<BYTE, std::size_t> reads = {
      {0x60, 651},  {0x61, 10 + 65 * 30}, {0x62, 713}, {0x63, 10 + 65 * 30}, {0x64, 977}, {0x65, 10 + 65 * 2},
      {0x66, 1425}, {0x67, 297},          {0x68, 10},  {0x69, 89},          {0x6D, 17},  {0x6B, 19},
      {0x6C, 34},   {0x53, 811},          {0x54, 811}, {0x55, 1162},        {0x56, 1450}, {0x5F, 21}};
  link_.ResetSession();
  Feed(UserRecord(kSlot, 0, 1, 1, 2, L"op"));
  for (BYTE op : kStepOrder) {
    ASSERT_EQ(server_.Next(), Request(op));
    std::vector<Bytes> frames = Answers(op, inst);
    // The end answer is a bare 9-byte header with no fields to cut, and it has no entry in reads,
    // where at() would throw.
    if (op != 0x6F) {
      ASSERT_GE(frames.front().size(), reads.at(op));
      // The lengths follow from the layouts: 0x60 is 9 + 2 + 160 * 4 = 651, 0x62 is 9 + 32 * 22 =
      // 713, 0x66 is 9 + 12 * 118 = 1425. For 0x68 and 0x6D the client reads less than the console
      // sends (10 of 26 bytes, 17 of 89), so the cut is taken from what is read, not from the
      // frame's end. The ASSERT above keeps the iterator within the frame.
      const Bytes cut(frames.front().begin(), frames.front().begin() + static_cast<long>(reads.at(op)) - 1);
      const int awaited = link_.AwaitedStep();
      Feed(cut);
      EXPECT_EQ(link_.AwaitedStep(), awaited);
      EXPECT_TRUE(server_.Silent(30)) << std::hex << int(op);
    }
    FeedAll(frames);
  }
  EXPECT_EQ(link_.AwaitedStep(), CNetwork_Wnd::kNoDownload);
}

// ---- the console's state frames ------------------------------------------------------------

class ConsoleFrames : public Download {};

// Feeds frames at and just past each limit. An accepted frame must give exactly one message over
// both windows; a refused one must give none and leave the mirror as it was.
TEST_F(ConsoleFrames, EachFrameIsStoredAndToldOnlyWhenItFits) {
  CSystemConfig& sc = g_SystemConfig;
  CSystemControl& ctl = g_SystemControl;
  struct Case {
    const char* what;
    Bytes frame;
    UINT msg;            // the message it gives (to the view or the screen)
    bool stored;         // whether its values reach the mirror
  };
  // The count in the header and the number of records are given separately, so a frame can claim
  // more than it carries. A record is three little-endian words: events, states, sources.
  auto zoneState = [](int count, int records) {
    Bytes d = Be16(count);
    for (int z = 0; z < records; ++z) d = Cat(d, Cat(Cat(Le16(0x0201), Le16(0x0003)), Le16(0x0A0B)));
    return Frame(0x41, d);
  };
  // The input field stays 16 bytes long whatever the count says, so the output count is always at
  // [28..29] and the outputs start at [30].
  auto levels = [](int inputs, int outputs, int size) {
    Bytes d = Be16(inputs);
    d.resize(18, 40);  // [12..27] the inputs
    d = Cat(Cat(d, Be16(outputs)), Bytes(static_cast<std::size_t>(size), 40));
    return Frame(0x47, d);
  };
  // Both lengths are byte counts, and each text directly follows its own length, so the second
  // length moves with the first text.
  auto tuner = [](int first, int second) {
    return Frame(0x49, Cat(Cat(Cat(Cat({0, 0, 7, 1}, Be16(first)), Bytes(static_cast<std::size_t>(first), 'a')),
                               Be16(second)),
                           Bytes(static_cast<std::size_t>(second), 'b')));
  };
  // Here the length counts characters, and the text takes twice as many bytes: 260 characters are
  // 520 bytes.
  auto pcList = [](int chars) {
    return Frame(0x4A, Cat(Cat({0, 0, 0, 10, 0, 20, 1}, Be16(chars)), Bytes(static_cast<std::size_t>(2 * chars), 'c')));
  };
  auto answer = [](int bytes) {
    return Frame(0x48, Cat({0, 0, 2, static_cast<BYTE>(bytes)}, Bytes(static_cast<std::size_t>(bytes), 0x5A)));
  };
  // The frames whose count is over the limit carry all the bytes they announce, so the count
  // itself must be what is refused. The short ones have acceptable counts and lack only data; the
  // output state, for instance, is one byte under 2 + 8 * 13.
  const Case cases[] = {
      {"zone state of 3 zones", zoneState(3, 3), WM_CLIENT_ZONE_STATE, true},
      {"zone state short of its records", zoneState(3, 2), 0, false},
      {"zone state beyond 160 zones", zoneState(161, 161), 0, false},
      {"levels 16 and 8", levels(16, 8, 8), WM_CLIENT_LEVELS, true},
      {"levels with 17 inputs", levels(17, 8, 8), 0, false},
      {"levels with 9 outputs", levels(16, 9, 9), 0, false},
      {"levels short of its outputs", levels(16, 8, 7), 0, false},
      {"tuner texts 20 and 64", tuner(20, 64), WM_CLIENT_TUNER_TEXT, true},
      {"tuner first text 22", tuner(22, 4), 0, false},
      {"tuner second text 66", tuner(4, 66), 0, false},
      {"PC title of 260", pcList(260), WM_CLIENT_PC_LIST, true},
      {"PC title of 261", pcList(261), 0, false},
      {"device answer of 39", answer(39), WM_CLIENT_SOURCE_ANSWER, true},
      {"device answer of 40", answer(40), 0, false},
      {"output state short", Frame(0x40, Bytes(2 + 8 * 13 - 1, 1)), 0, false},
      {"source state short", Frame(0x44, Bytes(2 + 11, 1)), 0, false},
      {"system lock bare", Frame(0x12, {0, 1}), 0, false},
      {"unit switch short", Frame(0x2E, {0, 4, 1, 2, 3}), 0, false},
      {"PD status short", Frame(0x2A, Bytes(10, 0)), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from zeroed fields, or values from an earlier accepted frame would pass
    // for stored ones.
    for (auto& z : sc.m_Zones) z.m_wSources = 0;
    std::memset(sc.m_InputLevel, 0, sizeof sc.m_InputLevel);
    std::memset(sc.m_OutputLevel, 0, sizeof sc.m_OutputLevel);
    std::memset(sc.m_TunerText1, 0, sizeof sc.m_TunerText1);
    std::memset(sc.m_PCListNames, 0, sizeof sc.m_PCListNames);
    sc.m_nTunerValue = 0;
    ctl.m_bSystemLock = 0;
    view_.got.clear();
    screen_.got.clear();
    Feed(c.frame);
    kui::PumpUntilIdle();
    const std::size_t told = view_.got.size() + screen_.got.size();
    EXPECT_EQ(told, c.msg ? 1u : 0u);
    if (c.msg && told == 1) {
      EXPECT_EQ((view_.got.empty() ? screen_.got : view_.got)[0].msg, c.msg);
    }
    const bool stored = sc.m_Zones[0].m_wSources != 0 || sc.m_InputLevel[0] != 0 || sc.m_OutputLevel[0] != 0 ||
                        sc.m_TunerText1[0] != 0 || sc.m_PCListNames[0] != 0 || ctl.m_bSystemLock != 0;
    // The device answer travels in the message and reaches none of the fields looked at above, so
    // this check does not apply to it.
    if (c.msg != WM_CLIENT_SOURCE_ANSWER) {
      EXPECT_EQ(stored, c.stored);
    }
  }
}

TEST_F(ConsoleFrames, ZoneStatesUnitStatusesAndLevelsAsTheFramesSayThem) {
  CSystemConfig& sc = g_SystemConfig;
  CSystemControl& ctl = g_SystemControl;
  // A zone state of 3 zones changes zones 0..2 only: sources, states (second word), events (first).
  Bytes d = Be16(3);
  // Bit n of a word becomes element n of the flag array. For zone 2 the state word is 0x0302,
  // which sets flags 1, 8 and 9; the event word 0x0201 sets 0 and 9. Zone 3 gets a marker
  // beforehand to show that the count bounds the write.
  for (int z = 0; z < 3; ++z) d = Cat(d, Cat(Cat(Le16(0x0201), Le16(0x0300 | z)), Le16(0x0A0B)));
  sc.m_Zones[3].m_wSources = 0x7777;
  Feed(Frame(0x41, d));
  kui::PumpUntilIdle();
  EXPECT_EQ(int{sc.m_Zones[2].m_wSources}, 0x0A0B);
  EXPECT_EQ(sc.m_Zones[2].m_bState[1], 1);
  EXPECT_EQ(sc.m_Zones[2].m_bState[8], 1);
  EXPECT_EQ(sc.m_Zones[2].m_bState[0], 0);
  EXPECT_EQ(sc.m_Zones[1].m_bState[0], 1);
  EXPECT_EQ(sc.m_Zones[0].m_bEvent[0], 1);
  EXPECT_EQ(sc.m_Zones[0].m_bEvent[9], 1);
  EXPECT_EQ(int{sc.m_Zones[3].m_wSources}, 0x7777);

  // Unit statuses: marker values make a status invalid (told with lParam 1, not stored); a unit
  // beyond the table is told but not stored.
  struct Status {
    BYTE opcode;
    Bytes payload;  // from [12]
    bool invalid;
    const BYTE* stored;  // where a valid one lands (null: nowhere)
    UINT msg;
  };
  // The first payload byte is the unit, the rest its status block. For 0x2A, 0xFFFF in either half
  // of the first double word makes it invalid. For 0x2C it is a first double word of all ones or
  // 0xFF in the third of the last four bytes, and for 0x2D a last byte of 0xFF. Unit 20 is past
  // the table yet valid, so lParam stays 0.
  const Status statuses[] = {
      {0x2A, Cat(Cat({4}, Le32(0x0001FFFF)), Le32(5)), true, nullptr, WM_CLIENT_PD_STATUS},
      {0x2A, Cat(Cat({4}, Le32(0xFFFF0001)), Le32(5)), true, nullptr, WM_CLIENT_PD_STATUS},
      {0x2A, Cat(Cat({4}, Le32(0x00010001)), Le32(5)), false, ctl.m_PDStatus[4], WM_CLIENT_PD_STATUS},
      {0x2A, Cat(Cat({20}, Le32(0x00010001)), Le32(5)), false, nullptr, WM_CLIENT_PD_STATUS},
      {0x2B, Cat(Cat(Cat({19}, Le32(0x00020002)), Le16(3)), {1}), false, ctl.m_PBStatus[19], WM_CLIENT_PB_STATUS},
      {0x2C, Cat(Cat(Cat({11}, Le32(0x0F)), Le32(0)), {0, 0, 0xFF, 0}), true, nullptr, WM_CLIENT_SC_STATUS},
      {0x2C, Cat(Cat(Cat({11}, Le32(0xFFFFFFFF)), Le32(0)), {0, 0, 0, 0}), true, nullptr, WM_CLIENT_SC_STATUS},
      {0x2C, Cat(Cat(Cat({11}, Le32(0x0F)), Le32(1)), {0, 0, 0, 0}), false, ctl.m_SCStatus[11], WM_CLIENT_SC_STATUS},
      {0x2D, Cat(Cat(Cat(Cat({12}, Le32(1)), Le32(0)), Le16(0)), {0xFF}), true, nullptr, WM_CLIENT_AFD_STATUS},
      {0x2D, Cat(Cat(Cat(Cat({12}, Le32(1)), Le32(0)), Le16(0)), {1}), false, ctl.m_AFDStatus[12], WM_CLIENT_AFD_STATUS},
  };
  for (const Status& s : statuses) {
    std::memset(ctl.m_PDStatus, 0, sizeof ctl.m_PDStatus);
    std::memset(ctl.m_PBStatus, 0, sizeof ctl.m_PBStatus);
    std::memset(ctl.m_SCStatus, 0, sizeof ctl.m_SCStatus);
    std::memset(ctl.m_AFDStatus, 0, sizeof ctl.m_AFDStatus);
    screen_.got.clear();
    Feed(Frame(s.opcode, Cat({0, static_cast<BYTE>(s.payload.size())}, s.payload)));
    kui::PumpUntilIdle();
    ASSERT_EQ(screen_.got.size(), 1u);
    EXPECT_EQ(screen_.got[0].msg, s.msg);
    EXPECT_EQ(screen_.got[0].w, s.payload[0]);
    EXPECT_EQ(screen_.got[0].l, s.invalid ? 1 : 0);
    // Looking at one byte per table is enough, because each valid block here begins with a nonzero
    // byte.
    const bool anyStored = ctl.m_PDStatus[4][0] || ctl.m_PBStatus[19][0] || ctl.m_SCStatus[11][0] || ctl.m_AFDStatus[12][0];
    EXPECT_EQ(anyStored, s.stored != nullptr);
    if (s.stored) {
      // The block is stored without its leading unit byte, hence the + 1 and - 1.
      EXPECT_EQ(std::memcmp(s.stored, s.payload.data() + 1, s.payload.size() - 1), 0);
    }
  }

  // Levels: 51-step indexes stored as level codes; counts 0 and 0 change nothing but still tell.
  Bytes levels = Be16(16);
  for (int i = 0; i < 16; ++i) levels.push_back(static_cast<BYTE>(i));  // [12..27]: console inputs 0..15
  levels = Cat(Cat(levels, Be16(8)), {50, 1, 2, 3, 4, 5, 6, 7});
  Feed(Frame(0x47, levels));
  // The mirror keeps the inputs in another order than the console: its first six are console
  // inputs 10..15, and console inputs 0..9 follow from index 6. Each input was sent with its own
  // number as level, so mirror 0 must show step 10 and mirror 6 step 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sc.m_InputLevel[i], IndexToLevelCode(i < 6 ? 10 + i : i - 6)) << i;
  EXPECT_EQ(sc.m_OutputLevel[0], IndexToLevelCode(50));
  EXPECT_EQ(sc.m_OutputLevel[7], IndexToLevelCode(7));
  Bytes none = Be16(0);
  // The level bytes are filled with 9 rather than 0, so a client that ignored the zero counts
  // would overwrite the step 50 checked below.
  none.resize(18, 9);
  none = Cat(Cat(none, Be16(0)), Bytes(8, 9));
  // The message of the first levels frame must be delivered before got is cleared, or it would be
  // counted with the second.
  kui::PumpUntilIdle();
  screen_.got.clear();
  Feed(Frame(0x47, none));
  kui::PumpUntilIdle();
  EXPECT_EQ(screen_.Count(WM_CLIENT_LEVELS, 0), 1);
  EXPECT_EQ(sc.m_OutputLevel[0], IndexToLevelCode(50));
}

// A user record is what makes a session, even one with another ID that starts no download. The
// same close frame is therefore ignored before the record and reported once after it.
TEST_F(ConsoleFrames, TheConsolesCloseEndsOnlyASessionThatExists) {
  Feed(Frame(0x13, {0, 0}));
  kui::PumpUntilIdle();
  EXPECT_EQ(view_.Count(WM_CLIENT_SESSION_END, 1), 0);
  Feed(UserRecord(kSlot, 1, 1, 1, 2, L"someone else"));
  Feed(Frame(0x13, {0, 0}));
  kui::PumpUntilIdle();
  EXPECT_EQ(view_.Count(WM_CLIENT_SESSION_END, 1), 1);
}

// ---- the console's own frames ----------------------------------------------------------------

// The recorded frames by label, in the order they were written.
std::map<std::string, std::vector<Bytes>> RecordedFrames() {
  std::map<std::string, std::vector<Bytes>> frames;
  std::ifstream in(std::string(CLIENT_TEST_DATA) + "/console_frames.txt");
  // An ASSERT cannot be used in a function that returns a value. If the file is absent the map
  // stays empty, and the caller's check for the user frame ends the test.
  EXPECT_TRUE(in.good());
  std::string line;
  // Each line is a label followed by hex bytes; blank lines and those starting with # are skipped.
  // Lines with the same label add up in file order, which keeps answers of several frames in
  // sequence.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string label, hex;
    words >> label;
    Bytes d;
    while (words >> hex) d.push_back(static_cast<BYTE>(std::stoi(hex, nullptr, 16)));
    frames[label].push_back(d);
  }
  return frames;
}

TEST_F(ConsoleFrames, TheMirrorFromTheConsolesOwnFrames) {
  auto frames = RecordedFrames();
  ASSERT_EQ(frames["user"].size(), 1u);
  BYTE answer[40] = {};
  int answerLength = -1;
  // The lParam is a pointer, so the bytes are copied while the message is being handled instead of
  // being read through screen_.got later. The start length of -1 tells a message that never came
  // from an empty answer.
  screen_.onMessage = [&](UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_CLIENT_SOURCE_ANSWER) return;
    answerLength = static_cast<int>(w);
    std::memcpy(answer, reinterpret_cast<const BYTE*>(l), sizeof answer);
  };
  // Replaces the fixture's ID in both places before the user record is fed, since the recorded
  // record must match it to start the chain.
  g_SystemConfig.m_strUserID = L"kim";
  link_.SetLoginID(L"kim");
  FeedAll(frames["user"]);
  std::vector<BYTE> asked;
  for (Bytes request = server_.Next(); !request.empty(); request = server_.Next()) {
    ASSERT_EQ(request, Request(request[8]));
    asked.push_back(request[8]);
    char label[16];
    // Labels use lower-case hex, so request 0x6D looks up "answer-6d". Indexing the map with an
    // unknown label yields an empty list, which the ASSERT reports by name.
    std::snprintf(label, sizeof label, "answer-%02x", request[8]);
    ASSERT_FALSE(frames[label].empty()) << label;
    FeedAll(frames[label]);
    if (request[8] == 0x6F || asked.size() > kStepOrder.size()) break;
  }
  EXPECT_EQ(asked, kStepOrder);
  EXPECT_EQ(link_.AwaitedStep(), CNetwork_Wnd::kNoDownload);

  const CSystemConfig& sc = g_SystemConfig;
  const CSystemControl& ctl = g_SystemControl;
  EXPECT_EQ(sc.m_nUnitNumber, 3);
  EXPECT_EQ(sc.m_nRole, 2);
  EXPECT_EQ(sc.m_nUserOutput, 2);
  EXPECT_EQ(sc.m_nUserSource, 1);
  EXPECT_EQ(sc.m_nUserNumber, 2);
  EXPECT_EQ(sc.m_nZoneCount, 45);
  for (int z = 0; z < 45; ++z) EXPECT_EQ(FieldText(sc.m_Zones[z].m_szName), CString(L"Z" + std::to_wstring(z)));
  EXPECT_EQ(FieldText(sc.m_Zones[45].m_szName), CString(L"Zone 46"));
  EXPECT_EQ((std::vector<BYTE>(sc.m_ZoneTable[44], sc.m_ZoneTable[44] + 4)), (std::vector<BYTE>{44, 45, 46, 47}));
  EXPECT_EQ(sc.m_nGroupCount, 32);
  EXPECT_EQ(FieldText(sc.m_Groups[0].m_szName), CString(L"Lobby"));
  EXPECT_EQ(FieldText(sc.m_Groups[31].m_szName), CString(L"Hall"));
  EXPECT_EQ(GroupZones(0), (std::vector<int>{0, 15}));
  EXPECT_EQ(GroupZones(1), (std::vector<int>{16, 44}));
  EXPECT_EQ(sc.m_nSourceMacro[0], 5);
  EXPECT_EQ(sc.m_Sources[1].m_bUsed, 1);
  EXPECT_EQ(int{sc.m_Sources[1].m_nType}, 7);
  EXPECT_EQ(sc.m_Sources[1].m_nOrder[0], 4);
  EXPECT_EQ(FieldText(sc.m_Sources[1].m_szName), CString(L"CD"));
  const _client_preset& p = sc.m_Presets[2];
  EXPECT_EQ(FieldText(p.m_szName), CString(L"Morning"));
  EXPECT_EQ(p.m_wSources, 0x0102);
  for (int z = 0; z < kClientZones; ++z) EXPECT_EQ(p.m_bZone[z], z == 17 || z == 44) << z;
  EXPECT_EQ(p.m_OutputLevel[0], 9);
  EXPECT_EQ(p.m_InputLevel[15], 8);
  // The preset keeps these values in one flat array of seven per row, so 7 * 7 + 6 is entry 6 of
  // row 7. The configuration's own m_OutputEQ has two dimensions.
  EXPECT_EQ(p.m_OutputEQ[7 * 7 + 6], 6);
  EXPECT_EQ(p.m_wOutputState[7], 0x0A0B);
  EXPECT_EQ(FieldText(sc.m_Brak[1].m_szName), CString(L"B"));
  EXPECT_EQ(sc.m_Brak[1].m_nOutput1, 2);
  EXPECT_EQ(sc.m_Brak[1].m_nOutput2, -1);
  EXPECT_EQ(sc.m_bOutputInfoFlag, 1);
  EXPECT_EQ(sc.m_OutputEQ[7][6], 3);
  EXPECT_EQ(sc.m_PairFlags[1][0], 1);
  EXPECT_EQ(sc.m_PairFlags[3][1], 1);
  EXPECT_EQ(sc.m_PairFlags[0][1], 0);  // the download overwrites the start value
  EXPECT_EQ(ctl.m_bPowerOn, 1);
  EXPECT_EQ(sc.m_nPDCount, 5);
  EXPECT_EQ(ctl.m_nUnitAlert[2], 1);
  EXPECT_EQ(ctl.m_nDeckState, 1);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(ctl.m_CDPStatus)[5 * 4 + 3], 0x44);
  EXPECT_EQ(sc.m_PDTable[19][0], 'P');
  // These offsets reach the end of multi-unit frames. A 0x55 frame holds two blocks of 576 bytes,
  // and 23 * 24 = 552 begins the last 24 bytes of block 11. A 0x56 frame holds four blocks of 360
  // bytes, and 8 * 40 = 320 begins the last 40 bytes of block 19.
  EXPECT_EQ(sc.m_SCBlocks[11][23 * 24], 'S');
  EXPECT_EQ(sc.m_AFDBlocks[19][8 * 40], 'A');
  EXPECT_EQ(sc.m_nSCChannelCount[11], 8);
  EXPECT_EQ(sc.m_nSCChannelCount[0], 24);
  // The levels of the download, before the pushes bring new ones.
  EXPECT_EQ(sc.m_OutputLevel[0], 11);
  EXPECT_EQ(sc.m_InputLevel[15], 22);

  // The pushes come only after the download's values have been checked, because they overwrite
  // some of them, the levels among them.
  FeedAll(frames["push"]);
  kui::PumpUntilIdle();
  EXPECT_EQ(sc.m_Zones[0].m_bEvent[1], 1);
  EXPECT_EQ(sc.m_Zones[0].m_bState[9], 1);
  EXPECT_EQ(int{sc.m_Zones[0].m_wSources}, 0x0304);
  EXPECT_EQ(sc.m_Zones[44].m_bState[0], 1);
  EXPECT_EQ(int{sc.m_Zones[44].m_wSources}, 0x0001);
  EXPECT_EQ(sc.m_Outputs[1].m_bEvent[0], 1);
  EXPECT_EQ(sc.m_Outputs[1].m_bEvent[9], 1);
  EXPECT_EQ(sc.m_Outputs[1].m_bOverride, 1);
  EXPECT_EQ(sc.m_Outputs[1].m_wState, 0x0A0B);
  EXPECT_EQ(sc.m_Brak[0].m_bActive, 1);
  EXPECT_EQ(sc.m_Brak[0].m_wSources, 0x0102);
  // The input order is shifted as in the levels test: mirror 0 shows step 20 and mirror 6 step 10,
  // which fits console inputs sent as steps 10..25.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sc.m_InputLevel[i], IndexToLevelCode(i < 6 ? 20 + i : 4 + i)) << i;
  EXPECT_EQ(sc.m_OutputLevel[7], IndexToLevelCode(50));
  EXPECT_EQ(sc.m_nTunerValue, 5);
  EXPECT_EQ(sc.m_bTunerFlag, 1);
  EXPECT_EQ(kbase::Utf16LeToWide(sc.m_TunerText1, 8), L"98.1");
  // The second argument is a length in bytes: nine characters are 18. The zero at [18] shows that
  // the text ends there.
  EXPECT_EQ(kbase::Utf16LeToWide(sc.m_TunerText2, 18), L"Lark Moor");
  EXPECT_EQ(sc.m_TunerText2[18], 0);
  EXPECT_EQ(sc.m_nPCListIndex, 1);
  EXPECT_EQ(kbase::Utf16LeToWide(sc.m_PCListNames, 8), L"Song");
  EXPECT_EQ(answerLength, 4);
  // The message gives length 4, which counts only the data. The block itself starts with one extra
  // byte, here 2, then the four data bytes, then zero. That is why 39 bytes is the most that fits
  // the 40-byte block.
  EXPECT_EQ((std::vector<BYTE>(answer, answer + 6)), (std::vector<BYTE>{2, 0x03, 0x10, 0x21, 0x05, 0}));
  EXPECT_EQ(ctl.m_bSystemLock, 1);
  EXPECT_EQ(view_.Count(WM_CLIENT_SOURCE_BITS, 0x0006), 1);  // the bits go in the message, for the view to keep
  EXPECT_EQ(view_.Count(WM_CLIENT_SYSTEM_LOCK, 1), 1);
  EXPECT_EQ(screen_.Count(WM_CLIENT_PC_LIST, 200), 1);
  EXPECT_EQ(screen_.Count(WM_CLIENT_ZONE_STATE, 0), 2);  // after the end answer and in the pushes
}

}  // namespace
