// The built Orvex in a temporary installation, with the controller simulator on a pty as its
// serial line and this test playing the console on the local link (real clock, bounded waits).
// Also the server ended by the system's signals, a serial device that cannot be opened, and a PC
// without a sound card.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audioserver/tests/datagram.h"
#include "common/wire/LinkFrame.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"
#include "platform/sys/signals.h"
#include "platform/testkit/testkit.h"
#include "sim/controller/sim_process.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes D(BYTE kind, Bytes payload) { return orvextest::LinkDatagram(kind, 0, payload); }

// How long the server may take to end once asked. Its own orderly end takes milliseconds, but the
// wait also covers the rest of its start-up (a request may come before it has finished) and the
// end of the process: a sanitized build runs several times slower on a loaded machine, and
// ThreadSanitizer pauses a second at exit. A bound, not a speed target.
constexpr int kEndMs = 30000;

// The counter of a "status" line of the simulator ("name=value").
long Counter(const std::string& status, const std::string& name) {
  auto at = status.find(name + "=");
  return at == std::string::npos ? -100 : std::strtol(status.c_str() + at + name.size() + 1, nullptr, 10);
}

class OrvexSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "0"}));
    setenv("KELDRA_COM3", sim_.DevicePath().c_str(), 1);
    setenv("KELDRA_COM7", (dir_ / "no-such-tty").c_str(), 1);  // a device that is not there
    ASSERT_TRUE(console_.Open() && console_.BindLocalLink(4101));
    ASSERT_TRUE(sender_.Open() && sender_.BindLocalLink(0));
    ASSERT_TRUE(debug_.Open() && debug_.BindLocalLink(9600));  // the server's debug text
    ksys::RealLauncher launcher;
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = dir_.str();
    r.hidden = true;
    // Its standard error into a file of the test's own (the launcher hands on this process's), or
    // into the test's pipe.
    const int saved = ::dup(2);
    const int err = PipedStandardError() ? ::dup(stderr_.WriteEnd())
                                         : ::open((dir_ / "orvex.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    stderr_.CloseWriteEnd();
    ASSERT_GE(err, 0);
    ::dup2(err, 2);
    auto started = launcher.Launch(r);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(err);
    ASSERT_TRUE(started.started);
    pid_ = started.pid;
  }
  void TearDown() override {
    if (pid_ > 0) ksys::EndProcess(pid_, 2000);
    sim_.Stop();
  }
  virtual bool PipedStandardError() const { return false; }

  void Send(const Bytes& d) { sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), 4100); }
  // The next datagram of this kind to the console within the time given.
  std::optional<Bytes> Next(BYTE kind, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(4096);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return std::nullopt;
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, static_cast<int>(left));
      if (n > 0 && buf[0] == kind) return Bytes(buf.begin(), buf.begin() + n);
    }
  }
  // Waits for the server to end; its exit status, or -1.
  int Ended(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (auto status = ksys::ChildExitStatus(pid_)) {
        pid_ = -1;
        return *status;
      }
      ::usleep(10000);
    }
    return -1;
  }

  // The debug texts received within the time given.
  std::vector<std::string> DebugTexts(int ms) {
    std::vector<std::string> out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[2048];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return out;
      int n = debug_.RecvFrom(buf, sizeof buf, nullptr, static_cast<int>(left));
      if (n > 0) out.emplace_back(buf, strnlen(buf, static_cast<std::size_t>(n)));
    }
  }
  // Up: its first status report to the console.
  bool Up() { return Next(0x36, 10000).has_value(); }
  // Started: its start-up has ended and its window's loop runs (the report that the remote
  // clients' server listens goes out from that loop).
  bool Started() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      auto status = Next(0x36, 1000);
      if (status && status->size() >= 11 && (*status)[8] == 1 && (*status)[9] == 1) return true;
    }
    return false;
  }

  ktest::TempDir dir_;
  zornsim::SimProcess sim_;
  knet::UdpSocket console_, sender_, debug_;
  int pid_ = -1;
  ktest::DrainedPipe stderr_;
};

TEST_F(OrvexSystem, RelaysBetweenConsoleAndControllerAndQuitsOnRequest) {
  // Up and running: the audio is reported not ready (there are no players yet).
  auto status = Next(0x36, 10000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Orvex.cfg"));  // the default was written

  // The console asks for the controller's port.
  auto opened = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {  // the receiver may still be starting
      Send(D(0x23, {3}));
      if (auto a = Next(0x23, 1000)) return a;
    }
    return std::optional<Bytes>();
  }();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, (Bytes{0x23, 0, 0, 0, 0, 0, 0, 1, 0}));

  // A command to the controller, and its acknowledgement back.
  Bytes command = klink::BuildControllerFrame(0x20, 0x41, Bytes{3, 50});
  Send(D(0x20, command));
  EXPECT_EQ(Next(0x20), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 1, 0}));
  auto data = Next(0x21);
  ASSERT_TRUE(data.has_value());
  ASSERT_GE(data->size(), 8 + 8u);
  EXPECT_EQ((*data)[7], data->size());
  EXPECT_EQ((*data)[8 + 6], 0x60);
  EXPECT_EQ((*data)[8 + 7], 0x41);

  // Frames the controller sends of its own accord (a fire input) reach the console as well.
  EXPECT_EQ(sim_.Command("fire 0 3 on"), "ok");
  auto event = Next(0x21);
  ASSERT_TRUE(event.has_value());
  EXPECT_TRUE(klink::IsControllerFrame(event->data() + 8, event->size() - 8));

  // Every frame the controller sent was acknowledged on the line, the last with its sequence.
  std::string counters;
  for (int i = 0; i < 50; ++i) {
    counters = sim_.Command("status");
    if (Counter(counters, "linkacks") == Counter(counters, "framesout")) break;
    ::usleep(20000);
  }
  EXPECT_GE(Counter(counters, "framesout"), 2) << counters;
  EXPECT_EQ(Counter(counters, "linkacks"), Counter(counters, "framesout")) << counters;
  EXPECT_EQ(Counter(counters, "commands"), 1) << counters;

  // A second server started meanwhile finds the first and ends at once.
  ksys::ProcessRequest again;
  again.program = ORVEX_PROGRAM;
  again.argv = {ORVEX_PROGRAM};
  again.folder = dir_.str();
  again.hidden = true;
  auto second = ksys::RealLauncher().Launch(again);
  ASSERT_TRUE(second.started);
  std::optional<int> secondStatus;
  for (int i = 0; i < 300 && !(secondStatus = ksys::ChildExitStatus(second.pid)); ++i) ::usleep(10000);
  EXPECT_EQ(secondStatus, 0);
  if (!secondStatus) ksys::EndProcess(second.pid, 1000);
  Send(D(0x24, {}));
  EXPECT_EQ(Next(0x24), (Bytes{0x24, 0, 0, 0, 0, 0, 0, 1, 3}));  // the first one still serves

  // The console closes: so does the server.
  Send(D(0x16, {1}));
  EXPECT_EQ(Ended(kEndMs), 0);
}

TEST_F(OrvexSystem, ASerialDeviceThatCannotBeOpenedIsReportedWithItsPathAndReasonOnce) {
  ASSERT_TRUE(Up());
  const std::string line = "serial port COM7 (" + (dir_ / "no-such-tty").string() +
                           ") cannot be opened: No such file or directory";
  // Asked twice, as the console asks again every few seconds (the first ask repeated while the
  // server's receiver may still be starting).
  int answers = 0;
  for (int attempt = 0; attempt < 4 && answers < 2; ++attempt) {
    Send(D(0x23, {7}));
    if (auto answer = Next(0x23, 1000)) {
      ++answers;
      EXPECT_EQ(answer->back(), 1);  // not opened
    }
  }
  ASSERT_EQ(answers, 2);
  const std::vector<std::string> texts = DebugTexts(300);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), line), 1) << (texts.empty() ? "no debug text" : texts.front());
  const std::string err = ktest::ReadFile(dir_ / "orvex.err");
  const std::size_t at = err.find(line + "\n");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "reported twice: " << err;
}

// The server as it runs on a PC without a sound card (many servers and virtual machines): no
// KELDRA_AUDIO_SINK, so its output looks for the sound device, finds none and plays into the
// recording sink, which writes what it plays into a file of the test.
class OrvexWithoutSoundCard : public OrvexSystem {
 protected:
  void SetUp() override {
    if (atest::HasPlaybackDevice())
      GTEST_SKIP() << "this PC has a sound card (a playback device in /dev/snd): the test is for a PC without one";
    const char* sink = std::getenv("KELDRA_AUDIO_SINK");
    const std::optional<std::string> saved = sink ? std::optional<std::string>(sink) : std::nullopt;
    unsetenv("KELDRA_AUDIO_SINK");
    setenv("KELDRA_AUDIO_RECORD_FILE", (dir_ / "heard.raw").c_str(), 1);
    OrvexSystem::SetUp();
    unsetenv("KELDRA_AUDIO_RECORD_FILE");
    if (saved) setenv("KELDRA_AUDIO_SINK", saved->c_str(), 1);
  }
};

TEST_F(OrvexWithoutSoundCard, PlaysAFileIntoTheRecordingSinkAndReportsItsEnd) {
  atest::WriteWav(dir_ / "tone.wav", 44100, 2, 44100, 0.5f, 0.5f);  // one second
  ASSERT_TRUE(Up());
  // The receiver answers: the play below is sent once.
  bool answered = false;
  for (int attempt = 0; attempt < 10 && !answered; ++attempt) {
    Send(D(0x24, {}));
    answered = Next(0x24, 1000).has_value();
  }
  ASSERT_TRUE(answered);

  // Player 1 plays the file: accepted, not refused as audio-not-ready.
  const std::string path = (dir_ / "tone.wav").string();
  Bytes play = {0, 18, static_cast<BYTE>((2 * path.size()) >> 8), static_cast<BYTE>(2 * path.size())};
  for (char c : path) play.insert(play.end(), {static_cast<BYTE>(c), 0});
  Send(D(0x90, play));
  std::optional<Bytes> answer;
  while (!answer) {
    auto d = Next(0x90, 5000);
    if (!d) break;
    if (d->size() == 9) answer = d;
  }
  ASSERT_TRUE(answer.has_value()) << ktest::ReadFile(dir_ / "orvex.err");
  EXPECT_EQ(*answer, (Bytes{0x90, 0, 0, 0, 0, 0, 0, 1, 0}));

  // Its end is reported (length 1 s, position 1 s) once the second has played.
  std::optional<Bytes> end;
  while (!end) {
    auto d = Next(0x90, 15000);
    if (!d) break;
    if (d->size() == 16 && (*d)[9] == 0x16) end = d;
  }
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, (Bytes{0x90, 0, 0, 0, 0, 0, 0, 8, 0, 0x16, 0, 4, 0, 1, 0, 1}));

  // The second was played into the recording sink, at its level.
  std::vector<float> heard;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (atest::SoundingFrames(heard) < 44100 && std::chrono::steady_clock::now() < until) {
    ::usleep(100000);
    heard = atest::ReadRecording(dir_ / "heard.raw");
  }
  EXPECT_EQ(atest::SoundingFrames(heard), 44100u);
  const auto loud = std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0.0f; });
  ASSERT_NE(loud, heard.end());
  EXPECT_NEAR(*loud, 0.5f, 1e-3);

  // The server said where its sound goes, and the sound system's own messages stayed off its
  // standard error.
  const std::string err = ktest::ReadFile(dir_ / "orvex.err");
  EXPECT_NE(err.find("playing into the recording sink"), std::string::npos) << err;
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

class OrvexEndSignal : public OrvexSystem, public ::testing::WithParamInterface<int> {};

TEST_P(OrvexEndSignal, ClosesTheServerInOrder) {
  ASSERT_TRUE(Started());
  ASSERT_EQ(::kill(pid_, GetParam()), 0);
  EXPECT_EQ(Ended(kEndMs), 0);  // its own end, not the signal's
}

INSTANTIATE_TEST_SUITE_P(Signals, OrvexEndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(ksys::ShutdownSignalName(info.param)); });

// Its standard error a pipe whose reader goes (Ctrl+C on `... | tee` ends tee first): the line
// about the signal is lost, and the server still closes in order.
class OrvexStandardErrorGone : public OrvexSystem {
 protected:
  bool PipedStandardError() const override { return true; }
};

TEST_F(OrvexStandardErrorGone, CtrlCStillClosesTheServerInOrder) {
  ASSERT_TRUE(Started());
  stderr_.CloseReadEnd();
  ASSERT_EQ(::kill(pid_, SIGINT), 0);
  EXPECT_EQ(Ended(kEndMs), 0);
}

}  // namespace
