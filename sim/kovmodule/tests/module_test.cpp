// The link module simulator: the frames it answers and the control lines tests drive it with,
// in this process and as the program on its pty.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/testsupport/kov_test_frames.h"
#include "platform/serial/serial.h"
#include "sim/controller/sim_process.h"
#include "sim/kovmodule/module.h"

namespace {

using kovsim::Bytes;

using kovtest::Neg;

// A key command frame as the setup tool writes it (24 bytes).
Bytes ToolFrame(int module, int channel, const Bytes& command) { return kovtest::ModuleFrame(module, channel, command); }

const Bytes kPlay = {0xFE, 0x03, 0x10, 0x20, 0x31};
const Bytes kAnswer = {0xFE, 0x05, 0x10, 0x00, 0x01, 0x00, 0x07};

TEST(KovModule, ADeviceAnswersAKeyCommandFiveBytesAFrame) {
  kovsim::Module m;
  EXPECT_EQ(m.Control("device 1 2 FE 05 10 00 01 00 07").reply, "ok");
  Bytes noise = {0x00, 0x5D};
  const Bytes cmd = ToolFrame(1, 2, kPlay);
  noise.insert(noise.end(), cmd.begin(), cmd.end());
  // In two pieces, after noise.
  EXPECT_TRUE(m.Feed(noise.data(), 10).empty());
  std::vector<Bytes> out = m.Feed(noise.data() + 10, noise.size() - 10);
  ASSERT_EQ(out.size(), 2u);
  const Bytes first = {0x5B, 0x00, 0x10, 0x02, 0x01, 0x00, 0x82, 0x00, 0x07, 0x00, 0x10, 0x02, 0x00, 0x04,
                       Neg(0x10 + 0x02 + 0x01 + 0x82 + 0x07 + 0x10 + 0x02 + 0x04), 0x02, 0x00,
                       0xFE, 0x05, 0x10, 0x00, 0x01, Neg(0x02 + 0xFE + 0x05 + 0x10 + 0x01), 0x5D};
  EXPECT_EQ(out[0], first);
  ASSERT_EQ(out[1].size(), 15u + 2 + 2 + 2);  // the last two bytes: count 4
  EXPECT_EQ(out[1][8], 4);
  EXPECT_EQ(out[1][7], 1);  // its own sequence
  EXPECT_EQ(m.Control("last 1 2").reply.substr(0, 8), "5B 00 10");
  EXPECT_EQ(m.Control("status").reply, "frames 1 bad 0 answers 1");
  // A channel without a device, a Trell channel and a broken frame get nothing.
  Bytes broken = ToolFrame(1, 2, kPlay);
  broken[22] ^= 1;
  for (const Bytes& f : {ToolFrame(1, 3, kPlay), ToolFrame(1, 8, kPlay), broken}) EXPECT_TRUE(m.Feed(f.data(), f.size()).empty());
  EXPECT_EQ(m.Control("status").reply, "frames 3 bad 1 answers 1");
}

TEST(KovModule, TakesUserCommandsOfEachLengthAndTheTrellShortForm) {
  kovsim::Module m;
  // A user command frame: length n, the n bytes, the check at 22 (bytes up to 21 left over).
  auto user = [](const Bytes& data) {
    Bytes f = kovtest::ModuleFrame(0, 2, data);
    f[8] = static_cast<std::uint8_t>(data.size());
    f[14] = 0;
    unsigned h = 0;
    for (int i = 2; i < 14; ++i) h += f[i];
    f[14] = Neg(h);
    const std::uint8_t check = f[15 + 2 + data.size()];
    f.resize(15 + 2 + data.size());
    f.resize(22, 0xAA);
    f.insert(f.end(), {check, 0x5D});
    return f;
  };
  for (const Bytes& data : {Bytes{0x0A}, Bytes{0x0A, 0xFF, 0x7E, 0x5C}, Bytes{1, 2, 3, 4, 5}}) {
    const Bytes f = user(data);
    ASSERT_EQ(f.size(), 24u);
    EXPECT_TRUE(m.Feed(f.data(), f.size()).empty());
    std::string hex;
    for (std::uint8_t b : data) {
      char h[4];
      std::snprintf(h, sizeof h, "%02X ", b);
      hex += h;
    }
    EXPECT_EQ(m.Control("last 0 2").reply.substr(51, hex.size()), hex);
  }
  EXPECT_EQ(m.Control("status").reply, "frames 3 bad 0 answers 0");
  // The key command of a Trell channel: type and key code, check and ']' at 19 and 20 and again
  // at 22 and 23.
  Bytes shortForm = kovtest::ModuleFrame(0, 8, {0x10, 0x20});
  shortForm.insert(shortForm.end(), {0x00, shortForm[19], 0x5D});
  ASSERT_EQ(shortForm.size(), 24u);
  EXPECT_TRUE(m.Feed(shortForm.data(), shortForm.size()).empty());
  EXPECT_EQ(m.Control("status").reply, "frames 4 bad 0 answers 0");
}

TEST(KovModule, ControlLines) {
  kovsim::Module m;
  struct Case {
    const char* line;
    const char* reply;
    std::size_t frames;
  } cases[] = {
      {"", "error empty line", 0},
      {"device 4 0 FE", "error usage: device <module 0-3> <channel 0-11> <hex>...|none", 0},
      {"device 0 0 FE 05 10 00 01 00 07", "ok", 0},
      {"answer 0 0", "ok", 2},
      {"answer 0 1", "error usage: answer <module> <channel> (a device)", 0},
      {"device 0 0 none", "ok", 0},
      {"answer 0 0", "error usage: answer <module> <channel> (a device)", 0},
      {"raw 5B 5D 00", "ok", 1},
      {"raw 5G", "error usage: raw <hex>...", 0},
      {"last 0 0", "none", 0},
      {"bogus", "error unknown command", 0},
  };
  for (const Case& c : cases) {
    kovsim::Module::ControlResult r = m.Control(c.line);
    EXPECT_EQ(r.reply, c.reply) << c.line;
    EXPECT_EQ(r.frames.size(), c.frames) << c.line;
  }
  EXPECT_TRUE(m.Control("quit").quit);
}

TEST(KovModuleProgram, AnswersOnItsPty) {
  zornsim::SimProcess sim;
  ASSERT_TRUE(sim.Start(KOVSIM_PROGRAM, {"--pty"}));
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(sim.DevicePath()));
  EXPECT_EQ(sim.Command("device 0 1 FE 05 10 00 01 00 07"), "ok");
  const Bytes cmd = ToolFrame(0, 1, kPlay);
  ASSERT_EQ(port.Write(cmd.data(), cmd.size()), kserial::WriteResult::Written);
  Bytes got;
  for (int i = 0; i < 200 && got.size() < 45; ++i) {
    unsigned char buf[256];
    const int n = port.Read(buf, sizeof buf);
    if (n > 0) got.insert(got.end(), buf, buf + n);
    ::usleep(10000);
  }
  ASSERT_EQ(got.size(), 24u + 21u);
  EXPECT_EQ(Bytes(got.begin() + 17, got.begin() + 22), (Bytes{0xFE, 0x05, 0x10, 0x00, 0x01}));
  EXPECT_EQ(sim.Command("status"), "frames 1 bad 0 answers 1");
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
