// The console's PC player through the real Orvex on the real clock: two 2-second files of the
// player's list (a Hangul name with a space, '\' separators) played in order, with pause, play
// and next, the sound going to Orvex's recording sink at real speed. A tap on the local link
// between the console and the server keeps every datagram of both ways: the console's play-file
// and player packets and the server's play-time reports.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "console/devices/Manager_Control_PC.h"
#include "console/operation/tests/zorn_operation_fixture.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/net/net.h"

namespace {

using namespace optest;
using Steady = std::chrono::steady_clock;

// The console's link port moved to kConsolePort (it listens one above); the tap takes its
// datagrams there and hands them to the server's port, and hands the server's answers (to the
// console's usual port) on to the console's.
class LinkTap {
 public:
  static constexpr std::uint16_t kConsolePort = 4200, kServerPort = 4100, kAnswerPort = 4101;
  struct Datagram {
    bool toServer;
    Bytes bytes;
    Steady::time_point at;
  };

  bool Start() {
    if (!fromConsole_.Open() || !fromConsole_.BindLocalLink(kConsolePort) || !fromServer_.Open() ||
        !fromServer_.BindLocalLink(kAnswerPort) || !out_.Open() || !out_.BindLocalLink(0))
      return false;
    run_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  ~LinkTap() {
    run_ = false;
    if (thread_.joinable()) thread_.join();
  }

  std::vector<Datagram> Seen() {
    std::lock_guard lk(m_);
    return seen_;
  }

 private:
  void Run() {
    const std::string address = knet::LoopbackAddress();
    Bytes buf(65536);
    while (run_) {
      for (bool toServer : {true, false}) {
        knet::UdpSocket& in = toServer ? fromConsole_ : fromServer_;
        const int n = in.RecvFrom(buf.data(), buf.size(), nullptr, 2);
        if (n <= 0) continue;
        {
          std::lock_guard lk(m_);
          seen_.push_back({toServer, Bytes(buf.begin(), buf.begin() + n), Steady::now()});
        }
        out_.SendTo(buf.data(), static_cast<std::size_t>(n), address,
                    toServer ? kServerPort : static_cast<std::uint16_t>(kConsolePort + 1));
      }
    }
  }

  knet::UdpSocket fromConsole_, fromServer_, out_;
  std::atomic<bool> run_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<Datagram> seen_;
};

Bytes Packet(BYTE group, BYTE code) { return Bytes{0x90, 0, 0, 0, 0, 0, 0, 0, group, code, 0, 0}; }
Bytes PlayFile(const std::wstring& path) {
  const std::size_t n = 2 * path.size();
  Bytes d{0x90, 0, 0, 0, 0, 0, static_cast<BYTE>((n + 4) >> 8), static_cast<BYTE>(n + 4), 0, 18,
          static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)};
  for (wchar_t c : path) d.insert(d.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF)});
  return d;
}
// A play-time report of the server's first file player: code 0x15 while it plays, 0x16 at the
// end; (length, position) in seconds.
struct Report {
  int code, length, position;
  bool operator==(const Report&) const = default;
};
std::optional<Report> ReportOf(const Bytes& d) {
  if (d.size() < 16 || d[0] != 0x90 || d[8] != 0 || (d[9] != 0x15 && d[9] != 0x16)) return std::nullopt;
  return Report{d[9], d[12] << 8 | d[13], d[14] << 8 | d[15]};
}

class PcPlayerZorn : public ZornOperationTest {
 protected:
  void SetUp() override {
    ZornOperationTest::SetUp();
    setenv("KELDRA_AUDIO_RECORD_SPEED", "1", 1);  // the server's sink at real speed
    g_GrolbalControl.m_bLocked = 0;
    g_SystemConfig.m_Mp3List.RemoveAll();
  }
  void TearDown() override {
    ZornOperationTest::TearDown();
    unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    g_SystemConfig.m_Mp3List.RemoveAll();
  }
  // A 2-second file of the player's list, checked, named with '\' separators.
  std::wstring AddFile(const std::string& name) {
    const std::filesystem::path p = app_ / "Music" / std::filesystem::u8path(name);
    atest::WriteWav(p, 44100, 2, 2 * 44100, 0.2f, 0.2f);
    std::wstring path = kbase::Utf8ToWide(p.string());
    std::replace(path.begin(), path.end(), L'/', L'\\');
    _mp3_list item{};
    item.byMark = 1;
    item.nValue = 2;
    std::copy_n(path.begin(), std::min<std::size_t>(path.size(), MP3_TEXT_CHARS - 1), item.szText);
    g_SystemConfig.m_Mp3List.Add(item);
    return path;
  }
  void Key(int b) {
    CManager_Control_PC& pc = *screen_->m_wndControl.m_pPC;
    ui_->Click(pc.m_hWnd, pc.m_rcButton[b].CenterPoint());
  }
  // The player packets the console sent and the server's play-time reports, in order.
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out;
    for (const LinkTap::Datagram& d : tap_.Seen())
      if (d.toServer && !d.bytes.empty() && d.bytes[0] == 0x90) out.push_back(d.bytes);
    return out;
  }
  std::vector<Report> Reports() {
    std::vector<Report> out;
    for (const LinkTap::Datagram& d : tap_.Seen())
      if (auto r = !d.toServer ? ReportOf(d.bytes) : std::nullopt) out.push_back(*r);
    return out;
  }
  std::size_t Count(const Bytes& packet) {
    const std::vector<Bytes> sent = Sent();
    return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), packet));
  }

  LinkTap tap_;
};

TEST_F(PcPlayerZorn, PlaysTwoFilesInOrderWithPauseAndNextThroughTheRealServer) {
  const std::wstring a = AddFile("\xEC\xB2\xAB \xEA\xB3\xA1.wav"), b = AddFile("second one.wav");
  Screen();
  ASSERT_TRUE(tap_.Start());
  net_.m_nPort = LinkTap::kConsolePort;
  ASSERT_NO_FATAL_FAILURE(StartLine(kOrvex));
  CManager_Control_PC& pc = *screen_->m_wndControl.m_pPC;
  ui_->Click(screen_->m_wndControl.m_hWnd, screen_->m_wndControl.m_rcTab[3].CenterPoint());

  // Play: the first file; the server reports its first second, then its end.
  Key(2);
  ASSERT_TRUE(Eventually([&] { return Count(PlayFile(a)) == 1; }, 2000));
  ASSERT_TRUE(Eventually([&] { return Reports().size() >= 2; }, 5000)) << Reports().size();
  EXPECT_EQ(Reports()[0], (Report{0x15, 2, 1}));
  EXPECT_EQ(Reports()[1], (Report{0x16, 2, 2}));
  EXPECT_EQ(pc.m_nReportedPos, 2);  // the position as the page takes it (seconds + 1)

  // The panel's own count moves on to the second file; pause in its first second.
  ASSERT_TRUE(Eventually([&] { return Count(PlayFile(b)) == 1; }, 4000));
  EXPECT_EQ(pc.m_strTitle, L"second one.wav");
  ASSERT_TRUE(Eventually([&] { return Reports().size() >= 3; }, 3000));
  Key(3);
  ASSERT_TRUE(Eventually([&] { return Count(Packet(0, 19)) == 1; }, 1000));
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kPaused);
  // Paused, the server's position stands: no report for a second and a half.
  const std::size_t reportsAtPause = Reports().size();
  Eventually([] { return false; }, 1500);
  EXPECT_EQ(Reports().size(), reportsAtPause);

  // Play resumes the second file: the server reports its position again. The panel's count,
  // taken up from the reported position, moves on to the first file at the second's end.
  Key(2);
  ASSERT_TRUE(Eventually([&] { return Count(Packet(0, 20)) == 1; }, 1000));
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
  ASSERT_TRUE(Eventually([&] { return Reports().size() > reportsAtPause; }, 2000));
  EXPECT_EQ(Reports()[reportsAtPause], (Report{0x15, 2, 1}));
  ASSERT_TRUE(Eventually([&] { return Count(PlayFile(a)) == 2; }, 3000));
  EXPECT_EQ(pc.m_strTitle, L"\uCCAB \uACE1.wav");

  // Next: the second file from its start.
  const std::size_t before = Reports().size();
  Key(5);
  ASSERT_TRUE(Eventually([&] { return Count(PlayFile(b)) == 2; }, 1000));
  ASSERT_TRUE(Eventually([&] { return Reports().size() > before; }, 3000));
  EXPECT_EQ(Reports().back(), (Report{0x15, 2, 1}));
  Key(4);
  ASSERT_TRUE(Eventually([&] { return Count(Packet(0, 17)) == 1; }, 1000));

  // The player packets in the order the keys and the count sent them.
  std::vector<Bytes> player;
  for (const Bytes& d : Sent())
    if (d.size() >= 10 && d[8] == 0) player.push_back(d);
  EXPECT_EQ(player, (std::vector<Bytes>{PlayFile(a), PlayFile(b), Packet(0, 19), Packet(0, 20), PlayFile(a),
                                        PlayFile(b), Packet(0, 17)}));
}

}  // namespace
