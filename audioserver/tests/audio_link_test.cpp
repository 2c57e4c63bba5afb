// AudioLink, both ends. Server mode: the audio server with its accounts, driven by raw TCP clients
// as a client-mode audio server speaks, heard through the recording sink. Client mode: the audio
// server's microphone (a tone in a capture file) against a RemoteLink and an AudioLink server
// played by this test. Frames and chunks are written from the wire tables.
#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <future>
#include <mutex>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/tests/server_fixture.h"
#include "platform/audio/capture.h"
#include "platform/audio/output.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/net/tests/held_lookup.h"
#include "platform/sys/diag.h"

namespace {

using namespace orvextest;

Bytes Chunk(const Bytes& data) {
  Bytes c = {static_cast<BYTE>(data.size() >> 24), static_cast<BYTE>(data.size() >> 16),
             static_cast<BYTE>(data.size() >> 8), static_cast<BYTE>(data.size())};
  c.insert(c.end(), data.begin(), data.end());
  return c;
}

// A tone encoded as the microphone encodes it, one MP3 frame per piece.
std::vector<Bytes> TonePieces(double hz, double seconds) {
  kaudio::Mp3Encoder enc;
  EXPECT_TRUE(enc.Open(kaudio::kCaptureRate, kaudio::kCaptureChannels, kaudio::kCaptureKbps));
  std::vector<Bytes> pieces;
  const auto n = static_cast<std::size_t>(seconds * kaudio::kCaptureRate);
  std::vector<std::int16_t> block(1152);
  for (std::size_t at = 0; at < n; at += block.size()) {
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(at + i) / kaudio::kCaptureRate));
    Bytes out;
    enc.Encode(block.data(), block.size(), &out);
    if (!out.empty()) pieces.push_back(out);
  }
  return pieces;
}

// A datagram of the local link (header by hand).
Bytes Datagram(BYTE kind, BYTE b1, const Bytes& payload) {
  Bytes d = {kind, b1, 0, 0, 0, 0, static_cast<BYTE>(payload.size() >> 8), static_cast<BYTE>(payload.size())};
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

// ---- server mode ------------------------------------------------------------------------------

class AudioLinkServer : public ServerModeTest {
 protected:
  void SetUp() override {
    setenv("KELDRA_AUDIO_SINK", "record", 1);
    unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    kaudio::ReselectSink();
    orvex::g_AudioLinkTimes = orvex::AudioLinkTimes{};
    orvex::g_AudioLinkTimes.readMs = 2000;
    ServerModeTest::SetUp();
    orvex::g_RemoteLinkTimes.loginMs = 5000;  // a loaded machine may take its time to send the log-in
    g_bRemoteAudioMute = 0;
  }
  void TearDown() override {
    ServerModeTest::TearDown();
    ksys::SetLogSink(nullptr);
    kaudio::RecordTake();
  }
  // Connects to the microphone port (again while the server still reports a client) and logs in.
  std::optional<Bytes> LogIn(Peer& p, const std::string& id, const std::string& pw) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (!p.Connect()) return std::nullopt;
      auto offer = p.Read();
      if (offer == Offer(6)) {
        if (!p.Send(Login(id, pw))) return std::nullopt;
        return p.Read(20000);  // log-ins hash slowly on a loaded machine
      }
      if (offer != kBusy) return offer;
      p.s.Close();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  // Waits (bounded, pumping) until the audio queue holds n chunks.
  bool QueueReaches(int n, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (orvex::AudioQueueCount() != n) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // The console's mute request over the local link; true once the server has taken it.
  bool SetMute(bool on) {
    SendToServer(Datagram(0x30, 0, {0xE0, 1, static_cast<BYTE>(on ? 1 : 0)}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((g_bRemoteAudioMute.load() != 0) != on) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST_F(AudioLinkServer, LogInTable) {
  struct Case {
    std::string id, pw;
    Bytes reply;
    BYTE status;  // class 5: (1, 0) logged in, (3, 3) the log-in failed
  } cases[] = {
      {"kim", "Secret", kAccepted, 1},
      {"KIM", "Secret", kAccepted, 1},  // IDs in any case
      {"kim", "secret", kRefused, 3},   // passwords count case
      {"Admin", "wrong", kRefused, 3},
      {"nobody", "pw", kRefused, 3},
      {std::string(40, 'k'), "Secret", kRefused, 3},  // longer than the slot's field
  };
  for (const Case& c : cases) {
    Peer p(4103);
    EXPECT_EQ(LogIn(p, c.id, c.pw), c.reply) << c.id << "/" << c.pw;
    EXPECT_TRUE(Status(5, c.status, c.status == 1 ? 0 : 3, 10000)) << c.id;
  }
  // A log-in body over 128 bytes gets no answer, and a data frame before the log-in ends it.
  for (const Bytes& bad : {Login(std::string(70, 'a'), std::string(60, 'b')), Frame(0xE2, 0, {0x20, 0, 0})}) {
    Peer p(4103);
    for (int i = 0; i < 40 && p.Connect() && p.Read() != Offer(6); ++i) {
      p.s.Close();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(p.Send(bad));
    EXPECT_TRUE(p.Closed());
  }
}

TEST_F(AudioLinkServer, OneMicrophoneAtATime) {
  Peer a(4103);
  ASSERT_EQ(LogIn(a, "kim", "Secret"), kAccepted);
  // A second client, even of another account, is told the server is busy and dropped.
  Peer b(4103);
  ASSERT_TRUE(b.Connect());
  EXPECT_EQ(b.Read(), kBusy);
  EXPECT_TRUE(b.Closed());
  // Once the first has gone, the next is served.
  a.s.Close();
  EXPECT_TRUE(Status(5, 2, 0));
  Peer c(4103);
  EXPECT_EQ(LogIn(c, "Admin", "root"), kAccepted);
}

// Microphone clients come and go while the interface thread restarts the AudioLink server, and the
// stops' joins run out (client threads are left running): each client keeps the start it belongs
// to and gives back only its own slot, so that afterwards one client is served and the next told
// the server is busy.
TEST_F(AudioLinkServer, ClientsLeftRunningByRestartsKeepTheirOwnStartSlotAndCount) {
  orvex::g_RemoteLinkTimes.loginMs = 60000;  // a client's threads end when it goes, not before
  CAudioCapture* capture = view_->AudioCapture();
  ASSERT_NE(capture, nullptr);
  {
    Repeating clients(ClientComesAndGoes(4103));
    Repeating runner(ClockRunsOn(clock_));
    for (int i = 0; i < 40; ++i) {
      capture->Stop();
      ASSERT_TRUE(capture->Start(1, 4103));
    }
  }
  ASSERT_TRUE(SlotsFree());
  Peer a(4103);
  ASSERT_TRUE(a.Connect());
  EXPECT_EQ(a.Read(), Offer(6));
  Peer b(4103);
  ASSERT_TRUE(b.Connect());
  EXPECT_EQ(b.Read(), kBusy);
}

TEST_F(AudioLinkServer, ChunkLengthsAndSilentClients) {
  struct Case {
    const char* what;
    Bytes sent;    // after the log-in
    bool closes;   // the server ends the connection (status 3, 4)
  } cases[] = {
      {"the longest chunk", Chunk(Bytes(102400, 0x55)), false},
      {"one byte longer", {0x00, 0x01, 0x90, 0x01}, true},
      {"a truncated chunk", [] { Bytes b = {0, 0, 0x03, 0xE8}; b.resize(4 + 500, 7); return b; }(), true},
      {"a length cut short", {0x00, 0x00}, true},
      {"nothing at all", {}, true},
  };
  orvex::g_AudioLinkTimes.readMs = 400;
  for (const Case& c : cases) {
    Peer p(4103);
    ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted) << c.what;
    ASSERT_TRUE(Status(5, 1, 0)) << c.what;
    if (!c.sent.empty()) {
      ASSERT_TRUE(p.Send(c.sent)) << c.what;
    }
    if (c.closes) {
      EXPECT_TRUE(p.Closed(2000)) << c.what;
      EXPECT_TRUE(Status(5, 3, 4)) << c.what;
    } else {
      EXPECT_TRUE(QueueReaches(1)) << c.what;
      // Still there: it may go on sending, within the read time-out.
      EXPECT_TRUE(p.Send(Chunk({1, 2, 3}))) << c.what;
      EXPECT_TRUE(QueueReaches(2)) << c.what;
      p.s.Close();
    }
    ASSERT_TRUE(Status(5, 2, 0)) << c.what;
  }
}

TEST_F(AudioLinkServer, PlaysTheStreamOnceTwelveChunksWaitAndAtVolumeAfterItsFirstRounds) {
  const std::vector<Bytes> pieces = TonePieces(1000, 4.0);
  Peer p(4103);
  ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted);
  // Eleven chunks: the stream does not open, nothing is heard.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(p.Send(Chunk(pieces[static_cast<std::size_t>(i)])));
  ASSERT_TRUE(QueueReaches(11));
  kaudio::RecordPull(4410);
  EXPECT_EQ(atest::SoundingFrames(kaudio::RecordTake()), 0u);
  // The rest at a chunk every 10 ms while the output is pulled: the first rounds play at volume
  // 0, then the tone is heard.
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    for (std::size_t i = 11; i < pieces.size(); ++i) {
      if (!p.Send(Chunk(pieces[i]))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sent = true;
  });
  std::vector<float> heard;
  std::size_t silentFirst = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (atest::Frames(heard) < 44100u * 2 && std::chrono::steady_clock::now() < end) {
    driver_.Pump();
    kaudio::RecordPull(1024);
    std::vector<float> r = kaudio::RecordTake();
    if (heard.empty() && atest::SoundingFrames(r) == 0) {
      silentFirst += atest::Frames(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    heard.insert(heard.end(), r.begin(), r.end());
  }
  sender.join();
  EXPECT_GT(silentFirst, 0u);  // played at volume 0 first
  ASSERT_GE(atest::Frames(heard), 44100u * 2);
  EXPECT_NEAR(atest::ToneFrequency(heard, kaudio::kOutputRate), 1000.0, 10.0);
}

TEST_F(AudioLinkServer, MuteEmptiesTheQueueKeepsTheConnectionAndEndsWithTheServer) {
  Peer p(4103);
  ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(p.Send(Chunk({1, static_cast<BYTE>(i)})));
  ASSERT_TRUE(QueueReaches(10));
  // The console mutes the microphone: what waits goes at once, what comes is dropped.
  const long long droppedBefore = orvex::AudioChunksDropped();  // counted for the process
  ASSERT_TRUE(SetMute(true));
  EXPECT_EQ(orvex::AudioQueueCount(), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(p.Send(Chunk({2, static_cast<BYTE>(i)})));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(orvex::AudioQueueCount(), 0);
  EXPECT_EQ(orvex::AudioChunksDropped(), droppedBefore);  // muted chunks are no queue drops
  // Unmuted, the same connection is heard again.
  ASSERT_TRUE(SetMute(false));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.Send(Chunk({3, static_cast<BYTE>(i)})));
  EXPECT_TRUE(QueueReaches(3));
  // Restarting the AudioLink server ends the client and clears the mute.
  ASSERT_TRUE(SetMute(true));
  view_->RestartWorker(WORKER_AUDIOLINK);
  EXPECT_EQ(g_bRemoteAudioMute.load(), 0);
  EXPECT_TRUE(p.Closed());
}

TEST_F(AudioLinkServer, AFullQueueRefusesChunksAndLogsEachBurstOnce) {
  std::mutex mu;
  std::vector<std::string> lines;
  ksys::SetLogSink([&](ksys::LogLevel, const std::string& line) {
    std::lock_guard lk(mu);
    if (line.find("chunks dropped") != std::string::npos) lines.push_back(line);
  });
  const std::vector<Bytes> pieces = TonePieces(1000, 5.0);  // about 190 chunks
  const long long before = orvex::AudioChunksDropped();
  Peer p(4103);
  ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted);
  // Nobody pulls the output: the player's buffer fills, then the queue, then chunks are refused.
  for (const Bytes& piece : pieces) ASSERT_TRUE(p.Send(Chunk(piece)));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (orvex::AudioChunksDropped() - before < 50 && std::chrono::steady_clock::now() < end) {
    EXPECT_LE(orvex::AudioQueueCount(), orvex::CQue::kSlots);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the rest arrives
  p.s.Close();
  ASSERT_TRUE(Status(5, 2, 0));
  const long long dropped = orvex::AudioChunksDropped() - before;
  EXPECT_GE(dropped, 50);
  // A line per burst (the player's requests end a burst now and then), with its count.
  std::lock_guard lk(mu);
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 3u);
  long long logged = 0;
  for (const std::string& line : lines) {
    const auto at = line.find(" chunks dropped: the audio queue was full");
    ASSERT_NE(at, std::string::npos) << line;
    logged += std::atoll(line.substr(line.rfind(' ', at - 1) + 1, at).c_str());
  }
  EXPECT_EQ(logged, dropped);
}

TEST_F(AudioLinkServer, EitherEndStopsTheStream) {
  // The client goes: the slot is free for the next.
  {
    Peer p(4103);
    ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted);
    ASSERT_TRUE(p.Send(Chunk({1, 2})));
    p.s.Close();
    EXPECT_TRUE(Status(5, 3, 4));
    EXPECT_TRUE(Status(5, 2, 0));
  }
  // The console disconnects the user: the microphone of that ID goes while it talks.
  Peer p(4103);
  ASSERT_EQ(LogIn(p, "kim", "Secret"), kAccepted);
  std::atomic<bool> stop{false};
  std::thread talk([&] {
    while (!stop && p.Send(Chunk({5, 6, 7}))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  SendToServer({0x11, 1, 0, 0, 0, 0, 0, 9, 2, 0, 6, 'k', 0, 'i', 0, 'm', 0});
  EXPECT_TRUE(Status(5, 2, 0));
  stop = true;
  talk.join();
  EXPECT_TRUE(p.Closed());
}

// ---- client mode ------------------------------------------------------------------------------

// The server end as this test plays it: RemoteLink (log-in, then keep-alives) on 4102 and AudioLink
// on 4103 of the test's loopback address.
class AudioLinkClient : public ServerModeTest {
 protected:
  void BeforeServerStarts() override { WriteOrvexCfg(0); }
  void SetUp() override {
    orvex::g_AudioLinkTimes = orvex::AudioLinkTimes{};
    atest::WriteCaptureTone(dir_ / "mic.raw", 1000, 20.0, 0.5);
    atest::UseCaptureFile(dir_ / "mic.raw");
    ServerModeTest::SetUp();
    ASSERT_EQ(view_->m_nOperationMode, 0);
    ASSERT_TRUE(remote_.Listen(knet::LoopbackAddress(), 4102));
    ASSERT_TRUE(audio_.Listen(knet::LoopbackAddress(), 4103));
  }
  void TearDown() override {
    if (view_ && view_->AudioCapture()) view_->AudioCapture()->StopMicrophone();
    ServerModeTest::TearDown();
    sessionRun_ = false;
    if (session_.joinable()) session_.join();
    atest::ForgetCaptureFile();
    unsetenv("KELDRA_CAPTURE_DEVICE");
  }
  // Starts the RemoteLink session as the remote client asks for it, served by a thread that
  // accepts the log-in and then keeps the rounds going.
  void StartSession(const std::string& address = knet::LoopbackAddress()) {
    sessionRun_ = true;
    session_ = std::thread([this] {
      knet::TcpSocket s;
      if (remote_.Accept(s, 5000) != 0) return;
      s.Send(Offer(0).data(), 13, 1000);
      Bytes h(6);
      if (s.RecvExact(h.data(), 6, 3000) != 6) return;
      Bytes body(static_cast<std::size_t>(h[5]) + 1);
      if (s.RecvExact(body.data(), body.size(), 3000) != static_cast<int>(body.size())) return;
      s.Send(kAccepted.data(), kAccepted.size(), 1000);
      Bytes frame(64);
      while (sessionRun_) {
        if (s.Send(kKeepAlive.data(), kKeepAlive.size(), 1000) != static_cast<int>(kKeepAlive.size())) return;
        const int r = s.Recv(frame.data(), frame.size(), 1000);  // the client's answers (late when loaded)
        if (r == 0 || r == knet::kError || r == knet::kClosed) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    SendToServer(Datagram(0x10, 0, SessionRequest(address)));
    ASSERT_TRUE(Status(3, 3, 0, 20000));  // the session thread runs (slow under a sanitizer on a loaded machine)
  }
  void Capture(char code) { SendToServer(Datagram(0x90, 0, {2, static_cast<BYTE>(code), 0, 0})); }
  // Accepts the microphone's connection and answers its log-in on a thread of its own, pumping
  // meanwhile (the window starts the sender and builds its capture chain): the log-in frame it sent.
  std::optional<Bytes> AcceptMicrophone(knet::TcpSocket& s, const Bytes& offer = Offer(6)) {
    auto served = std::async(std::launch::async, [&]() -> std::optional<Bytes> {
      if (audio_.Accept(s, 5000) != 0) return std::nullopt;
      s.Send(offer.data(), offer.size(), 1000);
      if (offer != Offer(6)) return Bytes{};
      Bytes login(6);
      if (s.RecvExact(login.data(), 6, 3000) != 6) return std::nullopt;
      login.resize(6 + login[5] + 1u);
      if (s.RecvExact(login.data() + 6, login.size() - 6, 3000) != static_cast<int>(login.size() - 6))
        return std::nullopt;
      s.Send(kAccepted.data(), kAccepted.size(), 1000);
      return login;
    });
    while (served.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) driver_.Pump();
    return served.get();
  }
  // The next chunk on the microphone's connection (pumping meanwhile); nothing when it closed.
  std::optional<Bytes> ReadChunk(knet::TcpSocket& s) {
    Bytes count(4);
    if (!ReadPumping(s, count.data(), 4)) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(count[0]) << 24 | count[1] << 16 | count[2] << 8 | count[3];
    if (n > 102396) return Bytes(count);
    Bytes data(n);
    if (n > 0 && !ReadPumping(s, data.data(), n)) return std::nullopt;
    return data;
  }
  bool ReadPumping(knet::TcpSocket& s, BYTE* p, std::size_t n) {
    std::size_t got = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got < n && std::chrono::steady_clock::now() < end) {
      driver_.Pump();
      const int r = s.Recv(p + got, n - got, 10);
      if (r == 0 || r == knet::kError || r == knet::kClosed) return false;
      if (r > 0) got += static_cast<std::size_t>(r);
    }
    return got == n;
  }
  // Whether the microphone's connection was closed by the audio server (bounded).
  bool ClosedByClient(knet::TcpSocket& s, int ms = 3000) {
    BYTE b[4096];
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      driver_.Pump();
      const int r = s.Recv(b, sizeof b, 10);
      if (r == 0 || r == knet::kError) return true;
    }
    return false;
  }

  knet::TcpListener remote_, audio_;
  std::thread session_;
  std::atomic<bool> sessionRun_{false};
};

TEST_F(AudioLinkClient, WithoutASessionThereIsNoMicrophone) {
  Capture('1');
  EXPECT_TRUE(Status(3, 14, 1));
  knet::TcpSocket s;
  EXPECT_EQ(audio_.Accept(s, 300), knet::kTimedOut);
}

TEST_F(AudioLinkClient, SendsTheMicrophoneInChunksUntilStopped) {
  StartSession();
  Capture('1');
  knet::TcpSocket s;
  // The log-in is the session's.
  EXPECT_EQ(AcceptMicrophone(s), Login("kim", "Secret"));
  EXPECT_TRUE(Status(3, 1, 1));
  EXPECT_TRUE(Status(3, 5, 1));
  // A piece handed to the main window goes on the wire as its byte count and its bytes.
  const BYTE marker[] = {0xAB, 0xCD, 0xEF};
  COPYDATASTRUCT cds{10, sizeof marker, const_cast<BYTE*>(marker)};
  ::SendMessage(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  Bytes mp3;
  bool marked = false;
  while (mp3.size() < 16000) {  // two seconds of the microphone
    auto chunk = ReadChunk(s);
    ASSERT_TRUE(chunk.has_value());
    ASSERT_LE(chunk->size(), 102396u);
    if (*chunk == Bytes(marker, marker + 3)) {
      marked = true;
      continue;
    }
    mp3.insert(mp3.end(), chunk->begin(), chunk->end());
  }
  EXPECT_TRUE(marked);
  // The console's stop: the connection closes, the sender reports its end.
  Capture('2');
  EXPECT_TRUE(ClosedByClient(s));
  EXPECT_TRUE(Status(3, 4, 1));
  // What came decodes to the tone captured.
  setenv("KELDRA_AUDIO_SINK", "record", 1);
  kaudio::ReselectSink();
  kaudio::Player* player = kaudio::CreatePlayer();
  ASSERT_TRUE(player->OpenMemoryStream(mp3.data(), mp3.size(), kaudio::kFormatMp3));
  ASSERT_TRUE(player->Play());
  kaudio::RecordPull(44100);
  player->Release();
  EXPECT_NEAR(atest::ToneFrequency(kaudio::RecordTake(), kaudio::kOutputRate), 1000.0, 10.0);
}

// A microphone server that takes the connection but never offers: the log-in waits on the
// sender's thread, while the window and the dispatcher go on serving the local link, and the
// capture stop ends the log-in at once.
TEST_F(AudioLinkClient, AMicrophoneLogInThatGetsNoAnswerLeavesTheLocalLinkServed) {
  StartSession();
  orvex::g_RemoteLinkTimes.clientReadMs = 30000;  // the log-in would wait this long for the offer
  const auto start = std::chrono::steady_clock::now();
  Capture('1');
  knet::TcpSocket held;
  auto accepted = std::async(std::launch::async, [&] { return audio_.Accept(held, 5000) == 0; });
  while (accepted.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) driver_.Pump();
  ASSERT_TRUE(accepted.get());  // the log-in is under way
  EXPECT_TRUE(LocalLinkAnswers(3000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // not held for the 30-s wait
  Capture('2');
  // The log-in gave up at once: no connection (while it was still being made) or no answer.
  EXPECT_THAT(StatusCode(3, 1, 8000), ::testing::AnyOf(17, 18));
  BYTE b[16];
  EXPECT_EQ(held.Recv(b, sizeof b, 3000), 0);  // and closed its connection
}

// The microphone's stop while the server's name is still being looked up (a name server that does
// not answer): the stop returns at once, the log-in ends without a connection, and the answer that
// comes afterwards makes none.
TEST_F(AudioLinkClient, AStopWhileTheServersNameIsLookedUpEndsTheLogInAtOnce) {
  ktest::HeldNameLookup names(knet::LoopbackAddress(), false);
  StartSession("pa-server.example");
  orvex::g_RemoteLinkTimes.connectMs = 30000;  // the connect would wait this long for the name
  names.Hold();
  const int begun = names.Begun();
  Capture('1');
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!names.Entered(begun + 1, 0) && std::chrono::steady_clock::now() < end) driver_.Pump();
  ASSERT_TRUE(names.Entered(begun + 1, 0));  // the sender waits for the name server
  const auto stop = std::chrono::steady_clock::now();
  Capture('2');
  // The log-in's end is told by the window after the stop returned; read before anything else,
  // since a wait for another answer would pass over it.
  EXPECT_EQ(StatusCode(3, 1, 15000), orvex::LOGIN_NO_CONNECTION);
  EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(15));  // not held for the 30-s wait
  EXPECT_EQ(names.Returned(), begun);  // while the look-up was still held
  EXPECT_TRUE(LocalLinkAnswers(5000));  // the window serves the local link again
  ASSERT_TRUE(names.Open());
  knet::TcpSocket s;
  EXPECT_EQ(audio_.Accept(s, 500), knet::kTimedOut);  // no connection, so no log-in
}

TEST_F(AudioLinkClient, ABusyServerAndAServerThatGoesAreReported) {
  StartSession();
  Capture('1');
  knet::TcpSocket busy;
  ASSERT_TRUE(AcceptMicrophone(busy, kBusy).has_value());
  EXPECT_TRUE(Status(3, 20, 1));
  busy.Close();
  Capture('1');
  knet::TcpSocket s;
  ASSERT_TRUE(AcceptMicrophone(s).has_value());
  ASSERT_TRUE(Status(3, 5, 1));
  ASSERT_TRUE(ReadChunk(s).has_value());
  s.Close();  // the server ends the stream
  EXPECT_TRUE(Status(3, 7, 1));
  EXPECT_TRUE(Status(3, 4, 1));
}

TEST_F(AudioLinkClient, NoMicrophoneIsReportedAndTheConnectionGoesAtOnce) {
  struct Case {
    const char* env;
    const char* value;
    BYTE code;  // status class 4
  } cases[] = {
      {"SDL_AUDIODRIVER", "no-such-driver", 3},            // no sound system to capture with
      {"KELDRA_CAPTURE_DEVICE", "no such microphone", 6},  // the named device cannot be opened
  };
  StartSession();
  for (const Case& c : cases) {
    setenv(c.env, c.value, 1);
    Capture('1');
    knet::TcpSocket s;
    ASSERT_TRUE(AcceptMicrophone(s).has_value()) << c.env;
    EXPECT_TRUE(Status(4, c.code, 1)) << c.env;
    EXPECT_TRUE(ClosedByClient(s, 1000)) << c.env;
    atest::UseCaptureFile(dir_ / "mic.raw");
    unsetenv("KELDRA_CAPTURE_DEVICE");
  }
}

}  // namespace
