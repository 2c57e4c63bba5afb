#pragma once
// Runs zorn-sim as a child process for tests and benchmarks: starts it, takes the device path it
// prints first, sends control lines on its standard input and reads their replies, and ends it.
// Build rules give the program's path to tests as ZORN_SIM_PROGRAM
// (target_compile_definitions(... ZORN_SIM_PROGRAM="$<TARGET_FILE:zorn-sim>")).
#include <string>
#include <vector>

namespace zornsim {

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts program with args (zorn-sim's options) and waits up to timeoutMs for the device line.
  bool Start(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 5000);
  // The device it serves: with --pty the slave path to open as the serial port.
  const std::string& DevicePath() const { return device_; }
  int Pid() const { return pid_; }
  // Sends one control line and returns its reply line (empty when none came in time).
  std::string Command(const std::string& line, int timeoutMs = 5000);
  // Asks it to quit (then SIGTERM after timeoutMs) and returns its exit status (128 + signal
  // when a signal ended it), -1 when it was not running.
  int Stop(int timeoutMs = 5000);

 private:
  std::string ReadLine(int timeoutMs);
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  std::string device_;
};

}  // namespace zornsim
