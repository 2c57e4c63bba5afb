#pragma once
// Serial ports by number, as the programs name them ("COM3"): COMn is the device in KELDRA_COMn
// when that is set, else /dev/ttyS{n-1}. A port is opened exclusively (TIOCEXCL and an flock on
// the device), in raw mode at the given line settings with DTR and RTS as asked. A watch thread
// hands every chunk of received bytes to a callback and reports once when the device vanishes
// (an unplugged adapter, a closed pty master). A pty pair stands in for a line in tests.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/thread.h"

struct termios;

namespace kserial {

enum class Parity { None, Odd, Even };
enum class StopBits { One, Two };

struct Settings {
  unsigned baud = 9600;  // a standard rate (50 .. 4000000); 0 is refused
  int dataBits = 8;      // 5 .. 8
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  bool dtr = true;  // held on while open
  bool rts = true;
  // A write must be handed to the driver within bytes * writeMsPerByte + writeConstantMs; both 0:
  // no time-out. The audio server uses 38400 / baud per byte, the setup tool 230400 / baud.
  unsigned writeMsPerByte = 4;
  unsigned writeConstantMs = 0;
};

// Turns a terminal's settings into raw mode at the given line settings; false for a rate or a
// data-bit count the line cannot take.
bool MakeLineSettings(const Settings& settings, termios& tio);

// The device of port COMn; empty for n < 1.
std::string PortPath(int number);
// "COMn" (any case, also with a leading "\\.\") gives PortPath(n); any other text is taken as a
// device path as it stands.
std::string ResolvePortName(const std::string& name);
// The port number of a "COMn" name; 0 when it is not one.
int PortNumber(const std::string& name);
// The names "COMn" (n = 1 .. maxNumber) of the ports present: KELDRA_COMn naming an existing
// device, or a serial device /dev/ttyS{n-1} whose driver reports a port type.
std::vector<std::string> ListPorts(int maxNumber = 20);

enum class WriteResult {
  Written,   // all bytes handed to the driver
  TimedOut,  // the line did not take them within the write time-out (part may be written)
  Failed,    // another write error
  Gone,      // the device vanished (the port stays open until Close)
  NotOpen,
};

class SerialPort {
 public:
  // Called on the watch thread with each chunk read (at most kChunk bytes).
  using DataFn = std::function<void(const unsigned char* data, std::size_t size)>;
  // Called once on the watch thread when the device vanished; the thread then ends.
  using GoneFn = std::function<void()>;
  static constexpr std::size_t kChunk = 2048;

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens COMn / a device path with the settings; false when the device is missing, not a
  // terminal, in use (by any program: exclusive), or refuses the settings. Both directions are
  // purged. A port already open is closed first.
  bool Open(int number, const Settings& settings = {});
  bool OpenPath(const std::string& path, const Settings& settings = {});
  // Applies line settings and DTR/RTS to the open port. Modem lines a device does not have (a
  // pty) are not an error.
  bool Configure(const Settings& settings);
  bool SetDtr(bool on);
  bool SetRts(bool on);

  // Starts the watch thread; false when not open or already watching.
  bool StartWatch(DataFn onData, GoneFn onGone = {});
  // Reads what the driver holds now (at most size): the count (0 none), -1 when the device is
  // gone or the port not open.
  int Read(unsigned char* buf, std::size_t size);
  // Hands all bytes to the driver within the write time-out; any thread.
  WriteResult Write(const void* data, std::size_t size);
  // Drops what waits in both directions.
  void Purge();
  // Ends the watch thread (from any thread, also from its own callbacks), drops DTR, purges and
  // releases the device. Safe to call again.
  void Close();

  bool IsOpen() const { return Current() != nullptr; }
  bool IsGone() const;
  const std::string& Path() const { return path_; }
  // The system error of the last failed Open (errno); 0 when it succeeded.
  int LastError() const { return lastError_; }
  // The descriptor (for line-setting checks in tests); -1 when closed.
  int NativeHandle() const;

 private:
  struct State;
  std::shared_ptr<State> Current() const;
  mutable std::mutex mu_;  // guards state_ and watch_ (any thread may write or close)
  std::shared_ptr<State> state_;
  ksys::Thread watch_;
  std::string path_;
  int lastError_ = 0;
};

// A pseudo-terminal pair standing in for a serial line: a program opens the slave path as its
// port; the other end reads and writes the master.
class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Creates the pair with the slave in raw mode. holdSlave keeps one slave descriptor open here,
  // so that the master neither reports a hang-up nor loses the line settings while no program
  // has the slave open.
  bool Open(bool holdSlave = true);
  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Writes all bytes to the master (waits while the line is full, up to timeoutMs).
  bool WriteMaster(const void* data, std::size_t size, int timeoutMs = 2000);
  bool WriteMaster(const std::vector<unsigned char>& bytes, int timeoutMs = 2000) {
    return WriteMaster(bytes.data(), bytes.size(), timeoutMs);
  }
  // Reads from the master until `want` bytes came or timeoutMs passed; what came.
  std::vector<unsigned char> ReadMaster(std::size_t want, int timeoutMs);
  // Closes the master: the line vanishes for whoever has the slave open.
  void CloseMaster();
  void Close();

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
};

}  // namespace kserial
