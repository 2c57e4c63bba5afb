/*
 * Drives the serial port over pseudo-terminal pairs: the port opens the slave path, and the test
 * plays the far end of the line on the master. Environment variables map port numbers to those
 * paths for the length of one test. Received bytes and hang-ups arrive on the watch thread, so
 * they are collected in Received and waited for with Eventually. The callbacks point into that
 * collector, so a port has to be closed before its collector goes out of scope.
 */
#include "platform/serial/serial.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/testkit/testkit.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Polls every millisecond for up to 10 seconds. The condition is tried before the clock is looked
// at, so it gets one more try after the last sleep, even when that sleep ran past the deadline.
template <class Pred>
bool Eventually(Pred pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sets an environment variable for a scope and puts the earlier state back. The optional keeps
// "was not set" apart from "was set but empty", so that an unset variable is removed again.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(std::string n, const std::string& value) : name(std::move(n)) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(name.c_str())) old = v;
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~EnvVar() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

// What a watch thread handed over.
struct Received {
  std::mutex mu;
  Bytes bytes;
  std::size_t largestChunk = 0;
  // Atomic because the tests read it without taking mu.
  std::atomic<int> gone{0};
  // The returned function captures this and runs on the watch thread.
  kserial::SerialPort::DataFn Data() {
    return [this](const unsigned char* d, std::size_t n) {
      std::lock_guard lk(mu);
      bytes.insert(bytes.end(), d, d + n);
      largestChunk = std::max(largestChunk, n);
    };
  }
  kserial::SerialPort::GoneFn Gone() {
    return [this] { ++gone; };
  }
  std::size_t Size() {
    std::lock_guard lk(mu);
    return bytes.size();
  }
};

// Byte i is (7 * i + 3) mod 256: 3, 10, 17 and so on, with 255 at i = 36 and 6 at i = 37. The
// values repeat only after 256 bytes, so lost, doubled or swapped pieces show up in a comparison.
Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
  return b;
}

TEST(SerialNames, PortsByNumberAndName) {
  // A value inherited from the caller's environment would hide the /dev/ttyS2 default.
  unsetenv("KELDRA_COM3");
  EXPECT_EQ(kserial::PortPath(3), "/dev/ttyS2");
  EXPECT_EQ(kserial::PortPath(0), "");
  EnvVar env("KELDRA_COM3", "/tmp/some-line");
  EXPECT_EQ(kserial::PortPath(3), "/tmp/some-line");

  // The whole name has to match: a trailing space, a leading letter or missing digits give 0.
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"COM3", 3},         {"com12", 12}, {"\\\\.\\COM10", 10}, {"COM", 0},  {"COMx", 0},
               {"COM3 ", 0},        {"XCOM3", 0},  {"/dev/ttyUSB0", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(kserial::PortNumber(c.name), c.number) << c.name;
  EXPECT_EQ(kserial::ResolvePortName("com3"), "/tmp/some-line");
  EXPECT_EQ(kserial::ResolvePortName("/dev/ttyUSB0"), "/dev/ttyUSB0");

  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  EnvVar present("KELDRA_COM19", pty.SlavePath());
  // The variable is set but names nothing that exists, which must not be enough for a port to be
  // listed.
  EnvVar missing("KELDRA_COM18", (ktest::TempDir() / "none").string());
  auto ports = kserial::ListPorts(20);
  // Looks for single names instead of comparing the whole list, because the machine may have
  // serial ports of its own.
  EXPECT_NE(std::find(ports.begin(), ports.end(), "COM19"), ports.end());
  EXPECT_EQ(std::find(ports.begin(), ports.end(), "COM18"), ports.end());
}

TEST(SerialPort, LineSettingsAsTheTerminalTakesThem) {
  struct Case {
    kserial::Settings s;
    speed_t speed;
    tcflag_t size;
    bool parity, odd, two;
  } cases[] = {
      {{}, B9600, CS8, false, false, false},
      {{19200, 7, kserial::Parity::Even, kserial::StopBits::Two}, B19200, CS7, true, false, true},
      {{4800, 8, kserial::Parity::Odd, kserial::StopBits::One}, B4800, CS8, true, true, false},
      {{115200, 5, kserial::Parity::None, kserial::StopBits::One}, B115200, CS5, false, false, false},
  };
  for (const auto& c : cases) {
    termios tio{};
    tio.c_lflag = ICANON | ECHO | ISIG;  // a cooked terminal to start from
    tio.c_iflag = IXON | IXOFF | ICRNL;
    tio.c_oflag = OPOST;
    // Starts with the opposite of what most cases want, so that leftovers show. On Linux CS6 | CS7
    // equals CS8: setting CS7 without first clearing the size bits would give 8 data bits.
    tio.c_cflag = CRTSCTS | CS6 | PARENB | CSTOPB;
    ASSERT_TRUE(kserial::MakeLineSettings(c.s, tio)) << c.s.baud;
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.s.baud;
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.s.baud;
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << c.s.baud;
    EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parity) << c.s.baud;
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd) << c.s.baud;
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parity) << c.s.baud;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two) << c.s.baud;
    // Raw: no echo, no line editing, no translation, no flow control; the line's own receiver on.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    // Both bits must be set, hence the comparison with the full mask instead of with 0. CLOCAL
    // makes the terminal ignore the carrier line.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
  }
  // Each entry spoils one field and leaves the rest at the defaults, so a refusal can only come
  // from that field.
  kserial::Settings bad[3];
  bad[0].baud = 0;
  bad[1].baud = 12345;
  bad[2].dataBits = 9;
  for (const auto& s : bad) {
    termios tio{};
    EXPECT_FALSE(kserial::MakeLineSettings(s, tio));
  }
}

TEST(SerialPort, OpensByNumberAndRefusesSettingsTheLineCannotTake) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  EnvVar env("KELDRA_COM4", pty.SlavePath());
  {
    // This port must be destroyed at the end of the block, since the opens further down need the
    // same device and a port is exclusive.
    kserial::Settings s;
    s.baud = 19200;
    s.stopBits = kserial::StopBits::Two;
    kserial::SerialPort port;
    ASSERT_TRUE(port.Open(4, s));
    EXPECT_EQ(port.Path(), pty.SlavePath());
    termios tio{};  // a pty keeps 8 bits without parity whatever is asked; rate and stop bits stay
    ASSERT_EQ(tcgetattr(port.NativeHandle(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    // DTR/RTS on a pty (which has no modem lines) are not an error.
    EXPECT_TRUE(port.SetDtr(false));
    EXPECT_TRUE(port.SetRts(true));
    s.baud = 9600;
    EXPECT_TRUE(port.Configure(s));
    ASSERT_EQ(tcgetattr(port.NativeHandle(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
  }
  // Refused settings fail the open and leave the device free.
  kserial::Settings bad;
  bad.baud = 12345;
  kserial::SerialPort port;
  EXPECT_FALSE(port.Open(4, bad));
  EXPECT_EQ(port.LastError(), EINVAL);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(port.Open(4));
}

TEST(SerialPort, MissingDevicesNonTerminalsAndPortsInUseAreRefused) {
  ktest::TempDir dir;
  ktest::WriteFile(dir / "plain", "x");
  kserial::SerialPort port;
  // One port object is used for all the refusals, so a failed open must leave it fit for the next
  // try.
  EXPECT_FALSE(port.OpenPath((dir / "missing").string()));
  EXPECT_EQ(port.LastError(), ENOENT);
  EXPECT_FALSE(port.OpenPath((dir / "plain").string()));
  EXPECT_EQ(port.LastError(), ENOTTY);
  EXPECT_FALSE(port.Open(0));

  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  kserial::SerialPort first, second;
  ASSERT_TRUE(first.OpenPath(pty.SlavePath()));
  // Both opens come from one process. An flock belongs to the open file description, not to the
  // process, so it keeps the second one out here too.
  EXPECT_FALSE(second.OpenPath(pty.SlavePath()));  // exclusive
  EXPECT_EQ(second.LastError(), EBUSY);
  first.Close();
  EXPECT_TRUE(second.OpenPath(pty.SlavePath()));  // free again after a close
  second.Close();
  EXPECT_TRUE(first.OpenPath(pty.SlavePath()));  // and again: the exclusive mode went with it
}

TEST(SerialPort, WatchThreadHandsOverReceivedBytesAndWritesReachTheLine) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  ASSERT_TRUE(pty.WriteMaster(Bytes{1, 2, 3}));  // waiting before the open: purged by it
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.SlavePath()));
  Received rx;
  ASSERT_TRUE(port.StartWatch(rx.Data(), rx.Gone()));
  EXPECT_FALSE(port.StartWatch(rx.Data()));  // one watch thread per open

  // More than two chunks of 2048 bytes, so the data needs at least three callbacks and their order
  // is tested as well.
  Bytes big = Pattern(5000);
  ASSERT_TRUE(pty.WriteMaster(big));
  // Waits for "at least" so that surplus bytes end the wait and then fail the comparison below.
  ASSERT_TRUE(Eventually([&] { return rx.Size() >= big.size(); }));
  {
    // The watch thread is still running and may append.
    std::lock_guard lk(rx.mu);
    EXPECT_EQ(rx.bytes, big);
    EXPECT_LE(rx.largestChunk, kserial::SerialPort::kChunk);
  }

  // The zero bytes inside the frame would cut it short if it were handled as text.
  Bytes frame = {0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x61, 0x22, 0x00, 0x8E, 0x95};
  EXPECT_EQ(port.Write(frame.data(), frame.size()), kserial::WriteResult::Written);
  EXPECT_EQ(pty.ReadMaster(frame.size(), 2000), frame);
  EXPECT_EQ(rx.gone, 0);

  port.Close();
  EXPECT_EQ(port.Write(frame.data(), frame.size()), kserial::WriteResult::NotOpen);
  port.Close();  // again: nothing
}

TEST(SerialPort, ReadsWithoutAWatchThread) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.SlavePath()));
  unsigned char buf[16];
  // Nothing has been sent yet: the read has to return 0 at once instead of waiting.
  EXPECT_EQ(port.Read(buf, sizeof buf), 0);
  ASSERT_TRUE(pty.WriteMaster(Bytes{9, 8, 7}));
  int n = 0;
  // A read takes the bytes out of the driver, so n keeps the count of the one that succeeded; all
  // three bytes are expected from that single read.
  ASSERT_TRUE(Eventually([&] { return (n = port.Read(buf, sizeof buf)) != 0; }));
  EXPECT_EQ(Bytes(buf, buf + n), (Bytes{9, 8, 7}));
}

TEST(SerialPort, VanishedDeviceIsReportedOnceAndWritesSayGone) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.SlavePath()));
  Received rx;
  ASSERT_TRUE(port.StartWatch(rx.Data(), rx.Gone()));
  // Nothing checks whether this byte still arrives; the test is about the hang-up that follows it.
  ASSERT_TRUE(pty.WriteMaster(Bytes{0x42}));
  pty.CloseMaster();  // the adapter is pulled
  ASSERT_TRUE(Eventually([&] { return rx.gone == 1; }));
  EXPECT_TRUE(port.IsGone());
  EXPECT_TRUE(port.IsOpen());  // until its owner closes it
  unsigned char b = 1;
  EXPECT_EQ(port.Write(&b, 1), kserial::WriteResult::Gone);
  unsigned char buf[4];
  // -1 sets a vanished device apart from an idle line, which reads as 0.
  EXPECT_EQ(port.Read(buf, sizeof buf), -1);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  // Leaves time for a wrong second report to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(rx.gone, 1);
}

// Close runs on the watch thread itself here, where waiting for that thread to end would never
// finish. The later reopen is polled, as the device need not be free at the moment IsOpen turns
// false.
TEST(SerialPort, ClosingFromTheCallbackOrWhileBlockedEnds) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.SlavePath()));
  std::atomic<int> calls{0};
  ASSERT_TRUE(port.StartWatch([&](const unsigned char*, std::size_t) {
    // Counted before the close, so the count is in place once the test thread sees the port
    // closed.
    ++calls;
    port.Close();  // the owner's callback closes the port (as on a fatal frame)
  }));
  ASSERT_TRUE(pty.WriteMaster(Bytes{1}));
  ASSERT_TRUE(Eventually([&] { return !port.IsOpen(); }));
  // The pair holds a slave descriptor of its own, so the master still accepts a byte with the port
  // closed; the callback must not see it.
  ASSERT_TRUE(pty.WriteMaster(Bytes{2}));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, 1);
  // The device is released: it opens again, and a watch blocked on an idle line ends at Close.
  ASSERT_TRUE(Eventually([&] { return port.OpenPath(pty.SlavePath()); }));
  Received rx;
  ASSERT_TRUE(port.StartWatch(rx.Data(), rx.Gone()));
  port.Close();
  // Closing the port is not a vanished device, so the gone callback stays silent.
  EXPECT_EQ(rx.gone, 0);
}

TEST(SerialPort, AWriteTheLineDoesNotTakeTimesOut) {
  kserial::PtyPair pty;
  ASSERT_TRUE(pty.Open());
  kserial::Settings s;
  // The time-out becomes 1048576 * 0 + 50 = 50 ms. The default of 4 ms per byte would allow this
  // write about 70 minutes, and two zeros would mean no time-out at all.
  s.writeMsPerByte = 0;
  s.writeConstantMs = 50;
  kserial::SerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.SlavePath(), s));
  Bytes big = Pattern(1 << 20);  // nobody reads the master: the line fills up
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Write(big.data(), big.size()), kserial::WriteResult::TimedOut);
  // Far above the 50 ms, to leave room for a slow machine while still catching a write that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

}  // namespace
