// zorn-sim as a program on a pty line, driven the way the audio server and a test would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial.h"
#include "platform/testkit/testkit.h"
#include "sim/controller/frames.h"
#include "sim/controller/sim_process.h"
#include "sim/controller/tests/codes.h"

namespace {

using zornsim::Bytes;
using zornsim::CtrlFrame;

// Collects the frames that come out of a line, whatever its reads look like.
class FrameSink {
 public:
  explicit FrameSink(std::function<Bytes(int timeoutMs)> read) : read_(std::move(read)) {}
  // Frames until `count` came or timeoutMs passed.
  std::vector<CtrlFrame> Take(std::size_t count, int timeoutMs) {
    std::vector<CtrlFrame> out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    CtrlFrame f;
    while (out.size() < count) {
      while (out.size() < count && reader_.Next(f)) out.push_back(f);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (out.size() >= count || left.count() <= 0) break;
      reader_.Feed(read_(static_cast<int>(left.count())));
    }
    return out;
  }

 private:
  std::function<Bytes(int)> read_;
  zornsim::FrameReader reader_;
};

using zornsimtest::Codes;

// One control line over the Unix socket; its reply.
std::string SocketCommand(const std::string& path, const std::string& line) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return "no connection";
  }
  std::string l = line + "\n";
  [[maybe_unused]] auto w = ::write(fd, l.data(), l.size());
  std::string reply;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') reply += c;
  ::close(fd);
  return reply;
}

// The audio server's side of the line: a pty whose slave the simulator opens as its port.
TEST(ZornSim, AnswersCommandsOnAPortTakesEventsAndGoesSilent) {
  ktest::TempDir dir;
  kserial::PtyPair line;
  ASSERT_TRUE(line.Open());
  const std::string sock = (dir / "zorn.sock").string();
  zornsim::SimProcess sim;
  ASSERT_TRUE(sim.Start(ZORN_SIM_PROGRAM, {"--port", line.SlavePath(), "--control", sock, "--alive-ms", "0"}));
  EXPECT_EQ(sim.DevicePath(), line.SlavePath());
  FrameSink rx([&](int ms) {
    Bytes b = line.ReadMaster(4096, std::min(ms, 20));
    return b;
  });

  // A state request as the audio server writes it, with the zero byte some commands trail and
  // a line-noise byte: acknowledged with its sequence, then the state answers.
  Bytes cmd = zornsim::EncodeCtrlFrame(0x77, 0x3C, {});
  cmd.push_back(0x00);
  cmd.insert(cmd.begin(), 0x13);
  ASSERT_TRUE(line.WriteMaster(cmd));
  auto got = rx.Take(12, 3000);
  EXPECT_EQ(Codes(got), "60 56 56 56 56 56 56 56 56 56 56 6B");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].seq, 0x3C);
  // The audio server acknowledges each of them on the line.
  for (const auto& f : got) ASSERT_TRUE(line.WriteMaster(zornsim::EncodeLinkAck(f.seq)));

  // A frame in two writes; a table key request.
  cmd = zornsim::EncodeCtrlFrame(0x71, 0x3D, {});
  ASSERT_TRUE(line.WriteMaster(cmd.data(), 3));
  ASSERT_TRUE(line.WriteMaster(cmd.data() + 3, cmd.size() - 3));
  got = rx.Take(2, 3000);
  ASSERT_EQ(Codes(got), "60 57");
  EXPECT_EQ(got[1].payload.size(), 134u);

  // Events from standard input and from the control socket.
  EXPECT_EQ(sim.Command("epmic on"), "ok");
  got = rx.Take(1, 3000);
  ASSERT_EQ(Codes(got), "5C");
  EXPECT_EQ(got[0].payload, Bytes{0});
  EXPECT_EQ(SocketCommand(sock, "fire 0 3 on"), "ok");
  got = rx.Take(1, 3000);
  ASSERT_EQ(Codes(got), "56");
  EXPECT_EQ(got[0].payload, (Bytes{0, 0, 0x04, 0x08, 0x00}));
  EXPECT_EQ(SocketCommand(sock, "rm 5 0 on").rfind("error", 0), 0u);
  std::string status = SocketCommand(sock, "status");
  EXPECT_NE(status.find("commands=2"), std::string::npos) << status;
  EXPECT_NE(status.find("linkacks=12"), std::string::npos) << status;

  // Silent: a command goes unanswered; answered again once the silence ends.
  EXPECT_EQ(sim.Command("silence on"), "ok");
  ASSERT_TRUE(line.WriteMaster(zornsim::EncodeCtrlFrame(0x72, 0x3E, {})));
  EXPECT_TRUE(rx.Take(1, 300).empty());
  EXPECT_EQ(sim.Command("silence off"), "ok");
  ASSERT_TRUE(line.WriteMaster(zornsim::EncodeCtrlFrame(0x72, 0x3F, {})));
  got = rx.Take(2, 3000);
  ASSERT_EQ(Codes(got), "60 69");
  EXPECT_EQ(got[0].seq, 0x3F);

  EXPECT_EQ(sim.Stop(), 0);
}

// With a pty of its own, the simulator prints the slave path, which a program opens as its
// serial port; the keep-alive keeps coming at its period.
TEST(ZornSim, ServesAPtyOfItsOwnWithKeepAlives) {
  zornsim::SimProcess sim;
  ASSERT_TRUE(sim.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "50"}));
  ASSERT_EQ(sim.DevicePath().rfind("/dev/pts/", 0), 0u) << sim.DevicePath();

  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(sim.DevicePath()));
  std::mutex mu;
  Bytes in;
  ASSERT_TRUE(port.StartWatch([&](const unsigned char* d, std::size_t n) {
    std::lock_guard lk(mu);
    in.insert(in.end(), d, d + n);
  }));
  FrameSink rx([&](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    std::lock_guard lk(mu);
    Bytes b;
    b.swap(in);
    return b;
  });
  auto got = rx.Take(3, 3000);
  ASSERT_EQ(Codes(got), "61 61 61");
  EXPECT_TRUE(got[0].payload.empty());

  Bytes cmd = zornsim::EncodeCtrlFrame(0x73, 0x01, {2});
  ASSERT_EQ(port.Write(cmd.data(), cmd.size()), kserial::WriteResult::Written);
  std::vector<CtrlFrame> answers;
  for (int i = 0; i < 20 && answers.size() < 2; ++i)
    for (auto& f : rx.Take(1, 1000))
      if (f.code != 0x61) answers.push_back(f);
  ASSERT_EQ(Codes(answers), "60 58");
  EXPECT_EQ(answers[1].payload[0], 2);

  EXPECT_EQ(sim.Command("alive 0"), "ok");
  port.Close();
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(ZornSim, EndsWhenItsPortVanishesAndRefusesBadArguments) {
  kserial::PtyPair line;
  ASSERT_TRUE(line.Open());
  zornsim::SimProcess sim;
  ASSERT_TRUE(sim.Start(ZORN_SIM_PROGRAM, {"--port", line.SlavePath(), "--alive-ms", "0"}));
  line.CloseMaster();
  EXPECT_EQ(sim.Stop(5000), 3);  // it ended by itself on the vanished line

  zornsim::SimProcess bad;
  EXPECT_FALSE(bad.Start(ZORN_SIM_PROGRAM, {"--pty", "--port", "COM1"}));
  EXPECT_FALSE(bad.Start(ZORN_SIM_PROGRAM, {"--port", (ktest::TempDir() / "none").string()}));
}

// Started by a test that dies, the simulator would serve its pty forever: without a control socket
// the end of its standard input ends it; with one it goes on (the demo runs it so).
TEST(ZornSim, EndsWithItsStandardInputUnlessItHasAControlSocket) {
  ktest::TempDir dir;
  const std::string sock = (dir / "sim.sock").string();
  for (bool control : {false, true}) {
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    std::vector<std::string> args{ZORN_SIM_PROGRAM, "--pty", "--alive-ms", "0"};
    if (control) args.insert(args.end(), {"--control", sock});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, ZORN_SIM_PROGRAM, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(in[1]);
    int status = -1;
    pid_t done = 0;
    const int tries = control ? 50 : 300;  // it stays: half a second shows it
    for (int i = 0; i < tries && done == 0; ++i) {
      done = ::waitpid(pid, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (control) {
      EXPECT_EQ(done, 0) << "ended without its standard input although it has a control socket";
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &status, 0);
    } else {
      ASSERT_EQ(done, pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
}

}  // namespace
