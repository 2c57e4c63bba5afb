/*
 * Maps COM names to device paths, runs a tty as a raw serial line, and offers a pseudo-terminal
 * pair whose master end plays the device. OpenPath prepares a descriptor completely and then
 * publishes it in a shared State; the other port methods fetch that State through Current() under
 * mu_ and do their device work under its io mutex. A watch thread holds the same State, reads
 * without taking io, and hands bytes to a callback until it is stopped or the device vanishes.
 * Close first detaches the State from the port, then stops the thread, and closes the descriptor
 * last.
 */
#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/sys/diag.h"

namespace kserial {

namespace {

// The steady clock does not jump when the system time is set, so deadlines built on it hold.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// termios takes speed constants, not plain numbers, hence the table. A rate that is not listed,
// such as 14400, returns false and leaves out untouched.
bool SpeedFor(unsigned baud, speed_t& out) {
  static const struct {
    unsigned baud;
    speed_t speed;
  } kRates[] = {
      {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
      {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
      {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
      {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
      {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& r : kRates)
    if (r.baud == baud) {
      out = r.speed;
      return true;
    }
  return false;
}

// Errors by which a device tells that it is no longer there.
bool IsGoneError(int e) { return e == EIO || e == ENXIO || e == ENODEV || e == EPIPE || e == EBADF; }

bool ModemLine(int fd, int bit, bool on) {
  // These requests set or clear just the bits given, so changing DTR leaves RTS as it is.
  int r = ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
  // A pty has no modem lines: that is not a failure of the port.
  return r == 0 || errno == ENOTTY || errno == EINVAL;
}

// Starts from the terminal's present settings, so fields that MakeLineSettings does not touch
// survive. err is written on failure alone.
bool ApplySettings(int fd, const Settings& s, int& err) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    err = errno;
    return false;
  }
  if (!MakeLineSettings(s, tio)) {
    err = EINVAL;
    return false;
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0 || !ModemLine(fd, TIOCM_DTR, s.dtr) || !ModemLine(fd, TIOCM_RTS, s.rts)) {
    // Callers take an err of 0 as success, so a failure that left no errno still gets a code.
    err = errno ? errno : EINVAL;
    return false;
  }
  return true;
}

// Takes the first line without its newline. An empty file still returns true with an empty string,
// which is why ListPorts checks for that as well.
bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream f(path);
  if (!f) return false;
  std::getline(f, out);
  return true;
}

}  // namespace

bool MakeLineSettings(const Settings& s, termios& tio) {
  speed_t speed;
  // All checks come before the first change, so a refused setting leaves tio as it was.
  if (!SpeedFor(s.baud, speed) || s.dataBits < 5 || s.dataBits > 8) return false;
  ::cfmakeraw(&tio);
  // The character size is a field of several bits, so it must be cleared before a new size is
  // or-ed in; otherwise bits of the old one would mix with it. Seven data bits then pick kSize[2],
  // which is CS7.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // CLOCAL ignores the carrier line, so a device that does not raise it still works; CREAD turns
  // the receiver on.
  tio.c_cflag |= CLOCAL | CREAD;
  static const tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= kSize[s.dataBits - 5];
  // PARENB without PARODD means even parity, so a parity other than None and Odd ends up as even.
  if (s.parity != Parity::None) {
    tio.c_cflag |= PARENB;
    if (s.parity == Parity::Odd) tio.c_cflag |= PARODD;
    tio.c_iflag |= INPCK;
  }
  if (s.stopBits == StopBits::Two) tio.c_cflag |= CSTOPB;
  // With software flow control off, the bytes 0x11 and 0x13 pass as data instead of starting and
  // stopping the line.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With VMIN at 1, a non-blocking read on an idle line fails with EAGAIN. At 0 it would return 0,
  // which the read loops below take for the end of the device.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  return true;
}

// ---- names ----

std::string PortPath(int number) {
  if (number < 1) return {};
  std::string key = "KELDRA_COM" + std::to_string(number);
  // A variable such as KELDRA_COM3 overrides the built-in mapping; when it is unset or empty, COM3
  // becomes /dev/ttyS2.
  if (const char* v = std::getenv(key.c_str()); v && *v) return v;
  return "/dev/ttyS" + std::to_string(number - 1);
}

int PortNumber(const std::string& name) {
  std::string s = name;
  if (s.rfind("\\\\.\\", 0) == 0) s = s.substr(4);
  if (s.size() < 4) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != "COM"[i]) return 0;
  int n = 0;
  for (std::size_t i = 3; i < s.size(); ++i) {
    // The limit is tested before the multiplication, so n can reach 99999 at most and the int
    // cannot overflow.
    if (!std::isdigit(static_cast<unsigned char>(s[i])) || n > 9999) return 0;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}

std::string ResolvePortName(const std::string& name) {
  int n = PortNumber(name);
  // COM0 also parses to 0, so it is passed on unchanged, just like a device path.
  return n > 0 ? PortPath(n) : name;
}

std::vector<std::string> ListPorts(int maxNumber) {
  std::vector<std::string> out;
  for (int n = 1; n <= maxNumber; ++n) {
    std::string key = "KELDRA_COM" + std::to_string(n);
    bool present = false;
    if (const char* v = std::getenv(key.c_str()); v && *v) {
      struct stat st{};
      // A mapped port counts as present when its path leads to a character device, so a stale link
      // or a plain file is left out.
      present = ::stat(v, &st) == 0 && S_ISCHR(st.st_mode);
    } else {
      std::string type;
      // ttyS entries can exist without hardware behind them; the kernel reports type 0 for those.
      present = ReadAll("/sys/class/tty/ttyS" + std::to_string(n - 1) + "/type", type) && !type.empty() && type != "0";
    }
    if (present) out.push_back("COM" + std::to_string(n));
  }
  return out;
}

// ---- SerialPort ----

// What the port and its watch thread share. The thread may outlive the port object (a Close
// from its own callback), so it holds this, never the port.
struct SerialPort::State {
  int fd = -1;
  // An eventfd that Close writes to, to get the watch thread out of its endless poll.
  int wake = -1;
  std::atomic<bool> stop{false};
  std::atomic<bool> gone{false};
  std::mutex io;  // writes, reads by the owner, and the final close
  // Set under io once fd has been closed. A method that fetched the State earlier checks it before
  // using fd, whose number the system may have given to another file by then.
  bool closed = false;
  unsigned msPerByte = 0;
  unsigned constantMs = 0;

  ~State() {
    // Left to the last holder instead of Close, because a detached watch thread may still poll
    // this descriptor.
    if (wake >= 0) ::close(wake);
  }
};

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(int number, const Settings& settings) {
  if (number < 1) {
    // A bad number also closes the port that was open, as a failed OpenPath does.
    Close();
    lastError_ = ENOENT;
    return false;
  }
  return OpenPath(PortPath(number), settings);
}

bool SerialPort::OpenPath(const std::string& path, const Settings& settings) {
  // Must come first: the lock belongs to the open descriptor, so opening the same device again
  // while the old one is held would fail with EBUSY.
  Close();
  path_ = path;
  lastError_ = 0;
  // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes return at
  // once; O_NOCTTY keeps the device from becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  int err = 0;
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    err = ENOTTY;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Exclusive: the advisory lock keeps out every program of this system (root included), the
    // terminal's exclusive mode every other opener.
    err = EBUSY;
  } else {
    ::ioctl(fd, TIOCEXCL);
    // The exclusive mode belongs to the terminal, not to this descriptor, so it is taken back when
    // the settings are refused.
    if (!ApplySettings(fd, settings, err)) ::ioctl(fd, TIOCNXCL);
  }
  auto st = err ? nullptr : std::make_shared<State>();
  if (st) {
    st->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (st->wake < 0) {
      err = errno;
      ::ioctl(fd, TIOCNXCL);
    }
  }
  // Failures after the open meet here; closing the descriptor also gives up the lock.
  if (err) {
    lastError_ = err;
    ::close(fd);
    return false;
  }
  st->fd = fd;
  st->msPerByte = settings.writeMsPerByte;
  st->constantMs = settings.writeConstantMs;
  ::tcflush(fd, TCIOFLUSH);
  // The State is published when it is complete, so another thread sees either no port or one that
  // is ready.
  std::lock_guard lk(mu_);
  state_ = std::move(st);
  return true;
}

bool SerialPort::Configure(const Settings& s) {
  auto st = Current();
  if (!st) return false;
  std::lock_guard lk(st->io);
  int err = 0;
  if (st->closed || !ApplySettings(st->fd, s, err)) {
    lastError_ = err;
    return false;
  }
  // The new write times are taken over after the device has accepted the settings, so a refusal
  // keeps the old ones.
  st->msPerByte = s.writeMsPerByte;
  st->constantMs = s.writeConstantMs;
  return true;
}

bool SerialPort::SetDtr(bool on) {
  auto st = Current();
  if (!st) return false;
  std::lock_guard lk(st->io);
  // closed is checked under io, because Close may have run between Current() and the lock.
  return !st->closed && ModemLine(st->fd, TIOCM_DTR, on);
}

bool SerialPort::SetRts(bool on) {
  auto st = Current();
  if (!st) return false;
  std::lock_guard lk(st->io);
  return !st->closed && ModemLine(st->fd, TIOCM_RTS, on);
}

bool SerialPort::IsGone() const {
  auto st = Current();
  return st && st->gone.load();
}

int SerialPort::NativeHandle() const {
  auto st = Current();
  return st ? st->fd : -1;
}

bool SerialPort::StartWatch(DataFn onData, GoneFn onGone) {
  // Held until the thread has started, so two callers cannot both find the watch idle. A second
  // start on a running watch returns false.
  std::lock_guard lk(mu_);
  auto st = state_;
  if (!st || watch_.Joinable()) return false;
  return watch_.Start(
      [st, onData = std::move(onData), onGone = std::move(onGone)] {
        unsigned char buf[kChunk];
        auto vanished = [&] {
          // gone is set before the callback, so IsGone() can already answer true inside it. Once
          // Close has set stop, the callback is skipped.
          st->gone = true;
          if (onGone && !st->stop) onGone();
        };
        while (!st->stop) {
          pollfd p[2] = {{st->fd, POLLIN, 0}, {st->wake, POLLIN, 0}};
          // There is no timeout: the thread sleeps until the device has something to report or
          // Close writes to wake.
          int r = ::poll(p, 2, -1);
          if (r < 0) {
            if (errno == EINTR) continue;
            return vanished();
          }
          // The stop signal is looked at before the device, so bytes still waiting at a close are
          // not delivered.
          if (p[1].revents || st->stop) return;
          if (p[0].revents & POLLNVAL) return vanished();
          // Read everything there is, chunk by chunk; a hang-up is seen after the last bytes.
          for (;;) {
            ssize_t n = ::read(st->fd, buf, sizeof buf);
            if (n > 0) {
              if (onData) onData(buf, static_cast<std::size_t>(n));
              // The callback may have closed the port, and its descriptor with it, so stop is
              // checked before the next read.
              if (st->stop) return;
              continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            return vanished();  // end of file or a read error: the device is gone
          }
          // Reached after the input has been drained, so bytes sent just before a hang-up are
          // delivered first.
          if (p[0].revents & (POLLHUP | POLLERR)) return vanished();
        }
      },
      "serial watch " + path_);
}

// Returns the number of bytes, 0 when nothing is waiting, or -1 when the port is closed or gone.
// It does not wait for input.
int SerialPort::Read(unsigned char* buf, std::size_t size) {
  auto st = Current();
  if (!st) return -1;
  std::lock_guard lk(st->io);
  if (st->closed || st->gone) return -1;
  for (;;) {
    ssize_t n = ::read(st->fd, buf, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // Once set, gone stays for this State; later calls fail until the port is opened again.
    st->gone = true;
    return -1;
  }
}

WriteResult SerialPort::Write(const void* data, std::size_t size) {
  auto st = Current();
  if (!st) return WriteResult::NotOpen;
  std::lock_guard lk(st->io);
  if (st->closed) return WriteResult::NotOpen;
  if (st->gone) return WriteResult::Gone;
  // The time allowed covers the whole write: 100 bytes at 2 ms each plus a constant 50 give 250
  // ms. When both settings are 0 there is no deadline, and the poll below waits as long as it
  // takes.
  long long budget = static_cast<long long>(size) * st->msPerByte + st->constantMs;
  long long deadline = budget > 0 ? NowMs() + budget : -1;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(st->fd, p + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      if (IsGoneError(errno)) {
        st->gone = true;
        return WriteResult::Gone;
      }
      // Other errors leave gone unset, so the port can still be used.
      return WriteResult::Failed;
    }
    int wait = -1;
    if (deadline >= 0) {
      long long left = deadline - NowMs();
      // Time is checked when the device takes no more bytes, so a write that goes straight through
      // cannot time out. On TimedOut, part of the data may already be out.
      if (left <= 0) return WriteResult::TimedOut;
      wait = static_cast<int>(left);
    }
    pollfd pf{st->fd, POLLOUT, 0};
    int r = ::poll(&pf, 1, wait);
    // An interrupted or expired poll goes round the loop again, where the remaining time is worked
    // out afresh.
    if (r < 0 && errno != EINTR) return WriteResult::Failed;
    if (r > 0 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      st->gone = true;
      return WriteResult::Gone;
    }
  }
  return WriteResult::Written;
}

void SerialPort::Purge() {
  auto st = Current();
  if (!st) return;
  std::lock_guard lk(st->io);
  // Drops both the input not yet read and the output not yet sent.
  if (!st->closed) ::tcflush(st->fd, TCIOFLUSH);
}

// The returned pointer keeps the State alive for the caller even if Close runs meanwhile.
std::shared_ptr<SerialPort::State> SerialPort::Current() const {
  std::lock_guard lk(mu_);
  return state_;
}

void SerialPort::Close() {
  std::shared_ptr<State> st;
  ksys::Thread watch;
  {
    // State and thread are moved out under mu_ and the lock is released before the join; a
    // callback that calls IsGone() would otherwise wait for mu_ while Close waits for the
    // callback.
    std::lock_guard lk(mu_);
    st = std::move(state_);
    state_.reset();
    watch = std::move(watch_);
  }
  if (!st) return;
  // Set before the wake-up, so the thread finds it when it returns from poll.
  st->stop = true;
  std::uint64_t one = 1;
  [[maybe_unused]] auto w = ::write(st->wake, &one, sizeof one);
  if (watch.Joinable() && !watch.JoinFor(2000)) {
    // Still inside a callback (or Close was called from one): it ends on its own once the
    // callback returns and never touches the device again.
    if (watch.Id() != GetCurrentThreadId())
      ksys::LogLine(ksys::LogLevel::Warning, "serial watch of " + path_ + " still in its callback at close");
    watch.Detach();
  }
  // Waits for a read or write in progress, so the descriptor is not closed under it.
  std::lock_guard lk(st->io);
  if (!st->gone) {
    ModemLine(st->fd, TIOCM_DTR, false);
    ::tcflush(st->fd, TCIOFLUSH);
  }
  ::ioctl(st->fd, TIOCNXCL);  // the exclusive mode would outlast us while a pty slave stays held
  ::flock(st->fd, LOCK_UN);
  ::close(st->fd);
  st->closed = true;
}

// ---- PtyPair ----

PtyPair::~PtyPair() { Close(); }

bool PtyPair::Open(bool holdSlave) {
  Close();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return false;
  char name[128];
  // The slave cannot be opened until it has been granted and unlocked, so these calls come before
  // the open below.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
    Close();
    return false;
  }
  slavePath_ = name;
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) {
    Close();
    return false;
  }
  termios tio{};
  ::tcgetattr(slave, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(slave, TCSANOW, &tio);
  // Holding the slave keeps the pair up between port openings; with no holder, reads on the master
  // fail with EIO.
  if (holdSlave)
    heldSlave_ = slave;
  else
    ::close(slave);
  // WriteMaster and ReadMaster rely on EAGAIN to get to their timeout checks; on a blocking master
  // they could hang past it.
  int fl = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, fl | O_NONBLOCK);
  return true;
}

// The timeout covers the whole transfer, not each chunk. A false result can come after some of the
// bytes have been sent.
bool PtyPair::WriteMaster(const void* data, std::size_t size, int timeoutMs) {
  if (master_ < 0) return false;
  long long deadline = NowMs() + timeoutMs;
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(master_, p + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd pf{master_, POLLOUT, 0};
    ::poll(&pf, 1, static_cast<int>(left));
  }
  return true;
}

// Returns what arrived, which may be less than want when time runs out or the slave side is gone.
std::vector<unsigned char> PtyPair::ReadMaster(std::size_t want, int timeoutMs) {
  std::vector<unsigned char> out;
  if (master_ < 0) return out;
  long long deadline = NowMs() + timeoutMs;
  while (out.size() < want) {
    unsigned char buf[4096];
    // Asks for no more than is still wanted, so extra bytes wait for the next call. A want of 5000
    // reads at most 4096 and then the rest.
    std::size_t ask = std::min(sizeof buf, want - out.size());
    ssize_t n = ::read(master_, buf, ask);
    if (n > 0) {
      out.insert(out.end(), buf, buf + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;  // EIO: nobody holds the slave
    long long left = deadline - NowMs();
    if (left <= 0) break;
    pollfd pf{master_, POLLIN, 0};
    ::poll(&pf, 1, static_cast<int>(left));
  }
  return out;
}

// Closing the master hangs up the slave, which a port opened on it sees as its device vanishing.
void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

// Works on a pair that is half open or already closed, which is why Open can call it first and on
// each failure.
void PtyPair::Close() {
  CloseMaster();
  if (heldSlave_ >= 0) ::close(heldSlave_);
  heldSlave_ = -1;
  slavePath_.clear();
}

}  // namespace kserial
