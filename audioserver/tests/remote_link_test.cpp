// RemoteLink, server side: the audio server in server mode with its accounts, driven by raw TCP
// clients as a client-mode audio server speaks; the console's end is a UDP socket on port 4101.
// Client side: the audio server in client mode against a server played by the test. Frames are
// written from the wire table, not from the builders.
#include <gmock/gmock.h>

#include <future>
#include <mutex>

#include "audioserver/AudioControler.h"
#include "audioserver/tests/server_fixture.h"
#include "common/testsupport/client_view.h"
#include "platform/sys/diag.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

using namespace orvextest;
namespace fs = std::filesystem;

class RemoteLinkTest : public ServerModeTest {
 protected:
  // Uploads a file to dest (a remote client's path) in a session of its own: whether the session
  // goes on after it (it ends after a refused upload), waiting at most readMs for the answer.
  static bool Upload(const std::u16string& dest, const std::string& content, int readMs) {
    Peer p;
    if (p.LogIn("kim", "Secret") != kAccepted) return false;
    const std::size_t q = 2 * dest.size();
    Bytes d = {0x4E, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 'x', 0, static_cast<BYTE>(q >> 8), static_cast<BYTE>(q)};
    for (char16_t c : dest) d.insert(d.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    if (p.Read() != kKeepAlive || !p.Send(Frame(0xE2, 0, d))) return false;
    Bytes body = {static_cast<BYTE>(content.size() >> 24), static_cast<BYTE>(content.size() >> 16),
                  static_cast<BYTE>(content.size() >> 8), static_cast<BYTE>(content.size())};
    body.insert(body.end(), content.begin(), content.end());
    p.Send(body);
    auto f = p.Read(readMs);
    return f && *f == kKeepAlive;
  }
};

TEST(RemoteFrames, BuildersFollowTheWireTable) {
  EXPECT_EQ(orvex::MakeOfferFrame(2), Offer(2));
  EXPECT_EQ(orvex::MakeBusyFrame(), kBusy);
  EXPECT_EQ(orvex::MakeKeepAliveFrame(), kKeepAlive);
  EXPECT_EQ(orvex::MakeReplyFrame(true), kAccepted);
  EXPECT_EQ(orvex::MakeReplyFrame(false), kRefused);
  EXPECT_EQ(orvex::MakeLoginFrame("ab", "cd"),
            (Bytes{0xE0, 1, 0, 0, 0, 0x0C, 0, 2, 'a', 'b', 0, 2, 'c', 'd', 0, 0, 0, 0, 0x3A}));
  const BYTE d[] = {0x30, 1};
  EXPECT_EQ(orvex::MakeRemoteFrame(0xE2, 0, d, 2), (Bytes{0xE2, 0, 0, 0, 0, 2, 0x30, 1, 0x3A}));
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "c:x"}) EXPECT_FALSE(orvex::IsPlainFileName(bad)) << bad;
  EXPECT_TRUE(orvex::IsPlainFileName("chime.mp3"));
}

TEST_F(RemoteLinkTest, LogInTable) {
  // The sessions accepted stay while the later log-ins of the table are checked, one after
  // another, each for seconds on a loaded machine.
  orvex::g_RemoteLinkTimes.idleMs = 60000;
  struct Case {
    std::string id, pw;
    Bytes reply;
  } cases[] = {
      {"kim", "Secret", kAccepted},
      {"KIM", "Secret", kRefused},     // the same account in another case while kim's session runs
      {"kim", "Secret", kRefused},     // a second session of one ID
      {"Admin", "wrong", kRefused},
      {"admin", "ROOT", kRefused},     // passwords count case
      {"nobody", "pw", kRefused},
      {std::string(40, 'k'), "Secret", kRefused},  // longer than the slot's field: refused, not cut
      {"kim", std::string(40, 'S'), kRefused},
      {"ADMIN", "root", kAccepted},    // IDs in any case
  };
  std::vector<std::unique_ptr<Peer>> peers;
  for (auto& c : cases) {
    peers.push_back(std::make_unique<Peer>());
    EXPECT_EQ(peers.back()->LogIn(c.id, c.pw), c.reply) << c.id << "/" << c.pw;
  }
  // A login body over 128 bytes gets no answer; the connection is dropped.
  Peer big;
  ASSERT_TRUE(big.Connect());
  ASSERT_TRUE(big.Read());
  ASSERT_TRUE(big.Send(Login(std::string(70, 'a'), std::string(60, 'b'))));
  EXPECT_TRUE(big.Closed());
  // Before the log-in nothing else is taken: a data frame ends the connection at once.
  Peer early;
  ASSERT_TRUE(early.Connect());
  ASSERT_TRUE(early.Read());
  ASSERT_TRUE(early.Send(Frame(0xE2, 0, {0x20, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(early.Closed());
}

// A client that gives up before the password check has answered (its wait ran out on a loaded
// machine) leaves no session behind: its slot is free and its ID not taken, so its next try gets
// in at once.
TEST_F(RemoteLinkTest, ALogInGivenUpBeforeItsAnswerLeavesNoSessionBehind) {
  Peer quitter;
  ASSERT_TRUE(quitter.Connect());
  ASSERT_EQ(quitter.Read(), Offer(0));
  ASSERT_TRUE(quitter.Send(Login("kim", "Secret")));
  quitter.s.Close();  // the hash takes far longer than this
  Peer again;
  BYTE slot = 99;
  EXPECT_EQ(again.LogIn("kim", "Secret", &slot), kAccepted);
  // The quitter's slot is freed when its check ends (bounded wait on the real clock).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto quitterHeld = [&] {
    if (slot == 0) return false;  // already free when the second client came
    CSingleLock lock(&view_->m_Clients.csLock, TRUE);
    return view_->m_Clients.slots[0].bUsed != 0;
  };
  while (quitterHeld() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(quitterHeld());
}

// A burst of log-ins on both ports at once: their password checks (64 MiB each) run a few at a
// time, and each log-in beyond waits its turn and is still answered within the client's wait.
TEST_F(RemoteLinkTest, ABurstOfLogInsIsCheckedAFewAtATimeAndEachIsAnswered) {
  orvex::g_RemoteLinkTimes.loginMs = 5000;  // a loaded machine may take its time to send the log-in
  struct Attempt {
    std::uint16_t port;
    std::string id, pw;
  };
  std::vector<Attempt> attempts;
  for (int i = 0; i < 6; ++i) attempts.push_back({4102, "user" + std::to_string(i), "pw"});
  attempts.push_back({4103, "kim", "Secret"});
  std::vector<std::unique_ptr<Peer>> peers;
  // Every client has its offer before any sends its log-in, so that the checks come together.
  for (const Attempt& a : attempts) {
    peers.push_back(std::make_unique<Peer>(a.port));
    ASSERT_TRUE(peers.back()->Connect());
    auto offer = peers.back()->Read();
    ASSERT_TRUE(offer.has_value());
    ASSERT_EQ(offer->size(), 13u);
  }
  orvex::LoginHashesPeak(true);
  std::vector<std::optional<Bytes>> replies(attempts.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < attempts.size(); ++i)
    threads.emplace_back([&, i] {
      if (peers[i]->Send(Login(attempts[i].id, attempts[i].pw))) replies[i] = peers[i]->Read(orvex::g_RemoteLinkTimes.loginReplyMs);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < attempts.size(); ++i) EXPECT_EQ(replies[i], kAccepted) << attempts[i].id;
  const int peak = orvex::LoginHashesPeak();
  EXPECT_GE(peak, 1);
  EXPECT_LE(peak, orvex::kLoginHashesAtOnce);
}

// A server stop while log-ins wait for a password check's turn (the test holds every turn, and a
// waiting log-in would wait a minute): the stop wakes them, they end unchecked with their
// sessions, and the stop returns without leaving one running.
TEST_F(RemoteLinkTest, AServerStopEndsTheLogInsWaitingForAPasswordChecksTurn) {
  orvex::g_RemoteLinkTimes.loginMs = 5000;
  orvex::g_RemoteLinkTimes.loginReplyMs = 60000;
  orvex::LoginHashTurns& turns = orvex::TheLoginHashTurns();
  std::vector<orvex::LoginHashTurns::Turn> held;
  for (int i = 0; i < orvex::kLoginHashesAtOnce; ++i) held.push_back(turns.Take(1000, [] { return false; }));
  for (const auto& turn : held) ASSERT_TRUE(turn);
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(std::make_unique<Peer>());
    ASSERT_TRUE(peers.back()->Connect());
    ASSERT_TRUE(peers.back()->Read().has_value());  // the offer
    ASSERT_TRUE(peers.back()->Send(Login("user" + std::to_string(i), "pw")));
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (turns.Waiting() < 3 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(turns.Waiting(), 3);
  // The joins of the stop run on the manual clock: the stop returns when its sessions have ended.
  auto stopped = std::async(std::launch::async, [] { return Stop_NetTCPIPSever(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(stopped.get(), 0);
  EXPECT_EQ(turns.Waiting(), 0);
  for (auto& peer : peers) EXPECT_TRUE(peer->Closed());  // no answer, the connection closed
  held.clear();
  EXPECT_TRUE(turns.Take(0, [] { return false; }));  // the turns came back with their holders
}

// The client's wait for the log-in's answer covers the server's password check, which may take
// longer than an ordinary read's wait.
TEST(RemoteClientLogIn, TheWaitForTheAnswerCoversASlowPasswordCheck) {
  orvex::g_RemoteLinkTimes = orvex::RemoteLinkTimes{};
  orvex::g_RemoteLinkTimes.clientReadMs = 100;
  orvex::g_RemoteLinkTimes.loginReplyMs = 3000;
  knet::TcpListener listener;
  ASSERT_TRUE(listener.Listen(knet::LoopbackAddress(), 0));
  const auto port = listener.LocalEndpoint().port;
  std::thread server([&] {
    knet::TcpSocket s;
    if (listener.Accept(s, 3000) != 0) return;
    const Bytes offer = Offer(0);
    s.Send(offer.data(), offer.size(), 1000);
    Bytes login(Login("kim", "Secret").size());
    if (s.RecvExact(login.data(), login.size(), 3000) != static_cast<int>(login.size())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a slow check: past the read wait
    s.Send(kAccepted.data(), kAccepted.size(), 1000);
    BYTE b;
    s.Recv(&b, 1, 1000);
  });
  knet::TcpSocket client;
  EXPECT_EQ(orvex::ConnectSocket(client, knet::LoopbackAddress(), port, "kim", "Secret"), orvex::LOGIN_OK);
  client.Close();
  server.join();
  orvex::g_RemoteLinkTimes = orvex::RemoteLinkTimes{};
}

TEST_F(RemoteLinkTest, SixSessionsAtMostAndSilentConnectionsLoseTheirSlot) {
  // A connection that says nothing loses its slot after the log-in time-out.
  Peer silent;
  ASSERT_TRUE(silent.Connect());
  EXPECT_EQ(silent.Read(), Offer(0));
  EXPECT_TRUE(silent.Closed(2000));

  // Six log-ins hash slowly on a loaded machine: the first sessions keep their slots meanwhile.
  orvex::g_RemoteLinkTimes.idleMs = 60000;
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 6; ++i) {
    peers.push_back(std::make_unique<Peer>());
    BYTE slot = 99;
    EXPECT_EQ(peers.back()->LogIn("user" + std::to_string(i), "pw", &slot), kAccepted);
    EXPECT_EQ(slot, i);
  }
  // The six answer their keep-alives: a seventh client is told the server is busy.
  auto keep = [&] {
    for (auto& p : peers)
      if (auto f = p->Read(200); f && *f == kKeepAlive) p->Send(kKeepAlive);
  };
  keep();
  Peer seventh;
  ASSERT_TRUE(seventh.Connect());
  EXPECT_EQ(seventh.Read(), kBusy);
  EXPECT_TRUE(seventh.Closed());
  // A logged-in session that stops answering ends after the idle time-out, freeing its slot.
  // The reads under way still run on the earlier time-out: every session is answered for half a
  // second, so that its next read runs on the new one; then the first falls silent while the
  // others go on answering until it has ended (bounded).
  orvex::g_RemoteLinkTimes.idleMs = 600;
  const auto switched = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < switched + std::chrono::milliseconds(8000)) {
    const bool all = std::chrono::steady_clock::now() < switched + std::chrono::milliseconds(500);
    for (std::size_t i = all ? 0 : 1; i < peers.size(); ++i)
      if (auto f = peers[i]->Read(20); f && *f == kKeepAlive) peers[i]->Send(kKeepAlive);
    if (!all) closed = peers[0]->Closed(50);
  }
  EXPECT_TRUE(closed);
  Peer again;
  EXPECT_EQ(again.LogIn("user0", "pw"), kAccepted);
}

TEST_F(RemoteLinkTest, ClientsSendOnlyWhatRemoteClientsSend) {
  Peer p;
  BYTE slot = 0;
  ASSERT_EQ(p.LogIn("kim", "Secret", &slot), kAccepted);
  EXPECT_TRUE(ToConsole(0x36).has_value());  // status of the new session
  // FRAME_REMOTE reaches the console with the client's number in byte 1.
  Bytes request = {0x30, 0, 0, 0, 0, 0, 0, 0x10, 'p', 1, 0, 1, 7};
  ASSERT_EQ(p.Read(), kKeepAlive);
  ASSERT_TRUE(p.Send(Frame(0xE2, 0, request)));
  auto got = ToConsole(0x30);
  ASSERT_TRUE(got);
  request[1] = static_cast<BYTE>(slot + 1);
  EXPECT_EQ(*got, request);
  // The mute request stays in the server; serial writes, port opens, server control, audio and
  // list commands are dropped and never answered as if the console had sent them.
  g_bRemoteAudioMute = 0;
  const Bytes others[] = {
      {0x30, 0, 0, 0, 0, 0, 0, 5, 0xE0, 0, 0, 1, 1},
      {0x20, 0, 0, 0, 0, 0, 0, 3, 0x5A, 0x91, 0},
      {0x23, 0, 0, 0, 0, 0, 0, 1, 1},
      {0x24, 0, 0, 0, 0, 0, 0, 0},
      {0x16, 0, 0, 0, 0, 0, 0, 1, 2},
      {0x11, 0, 0, 0, 0, 0, 0, 1, 1},
      {0x90, 0, 0, 0, 0, 0, 0, 4, 0, 18, 0, 2, 'a', 0},
      {0xA0, 0, 0, 0, 0, 0, 0, 4, 3, 0x42, 0, 0},
  };
  for (const Bytes& d : others) {
    ASSERT_EQ(p.Read(), kKeepAlive);
    ASSERT_TRUE(p.Send(Frame(0xE2, 0, d)));
  }
  EXPECT_FALSE(ToConsole(0x30, 500).has_value());
  EXPECT_FALSE(ToConsole(0x20, 10).has_value());
  EXPECT_FALSE(ToConsole(0x23, 10).has_value());
  EXPECT_FALSE(ToConsole(0x11, 10).has_value());
  EXPECT_EQ(g_bRemoteAudioMute.load(), 1);
  // The console's message to this client comes over as a data frame.
  Bytes push = {0x30, static_cast<BYTE>(slot + 1), 0, 0, 0, 0, 0, 5, 0x4C, 0, 0, 1, 1};
  SendToServer(push);
  EXPECT_EQ(p.Data(), Frame(0xE2, 0, push));
  // A frame longer than the receive buffer ends the session.
  ASSERT_TRUE(p.Send({0xE2, 0, 0, 0x01, 0x11, 0x70}));
  EXPECT_TRUE(p.Closed());
}

TEST_F(RemoteLinkTest, UploadsLandOnlyInTheDataFolderUnderPlainNames) {
  auto upload = [](const std::u16string& dest, const std::string& content) { return Upload(dest, content, 1500); };
  EXPECT_TRUE(upload(u"C:\\music\\chime.mp3", std::string(10241, 'm')));
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "Data" / "chime.mp3"), 10241u);
  EXPECT_TRUE(upload(u"x\\empty.mp3", ""));
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "Data" / "empty.mp3"), 0u);
  for (const char16_t* bad : {u"x\\..", u"x\\.profile", u"x\\", u"noseparator.mp3"})
    EXPECT_FALSE(upload(bad, "evil"));
  std::vector<std::string> names;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
    if (e.is_regular_file() && ktest::ReadFile(e.path()) == "evil") names.push_back(e.path().string());
  EXPECT_TRUE(names.empty());
  std::vector<std::string> data;
  for (auto& e : std::filesystem::directory_iterator(dir_.path() / "Data")) data.push_back(e.path().filename().string());
  std::sort(data.begin(), data.end());
  EXPECT_EQ(data, (std::vector<std::string>{"chime.mp3", "empty.mp3"}));
}

// Uploads of the longest names the name check takes, under a umask, and one whose write fails
// on the way (a full disk, by the file size limit): a file in place is always whole, with the
// mode the umask gives, and no temporary file stays behind.
TEST_F(RemoteLinkTest, UploadsOfTheLongestNamesHonourTheUmaskAndAFailedWriteLeavesTheOldFile) {
  auto upload = [](const std::u16string& dest, const std::string& content) { return Upload(dest, content, 3000); };
  const fs::path data = dir_.path() / "Data";
  const mode_t oldMask = ::umask(027);
  struct Case {
    const char* what;
    std::u16string name;
    std::string file;  // as stored, UTF-8
  } cases[] = {
      {"a short name", u"chime.mp3", "chime.mp3"},
      {"255 ASCII bytes", std::u16string(251, u'a') + u".mp3", std::string(251, 'a') + ".mp3"},
      {"255 bytes of three-byte characters", std::u16string(85, u'\uD55C'), [] {  // as UTF-8
         std::string s;
         for (int i = 0; i < 85; ++i) s += "\xED\x95\x9C";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(upload(u"C:\\music\\" + c.name, std::string(10241, 'm')));
    std::error_code ec;
    EXPECT_EQ(fs::file_size(data / c.file, ec), 10241u);
    struct stat st {};
    EXPECT_TRUE(::stat((data / c.file).c_str(), &st) == 0 && (st.st_mode & 0777) == 0640) << std::oct << st.st_mode;
  }
  ::umask(oldMask);

  // The disk fills up in the middle of the upload: the session ends, the earlier file stays.
  ASSERT_TRUE(upload(u"x\\keep.mp3", "the earlier file"));
  rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 5000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool went = upload(u"x\\keep.mp3", std::string(10241, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(went);
  EXPECT_EQ(ktest::ReadFile(data / "keep.mp3"), "the earlier file");
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(data))
    if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty());
}

// Two sessions sending one file name at once: each upload writes a temporary file of its own, so
// the file in place is one of the two whole, never their bytes mixed.
TEST_F(RemoteLinkTest, TwoUploadsOfOneNameNeverMixTheirBytes) {
  auto announce = [](Peer& p, const std::string& id, std::size_t size) {
    if (p.LogIn(id, "pw") != kAccepted) return false;
    const std::string dest = "x\\same.mp3";
    Bytes d = {0x4E, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 2, 'x', 0, 0, static_cast<BYTE>(2 * dest.size())};
    for (char c : dest) d.insert(d.end(), {static_cast<BYTE>(c), 0});
    if (p.Read() != kKeepAlive || !p.Send(Frame(0xE2, 0, d))) return false;
    return p.Send({static_cast<BYTE>(size >> 24), static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 8),
                   static_cast<BYTE>(size)});
  };
  const std::size_t size = 200000;
  // The first upload waits, half sent, while the second session's log-in is checked (seconds on a
  // loaded machine): the server waits that long for the rest.
  orvex::g_RemoteLinkTimes.idleMs = 60000;
  Peer a, b;
  ASSERT_TRUE(announce(a, "user0", size));
  ASSERT_TRUE(a.Send(Bytes(size / 2, 'a')));
  ASSERT_TRUE(announce(b, "user1", size));
  ASSERT_TRUE(b.Send(Bytes(size, 'b')));
  auto f = b.Read(10000);
  ASSERT_TRUE(f && *f == kKeepAlive);
  ASSERT_TRUE(a.Send(Bytes(size - size / 2, 'a')));
  f = a.Read(10000);
  ASSERT_TRUE(f && *f == kKeepAlive);
  const std::string content = ktest::ReadFile(dir_.path() / "Data" / "same.mp3");
  ASSERT_EQ(content.size(), size);
  EXPECT_TRUE(content == std::string(size, 'a') || content == std::string(size, 'b'));
  std::vector<std::string> data;
  for (auto& e : std::filesystem::directory_iterator(dir_.path() / "Data")) data.push_back(e.path().filename().string());
  EXPECT_EQ(data, std::vector<std::string>{"same.mp3"});  // no temporary file stays
}

TEST_F(RemoteLinkTest, RemoveClientByIdEndsThatSessionOnly) {
  Peer a, b;
  ASSERT_EQ(a.LogIn("kim", "Secret"), kAccepted);
  ASSERT_EQ(b.LogIn("Admin", "root"), kAccepted);
  // The console's disconnect request by user ID ("kim" in UTF-16LE).
  SendToServer({0x11, 1, 0, 0, 0, 0, 0, 9, 2, 0, 6, 'k', 0, 'i', 0, 'm', 0});
  EXPECT_TRUE(ToConsole(0x11).has_value());
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  bool aClosed = false;
  while (std::chrono::steady_clock::now() < end && !aClosed) {
    auto f = a.Read(200);
    if (!f) aClosed = true; else a.Send(kKeepAlive);
    if (auto g = b.Read(50); g && *g == kKeepAlive) b.Send(kKeepAlive);
  }
  EXPECT_TRUE(aClosed);
  EXPECT_EQ(b.Read(), kKeepAlive);
}

// Clients come and go while the interface thread restarts the server, and the stops' joins run out
// (sessions are left running): each session keeps the start it belongs to and gives back only its
// own slot, so that afterwards the slots and the count of the running start agree: six sessions,
// then busy.
TEST_F(RemoteLinkTest, SessionsLeftRunningByRestartsKeepTheirOwnStartSlotAndCount) {
  orvex::g_RemoteLinkTimes.loginMs = 60000;  // a session ends when its client goes, not before
  {
    Repeating clients(ClientComesAndGoes(4102));
    Repeating runner(ClockRunsOn(clock_));
    for (int i = 0; i < 40; ++i) {
      Stop_NetTCPIPSever();
      ASSERT_EQ(Start_NetTCPIPSever(4102), 0);
      CSingleLock lock(&view_->m_Clients.csLock, TRUE);  // the interface reads the list meanwhile
      for (const auto& slot : view_->m_Clients.slots) EXPECT_LE(slot.strAddress.size(), 15u);
    }
  }
  ASSERT_TRUE(SlotsFree());
  std::vector<std::unique_ptr<Peer>> peers;
  for (BYTE i = 0; i < 6; ++i) {
    peers.push_back(std::make_unique<Peer>());
    ASSERT_TRUE(peers.back()->Connect());
    EXPECT_EQ(peers.back()->Read(), Offer(i));
  }
  Peer seventh;
  ASSERT_TRUE(seventh.Connect());
  EXPECT_EQ(seventh.Read(), kBusy);
}

// The console hears of a session once its client can be sent to: what the console sends the client
// as soon as it hears (its user record, which it sends only once) reaches the client.
TEST_F(RemoteLinkTest, WhatTheConsoleSendsANewClientAtOnceReachesIt) {
  Peer p;
  BYTE slot = 0;
  ASSERT_EQ(p.LogIn("kim", "Secret", &slot), kAccepted);
  ASSERT_TRUE(Status(3, 2, static_cast<BYTE>(slot + 1), 20000));
  const Bytes record = {0x30, static_cast<BYTE>(slot + 1), 0, 0, 0, 0, 0, 5, 0x11, 0, 0, 1, 1};
  SendToServer(record);
  ASSERT_TRUE(LocalLinkAnswers(10000));
  // The session's rounds, answered with keep-alives, until the record comes (bounded generously).
  std::optional<Bytes> f;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (f = p.Read(); f == kKeepAlive && std::chrono::steady_clock::now() < end; f = p.Read())
    ASSERT_TRUE(p.Send(kKeepAlive));
  ASSERT_TRUE(f.has_value());
  ASSERT_NE(*f, kKeepAlive) << "the record never came";
  ASSERT_GE(f->size(), 7u);
  EXPECT_EQ(Bytes(f->begin() + 6, f->end() - 1), record);
}

// A client slow to take what the console sends it: while its session waits for the client's
// answer, the console's messages wait in the client's queue. A newer state removes the one of its
// kind still waiting and goes in behind what was sent before it (also in a full queue), every
// message comes in the order sent, the controller's frames stay out of the queue, and each burst
// of messages that a full queue still refuses is counted and logged once.
TEST_F(RemoteLinkTest, AClientsQueueKeepsTheLatestOfEachStateAndEveryOtherMessage) {
  std::mutex mu;
  std::vector<std::string> lines;
  ksys::SetLogSink([&](ksys::LogLevel, const std::string& line) {
    std::lock_guard lk(mu);
    if (line.find("dropped") != std::string::npos) lines.push_back(line);
  });
  struct SinkScope {
    ~SinkScope() { ksys::SetLogSink(nullptr); }
  } sinkScope;
  orvex::g_RemoteLinkTimes.idleMs = 60000;  // the client holds its answer while the queue fills
  Peer p;
  BYTE slot = 0;
  ASSERT_EQ(p.LogIn("kim", "Secret", &slot), kAccepted);
  ASSERT_EQ(p.Read(), kKeepAlive);  // the session's first round; its queue is open

  // A console push to every client: [1] 0, [8] opcode, [9] its sequence byte, [10..11] length.
  auto push = [](BYTE opcode, BYTE seq, const Bytes& data) {
    Bytes d = {0x30, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(data.size() + 4), opcode, seq, 0,
               static_cast<BYTE>(data.size())};
    d.insert(d.end(), data.begin(), data.end());
    return d;
  };
  const Bytes zones1 = push(0x41, 1, {1, 0, 0, 0, 0, 0}), unlock2 = push(0x4C, 2, {1}),
              eq3 = push(0x43, 3, {1, 2, 5}), zones4 = push(0x41, 4, {1, 0, 1, 0, 0, 0}),
              eq5 = push(0x43, 5, {1, 3, 6}), eq6 = push(0x43, 6, {1, 2, 7}), unlock7 = push(0x4C, 7, {1}),
              zones8 = push(0x41, 8, {3, 0, 1, 0, 0, 0});
  for (const Bytes& d : {zones1, unlock2, eq3, zones4, eq5, eq6, unlock7}) SendToServer(d);
  ASSERT_TRUE(LocalLinkAnswers(3000));
  // A controller frame reaches the console only.
  const Bytes frame = {0x5A, 0x91, 0, 0x77, 1, 0, 0x40, 9, 0, 0x12, 0x95};
  view_->PushSerialFrame(frame.data(), static_cast<int>(frame.size()), orvex::SERIAL_FRAME_CONTROLLER);
  ASSERT_TRUE(ToConsole(0x21).has_value());
  // Deck keys (events) beyond the queue's 100: five places are taken, 95 keys go in, 15 do not.
  std::vector<Bytes> keys;
  for (int k = 0; k < 110; ++k) keys.push_back(push(0x4B, static_cast<BYTE>(10 + k), {static_cast<BYTE>(k)}));
  for (std::size_t k = 0; k < keys.size(); k += 10) {
    for (std::size_t i = k; i < k + 10; ++i) SendToServer(keys[i]);
    ASSERT_TRUE(LocalLinkAnswers(3000));
  }
  // In the full queue a newer zone state still replaces its kind's; a new kind finds no room.
  SendToServer(zones8);
  SendToServer(push(0x40, 200, Bytes(104, 0)));
  ASSERT_TRUE(LocalLinkAnswers(3000));
  {
    std::lock_guard lk(mu);
    EXPECT_TRUE(lines.empty());  // the burst goes on
  }

  // The client takes them, one a round.
  orvex::g_RemoteLinkTimes.roundMs = 2;
  std::vector<Bytes> expected = {unlock2, eq5, eq6, unlock7};
  expected.insert(expected.end(), keys.begin(), keys.begin() + 95);
  expected.push_back(zones8);
  std::size_t got = 0;
  for (const Bytes& d : expected) {
    ASSERT_TRUE(p.Send(kKeepAlive));
    const auto f = p.Read();
    ASSERT_TRUE(f.has_value()) << "after " << got;
    ASSERT_EQ(*f, Frame(0xE2, 0, d)) << "message " << got;
    ++got;
  }
  ASSERT_TRUE(p.Send(kKeepAlive));
  EXPECT_EQ(p.Read(), kKeepAlive);  // nothing else waited

  // The next message that goes in ends the burst: 16 refused, logged once.
  const Bytes unlock = push(0x4C, 201, {1});
  SendToServer(unlock);
  ASSERT_TRUE(p.Send(kKeepAlive));
  EXPECT_EQ(p.Data(), Frame(0xE2, 0, unlock));
  std::lock_guard lk(mu);
  EXPECT_THAT(lines, ::testing::ElementsAre("Orvex RemoteLink: 16 datagrams dropped: the queue to client " +
                                            std::to_string(slot + 1) + " was full"));
}

// Three sequences of the console's messages to a client that holds its answer while they wait in
// its queue: the client then takes them one a round, and what it shows by its own rules for each
// message is what the console showed after the last of them, in every case: strips and all strips
// (index 255), zones and a preset's end (which frees the zones), all levels and one strip.
TEST_F(RemoteLinkTest, ASlowClientEndsOnTheConsolesStateAfterEachSequence) {
  orvex::g_RemoteLinkTimes.idleMs = 60000;  // the client holds its answer while the queue fills
  Peer p;
  ASSERT_EQ(p.LogIn("kim", "Secret"), kAccepted);
  ASSERT_EQ(p.Read(), kKeepAlive);  // the session's first round; its queue is open

  BYTE seq = 0;
  // A console message to every client: [8] opcode, [9] its sequence byte, [10..11] as the kind
  // reads them, then the rest.
  auto message = [&](BYTE opcode, BYTE b10, BYTE b11, const Bytes& rest) {
    Bytes d = {0x30, 0, 0, 0, 0, 0, 0, 0x10, opcode, ++seq, b10, b11};
    d.insert(d.end(), rest.begin(), rest.end());
    return d;
  };
  auto strip = [&](BYTE index, BYTE level) { return message(0x42, 0, 3, {1, index, level}); };
  auto zones = [&](std::uint16_t on, std::uint16_t sources) {  // zones 0..3: those of `on` play
    Bytes records;
    for (int z = 0; z < 4; ++z) {
      const bool plays = (on >> z & 1) != 0;
      records.insert(records.end(), {0, 0, 0, static_cast<BYTE>(plays ? 2 : 0), static_cast<BYTE>(plays ? sources : 0), 0});
    }
    return message(0x41, 0, 4, records);
  };
  auto allLevels = [&](BYTE level, BYTE strip3) {  // inputs in the console's channel order
    Bytes rest(16, level);
    rest[3] = strip3;  // entry 9 is the strips' input 3
    rest.insert(rest.end(), {0, 8});
    rest.insert(rest.end(), 8, level);
    return message(0x47, 0, 16, rest);
  };
  const Bytes presetOff = message(0x45, 0, 2, {0, 255});
  const std::vector<std::pair<const char*, std::vector<Bytes>>> cases = {
      {"strip 3 = 50, all strips = 20, strip 3 = 70", {strip(3, 50), strip(255, 20), strip(3, 70)}},
      {"zones A, preset off, zones B", {zones(0x3, 1), presetOff, zones(0x6, 2)}},
      {"all levels, strip 3 = 90, all levels", {allLevels(30, 30), strip(3, 90), allLevels(30, 40)}},
  };
  for (const auto& [name, sent] : cases) {
    SCOPED_TRACE(name);
    clientview::View console, client;
    for (const Bytes& d : sent) {
      console.Apply(d);
      SendToServer(d);
    }
    ASSERT_TRUE(LocalLinkAnswers(3000));
    std::vector<Bytes> got;
    for (;;) {
      ASSERT_TRUE(p.Send(kKeepAlive));
      const auto f = p.Read();
      ASSERT_TRUE(f.has_value());
      if (*f == kKeepAlive) break;
      ASSERT_GE(f->size(), 7u);
      got.emplace_back(f->begin() + 6, f->end() - 1);
      client.Apply(got.back());
      ASSERT_LE(got.size(), sent.size());
    }
    EXPECT_EQ(client.Differences(console), "");
    // What came is what was sent, in the order sent.
    std::size_t next = 0;
    for (const Bytes& d : got) {
      while (next < sent.size() && sent[next] != d) ++next;
      EXPECT_LT(next++, sent.size()) << "a message out of order or not sent";
    }
  }
}

// ---- client mode --------------------------------------------------------------------------------

// The audio server in client mode, as the remote client drives it over the local link, logging in
// at a RemoteLink server that the test plays on port 4102 of its loopback address.
class RemoteLinkClient : public ServerModeTest {
 protected:
  void BeforeServerStarts() override { WriteOrvexCfg(0); }
  void SetUp() override {
    ServerModeTest::SetUp();
    ASSERT_EQ(view_->m_nOperationMode, 0);
    orvex::g_RemoteLinkTimes.clientReadMs = 30000;  // a silent server holds each of the client's reads this long
    ASSERT_TRUE(remote_.Listen(knet::LoopbackAddress(), 4102));
  }
  void TearDown() override {
    ServerModeTest::TearDown();
    ksys::SetLogSink(nullptr);
  }
  static Bytes Datagram(BYTE kind, const Bytes& payload) {
    Bytes d = {kind, 0, 0, 0, 0, 0, static_cast<BYTE>(payload.size() >> 8), static_cast<BYTE>(payload.size())};
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
  }
  // The remote client's log-in request.
  void AskForSession() {
    SendToServer(Datagram(0x10, SessionRequest()));
  }
  knet::TcpListener remote_;
};

// A server that takes the connection but never offers: the log-in waits on the session's thread,
// while the dispatcher goes on serving the local link, and the remote client's log-out ends the
// log-in at once.
TEST_F(RemoteLinkClient, ALogInThatGetsNoAnswerLeavesTheLocalLinkServed) {
  AskForSession();
  knet::TcpSocket held;
  ASSERT_EQ(remote_.Accept(held, 5000), 0);  // the log-in is under way
  EXPECT_TRUE(LocalLinkAnswers(3000));       // not held for the log-in's 30-s wait
  SendToServer(Datagram(0x10, {2}));         // log-out
  // The log-in gave up at once: no connection (while it was still being made) or no answer.
  EXPECT_THAT(StatusCode(3, 0, 8000), ::testing::AnyOf(17, 18));
  Bytes d(64);
  EXPECT_EQ(held.Recv(d.data(), d.size(), 3000), 0);  // and closed its connection
}

// The remote client logs out right after its log-in request, again and again, so that the stop
// meets the log-in at every step, the socket not made yet among them: each log-in ends at once (no
// connection, or no answer when the stop found it connected; a silent server would hold it for
// 30 s), and a connection it made is closed.
TEST_F(RemoteLinkClient, ALogOutRightAfterTheLogInRequestEndsTheLogInWhereverItIs) {
  for (int round = 0; round < 20; ++round) {
    AskForSession();
    SendToServer(Datagram(0x10, {2}));  // log-out
    ASSERT_THAT(StatusCode(3, 0, 8000), ::testing::AnyOf(17, 18)) << "round " << round;
    knet::TcpSocket made;
    while (remote_.Accept(made, 0) == 0) {
      Bytes d(64);
      EXPECT_EQ(made.Recv(d.data(), d.size(), 3000), 0) << "round " << round;
      made.Close();
    }
  }
}

// The queue to the server holds 100 datagrams; a server that takes none makes the client refuse
// the rest, and each burst of refused requests is logged once with its count.
TEST_F(RemoteLinkClient, RequestsBeyondAFullQueueToTheServerAreCountedAndLogged) {
  std::mutex mu;
  std::vector<std::string> lines;
  ksys::SetLogSink([&](ksys::LogLevel, const std::string& line) {
    std::lock_guard lk(mu);
    if (line.find("dropped") != std::string::npos) lines.push_back(line);
  });
  AskForSession();
  knet::TcpSocket s;
  ASSERT_EQ(remote_.Accept(s, 5000), 0);
  ASSERT_TRUE(s.Send(Offer(0).data(), 13, 1000) == 13);
  Bytes login(6);
  ASSERT_EQ(s.RecvExact(login.data(), 6, 3000), 6);
  login.resize(6 + login[5] + 1u);
  ASSERT_EQ(s.RecvExact(login.data() + 6, login.size() - 6, 3000), static_cast<int>(login.size() - 6));
  ASSERT_EQ(s.Send(kAccepted.data(), kAccepted.size(), 1000), static_cast<int>(kAccepted.size()));
  ASSERT_TRUE(Status(3, 3, 0));  // the session runs, waiting for the server's first frame
  // 150 requests, a few at a time so that the local link's own queue never fills.
  const Bytes request = {0x30, 0, 0, 0, 0, 0, 0, 1, 0x74};
  for (int sent = 0; sent < 150; sent += 10) {
    for (int i = 0; i < 10; ++i) SendToServer(request);
    ASSERT_TRUE(LocalLinkAnswers(3000));
  }
  s.Close();  // the session ends: the burst that lasted to its end is logged
  ASSERT_TRUE(Status(3, 6, 0));
  ASSERT_TRUE(Status(3, 4, 0));
  std::lock_guard lk(mu);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Orvex RemoteLink: 50 datagrams dropped: the queue to the server was full");
}

// A session whose server has nothing to send: its keep-alives reach the remote client as link-alive
// datagrams, one about every half second (its link lamp goes dark after 2 s without any
// datagram); the console's messages reach it as they are; a server fallen silent sends none.
TEST_F(RemoteLinkClient, AnIdleLinkReachesTheRemoteClientAsLinkAliveDatagrams) {
  AskForSession();
  knet::TcpSocket s;
  ASSERT_EQ(remote_.Accept(s, 5000), 0);
  ASSERT_TRUE(s.Send(Offer(0).data(), 13, 1000) == 13);
  Bytes login(6);
  ASSERT_EQ(s.RecvExact(login.data(), 6, 3000), 6);
  login.resize(6 + login[5] + 1u);
  ASSERT_EQ(s.RecvExact(login.data() + 6, login.size() - 6, 3000), static_cast<int>(login.size() - 6));
  ASSERT_EQ(s.Send(kAccepted.data(), kAccepted.size(), 1000), static_cast<int>(kAccepted.size()));
  ASSERT_TRUE(Status(3, 3, 0));
  // The server's rounds: a frame, then the client's answer (a keep-alive: it has nothing to send).
  auto round = [&](const Bytes& frame) {
    ASSERT_EQ(s.Send(frame.data(), frame.size(), 1000), static_cast<int>(frame.size()));
    Bytes answer(kKeepAlive.size());
    ASSERT_EQ(s.RecvExact(answer.data(), answer.size(), 3000), static_cast<int>(answer.size()));
    ASSERT_EQ(answer, kKeepAlive);
  };
  // Rounds of keep-alives every 100 ms for 3 s: link-alive datagrams come, never 2 s apart.
  std::vector<Bytes> alive;
  std::vector<std::chrono::steady_clock::time_point> at;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_NO_FATAL_FAILURE(round(kKeepAlive));
    while (auto d = ToConsole(0xE1, 100)) {
      alive.push_back(*d);
      at.push_back(std::chrono::steady_clock::now());
    }
  }
  ASSERT_GE(alive.size(), 2u);
  for (const Bytes& d : alive) EXPECT_EQ(d, (Bytes{0xE1, 0, 0, 0, 0, 0, 0, 0}));
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i] - at[i - 1], std::chrono::milliseconds(1500));
  // A console message goes on as it is.
  const Bytes unlock = {0x30, 0, 0, 0, 0, 0, 0, 0x10, 0x4C, 1, 0, 1, 1};
  ASSERT_NO_FATAL_FAILURE(round(Frame(0xE2, 0, unlock)));
  EXPECT_EQ(ToConsole(0x30), unlock);
  // A silent server: nothing reaches the remote client, whose lamp goes dark.
  while (ToConsole(0xE1, 600)) {
  }
  EXPECT_FALSE(ToConsole(0xE1, 2500).has_value());
  s.Close();
  EXPECT_TRUE(Status(3, 6, 0));
}

// The client side: a silent server that accepts every log-in, so that each session waits in its
// read until it is stopped; the stops' joins run out, so sessions are left running. Each new
// session is the one the calls see, with its own log-in and an open queue, whatever a session
// left running does as it ends.
TEST(RemoteClientSession, ASessionLeftRunningByItsStopNeverTouchesTheNext) {
  ktest::TempDir dir;
  ksys::SetProgramFolder(dir.str());
  ksys::ManualClock clock{SYSTEMTIME{2024, 3, 1, 4, 9, 0, 0, 0}};
  ksys::SetClock(&clock);
  orvex::g_RemoteLinkTimes = orvex::RemoteLinkTimes{};
  orvex::g_RemoteLinkTimes.clientReadMs = 60000;
  knet::TcpListener listener;
  ASSERT_TRUE(listener.Listen(knet::LoopbackAddress(), 0));
  const int port = listener.LocalEndpoint().port;
  std::atomic<bool> done{false};
  std::vector<std::unique_ptr<knet::TcpSocket>> held;
  std::thread server([&] {
    while (!done) {
      auto s = std::make_unique<knet::TcpSocket>();
      if (listener.Accept(*s, 100) != 0) continue;
      const Bytes offer = Offer(0);
      Bytes login(6);
      s->Send(offer.data(), offer.size(), 1000);
      if (s->RecvExact(login.data(), 6, 3000) != 6) continue;
      login.resize(6 + login[5] + 1u);
      if (s->RecvExact(login.data() + 6, login.size() - 6, 3000) != static_cast<int>(login.size() - 6)) continue;
      s->Send(kAccepted.data(), kAccepted.size(), 1000);
      held.push_back(std::move(s));
    }
  });
  {
    Repeating runner(ClockRunsOn(clock));
    const BYTE request[] = {0x30, 0, 0, 0, 0, 0, 0, 1, 7};
    for (int i = 0; i < 300; ++i) {
      const std::string user = "user" + std::to_string(i);
      GUIINFO_ClientStart(nullptr, user, "pw", knet::LoopbackAddress(), port - 2);
      // The log-in runs on the session's thread (bounded wait, real clock).
      std::string id, password, address;
      int base = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!orvex::ClientSessionLogin(id, password, address, base) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(orvex::ClientSessionLogin(id, password, address, base)) << i;
      EXPECT_EQ(id, user);
      EXPECT_EQ(base, port - 2);
      EXPECT_TRUE(orvex::PushToRemoteServer(request, sizeof request)) << i;
      StopClientSession();
    }
  }
  done = true;
  server.join();
  held.clear();
  orvex::g_RemoteLinkTimes = orvex::RemoteLinkTimes{};
  ksys::SetClock(nullptr);
  ksys::SetProgramFolder("");
}

}  // namespace
