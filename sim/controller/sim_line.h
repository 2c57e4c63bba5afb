#pragma once
// What the simulators share of their serial side: the line they serve (a pty of their own or a
// serial port) and the Unix socket their control lines come through.
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial/serial.h"

namespace simhost {

// The line: a pty of our own or a serial port.
class Line {
 public:
  bool OpenPty() {
    usePty_ = true;
    if (!pty_.Open(true)) return false;  // its master does not block
    path_ = pty_.SlavePath();
    return true;
  }
  bool OpenPort(const std::string& name) {
    path_ = kserial::ResolvePortName(name);
    return port_.OpenPath(path_);
  }
  int Fd() const { return usePty_ ? pty_.MasterFd() : port_.NativeHandle(); }
  const std::string& Path() const { return path_; }
  // Bytes read (0: none now), -1 when the device is gone.
  int Read(unsigned char* buf, std::size_t n) {
    if (!usePty_) return port_.Read(buf, n);
    ssize_t r = ::read(pty_.MasterFd(), buf, n);
    if (r > 0) return static_cast<int>(r);
    // EIO: nobody has the slave open (cannot happen while we hold it); nothing to read then.
    return 0;
  }
  void Write(const std::vector<std::uint8_t>& b) {
    if (usePty_)
      pty_.WriteMaster(b, 100);  // nobody reading: the frame is dropped rather than the simulator stalled
    else
      port_.Write(b.data(), b.size());
  }

 private:
  bool usePty_ = false;
  kserial::PtyPair pty_;
  kserial::SerialPort port_;
  std::string path_;
};

// Listens on a Unix socket at path (a socket left there by an earlier run is replaced); -1 when
// it cannot.
int ListenUnix(const std::string& path);

// The start of a simulator: SIGINT and SIGTERM call onSignal, SIGPIPE is ignored, the line is
// opened (a pty of its own when port is empty), the control socket too when control is not empty
// (listener, else -1), and the line's device is printed on a line of its own. False, with a
// message on standard error, when the line or the socket cannot be opened.
bool StartSimulator(Line& line, const std::string& port, const std::string& control, int& listener, const char* name,
                    void (*onSignal)(int));
// Closes the control socket and removes its file.
void EndControl(int listener, const std::string& control);

// What a simulator does with what comes in.
struct ServeHooks {
  // Bytes read from the line.
  std::function<void(const unsigned char* data, std::size_t size)> onLine;
  // One control line (without its line end); returns the reply line and sets quit to end.
  std::function<std::string(const std::string& line, bool& quit)> onControl;
  // Milliseconds until onTimer is due (-1: no timer); asked before each wait.
  std::function<long long()> timerDueMs;
  std::function<void()> onTimer;
};

// Serves the line and the control lines from standard input and from clients of `listener`
// (-1: none) until a control line asks to quit, `stop` is set (a signal), or, without a
// listener, standard input ends. Returns the exit status: 3 when the line's device vanished,
// else 0. `name` prefixes the messages on standard error.
int Serve(Line& line, int listener, const ServeHooks& hooks, volatile std::sig_atomic_t& stop, const char* name);

}  // namespace simhost
