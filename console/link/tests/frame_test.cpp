// Golden bytes of what the link builds (controller frames, requests to the audio server, debug
// texts) and the send queue.
#include "console/link/tests/link_fixture.h"

namespace klinktest {
namespace {

TEST(ControllerFrame, EnvelopeLengthSumAndEnd) {
  // A state request with sequence 0x10: the sum of 91 00 77 02 00 77 10 is 0x91.
  EXPECT_EQ(klink::BuildSerialWrite(0x77, 0x10, {}),
            (Bytes{0x20, 0, 0, 0, 0, 0, 0x00, 0x0A, 0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x77, 0x10, 0x91, 0x95}));
  // A preset run of preset 3: the sum is the sequence + 0x4B, wrapping.
  const Bytes p3 = {3};
  for (int s : {0x00, 0x20, 0xC0}) {
    Bytes d = klink::BuildSerialWrite(0x3D, static_cast<BYTE>(s), p3);
    ASSERT_EQ(d.size(), 19u);
    EXPECT_EQ(d[16], 0x03);
    EXPECT_EQ(d[17], static_cast<BYTE>(s + 0x4B)) << s;
    EXPECT_EQ(d[18], 0x95);
  }
  // The bare frame, as the audio server writes it to the line.
  EXPECT_EQ(klink::BuildControllerFrame(0x61, 0x07, {}), (Bytes{0x5A, 0x91, 0x00, 0x77, 0x02, 0x00, 0x61, 0x07, 0x72, 0x95}));
}

TEST(ControllerFrame, TrailingZeroAndLengthFieldsOfTheExceptions) {
  // A tuner number key 7 on port code 0x10: the 25-byte source-key datagram, whose length field
  // holds the controller frame's 16 bytes and which ends in one more zero.
  const Bytes key = {0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23};
  Bytes d = klink::BuildSerialWrite(0x25, 0x05, key, true);
  klink::SetLengthField(d, 16, false);
  unsigned sum = 0;
  for (int i = 9; i <= 21; ++i) sum += d[i];
  EXPECT_EQ(d, (Bytes{0x20, 0, 0, 0, 0, 0, 0x00, 0x10, 0x5A, 0x91, 0x00, 0x77, 0x08, 0x00, 0x25, 0x05, 0x10, 0xFE, 0x03,
                      0x0B, 0x17, 0x23, static_cast<BYTE>(sum), 0x95, 0x00}));
  // A 249-byte preset table frame carries its payload length low byte first: F1 00.
  Bytes preset = klink::BuildSerialWrite(0x3C, 1, Zeros(231));
  ASSERT_EQ(preset.size(), 249u);
  klink::SetLengthField(preset, static_cast<std::uint16_t>(preset.size() - 8), true);
  EXPECT_EQ(preset[6], 0xF1);
  EXPECT_EQ(preset[7], 0x00);
}

TEST(ControllerFrame, DeviceFrameChecksums) {
  // The header of a read of PD unit 3's status (sequence 0): bytes 1..13 sum to 0xAE.
  const Bytes header = {0x5B, 0x00, 0x02, 0x02, 0x03, 0x00, 0x81, 0x00, 0x1E, 0x00, 0x02, 0x02, 0x00, 0x04};
  EXPECT_EQ(CNetwork_Wnd::Checksum(header.data() + 1, 13), 0x52);
  // A read's data check: the byte 0x01 followed by zeros.
  const Bytes data = {0x01, 0, 0, 0, 0};
  EXPECT_EQ(CNetwork_Wnd::Checksum(data.data(), 5), 0xFF);
  EXPECT_EQ(CNetwork_Wnd::Checksum(data.data(), 0), 0x00);
}

TEST(ControllerFrame, FrameCheck) {
  const Bytes good = Frame('a', 1, {});
  EXPECT_TRUE(klink::IsControllerFrame(good.data(), good.size()));
  Bytes badEnd = good;
  badEnd[9] = 0x96;  // the end byte of a frame without payload
  Bytes badAddress = good;
  badAddress[1] = 0x92;
  Bytes badSum = good;  // the sum is not looked at
  badSum[8] ^= 0xFF;
  EXPECT_FALSE(klink::IsControllerFrame(badEnd.data(), badEnd.size()));
  EXPECT_FALSE(klink::IsControllerFrame(badAddress.data(), badAddress.size()));
  EXPECT_TRUE(klink::IsControllerFrame(badSum.data(), badSum.size()));
  const Bytes tooShort = {0x5A, 0x91, 0x00, 0x77, 0x95};  // no room for a command
  EXPECT_FALSE(klink::IsControllerFrame(tooShort.data(), tooShort.size()));
}

// ---- requests to the audio server ----

class RequestTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(server_.ok());
    net_->CreateSocket();
  }
  void AddFiles(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
      _mp3_list item{};
      std::wcscpy(item.szText, name);
      g_SystemConfig.m_Mp3List.Add(item);
    }
  }
  FakeServer server_;
};

TEST_F(RequestTest, SerialPortClosingUserListAndClientRequests) {
  net_->SendOpenSerialPort(3);
  EXPECT_EQ(server_.Next(), (Bytes{0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x03}));
  net_->SendOpenSerialPort(21);  // no such port: nothing
  net_->SendConsoleClosing();
  EXPECT_EQ(server_.Next(), (Bytes{0x16, 0, 0, 0, 0, 0, 0, 0x01, 0x01}));
  net_->SendUserListReload();
  EXPECT_EQ(server_.Next(), (Bytes{0xA0, 0, 0, 0, 0, 0, 0, 0x02, 0x03, 0x45, 0, 0}));
  net_->SendClientListRequest();
  EXPECT_EQ(server_.Next(), (Bytes{0x11, 0x01, 0, 0, 0, 0, 0, 0x01, 0x01, 0x00}));

  std::wcscpy(g_GrolbalControl.m_StopOnAirRequest.szUserID, L"ab");
  const BYTE seq = net_->m_nRemoteSeq;
  net_->SendClientDisconnect();
  EXPECT_EQ(server_.Next(), (Bytes{0x11, 0x01, 0, 0, 0, 0, 0x00, 0x07, 0x02, 0x00, 0x04, 'a', 0, 'b', 0, 0, 0}));
  EXPECT_EQ(net_->m_nRemoteSeq, static_cast<BYTE>(seq + 1));
  g_GrolbalControl.m_StopOnAirRequest = _connect_info{};
  EXPECT_TRUE(server_.Drain().empty());
}

TEST_F(RequestTest, PlayerCommandsByButton) {
  net_->SendPlayerCommand(0, 1050);  // empty list: nothing
  AddFiles({L"a.mp3", L"b.mp3", L"c.mp3"});
  net_->SendPlayerCommand(-1, 1050);  // negative index: nothing
  EXPECT_TRUE(server_.Drain().empty());

  // Play: the file form with the name of entry `index`; an index past the end plays entry 0.
  net_->SendPlayerCommand(5, 1050);
  EXPECT_EQ(server_.Next(), (Bytes{0x90, 0, 0, 0, 0, 0, 0x00, 0x0E, 0x00, 0x12, 0x00, 0x0A, 'a', 0, '.', 0, 'm', 0,
                                   'p', 0, '3', 0}));
  net_->SendPlayerCommand(2, 1054);
  Bytes play = server_.Next();
  ASSERT_EQ(play.size(), 22u);
  EXPECT_EQ(play[12], 'c');

  struct Case {
    int button;
    BYTE group, code;
  };
  for (Case c : {Case{1051, 0, 17}, {1052, 0, 19}, {1089, 0, 20}, {1083, 3, 0x42}, {1084, 3, 0x43}, {1085, 3, 0x44},
                 {1091, 1, 39}}) {
    net_->SendPlayerCommand(1, c.button);
    EXPECT_EQ(server_.Next(), (Bytes{0x90, 0, 0, 0, 0, 0, 0, 0, c.group, c.code, 0, 0})) << c.button;
  }
  net_->SendPlayerCommand(1, 1090);  // not a player button
  EXPECT_TRUE(server_.Drain().empty());
}

TEST_F(RequestTest, SchedulePlayFileFromThePlayList) {
  ktest::WriteFile(dir_ / "INI" / "Sch_mp3_Cfg.QXF",
                   ktest::Utf16Le("[4]\r\nCount=0\r\n[7]\r\nCount=1\r\n0=C:\\M\\x.mp3\r\n"));
  kprofile::FlushCache();
  LogMark mark = Mark();
  net_->SendSchedulePlayFile(4, 0);   // empty list
  net_->SendSchedulePlayFile(7, -1);  // negative index
  net_->SendSchedulePlayFile(-1, 0);  // negative list
  net_->SendSchedulePlayFile(7, 1);   // no path
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"list is none : 4", L"scheduler error by index < 0",
                                                    L"scheduler error by nschmp3list < 0",
                                                    L"scheduler(7) error by nLen = 0"}));
  EXPECT_TRUE(server_.Drain().empty());

  net_->SendSchedulePlayFile(7, 0);
  Bytes expect = {0x90, 0, 0, 0, 0, 0, 0x00, 0x18, 0x00, 0xA2, 0x00, 0x14};
  for (char ch : std::string("C:\\M\\x.mp3")) {
    expect.push_back(static_cast<BYTE>(ch));
    expect.push_back(0);
  }
  EXPECT_EQ(server_.Next(), expect);
  EXPECT_EQ(net_->GetPlayListCount(7), 1);
  EXPECT_EQ(net_->GetPlayListCount(8), 0);
}

TEST_F(RequestTest, DebugTextGoesOutOnlyWhileSwitchedOn) {
  FakeServer sink(9600);
  ASSERT_TRUE(sink.ok());
  g_GrolbalControl.m_bDebugOutput = 0;
  CNetwork_Debugger::SendDebugText(9600, L"zone %d", 5);
  EXPECT_TRUE(sink.Next(100).empty());
  g_GrolbalControl.m_bDebugOutput = 1;
  CNetwork_Debugger::SendDebugText(9600, L"zone %d %s", 5, L"on");
  EXPECT_EQ(sink.Next(), (Bytes{'z', 'o', 'n', 'e', ' ', '5', ' ', 'o', 'n', 0}));
  CNetwork_Debugger::SendDebugText(9600, L"%s", std::wstring(2000, L'x'));
  EXPECT_EQ(sink.Next().size(), 1024u);  // 1023 characters and the zero
  g_GrolbalControl.m_bDebugOutput = 0;
}

// ---- the send queue ----

TEST(SendQueue, FirstInFirstOutAndAFullRingRefusesTheNewFrame) {
  CQue q;
  BYTE buf[CQue::kMaxLength];
  int len = 0;
  BYTE type = 0;
  EXPECT_FALSE(q.Pop(buf, sizeof buf, len, type));
  for (int i = 0; i < CQue::kSlots; ++i) {
    Bytes frame(static_cast<std::size_t>(1 + i % 7), static_cast<BYTE>(i));
    int before = -1;
    ASSERT_EQ(q.Push(static_cast<BYTE>(i), static_cast<int>(frame.size()), frame.data(), &before), CQue::kPushed);
    EXPECT_EQ(before, i);
  }
  const Bytes extra = {0xEE, 0xEE};
  EXPECT_EQ(q.Push(0xEE, 2, extra.data()), CQue::kFull);
  EXPECT_EQ(q.GetCount(), CQue::kSlots);
  // Every waiting frame is still there, in order.
  for (int i = 0; i < CQue::kSlots; ++i) {
    ASSERT_TRUE(q.Pop(buf, sizeof buf, len, type));
    EXPECT_EQ(type, static_cast<BYTE>(i));
    ASSERT_EQ(len, 1 + i % 7);
    EXPECT_EQ(buf[len - 1], static_cast<BYTE>(i));
  }
  EXPECT_FALSE(q.Pop(buf, sizeof buf, len, type));
  // The ring wraps; a popped slot's buffer serves a longer frame too.
  const Bytes longer(300, 0x5A);
  ASSERT_EQ(q.Push(7, 300, longer.data()), CQue::kPushed);
  ASSERT_TRUE(q.Pop(buf, sizeof buf, len, type));
  EXPECT_EQ(len, 300);
  EXPECT_EQ(Bytes(buf, buf + len), longer);
}

// The setup tool's receive queue: a full ring gives up its oldest chunk for the new one.
TEST(SendQueue, OverwritingPushDropsTheOldestWhenFull) {
  CQue q;
  for (int i = 0; i < CQue::kSlots; ++i) {
    const BYTE b = static_cast<BYTE>(i);
    ASSERT_EQ(q.PushOverwrite(b, 1, &b), CQue::kPushed);
  }
  for (int i = 0; i < 3; ++i) {
    const BYTE b = static_cast<BYTE>(200 + i);
    EXPECT_EQ(q.PushOverwrite(b, 1, &b), CQue::kOverflow);
    EXPECT_EQ(q.GetCount(), CQue::kSlots);
  }
  EXPECT_EQ(q.PushOverwrite(1, 0, nullptr), CQue::kRefused);
  BYTE buf[4];
  int len = 0;
  BYTE type = 0;
  std::vector<int> order;
  while (q.Pop(buf, sizeof buf, len, type)) order.push_back(type);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(CQue::kSlots));
  EXPECT_EQ(order.front(), 3);  // 0, 1 and 2 gave way
  EXPECT_EQ(order[CQue::kSlots - 4], 99);
  EXPECT_EQ(order.back(), 202);
}

TEST(SendQueue, RefusesEmptyAndOverlongFramesAndClears) {
  CQue q;
  const Bytes big(CQue::kMaxLength + 1, 1);
  EXPECT_EQ(q.Push(1, 0, big.data()), CQue::kRefused);
  EXPECT_EQ(q.Push(1, static_cast<int>(big.size()), big.data()), CQue::kRefused);
  EXPECT_EQ(q.Push(1, CQue::kMaxLength, big.data()), CQue::kPushed);
  EXPECT_EQ(q.Push(2, 3, big.data()), CQue::kPushed);
  // A caller's buffer smaller than the frame gets what fits.
  BYTE small[10];
  int len = 0;
  BYTE type = 0;
  ASSERT_TRUE(q.Pop(small, sizeof small, len, type));
  EXPECT_EQ(len, 10);
  q.Clear();
  EXPECT_EQ(q.GetCount(), 0);
  BYTE buf[16];
  EXPECT_FALSE(q.Pop(buf, sizeof buf, len, type));
}

TEST_F(LinkTest, QueueingWithoutSocketTellsTheOperationScreen) {
  const Bytes frame = klink::BuildSerialWrite(0x77, 0, {});
  EXPECT_EQ(net_->QueueControllerFrame(static_cast<int>(frame.size()), frame.data(), 0), 0);
  kui::PumpUntilIdle();
  EXPECT_EQ(manager_.got, (std::vector<Got>{M(WM_NET_LINK_ACTIVITY, 0, 0)}));
}

TEST_F(LinkTest, AFullQueueRefusesTheFrameAndSaysSo) {
  net_->CreateSocket();
  const Bytes frame = klink::BuildSerialWrite(0x77, 0, {});
  const int n = static_cast<int>(frame.size());
  EXPECT_EQ(net_->QueueControllerFrame(0, frame.data(), 0), 0);
  for (int i = 0; i < CQue::kSlots; ++i) ASSERT_EQ(net_->QueueControllerFrame(n, frame.data(), static_cast<BYTE>(i)), 1);
  LogMark mark = Mark();
  EXPECT_EQ(net_->QueueControllerFrame(n, frame.data(), 0x64), 0);
  EXPECT_EQ(DebugSince(mark), (std::vector<CString>{L"Send queue full: frame 64 (command 77) refused."}));
  EXPECT_EQ(net_->m_pQueue->GetCount(), CQue::kSlots);
}

}  // namespace
}  // namespace klinktest
